/*
 * Encodes one layer's pictures to H.264 with OpenH264 and leaves each frame's bytes in m_frame.
 * For each picture, Encode first has Open reuse or rebuild the encoder, then forces a key frame if
 * one is due, encodes, and gathers the NAL units. The outcome goes into LayerEvents, along with
 * the rates MeasureFrame works out about once a second from picture timestamps. There is no lock
 * here, so calls on one object must not overlap.
 */
#include "source_layer_encoder.h"

#include <wels/codec_api.h>

#include <chrono>
#include <cstring>

#include "openh264_setup.h"
#include "source_encoder.h"
#include "source_layers.h"

namespace kodo {

namespace {

constexpr int64_t kDefaultMaxPayload = 1200;
// OpenH264 refuses to open with a smaller slice limit, so slices stay at
// least this large whatever the payload size; larger NAL units leave as
// FU-A fragments.
constexpr int64_t kSmallestSlice = 420;

} // namespace

CLayerEncoder::~CLayerEncoder() { Close(); }

// Does nothing without an encoder, so Open, a failed start and the destructor can each call it.
void CLayerEncoder::Close()
{
    if (!m_encoder)
        return;
    (void)m_encoder->Uninitialize();
    WelsDestroySVCEncoder(m_encoder);
    m_encoder = nullptr;
}

// Keeps the running encoder only while every value compared here is unchanged. Any difference,
// even in bit rate alone, closes it and builds a new one, whose stream begins with an IDR. A
// setting newly used below must also join this comparison and be stored at the end, or changing it
// has no effect on a running encoder.
bool CLayerEncoder::Open(uint32_t width, uint32_t height, const EncoderSettings& settings, const EncodeRate& rate)
{
    const int64_t maxPayload = settings.maxPayload > 0 ? settings.maxPayload : kDefaultMaxPayload;
    if (m_encoder && width == m_width && height == m_height && rate.bitrate == m_bitrate &&
        rate.frameRate == m_frameRate && settings.idrPeriod == m_idrPeriod && maxPayload == m_maxPayload &&
        settings.cabac == m_cabac && settings.screen == m_screen && settings.screenAsVideo == m_screenAsVideo &&
        settings.temporalLayers == m_temporalLayers)
        return true;
    Close();
    m_encoder = CreateQuietEncoder();
    if (!m_encoder)
        return false;
    SEncParamExt param = OneLayerParams(*m_encoder, width, height, rate.bitrate, rate.frameRate);
    if (settings.screen && !settings.screenAsVideo)
        param.iUsageType = SCREEN_CONTENT_REAL_TIME;
    // The screen-content defaults cap the quantiser well below its top, so
    // that a low layer bit rate would not be met: a screen gets the whole
    // range.
    if (settings.screen) {
        // Also applies when screenAsVideo leaves the usage type as OneLayerParams set it.
        param.iMinQp = 1;
        param.iMaxQp = 51;
    }
    // The upper temporal layers are frames nothing refers to, so a receiver
    // may drop them and keep decoding.
    param.iTemporalLayerNum = static_cast<int>(settings.temporalLayers);
    param.uiIntraPeriod = settings.idrPeriod > 0 ? static_cast<unsigned int>(settings.idrPeriod) : 0;
    // CABAC needs a profile that has it.
    param.iEntropyCodingModeFlag = settings.cabac ? 1 : 0;
    // One limit serves both the NAL size and the slice size: a payload of 1000 gives 1000, one of
    // 300 gives 420.
    const auto slice = static_cast<unsigned int>(maxPayload > kSmallestSlice ? maxPayload : kSmallestSlice);
    param.uiMaxNalSize = slice;
    SSpatialLayerConfig& layer = param.sSpatialLayers[0];
    layer.uiProfileIdc = settings.cabac ? PRO_MAIN : PRO_BASELINE;
    layer.sSliceArgument.uiSliceMode = SM_SIZELIMITED_SLICE;
    layer.sSliceArgument.uiSliceSizeConstraint = slice;
    // Closing on failure leaves m_encoder null, so the next picture tries again instead of
    // matching the stored values and using an encoder that never started.
    if (m_encoder->InitializeExt(&param) != 0) {
        Close();
        return false;
    }
    int format = videoFormatI420;
    (void)m_encoder->SetOption(ENCODER_OPTION_DATAFORMAT, &format);
    m_width = width;
    m_height = height;
    m_bitrate = rate.bitrate;
    m_frameRate = rate.frameRate;
    m_idrPeriod = settings.idrPeriod;
    m_maxPayload = maxPayload;
    m_cabac = settings.cabac;
    m_temporalLayers = settings.temporalLayers;
    m_screen = settings.screen;
    m_screenAsVideo = settings.screenAsVideo;
    return true;
}

// A new configuration restarts a layered stream with a key frame; a new
// start of sending or a key frame asked for is a request to answer.
void CLayerEncoder::ForceKeyFrameIfDue(const EncoderSettings& settings, LayerEvents& events)
{
    // keyForced stays unset here, since a configuration restart answers no request.
    if (settings.layered && settings.configGeneration != m_configGeneration) {
        m_configGeneration = settings.configGeneration;
        (void)m_encoder->ForceIntraFrame(true);
    }
    // keyForced says only that an IDR was asked for, and is set even if the encode then fails;
    // events.key tells whether one came out.
    if (settings.sendGeneration != m_generation || m_keyFrameOwed) {
        m_generation = settings.sendGeneration;
        m_keyFrameOwed = false;
        (void)m_encoder->ForceIntraFrame(true);
        events.keyForced = true;
    }
}

void CLayerEncoder::MeasureFrame(uint64_t ms, size_t bytes, LayerEvents& events)
{
    constexpr uint64_t kSecondMs = 1000;
    // A timestamp before the window's start would wrap the unsigned subtraction below, so it
    // restarts the window and the running average.
    if (!m_measuring || ms < m_windowMs) {
        m_measuring = true;
        m_firstMs = m_windowMs = ms;
        m_windowFrames = m_windowBytes = m_totalBytes = 0;
    }
    const uint64_t elapsed = ms - m_windowMs;
    // The picture that closes a window is counted in the next one. With 5000-byte frames every 40
    // ms from 0, the picture at 1000 finds 25 frames and 125000 bytes, giving 25 frames/s and
    // 1000000 bit/s. The average divides by the time since m_firstMs, which is at least as long as
    // the window and so not zero.
    if (elapsed >= kSecondMs && m_windowFrames) {
        events.secondPassed = true;
        events.frameRate = static_cast<uint32_t>(m_windowFrames * kSecondMs / elapsed);
        events.instantBitrate = static_cast<uint32_t>(m_windowBytes * 8 * kSecondMs / elapsed);
        events.averageBitrate = static_cast<uint32_t>(m_totalBytes * 8 * kSecondMs / (ms - m_firstMs));
        m_windowMs = ms;
        m_windowFrames = m_windowBytes = 0;
    }
    ++m_windowFrames;
    m_windowBytes += bytes;
    m_totalBytes += bytes;
}

// False means no frame came out: the encoder did not open, failed, skipped the picture or gave no
// bytes. m_frame is then not a frame to send, and may still hold the previous one.
bool CLayerEncoder::Encode(const I420Planes& planes, uint32_t width, uint32_t height, uint64_t ms,
                           const EncoderSettings& settings, const EncodeRate& rate, LayerEvents& events)
{
    if (!Open(width, height, settings, rate))
        return false;
    ForceKeyFrameIfDue(settings, events);
    SSourcePicture picture;
    std::memset(&picture, 0, sizeof picture);
    picture.iColorFormat = videoFormatI420;
    picture.iPicWidth = static_cast<int>(width);
    picture.iPicHeight = static_cast<int>(height);
    for (int plane = 0; plane < 3; ++plane) {
        picture.iStride[plane] = static_cast<int>(planes.stride[plane]);
        // The OpenH264 struct takes non-const pointers, hence the cast.
        picture.pData[plane] = const_cast<unsigned char*>(planes.data[plane]);
    }
    picture.uiTimeStamp = static_cast<long long>(ms);
    SFrameBSInfo info;
    std::memset(&info, 0, sizeof info);
    const auto encodeStart = std::chrono::steady_clock::now();
    const int encodeResult = m_encoder->EncodeFrame(&picture, &info);
    events.encodeMicros = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - encodeStart).count());
    // Set before the result is checked, so a failed or skipped picture still reports its time and
    // encoding cost.
    events.timestampMs = ms;
    if (encodeResult != cmResultSuccess || info.eFrameType == videoFrameTypeSkip ||
        info.eFrameType == videoFrameTypeInvalid)
        return false;
    m_frame.clear();
    for (int l = 0; l < info.iLayerNum; ++l) {
        const SLayerBSInfo& layer = info.sLayerInfo[l];
        size_t bytes = 0;
        // A layer's NAL units lie back to back in pBsBuf, so their summed lengths give the bytes
        // to copy.
        for (int n = 0; n < layer.iNalCount; ++n)
            bytes += static_cast<size_t>(layer.pNalLengthInByte[n]);
        m_frame.insert(m_frame.end(), layer.pBsBuf, layer.pBsBuf + bytes);
    }
    if (m_frame.empty())
        return false;
    events.key = info.eFrameType == videoFrameTypeIDR;
    events.bytes = m_frame.size();
    events.width = width;
    events.height = height;
    // Compared with the last frame that came out, not the last Open, so a size change whose first
    // encode fails is reported by the next success.
    if (width != m_reportedWidth || height != m_reportedHeight) {
        m_reportedWidth = width;
        m_reportedHeight = height;
        events.sizeChanged = true;
    }
    MeasureFrame(ms, m_frame.size(), events);
    return true;
}

} // namespace kodo
