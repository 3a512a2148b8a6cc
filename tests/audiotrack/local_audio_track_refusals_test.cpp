// What the send and mixed-playback audio tracks give back to the audio
// engine stand-in when it refuses or shares: renderer transports and
// processing wrappers the engine keeps after refused removals outlive their
// track (and call nothing of the application's), every record channel is
// deleted again, the engine's one external capture stays with the track
// that installed itself last, a refused codec is neither answered 0 nor
// kept, and a normal release of an external-input track says nothing of a
// missing engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "AudioRendererSupport.h"
#include "AudioTrackKinds.h"
#include "LocalAudioExternalTrackSupport.h"
#include "LocalAudioTrackSupport.h"
#include "ZeqLocalAudioSharingTrack.h"
#include "ZeqRemoteAudioMixerTrack.h"
#include "fakes/FakeMediaProcessing.h"
#include "tavaudioengine/taps_testing.h"

namespace {

namespace tt = tavaudioengine::testing;
using zeqtest::CollectingRenderer;
using zeqtest::FakeMediaProcessing;

constexpr int kEveryCall = 1000;
// The fixtures' call.
constexpr uint32_t kCall = 4711;
constexpr const char* kRendererLeftBehind =
    "CZeqAudioTrack<Interface>::RemoveAllExternalAudioDataRenders, the engine still holds 1, left behind";
constexpr const char* kProcessingLeftBehind =
    "CZeqAudioTrack<Interface>::DeleteAllMediaExternalProcessing, the engine still holds 1, left behind";
constexpr const char* kEngineExpired = "::UnInit  m_pEngine expired!";

class LocalAudioTrackRefusals : public zeqtest::LocalAudioTrackTest {
protected:
    zeq::CZeqLocalAudioExternalTrack* MakeExternalTrack(bool acousticProcessing)
    {
        auto* made = new zeq::CZeqLocalAudioExternalTrack(engine);
        made->AddRef();
        EXPECT_EQ(made->Init(acousticProcessing), ZEQ_S_OK);
        return made;
    }
    zeq::CZeqLocalAudioSharingTrack* MakeSharingTrack()
    {
        auto* made = new zeq::CZeqLocalAudioSharingTrack(engine);
        made->AddRef();
        EXPECT_EQ(made->Init(kCallId), ZEQ_S_OK);
        return made;
    }
    bool HasLineOf(const std::string& text, const void* object, unsigned long level) const
    {
        const std::string line = text + " [this=" + zeqtest::Hex(object) + "]";
        const auto lines = capture.Lines();
        return std::any_of(
            lines.begin(), lines.end(), [&](const auto& l) { return l.text == line && l.level == level; });
    }
};

FakeMediaProcessing* AtLocation(FakeMediaProcessing& processing, int32_t location)
{
    processing.SetProcessingLocation(static_cast<zeq::ZeqMediaExternalProcessingLocation>(location));
    return &processing;
}

// The engine refuses every removal: whatever it keeps is not freed under
// it when the track goes, and one line for each list says so.
TEST_F(LocalAudioTrackRefusals, WhatTheEngineKeepsOutlivesEveryTrackKind)
{
    for (const zeqtest::AudioTrackKind& kind : zeqtest::AudioTrackKinds(false)) {
        SCOPED_TRACE(kind.name);
        capture.Clear();
        MakeEngine(48000); // nothing kept by an earlier kind
        CollectingRenderer renderer(kind.renderType);
        FakeMediaProcessing processing;
        zeq::IZeqAudioTrack* made = kind.make(engine, kCall);
        ASSERT_EQ(made->AddExternalRenderer(&renderer, nullptr), ZEQ_S_OK);
        ASSERT_EQ(made->AddMediaExternalProcessing(AtLocation(processing, kind.processingLocation)), ZEQ_S_OK);
        ASSERT_EQ(tt::RegisteredTransports(engine.get(), kind.tap), 1u);
        ASSERT_EQ(tt::RegisteredProcessing(engine.get(), kind.processingLocation), 1u);
        tt::FailNextEngineCall("RemoveAudioLocalDataTransport", -7, kEveryCall);
        tt::FailNextEngineCall("RemoveAudioDataExternalProcessing", -5, kEveryCall);
        made->Release();
        tt::ClearEngineCallFailures();
        EXPECT_EQ(tt::RegisteredTransports(engine.get(), kind.tap), 1u) << "the engine still holds it";
        EXPECT_EQ(tt::RegisteredProcessing(engine.get(), kind.processingLocation), 1u);
        EXPECT_TRUE(HasLineOf(kRendererLeftBehind, made, 1));
        EXPECT_TRUE(HasLineOf(kProcessingLeftBehind, made, 1));
    }
}

// What the engine kept is still called by it, and reaches nothing of the
// application's: the application may free its renderer and processing
// object once the track is gone.
TEST_F(LocalAudioTrackRefusals, AKeptTransportAndWrapperCallNothingOfTheApplication)
{
    CollectingRenderer sent(3);
    FakeMediaProcessing processing;
    StartWith(zeq::ZeqCodecType_PCMU);
    ASSERT_EQ(track->AddExternalRenderer(&sent, nullptr), ZEQ_S_OK);
    ASSERT_EQ(track->AddMediaExternalProcessing(AtLocation(processing, 1)), ZEQ_S_OK);
    (void)tt::AdvanceAudio(50);
    ASSERT_GT(sent.Blocks(), 0);
    ASSERT_GT(processing.calls, 0);
    tt::FailNextEngineCall("RemoveAudioLocalDataTransport", -7, kEveryCall);
    tt::FailNextEngineCall("RemoveAudioDataExternalProcessing", -5, kEveryCall);
    DropTrack();
    tt::ClearEngineCallFailures();
    // Another track of the call keeps the engine capturing.
    track = MakeTrack();
    StartWith(zeq::ZeqCodecType_PCMU);
    const int blocks = sent.Blocks();
    const int calls = processing.calls;
    EXPECT_GT(tt::AdvanceAudio(50), 0);
    EXPECT_EQ(tt::RegisteredTransports(engine.get(), 2), 1u);
    EXPECT_EQ(sent.Blocks(), blocks);
    EXPECT_EQ(processing.calls, calls);
}

// Every record channel a track makes is deleted in the engine again: at
// UnInit, at the release, and when the application closes the device.
TEST_F(LocalAudioTrackRefusals, EveryRecordChannelIsDeletedAgain)
{
    struct Case {
        const char* name;
        std::function<zeq::CZeqLocalAudioTrack*()> make;
        std::function<void(zeq::CZeqLocalAudioTrack&)> end;
    };
    const auto microphone = [this] { return MakeTrack(); };
    const auto external = [this](bool acousticProcessing) {
        return [this, acousticProcessing] { return MakeExternalTrack(acousticProcessing); };
    };
    const auto release = [](zeq::CZeqLocalAudioTrack&) {};
    const auto unInit = [](zeq::CZeqLocalAudioTrack& t) { EXPECT_EQ(t.UnInit(), ZEQ_S_OK); };
    const auto closeDevice = [](zeq::CZeqLocalAudioTrack& t) { EXPECT_EQ(t.CloseMediaDevice(), ZEQ_S_OK); };
    const std::vector<Case> cases = {
        {"microphone, released", microphone, release},
        {"microphone, UnInit", microphone, unInit},
        {"microphone, CloseMediaDevice", microphone, closeDevice},
        {"external with processing, released", external(true), release},
        {"external with processing, UnInit", external(true), unInit},
        {"external capture channel, released", external(false), release},
        {"external capture channel, UnInit", external(false), unInit},
    };
    DropTrack();
    ASSERT_EQ(tt::RecordChannelCount(engine.get()), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zeq::CZeqLocalAudioTrack* made = c.make();
        const int32_t channel = made->GetChannelId();
        ASSERT_NE(channel, -1);
        EXPECT_EQ(tt::RecordChannelCount(engine.get()), 1);
        c.end(*made);
        made->Release();
        EXPECT_EQ(tt::RecordChannelCount(engine.get()), 0);
        EXPECT_EQ(CountCalls("ITavAudioEngine::DeleteRecordChannel(" + std::to_string(channel) + ")"), 1);
    }
}

class ExternalCaptureSlot : public zeqtest::LocalAudioExternalTrackTest {};

// Two external-input tracks of one engine: the engine captures from the one
// that installed itself last, and the end of the other leaves it so.
TEST_F(ExternalCaptureSlot, TheEndOfATrackWhoseSlotWasTakenLeavesTheNewHolderCapturing)
{
    auto* first = external;
    auto* second = MakeExternal(true);
    journal.Clear();
    ASSERT_EQ(first->UnInit(), ZEQ_S_OK);
    EXPECT_EQ(CountCallsStartingWith("ITavAudioEngine::SetExternalCapturePlatform("), 0)
        << "the slot is the second track's";
    first->Release();
    external = second;
    track = second;
    ASSERT_EQ(second->Start(true), ZEQ_S_OK);
    EXPECT_EQ(Push(zeqtest::RawFormat(16), std::vector<uint8_t>(960, 0)), ZEQ_S_OK) << "the engine gave it a sink";
    journal.Clear();
    ASSERT_EQ(second->UnInit(), ZEQ_S_OK);
    EXPECT_EQ(CountCalls("ITavAudioEngine::SetExternalCapturePlatform(0)"), 1) << "the holder empties the slot";
}

// The microphone goes on describing the codec it sends with when the engine
// refuses a new one, and the sharing track answers the refusal instead of 0
// and reaches the engine again with the same codec.
TEST_F(LocalAudioTrackRefusals, ARefusedCodecIsAnsweredAndNotKept)
{
    auto* pcmu = new zeqtest::TypedCodec(zeq::ZeqCodecType_PCMU);
    auto* pcma = new zeqtest::TypedCodec(zeq::ZeqCodecType_PCMA);
    pcmu->AddRef();
    pcma->AddRef();
    struct Case {
        const char* name;
        std::function<zeq::IZeqLocalAudioTrack*()> make;
        const char* refusedCall;
        std::string journaledCall;
    };
    const std::vector<Case> cases = {
        {"microphone", [this] { return static_cast<zeq::IZeqLocalAudioTrack*>(MakeTrack()); }, "SetSendCodec",
         "ITavAudioEngine::SetSendCodec("},
        {"sharing", [this] { return static_cast<zeq::IZeqLocalAudioTrack*>(MakeSharingTrack()); }, "SetSharingCodec",
         "AudioChannelManagerInterface::SetSharingCodec(8,"},
    };
    DropTrack();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zeq::IZeqLocalAudioTrack* made = c.make();
        ASSERT_EQ(made->SetCodec(pcmu), ZEQ_S_OK);
        journal.Clear();
        tt::FailNextEngineCall(c.refusedCall, -1);
        EXPECT_EQ(made->SetCodec(pcma), ZEQ_E_FAIL);
        zeq::IZeqMediaCodec* held = nullptr;
        ASSERT_EQ(made->GetCodec(&held), ZEQ_S_OK);
        EXPECT_EQ(held, pcmu) << "the codec it sends with";
        if (held)
            held->Release();
        EXPECT_EQ(made->SetCodec(pcma), ZEQ_S_OK);
        EXPECT_EQ(CountCallsStartingWith(c.journaledCall), 2) << "the same codec again reaches the engine";
        ASSERT_EQ(made->GetCodec(&held), ZEQ_S_OK);
        EXPECT_EQ(held, pcma);
        if (held)
            held->Release();
        made->Release();
    }
    pcmu->Release();
    pcma->Release();
}

