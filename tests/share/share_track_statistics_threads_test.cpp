#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "Eventually.h"
#include "ShareSendingSupport.h"
#include "ShareTrackSupport.h"
#include "trackvault/testing.h"
#include "zeq/ZeqScreenShareStatistics.h"

namespace {

using zeqtest::ShareTrackHarness;

class ShareTrackStatisticsThreads : public zeqtest::ShareTrackTest {
protected:
    void SetUp() override
    {
        zeqtest::ShareTrackTest::SetUp();
        // Only errors: the reads write a line each.
        corekit::set_external_trace_mask(0);
    }
    void TearDown() override
    {
        zeqtest::ShareTrackTest::TearDown();
        zeqStore::testing::ResetEntities();
    }
};

// The application reads the statistics and the options while the encoder
// runs on the delivering thread and the notifications change the
// bandwidths, the source size and the detection snapshot.
TEST_F(ShareTrackStatisticsThreads, ReadsWhileTheEngineReports)
{
    constexpr uint32_t kFrames = 20;
    ShareTrackHarness* t = Make();
    ASSERT_EQ(t->Init(7), ZEQ_S_OK);
    ASSERT_EQ(t->CreateTrackvaultEntity(), ZEQ_S_OK);
    zeqtest::RecordingRTPChannel rtp;
    kodo::IVyrVideoSourceChannel* channel = zeqtest::SendInto(t, rtp);
    ASSERT_NE(channel, nullptr);

    std::thread encoder([&] {
        for (uint32_t frame = 0; frame < kFrames; ++frame)
            (void)zeqtest::DeliverGreyPicture(channel, 64, 64, frame);
    });
    std::thread notifications([&] {
        for (uint32_t i = 1; i <= 200; ++i) {
            t->SetBandwidths(1000 * i, 100 * i, 2000 * i);
            t->SetSourceSize(static_cast<int32_t>(640 + i % 640), 360);
            t->SetContentDetectInfo(uint64_t{i} << 32 | 2u << 16 | 1u);
            std::this_thread::yield();
        }
    });
    zeq::_tagScreenShareStatistics s{};
    uint32_t reads = 0;
    while (reads < 200) {
        EXPECT_EQ(t->GetStatistics(s, false), ZEQ_S_OK);
        uint32_t bandwidth[3] = {};
        EXPECT_EQ(t->GetOption(zeq::ZeqTrackOption_Bandwidth, bandwidth, sizeof bandwidth), ZEQ_S_OK);
        zeq::_tagVideoEncodeConfiguration config{};
        EXPECT_EQ(t->GetOption(zeq::ZeqTrackOption_VideoEncodeConfiguraion, &config, sizeof config), ZEQ_S_OK);
        char metrics[128];
        EXPECT_EQ(t->GetOption(zeq::ZeqTrackOption_MetricCommon, metrics, sizeof metrics), ZEQ_S_OK);
        ++reads;
    }
    encoder.join();
    notifications.join();
    EXPECT_TRUE(
        zeqtest::Eventually([&] { return t->GetStatistics(s, false) == ZEQ_S_OK && s.uEncodedFrames == kFrames; }));
    EXPECT_EQ(s.uDetectedContentType, 2);
    EXPECT_EQ(s.uDetectionMethod, 1);
    // The recording channel goes with the test: the track lets it go first.
    EXPECT_EQ(t->SetRTPChannel(nullptr), ZEQ_S_OK);
    EXPECT_EQ(t->UnInit(), ZEQ_S_OK);
}

} // namespace
