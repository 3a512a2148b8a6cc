// The share track's options of encoding and content detection: encode size
// and frame rate, encoder capability and stream subscription, hardware
// encoding, AV1, orientation, payload size, the performance-control inputs,
// content-type detection, temporal layers and AV1 speed. Almost all of them
// end as parameters of the source channel.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>

#include "ZeqDkScreenCaptureTrace.h"
#include "ZeqLocalScreenShareTrackNew.h"
#include "ZeqOptionFlag.h"
#include "ZeqShareTrackValues.h"
#include "ZeqTrace.h"
#include "ZeqVideoCapabilityCopy.h"
#include "corekit/device_model.h"
#include "kodo/VyrShareSourceParams.h"
#include "zeq/ZeqShareTrackRecords.h"

namespace zeq {

namespace {

constexpr kodo::VyrCapEngineOption kCapEngineOptionEnableCVO = static_cast<kodo::VyrCapEngineOption>(2);
constexpr int32_t kShareTypeWindow = 4;
constexpr uint32_t kMaxSubscribedShareStreams = 4;
// Machines whose hardware encoder does not serve a shared window.
constexpr const char* kHardwareEncoderBlackList = "ThinkPad X1 Carbon";

using share_values::OptionPrefix;
using share_values::TruncatedFps;
using share_values::ValueOf;

[[nodiscard]] std::string Prefix(const char* name) { return OptionPrefix(name); }

[[nodiscard]] bool FlagOf(const void* pValue) { return *static_cast<const uint8_t*>(pValue) != 0; }

} // namespace

ZEQRESULT CZeqLocalScreenShareTrackNew::SetOption(ZeqTrackOption option, void* pValue, uint32_t uSize)
{
    switch (option) {
    case ZeqTrackOption_VideoEncodeConfiguraion:
        return SetEncodeConfiguration(pValue, uSize);
    case ZeqTrackOption_VideoEncodeMaxCapability:
        return SetEncodeMaxCapabilityOption(pValue, uSize);
    case ZeqTrackOption_VideoMultiStreamSubscribe:
        return SetMultiStreamSubscribe(pValue, uSize);
    case ZeqTrackOption_EnableHardwareVideoCapencoder:
        return SetHardwareEncoderOption(pValue, uSize);
    case ZeqTrackOption_EnableAV1:
    case ZeqTrackOption_DisableAV1Encode:
    case ZeqTrackOption_DisableAV1EncodeInNormalShare:
    case ZeqTrackOption_EnableAV1RGBEncoding:
        return SetAV1Switch(option, pValue, uSize);
    case ZeqTrackOption_LandscapeForce:
        return SetLandscapeForceOption(pValue, uSize);
    case ZeqTrackOption_EnableCVO:
        return SetCVOOption(pValue, uSize);
    case ZeqTrackOption_MaxPayloadSize:
        return SetMaxPayloadSize(pValue, uSize);
    case ZeqTrackOption_MaxScreenCaptureDownSampleMinHeight:
    case ZeqTrackOption_MaxScreenCaptureDownSampleMaxHeight:
        return SetDownSampleHeight(option, pValue, uSize);
    case ZeqTrackOption_ConfigShareSpcFpsInfo:
        return SetShareSpcFpsInfo(pValue, uSize);
    case ZeqTrackOption_SetNewShareDpcStatus:
        return SetNewShareDpcStatus(pValue, uSize);
    case ZeqTrackOption_EnableAutoContentTypeDetect:
    case ZeqTrackOption_UsingAIContentDetect:
    case ZeqTrackOption_UsingAIOCR:
        return SetContentDetection(option, pValue, uSize);
    case ZeqTrackOption_TemporalLayerNum:
        return SetTemporalLayerNum(pValue, uSize);
    case ZeqTrackOption_AV1_ENCODER_SPEED:
        return SetAV1EncoderSpeed(pValue, uSize);
    case ZeqTrackOption_EnableHighFidelityHfpsShare:
        return SetHighFidelityHfps(pValue, uSize);
    default: {
        ZEQRESULT result = ZEQ_S_OK;
        if (SetCaptureOption(option, pValue, uSize, result))
            return result;
        return SendLayer::SetOption(option, pValue, uSize);
    }
    }
}

// ---- the common steps ----

bool CZeqLocalScreenShareTrackNew::ShareOptionValid(const char* name, const void* pValue, uint32_t uSize,
                                                    uint32_t uRequired)
{
    return share_values::SizeAndPointerValid(Prefix(name), pValue, uSize, uRequired, this);
}

ZEQRESULT CZeqLocalScreenShareTrackNew::MissingChannel(const char* name)
{
    ZEQ_TRACE_ERROR_LINE(Prefix(name) << ", Invalid pointer, m_pVideoSourceChannel = NULL" << self(this));
    return ZEQ_E_POINTER;
}

// A flag as the value of a parameter: the channel's result is the option's.
ZEQRESULT CZeqLocalScreenShareTrackNew::SetFlagParam(kodo::IVyrVideoSourceChannel& channel, const char* name,
                                                     int32_t param, bool flag, const char* failureText)
{
    int64_t value = flag ? 1 : 0;
    const int32_t ret = channel.SetParams(param, value, nullptr, 0);
    if (ret != 0)
        ZEQ_TRACE_ERROR_LINE(Prefix(name) << failureText << ret << self(this));
    return ret;
}

// ---- encoding ----

ZEQRESULT CZeqLocalScreenShareTrackNew::SetEncodeConfiguration(void* pValue, uint32_t uSize)
{
    constexpr const char* kName = "ZeqTrackOption_VideoEncodeConfiguraion";
    if (!ShareOptionValid(kName, pValue, uSize, sizeof(_tagVideoEncodeConfiguration)))
        return ZEQ_E_INVALIDARG;
    const auto config = ValueOf<_tagVideoEncodeConfiguration>(pValue);
    ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, Prefix(kName)
                                       << ", video encode configuration changed to: maxWidth=" << config.iMaxWidth
                                       << ",maxHeight=" << config.iMaxHeight << ",maxFPS=" << config.iMaxFrameRate
                                       << ",spacialLayer=" << config.iMaxSpacialLayer);
    const SourceChannelRef channel = SourceChannel();
    if (!channel)
        return MissingChannel(kName);
    const int32_t maxHeight = static_cast<int32_t>(config.iMaxHeight);
    if (m_nSourceDownSampleMaxHeight.load() != maxHeight) {
        m_nSourceDownSampleMaxHeight.store(maxHeight);
        int64_t value = 0;
        int32_t data = maxHeight;
        (void)channel->SetParams(kodo::VYR_DOWNSAMPLE_MAX_HEIGHT, value, &data, sizeof data);
    }
    _UpdateEncodeControlSourceInfo(m_nSourceWidth.load(), m_nSourceHeight.load(), TruncatedFps(config.iMaxFrameRate));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalScreenShareTrackNew::SetEncodeMaxCapabilityOption(void* pValue, uint32_t uSize)
{
    if (!ShareOptionValid("ZeqTrackOption_VideoEncodeMaxCapability", pValue, uSize, sizeof(_tagVideoEncoderCapability)))
        return ZEQ_E_INVALIDARG;
    const ZEQRESULT ret = SendLayer::SetOption(ZeqTrackOption_VideoEncodeMaxCapability, pValue, uSize);
    if (ret == ZEQ_S_OK)
        _UpdateMaxFrameSizeFpsToCapture(true, true);
    return ret;
}

ZEQRESULT CZeqLocalScreenShareTrackNew::SetMultiStreamSubscribe(void* pValue, uint32_t uSize)
{
    constexpr const char* kName = "ZeqTrackOption_VideoMultiStreamSubscribe";
    if (!ShareOptionValid(kName, pValue, uSize, sizeof(_tagVideoSubscribeMultiStream)))
        return ZEQ_E_INVALIDARG;
    if (!SourceChannel())
        return MissingChannel(kName);
    auto* streams = static_cast<_tagVideoSubscribeMultiStream*>(pValue);
    const uint32_t count = streams->uNumbStreams;
    if (count < 1 || count > kMaxSubscribedShareStreams) {
        ZEQ_TRACE_ERROR_LINE(Prefix(kName) << " Invalid arguments, pVideoSubscribeMulStr->uNumbStreams = " << count
                                           << "," << KindTag() << SourceTag() << self(this));
        return ZEQ_E_INVALIDARG;
    }
    // The saved copy holds every stream of a simulcast, the first otherwise.
    std::memset(&m_stVideoSubscribeMultiStream, 0, sizeof m_stVideoSubscribeMultiStream);
    m_stVideoSubscribeMultiStream.uNumbStreams = m_bEnalbeSimulcastAVC ? count : 1;
    std::memcpy(m_stVideoSubscribeMultiStream.stStreams, streams->stStreams,
                sizeof(_tagVideoEncoderCapability) * m_stVideoSubscribeMultiStream.uNumbStreams);
    const ZEQRESULT ret = _UpdateVideoSubscribeStream(streams);
    _UpdateMaxFrameSizeFpsToCapture(true, true);
    return ret;
}

ZEQRESULT CZeqLocalScreenShareTrackNew::_UpdateVideoSubscribeStream(_tagVideoSubscribeMultiStream* pStreams)
{
    constexpr const char* kWhere = "CZeqLocalScreenShareTrackNew::_UpdateVideoSubscribeStream";
    const uint32_t count = pStreams->uNumbStreams;
    if (count < 1 || count > kMaxSubscribedShareStreams) {
        ZEQ_TRACE_ERROR_LINE(kWhere << " uNumStreams = " << count << self(this));
        return ZEQ_E_INVALIDARG;
    }
    const SourceChannelRef channel = SourceChannel();
    if (!channel) {
        ZEQ_TRACE_ERROR_LINE(kWhere << ", Invalid pointer, m_pVideoSourceChannel = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    _tagVideoSubscribeMultiStream sMulStr{};
    sMulStr.uNumbStreams = count;
    const uint32_t copied = m_bEnalbeSimulcastAVC ? count : 1;
    for (uint32_t i = 0; i < copied; ++i) {
        sMulStr.stStreams[i] = SubscribedStreamOf(pStreams->stStreams[i]);
        const _tagVideoEncoderCapability& to = sMulStr.stStreams[i];
        ZEQ_TRACE_INFO_LINE(
            kWhere << " Index = " << i << ", MaxBitRate = " << to.MaxBitRate << ", MaxFPS = " << to.MaxFPS
                   << ", MaxFS = " << to.MaxFS << ", MaxMBPS = " << to.MaxMBPS << ", MaxDPB = " << to.MaxDPB
                   << ", MaxNalUnitSize = " << to.MaxNalUnitSize << ", ProfileLevelID = " << to.ProfileLevelID
                   << ", bMAvatar = " << int{to.bMAvatar} << ", nNumVids = " << to.nNumVids << ", MaxWidth = "
                   << to.uMaxWidth << ", MaxHeight = " << to.uMaxHeight << ", MaxNumRef = " << int{to.uMaxNumRef}
                   << ", uTier = " << int{to.uTier} << ", uProfile = " << to.uProfile << ", uLevel = " << int{to.uLevel}
                   << ", maxHSize = " << to.maxHSize << ", maxVSize = " << to.maxVSize
                   << ", maxPicSize = " << to.maxPicSize << ", maxDecodeRate = " << to.maxDecodeRate << self(this));
    }
    int64_t value = 0;
    const int32_t ret = channel->SetParams(kodo::VYR_SUBSCRIBE_MULTI_STREAM, value, &sMulStr, sizeof sMulStr);
    if (ret != 0) {
        ZEQ_TRACE_ERROR_LINE(kWhere << "(VYR_SUBSCRIBE_MULTI_STREAM)"
                                    << ", m_pVideoSourceChannel->SetParams(VYR_SUBSCRIBE_MULTI_STREAM, uValue, "
                                       "&sMulStr, sizeof(sMulStr)) return "
                                    << ret << self(this));
        return ret;
    }
    // A stream the track did not send was not served, whatever the engine
    // wrote into its empty entry.
    for (uint32_t i = 0; i < count; ++i)
        pStreams->stStreams[i].uEngineFeedback = i < copied ? sMulStr.stStreams[i].uEngineFeedback : 0;
    return ZEQ_S_OK;
}

int32_t CZeqLocalScreenShareTrackNew::GetShareCaptureEngineType()
{
    const CZeqObjectRef<IZeqScreenCaptureEngine> engine = ScreenCapturer();
    if (!engine)
        return 0;
    int type = 0;
    return engine->GetShareCaptureEngineType(type) == ZEQ_S_OK ? type : 0;
}

// The byte is in-out: the track may clear the application's request before
// the layer reads it.
ZEQRESULT CZeqLocalScreenShareTrackNew::SetHardwareEncoderOption(void* pValue, uint32_t uSize)
{
    constexpr const char* kName = "ZeqTrackOption_EnableHardwareVideoCapencoder";
    if (pValue && uSize == 1) {
        auto* byte = static_cast<uint8_t*>(pValue);
        if (*byte != 0) {
            if (ScreenCapturer() && GetShareCaptureEngineType() == kShareTypeWindow &&
                zeq_get_devicemodel().find(kHardwareEncoderBlackList) != std::string::npos) {
                ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, Prefix(kName) << " disableHardWareEncoder : device model in black list");
                *byte = 0;
            }
            if (*byte != 0 && !m_bEnableAutoContentTypeDetect.load() &&
                m_eZeqContentType.load() == ZeqContentType_Text) {
                ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, Prefix(kName) << " disableHardWareEncoder : for text sharing");
                *byte = 0;
            }
        }
        ZEQ_SHARE_MILESTONE(ZEQ_TRACE_INFO, Prefix(kName) << ", hardware encode=" << int{*byte});
    }
    return SendLayer::SetOption(ZeqTrackOption_EnableHardwareVideoCapencoder, pValue, uSize);
}

ZEQRESULT CZeqLocalScreenShareTrackNew::SetAV1Switch(ZeqTrackOption option, void* pValue, uint32_t uSize)
{
    struct Switch {
        const char* name;
        const char* member;
        int32_t param;
        const char* failureText;
    };
    static const Switch kEnable = {
        "ZeqTrackOption_EnableAV1", "EnableAV1", kodo::VYR_VIDEO_ENABLE_AV1,
        ", m_pVideoSourceChannel->SetParams(VYR_VIDEO_ENABLE_AV1, ulValue, NULL, 0) return "};
    static const Switch kDisable = {
        "ZeqTrackOption_DisableAV1Encode", "m_bDisableAV1Encode", kodo::VYR_VIDEO_DISABLE_AV1_ENCODE,
        ", m_pVideoSourceChannel->SetParams(VYR_VIDEO_DISABLE_AV1_ENCODE, ulValue, NULL, 0) return "};
    static const Switch kDisableNormal = {
        "ZeqTrackOption_DisableAV1EncodeInNormalShare", "m_bDisableAV1EncodeInNormalShare",
        kodo::VYR_VIDEO_DISABLE_AV1_ENCODE_IN_NORMAL_SHARE,
        ", m_pVideoSourceChannel->SetParams(VYR_VIDEO_DISABLE_AV1_ENCODE_IN_NORMAL_SHARE, ulValue, NULL, 0) return "};
    static const Switch kRGB = {
        "ZeqTrackOption_EnableAV1RGBEncoding", "EnableAV1RGBEncoding", kodo::VYR_VIDEO_ENABLE_AV1_RGB_ENCODING,
        ", m_pVideoSourceChannel->SetParams(VYR_VIDEO_ENABLE_AV1_RGB_ENCODING, ulValue, NULL, 0) return "};
    const Switch& s = option == ZeqTrackOption_EnableAV1              ? kEnable
                      : option == ZeqTrackOption_DisableAV1Encode     ? kDisable
                      : option == ZeqTrackOption_EnableAV1RGBEncoding ? kRGB
                                                                      : kDisableNormal;
    if (!ShareOptionValid(s.name, pValue, uSize, 1))
        return ZEQ_E_INVALIDARG;
    const bool flag = FlagOf(pValue);
    switch (option) {
    case ZeqTrackOption_EnableAV1:
        m_bEnableAV1.exchange(flag);
        break;
    case ZeqTrackOption_DisableAV1Encode:
        m_bDisableAV1Encode = flag;
        break;
    case ZeqTrackOption_EnableAV1RGBEncoding:
        m_bEnableAV1RGBEncoding = flag;
        break;
    default:
        m_bDisableAV1EncodeInNormalShare = flag;
        break;
    }
    ZEQ_TRACE_INFO_LINE(Prefix(s.name) << ", " << s.member << " = " << static_cast<int>(flag) << self(this));
    const SourceChannelRef channel = SourceChannel();
    if (!channel)
        return ZEQ_S_OK;
    return SetFlagParam(*channel.Get(), s.name, s.param, flag, s.failureText);
}

ZEQRESULT CZeqLocalScreenShareTrackNew::SetLandscapeForceOption(void* pValue, uint32_t uSize)
{
    const ZEQRESULT ret = SendLayer::SetOption(ZeqTrackOption_LandscapeForce, pValue, uSize);
    if (const SourceChannelRef channel = SourceChannel()) {
        int64_t value = 0;
        uint8_t flag = m_bLandscapeForce ? 1 : 0;
        (void)channel->SetParams(kodo::VYR_LANDSCAPE_FORCE, value, &flag, sizeof flag);
    }
    return ret;
}

ZEQRESULT CZeqLocalScreenShareTrackNew::SetCVOOption(void* pValue, uint32_t uSize)
{
    const bool before = m_bEnableCVO;
    const ZEQRESULT ret = SendLayer::SetOption(ZeqTrackOption_EnableCVO, pValue, uSize);
    kodo::IVyrVideoCapEngine* const camera = m_pVideoCapEngine;
    if (ret != ZEQ_S_OK || !camera)
        return ret;
    bool cvo = m_bEnableCVO;
    const int32_t cameraRet = camera->SetOption(kCapEngineOptionEnableCVO, &cvo, sizeof cvo);
    if (cameraRet != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalScreenShareTrackNew::SetOption(ZeqTrackOption_EnableCVO"
                             << ", m_pVideoCapEngine->SetOption(VYR_CAPENGINE_OPTION_ENABLE_CVO, (void "
                                "*)&m_bEnableCVO, sizeof(m_bEnableCVO)) return "
                             << cameraRet << self(this));
        return KeptIfTaken(m_bEnableCVO, before, cameraRet);
    }
    return ret;
}

ZEQRESULT CZeqLocalScreenShareTrackNew::SetMaxPayloadSize(void* pValue, uint32_t uSize)
{
    constexpr const char* kName = "ZeqTrackOption_MaxPayloadSize";
    if (!ShareOptionValid(kName, pValue, uSize, 4))
        return ZEQ_E_INVALIDARG;
    const auto size = ValueOf<uint32_t>(pValue);
    ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, Prefix(kName) << " uMaxPayloadSize = " << size);
    const SourceChannelRef channel = SourceChannel();
    if (!channel)
        return MissingChannel(kName);
    int64_t value = size;
    const int32_t ret = channel->SetParams(kodo::VYR_MAX_PAYLOAD_SIZE, value, nullptr, 0);
    if (ret != 0)
        ZEQ_TRACE_ERROR_LINE(Prefix(kName) << ", m_pVideoSourceChannel->SetParams(VYR_MAX_PAYLOAD_SIZE, "
                                              "uMaxPayloadSize, NULL, 0) return "
                                           << ret << self(this));
    return ret;
}

