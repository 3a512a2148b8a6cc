// Frame input of the external-input video track: raw pictures become
// engine samples that are shown in the track's windows and encoded by the
// source channel; encoded frames go straight to the RTP channel.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <shared_mutex>
#include <vector>

#include "ZeqLocalVideoExternalTrack.h"
#include "VideoRawFormatRecords.h"
#include "ZeqTrace.h"
#include "ZeqVideoSampleAllocator.h"
#include "kodo/IVyrImageDecoder.h"
#include "kodo/IVyrVideoSample.h"
#include "zeq/IZeqKodoHookInterface.h"
#include "velo/IRTPChannel.h"
#include "velo/VELOVideoMediaData.h"
#include "zeq/IZeqMediaPackage.h"
#include "zeq/ZeqEncodedVideoFrameInfo.h"

namespace zeq {

namespace {

constexpr uint32_t kRawTypeStillImage = 19;
constexpr uint32_t kRawTypeStillImageOther = 22;
constexpr uint32_t kRawTypeDecodedImage = 12;
constexpr uint32_t kSourceTypeProcessed = 5;

struct ReleaseDecoder {
    void operator()(kodo::IVyrImageDecoder* decoder) const { decoder->Release(); }
};
using DecoderPtr = std::unique_ptr<kodo::IVyrImageDecoder, ReleaseDecoder>;

// The still-image decoder, from the video engine through its hook; null
// when the engine has none.
kodo::IVyrImageDecoder* CreateImageDecoder()
{
    kodo::IVyrImageDecoder* decoder = nullptr;
    std::shared_ptr<IZeqKodoHookInterface> hook = getKodoHook();
    if (!hook || hook->KodoVyrCreateImageDecoder(&decoder, 0, 0) != 0)
        return nullptr;
    return decoder;
}

// A format size that the raw form does not know and so does not check.
constexpr uint32_t kFormatSizeUnknown = UINT32_MAX;

// The format record of a kind is wholly inside the block the package
// reports.
bool FormatFits(ZeqMediaFormatType eFormatType, uint32_t uFormatSize)
{
    if (uFormatSize == kFormatSizeUnknown)
        return true;
    switch (eFormatType) {
    case ZeqMediaFormatVideoRaw:
        return uFormatSize >= sizeof(_tagVideoRawFormat);
    case ZeqMediaFormatVideoRawWithStride:
        return uFormatSize >= sizeof(_tagVideoRawFormatWithStride);
    case ZeqMediaFormatVideoEncoded:
        return uFormatSize >= sizeof(ZeqEncodedVideoFrameInfo);
    default:
        return true;
    }
}

kodo::video_frame_stride_struct_ StrideRecordOf(const _tagVideoRawFormatWithStride& raw)
{
    kodo::video_frame_stride_struct_ frame = FullVideoRecordOf(raw);
    // The byte at input offset 24 lands at 44 of the engine's record.
    std::memcpy(reinterpret_cast<uint8_t*>(&frame) + 44, &raw.stVideoRawFormat.uReserved2[0], 1);
    return frame;
}

} // namespace

ZEQRESULT CZeqLocalVideoExternalTrack::InputMediaData(IZeqMediaPackage* pPackage)
{
    if (!m_bSendingData)
        return ZEQ_S_FALSE;
    if (!pPackage) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::InputMediaData, Invalid arguments, pPackage = "
                             << static_cast<const void*>(pPackage) << self(this));
        return ZEQ_E_INVALIDARG;
    }
    int64_t timestamp = 0;
    uint8_t* pFormat = nullptr;
    uint32_t uFormatSize = 0;
    ZeqMediaFormatType eFormatType = ZeqMediaFormatAudioRaw;
    uint8_t* pData = nullptr;
    uint32_t uOffset = 0;
    uint32_t uLength = 0;
    (void)pPackage->GetTimestamp(timestamp);
    (void)pPackage->GetFormatPointer(&pFormat);
    (void)pPackage->GetFormatSize(uFormatSize);
    (void)pPackage->GetFormatType(eFormatType);
    (void)pPackage->GetDataPointer(&pData);
    (void)pPackage->GetDataOffset(uOffset);
    (void)pPackage->GetDataLength(uLength);
    return InputFrame(eFormatType, pFormat, uFormatSize, pData ? pData + uOffset : nullptr, uLength);
}

// The timestamp argument has no effect: the format record carries the
// frame's time.
ZEQRESULT CZeqLocalVideoExternalTrack::InputMediaData(int64_t, ZeqMediaFormatType eFormatType, void* pFormat,
                                                      uint8_t* pData, uint32_t uLength)
{
    return InputFrame(eFormatType, pFormat, kFormatSizeUnknown, pData, uLength);
}

