#pragma once
#include <cstdint>

#include "corekit/mutex.h"
#include "kodo/IVyrVideoDeliverer.h"
#include "zeq/IZeqExternalRenderer.h"
#include "zeq/ZeqMediaTypes.h"
#include "zeq/ZeqVideoEncodedFormat.h"

namespace kodo {
class IVyrColorspaceConverter;
}

namespace zeq {

// Makes a deliverer for `render` with one reference for the caller.
// ZEQ_E_INVALIDARG for a null out-pointer, ZEQ_E_OUTOFMEMORY when none can
// be made, else 0.
ZEQRESULT CreateExternalVideoDeliverer(IZeqExternalRenderer* render, _tagVideoRawFormat* format,
                                       kodo::IVyrVideoDeliverer** ppDeliverer);

// The encoded-frame format block that SendData hands to the renderer.
[[nodiscard]] _tagVideoEncodedFormat ZeqEncodedFrameFormat(const kodo::video_frame_struct_& frame, int flags);

// What the video engine sees of an application's external renderer: a
// deliverer of decoded pictures, a transport of encoded frames and the sink
// of the renderer's window size. It hands every picture (converted to the
// raw type the renderer asks for, when it can) and every frame to the
// renderer, and holds no reference on the renderer: the application keeps
// it alive while it is attached.
class CZeqExternalVideoDeliverer : public kodo::IVyrVideoDeliverer,
                                   public kodo::IVyrVideoTransport,
                                   public kodo::IVyrExternalRenderInfoSink {
public:
    CZeqExternalVideoDeliverer();
    CZeqExternalVideoDeliverer(const CZeqExternalVideoDeliverer&) = delete;
    CZeqExternalVideoDeliverer& operator=(const CZeqExternalVideoDeliverer&) = delete;

    uint32_t AddRef() override;
    uint32_t Release() override;
    int32_t QueryInterface(const kodo::VyrInterfaceId& iid, void** ppInterface) override;
    int32_t DeliverImage(kodo::IVyrVideoSample* pSample) override;
    int32_t DeliverEnd() override { return ZEQ_S_OK; }
    int32_t SendData(kodo::video_frame_struct_ frame, uint8_t* data, int length, int flags) override;
    int32_t SetRenderSize(uint32_t width, uint32_t height) override;
    int32_t GetRenderSize(uint32_t* width, uint32_t* height) override;

    // Stores the renderer; the format is not used. Answers 1.
    int32_t Init(IZeqExternalRenderer* render, _tagVideoRawFormat* format);
    // After it the renderer is never called again.
    void Uninit();

private:
    ~CZeqExternalVideoDeliverer() override;

    // The picture as the renderer wants it: a new converted sample with one
    // reference, or null to deliver the sample as it came.
    kodo::IVyrVideoSample* ConvertedSample(kodo::IVyrVideoSample* pSample, const kodo::video_frame_struct_& format,
                                           int32_t requested);

    IZeqExternalRenderer* m_pRender = nullptr;
    uint64_t m_uRefCount = 0;
    corekit::CRkMutexThreadRecursive m_mutexRefCount;
    corekit::CRkMutexThreadRecursive m_mutexRender;
    kodo::IVyrColorspaceConverter* m_pConverter = nullptr;
    uint32_t m_uRenderWidth = 0;
    uint32_t m_uRenderHeight = 0;
};

} // namespace zeq
