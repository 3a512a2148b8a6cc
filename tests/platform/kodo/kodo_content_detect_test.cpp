// The video-engine stand-in's content detection and load report of a
// screen: the detector on synthetic pictures, then a real source channel
// reporting the detected type, the media seconds and its encoder's load on
// its notification thread, keeping the content-type parameters and
// switching its encoder's coding mode with the source type.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "Eventually.h"
#include "ProcessDefaults.h"
#include "corekit/testing.h"
#include "fakes/RecordingRTPChannel.h"
#include "kodo/IVyrEngine.h"
#include "kodo/IVyrVideoSourceChannelNotifySink.h"
#include "kodo/VyrShareSourceParams.h"
#include "kodo/content_detector.h"
#include "kodo/encoder_testing.h"
#include "kodo/share_load_testing.h"
#include "kodo/testing.h"
#include "kodo/vyrclient.h"

namespace {

constexpr uint32_t kWidth = 64;
constexpr uint32_t kHeight = 48; // 4 x 3 blocks
constexpr int32_t kDetectionStatus = 0x10016;

// A luma plane of `kWidth` x `kHeight`: a fixed pattern ("still"), with
// one block that changes with `frame` (a cursor and a clock), or all of it
// shifted by `frame` ("moving").
std::vector<uint8_t> Luma(uint32_t frame, bool moving, uint32_t width = kWidth, uint32_t height = kHeight)
{
    std::vector<uint8_t> luma(size_t{width} * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t shifted = moving ? x + 5 * frame : x;
            luma[size_t{y} * width + x] = static_cast<uint8_t>(16 + ((shifted * 7 + y * 3) % 200));
        }
    if (!moving)
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x)
                luma[size_t{y} * width + x] = static_cast<uint8_t>(20 * (frame % 10));
    return luma;
}

// ---- the detector ----

