/*
 * Works out the size and frame rate a capture should deliver, from the kept source record, the
 * largest configured layer and the kept height and macroblock limits. AnswerEncodeControl gathers
 * these from the report, EncodeControlSize does the arithmetic, and the record goes back with only
 * its size and rate changed. Nothing is stored between calls.
 */
#include "source_encode_control.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kodo/VyrResult.h"
#include "kodo/VyrShareSourceParams.h"
#include "source_screen_encode.h"

namespace kodo {

namespace {

// Copied to and from raw parameter bytes, so the order and types of the fields must stay as they
// are.
struct SourceRecord {
    uint32_t sourceType;
    int32_t width;
    int32_t height;
    float frameRate;
};
static_assert(sizeof(SourceRecord) == kEncodeControlRecordSize, "the source record is 16 bytes");

// Even, within int32_t, and small enough that the product of two sides fits in int64_t.
constexpr int64_t kLargestSide = 0x7FFFFFFE;

int64_t Even(int64_t side) { return std::max<int64_t>(side & ~int64_t{1}, 2); }

// A partly filled block counts whole: 1920x1080 is 120 x 68 = 8160.
int64_t MacroblocksOf(int64_t width, int64_t height) { return ((width + 15) / 16) * ((height + 15) / 16); }

// The 32-bit number a parameter keeps as data, or its value.
int64_t KeptNumber(const testing::SourceChannelReport& report, int32_t param)
{
    auto it = report.params.find(param);
    if (it == report.params.end())
        return 0;
    // Four bytes of data or more win over the value; a parameter that was not set reads as 0,
    // which the size limits take as none.
    if (it->second.data.size() >= sizeof(int32_t)) {
        int32_t number = 0;
        std::memcpy(&number, it->second.data.data(), sizeof number);
        return number;
    }
    return it->second.value;
}

// The source's aspect ratio at height `h2`.
void ToHeight(int64_t sourceWidth, int64_t sourceHeight, int64_t h2, int64_t& w, int64_t& h)
{
    w = Even(sourceWidth * h2 / sourceHeight);
    h = Even(h2);
}

// The largest layer of the configuration: its size and frame rate.
struct HighestLayer {
    int64_t width = 0;
    int64_t height = 0;
    float frameRate = 0;
};
HighestLayer HighestOf(const st_VyrSourceConfigParams& config)
{
    HighestLayer highest;
    const uint64_t count = std::min<uint64_t>(config.uNumLayers, kVyrSourceConfigLayers);
    for (uint64_t i = 0; i < count; ++i) {
        const st_VyrSourceLayerConfig& layer = config.stLayers[i];
        const auto w = static_cast<int64_t>(std::min<uint64_t>(layer.uWidth, kLargestSide));
        const auto h = static_cast<int64_t>(std::min<uint64_t>(layer.uHeight, kLargestSide));
        // A layer with a zero side is skipped, and of two equal areas the earlier layer stays.
        if (w == 0 || h == 0 || w * h <= highest.width * highest.height)
            continue;
        highest = {w, h, layer.fMaxFrameRate};
    }
    return highest;
}

} // namespace

bool KeptSourceRate(const testing::SourceChannelReport& report, float& frameRate)
{
    auto it = report.params.find(VYR_ENCODE_CONTROL_SOURCE_INFO);
    if (it == report.params.end() || it->second.data.size() < sizeof(SourceRecord))
        return false;
    SourceRecord record{};
    std::memcpy(&record, it->second.data.data(), sizeof record);
    if (!std::isfinite(record.frameRate) || !(record.frameRate > 0))
        return false;
    frameRate = record.frameRate;
    return true;
}

void EncodeControlSize(int64_t width, int64_t height, int64_t layerWidth, int64_t layerHeight, int64_t minHeight,
                       int64_t maxHeight, int64_t maxFs, int64_t& outWidth, int64_t& outHeight)
{
    int64_t w = std::min(width, kLargestSide);
    int64_t h = std::min(height, kLargestSide);
    // Without a real size there is nothing to scale, and the divisions below must not meet a zero
    // side.
    if (w <= 0 || h <= 0) {
        outWidth = std::max<int64_t>(w, 0);
        outHeight = std::max<int64_t>(h, 0);
        return;
    }
    // The later steps scale from the source's own size again, so their rounding does not add up.
    const int64_t sourceWidth = w;
    const int64_t sourceHeight = h;
    if (layerWidth > 0 && layerHeight > 0 && (w > layerWidth || h > layerHeight)) {
        // The side that overshoots more decides. For 1920x1080 into 1280x960, 1920 * 960 is above
        // 1080 * 1280, so the width becomes 1280 and the height 1080 * 1280 / 1920 = 720.
        if (w * layerHeight >= h * layerWidth) {
            h = Even(h * layerWidth / w);
            w = Even(layerWidth);
        } else {
            w = Even(w * layerHeight / h);
            h = Even(layerHeight);
        }
    }
    if (maxHeight > 0 && h > maxHeight)
        ToHeight(sourceWidth, sourceHeight, maxHeight, w, h);
    // Runs after the ceiling, so the minimum wins when the two conflict.
    const int64_t floor = std::min(minHeight, sourceHeight);
    if (minHeight > 0 && h < floor)
        ToHeight(sourceWidth, sourceHeight, floor, w, h);
    if (maxFs > 0) {
        // Down by the square root of the excess, then step by step.
        if (MacroblocksOf(w, h) > maxFs) {
            // A macroblock has 256 luma samples. For 2560x1440 and a limit of 3600, the scale is
            // sqrt(921600 / 3686400) = 0.5, giving 1280x720, which is 80 x 45 = 3600 blocks.
            const double scale = std::sqrt(static_cast<double>(maxFs) * 256.0 / (static_cast<double>(w) * h));
            ToHeight(sourceWidth, sourceHeight, static_cast<int64_t>(static_cast<double>(h) * scale), w, h);
        }
        // Blocks partly filled at the edges can still leave the size above the limit. Each step
        // takes two lines off, and height 2 ends the search even if the limit is not met.
        while (MacroblocksOf(w, h) > maxFs && h > 2)
            ToHeight(sourceWidth, sourceHeight, h - 2, w, h);
    }
    outWidth = w;
    outHeight = h;
}

int32_t AnswerEncodeControl(const testing::SourceChannelReport& report, const testing::SourceParam& source,
                            int64_t& value, void* data, uint32_t size)
{
    if (source.data.size() < sizeof(SourceRecord))
        return VYR_E_INVALIDARG;
    if (!data || size < sizeof(SourceRecord))
        return VYR_E_OUTOFMEMORY;
    SourceRecord record{};
    std::memcpy(&record, source.data.data(), sizeof record);
    const HighestLayer layer = HighestOf(report.config);
    int64_t w = 0;
    int64_t h = 0;
    EncodeControlSize(record.width, record.height, layer.width, layer.height,
                      KeptNumber(report, VYR_DOWNSAMPLE_MIN_HEIGHT), KeptNumber(report, VYR_DOWNSAMPLE_MAX_HEIGHT),
                      KeptNumber(report, VYR_CAPTURE_MAX_FS), w, h);
    record.width = static_cast<int32_t>(w);
    record.height = static_cast<int32_t>(h);
    const float coded = IsScreenSource(report.sourceType) ? ScreenCodingRate(report, layer.frameRate) : layer.frameRate;
    // The rate is only ever lowered: 30 with a coded rate of 15 becomes 15, while 10 stays 10. A
    // record without a positive rate takes the coded one.
    if (coded > 0 && (!(record.frameRate > 0) || coded < record.frameRate))
        record.frameRate = coded;
    std::memcpy(data, &record, sizeof record);
    value = source.value;
    return VYR_OK;
}

} // namespace kodo
