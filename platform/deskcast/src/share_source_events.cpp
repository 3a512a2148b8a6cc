// What a source list tells its sink: the scene's changes, compared with
// what the sink was last told, go out one at a time on the list's own
// notification thread, outside the scene's mutex.
#include <algorithm>
#include <mutex>

#include "registry.h"
#include "scene.h"
#include "share_source.h"

namespace deskcast {

namespace {

// The live source lists, for the scene's changes (under the scene's mutex).
std::vector<ShareSourceEnumerator*>& LiveEnumeratorsLocked()
{
    static std::vector<ShareSourceEnumerator*> live;
    return live;
}

bool Contains(const std::vector<uint64_t>& ids, uint64_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

ShareSourceEnumerator::ShareSourceEnumerator(zeq::ShareSourceType type, bool autoUpdate)
    : m_eType(type), m_bAutoUpdate(autoUpdate)
{
    std::lock_guard<std::mutex> lock(SceneMutex());
    m_knownIds = CurrentIdsLocked();
    m_knownHeld = HeldIdsLocked();
    LiveEnumeratorsLocked().push_back(this);
    m_thread = std::thread([this] { NotifyLoop(); });
}

ShareSourceEnumerator::~ShareSourceEnumerator() { Clear(); }

void ShareSourceEnumerator::Destroy(ShareSourceEnumerator* enumerator)
{
    std::unique_lock<std::mutex> lock(SceneMutex());
    auto& live = LiveEnumeratorsLocked();
    live.erase(std::remove(live.begin(), live.end(), enumerator), live.end());
    enumerator->m_bQuit = true;
    enumerator->m_pSink = nullptr;
    for (auto& pending : enumerator->m_pending)
        pending->done = true;
    enumerator->m_pending.clear();
    enumerator->m_wake.notify_all();
    enumerator->m_told.notify_all();
    if (enumerator->m_thread.joinable() && enumerator->m_thread.get_id() == std::this_thread::get_id()) {
        // From inside its own sink call: the loop frees the list once the
        // call is back and the event it delivered is answered.
        enumerator->m_bDeleteOnExit = true;
        KeepOrphanThread(std::move(enumerator->m_thread));
        return;
    }
    std::thread thread = std::move(enumerator->m_thread);
    lock.unlock();
    if (thread.joinable())
        thread.join();
    delete enumerator;
    // A list ended from its own sink call leaves a thread that ends soon.
    JoinOrphanThreads();
}

int32_t ShareSourceEnumerator::SetSink(zeq::IShareSourceEnumSink* sink)
{
    std::lock_guard<std::mutex> lock(SceneMutex());
    m_pSink = sink;
    return 0;
}

std::vector<uint64_t> ShareSourceEnumerator::CurrentIdsLocked() const
{
    const Scene& scene = TheScene();
    std::vector<uint64_t> ids;
    if (m_eType == zeq::ShareSourceTypeDesktop) {
        for (const Display& d : scene.displays)
            ids.push_back(d.id);
        return ids;
    }
    // An application is a source while it has a window.
    for (const Process& p : scene.processes)
        if (std::any_of(
                scene.windows.begin(), scene.windows.end(), [&](const Window& w) { return w.processId == p.id; }))
            ids.push_back(p.id);
    return ids;
}

std::vector<uint64_t> ShareSourceEnumerator::HeldIdsLocked() const
{
    std::vector<uint64_t> held;
    for (const auto& entry : TheScene().held)
        if (entry.first.first == static_cast<int32_t>(m_eType) && entry.second > 0)
            held.push_back(entry.first.second);
    return held;
}

void ShareSourceEnumerator::QueueLocked(std::shared_ptr<Pending> pending)
{
    m_pending.push_back(std::move(pending));
    m_wake.notify_all();
}

void ShareSourceEnumerator::TellChangesLocked()
{
    const std::vector<uint64_t> ids = CurrentIdsLocked();
    const std::vector<uint64_t> held = HeldIdsLocked();
    auto tell = [&](zeq::SHARE_SOURCE_EVENT event, uint64_t id) {
        QueueLocked(std::make_shared<Pending>(Pending{event, id, true}));
    };
    for (uint64_t id : m_knownIds)
        if (!Contains(ids, id))
            tell(zeq::SHARE_SOURCE_EVENT_REMOVED, id);
    for (uint64_t id : ids)
        if (!Contains(m_knownIds, id))
            tell(zeq::SHARE_SOURCE_EVENT_ADDED, id);
    for (uint64_t id : held)
        if (!Contains(m_knownHeld, id))
            tell(zeq::SHARE_SOURCE_EVENT_SHARED, id);
    for (uint64_t id : m_knownHeld)
        if (!Contains(held, id))
            tell(zeq::SHARE_SOURCE_EVENT_UNSHARED, id);
    m_knownIds = ids;
    m_knownHeld = held;
}

int32_t ShareSourceEnumerator::TellAndWaitLocked(std::unique_lock<std::mutex>& lock, zeq::SHARE_SOURCE_EVENT event,
                                                 uint64_t id, bool withSource)
{
    if (!m_pSink || m_bQuit)
        return -1;
    auto pending = std::make_shared<Pending>(Pending{event, id, withSource});
    QueueLocked(pending);
    m_told.wait(lock, [&] { return pending->done; });
    return pending->answer;
}

void ShareSourceEnumerator::NotifyLoop()
{
    std::unique_lock<std::mutex> lock(SceneMutex());
    while (!m_bQuit) {
        if (m_pending.empty()) {
            m_wake.wait(lock);
            continue;
        }
        std::shared_ptr<Pending> pending = m_pending.front();
        m_pending.pop_front();
        zeq::IShareSourceEnumSink* sink = m_pSink;
        int32_t answer = -1;
        if (sink) {
            // The receiver owns the source's one reference.
            ShareSource* source = pending->withSource ? new ShareSource(m_eType, pending->id) : nullptr;
            lock.unlock();
            answer = sink->OnShareSourceEvent(pending->event, source);
            lock.lock();
        }
        pending->answer = answer;
        pending->done = true;
        m_told.notify_all();
    }
    if (m_bDeleteOnExit) {
        lock.unlock();
        delete this;
    }
}

void SourcesChangedLocked()
{
    for (ShareSourceEnumerator* enumerator : LiveEnumeratorsLocked())
        if (enumerator->AutoUpdate())
            enumerator->TellChangesLocked();
}

} // namespace deskcast

extern "C" {

// Makes every live source list of `type` tell its sink `event` with a
// source of `id` (none when `withSource` is 0), on its notification
// thread; the answer of the first list's sink, -1 without a list.
__attribute__((visibility("default"))) int32_t DeskcastTesting_TellSourceEvent(int32_t type, int32_t event, uint64_t id,
                                                                               int withSource)
{
    std::unique_lock<std::mutex> lock(deskcast::SceneMutex());
    const std::vector<deskcast::ShareSourceEnumerator*> live = deskcast::LiveEnumeratorsLocked();
    int32_t answer = -1;
    bool first = true;
    for (deskcast::ShareSourceEnumerator* enumerator : live) {
        // A sink told before may have ended another list meanwhile.
        const auto& now = deskcast::LiveEnumeratorsLocked();
        if (std::find(now.begin(), now.end(), enumerator) == now.end() ||
            static_cast<int32_t>(enumerator->GetSourceType()) != type)
            continue;
        const int32_t told =
            enumerator->TellAndWaitLocked(lock, static_cast<zeq::SHARE_SOURCE_EVENT>(event), id, withSource != 0);
        if (first)
            answer = told;
        first = false;
    }
    return answer;
}

} // extern "C"
