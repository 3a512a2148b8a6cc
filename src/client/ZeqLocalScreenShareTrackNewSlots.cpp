// The operations of the share track that its capture pipeline, sources,
// camera source, synchronisation and statistics will give bodies to; until
// then each answers that it is not implemented.
#include "ZeqLocalScreenShareTrackNew.h"
#include "ZeqTrace.h"

namespace zeq {

ZEQRESULT CZeqLocalScreenShareTrackNew::NotImplemented(const char* operation)
{
    ZEQ_TRACE_ERROR_LINE("CZeqLocalScreenShareTrackNew::" << operation << ", not implemented" << self(this));
    return ZEQ_E_NOTIMPL;
}

int32_t CZeqLocalScreenShareTrackNew::NotImplementedSink(const char* operation)
{
    return static_cast<int32_t>(NotImplemented(operation));
}

ZEQRESULT CZeqLocalScreenShareTrackNew::appendVideoRender(void*) { return NotImplemented("appendVideoRender"); }
ZEQRESULT CZeqLocalScreenShareTrackNew::removeVideoRender(void*) { return NotImplemented("removeVideoRender"); }
ZEQRESULT CZeqLocalScreenShareTrackNew::OnExternalRenderSizeChanged(int, int, int, int, void*)
{
    return NotImplemented("OnExternalRenderSizeChanged");
}

ZEQRESULT CZeqLocalScreenShareTrackNew::AddScreenSource(IZeqScreenSource*) { return NotImplemented("AddScreenSource"); }
ZEQRESULT CZeqLocalScreenShareTrackNew::RemoveScreenSource(IZeqScreenSource*)
{
    return NotImplemented("RemoveScreenSource");
}
ZEQRESULT CZeqLocalScreenShareTrackNew::IsDesktopSharing(bool&) { return NotImplemented("IsDesktopSharing"); }
ZEQRESULT CZeqLocalScreenShareTrackNew::IsApplicationShared(uint32_t, bool&)
{
    return NotImplemented("IsApplicationShared");
}
ZEQRESULT CZeqLocalScreenShareTrackNew::IsWindowShared(void*, bool&) { return NotImplemented("IsWindowShared"); }
ZEQRESULT CZeqLocalScreenShareTrackNew::IsDisplayShared(unsigned long, bool&)
{
    return NotImplemented("IsDisplayShared");
}
ZEQRESULT CZeqLocalScreenShareTrackNew::GetSharedAppCount(uint32_t&) { return NotImplemented("GetSharedAppCount"); }

ZEQRESULT CZeqLocalScreenShareTrackNew::OnCaptureStatusChanged(IZeqScreenCaptureEngine*, ZeqExternalCapturerStatus)
{
    return NotImplemented("OnCaptureStatusChanged");
}
ZEQRESULT CZeqLocalScreenShareTrackNew::OnCaptureDisplaySizeChanged(IZeqScreenCaptureEngine*, _tagSize&)
{
    return NotImplemented("OnCaptureDisplaySizeChanged");
}
ZEQRESULT CZeqLocalScreenShareTrackNew::OnError(IZeqScreenCaptureEngine*, ZEQRESULT) { return NotImplemented("OnError"); }
ZEQRESULT CZeqLocalScreenShareTrackNew::OnCapturePositionChanged(IZeqScreenCaptureEngine*, int32_t, int32_t, int32_t,
                                                                 int32_t)
{
    return NotImplemented("OnCapturePositionChanged");
}
ZEQRESULT CZeqLocalScreenShareTrackNew::OnCapturedWindowChanged(IZeqScreenCaptureEngine*, int64_t*, uint32_t)
{
    return NotImplemented("OnCapturedWindowChanged");
}
ZEQRESULT CZeqLocalScreenShareTrackNew::OnCaptureEvent(IZeqScreenCaptureEngine*, ZeqShareCaptureEvent, int32_t, void*)
{
    return NotImplemented("OnCaptureEvent");
}


int32_t CZeqLocalScreenShareTrackNew::OnProcessingOutputChanged(kodo::tagVyrVideoSizeInfo*)
{
    return NotImplementedSink("OnProcessingOutputChanged");
}
int32_t CZeqLocalScreenShareTrackNew::DisableDenoise(bool) { return NotImplementedSlot(); }
int32_t CZeqLocalScreenShareTrackNew::OnTransferSceneChangeType(int32_t) { return NotImplementedSlot(); }


int32_t CZeqLocalScreenShareTrackNew::OnStarted(kodo::IVyrVideoCapDevice*, int, long long)
{
    return NotImplementedSink("OnStarted");
}
int32_t CZeqLocalScreenShareTrackNew::OnCaptureResolutionChanged(unsigned long, unsigned long)
{
    return NotImplementedSink("OnCaptureResolutionChanged");
}
int32_t CZeqLocalScreenShareTrackNew::OnCaptureFPSChanged(unsigned long) { return NotImplementedSink("OnCaptureFPSChanged"); }
int32_t CZeqLocalScreenShareTrackNew::OnCaptureVideoTypeChanged(ZeqVideoRawType)
{
    return NotImplementedSink("OnCaptureVideoTypeChanged");
}
int32_t CZeqLocalScreenShareTrackNew::OnCameraRuntimeDie(kodo::IVyrVideoCapDevice*, unsigned int)
{
    return NotImplementedSink("OnCameraRuntimeDie");
}
int32_t CZeqLocalScreenShareTrackNew::OnNotifyGLRenderError(kodo::IVyrVideoCapDevice*)
{
    return NotImplementedSink("OnNotifyGLRenderError");
}
int32_t CZeqLocalScreenShareTrackNew::OnCameraNoAuth(kodo::IVyrVideoCapDevice*) { return NotImplementedSink("OnCameraNoAuth"); }
int32_t CZeqLocalScreenShareTrackNew::OnCameraErrorEvicted(kodo::IVyrVideoCapDevice*)
{
    return NotImplementedSink("OnCameraErrorEvicted");
}
int32_t CZeqLocalScreenShareTrackNew::OnCaptureStartTime(unsigned long) { return NotImplementedSink("OnCaptureStartTime"); }
int32_t CZeqLocalScreenShareTrackNew::OnCameraProperty(kodo::tagCameraProperty*)
{
    return NotImplementedSink("OnCameraProperty");
}
int32_t CZeqLocalScreenShareTrackNew::OnCapturePhotoOutput(kodo::IVyrVideoSample*)
{
    return NotImplementedSink("OnCapturePhotoOutput");
}
int32_t CZeqLocalScreenShareTrackNew::OnHWEncoderError(kodo::IVyrVideoCapDevice*)
{
    return NotImplementedSink("OnHWEncoderError");
}
int32_t CZeqLocalScreenShareTrackNew::OnCameraResume(kodo::IVyrVideoCapDevice*) { return NotImplementedSink("OnCameraResume"); }
int32_t CZeqLocalScreenShareTrackNew::OnSetCameraCapability(const char*, unsigned int, const char*, unsigned int)
{
    return NotImplementedSink("OnSetCameraCapability");
}
int32_t CZeqLocalScreenShareTrackNew::OnGetCameraCapablity(const char*, unsigned int, unsigned int)
{
    return NotImplementedSink("OnGetCameraCapablity");
}
int32_t CZeqLocalScreenShareTrackNew::OnCameraCapabilityComplete(const _tagZeqResultEx&)
{
    return NotImplementedSink("OnCameraCapabilityComplete");
}

} // namespace zeq
