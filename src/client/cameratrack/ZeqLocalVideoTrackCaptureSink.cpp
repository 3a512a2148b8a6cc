// What the camera track makes of its capture engine's callbacks: they reach
// the application's capture and render-thread observers, the shutter value
// is kept, failed starts are counted, and the work a callback must not do
// inside the engine's call (a restart, switching the hardware encoder off,
// the start once the capability list is complete) goes to thread 0
// (ZeqLocalVideoTrackCaptureEvents.cpp). The callbacks run on the engine's
// thread, under the shared camera's lock.
#include "ZeqLocalVideoTrack.h"
#include "ZeqTrace.h"
#include "ZeqVideoSamplePackage.h"
#include "kodo/IVyrVideoCapEngine.h"
#include "zeq/IZeqMediaCaptureObserver.h"
#include "zeq/IZeqRenderThreadObserver.h"
#include "zeq/ZeqResultEx.h"

namespace zeq {

namespace {

// The two start results that OnStarted may answer with a camera restart instead of a report to the
// observers.
constexpr int kRestartResultA = static_cast<int>(0x46024111);
constexpr int kRestartResultB = static_cast<int>(0x46024112);
constexpr int32_t kRawTypeI420 = 1;
// The raw type that OnCaptureVideoTypeChanged puts in place of I420 for a camera started with it.
constexpr int32_t kRawType19 = 19;
constexpr int32_t kPropertyShutter = 0;

// Without an observer manager a callback tells nobody: its level-0 line.
bool MissingManager(const void* manager, const char* where, const void* track)
{
    // Returns true when the callback has to stop. The callers then answer ZEQ_E_POINTER; callbacks
    // that test m_pObserverManager themselves answer ZEQ_E_FAIL and write no error line.
    if (manager)
        return false;
    ZEQ_TRACE_ERROR_LINE(where << ", Invalid pointer, m_pObserverManager = NULL" << self(track));
    return true;
}

} // namespace

// Without a manager: 0x46004006 after the callback's line; without a group
// of the interface the callback still succeeds (the caller decides).
template <class Call>
ZEQRESULT CZeqLocalVideoTrack::NotifyCaptureObservers(const char* where, Call&& call)
{
    // The callable is passed on as an lvalue, not forwarded, so it stays intact when it is run for
    // more than one observer.
    return NotifyObservers<IZeqMediaCaptureObserver>(where, call);
}

// The common path of the callbacks that report a camera event to the capture observers. The device
// pointer is only traced; the observers are given the track instead, and what they answer does not
// change the result.
template <class Call>
int32_t CZeqLocalVideoTrack::NotifyDeviceEvent(const char* where, kodo::IVyrVideoCapDevice* device, Call&& call)
{
    ZEQ_TRACE_WARNING_LINE(where << " begin, pCapDevice = " << static_cast<const void*>(device) << self(this));
    if (MissingManager(m_pObserverManager, where, this))
        return ZEQ_E_POINTER;
    // Fetched once ahead of the loop, so that every observer is given the same track pointer.
    IZeqMediaTrack* track = PrimaryPart();
    (void)NotifyCaptureObservers(where, [&](IZeqMediaCaptureObserver* observer) { call(observer, track); });
    ZEQ_TRACE_WARNING_LINE(where << " end" << self(this));
    return ZEQ_S_OK;
}

// Besides the engine, the track itself calls this with a null device: MoveCamera and
// RunCapabilityEvent report a failed StartCamera through it. It can therefore run on thread 0 as
// well as on the engine's thread and must not rely on either.
int32_t CZeqLocalVideoTrack::OnStarted(kodo::IVyrVideoCapDevice* device, int result, long long value)
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::OnStarted begin, pCapDevice = "
                        << static_cast<const void*>(device) << ", lResult = " << result << ", extError = " << value
                        << self(this));
    // Checked before anything else, so without a manager there is neither a restart nor a counted
    // failure.
    if (MissingManager(m_pObserverManager, "CZeqLocalVideoTrack::OnStarted", this))
        return ZEQ_E_POINTER;
    // RunRestartEvent clears m_bCameraRetryAllowed before it opens the camera again. With the flag
    // set, the first such result leads to a restart; if the restarted camera fails the same way
    // while the flag is still clear, the condition is false and the failure is counted and told.
    if ((result == kRestartResultA || result == kRestartResultB) && m_bCameraRetryAllowed.load()) {
        // The restart goes through MoveCamera, which stops and detaches the capture instance and
        // so waits for the capture thread. Doing that inside the engine's own callback would make
        // the thread wait for itself, hence the event.
        const int posted = PostRestartEvent();
        // The observers hear nothing of a result that is being answered with a restart. Should the
        // new start fail in MoveCamera, that calls OnStarted again.
        if (posted == 0)
            return ZEQ_S_OK;
        // This way out skips both the counter and the observers.
        if (posted == kNoMainThread)
            return ZEQ_E_FAIL;
        // Any other posting error, such as ZEQ_E_OUTOFMEMORY, falls through on purpose: with no
        // restart coming, the failed start is counted and reported like any other.
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::OnStarted, post restart event failed, ret = " << posted
                                                                                                 << self(this));
    }
    // ZEQ_S_FALSE is not counted as a failure, though the observers are still given it as the
    // result.
    if (result != ZEQ_S_OK && result != ZEQ_S_FALSE) {
        // fetch_add returns the value before the addition, so the added 1 gives the count this
        // call produced: 2 becomes 3 and 3 is traced, even if SetOption replaces the counter in
        // between.
        const int32_t count = m_iCaptureFailCount.fetch_add(1) + 1;
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::OnStarted, capture fail count = " << count << self(this));
    }
    IZeqMediaTrack* track = PrimaryPart();
    const int32_t lResult = result;
    const int64_t extError = value;
    const ZEQRESULT notified = NotifyCaptureObservers(
        "CZeqLocalVideoTrack::OnStarted",
        [&](IZeqMediaCaptureObserver* observer) { (void)observer->OnStarted(track, lResult, extError); });
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::OnStarted end" << self(this));
    // Here the outcome of the notification matters: anything but ZEQ_S_OK becomes ZEQ_E_FAIL. The
    // other callbacks discard it.
    return notified == ZEQ_S_OK ? ZEQ_S_OK : ZEQ_E_FAIL;
}

