// The share track's steps after two of the send layer's events: an accepted
// uplink report re-evaluates the capture limits, an accepted instant
// key-frame request also reaches the capture engine.
#include <cstring>

#include "ZeqLocalScreenShareTrackNew.h"
#include "ZeqTrace.h"

namespace zeq {

namespace {

constexpr const char* kLayerReturned = ", CZeqLocalVideoTrackBase::SendEvent(eEvent,pValue,uSize) return ";

} // namespace

ZEQRESULT CZeqLocalScreenShareTrackNew::SendEvent(ZeqTrackEvent event, void* pValue, uint32_t uSize)
{
    switch (event) {
    case ZeqTrackEvent_UpLinkStat: {
        // The statistics read the evaluated bandwidth of the last report;
        // only a record of the right size is read.
        if (pValue && uSize == sizeof(ZeqTrackUpLinkStat)) {
            uint32_t evaluated = 0;
            std::memcpy(&evaluated,
                        static_cast<const uint8_t*>(pValue) + offsetof(ZeqTrackUpLinkStat, dwEvaluateBandwidth),
                        sizeof evaluated);
            m_uUplinkStatValue.store(evaluated, std::memory_order_relaxed);
        }
        const ZEQRESULT ret = SendLayer::SendEvent(event, pValue, uSize);
        if (ret != ZEQ_S_OK) {
            ZEQ_TRACE_ERROR_LINE("CZeqLocalScreenShareTrackNew::SendEvent(ZeqTrackEvent_UpLinkStat)"
                                 << kLayerReturned << ret << self(this));
            return ret;
        }
        _UpdateMaxFrameSizeFpsToCapture(true, true);
        return ZEQ_S_OK;
    }
    case ZeqTrackEvent_ForceKeyFrame: {
        const ZEQRESULT ret = SendLayer::SendEvent(event, pValue, uSize);
        if (ret != ZEQ_S_OK) {
            ZEQ_TRACE_ERROR_LINE("CZeqLocalScreenShareTrackNew::SendEvent(ZeqTrackEvent_ForceKeyFrame)"
                                 << kLayerReturned << ret << self(this));
            return ret;
        }
        const bool instant = *static_cast<const uint8_t*>(pValue) != 0;
        if (const CZeqObjectRef<IZeqScreenCaptureEngine> engine = ScreenCapturer(); instant && engine)
            (void)engine->ForceKeyFrame();
        return ZEQ_S_OK;
    }
    default:
        return SendLayer::SendEvent(event, pValue, uSize);
    }
}

} // namespace zeq
