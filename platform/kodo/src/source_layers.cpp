/*
 * Turns a source channel's reported configuration and parameter records into a plan of which
 * layers are encoded and which are sent, and scales pictures to a layer's size. LayerPlanOf first
 * filters the enabled layers into plan.encoded, then lets the subscription record choose among
 * them, and last lowers that choice to the macroblock-rate limit. Choices are kept as indexes into
 * plan.encoded, so that list must not be reordered or shortened once the first one is made. No
 * state is kept between calls; SubscribedStreamServed builds a plan of its own.
 */
#include "source_layers.h"

#include <algorithm>
#include <cstring>

#include "kodo/IVyrVideoSourceChannel.h"
#include "kodo/VyrResult.h"
#include "source_params.h"

namespace kodo {

namespace {

// The defaults stand in for a configured bit rate of 0 and for a frame rate that is not above 0 or
// exceeds kFastestRate.
constexpr uint64_t kDefaultLayerBitrate = 600000;
constexpr float kDefaultLayerRate = 30.0f;
constexpr float kFastestRate = 240.0f;
// Byte offsets of the capability record (also each subscribed stream).
constexpr size_t kCapabilitySize = 80;
constexpr size_t kCapMaxMBPS = 4;
constexpr size_t kCapMaxFS = 8;
constexpr size_t kCapMaxBitRate = 16;
constexpr size_t kCapVidsAt = 28;
constexpr size_t kCapNumVids = 36;
constexpr uint32_t kCapVids = 8;
constexpr size_t kCapFeedback = 41;
constexpr size_t kCapMaxWidth = 44;
constexpr size_t kCapMaxHeight = 48;
// 488 bytes are the 8 before the entries plus 6 entries of 80, so clamping the stream count to 6
// keeps entry reads inside the record.
constexpr size_t kSubscriptionSize = 488;
constexpr size_t kSubscriptionEntries = 8;
constexpr uint32_t kSubscriptionStreams = 6;
// What the encoder library takes: sides up to 4096, frames up to 36864
// macroblocks (level 5.2).
constexpr uint64_t kLargestSide = 4096;
constexpr uint64_t kLargestFrameMbs = 36864;

// Copied bytewise because a field inside a record need not be aligned for a 32-bit read; the value
// is taken in the host's byte order.
uint32_t Read32(const uint8_t* at)
{
    uint32_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Partly covered macroblocks count whole: 1920x1080 is 120 x 68 = 8160, although 1080 / 16 is only
// 67.5.
uint64_t MacroblocksOf(uint64_t width, uint64_t height) { return ((width + 15) / 16) * ((height + 15) / 16); }

// A capability record's limits; 0 is no limit.
struct Limits {
    uint32_t maxMBPS = 0;
    uint32_t maxFS = 0;
    uint32_t maxBitRate = 0;
    uint32_t maxWidth = 0;
    uint32_t maxHeight = 0;

    // Does no length check: the caller must have at least 52 bytes behind `record`, the end of the
    // maxHeight field.
    static Limits Of(const uint8_t* record)
    {
        Limits limits;
        limits.maxMBPS = Read32(record + kCapMaxMBPS);
        limits.maxFS = Read32(record + kCapMaxFS);
        limits.maxBitRate = Read32(record + kCapMaxBitRate);
        limits.maxWidth = Read32(record + kCapMaxWidth);
        limits.maxHeight = Read32(record + kCapMaxHeight);
        return limits;
    }
    // With `withRate` the macroblock rate counts too: 1280x720 at 30 frames per second is 3600 x
    // 30 = 108000 against maxMBPS. maxBitRate plays no part in the fit; LayerPlanOf lowers the bit
    // rate to it instead of dropping the layer.
    bool Fits(const EncodedLayer& layer, bool withRate) const
    {
        const uint64_t mbs = MacroblocksOf(layer.width, layer.height);
        if (maxFS && mbs > maxFS)
            return false;
        if (maxWidth && layer.width > maxWidth)
            return false;
        if (maxHeight && layer.height > maxHeight)
            return false;
        return !withRate || !maxMBPS || static_cast<double>(mbs) * layer.frameRate <= maxMBPS;
    }
};

// A record that is too short is treated like an absent one. The pointer leads into `report` and
// lasts no longer than that entry does.
const std::vector<uint8_t>* RecordOf(const testing::SourceChannelReport& report, int32_t param, size_t size)
{
    auto it = report.params.find(param);
    if (it == report.params.end() || it->second.data.size() < size)
        return nullptr;
    return &it->second.data;
}

uint64_t AreaOf(const EncodedLayer& layer) { return uint64_t{layer.width} * layer.height; }

// The largest encoded layer `limits` take; -1 when none.
int LargestWithin(const std::vector<EncodedLayer>& layers, const Limits* limits)
{
    int chosen = -1;
    for (size_t i = 0; i < layers.size(); ++i) {
        if (limits && !limits->Fits(layers[i], false))
            continue;
        // The strict comparison keeps the earlier layer when two have the same area, which can
        // happen after HoldToTopSize.
        if (chosen < 0 || AreaOf(layers[i]) > AreaOf(layers[static_cast<size_t>(chosen)]))
            chosen = static_cast<int>(i);
    }
    return chosen;
}

int64_t ParamValue(const testing::SourceChannelReport& report, int32_t param)
{
    auto it = report.params.find(param);
    return it == report.params.end() ? 0 : it->second.value;
}

// A layer beyond the largest allowed size (either way round) is encoded at
// that size.
void HoldToTopSize(EncodedLayer& layer, uint32_t topWidth, uint32_t topHeight)
{
    // The limit is turned for an upright layer: 1080x1920 under a 1280x720 limit becomes 720x1280.
    // Both sides are replaced together, even when only one is too long.
    const bool portrait = layer.height > layer.width;
    const uint32_t w = portrait ? topHeight : topWidth;
    const uint32_t h = portrait ? topWidth : topHeight;
    if (layer.width > w || layer.height > h) {
        layer.width = w;
        layer.height = h;
    }
}

int SmallestOf(const std::vector<EncodedLayer>& layers)
{
    int chosen = -1;
    for (size_t i = 0; i < layers.size(); ++i)
        if (chosen < 0 || AreaOf(layers[i]) < AreaOf(layers[static_cast<size_t>(chosen)]))
            chosen = static_cast<int>(i);
    return chosen;
}

// The sent layer becomes the largest no larger than it whose macroblock
// rate fits `maxMBPS` (the smallest when none does); 0 is no limit.
void HoldToRate(LayerPlan& plan, uint32_t maxMBPS)
{
    // Without a sent layer there is no index to look up, so the plan must be left alone before
    // `sent` is used below.
    if (!maxMBPS || plan.sent < 0)
        return;
    const uint64_t sentArea = AreaOf(plan.encoded[static_cast<size_t>(plan.sent)]);
    int chosen = -1;
    for (size_t i = 0; i < plan.encoded.size(); ++i) {
        const EncodedLayer& layer = plan.encoded[i];
        const double rate = static_cast<double>(MacroblocksOf(layer.width, layer.height)) * layer.frameRate;
        // The sent layer is itself a candidate and stays if it fits. With 1280x720 sent at 30
        // frames per second (108000) and a limit of 50000, a 640x360 layer at 30 (40 x 23 x 30 =
        // 27600) takes its place.
        if (AreaOf(layer) > sentArea || rate > maxMBPS)
            continue;
        if (chosen < 0 || AreaOf(layer) > AreaOf(plan.encoded[static_cast<size_t>(chosen)]))
            chosen = static_cast<int>(i);
    }
    // Falling back to the smallest keeps `sent` a valid index even when no layer meets the limit.
    plan.sent = chosen >= 0 ? chosen : SmallestOf(plan.encoded);
}

} // namespace

bool TakesNoSwitchRecord(int32_t param)
{
    return param == kLayerParamDisable90P || param == 50 || param == 53 || param == 71;
}

LayerPlan LayerPlanOf(const testing::SourceChannelReport& report)
{
    LayerPlan plan;
    auto entropy = report.params.find(kParamEntropyMode);
    // Set ahead of the early return, so the entropy mode also holds for a plan without encoded
    // layers.
    plan.cabac = entropy != report.params.end() && entropy->second.value == 1;
    const uint64_t count = std::min<uint64_t>(report.config.uNumLayers, kVyrSourceConfigLayers);
    Limits capability;
    if (const std::vector<uint8_t>* record = RecordOf(report, kParamMaxEncoderCapability, kCapabilitySize))
        capability = Limits::Of(record->data());
    // Without the 1080p or 4K switch no layer is larger than 1280x720.
    const bool disable90p = ParamValue(report, kLayerParamDisable90P) == 1;
    // The 4K switch is tested first and wins when both are on.
    uint32_t topWidth = 1280;
    uint32_t topHeight = 720;
    if (ParamValue(report, kLayerParam4K) == 1) {
        topWidth = 3840;
        topHeight = 2160;
    } else if (ParamValue(report, kLayerParam1080P) == 1) {
        topWidth = 1920;
        topHeight = 1080;
    }
    for (uint64_t i = 0; i < count; ++i) {
        const st_VyrSourceLayerConfig& config = report.config.stLayers[i];
        if (!config.uEnabled)
            continue;
        // Marked before the layer is checked: a configuration whose enabled layers are all turned
        // down is still layered, with nothing to send, and is not mistaken for one without enabled
        // layers.
        plan.layered = true;
        EncodedLayer layer;
        layer.index = static_cast<uint32_t>(i);
        // Even sides the encoder library takes.
        layer.width = static_cast<uint32_t>(std::min<uint64_t>(config.uWidth, 0xFFFF)) & ~1u;
        layer.height = static_cast<uint32_t>(std::min<uint64_t>(config.uHeight, 0xFFFF)) & ~1u;
        layer.frameRate =
            config.fMaxFrameRate > 0 && config.fMaxFrameRate <= kFastestRate ? config.fMaxFrameRate : kDefaultLayerRate;
        layer.bitrate = config.uBitrate ? config.uBitrate : kDefaultLayerBitrate;
        // The sides are checked as configured, before the clamp above could hide a huge value.
        // Sides within 4096 may still make too large a frame: 4096x2304 is exactly 36864
        // macroblocks and passes, 4096x4096 is 65536 and is dropped.
        if (layer.width < 2 || layer.height < 2 || config.uWidth > kLargestSide || config.uHeight > kLargestSide ||
            MacroblocksOf(layer.width, layer.height) > kLargestFrameMbs)
            continue;
        if (disable90p && layer.width <= 160 && layer.height <= 90)
            continue;
        // Must precede the capability check, which judges the size really encoded: a 1920x1080
        // layer held to 1280x720 passes a maxFS of 3600.
        HoldToTopSize(layer, topWidth, topHeight);
        if (!capability.Fits(layer, true))
            continue;
        // Skipped layers leave gaps, so a position in `encoded` can differ from the configuration
        // index kept in layer.index.
        plan.encoded.push_back(layer);
    }
    if (plan.encoded.empty())
        return plan;
    const int top = LargestWithin(plan.encoded, nullptr);
    EncodedLayer& largest = plan.encoded[static_cast<size_t>(top)];
    // The capability's bit rate caps the largest layer alone; the smaller ones keep theirs.
    if (capability.maxBitRate)
        largest.bitrate = std::min<uint64_t>(largest.bitrate, capability.maxBitRate);
    // Stands when no stream is served. `chosen` lets the first served stream replace it with a
    // smaller layer; later streams can only raise the choice.
    plan.sent = top;
    bool chosen = false;
    std::vector<int> servedLayers;
    if (const std::vector<uint8_t>* record = RecordOf(report, kParamSubscribe, kSubscriptionSize)) {
        const uint32_t streams = std::min(Read32(record->data()), kSubscriptionStreams);
        for (uint32_t i = 0; i < streams; ++i) {
            const uint8_t* entry = record->data() + kSubscriptionEntries + i * kCapabilitySize;
            if (entry[kCapFeedback] != 1)
                continue;
            const Limits stream = Limits::Of(entry);
            // A stream whose limits no layer meets is given the smallest one rather than none.
            int within = LargestWithin(plan.encoded, &stream);
            if (within < 0)
                within = SmallestOf(plan.encoded);
            if (!chosen || AreaOf(plan.encoded[static_cast<size_t>(within)]) >
                               AreaOf(plan.encoded[static_cast<size_t>(plan.sent)]))
                plan.sent = within;
            chosen = true;
            servedLayers.push_back(within);
            LayerPlan::Stream served;
            served.did = plan.encoded[static_cast<size_t>(within)].index;
            // At most 8 ids are copied, since bytes 28 to 35 hold them and the count itself
            // follows at 36.
            const uint32_t vids = std::min<uint32_t>(Read32(entry + kCapNumVids), kCapVids);
            served.vids.assign(entry + kCapVidsAt, entry + kCapVidsAt + vids);
            served.bandwidth = static_cast<uint32_t>(
                std::min<uint64_t>(plan.encoded[static_cast<size_t>(within)].bitrate, 0xFFFFFFFF));
            plan.served.push_back(std::move(served));
        }
    }
    if (const std::vector<uint8_t>* record = RecordOf(report, kParamDPCCapability, kCapabilitySize))
        HoldToRate(plan, Read32(record->data() + kCapMaxMBPS));
    // Taken after HoldToRate, so the bit-rate sum and the simulcast list both follow the lowered
    // layer.
    const uint64_t sentArea = AreaOf(plan.encoded[static_cast<size_t>(plan.sent)]);
    for (const EncodedLayer& layer : plan.encoded)
        if (AreaOf(layer) <= sentArea)
            plan.servedBitrate += layer.bitrate;
    // Point to point: only the largest served layer goes out.
    if (servedLayers.empty() || ParamValue(report, kParamP2P) == 1)
        servedLayers.assign(1, plan.sent);
    // `layer` is a copy that is cut down to the sent layer. Several streams can then name the same
    // layer, hence the search before adding it.
    for (int layer : servedLayers) {
        if (AreaOf(plan.encoded[static_cast<size_t>(layer)]) > sentArea)
            layer = plan.sent;
        if (std::find(plan.simulcast.begin(), plan.simulcast.end(), layer) == plan.simulcast.end())
            plan.simulcast.push_back(layer);
    }
    std::sort(plan.simulcast.begin(), plan.simulcast.end(), [&plan](int a, int b) {
        return AreaOf(plan.encoded[static_cast<size_t>(a)]) < AreaOf(plan.encoded[static_cast<size_t>(b)]);
    });
    return plan;
}

// `entry` must point to a whole 80-byte entry, as its length is not checked here.
bool SubscribedStreamServed(const testing::SourceChannelReport& report, const uint8_t* entry)
{
    const Limits stream = Limits::Of(entry);
    testing::SourceChannelReport unsubscribed = report;
    unsubscribed.params.erase(kParamSubscribe);
    const LayerPlan plan = LayerPlanOf(unsubscribed);
    if (plan.layered)
        return LargestWithin(plan.encoded, &stream) >= 0;
    uint64_t smallest = 0;
    const uint64_t layers = std::min<uint64_t>(report.config.uNumLayers, kVyrSourceConfigLayers);
    for (uint64_t i = 0; i < layers; ++i) {
        const uint64_t mbs = MacroblocksOf(report.config.stLayers[i].uWidth, report.config.stLayers[i].uHeight);
        if (i == 0 || mbs < smallest)
            smallest = mbs;
    }
    // A maxFS of 0 is not unlimited here, unlike in Limits::Fits: it passes only when `smallest`
    // is 0, as it is without configured layers.
    return stream.maxFS >= smallest;
}

void ScaleI420(const I420Planes& from, uint32_t fromWidth, uint32_t fromHeight, std::vector<uint8_t>& to,
               uint32_t width, uint32_t height)
{
    // Target sides must be even and at least 2, or the chroma planes would not match luma / 4 and
    // a chroma width could be 0 in the modulo below. 640x360 takes 230400 + 2 x 57600 = 345600
    // bytes. `to` must not own the source planes, because resizing may move them.
    const size_t luma = size_t{width} * height;
    to.resize(luma + 2 * (luma / 4));
    uint8_t* toPlanes[3] = {to.data(), to.data() + luma, to.data() + luma + luma / 4};
    for (int plane = 0; plane < 3; ++plane) {
        const uint32_t fw = plane ? fromWidth / 2 : fromWidth;
        const uint32_t fh = plane ? fromHeight / 2 : fromHeight;
        const uint32_t w = plane ? width / 2 : width;
        const uint32_t h = plane ? height / 2 : height;
        for (uint32_t y = 0; y < h; ++y) {
            // Rounding down keeps the source row below `fh`: from 1080 to 720 rows, rows 0, 1, 2
            // and 3 read 0, 1, 3 and 4.
            const uint8_t* row = from.data[plane] + size_t{uint64_t{y} * fh / h} * from.stride[plane];
            uint8_t* out = toPlanes[plane] + size_t{y} * w;
            // Whole ratios, equal widths included, need just a fixed step: 1280 to 640 reads every
            // second sample.
            if (fw % w == 0) {
                const uint32_t step = fw / w;
                for (uint32_t x = 0; x < w; ++x)
                    out[x] = row[size_t{x} * step];
                continue;
            }
            // Column x takes source column x * fw / w, stepped along without
            // a division per sample.
            uint32_t column = 0;
            // Holds the remainder of x * fw / w. For 1920 to 1280 it runs 0, 640, 0 while the
            // column goes 0, 1, 3; when enlarging, a column repeats until the remainder reaches
            // `w`.
            uint32_t rest = 0;
            for (uint32_t x = 0; x < w; ++x) {
                out[x] = row[column];
                rest += fw;
                while (rest >= w) {
                    rest -= w;
                    ++column;
                }
            }
        }
    }
}

} // namespace kodo
