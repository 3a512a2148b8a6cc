// What the remote video track answers of its options: the listen channel's
// metrics records, queue depth and last decoded timestamp, and the flags
// the option entry recorded; and the event that switches the listen
// channel on and off. The listen channel is used through a reference held
// for the call.
#include <cstring>

#include "ZeqRemoteVideoTrack.h"
#include "ZeqTrace.h"

namespace zeq {

namespace {

// Opening that the trace lines of the queries share. The bracket is left open on purpose: a caller
// appends the option's short name and ")", which gives for example
// "GetOption(ZeqTrackOption_MetricVideoIDR)".
constexpr char kGet[] = "CZeqRemoteVideoTrack::GetOption(ZeqTrackOption_";
// A flag crosses the interface as one uint8_t and a number as one uint32_t; CheckQueryValue
// compares the caller's size with these.
constexpr uint32_t kFlagSize = 1;
constexpr uint32_t kNumberSize = 4;

// One row ties a track option to the kind number the channel is asked for and to the texts of its
// trace lines. The refusal text ends in "return " because the channel's result is streamed
// straight after it.
struct MetricsQuery {
    ZeqTrackOption option;
    int32_t kind;
    const char* name;
    const char* refusal;
    bool successLine;
};

// A further metrics option needs both a row here and a case in GetOption. With the case alone,
// GetListenMetrics would find no match and query the first row's kind.
const MetricsQuery kMetricsQueries[] = {
    {ZeqTrackOption_MetricCommon, kodo::IVyrVideoMetricsGetter::MetricsGetter_Common, "MetricCommon",
     ", m_pVideoListenChannel->GetMetrics(IVyrVideoMetricsGetter::MetricsGetter_Common, (char*)pValue, uSize) "
     "return ",
     false},
    {ZeqTrackOption_MetricVideoCacheDuration, kodo::IVyrVideoMetricsGetter::MetricsGetter_VideoCacheDuration,
     "MetricVideoCacheDuration",
     ", m_pVideoListenChannel->GetMetrics(IVyrVideoMetricsGetter::MetricsGetter_VideoCacheDuration, (char*)pValue, "
     "uSize) return ",
     true},
    {ZeqTrackOption_MetricVideoIDR, kodo::IVyrVideoMetricsGetter::MetricsGetter_VideoIDR, "MetricVideoIDR",
     ", m_pVideoListenChannel->GetMetrics(IVyrVideoMetricsGetter::MetricsGetter_VideoIDR, (char*)pValue, uSize) "
     "return ",
     true},
};

// The size and pointer tests of a query; false, with the line, on a failure.
bool CheckQueryValue(const void* track, const char* name, const void* pValue, uint32_t uSize, uint32_t required)
{
    // The size must match exactly, so a larger buffer is refused as well: a flag asked for with
    // uSize = 4 fails. Size comes before pointer, so a call wrong in both is reported as a size
    // error.
    if (uSize != required) {
        ZEQ_TRACE_ERROR_LINE(kGet << name << ")"
                                  << ", Invalid argument, uSize = " << required << self(track));
        return false;
    }
    if (!pValue) {
        ZEQ_TRACE_ERROR_LINE(kGet << name << ")"
                                  << ", Invalid argument, pValue = NULL" << self(track));
        return false;
    }
    return true;
}

} // namespace

// Sorts the options by where their answer lives: metrics, queue depth and timestamp come from the
// listen channel, the three flags from members of the track, and whatever has no case here goes on
// to VideoLayer.
ZEQRESULT CZeqRemoteVideoTrack::GetOption(ZeqTrackOption eOption, void* pValue, uint32_t uSize)
{
    switch (eOption) {
    case ZeqTrackOption_MetricCommon:
    case ZeqTrackOption_MetricVideoCacheDuration:
    case ZeqTrackOption_MetricVideoIDR:
        return GetListenMetrics(eOption, pValue, uSize);
    case ZeqTrackOption_EnableDecoderMosaic:
        return GetRecordedFlag(eOption, m_bEnableDecoderMosaic, pValue, uSize);
    case ZeqTrackOption_EnableReceiverSideSuperResolution:
        return GetRecordedFlag(eOption, m_bEnableReceiverSideSuperResolution, pValue, uSize);
    case ZeqTrackOption_EnableFlickerDetection:
        return GetRecordedFlag(eOption, m_bEnableFlickerDetection, pValue, uSize);
    case ZeqTrackOption_DecoderControlBufferDepth: {
        // The value is tested before the channel is entered, because the lambda hands pValue on
        // without a size.
        if (!CheckQueryValue(this, "DecoderControlBufferDepth", pValue, uSize, kNumberSize))
            return ZEQ_E_INVALIDARG;
        // The channel's answer is not looked at.
        if (!WithChannel([pValue](kodo::IVyrVideoListenChannel* c) {
                (void)c->GetOption(kodo::ListenChannelOption_DecodeQueueDepth, pValue);
            })) {
            // Having no channel counts as an empty queue here: the caller reads 0 and gets
            // ZEQ_S_OK. The timestamp query below answers ZEQ_E_POINTER in the same situation.
            const uint32_t none = 0;
            std::memcpy(pValue, &none, sizeof none);
        }
        return ZEQ_S_OK;
    }
    case ZeqTrackOption_TimestampOfLatestDecodedFrame: {
        static const char kName[] = "TimestampOfLatestDecodedFrame";
        if (!CheckQueryValue(this, kName, pValue, uSize, kNumberSize))
            return ZEQ_E_INVALIDARG;
        // GetParams returns this answer through its 64-bit value argument, not through the record
        // pointer, which is therefore null with size 0.
        uint64_t value = 0;
        int32_t ret = 0;
        if (!WithChannel([&value, &ret](kodo::IVyrVideoListenChannel* c) {
                ret = c->GetParams(kodo::VYR_LISTEN_LATEST_DECODED_TIMESTAMP, value, nullptr, 0);
            })) {
            ZEQ_TRACE_ERROR_LINE(kGet << kName << ")"
                                      << ", Invalid pointer, m_pVideoListenChannel = NULL" << self(this));
            return ZEQ_E_POINTER;
        }
        // pValue is left untouched when the channel refuses, so the caller's buffer keeps what it
        // held.
        if (ret != 0)
            return ZEQ_E_FAIL;
        // Only the low 32 bits fit the caller's four bytes: a value of 4294967301 (2^32 + 5) is
        // handed out as 5.
        const auto timestamp = static_cast<uint32_t>(value);
        // memcpy puts no alignment demand on the caller's buffer.
        std::memcpy(pValue, &timestamp, sizeof timestamp);
        return ZEQ_S_OK;
    }
    default:
        return VideoLayer::GetOption(eOption, pValue, uSize);
    }
}

// Neither pointer nor size is looked at: the video engine defines the
// records and checks them.
ZEQRESULT CZeqRemoteVideoTrack::GetListenMetrics(ZeqTrackOption eOption, void* pValue, uint32_t uSize)
{
    // Starting at the first row keeps the pointer non-null for the lambda and the trace lines even
    // if no row matches.
    const MetricsQuery* query = &kMetricsQueries[0];
    for (const MetricsQuery& q : kMetricsQueries)
        if (q.option == eOption)
            query = &q;
    // Written only inside the lambda; whether the lambda ran at all is told by WithChannel, so a 0
    // here is not read as success when there is no channel.
    int32_t ret = 0;
    if (!WithChannel([query, pValue, uSize, &ret](kodo::IVyrVideoListenChannel* c) {
            ret = c->GetMetrics(query->kind, static_cast<char*>(pValue), uSize);
        })) {
        ZEQ_TRACE_ERROR_LINE(kGet << query->name << ")"
                                  << ", Invalid pointer, m_pVideoListenChannel = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    if (ret != 0) {
        ZEQ_TRACE_ERROR_LINE(kGet << query->name << ")" << query->refusal << ret << self(this));
        // The channel's own number is passed up unchanged, so a caller can see values here that
        // are not ZEQ_E_ codes.
        return ret;
    }
    if (query->successLine)
        ZEQ_TRACE_INFO_LINE(kGet << query->name << ") pValue=" << static_cast<const void*>(pValue)
                                 << ", uSize=" << uSize << self(this));
    return ZEQ_S_OK;
}

// The flag arrives by value, read by GetOption from the member; eOption serves only to pick the
// name for the trace line, with EnableFlickerDetection standing for whatever is not one of the
// first two.
ZEQRESULT CZeqRemoteVideoTrack::GetRecordedFlag(ZeqTrackOption eOption, uint8_t flag, void* pValue, uint32_t uSize)
{
    const char* name = eOption == ZeqTrackOption_EnableDecoderMosaic ? "EnableDecoderMosaic"
                       : eOption == ZeqTrackOption_EnableReceiverSideSuperResolution
                           ? "EnableReceiverSideSuperResolution"
                           : "EnableFlickerDetection";
    if (!CheckQueryValue(this, name, pValue, uSize, kFlagSize))
        return ZEQ_E_INVALIDARG;
    *static_cast<uint8_t*>(pValue) = flag;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqRemoteVideoTrack::SendEvent(ZeqTrackEvent eEvent, void* pValue, uint32_t uSize)
{
    // The one event handled here is the listen switch; the layer gets the others with their
    // arguments unexamined.
    if (eEvent != ZeqTrackEvent_ListenChannelEnable)
        return VideoLayer::SendEvent(eEvent, pValue, uSize);
    if (uSize != kFlagSize) {
        ZEQ_TRACE_ERROR_LINE("CZeqRemoteVideoTrack::SendEvent(bEnable)"
                             << ", Invalid argument, uSize = " << kFlagSize << self(this));
        return ZEQ_E_INVALIDARG;
    }
    if (!pValue) {
        ZEQ_TRACE_ERROR_LINE("CZeqRemoteVideoTrack::SendEvent(bEnable)"
                             << ", Invalid argument, pValue = NULL" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    // Any non-zero byte switches on, so 2 enables just as 1 does. The byte is copied before the
    // channel is entered, and the lambda does not touch the caller's memory.
    const bool enable = *static_cast<const uint8_t*>(pValue) != 0;
    // Without a channel there is nothing to switch; the answer is not used.
    (void)WithChannel([enable](kodo::IVyrVideoListenChannel* c) { (void)c->SetListenEnable(enable); });
    return ZEQ_S_OK;
}

} // namespace zeq
