// The send layer's option setter: the encoding and sending options, most of
// which end as one parameter of the source channel, and the Cid. Every
// other option goes on to the video layer.
#include <cstring>
#include <string>

#include "ZeqLocalVideoTrackBase.h"
#include "ZeqOptionFlag.h"
#include "ZeqVideoSendOptions.h"
#include "kodo/VyrShareSourceParams.h"
#include "zeq/IZeqLocalScreenShareTrack.h"
#include "zeq/ZeqMediaTypes.h"

namespace zeq {

namespace {

// Source-channel parameters of these options.
constexpr int32_t kParamMeetingQuality = 3;
// SetLayerSwitch picks between this parameter and the next by option; both take the caller's byte
// as the value.
constexpr int32_t kParamDisable90P = 32;
constexpr int32_t kParamEnable1080P = 34;
constexpr int32_t kParamStrategy = 48;
// The two switches come without a record, with the size of a 64-bit value.
constexpr uint32_t kSwitchSize = 8;
// Inclusive: a Cid of 127 bytes is accepted and one of 128 refused.
constexpr uint32_t kCidMaxSize = 127;

// Of the shared option bodies the layer takes the layer type, the entropy
// coder and the IDR period.
constexpr VideoSendOptionStyle kLayerSendOptions{
    "CZeqLocalVideoTrackBase",
    false,
    nullptr,
    "this->m_pCodec",
    ", uLayerType = ",
    ", bP2P = ",
    ", m_pVideoSourceChannel->SetParams(VYR_P2P_PARAM, bP2P, NULL, 0) return ",
    "), bCabacSupport = ",
    ", m_pVideoSourceChannel->SetParams(VYR_ENTROPY_MODE, bCabacSupport, NULL, 0) return ",
    "), uIdrPeriod = ",
    ", m_pVideoSourceChannel->SetParams(VYR_PERIAD_INTRA_CODING, bEnable, &uIdrPeriod, 4) return ",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// Where("ZeqTrackOption_Cid") gives "CZeqLocalVideoTrackBase::SetOption(ZeqTrackOption_Cid)".
// Callers that need the text more than once keep the string in a local, so that where.c_str()
// stays valid through their SendParam calls.
[[nodiscard]] std::string Where(const char* name)
{
    return std::string("CZeqLocalVideoTrackBase::SetOption(") + name + ")";
}

// Reads without a check: the caller must first have passed OptionValueValid with a size of 1.
[[nodiscard]] uint8_t ByteOf(const void* pValue) { return *static_cast<const uint8_t*>(pValue); }

// Copies four bytes in the machine's own order, which works at any alignment. The size must have
// been checked to be 4 beforehand.
[[nodiscard]] uint32_t Word32Of(const void* pValue)
{
    uint32_t value = 0;
    std::memcpy(&value, pValue, sizeof value);
    return value;
}

} // namespace

// Each case hands over the raw buffer and size, and the function called does its own validation.
// The order of checks can therefore differ by option, as SetSimulcastAVC and SetTrackCid show.
template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::SetOption(ZeqTrackOption option, void* pValue, uint32_t uSize)
{
    switch (option) {
    case ZeqTrackOption_VideoQuality:
        return SetVideoQuality(pValue, uSize);
    case ZeqTrackOption_VideoEncodeLayerType:
        return SendOptions().SetEncodeLayerType(pValue, uSize);
    case ZeqTrackOption_VideoEncoderCabacSupport:
        return SendOptions().SetEntropyMode(pValue, uSize);
    case ZeqTrackOption_VideoEncodeMaxCapability:
        return SetEncodeMaxCapability(pValue, uSize);
    case ZeqTrackOption_VideoEncodeIdrPeriod:
        return SendOptions().SetIdrPeriod(pValue, uSize);
    case ZeqTrackOption_EnableHardwareVideoCapencoder:
        return SetHardwareEncoder(pValue, uSize);
    case ZeqTrackOption_VideoStabilization:
        return SetVideoStabilization(pValue, uSize);
    case ZeqTrackOption_EnableSimulcastAVC:
        return SetSimulcastAVC(pValue, uSize);
    case ZeqTrackOption_LandscapeForce:
        return SetLandscapeForce(pValue, uSize);
    case ZeqTrackOption_EnableCVO:
        return SetCVO(pValue, uSize);
    case ZeqTrackOption_Disable90P:
    case ZeqTrackOption_Enable1080P:
        return SetLayerSwitch(option, pValue, uSize);
    case ZeqTrackOption_VideoStrategy:
        return SetVideoStrategy(pValue, uSize);
    case ZeqTrackOption_SendingData:
        return SetSendingData(pValue, uSize);
    case ZeqTrackOption_DynamicPerf:
        return SetDynamicPerf(pValue, uSize);
    case ZeqTrackOption_Cid:
        return SetTrackCid(pValue, uSize);
    // Options without a case are left to the video layer, including their validation and result.
    default:
        return VideoLayer::SetOption(option, pValue, uSize);
    }
}

// Shared by setters for which a missing channel is an error. Those that accept a missing channel
// return ZEQ_S_OK themselves before getting here.
template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::ChannelMissing(const char* where)
{
    ZEQ_TRACE_ERROR_LINE(where << ", Invalid pointer, m_pVideoSourceChannel = NULL" << self(this));
    return ZEQ_E_POINTER;
}

// The common last step of the channel options: takes a channel reference of its own, sets one
// parameter and returns the engine's code unchanged. callText serves the trace line only. A small
// setting travels in value with data null, a record in data and size.
template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::SendParam(const char* where, const char* callText, int32_t param, int64_t value,
                                                void* data, uint32_t size, bool quiet)
{
    // Fetched anew even if the caller has just tested for a channel, so the call is made on a
    // reference held for its whole length.
    const CZeqObjectRef<kodo::IVyrVideoSourceChannel> channel = SourceChannelRef();
    if (!channel)
        return ChannelMissing(where);
    const int32_t ret = channel->SetParams(param, value, data, size);
    // quiet silences the refusal line alone. The code is still returned, and a missing channel is
    // traced regardless.
    if (ret != 0 && !quiet)
        ZEQ_TRACE_ERROR_LINE(where << ", m_pVideoSourceChannel->" << callText << " return " << ret << self(this));
    return ret;
}

template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::SetVideoQuality(void* pValue, uint32_t uSize)
{
    const std::string where = Where("ZeqTrackOption_VideoQuality");
    if (!OptionValueValid(where.c_str(), pValue, uSize, sizeof(_tagVideoQuality)))
        return ZEQ_E_INVALIDARG;
    _tagVideoQuality quality{};
    // The buffer is only known to have the right size, so it is copied out and not cast to the
    // record type.
    std::memcpy(&quality, pValue, sizeof quality);
    // Only the type and the flag go on; the padding is the layer's.
    _tagVideoQuality sent{};
    sent.eQualityType = quality.eQualityType;
    sent.uQualityFlag = quality.uQualityFlag;
    ZEQ_SEND_LAYER_LINE(ZEQ_TRACE_INFO, where << ", eVideoQualityType = " << sent.eQualityType
                                              << ", flag = " << static_cast<int>(sent.uQualityFlag));
    // Remembered before the channel is looked for, so the type is kept even when the call ends
    // with ZEQ_E_POINTER.
    m_eVideoQualityType = static_cast<ZeqVideoQualityType>(sent.eQualityType);
    if (!SourceChannelRef())
        return ChannelMissing(where.c_str());
    // The type goes out twice, as the parameter's value and inside the record next to the flag.
    return SendParam(where.c_str(), "SetParams(VYR_VIDEO_MEETING_QUALITY, eVideoQualityType, &sQuality, 8)",
                     kParamMeetingQuality, sent.eQualityType, &sent, sizeof sent);
}

// The shared bodies with the layer's texts; the lines carry the track's
// kind and source tags.
template <class T>
CZeqVideoSendOptions CZeqLocalVideoTrackBase<T>::SendOptions()
{
    // Built anew for each option, so it picks up the channel and the codec held at that moment.
    return CZeqVideoSendOptions(
        kLayerSendOptions, this, SourceChannelRef().Get(), this->HeldCodec(), {KindTag(), SourceTag()});
}

// Only the flag is stored; neither channel nor processor is called.
template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::SetVideoStabilization(void* pValue, uint32_t uSize)
{
    if (!OptionValueValid(Where("ZeqTrackOption_VideoStabilization").c_str(), pValue, uSize, 1))
        return ZEQ_E_INVALIDARG;
    m_bVideoStabilization = ByteOf(pValue) != 0;
    // The value is kept in both cases. ZEQ_S_FALSE, in place of ZEQ_S_OK, tells the caller that
    // the track was not stopped when the flag changed.
    return this->m_eState == ZeqTrackState_Stopped ? ZEQ_S_OK : ZEQ_S_FALSE;
}

// Decided before the value is looked at: a live track keeps its streams.
template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::SetSimulcastAVC(void* pValue, uint32_t uSize)
{
    const std::string where = Where("ZeqTrackOption_EnableSimulcastAVC");
    // Because this comes first, a live track answers ZEQ_E_FAIL even to a null pointer or a wrong
    // size, and the flag stays as it was.
    if (this->m_eState == ZeqTrackState_Live) {
        ZEQ_SEND_LAYER_LINE(ZEQ_TRACE_INFO, where << ", can't change while live, m_bEnalbeSimulcastAVC = "
                                                  << static_cast<int>(m_bEnalbeSimulcastAVC));
        return ZEQ_E_FAIL;
    }
    if (!OptionValueValid(where.c_str(), pValue, uSize, 1))
        return ZEQ_E_INVALIDARG;
    m_bEnalbeSimulcastAVC = ByteOf(pValue) != 0;
    ZEQ_SEND_LAYER_LINE(
        ZEQ_TRACE_INFO, where << ", m_bEnalbeSimulcastAVC = " << static_cast<int>(m_bEnalbeSimulcastAVC));
    // The flag has been stored by now and stays stored. A missing channel is reported as
    // ZEQ_E_INVALIDARG here, not as the ZEQ_E_POINTER of ChannelMissing. With a channel present
    // nothing is sent to it.
    if (!SourceChannelRef()) {
        ZEQ_TRACE_ERROR_LINE(where << ", Invalid argument, m_pVideoSourceChannel = NULL" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    return ZEQ_S_OK;
}

// 90p and 1080p: the byte as the value, no record. 1080p is remembered only
// when the channel is there to hear it, and its answer is not traced.
template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::SetLayerSwitch(ZeqTrackOption option, void* pValue, uint32_t uSize)
{
    // The dispatch sends only two options here, so not being 1080p means 90p.
    const bool is1080P = option == ZeqTrackOption_Enable1080P;
    const std::string where = Where(is1080P ? "ZeqTrackOption_Enable1080P" : "ZeqTrackOption_Disable90P");
    if (!OptionValueValid(where.c_str(), pValue, uSize, 1))
        return ZEQ_E_INVALIDARG;
    // Forwarded as given, not reduced to 0 or 1: a byte of 2 reaches the channel as 2, while the
    // remembered 1080p flag becomes true.
    const uint8_t flag = ByteOf(pValue);
    ZEQ_SEND_LAYER_LINE(
        ZEQ_TRACE_INFO, where << (is1080P ? ", bEnable1080P = " : ", bDisable90P = ") << static_cast<int>(flag));
    // Leaves before the 1080p flag is touched. The caller sees ZEQ_S_OK, yet the request is not
    // remembered and has to be repeated once there is a channel.
    if (!SourceChannelRef())
        return ZEQ_S_OK;
    if (is1080P) {
        // exchange stores the new flag and returns the old one in a single atomic step, so no
        // change by another thread can slip in between reading and writing.
        const bool before = m_bEnable1080P.exchange(flag != 0);
        // The call text may be empty because quiet suppresses the only line that would print it.
        return KeptIfTaken(
            m_bEnable1080P, before, SendParam(where.c_str(), "", kParamEnable1080P, flag, nullptr, kSwitchSize, true));
    }
    // The 90p switch has no member in this function; the channel's answer is all that comes back.
    return SendParam(where.c_str(), "SetParams(VYR_DISABLE_90P, bDisable90P, NULL, 8)", kParamDisable90P, flag, nullptr,
                     kSwitchSize);
}

// The strategy is passed through and not kept. Without a channel it is dropped with ZEQ_S_OK, and
// a refusal shows only in the returned code because the call is quiet.
template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::SetVideoStrategy(void* pValue, uint32_t uSize)
{
    const std::string where = Where("ZeqTrackOption_VideoStrategy");
    if (!OptionValueValid(where.c_str(), pValue, uSize, sizeof(ZeqVideoStrategyParam)))
        return ZEQ_E_INVALIDARG;
    if (!SourceChannelRef())
        return ZEQ_S_OK;
    ZeqVideoStrategyParam strategy{};
    std::memcpy(&strategy, pValue, sizeof strategy);
    return SendParam(where.c_str(), "", kParamStrategy, 0, &strategy, sizeof strategy, true);
}

// Stores the flag, then starts or stops the channel if the track is live. A refusal by the engine
// puts the old value back, so on a live track the flag follows what the channel accepted.
template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::SetSendingData(void* pValue, uint32_t uSize)
{
    const std::string where = Where("ZeqTrackOption_SendingData");
    if (!OptionValueValid(where.c_str(), pValue, uSize, 1))
        return ZEQ_E_INVALIDARG;
    const bool sending = ByteOf(pValue) != 0;
    // A repeated request ends here, so a second 1 does not lead to a second StartSend. This is
    // also why a refused call must restore the flag: otherwise a retry would be taken for a repeat
    // and never reach the channel.
    if (sending == m_bSendingData)
        return ZEQ_S_OK;
    m_bSendingData = sending;
    ZEQ_SEND_LAYER_LINE(ZEQ_TRACE_INFO, where << ", m_bSendingData = " << static_cast<int>(sending)
                                              << ", m_eState = " << static_cast<int32_t>(this->m_eState));
    // One reference serves both the test and the start or stop below.
    const CZeqObjectRef<kodo::IVyrVideoSourceChannel> channelRef = SourceChannelRef();
    kodo::IVyrVideoSourceChannel* const channel = channelRef.Get();
    if (!channel)
        return ChannelMissing(where.c_str());
    // A track that is not live acts on the flag when it starts.
    if (this->m_eState != ZeqTrackState_Live)
        return ZEQ_S_OK;
    if (sending) {
        const int32_t ret = channel->StartSend();
        if (ret != 0) {
            m_bSendingData = false; // refused: as it was
            ZEQ_TRACE_ERROR_LINE(where << ", m_pVideoSourceChannel->StartSend() return " << ret << self(this));
        }
        // Returned for success and refusal alike; 0 means that sending has started.
        return ret;
    }
    const int32_t ret = channel->StopSend();
    if (ret != 0) {
        m_bSendingData = true; // refused: as it was
        ZEQ_TRACE_ERROR_LINE(where << ", m_pVideoSourceChannel->StopSend() return " << ret << self(this));
        return ret;
    }
    // Reached only after a successful stop. When the stop is refused, the last bit rate is left
    // standing.
    m_dwInstantBitrate = 0;
    return ZEQ_S_OK;
}

template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::SetDynamicPerf(void* pValue, uint32_t uSize)
{
    const std::string where = Where("ZeqTrackOption_DynamicPerf");
    if (!OptionValueValid(where.c_str(), pValue, uSize, 4))
        return ZEQ_E_INVALIDARG;
    // Unsigned, so widening it to the 64-bit value keeps it positive: 0xFFFFFFFF is sent as
    // 4294967295 and not as -1.
    const uint32_t level = Word32Of(pValue);
    if (!SourceChannelRef())
        return ChannelMissing(where.c_str());
    // Sent as the value, without a record. The layer keeps no copy; GetDynamicPerf asks the
    // channel for it.
    return SendParam(where.c_str(), "SetParams(VYR_VIDEO_DYNAMIC_PERF, eVideoQualityType, NULL, 0)",
                     kodo::VYR_VIDEO_DYNAMIC_PERF, level, nullptr, 0);
}

// The text itself stays with the track; the channel hears the call id.
template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::SetTrackCid(void* pValue, uint32_t uSize)
{
    const std::string where = Where("ZeqTrackOption_Cid");
    // Here the pointer is tested before the size, the reverse of OptionValueValid, which can't be
    // used because the length of a Cid varies.
    if (!pValue) {
        ZEQ_TRACE_ERROR_LINE(where << ", Invalid argument, pValue = NULL" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    // An empty text is refused as well, so a Cid can't be cleared by passing size 0.
    if (uSize < 1 || uSize > kCidMaxSize) {
        ZEQ_SEND_LAYER_LINE(ZEQ_TRACE_ERROR, where << ", Invalid argument, uSize = " << uSize);
        return ZEQ_E_INVALIDARG;
    }
    ZEQ_SEND_LAYER_LINE(ZEQ_TRACE_INFO, where << ", pValue = " << pValue << ", uSize = " << uSize);
    (void)VideoLayer::SetOption(ZeqTrackOption_Cid, pValue, uSize);
    // Runs after the video layer has been given the text, so CallId() is read with that change
    // already made. No channel is no error, and neither the video layer's result nor the channel's
    // reaches the caller.
    if (const CZeqObjectRef<kodo::IVyrVideoSourceChannel> channel = SourceChannelRef())
        (void)channel->SetCid(this->CallId());
    return ZEQ_S_OK;
}

// The layer's only instance.
template ZEQRESULT CZeqLocalVideoTrackBase<IZeqLocalScreenShareTrack>::SetOption(ZeqTrackOption, void*, uint32_t);
// SendParam, and ChannelMissing below, are also called by the setters in
// ZeqLocalVideoTrackBaseOptions.cpp, which see only the declarations and link to these
// instantiations.
template ZEQRESULT CZeqLocalVideoTrackBase<IZeqLocalScreenShareTrack>::SendParam(const char*, const char*, int32_t,
                                                                                 int64_t, void*, uint32_t, bool);
template ZEQRESULT CZeqLocalVideoTrackBase<IZeqLocalScreenShareTrack>::ChannelMissing(const char*);

} // namespace zeq
