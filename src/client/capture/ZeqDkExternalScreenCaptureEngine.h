#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "ZeqDkScreenCaptureEngineBase.h"
#include "trackvault/ZeqConfigHelper.h"
#include "zeq/IZeqExternalInputter.h"
#include "zeq/IZeqScreenCaptureEngine.h"

namespace kodo {
class IVyrImageDecoder;
class IVyrVideoSampleAllocator;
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
    [[nodiscard]] kodo::IVyrVideoSample* MakeSample(kodo::IVyrVideoSampleAllocator& allocator, ZeqMediaFormatType eType,
                                                    const void* pFormat, uint32_t uLength,
                                                    kodo::IVyrImageDecoder*& decoder, ZEQRESULT& result);
    // Fills the sample with the frame's pixels, or decodes the image into
    // it; 0 when the sample is ready to deliver.
    [[nodiscard]] ZEQRESULT FillSample(kodo::IVyrVideoSample* sample, kodo::IVyrImageDecoder* decoder,
                                       uint32_t imageType, const uint8_t* pData, uint32_t uLength);

    // The owner with one reference for a frame about to be handed over, or
    // an empty holder once the engine is stopped or the owner on its way
    // out (`started` says which).
    struct OwnerRelease {
        void operator()(CZeqUnknown* owner) const { static_cast<void>(owner->InternalRelease()); }
    };
    using OwnerHold = std::unique_ptr<CZeqUnknown, OwnerRelease>;
    [[nodiscard]] OwnerHold HoldOwner(bool& started);

    // Frames and Start/Stop meet on different threads.
    std::atomic<bool> m_bStarted{false};
    // The owner's reference count, when it has one. A frame is handed to
    // the owner and the deliverers with no lock held, since a deliverer may
    // wait for a thread that is stopping the engine: the frame holds the
    // owner instead, so an owner released meanwhile goes once the frame is
    // delivered. An owner without a count must outlive the engine's frames.
    CZeqUnknown* const m_pOwnerObject;
    // Orders a frame's check of m_bStarted and its hold of the owner
    // against Stop: a frame that starts after Stop returns reaches nobody,
    // and an owner whose destruction stops the engine is not held.
    std::mutex m_mutexOwner;
};

} // namespace zeq
