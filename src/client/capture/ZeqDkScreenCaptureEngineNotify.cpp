// What the capturer reports (status, display size, position, captured
// windows, errors, numbered capture events) turned into calls of the
// application's observers: most of it queued to the shared callback thread,
// three capture events at once on the framework's thread. Also the sharing
// queries that the capturer answers.
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "ZeqDkModule.h"
#include "ZeqDkScreenCaptureEngine.h"
#include "ZeqDkScreenCaptureTrace.h"
#include "ZeqMutexGuard.h"
#include "corekit/assertion.h"

namespace zeq {

namespace {

// PostToObservers hands the same priority and flags to the queue for each kind of notification, so
// no kind overtakes another through its priority.
constexpr int kPostPriority = 128;
constexpr int kPostFlags = 0;
constexpr const char* kFanOutWhere = "CZeqDkScreenCapturer::HandleScreenCaptureEvent";

constexpr int32_t kEventIgnored = 1001;
constexpr int32_t kEventStreamError = SHARE_CAPTURE_EVENT_SCREEN_STREAM_ERROR;
constexpr int32_t kEventToFramework = 1005;
constexpr int32_t kEventGhostFilter = 1006;
constexpr int32_t kGhostFilterData = 4;
// This value lies one below the range that IsVitalStreamError accepts (-3816 to -3801), so a ghost
// filter event rewritten to it does not lead on to OnError.
constexpr int32_t kGhostFilterStreamError = -3817;
constexpr int32_t kEventAtOnce = 1007;
constexpr int32_t kWindowShare = 4;
constexpr uint32_t kFirstShareError = 0x46034101u;
// Together with the first code this spans 0x46034101 to 0x46034103, the codes that the observers
// receive unchanged.
constexpr uint32_t kShareErrorCount = 3;

// Capture events told to the observers on the framework's own thread.
bool IsImmediate(int32_t event) { return event == 2 || event == 4 || event == kEventAtOnce; }
// Capture events too frequent to be logged.
bool IsUnlogged(int32_t event) { return event == 2 || event == 6; }

// A stream error of a share chosen through the picker that ends it.
bool IsVitalStreamError(int32_t data) { return (data >= -3816 && data <= -3801) || (data >= 10000 && data <= 10009); }

// The framework's statuses 1 to 4 as the observers know them; false for
// any other.
bool TranslateStatus(SHARE_CAPTURE_ENGINE_STATUS status, ZeqExternalCapturerStatus& translated)
{
    // The switch works on the plain number, so a status outside the enumeration lands in the
    // default branch. There the output stays unwritten, and the caller must look at the result
    // before using it.
    switch (static_cast<int32_t>(status)) {
    case 1:
        translated = ZeqExternalCapturerStatus_Capturing;
        return true;
    case 2:
        translated = ZeqExternalCapturerStatus_Stopped;
        return true;
    case 3:
        translated = ZeqExternalCapturerStatus_Paused;
        return true;
    case 4:
        translated = ZeqExternalCapturerStatus_Error;
        return true;
    default:
        return false;
    }
}

// The display size is read when the notification fires.
struct DisplaySizeChanged {};

} // namespace

// Cuts the engine off from later notifications in two steps: the filter subscription is cancelled,
// then the guard shared with the queued closures loses its engine pointer. A closure that gets no
// engine from the guard returns without calling an observer.
void CZeqDkScreenCaptureEngine::EndNotifications()
{
    int32_t subscription = 0;
    {
        // The id is taken out and zeroed under the lock, so a second or concurrent call finds 0
        // and does not unsubscribe the same id again.
        std::lock_guard<std::mutex> lock(m_mutexSubscription);
        subscription = m_iFilterSeqSubscription;
        m_iFilterSeqSubscription = 0;
    }
    // The subscription mutex is already released here, so Unsubscribe runs without it. Zero and
    // negative ids count as no subscription.
    if (subscription > 0)
        Unsubscribe(subscription);
    std::lock_guard<std::mutex> lock(m_pCallbackGuard->mutex);
    m_pCallbackGuard->pEngine = nullptr;
}

// Walks the observers, and the payload's type picks the matching _OnScreenCapturerEvent overload.
// The payload is taken by non-const reference because the size and rectangle overloads need an
// lvalue; one object serves the whole walk.
template <class Payload>
void CZeqDkScreenCaptureEngine::FanOut(Payload& payload)
{
    CZeqObserverManager* manager = m_pObserverManager;
    if (!manager)
        return;
    // An observer may release the engine's last reference: the manager
    // outlives the walk, and nothing of the engine is touched after it.
    manager->AddRef();
    static_cast<void>(manager->notifyObservers<IZeqScreenCaptureEngineEventObserver>(
        kFanOutWhere, [this, &payload](IZeqScreenCaptureEngineEventObserver* observer) {
            _OnScreenCapturerEvent(observer, payload);
        }));
    manager->Release();
}

// The walk for numbered capture events. It runs either directly from OnCaptureEvent or later from
// a queued closure, and the payload has to live until it returns, as the lambda refers to it.
void CZeqDkScreenCaptureEngine::FanOutCaptureEvent(const CaptureEventPayload& payload)
{
    CZeqObserverManager* manager = m_pObserverManager;
    if (!manager)
        return;
    // Both pointers are taken before the walk so that the lambda uses locals and reads no engine
    // member, even when an earlier observer has let go of the engine.
    IZeqMediaEventNotifier* notifier = this;
    const void* me = this;
    manager->AddRef();
    static_cast<void>(manager->notifyObservers<IZeqScreenCaptureEngineEventObserver>(
        kFanOutWhere, [&](IZeqScreenCaptureEngineEventObserver* observer) {
            if (!IsUnlogged(payload.event))
                ZEQ_TRACE(ZEQ_TRACE_INFO, "CZeqDkScreenCaptureEngine::OnCaptureEvent::fireEvent"
                                              << ",eventType=" << static_cast<int32_t>(payload.event)
                                              << ",eventData=" << payload.data
                                              << ",eventDetailData=" << static_cast<const void*>(payload.detail)
                                              << ",[ScreenShare]" << self(me));
            static_cast<void>(observer->OnCaptureEvent(notifier, payload.event, payload.data, payload.detail));
        }));
    manager->Release();
}

// Queues one notification and returns without waiting for it. Without a callback thread, an event
// queue or memory for the event, the notification is dropped and the caller is not told.
template <class Payload>
void CZeqDkScreenCaptureEngine::PostToObservers(Payload payload)
{
    // The pointer is loaded once, so the check and the use below see the same thread even if the
    // member changes meanwhile.
    corekit::IRkThread* thread = m_pCallbackThread.load();
    if (!thread)
        return;
    corekit::IRkEventQueue* pEventQueue = thread->GetEventQueue();
    if (!RK_VERIFY(pEventQueue != NULL))
        return;
    // The closure holds the guard and not the engine, because the engine may be gone by the time
    // the queue runs it. It is mutable because FanOut needs a payload that can be changed.
    auto fire = [guard = m_pCallbackGuard, payload = std::move(payload)]() mutable -> int {
        // The reference lives until the closure ends and so keeps the engine alive during the
        // whole walk.
        const CZeqObjectRef<CZeqDkScreenCaptureEngine> engine = guard->Hold();
        if (!engine)
            return 0;
        if constexpr (std::is_same<Payload, CaptureEventPayload>::value) {
            engine->FanOutCaptureEvent(payload);
        } else if constexpr (std::is_same<Payload, DisplaySizeChanged>::value) {
            // Two changes queued close together can both report the newer size: if 1920x1080 and
            // then 1280x720 are stored before the first closure runs, both notifications say
            // 1280x720.
            const TAVSize now = engine->m_szCaptureDisplaySize.load().size;
            _tagSize size{now.width, now.height};
            engine->FanOut(size);
        } else {
            engine->FanOut(payload);
        }
        return 0;
    };
    auto* event = new (std::nothrow) corekit::CRkInvokeEvent<decltype(fire)>(std::move(fire));
    if (event)
        static_cast<void>(pEventQueue->PostEvent(event, kPostPriority, kPostFlags));
}

void CZeqDkScreenCaptureEngine::_OnScreenCapturerEvent(IZeqScreenCaptureEngineEventObserver* pObserver,
                                                       const std::vector<long>& windows)
{
    // Each observer gets a copy of its own to keep or change.
    std::vector<long> copy(windows);
    // An empty list goes out as a null pointer with count 0, since data() of an empty vector may
    // be any pointer.
    static_cast<void>(pObserver->OnCapturedWindowChanged(
        this, copy.empty() ? nullptr : copy.data(), static_cast<uint32_t>(copy.size())));
}

void CZeqDkScreenCaptureEngine::_OnScreenCapturerEvent(IZeqScreenCaptureEngineEventObserver* pObserver,
                                                       ZeqExternalCapturerStatus status)
{
    static_cast<void>(pObserver->OnCaptureStatusChanged(this, status));
}

void CZeqDkScreenCaptureEngine::_OnScreenCapturerEvent(IZeqScreenCaptureEngineEventObserver* pObserver, _tagSize& size)
{
    static_cast<void>(pObserver->OnCaptureDisplaySizeChanged(this, size));
}

void CZeqDkScreenCaptureEngine::_OnScreenCapturerEvent(IZeqScreenCaptureEngineEventObserver* pObserver, _tagRect& rect)
{
    static_cast<void>(pObserver->OnCapturePositionChanged(this, rect.x, rect.y, rect.width, rect.height));
}

void CZeqDkScreenCaptureEngine::_OnScreenCapturerEvent(IZeqScreenCaptureEngineEventObserver* pObserver,
                                                       uint32_t errorCode)
{
    // The unsigned subtraction checks both ends of the range at once. 0x46034103 gives 2 and
    // passes; 0x46034104 gives 3, and 0x46034100 wraps to 0xFFFFFFFF, so both become ZEQ_E_FAIL.
    const uint32_t code =
        errorCode - kFirstShareError < kShareErrorCount ? errorCode : static_cast<uint32_t>(ZEQ_E_FAIL);
    static_cast<void>(pObserver->OnError(this, static_cast<ZEQRESULT>(code)));
}

void CZeqDkScreenCaptureEngine::OnCaptureDisplaySizeChanged(TAVSize& size)
{
    // The size must be stored before the notification is queued, because the queued closure
    // carries no size and reads this member.
    m_szCaptureDisplaySize.store(CaptureDisplaySize{size});
    ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "CZeqDkScreenCaptureEngine::OnCaptureDisplaySizeChanged"
                                       << ",width=" << size.width << ",height=" << size.height);
    PostToObservers(DisplaySizeChanged{});
}

