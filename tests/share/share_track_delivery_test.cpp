// The share track's frame path over real samples of the library's
// allocator: centring of small frames, the resolution report, the hand-off
// to the processing object and the sync controller, and the sync view.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ShareTrackSupport.h"
#include "ZeqMediaSyncBox.h"
#include "ZeqVideoSampleAllocator.h"
#include "corekit/config_data.h"
#include "fakes/FakeVideoSample.h"
#include "fakes/ShareDeliveryFakes.h"
#include "fakes/VideoSyncController.h"
#include "kodo/VyrShareSourceParams.h"
#include "kodo/source_param_testing.h"
#include "trackvault/testing.h"
#include "zeq/ZeqClientApi.h"

namespace {

using zeqtest::ShareTrackHarness;

// Share tracks with the library initialised, so that the process has its
// sample allocator.
class ShareTrackDelivery : public zeqtest::ShareTrackTest {
protected:
    void SetUp() override
    {
        ShareTrackTest::SetUp();
        ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
    }
    void TearDown() override
    {
        for (kodo::IVyrVideoSample* sample : samples)
            sample->Release();
        samples.clear();
        ShareTrackTest::TearDown();
        EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
    }

    // A sample of `type` whose byte at (x, y, k) is 1 + (x + 3y + k) % 250.
    kodo::IVyrVideoSample* Picture(uint32_t type, int64_t width, int64_t height, uint32_t bytes, uint64_t ms = 0)
    {
        kodo::video_frame_struct_ format{};
        format.eRawType = type;
        format.iWidth = width;
        format.iHeight = height;
        format.uTimestamp = ms;
        kodo::IVyrVideoSample* sample = nullptr;
        const zeq::VideoSampleAllocatorRef allocator = zeq::VideoSampleAllocator();
        EXPECT_TRUE(allocator && allocator->GetVideoSample(format, &sample, 1) == 0);
        if (!sample)
            return nullptr;
        samples.push_back(sample);
        uint8_t* data = nullptr;
        uint64_t stride = 0;
        EXPECT_EQ(sample->GetDataPointer(&data), 0);
        EXPECT_EQ(sample->GetStride(&stride), 0);
        for (int64_t y = 0; bytes && y < height; ++y)
            for (int64_t x = 0; x < width; ++x)
                for (uint32_t k = 0; k < bytes; ++k)
                    data[static_cast<uint64_t>(y) * stride + static_cast<uint64_t>(x) * bytes + k] =
                        static_cast<uint8_t>(1 + (x + 3 * y + k) % 250);
        return sample;
    }
    // A live track whose processing object also feeds `log`.
    ShareTrackHarness* Running(zeqtest::LoggingVideoDeliverer*& logger)
    {
        ShareTrackHarness* t = Make();
        EXPECT_EQ(t->Init(7), ZEQ_S_OK);
        t->SwapCaptureEngine(&engine);
        EXPECT_EQ(t->Start(false), ZEQ_S_OK);
        void* view = nullptr;
        EXPECT_EQ(t->VideoProcessor()->QueryInterface(kodo::VYRIID_IVyrVideoProvider, &view), 0);
        auto* provider = static_cast<kodo::IVyrVideoProvider*>(view);
        logger = new zeqtest::LoggingVideoDeliverer(log, "out");
        EXPECT_EQ(provider->AppendDeliverer(logger), 0);
        provider->Release();
        return t;
    }

