// The capture engine's events as the share track hears them: it keeps the
// capturer's status and user-interface state (which decide whether the
// video engine may detect the content type), follows the captured size,
// and passes every event on to the application's capture-engine observers,
// errors to its local-video-track observers.
#include "ZeqLocalScreenShareTrackNew.h"
#include "ZeqObserverManager.h"
#include "ZeqTrace.h"

namespace zeq {

namespace {

// The source channel's switch of its content detection: value 1 lets it
// run, 0 stops it; an extra integer 1 says the user-interface state stopped
// it.
constexpr int32_t kContentDetectionStatusParam = 0x10016;
constexpr int32_t kCapturerPaused = 3;
constexpr int32_t kCaptureEventSize = 3;
constexpr int32_t kCaptureEventUiState = 10;
// Either of the two low bits counts: a state of 1, 2 or 3 matches, while 4 has neither bit and is
// treated like 0.
constexpr uint32_t kUiStateBits = 3;

} // namespace

// O has to be named at each call, since no argument lets the compiler deduce it. A null manager
// gives ZEQ_E_POINTER, and any result other than ZEQ_S_OK becomes ZEQ_E_FAIL, so callers never see
// the manager's own code.
template <class O, class F>
ZEQRESULT CZeqLocalScreenShareTrackNew::PassOnToObservers(const char* where, F&& fn)
{
    CZeqObserverManager* const manager = m_pObserverManager;
    if (!manager)
        return ZEQ_E_POINTER;
    return manager->notifyObservers<O>(where, std::forward<F>(fn)) == ZEQ_S_OK ? ZEQ_S_OK : ZEQ_E_FAIL;
}

IZeqMediaEventNotifier* CZeqLocalScreenShareTrackNew::SelfNotifier()
{
    return static_cast<IZeqMediaEventNotifier*>(PrimaryPart());
}

ZEQRESULT CZeqLocalScreenShareTrackNew::OnCaptureStatusChanged(IZeqMediaEventNotifier* notifier,
                                                               ZeqExternalCapturerStatus status)
{
    {
        // The lock covers both the store and the switch derived from it, so a user-interface event
        // on another thread cannot slip between them and leave the channel set from an older pair
        // of values. The scope ends before the observers are called, so this method does not hold
        // the lock while they run.
        CRkMutexGuard guard(m_captureEventLock);
        m_eCaptureStatus = static_cast<int32_t>(status);
        _UpdateCaptureContentAutoDetectionStatus();
    }
    return PassOnToObservers<IZeqScreenCaptureEngineEventObserver>(
        "CZeqLocalScreenShareTrackNew::OnCaptureStatusChanged",
        [notifier, status](IZeqScreenCaptureEngineEventObserver* o) { (void)o->OnCaptureStatusChanged(notifier, status); });
}

ZEQRESULT CZeqLocalScreenShareTrackNew::OnCaptureDisplaySizeChanged(IZeqMediaEventNotifier* notifier, _tagSize& size)
{
    // The encode control gets the new size before the observers hear of it. The lambda below keeps
    // a reference to the caller's size, not a copy.
    _UpdateEncodeControlSourceInfo(size.width, size.height, m_nFPSMax.load());
    return PassOnToObservers<IZeqScreenCaptureEngineEventObserver>(
        "CZeqLocalScreenShareTrackNew::OnCaptureDisplaySizeChanged",
        [notifier, &size](IZeqScreenCaptureEngineEventObserver* o) {
            (void)o->OnCaptureDisplaySizeChanged(notifier, size);
        });
}

// Errors are the local video track's: only the code travels.
ZEQRESULT CZeqLocalScreenShareTrackNew::OnError(IZeqMediaEventNotifier*, ZEQRESULT code)
{
    // The notifier is dropped and observers get null in its place. Their own return values are
    // ignored.
    return PassOnToObservers<IZeqLocalVideoTrackObserver>(
        "CZeqLocalScreenShareTrackNew::OnError",
        [code](IZeqLocalVideoTrackObserver* o) { (void)o->OnEncoderError(nullptr, static_cast<int32_t>(code)); });
}

ZEQRESULT CZeqLocalScreenShareTrackNew::OnCapturePositionChanged(IZeqMediaEventNotifier* notifier, int32_t x, int32_t y,
                                                                 int32_t width, int32_t height)
{
    return PassOnToObservers<IZeqScreenCaptureEngineEventObserver>(
        "CZeqLocalScreenShareTrackNew::OnCapturePositionChanged", [=](IZeqScreenCaptureEngineEventObserver* o) {
            (void)o->OnCapturePositionChanged(notifier, x, y, width, height);
        });
}

ZEQRESULT CZeqLocalScreenShareTrackNew::OnCapturedWindowChanged(IZeqMediaEventNotifier* notifier, int64_t* windows,
                                                                uint32_t count)
{
    // Only the pointer and the count are captured; the window array stays the caller's and is not
    // copied here.
    return PassOnToObservers<IZeqScreenCaptureEngineEventObserver>(
        "CZeqLocalScreenShareTrackNew::OnCapturedWindowChanged",
        [=](IZeqScreenCaptureEngineEventObserver* o) { (void)o->OnCapturedWindowChanged(notifier, windows, count); });
}

ZEQRESULT CZeqLocalScreenShareTrackNew::OnCaptureEvent(IZeqMediaEventNotifier* notifier, ZeqShareCaptureEvent event,
                                                       int32_t data, void* detail)
{
    // This event and the size event below end here: both return ZEQ_S_OK without reaching the
    // observers.
    if (static_cast<int32_t>(event) == kCaptureEventUiState) {
        CRkMutexGuard guard(m_captureEventLock);
        // The new value replaces the old one whole, so data 0 clears a state that had stopped the
        // detection.
        m_uCaptureUiEvent = static_cast<uint32_t>(data);
        _UpdateCaptureContentAutoDetectionStatus();
        return ZEQ_S_OK;
    }
    if (static_cast<int32_t>(event) == kCaptureEventSize) {
        // Width is in the high 16 bits and height in the low 16: 0x07800438 gives 1920 by 1080.
        // Shifting as unsigned keeps a width of 32768 or more from turning negative.
        const auto packed = static_cast<uint32_t>(data);
        OnCaptureDimensionsChanged(static_cast<int32_t>(packed >> 16), static_cast<int32_t>(packed & 0xFFFFu));
        return ZEQ_S_OK;
    }
    return PassOnToObservers<IZeqScreenCaptureEngineEventObserver>(
        "CZeqLocalScreenShareTrackNew::OnCaptureEvent",
        [=](IZeqScreenCaptureEngineEventObserver* o) { (void)o->OnCaptureEvent(notifier, event, data, detail); });
}

void CZeqLocalScreenShareTrackNew::OnCaptureDimensionsChanged(int32_t width, int32_t height)
{
    _UpdateEncodeControlSourceInfo(width, height, m_nFPSMax.load());
}

// Call with m_captureEventLock held, as both event handlers do, because it reads the status and
// the user-interface state as a pair.
void CZeqLocalScreenShareTrackNew::_UpdateCaptureContentAutoDetectionStatus()
{
    const SourceChannelRef channel = SourceChannel();
    // Nothing is sent in this case, but both values stay stored and the next status or
    // user-interface event evaluates them again.
    if (!m_bEnableAutoContentTypeDetect.load() || !channel)
        return;
    ZEQ_TRACE_INFO_LINE("_UpdateCaptureContentAutoDetectionStatus status = " << m_eCaptureStatus << " uiEvent = "
                                                                             << m_uCaptureUiEvent << self(this));
    int64_t off = 0;
    // Pause is tested first: status 3 with user-interface state 1 sends 0 without the extra
    // integer. With another status, state 2 sends 0 with it, and state 4 sends 1.
    if (m_eCaptureStatus == kCapturerPaused) {
        (void)channel->SetParams(kContentDetectionStatusParam, off, nullptr, 0);
    } else if ((m_uCaptureUiEvent & kUiStateBits) != 0) {
        int32_t byUiState = 1;
        (void)channel->SetParams(kContentDetectionStatusParam, off, &byUiState, sizeof byUiState);
    } else {
        int64_t on = 1;
        (void)channel->SetParams(kContentDetectionStatusParam, on, nullptr, 0);
    }
}

} // namespace zeq
