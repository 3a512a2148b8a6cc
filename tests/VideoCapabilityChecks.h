#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "corekit/testing.h"
#include "zeq/IZeqMediaInfo.h"
#include "zeq/ZeqVideoMediaCapability.h"

namespace zeqtest {

// One video capability record as a test expects it.
struct VideoCapability {
    uint32_t width;
    uint32_t height;
    uint32_t profileLevelId;
    uint32_t maxMBPS;
    uint32_t maxFS;
    std::vector<uint32_t> frameRates;
    uint32_t maxBitRate;
};

// The size and computed fields of `got` are `want`; the frame-rate entries
// past those in use and the trailing bytes hold `unused` in every byte.
inline void ExpectLayer(const zeq::ZeqVideoMediaCapability& got, const VideoCapability& want, uint8_t unused)
{
    EXPECT_EQ(got.uWidth, want.width);
    EXPECT_EQ(got.uHeight, want.height);
    EXPECT_EQ(got.uProfileLevelId, want.profileLevelId);
    EXPECT_EQ(got.uMaxMBPS, want.maxMBPS);
    EXPECT_EQ(got.uMaxFS, want.maxFS);
    EXPECT_EQ(got.uMaxBitRate, want.maxBitRate);
    ASSERT_EQ(got.uFrameRateNumber, want.frameRates.size());
    const uint32_t unusedWord = 0x01010101u * unused;
    for (size_t k = 0; k < 3; ++k)
        EXPECT_EQ(got.uFrameRates[k], k < want.frameRates.size() ? want.frameRates[k] : unusedWord) << k;
    for (uint8_t byte : got.uReserved)
        EXPECT_EQ(byte, unused);
}

// Every record of `info`, read through GetMediaCapabilities.
inline std::vector<zeq::ZeqVideoMediaCapability> ReadCapabilities(zeq::IZeqMediaInfo* info)
{
    int count = -1;
    EXPECT_EQ(info->GetCapabilityNumber(count), ZEQ_S_OK);
    std::vector<zeq::ZeqVideoMediaCapability> records;
    for (int i = 0; i < count; ++i) {
        zeq::ZeqVideoMediaCapability record{};
        record.stBase.eMediaType = 1;
        EXPECT_EQ(info->GetMediaCapabilities(i, &record.stBase, sizeof record), ZEQ_S_OK) << i;
        records.push_back(record);
    }
    return records;
}

// The records of `info` are `expected`, in order, all video of `codecType`
// with nothing in the trailing bytes or the unused frame-rate entries.
inline void ExpectCapabilities(zeq::IZeqMediaInfo* info, uint32_t codecType,
                               const std::vector<VideoCapability>& expected)
{
    const std::vector<zeq::ZeqVideoMediaCapability> records = ReadCapabilities(info);
    ASSERT_EQ(records.size(), expected.size());
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE("capability " + std::to_string(i));
        EXPECT_EQ(records[i].stBase.eMediaType, 1u);
        EXPECT_EQ(records[i].eCodecType, codecType);
        ExpectLayer(records[i], expected[i], 0);
    }
}

// The captured line with exactly this text and level exists.
inline bool HasLine(const corekit::testing::TraceCapture& capture, unsigned long level, const std::string& text)
{
    for (const auto& line : capture.Lines()) {
        if (line.level == level && line.text == text)
            return true;
    }
    return false;
}

} // namespace zeqtest