    std::vector<kodo::IVyrVideoSample*> samples;
    zeqtest::DeliveryLog log;
};

// A sample whose format query fails.
class NoFormatSample : public zeqtest::FakeVideoSample {
public:
    int32_t GetFormat(kodo::video_frame_struct_*) override { return kodo::VYR_E_FAIL; }
};

// The byte of the centred frame at (x, y, k): the picture's inside, zero
// outside.
uint8_t Expected(int64_t x, int64_t y, uint32_t k, int64_t left, int64_t top, int64_t w, int64_t h)
{
    if (x < left || y < top || x >= left + w || y >= top + h)
        return 0;
    return static_cast<uint8_t>(1 + ((x - left) + 3 * (y - top) + k) % 250);
}

// A processing object that hands every frame as it is to one deliverer:
// the frames exactly as the track delivers them (the stand-in's own object
// converts them to I420 first).
class PassThroughProcessing : public kodo::IVyrVideoProcessing {
public:
    explicit PassThroughProcessing(kodo::IVyrVideoDeliverer& to) : m_to(to) {}
    uint32_t AddRef() override { return 2; }
    uint32_t Release() override { return 1; }
    int32_t QueryInterface(const kodo::VyrInterfaceId&, void** out) override
    {
        if (out)
            *out = nullptr;
        return kodo::VYR_E_NOTIMPL;
    }
    int32_t SetOption(int32_t, void*, uint32_t) override { return kodo::VYR_OK; }
    int32_t GetOption(int32_t, void*, uint32_t) override { return kodo::VYR_E_NOTIMPL; }
    int32_t DeliverImage(kodo::IVyrVideoSample* sample) override { return m_to.DeliverImage(sample); }

private:
    kodo::IVyrVideoDeliverer& m_to;
};

TEST_F(ShareTrackDelivery, SmallFramesAreCentred)
{
    log.keepBytes = true;
    zeqtest::LoggingVideoDeliverer* logger = nullptr;
    ShareTrackHarness* t = Running(logger);
    PassThroughProcessing direct(*logger);
    kodo::IVyrVideoProcessing* real = t->VideoProcessor();
    real->AddRef();
    t->DropVideoProcessor();
    t->PlaceVideoProcessor(&direct);
    struct Case {
        uint32_t type;
        uint32_t bytes;
        int64_t width, height;
        int64_t outWidth, outHeight;
    };
    const Case cases[] = {
        {12, 4, 50, 30, 64, 64},   {12, 4, 64, 64, 64, 64}, {12, 4, 100, 40, 100, 64},
        {12, 4, 40, 100, 64, 100}, {8, 3, 50, 30, 64, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " type " + std::to_string(c.type));
        log.Clear();
        kodo::IVyrVideoSample* sample = Picture(c.type, c.width, c.height, c.bytes);
        ASSERT_EQ(t->DeliverImage(sample), ZEQ_S_OK);
        const auto seen = log.Seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].width, c.outWidth);
        EXPECT_EQ(seen[0].height, c.outHeight);
        if (c.outWidth == c.width && c.outHeight == c.height) {
            EXPECT_EQ(seen[0].sample, sample) << "passes unchanged";
            continue;
        }
        const int64_t left = (c.outWidth - c.width) / 2;
        const int64_t top = (c.outHeight - c.height) / 2;
        const uint64_t stride = static_cast<uint64_t>(c.outWidth) * c.bytes;
        ASSERT_GE(seen[0].bytes.size(), stride * static_cast<uint64_t>(c.outHeight));
        int wrong = 0;
        for (int64_t y = 0; y < c.outHeight; ++y)
            for (int64_t x = 0; x < c.outWidth; ++x)
                for (uint32_t k = 0; k < c.bytes; ++k)
                    wrong +=
                        seen[0].bytes[static_cast<uint64_t>(y) * stride + static_cast<uint64_t>(x) * c.bytes + k] !=
                        Expected(x, y, k, left, top, c.width, c.height);
        EXPECT_EQ(wrong, 0);
    }
    t->DropVideoProcessor();
    t->PlaceVideoProcessor(real);
    real->Release();
    // The new frame carries one reference for the caller.
    kodo::IVyrVideoSample* made = t->Centre(Picture(12, 50, 30, 4), 64, 64);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Release(), 0u);
    logger->Release();
}

