#include <atomic>
#include <algorithm>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "TrackvaultEntityImpl.h"
#include "trackvault/TrackvaultEntity.h"
#include "trackvault/testing.h"

namespace zeqStore {

namespace {

constexpr int32_t kFailureMask = 0xF000;

// Every live entity of the process, in creation order, and what the tests
// asked of the next creation.
struct EntityStore {
    std::mutex mutex;
    std::vector<std::unique_ptr<detail::CTrackvaultEntity>> live;
    std::vector<testing::EntityRelease> releases;
    bool hasNextResult = false;
    int32_t nextResult = 0;
};

EntityStore& Store()
{
    static auto* store = new EntityStore();
    return *store;
}

} // namespace

int32_t createTrackvaultEntity(int32_t kind, uint32_t callId, ITrackvaultEntity** entity)
{
    if (!entity)
        return -1;
    *entity = nullptr;
    EntityStore& store = Store();
    std::lock_guard<std::mutex> lock(store.mutex);
    const int32_t result = store.hasNextResult ? store.nextResult : 0;
    store.hasNextResult = false;
    if (result & kFailureMask)
        return result;
    auto made = std::unique_ptr<detail::CTrackvaultEntity>(new (std::nothrow) detail::CTrackvaultEntity(kind, callId));
    if (!made)
        return -1;
    *entity = made.get();
    store.live.push_back(std::move(made));
    return result;
}

int32_t releaseTrackvaultEntity(int32_t kind, uint32_t callId, ITrackvaultEntity* entity)
{
    if (!entity)
        return -1;
    std::unique_ptr<detail::CTrackvaultEntity> gone;
    {
        EntityStore& store = Store();
        std::lock_guard<std::mutex> lock(store.mutex);
        auto it = std::find_if(
            store.live.begin(), store.live.end(), [entity](const auto& live) { return live.get() == entity; });
        if (it == store.live.end())
            return -1;
        gone = std::move(*it);
        store.live.erase(it);
        store.releases.push_back(testing::EntityRelease{kind, callId, entity});
    }
    return 0;
}

namespace testing {

std::vector<ITrackvaultEntity*> LiveEntities()
{
    EntityStore& store = Store();
    std::lock_guard<std::mutex> lock(store.mutex);
    std::vector<ITrackvaultEntity*> entities;
    for (const auto& live : store.live)
        entities.push_back(live.get());
    return entities;
}

bool ReadEntity(ITrackvaultEntity* entity, EntityRecord& record)
{
    EntityStore& store = Store();
    std::lock_guard<std::mutex> lock(store.mutex);
    for (const auto& live : store.live) {
        if (live.get() == entity) {
            record = live->Read();
            return true;
        }
    }
    return false;
}

std::vector<ITrackvaultEntity*> LiveEntitiesOf(int32_t kind, uint32_t callId)
{
    EntityStore& store = Store();
    std::lock_guard<std::mutex> lock(store.mutex);
    std::vector<ITrackvaultEntity*> entities;
    for (const auto& live : store.live)
        if (live->Kind() == kind && live->GetCallId() == callId)
            entities.push_back(live.get());
    return entities;
}

bool ReportShareStreams(ITrackvaultEntity* entity, const std::vector<std::vector<uint8_t>>& streams)
{
    EntityStore& store = Store();
    std::lock_guard<std::mutex> lock(store.mutex);
    for (const auto& live : store.live) {
        if (live.get() == entity) {
            live->ReportShareStreams(streams);
            return true;
        }
    }
    return false;
}

std::vector<EntityRelease> EntityReleases()
{
    EntityStore& store = Store();
    std::lock_guard<std::mutex> lock(store.mutex);
    return store.releases;
}

void SetNextEntityCreationResult(int32_t code)
{
    EntityStore& store = Store();
    std::lock_guard<std::mutex> lock(store.mutex);
    store.hasNextResult = true;
    store.nextResult = code;
}

namespace {
std::atomic<int32_t> g_statisticsAnswer{0};
} // namespace

void SetStatisticsAnswer(int32_t code) { g_statisticsAnswer.store(code); }
int32_t StatisticsAnswer() { return g_statisticsAnswer.load(); }

void ResetEntities()
{
    g_statisticsAnswer.store(0);
    std::vector<std::unique_ptr<detail::CTrackvaultEntity>> gone;
    EntityStore& store = Store();
    std::lock_guard<std::mutex> lock(store.mutex);
    gone.swap(store.live);
    store.releases.clear();
    store.hasNextResult = false;
}

} // namespace testing

} // namespace zeqStore