// ---- the performance-control inputs ----

// The entries are copied for the call: the channel must not keep the
// application's pointer, nor the track's copy.
ZEQRESULT CZeqLocalScreenShareTrackNew::SetShareSpcFpsInfo(void* pValue, uint32_t uSize)
{
    constexpr const char* kName = "ZeqTrackOption_ConfigShareSpcFpsInfo";
    if (!ShareOptionValid(kName, pValue, uSize, sizeof(_tagShareSpcFpsInfo)))
        return ZEQ_E_INVALIDARG;
    const auto info = ValueOf<_tagShareSpcFpsInfo>(pValue);
    _tagShareSpcFpsInfo copy{info.count, nullptr};
    std::unique_ptr<uint8_t[]> entries;
    if (info.count != 0 && info.entries) {
        const uint64_t bytes = static_cast<uint64_t>(info.count) * kZeqShareSpcFpsEntrySize;
        entries.reset(new (std::nothrow) uint8_t[bytes]);
        if (!entries) {
            ZEQ_TRACE_ERROR_LINE(Prefix(kName) << ", out of memory, count = " << info.count << self(this));
            return ZEQ_E_OUTOFMEMORY;
        }
        std::memcpy(entries.get(), info.entries, bytes);
        copy.entries = entries.get();
    }
    const SourceChannelRef channel = SourceChannel();
    if (!channel) {
        ZEQ_TRACE_ERROR_LINE(
            "CZeqLocalScreenShareTrackNew::SetOption, ZeqTrackOption_ConfigShareSpcFpsInfo, m_pVideoSourceChannel is "
            "null,[ScreenShare]"
            << self(this));
        return ZEQ_E_NOTINIT;
    }
    // An engine that cannot take the table has that told to the caller.
    int64_t value = 0;
    const int32_t ret = channel->SetParams(kodo::VYR_SHARE_SPC_FPS_INFO, value, &copy, sizeof copy);
    if (ret != 0)
        ZEQ_TRACE_ERROR_LINE("CZeqLocalScreenShareTrackNew::SetOption, ZeqTrackOption_ConfigShareSpcFpsInfo, set "
                             "channel params failed,[ScreenShare]"
                             << self(this));
    return ret;
}