void CZeqDkScreenCaptureEngine::OnCapturePositionChanged(int32_t x, int32_t y, int32_t width, int32_t height)
{
    ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "CZeqDkScreenCaptureEngine::OnCapturePositionChanged"
                                       << ",x=" << x << ",y=" << y << ",width=" << width << ",height=" << height);
    PostToObservers(_tagRect{x, y, width, height});
}

void CZeqDkScreenCaptureEngine::OnCapturedWindowChanged(long* windows, uint32_t count)
{
    ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "CZeqDkScreenCaptureEngine::OnCapturedWindowChanged");
    // The observers are called later on another thread, when the caller's array may no longer
    // exist, so the handles are copied now.
    std::vector<long> copy;
    // The count is the framework's: without an array there are no windows.
    if (windows && count > 0) {
        try {
            // The allocation can throw. The exception is stopped here so that it does not travel
            // into the framework that made the call, and this one notification is lost.
            copy.assign(windows, windows + count);
        } catch (...) {
            return;
        }
    }
    PostToObservers(std::move(copy));
}

void CZeqDkScreenCaptureEngine::OnCaptureStatusChanged(SHARE_CAPTURE_ENGINE_STATUS status)
{
    // The starting value does not reach the observers: a status that cannot be translated ends the
    // method, and a translated one overwrites it.
    ZeqExternalCapturerStatus translated = ZeqExternalCapturerStatus_Uninit;
    if (!TranslateStatus(status, translated))
        return;
    ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "CZeqDkScreenCaptureEngine::OnCaptureStatusChanged"
                                       << ",eZeqExternalCapturerStatus=" << static_cast<int32_t>(translated));
    PostToObservers(translated);
}

