/*
 * Reads a channel's quality level and capability parameters into one set of limits, then applies
 * them to a picture size and to a bit rate and frame rate. SourceLimitsOf has to run first; the
 * other two take its result and change the caller's values in place, only ever downwards. A limit
 * of 0 is skipped throughout.
 */
#include "source_limits.h"

#include <algorithm>
#include <cstring>

namespace kodo {

namespace {

constexpr int32_t kParamMeetingQuality = 3;
constexpr int32_t kParamDynamicPerf = 37;
constexpr int32_t kParamCapability = 20;
constexpr size_t kCapabilitySize = 80;
constexpr size_t kCapMaxFS = 8;
constexpr size_t kCapMaxFPS = 12;
constexpr size_t kCapMaxBitRate = 16;
constexpr uint32_t kSmallestSide = 16;

struct Box {
    uint32_t width;
    uint32_t height;
};

// The video engine's sizes of the quality levels; other levels set none.
Box BoxOfLevel(int64_t level)
{
    switch (level) {
    case 2:
        return {640, 360};
    case 4:
        return {1280, 720};
    case 5:
        return {1920, 1080};
    default:
        return {0, 0};
    }
}

void Narrow(SourceLimits& limits, Box box)
{
    if (box.width == 0)
        return;
    // The box of smaller area wins, so the order of the two parameters does not matter: levels 5
    // and 2 together give 640x360.
    if (limits.boxWidth == 0 || uint64_t{box.width} * box.height < uint64_t{limits.boxWidth} * limits.boxHeight) {
        limits.boxWidth = box.width;
        limits.boxHeight = box.height;
    }
}

uint32_t Read32(const std::vector<uint8_t>& data, size_t at)
{
    uint32_t value = 0;
    std::memcpy(&value, data.data() + at, sizeof value);
    return value;
}

uint64_t MacroblocksOf(uint32_t width, uint32_t height) { return uint64_t{(width + 15) / 16} * ((height + 15) / 16); }

} // namespace

SourceLimits SourceLimitsOf(const testing::SourceChannelReport& report)
{
    SourceLimits limits;
    for (int32_t param : {kParamMeetingQuality, kParamDynamicPerf}) {
        auto it = report.params.find(param);
        if (it != report.params.end())
            Narrow(limits, BoxOfLevel(it->second.value));
    }
    auto capability = report.params.find(kParamCapability);
    // A short record is ignored as a whole, which also keeps the unchecked reads below inside the
    // data.
    if (capability != report.params.end() && capability->second.data.size() >= kCapabilitySize) {
        limits.maxFS = Read32(capability->second.data, kCapMaxFS);
        limits.maxFPS = Read32(capability->second.data, kCapMaxFPS);
        limits.maxBitRate = Read32(capability->second.data, kCapMaxBitRate);
    }
    return limits;
}

void FitSourceLimits(const SourceLimits& limits, uint32_t& width, uint32_t& height)
{
    // The smaller ratio makes both sides fit: 1920x1200 in 1280x720 scales by 0.6 to 1152x720. The
    // box is not turned for upright pictures, so 1080x1920 scales by 0.375 to 404x720, 405 being
    // made even. The floor of 2 keeps a very thin picture from losing a side.
    if (limits.boxWidth && (width > limits.boxWidth || height > limits.boxHeight)) {
        const double scale =
            std::min(static_cast<double>(limits.boxWidth) / width, static_cast<double>(limits.boxHeight) / height);
        width = std::max<uint32_t>(static_cast<uint32_t>(width * scale) & ~1u, 2);
        height = std::max<uint32_t>(static_cast<uint32_t>(height * scale) & ~1u, 2);
    }
    // Shrinks by a sixteenth per round: 1280x720 (3600 macroblocks) under a maxFS of 3300 becomes
    // 1200x674, which is 75 x 43 = 3225. It stops once either side is 16 or less, so a tiny maxFS
    // may remain exceeded.
    while (limits.maxFS && MacroblocksOf(width, height) > limits.maxFS && width > kSmallestSide &&
           height > kSmallestSide) {
        width = (width * 15 / 16) & ~1u;
        height = (height * 15 / 16) & ~1u;
    }
}

void CapSourceRate(const SourceLimits& limits, uint32_t& bitrate, float& frameRate)
{
    // The two caps are independent: lowering the bit rate leaves the frame rate as it is, and the
    // reverse.
    if (limits.maxBitRate && bitrate > limits.maxBitRate)
        bitrate = limits.maxBitRate;
    if (limits.maxFPS && frameRate > static_cast<float>(limits.maxFPS))
        frameRate = static_cast<float>(limits.maxFPS);
}

} // namespace kodo