ZEQRESULT CZeqLocalScreenShareTrackNew::SetNewShareDpcStatus(void* pValue, uint32_t uSize)
{
    if (!ShareOptionValid("ZeqTrackOption_SetNewShareDpcStatus", pValue, uSize, 4))
        return ZEQ_E_INVALIDARG;
    const SourceChannelRef channel = SourceChannel();
    if (!channel) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalScreenShareTrackNew::SetOption, ZeqTrackOption_SetNewShareDpcStatus, "
                             "m_pVideoSourceChannel is null,[ScreenShare]"
                             << self(this));
        return ZEQ_E_NOTINIT;
    }
    int32_t status = ValueOf<int32_t>(pValue);
    int64_t value = 0;
    const int32_t ret = channel->SetParams(kodo::VYR_SHARE_DPC_STATUS, value, &status, sizeof status);
    if (ret != 0)
        ZEQ_TRACE_ERROR_LINE("CZeqLocalScreenShareTrackNew::SetOption, ZeqTrackOption_SetNewShareDpcStatus, set "
                             "channel params failed,[ScreenShare]"
                             << self(this));
    return ret;
}

// ---- content detection ----

ZEQRESULT CZeqLocalScreenShareTrackNew::SetContentDetection(ZeqTrackOption option, void* pValue, uint32_t uSize)
{
    struct Detection {
        const char* name;
        const char* member;
        int32_t param;
        const char* failureText;
    };
    static const Detection kAuto = {
        "ZeqTrackOption_EnableAutoContentTypeDetect", "m_bEnableAutoContentTypeDetect", kodo::VYR_VIDEO_CONTENT_DETECT,
        ", m_pVideoSourceChannel->SetParams(VYR_VIDEO_CONTENT_DETECT, lEnableAutoContentTypeDetect, NULL, 0) return "};
    static const Detection kAI = {
        "ZeqTrackOption_UsingAIContentDetect", "m_bUsingAIContentDetect", kodo::VYR_VIDEO_CONTENT_DETECT_BY_AI,
        ", m_pVideoSourceChannel->SetParams(VYR_VIDEO_CONTENT_DETECT_BY_AI, lUsingAIContentDetect, NULL, 0) return "};
    static const Detection kOCR = {
        "ZeqTrackOption_UsingAIOCR", "m_bUsingAIOCR", kodo::VYR_VIDEO_OCR_BY_AI,
        ", m_pVideoSourceChannel->SetParams(VYR_VIDEO_OCR_BY_AI, lUsingAIOCR, NULL, 0) return "};
    const Detection& d = option == ZeqTrackOption_EnableAutoContentTypeDetect ? kAuto
                         : option == ZeqTrackOption_UsingAIContentDetect      ? kAI
                                                                              : kOCR;
    if (!ShareOptionValid(d.name, pValue, uSize, 1))
        return ZEQ_E_INVALIDARG;
    const bool flag = FlagOf(pValue);
    const bool before = option == ZeqTrackOption_EnableAutoContentTypeDetect ? m_bEnableAutoContentTypeDetect.load()
                        : option == ZeqTrackOption_UsingAIContentDetect      ? m_bUsingAIContentDetect
                                                                             : m_bUsingAIOCR;
    if (option == ZeqTrackOption_EnableAutoContentTypeDetect)
        m_bEnableAutoContentTypeDetect.store(flag);
    else if (option == ZeqTrackOption_UsingAIContentDetect)
        m_bUsingAIContentDetect = flag;
    else
        m_bUsingAIOCR = flag;
    ZEQ_SHARE_MILESTONE(ZEQ_TRACE_INFO, Prefix(d.name) << ", " << d.member << "=" << static_cast<int>(flag));
    const SourceChannelRef channel = SourceChannel();
    if (!channel)
        return MissingChannel(d.name);
    if (option == ZeqTrackOption_EnableAutoContentTypeDetect)
        m_shareAutoDetectionState.store(3);
    const ZEQRESULT ret = SetFlagParam(*channel.Get(), d.name, d.param, flag, d.failureText);
    if (option == ZeqTrackOption_EnableAutoContentTypeDetect)
        return KeptIfTaken(m_bEnableAutoContentTypeDetect, before, ret);
    return KeptIfTaken(
        option == ZeqTrackOption_UsingAIContentDetect ? m_bUsingAIContentDetect : m_bUsingAIOCR, before, ret);
}

