// What the share track shares: share sources (a camera source goes to the
// camera path, every other to the capture engine), the queries of what is
// being shared, and the render hooks that put local renderers on the
// captured picture.
#include <cstring>
#include <string>

#include "ZeqLocalScreenShareTrackNew.h"
#include "ZeqMutexGuard.h"
#include "ZeqTrace.h"
#include "kodo/IVyrVideoDeliverer.h"

namespace zeq {

namespace {

constexpr int kCameraNameRoom = 512;

// The camera id a source wrote into its buffer: no more than the length it
// answered (when that lies within the buffer) and not past a zero byte.
std::string CameraIdInBuffer(const char* buffer, int answered)
{
    const size_t bound = answered >= 0 && answered <= kCameraNameRoom ? static_cast<size_t>(answered)
                                                                      : static_cast<size_t>(kCameraNameRoom);
    const void* end = std::memchr(buffer, '\0', bound);
    const size_t length = end ? static_cast<size_t>(static_cast<const char*>(end) - buffer) : bound;
    return std::string(buffer, length);
}

bool IsCameraSource(IZeqScreenSource* source)
{
    ZeqScreenSourceType type{};
    return source && source->GetSourceType(type) == ZEQ_S_OK && type == ZeqScreenSourceType_Camera;
}

ZEQRESULT InvalidScreenCapture(const char* operation, const void* track)
{
    ZEQ_TRACE_ERROR_LINE("CZeqLocalScreenShareTrackNew::" << operation << ", invalid screen capture" << self(track));
    return ZEQ_E_POINTER;
}

} // namespace

// ---- share sources ----

ZEQRESULT CZeqLocalScreenShareTrackNew::AddScreenSource(IZeqScreenSource* pSource)
{
    const CZeqObjectRef<IZeqScreenCaptureEngine> engine = ScreenCapturer();
    if (!engine)
        return InvalidScreenCapture("AddScreenSource", this);
    ZEQRESULT ret = ZEQ_S_OK;
    if (IsCameraSource(pSource)) {
        char name[kCameraNameRoom] = {};
        int length = kCameraNameRoom;
        (void)pSource->GetUniqueName(name, length);
        ret = _SetCameraCaptureDevice(CameraIdInBuffer(name, length));
    } else {
        (void)_FinitCameraCapturer();
        ret = engine->AddScreenSource(pSource);
    }
    ZEQ_TRACE_INFO_LINE("CZeqLocalScreenShareTrackNew::AddScreenSource, ret = " << ret << self(this));
    return ret;
}

// A camera source stays chosen: it ends with the next stop of the capture
// or the next source of another kind.
ZEQRESULT CZeqLocalScreenShareTrackNew::RemoveScreenSource(IZeqScreenSource* pSource)
{
    const CZeqObjectRef<IZeqScreenCaptureEngine> engine = ScreenCapturer();
    if (!engine)
        return InvalidScreenCapture("RemoveScreenSource", this);
    const ZEQRESULT ret = IsCameraSource(pSource) ? ZEQ_S_OK : engine->RemoveScreenSource(pSource);
    ZEQ_TRACE_INFO_LINE("CZeqLocalScreenShareTrackNew::RemoveScreenSource, ret = " << ret << self(this));
    return ret;
}

// ---- what is being shared ----

ZEQRESULT CZeqLocalScreenShareTrackNew::IsDesktopSharing(bool& sharing)
{
    const CZeqObjectRef<IZeqScreenCaptureEngine> engine = ScreenCapturer();
    return engine ? engine->IsDesktopSharing(sharing) : InvalidScreenCapture("IsDesktopSharing", this);
}

ZEQRESULT CZeqLocalScreenShareTrackNew::IsApplicationShared(uint32_t processId, bool& shared)
{
    const CZeqObjectRef<IZeqScreenCaptureEngine> engine = ScreenCapturer();
    return engine ? engine->IsApplicationShared(processId, shared) : InvalidScreenCapture("IsApplicationShared", this);
}

ZEQRESULT CZeqLocalScreenShareTrackNew::IsWindowShared(void* window, bool& shared)
{
    const CZeqObjectRef<IZeqScreenCaptureEngine> engine = ScreenCapturer();
    return engine ? engine->IsWindowShared(window, shared) : InvalidScreenCapture("IsWindowShared", this);
}

ZEQRESULT CZeqLocalScreenShareTrackNew::IsDisplayShared(unsigned long displayId, bool& shared)
{
    const CZeqObjectRef<IZeqScreenCaptureEngine> engine = ScreenCapturer();
    return engine ? engine->IsDisplayShared(displayId, shared) : InvalidScreenCapture("IsDisplayShared", this);
}

ZEQRESULT CZeqLocalScreenShareTrackNew::GetSharedAppCount(uint32_t& count)
{
    const CZeqObjectRef<IZeqScreenCaptureEngine> engine = ScreenCapturer();
    return engine ? engine->GetSharedAppCount(count) : InvalidScreenCapture("GetSharedAppCount", this);
}

// ---- local renderers ----

ZEQRESULT CZeqLocalScreenShareTrackNew::appendVideoRender(void* render)
{
    if (const CZeqObjectRef<IZeqScreenCaptureEngine> engine = ScreenCapturer())
        return engine->AppendVideoDeliverer(static_cast<kodo::IVyrVideoDeliverer*>(render));
    return ZEQ_S_OK;
}

// The capturer's refusal is passed on: the layer keeps a renderer the
// capturer still delivers to.
ZEQRESULT CZeqLocalScreenShareTrackNew::removeVideoRender(void* render)
{
    if (const CZeqObjectRef<IZeqScreenCaptureEngine> engine = ScreenCapturer())
        return engine->RemoveVideoDeliverer(static_cast<kodo::IVyrVideoDeliverer*>(render));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalScreenShareTrackNew::ConfigVideoRenderMinInterval(void* render, uint32_t interval)
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalScreenShareTrackNew::ConfigVideoRenderMinInterval, render = "
                        << render << ", interval = " << interval << self(this));
    auto* const deliverer = static_cast<kodo::IVyrVideoDeliverer*>(render);
    if (const CZeqObjectRef<IZeqScreenCaptureEngine> engine = ScreenCapturer())
        (void)engine->ConfigVideoDeliverInterval(deliverer, interval);
    // The provider's own reference keeps the processing object for the call.
    if (kodo::IVyrVideoProvider* const provider = ProcessorProvider(Processor().Get())) {
        (void)provider->ConfigVideoDeliverInterval(deliverer, interval);
        provider->Release();
    }
    return ZEQ_S_OK;
}

} // namespace zeq
