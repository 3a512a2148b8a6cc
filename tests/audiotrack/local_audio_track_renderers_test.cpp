// The microphone track's renderers, processing objects and clips over the
// audio engine stand-in: where each renderer type and processing location
// goes (read from the engine's journal), the failures, the clip mixer's one
// registration, what the destructor takes out of the engine, and the
// capture tone at the send side's tap.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AudioRendererSupport.h"
#include "AudioSignalChecks.h"
#include "LocalAudioExternalTrackSupport.h"
#include "LocalAudioTrackSupport.h"
#include "fakes/FakeMediaProcessing.h"
#include "tavaudioengine/device_io.h"
#include "tavaudioengine/taps_testing.h"

namespace {

namespace tt = tavaudioengine::testing;
using zeqtest::CollectingRenderer;
using zeqtest::FakeMediaProcessing;

constexpr const char* kAddTransport = "ITavAudioEngine::AddAudioLocalDataTransport(";
constexpr const char* kRemoveTransport = "ITavAudioEngine::RemoveAudioLocalDataTransport(";
constexpr const char* kAddProcessing = "ITavAudioEngine::AddAudioDataExternalProcessing(";
constexpr const char* kRemoveProcessing = "ITavAudioEngine::RemoveAudioDataExternalProcessing(";

std::string At(const char* call, int location) { return call + std::to_string(location) + ")"; }

FakeMediaProcessing* AtLocation(FakeMediaProcessing& processing, int32_t location)
{
    processing.SetProcessingLocation(static_cast<zeq::ZeqMediaExternalProcessingLocation>(location));
    return &processing;
}

class LocalAudioTrackRenderers : public zeqtest::LocalAudioTrackTest {
protected:
    // A track of an engine that is gone.
    zeq::CZeqLocalAudioTrack* OrphanTrack()
    {
        auto* orphan = new zeq::CZeqLocalAudioTrack(std::weak_ptr<ITavAudioEngine>());
        orphan->AddRef();
        return orphan;
    }
};

TEST_F(LocalAudioTrackRenderers, RenderTypesGoToTheirTaps)
{
    const struct {
        int32_t type;
        ZEQRESULT result;
        int tap; // 0: none
    } cases[] = {{1, 0, 1},          {2, 0, 1},          {3, 0, 2},          {7, 0, 4},
                 {4, ZEQ_E_FAIL, 0}, {5, ZEQ_E_FAIL, 0}, {0, ZEQ_E_FAIL, 0}, {6, ZEQ_E_FAIL, 0}};
    // Kept to the end of the test.
    std::vector<std::unique_ptr<CollectingRenderer>> renderers;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        renderers.push_back(std::make_unique<CollectingRenderer>(c.type));
        CollectingRenderer& renderer = *renderers.back();
        journal.Clear();
        capture.Clear();
        EXPECT_EQ(track->AddExternalRenderer(&renderer, nullptr), c.result);
        EXPECT_TRUE(HasLine(Line("CZeqLocalAudioTrack::AddExternalRenderer() Begin"), 2));
        EXPECT_TRUE(HasLine(Line("CZeqLocalAudioTrack::AddExternalRenderer() eType = " + std::to_string(c.type)), 2));
        if (c.tap) {
            EXPECT_EQ(CountCalls(At(kAddTransport, c.tap)), 1);
            EXPECT_EQ(tt::RegisteredTransports(engine.get(), c.tap), 1u);
            EXPECT_TRUE(
                HasLine(Line("CZeqLocalAudioTrack::AddExternalRenderer() pEngine->AddAudioLocalDataTransport = 0"), 2));
            EXPECT_EQ(track->AddExternalRenderer(&renderer, nullptr), ZEQ_E_OUTOFMEMORY) << "added already";
            EXPECT_TRUE(HasLine(Line("CZeqLocalAudioTrack::AddExternalRenderer() tansport = NULL"), 1));
            EXPECT_EQ(track->RemoveExternalRenderer(&renderer), ZEQ_S_OK);
            EXPECT_EQ(CountCalls(At(kRemoveTransport, c.tap)), 1);
            EXPECT_EQ(tt::RegisteredTransports(engine.get(), c.tap), 0u);
        } else {
            EXPECT_EQ(CountCallsStartingWith(kAddTransport), 0);
            EXPECT_TRUE(HasLine(Line("CZeqLocalAudioTrack::AddExternalRenderer() not support type"), 2));
            // Nothing is kept of a refused renderer: it is refused again.
            EXPECT_EQ(track->AddExternalRenderer(&renderer, nullptr), c.result);
            EXPECT_EQ(track->RemoveExternalRenderer(&renderer), ZEQ_E_FAIL);
            EXPECT_TRUE(HasLine(Line("CZeqLocalAudioTrack::RemoveExternalRenderer() not support type"), 2));
        }
    }
}

