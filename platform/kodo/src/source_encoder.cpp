#include "source_encoder.h"

#include <wels/codec_api.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <limits>

#include "kodo/IVyrVideoSourceChannel.h"
#include "kodo/VyrResult.h"
#include "kodo/encoder_testing.h"
#include "processing_convert.h"
#include "source_layers.h"
#include "source_screen_encode.h"
#include "velo/IRTPChannel.h"
#include "velo/VELOVideoMediaData.h"

namespace kodo {

namespace {

constexpr uint32_t kRawTypeI420 = 1;
constexpr uint32_t kFirstPackedRawType = 11;
constexpr uint32_t kLastPackedRawType = 18;
constexpr int64_t kDefaultMaxPayload = 1200;
// OpenH264 refuses to open with a smaller slice limit, so slices stay at
// least this large whatever the payload size; larger NAL units leave as
// FU-A fragments.
constexpr int64_t kSmallestSlice = 420;
constexpr uint32_t kRtpClock = 90; // ticks per millisecond

struct Counters {
    std::atomic<uint64_t> delivered{0};
    std::atomic<uint64_t> counted{0};
    std::atomic<uint64_t> encoded{0};
    std::atomic<uint64_t> dropped{0};
    std::atomic<uint64_t> keyFrames{0};
    std::atomic<uint64_t> sendFailures{0};
    std::atomic<uint64_t> rateDropped{0};
};
Counters g_counts;
std::atomic<bool> g_countOnly{false};
std::atomic<bool> g_keepLast{false};

std::mutex g_lastMutex;
testing::EncodedAccessUnit& LastUnit()
{
    static auto* unit = new testing::EncodedAccessUnit;
    return *unit;
}

int32_t Dropped()
{
    g_counts.dropped.fetch_add(1, std::memory_order_relaxed);
    return VYR_E_FAIL;
}

} // namespace

namespace testing {

EncoderCounts SourceEncoderCounts()
{
    EncoderCounts counts;
    counts.delivered = g_counts.delivered.load();
    counts.counted = g_counts.counted.load();
    counts.encoded = g_counts.encoded.load();
    counts.dropped = g_counts.dropped.load();
    counts.keyFrames = g_counts.keyFrames.load();
    counts.sendFailures = g_counts.sendFailures.load();
    counts.rateDropped = g_counts.rateDropped.load();
    return counts;
}

void ResetSourceEncoderCounts()
{
    g_counts.delivered = 0;
    g_counts.counted = 0;
    g_counts.encoded = 0;
    g_counts.dropped = 0;
    g_counts.keyFrames = 0;
    g_counts.sendFailures = 0;
    g_counts.rateDropped = 0;
    std::lock_guard<std::mutex> lock(g_lastMutex);
    LastUnit() = EncodedAccessUnit{};
}

void SetSourceEncoderCountOnly(bool on) { g_countOnly.store(on); }

void KeepLastEncodedAccessUnit(bool on)
{
    g_keepLast.store(on);
    std::lock_guard<std::mutex> lock(g_lastMutex);
    LastUnit() = EncodedAccessUnit{};
}

EncodedAccessUnit LastEncodedAccessUnit()
{
    std::lock_guard<std::mutex> lock(g_lastMutex);
    return LastUnit();
}

} // namespace testing

EncoderSettings EncoderSettingsOf(const testing::SourceChannelReport& report)
{
    EncoderSettings settings;
    settings.sending = report.sending;
    settings.sendGeneration = static_cast<uint64_t>(report.startSends);
    const auto value = [&report](int32_t param) -> int64_t {
        auto it = report.params.find(param);
        return it == report.params.end() ? 0 : it->second.value;
    };
    settings.engineCodec = static_cast<uint32_t>(value(VYR_ENGINE_CODEC_TYPE));
    // Parameter 6 switches the period on with its value and gives the
    // interval, in frames, as a 32-bit record; without a record the value
    // is the interval.
    settings.idrPeriod = value(kParamIdrPeriod);
    auto idr = report.params.find(kParamIdrPeriod);
    if (settings.idrPeriod != 0 && idr != report.params.end() && idr->second.data.size() >= sizeof(uint32_t)) {
        uint32_t interval = 0;
        std::memcpy(&interval, idr->second.data.data(), sizeof interval);
        settings.idrPeriod = interval;
    }
    settings.maxPayload = value(kParamMaxPayloadSize);
    settings.externalCodec = static_cast<uint32_t>(value(VYR_EXTERNAL_CODEC_TYPE));
    const uint64_t count = std::min<uint64_t>(report.config.uNumLayers, kVyrSourceConfigLayers);
    for (uint64_t i = 0; i < count; ++i) {
        const st_VyrSourceLayerConfig& layer = report.config.stLayers[i];
        settings.layers.push_back({layer.uWidth, layer.uHeight, layer.fMaxFrameRate, layer.uBitrate});
    }
    const LayerPlan plan = LayerPlanOf(report);
    settings.cabac = plan.cabac;
    settings.limits = SourceLimitsOf(report);
    settings.configGeneration = static_cast<uint64_t>(report.configWrites);
    settings.layered = plan.layered;
    if (plan.sent >= 0) {
        const EncodedLayer& sent = plan.encoded[static_cast<size_t>(plan.sent)];
        settings.sendLayer = static_cast<int>(sent.index);
        settings.sendWidth = sent.width;
        settings.sendHeight = sent.height;
        settings.frameRate = sent.frameRate;
        settings.bitrate = static_cast<uint32_t>(std::min<uint64_t>(sent.bitrate, 0x7FFFFFFF));
    }
    ApplyScreenSettings(report, settings);
    return settings;
}

// A layered configuration and a screen come with their layer's rate; other
// sources take the rate of the largest layer that the picture covers, the
// defaults without one. The uplink's ceiling and the limits apply to all.
[[nodiscard]] static EncodeRate ChooseRate(const EncoderSettings& settings, const PictureRequest& request,
                                           uint32_t width, uint32_t height)
{
    EncodeRate rate{settings.bitrate, settings.frameRate, settings.sendLayer};
    if (!settings.layered && !settings.screen) {
        const EncoderSettings::Layer* chosen = nullptr;
        for (const EncoderSettings::Layer& layer : settings.layers) {
            if (layer.width > width || layer.height > height || layer.bitrate == 0 || layer.frameRate <= 0)
                continue;
            if (!chosen || layer.width * layer.height > chosen->width * chosen->height)
                chosen = &layer;
        }
        if (chosen) {
            rate.bitrate = static_cast<uint32_t>(std::min<uint64_t>(chosen->bitrate, 0x7FFFFFFF));
            rate.frameRate = chosen->frameRate;
            rate.layer = static_cast<int>(chosen - settings.layers.data());
        }
    }
    if (request.targetBitrate != 0 && request.targetBitrate < rate.bitrate)
        rate.bitrate = static_cast<uint32_t>(request.targetBitrate);
    CapSourceRate(settings.limits, rate.bitrate, rate.frameRate);
    return rate;
}

CFrameIntervalGate& CSourceEncoder::GateOf(int layer)
{
    return layer >= 0 && layer < kVyrSourceConfigLayers ? m_gates[static_cast<size_t>(layer)] : m_gates.back();
}

CSourceEncoder::~CSourceEncoder() { Close(); }

void CSourceEncoder::Close()
{
    if (!m_encoder)
        return;
    (void)m_encoder->Uninitialize();
    WelsDestroySVCEncoder(m_encoder);
    m_encoder = nullptr;
}

bool CSourceEncoder::Open(uint32_t width, uint32_t height, const EncoderSettings& settings, const EncodeRate& rate)
{
    const int64_t maxPayload = settings.maxPayload > 0 ? settings.maxPayload : kDefaultMaxPayload;
    if (m_encoder && width == m_width && height == m_height && rate.bitrate == m_bitrate &&
        rate.frameRate == m_frameRate && settings.idrPeriod == m_idrPeriod && maxPayload == m_maxPayload &&
        settings.cabac == m_cabac && settings.screen == m_screen && settings.screenAsVideo == m_screenAsVideo)
        return true;
    Close();
    if (WelsCreateSVCEncoder(&m_encoder) != 0 || !m_encoder) {
        m_encoder = nullptr;
        return false;
    }
    // The library's own log lines would go to stderr.
    int quiet = WELS_LOG_QUIET;
    (void)m_encoder->SetOption(ENCODER_OPTION_TRACE_LEVEL, &quiet);
    SEncParamExt param;
    std::memset(&param, 0, sizeof param);
    (void)m_encoder->GetDefaultParams(&param);
    param.iUsageType = settings.screen && !settings.screenAsVideo ? SCREEN_CONTENT_REAL_TIME : CAMERA_VIDEO_REAL_TIME;
    param.iPicWidth = static_cast<int>(width);
    param.iPicHeight = static_cast<int>(height);
    param.iTargetBitrate = static_cast<int>(rate.bitrate);
    param.iMaxBitrate = UNSPECIFIED_BIT_RATE;
    param.iRCMode = RC_BITRATE_MODE;
    param.fMaxFrameRate = rate.frameRate;
    param.iSpatialLayerNum = 1;
    param.iTemporalLayerNum = 1;
    param.iMultipleThreadIdc = 1;
    param.bEnableFrameSkip = false;
    // The screen-content defaults cap the quantiser well below its top, so
    // that a low layer bit rate would not be met: a screen gets the whole
    // range.
    if (settings.screen) {
        param.iMinQp = 1;
        param.iMaxQp = 51;
    }
    param.uiIntraPeriod = settings.idrPeriod > 0 ? static_cast<unsigned int>(settings.idrPeriod) : 0;
    // CABAC needs a profile that has it.
    param.iEntropyCodingModeFlag = settings.cabac ? 1 : 0;
    const auto slice = static_cast<unsigned int>(maxPayload > kSmallestSlice ? maxPayload : kSmallestSlice);
    param.uiMaxNalSize = slice;
    SSpatialLayerConfig& layer = param.sSpatialLayers[0];
    layer.iVideoWidth = param.iPicWidth;
    layer.iVideoHeight = param.iPicHeight;
    layer.fFrameRate = rate.frameRate;
    layer.iSpatialBitrate = param.iTargetBitrate;
    layer.iMaxSpatialBitrate = UNSPECIFIED_BIT_RATE;
    layer.uiProfileIdc = settings.cabac ? PRO_MAIN : PRO_BASELINE;
    layer.sSliceArgument.uiSliceMode = SM_SIZELIMITED_SLICE;
    layer.sSliceArgument.uiSliceSizeConstraint = slice;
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
    m_screen = settings.screen;
    m_screenAsVideo = settings.screenAsVideo;
    return true;
}

bool CSourceEncoder::ToI420(IVyrVideoSample* sample, uint32_t rawType, uint32_t width, uint32_t height,
                            I420Planes& view)
{
    const size_t lumaBytes = size_t{width} * height;
    // I420 goes to the encoder as it is, strides and all, unless its two
    // chroma planes have different strides: the encoder reads both with
    // the first one's, so such a picture is copied tight first.
    if (rawType == kRawTypeI420) {
        for (uint32_t plane = 0; plane < 3; ++plane) {
            uint8_t* source = nullptr;
            uint64_t stride = 0;
            if (sample->GetPlaneDataPointer(plane, &source) != VYR_OK || !source ||
                sample->GetPlaneStride(plane, &stride) != VYR_OK || stride < (plane ? width / 2 : width) ||
                stride > std::numeric_limits<int>::max())
                return false;
            view.data[plane] = source;
            view.stride[plane] = static_cast<size_t>(stride);
        }
        if (view.stride[1] == view.stride[2])
            return true;
        m_i420.resize(lumaBytes + 2 * (lumaBytes / 4));
        uint8_t* const tight[3] = {m_i420.data(), m_i420.data() + lumaBytes,
                                   m_i420.data() + lumaBytes + lumaBytes / 4};
        for (uint32_t plane = 0; plane < 3; ++plane) {
            const uint32_t w = plane ? width / 2 : width;
            const uint32_t h = plane ? height / 2 : height;
            for (uint32_t row = 0; row < h; ++row)
                std::memcpy(tight[plane] + size_t{row} * w, view.data[plane] + row * view.stride[plane], w);
            view.data[plane] = tight[plane];
            view.stride[plane] = w;
        }
        return true;
    }
    m_i420.resize(lumaBytes + 2 * (lumaBytes / 4));
    uint8_t* const planes[3] = {m_i420.data(), m_i420.data() + lumaBytes, m_i420.data() + lumaBytes + lumaBytes / 4};
    for (uint32_t plane = 0; plane < 3; ++plane) {
        view.data[plane] = planes[plane];
        view.stride[plane] = plane ? width / 2 : width;
    }
    uint8_t* source = nullptr;
    uint64_t stride = 0;
    if (sample->GetPlaneDataPointer(0, &source) != VYR_OK || !source || sample->GetPlaneStride(0, &stride) != VYR_OK ||
        stride < uint64_t{width} * 4)
        return false;
    const ChannelOrder order = ChannelOrderOf(rawType);
    for (uint32_t row = 0; row < height; ++row) {
        const uint8_t* line = source + row * stride;
        for (uint32_t col = 0; col < width; ++col) {
            const uint8_t* px = line + size_t{col} * 4;
            planes[0][size_t{row} * width + col] =
                static_cast<uint8_t>(Bt601Luma(px[order.r], px[order.g], px[order.b]));
        }
    }
    // Chroma from the top-left pixel of each 2x2 block.
    for (uint32_t row = 0; row < height / 2; ++row) {
        const uint8_t* line = source + (row * 2) * stride;
        for (uint32_t col = 0; col < width / 2; ++col) {
            const uint8_t* px = line + size_t{col} * 8;
            const size_t at = size_t{row} * (width / 2) + col;
            planes[1][at] = static_cast<uint8_t>(Bt601ChromaU(px[order.r], px[order.g], px[order.b]));
            planes[2][at] = static_cast<uint8_t>(Bt601ChromaV(px[order.r], px[order.g], px[order.b]));
        }
    }
    return true;
}

void CSourceEncoder::MeasureFrame(uint64_t ms, size_t bytes, EncoderEvents& events)
{
    constexpr uint64_t kSecondMs = 1000;
    if (!m_measuring || ms < m_windowMs) {
        m_measuring = true;
        m_firstMs = m_windowMs = ms;
        m_windowFrames = m_windowBytes = m_totalBytes = 0;
    }
    const uint64_t elapsed = ms - m_windowMs;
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

int32_t CSourceEncoder::Deliver(IVyrVideoSample* sample, velo::IRTPChannel* rtp, const EncoderSettings& settings,
                                const PictureRequest& request, EncoderEvents& events)
{
    if (!sample)
        return VYR_E_INVALIDARG;
    g_counts.delivered.fetch_add(1, std::memory_order_relaxed);
    if (g_countOnly.load()) {
        g_counts.counted.fetch_add(1, std::memory_order_relaxed);
        return VYR_OK;
    }
    if (!settings.sending || !rtp || settings.engineCodec == kEngineCodecAV1)
        return Dropped();
    video_frame_struct_ format{};
    if (sample->GetFormat(&format) != VYR_OK)
        return Dropped();
    const uint32_t rawType = format.eRawType;
    const bool packed = rawType >= kFirstPackedRawType && rawType <= kLastPackedRawType;
    if ((rawType != kRawTypeI420 && !packed) || format.iWidth < 2 || format.iHeight < 2 || format.iWidth > 0xFFFF ||
        format.iHeight > 0xFFFF || (format.iWidth & 1) || (format.iHeight & 1))
        return Dropped();
    const auto pictureWidth = static_cast<uint32_t>(format.iWidth);
    const auto pictureHeight = static_cast<uint32_t>(format.iHeight);
    // A layered configuration that lets no layer through sends nothing.
    if (settings.layered && settings.sendWidth == 0)
        return Dropped();
    uint32_t width = settings.layered ? settings.sendWidth : pictureWidth;
    uint32_t height = settings.layered ? settings.sendHeight : pictureHeight;
    if (settings.screen)
        FitScreenPicture(pictureWidth, pictureHeight, settings.screenWidth, settings.screenHeight, width, height);
    FitSourceLimits(settings.limits, width, height);

    const EncodeRate rate = ChooseRate(settings, request, width, height);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_keyFrameOwed = m_keyFrameOwed || request.forceIdr;
    CFrameIntervalGate& gate = GateOf(rate.layer);
    if (!gate.Due(format.uTimestamp, rate.frameRate)) {
        g_counts.rateDropped.fetch_add(1, std::memory_order_relaxed);
        return VYR_OK;
    }
    I420Planes planes;
    if (!ToI420(sample, rawType, pictureWidth, pictureHeight, planes))
        return Dropped();
    if (settings.screen && settings.onScreenPicture)
        settings.onScreenPicture(planes.data[0], pictureWidth, pictureHeight, planes.stride[0], format.uTimestamp);
    if (width != pictureWidth || height != pictureHeight) {
        ScaleI420(planes, pictureWidth, pictureHeight, m_scaled, width, height);
        const size_t luma = size_t{width} * height;
        planes.data[0] = m_scaled.data();
        planes.data[1] = m_scaled.data() + luma;
        planes.data[2] = m_scaled.data() + luma + luma / 4;
        planes.stride[0] = width;
        planes.stride[1] = planes.stride[2] = width / 2;
    }
    if (!Open(width, height, settings, rate))
        return Dropped();
    if (settings.layered && settings.configGeneration != m_configGeneration) {
        m_configGeneration = settings.configGeneration;
        (void)m_encoder->ForceIntraFrame(true);
    }
    if (settings.sendGeneration != m_generation || m_keyFrameOwed) {
        m_generation = settings.sendGeneration;
        m_keyFrameOwed = false;
        (void)m_encoder->ForceIntraFrame(true);
        ++m_idrRequests;
        m_idrPending = true;
    }
    SSourcePicture picture;
    std::memset(&picture, 0, sizeof picture);
    picture.iColorFormat = videoFormatI420;
    picture.iPicWidth = static_cast<int>(width);
    picture.iPicHeight = static_cast<int>(height);
    for (int plane = 0; plane < 3; ++plane) {
        picture.iStride[plane] = static_cast<int>(planes.stride[plane]);
        picture.pData[plane] = const_cast<unsigned char*>(planes.data[plane]);
    }
    picture.uiTimeStamp = static_cast<long long>(format.uTimestamp);
    SFrameBSInfo info;
    std::memset(&info, 0, sizeof info);
    const auto encodeStart = std::chrono::steady_clock::now();
    const int encodeResult = m_encoder->EncodeFrame(&picture, &info);
    events.encodeMicros = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - encodeStart).count());
    events.timestampMs = format.uTimestamp;
    if (encodeResult != cmResultSuccess || info.eFrameType == videoFrameTypeSkip ||
        info.eFrameType == videoFrameTypeInvalid)
        return Dropped();
    m_frame.clear();
    for (int l = 0; l < info.iLayerNum; ++l) {
        const SLayerBSInfo& layer = info.sLayerInfo[l];
        size_t bytes = 0;
        for (int n = 0; n < layer.iNalCount; ++n)
            bytes += static_cast<size_t>(layer.pNalLengthInByte[n]);
        m_frame.insert(m_frame.end(), layer.pBsBuf, layer.pBsBuf + bytes);
    }
    if (m_frame.empty())
        return Dropped();
    const bool key = info.eFrameType == videoFrameTypeIDR;

