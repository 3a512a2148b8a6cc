/*
 * Turns the general remote video track into the receiver of a shared screen and adds text
 * recognition on single frames. Init lets the base track set itself up first, then swaps in the
 * H264 codec and sets two loss-handling parameters on the listen channel. An OCR event is taken
 * out of SendEvent, its frame is copied into a video sample and given to that channel, while other
 * events go to the base. Recognised lines come back through OnOcrOutput and are passed to the
 * observers, as is one particular channel error.
 */
#include "ZeqRemoteScreenShareTrack.h"

#include <cstring>
#include <new>

#include "ZeqLocalAudioTrackTrace.h"
#include "ZeqSafeMem.h"
#include "ZeqTrace.h"
#include "ZeqVideoCodec.h"
#include "ZeqVideoSampleAllocator.h"
#include "zeq/IZeqOcrOutputTrackObserver.h"
#include "zeq/ZeqOcrRequest.h"

namespace zeq {

namespace {

const ZeqVideoCodecStruct kShareCodec = {ZeqCodecType_H264, "H264", 4, 96, 90000};
constexpr ZEQRESULT kShareChannelError = static_cast<ZEQRESULT>(0x46024123);
constexpr char kOcr[] = "CZeqRemoteScreenShareTrack::SendEvent(ZEQTrackEvent_OCR)";

} // namespace

CZeqRemoteScreenShareTrack::CZeqRemoteScreenShareTrack()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqRemoteScreenShareTrack::CZeqRemoteScreenShareTrack begin"
                          << ","
                          << "[ScreenShare]" << self(this));
    // Set at construction, so it already holds when the base Init runs.
    m_bScreenShare = true;
    ZEQ_TRACE_INFO_LINE("CZeqRemoteScreenShareTrack::CZeqRemoteScreenShareTrack end"
                        << ","
                        << "[ScreenShare]" << self(this));
}

// UnInit runs here whether or not the owner has called it, so the base UnInit has to accept being
// called again. The class-qualified call makes plain that no override of a derived class is
// reached from a destructor.
CZeqRemoteScreenShareTrack::~CZeqRemoteScreenShareTrack()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqRemoteScreenShareTrack::~CZeqRemoteScreenShareTrack begin"
                          << ","
                          << "[ScreenShare]" << TrackCid{m_uCallId} << self(this));
    (void)CZeqRemoteScreenShareTrack::UnInit();
    ZEQ_TRACE_INFO_LINE("CZeqRemoteScreenShareTrack::~CZeqRemoteScreenShareTrack end"
                        << ","
                        << "[ScreenShare]" << TrackCid{m_uCallId} << self(this));
}

ZEQRESULT CZeqRemoteScreenShareTrack::Init(uint32_t callId)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqRemoteScreenShareTrack::Init begin"
                          << ","
                          << "[ScreenShare]" << TrackCid{m_uCallId} << self(this));
    // Stored before the base Init, and kept even if that fails.
    m_uCallId = callId;
    SetCallId(callId);
    const ZEQRESULT base = CZeqRemoteVideoTrack::Init(static_cast<ZeqEngineType>(0), callId);
    if (base != ZEQ_S_OK)
        return base;
    ZEQ_TRACE_INFO_LINE("CZeqRemoteScreenShareTrack::Init,"
                        << "m_pVideoListenChannel=" << static_cast<const void*>(ListenChannel().get()) << "[CheckPoint]"
                        << ","
                        << "[ScreenShare]" << TrackCid{m_uCallId} << self(this));
    // Drops the reference to a codec already set, by the base or by an earlier Init, before the
    // pointer is overwritten; otherwise that reference would leak.
    if (m_pCodec) {
        m_pCodec->Release();
        m_pCodec = nullptr;
    }
    if (auto* codec = new (std::nothrow) CZeqVideoCodec(kShareCodec)) {
        // The track's own reference, paired with the Release above. If the allocation fails,
        // m_pCodec stays null and Init carries on.
        codec->AddRef();
        m_pCodec = codec;
    }
    // The channel keeps the codec it was made with. A shared screen shows
    // no damaged picture and asks for a key frame at every loss, which the
    // engine does anyway: its answers change nothing.
    (void)WithChannel([](kodo::IVyrVideoListenChannel* c) {
        uint64_t on = 1;
        (void)c->SetParams(kodo::VYR_LISTEN_FREEZE_UNTIL_REPAIRED, on, nullptr, 0);
        // Set again so that the second parameter gets 1 whatever the first call did to the
        // variable.
        on = 1;
        (void)c->SetParams(kodo::VYR_LISTEN_KEY_FRAME_ON_LOSS, on, nullptr, 0);
    });
    ZEQ_TRACE_INFO_LINE("CZeqRemoteScreenShareTrack::Init end"
                        << ","
                        << "[ScreenShare]" << TrackCid{m_uCallId} << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqRemoteScreenShareTrack::UnInit()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqRemoteScreenShareTrack::Uninit begin"
                          << ","
                          << "[ScreenShare]" << TrackCid{m_uCallId} << self(this));
    const ZEQRESULT result = CZeqRemoteVideoTrack::UnInit();
    ZEQ_TRACE_INFO_LINE("CZeqRemoteScreenShareTrack::Uninit end"
                        << ","
                        << "[ScreenShare]" << TrackCid{m_uCallId} << self(this));
    return result;
}

