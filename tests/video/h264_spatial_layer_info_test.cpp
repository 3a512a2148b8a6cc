#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "CaseTable.h"
#include "VideoCapabilityChecks.h"
#include "zeq/ZeqH264SpatialLayerInfo.h"

namespace {

using zeq::ZeqH264SpatialLayerRequest;
using zeq::ZeqVideoMediaCapability;

constexpr uint32_t kBaseline = 0x420000;
constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();
// What a record holds before the call, in every byte the call must not touch.
constexpr uint8_t kUntouched = 0xA5;
constexpr uint32_t kUntouchedWord = 0xA5A5A5A5u;

struct Size {
    uint32_t width;
    uint32_t height;
};

struct Layer {
    uint32_t profileLevelId;
    uint32_t maxMBPS;
    uint32_t maxFS;
    std::vector<uint32_t> frameRates;
    uint32_t maxBitRate;
};

struct LayerCase {
    std::string name;
    int32_t temporalScalable;
    float frameRate;
    int32_t scaleFrameRate;
    std::vector<Size> sizes;
    std::vector<Layer> expected;
};

std::vector<ZeqVideoMediaCapability> Records(const std::vector<Size>& sizes)
{
    std::vector<ZeqVideoMediaCapability> records(sizes.size());
    std::memset(records.data(), kUntouched, records.size() * sizeof(ZeqVideoMediaCapability));
    for (size_t i = 0; i < sizes.size(); ++i) {
        records[i].uWidth = sizes[i].width;
        records[i].uHeight = sizes[i].height;
    }
    return records;
}

bool AllUntouched(const uint8_t* bytes, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        if (bytes[i] != kUntouched)
            return false;
    }
    return true;
}

const std::vector<uint32_t> kAvc30 = {1500, 3000};
const std::vector<uint32_t> kSvc30 = {750, 1500, 3000};

const LayerCase kLayerCases[] = {
    {"Hd720At30", 0, 30.0f, 0, {{1280, 720}}, {{kBaseline + 20, 108000, 3600, kAvc30, 639000}}},
    {"ThreeSvcLayersAt30",
     1,
     30.0f,
     0,
     {{320, 180}, {640, 360}, {1280, 720}},
     {{kBaseline + 12, 7200, 396, kSvc30, 127999},
      {kBaseline + 20, 27600, 920, kSvc30, 255999},
      {kBaseline + 20, 108000, 3600, kSvc30, 639000}}},
    // The level's own macroblock rate lies above the computed 900.
    {"Tiny160x90At15", 0, 15.0f, 0, {{160, 90}}, {{kBaseline + 11, 3000, 60, {750, 1500}, 63999}}},
    {"SvcAtExactly18HasTwoTemporalLayers",
     1,
     18.0f,
     0,
     {{320, 180}},
     {{kBaseline + 12, 6000, 396, {900, 1800}, 127999}}},
    {"SvcAbove18HasThreeTemporalLayers",
     1,
     24.0f,
     0,
     {{320, 180}},
     {{kBaseline + 12, 6000, 396, {600, 1200, 2400}, 127999}}},
    {"AvcAbove18StaysWithTwoTemporalLayers",
     0,
     24.0f,
     0,
     {{320, 180}},
     {{kBaseline + 12, 6000, 396, {1200, 2400}, 127999}}},
    // The first layer runs at 7.5, below the lowest temporal rate of 15: no
    // entry, and the working rate is still 0.
    {"ScaledFrameRates",
     0,
     30.0f,
     1,
     {{320, 180}, {640, 360}, {1280, 720}},
     {{kBaseline + 11, 3000, 240, {}, 127999},
      {kBaseline + 12, 13800, 920, {1500}, 255999},
      {kBaseline + 20, 108000, 3600, kAvc30, 639000}}},
    {"FullHdAt30", 0, 30.0f, 0, {{1920, 1080}}, {{kBaseline + 20, 244800, 8160, kAvc30, 639000}}},
    {"PartialMacroblockColumnCounts", 0, 30.0f, 0, {{1281, 720}}, {{kBaseline + 20, 109350, 3645, kAvc30, 639000}}},
    {"PartialMacroblockRowCounts", 0, 30.0f, 0, {{1280, 721}}, {{kBaseline + 20, 110400, 3680, kAvc30, 639000}}},
    // One macroblock, so that the macroblock rate is the frame rate itself:
    // the level thresholds of the bit-rate estimate.
    {"BelowLevel12", 0, 3782.0f, 0, {{16, 16}}, {{kBaseline + 11, 3782, 60, {189100, 378200}, 63999}}},
    {"FirstOfLevel12", 0, 3783.0f, 0, {{16, 16}}, {{kBaseline + 12, 6000, 396, {189150, 378300}, 63999}}},
    {"LastOfLevel12", 0, 14937.0f, 0, {{16, 16}}, {{kBaseline + 12, 14937, 396, {746850, 1493700}, 63999}}},
    {"FirstOfLevel2", 0, 14938.0f, 0, {{16, 16}}, {{kBaseline + 20, 14938, 396, {746900, 1493800}, 63999}}},
    // Frame rates no stream has: every conversion to an integer saturates.
    {"NaNFrameRate", 0, std::nanf(""), 0, {{1280, 720}}, {{kBaseline + 11, 3000, 3600, {}, 639000}}},
    {"NegativeFrameRate", 0, -30.0f, 0, {{1280, 720}}, {{kBaseline + 11, 3000, 3600, {}, 639000}}},
    {"NegativeScaledFrameRate",
     0,
     -30.0f,
     1,
     {{320, 180}, {640, 360}},
     {{kBaseline + 11, 3000, 240, {0, 0}, 127999}, {kBaseline + 11, 3000, 920, {}, 255999}}},
    {"InfiniteFrameRate",
     0,
     std::numeric_limits<float>::infinity(),
     0,
     {{16, 16}},
     {{kBaseline + 20, kMax, 396, {kMax, kMax}, 63999}}},
    {"FrameRateBeyondTheRange", 1, 1e10f, 0, {{16, 16}}, {{kBaseline + 20, kMax, 396, {kMax, kMax, kMax}, 63999}}},
    {"NoMacroblocksAtAnInfiniteRate",
     0,
     std::numeric_limits<float>::infinity(),
     0,
     {{0, 720}},
     {{kBaseline + 11, 3000, 60, {kMax, kMax}, 63999}}},
};

