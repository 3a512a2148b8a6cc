/*
 * Takes raw pictures, brings them to I420, scales and encodes them for each layer to be sent, and
 * passes the access units to an RTP channel. EncoderSettingsOf flattens a channel report into the
 * settings that Deliver works from. Under the encoder's mutex, Deliver picks the targets, hands
 * key-frame requests to the layers and asks the frame-rate gates; only when some layer is due does
 * it convert the picture and call EncodeLayer for each target. Process-wide counters and switches
 * let tests watch the encoding or bypass it.
 */
#include "source_encoder.h"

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
#include "source_params.h"
#include "source_screen_encode.h"
#include "velo/IRTPChannel.h"
#include "velo/VELOVideoMediaData.h"

namespace kodo {

namespace {

constexpr uint32_t kRawTypeI420 = 1;
constexpr uint32_t kFirstPackedRawType = 11;
constexpr uint32_t kLastPackedRawType = 18;
constexpr uint32_t kRtpClock = 90; // ticks per millisecond
// Layer bit rates come as 64-bit numbers and are held to this before they are narrowed, so a huge
// one does not wrap to a small one.
constexpr uint64_t kLargestBitrate = 0x7FFFFFFF;
static_assert(kVyrSourceConfigLayers <= velo::kVeloVideoStreams, "every layer can be a stream of its own");

// Width in the upper half, height in the lower: 1280x720 is 0x050002D0. Key-frame requests name a
// layer by this number.
uint32_t PackedSize(uint32_t width, uint32_t height) { return width << 16 | (height & 0xFFFF); }

// Shared by every encoder in the process, hence atomic. `delivered` and `counted` rise once a
// picture; `encoded`, `keyFrames`, `sendFailures` and `rateDropped` go by layer, so `encoded` can
// exceed `delivered`. `dropped` rises once for a refused picture and once for each layer that
// fails to encode.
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
// The caller must hold g_lastMutex for as long as it uses the reference. The unit is never
// deleted, so it outlives static destruction.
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
    // The counters are cleared one by one, so figures that agree with each other need a reset
    // while no picture is being delivered.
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
    // Switching either way also forgets the unit kept so far.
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
    // Parameter 6 switches the period on with its value and gives the
    // interval, in frames, as a 32-bit record; without a record the value
    // is the interval.
    settings.idrPeriod = value(kParamIdrPeriod);
    auto idr = report.params.find(kParamIdrPeriod);
    // The record counts only while the value switches the period on: value 1 with a record of 300
    // gives 300, value 0 with the same record stays 0, and value 300 without a record gives 300.
    if (settings.idrPeriod != 0 && idr != report.params.end() && idr->second.data.size() >= sizeof(uint32_t)) {
        uint32_t interval = 0;
        std::memcpy(&interval, idr->second.data.data(), sizeof interval);
        settings.idrPeriod = interval;
    }
    settings.maxPayload = value(kParamMaxPayloadSize);
    if (auto table = report.params.find(kParamFpsTable); table != report.params.end())
        settings.fpsTable = FpsTableOf(table->second.data);
    auto temporal = report.params.find(kParamTemporalLayers);
    if (temporal != report.params.end() && temporal->second.data.size() >= sizeof(uint32_t))
        std::memcpy(&settings.temporalLayers, temporal->second.data.data(), sizeof settings.temporalLayers);
    settings.externalCodec = static_cast<uint32_t>(value(VYR_EXTERNAL_CODEC_TYPE));
    const uint64_t count = std::min<uint64_t>(report.config.uNumLayers, kVyrSourceConfigLayers);
    // Every configured layer is copied, in order and without gaps, because TargetsOf uses a
    // layer's position in this list as its index.
    for (uint64_t i = 0; i < count; ++i) {
        const st_VyrSourceLayerConfig& layer = report.config.stLayers[i];
        settings.layers.push_back({layer.uWidth, layer.uHeight, layer.fMaxFrameRate, layer.uBitrate});
    }
    const LayerPlan plan = LayerPlanOf(report);
    settings.cabac = plan.cabac;
    settings.limits = SourceLimitsOf(report);
    settings.configGeneration = static_cast<uint64_t>(report.configWrites);
    settings.layered = plan.layered;
    // `simulcast` holds positions in `encoded`. The layer's own index goes along, as the
    // frame-rate gates are looked up by it and not by the place in `sendLayers`.
    for (int at : plan.simulcast) {
        const EncodedLayer& layer = plan.encoded[static_cast<size_t>(at)];
        settings.sendLayers.push_back({static_cast<int>(layer.index), layer.width, layer.height, layer.frameRate,
                                       static_cast<uint32_t>(std::min<uint64_t>(layer.bitrate, kLargestBitrate))});
    }
    ApplyScreenSettings(report, settings);
    return settings;
}

void KeyFrameAsk::Add(uint32_t size)
{
    // A size of 0 names no layer, and a full list has no room, even for a size it already holds.
    // Both widen the request to every layer, so that none is lost.
    if (size == 0 || count == kSizes) {
        all = true;
        return;
    }
    if (std::find(sizes.begin(), sizes.begin() + static_cast<long>(count), size) ==
        sizes.begin() + static_cast<long>(count))
        sizes[count++] = size;
}

// Only layers that were encoded and sent are compared. On equal areas the later one wins, and null
// means that no layer went out.
const LayerEvents* EncoderEvents::Top() const
{
    const LayerEvents* top = nullptr;
    for (size_t i = 0; i < count; ++i)
        if (layers[i].encoded &&
            (!top || uint64_t{layers[i].width} * layers[i].height >= uint64_t{top->width} * top->height))
            top = &layers[i];
    return top;
}

// A layered configuration's layers come with their own rates, a screen
// with its layer's; other sources take the rate of the largest layer that
// the picture covers, the defaults without one. The uplink's ceiling holds
// the layers' sum, each layer cut by the same share; the limits and the
// share's frame-rate table apply to every layer.
bool CSourceEncoder::TargetsOf(const EncoderSettings& settings, const PictureRequest& request, uint32_t width,
                               uint32_t height, std::vector<Target>& targets) const
{
    // Deliver passes the same vector for each picture, so the previous targets must go first.
    targets.clear();
    if (settings.layered) {
        for (const EncoderSettings::SendLayer& layer : settings.sendLayers) {
            Target target{layer.width, layer.height, {layer.bitrate, layer.frameRate, layer.index}};
            FitSourceLimits(settings.limits, target.width, target.height);
            targets.push_back(target);
        }
    } else {
        Target target{width, height, {settings.bitrate, settings.frameRate, settings.sendLayer}};
        if (settings.screen)
            FitScreenPicture(width, height, settings.screenWidth, settings.screenHeight, target.width, target.height);
        // Done before a layer is chosen, so that layers are compared with the size to be encoded
        // and not with the captured one.
        FitSourceLimits(settings.limits, target.width, target.height);
        if (!settings.screen) {
            const EncoderSettings::Layer* chosen = nullptr;
            for (const EncoderSettings::Layer& layer : settings.layers) {
                // A layer must fit inside the picture both ways and have a bit rate and a frame
                // rate. With layers of 640x360 and 1920x1080, a 1280x720 picture takes the rate of
                // the 640x360 layer but is still encoded at 1280x720.
                if (layer.width > target.width || layer.height > target.height || layer.bitrate == 0 ||
                    layer.frameRate <= 0)
                    continue;
                if (!chosen || layer.width * layer.height > chosen->width * chosen->height)
                    chosen = &layer;
            }
            if (chosen)
                target.rate = {static_cast<uint32_t>(std::min<uint64_t>(chosen->bitrate, kLargestBitrate)),
                               chosen->frameRate, static_cast<int>(chosen - settings.layers.data())};
        }
        targets.push_back(target);
    }
    // Summed in full before any layer is cut, so that each share is taken of the same total.
    uint64_t sum = 0;
    for (const Target& target : targets)
        sum += target.rate.bitrate;
    for (Target& target : targets) {
        // With layers of 1500000 and 500000 and a ceiling of 1000000, the sum of 2000000 halves
        // both, to 750000 and 250000. A ceiling of 0 means none, and a sum of 0 never reaches the
        // division.
        if (request.targetBitrate != 0 && request.targetBitrate < sum)
            target.rate.bitrate = static_cast<uint32_t>(target.rate.bitrate * request.targetBitrate / sum);
        CapSourceRate(settings.limits, target.rate.bitrate, target.rate.frameRate);
        // The table can only lower the rate; an answer of 0 or less leaves it as it is.
        if (const float allowed = FpsTableRate(settings.fpsTable, target.width, target.height); allowed > 0)
            target.rate.frameRate = std::min(target.rate.frameRate, allowed);
    }
    return !targets.empty();
}

// A request that names the size of a layer sent is that layer's; one that
// names none of them (or no size) is every layer's.
void CSourceEncoder::AskKeyFrames(const KeyFrameAsk& ask, const std::vector<Target>& targets)
{
    if (!ask.Any())
        return;
    bool named = false;
    // The sizes compared are those after scaling and limits. With targets of 640x360 and 1280x720,
    // a request for 640x360 alone reaches only the first. When `all` is set the loop is skipped,
    // `named` stays false and the loop below reaches every layer.
    for (size_t i = 0; i < targets.size() && !ask.all; ++i) {
        const uint32_t size = PackedSize(targets[i].width, targets[i].height);
        if (std::find(ask.sizes.begin(), ask.sizes.begin() + static_cast<long>(ask.count), size) !=
            ask.sizes.begin() + static_cast<long>(ask.count)) {
            m_layers[i].OweKeyFrame();
            named = true;
        }
    }
    if (!named)
        for (size_t i = 0; i < targets.size(); ++i)
            m_layers[i].OweKeyFrame();
}

// Gates go by configured layer index, not by stream position, so a layer keeps its own pacing when
// the set of streams changes. An index outside the configuration uses the last gate.
CFrameIntervalGate& CSourceEncoder::GateOf(int layer)
{
    return layer >= 0 && layer < kVyrSourceConfigLayers ? m_gates[static_cast<size_t>(layer)] : m_gates.back();
}

CSourceEncoder::~CSourceEncoder() = default;

// On success `view` points into the sample or into m_i420, so it holds only while the sample's
// planes do and until the next conversion. Both sides must be even, which Deliver has checked.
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
            // Each row must fit within its stride, and the stride within an int; otherwise the
            // picture is refused.
            if (sample->GetPlaneDataPointer(plane, &source) != VYR_OK || !source ||
                sample->GetPlaneStride(plane, &stride) != VYR_OK || stride < (plane ? width / 2 : width) ||
                stride > std::numeric_limits<int>::max())
                return false;
            view.data[plane] = source;
            view.stride[plane] = static_cast<size_t>(stride);
        }
        if (view.stride[1] == view.stride[2])
            return true;
        // One luma plane and two chroma planes of a quarter each: 1280x720 takes 921600 + 2 *
        // 230400 = 1382400 bytes.
        m_i420.resize(lumaBytes + 2 * (lumaBytes / 4));
        uint8_t* const tight[3] = {m_i420.data(), m_i420.data() + lumaBytes, m_i420.data() + lumaBytes + lumaBytes / 4};
        for (uint32_t plane = 0; plane < 3; ++plane) {
            const uint32_t w = plane ? width / 2 : width;
            const uint32_t h = plane ? height / 2 : height;
            // Row by row, since the source rows may carry padding that the tight copy leaves out.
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
    // Packed pictures have a single plane with four bytes to a pixel.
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
            // Eight bytes are two pixels, and `line` moves two rows at a time, so chroma sample
            // (1, 1) comes from pixel (2, 2).
            const uint8_t* px = line + size_t{col} * 8;
            const size_t at = size_t{row} * (width / 2) + col;
            planes[1][at] = static_cast<uint8_t>(Bt601ChromaU(px[order.r], px[order.g], px[order.b]));
            planes[2][at] = static_cast<uint8_t>(Bt601ChromaV(px[order.r], px[order.g], px[order.b]));
        }
    }
    return true;
}