TEST_F(ShareTrackDelivery, ReplacementsThatAreNotMade)
{
    ShareTrackHarness* t = Make();
    struct Case {
        const char* name;
        uint32_t type;
        int64_t width, height;
        int32_t targetWidth, targetHeight;
        const char* line;
    };
    const Case cases[] = {
        {"landscape centred", 12, 1280, 720, 1920, 1080, nullptr},
        {"bigger than the target", 12, 2560, 1440, 1920, 1080, "capturer generate frame size is bigger than setting"},
        {"no target", 12, 1280, 720, 0, 0, nullptr},
        {"the target's size", 12, 1920, 1080, 1920, 1080, nullptr},
        {"I420", 1, 50, 30, 64, 64, "capturer generate frame with unsupport format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        capture.Clear();
        kodo::IVyrVideoSample* sample = Picture(c.type, c.width, c.height, 0);
        kodo::IVyrVideoSample* made = t->Centre(sample, c.targetWidth, c.targetHeight);
        const bool centred = std::string(c.name) == "landscape centred";
        EXPECT_EQ(made != nullptr, centred);
        if (made) {
            kodo::video_frame_struct_ format{};
            ASSERT_EQ(made->GetFormat(&format), 0);
            EXPECT_EQ(format.iWidth, c.targetWidth);
            EXPECT_EQ(format.iHeight, c.targetHeight);
            made->Release();
        }
        if (c.line) {
            EXPECT_TRUE(HasLine(std::string(c.line) + ",[ScreenShare]", t)) << c.line;
        }
    }
    // A sample that cannot describe itself.
    NoFormatSample broken;
    EXPECT_EQ(t->Centre(&broken, 64, 64), nullptr);
    EXPECT_TRUE(HasLine("fail get IVyrVideoSample format,[ScreenShare]", t));
    // Memory that does not hold the picture is not read.
    for (int variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(variant);
        capture.Clear();
        zeqtest::FakeVideoSample bad;
        bad.format.eRawType = 12;
        bad.format.iWidth = 50;
        bad.format.iHeight = 30;
        bad.stride = variant == 0 ? 50 * 4 - 1 : 50 * 4;
        bad.data.assign(variant == 0 ? 50 * 4 * 30 : 50 * 4 * 29, 1);
        bad.length = bad.data.size();
        EXPECT_EQ(t->Centre(&bad, 64, 64), nullptr);
        EXPECT_TRUE(HasLine("capturer generate frame with invalid layout,[ScreenShare]", t));
    }
}

TEST_F(ShareTrackDelivery, LandscapeForcingUsesTheEncoderSizes)
{
    zeqtest::LoggingVideoDeliverer* logger = nullptr;
    ShareTrackHarness* t = Running(logger);
    t->SetLandscapeForce(true);
    t->SetCaptureRequire(1920, 1080);
    t->SetEncodeMax(1280, 800);
    ASSERT_EQ(t->DeliverImage(Picture(12, 1280, 720, 0)), ZEQ_S_OK);
    t->SetOverVideoPipeline(true);
    ASSERT_EQ(t->DeliverImage(Picture(12, 1280, 720, 0)), ZEQ_S_OK);
    const auto seen = log.Seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].width, 1920) << "the encode control's size on the text pipeline";
    EXPECT_EQ(seen[1].height, 800) << "the encoder's maximum on the video pipeline";
    logger->Release();
}

