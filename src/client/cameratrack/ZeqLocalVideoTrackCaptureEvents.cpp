// The work the capture engine's callbacks hand to thread 0: the one
// automatic restart of the camera, switching the hardware encoder off, and
// the start once the camera's capability list is complete. Also the source
// channel's request for another capture format.
#include <new>
#include <utility>

#include "ZeqCameraAssistant.h"
#include "ZeqCameraFrameRate.h"
#include "ZeqLocalVideoTrack.h"
#include "ZeqTrace.h"
#include "corekit/assertion.h"
#include "corekit/thread.h"
#include "zeq/ZeqResultEx.h"

namespace zeq {

namespace {

// Queues `fn` on thread 0; see PostRestartEvent.
template <class F>
int PostToMain(F&& fn)
{
    corekit::IRkThread* pMain = corekit::GetThread(0);
    if (!RK_VERIFY(pMain != NULL))
        return CZeqLocalVideoTrack::kNoMainThread;
    corekit::IRkEventQueue* queue = pMain->GetEventQueue();
    if (!queue)
        return ZEQ_E_POINTER;
    auto* event = new (std::nothrow) corekit::CRkInvokeEvent<std::decay_t<F>>(std::forward<F>(fn));
    if (!event)
        return ZEQ_E_OUTOFMEMORY;
    return queue->PostEvent(event, 128, 0);
}

} // namespace

// The event holds a reference to the track from posting until it has run
// (or was dropped unrun). A track whose last reference went already (a
// callback that came while it leaves its camera) gets no event: a
// reference taken now would bring it back to life.
template <class Run>
int CZeqLocalVideoTrack::PostTrackEvent(Run&& run)
{
    CZeqObjectRef<CZeqLocalVideoTrack> track = HoldUnlessDestroying(this);
    if (!track)
        return ZEQ_E_FAIL;
    return PostToMain([track = std::move(track), run = std::forward<Run>(run)]() {
        run(*track.Get());
        return 0;
    });
}

int CZeqLocalVideoTrack::PostRestartEvent()
{
    return PostTrackEvent([](CZeqLocalVideoTrack& track) { track.RunRestartEvent(); });
}

int CZeqLocalVideoTrack::PostHardwareEncoderEvent()
{
    return PostTrackEvent([](CZeqLocalVideoTrack& track) { track.RunHardwareEncoderEvent(); });
}

int CZeqLocalVideoTrack::PostCapabilityEvent(const _tagZeqResultEx& result)
{
    return PostTrackEvent([result](CZeqLocalVideoTrack& track) { track.RunCapabilityEvent(result); });
}

// The same camera again, with a fresh capture instance; a restart that fails
// again is only counted and told.
void CZeqLocalVideoTrack::RunRestartEvent()
{
    m_bCameraRetryAllowed = false;
    IZeqMediaDevice* device = TakeCapDevice();
    (void)SetCaptureDevice(device);
    if (device)
        device->Release();
}

void CZeqLocalVideoTrack::RunHardwareEncoderEvent()
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalVIdeoTrack onHWEncoderErrorCallback " << self(this));
    bool enable = false;
    (void)SetOption(ZeqTrackOption_EnableHardwareVideoCapencoder, &enable, 1);
}

// Only while a start waits for the list. The timer that start armed goes
// afterwards; one that StartCamera arms here anew (the list still empty)
// stays, so that its time-out is still reported.
void CZeqLocalVideoTrack::RunCapabilityEvent(const _tagZeqResultEx& result)
{
    const ArmedTimer found = PeekStartCameraTimer();
    if (!found.timer)
        return;
    if (result.result != ZEQ_S_OK) {
        (void)OnStarted(nullptr, static_cast<int>(result.result), result.extError);
    } else {
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::OnCameraCapabilityComplete(), start camera again" << self(this));
        const ZEQRESULT started = StartCamera();
        if (started != ZEQ_S_OK)
            (void)OnStarted(nullptr, static_cast<int>(started), -1);
    }
    delete TakeStartCameraTimerIf(found.serial);
}

int32_t CZeqLocalVideoTrack::OnCameraCapabilityComplete(const _tagZeqResultEx& ret)
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::OnCameraCapabilityComplete()"
                        << kv("ret.result", ret.result) << kv("ret.extError", ret.extError) << self(this));
    const int posted = PostCapabilityEvent(ret);
    if (posted == 0)
        return ZEQ_S_OK;
    if (posted != kNoMainThread)
        ZEQ_TRACE_ERROR_LINE(
            "CZeqLocalVideoTrack::OnCameraCapabilityComplete, post event failed, ret = " << posted << self(this));
    return ZEQ_E_FAIL;
}

// The capability the source channel prefers now becomes the camera's
// capture format request; the instance refuses it while it holds one.
int32_t CZeqLocalVideoTrack::OnCaptureParameterChanged(kodo::VyrCameraCapability cap)
{
    if (m_eState != ZeqTrackState_Live)
        return ZEQ_S_OK;
    CCaptureInstance* instance = QueryCaptureInstance();
    if (!instance)
        return ZEQ_E_FAIL;
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::OnCaptureParameterChanged, w="
                        << static_cast<long long>(cap.iWidth) << ",h=" << static_cast<long long>(cap.iHeight)
                        << ",fps=" << cap.fMinFrameRate << "~" << cap.fMaxFrameRate << self(this));
    kodo::video_frame_struct_ record{};
    record.eRawType = static_cast<uint32_t>(cap.eVideoType);
    record.iWidth = cap.iWidth;
    record.iHeight = cap.iHeight;
    record.fFrameRate = PreferredCaptureFrameRate(cap.fMinFrameRate, cap.fMaxFrameRate);
    (void)instance->SetOption(kodo::VyrCapEngineOption_CaptureFormat, &record, sizeof record);
    instance->Release();
    return ZEQ_S_OK;
}

} // namespace zeq