// A null sample is an invalid argument and is not counted. A picture that cannot be sent or read
// fails and counts as dropped, while one that comes too soon for its frame rate is no error and
// returns VYR_OK.
int32_t CSourceEncoder::Deliver(IVyrVideoSample* sample, velo::IRTPChannel* rtp, const EncoderSettings& settings,
                                const PictureRequest& request, EncoderEvents& events)
{
    if (!sample)
        return VYR_E_INVALIDARG;
    g_counts.delivered.fetch_add(1, std::memory_order_relaxed);
    // Counting alone ends here, before the sending state and the format are looked at, so it
    // succeeds even without an RTP channel.
    if (g_countOnly.load()) {
        g_counts.counted.fetch_add(1, std::memory_order_relaxed);
        return VYR_OK;
    }
    if (!settings.sending || !rtp)
        return Dropped();
    video_frame_struct_ format{};
    if (sample->GetFormat(&format) != VYR_OK)
        return Dropped();
    const uint32_t rawType = format.eRawType;
    const bool packed = rawType >= kFirstPackedRawType && rawType <= kLastPackedRawType;
    // Even sides make the chroma planes exactly half as wide and high, and sides of at most 16
    // bits fit the packed size that names a layer.
    if ((rawType != kRawTypeI420 && !packed) || format.iWidth < 2 || format.iHeight < 2 || format.iWidth > 0xFFFF ||
        format.iHeight > 0xFFFF || (format.iWidth & 1) || (format.iHeight & 1))
        return Dropped();
    const auto pictureWidth = static_cast<uint32_t>(format.iWidth);
    const auto pictureHeight = static_cast<uint32_t>(format.iHeight);

    // Held to the end, across encoding and sending, because the layers, gates and picture buffers
    // are shared between calls. The onScreenPicture and onEncoded callbacks run under it too, so
    // they must not call Deliver on this encoder.
    std::lock_guard<std::mutex> lock(m_mutex);
    // A layered configuration that lets no layer through sends nothing.
    if (!TargetsOf(settings, request, pictureWidth, pictureHeight, m_targets))
        return Dropped();
    // Must come before the gates are asked: a key frame owed makes a camera layer due at once.
    AskKeyFrames(request.keyFrames, m_targets);
    bool due = false;
    // Asked for all layers up front, so that a picture nobody is due for costs no conversion.
    // EncodeLayer asks again for its own layer.
    for (size_t i = 0; i < m_targets.size(); ++i)
        due = due || LayerDue(m_targets[i], i, format.uTimestamp, settings.screen);
    if (!due) {
        // Counted once for each layer, as EncodeLayer does for the layers it skips.
        g_counts.rateDropped.fetch_add(m_targets.size(), std::memory_order_relaxed);
        return VYR_OK;
    }
    I420Planes planes;
    if (!ToI420(sample, rawType, pictureWidth, pictureHeight, planes))
        return Dropped();
    // The callback sees the luma at captured size, before any scaling, and only for pictures that
    // some layer is due for. The plane belongs to the sample or to m_i420, so it must not be kept
    // after the call.
    if (settings.screen && settings.onScreenPicture)
        settings.onScreenPicture(planes.data[0], pictureWidth, pictureHeight, planes.stride[0], format.uTimestamp);
    int32_t result = VYR_OK;
    for (size_t i = 0; i < m_targets.size(); ++i) {
        const int32_t layer = EncodeLayer(planes, format, m_targets[i], static_cast<uint8_t>(i), settings, rtp, events);
        // The first failure is the one returned, but the layers after it still get the picture.
        if (result == VYR_OK)
            result = layer;
    }
    return result;
}