ZEQRESULT CZeqLocalVideoExternalTrack::InputFrame(ZeqMediaFormatType eFormatType, void* pFormat, uint32_t uFormatSize,
                                                  uint8_t* pData, uint32_t uLength)
{
    if (!m_bSendingData)
        return ZEQ_S_FALSE;
    // The send reaches the application's transport, and the pictures its
    // renderers, on this thread: either may stop the track, uninitialise it
    // or let its last reference go. So the track holds itself and the
    // channel by references of its own, and no lock of its own across any of
    // that: a frame that meets UnInit goes into a channel the engine no
    // longer sends from.
    const CZeqObjectRef<CZeqLocalVideoExternalTrack> held = HoldUnlessDestroying(this);
    if (!held)
        return ZEQ_E_FAIL;
    const FrameRoute route = ReadFrameRoute();
    if (!route.live) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::InputMediaData, Track is not live, eState = "
                             << static_cast<int32_t>(m_eState) << self(this));
        return ZEQ_E_FAIL;
    }
    if (!m_pRTPChannel.load()) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::InputMediaData, Invalid RTP channnel" << self(this));
        return ZEQ_E_POINTER;
    }
    if (!pFormat || !pData || uLength == 0 || !FormatFits(eFormatType, uFormatSize)) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::InputMediaData, Invalid arguments, pFormat = "
                             << static_cast<const void*>(pFormat) << ", pData = " << static_cast<const void*>(pData)
                             << ", uLength = " << uLength << self(this));
        return ZEQ_E_INVALIDARG;
    }
    if (eFormatType == ZeqMediaFormatVideoEncoded)
        return InputEncodedFrame(*static_cast<const ZeqEncodedVideoFrameInfo*>(pFormat), pData, uLength);
    if (eFormatType != ZeqMediaFormatVideoRaw && eFormatType != ZeqMediaFormatVideoRawWithStride) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::InputMediaData, Unsupported format type, eFormatType = "
                             << static_cast<int32_t>(eFormatType) << self(this));
        return ZEQ_E_INVALIDARG;
    }
    if (!route.channel) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::InputMediaData, Invalid video source channnel"
                             << self(this));
        return ZEQ_E_POINTER;
    }
    const VideoSampleAllocatorRef allocator = VideoSampleAllocator();
    if (!allocator) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::InputMediaData, Invalid video sample allocator"
                             << self(this));
        return ZEQ_E_FAIL;
    }
    kodo::IVyrVideoSample* sample = nullptr;
    // Whatever way this ends, the decoder goes with it.
    DecoderPtr decoder;
    uint32_t imageRawType = 0;
    int32_t allocated = 0;
    if (eFormatType == ZeqMediaFormatVideoRaw) {
        kodo::video_frame_struct_ frame = ShortVideoRecordOf(*static_cast<const _tagVideoRawFormat*>(pFormat));
        imageRawType = frame.eRawType;
        if (imageRawType == kRawTypeStillImage || imageRawType == kRawTypeStillImageOther) {
            decoder.reset(CreateImageDecoder());
            if (!decoder) {
                ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::InputMediaData, don't support PNG for this platform"
                                     << self(this));
                return ZEQ_E_FAIL;
            }
            // The decoded picture has four bytes per pixel.
            frame.eRawType = kRawTypeDecodedImage;
        } else if (!PictureFitsData(frame.iWidth, frame.iHeight, uLength)) {
            TracePictureTooLarge(uLength);
            return ZEQ_E_INVALIDARG;
        }
        allocated = allocator->GetVideoSample(frame, &sample, 0);
        if (allocated == 0 && sample)
            (void)sample->SetFormat(frame);
    } else {
        const kodo::video_frame_stride_struct_ frame =
            StrideRecordOf(*static_cast<const _tagVideoRawFormatWithStride*>(pFormat));
        if (!PictureFitsData(frame.iWidth, frame.iHeight, uLength)) {
            TracePictureTooLarge(uLength);
            return ZEQ_E_INVALIDARG;
        }
        if (!StridesFitData(frame, uLength)) {
            ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::InputMediaData, Stride larger than the frame data"
                                 << ", uLength = " << uLength << self(this));
            return ZEQ_E_INVALIDARG;
        }
        allocated = allocator->GetVideoSampleWithStride(frame, &sample, 0);
        if (allocated == 0 && sample)
            (void)sample->SetFormatWithStride(frame);
    }
    if (allocated != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::InputMediaData, Get video sample fail" << self(this));
        if (sample)
            sample->Release();
        return ZEQ_E_FAIL;
    }
    if (!sample) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::InputMediaData"
                             << ", Invalid pointer, pVSample = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    const ZEQRESULT filled = decoder ? DecodeSample(decoder.get(), imageRawType, sample, pData, uLength)
                                     : FillSample(sample, pData, uLength);
    if (filled == ZEQ_S_OK)
        DeliverSample(sample, route.channel.Get());
    sample->Release();
    return filled;
}

void CZeqLocalVideoExternalTrack::TracePictureTooLarge(uint32_t uLength) const
{
    ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::InputMediaData, Picture larger than the frame data"
                         << ", uLength = " << uLength << self(this));
}