void CZeqDkScreenCaptureEngine::OnError(int32_t code)
{
    ZEQ_SHARE_LINE(ZEQ_TRACE_ERROR, "CZeqDkScreenCaptureEngine::OnError"
                                        << ", errorcode=" << code);
    // The cast makes the payload a uint32_t, which selects the error overload. Codes outside the
    // known range are replaced there, so the trace above still shows the original number.
    PostToObservers(static_cast<uint32_t>(code));
}

// Takes an event through fixed stages: drop it, rewrite it, tell the module, tell the observers,
// and for a stream error possibly raise OnError as well. The later stages work with the rewritten
// number and data.
void CZeqDkScreenCaptureEngine::OnCaptureEvent(ZeqShareCaptureEvent event, int32_t data, void* detail)
{
    int32_t number = static_cast<int32_t>(event);
    if (number == kEventIgnored)
        return;
    if (!IsUnlogged(number)) {
        ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "CZeqDkScreenCaptureEngine::OnCaptureEvent"
                                           << ",eventType=" << number << ",eventData=" << data
                                           << ",eventDetailData=" << static_cast<const void*>(detail));
        int type = 0;
        // The share type is asked for only when event 1006 carries data 4. During a window share
        // that pair becomes the stream error event with data -3817 and the same detail; for
        // another share type, or when the type cannot be read, it goes on unchanged.
        if (number == kEventGhostFilter && data == kGhostFilterData && GetShareCaptureEngineType(type) == ZEQ_S_OK &&
            type == kWindowShare) {
            number = kEventStreamError;
            data = kGhostFilterStreamError;
            ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "CZeqDkScreenCaptureEngine::OnCaptureEvent, [Ghost Filter] received for "
                                           "Window Share, triggerring stop");
        }
    }
    const auto shareEvent = static_cast<ZeqShareCaptureEvent>(number);
    // The module is told on the calling thread, before any observer is called or queued.
    if (number == kEventToFramework || number == kEventStreamError)
        static_cast<void>(CZeqDkModule::HandleShareCaptureEvent(shareEvent, data, detail));
    const CaptureEventPayload payload{shareEvent, data, detail};
    // Events 2, 4 and 1007 reach the observers before this method returns. The rest only enter the
    // queue, so an immediate event can overtake one that was reported earlier.
    if (IsImmediate(number))
        FanOutCaptureEvent(payload);
    else
        PostToObservers(payload);
    if (number != kEventStreamError)
        return;
    // Only a share with a picker filter goes further; a failed query or sequence 0 ends the
    // handling here, after the observers have been served.
    uint64_t sequence = 0;
    if (GetShareableContentFilterSeq(sequence) != ZEQ_S_OK || sequence == 0)
        return;
    // For example -3801, -3816 and 10009 are vital, while -3817 and 10010 are not.
    const bool vital = IsVitalStreamError(data);
    ZEQ_SHARE_LINE(
        ZEQ_TRACE_WARNING, "CZeqDkScreenCaptureEngine::OnCaptureEvent, SHARE_CAPTURE_EVENT_SCREEN_STREAM_ERROR "
                               << data << " received, " << (vital ? "VITAL" : "not VITAL"));
    // This is an additional notification, posted after the stream error event itself. The code
    // lies in the known range, so the observers get it unchanged.
    if (vital)
        OnError(static_cast<int32_t>(kFirstShareError));
}

