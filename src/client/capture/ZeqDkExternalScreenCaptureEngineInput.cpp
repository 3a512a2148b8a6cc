// Pictures the application pushes into the external screen-capture engine:
// raw frames are copied into a sample, still images decoded into one, and
// the sample goes to the owner and then to the appended deliverers.
#include <cstring>
#include <memory>

#include "VideoRawFormatRecords.h"
#include "ZeqDkExternalScreenCaptureEngine.h"
#include "ZeqDkScreenCaptureTrace.h"
#include "ZeqKodoHook.h"
#include "ZeqVideoSampleAllocator.h"
#include "kodo/IVyrImageDecoder.h"
#include "kodo/IVyrVideoSample.h"
#include "zeq/IZeqMediaPackage.h"

namespace zeq {

namespace {

constexpr uint32_t kRawTypeStillImage = 19;
constexpr uint32_t kRawTypeStillImageOther = 22;
// What a decoder makes of a still image: four bytes per pixel.
constexpr uint32_t kRawTypeDecoded = 12;

size_t FormatRecordSize(ZeqMediaFormatType eType)
{
    switch (eType) {
    case ZeqMediaFormatVideoRaw:
        return sizeof(_tagVideoRawFormat);
    case ZeqMediaFormatVideoRawWithStride:
        return sizeof(_tagVideoRawFormatWithStride);
    default:
        return 0;
    }
}

struct DecoderRelease {
    void operator()(kodo::IVyrImageDecoder* decoder) const { decoder->Release(); }
};

} // namespace

ZEQRESULT CZeqDkExternalScreenCaptureEngine::InputMediaData(IZeqMediaPackage* pPackage)
{
    if (!pPackage) {
        ZEQ_SHARE_LINE(
            ZEQ_TRACE_ERROR, "CZeqDkExternalScreenCaptureEngine::InputMediaData, Invalid arguments, pPackage = "
                                 << static_cast<const void*>(pPackage));
        return ZEQ_E_INVALIDARG;
    }
    int64_t timestamp = 0;
    ZeqMediaFormatType eType = ZeqMediaFormatVideoEncoded;
    uint8_t* pFormat = nullptr;
    uint32_t uFormatSize = 0;
    uint8_t* pData = nullptr;
    uint32_t uOffset = 0;
    uint32_t uLength = 0;
    static_cast<void>(pPackage->GetTimestamp(timestamp));
    static_cast<void>(pPackage->GetFormatType(eType));
    static_cast<void>(pPackage->GetFormatPointer(&pFormat));
    static_cast<void>(pPackage->GetFormatSize(uFormatSize));
    static_cast<void>(pPackage->GetDataPointer(&pData));
    static_cast<void>(pPackage->GetDataOffset(uOffset));
    static_cast<void>(pPackage->GetDataLength(uLength));
    // A format block smaller than its record is not read beyond its end.
    if (pFormat && uFormatSize < FormatRecordSize(eType))
        pFormat = nullptr;
    return InputMediaData(static_cast<int64_t>(static_cast<uint32_t>(timestamp)), eType, pFormat,
                          pData ? pData + uOffset : nullptr, uLength);
}

// The timestamp argument has no effect: the sample carries the format
// record's time.
ZEQRESULT CZeqDkExternalScreenCaptureEngine::InputMediaData(int64_t, ZeqMediaFormatType eType, void* pFormat,
                                                            uint8_t* pData, uint32_t uLength)
{
    // ZeqUninit on another thread may take the allocator away: the frame
    // works on its own reference.
    const VideoSampleAllocatorRef allocator = VideoSampleAllocator();
    if (!allocator || !m_bStarted.load()) {
        ZEQ_SHARE_LINE(
            ZEQ_TRACE_ERROR, "CZeqDkExternalScreenCaptureEngine::InputMediaData, current status is not ready");
        return ZEQ_E_FAIL;
    }
    if (!pFormat || !pData || uLength == 0) {
        ZEQ_SHARE_LINE(
            ZEQ_TRACE_ERROR, "CZeqDkExternalScreenCaptureEngine::InputMediaData, Invalid arguments, pFormat = "
                                 << static_cast<const void*>(pFormat) << ", pData = " << static_cast<const void*>(pData)
                                 << ", uLength = " << uLength);
        return ZEQ_E_INVALIDARG;
    }
    CountFrame();
    if (eType != ZeqMediaFormatVideoRaw && eType != ZeqMediaFormatVideoRawWithStride)
        return ZEQ_E_INVALIDARG;
    kodo::IVyrImageDecoder* made = nullptr;
    ZEQRESULT result = ZEQ_S_OK;
    kodo::IVyrVideoSample* sample = MakeSample(*allocator.Get(), eType, pFormat, uLength, made, result);
    std::unique_ptr<kodo::IVyrImageDecoder, DecoderRelease> decoder(made);
    if (!sample)
        return result;
    const uint32_t imageType = static_cast<uint32_t>(static_cast<const _tagVideoRawFormat*>(pFormat)->eRawType);
    result = FillSample(sample, decoder.get(), imageType, pData, uLength);
    decoder.reset();
    if (result != ZEQ_S_OK) {
        sample->Release();
        return result;
    }
    // A deliverer may release the engine's last reference from inside its
    // call: the engine goes once the frame is delivered.
    const CZeqObjectRef<CZeqDkExternalScreenCaptureEngine> self = HoldUnlessDestroying(this);
    bool started = false;
    const OwnerHold owner = HoldOwner(started);
    // A frame made while Stop ran is dropped, and so is one whose owner is
    // on its way out.
    if (!self || !started || (m_pOwnerObject && !owner)) {
        sample->Release();
        return ZEQ_E_FAIL;
    }
    // The factory takes a null owner; it gets nothing.
    if (m_pDeliverer)
        static_cast<void>(m_pDeliverer->DeliverImage(sample));
    DoDeliverImage(sample);
    sample->Release();
    return ZEQ_S_OK;
}

kodo::IVyrVideoSample* CZeqDkExternalScreenCaptureEngine::MakeSample(kodo::IVyrVideoSampleAllocator& allocator,
                                                                     ZeqMediaFormatType eType, const void* pFormat,
                                                                     uint32_t uLength, kodo::IVyrImageDecoder*& decoder,
                                                                     ZEQRESULT& result)
{
    kodo::video_frame_struct_ shortRecord{};
    kodo::video_frame_stride_struct_ fullRecord{};
    const bool isShort = eType == ZeqMediaFormatVideoRaw;
    if (isShort) {
        shortRecord = ShortVideoRecordOf(*static_cast<const _tagVideoRawFormat*>(pFormat));
        if (shortRecord.eRawType == kRawTypeStillImage || shortRecord.eRawType == kRawTypeStillImageOther) {
            const std::shared_ptr<IZeqKodoHookInterface> hook = getKodoHook();
            if (hook)
                static_cast<void>(hook->KodoVyrCreateImageDecoder(&decoder, 0, 0));
            if (!decoder) {
                ZEQ_SHARE_LINE(
                    ZEQ_TRACE_ERROR,
                    "CZeqDkExternalScreenCaptureEngine::InputMediaData, don't support PNG for this platform");
                result = ZEQ_E_FAIL;
                return nullptr;
            }
            shortRecord.eRawType = kRawTypeDecoded;
        }
    } else {
        fullRecord = FullVideoRecordOf(*static_cast<const _tagVideoRawFormatWithStride*>(pFormat));
    }
    const int64_t width = isShort ? shortRecord.iWidth : fullRecord.iWidth;
    const int64_t height = isShort ? shortRecord.iHeight : fullRecord.iHeight;
    RecordFrameSize(static_cast<int32_t>(width), static_cast<int32_t>(height));
    // Raw pixels must fill the sample exactly: a picture or stride the
    // data cannot fill is refused before the sample is asked for.
    if (!decoder && (!PictureFitsData(width, height, uLength) || (!isShort && !StridesFitData(fullRecord, uLength)))) {
        ZEQ_SHARE_LINE(
            ZEQ_TRACE_ERROR, "CZeqDkExternalScreenCaptureEngine::InputMediaData, picture larger than the data"
                                 << ", uLength=" << uLength);
        result = ZEQ_E_INVALIDARG;
        return nullptr;
    }
    kodo::IVyrVideoSample* sample = nullptr;
    const int32_t allocated = isShort ? allocator.GetVideoSample(shortRecord, &sample, 0)
                                      : allocator.GetVideoSampleWithStride(fullRecord, &sample, 0);
    if (allocated != 0) {
        ZEQ_SHARE_LINE(ZEQ_TRACE_ERROR, "CZeqDkExternalScreenCaptureEngine::InputMediaData, Get video sample fail");
        if (sample)
            sample->Release();
        result = ZEQ_E_FAIL;
        return nullptr;
    }
    if (!sample) {
        ZEQ_SHARE_LINE(ZEQ_TRACE_ERROR, "CZeqDkExternalScreenCaptureEngine::InputMediaData"
                                            << ", Invalid pointer, pVSample = NULL");
        result = ZEQ_E_POINTER;
        return nullptr;
    }
    static_cast<void>(isShort ? sample->SetFormat(shortRecord) : sample->SetFormatWithStride(fullRecord));
    return sample;
}

ZEQRESULT CZeqDkExternalScreenCaptureEngine::FillSample(kodo::IVyrVideoSample* sample, kodo::IVyrImageDecoder* decoder,
                                                        uint32_t imageType, const uint8_t* pData, uint32_t uLength)
{
    if (decoder) {
        // An image the decoder could not read is not delivered as a picture.
        if (decoder->Decode(imageType, pData, uLength, sample) != 0) {
            ZEQ_SHARE_LINE(ZEQ_TRACE_ERROR, "CZeqDkExternalScreenCaptureEngine::InputMediaData, decode image fail"
                                                << ", uLength=" << uLength);
            return ZEQ_E_FAIL;
        }
        return ZEQ_S_OK;
    }
    uint8_t* target = nullptr;
    uint64_t uDataLength = 0;
    static_cast<void>(sample->GetDataPointer(&target));
    static_cast<void>(sample->GetDataLength(&uDataLength));
    if (!target || uDataLength != uLength) {
        ZEQ_SHARE_LINE(
            ZEQ_TRACE_ERROR, "CZeqDkExternalScreenCaptureEngine::InputMediaData, Invalid argument, uDataLength="
                                 << uDataLength << ", uLength=" << uLength);
        return ZEQ_E_INVALIDARG;
    }
    std::memcpy(target, pData, uLength);
    static_cast<void>(sample->SetDataLength(uLength));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqDkExternalScreenCaptureEngine::InputMediaDataEx(int64_t, ZeqMediaFormatType, void*, uint8_t*, uint32_t,
                                                              const _tagInputMediaDataConfig*)
{
    return ZEQ_E_NOTIMPL;
}

} // namespace zeq
