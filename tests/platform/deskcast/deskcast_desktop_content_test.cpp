// What the framework stand-in's generated desktop shows from frame to frame
// (its default picture, a text-like and a video-like desktop) and the
// capture statistics a test makes it report, seen through the library's
// screen-capture engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "ProcessDefaults.h"
#include "ScreenCaptureTestSupport.h"
#include "deskcast/testing.h"
#include "fakes/ShareDeliveryFakes.h"
#include "zeq/ZeqClientApi.h"

namespace {

using zeqtest::SeenSample;

// An engine over the loaded framework stand-in whose frames come only by
// manual steps, with a logging owner that keeps their pixels.
class DesktopContentEngine : public zeqtest::ProcessDefaultsTest {
protected:
    // The engine comes before the control lookups, and all controls are checked before the first
    // is called. Manual frames are switched on last but still before a test selects a target, so
    // no timed frame gets into the log.
    void SetUp() override
    {
        ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
        m_log.keepBytes = true;
        m_pEngine = zeq::ZeqCreateScreenCaptureEngine(&m_owner);
        ASSERT_NE(m_pEngine, nullptr);
        m_manual = zeqtest::DeskcastControl<deskcast::testing::SetManualFramesFn>("DeskcastTesting_SetManualFrames");
        m_capture = zeqtest::DeskcastControl<deskcast::testing::CaptureFrameFn>("DeskcastTesting_CaptureFrame");
        m_content =
            zeqtest::DeskcastControl<deskcast::testing::SetDesktopContentFn>("DeskcastTesting_SetDesktopContent");
        m_statistics =
            zeqtest::DeskcastControl<deskcast::testing::SetCaptureStatisticsFn>("DeskcastTesting_SetCaptureStatistics");
        m_reset = zeqtest::DeskcastControl<deskcast::testing::ResetSceneFn>("DeskcastTesting_ResetScene");
        ASSERT_NE(m_manual, nullptr);
        ASSERT_NE(m_capture, nullptr);
        ASSERT_NE(m_content, nullptr);
        ASSERT_NE(m_statistics, nullptr);
        ASSERT_NE(m_reset, nullptr);
        m_manual(1);
    }
    void TearDown() override
    {
        // SetUp may have stopped half-way, so both pointers are checked. The reset also ends
        // manual frames and brings back the default picture, so nothing set here reaches the next
        // test.
        if (m_reset)
            m_reset();
        if (m_pEngine)
            m_pEngine->Release();
        m_pEngine = nullptr;
    }

    // Manual frames, each asked for whole so that the owner sees the whole
    // picture rather than the part that changed.
    void Steps(int count)
    {
        // Needs a target to have been selected, or there is no live capturer and the assertion
        // fails. It is looked up on each call because Restart puts an end to the previous one.
        zeq::IShareCaptureEngine* capturer = zeqtest::LiveCapturer();
        ASSERT_NE(capturer, nullptr);
        for (int i = 0; i < count; ++i) {
            // Asked for again before each frame, so the steps do not depend on the request lasting
            // longer than one.
            uint8_t whole = 1;
            ASSERT_EQ(capturer->SetOption(3, &whole, 1), 0);
            ASSERT_EQ(m_capture(capturer, 0), 0);
        }
    }
    // The samples since the last Restart, in order of delivery and as a copy, so index 0 is the
    // current capturer's first frame.
    std::vector<SeenSample> Owners() const { return m_log.SeenBy("owner"); }
    // A new capturer for the next case.
    void Restart()
    {
        // Stop comes first, so anything the owner is told while the capture ends is cleared as
        // well.
        ASSERT_EQ(m_pEngine->Stop(), ZEQ_S_OK);
        m_log.Clear();
    }