// The capturer's reports of single added or removed windows end here; the observers hear of window
// changes through OnCapturedWindowChanged.
void CZeqDkScreenCaptureEngine::OnSharedWindowAddedByCapturer(long) {}
void CZeqDkScreenCaptureEngine::OnSharedWindowRemovedByCapturer(long) {}

// The output is not written, so a caller must check the result and not read the flag.
ZEQRESULT CZeqDkScreenCaptureEngine::IsDesktopSharing(bool&) { return ZEQ_E_FAIL; }

// The mutex is held across the call so that the capturer cannot be replaced under it by a method
// that takes the same lock. The flag is written only on success; without a capturer the answer is
// ZEQ_E_FAIL and not "not shared". The window and display queries below work alike.
ZEQRESULT CZeqDkScreenCaptureEngine::IsApplicationShared(uint32_t processId, bool& shared)
{
    CRkMutexGuard guard(m_mutexCapturer);
    if (!guard.IsLocked() || !m_pIShareCaptureEngine)
        return ZEQ_E_FAIL;
    shared = m_pIShareCaptureEngine->IsApplicationShared(processId);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqDkScreenCaptureEngine::IsWindowShared(void* window, bool& shared)
{
    CRkMutexGuard guard(m_mutexCapturer);
    if (!guard.IsLocked() || !m_pIShareCaptureEngine)
        return ZEQ_E_FAIL;
    shared = m_pIShareCaptureEngine->IsWindowShared(window);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqDkScreenCaptureEngine::IsDisplayShared(unsigned long displayId, bool& shared)
{
    CRkMutexGuard guard(m_mutexCapturer);
    if (!guard.IsLocked() || !m_pIShareCaptureEngine)
        return ZEQ_E_FAIL;
    shared = m_pIShareCaptureEngine->IsDisplayShared(static_cast<uint32_t>(displayId));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqDkScreenCaptureEngine::GetSharedAppCount(uint32_t& count)
{
    CRkMutexGuard guard(m_mutexCapturer);
    // The conditions are tested in this order so that the capturer is called only under the lock
    // and when it exists. The framework reports success as 0; any other result becomes ZEQ_E_FAIL.
    if (!guard.IsLocked() || !m_pIShareCaptureEngine || m_pIShareCaptureEngine->GetSharedAppCount(&count) != 0)
        return ZEQ_E_FAIL;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqDkScreenCaptureEngine::CopySharedRegionForRemoteControl(void** region)
{
    CRkMutexGuard guard(m_mutexCapturer);
    if (!guard.IsLocked() || !m_pIShareCaptureEngine ||
        m_pIShareCaptureEngine->CopySharedRegionForRemoteControl(region) != 0)
        return ZEQ_E_FAIL;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqDkScreenCaptureEngine::GetShareHostCrashReport(char* buffer, uint32_t size)
{
    CRkMutexGuard guard(m_mutexCapturer);
    // Unlike in the queries above, a missing capturer counts as success here and the buffer stays
    // untouched. A caller that wants to recognise an absent report has to clear the buffer first.
    if (!guard.IsLocked() || !m_pIShareCaptureEngine)
        return ZEQ_S_OK;
    return m_pIShareCaptureEngine->GetShareHostCrashReport(buffer, size);
}

ZEQRESULT CZeqDkScreenCaptureEngine::Refresh() { return ZEQ_S_OK; }

} // namespace zeq
