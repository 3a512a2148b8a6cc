// A window the application leaves out of its share never reaches the
// share's pictures: a red window in the shared part of the desktop, left
// out by its handle or by its process, hidden, or kept out of every capture
// by its display affinity, is nowhere in the decoded H.264 the share's
// transport carries; shared, it is there. An exclusion the capturer refuses
// is reported, when it is given and when capture starts.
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
    enum How { Shared, ByOption, Hidden, ByAffinity };
    const char* name;
    How how;
    zeq::ZeqTrackOption option; // with ByOption
    bool byProcess;
    bool seen;
};

void PrintTo(const Exclusion& exclusion, std::ostream* out) { *out << exclusion.name; }

// The decoded pictures of the share and their strong red chroma samples.
class ShareExclusionTest : public zeqtest::ShareSessionTest {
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
    // Starts the track and sends `frames` frames through it, encoded at
    // the given size; the red samples of the decoded pictures.
    void ShareFrames(int frames, int& red, int& pictures, uint32_t width = zeqtest::kShareSessionWidth,
                     uint32_t height = zeqtest::kShareSessionHeight)
    {
        ASSERT_EQ(track->Start(false), ZEQ_S_OK);
        ASSERT_NE(EncodeOneLayer(width, height), nullptr);
        for (int i = 0; i < frames; ++i)
            ASSERT_NO_FATAL_FAILURE(Step());
        zeqtest::H264Depacketizer depacketizer;
        for (const std::vector<uint8_t>& bytes : transport.rtp) {
            zeqtest::RtpPacketSeen packet;
            ASSERT_TRUE(zeqtest::ParseRtp(bytes, packet));
            depacketizer.Add(packet);
        }
        red = RedSamples(depacketizer.frames, pictures);
    }
    // The capturer may exclude one window: `first` is left out, then
    // `second`; the answer for `second`.
    ZEQRESULT LeaveOutPastTheLimit(int64_t first, int64_t second)
    {
        int32_t most = 1;
        if (track->SetOption(zeq::ZeqTrackOption_SetMagCapturerMaxExcludeWindowCount, &most, sizeof most) != ZEQ_S_OK ||
            track->SetOption(zeq::ZeqTrackOption_AddUnSharedWindow, &first, sizeof first) != ZEQ_S_OK)
            return -1;
        return track->SetOption(zeq::ZeqTrackOption_AddUnSharedWindow, &second, sizeof second);
    }
    static int64_t OpenRed(zeq::TAVRect rect)
    {
        auto open = zeqtest::DeskcastControl<deskcast::testing::OpenWindowFn>("DeskcastTesting_OpenWindow");
        return open ? open(kTerminal, "Secret", rect, kRed) : 0;
    }
};

class ShareTrackExclusion : public ShareExclusionTest, public ::testing::WithParamInterface<Exclusion> {};