TEST(KodoContentDetector, BlocksChangeBeyondTheTolerance)
{
    struct Row {
        const char* name;
        uint32_t width, height;
        int delta; // added to one pixel at (x, y)
        uint32_t x, y;
        uint32_t changed, total;
    };
    const Row rows[] = {
        {"unchanged", 64, 48, 0, 0, 0, 0, 12},
        {"within the tolerance", 64, 48, 2, 10, 10, 0, 12},
        {"one pixel beyond it", 64, 48, 3, 10, 10, 1, 12},
        {"last pixel of the first block", 64, 48, 3, 15, 15, 1, 12},
        {"partial edge blocks count", 40, 20, 3, 39, 19, 1, 6},
        {"an empty picture has no blocks", 0, 0, 3, 0, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> before(size_t{row.width} * row.height + 1, 100);
        std::vector<uint8_t> after = before;
        if (row.width)
            after[size_t{row.y} * row.width + row.x] = static_cast<uint8_t>(100 + row.delta);
        const kodo::LumaBlockChange change =
            kodo::CompareLumaBlocks(before.data(), after.data(), row.width, row.height, row.width);
        EXPECT_EQ(change.changed, row.changed);
        EXPECT_EQ(change.total, row.total);
    }
    const std::vector<uint8_t> plane(16, 1);
    EXPECT_EQ(kodo::CompareLumaBlocks(nullptr, plane.data(), 4, 4, 4).total, 0u);
    EXPECT_EQ(kodo::CompareLumaBlocks(plane.data(), plane.data(), 4, 4, 3).total, 0u) << "stride below a row";
}

TEST(KodoContentDetector, MostBlocksInMostFramesIsVideo)
{
    EXPECT_FALSE(kodo::FrameMoves({6, 12})) << "half is not most";
    EXPECT_TRUE(kodo::FrameMoves({7, 12}));
    EXPECT_FALSE(kodo::FrameMoves({0, 0}));
    EXPECT_EQ(kodo::ContentTypeOfWindow(7, 15), kodo::kContentTypeText);
    EXPECT_EQ(kodo::ContentTypeOfWindow(8, 15), kodo::kContentTypeVideo);
    EXPECT_EQ(kodo::ContentTypeOfWindow(0, 0), kodo::kContentTypeText);
}

// Pictures fed in turn, and the types reported by picture index.
TEST(KodoContentDetector, DecisionsAsTheyAreReported)
{
    struct Row {
        const char* name;
        uint32_t pictures;
        std::function<bool(uint32_t)> moving; // per picture index
        std::vector<std::pair<uint32_t, int32_t>> reports;
    };
    const Row rows[] = {
        {"a window needs 15 comparisons", 15, [](uint32_t) { return true; }, {}},
        {"still with a small changing area is text", 16, [](uint32_t) { return false; }, {{15, 1}}},
        {"the whole picture moving is video", 16, [](uint32_t) { return true; }, {{15, 2}}},
        {"no report while the type stays", 61, [](uint32_t) { return false; }, {{15, 1}}},
        {"still, then moving", 31, [](uint32_t i) { return i > 15; }, {{15, 1}, {30, 2}}},
        {"moving, then still", 31, [](uint32_t i) { return i < 16; }, {{15, 2}, {30, 1}}},
        // Picture 0 starts it; comparisons 1 to 7 move, and so does 8, from
        // the last moving picture to the first still one: 8 of 15.
        {"8 moving frames of 15 are video", 16, [](uint32_t i) { return i <= 7; }, {{15, 2}}},
        {"7 moving frames of 15 are text", 16, [](uint32_t i) { return i <= 6; }, {{15, 1}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        kodo::CContentDetector detector;
        std::vector<std::pair<uint32_t, int32_t>> reports;
        uint32_t shift = 0;
        for (uint32_t i = 0; i < row.pictures; ++i) {
            const bool moving = row.moving(i);
            shift += moving ? 1 : 0;
            const std::vector<uint8_t> luma = Luma(moving ? shift : i, moving);
            if (const int32_t type = detector.Feed(luma.data(), kWidth, kHeight, kWidth))
                reports.emplace_back(i, type);
        }
        EXPECT_EQ(reports, row.reports);
    }
}

TEST(KodoContentDetector, ASizeChangeStartsTheWindowAgainAndResetForgetsTheType)
{
    kodo::CContentDetector detector;
    int32_t reported = 0;
    for (uint32_t i = 0; i < 16; ++i)
        reported = detector.Feed(Luma(i, false).data(), kWidth, kHeight, kWidth);
    EXPECT_EQ(reported, kodo::kContentTypeText);
    // Ten moving pictures, then a new size: the window counts from there.
    for (uint32_t i = 0; i < 10; ++i)
        EXPECT_EQ(detector.Feed(Luma(i, true).data(), kWidth, kHeight, kWidth), 0);
    std::vector<int32_t> afterResize;
    for (uint32_t i = 0; i < 16; ++i)
        afterResize.push_back(detector.Feed(Luma(i, true, 32, 32).data(), 32, 32, 32));
    std::vector<int32_t> decidedLast(16, 0);
    decidedLast.back() = kodo::kContentTypeVideo;
    EXPECT_EQ(afterResize, decidedLast);
    EXPECT_EQ(detector.DecidedType(), kodo::kContentTypeVideo);
    // A padded stride reads the same picture.
    std::vector<int32_t> strided;
    detector.Reset();
    EXPECT_EQ(detector.DecidedType(), 0);
    for (uint32_t i = 0; i < 16; ++i) {
        const std::vector<uint8_t> tight = Luma(i, true);
        std::vector<uint8_t> padded(size_t{kWidth + 8} * kHeight, 0);
        for (uint32_t y = 0; y < kHeight; ++y)
            std::memcpy(padded.data() + size_t{y} * (kWidth + 8), tight.data() + size_t{y} * kWidth, kWidth);
        if (const int32_t type = detector.Feed(padded.data(), kWidth, kHeight, kWidth + 8))
            strided.push_back(type);
    }
    EXPECT_EQ(strided, std::vector<int32_t>{kodo::kContentTypeVideo}) << "after a reset the first decision is new";
}

// ---- through a source channel ----

// What a channel's sink heard of detection and load, with the thread.
class DetectionSink : public kodo::IVyrVideoSourceChannelNotifySink {
public:
    struct Content {
        int32_t type;
        uint64_t detectionMs;
        int32_t method;
        std::thread::id thread;
    };
    int32_t OnSourceChannelStateChanged(unsigned long, unsigned long) override { return 0; }
    int32_t OnSourceParameterChanged(unsigned long, unsigned long, unsigned long) override { return 0; }
    int32_t OnSourceCaptureInfo(unsigned long, unsigned long) override { return 0; }
    int32_t OnNotifySourceBitrateInfo(unsigned long, unsigned long, unsigned long) override { return 0; }
    int32_t OnCaptureParameterChanged(kodo::VyrCameraCapability) override { return 0; }
    int32_t OnMqeInfoUpdate(void* info) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_mqe.push_back(std::this_thread::get_id());
        m_mqeNull = m_mqeNull && info == nullptr;
        return 0;
    }
    int32_t OnVideoContentTypeChanged(int32_t type, uint64_t detectionMs, int32_t method) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_content.push_back({type, detectionMs, method, std::this_thread::get_id()});
        return 0;
    }
    int32_t OnVideoUseEarlyDenoise(bool) override { return 0; }
    int32_t OnNotifyAV1RGBEncoding(bool) override { return 0; }
    int32_t OnNewShareDpcStatus(int32_t status) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_dpc.push_back({status, std::this_thread::get_id()});
        return 0;
    }
    int32_t OnNotifyVideoEncoderBitrateInfo(unsigned long, unsigned long) override { return 0; }
    int32_t OnNotifyIDRInfo(unsigned long, unsigned long, int) override { return 0; }
    int32_t OnVideoSourceChannelError(uint32_t, uint32_t) override { return 0; }
    int32_t OnNotifyStreamBandwidthChanged(unsigned int, kodo::tagStreamInfo*) override { return 0; }
    int32_t OnNotifyResDownChangeInfo(unsigned int, unsigned int, int32_t) override { return 0; }

    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_content.clear();
        m_mqe.clear();
        m_mqeNull = true;
        m_dpc.clear();
    }
    std::vector<Content> ContentReports()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_content;
    }
    std::vector<std::thread::id> MqeThreads()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_mqe;
    }
    bool MqeAlwaysNull()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_mqeNull;
    }
    std::vector<std::pair<int32_t, std::thread::id>> DpcReports()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_dpc;
    }