    velo::VELOVideoMediaData record;
    std::memset(&record, 0, sizeof record);
    record.uMediaType = velo::kVeloVideoMediaKind;
    record.uTimestampMs = static_cast<uint32_t>(format.uTimestamp);
    record.uRTPTimestamp = static_cast<uint32_t>(format.uTimestamp * kRtpClock);
    record.uCodecType =
        settings.externalCodec == velo::kVeloCodecTypeH264SVC ? velo::kVeloCodecTypeH264SVC : velo::kVeloCodecTypeH264;
    record.bKeyFrame = key ? 1 : 0;
    record.uPayloadLength = static_cast<uint32_t>(m_frame.size());
    record.pPayload = m_frame.data();
    record.uWidth = width;
    record.uHeight = height;
    record.uPackedSize = velo::VELOVideoMediaData::PackSize(width, height);
    if (g_keepLast.load(std::memory_order_relaxed)) {
        std::lock_guard<std::mutex> last(g_lastMutex);
        testing::EncodedAccessUnit& unit = LastUnit();
        unit.bytes = m_frame;
        unit.width = width;
        unit.height = height;
        unit.key = key;
        unit.rtpTimestamp = record.uRTPTimestamp;
        unit.screenContentCoding = m_screen && !m_screenAsVideo;
    }
    if (width != m_reportedWidth || height != m_reportedHeight) {
        m_reportedWidth = width;
        m_reportedHeight = height;
        events.sizeChanged = true;
        events.width = width;
        events.height = height;
    }
    MeasureFrame(format.uTimestamp, m_frame.size(), events);
    if (rtp->SendMediaData(reinterpret_cast<velo::VELOMediaData*>(&record)) != 0) {
        g_counts.sendFailures.fetch_add(1, std::memory_order_relaxed);
        return VYR_E_FAIL;
    }
    g_counts.encoded.fetch_add(1, std::memory_order_relaxed);
    gate.Taken(format.uTimestamp, rate.frameRate);
    if (settings.onEncoded) {
        video_frame_struct_ encodedFormat = format;
        encodedFormat.iWidth = width;
        encodedFormat.iHeight = height;
        encodedFormat.uFrameTag = key ? 1 : 0;
        settings.onEncoded(encodedFormat, m_frame.data(), m_frame.size(), key);
    }
    events.encoded = true;
    events.key = key;
    events.bytes = m_frame.size();
    events.width = width;
    events.height = height;
    if (key)
        g_counts.keyFrames.fetch_add(1, std::memory_order_relaxed);
    if (key && m_idrPending) {
        m_idrPending = false;
        ++m_idrAnswered;
        events.idrSent = true;
        events.idrRequests = m_idrRequests;
        events.idrAnswered = m_idrAnswered;
    }
    return VYR_OK;
}

} // namespace kodo
