// The mixed-playback track: how the remote audio track hands it out, its
// stubs and interface query, the level of the mixed playback, its one
// renderer type at the engine's tap 3 and its one processing location.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AudioRendererSupport.h"
#include "RemoteRendererSupport.h"
#include "ZeqRemoteAudioMixerTrack.h"
#include "fakes/FakeMediaProcessing.h"
#include "fakes/RecordingAudioEngine.h"
#include "tavaudioengine/taps_testing.h"
#include "zeq/ZeqInterfaceIds.h"

namespace {

namespace tt = tavaudioengine::testing;
using zeqtest::CollectingRenderer;
using zeqtest::FakeMediaProcessing;

// An engine that answers the playback levels it is told.
class LevelEngine : public zeqtest::RecordingAudioEngine {
public:
    // Both getters below write the value and still return -1, so a track that handed the engine's
    // answer on could not give the ZEQ_S_OK the level test expects.
    LevelEngine() : RecordingAudioEngine(48000) {}
    int32_t GetPlaybackVoiceLevel(uint32_t& value) override
    {
        value = peak;
        return -1;
    }
    int32_t GetPlaybackVoiceDBLevel(float& value, int32_t channel) override
    {
        lastChannel = channel;
        value = db;
        return -1;
    }
    uint32_t peak = 1234;
    float db = -31.7f;
    // Starts at 0, so the -1 the level test looks for can come only from a call by the track.
    int32_t lastChannel = 0;
};

// Holds one mix track per test, taken from the remote track in SetUp. The fixture owns that single
// reference and gives it back before the base class tears down.
class RemoteAudioMixerTrack : public zeqtest::RemoteRendererTest {
protected:
    void SetUp() override
    {
        RemoteRendererTest::SetUp();
        ASSERT_EQ(track->GetPlayMixTrack(&mix), ZEQ_S_OK);
        ASSERT_NE(mix, nullptr);
    }
    void TearDown() override
    {
        // A test that releases the track itself must set mix to null, or its reference would be
        // given back a second time here.
        if (mix)
            mix->Release();
        mix = nullptr;
        RemoteRendererTest::TearDown();
    }
    // Ties the expected text to the address of mix, so that the same text logged for another
    // object is no match.
    std::string MixLine(const std::string& text) const { return zeqtest::ThisLine(text, mix); }