    // Declared before m_owner, which is built with it and must be destroyed before it.
    zeqtest::DeliveryLog m_log;
    zeqtest::LoggingShareOwner m_owner{m_log};
    zeq::IZeqScreenCaptureEngine* m_pEngine = nullptr;
    deskcast::testing::SetManualFramesFn m_manual = nullptr;
    deskcast::testing::CaptureFrameFn m_capture = nullptr;
    deskcast::testing::SetDesktopContentFn m_content = nullptr;
    deskcast::testing::SetCaptureStatisticsFn m_statistics = nullptr;
    deskcast::testing::ResetSceneFn m_reset = nullptr;
};

// The share of 16 x 16 luma blocks (BT.601, partial blocks at the edges
// included) in which two BGRA pictures of one size differ.
double ChangedBlocks(const SeenSample& a, const SeenSample& b)
{
    // Returns a fraction from 0 to 1. Both pictures are read with the first one's width for the
    // first and the second one's for the second, but the loops run over the size of the first, so
    // the sizes have to agree.
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    const auto luma = [](const SeenSample& s, int64_t x, int64_t y) {
        // Bytes lie in the order blue, green, red, alpha, in rows without padding. The usual
        // offset of 16 is left out, since it cancels when two lumas are compared: black gives 0
        // and white 56228 >> 8 = 219. Alpha does not count, and a very small colour change can
        // vanish in the rounding.
        const uint8_t* p = s.bytes.data() + (y * s.width + x) * 4;
        return (66 * p[2] + 129 * p[1] + 25 * p[0] + 128) >> 8;
    };
    // Rounded up to take in partial blocks: 1920 x 1080 gives 120 columns and 68 rows, the last
    // row 8 lines high.
    const int64_t columns = (a.width + 15) / 16, rows = (a.height + 15) / 16;
    int64_t changed = 0;
    for (int64_t by = 0; by < rows; ++by)
        for (int64_t bx = 0; bx < columns; ++bx) {
            bool differs = false;
            // Both loops stop at the first sample that differs, so a block counts once however
            // much of it changed.
            for (int64_t y = by * 16; y < std::min(a.height, by * 16 + 16) && !differs; ++y)
                for (int64_t x = bx * 16; x < std::min(a.width, bx * 16 + 16) && !differs; ++x)
                    differs = luma(a, x, y) != luma(b, x, y);
            changed += differs;
        }
    return static_cast<double>(changed) / static_cast<double>(columns * rows);
}

// The size of the picture's pixels, without what the sample's memory holds
// beyond them.
size_t PixelBytes(const SeenSample& s)
{
    // 1920 x 1080 makes 8294400 bytes. The smaller of the two sizes is returned, so even after the
    // expectation fails the callers do not read past the sample's memory.
    const auto size = static_cast<size_t>(s.width * s.height * 4);
    EXPECT_GE(s.bytes.size(), size);
    return std::min(size, s.bytes.size());
}

bool SamePixels(const SeenSample& a, const SeenSample& b)
{
    // The sizes are compared first, so memcmp stays inside both pictures. Stricter than
    // ChangedBlocks: a difference in alpha, or in colour at equal luma, counts here.
    return PixelBytes(a) == PixelBytes(b) && std::memcmp(a.bytes.data(), b.bytes.data(), PixelBytes(a)) == 0;
}

uint64_t Fingerprint(const std::vector<SeenSample>& samples)
{
    // A 64-bit FNV-1a hash over all the samples in order; it relies on unsigned multiplication
    // wrapping around.
    uint64_t hash = 14695981039346656037ull;
    const auto mix = [&](uint8_t byte) { hash = (hash ^ byte) * 1099511628211ull; };
    for (const SeenSample& s : samples) {
        // Width and height go in as 8 bytes each, lowest first, so the result does not depend on
        // the machine's byte order and the same bytes in another shape give another hash.
        for (int64_t v : {s.width, s.height})
            for (int i = 0; i < 8; ++i)
                mix(static_cast<uint8_t>(v >> (8 * i)));
        for (size_t i = 0; i < PixelBytes(s); ++i)
            mix(s.bytes[i]);
    }
    return hash;
}

using DeskcastDesktopContent = DesktopContentEngine;

// One thing to capture. Calling select on the engine is what brings the live capturer into being
// that Steps then drives.
struct Target {
    const char* name;
    std::function<ZEQRESULT(zeq::IZeqScreenCaptureEngine*)> select;
};

// The order matters: the default-picture test pairs entry i with its fingerprint i, so a target
// added or moved here needs the same change there.
const Target kTargets[] = {
    {"display 1", [](zeq::IZeqScreenCaptureEngine* e) { return e->SelectSharedDisplay(1ul); }},
    {"display 2", [](zeq::IZeqScreenCaptureEngine* e) { return e->SelectSharedDisplay(2ul); }},
    {"an application", [](zeq::IZeqScreenCaptureEngine* e) { return e->AddSharedProcess(101); }},
    {"a window alone",
     [](zeq::IZeqScreenCaptureEngine* e) { return e->AddSharedWindow(reinterpret_cast<void*>(0x1002)); }},
};

TEST_F(DeskcastDesktopContent, TheDefaultPictureIsAsItWas)
{
    // The fingerprints of the first three frames of each target as the
    // desktop drew them before it had other pictures.
    const uint64_t before[] = {
        122823048662754140ull, 18438032141992782552ull, 5535649854373508060ull, 15420655490401528794ull};
    // Unchanged after the other pictures were shown, and after a reset.
    const std::function<void()> ways[] = {
        [] {},
        [this] {
            ASSERT_EQ(m_content(2), 0);
            ASSERT_EQ(m_content(0), 0);
        },
        [this] {
            ASSERT_EQ(m_content(1), 0);
            m_reset();
            m_manual(1);
        },
    };
    for (const auto& way : ways) {
        way();
        // The pointer difference is the index of the way, 0 to 2, shown in a failure message.
        SCOPED_TRACE(&way - ways);
        for (size_t i = 0; i < std::size(kTargets); ++i) {
            SCOPED_TRACE(kTargets[i].name);
            ASSERT_EQ(kTargets[i].select(m_pEngine), ZEQ_S_OK);
            Steps(3);
            const std::vector<SeenSample> owners = Owners();
            ASSERT_EQ(owners.size(), 3u);
            EXPECT_EQ(Fingerprint(owners), before[i]);
            // The next target needs a capturer that starts at its first frame, because the
            // pictures change with the frame number; carrying on would hash frames 4 to 6.
            Restart();
        }
    }
}

TEST_F(DeskcastDesktopContent, TheTextLikeDesktopChangesOnlyACaretAndAClock)
{
    ASSERT_EQ(m_content(1), 0);
    // Set once, before any target: the check in the loop shows that each new capturer takes the
    // rate over. The caret and the clock follow the frame count at this rate, so the manual steps
    // need no waiting.
    ASSERT_EQ(m_pEngine->SetCaptureFps(10), ZEQ_S_OK);
    for (const Target& target : kTargets) {
        SCOPED_TRACE(target.name);
        ASSERT_EQ(target.select(m_pEngine), ZEQ_S_OK);
        ASSERT_EQ(zeqtest::CapturerSetting(zeqtest::LiveCapturer(), "fps"), 10);
        Steps(20);
        // At 10 frames a second the caret blinks at frames 5, 10, 15 and
        // 20 and the clock moves at 10 and 20; the frames between are the
        // same picture.
        const std::vector<SeenSample> owners = Owners();
        ASSERT_EQ(owners.size(), 20u);
        for (size_t i = 1; i < owners.size(); ++i) {
            SCOPED_TRACE(i + 1);
            // Entry i is frame i + 1, so i = 4 compares frame 4 with frame 5, the first blink.
            if ((i + 1) % 5 != 0) {
                EXPECT_TRUE(SamePixels(owners[i - 1], owners[i]));
                continue;
            }
            const double changed = ChangedBlocks(owners[i - 1], owners[i]);
            EXPECT_GT(changed, 0.0);
            // In a picture of 1920 x 1080, with 120 x 68 = 8160 blocks, this allows fewer than 408
            // to change.
            EXPECT_LT(changed, 0.05);
        }
        // First against last shows that the small changes do not add up over the 20 frames.
        EXPECT_LT(ChangedBlocks(owners.front(), owners.back()), 0.05) << "a still picture";
        Restart();
    }
}

TEST_F(DeskcastDesktopContent, TheVideoLikeDesktopMovesEverywhereInEveryFrame)
{
    ASSERT_EQ(m_content(2), 0);
    // A copy, so the extra target stays out of the table the other tests share. That target comes
    // last because its size limit is not taken back.
    std::vector<Target> targets(std::begin(kTargets), std::end(kTargets));
    targets.push_back({"display 1 scaled down", [](zeq::IZeqScreenCaptureEngine* e) {
                           const ZEQRESULT sized = e->SetCaptureMaxFrameSize(640, 360);
                           return sized != ZEQ_S_OK ? sized : e->SelectSharedDisplay(1ul);
                       }});
    for (const Target& target : targets) {
        SCOPED_TRACE(target.name);
        ASSERT_EQ(target.select(m_pEngine), ZEQ_S_OK);
        Steps(4);
        const std::vector<SeenSample> owners = Owners();
        ASSERT_EQ(owners.size(), 4u);
        // Not all blocks have to differ, since some may happen to keep their luma from one frame
        // to the next.
        for (size_t i = 1; i < owners.size(); ++i)
            EXPECT_GT(ChangedBlocks(owners[i - 1], owners[i]), 0.9) << "frame " << i;
        Restart();
    }
}

// There is no Restart between the steps, so the four frames come from one capturer, in the order
// text, video, default, text.
TEST_F(DeskcastDesktopContent, ThePictureCanChangeDuringACapture)
{
    ASSERT_EQ(m_content(1), 0);
    ASSERT_EQ(m_pEngine->SelectSharedDisplay(1ul), ZEQ_S_OK);
    Steps(1);
    ASSERT_EQ(m_content(2), 0);
    Steps(1);
    ASSERT_EQ(m_content(0), 0);
    Steps(1);
    ASSERT_EQ(m_content(1), 0);
    Steps(1);
    const std::vector<SeenSample> owners = Owners();
    ASSERT_EQ(owners.size(), 4u);
    EXPECT_GT(ChangedBlocks(owners[0], owners[1]), 0.9) << "text to video";
    EXPECT_GT(ChangedBlocks(owners[1], owners[2]), 0.9) << "video to the default picture";
    EXPECT_GT(ChangedBlocks(owners[2], owners[3]), 0.0) << "the default picture to text";
}

TEST_F(DeskcastDesktopContent, OtherPicturesAreRefused)
{
    ASSERT_EQ(m_content(2), 0);
    EXPECT_EQ(m_content(3), -1);
    EXPECT_EQ(m_content(-1), -1);
    // The portion has 4 x 4 = 16 blocks, so at least 15 have to change: 15 / 16 is 0.9375, while
    // 14 / 16 is 0.875.
    ASSERT_EQ(m_pEngine->SelectSharedPortion(zeq::_tagRect{0, 0, 64, 64}), ZEQ_S_OK);
    Steps(2);
    const std::vector<SeenSample> owners = Owners();
    ASSERT_EQ(owners.size(), 2u);
    EXPECT_GT(ChangedBlocks(owners[0], owners[1]), 0.9) << "still the moving picture, over the background too";
}

using DeskcastCaptureStatistics = DesktopContentEngine;

zeq::_tagScreenShareCaptureStatistics Statistics(zeq::IZeqScreenCaptureEngine* engine)
{
    // Zeroed first, so a failed call leaves zeros to compare. EXPECT is used because ASSERT cannot
    // stand in a function that returns a value.
    zeq::_tagScreenShareCaptureStatistics stats{};
    EXPECT_EQ(engine->GetShareCapturerStatistics(stats), ZEQ_S_OK);
    return stats;
}

// The measured frame rate and the load flag in the low byte of the last
// field, as the share reads them.
void ExpectReported(const zeq::_tagScreenShareCaptureStatistics& stats, float fps, uint32_t reserved)
{
    // Compared exactly, as the rate has to come through unaltered. The checks below also expect a
    // capturer that has taken one frame of display 1, so callers make one step before coming here.
    EXPECT_EQ(stats.fCaptureFps, fps);
    EXPECT_EQ(stats.uReserved, reserved);
    EXPECT_EQ(stats.uReserved & 0xffu, reserved & 0xffu);
    EXPECT_EQ(stats.uCapturedFrames, 1u) << "the frames are still counted";
    EXPECT_EQ(stats.iLastFrameWidth, 1920);
}

TEST_F(DeskcastCaptureStatistics, TheControlSetsTheMeasuredRateAndTheLoadFlag)
{
    ASSERT_EQ(m_pEngine->SelectSharedDisplay(1ul), ZEQ_S_OK);
    Steps(1);
    {
        SCOPED_TRACE("without the control: one frame measures no rate");
        ExpectReported(Statistics(m_pEngine), 0.0f, 0);
    }
    struct Row {
        const char* name;
        // True addresses the live capturer, false passes null, which means every capturer.
        bool own;
        float fps;
        int loadFlag;
        float reportedFps;
        uint32_t reportedReserved;
    };
    // Order matters, as each row replaces what the one before it set. A load flag of -1 drops the
    // set values and the rate passed with it, so 4.0 is reported as 0. Otherwise only the flag's
    // low byte counts: 0x1FE & 0xFF = 0xFE.
    const Row rows[] = {
        {"this capturer", true, 12.5f, 1, 12.5f, 1},
        {"no load", true, 29.97f, 0, 29.97f, 0},
        {"only the low byte", true, 8.0f, 0x1FE, 8.0f, 0xFE},
        {"a rate of 0", true, 0.0f, 1, 0.0f, 1},
        {"a negative rate as given", true, -3.5f, 0, -3.5f, 0},
        {"every capturer", false, 7.25f, 1, 7.25f, 1},
        {"every capturer measuring again", false, 4.0f, -1, 0.0f, 0},
        {"this capturer measuring again", true, 4.0f, -1, 0.0f, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(m_statistics(row.own ? zeqtest::LiveCapturer() : nullptr, row.fps, row.loadFlag), 0);
        ExpectReported(Statistics(m_pEngine), row.reportedFps, row.reportedReserved);
    }
}

// For a live capturer the latest call counts: 9 for all replaces its own 5, and its own 3, set
// afterwards, replaces 9. After the Restart the new capturer reports 9 without a further call.
TEST_F(DeskcastCaptureStatistics, EveryCapturerIncludesLaterOnesAndAnOwnValueWins)
{
    ASSERT_EQ(m_pEngine->SelectSharedDisplay(1ul), ZEQ_S_OK);
    Steps(1);
    ASSERT_EQ(m_statistics(zeqtest::LiveCapturer(), 5.0f, 0), 0);
    ASSERT_EQ(m_statistics(nullptr, 9.0f, 1), 0);
    ExpectReported(Statistics(m_pEngine), 9.0f, 1);
    Restart();
    ASSERT_EQ(m_pEngine->SelectSharedDisplay(1ul), ZEQ_S_OK);
    Steps(1);
    ExpectReported(Statistics(m_pEngine), 9.0f, 1);
    ASSERT_EQ(m_statistics(zeqtest::LiveCapturer(), 3.0f, 0), 0);
    ExpectReported(Statistics(m_pEngine), 3.0f, 0);
    // The address of a plain int stands for no capturer, so the control has to turn it down, and
    // the 3 set before stays in force.
    int notACapturer = 0;
    EXPECT_EQ(m_statistics(reinterpret_cast<zeq::IShareCaptureEngine*>(&notACapturer), 1.0f, 1), -1);
    ExpectReported(Statistics(m_pEngine), 3.0f, 0);
}

// Sets both a value for all and an own one, then checks the same capturer and a new one, so
// neither kind may outlast the reset.
TEST_F(DeskcastCaptureStatistics, ResetSceneReturnsToTheMeasuredValues)
{
    ASSERT_EQ(m_pEngine->SelectSharedDisplay(1ul), ZEQ_S_OK);
    Steps(1);
    ASSERT_EQ(m_statistics(nullptr, 9.0f, 1), 0);
    ASSERT_EQ(m_statistics(zeqtest::LiveCapturer(), 3.0f, 1), 0);
    m_reset();
    // The reset ended manual frames; timed ones would push the count past the single frame that
    // ExpectReported demands.
    m_manual(1);
    ExpectReported(Statistics(m_pEngine), 0.0f, 0);
    Restart();
    ASSERT_EQ(m_pEngine->SelectSharedDisplay(1ul), ZEQ_S_OK);
    Steps(1);
    ExpectReported(Statistics(m_pEngine), 0.0f, 0);
}

} // namespace
