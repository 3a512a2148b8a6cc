#include <gtest/gtest.h>

#include "SessionTestSupport.h"
#include "ZeqLocalVideoExternalTrack.h"
#include "fakes/FakeRTPChannel.h"
#include "kodo/source_events_testing.h"
#include "kodo/testing.h"

namespace {

// A live external-input track over the video engine stand-in, bound to a
// media session over the recording session client.
class ExternalTrackSessionEvents : public zeqtest::RecordingSessionTest {
protected:
    void SetUp() override
    {
        RecordingSessionTest::SetUp();
        Make();
        client.channel = &channel;
        track = new zeq::CZeqLocalVideoExternalTrack();
        track->AddRef();
        ASSERT_EQ(track->Init(zeq::Zeq_SourceType_Meeting_Camera), ZEQ_S_OK);
        ASSERT_EQ(track->Start(true), ZEQ_S_OK);
        ASSERT_EQ(session->AddTrack(track), ZEQ_S_OK);
    }
    void TearDown() override
    {
        if (session)
            (void)session->RemoveTrack(track);
        EXPECT_EQ(track->Release(), 0u);
        RecordingSessionTest::TearDown();
        session = nullptr;
        EXPECT_EQ(kodo::testing::LiveSourceChannels(), 0);
        EXPECT_EQ(kodo::testing::LiveEngines(), 0);
    }

    zeqtest::FakeRTPChannel channel;
    zeq::CZeqLocalVideoExternalTrack* track = nullptr;
};

TEST_F(ExternalTrackSessionEvents, NetworkAdjustmentReachesTheSourceChannelAsAnUplinkReport)
{
    const auto channels = kodo::testing::SourceChannels();
    ASSERT_EQ(channels.size(), 1u);
    // Loss 0.0125 in thousandths, 40 000 bytes per second in bits.
    velo::NetworkStatus status{3, 40000, 0, 20, 40, 0.0125f};
    request.params.pNetworkStatusObserver->OnAdjustment(status);
    kodo::testing::SourceEventReport report;
    ASSERT_TRUE(kodo::testing::SourceEvents(channels[0].channel, report));
    EXPECT_EQ(report.calls[static_cast<int>(kodo::testing::SourceEvent::UpLinkStat)], 1);
    EXPECT_EQ(report.upLink.loss_ratio, 12u);
    EXPECT_EQ(report.upLink.dwEvaluateBandwidth, 320000u);
    EXPECT_EQ(report.upLink.recv_rate, 0u);
    EXPECT_EQ(report.upLink.delay, status.uDelay);
    EXPECT_EQ(report.upLink.jitter, status.uJitter);
    EXPECT_EQ(report.upLink.nCongestStatus, status.uCongestionStatus);
}

} // namespace