TEST_P(ShareTrackExclusion, AnExcludedWindowIsNotInTheDecodedPictures)
{
    const Exclusion& row = GetParam();
    int64_t window = OpenRed(zeq::TAVRect{40, 40, 200, 140});
    ASSERT_NE(window, 0);
    void* handle = reinterpret_cast<void*>(static_cast<intptr_t>(window));
    uint32_t process = kTerminal;
    switch (row.how) {
    case Exclusion::ByOption:
        // Given before capture starts: the track hands it to the capturer
        // it starts.
        ASSERT_EQ(row.byProcess ? track->SetOption(row.option, &process, sizeof process)
                                : track->SetOption(row.option, &window, sizeof window),
                  ZEQ_S_OK);
        break;
    case Exclusion::Hidden: {
        auto show = zeqtest::DeskcastControl<deskcast::testing::SetWindowVisibleFn>("DeskcastTesting_SetWindowVisible");
        ASSERT_NE(show, nullptr);
        ASSERT_EQ(show(window, 0), 0);
        break;
    }
    case Exclusion::ByAffinity:
        ASSERT_EQ(ZeqSetWindowDisplayAffinity(handle, true), 0);
        ASSERT_EQ(ZeqGetWindowDisplayAffinity(handle), 1);
        break;
    case Exclusion::Shared:
        break;
    }
    int red = 0, pictures = 0;
    ASSERT_NO_FATAL_FAILURE(ShareFrames(kFrames, red, pictures));
    EXPECT_EQ(pictures, kFrames);
    if (row.seen)
        EXPECT_GT(red, kFrames * 70 * 40) << "most of each picture's 80 x 50 red chroma samples";
    else
        EXPECT_EQ(red, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Exclusions, ShareTrackExclusion,
    ::testing::Values(
        Exclusion{"Shared", Exclusion::Shared, static_cast<zeq::ZeqTrackOption>(0), false, true},
        Exclusion{"WindowLeftOut", Exclusion::ByOption, zeq::ZeqTrackOption_AddUnSharedWindow, false, false},
        Exclusion{"ProcessLeftOut", Exclusion::ByOption, zeq::ZeqTrackOption_AddUnSharedProcess, true, false},
        Exclusion{"Hidden", Exclusion::Hidden, static_cast<zeq::ZeqTrackOption>(0), false, false},
        Exclusion{"AffinityExcluded", Exclusion::ByAffinity, static_cast<zeq::ZeqTrackOption>(0), false, false}),
    [](const ::testing::TestParamInfo<Exclusion>& info) { return std::string(info.param.name); });

// Past the most excluded windows the capturer allows, an exclusion is
// refused, the caller is told so, and the window is indeed in the picture.
TEST_F(ShareExclusionTest, AnExclusionTheCapturerRefusesIsReported)
{
    int64_t window = OpenRed(zeq::TAVRect{40, 40, 200, 140});
    ASSERT_NE(window, 0);
    EXPECT_EQ(LeaveOutPastTheLimit(0x1001, window), ZEQ_E_FAIL);
    int red = 0, pictures = 0;
    ASSERT_NO_FATAL_FAILURE(ShareFrames(kFrames, red, pictures));
    EXPECT_EQ(pictures, kFrames);
    EXPECT_GT(red, kFrames * 70 * 40);
}

// Exclusions given while the track's capture engine has no capturer yet
// (answered 0) wait for the start; the display chosen after them makes the
// capturer. Display 2 is shared, the red window in front of the
// terminal's.
class ShareExclusionBeforeCapturer : public ShareExclusionTest {
protected:
    void BindTrack() override {}
    // Display 2 is chosen, which makes the capturer, and the track goes
    // into the session.
    void Bind()
    {
        unsigned long display = 2;
        ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_SelectSharedDisplay, &display, sizeof display), ZEQ_S_OK);
        ASSERT_EQ(session->AddTrack(track), ZEQ_S_OK);
    }
    static constexpr zeq::TAVRect kOnDisplay2{2100, 150, 2260, 250};
    static constexpr uint32_t kDisplay2Width = 1280, kDisplay2Height = 720;
};

// Left out, the window is in none of the pictures; shared, as a control,
// it is.
class ShareExclusionBeforeCapturerPictures : public ShareExclusionBeforeCapturer,
                                             public ::testing::WithParamInterface<bool> {};

TEST_P(ShareExclusionBeforeCapturerPictures, AnExclusionGivenBeforeTheCapturerIsMadeKeepsTheWindowOut)
{
    const bool leftOut = GetParam();
    int64_t window = OpenRed(kOnDisplay2);
    ASSERT_NE(window, 0);
    if (leftOut) {
        ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_AddUnSharedWindow, &window, sizeof window), ZEQ_S_OK);
    }
    ASSERT_NO_FATAL_FAILURE(Bind());
    int red = 0, pictures = 0;
    ASSERT_NO_FATAL_FAILURE(ShareFrames(kFrames, red, pictures, kDisplay2Width, kDisplay2Height));
    EXPECT_EQ(pictures, kFrames);
    if (leftOut)
        EXPECT_EQ(red, 0);
    else
        EXPECT_GT(red, 0);
}

INSTANTIATE_TEST_SUITE_P(LeftOutOrShared, ShareExclusionBeforeCapturerPictures, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "LeftOut" : "Shared");
                         });

// An exclusion the capturer refuses when capture starts keeps the capture
// from starting: nothing is shared with the window in it.
TEST_F(ShareExclusionBeforeCapturer, AnExclusionRefusedAtTheStartFailsTheStart)
{
    int64_t window = OpenRed(kOnDisplay2);
    ASSERT_NE(window, 0);
    ASSERT_EQ(LeaveOutPastTheLimit(0x1003, window), ZEQ_S_OK) << "no capturer yet: the start decides";
    ASSERT_NO_FATAL_FAILURE(Bind());
    EXPECT_EQ(track->Start(false), ZEQ_E_FAIL);
    zeq::IShareCaptureEngine* capturer = zeqtest::LiveCapturer();
    if (capturer) {
        EXPECT_NE(zeqtest::CapturerSetting(capturer, "status"), zeq::SHARE_CAPTURE_ENGINE_STATUS_CAPTURING);
    }
}

} // namespace