    zeq::IZeqRemoteAudioMixTrack* mix = nullptr;
};

TEST_F(RemoteAudioMixerTrack, EveryCallMakesANewTrack)
{
    zeq::IZeqRemoteAudioMixTrack* second = nullptr;
    ASSERT_EQ(track->GetPlayMixTrack(&second), ZEQ_S_OK);
    // The first track is still held, so the two cannot share an address by reuse; different
    // pointers mean different objects.
    EXPECT_NE(second, mix);
    EXPECT_EQ(second->GetRefCount(), 1u);
    second->Release();
    EXPECT_EQ(track->GetPlayMixTrack(nullptr), ZEQ_E_INVALIDARG);
    // An empty weak_ptr gives the track no engine to lock. The call then fails, and the caller's
    // pointer is still null afterwards.
    zeq::CZeqRemoteAudioTrack* orphan = MakeTrack(std::weak_ptr<ITavAudioEngine>());
    zeq::IZeqRemoteAudioMixTrack* none = nullptr;
    EXPECT_EQ(orphan->GetPlayMixTrack(&none), ZEQ_E_FAIL);
    EXPECT_EQ(none, nullptr);
    EXPECT_TRUE(HasLine(zeqtest::ThisLine("CZeqRemoteAudioTrack::GetPlayMixTrack, audio engine is NULL", orphan), 1));
    orphan->Release();
}

TEST_F(RemoteAudioMixerTrack, StubsAndInterfaces)
{
    uint32_t value = 5;
    zeq::_tagAudioStatistics stats{};
    zeq::_tagAudioRawFormat format{};
    EXPECT_EQ(mix->SetOption(static_cast<zeq::ZeqTrackOption>(1), &value, sizeof value), ZEQ_S_OK);
    EXPECT_EQ(mix->GetOption(static_cast<zeq::ZeqTrackOption>(1), &value, sizeof value), ZEQ_S_OK);
    EXPECT_EQ(value, 5u);
    EXPECT_EQ(mix->SendEvent(static_cast<zeq::ZeqTrackEvent>(1), nullptr, 0), ZEQ_S_OK);
    EXPECT_EQ(mix->Start(true), ZEQ_S_OK);
    EXPECT_EQ(mix->Stop(), ZEQ_S_OK);
    EXPECT_EQ(mix->SwitchCodec(nullptr), ZEQ_S_OK);
    // Unlike Start and Stop above, which report success, these answer ZEQ_E_NOTIMPL, UnInit among
    // them, so a caller cannot read a failed UnInit as a failed release.
    EXPECT_EQ(mix->GetStatistics(stats), ZEQ_E_NOTIMPL);
    EXPECT_EQ(mix->GetPlayFormat(format), ZEQ_E_NOTIMPL);
    EXPECT_EQ(mix->UnInit(), ZEQ_E_NOTIMPL);
    EXPECT_EQ(mix->StartCaptureEngine(), ZEQ_E_NOTIMPL);
    EXPECT_EQ(mix->StopPlaybackEngine(), ZEQ_E_NOTIMPL);
    EXPECT_EQ(mix->MandatoryStartOrStopAudioUnit(true), ZEQ_E_NOTIMPL);
    EXPECT_EQ(mix->ReservedQuery(), 1);
    EXPECT_EQ(mix->GetChannelId(), 0);
    zeq::ZeqTrackRole role{};
    zeq::ZeqTrackType type{};
    zeq::ZeqTrackState state{};
    EXPECT_EQ(mix->GetTrackRole(role), ZEQ_S_OK);
    EXPECT_EQ(role, zeq::ZeqTrackRole_Remote);
    EXPECT_EQ(mix->GetMediaType(type), ZEQ_S_OK);
    EXPECT_EQ(type, zeq::ZeqTrackType_Audio);
    EXPECT_EQ(mix->GetTrackState(state), ZEQ_S_OK);

    // Starts non-null, so the null found after the refused query shows that QueryInterface cleared
    // it.
    void* out = &value;
    EXPECT_EQ(mix->QueryInterface(zeq::IID_IZeqRTPPackObject, &out), ZEQ_E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    // With a null out pointer the error depends on the id: ZEQ_E_INVALIDARG for the mix track's
    // own interface, ZEQ_E_POINTER for that of the remote audio track.
    EXPECT_EQ(mix->QueryInterface(zeq::IID_IZeqRemoteAudioMixTrack, nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(mix->QueryInterface(zeq::IID_IZeqRemoteAudioTrack, nullptr), ZEQ_E_POINTER);
    ASSERT_EQ(mix->QueryInterface(zeq::IID_IZeqRemoteAudioMixTrack, &out), ZEQ_S_OK);
    EXPECT_EQ(out, mix);
    // A successful query adds a reference, here from 1 to 2, which the caller has to release.
    EXPECT_EQ(mix->GetRefCount(), 2u);
    mix->Release();
    ASSERT_EQ(mix->QueryInterface(zeq::IID_IZeqUnknown, &out), ZEQ_S_OK);
    // The void pointer holds the interface that was asked for, so it is cast to exactly that type
    // before the call.
    static_cast<zeq::IZeqUnknown*>(out)->Release();
}

TEST_F(RemoteAudioMixerTrack, LevelsOfTheMixedPlayback)
{
    auto levels = std::make_shared<LevelEngine>();
    // Built directly rather than through GetPlayMixTrack, so that it asks LevelEngine for its
    // levels. The AddRef is paired with the Release further down.
    auto* own = new zeq::CZeqRemoteAudioMixerTrack(levels);
    own->AddRef();
    int32_t db = 0;
    uint32_t peak = 0;
    EXPECT_EQ(own->GetVoiceDBLevel(db), ZEQ_S_OK);
    // The engine's -31.7 becomes -31; rounding down or to the nearest whole number would give -32.
    EXPECT_EQ(db, -31) << "truncated toward zero, whatever the engine answers";
    // The track passes -1 as the channel, not the 0 that its GetChannelId answers.
    EXPECT_EQ(levels->lastChannel, -1);
    EXPECT_EQ(own->GetVoiceLevel(peak), ZEQ_S_OK);
    EXPECT_EQ(peak, 1234u);
    // This drops the last owner and destroys the engine. The failures that follow show that the
    // track holds it weakly; a strong reference would keep the levels coming.
    levels.reset();
    EXPECT_EQ(own->GetVoiceDBLevel(db), ZEQ_E_FAIL);
    // The failed call overwrites the -31 of the earlier success, so the caller does not go on with
    // an old level.
    EXPECT_EQ(db, -127);
    EXPECT_TRUE(HasLine(zeqtest::ThisLine("CZeqRemoteAudioMixerTrack::GetVoiceDBLevel, audio engine is NULL", own), 1));
    EXPECT_EQ(own->GetVoiceLevel(peak), ZEQ_E_FAIL);
    EXPECT_TRUE(HasLine(zeqtest::ThisLine("CZeqRemoteAudioMixerTrack::GetVoiceLevel, audio engine is NULL", own), 1));
    own->Release();

    EXPECT_EQ(mix->GetVoiceDBLevel(db), ZEQ_S_OK) << "the stand-in: nothing played yet";
    EXPECT_EQ(db, -127);
}

TEST_F(RemoteAudioMixerTrack, OnlyTypeFiveRenderersAtTapThree)
{
    CollectingRenderer mixed(5);
    CollectingRenderer other(4);
    // Emptied here so that the zero count below speaks for the three refused calls alone.
    journal.Clear();
    EXPECT_EQ(mix->AddExternalRenderer(&other, nullptr), ZEQ_E_FAIL);
    EXPECT_EQ(mix->RemoveExternalRenderer(&other), ZEQ_E_FAIL);
    EXPECT_EQ(mix->AddExternalRenderer(nullptr, nullptr), ZEQ_E_FAIL);
    // Both the wrong type and the null renderer are turned away before the engine is asked to add
    // a transport.
    EXPECT_EQ(CountCallsStartingWith("ITavAudioEngine::AddAudioLocalDataTransport"), 0);
    EXPECT_EQ(mix->AddExternalRenderer(&mixed, nullptr), ZEQ_S_OK);
    EXPECT_TRUE(HasLine(MixLine("CZeqRemoteAudioMixerTrack::AddExternalRenderer, begin."), 3));
    EXPECT_TRUE(HasLine(MixLine("CZeqRemoteAudioMixerTrack::AddExternalRenderer, end."), 3));
    EXPECT_EQ(CountCalls("ITavAudioEngine::AddAudioLocalDataTransport(3)"), 1);
    EXPECT_EQ(mix->AddExternalRenderer(&mixed, nullptr), ZEQ_E_FAIL) << "added already";
    // A refused second add must not disturb the first: one transport stays at tap 3, and the
    // removal below still finds it.
    EXPECT_EQ(tt::RegisteredTransports(engine.get(), 3), 1u) << "the first registration stays";
    EXPECT_EQ(mix->RemoveExternalRenderer(nullptr), ZEQ_E_FAIL);
    EXPECT_TRUE(HasLine(MixLine("CZeqRemoteAudioMixerTrack::RemoveExternalRenderer, pExternalRender is NULL"), 1));
    EXPECT_EQ(mix->RemoveExternalRenderer(&mixed), ZEQ_S_OK);
    EXPECT_EQ(CountCalls("ITavAudioEngine::RemoveAudioLocalDataTransport(3)"), 1);
    EXPECT_EQ(mix->RemoveExternalRenderer(&mixed), ZEQ_E_FAIL);
}

TEST_F(RemoteAudioMixerTrack, ProcessingAtLocationFiveOnly)
{
    FakeMediaProcessing four;
    FakeMediaProcessing five;
    EXPECT_EQ(mix->AddMediaExternalProcessing(AtLocation(four, 4)), ZEQ_E_FAIL);
    EXPECT_TRUE(
        HasLine(MixLine("CZeqRemoteAudioMixerTrack::AddExternalDataProcessing(), location is not support:4"), 2));
    // Removal looks at the location too: an object at 4 is refused with a log line of its own, not
    // as one that cannot be found.
    EXPECT_EQ(mix->RemoveMediaExternalProcessing(&four), ZEQ_E_FAIL);
    EXPECT_TRUE(HasLine(MixLine("CZeqRemoteAudioMixerTrack::RemoveExternalDataProcessing() not support type"), 2));
    // The next add fails once inside the engine. The track passes the -1 on instead of turning it
    // into ZEQ_E_FAIL.
    tt::FailNextEngineCall("AddAudioDataExternalProcessing", -1);
    EXPECT_EQ(mix->AddMediaExternalProcessing(AtLocation(five, 5)), -1);
    EXPECT_EQ(tt::RegisteredProcessing(engine.get(), 5), 0u);
    journal.Clear();
    // The track still knows the object after the refused add, so the removal goes through to the
    // engine. After a successful removal, as further down, the same call ends in the track with
    // ZEQ_E_FAIL.
    EXPECT_EQ(mix->RemoveMediaExternalProcessing(&five), -1) << "the engine's answer: it never took the object";
    EXPECT_EQ(CountCalls("ITavAudioEngine::RemoveAudioDataExternalProcessing(5)"), 1);
    // The object still has location 5 from the earlier AtLocation call, so the plain pointer is
    // enough.
    EXPECT_EQ(mix->AddMediaExternalProcessing(&five), ZEQ_S_OK);
    EXPECT_TRUE(HasLine(
        MixLine(
            "CZeqRemoteAudioMixerTrack::AddExternalDataProcessing() end, pEngine->AddAudioDataExternalProcessing = 0"),
        2));
    EXPECT_EQ(tt::RegisteredProcessing(engine.get(), 5), 1u);
    EXPECT_EQ(mix->RemoveMediaExternalProcessing(&five), ZEQ_S_OK);
    EXPECT_TRUE(HasLine(MixLine("CZeqRemoteAudioMixerTrack::RemoveExternalDataProcessing() end, and result = 0"), 2));
    EXPECT_EQ(tt::RegisteredProcessing(engine.get(), 5), 0u);
    EXPECT_EQ(mix->RemoveMediaExternalProcessing(&five), ZEQ_E_FAIL);
    EXPECT_TRUE(HasLine(
        MixLine("CZeqRemoteAudioMixerTrack::RemoveExternalDataProcessing(), can't find external data processing"), 1));
    EXPECT_EQ(mix->AddMediaExternalProcessing(nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(mix->RemoveMediaExternalProcessing(nullptr), ZEQ_E_INVALIDARG);
}

TEST_F(RemoteAudioMixerTrack, AReleasedTrackLeavesNothingInTheEngine)
{
    // Both objects live on the stack of this test, so a pointer left in the engine after the track
    // is gone would dangle.
    CollectingRenderer mixed(5);
    FakeMediaProcessing five;
    ASSERT_EQ(mix->AddExternalRenderer(&mixed, nullptr), ZEQ_S_OK);
    ASSERT_EQ(mix->AddMediaExternalProcessing(AtLocation(five, 5)), ZEQ_S_OK);
    // Drops the last reference without removing anything first; the track itself has to clear tap
    // 3 and location 5 of the engine.
    mix->Release();
    mix = nullptr;
    EXPECT_EQ(tt::RegisteredTransports(engine.get(), 3), 0u);
    EXPECT_EQ(tt::RegisteredProcessing(engine.get(), 5), 0u);
}

} // namespace