private:
    std::mutex m_mutex;
    std::vector<Content> m_content;
    std::vector<std::thread::id> m_mqe;
    bool m_mqeNull = true;
    std::vector<std::pair<int32_t, std::thread::id>> m_dpc;
};

// A sending screen channel of the stand-in with the sink above, fed I420
// pictures of `kWidth` x `kHeight` with the timestamps the test gives.
class KodoContentDetectChannelThreads : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        kodo::testing::ResetSourceEncoderCounts();
        ASSERT_EQ(kodo::CreateVideoSampleAllocator2(16, &allocator, 4096, 4096), kodo::VYR_OK);
        ASSERT_EQ(KodoVyrCreateEngine(&engine), kodo::VYR_OK);
        Open(3);
    }
    void TearDown() override
    {
        if (channel) {
            EXPECT_EQ(channel->SetNotifySink(nullptr), kodo::VYR_OK);
        }
        if (engine) {
            EXPECT_EQ(engine->Release(), 0u);
        }
        if (allocator)
            allocator->Release();
        kodo::testing::ResetSourceEncoderCounts();
        EXPECT_EQ(kodo::testing::LiveSourceChannels(), 0);
    }
    // A new channel of `sourceType` in place of the one before.
    void Open(int32_t sourceType)
    {
        if (channel) {
            ASSERT_EQ(channel->SetNotifySink(nullptr), kodo::VYR_OK);
            ASSERT_EQ(engine->DeleteVideoSourceChannel(channel->GetChannelId()), kodo::VYR_OK);
        }
        channel = nullptr;
        ASSERT_EQ(engine->CreateVideoSourceChannel(9, 0, sourceType, nullptr, &channel), kodo::VYR_OK);
        ASSERT_EQ(channel->SetNotifySink(&sink), kodo::VYR_OK);
        ASSERT_EQ(channel->SetRTPChannel(&rtp), kodo::VYR_OK);
        ASSERT_EQ(channel->StartSend(), kodo::VYR_OK);
    }
    int32_t Set(int32_t param, int64_t value, void* data = nullptr, uint32_t size = 0)
    {
        return channel->SetParams(param, value, data, size);
    }
    void Feed(uint32_t frame, bool moving, uint64_t ms)
    {
        kodo::video_frame_struct_ format{};
        format.eRawType = 1;
        format.iWidth = kWidth;
        format.iHeight = kHeight;
        format.fFrameRate = 10.0f;
        format.uTimestamp = ms;
        kodo::IVyrVideoSample* sample = nullptr;
        ASSERT_EQ(allocator->GetVideoSample(format, &sample, 0), kodo::VYR_OK);
        uint8_t* data = nullptr;
        ASSERT_EQ(sample->GetDataPointer(&data), kodo::VYR_OK);
        const std::vector<uint8_t> luma = Luma(frame, moving);
        std::memcpy(data, luma.data(), luma.size());
        std::memset(data + luma.size(), 128, luma.size() / 2);
        EXPECT_EQ(channel->DeliverImage(sample), kodo::VYR_OK);
        sample->Release();
    }
    // `count` pictures at 10 frames/s from `fromMs` on.
    void FeedRun(uint32_t count, bool moving, uint64_t fromMs)
    {
        for (uint32_t i = 0; i < count; ++i)
            Feed(m_frame++, moving, fromMs + uint64_t{i} * 100);
    }
    void Drain() { kodo::testing::WaitForSourceNotifications(channel); }
    std::thread::id ChannelThread() { return kodo::testing::SourceChannelThread(channel); }

    DetectionSink sink;
    zeqtest::RecordingRTPChannel rtp;
    kodo::IVyrVideoSampleAllocator* allocator = nullptr;
    kodo::IVyrEngine* engine = nullptr;
    kodo::IVyrVideoSourceChannel* channel = nullptr;
    uint32_t m_frame = 0;
};

