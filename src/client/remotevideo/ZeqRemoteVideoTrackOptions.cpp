// The option entry of the remote video track: most options go on to the
// listen channel as a listen-channel option or a video-engine parameter;
// three flags are recorded for the queries, one for a line and one number
// for Start, each only once the channel took it. Every call into the listen channel holds a reference on it, so
// an option is safe beside SetCodec or UnInit on another thread.
#include <cstring>
#include <memory>

#include "ZeqRemoteVideoTrack.h"
#include "ZeqTrace.h"
#include "zeq/IZeqKodoHookInterface.h"
#include "zeq/ZeqRemoteVideoOptionValues.h"
#include "ZeqKodoHook.h"

namespace zeq {

namespace {

constexpr char kSet[] = "CZeqRemoteVideoTrack::SetOption(ZeqTrackOption_";
constexpr uint32_t kFlagSize = 1;
constexpr uint32_t kNumberSize = 4;
constexpr uint32_t kMaxCidSize = 127;

using Names = RemoteVideoOptionNames;

constexpr Names Same(const char* name) { return Names{name, name, name, name}; }

uint8_t FlagOf(const void* pValue) { return *static_cast<const uint8_t*>(pValue); }
uint32_t NumberOf(const void* pValue)
{
    uint32_t number = 0;
    std::memcpy(&number, pValue, sizeof number);
    return number;
}

struct ListenParamOption {
    ZeqTrackOption option;
    const char* name;
    Names names;
    const char* refusal;
};

// The flag options that become a video-engine parameter.
const ListenParamOption kParamOptions[] = {
    {ZeqTrackOption_EnableDecoderMosaic, "EnableDecoderMosaic", Same("EnableDecoderMosaic"),
     ", m_pVideoListenChannel->SetParams(VYR_ENABLE_DECODER_MOSAIC, ulValue, NULL, 0) return "},
    {ZeqTrackOption_EnableReceiverSideSuperResolution, "EnableReceiverSideSuperResolution",
     Same("EnableReceiverSideSuperResolution"),
     ", m_pVideoListenChannel->SetParams(VYR_ENABLE_RECEIVER_SIDE_SUPER_RESOLUTION, ulValue, NULL, 0) return "},
    {ZeqTrackOption_EnableFlickerDetection, "EnableFlickerDetection", Same("EnableFlickerDetection"),
     ", m_pVideoListenChannel->SetParams(VYR_ENABLE_FLICKER_DETECTION, ulValue, NULL, 0) return "},
    {ZeqTrackOption_EnableSuperres1pt5, "EnableSuperres1pt5",
     Names{"ZeqTrackOption_EnableSuperres1pt5", "ZeqTrackOption_EnableSuperres1pt5",
           "ZeqTrackOption_EnableSuperres1pt5", "EnableSuperres1pt5"},
     ", m_pVideoListenChannel->SetParams(VYR_ENABLE_SUPERRES_1PT5, ulValue, NULL, 0) return "},
};

const ListenParamOption* ParamOptionOf(ZeqTrackOption option)
{
    for (const ListenParamOption& o : kParamOptions)
        if (o.option == option)
            return &o;
    return nullptr;
}

} // namespace

bool CZeqRemoteVideoTrack::CheckOptionValue(const OptionNames& names, const void* pValue, uint32_t uSize,
                                            uint32_t required)
{
    if (uSize != required) {
        ZEQ_TRACE_ERROR_LINE(kSet << names.size << ")"
                                  << ", Invalid argument, uSize = " << required << self(this));
        return false;
    }
    if (!pValue) {
        ZEQ_TRACE_ERROR_LINE(kSet << names.pointer << ")"
                                  << ", Invalid argument, pValue = NULL" << self(this));
        return false;
    }
    return true;
}

template <class Call>
ZEQRESULT CZeqRemoteVideoTrack::CallListenChannel(const OptionNames& names, const char* refusalText, Call&& call)
{
    int32_t ret = 0;
    if (!WithChannel([&ret, &call](kodo::IVyrVideoListenChannel* c) { ret = call(c); })) {
        ZEQ_TRACE_ERROR_LINE(kSet << names.channel << ")"
                                  << ", Invalid pointer, m_pVideoListenChannel = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    if (ret != 0 && refusalText) {
        ZEQ_TRACE_ERROR_LINE(kSet << names.refusal << ")" << refusalText << ret << self(this));
        return ret;
    }
    return ZEQ_S_OK;
}

ZEQRESULT CZeqRemoteVideoTrack::SetOption(ZeqTrackOption eOption, void* pValue, uint32_t uSize)
{
    if (ParamOptionOf(eOption) || eOption == ZeqTrackOption_Block_Thresdhold)
        return SetListenParam(eOption, 0, pValue, uSize);
    switch (eOption) {
    case ZeqTrackOption_EnableFaceDetect: {
        const Names names = Same("EnableFaceDetect");
        if (!CheckOptionValue(names, pValue, uSize, sizeof(ZeqFaceEffectPara)))
            return ZEQ_E_INVALIDARG;
        auto* para = static_cast<ZeqFaceEffectPara*>(pValue);
        const ZEQRESULT result =
            CallListenChannel(names,
                              ", m_pVideoListenChannel->SetOption(ListenChannelOption_EnableFaceDetect, "
                              "&((ZeqFaceEffectPara*)pValue)->enable) return ",
                              [para](kodo::IVyrVideoListenChannel* c) {
                                  return c->SetOption(kodo::ListenChannelOption_EnableFaceDetect, &para->enable);
                              });
        if (result == ZEQ_S_OK)
            ZEQ_TRACE_INFO_LINE(kSet << "EnableFaceDetect) enable face detect = " << FlagOf(&para->enable)
                                     << self(this));
        return result;
    }
    case ZeqTrackOption_CircularRender:
    case ZeqTrackOption_BlurringRender:
    case ZeqTrackOption_EllipseRender:
    case ZeqTrackOption_RoundRectRender:
        return SetRenderShape(eOption, pValue, uSize);
    case ZeqTrackOption_ConcealmentMetricStatus: {
        const Names names = Same("ConcealmentMetricStatus");
        if (!CheckOptionValue(names, pValue, uSize, kNumberSize))
            return ZEQ_E_INVALIDARG;
        return CallListenChannel(
            names, ", m_pVideoListenChannel->SetOption(ListenChannelOption_ConcealmentMetricStatus, pValue) return ",
            [pValue](kodo::IVyrVideoListenChannel* c) {
                return c->SetOption(kodo::ListenChannelOption_ConcealmentMetricStatus, pValue);
            });
    }
    case ZeqTrackOption_DecodeBufferSize: {
        const Names names = Same("DecodeBufferSize");
        if (!CheckOptionValue(names, pValue, uSize, kNumberSize))
            return ZEQ_E_INVALIDARG;
        const ZEQRESULT result = CallListenChannel(
            names, ", m_pVideoListenChannel->SetOption(ListenChannelOption_RecvBufferSize, pValue) return ",
            [pValue](kodo::IVyrVideoListenChannel* c) {
                return c->SetOption(kodo::ListenChannelOption_RecvBufferSize, pValue);
            });
        if (result == ZEQ_S_OK)
            ZEQ_TRACE_INFO_LINE(kSet << "DecodeBufferSize) decode buffer size = " << NumberOf(pValue) << self(this));
        return result;
    }
    case ZeqTrackOption_MinDecodeBufferTime: {
        const Names names = Same("MinDecodeBufferTime");
        if (!CheckOptionValue(names, pValue, uSize, kNumberSize))
            return ZEQ_E_INVALIDARG;
        uint64_t uMinDecodeBufferTime = NumberOf(pValue);
        return CallListenChannel(
            names,
            ", m_pVideoListenChannel->SetOption(ListenChannelOption_MinRecvBufferTime, &uMinDecodeBufferTime) "
            "return ",
            [&uMinDecodeBufferTime](kodo::IVyrVideoListenChannel* c) {
                return c->SetOption(kodo::ListenChannelOption_MinRecvBufferTime, &uMinDecodeBufferTime);
            });
    }
    case ZeqTrackOption_EnableSmoothPlay: {
        const Names names = Same("EnableSmoothPlay");
        if (!CheckOptionValue(names, pValue, uSize, kFlagSize))
            return ZEQ_E_INVALIDARG;
        const uint8_t flag = FlagOf(pValue);
        // The channel's refusal is passed on: a smoothing it does not do is
        // not reported as done.
        const ZEQRESULT result =
            CallListenChannel(names, ", m_pVideoListenChannel->EnableSmoothPlay(pValue) return ",
                              [flag](kodo::IVyrVideoListenChannel* c) { return c->EnableSmoothPlay(flag != 0); });
        if (result != ZEQ_S_OK)
            return result;
        ZEQ_TRACE_INFO_LINE(kSet << "EnableSmoothPlay) pValue=" << flag << ", uSize=" << kFlagSize << self(this));
        return ZEQ_S_OK;
    }
    case ZeqTrackOption_ForceRequestIDR: {
        const Names names = Same("ForceRequestIDR");
        if (!CheckOptionValue(names, pValue, uSize, kFlagSize))
            return ZEQ_E_INVALIDARG;
        const ZEQRESULT result = CallListenChannel(
            names, ", m_pVideoListenChannel->SetOption(ListenChannelOption_RequestIDR, pValue) return ",
            [pValue](kodo::IVyrVideoListenChannel* c) {
                return c->SetOption(kodo::ListenChannelOption_RequestIDR, pValue);
            });
        if (result == ZEQ_S_OK)
            ZEQ_TRACE_INFO_LINE(kSet << "ForceRequestIDR) forceRequest = " << FlagOf(pValue) << self(this));
        return result;
    }
    case ZeqTrackOption_EnableExternalDecoder: {
        const Names names = Same("EnableExternalDecoder");
        if (!CheckOptionValue(names, pValue, uSize, kFlagSize))
            return ZEQ_E_INVALIDARG;
        const ZEQRESULT result = CallListenChannel(
            names, ", m_pVideoListenChannel->SetOption(ListenChannelOption_ExternalDecoder, pValue) return ",
            [pValue](kodo::IVyrVideoListenChannel* c) {
                return c->SetOption(kodo::ListenChannelOption_ExternalDecoder, pValue);
            });
        // Recorded only once the channel took it: a refused switch never
        // reads back as set.
        if (result == ZEQ_S_OK) {
            m_bEnableExternalDecoder = FlagOf(pValue);
            ZEQ_TRACE_INFO_LINE(kSet << "EnableExternalDecoder), enable = " << m_bEnableExternalDecoder << self(this));
        }
        return result;
    }
    case ZeqTrackOption_HardwareVideoDecoderSupports:
        return SetHardwareDecoderSupport(pValue, uSize);
    case ZeqTrackOption_ExternalRenderBufferTime:
        return SetExternalRenderBufferTime(pValue, uSize);
    case ZeqTrackOption_Cid:
        return SetCid(pValue, uSize);
    default:
        return VideoLayer::SetOption(eOption, pValue, uSize);
    }
}

ZEQRESULT CZeqRemoteVideoTrack::SetRenderShape(ZeqTrackOption eOption, void* pValue, uint32_t uSize)
{
    struct Shape {
        ZeqTrackOption option;
        const char* name;
        const char* what;
        uint32_t size;
    };
    static const Shape kShapes[] = {
        {ZeqTrackOption_CircularRender, "CircularRender", ") enable circular render = ", kFlagSize},
        {ZeqTrackOption_BlurringRender, "BlurringRender", ") enable blurring render = ", kFlagSize},
        {ZeqTrackOption_EllipseRender, "EllipseRender", ") enable ellipse render = ", kFlagSize},
        {ZeqTrackOption_RoundRectRender, "RoundRectRender",
         ") enable round rect render = ", sizeof(ZeqRoundRectRenderValue)},
    };
    const Shape* shape = kShapes;
    while (shape->option != eOption)
        ++shape;
    if (!CheckOptionValue(Same(shape->name), pValue, uSize, shape->size))
        return ZEQ_E_INVALIDARG;
    // A remote track's pictures reach the renderers as they were decoded:
    // a shape asked for is refused rather than reported as drawn.
    if (FlagOf(pValue) != 0) {
        ZEQ_TRACE_WARNING_LINE(kSet << shape->name << "), unsupported: the pictures of a remote track are not shaped"
                                    << self(this));
        return ZEQ_E_NOTIMPL;
    }
    if (eOption == ZeqTrackOption_RoundRectRender) {
        ZeqRoundRectRenderValue value;
        std::memcpy(&value, pValue, sizeof value);
        ZEQ_TRACE_INFO_LINE(kSet << shape->name << shape->what << FlagOf(pValue) << ", radius = " << value.fRadius
                                 << self(this));
    } else {
        ZEQ_TRACE_INFO_LINE(kSet << shape->name << shape->what << FlagOf(pValue) << self(this));
    }
    return ZEQ_S_OK;
}

// The flag options of the parameter table, and the block threshold.
ZEQRESULT CZeqRemoteVideoTrack::SetListenParam(ZeqTrackOption eOption, int32_t, void* pValue, uint32_t uSize)
{
    if (eOption == ZeqTrackOption_Block_Thresdhold) {
        const Names names{"Block_Thresdhold", "BLOCK_THRESDHOLD", "Block_Thresdhold", "Block_Thresdhold"};
        if (!CheckOptionValue(names, pValue, uSize, kNumberSize))
            return ZEQ_E_INVALIDARG;
        uint64_t uBolckThresdhold = NumberOf(pValue);
        ZEQ_TRACE_INFO_LINE(kSet << "Block_Thresdhold), uBolckThresdhold = " << uBolckThresdhold << self(this));
        return CallListenChannel(
            names, ", m_pVideoListenChannel->SetParams(VYR_BLOCK_THRESDHOLD, uBolckThresdhold, NULL, 0) return ",
            [&uBolckThresdhold](kodo::IVyrVideoListenChannel* c) {
                return c->SetParams(kodo::VYR_BLOCK_THRESDHOLD, uBolckThresdhold, nullptr, 0);
            });
    }
    const ListenParamOption& o = *ParamOptionOf(eOption);
    if (!CheckOptionValue(o.names, pValue, uSize, kFlagSize))
        return ZEQ_E_INVALIDARG;
    const uint8_t flag = FlagOf(pValue);
    uint64_t ulValue = flag;
    int32_t param = kodo::VYR_ENABLE_SUPERRES_1PT5;
    if (eOption == ZeqTrackOption_EnableDecoderMosaic)
        param = kodo::VYR_ENABLE_DECODER_MOSAIC;
    else if (eOption == ZeqTrackOption_EnableReceiverSideSuperResolution)
        param = kodo::VYR_ENABLE_RECEIVER_SIDE_SUPER_RESOLUTION;
    else if (eOption == ZeqTrackOption_EnableFlickerDetection)
        param = kodo::VYR_ENABLE_FLICKER_DETECTION;
    const ZEQRESULT result = CallListenChannel(o.names, o.refusal, [param, &ulValue](kodo::IVyrVideoListenChannel* c) {
        return c->SetParams(param, ulValue, nullptr, 0);
    });
    if (result != ZEQ_S_OK)
        return result;
    if (eOption == ZeqTrackOption_EnableDecoderMosaic)
        m_bEnableDecoderMosaic = flag;
    else if (eOption == ZeqTrackOption_EnableReceiverSideSuperResolution)
        m_bEnableReceiverSideSuperResolution = flag;
    else if (eOption == ZeqTrackOption_EnableFlickerDetection)
        m_bEnableFlickerDetection = flag;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqRemoteVideoTrack::SetHardwareDecoderSupport(void* pValue, uint32_t uSize)
{
    if (!CheckOptionValue(Same("HardwareVideoDecoderSupports"), pValue, uSize, kNumberSize))
        return ZEQ_E_INVALIDARG;
    if (std::shared_ptr<IZeqKodoHookInterface> hook = getKodoHook())
        m_iHardwareDecoderSupport = hook->KodoVyrCheckHardwareAcceleratorDecoderSupport(NumberOf(pValue)) ? 1 : 0;
    ZEQ_TRACE_INFO_LINE(kSet << "HardwareVideoDecoderSupports)=" << static_cast<uint32_t>(m_iHardwareDecoderSupport)
                             << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqRemoteVideoTrack::SetExternalRenderBufferTime(void* pValue, uint32_t uSize)
{
    const Names names = Same("ExternalRenderBufferTime");
    if (!CheckOptionValue(names, pValue, uSize, sizeof(ZeqExternalRenderBufferTime)))
        return ZEQ_E_INVALIDARG;
    const ZEQRESULT present = CallListenChannel(names, nullptr, [](kodo::IVyrVideoListenChannel*) { return 0; });
    if (present != ZEQ_S_OK)
        return present;
    ZeqExternalRenderBufferTime value;
    std::memcpy(&value, pValue, sizeof value);
    if (m_bImproveAVSync.load())
        (void)SetRenderJitterTime(value.uVideoNtpTimeStamp, value.uRenderJitterTime);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqRemoteVideoTrack::SetCid(void* pValue, uint32_t uSize)
{
    if (!pValue || uSize < 1 || uSize > kMaxCidSize) {
        ZEQ_TRACE_ERROR_LINE(kSet << "Cid), Invalid argument, pValue = " << static_cast<const void*>(pValue)
                                  << ", uSize = " << uSize << self(this));
        return ZEQ_E_INVALIDARG;
    }
    const ZEQRESULT framework = VideoLayer::SetOption(ZeqTrackOption_Cid, pValue, uSize);
    if (framework != ZEQ_S_OK) {
        ZEQ_TRACE_ERROR_LINE(kSet << "Cid), CZeqVideoTrack<IZeqRemoteVideoTrack>::SetOption(eOption, pValue, uSize) "
                                     "return "
                                  << framework << self(this));
        return framework;
    }
    const uint32_t callId = m_uCallId;
    return CallListenChannel(Same("Cid"), nullptr, [callId](kodo::IVyrVideoListenChannel* c) {
        c->m_uCallId = callId;
        return 0;
    });
}

} // namespace zeq