int32_t CZeqLocalVideoTrack::OnCaptureResolutionChanged(unsigned long width, unsigned long height)
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::OnCaptureResolutionChanged begin, uWidth=" << width << ", uHeight="
                                                                                         << height << self(this));
    if (MissingManager(m_pObserverManager, "CZeqLocalVideoTrack::OnCaptureResolutionChanged", this))
        return ZEQ_E_POINTER;
    // The size is passed on exactly as the engine gave it; the track does not store it here.
    IZeqMediaTrack* track = PrimaryPart();
    (void)NotifyCaptureObservers(
        "CZeqLocalVideoTrack::OnCaptureResolutionChanged",
        [&](IZeqMediaCaptureObserver* observer) { (void)observer->OnCaptureResolutionChanged(track, width, height); });
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::OnCaptureResolutionChanged end" << self(this));
    return ZEQ_S_OK;
}

int32_t CZeqLocalVideoTrack::OnCaptureFPSChanged(unsigned long fps)
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::OnCaptureFPSChanged begin, uFPS=" << fps << self(this));
    if (!m_pObserverManager)
        return ZEQ_E_FAIL;
    IZeqMediaTrack* track = PrimaryPart();
    // The observer interface gets 32 bits. Where unsigned long has 64, only the low 32 bits of the
    // rate are kept.
    const auto narrowed = static_cast<uint32_t>(fps);
    (void)NotifyCaptureObservers("CZeqLocalVideoTrack::OnCaptureFPSChanged", [&](IZeqMediaCaptureObserver* observer) {
        (void)observer->OnCaptureFPSChanged(track, narrowed);
    });
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::OnCaptureFPSChanged end" << self(this));
    return ZEQ_S_OK;
}

// I420 reaches the observers as type 19 when the camera was started with
// that type.
int32_t CZeqLocalVideoTrack::OnCaptureVideoTypeChanged(ZeqVideoRawType type)
{
    // This line shows the engine's own type, which may differ from the one the observers are told
    // below.
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::OnCaptureVideoTypeChanged begin, eVideoType="
                        << static_cast<int32_t>(type) << self(this));
    if (!m_pObserverManager)
        return ZEQ_E_FAIL;
    IZeqMediaTrack* track = PrimaryPart();
    (void)NotifyCaptureObservers(
        "CZeqLocalVideoTrack::OnCaptureVideoTypeChanged", [&](IZeqMediaCaptureObserver* observer) {
            int32_t started = 0;
            {
                // The lock covers only the read of the started format and is gone before the
                // observer is called. An observer that asks the track for its capture format would
                // otherwise block on the same mutex, which ReadCaptureFormat takes.
                std::lock_guard<std::mutex> guard(m_mutexQueryValues);
                started = static_cast<int32_t>(m_stCurrentCaptureFormat.eRawType);
            }
            // A fresh copy for each observer, so the engine's type stays unchanged for the next
            // one. With a start type of 19, a reported 1 is told as 19; with a start type of 1 it
            // stays 1, and any other reported type passes through.
            ZeqVideoRawType told = type;
            if (static_cast<int32_t>(type) == kRawTypeI420 && started == kRawType19)
                told = static_cast<ZeqVideoRawType>(kRawType19);
            (void)observer->OnCaptureVideoTypeChanged(track, told);
        });
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::OnCaptureVideoTypeChanged end" << self(this));
    return ZEQ_S_OK;
}