// A receiver that lost its camera picture waits for the key frame: the
// next picture answers, and the gate counts on from it, so the layer keeps
// its rate. A shared screen keeps to its rate, which follows its content.
bool CSourceEncoder::LayerDue(const Target& target, size_t stream, uint64_t ms, bool screen)
{
    return (!screen && m_layers[stream].KeyFrameOwed()) || GateOf(target.rate.layer).Due(ms, target.rate.frameRate);
}

int32_t CSourceEncoder::EncodeLayer(const I420Planes& picture, const video_frame_struct_& format, const Target& target,
                                    uint8_t stream, const EncoderSettings& settings, velo::IRTPChannel* rtp,
                                    EncoderEvents& events)
{
    CFrameIntervalGate& gate = GateOf(target.rate.layer);
    if (!LayerDue(target, stream, format.uTimestamp, settings.screen)) {
        g_counts.rateDropped.fetch_add(1, std::memory_order_relaxed);
        return VYR_OK;
    }
    const auto pictureWidth = static_cast<uint32_t>(format.iWidth);
    const auto pictureHeight = static_cast<uint32_t>(format.iHeight);
    // Only pointers and strides are copied, so `picture` stays whole for the next layer, and each
    // layer is scaled from the full picture instead of from a smaller one.
    I420Planes planes = picture;
    if (target.width != pictureWidth || target.height != pictureHeight) {
        ScaleI420(picture, pictureWidth, pictureHeight, m_scaled, target.width, target.height);
        const size_t luma = size_t{target.width} * target.height;
        // The planes lie tight behind each other: at 640x360, U starts at byte 230400 and V at
        // 288000. The buffer is shared by all layers and holds this size only until the next one
        // is scaled.
        planes.data[0] = m_scaled.data();
        planes.data[1] = m_scaled.data() + luma;
        planes.data[2] = m_scaled.data() + luma + luma / 4;
        planes.stride[0] = target.width;
        planes.stride[1] = planes.stride[2] = target.width / 2;
    }
    // The entry is taken before encoding, so a layer that fails still leaves one; `encoded` is set
    // further down, once the send has succeeded.
    LayerEvents& layerEvents = events.layers[events.count++];
    layerEvents.stream = stream;
    CLayerEncoder& encoder = m_layers[stream];
    if (!encoder.Encode(planes, target.width, target.height, format.uTimestamp, settings, target.rate, layerEvents))
        return Dropped();
    // The pending mark outlives a failed send, and the next key frame of this stream that goes out
    // answers it. Two forced key frames with only the second sent count as two requests and one
    // answer.
    if (layerEvents.keyForced) {
        ++m_idrRequests;
        m_idrPending[stream] = true;
    }
    const std::vector<uint8_t>& frame = encoder.Frame();
    velo::VELOVideoMediaData record;
    // Fields not set below go out as 0.
    std::memset(&record, 0, sizeof record);
    record.uMediaType = velo::kVeloVideoMediaKind;
    record.uTimestampMs = static_cast<uint32_t>(format.uTimestamp);
    // 1000 ms become 90000 ticks. The cast keeps the low 32 bits, so the timestamp wraps after
    // about 13 hours.
    record.uRTPTimestamp = static_cast<uint32_t>(format.uTimestamp * kRtpClock);
    // Any external codec type other than H.264 SVC is announced as plain H.264.
    record.uCodecType =
        settings.externalCodec == velo::kVeloCodecTypeH264SVC ? velo::kVeloCodecTypeH264SVC : velo::kVeloCodecTypeH264;
    record.bKeyFrame = layerEvents.key ? 1 : 0;
    record.uPayloadLength = static_cast<uint32_t>(frame.size());
    // The record only points at the bytes, which stay with the layer encoder, so the encoder must
    // not run again before the send returns.
    record.pPayload = const_cast<uint8_t*>(frame.data());
    record.uStreamIndex = stream;
    record.uWidth = target.width;
    record.uHeight = target.height;
    record.uPackedSize = velo::VELOVideoMediaData::PackSize(target.width, target.height);
    // Kept ahead of the send, so a unit whose send fails can be read as well. Here g_lastMutex is
    // taken while m_mutex is held, and the order must stay that way round.
    if (g_keepLast.load(std::memory_order_relaxed)) {
        std::lock_guard<std::mutex> last(g_lastMutex);
        testing::EncodedAccessUnit& unit = LastUnit();
        unit.bytes = frame;
        unit.width = target.width;
        unit.height = target.height;
        unit.key = layerEvents.key;
        unit.rtpTimestamp = record.uRTPTimestamp;
        unit.screenContentCoding = encoder.ScreenContentCoding();
    }
    // Leaving here on failure skips gate.Taken, so an unsent frame does not count towards the
    // layer's rate, and the callback does not hear of it.
    if (rtp->SendMediaData(reinterpret_cast<velo::VELOMediaData*>(&record)) != 0) {
        g_counts.sendFailures.fetch_add(1, std::memory_order_relaxed);
        return VYR_E_FAIL;
    }
    g_counts.encoded.fetch_add(1, std::memory_order_relaxed);
    gate.Taken(format.uTimestamp, target.rate.frameRate);
    // Called only for frames the RTP channel took. The format is a copy carrying the encoded size,
    // not the captured one, with uFrameTag marking a key frame.
    if (settings.onEncoded) {
        video_frame_struct_ encodedFormat = format;
        encodedFormat.iWidth = target.width;
        encodedFormat.iHeight = target.height;
        encodedFormat.uFrameTag = layerEvents.key ? 1 : 0;
        settings.onEncoded(encodedFormat, frame.data(), frame.size(), layerEvents.key);
    }
    layerEvents.encoded = true;
    if (layerEvents.key)
        g_counts.keyFrames.fetch_add(1, std::memory_order_relaxed);
    // A key frame the encoder made unasked also settles a pending request. The two figures
    // reported are running totals over all streams of this encoder.
    if (layerEvents.key && m_idrPending[stream]) {
        m_idrPending[stream] = false;
        ++m_idrAnswered;
        events.idrSent = true;
        events.idrRequests = m_idrRequests;
        events.idrAnswered = m_idrAnswered;
    }
    return VYR_OK;
}

} // namespace kodo
