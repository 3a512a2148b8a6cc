/*
 * Checks session-type labels, raw-video row sizes and whole-record copies against literal expected
 * values; the tests share no state.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ZeqMediaVocabulary.h"

namespace {

TEST(MediaVocabulary, SessionTypeLabels)
{
    const std::pair<int, const char*> cases[] = {
        {0, "[Audio]"},     {1, "[Video]"},   {2, "[ScreenShare]"}, {3, "[AudioSlide]"},       {4, "[Application]"},
        {5, "[Gamestate]"}, {6, "[Unknown]"}, {-1, "[Unknown]"},    {0x7fffffff, "[Unknown]"},
    };
    for (const auto& [type, label] : cases)
        EXPECT_STREQ(zeq::ZeqSessionTypeLabel(type), label) << type;
}

TEST(MediaVocabulary, RawVideoRowBytes)
{
    struct Case {
        int type;
        int width;
        int bytes;
    };
    // Odd widths show the rounding. Type 5 at width 5 gives 12, two bytes for each of 6 pixels;
    // type 7 gives 16, where three bytes a pixel would be 15. Width 0 and types 0, 19 and 22 give
    // 0.
    const Case cases[] = {
        {1, 5, 5},   {4, 6, 6},  {5, 5, 12}, {6, 2, 4},  {7, 5, 16}, {10, 4, 12},
        {11, 5, 20}, {18, 1, 4}, {19, 5, 0}, {22, 5, 0}, {0, 5, 0},  {7, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zeq::ZeqVideoRawRowBytes(c.type, c.width), c.bytes) << c.type << "/" << c.width;
}

TEST(MediaVocabulary, RecordsCopyWholeIncludingUninterpretedFields)
{
    zeq::_tagVideoRawFormat v{};
    v.eRawType = zeq::ZeqI420;
    v.iWidth = 640;
    v.iHeight = 480;
    v.fFrameRate = 15.0f;
    v.uReserved1 = 0x1122334455667788ULL;
    std::memcpy(v.uReserved2, "ABCDEFGH", 8);
    const zeq::_tagVideoRawFormat copy = v;
    // Comparing raw memory covers the reserved bytes too, so a copy that dropped them would fail
    // here.
    EXPECT_EQ(std::memcmp(&copy, &v, sizeof v), 0);

    zeq::_tagAudioRawFormat a{1, 2, 48000, 16, 0xdeadbeef, 0, 1, 0};
    const zeq::_tagAudioRawFormat acopy = a;
    EXPECT_EQ(acopy.iAudioCsi, 0xdeadbeefu);
    EXPECT_EQ(acopy.uReserved2, 1);
}

} // namespace
