/*
 * Decides how a screen source is coded: as screen content or as video, at which frame rate, bit
 * rate and size. The answers come from the parameters kept in the channel report, so nothing is
 * stored here and a changed parameter shows at the next call. ApplyScreenSettings brings the
 * decisions together in the encoder settings, using ScreenCodingRate, which in turn depends on
 * ScreenContentOf. FitScreenPicture stands apart and works out the coded size of one picture from
 * its limits.
 */
#include "source_screen_encode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kodo/VyrShareSourceParams.h"
#include "source_encode_control.h"

namespace kodo {

namespace {

constexpr int32_t kScreenSourceType = 3;
constexpr int32_t kScreenSourceTypeOther = 6;
constexpr int64_t kTextContent = 1;
constexpr int64_t kVideoContent = 2;
constexpr uint64_t kDefaultBitrate = 600000;
constexpr uint64_t kLargestBitrate = 0x7FFFFFFF;
constexpr uint64_t kLargestSide = 0xFFFF;

uint32_t EvenAtLeastTwo(uint64_t side)
{
    // The cap comes before the rounding, so the result stays even: 70000 becomes 65535, then
    // 65534. 101 becomes 100, and 1 would round to 0 and is raised to 2.
    side = std::min<uint64_t>(side, kLargestSide) & ~uint64_t{1};
    return static_cast<uint32_t>(side < 2 ? 2 : side);
}

} // namespace

bool ScreenCodedAsVideo(const testing::SourceChannelReport& report)
{
    auto it = report.params.find(VYR_SOURCE_TYPE);
    // A record shorter than four bytes is treated as if none was given. The value is copied out
    // with memcpy because the data is a plain byte buffer.
    if (it == report.params.end() || it->second.data.size() < sizeof(uint32_t))
        return false;
    uint32_t sourceType = 0;
    std::memcpy(&sourceType, it->second.data.data(), sizeof sourceType);
    return sourceType == kScreenSourceTypeOther;
}

ScreenContent ScreenContentOf(const testing::SourceChannelReport& report)
{
    if (ScreenCodedAsVideo(report))
        return ScreenContent::Video;
    // The content type applied, else the one the share prefers.
    auto it = report.params.find(VYR_SHARE_CONTENT_TYPE);
    if (it == report.params.end())
        it = report.params.find(VYR_SHARE_CONTENT_TYPE_PREFERRED);
    // The preferred type is looked up only when no applied one is kept. An applied value other
    // than 1 or 2 gives Unknown and does not fall back to the preference.
    if (it == report.params.end())
        return ScreenContent::Unknown;
    return it->second.value == kVideoContent  ? ScreenContent::Video
           : it->second.value == kTextContent ? ScreenContent::Text
                                              : ScreenContent::Unknown;
}

float ScreenCodingRate(const testing::SourceChannelReport& report, float layerRate)
{
    float sourceRate = 0;
    const bool sourceGiven = KeptSourceRate(report, sourceRate);
    const ScreenContent content = ScreenContentOf(report);
    // A video share with a source rate ignores the layer: 60 is held to 30, and 15 stays 15.
    // Without a source rate it goes on to the layer's rate below.
    if (content == ScreenContent::Video && sourceGiven)
        return std::min(sourceRate, kScreenVideoFrameRate);
    // NaN, infinity, zero and negative rates all count as no layer rate. A text share with a layer
    // rate of 30 then ends at 5, and one with a rate of 3 keeps 3.
    const bool layerGiven = std::isfinite(layerRate) && layerRate > 0;
    const float rate = layerGiven ? layerRate : sourceGiven ? sourceRate : kDefaultScreenFrameRate;
    return content == ScreenContent::Text ? std::min(rate, kScreenTextFrameRate) : rate;
}

bool IsScreenSource(int32_t sourceType)
{
    return sourceType == kScreenSourceType || sourceType == kScreenSourceTypeOther;
}

void ApplyScreenSettings(const testing::SourceChannelReport& report, EncoderSettings& settings)
{
    if (!IsScreenSource(report.sourceType))
        return;
    // Everything is set to a usable default before the layers are searched, since the return for
    // no usable layer leaves these values in place: send layer -1, size 0 and the default bit
    // rate.
    settings.screen = true;
    settings.screenAsVideo = ScreenCodedAsVideo(report);
    settings.layered = false;
    settings.sendLayers.clear();
    settings.sendLayer = -1;
    settings.screenWidth = settings.screenHeight = 0;
    settings.frameRate = ScreenCodingRate(report, 0);
    settings.bitrate = static_cast<uint32_t>(kDefaultBitrate);
    const EncoderSettings::Layer* highest = nullptr;
    for (const EncoderSettings::Layer& layer : settings.layers) {
        if (layer.width == 0 || layer.height == 0)
            continue;
        // Strictly larger, so the first of several layers with equal area wins.
        if (!highest || layer.width * layer.height > highest->width * highest->height)
            highest = &layer;
    }
    if (!highest)
        return;
    // `highest` points into settings.layers, so its distance from the start is the layer's index.
    // The vector must not be resized while the pointer is in use.
    settings.sendLayer = static_cast<int>(highest - settings.layers.data());
    settings.screenWidth = static_cast<uint32_t>(std::min<uint64_t>(highest->width, kLargestSide));
    settings.screenHeight = static_cast<uint32_t>(std::min<uint64_t>(highest->height, kLargestSide));
    settings.frameRate = ScreenCodingRate(report, highest->frameRate);
    // A layer with bit rate 0 keeps the default set above.
    if (highest->bitrate != 0)
        settings.bitrate = static_cast<uint32_t>(std::min<uint64_t>(highest->bitrate, kLargestBitrate));
}

void FitScreenPicture(uint32_t width, uint32_t height, uint32_t maxWidth, uint32_t maxHeight, uint32_t& outWidth,
                      uint32_t& outHeight)
{
    outWidth = width;
    outHeight = height;
    // A picture that fits keeps its exact size, odd sides included. A zero in either limit turns
    // both off.
    if (maxWidth == 0 || maxHeight == 0 || width == 0 || height == 0 || (width <= maxWidth && height <= maxHeight))
        return;
    // The smaller of the two ratios, in exact integer steps.
    if (uint64_t{width} * maxHeight >= uint64_t{height} * maxWidth) {
        // The width is the tighter side: 2560x1080 into 1280x720 gives 1280 and 1080 * 1280 / 2560
        // = 540.
        outWidth = EvenAtLeastTwo(maxWidth);
        outHeight = EvenAtLeastTwo(uint64_t{height} * maxWidth / width);
    } else {
        // The height is the tighter side: 1920x1200 into 1280x720 gives 720 and 1920 * 720 / 1200
        // = 1152.
        outHeight = EvenAtLeastTwo(maxHeight);
        outWidth = EvenAtLeastTwo(uint64_t{width} * maxHeight / height);
    }
}

} // namespace kodo