ZEQRESULT CZeqRemoteScreenShareTrack::InitZeqConfig(uint32_t callId, ZeqSessionType eSessionType,
                                                    ZeqDirection eDirection)
{
    ZEQ_TRACE_INFO_LINE("zeq::CZeqRemoteScreenShareTrack::InitZeqConfig"
                        << kv("callId", callId) << kv("sessionType", static_cast<int32_t>(eSessionType))
                        << kv("dir", static_cast<int32_t>(eDirection)) << TrackCid{m_uCallId} << self(this));
    // Narrows the base's answer to two values: any result other than ZEQ_S_OK, even another
    // success code, becomes ZEQ_E_FAIL.
    return CZeqRemoteVideoTrack::InitZeqConfig(callId, eSessionType, eDirection) == ZEQ_S_OK ? ZEQ_S_OK : ZEQ_E_FAIL;
}

ZEQRESULT CZeqRemoteScreenShareTrack::SendEvent(ZeqTrackEvent eEvent, void* pValue, uint32_t uSize)
{
    if (eEvent != ZeqTrackEvent_OCR)
        return CZeqRemoteVideoTrack::SendEvent(eEvent, pValue, uSize);
    return RequestOcr(pValue, uSize);
}

// The frame is copied into a sample of the process-wide allocator, which is
// released on every road out.
ZEQRESULT CZeqRemoteScreenShareTrack::RequestOcr(void* pValue, uint32_t uSize)
{
    // The size must match exactly, since the bytes are copied as one _tagOcrRequest below.
    if (uSize != sizeof(_tagOcrRequest)) {
        ZEQ_TRACE_ERROR_LINE(kOcr << ", Invalid argument, uSize = " << sizeof(_tagOcrRequest) << self(this));
        return ZEQ_E_INVALIDARG;
    }
    if (!pValue) {
        ZEQ_TRACE_ERROR_LINE(kOcr << ", Invalid argument, pValue = NULL" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    _tagOcrRequest request;
    // Copying puts no alignment demand on pValue, and the checks and later uses see the same
    // values. The copy is shallow: pFormat and pData still point into the caller's memory, which
    // must stay valid until this method returns.
    std::memcpy(&request, pValue, sizeof request);
    if (!request.pFormat || !request.pData) {
        ZEQ_TRACE_ERROR_LINE(kOcr << ", Invalid argument, pFormat = " << static_cast<const void*>(request.pFormat)
                                  << ", pData = " << static_cast<const void*>(request.pData) << self(this));
        return ZEQ_E_INVALIDARG;
    }
    ZEQ_TRACE_INFO_LINE(kOcr << ", Received a frame for ocr. timestamp=" << request.uTimestamp << ",ZeqMediaFormatType="
                             << static_cast<int32_t>(request.eFormatType) << ",uLength=" << request.uLength
                             << ", region = " << request.region[0] << " " << request.region[1] << " "
                             << request.region[2] << " " << request.region[3] << self(this));
    // The local shared pointer keeps the channel alive until the request is handed over, even if
    // the track lets go of it meanwhile.
    const std::shared_ptr<kodo::IVyrVideoListenChannel> channel = ListenChannel();
    if (!channel) {
        ZEQ_TRACE_ERROR_LINE(kOcr << ", Invalid pointer, m_pVideoListenChannel = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    kodo::video_frame_struct_ format{};
    format.eRawType = static_cast<uint32_t>(request.pFormat->eRawType);
    format.iWidth = request.pFormat->iWidth;
    format.iHeight = request.pFormat->iHeight;
    format.fFrameRate = request.pFormat->fFrameRate;
    // The sample's timestamp comes from the format's uReserved1; the request's own uTimestamp is
    // only traced.
    format.uTimestamp = request.pFormat->uReserved1;
    format.uReserved = 0;
    kodo::IVyrVideoSample* sample = nullptr;
    // Held in a local for the rest of the method, so the allocator reference outlasts the work on
    // the sample.
    const VideoSampleAllocatorRef allocator = VideoSampleAllocator();
    // No sample is held on this road out, so there is nothing to release; from here on each return
    // must release it.
    if (!allocator || allocator->GetVideoSample(format, &sample, 1) != 0 || !sample) {
        ZEQ_TRACE_ERROR_LINE(kOcr << ", Get video sample fail" << self(this));
        return ZEQ_E_FAIL;
    }
    uint8_t* data = nullptr;
    uint64_t room = 0;
    (void)sample->SetFormat(format);
    // The checks run left to right, so room is compared only once it has been read. A frame that
    // fills the sample exactly passes; with room for 1000 bytes, a length of 1001 is refused
    // before the copy can overrun.
    if (sample->GetDataPointer(&data) != 0 || !data || sample->GetDataSize(&room) != 0 || request.uLength > room) {
        ZEQ_TRACE_ERROR_LINE(kOcr << ", Invalid argument, uLength = " << request.uLength << ", room = " << room
                                  << self(this));
        sample->Release();
        return ZEQ_E_INVALIDARG;
    }
    (void)memcpy_s(data, static_cast<size_t>(room), request.pData, request.uLength);
    (void)sample->SetDataLength(request.uLength);
    const int32_t result = channel->RequestOcr(sample, 0);
    // Drops this method's reference once the channel has answered; the channel's answer is
    // returned unchanged.
    sample->Release();
    return result;
}

// Passes the lines pointer on to the observers without copying it. Having no observer manager
// counts as success here, while OnVideoListenChannelError answers ZEQ_E_POINTER in that case.
int32_t CZeqRemoteScreenShareTrack::OnOcrOutput(uint32_t id, int32_t count, int32_t status, _tagOcrLine* lines)
{
    return WhileHeld([&]() -> ZEQRESULT {
        if (!m_pObserverManager)
            return ZEQ_S_OK;
        (void)NotifyObservers<IZeqOcrOutputTrackObserver>(
            "CZeqRemoteScreenShareTrack::OnOcrOutput",
            [&](IZeqOcrOutputTrackObserver* o) { (void)o->OnOcrOutput(id, count, status, lines); });
        return ZEQ_S_OK;
    });
}

int32_t CZeqRemoteScreenShareTrack::OnVideoListenChannelError(uint32_t error, uint32_t detail)
{
    return WhileHeld([&]() -> ZEQRESULT {
        static const char kWhere[] = "CZeqRemoteVideoTrack::OnVideoListenChannelError";
        if (NoObserverManager(kWhere, true))
            return ZEQ_E_POINTER;
        return NotifyRemoteVideoObservers(kWhere, [&](IZeqRemoteVideoTrackObserver* o) {
            const uint32_t label = LabelForObserver();
            // Only this one code reaches the observers. For other errors the observers are still
            // walked but not called, and the result is that of the walk.
            if (static_cast<ZEQRESULT>(error) == kShareChannelError)
                (void)o->OnVideoListenChannelError(label, error, detail);
        });
    });
}

} // namespace zeq