TEST_F(KodoContentDetectChannelThreads, NothingIsDetectedWhileDetectionIsOff)
{
    FeedRun(40, false, 0);
    ASSERT_EQ(Set(kodo::VYR_VIDEO_CONTENT_DETECT, 0), kodo::VYR_OK);
    FeedRun(40, true, 4000);
    Drain();
    EXPECT_TRUE(sink.ContentReports().empty());
    EXPECT_TRUE(sink.MqeThreads().empty());
}

TEST_F(KodoContentDetectChannelThreads, AStatusOfZeroStopsDetectionUntilOneAllowsIt)
{
    corekit::testing::SetMockTime(4000000);
    ASSERT_EQ(Set(kodo::VYR_VIDEO_CONTENT_DETECT, 1), kodo::VYR_OK);
    ASSERT_EQ(Set(kDetectionStatus, 0), kodo::VYR_OK);
    FeedRun(20, false, 0);
    int32_t byUiState = 1;
    ASSERT_EQ(Set(kDetectionStatus, 1), kodo::VYR_OK);
    ASSERT_EQ(Set(kDetectionStatus, 0, &byUiState, sizeof byUiState), kodo::VYR_OK);
    FeedRun(20, true, 2000);
    Drain();
    EXPECT_TRUE(sink.ContentReports().empty());
    EXPECT_FALSE(sink.MqeThreads().empty()) << "the media seconds go on while detection is held";
    // Allowed again: the first decision is reported anew.
    ASSERT_EQ(Set(kDetectionStatus, 1), kodo::VYR_OK);
    FeedRun(16, true, 4000);
    ASSERT_TRUE(zeqtest::Eventually([&] { return sink.ContentReports().size() == 1; }));
    EXPECT_EQ(sink.ContentReports()[0].type, kodo::kContentTypeVideo);
}

