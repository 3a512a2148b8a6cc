// What the send layer keeps of its source channel's reports and tells the
// application's local-video observers: the encoded picture size and frame
// rate, the largest encoded layer, the source bit rates and the streams'
// bandwidth. They run on the engine's notification thread.
#include <algorithm>

#include "ZeqLocalVideoTrackBase.h"
#include "ZeqVideoSourceReports.h"
#include "zeq/IZeqLocalScreenShareTrack.h"

namespace zeq {

namespace {

// Takes the source channel's callbacks, keeps the reported numbers in atomic members and passes
// some of them on to observers. A parameter report is decoded by DispatchSourceParameter into one
// of three callbacks. Picture size and frame rate are stored first and then announced through
// updates that read the stored members again, so the store has to precede the call. The layer
// record and the source bit rates are stored without an announcement, while stream bandwidth is
// announced without being stored. The stored bit rates are what GetBandwidth later hands to the
// application.
constexpr const char* kParameterWhere = "CZeqLocalVideoTrackBase::OnSourceParameterChanged";
constexpr const char* kBandwidthWhere = "CZeqLocalVideoTrackBase::OnNotifyStreamBandwidthChanged";
constexpr const char* kNoManager = ", Invalid pointer, this->m_pObserverManager = NULL";

} // namespace

// The first argument is unnamed and unused. The result is that of the callback
// DispatchSourceParameter runs for the given kind.
template <class T>
int32_t CZeqLocalVideoTrackBase<T>::OnSourceParameterChanged(unsigned long, unsigned long kind, unsigned long value)
{
    return DispatchSourceParameter(
        this, kParameterWhere, kind, value,
        [this](EncodedPictureSize size) {
            // Stored before the manager check, so the size is kept even when nobody can be told of
            // it. Relaxed order makes each number whole by itself and orders nothing around it.
            m_uiMaxEncWidth_STAT.store(size.width, std::memory_order_relaxed);
            m_uiMaxEncHeight_STAT.store(size.height, std::memory_order_relaxed);
            ZEQ_TRACE_INFO_LINE(kParameterWhere
                                << "(VYR_SOURCE_CHANNEL_ENCODED_PIC_SIZE), m_uiMaxEncWidth_STAT=" << size.width
                                << ",m_uiMaxEncHeight_STAT=" << size.height << self(this));
            // A missing manager yields ZEQ_E_POINTER here. OnEncodedResolutionUpdate reads the
            // pointer again and answers ZEQ_E_FAIL should it find none.
            return ObserverManagerPresent() ? OnEncodedResolutionUpdate() : ZEQ_E_POINTER;
        },
        [this](uint32_t fps) {
            m_uiMaxEncFramerate_STAT.store(fps, std::memory_order_relaxed);
            return ObserverManagerPresent() ? OnEncodedFrameRateUpdate() : ZEQ_E_POINTER;
        },
        [this](const kodo::VyrEncodedParameter& layers) {
            // The record has room for six layers: a larger count is read as
            // six, and no count below 0 is taken for a layer count.
            kodo::VyrEncodedParameter bounded = layers;
            // Clamped in a copy because the report is const: a count of 9 becomes 6 and -1 becomes
            // 0 before LargestEncodedLayer sees the record.
            bounded.iLayerCount = std::clamp<int32_t>(layers.iLayerCount, 0, kodo::kVyrEncodedParameterLayers);
            const _tagVideoEncodeConfiguration chosen = LargestEncodedLayer(bounded);
            StoreEncodeConfiguration(chosen);
            ZEQ_TRACE_INFO_LINE(kParameterWhere
                                << "(VYR_SOURCE_CHANNEL_ENCODED_PARAMETER), iMaxWidth=" << chosen.iMaxWidth
                                << ",iMaxHeight=" << chosen.iMaxHeight << ",iMaxFrameRate=" << chosen.iMaxFrameRate
                                << ",iMaxSpacialLayer=" << chosen.iMaxSpacialLayer << self(this));
            // No observer is involved, so this branch succeeds with or without a manager.
            return ZEQ_S_OK;
        });
}

// The error line carries the parameter callback's name, so this check fits only
// OnSourceParameterChanged; the bandwidth callback makes its own check under its own name.
template <class T>
bool CZeqLocalVideoTrackBase<T>::ObserverManagerPresent()
{
    if (this->m_pObserverManager)
        return true;
    ZEQ_TRACE_ERROR_LINE(kParameterWhere << kNoManager << self(this));
    return false;
}

template <class T>
int32_t CZeqLocalVideoTrackBase<T>::OnNotifySourceBitrateInfo(unsigned long dwMinBw, unsigned long dwMaxBw,
                                                              unsigned long dwMaxSubscribeBw)
{
    // The atomics hold 32 bits. Where unsigned long has 64, the cast keeps the low half:
    // 0x100000001 is stored as 1.
    m_dwMinBw.store(static_cast<uint32_t>(dwMinBw), std::memory_order_relaxed);
    m_dwMaxBw.store(static_cast<uint32_t>(dwMaxBw), std::memory_order_relaxed);
    m_dwMaxSubscribeBw.store(static_cast<uint32_t>(dwMaxSubscribeBw), std::memory_order_relaxed);
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalVideoTrackBase::OnNotifySourceBitrateInfo, dwMinBw="
                          << static_cast<uint32_t>(dwMinBw) << ",dwMaxBw=" << static_cast<uint32_t>(dwMaxBw)
                          << ",dwMaxSubscribeBw=" << static_cast<uint32_t>(dwMaxSubscribeBw) << self(this));
    return ZEQ_S_OK;
}

template <class T>
int32_t CZeqLocalVideoTrackBase<T>::OnNotifyStreamBandwidthChanged(unsigned int uNumStreams,
                                                                   kodo::tagStreamInfo* streams)
{
    ZEQ_TRACE_INFO_LINE(kBandwidthWhere << ", uNumStreams = " << uNumStreams << self(this));
    // Checked here as well as in OnStreamBandwidthUpdate, because the result of that call is
    // dropped below and a missing manager would otherwise go unreported.
    if (!this->m_pObserverManager) {
        ZEQ_TRACE_ERROR_LINE(kBandwidthWhere << kNoManager << self(this));
        return ZEQ_E_POINTER;
    }
    (void)OnStreamBandwidthUpdate(uNumStreams, streams);
    // Success means that a manager was there when checked, not that the observers were reached.
    return ZEQ_S_OK;
}

using ShareLayer = CZeqLocalVideoTrackBase<IZeqLocalScreenShareTrack>;
// The bodies are visible in this source file alone, so other files can link to them only through
// these instantiations. A callback added here for use elsewhere needs its own line.
template int32_t ShareLayer::OnSourceParameterChanged(unsigned long, unsigned long, unsigned long);
template bool ShareLayer::ObserverManagerPresent();
template int32_t ShareLayer::OnNotifySourceBitrateInfo(unsigned long, unsigned long, unsigned long);
template int32_t ShareLayer::OnNotifyStreamBandwidthChanged(unsigned int, kodo::tagStreamInfo*);

} // namespace zeq
