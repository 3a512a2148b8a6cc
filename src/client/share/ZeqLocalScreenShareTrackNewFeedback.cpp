// The encoder's feedback to the share track: the encoded size, frame rate
// and layers (the video pipeline captures at most the largest layer), the
// camera capability the channel prefers, channel errors, the RGB encoding
// switch and the rate reports; and the configured maximum capture frame
// rate. They run on the engine's notification thread and the configuration
// store's; the capture-limit routine they end in takes no lock.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "ZeqDkScreenCaptureTrace.h"
#include "ZeqLocalScreenShareTrackNew.h"
#include "ZeqTrace.h"
#include "kodo/IVyrVideoProcessing.h"

namespace zeq {

namespace {

constexpr uint32_t kErrorCaptureSizeTooSmall = 0x46034109u;

// A camera's 64-bit side as the 32-bit height option takes it.
int32_t SideOf(int64_t side)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(side, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

void CZeqLocalScreenShareTrackNew::OnScreenMaxCaptureFpsConfig(const zeqStore::ZeqConfigEvent& event)
{
    const uint32_t fps = event.value.ToUint32();
    ZEQ_SHARE_MILESTONE(ZEQ_TRACE_INFO, "CZeqLocalScreenShareTrackNew::OnScreenMaxCaptureFpsConfig, value = " << fps);
    _UpdateEncodeControlSourceInfo(m_nSourceWidth.load(), m_nSourceHeight.load(), static_cast<int32_t>(fps));
}

int32_t CZeqLocalScreenShareTrackNew::OnSourceParameterChanged(unsigned long channel, unsigned long kind,
                                                               unsigned long value)
{
    switch (kind) {
    case kodo::VYR_SOURCE_CHANNEL_ENCODED_PIC_SIZE:
        (void)SendLayer::OnSourceParameterChanged(channel, kind, value);
        ZEQ_SHARE_LINE(
            ZEQ_TRACE_INFO,
            "CZeqLocalScreenShareTrackNew::OnSourceParameterChanged VYR_SOURCE_CHANNEL_ENCODED_PIC_SIZE value="
                << value);
        return ZEQ_S_OK;
    case kodo::VYR_SOURCE_CHANNEL_ENCODED_FPS:
        (void)SendLayer::OnSourceParameterChanged(channel, kind, value);
        ZEQ_SHARE_LINE(ZEQ_TRACE_DETAIL,
                       "CZeqLocalScreenShareTrackNew::OnSourceParameterChanged VYR_SOURCE_CHANNEL_ENCODED_FPS fps="
                           << static_cast<uint32_t>(value));
        return ZEQ_S_OK;
    case kodo::VYR_SOURCE_CHANNEL_ENCODED_PARAMETER: {
        const int32_t ret = SendLayer::OnSourceParameterChanged(channel, kind, value);
        const _tagVideoEncodeConfiguration layer = EncodeConfiguration();
        OnEncodeDimensionsChanged(static_cast<int32_t>(std::min<uint32_t>(layer.iMaxWidth, INT32_MAX)),
                                  static_cast<int32_t>(std::min<uint32_t>(layer.iMaxHeight, INT32_MAX)));
        return ret;
    }
    default:
        return ZEQ_S_OK;
    }
}

void CZeqLocalScreenShareTrackNew::OnEncodeDimensionsChanged(int32_t width, int32_t height)
{
    if (!m_bShareOverVideoPipeline.load() || width == 0 || height == 0)
        return;
    if (width == m_nEncodeMaxW.load() && height == m_nEncodeMaxH.load())
        return;
    m_nEncodeMaxW.exchange(width);
    m_nEncodeMaxH.exchange(height);
    ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "CZeqLocalScreenShareTrackNew::OnEncodeDimensionsChanged m_nEncodeMaxW="
                                       << width << ",m_nEncodeMaxH=" << height);
    _UpdateMaxFrameSizeFpsToCapture(true, true);
}

int32_t CZeqLocalScreenShareTrackNew::OnCaptureParameterChanged(kodo::VyrCameraCapability capability)
{
    ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "CZeqLocalScreenShareTrackNew::OnCaptureParameterChanged, eVideoType="
                                       << capability.eVideoType << ",iWidth=" << capability.iWidth << ",iHeight="
                                       << capability.iHeight << ",fMinFrameRate=" << capability.fMinFrameRate
                                       << ",fMaxFrameRate=" << capability.fMaxFrameRate);
    if (capability.iHeight == 0)
        return ZEQ_S_OK;
    int32_t height = SideOf(capability.iHeight);
    const ZEQRESULT ret = SetOption(ZeqTrackOption_MaxScreenCaptureDownSampleMaxHeight, &height, sizeof height);
    if (ret != ZEQ_S_OK)
        ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "CZeqLocalScreenShareTrackNew::OnCaptureParameterChanged, SetOption("
                                       "ZeqTrackOption_MaxScreenCaptureDownSampleMaxHeight) fail, ret="
                                           << ret);
    return ZEQ_S_OK;
}

int32_t CZeqLocalScreenShareTrackNew::OnVideoSourceChannelError(uint32_t error, uint32_t detail)
{
    if (error != kErrorCaptureSizeTooSmall)
        return ZEQ_S_OK;
    ZEQ_SHARE_LINE(ZEQ_TRACE_WARNING, "CZeqLocalScreenShareTrackNew::OnVideoSourceChannelError Screen share capture "
                                      "size too small, error code: "
                                          << detail);
    // The application hears it as the capture's error, without a notifier.
    (void)OnError(nullptr, static_cast<ZEQRESULT>(kErrorCaptureSizeTooSmall));
    return ZEQ_S_OK;
}

// The processing object comes and goes with the capture on the
// application's thread: it is used on a reference of its own.
int32_t CZeqLocalScreenShareTrackNew::OnNotifyAV1RGBEncoding(bool bRGBEncoding)
{
    if (const ProcessorRef processor = Processor()) {
        bool flag = bRGBEncoding;
        (void)processor->SetOption(kodo::kVyrProcessingOptionAV1RGB, &flag, 1);
    }
    return ZEQ_S_OK;
}

int32_t CZeqLocalScreenShareTrackNew::OnNotifyVideoEncoderBitrateInfo(unsigned long, unsigned long) { return ZEQ_S_OK; }

int32_t CZeqLocalScreenShareTrackNew::OnNotifyIDRInfo(unsigned long, unsigned long, int) { return ZEQ_S_OK; }

} // namespace zeq
