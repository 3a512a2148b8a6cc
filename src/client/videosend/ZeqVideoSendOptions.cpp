/*
 * Turns an option set on a video send track into calls on its source channel. SetSharedOption
 * picks the setter, which checks size and pointer, copies the value out of the caller's bytes,
 * traces it and passes it to SetChannelParam for the engine call. The encode configuration takes
 * another path: it is compared with a record the caller lends, stored there under that record's
 * lock, and merged into the configuration read from the channel. The style supplies the class
 * name, texts and copy functions in which the tracks differ.
 */
#include "ZeqVideoSendOptions.h"

#include <cstddef>
#include <cstring>
#include <utility>

#include "ZeqTrace.h"
#include "zeq/ZeqMediaTypes.h"
#include "ZeqVideoOptionCheck.h"

namespace zeq {

namespace {

// These numbers go to the channel's SetParams as its first argument, so they have to agree with
// the engine's own numbering.
constexpr int32_t kParamP2P = 0;
constexpr int32_t kParamIntraPeriod = 6;
constexpr int32_t kParamEntropyMode = 16;
constexpr int32_t kParamMaxPayloadSize = 19;
constexpr int32_t kParamMaxEncoderCapability = 20;
constexpr int32_t kParamSubscribeMultiStream = 22;
constexpr int32_t kParamDynamicPerf = 37;
constexpr int32_t kParamDPCEncoderCapability = 41;
// The first layer count that is refused: 1 to 7 pass ConfigureLargestLayer, 8 does not.
constexpr uint32_t kMaxSpacialLayers = 8;
constexpr uint32_t kLayerTypeSingle = 0;
constexpr uint32_t kLayerTypeMulti = 1;
// The option names serve the trace lines only; the choice of setter goes by the enumerator.
constexpr const char* kConfigurationName = "ZeqTrackOption_VideoEncodeConfiguraion";
constexpr const char* kLayerTypeName = "ZeqTrackOption_VideoEncodeLayerType";
constexpr const char* kCabacName = "ZeqTrackOption_VideoEncoderCabacSupport";
constexpr const char* kIdrName = "ZeqTrackOption_VideoEncodeIdrPeriod";
constexpr const char* kMaxCapabilityName = "ZeqTrackOption_VideoEncodeMaxCapability";
constexpr const char* kDPCName = "ZeqTrackOption_DPCEncodeCapability";
constexpr const char* kPayloadName = "ZeqTrackOption_MaxPayloadSize";
constexpr const char* kDynamicPerfName = "ZeqTrackOption_DynamicPerf";
constexpr const char* kSubscribeName = "ZeqTrackOption_VideoMultiStreamSubscribe";

// "<class>::SetOption(<option>" of an option's lines.
struct OptionWhere {
    const char* className;
    const char* name;
};

// Leaves the parenthesis open, so the text streamed after it has to begin with the closing one.
CZeqTraceLine& operator<<(CZeqTraceLine& line, const OptionWhere& where)
{
    return line << where.className << "::SetOption(" << where.name;
}

} // namespace

// Both `channel` and `codec` may be empty. A missing channel is reported by HasChannel when a
// setter needs it; a missing codec matters only to a multi-layer request.
CZeqVideoSendOptions::CZeqVideoSendOptions(const VideoSendOptionStyle& style, const void* object,
                                           kodo::IVyrVideoSourceChannel* channel,
                                           CZeqObjectRef<IZeqMediaCodec> codec, SendLineTags tags)
    : m_style(style), m_object(object), m_pChannel(channel), m_pCodec(std::move(codec)), m_tags(tags)
{}

ZEQRESULT CZeqVideoSendOptions::CheckValue(const char* name, const void* pValue, uint32_t uSize, uint32_t uRequired,
                                           ZEQRESULT nullResult) const
{
    return CheckVideoOptionValue(m_style.className, name, pValue, uSize, uRequired, m_object, nullResult);
}

// Writes the error line itself, so a caller that gets false just returns ZEQ_E_POINTER and adds no
// line of its own.
bool CZeqVideoSendOptions::HasChannel(const char* name) const
{
    if (m_pChannel)
        return true;
    const OptionWhere where{m_style.className, name};
    ZEQ_TRACE_ERROR_LINE(where << "), Invalid pointer, m_pVideoSourceChannel = NULL" << self(m_object));
    return false;
}

// The one place that calls SetParams. The engine's result is returned unchanged, and `callText`
// has to end where the number is to appear, as in "... return ". With a null `callText` a refusal
// is returned without a line. `data` is not const: the engine may write into it, which the
// subscription relies on.
ZEQRESULT CZeqVideoSendOptions::SetChannelParam(const char* name, const char* callText, int32_t param, int64_t value,
                                                void* data, uint32_t size) const
{
    // The caller saw a channel, but it may have been taken off since: this
    // object holds whatever channel the track had when it was made.
    if (!HasChannel(name))
        return ZEQ_E_POINTER;
    const int32_t ret = m_pChannel->SetParams(param, value, data, size);
    const OptionWhere where{m_style.className, name};
    if (ret != 0 && callText)
        ZEQ_TRACE_ERROR_LINE(where << ")" << callText << ret << self(m_object));
    return ret;
}

// Has to run before a record's vids are copied or handed on, as the count comes from the caller. A
// count equal to kZeqMaxCapabilityVids still fits.
bool CZeqVideoSendOptions::VidsFit(const char* name, uint32_t nNumVids) const
{
    if (nNumVids <= kZeqMaxCapabilityVids)
        return true;
    const OptionWhere where{m_style.className, name};
    ZEQ_TRACE_ERROR_LINE(where << "), Invalid parameters, nNumVids = " << nNumVids << self(m_object));
    return false;
}

// An empty result means the option is not one of these and nothing was checked, traced or sent, so
// the track can handle it itself. That differs from a refusal, which comes back as a ZEQRESULT.
// `kept` matters to the encode configuration alone.
std::optional<ZEQRESULT> CZeqVideoSendOptions::SetSharedOption(ZeqTrackOption option, void* pValue, uint32_t uSize,
                                                               const EncodeConfigurationSlot& kept) const
{
    switch (option) {
    case ZeqTrackOption_VideoEncodeConfiguraion:
        return SetEncodeConfiguration(pValue, uSize, kept);
    case ZeqTrackOption_VideoEncodeLayerType:
        return SetEncodeLayerType(pValue, uSize);
    case ZeqTrackOption_VideoEncoderCabacSupport:
        return SetEntropyMode(pValue, uSize);
    case ZeqTrackOption_VideoEncodeIdrPeriod:
        return SetIdrPeriod(pValue, uSize);
    case ZeqTrackOption_VideoEncodeMaxCapability:
        return SetEncodeMaxCapability(pValue, uSize);
    case ZeqTrackOption_VideoMultiStreamSubscribe:
        return SetMultiStreamSubscribe(pValue, uSize);
    case ZeqTrackOption_DPCEncodeCapability:
        return SetDPCCapability(pValue, uSize);
    case ZeqTrackOption_MaxPayloadSize:
        return SetMaxPayloadSize(pValue, uSize);
    case ZeqTrackOption_DynamicPerf:
        return SetDynamicPerf(pValue, uSize);
    default:
        return std::nullopt;
    }
}

// ---- the encode configuration ----

void CZeqVideoSendOptions::TraceConfiguration(const _tagVideoEncodeConfiguration& requested) const
{
    const OptionWhere where{m_style.className, kConfigurationName};
    // Both wordings carry the same four values; the style decides which one the track writes.
    if (m_style.configurationChangedLine)
        ZEQ_TRACE_INFO_LINE(where << "), Video encode configuration changed to: maxWidth=" << requested.iMaxWidth
                                  << ",maxHeight=" << requested.iMaxHeight << ",maxFPS=" << requested.iMaxFrameRate
                                  << ",spacialLayer=" << requested.iMaxSpacialLayer << self(m_object));
    else
        ZEQ_TRACE_INFO_LINE(where << "), iMaxWidth = " << requested.iMaxWidth << ", iMaxHeight = "
                                  << requested.iMaxHeight << ", iMaxSpacialLayer = " << requested.iMaxSpacialLayer
                                  << ", iMaxFrameRate = " << requested.iMaxFrameRate << self(m_object));
}

// The engine's configuration is read, its layer count and largest layer
// replaced and written back; a count that names no layer or more than the
// record holds is refused between the two.
ZEQRESULT CZeqVideoSendOptions::ConfigureLargestLayer(const _tagVideoEncodeConfiguration& requested) const
{
    if (!HasChannel(kConfigurationName))
        return ZEQ_E_POINTER;
    const OptionWhere where{m_style.className, kConfigurationName};
    kodo::st_VyrSourceConfigParams config;
    std::memset(&config, 0, sizeof config);
    // Reading first lets the layers below the largest, and the fields not set here, go back to the
    // engine with the values it reported.
    int32_t ret = m_pChannel->GetConfigParams(&config);
    if (ret != 0) {
        ZEQ_TRACE_ERROR_LINE(where << "), m_pVideoSourceChannel->GetConfigParams(&config) return " << ret
                                   << self(m_object));
        return ret;
    }
    // Both count checks have to come before the count is used as an index into stLayers.
    if (requested.iMaxSpacialLayer >= kMaxSpacialLayers) {
        ZEQ_TRACE_ERROR_LINE(where << "), " << m_style.layersOverText << kMaxSpacialLayers << self(m_object));
        return ZEQ_E_INVALIDARG;
    }
    // No count names no layer: only the entry before the first would be
    // written.
    if (requested.iMaxSpacialLayer == 0) {
        ZEQ_TRACE_ERROR_LINE(where << "), Invalid argument, iMaxSpacialLayer = 0" << self(m_object));
        return ZEQ_E_INVALIDARG;
    }
    config.uNumLayers = requested.iMaxSpacialLayer;
    // A count of 3 selects stLayers[2]; entries 0 and 1 stay as they were read.
    kodo::st_VyrSourceLayerConfig& top = config.stLayers[requested.iMaxSpacialLayer - 1];
    top.uWidth = requested.iMaxWidth;
    top.uHeight = requested.iMaxHeight;
    top.fMaxFrameRate = requested.iMaxFrameRate;
    ret = m_pChannel->SetConfigParams(&config);
    if (ret != 0) {
        ZEQ_TRACE_ERROR_LINE(where << "), m_pVideoSourceChannel->SetConfigParams(&config) return " << ret
                                   << self(m_object));
        return ret;
    }
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoSendOptions::SetEncodeConfiguration(void* pValue, uint32_t uSize,
                                                       const EncodeConfigurationSlot& kept) const
{
    // ZEQ_S_OK is zero, so any other result ends the setter here. The other setters use the same
    // form.
    if (const ZEQRESULT checked = CheckValue(kConfigurationName, pValue, uSize, sizeof(_tagVideoEncodeConfiguration)))
        return checked;
    const auto requested = OptionValueOf<_tagVideoEncodeConfiguration>(pValue);
    {
        // Repeating the configuration already kept succeeds at once, with no trace line and no
        // engine call, even when there is no channel. A request whose rate is NaN never matches
        // and goes on to the engine each time.
        std::lock_guard<std::mutex> lock(kept.guard);
        if (SameEncodeConfiguration(requested, kept.configuration))
            return ZEQ_S_OK;
    }
    TraceConfiguration(requested);
    if (!HasChannel(kConfigurationName))
        return ZEQ_E_POINTER;
    // Stored before the engine hears of it: the engine's report of the
    // layers it will encode may come on its notification thread before
    // SetConfigParams returns, and must not be overwritten by the request.
    // A refusal puts the previous record back, unless a report came since.
    _tagVideoEncodeConfiguration previous{};
    {
        std::lock_guard<std::mutex> lock(kept.guard);
        // Taken under the same hold as the store: the guard was free since the comparison above,
        // so the record may have changed in between.
        previous = kept.configuration;
        kept.configuration = requested;
    }
    // Runs without the guard, so that a report arriving during the engine calls can update the
    // kept record instead of waiting for this thread.
    const ZEQRESULT ret = ConfigureLargestLayer(requested);
    if (ret != ZEQ_S_OK) {
        std::lock_guard<std::mutex> lock(kept.guard);
        // Compares bytes rather than calling SameEncodeConfiguration: a NaN rate is unequal to
        // itself there, and the refused request would then stay in place. If the bytes differ,
        // someone else has written the record and the newer content is left alone.
        if (std::memcmp(&kept.configuration, &requested, sizeof requested) == 0)
            kept.configuration = previous;
    }
    return ret;
}

// ---- the layer type ----

ZEQRESULT CZeqVideoSendOptions::LayerTypeP2P(uint32_t layerType, int64_t& p2p) const
{
    // Type 0 gives 1, type 1 gives 0. Another value, such as 2, also gives 0 and returns below
    // without the codec being asked.
    p2p = layerType == kLayerTypeSingle ? 1 : 0;
    if (layerType != kLayerTypeMulti)
        return ZEQ_S_OK;
    const OptionWhere where{m_style.className, kLayerTypeName};
    if (!m_pCodec) {
        ZEQ_TRACE_ERROR_LINE(where << "), Invalid pointer, " << m_style.codecName << " = NULL" << self(m_object));
        return ZEQ_E_POINTER;
    }
    // Given a value beforehand because the call's result is ignored: the comparison below then
    // reads a defined value even if nothing was written.
    ZeqCodecType codecType = static_cast<ZeqCodecType>(0);
    (void)m_pCodec->GetCodecType(codecType);
    // A multi-layer request for an H.264 codec ends here, before the channel has been touched.
    if (codecType == ZeqCodecType_H264) {
        ZEQ_TRACE_ERROR_LINE(where << "), Codec can't support multi layer, wCodecType = "
                                   << static_cast<int32_t>(codecType) << m_tags << self(m_object));
        return ZEQ_E_FAIL;
    }
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoSendOptions::SetEncodeLayerType(void* pValue, uint32_t uSize) const
{
    if (const ZEQRESULT checked = CheckValue(kLayerTypeName, pValue, uSize, 4))
        return checked;
    const auto layerType = OptionValueOf<uint32_t>(pValue);
    int64_t p2p = 0;
    if (const ZEQRESULT refused = LayerTypeP2P(layerType, p2p))
        return refused;
    // Built by hand because one part is optional; asking for the level first spares the formatting
    // when the line would not be written.
    if (ZeqTraceEnabled(ZEQ_TRACE_INFO)) {
        CZeqTraceLine line(ZEQ_TRACE_INFO);
        line << OptionWhere{m_style.className, kLayerTypeName} << ")";
        if (m_style.layerTypeText)
            line << m_style.layerTypeText << layerType;
        line << m_style.p2pText << p2p << m_tags << self(m_object);
        line.Emit();
    }
    if (!HasChannel(kLayerTypeName))
        return ZEQ_E_POINTER;
    // The flag travels as the value itself, so there is no data block.
    return SetChannelParam(kLayerTypeName, m_style.p2pCallText, kParamP2P, p2p, nullptr, 0);
}

// ---- the entropy coder and the IDR period ----

// The line "<class>::SetOption(<name><text><shown>" with the tags, then the
// option's one parameter call.
ZEQRESULT CZeqVideoSendOptions::SendValue(const char* name, const char* text, uint32_t shown, const char* callText,
                                          int32_t param, int64_t value, void* data, uint32_t size) const
{
    const OptionWhere where{m_style.className, name};
    // Written before the channel is checked, so the request appears in the trace even when the
    // error line for a missing channel follows. `shown` is kept apart from `value` because they
    // can differ: an IDR interval of 250 is shown as 250 but sent with the value 1.
    ZEQ_TRACE_INFO_LINE(where << text << shown << m_tags << self(m_object));
    if (!HasChannel(name))
        return ZEQ_E_POINTER;
    return SetChannelParam(name, callText, param, value, data, size);
}

ZEQRESULT CZeqVideoSendOptions::SetEntropyMode(void* pValue, uint32_t uSize) const
{
    if (const ZEQRESULT checked = CheckValue(kCabacName, pValue, uSize, 1))
        return checked;
    // A single byte has no alignment to respect, so it is read directly. It is passed on as it is:
    // 2 reaches the engine as 2, not as 1.
    const uint8_t cabac = *static_cast<const uint8_t*>(pValue);
    return SendValue(kCabacName, m_style.cabacText, cabac, m_style.cabacCallText, kParamEntropyMode, cabac, nullptr, 0);
}

ZEQRESULT CZeqVideoSendOptions::SetIdrPeriod(void* pValue, uint32_t uSize) const
{
    if (const ZEQRESULT checked = CheckValue(kIdrName, pValue, uSize, 4))
        return checked;
    // The value tells whether there is an interval and the data block holds it: 250 sends 1 with a
    // pointer to 250, 0 sends 0 with a pointer to 0. The pointer is to this local, which lives
    // until SetParams has returned.
    uint32_t uIdrInterval = OptionValueOf<uint32_t>(pValue);
    return SendValue(kIdrName, m_style.idrText, uIdrInterval, m_style.idrCallText, kParamIntraPeriod,
                     uIdrInterval != 0 ? 1 : 0, &uIdrInterval, sizeof uIdrInterval);
}

// ---- the performance control and the payload ----

// Only the macroblock rate is read; the engine gets every other field as 0.
ZEQRESULT CZeqVideoSendOptions::SetDPCCapability(void* pValue, uint32_t uSize) const
{
    // The caller has to pass the whole capability record, although one field of it is used.
    if (const ZEQRESULT checked = CheckValue(kDPCName, pValue, uSize, sizeof(_tagVideoEncoderCapability)))
        return checked;
    _tagVideoEncoderCapability stEncCapability;
    std::memset(&stEncCapability, 0, sizeof stEncCapability);
    // Copied from the field's byte offset, so the caller's record need not be aligned.
    stEncCapability.MaxMBPS =
        OptionValueOf<uint32_t>(static_cast<const uint8_t*>(pValue) + offsetof(_tagVideoEncoderCapability, MaxMBPS));
    return SendValue(kDPCName, m_style.dpcText, stEncCapability.MaxMBPS,
                     ", m_pVideoSourceChannel->SetParams(VYR_VIDEO_DPC_ENCODER_CAPABILITY, uValue, "
                     "&stEncCapability, sizeof(stEncCapability)) return ",
                     kParamDPCEncoderCapability, 0, &stEncCapability, sizeof stEncCapability);
}

ZEQRESULT CZeqVideoSendOptions::SetMaxPayloadSize(void* pValue, uint32_t uSize) const
{
    if (const ZEQRESULT checked = CheckValue(kPayloadName, pValue, uSize, 4))
        return checked;
    // No range is checked here; the engine's result decides. The number is widened without a sign,
    // so 0xFFFFFFFF arrives as 4294967295 and not as -1.
    const auto uMaxPayloadSize = OptionValueOf<uint32_t>(pValue);
    return SendValue(kPayloadName, m_style.payloadText, uMaxPayloadSize,
                     ", m_pVideoSourceChannel->SetParams(VYR_MAX_PAYLOAD_SIZE, uMaxPayloadSize, NULL, 0) return ",
                     kParamMaxPayloadSize, uMaxPayloadSize, nullptr, 0);
}

ZEQRESULT CZeqVideoSendOptions::SetDynamicPerf(void* pValue, uint32_t uSize) const
{
    if (const ZEQRESULT checked = CheckValue(kDynamicPerfName, pValue, uSize, 4))
        return checked;
    // Sent as given, with no check against known qualities; a value the engine refuses comes back
    // as its result.
    const auto quality = OptionValueOf<uint32_t>(pValue);
    return SendValue(kDynamicPerfName, "), quality_type = ", quality,
                     ", m_pVideoSourceChannel->SetParams(VYR_VIDEO_DYNAMIC_PERF, q_type, NULL, 0) return ",
                     kParamDynamicPerf, quality, nullptr, 0);
}

// ---- the encoder limit ----

ZEQRESULT CZeqVideoSendOptions::SetEncodeMaxCapability(void* pValue, uint32_t uSize) const
{
    if (const ZEQRESULT checked = CheckValue(kMaxCapabilityName, pValue, uSize, sizeof(_tagVideoEncoderCapability)))
        return checked;
    // Works on a copy, so the count that VidsFit checks is the same one copyLimits sees, even if
    // the caller's memory changes meanwhile.
    const auto given = OptionValueOf<_tagVideoEncoderCapability>(pValue);
    if (!VidsFit(kMaxCapabilityName, given.nNumVids))
        return ZEQ_E_INVALIDARG;
    _tagVideoEncoderCapability stEncCapability;
    std::memset(&stEncCapability, 0, sizeof stEncCapability);
    // The style picks the fields this track passes on; those it leaves alone reach the engine as
    // 0. The trace that follows shows this built record, not the caller's.
    m_style.copyLimits(given, stEncCapability);
    m_style.traceLimits(m_object, stEncCapability);
    if (!HasChannel(kMaxCapabilityName))
        return ZEQ_E_POINTER;
    return SetChannelParam(kMaxCapabilityName,
                           ", m_pVideoSourceChannel->SetParams(VYR_MAX_ENCODER_CAPABILITY, uValue, &stEncCapability, "
                           "sizeof(stEncCapability)) return ",
                           kParamMaxEncoderCapability, 0, &stEncCapability, sizeof stEncCapability);
}

// ---- the subscription ----

ZEQRESULT CZeqVideoSendOptions::SetMultiStreamSubscribe(void* pValue, uint32_t uSize) const
{
    // A null pointer gives ZEQ_E_POINTER here, unlike in the other setters; a wrong size is still
    // ZEQ_E_INVALIDARG.
    if (const ZEQRESULT checked =
            CheckValue(kSubscribeName, pValue, uSize, sizeof(_tagVideoSubscribeMultiStream), ZEQ_E_POINTER))
        return checked;
    // Checked before the contents, so without a channel even a record with a bad stream count
    // gives ZEQ_E_POINTER.
    if (!HasChannel(kSubscribeName))
        return ZEQ_E_POINTER;
    const OptionWhere where{m_style.className, kSubscribeName};
    // Kept as bytes because the record is both input and output: the engine's answers are written
    // back through this pointer at the end.
    auto* caller = static_cast<uint8_t*>(pValue);
    _tagVideoSubscribeMultiStream sMulStr;
    std::memset(&sMulStr, 0, sizeof sMulStr);
    sMulStr.uNumbStreams = OptionValueOf<uint32_t>(caller);
    const uint32_t streams = sMulStr.uNumbStreams;
    // The range is 1 to kZeqMaxSubscribedStreams inclusive. The loops below index stStreams up to
    // this count and depend on the check.
    if (streams == 0 || streams > kZeqMaxSubscribedStreams) {
        ZEQ_TRACE_ERROR_LINE(where << ") Invalid arguments, pVideoSubscribeMulStr->uNumbStreams = " << streams
                                   << self(m_object));
        return ZEQ_E_INVALIDARG;
    }
    // The caller's entries, read without assuming the record's alignment.
    _tagVideoSubscribeMultiStream given;
    // Copying the full record is within bounds whatever the count, since the size was checked to
    // be exactly this.
    std::memcpy(&given, caller, sizeof given);
    // The entries are checked before any is converted: with three streams and a bad third one, the
    // whole subscription is refused and the engine hears nothing.
    for (uint32_t i = 0; i < streams; ++i)
        if (!VidsFit(kSubscribeName, given.stStreams[i].nNumVids))
            return ZEQ_E_INVALIDARG;
    ZEQ_TRACE_INFO_LINE(where << m_style.streamsText << streams << self(m_object));
    for (uint32_t i = 0; i < streams; ++i) {
        // Entries from `streams` on stay zero from the memset, so leftovers in the caller's unused
        // entries do not reach the engine.
        m_style.copyStream(given.stStreams[i], sMulStr.stStreams[i]);
        m_style.traceStream(m_object, i, sMulStr.stStreams[i]);
    }
    // `sMulStr` goes in as the request and is read afterwards for the engine's answers, so it has
    // to be this local and not a temporary copy.
    const ZEQRESULT ret = SetChannelParam(kSubscribeName,
                                          ", m_pVideoSourceChannel->SetParams(VYR_SUBSCRIBE_MULTI_STREAM, uValue, "
                                          "&sMulStr, sizeof(sMulStr)) return ",
                                          kParamSubscribeMultiStream, 0, &sMulStr, sizeof sMulStr);
    // On a refusal the caller's record is left as it was.
    if (ret != 0)
        return ret;
    // With two streams exactly two bytes of the caller's record change, one uEngineFeedback in
    // each entry; the limits filled in for the engine are not copied back.
    CopySubscriptionAnswers(caller, sMulStr, streams);
    return ZEQ_S_OK;
}

} // namespace zeq
