// The remote video track as a sync-box member and as the listen channel's
// play-decision view: the decision table, the controller's references and
// toggles, the registration with the listen channel and the forwarding.
#include <gtest/gtest.h>

#include <string>

#include "CaseTable.h"
#include "RemoteVideoTrackObjectSupport.h"
#include "fakes/VideoSyncController.h"
#include "trackvault/testing.h"
#include "zeq/IZeqMediaSyncObject.h"

namespace zeqtest {
namespace {

constexpr uint32_t kImproveToggle = 318;
constexpr uint32_t kAudioWaitToggle = 319;

class RemoteVideoSyncTest : public RemoteVideoObjectTest {};

// One row of the decision table: the mode the controller reports and the answer the track must
// give for it. Without a controller the mode plays no part.
struct DecideCase {
    std::string name;
    bool withController;
    int32_t mode;
    int32_t answer;
};

class RemoteVideoDecidePlay : public RemoteVideoSyncTest, public ::testing::WithParamInterface<DecideCase> {};

TEST_P(RemoteVideoDecidePlay, AnswersTheModeOfTheController)
{
    const DecideCase& c = GetParam();
    InspectableRemoteVideoTrack* track = Make();
    // Declared on the stack and handed to the track by address, so the test has to clear it from
    // the track before returning.
    VideoSyncController controller;
    controller.mode = c.mode;
    if (c.withController) {
        ASSERT_EQ(track->SetSyncController(&controller), ZEQ_S_OK);
    }
    // Sets bits in both halves, 3 above and 0x1234 below, so that a track passing all 64 bits on
    // would be caught by the comparison with 0x1234.
    const uint64_t timestamp = (uint64_t{3} << 32) | 0x1234u;
    EXPECT_EQ(track->DecidePlay(AV_SYNC_MEDIA_TYPE_VIDEO, AV_SYNC_ID_TYPE_CSI, 99, timestamp), c.answer);
    const auto decided = controller.Copy(controller.decided);
    if (c.withController) {
        ASSERT_EQ(decided.size(), 1u);
        EXPECT_EQ(decided[0], 0x1234u) << "the upper half is not handed on";
    } else {
        EXPECT_TRUE(decided.empty());
    }
    // Runs in the NoController row too, so clearing a controller that was not set must also
    // succeed.
    ASSERT_EQ(track->SetSyncController(nullptr), ZEQ_S_OK);
}

// Mode 0 answers 0 and mode 2 answers 2; the other rows answer 1. That includes mode 9, which
// stands for values outside the table, and the row without a controller, so playing is the
// fallback.
INSTANTIATE_TEST_SUITE_P(Modes, RemoteVideoDecidePlay,
                         ::testing::Values(DecideCase{"NoController", false, 0, 1}, DecideCase{"Drop", true, 0, 0},
                                           DecideCase{"SyncPlay", true, 1, 1}, DecideCase{"Buffer", true, 2, 2},
                                           DecideCase{"AheadPlay", true, 3, 1}, DecideCase{"NoSyncPlay", true, 4, 1},
                                           DecideCase{"OtherValue", true, 9, 1}),
                         CaseName<DecideCase>);

TEST_F(RemoteVideoSyncTest, ControllerReferences)
{
    InspectableRemoteVideoTrack* track = Make();
    VideoSyncController first;
    VideoSyncController second;
    // The test's own reference keeps first above zero throughout. A new controller starts at zero,
    // as second shows below: 1 while the track holds it and 0 afterwards.
    first.AddRef();
    ASSERT_EQ(track->SetSyncController(&first), ZEQ_S_OK);
    EXPECT_EQ(first.GetRefCount(), 2u);
    ASSERT_EQ(track->SetSyncController(&first), ZEQ_S_OK);
    EXPECT_EQ(first.GetRefCount(), 2u) << "the same controller twice keeps one reference";
    // Replacing a controller must release the old one and take one reference on the new one; first
    // drops from 2 to 1 and second rises from 0 to 1.
    ASSERT_EQ(track->SetSyncController(&second), ZEQ_S_OK);
    EXPECT_EQ(first.GetRefCount(), 1u);
    EXPECT_EQ(second.GetRefCount(), 1u);
    ASSERT_EQ(track->SetSyncController(nullptr), ZEQ_S_OK);
    EXPECT_EQ(second.GetRefCount(), 0u);
    // Set once more so that UnInit has a reference to give up. The object is used again after its
    // count fell to 0, so this fake has to outlive a zero count.
    ASSERT_EQ(track->SetSyncController(&second), ZEQ_S_OK);
    ASSERT_EQ(track->UnInit(), ZEQ_S_OK);
    EXPECT_EQ(second.GetRefCount(), 0u) << "UnInit lets it go";
    EXPECT_EQ(first.Release(), 0u);
}

TEST_F(RemoteVideoSyncTest, TogglesReachTheControllerAndStayWhenItGoes)
{
    InspectableRemoteVideoTrack* track = Make();
    // The toggles must be in place before SetSyncController, because that call reads them and
    // passes their values to the controller.
    zeqStore::testing::SetFeatureToggle(kImproveToggle, corekit::ConfigData(true));
    zeqStore::testing::SetFeatureToggle(kAudioWaitToggle, corekit::ConfigData(true));
    VideoSyncController controller;
    ASSERT_EQ(track->SetSyncController(&controller), ZEQ_S_OK);
    EXPECT_TRUE(controller.improve.load());
    EXPECT_TRUE(controller.audioWait.load());
    EXPECT_TRUE(track->SyncView()->IsAudioWaitVideoSyncEnabled());

    ASSERT_EQ(track->SetSyncController(nullptr), ZEQ_S_OK);
    EXPECT_TRUE(track->SyncView()->IsAudioWaitVideoSyncEnabled()) << "kept when the controller is cleared";

    // Switched off while no controller is set. The track takes up the new values with the next
    // controller it is given.
    zeqStore::testing::SetFeatureToggle(kImproveToggle, corekit::ConfigData(false));
    zeqStore::testing::SetFeatureToggle(kAudioWaitToggle, corekit::ConfigData(false));
    ASSERT_EQ(track->SetSyncController(&controller), ZEQ_S_OK);
    // Two calls in all, one for each time the controller was set. The nullptr call between them
    // adds none, and a false value is pushed just like a true one.
    EXPECT_EQ(controller.improveCalls.load(), 2);
    EXPECT_EQ(controller.audioWaitCalls.load(), 2);
    EXPECT_FALSE(controller.improve.load());
    EXPECT_FALSE(controller.audioWait.load());
    EXPECT_FALSE(track->SyncView()->IsAudioWaitVideoSyncEnabled()) << "read again on every controller";
    ASSERT_EQ(track->SetSyncController(nullptr), ZEQ_S_OK);
}

TEST_F(RemoteVideoSyncTest, LinesAndRegistrationWithTheListenChannel)
{
    // Made without Init, so the track has no listen channel yet and the controller arrives before
    // there is anything to register with.
    InspectableRemoteVideoTrack* track = Make(false);
    VideoSyncController controller;
    ASSERT_EQ(track->SetSyncController(&controller), ZEQ_S_OK);
    EXPECT_TRUE(HasLine(2, "CZeqRemoteVideoTrack::SetSyncController, begin, pController = " + Hex(&controller), track));
    // The missing channel is logged, but the call still succeeds, logs its end and keeps the
    // controller, so that Init can register later.
    EXPECT_TRUE(HasLine(0, "CZeqRemoteVideoTrack::SetSyncController, invalid video listen channel", track));
    EXPECT_TRUE(HasLine(2, "CZeqRemoteVideoTrack::SetSyncController, end", track));
    EXPECT_EQ(controller.GetRefCount(), 1u) << "kept without a channel";

    ASSERT_EQ(track->Init(static_cast<zeq::ZeqEngineType>(0), 7), ZEQ_S_OK);
    EXPECT_EQ(LastChannel().syncController, static_cast<const void*>(track->SyncView())) << "Init registers it";

    zeq::ZeqVideoCodecStruct description = {zeq::ZeqCodecType_H264, "H264", 4, 96, 90000};
    auto* codec = new zeq::CZeqVideoCodec(description);
    // The test takes its own reference for the length of SetCodec and drops it straight after;
    // from then on the codec lives on what the track holds.
    codec->AddRef();
    ASSERT_EQ(track->SetCodec(codec), ZEQ_S_OK);
    codec->Release();
    // A single channel after the codec change shows that the new one took the old one's place. The
    // registration has to be made again on it.
    EXPECT_EQ(kodo::testing::ListenChannels().size(), 1u);
    EXPECT_EQ(LastChannel().syncController, static_cast<const void*>(track->SyncView()))
        << "the channel a codec change makes too";

    // Empties the captured trace first. Otherwise the missing-channel line from the start of this
    // test would still be there and the check below would fail.
    capture.Clear();
    ASSERT_EQ(track->SetSyncController(nullptr), ZEQ_S_OK);
    // What is registered is the track's own sync view, not the controller, so the channel's
    // pointer stays the same while controllers come and go behind it.
    EXPECT_EQ(LastChannel().syncController, static_cast<const void*>(track->SyncView()))
        << "registered with a cleared controller as well";
    EXPECT_FALSE(capture.Contains("invalid video listen channel"));
    EXPECT_EQ(controller.GetRefCount(), 0u);
}

TEST_F(RemoteVideoSyncTest, ChannelMadeWithoutControllerIsNotRegistered)
{
    // Init ran but no controller was set, and the channel's sync pointer stays null. Registration
    // depends on a controller having been handed over.
    Make();
    EXPECT_EQ(LastChannel().syncController, nullptr);
}

TEST_F(RemoteVideoSyncTest, ForwardingWithAndWithoutController)
{
    InspectableRemoteVideoTrack* track = Make();
    IAVSyncListenController* view = track->SyncView();
    // Run once without and once with a controller, expecting the same answers of 0. The role must
    // come back as 5 both times, so the track leaves the caller's value alone.
    auto forwardAll = [&] {
        EXPECT_EQ(view->SetNtpTimeRecoveredStatus(true), 0);
        EXPECT_EQ(view->UpdateAvSyncVideoShrunk(true), 0);
        EXPECT_EQ(view->SetReceivingBufferFrameCount(6), 0);
        int32_t role = 5;
        EXPECT_EQ(view->GetSyncListenerRole(role), 0);
        EXPECT_EQ(role, 5);
        EXPECT_EQ(view->SetSyncListenerLabel(3), 0);
    };
    forwardAll();
    EXPECT_EQ(track->NotifyView()->SetRenderJitterTime(10, 20), 0);

    VideoSyncController controller;
    controller.jitterAnswer = 0x12345;
    ASSERT_EQ(track->SetSyncController(&controller), ZEQ_S_OK);
    forwardAll();
    EXPECT_EQ(track->NotifyView()->SetRenderJitterTime(10, 20), 0x12345) << "the controller's answer";
    EXPECT_TRUE(HasLine(3, "CZeqRemoteVideoTrack::SetRenderJitterTime, begin", track));
    // One entry per list, although the calls were made twice: the first round ran without a
    // controller and must not be stored up for a later one.
    const auto ntp = controller.Copy(controller.ntpRecovered);
    ASSERT_EQ(ntp.size(), 1u);
    EXPECT_TRUE(ntp[0].recovered);
    // The caller passed just the recovered flag; the track itself adds that the report is about
    // video.
    EXPECT_TRUE(ntp[0].isVideo);
    EXPECT_EQ(controller.Copy(controller.shrunkCalls), std::vector<bool>{true});
    EXPECT_EQ(controller.Copy(controller.bufferCounts), std::vector<uint32_t>{6});
    const auto jitters = controller.Copy(controller.jitters);
    ASSERT_EQ(jitters.size(), 1u);
    EXPECT_EQ(jitters[0].ntp, 10u);
    EXPECT_EQ(jitters[0].jitter, 20u);
    ASSERT_EQ(track->SetSyncController(nullptr), ZEQ_S_OK);
}

TEST_F(RemoteVideoSyncTest, PriorityAndSource)
{
    InspectableRemoteVideoTrack* track = Make();
    // Starts at 0 so that the 1 checked below must have been written by the call.
    int32_t priority = 0;
    EXPECT_EQ(track->GetSyncPriority(priority), ZEQ_S_OK);
    EXPECT_EQ(priority, 1);
    EXPECT_EQ(track->SetSyncSource(true), ZEQ_S_OK);
    EXPECT_TRUE(HasLine(2, "CZeqRemoteVideoTrack::SetSyncSource, bSyncSource = 1", track));
    EXPECT_EQ(track->SetSyncSource(false), ZEQ_S_OK);
    EXPECT_TRUE(HasLine(2, "CZeqRemoteVideoTrack::SetSyncSource, bSyncSource = 0", track));
}

} // namespace
} // namespace zeqtest
