// What the listen channel reports about the received stream, passed on to
// the application's IZeqRemoteVideoTrackObserver observers. The observers
// run on the video engine's thread under the observer manager's and the
// group's locks, so an observer added or removed elsewhere waits for the
// event to reach everybody. Each notification holds the track while it
// runs, since an observer may drop the track's last reference.
#include "ZeqRemoteVideoTrack.h"

#include "ZeqDefaultSlots.h"
#include "ZeqTrace.h"

namespace zeq {

namespace {

constexpr uint64_t kParamDecodeSize = 4;
constexpr uint64_t kParamRenderSize = 5;

// Width in the low 16 bits, height in bits 16 to 31.
uint32_t PackedWidth(uint64_t value) { return static_cast<uint32_t>(value & 0xFFFFu); }
uint32_t PackedHeight(uint64_t value) { return static_cast<uint32_t>((value >> 16) & 0xFFFFu); }

} // namespace

bool CZeqRemoteVideoTrack::NoObserverManager(const char* where, bool withLine)
{
    if (m_pObserverManager)
        return false;
    if (withLine)
        ZEQ_TRACE_ERROR_LINE(where << ", Invalid pointer, m_pObserverManager = NULL" << self(this));
    return true;
}

uint32_t CZeqRemoteVideoTrack::LabelForObserver()
{
    uint32_t label = 0;
    (void)GetTrackLabel(label);
    return label;
}

int32_t CZeqRemoteVideoTrack::OnKeyFrameLost(uint64_t dwTimestamp, uint32_t uiSSRC, bool bFir, bool& bMsync)
{
    return WhileHeld([&]() -> ZEQRESULT {
        static const char kWhere[] = "CZeqRemoteVideoTrack::OnKeyFrameLost";
        ZEQ_TRACE_DETAIL_LINE(kWhere << ", begin, uiSSRC = " << uiSSRC << ", dwTimestamp = " << dwTimestamp
                                     << ", bFir = " << bFir << self(this));
        if (NoObserverManager(kWhere, true))
            return ZEQ_E_POINTER;
        const ZEQRESULT result = NotifyRemoteVideoObservers(kWhere, [&](IZeqRemoteVideoTrackObserver* o) {
            (void)o->OnKeyFrameLost(LabelForObserver(), uiSSRC, dwTimestamp, bFir, bMsync);
        });
        ZEQ_TRACE_INFO_LINE(kWhere << ", end, result = " << static_cast<int32_t>(result) << ", uiSSRC = " << uiSSRC
                                   << ", dwTimestamp = " << dwTimestamp << ", bFir = " << bFir << ", bMsync = " << bMsync
                                   << checkpoint << Tag() << self(this));
        return result;
    });
}

int32_t CZeqRemoteVideoTrack::OnRenderBlocked(uint64_t dwSrcID, bool bBlocked, uint32_t uiCSI)
{
    return WhileHeld([&]() -> ZEQRESULT {
        static const char kWhere[] = "CZeqRemoteVideoTrack::OnRenderBlocked";
        ZEQ_TRACE_INFO_LINE(kWhere << ", begin, dwSrcID = " << dwSrcID << ",bBlocked = " << bBlocked << ",uiCSI = " << uiCSI
                                   << checkpoint << Tag() << self(this));
        if (NoObserverManager(kWhere, true))
            return ZEQ_E_POINTER;
        const ZEQRESULT result = NotifyRemoteVideoObservers(kWhere, [&](IZeqRemoteVideoTrackObserver* o) {
            (void)o->OnRenderBlocked(LabelForObserver(), bBlocked, uiCSI);
        });
        ZEQ_TRACE_INFO_LINE(kWhere << ", end, result = " << static_cast<int32_t>(result) << self(this));
        return result;
    });
}

int32_t CZeqRemoteVideoTrack::OnListenChannelReserved() { return ZEQ_S_OK; }

int32_t CZeqRemoteVideoTrack::OnRenderIndication(uint64_t dwSrcID)
{
    return WhileHeld([&]() -> ZEQRESULT {
        static const char kWhere[] = "CZeqRemoteVideoTrack::OnRenderIndication";
        ZEQ_TRACE_INFO_LINE(kWhere << ", begin, dwSrcID = " << dwSrcID << checkpoint << Tag() << self(this));
        if (NoObserverManager(kWhere, true))
            return ZEQ_E_POINTER;
        const ZEQRESULT result = NotifyRemoteVideoObservers(
            kWhere, [&](IZeqRemoteVideoTrackObserver* o) { (void)o->OnRenderIndication(LabelForObserver()); });
        ZEQ_TRACE_INFO_LINE(kWhere << ", end, result = " << static_cast<int32_t>(result) << self(this));
        return result;
    });
}

int32_t CZeqRemoteVideoTrack::OnListenParameterChanged(uint64_t, uint64_t type, uint64_t value)
{
    return WhileHeld([&]() -> ZEQRESULT {
        static const char kWhere[] = "CZeqRemoteVideoTrack::OnListenParameterChanged";
        if (type != kParamDecodeSize && type != kParamRenderSize)
            return ZEQ_S_OK;
        const bool decode = type == kParamDecodeSize;
        const char* what = decode ? "OnDecodeSizeChanged" : "OnRenderSizeChanged";
        const uint32_t width = PackedWidth(value);
        const uint32_t height = PackedHeight(value);
        ZEQ_TRACE_INFO_LINE(kWhere << ", " << what << " begin, uWidth = " << width << ", uHeight = " << height << checkpoint
                                   << Tag() << self(this));
        if (NoObserverManager(kWhere, false))
            return ZEQ_E_POINTER;
        const ZEQRESULT result = NotifyRemoteVideoObservers(kWhere, [&](IZeqRemoteVideoTrackObserver* o) {
            if (decode)
                (void)o->OnDecodeSizeChanged(LabelForObserver(), width, height);
            else
                (void)o->OnRenderSizeChanged(LabelForObserver(), width, height);
        });
        ZEQ_TRACE_INFO_LINE(kWhere << ", " << what << " end" << self(this));
        return result;
    });
}

int32_t CZeqRemoteVideoTrack::OnKeyFrameLostTimeout()
{
    return WhileHeld([&]() -> ZEQRESULT {
        static const char kWhere[] = "CZeqRemoteVideoTrack::OnKeyFrameLostTimeout";
        ZEQ_TRACE_DETAIL_LINE(kWhere << ", begin" << self(this));
        if (NoObserverManager(kWhere, true))
            return ZEQ_E_POINTER;
        const ZEQRESULT result = NotifyRemoteVideoObservers(
            kWhere, [&](IZeqRemoteVideoTrackObserver* o) { (void)o->OnKeyFrameLostTimeout(LabelForObserver()); });
        ZEQ_TRACE_INFO_LINE(kWhere << ", end, result = " << static_cast<int32_t>(result) << self(this));
        return result;
    });
}

// The screen-share track answers these two.
int32_t CZeqRemoteVideoTrack::OnOcrOutput(uint32_t, int32_t, int32_t, _tagOcrLine*) { return NotImplementedSlot(); }
int32_t CZeqRemoteVideoTrack::OnVideoListenChannelError(uint32_t, uint32_t) { return NotImplementedSlot(); }

int32_t CZeqRemoteVideoTrack::OnVideoOverlapShareFramePos(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                                                          int32_t f, int32_t g, int32_t& out)
{
    return WhileHeld([&]() -> ZEQRESULT {
        static const char kWhere[] = "CZeqRemoteVideoTrack::OnVideoOverlapShareFramePos";
        ZEQ_TRACE_DETAIL_LINE(kWhere << ", begin" << self(this));
        if (NoObserverManager(kWhere, true))
            return ZEQ_E_POINTER;
        const ZEQRESULT result = NotifyRemoteVideoObservers(kWhere, [&](IZeqRemoteVideoTrackObserver* o) {
            (void)o->OnVideoOverlapShareFramePos(a, b, c, d, e, f, g, out);
        });
        ZEQ_TRACE_DETAIL_LINE(kWhere << ", end, result = " << static_cast<int32_t>(result) << self(this));
        return result;
    });
}

int32_t CZeqRemoteVideoTrack::OnDetectFlickering(bool flag, ZeqSessionType type, uint64_t value, uint32_t count)
{
    return WhileHeld([&]() -> ZEQRESULT {
        static const char kWhere[] = "CZeqRemoteVideoTrack::OnDetectFlickering";
        ZEQ_TRACE_INFO_LINE(kWhere << ", begin" << self(this));
        if (NoObserverManager(kWhere, true))
            return ZEQ_E_POINTER;
        const ZEQRESULT result = NotifyRemoteVideoObservers(
            kWhere, [&](IZeqRemoteVideoTrackObserver* o) { (void)o->OnDetectFlickering(flag, type, value, count); });
        ZEQ_TRACE_INFO_LINE(kWhere << ", end, result = " << static_cast<int32_t>(result) << self(this));
        return result;
    });
}

} // namespace zeq
