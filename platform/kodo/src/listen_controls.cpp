// The listen channels' registry for the test controls, the controls
// themselves and the per-engine set of channels.
#include "listen_controls.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>

#include "corekit/clock.h"
#include "corekit/refusal_testing.h"
#include "corekit/testing.h"
#include "kodo/listen_testing.h"
#include "listen_channel.h"

namespace kodo {

namespace {

// Makes, finds and deletes the listen channels of an engine, and lets tests steer and inspect them
// through one process-wide registry. Create enters a channel in the engine's own set, which keeps
// a reference, and in the registry, which keeps a bare pointer; Drop undoes both and shuts the
// channel down in between. The test controls arm one-shot answers that the channel code later
// takes, or walk the live channels with a temporary reference each. The set's mutex and the
// registry's mutex are taken one after the other, never nested, and neither is held while a
// channel shuts down, drains or reports.
constexpr size_t kDefaultQueueLimit = 4096;

// Guarded by `mutex` throughout. An armed flag decides whether the answer beside it counts, so a
// code of 0 can be armed too.
struct ListenRegistry {
    std::mutex mutex;
    // Holds no references: Drop takes a channel out before it gives up the set's reference, so an
    // entry found under the lock can still be given a new one.
    std::vector<CListenChannel*> channels; // live, in the order they were made
    bool creationArmed = false;
    int32_t creationAnswer = 0;
    bool creationHandsOut = true;
    bool addRenderArmed = false;
    int32_t addRenderAnswer = 0;
    size_t queueLimit = kDefaultQueueLimit;
    bool settingRefusalArmed = false;
    int32_t settingRefusal = 0;
    bool ocrArmed = false;
    OcrAnswer ocrAnswer{};
    std::vector<testing::OcrRequestRecord> ocrRequests;
};

ListenRegistry& Registry()
{
    // Allocated once and never deleted, so channels and engines torn down during static
    // destruction still find a usable registry and mutex.
    static ListenRegistry* registry = new ListenRegistry;
    return *registry;
}

// Shared by all engines, so a handle belongs to one channel in the process and not just in its own
// set.
std::atomic<int32_t> g_nextHandle{1};

// The live channels, with a reference each for the caller.
std::vector<CListenChannel*> LiveChannels()
{
    ListenRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // The references are taken before the lock is let go; otherwise a Drop on another thread could
    // free a channel between the copy and its first use.
    for (CListenChannel* channel : registry.channels)
        channel->AddRef();
    return registry.channels;
}

void Journal(const std::string& entry)
{
    // The entry is already built when it gets here; the check only keeps it from being recorded
    // while no journal is active.
    if (corekit::testing::JournalActive())
        corekit::testing::RecordCall(entry);
}

} // namespace

// One-shot: the first caller after arming gets the code and disarms it. Unarmed, it leaves `code`
// untouched, so the caller must look at the result first.
bool TakeAddRenderFailure(int32_t& code)
{
    ListenRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    if (!registry.addRenderArmed)
        return false;
    registry.addRenderArmed = false;
    code = registry.addRenderAnswer;
    return true;
}

uint64_t ListenNowMs()
{
    // The test clock counts microseconds, so 2,500,000 gives 2500 ms, and a remainder below a
    // millisecond is cut off. Without it the steady clock is used, which changes of the wall time
    // do not move; its values are good for differences, not for dates.
    const unsigned long long mock = corekit::get_mock_time();
    if (mock != corekit::kMockTimeUnset)
        return mock / 1000ULL;
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool TakeOcrAnswer(OcrAnswer& answer)
{
    ListenRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    if (!registry.ocrArmed)
        return false;
    registry.ocrArmed = false;
    answer = registry.ocrAnswer;
    return true;
}

void RecordOcrRequest(const void* channel, uint64_t dataLength, int32_t flags)
{
    ListenRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.ocrRequests.push_back(testing::OcrRequestRecord{channel, dataLength, flags});
}

bool TakeSettingRefusal(int32_t& code)
{
    ListenRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    if (!registry.settingRefusalArmed)
        return false;
    registry.settingRefusalArmed = false;
    code = registry.settingRefusal;
    return true;
}

size_t ListenQueueLimit()
{
    ListenRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    return registry.queueLimit;
}

// The argument is only compared and not dereferenced, so a pointer to something that is no live
// channel yields null.
CListenChannel* AcquireListenChannel(const void* channel)
{
    ListenRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    for (CListenChannel* live : registry.channels) {
        // The channel has several base classes, whose addresses within the object can differ.
        // Converting to the IVyrVideoListenChannel view first makes the comparison use the same
        // address that Create handed out.
        if (static_cast<const void*>(static_cast<IVyrVideoListenChannel*>(live)) == channel) {
            live->AddRef();
            return live;
        }
    }
    return nullptr;
}

int32_t CListenChannelSet::Create(const void* engine, uint32_t label, int32_t threadMode, int32_t rawType,
                                  int32_t codec, int32_t appType, IVyrVideoSampleAllocator* allocator,
                                  IVyrVideoListenChannel** channel)
{
    Journal("kodo::IVyrEngine::CreateVideoListenChannel(" + std::to_string(label) + "," + std::to_string(threadMode) +
            "," + std::to_string(rawType) + "," + std::to_string(codec) + "," + std::to_string(appType) + ")");
    // The journal entry above is written even for a call refused here. From this point on,
    // `*channel` is null on each path that makes no channel.
    if (!channel)
        return VYR_E_INVALIDARG;
    *channel = nullptr;
    int32_t answer = VYR_OK;
    bool handOut = true;
    {
        ListenRegistry& registry = Registry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        // Taken by the next creation whatever its codec. With a code of -5 and handing out
        // allowed, a channel is still made and returned together with -5; with handing out
        // refused, the call ends here with the armed code.
        if (registry.creationArmed) {
            answer = registry.creationAnswer;
            handOut = registry.creationHandsOut;
            registry.creationArmed = false;
        }
    }
    if (!handOut)
        return answer;
    // No AV1 decoder here.
    if (codec != VYR_CODEC_H264 && codec != VYR_CODEC_H264_SVC)
        return VYR_E_NOTIMPL;
    auto* made = new (std::nothrow)
        CListenChannel(engine, g_nextHandle.fetch_add(1), label, threadMode, rawType, codec, appType, allocator);
    if (!made)
        return VYR_E_OUTOFMEMORY;
    // The set's reference, given back by Drop. It is taken before the channel becomes visible in
    // either list.
    made->AddRef();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_channels.push_back(made);
    }
    {
        ListenRegistry& registry = Registry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        registry.channels.push_back(made);
    }
    *channel = made;
    return answer;
}

int32_t CListenChannelSet::Delete(int32_t handle)
{
    // A refusal armed by a test leaves the channel running and in the set, so the same handle can
    // be deleted later.
    if (int32_t refused = 0; corekit::testing::JournaledRefusal(
            "kodo::IVyrEngine::DeleteVideoListenChannel(" + std::to_string(handle) + ")", refused))
        return refused;
    CListenChannel* found = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = std::find_if(m_channels.begin(), m_channels.end(),
                               [handle](CListenChannel* c) { return c->GetChannelHandle() == handle; });
        if (it == m_channels.end())
            return VYR_E_INVALIDARG;
        found = *it;
        // Erased under the lock, so of two calls with the same handle one finds the channel and
        // the other gets VYR_E_INVALIDARG.
        m_channels.erase(it);
    }
    // Runs after m_mutex is released, since Shutdown waits for a running delivery, and a renderer
    // in that delivery may be calling into this set.
    Drop(found);
    return VYR_OK;
}