TEST_F(LocalAudioTrackRenderers, RendererFailuresAnswerTheirCodes)
{
    CollectingRenderer renderer(1);
    EXPECT_EQ(track->AddExternalRenderer(nullptr, nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(track->RemoveExternalRenderer(nullptr), ZEQ_E_INVALIDARG);
    journal.Clear();
    EXPECT_EQ(track->RemoveExternalRenderer(&renderer), ZEQ_S_OK) << "never added";
    EXPECT_EQ(CountCallsStartingWith(kRemoveTransport), 0);

    tt::FailNextEngineCall("AddAudioLocalDataTransport", -7);
    EXPECT_EQ(track->AddExternalRenderer(&renderer, nullptr), -7);
    EXPECT_EQ(track->RemoveExternalRenderer(&renderer), ZEQ_S_OK) << "nothing was kept of the refused add";
    EXPECT_EQ(CountCallsStartingWith(kRemoveTransport), 0);
    EXPECT_EQ(track->AddExternalRenderer(&renderer, nullptr), ZEQ_S_OK);
    EXPECT_EQ(track->RemoveExternalRenderer(&renderer), ZEQ_S_OK);

    zeq::CZeqLocalAudioTrack* orphan = OrphanTrack();
    EXPECT_EQ(orphan->AddExternalRenderer(&renderer, nullptr), ZEQ_E_FAIL);
    EXPECT_TRUE(HasLine(zeqtest::ThisLine("CZeqLocalAudioTrack::AddExternalRenderer  m_pEngine expired!", orphan), 1));
    EXPECT_EQ(orphan->RemoveExternalRenderer(&renderer), ZEQ_E_POINTER);
    EXPECT_TRUE(HasLine(zeqtest::ThisLine("CZeqLocalAudioTrack::RemoveExternalRenderer() pEngine = NULL", orphan), 1));
    FakeMediaProcessing processing;
    EXPECT_EQ(orphan->AddMediaExternalProcessing(AtLocation(processing, 1)), ZEQ_E_FAIL);
    EXPECT_TRUE(
        HasLine(zeqtest::ThisLine("CZeqLocalAudioTrack::AddMediaExternalProcessing  m_pEngine expired!", orphan), 1));
    EXPECT_EQ(orphan->RemoveMediaExternalProcessing(&processing), ZEQ_E_FAIL);
    EXPECT_TRUE(
        HasLine(zeqtest::ThisLine("CZeqLocalAudioTrack::RemoveMediaExternalProcessing() pEngine = NULL", orphan), 1));
    orphan->Release();
}

// A renderer transport the engine refuses to let go of may still be called:
// it stays with the track, and a later removal tries again.
TEST_F(LocalAudioTrackRenderers, TransportTheEngineKeepsIsNotFreed)
{
    CollectingRenderer renderer(1);
    ASSERT_EQ(track->AddExternalRenderer(&renderer, nullptr), ZEQ_S_OK);
    journal.Clear();
    tt::FailNextEngineCall("RemoveAudioLocalDataTransport", -7);
    EXPECT_EQ(track->RemoveExternalRenderer(&renderer), ZEQ_E_FAIL);
    EXPECT_EQ(track->AddExternalRenderer(&renderer, nullptr), ZEQ_E_OUTOFMEMORY) << "its transport stays";
    EXPECT_EQ(track->RemoveExternalRenderer(&renderer), ZEQ_S_OK);
    EXPECT_EQ(CountCallsStartingWith(kRemoveTransport), 2) << "the second removal reaches the engine again";
    EXPECT_EQ(track->AddExternalRenderer(&renderer, nullptr), ZEQ_S_OK);
    EXPECT_EQ(track->RemoveExternalRenderer(&renderer), ZEQ_S_OK);
}

TEST_F(LocalAudioTrackRenderers, ProcessingGoesToTheSendLocations)
{
    // Kept to the end: a refused object keeps its wrapper in the track.
    std::vector<std::unique_ptr<FakeMediaProcessing>> objects;
    for (int32_t location = 0; location <= 7; ++location) {
        SCOPED_TRACE(location);
        objects.push_back(std::make_unique<FakeMediaProcessing>());
        FakeMediaProcessing& processing = *objects.back();
        const bool accepted = location >= 1 && location <= 3;
        journal.Clear();
        capture.Clear();
        EXPECT_EQ(
            track->AddMediaExternalProcessing(AtLocation(processing, location)), accepted ? ZEQ_S_OK : ZEQ_E_FAIL);
        EXPECT_TRUE(HasLine(
            Line("CZeqLocalAudioTrack::AddMediaExternalProcessing(),processing:" + zeqtest::Hex(&processing)), 2));
        if (!accepted) {
            EXPECT_TRUE(HasLine(Line("CZeqLocalAudioTrack::AddMediaExternalProcessing(), location is not support:" +
                                     std::to_string(location)),
                                2));
            EXPECT_EQ(CountCallsStartingWith(kAddProcessing), 0);
            EXPECT_EQ(track->RemoveMediaExternalProcessing(&processing), ZEQ_E_FAIL);
            EXPECT_TRUE(HasLine(Line("CZeqLocalAudioTrack::RemoveMediaExternalProcessing(), location is not support:" +
                                     std::to_string(location)),
                                2));
            continue;
        }
        EXPECT_EQ(CountCalls(At(kAddProcessing, location)), 1);
        EXPECT_EQ(tt::RegisteredProcessing(engine.get(), location), 1u);
        EXPECT_TRUE(HasLine(
            Line("CZeqLocalAudioTrack::AddMediaExternalProcessing() end, pEngine->AddAudioDataExternalProcessing = 0"),
            2));
        EXPECT_EQ(track->AddMediaExternalProcessing(&processing), -1) << "its one wrapper again";
        EXPECT_EQ(track->RemoveMediaExternalProcessing(&processing), ZEQ_S_OK);
        EXPECT_EQ(CountCalls(At(kRemoveProcessing, location)), 1);
        EXPECT_TRUE(HasLine(Line("CZeqLocalAudioTrack::RemoveMediaExternalProcessing() end, and result = 0"), 2));
        EXPECT_EQ(track->RemoveMediaExternalProcessing(&processing), ZEQ_E_FAIL);
        EXPECT_TRUE(HasLine(
            Line("CZeqLocalAudioTrack::RemoveMediaExternalProcessing(), can't find external data processing"), 1));
    }
    EXPECT_EQ(track->AddMediaExternalProcessing(nullptr), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(HasLine(Line("CZeqLocalAudioTrack::AddMediaExternalProcessing, input paramter point is null"), 1));
    EXPECT_EQ(track->RemoveMediaExternalProcessing(nullptr), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(HasLine(Line("CZeqLocalAudioTrack::RemoveMediaExternalProcessing(), input processing = NULL"), 1));
}

TEST_F(LocalAudioTrackRenderers, TheInputterTakesClipsOnly)
{
    EXPECT_EQ(track->GetExternalInputter(nullptr), ZEQ_E_POINTER);
    EXPECT_TRUE(HasLine(Line("CZeqLocalAudioTrack::GetExternalInputter, ppInputter is null"), 0));
    zeq::IZeqExternalInputter* inputter = nullptr;
    ASSERT_EQ(track->GetExternalInputter(&inputter), ZEQ_S_OK);
    EXPECT_EQ(inputter, static_cast<zeq::IZeqExternalInputter*>(track));
    EXPECT_EQ(track->GetRefCount(), 2u);
    std::vector<uint8_t> pcm(320, 0);
    zeq::_tagAudioRawFormat format{1, 1, 16000, 16, 0, 0, 0, 0};
    EXPECT_EQ(inputter->InputMediaData(nullptr), ZEQ_E_NOTIMPL);
    EXPECT_EQ(inputter->InputMediaData(0, zeq::ZeqMediaFormatAudioRaw, &format, pcm.data(), 320), ZEQ_E_NOTIMPL);
    inputter->Release();
}

TEST_F(LocalAudioTrackRenderers, ClipsRegisterTheMixerOnceAtLocationTwo)
{
    std::vector<uint8_t> pcm(3200, 0);
    zeq::_tagAudioRawFormat format{1, 1, 16000, 16, 0, 0, 0, 0};
    const zeq::_tagInputMediaDataConfig send{1, 0, 2};
    const zeq::_tagInputMediaDataConfig play{1, 1, 2};
    const std::string lead = "CZeqLocalAudioTrack::InputMediaDataEx with InputMediaDataConfig uTimestamp=5 eType=0";

    EXPECT_EQ(
        track->InputMediaDataEx(5, zeq::ZeqMediaFormatAudioRaw, &format, pcm.data(), 3200, &play), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(HasLine(Line(lead + " uLength=3200 pConfig=(1,1,2)"), 2));
    EXPECT_TRUE(HasLine(Line("CZeqLocalAudioTrack::InputMediaDataEx - Invalid mixType: 1"), 0));
    EXPECT_EQ(
        track->InputMediaDataEx(5, zeq::ZeqMediaFormatAudioRaw, nullptr, pcm.data(), 3200, &send), ZEQ_E_INVALIDARG);
    EXPECT_EQ(track->InputMediaDataEx(5, zeq::ZeqMediaFormatAudioRaw, &format, nullptr, 3200, &send), ZEQ_E_INVALIDARG);
    EXPECT_EQ(track->InputMediaDataEx(5, zeq::ZeqMediaFormatAudioRaw, &format, pcm.data(), 0, &send), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(HasLine(Line("CZeqLocalAudioTrack::InputMediaDataEx - Invalid parameters"), 0));
    EXPECT_EQ(CountCallsStartingWith(kAddProcessing), 0);

    tt::FailNextEngineCall("AddAudioDataExternalProcessing", -3);
    EXPECT_EQ(track->InputMediaDataEx(5, zeq::ZeqMediaFormatAudioRaw, &format, pcm.data(), 3200, &send), ZEQ_S_OK)
        << "the clip is kept though the mixer is not registered";
    EXPECT_TRUE(
        HasLine(Line("CZeqLocalAudioTrack::InputMediaDataEx - Failed to register manager to audio engine: -3"), 1));
    EXPECT_EQ(tt::RegisteredProcessing(engine.get(), 2), 0u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(track->InputMediaDataEx(5, zeq::ZeqMediaFormatAudioRaw, &format, pcm.data(), 3200, &send), ZEQ_S_OK);
    EXPECT_EQ(CountCalls(At(kAddProcessing, 2)), 2) << "once failed, then once more";
    EXPECT_EQ(tt::RegisteredProcessing(engine.get(), 2), 1u);

    // Without a configuration the clip is taken, by default for the sent
    // audio, which this mixer mixes.
    capture.Clear();
    const ZEQRESULT unconfigured =
        track->InputMediaDataEx(5, zeq::ZeqMediaFormatAudioRaw, &format, pcm.data(), 3200, nullptr);
    EXPECT_TRUE(HasLine(Line(lead + " uLength=3200 pConfig=(null,null,null)"), 2));
    EXPECT_FALSE(capture.Contains("InputMediaDataEx - Invalid"));
    EXPECT_EQ(unconfigured, ZEQ_S_OK);
    EXPECT_TRUE(capture.Contains("CZeqMediaDataPlaybackManager::AddMediaDataStream with default configuration!"));
    EXPECT_TRUE(capture.Contains("loopCount:1 mixType:0 mixLocation:2 playbackMode:2"));
    EXPECT_EQ(CountCalls(At(kAddProcessing, 2)), 2) << "registered once already";
}

TEST_F(LocalAudioTrackRenderers, ClipsWhileTheEngineIsGoneStillReachTheMixer)
{
    zeq::CZeqLocalAudioTrack* orphan = OrphanTrack();
    std::vector<uint8_t> pcm(3200, 0);
    zeq::_tagAudioRawFormat format{1, 1, 16000, 16, 0, 0, 0, 0};
    const zeq::_tagInputMediaDataConfig send{1, 0, 2};
    EXPECT_EQ(orphan->InputMediaDataEx(0, zeq::ZeqMediaFormatAudioRaw, &format, pcm.data(), 3200, &send), ZEQ_S_OK);
    EXPECT_EQ(CountCallsStartingWith(kAddProcessing), 0);
    orphan->Release();
}

TEST_F(LocalAudioTrackRenderers, AReleasedTrackLeavesNothingInTheEngine)
{
    CollectingRenderer sent(3);
    CollectingRenderer encoded(7);
    FakeMediaProcessing processing;
    StartWith(zeq::ZeqCodecType_PCMU);
    ASSERT_EQ(track->AddExternalRenderer(&sent, nullptr), ZEQ_S_OK);
    ASSERT_EQ(track->AddExternalRenderer(&encoded, nullptr), ZEQ_S_OK);
    ASSERT_EQ(track->AddMediaExternalProcessing(AtLocation(processing, 1)), ZEQ_S_OK);
    std::vector<uint8_t> pcm(3200, 0);
    zeq::_tagAudioRawFormat format{1, 1, 16000, 16, 0, 0, 0, 0};
    const zeq::_tagInputMediaDataConfig send{1, 0, 2};
    ASSERT_EQ(track->InputMediaDataEx(0, zeq::ZeqMediaFormatAudioRaw, &format, pcm.data(), 3200, &send), ZEQ_S_OK);
    (void)tt::AdvanceAudio(50);
    EXPECT_GT(sent.Blocks(), 0);
    EXPECT_GT(encoded.Blocks(), 0);
    EXPECT_GT(processing.calls, 0);
    DropTrack();
    for (int location = 1; location <= 7; ++location)
        EXPECT_EQ(tt::RegisteredTransports(engine.get(), location), 0u) << location;
    for (int location = 1; location <= 6; ++location)
        EXPECT_EQ(tt::RegisteredProcessing(engine.get(), location), 0u) << location;
    const int blocks = sent.Blocks();
    (void)tt::AdvanceAudio(50);
    EXPECT_EQ(sent.Blocks(), blocks);
}

// Renderers at two taps, a processing object and the clip mixer, each
// registered with the engine through the track.
struct Attachments {
    CollectingRenderer sent{3};
    CollectingRenderer encoded{7};
    FakeMediaProcessing processing;

    void To(zeq::CZeqLocalAudioTrack& track)
    {
        ASSERT_EQ(track.AddExternalRenderer(&sent, nullptr), ZEQ_S_OK);
        ASSERT_EQ(track.AddExternalRenderer(&encoded, nullptr), ZEQ_S_OK);
        ASSERT_EQ(track.AddMediaExternalProcessing(AtLocation(processing, 1)), ZEQ_S_OK);
        std::vector<uint8_t> pcm(3200, 0);
        zeq::_tagAudioRawFormat format{1, 1, 16000, 16, 0, 0, 0, 0};
        const zeq::_tagInputMediaDataConfig send{1, 0, 2};
        ASSERT_EQ(track.InputMediaDataEx(0, zeq::ZeqMediaFormatAudioRaw, &format, pcm.data(), 3200, &send), ZEQ_S_OK);
    }
};

void ExpectNothingRegistered(ITavAudioEngine* engine)
{
    for (int location = 1; location <= 7; ++location)
        EXPECT_EQ(tt::RegisteredTransports(engine, location), 0u) << location;
    for (int location = 1; location <= 6; ++location)
        EXPECT_EQ(tt::RegisteredProcessing(engine, location), 0u) << location;
}

// The application's UnInit lets go of the engine: the adapters must be out
// of it by then, or the engine goes on calling them once the track is freed.
TEST_F(LocalAudioTrackRenderers, UnInitTakesTheAdaptersOutOfTheEngine)
{
    Attachments attached;
    attached.To(*track);
    StartWith(zeq::ZeqCodecType_PCMU);
    (void)tt::AdvanceAudio(50);
    ASSERT_GT(attached.processing.calls, 0);
    ASSERT_EQ(tt::RegisteredProcessing(engine.get(), 2), 1u) << "the clip mixer";
    EXPECT_EQ(track->UnInit(), ZEQ_S_OK);
    ExpectNothingRegistered(engine.get());
    DropTrack();
    ExpectNothingRegistered(engine.get());
    (void)tt::AdvanceAudio(50);
}

class LocalAudioExternalTrackRenderers : public zeqtest::LocalAudioExternalTrackTest {};

TEST_F(LocalAudioExternalTrackRenderers, UnInitTakesTheAdaptersOutOfTheEngine)
{
    Attachments attached;
    attached.To(*external);
    EXPECT_EQ(external->UnInit(), ZEQ_S_OK);
    ExpectNothingRegistered(engine.get());
    DropTrack();
    ExpectNothingRegistered(engine.get());
}

// The engine decides when a processing object is out: a wrapper it keeps
// stays attached, and a wrapper comes out where it was registered, wherever
// the object says it is now.
TEST_F(LocalAudioTrackRenderers, ProcessingComesOutWhereItWasRegisteredOnceTheEngineLetsGo)
{
    FakeMediaProcessing processing;
    StartWith(zeq::ZeqCodecType_PCMU);
    ASSERT_EQ(track->AddMediaExternalProcessing(AtLocation(processing, 1)), ZEQ_S_OK);
    tt::FailNextEngineCall("RemoveAudioDataExternalProcessing", -5);
    EXPECT_EQ(track->RemoveMediaExternalProcessing(&processing), -5);
    EXPECT_TRUE(HasLine(
        Line(
            "CZeqLocalAudioTrack::RemoveMediaExternalProcessing(), the engine keeps the processing, it stays attached"),
        1));
    EXPECT_EQ(tt::RegisteredProcessing(engine.get(), 1), 1u);
    const int calls = processing.calls;
    (void)tt::AdvanceAudio(50);
    EXPECT_GT(processing.calls, calls) << "still called through its wrapper";

    AtLocation(processing, 3);
    journal.Clear();
    EXPECT_EQ(track->RemoveMediaExternalProcessing(&processing), ZEQ_S_OK);
    EXPECT_EQ(CountCalls(At(kRemoveProcessing, 1)), 1);
    EXPECT_EQ(CountCallsStartingWith(kRemoveProcessing), 1);
    EXPECT_EQ(tt::RegisteredProcessing(engine.get(), 1), 0u);
    EXPECT_EQ(track->RemoveMediaExternalProcessing(&processing), ZEQ_E_FAIL) << "gone from the track";
    (void)tt::AdvanceAudio(50);
}

TEST_F(LocalAudioTrackRenderers, ATypeThreeRendererReceivesTheCaptureToneAtTheEngineRate)
{
    ASSERT_EQ(tavaudioengine::SetCaptureTone(440.0, 0.25), 0);
    CollectingRenderer renderer(3);
    ASSERT_EQ(track->AddExternalRenderer(&renderer, nullptr), ZEQ_S_OK);
    StartWith(zeq::ZeqCodecType_PCMU);
    (void)tt::AdvanceAudio(500);
    EXPECT_EQ(renderer.Blocks(), 50);
    EXPECT_EQ(renderer.lastType, zeq::ZeqMediaFormatAudioRaw);
    EXPECT_EQ(renderer.lastFormat.eRawType, 1);
    EXPECT_EQ(renderer.lastFormat.iChannels, 1);
    EXPECT_EQ(renderer.lastFormat.iSampleRate, engine->GetSampleRate());
    EXPECT_EQ(renderer.lastFormat.iBitsPerSample, 16);
    EXPECT_EQ(renderer.lastLength, static_cast<uint32_t>(engine->GetSampleRate() / 100 * 2));
    EXPECT_NEAR(zeqtest::StrongestFrequency(renderer.Samples(), engine->GetSampleRate(), 400.0, 480.0), 440.0, 2.0);
    EXPECT_EQ(track->RemoveExternalRenderer(&renderer), ZEQ_S_OK);
}

} // namespace
