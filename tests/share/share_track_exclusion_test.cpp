// A window the application leaves out of its share never reaches the
// share's pictures: a red window in the shared part of the desktop, left
// out by its handle or by its process, is nowhere in the decoded H.264 the
// share's transport carries; shared, it is there.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ShareSessionSupport.h"
#include "VideoFrameInputSupport.h"

namespace {

constexpr int kFrames = 3;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kTerminal = 103; // its own windows are on the other display

struct Exclusion {
    const char* name;
    zeq::ZeqTrackOption option; // 0: the window is shared
    bool byProcess;
    bool seen;
};

void PrintTo(const Exclusion& exclusion, std::ostream* out) { *out << exclusion.name; }

class ShareTrackExclusion : public zeqtest::ShareSessionTest, public ::testing::WithParamInterface<Exclusion> {
protected:
    // Chroma samples of strong red (Cr high, Cb low) over every decoded
    // picture; the other windows, the tickers and the grey background have
    // none.
    static int RedSamples(std::vector<std::vector<uint8_t>>& units, int& pictures)
    {
        zeqtest::H264Decoder decoder;
        int red = 0;
        for (std::vector<uint8_t>& unit : units) {
            uint8_t* planes[3];
            int width = 0, height = 0, stride = 0, chromaStride = 0;
            if (!decoder.Decode(unit, planes, width, height, stride, &chromaStride))
                continue;
            ++pictures;
            for (int y = 0; y < height / 2; ++y)
                for (int x = 0; x < width / 2; ++x) {
                    const size_t at = static_cast<size_t>(y) * static_cast<size_t>(chromaStride) + x;
                    if (planes[2][at] > 200 && planes[1][at] < 110)
                        ++red;
                }
        }
        return red;
    }
};

TEST_P(ShareTrackExclusion, AnExcludedWindowIsNotInTheDecodedPictures)
{
    const Exclusion& row = GetParam();
    auto open = zeqtest::DeskcastControl<deskcast::testing::OpenWindowFn>("DeskcastTesting_OpenWindow");
    ASSERT_NE(open, nullptr);
    int64_t window = open(kTerminal, "Secret", zeq::TAVRect{40, 40, 200, 140}, kRed);
    uint32_t process = kTerminal;
    if (row.option != 0) {
        // Given before capture starts: the track hands it to the capturer
        // it starts.
        ASSERT_EQ(row.byProcess ? track->SetOption(row.option, &process, sizeof process)
                                : track->SetOption(row.option, &window, sizeof window),
                  ZEQ_S_OK);
    }
    ASSERT_EQ(track->Start(false), ZEQ_S_OK);
    ASSERT_NE(EncodeOneLayer(), nullptr);
    for (int i = 0; i < kFrames; ++i)
        Step();

    zeqtest::H264Depacketizer depacketizer;
    for (const std::vector<uint8_t>& bytes : transport.rtp) {
        zeqtest::RtpPacketSeen packet;
        ASSERT_TRUE(zeqtest::ParseRtp(bytes, packet));
        depacketizer.Add(packet);
    }
    int pictures = 0;
    const int red = RedSamples(depacketizer.frames, pictures);
    EXPECT_EQ(pictures, kFrames);
    if (row.seen)
        EXPECT_GT(red, kFrames * 70 * 40) << "most of each picture's 80 x 50 red chroma samples";
    else
        EXPECT_EQ(red, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Exclusions, ShareTrackExclusion,
    ::testing::Values(Exclusion{"Shared", static_cast<zeq::ZeqTrackOption>(0), false, true},
                      Exclusion{"WindowLeftOut", zeq::ZeqTrackOption_AddUnSharedWindow, false, false},
                      Exclusion{"ProcessLeftOut", zeq::ZeqTrackOption_AddUnSharedProcess, true, false}),
    [](const ::testing::TestParamInfo<Exclusion>& info) { return std::string(info.param.name); });

} // namespace
