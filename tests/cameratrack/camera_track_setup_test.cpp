/*
 * Exercises how a camera send track is configured and hooked up, without starting its camera. Each
 * test makes a track through the shared fixture, calls it and reads the effect from the test
 * layer: the store's subscription count, the reports of channel, engine and processor, and the
 * captured trace lines. A configuration value travels from the store through the subscriptions
 * that InitZeqConfig makes, and ends in a processor option or a trace line. An external renderer
 * of type 8 travels the other way, from the track to a hook on its source channel.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LocalVideoTrackSupport.h"
#include "fakes/FakeExternalRenderer.h"
#include "kodo/source_hook_testing.h"

namespace {

using zeq::CZeqLocalVideoTrack;
using zeqtest::ThisLine;

class CameraTrackSetup : public zeqtest::LocalVideoTrackTest {
protected:
    // Reads the last processor report, which belongs to the test's track because the tests that
    // use this make just one. An empty result means no processor or an option never written, so
    // comparing with {0} also proves that a write took place.
    static std::vector<uint8_t> ProcessorOption(int32_t id)
    {
        const auto processings = kodo::testing::VideoProcessings();
        // back() on an empty vector is undefined, so this case has to return first.
        if (processings.empty())
            return {};
        auto it = processings.back().options.find(id);
        return it == processings.back().options.end() ? std::vector<uint8_t>{} : it->second;
    }
};

// ---- call configuration ----

TEST_F(CameraTrackSetup, InitZeqConfigWithAFailingLayerSubscribesNothing)
{
    CZeqLocalVideoTrack* track = Make();
    // Counted after Make, so subscriptions that exist before the call under test stay out of the
    // comparison.
    const int before = zeqStore::testing::SubscriptionCount();
    EXPECT_EQ(track->InitZeqConfig(zeqStore::kNoCallId, zeq::ZeqSessionType_Video, 0), ZEQ_E_FAIL);
    EXPECT_EQ(zeqStore::testing::SubscriptionCount(), before);
    // Zero calls on both sides show that the refusal comes before the channel or the engine is
    // bound, so no half-made binding remains.
    EXPECT_EQ(Channel().configCalls, 0);
    EXPECT_EQ(kodo::testing::VideoEngines().at(0).configCalls, 0);
}

TEST_F(CameraTrackSetup, InitZeqConfigBindsTheEngineSideAndFollowsTwoKeysUntilTheTrackGoes)
{
    CZeqLocalVideoTrack* track = Make();
    const int before = zeqStore::testing::SubscriptionCount();
    ASSERT_EQ(track->InitZeqConfig(31, zeq::ZeqSessionType_Video, 1), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(CidLine("CZeqLocalVideoTrack::InitZeqConfig, callId=31, sessionType=1, dir=1", track)));
    EXPECT_EQ(Channel().configCallId, 31u);
    EXPECT_EQ(Channel().configSessionType, 1);
    EXPECT_EQ(Channel().configDirection, 1);
    EXPECT_EQ(Channel().configCalls, 1);
    ASSERT_EQ(kodo::testing::VideoEngines().size(), 1u);
    EXPECT_EQ(kodo::testing::VideoEngines()[0].configCallId, 31u);
    EXPECT_EQ(kodo::testing::VideoEngines()[0].configSessionType, 1);
    EXPECT_EQ(kodo::testing::VideoEngines()[0].configDirection, 1);
    // One subscription for each key used below, PresenterOverlayState and EnableMLFaceDetect.
    EXPECT_EQ(zeqStore::testing::SubscriptionCount(), before + 2);

    // A second binding replaces the subscriptions; UnInit leaves them.
    ASSERT_EQ(track->InitZeqConfig(31, zeq::ZeqSessionType_Video, 1), ZEQ_S_OK);
    // Adding instead of replacing would give before + 4 here and deliver each value twice.
    EXPECT_EQ(zeqStore::testing::SubscriptionCount(), before + 2);
    ASSERT_EQ(track->UnInit(), ZEQ_S_OK);
    EXPECT_EQ(zeqStore::testing::SubscriptionCount(), before + 2);
    // Cleared so that the line found next can only come from the write that follows.
    capture.Clear();
    zeqStore::testing::SetConfigValue(31, 1, "PresenterOverlayState", corekit::ConfigData(3), 6);
    EXPECT_TRUE(capture.Has(ThisLine("CZeqLocalVideoTrack::OnPresenterOverlayStatus, poStatus = 3", track)));
    zeqStore::testing::SetConfigValue(31, 1, "EnableMLFaceDetect", corekit::ConfigData(1));
    EXPECT_EQ(ProcessorOption(12), std::vector<uint8_t>{1}) << "the processor outlives UnInit";

    Drop(track);
    EXPECT_EQ(zeqStore::testing::SubscriptionCount(), before);
    // No expectation follows: the write just has to return. A subscription left behind would call
    // into the destroyed track here.
    zeqStore::testing::SetConfigValue(31, 1, "EnableMLFaceDetect", corekit::ConfigData(0));
}

TEST_F(CameraTrackSetup, EnableMLFaceDetectReachesProcessorParameter12)
{
    // A value already stored is handed over when the track subscribes.
    zeqStore::testing::SetConfigValue(33, 1, "EnableMLFaceDetect", corekit::ConfigData(true));
    CZeqLocalVideoTrack* track = Make();
    ASSERT_EQ(track->InitZeqConfig(33, zeq::ZeqSessionType_Video, 0), ZEQ_S_OK);
    EXPECT_EQ(ProcessorOption(12), std::vector<uint8_t>{1});
    zeqStore::testing::SetConfigValue(33, 1, "EnableMLFaceDetect", corekit::ConfigData(false));
    // The option is written as an explicit 0 and not removed; an absent option would read as an
    // empty vector.
    EXPECT_EQ(ProcessorOption(12), std::vector<uint8_t>{0});
    // Another call's value is not this track's.
    zeqStore::testing::SetConfigValue(34, 1, "EnableMLFaceDetect", corekit::ConfigData(true));
    EXPECT_EQ(ProcessorOption(12), std::vector<uint8_t>{0});
}

TEST_F(CameraTrackSetup, PresenterOverlayStateWritesItsValue)
{
    CZeqLocalVideoTrack* track = Make();
    ASSERT_EQ(track->InitZeqConfig(35, zeq::ZeqSessionType_Video, 0), ZEQ_S_OK);
    for (uint32_t value : {5u, 0u, 7u}) {
        // Without clearing, a line from an earlier round could satisfy the check.
        capture.Clear();
        zeqStore::testing::SetConfigValue(35, 1, "PresenterOverlayState", corekit::ConfigData(value), 6);
        EXPECT_TRUE(capture.Has(
            ThisLine("CZeqLocalVideoTrack::OnPresenterOverlayStatus, poStatus = " + std::to_string(value), track)))
            << value;
    }
    // Without a portrait filter a value of 0 only traces.
    capture.Clear();
    // Calls the handler directly, past the store, so exactly one line is expected from one call.
    track->OnPresenterOverlayStatus(0);
    EXPECT_EQ(
        zeqtest::CountLines(capture, ThisLine("CZeqLocalVideoTrack::OnPresenterOverlayStatus, poStatus = 0", track)),
        1);
}

// ---- encoded-frame hooks ----

TEST_F(CameraTrackSetup, EncodedFrameRendererGoesBehindTheSourceChannel)
{
    CZeqLocalVideoTrack* track = Make();
    // The hooks are looked up by the channel's address, so it is read once and kept for the whole
    // test, including the check after UnInit.
    const void* channel = Channel().channel;
    zeqtest::FakeExternalRenderer encoded(8);
    ASSERT_EQ(track->AddExternalRenderer(&encoded, nullptr), ZEQ_S_OK);
    ASSERT_EQ(kodo::testing::SourceRTPDataHooks(channel).size(), 1u);
    ASSERT_EQ(track->RemoveExternalRenderer(&encoded), ZEQ_S_OK);
    EXPECT_TRUE(kodo::testing::SourceRTPDataHooks(channel).empty());

    // Type 10 is the listen side's: nothing goes behind the channel.
    zeqtest::FakeExternalRenderer listen(10);
    ASSERT_EQ(track->AddExternalRenderer(&listen, nullptr), ZEQ_S_OK);
    EXPECT_TRUE(kodo::testing::SourceRTPDataHooks(channel).empty());
    ASSERT_EQ(track->RemoveExternalRenderer(&listen), ZEQ_S_OK);

    // A track that holds a renderer of type 8 gives it back when it goes.
    ASSERT_EQ(track->AddExternalRenderer(&encoded, nullptr), ZEQ_S_OK);
    ASSERT_EQ(kodo::testing::SourceRTPDataHooks(channel).size(), 1u);
    // UnInit alone has to take the hook out. The renderer is a local that dies before the
    // fixture's teardown, so a hook left behind would point at a dead object.
    ASSERT_EQ(track->UnInit(), ZEQ_S_OK);
    EXPECT_TRUE(kodo::testing::SourceRTPDataHooks(channel).empty());
}

TEST_F(CameraTrackSetup, EncodedFrameRendererWithoutAChannelChangesNothing)
{
    CZeqLocalVideoTrack* bare = Make(false);
    zeqtest::FakeExternalRenderer encoded(8);
    EXPECT_EQ(bare->AddExternalRenderer(&encoded, nullptr), ZEQ_S_OK);
    EXPECT_EQ(bare->RemoveExternalRenderer(&encoded), ZEQ_S_OK);
    // Both calls succeed, yet neither may create a channel as a side effect.
    EXPECT_EQ(kodo::testing::LiveSourceChannels(), 0);
}

} // namespace