ZEQRESULT CZeqLocalVideoExternalTrack::FillSample(kodo::IVyrVideoSample* sample, const uint8_t* pData, uint32_t uLength)
{
    uint8_t* target = nullptr;
    uint64_t uDataLength = 0;
    (void)sample->GetDataPointer(&target);
    (void)sample->GetDataLength(&uDataLength);
    if (!target || uDataLength != uLength) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::InputMediaData, Invalid argument, uDataLength="
                             << uDataLength << ", uLength=" << uLength << self(this));
        return ZEQ_E_INVALIDARG;
    }
    std::memcpy(target, pData, uLength);
    (void)sample->SetDataLength(uLength);
    return ZEQ_S_OK;
}

// A decoder that fails has written nothing the track could show: the frame
// is refused rather than delivered with bytes never written.
ZEQRESULT CZeqLocalVideoExternalTrack::DecodeSample(kodo::IVyrImageDecoder* decoder, uint32_t uRawType,
                                                    kodo::IVyrVideoSample* sample, const uint8_t* pData,
                                                    uint32_t uLength)
{
    const int32_t decoded = decoder->Decode(uRawType, pData, uLength, sample);
    if (decoded != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::InputMediaData, Decode fail, ret = " << decoded
                                                                                                << self(this));
        return ZEQ_E_FAIL;
    }
    return ZEQ_S_OK;
}

CZeqLocalVideoExternalTrack::FrameRoute CZeqLocalVideoExternalTrack::ReadFrameRoute()
{
    std::shared_lock<std::shared_mutex> guard(m_mutexInput);
    return {m_eState == ZeqTrackState_Live, CZeqObjectRef<kodo::IVyrVideoSourceChannel>(m_pVideoSourceChannel)};
}

// The renderers are each held and called with no list mutex held: what
// they show may reach the application, which may take renderers off or
// stop the track from there.
std::vector<CZeqObjectRef<kodo::IVyrVideoRenderer>> CZeqLocalVideoExternalTrack::HeldFrameRenderers()
{
    std::vector<CZeqObjectRef<kodo::IVyrVideoRenderer>> renderers;
    {
        CRkMutexGuard guard(m_mutexWindowRenders);
        if (guard.IsLocked()) {
            for (const auto& entry : m_mapWindowRenders)
                if (entry.second)
                    renderers.emplace_back(entry.second);
        }
    }
    CRkMutexGuard guard(m_mutexWindowlessRender);
    if (guard.IsLocked() && m_WindowlessRender)
        renderers.emplace_back(m_WindowlessRender);
    return renderers;
}

void CZeqLocalVideoExternalTrack::DeliverSample(kodo::IVyrVideoSample* sample,
                                                kodo::IVyrVideoSourceChannel* channel)
{
    for (const auto& renderer : HeldFrameRenderers())
        (void)renderer->DeliverImage(sample);
    if (static_cast<uint32_t>(m_eSourceType) == kSourceTypeProcessed && m_pVideoProcessor) {
        // The processing object passes its output on to the source channel.
        void* view = nullptr;
        if (m_pVideoProcessor->QueryInterface(kodo::VYRIID_IVyrVideoDeliverer, &view) == 0 && view) {
            auto* deliverer = static_cast<kodo::IVyrVideoDeliverer*>(view);
            (void)deliverer->DeliverImage(sample);
            deliverer->Release();
        }
        return;
    }
    (void)channel->DeliverImage(sample);
}

ZEQRESULT CZeqLocalVideoExternalTrack::InputEncodedFrame(const ZeqEncodedVideoFrameInfo& info, uint8_t* pData,
                                                         uint32_t uLength)
{
    velo::VELOVideoMediaData record;
    std::memset(&record, 0, sizeof record);
    record.uMediaType = velo::kVeloVideoMediaKind;
    record.uTimestampMs = static_cast<uint32_t>(info.uTimestamp);
    record.uRTPTimestamp = static_cast<uint32_t>(info.uRTPTimestamp);
    record.uCodecType = info.eCodecType;
    record.bKeyFrame = info.bKeyFrame ? 1 : 0;
    record.uPayloadLength = uLength;
    record.pPayload = pData;
    record.uWidth = info.uWidth;
    record.uHeight = info.uHeight;
    record.uFlag70 = info.uFlag44;
    record.uPackedSize = velo::VELOVideoMediaData::PackSize(info.uWidth, info.uHeight);
    record.uValue78 = info.uValue48;
    record.uFlag7D = info.uFlag52;
    record.uFlag7E = info.uFlag53;
    record.SetValue85(info.Value54());
    record.uFlag89 = info.uFlag58;
    velo::IRTPChannel* channel = AcquireRTPChannel();
    if (!channel)
        return ZEQ_E_FAIL;
    const int32_t sent = channel->SendMediaData(reinterpret_cast<velo::VELOMediaData*>(&record));
    channel->Release();
    return sent == 0 ? ZEQ_S_OK : ZEQ_E_FAIL;
}

} // namespace zeq