TEST_F(ShareTrackDelivery, TheResolutionIsReportedOncePerSize)
{
    zeqtest::LoggingVideoDeliverer* logger = nullptr;
    ShareTrackHarness* t = Running(logger);
    auto reports = [] {
        const auto channels = kodo::testing::SourceChannels();
        auto it = channels[0].params.find(kodo::VYR_SOURCE_CAPTURER_SOURCE_INFO);
        return it == channels[0].params.end() ? 0 : it->second.sets;
    };
    ASSERT_EQ(t->DeliverImage(Picture(12, 320, 180, 0)), ZEQ_S_OK);
    ASSERT_EQ(t->DeliverImage(Picture(12, 320, 180, 0)), ZEQ_S_OK);
    EXPECT_EQ(reports(), 1);
    EXPECT_EQ(t->SourceResolution(), (320u << 16) | 180u);
    EXPECT_EQ(
        LinesFrom("CZeqLocalScreenShareTrackNew::VYR_SOURCE_CAPTURER_SOURCE_INFO"),
        (std::vector<std::string>{zeqtest::ThisLine("CZeqLocalScreenShareTrackNew::VYR_SOURCE_CAPTURER_SOURCE_INFO "
                                                    "w=320,h=180,resolution=320x180,pNewSample=0x0,[ScreenShare]",
                                                    t)}));
    // A small frame reports the size it is delivered at.
    ASSERT_EQ(t->DeliverImage(Picture(12, 50, 30, 0)), ZEQ_S_OK);
    EXPECT_EQ(reports(), 2);
    EXPECT_EQ(t->SourceResolution(), (64u << 16) | 64u);
    // A refused report keeps the new key.
    kodo::testing::FailSourceParam(kodo::VYR_SOURCE_CAPTURER_SOURCE_INFO, kodo::VYR_E_FAIL);
    ASSERT_EQ(t->DeliverImage(Picture(12, 640, 360, 0)), ZEQ_S_OK);
    EXPECT_EQ(t->SourceResolution(), (640u << 16) | 360u);
    kodo::testing::FailSourceParam(0, 0);
    ASSERT_EQ(t->DeliverImage(Picture(12, 640, 360, 0)), ZEQ_S_OK);
    EXPECT_EQ(reports(), 2);
    for (uint32_t toggle : {225u, 275u}) {
        SCOPED_TRACE(toggle);
        zeqStore::testing::SetFeatureToggle(toggle, corekit::ConfigData(true));
        ASSERT_EQ(t->DeliverImage(Picture(12, 800, 600, 0)), ZEQ_S_OK);
        EXPECT_EQ(t->SourceResolution(), (640u << 16) | 360u);
        zeqStore::testing::RemoveFeatureToggle(toggle);
    }
    EXPECT_EQ(log.Count("out"), 7u);
    logger->Release();
}