TEST_F(KodoContentDetectChannelThreads, StillThenMovingReportsTextThenVideoOnTheChannelThread)
{
    ASSERT_EQ(Set(kodo::VYR_VIDEO_CONTENT_DETECT, 1), kodo::VYR_OK);
    corekit::testing::SetMockTime(5000000);
    FeedRun(16, false, 0);
    ASSERT_TRUE(zeqtest::Eventually([&] { return sink.ContentReports().size() == 1; }));
    FeedRun(15, false, 1600);
    corekit::testing::SetMockTime(7250000);
    FeedRun(15, true, 3100);
    ASSERT_TRUE(zeqtest::Eventually([&] { return sink.ContentReports().size() == 2; }));
    Drain();
    const std::vector<DetectionSink::Content> reports = sink.ContentReports();
    ASSERT_EQ(reports.size(), 2u) << "the second still window changes nothing";
    EXPECT_EQ(reports[0].type, kodo::kContentTypeText);
    EXPECT_EQ(reports[0].detectionMs, 5000u);
    EXPECT_EQ(reports[1].type, kodo::kContentTypeVideo);
    EXPECT_EQ(reports[1].detectionMs, 7250u);
    for (const DetectionSink::Content& report : reports) {
        EXPECT_EQ(report.method, kodo::kContentDetectedByPictureDifference);
        EXPECT_EQ(report.thread, ChannelThread());
    }
}

TEST_F(KodoContentDetectChannelThreads, QualityInfoComesOncePerSecondOfMedia)
{
    ASSERT_EQ(Set(kodo::VYR_VIDEO_CONTENT_DETECT, 1), kodo::VYR_OK);
    FeedRun(50, false, 0); // 0 to 4900 ms
    ASSERT_TRUE(zeqtest::Eventually([&] { return sink.MqeThreads().size() == 4; }));
    Drain();
    EXPECT_EQ(sink.MqeThreads().size(), 4u) << "at 1000, 2000, 3000 and 4000 ms";
    EXPECT_TRUE(sink.MqeAlwaysNull());
    for (const std::thread::id& thread : sink.MqeThreads())
        EXPECT_EQ(thread, ChannelThread());
}