void CListenChannelSet::DeleteAll()
{
    std::vector<CListenChannel*> channels;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The swap empties the set in one step, so a second call, such as the destructor's, finds
        // nothing left to drop.
        channels.swap(m_channels);
    }
    for (CListenChannel* channel : channels)
        Drop(channel);
}

// The order matters: out of the registry first, so that no test control picks the channel up any
// more, then shut down, then released. A control that already holds a reference keeps the object
// alive past the Release, but by then it is closed.
void CListenChannelSet::Drop(CListenChannel* channel)
{
    {
        ListenRegistry& registry = Registry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        auto& all = registry.channels;
        all.erase(std::remove(all.begin(), all.end(), channel), all.end());
    }
    channel->Shutdown();
    channel->Release();
}

namespace testing {

std::vector<ListenChannelReport> ListenChannels()
{
    std::vector<ListenChannelReport> reports;
    for (CListenChannel* channel : LiveChannels()) {
        reports.push_back(channel->Report());
        channel->Release();
    }
    return reports;
}

int LiveListenChannels()
{
    ListenRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    return static_cast<int>(registry.channels.size());
}

void AnswerNextListenChannelCreation(int32_t code, bool handOutChannel)
{
    ListenRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // Code 0 with handing out allowed is the ordinary outcome, so that pair disarms an earlier
    // answer.
    registry.creationArmed = code != 0 || !handOutChannel;
    registry.creationAnswer = code;
    registry.creationHandsOut = handOutChannel;
}

void FailNextAddRender(int32_t code)
{
    ListenRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.addRenderArmed = true;
    registry.addRenderAnswer = code;
}

// Drains before it empties the reorder window, because a packet still queued may fill a gap that
// would otherwise be declared lost.
void WaitForListenChannels()
{
    for (CListenChannel* channel : LiveChannels()) {
        channel->Drain();
        channel->EndReorderWindowNow();
        channel->Release();
    }
}

// Leaves the reorder window alone, so packets waiting behind a gap stay held.
void WaitForListenQueues()
{
    for (CListenChannel* channel : LiveChannels()) {
        channel->Drain();
        channel->Release();
    }
}

void TickListenChannels()
{
    for (CListenChannel* channel : LiveChannels()) {
        channel->TickNow();
        channel->Release();
    }
}

void SetListenQueueLimit(size_t packets)
{
    ListenRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.queueLimit = packets ? packets : kDefaultQueueLimit;
}

void ResetListenChannelControls()
{
    ListenRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.creationArmed = false;
    registry.creationAnswer = 0;
    registry.creationHandsOut = true;
    registry.addRenderArmed = false;
    registry.addRenderAnswer = 0;
    registry.queueLimit = kDefaultQueueLimit;
    registry.settingRefusalArmed = false;
    registry.settingRefusal = 0;
    registry.ocrArmed = false;
    registry.ocrRequests.clear();
    // Called with the registry's mutex held, which is not recursive, so it must not call back into
    // anything here that locks the registry.
    ResetStatisticsAnswer();
}

void AnswerNextOcrRequest(uint32_t id, int32_t count, int32_t status, void* lines)
{
    ListenRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.ocrArmed = true;
    // Only the pointer `lines` is stored, not what it points to. Arming again before a request
    // replaces the earlier answer.
    registry.ocrAnswer = OcrAnswer{id, count, status, lines};
}

std::vector<OcrRequestRecord> OcrRequests()
{
    ListenRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    return registry.ocrRequests;
}

void RefuseNextListenSetting(int32_t code)
{
    ListenRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.settingRefusalArmed = true;
    registry.settingRefusal = code;
}

} // namespace testing

} // namespace kodo