// A normal life of a send track, however it ends, says nothing of a
// missing engine.
TEST_F(LocalAudioTrackRefusals, AReleasedTrackSaysNothingOfAMissingEngine)
{
    const std::vector<std::pair<const char*, std::function<zeq::IZeqLocalAudioTrack*()>>> kinds = {
        {"microphone", [this] { return static_cast<zeq::IZeqLocalAudioTrack*>(MakeTrack()); }},
        {"external input", [this] { return static_cast<zeq::IZeqLocalAudioTrack*>(MakeExternalTrack(false)); }},
        {"sharing", [this] { return static_cast<zeq::IZeqLocalAudioTrack*>(MakeSharingTrack()); }},
    };
    DropTrack();
    for (const auto& kind : kinds) {
        for (const bool unInit : {false, true}) {
            SCOPED_TRACE(std::string(kind.first) + (unInit ? ", UnInit" : ", released"));
            capture.Clear();
            zeq::IZeqLocalAudioTrack* made = kind.second();
            if (unInit) {
                EXPECT_EQ(made->UnInit(), ZEQ_S_OK);
            }
            made->Release();
            const auto lines = capture.Lines();
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                    [](const auto& l) { return l.text.find(kEngineExpired) != std::string::npos; }),
                      0);
        }
    }
}

} // namespace
