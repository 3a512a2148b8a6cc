// The camera track's engine callbacks. Until the camera's own operations
// exist only the source bit-rate report is taken; every other callback
// answers that it is not implemented, and no timer is ever scheduled.
#include "ZeqDefaultSlots.h"
#include "ZeqLocalVideoTrack.h"
#include "ZeqTrace.h"

namespace zeq {

int32_t CZeqLocalVideoTrack::NotImplementedSink() const { return NotImplementedSlot(); }

CZeqLocalVideoTrack::SourceBandwidth CZeqLocalVideoTrack::ReadSourceBandwidth() const
{
    std::lock_guard<std::mutex> guard(m_mutexQueryValues);
    return {m_dwMaxBw.load(), m_dwMinBw.load(), m_dwMaxSubscribeBw.load()};
}

int32_t CZeqLocalVideoTrack::OnNotifySourceBitrateInfo(unsigned long dwMinBw, unsigned long dwMaxBw,
                                                       unsigned long dwMaxSubscribeBw)
{
    {
        std::lock_guard<std::mutex> guard(m_mutexQueryValues);
        m_dwMinBw.store(static_cast<uint32_t>(dwMinBw));
        m_dwMaxBw.store(static_cast<uint32_t>(dwMaxBw));
        m_dwMaxSubscribeBw.store(static_cast<uint32_t>(dwMaxSubscribeBw));
    }
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalVideoTrack::OnNotifySourceBitrateInfo, dwMinBw="
                          << static_cast<uint32_t>(dwMinBw) << ",dwMaxBw=" << static_cast<uint32_t>(dwMaxBw)
                          << ",dwMaxSubscribeBw" << static_cast<uint32_t>(dwMaxSubscribeBw) << self(this));
    return 0;
}


// ---- capture engine ----

int32_t CZeqLocalVideoTrack::OnStarted(kodo::IVyrVideoCapDevice*, int, long long) { return NotImplementedSink(); }
int32_t CZeqLocalVideoTrack::OnCaptureResolutionChanged(unsigned long, unsigned long)
{
    return NotImplementedSink();
}
int32_t CZeqLocalVideoTrack::OnCaptureFPSChanged(unsigned long) { return NotImplementedSink(); }
int32_t CZeqLocalVideoTrack::OnCaptureVideoTypeChanged(ZeqVideoRawType) { return NotImplementedSink(); }
int32_t CZeqLocalVideoTrack::OnCameraRuntimeDie(kodo::IVyrVideoCapDevice*, unsigned int)
{
    return NotImplementedSink();
}
int32_t CZeqLocalVideoTrack::OnNotifyGLRenderError(kodo::IVyrVideoCapDevice*) { return NotImplementedSink(); }
int32_t CZeqLocalVideoTrack::OnCameraNoAuth(kodo::IVyrVideoCapDevice*) { return NotImplementedSink(); }
int32_t CZeqLocalVideoTrack::OnCameraErrorEvicted(kodo::IVyrVideoCapDevice*) { return NotImplementedSink(); }
int32_t CZeqLocalVideoTrack::OnCaptureStartTime(unsigned long) { return NotImplementedSink(); }
int32_t CZeqLocalVideoTrack::OnCameraProperty(kodo::tagCameraProperty*) { return NotImplementedSink(); }
int32_t CZeqLocalVideoTrack::OnCapturePhotoOutput(kodo::IVyrVideoSample*) { return NotImplementedSink(); }
int32_t CZeqLocalVideoTrack::OnHWEncoderError(kodo::IVyrVideoCapDevice*) { return NotImplementedSink(); }
int32_t CZeqLocalVideoTrack::OnCameraResume(kodo::IVyrVideoCapDevice*) { return NotImplementedSink(); }
int32_t CZeqLocalVideoTrack::OnSetCameraCapability(const char*, unsigned int, const char*, unsigned int)
{
    return NotImplementedSink();
}
int32_t CZeqLocalVideoTrack::OnGetCameraCapablity(const char*, unsigned int, unsigned int)
{
    return NotImplementedSink();
}
int32_t CZeqLocalVideoTrack::OnCameraCapabilityComplete(const _tagZeqResultEx&) { return NotImplementedSink(); }

// ---- source channel ----

int32_t CZeqLocalVideoTrack::OnSourceChannelStateChanged(unsigned long, unsigned long)
{
    return NotImplementedSink();
}
int32_t CZeqLocalVideoTrack::OnSourceCaptureInfo(unsigned long, unsigned long) { return NotImplementedSink(); }
int32_t CZeqLocalVideoTrack::OnCaptureParameterChanged(unsigned long, unsigned long) { return NotImplementedSink(); }
int32_t CZeqLocalVideoTrack::OnMqeInfoUpdate(void*) { return NotImplementedSink(); }
int32_t CZeqLocalVideoTrack::OnVideoContentTypeChanged(int32_t) { return NotImplementedSink(); }
int32_t CZeqLocalVideoTrack::OnNotifyAV1RGBEncoding(bool) { return NotImplementedSink(); }
int32_t CZeqLocalVideoTrack::OnNewShareDpcStatus(int32_t) { return NotImplementedSink(); }
int32_t CZeqLocalVideoTrack::OnVideoSourceChannelError(int32_t) { return NotImplementedSink(); }

} // namespace zeq