int32_t CZeqLocalVideoTrack::OnCameraRuntimeDie(kodo::IVyrVideoCapDevice* device, unsigned int reason)
{
    const auto value = static_cast<uint32_t>(reason);
    return NotifyDeviceEvent("CZeqLocalVideoTrack::OnCameraRuntimeDie", device,
                             [value](IZeqMediaCaptureObserver* observer, IZeqMediaTrack* track) {
                                 (void)observer->OnCameraRuntimeDie(track, value);
                             });
}

// Follows the steps of NotifyDeviceEvent but cannot use it, because the receivers are the
// render-thread observers, a different interface from the capture observers.
int32_t CZeqLocalVideoTrack::OnNotifyGLRenderError(kodo::IVyrVideoCapDevice* device)
{
    static constexpr const char* kWhere = "CZeqLocalVideoTrack::OnNotifyGLRenderError";
    ZEQ_TRACE_WARNING_LINE(kWhere << " begin, pCapDevice = " << static_cast<const void*>(device) << self(this));
    if (MissingManager(m_pObserverManager, kWhere, this))
        return ZEQ_E_POINTER;
    IZeqMediaTrack* track = PrimaryPart();
    (void)NotifyObservers<IZeqRenderThreadObserver>(
        kWhere, [track](IZeqRenderThreadObserver* observer) { (void)observer->OnNotifyGLRenderError(track); });
    ZEQ_TRACE_WARNING_LINE(kWhere << " end" << self(this));
    return ZEQ_S_OK;
}

int32_t CZeqLocalVideoTrack::OnCameraNoAuth(kodo::IVyrVideoCapDevice* device)
{
    return NotifyDeviceEvent(
        "CZeqLocalVideoTrack::OnCameraNoAuth", device,
        [](IZeqMediaCaptureObserver* observer, IZeqMediaTrack* track) { (void)observer->OnCameraNoAuth(track); });
}

int32_t CZeqLocalVideoTrack::OnCameraErrorEvicted(kodo::IVyrVideoCapDevice* device)
{
    return NotifyDeviceEvent(
        "CZeqLocalVideoTrack::OnCameraErrorEvicted", device,
        [](IZeqMediaCaptureObserver* observer, IZeqMediaTrack* track) { (void)observer->OnCameraErrorEvicted(track); });
}

int32_t CZeqLocalVideoTrack::OnCaptureStartTime(unsigned long time)
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::OnCaptureStartTime begin, captureStartTime=" << time << self(this));
    if (!m_pObserverManager)
        return ZEQ_E_FAIL;
    // Widened to 64 bits, so nothing is lost whichever size unsigned long has. The observers get
    // the time alone, without the track it belongs to.
    const auto milliseconds = static_cast<uint64_t>(time);
    (void)NotifyCaptureObservers(
        "CZeqLocalVideoTrack::OnCaptureStartTime",
        [milliseconds](IZeqMediaCaptureObserver* observer) { (void)observer->OnCaptureStartTime(milliseconds); });
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::OnCaptureStartTime end" << self(this));
    return ZEQ_S_OK;
}

// The engine's record is read only when there is one.
int32_t CZeqLocalVideoTrack::OnCameraProperty(kodo::tagCameraProperty* property)
{
    // Tested ahead of the manager, so a null record answers ZEQ_E_INVALIDARG even when the manager
    // is missing too.
    if (!property) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::OnCameraProperty, Invalid argument, pProperty = NULL" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    if (MissingManager(m_pObserverManager, "CZeqLocalVideoTrack::OnCameraProperty", this))
        return ZEQ_E_POINTER;
    (void)NotifyCaptureObservers(
        "CZeqLocalVideoTrack::OnCameraProperty",
        [property](IZeqMediaCaptureObserver* observer) { (void)observer->OnCameraProperty(property); });
    // Runs after the observers, so m_lShutter still holds the earlier value while they are being
    // told. Without a manager this point is not reached and the value stays as it was. Relaxed
    // order is enough, as no other data is published along with it; MoveCamera sets the value back
    // to -1 for a new camera.
    if (property->iId == kPropertyShutter)
        m_lShutter.store(property->iValue, std::memory_order_relaxed);
    ZEQ_TRACE_WARNING_LINE("CZeqLocalVideoTrack::OnCameraProperty, property="
                           << property->iId << " value=" << static_cast<long long>(property->iValue) << self(this));
    return ZEQ_S_OK;
}

