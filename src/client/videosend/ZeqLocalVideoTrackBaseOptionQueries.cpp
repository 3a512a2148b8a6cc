// The send layer's read-backs: the source channel's metrics, the encoder's
// capability and the subscription it holds, the layer's flags, the dynamic
// performance level and the last reported bandwidths. Every read checks the
// size first (an exact match), then the pointer, then the channel; a refused
// read writes nothing.
#include <algorithm>
#include <cstring>

#include "ZeqEncoderCapabilityCopy.h"
#include "ZeqLocalVideoTrackBase.h"
#include "ZeqSourceChannelMetrics.h"
#include "kodo/VyrShareSourceParams.h"
#include "zeq/IZeqLocalScreenShareTrack.h"

namespace zeq {

namespace {

// Answers option reads from three sources: the layer's own members, the source channel's GetParams
// and metrics, and the video layer for options not listed here. GetOption picks the reader, which
// validates the caller's buffer before it touches anything else. Flags and bandwidths need no
// channel; the other readers take a channel reference first and return ZEQ_E_POINTER without one.
// Engine refusals are passed back with the engine's own code. The larger records are built in
// locals and copied to the caller only once the engine has answered.
constexpr int32_t kParamSubscribeMultiStream = 22;
constexpr int32_t kParamDynamicPerf = 37;

// Prefix("ZeqTrackOption_Bandwidth") gives
// "CZeqLocalVideoTrackBase::GetOption(ZeqTrackOption_Bandwidth)". The string is returned by value:
// a c_str() taken from the temporary is good only until the end of the full expression, which
// covers a direct call to OptionValueValid but not a pointer kept for later.
[[nodiscard]] std::string Prefix(const char* name)
{
    return std::string("CZeqLocalVideoTrackBase::GetOption(") + name + ")";
}

// The track is a parameter because this is a free function and the trace line needs the object for
// self(). Returning the code lets a reader log and leave in one statement.
[[nodiscard]] ZEQRESULT MissingChannel(const std::string& where, const void* track)
{
    ZEQ_TRACE_ERROR_LINE(where << ", Invalid pointer, m_pVideoSourceChannel = NULL" << self(track));
    return ZEQ_E_POINTER;
}

} // namespace

// Adding an option takes a case here; without one the request goes to the video layer.
template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::GetOption(ZeqTrackOption option, void* pValue, uint32_t uSize)
{
    switch (option) {
    case ZeqTrackOption_MetricCommon:
        return GetMetricCommon(pValue, uSize);
    case ZeqTrackOption_VideoEncodeMaxCapability:
        return GetEncodeMaxCapability(pValue, uSize);
    case ZeqTrackOption_VideoMultiStreamSubscribe:
        return GetMultiStreamSubscribe(pValue, uSize);
    // Reports the stored flag, which SetHardwareEncoder has already combined with hardware
    // support. A caller that asked for 1 can therefore read 0.
    case ZeqTrackOption_EnableHardwareVideoCapencoder:
        return GetFlag("ZeqTrackOption_EnableHardwareVideoCapencoder", m_bEnableHardwareAccelerator, pValue, uSize);
    case ZeqTrackOption_VideoStabilization:
        return GetFlag("ZeqTrackOption_VideoStabilization", m_bVideoStabilization, pValue, uSize);
    case ZeqTrackOption_LandscapeForce:
        return GetFlag("ZeqTrackOption_LandscapeForce", m_bLandscapeForce, pValue, uSize);
    case ZeqTrackOption_EnableCVO:
        return GetFlag("ZeqTrackOption_EnableCVO", m_bEnableCVO, pValue, uSize);
    // Tells what was last asked for and kept. On a track that is not live the flag may be 1
    // although StartSend has not been called by the setter.
    case ZeqTrackOption_SendingData:
        return GetFlag("ZeqTrackOption_SendingData", m_bSendingData, pValue, uSize);
    case ZeqTrackOption_DynamicPerf:
        return GetDynamicPerf(pValue, uSize);
    case ZeqTrackOption_Bandwidth:
        return GetBandwidth(pValue, uSize);
    default:
        return VideoLayer::GetOption(option, pValue, uSize);
    }
}

// The answer is exactly one byte, 0 or 1. A caller passing a 4-byte integer is refused by the size
// check, not given a widened value.
template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::GetFlag(const char* name, bool flag, void* pValue, uint32_t uSize)
{
    if (!OptionValueValid(Prefix(name).c_str(), pValue, uSize, 1))
        return ZEQ_E_INVALIDARG;
    *static_cast<uint8_t*>(pValue) = flag ? 1 : 0;
    return ZEQ_S_OK;
}

// The engine decides what fits; the track only keeps a null buffer or an
// empty one from reaching it.
template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::GetMetricCommon(void* pValue, uint32_t uSize)
{
    const std::string where = Prefix("ZeqTrackOption_MetricCommon");
    // Any size above zero is accepted here, unlike the exact match in the other readers, because
    // the metrics call is given the size to judge.
    if (uSize == 0) {
        ZEQ_TRACE_ERROR_LINE(where << ", Invalid argument, uSize = " << uSize << self(this));
        return ZEQ_E_INVALIDARG;
    }
    if (!pValue) {
        ZEQ_TRACE_ERROR_LINE(where << ", Invalid argument, pValue = NULL" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    // The reference stays in scope until the function returns, so it covers each use of the raw
    // pointer below.
    const CZeqObjectRef<kodo::IVyrVideoSourceChannel> channelRef = SourceChannelRef();
    kodo::IVyrVideoSourceChannel* const channel = channelRef.Get();
    if (!channel)
        return MissingChannel(where, this);
    // The caller's buffer is passed directly, with no local copy in between.
    const int32_t ret = ReadSourceChannelMetrics(channel, pValue, uSize);
    if (ret != 0) {
        ZEQ_TRACE_ERROR_LINE(
            where << ", m_pVideoSourceChannel->GetMetrics(IVyrVideoMetricsGetter::MetricsGetter_Common, "
                     "(char*)pValue, uSize) return "
                  << ret << self(this));
        return ret;
    }
    ZEQ_TRACE_INFO_LINE(where << ", pValue = " << static_cast<const void*>(pValue) << ", uSize = " << uSize
                              << self(this));
    return ZEQ_S_OK;
}

template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::GetEncodeMaxCapability(void* pValue, uint32_t uSize)
{
    const std::string where = Prefix("ZeqTrackOption_VideoEncodeMaxCapability");
    if (!OptionValueValid(where.c_str(), pValue, uSize, sizeof(_tagVideoEncoderCapability)))
        return ZEQ_E_INVALIDARG;
    // Filled first and apart from the caller's bytes, so an engine refusal returns before pValue
    // is written.
    _tagVideoEncoderCapability stEncCapability{};
    if (const ZEQRESULT ret = ReadEncoderCapability(where, stEncCapability); ret != 0)
        return ret;
    // The caller's bytes need not be aligned: the copy goes through a local.
    _tagVideoEncoderCapability answer;
    // The caller's record is loaded first and then overlaid. A field that CopyCapability does not
    // set thus goes back as the caller had it, instead of as uninitialised memory.
    std::memcpy(&answer, pValue, sizeof answer);
    CopyCapability(answer, stEncCapability, false);
    std::memcpy(pValue, &answer, sizeof answer);
    ZEQ_TRACE_INFO_LINE(where << ", MaxMBPS=" << answer.MaxMBPS << ", MaxFS=" << answer.MaxFS
                              << ", MaxFPS=" << answer.MaxFPS << ", MaxBitRate=" << answer.MaxBitRate
                              << ", nNumVids=" << answer.nNumVids << ", MaxWidth=" << answer.uMaxWidth
                              << ", MaxHeight=" << answer.uMaxHeight << self(this));
    return ZEQ_S_OK;
}

// On a missing channel the output is left as it was; once a channel is found it is zeroed before
// the engine is asked. The caller must test the result before using the record.
template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::ReadEncoderCapability(const std::string& where,
                                                            _tagVideoEncoderCapability& capability)
{
    const CZeqObjectRef<kodo::IVyrVideoSourceChannel> channelRef = SourceChannelRef();
    kodo::IVyrVideoSourceChannel* const channel = channelRef.Get();
    if (!channel)
        return MissingChannel(where, this);
    int64_t uValue = 0;
    capability = _tagVideoEncoderCapability{};
    const int32_t ret = channel->GetParams(kodo::VYR_MAX_ENCODER_CAPABILITY, uValue, &capability, sizeof capability);
    // Only the trace depends on failure. The code is returned on both paths, 0 meaning that the
    // record was filled.
    if (ret != 0)
        ZEQ_TRACE_ERROR_LINE(where << ", m_pVideoSourceChannel->GetParams(VYR_MAX_ENCODER_CAPABILITY, uValue, "
                                      "&stEncCapability, sizeof(stEncCapability)) return "
                                   << ret << self(this));
    return ret;
}

// Reads the engine's subscription into a local, limits the stream count, merges the entries into a
// copy of the caller's record and writes that back in one step. The checks are written out because
// a null pointer gives ZEQ_E_POINTER here, where OptionValueValid would lead to ZEQ_E_INVALIDARG.
template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::GetMultiStreamSubscribe(void* pValue, uint32_t uSize)
{
    const std::string where = Prefix("ZeqTrackOption_VideoMultiStreamSubscribe");
    if (uSize != sizeof(_tagVideoSubscribeMultiStream)) {
        ZEQ_TRACE_ERROR_LINE(where << ", Invalid argument, uSize = " << sizeof(_tagVideoSubscribeMultiStream)
                                   << self(this));
        return ZEQ_E_INVALIDARG;
    }
    if (!pValue) {
        ZEQ_TRACE_ERROR_LINE(where << ", Invalid pointer, pValue = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    const CZeqObjectRef<kodo::IVyrVideoSourceChannel> channelRef = SourceChannelRef();
    kodo::IVyrVideoSourceChannel* const channel = channelRef.Get();
    if (!channel)
        return MissingChannel(where, this);
    int64_t uValue = 0;
    // Zeroed so that entries the engine leaves alone hold zeros and not stack contents.
    _tagVideoSubscribeMultiStream held{};
    const int32_t ret = channel->GetParams(kParamSubscribeMultiStream, uValue, &held, sizeof held);
    if (ret != 0) {
        ZEQ_TRACE_ERROR_LINE(where << ", m_pVideoSourceChannel->GetParams(VYR_SUBSCRIBE_MULTI_STREAM, uValue, "
                                      "&stVideoSubscribeMultiStream, sizeof(stVideoSubscribeMultiStream)) return "
                                   << ret << self(this));
        return ret;
    }
    _tagVideoSubscribeMultiStream answer;
    // Entries past the final count keep what the caller passed in, since the whole record is
    // copied back at the end.
    std::memcpy(&answer, pValue, sizeof answer);
    // The record holds six entries: the count handed back is that of the
    // entries filled, whatever the engine counts.
    const uint32_t streams = std::min(held.uNumbStreams, kZeqMaxSubscribedStreams);
    // If the engine counts 8, the caller reads 6 and entries 0 to 5 are filled. With a count of 0
    // the loop does not run and only the count changes.
    answer.uNumbStreams = streams;
    // Traces the engine's own count, so a log may say 8 where the caller received 6.
    ZEQ_TRACE_INFO_LINE(where << ", uNumStreams=" << held.uNumbStreams << self(this));
    for (uint32_t i = 0; i < streams; ++i) {
        // The index stays inside stStreams because the loop runs to the limited count. Looping to
        // held.uNumbStreams would read and write past the arrays whenever the engine counts more
        // than they hold.
        const _tagVideoEncoderCapability& from = held.stStreams[i];
        CopyCapability(answer.stStreams[i], from, true);
        // The values come from the engine's entry except nNumVids, which is taken from the answer
        // after CopyCapability has run.
        ZEQ_TRACE_INFO_LINE(where << ", stream " << i << ": MaxMBPS=" << from.MaxMBPS << ", MaxFS=" << from.MaxFS
                                  << ", MaxFPS=" << from.MaxFPS << ", MaxBitRate=" << from.MaxBitRate
                                  << ", nNumVids=" << answer.stStreams[i].nNumVids << ", MaxWidth=" << from.uMaxWidth
                                  << ", MaxHeight=" << from.uMaxHeight << self(this));
    }
    // The single write to the caller's memory, made after the last entry is done.
    std::memcpy(pValue, &answer, sizeof answer);
    return ZEQ_S_OK;
}

// The level is not kept in the layer, so it has to come from the channel and can't be read without
// one.
template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::GetDynamicPerf(void* pValue, uint32_t uSize)
{
    const std::string where = Prefix("ZeqTrackOption_DynamicPerf");
    if (!OptionValueValid(where.c_str(), pValue, uSize, 4))
        return ZEQ_E_INVALIDARG;
    const CZeqObjectRef<kodo::IVyrVideoSourceChannel> channelRef = SourceChannelRef();
    kodo::IVyrVideoSourceChannel* const channel = channelRef.Get();
    if (!channel)
        return MissingChannel(where, this);
    int64_t uValue = 0;
    // The engine writes its four bytes straight into the caller's buffer, whose size has just been
    // checked to be 4.
    const int32_t ret = channel->GetParams(kParamDynamicPerf, uValue, pValue, 4);
    if (ret != 0)
        ZEQ_TRACE_ERROR_LINE(where << ", m_pVideoSourceChannel->GetParams(VYR_VIDEO_DYNAMIC_PERF) return " << ret
                                   << self(this));
    return ret;
}

// Needs no channel: it returns what OnNotifySourceBitrateInfo stored last.
template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::GetBandwidth(void* pValue, uint32_t uSize)
{
    if (!OptionValueValid(Prefix("ZeqTrackOption_Bandwidth").c_str(), pValue, uSize, 12))
        return ZEQ_E_INVALIDARG;
    // The order is part of the answer and differs from the callback's arguments: maximum, minimum,
    // subscribed maximum. A report of minimum 100, maximum 900 and subscribed maximum 700 reads
    // back as 900, 100, 700. Three 32-bit numbers make the 12 bytes required above.
    const uint32_t bandwidth[3] = {m_dwMaxBw.load(), m_dwMinBw.load(), m_dwMaxSubscribeBw.load()};
    std::memcpy(pValue, bandwidth, sizeof bandwidth);
    return ZEQ_S_OK;
}

// The layer's only instance.
template ZEQRESULT CZeqLocalVideoTrackBase<IZeqLocalScreenShareTrack>::GetOption(ZeqTrackOption, void*, uint32_t);
// Named on its own so that code in other source files can link to it as well as GetOption.
template ZEQRESULT
CZeqLocalVideoTrackBase<IZeqLocalScreenShareTrack>::ReadEncoderCapability(const std::string&,
                                                                          _tagVideoEncoderCapability&);

} // namespace zeq
