// The H.264 parameters a receiver is told for each spatial layer of a video
// stream. Pure computation over constant tables: no state, no allocation,
// no lock, no trace line.
#include "zeq/ZeqH264SpatialLayerInfo.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace zeq {
namespace {

constexpr int32_t kMaxSpatialLayers = 6;
constexpr int32_t kMaxTemporalLayers = 3;

struct H264Level {
    uint32_t uMaxBitRate;
    uint32_t uMaxMBPS;
    uint32_t uMaxFS;
};

// Row: the level's major number from 1; column: its minor number. Maximum
// bit rate, macroblock rate and frame size as the standard's level limits,
// except that levels 1 and 1.1 announce a frame size of 60 and level 5.2
// announces neither a macroblock rate nor a frame size.
constexpr int32_t kLevelMajors = 5;
constexpr int32_t kLevelMinors = 3;
constexpr H264Level kLevels[kLevelMajors][kLevelMinors] = {
    {{64, 1485, 60}, {192, 3000, 60}, {384, 6000, 396}},
    {{2000, 11880, 396}, {4000, 19800, 792}, {4000, 20250, 1620}},
    {{10000, 40500, 1620}, {14000, 108000, 3600}, {20000, 216000, 5120}},
    {{20000, 245760, 8192}, {50000, 245760, 8192}, {50000, 522240, 8704}},
    {{135000, 589824, 22080}, {240000, 983040, 36864}, {240000, 0, 0}},
};

// How much of the full frame rate each spatial layer gets when the request
// scales it: layer i sends kFrameRateScale[i] / kFrameRateScale[top].
constexpr float kFrameRateScale[kMaxSpatialLayers] = {1, 2, 4, 4, 4, 4};

constexpr uint32_t kProfileBaseline = 0x420000; // profile_idc 66, no constraint flags

// Truncation to an unsigned 32-bit value that stays defined for any float a
// caller's frame rate can lead to: NaN and negative values give 0, values
// beyond the range its largest value.
[[nodiscard]] uint32_t SaturatedTruncate(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 4294967296.0f)
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(value);
}

[[nodiscard]] uint32_t SaturatedCeiling(float value) { return SaturatedTruncate(std::ceil(value)); }

// The bit rate (in level-table units) a macroblock rate needs: a piecewise
// fit, 64 below 844 and 1671 from 144078 on, continuous at the joints.
[[nodiscard]] uint32_t EstimateBitRate(uint32_t mbps)
{
    if (mbps < 844)
        return 64;
    if (mbps <= 6653) {
        float v = -3473.8f - static_cast<float>(mbps);
        v *= 0.1664f;
        v += 2110.1162f;
        v = std::sqrt(v);
        v += -45.936f;
        v *= 0.5f;
        v /= -0.0416f;
        return SaturatedCeiling(v);
    }
    if (mbps <= 46220) {
        const float exponent = (static_cast<float>(mbps) + 199245.0f) / 36009.0f;
        return SaturatedCeiling(std::exp(exponent));
    }
    if (mbps <= 144077) {
        const float logarithm = std::log(static_cast<float>(mbps) / 11750.0f);
        const float quotient = static_cast<float>(static_cast<double>(logarithm) / 0.0015);
        return SaturatedCeiling(quotient);
    }
    return 1671;
}

// Macroblocks along one side: a partial block counts as a whole one.
[[nodiscard]] uint32_t Macroblocks(uint32_t pixels) { return (pixels >> 4) + ((pixels & 0xF) != 0 ? 1 : 0); }

[[nodiscard]] uint32_t MaxBitRateFor(int32_t width, int32_t height)
{
    const int32_t side = width < height ? width : height;
    if (side < 180)
        return 63999;
    if (side < 360)
        return 127999;
    if (side < 540)
        return 255999;
    if (side < 720)
        return 479999;
    return 639000;
}

// The first level whose bit rate exceeds the estimate sets the level_idc and
// raises the macroblock rate and frame size to its own; none leaves them.
void ApplyLevel(ZeqVideoMediaCapability& layer, uint32_t mbps, uint32_t frameSize, uint32_t bitRate)
{
    uint32_t levelIdc = 0;
    for (int32_t major = 0; major < kLevelMajors && levelIdc == 0; ++major) {
        for (int32_t minor = 0; minor < kLevelMinors; ++minor) {
            const H264Level& level = kLevels[major][minor];
            if (level.uMaxBitRate > bitRate) {
                levelIdc = static_cast<uint32_t>(10 * (major + 1) + minor);
                mbps = mbps > level.uMaxMBPS ? mbps : level.uMaxMBPS;
                frameSize = frameSize > level.uMaxFS ? frameSize : level.uMaxFS;
                break;
            }
        }
    }
    layer.uProfileLevelId = kProfileBaseline + levelIdc;
    layer.uMaxMBPS = mbps;
    layer.uMaxFS = frameSize;
}

} // namespace
} // namespace zeq

extern "C" ZEQRESULT ZeqGetH264SpatialLayerInfo(const zeq::ZeqH264SpatialLayerRequest* pRequest,
                                                zeq::ZeqVideoMediaCapability* pLayers, int32_t* pLayerCount)
{
    using namespace zeq;
    if (!pLayers || !pRequest || !pLayerCount || *pLayerCount <= 0)
        return ZEQ_E_INVALIDARG;
    if (*pLayerCount > kMaxSpatialLayers)
        *pLayerCount = kMaxSpatialLayers;
    const int32_t count = *pLayerCount;

    // Temporal layers: the full rate and each half of it below, two or three.
    const float frameRate = pRequest->fFrameRate;
    const int32_t temporal = pRequest->iTemporalScalable == 1 && frameRate > 18.0f ? 3 : 2;
    float rates[kMaxTemporalLayers] = {};
    rates[temporal - 1] = frameRate;
    for (int32_t k = temporal - 2; k >= 0; --k)
        rates[k] = rates[k + 1] * 0.5f;

    // A layer below the lowest temporal rate keeps the rate of the one before.
    float rate = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        ZeqVideoMediaCapability& layer = pLayers[i];
        float layerRate = frameRate;
        if (pRequest->iScaleFrameRate == 1)
            layerRate = frameRate * kFrameRateScale[i] / kFrameRateScale[count - 1];

        uint32_t entries = 0;
        if (layerRate >= rates[0]) {
            for (int32_t k = 0; k < temporal; ++k) {
                rate = rates[k];
                layer.uFrameRates[k] = SaturatedTruncate(rates[k] * 100.0f);
                entries = static_cast<uint32_t>(k + 1);
                if (!(k + 1 < temporal && layerRate >= rates[k + 1]))
                    break;
            }
        }
        layer.uFrameRateNumber = entries;

        const uint32_t frameSize = Macroblocks(layer.uWidth) * Macroblocks(layer.uHeight);
        const uint32_t mbps = SaturatedTruncate(static_cast<float>(frameSize) * rate);
        ApplyLevel(layer, mbps, frameSize, EstimateBitRate(mbps));
        layer.uMaxBitRate = MaxBitRateFor(static_cast<int32_t>(layer.uWidth), static_cast<int32_t>(layer.uHeight));
    }
    return ZEQ_S_OK;
}