TEST_F(ShareTrackDelivery, FramesWithoutAPipelineReachNothing)
{
    ShareTrackHarness* bare = Make();
    EXPECT_EQ(bare->DeliverImage(nullptr), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(HasLine("CZeqLocalScreenShareTrackNew::DeliverImage, Invalid argument, pSample = NULL", bare));
    EXPECT_EQ(bare->DeliverImage(Picture(12, 320, 180, 0)), ZEQ_S_OK);
    EXPECT_EQ(bare->SourceResolution(), 0u) << "before Init nothing is looked at";
    zeqtest::LoggingVideoDeliverer* logger = nullptr;
    ShareTrackHarness* t = Running(logger);
    ASSERT_EQ(t->Stop(), ZEQ_S_OK);
    EXPECT_EQ(t->DeliverImage(Picture(12, 320, 180, 0)), ZEQ_S_OK);
    EXPECT_EQ(log.Count("out"), 0u);
    logger->Release();
}

// A controller that keeps the times it was given.
class TimestampController : public zeqtest::VideoSyncController {
public:
    ZEQRESULT SetCommonTimestamp(uint32_t timestamp) override
    {
        times.push_back(timestamp);
        return ZEQ_S_OK;
    }
    std::vector<uint32_t> times;
};

TEST_F(ShareTrackDelivery, TheSyncSourceGivesEachFramesTime)
{
    zeqtest::LoggingVideoDeliverer* logger = nullptr;
    ShareTrackHarness* t = Running(logger);
    TimestampController controller;
    int32_t priority = 5;
    EXPECT_EQ(t->GetSyncPriority(priority), ZEQ_S_OK);
    EXPECT_EQ(priority, 0);
    EXPECT_EQ(t->SetSyncController(&controller), ZEQ_S_OK);
    EXPECT_EQ(t->SetSyncController(&controller), ZEQ_S_OK);
    EXPECT_EQ(controller.GetRefCount(), 1u);
    ASSERT_EQ(t->DeliverImage(Picture(12, 320, 180, 0, 1000)), ZEQ_S_OK);
    EXPECT_TRUE(controller.times.empty()) << "not the sync source yet";
    EXPECT_EQ(t->SetSyncSource(true), ZEQ_S_OK);
    ASSERT_EQ(t->DeliverImage(Picture(12, 320, 180, 0, 0x100000005ull)), ZEQ_S_OK);
    ASSERT_EQ(t->DeliverImage(Picture(12, 320, 180, 0, 2000)), ZEQ_S_OK);
    EXPECT_EQ(controller.times, (std::vector<uint32_t>{5, 2000}));
    EXPECT_EQ(t->SetSyncSource(false), ZEQ_S_OK);
    EXPECT_TRUE(HasLine("CZeqLocalScreenShareTrackNew::SetSyncSource,m_bSyncSource is false", t));
    ASSERT_EQ(t->DeliverImage(Picture(12, 320, 180, 0, 3000)), ZEQ_S_OK);
    EXPECT_EQ(controller.times.size(), 2u);
    EXPECT_EQ(t->SetSyncController(nullptr), ZEQ_S_OK);
    EXPECT_EQ(controller.GetRefCount(), 0u);
    EXPECT_EQ(t->SetSyncController(&controller), ZEQ_S_OK);
    EXPECT_EQ(t->UnInit(), ZEQ_S_OK);
    EXPECT_EQ(controller.GetRefCount(), 0u) << "UnInit lets the controller go";
    logger->Release();
}

TEST_F(ShareTrackDelivery, TheDebugKeyDecidesTheCaptureDownsample)
{
    ShareTrackHarness* t = Make();
    struct Case {
        int key; // -1: absent
        bool option;
        bool disabled;
    };
    for (const Case& c : {Case{0, false, true}, Case{0, true, true}, Case{1, true, false}, Case{1, false, false},
                          Case{-1, true, true}, Case{-1, false, false}}) {
        SCOPED_TRACE(std::to_string(c.key) + " " + std::to_string(c.option));
        if (c.key < 0)
            corekit::testing::ClearDebugConfigKey("zeq_share_capturer_downsample");
        else
            corekit::testing::SetDebugConfigInt("zeq_share_capturer_downsample", c.key);
        t->SetDisableCaptureDownsample(c.option);
        EXPECT_EQ(t->IsDisableCaptureDownsample(), c.disabled);
    }
    corekit::testing::ClearDebugConfigKey("zeq_share_capturer_downsample");
}

// A new size re-applies the capture frame rate once; the same size again
// leaves it.
TEST_F(ShareTrackDelivery, ANewResolutionReappliesTheCaptureLimitsOnce)
{
    zeqtest::LoggingVideoDeliverer* logger = nullptr;
    ShareTrackHarness* t = Running(logger);
    capture.Clear();
    const std::string limits =
        "_UpdateMaxFrameSizeFpsToCapture m_nSourceHeight=0,m_nSourceWidth=0,m_nFPSMax=5,[ScreenShare]";
    ASSERT_EQ(t->DeliverImage(Picture(12, 320, 180, 0)), ZEQ_S_OK);
    ASSERT_EQ(t->DeliverImage(Picture(12, 320, 180, 0)), ZEQ_S_OK);
    EXPECT_EQ(zeqtest::CountLines(capture, limits), 1);
    ASSERT_EQ(t->DeliverImage(Picture(12, 640, 360, 0)), ZEQ_S_OK);
    EXPECT_EQ(zeqtest::CountLines(capture, limits), 2);
    logger->Release();
}

// The sync box makes the share track its sync source; the box's controller
// then holds each frame's millisecond time (its low 32 bits).
TEST_F(ShareTrackDelivery, TheSyncBoxsSourceGivesItsControllerEachFramesTime)
{
    zeqtest::LoggingVideoDeliverer* logger = nullptr;
    ShareTrackHarness* t = Running(logger);
    zeq::IZeqMediaSyncBox* box = nullptr;
    ASSERT_EQ(zeq::CreateZeqMediaSyncBox(&box), ZEQ_S_OK);
    ASSERT_EQ(box->AddTrack(t), ZEQ_S_OK);
    EXPECT_TRUE(t->SyncSource());
    ASSERT_NE(t->SyncController(), nullptr);
    auto common = [&] {
        zeq::_tagSyncStatistics stats{};
        EXPECT_EQ(box->GetStatistics(stats), ZEQ_S_OK);
        return stats.uCommonTimestamp;
    };
    ASSERT_EQ(t->DeliverImage(Picture(12, 320, 180, 0, 0x200000000ull + 1234)), ZEQ_S_OK);
    EXPECT_EQ(common(), 1234u);
    ASSERT_EQ(t->DeliverImage(Picture(12, 320, 180, 0, 1300)), ZEQ_S_OK);
    EXPECT_EQ(common(), 1300u);
    EXPECT_EQ(t->SetSyncSource(false), ZEQ_S_OK);
    EXPECT_TRUE(HasLine("CZeqLocalScreenShareTrackNew::SetSyncSource,m_bSyncSource is false", t));
    ASSERT_EQ(t->DeliverImage(Picture(12, 320, 180, 0, 1400)), ZEQ_S_OK);
    EXPECT_EQ(common(), 1300u) << "no longer the source";
    ASSERT_EQ(box->RemoveTrack(t), ZEQ_S_OK);
    EXPECT_EQ(t->SyncController(), nullptr);
    box->Release();
    logger->Release();
}

// A frame whose memory cannot hold its picture goes to the stand-in's
// processing object as captured, which refuses it: it reaches no
// deliverer and DeliverImage answers the failure.
TEST_F(ShareTrackDelivery, AFrameItsMemoryCannotHoldIsRefused)
{
    zeqtest::LoggingVideoDeliverer* logger = nullptr;
    ShareTrackHarness* t = Running(logger);
    struct Row {
        const char* name;
        int64_t width, height;
        uint64_t stride;
        size_t length;
    };
    const Row rows[] = {
        {"stride below a row, centred", 50, 30, 50 * 4 - 1, 50 * 4 * 30},
        {"one row short, centred", 50, 30, 50 * 4, 50 * 4 * 29},
        {"one row short, as it is", 80, 80, 80 * 4, 80 * 4 * 79},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        log.Clear();
        zeqtest::FakeVideoSample bad;
        bad.format.eRawType = 12;
        bad.format.iWidth = row.width;
        bad.format.iHeight = row.height;
        bad.stride = row.stride;
        bad.data.assign(row.length, 1);
        bad.length = bad.data.size();
        EXPECT_EQ(t->DeliverImage(&bad), ZEQ_E_FAIL);
        EXPECT_EQ(static_cast<uint32_t>(ZEQ_E_FAIL), 0x46004001u);
        EXPECT_TRUE(log.Seen().empty()) << "no deliverer gets it";
    }
    // A whole frame of the same kind goes through, as I420.
    log.Clear();
    ASSERT_EQ(t->DeliverImage(Picture(12, 80, 80, 4)), ZEQ_S_OK);
    const auto seen = log.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].width, 80);
    EXPECT_LT(seen[0].length, 80u * 80 * 4) << "I420, not four bytes a pixel";
    logger->Release();
}

} // namespace
