#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

#include "ZeqDkScreenCaptureEngineBase.h"
#include "trackvault/ZeqConfigHelper.h"
#include "zeq/IZeqExternalInputter.h"
#include "zeq/IZeqScreenCaptureEngine.h"

namespace kodo {
class IVyrImageDecoder;
class IVyrVideoSample;
}

namespace zeq {

// The screen-capture engine of a share whose pictures the application
// pushes: every accepted frame or still image becomes a video-engine sample
// and goes, on the caller's thread, to the owner and then to the appended
// deliverers.
class CZeqDkExternalScreenCaptureEngine : public CZeqDkScreenCaptureEngineBase<IZeqScreenCaptureEngine>,
                                          public IZeqExternalInputter,
                                          public zeqStore::ZeqConfigHelper {
public:
    explicit CZeqDkExternalScreenCaptureEngine(IZeqDkScreenCaptureEngineDeliverer* pDeliverer);
    ~CZeqDkExternalScreenCaptureEngine() override;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    ZEQRESULT Start() override;
    ZEQRESULT Stop() override;
    ZEQRESULT SetCaptureFps(uint32_t fps) override;
    ZEQRESULT SetCaptureMaxFrameSize(uint32_t width, uint32_t height) override;
    ZEQRESULT InitZeqConfig(uint32_t callId, ZeqSessionType sessionType, ZeqDirection direction) override;

    // IZeqExternalInputter
    ZEQRESULT InputMediaData(IZeqMediaPackage* pPackage) override;
    ZEQRESULT InputMediaData(int64_t timestamp, ZeqMediaFormatType eType, void* pFormat, uint8_t* pData,
                             uint32_t uLength) override;
    ZEQRESULT InputMediaDataEx(int64_t timestamp, ZeqMediaFormatType eType, void* pFormat, uint8_t* pData,
                               uint32_t uLength, const _tagInputMediaDataConfig* config) override;

private:
    // A sample described by the format record of `eType` (3 or 4), with
    // one reference for the caller, and the image decoder a still image
    // needs; null with the answer of the frame in `result`.
    [[nodiscard]] kodo::IVyrVideoSample* MakeSample(ZeqMediaFormatType eType, const void* pFormat, uint32_t uLength,
                                                    kodo::IVyrImageDecoder*& decoder, ZEQRESULT& result);
    // Fills the sample with the frame's pixels, or decodes the image into
    // it; 0 when the sample is ready to deliver.
    [[nodiscard]] ZEQRESULT FillSample(kodo::IVyrVideoSample* sample, kodo::IVyrImageDecoder* decoder,
                                       uint32_t imageType, const uint8_t* pData, uint32_t uLength);

    // Frames and Start/Stop meet on different threads.
    std::atomic<bool> m_bStarted{false};
    // Held while a pushed frame is handed over, so that once Stop returns
    // no frame reaches the owner, which may then go. Recursive: a deliverer
    // may stop the engine from within the delivery.
    std::recursive_mutex m_deliveryMutex;
};

} // namespace zeq