// ---- layers, speed and high frame rates ----

ZEQRESULT CZeqLocalScreenShareTrackNew::SetTemporalLayerNum(void* pValue, uint32_t uSize)
{
    constexpr const char* kName = "ZeqTrackOption_TemporalLayerNum";
    if (!ShareOptionValid(kName, pValue, uSize, 4))
        return ZEQ_E_INVALIDARG;
    const auto layers = ValueOf<uint32_t>(pValue);
    ZEQ_TRACE_INFO_LINE(Prefix(kName) << ", nValue = " << layers << self(this));
    const SourceChannelRef channel = SourceChannel();
    if (!channel || layers == 0 || static_cast<int32_t>(layers) == m_nTemporalLayerNum)
        return ZEQ_S_OK;
    // A count the encoder cannot code is refused to the caller and not kept.
    int64_t value = 0;
    int32_t data = static_cast<int32_t>(layers);
    if (const int32_t refused = channel->SetParams(kodo::VYR_TEMPORAL_LAYER_NUM, value, &data, sizeof data))
        return refused;
    m_nTemporalLayerNum = data;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalScreenShareTrackNew::SetAV1EncoderSpeed(void* pValue, uint32_t uSize)
{
    constexpr const char* kName = "ZeqTrackOption_AV1_ENCODER_SPEED";
    if (!ShareOptionValid(kName, pValue, uSize, 4))
        return ZEQ_E_INVALIDARG;
    int32_t speed = ValueOf<int32_t>(pValue);
    ZEQ_TRACE_INFO_LINE(Prefix(kName) << ", nValue = " << speed << self(this));
    const SourceChannelRef channel = SourceChannel();
    // Kept for later without a channel; a speed the channel refuses is
    // refused to the caller and not kept.
    if (channel && speed != m_nAV1EncoderSpeed) {
        int64_t value = 0;
        if (const int32_t refused = channel->SetParams(kodo::VYR_AV1_ENCODER_SPEED, value, &speed, sizeof speed))
            return refused;
    }
    m_nAV1EncoderSpeed = speed;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalScreenShareTrackNew::SetHighFidelityHfps(void* pValue, uint32_t uSize)
{
    constexpr const char* kName = "ZeqTrackOption_EnableHighFidelityHfpsShare";
    if (!ShareOptionValid(kName, pValue, uSize, 1))
        return ZEQ_E_INVALIDARG;
    const bool flag = FlagOf(pValue);
    ZEQ_SHARE_MILESTONE(ZEQ_TRACE_INFO, Prefix(kName) << ", m_bEnableHighFidelityHfpsShare=" << static_cast<int>(flag));
    const SourceChannelRef channel = SourceChannel();
    if (!channel)
        return ZEQ_S_OK;
    return SetFlagParam(*channel.Get(), kName, kodo::VYR_HIGH_FIDELITY_HFPS, flag,
                        ", m_pVideoSourceChannel->SetParams(VYR_HIGH_FIDELITY_HFPS, lEnableHighFidelityHfps, NULL, 0) "
                        "return ");
}

} // namespace zeq