class H264SpatialLayerInfo : public ::testing::TestWithParam<LayerCase> {};

TEST_P(H264SpatialLayerInfo, FillsEveryLayer)
{
    const LayerCase& c = GetParam();
    const ZeqH264SpatialLayerRequest request{c.temporalScalable, 1, 2, c.frameRate, c.scaleFrameRate};
    std::vector<ZeqVideoMediaCapability> records = Records(c.sizes);
    int32_t count = static_cast<int32_t>(records.size());
    ASSERT_EQ(ZeqGetH264SpatialLayerInfo(&request, records.data(), &count), ZEQ_S_OK);
    EXPECT_EQ(count, static_cast<int32_t>(c.expected.size()));
    for (size_t i = 0; i < c.expected.size(); ++i) {
        SCOPED_TRACE("layer " + std::to_string(i));
        const Layer& want = c.expected[i];
        // Media type, codec type, size, unused entries and the trailing
        // bytes are the caller's.
        EXPECT_EQ(records[i].stBase.eMediaType, kUntouchedWord);
        EXPECT_EQ(records[i].eCodecType, kUntouchedWord);
        zeqtest::ExpectLayer(records[i],
                             {c.sizes[i].width, c.sizes[i].height, want.profileLevelId, want.maxMBPS, want.maxFS,
                              want.frameRates, want.maxBitRate},
                             kUntouched);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, H264SpatialLayerInfo, ::testing::ValuesIn(kLayerCases), CaseName<LayerCase>);

struct RefusalCase {
    std::string name;
    bool request;
    bool layers;
    bool countPointer;
    int32_t count;
};

const RefusalCase kRefusalCases[] = {
    {"NullRequest", false, true, true, 1},   {"NullLayers", true, false, true, 1},
    {"NullCount", true, true, false, 1},     {"ZeroCount", true, true, true, 0},
    {"NegativeCount", true, true, true, -1}, {"LowestCount", true, true, true, std::numeric_limits<int32_t>::min()},
};

class H264SpatialLayerInfoRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(H264SpatialLayerInfoRefusal, WritesNothing)
{
    const RefusalCase& c = GetParam();
    const ZeqH264SpatialLayerRequest request{1, 0, 0, 30.0f, 0};
    std::vector<ZeqVideoMediaCapability> records(2);
    std::memset(records.data(), kUntouched, records.size() * sizeof(ZeqVideoMediaCapability));
    int32_t count = c.count;
    EXPECT_EQ(ZeqGetH264SpatialLayerInfo(c.request ? &request : nullptr, c.layers ? records.data() : nullptr,
                                         c.countPointer ? &count : nullptr),
              ZEQ_E_INVALIDARG);
    EXPECT_EQ(count, c.count);
    EXPECT_TRUE(AllUntouched(
        reinterpret_cast<const uint8_t*>(records.data()), records.size() * sizeof(ZeqVideoMediaCapability)));
}

INSTANTIATE_TEST_SUITE_P(Table, H264SpatialLayerInfoRefusal, ::testing::ValuesIn(kRefusalCases), CaseName<RefusalCase>);

TEST(H264SpatialLayerInfoCount, AboveSixIsSetToSixAndOnlySixAreFilled)
{
    const ZeqH264SpatialLayerRequest request{0, 0, 0, 30.0f, 0};
    std::vector<ZeqVideoMediaCapability> records = Records(std::vector<Size>(9, Size{1280, 720}));
    int32_t count = 9;
    ASSERT_EQ(ZeqGetH264SpatialLayerInfo(&request, records.data(), &count), ZEQ_S_OK);
    EXPECT_EQ(count, 6);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(records[i].uProfileLevelId, kBaseline + 20) << i;
        EXPECT_EQ(records[i].uMaxMBPS, 108000u) << i;
    }
    for (size_t i = 6; i < 9; ++i) {
        EXPECT_EQ(records[i].uProfileLevelId, kUntouchedWord) << i;
        EXPECT_EQ(records[i].uFrameRateNumber, kUntouchedWord) << i;
    }
}

// With scaling, the top layer of the clamped count runs at the full rate.
TEST(H264SpatialLayerInfoCount, ScalingUsesTheClampedCount)
{
    const ZeqH264SpatialLayerRequest request{0, 0, 0, 30.0f, 1};
    std::vector<ZeqVideoMediaCapability> records = Records(std::vector<Size>(8, Size{16, 16}));
    int32_t count = 8;
    ASSERT_EQ(ZeqGetH264SpatialLayerInfo(&request, records.data(), &count), ZEQ_S_OK);
    ASSERT_EQ(count, 6);
    const uint32_t entries[6] = {0, 1, 2, 2, 2, 2};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(records[i].uFrameRateNumber, entries[i]) << i;
}

} // namespace