TEST_F(KodoContentDetectChannelThreads, TheLoadIsReportedAtMostOncePerFiveSecondsOfMedia)
{
    struct Row {
        const char* name;
        int64_t encodeMicros; // per picture at 10 frames/s: 100 ms each
        std::vector<int32_t> statuses;
    };
    // Windows of 2 s close at 2, 4, 6 ... s; the first report is due 5 s
    // after the first picture, then 5 s after the one before.
    const Row rows[] = {
        {"busy above 80 %", 90000, {1, 1, 1}},
        {"room below 30 %", 1000, {2, 2, 2}},
        {"in between nothing", 50000, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Open(3);
        kodo::testing::FixSourceEncodeTime(row.encodeMicros);
        FeedRun(200, false, 0); // 20 s of media
        Drain();
        std::vector<int32_t> statuses;
        for (const auto& [status, thread] : sink.DpcReports()) {
            statuses.push_back(status);
            EXPECT_EQ(thread, ChannelThread());
        }
        EXPECT_EQ(statuses, row.statuses);
        EXPECT_LE(statuses.size(), 20u / 5);
        // The next row's channel starts with an empty record.
        ASSERT_EQ(channel->SetNotifySink(nullptr), kodo::VYR_OK);
        sink.Clear();
    }
}

TEST_F(KodoContentDetectChannelThreads, TheLoadFollowsTheStreamFromBusyToRoom)
{
    kodo::testing::FixSourceEncodeTime(90000);
    FeedRun(120, false, 0);
    ASSERT_TRUE(zeqtest::Eventually([&] { return sink.DpcReports().size() == 1; }));
    kodo::testing::FixSourceEncodeTime(2000);
    FeedRun(120, false, 12000);
    Drain();
    std::vector<int32_t> statuses;
    for (const auto& report : sink.DpcReports())
        statuses.push_back(report.first);
    // Busy at 6 s and 12 s (the window closing at 12 s is still busy), room
    // at 18 s.
    EXPECT_EQ(statuses, (std::vector<int32_t>{1, 1, 2}));
}

TEST_F(KodoContentDetectChannelThreads, ACameraChannelReportsNoLoadAndDetectsNothing)
{
    Open(1);
    kodo::testing::FixSourceEncodeTime(90000);
    ASSERT_EQ(Set(kodo::VYR_VIDEO_CONTENT_DETECT, 1), kodo::VYR_OK);
    FeedRun(100, true, 0);
    Drain();
    EXPECT_TRUE(sink.DpcReports().empty());
    EXPECT_TRUE(sink.ContentReports().empty());
    EXPECT_TRUE(sink.MqeThreads().empty());
}

TEST_F(KodoContentDetectChannelThreads, TheContentTypeParametersReadBack)
{
    struct Row {
        int32_t param;
        int64_t value;
    };
    const Row rows[] = {{kodo::VYR_SHARE_CONTENT_TYPE, 2},
                        {kodo::VYR_SHARE_CONTENT_TYPE, 1},
                        {kodo::VYR_SHARE_CONTENT_TYPE_PREFERRED, 2},
                        {kodo::VYR_SHARE_CONTENT_TYPE_PREFERRED, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.param);
        ASSERT_EQ(Set(row.param, row.value), kodo::VYR_OK);
        int64_t read = -1;
        ASSERT_EQ(channel->GetParams(row.param, read, nullptr, 0), kodo::VYR_OK);
        EXPECT_EQ(read, row.value);
    }
    uint32_t sourceType = 6;
    ASSERT_EQ(Set(kodo::VYR_SOURCE_TYPE, 0, &sourceType, sizeof sourceType), kodo::VYR_OK);
    uint32_t read = 0;
    int64_t value = -1;
    ASSERT_EQ(channel->GetParams(kodo::VYR_SOURCE_TYPE, value, &read, sizeof read), kodo::VYR_OK);
    EXPECT_EQ(read, 6u);
}

TEST_F(KodoContentDetectChannelThreads, TheSourceTypeSwitchesTheCodingModeFromTheNextPicture)
{
    kodo::testing::KeepLastEncodedAccessUnit(true);
    struct Row {
        const char* name;
        int32_t sourceType; // VYR_SOURCE_TYPE given before the picture; 0 for none
        bool screenContent;
    };
    const Row rows[] = {
        {"screen content at first", 0, true},
        {"the video pipeline codes camera video", 6, false},
        {"and stays so", 0, false},
        {"the screen pipeline again", 3, true},
    };
    uint64_t ms = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.sourceType) {
            auto sourceType = static_cast<uint32_t>(row.sourceType);
            ASSERT_EQ(Set(kodo::VYR_SOURCE_TYPE, 0, &sourceType, sizeof sourceType), kodo::VYR_OK);
        }
        const uint64_t encoded = kodo::testing::SourceEncoderCounts().encoded;
        Feed(m_frame++, true, ms);
        ms += 100;
        ASSERT_EQ(kodo::testing::SourceEncoderCounts().encoded, encoded + 1);
        EXPECT_EQ(kodo::testing::LastEncodedAccessUnit().screenContentCoding, row.screenContent);
    }
    Open(1);
    Feed(m_frame++, true, ms);
    EXPECT_FALSE(kodo::testing::LastEncodedAccessUnit().screenContentCoding) << "a camera is camera video";
}

} // namespace