// Each observer gets a package of its own over the one sample.
int32_t CZeqLocalVideoTrack::OnCapturePhotoOutput(kodo::IVyrVideoSample* sample)
{
    if (MissingManager(m_pObserverManager, "CZeqLocalVideoTrack::OnCapturePhotoOutput", this))
        return ZEQ_E_POINTER;
    (void)NotifyCaptureObservers(
        "CZeqLocalVideoTrack::OnCapturePhotoOutput", [sample](IZeqMediaCaptureObserver* observer) {
            // The AddRef that follows protects the package while the sample is set and the
            // observer runs, and the closing Release gives that reference back. An observer that
            // wants the package beyond its call needs a reference of its own.
            auto* package = new (std::nothrow) CZeqVideoSamplePackage();
            // Ends only this observer's turn. The callback goes on with the next one and still
            // answers ZEQ_S_OK.
            if (!package)
                return;
            package->AddRef();
            (void)package->SetVideoSample(sample);
            (void)observer->OnCapturePhotoOutput(package);
            package->Release();
        });
    return ZEQ_S_OK;
}

int32_t CZeqLocalVideoTrack::OnCameraResume(kodo::IVyrVideoCapDevice* device)
{
    return NotifyDeviceEvent(
        "CZeqLocalVideoTrack::OnCameraResume", device,
        [](IZeqMediaCaptureObserver* observer, IZeqMediaTrack* track) { (void)observer->OnCameraResume(track); });
}

// Both texts go to the observers as pointer and length without a copy or a check, so a null
// pointer or a zero length arrives there unchanged.
int32_t CZeqLocalVideoTrack::OnSetCameraCapability(const char* first, unsigned int firstLength, const char* second,
                                                   unsigned int secondLength)
{
    if (MissingManager(m_pObserverManager, "CZeqLocalVideoTrack::OnSetCameraCapability", this))
        return ZEQ_E_POINTER;
    (void)NotifyCaptureObservers("CZeqLocalVideoTrack::OnSetCameraCapability", [&](IZeqMediaCaptureObserver* observer) {
        (void)observer->OnSetCameraCapability(first, firstLength, second, secondLength);
    });
    return ZEQ_S_OK;
}

// Passes its arguments on in the same way, and like OnSetCameraCapability gives the observers no
// track.
int32_t CZeqLocalVideoTrack::OnGetCameraCapablity(const char* text, unsigned int length, unsigned int value)
{
    if (MissingManager(m_pObserverManager, "CZeqLocalVideoTrack::OnGetCameraCapablity", this))
        return ZEQ_E_POINTER;
    (void)NotifyCaptureObservers("CZeqLocalVideoTrack::OnGetCameraCapablity", [&](IZeqMediaCaptureObserver* observer) {
        (void)observer->OnGetCameraCapablity(text, length, value);
    });
    return ZEQ_S_OK;
}

// The observers are not told about this error, yet a missing manager still ends the call before
// the event is posted, so the encoder option is then left alone.
int32_t CZeqLocalVideoTrack::OnHWEncoderError(kodo::IVyrVideoCapDevice* device)
{
    ZEQ_TRACE_WARNING_LINE(
        "CZeqLocalVideoTrack::OnHWEncoderError begin, pCapDevice = " << static_cast<const void*>(device) << self(this));
    if (MissingManager(m_pObserverManager, "CZeqLocalVideoTrack::OnHWEncoderError", this))
        return ZEQ_E_POINTER;
    // Only queues the work: RunHardwareEncoderEvent later calls SetOption on thread 0, outside the
    // engine's call.
    const int posted = PostHardwareEncoderEvent();
    if (posted == kNoMainThread)
        return ZEQ_E_FAIL;
    // A posting error other than kNoMainThread shows up only as the number in this line; the
    // engine gets ZEQ_S_OK for it.
    ZEQ_TRACE_WARNING_LINE("CZeqLocalVideoTrack::OnHWEncoderError end zeqResult = " << posted << self(this));
    return ZEQ_S_OK;
}

} // namespace zeq
