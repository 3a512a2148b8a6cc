// Refusal rows of the audio tracks over the audio engine stand-in: the
// engine keeps the renderer transport and the processing wrapper a track
// takes off it. Each row adds one of each, gives them back one way with the
// engine refusing the removals, and runs the engine's taps after each step,
// so that a transport or wrapper freed under the engine is called (for the
// sanitizer to see); what the engine kept must reach nothing of the
// application's once the track is gone.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AudioRendererSupport.h"
#include "AudioTrackKinds.h"
#include "StandInSendSupport.h"
#include "corekit/testing.h"
#include "fakes/FakeMediaProcessing.h"
#include "refusal/RefusalTable.h"
#include "tavaudioengine/taps_testing.h"
#include "tavaudioengine/testing.h"

namespace {

namespace tt = tavaudioengine::testing;
using zeqtest::CollectingRenderer;
using zeqtest::FakeMediaProcessing;
using zeqtest::refusal::Way;

constexpr uint32_t kCall = 6262;
constexpr int32_t kRefused = -1;
constexpr int kEveryCall = 1000;
constexpr const char* kRemoveTransport = "RemoveAudioLocalDataTransport";
constexpr const char* kRemoveProcessing = "RemoveAudioDataExternalProcessing";

// The kinds by name, as the table names them.
const zeqtest::AudioTrackKind& Kind(const char* name)
{
    static const std::vector<zeqtest::AudioTrackKind> kinds = zeqtest::AudioTrackKinds(true);
    for (const auto& kind : kinds)
        if (std::string(kind.name) == name)
            return kind;
    return kinds.front();
}

// The engine of a call paced by hand, with one track of `kind` holding a
// renderer and a processing object at the engine.
class AudioRefusalCall {
public:
    explicit AudioRefusalCall(const char* kindName) : renderer(Kind(kindName).renderType), m_kind(Kind(kindName))
    {
        corekit::testing::SetSingletonThreadMode("low-pri-stat", corekit::testing::Thread0Mode::Manual);
        tt::SetAudioPacing(tt::AudioPacing::Manual);
        zeqtest::MakeStandInEngine(kCall, 48000, m_wrapper, m_engine);
        if (!m_engine)
            return;
        // The engine's capture, shared audio and playback run, so that its
        // taps and locations call what they hold.
        m_channel = m_engine->CreateRecordChannel(0);
        EXPECT_EQ(m_wrapper->StartCapture(m_channel), 0);
        EXPECT_EQ(m_wrapper->StartAudioSharing(), 0);
        EXPECT_EQ(m_wrapper->StartPlayback(), 0);
        track = m_kind.make(m_engine, kCall);
        processing.SetProcessingLocation(
            static_cast<zeq::ZeqMediaExternalProcessingLocation>(m_kind.processingLocation));
        EXPECT_EQ(track->AddExternalRenderer(&renderer, nullptr), ZEQ_S_OK);
        EXPECT_EQ(track->AddMediaExternalProcessing(&processing), ZEQ_S_OK);
        EXPECT_EQ(Held(), 2u);
        EngineRuns();
        // The external-input track's renderer tap runs only on what the
        // application pushes; its processing location runs all the same.
        EXPECT_GT(processing.calls, 0) << "the engine calls what it holds";
    }
    ~AudioRefusalCall()
    {
        tt::ClearEngineCallFailures();
        if (track)
            track->Release();
        if (m_engine) {
            (void)m_wrapper->StopPlayback();
            (void)m_wrapper->StopAudioSharing();
            (void)m_wrapper->StopCapture(m_channel);
            (void)m_engine->DeleteRecordChannel(m_channel);
        }
        m_engine.reset();
        m_wrapper.reset();
        CTavAudioEngineWrapperManager::ReleaseInstance(kCall);
        tt::SetAudioPacing(tt::AudioPacing::RealTime);
        corekit::testing::SetSingletonThreadMode("low-pri-stat", corekit::testing::Thread0Mode::Worker);
    }
    AudioRefusalCall(const AudioRefusalCall&) = delete;
    AudioRefusalCall& operator=(const AudioRefusalCall&) = delete;

    static void RefuseRemovals()
    {
        tt::FailNextEngineCall(kRemoveTransport, kRefused, kEveryCall);
        tt::FailNextEngineCall(kRemoveProcessing, kRefused, kEveryCall);
    }
    // What the engine holds at the track's tap and location.
    size_t Held() const
    {
        return tt::RegisteredTransports(m_engine.get(), m_kind.tap) +
               tt::RegisteredProcessing(m_engine.get(), m_kind.processingLocation);
    }
    // The engine runs its taps and locations over what it holds.
    void EngineRuns() { (void)tt::AdvanceAudio(30); }
    // The last Release, with the engine still refusing; after it the engine
    // still holds both and calls nothing of the application's.
    void ReleaseTrack()
    {
        track->Release();
        track = nullptr;
        EXPECT_EQ(Held(), 2u) << "the engine kept both";
        const int blocks = renderer.Blocks();
        const int calls = processing.calls;
        EngineRuns();
        EXPECT_EQ(renderer.Blocks(), blocks) << "a kept transport reaches no renderer of the application's";
        EXPECT_EQ(processing.calls, calls) << "a kept wrapper reaches no processing object of the application's";
    }

    zeq::IZeqAudioTrack* track = nullptr;
    CollectingRenderer renderer;
    FakeMediaProcessing processing;

private:
    const zeqtest::AudioTrackKind& m_kind;
    std::shared_ptr<ITavAudioEngineWrapper> m_wrapper;
    std::shared_ptr<ITavAudioEngine> m_engine;
    int32_t m_channel = -1;
};

// Remove...: both removals are answered as failures, the track keeps them
// listed, and its release leaves them to the engine.
void RemoveRow(const char* kind)
{
    AudioRefusalCall call(kind);
    ASSERT_NE(call.track, nullptr);
    AudioRefusalCall::RefuseRemovals();
    EXPECT_NE(call.track->RemoveExternalRenderer(&call.renderer), ZEQ_S_OK);
    EXPECT_NE(call.track->RemoveMediaExternalProcessing(&call.processing), ZEQ_S_OK);
    EXPECT_EQ(call.Held(), 2u);
    call.EngineRuns();
    call.ReleaseTrack();
}

// UnInit gives nothing back itself; the release after it, refused, leaves
// both to the engine.
void UnInitRow(const char* kind)
{
    AudioRefusalCall call(kind);
    ASSERT_NE(call.track, nullptr);
    AudioRefusalCall::RefuseRemovals();
    (void)call.track->UnInit();
    call.EngineRuns();
    call.ReleaseTrack();
}

// Stop keeps renderers and processing registered: the engine is refused
// nothing, and the release after it leaves both to the engine.
void StopRow(const char* kind)
{
    AudioRefusalCall call(kind);
    ASSERT_NE(call.track, nullptr);
    (void)call.track->Stop();
    EXPECT_EQ(call.Held(), 2u) << "Stop gives neither back";
    call.EngineRuns();
    AudioRefusalCall::RefuseRemovals();
    call.ReleaseTrack();
}

void LastReleaseRow(const char* kind)
{
    AudioRefusalCall call(kind);
    ASSERT_NE(call.track, nullptr);
    AudioRefusalCall::RefuseRemovals();
    call.ReleaseTrack();
}

// A renderer whose transport the engine refuses to take: the add answers
// the refusal and keeps nothing, so that the next add of the same renderer
// works.
class AudioRendererAddRefused : public ::testing::TestWithParam<const char*> {};

TEST_P(AudioRendererAddRefused, AnswersTheRefusalKeepsNothingAndAddsLater)
{
    AudioRefusalCall call(GetParam());
    ASSERT_NE(call.track, nullptr);
    CollectingRenderer second(Kind(GetParam()).renderType);
    tt::FailNextEngineCall("AddAudioLocalDataTransport", kRefused);
    EXPECT_NE(call.track->AddExternalRenderer(&second, nullptr), ZEQ_S_OK) << "the engine refused the transport";
    EXPECT_EQ(call.Held(), 2u);
    EXPECT_EQ(call.track->AddExternalRenderer(&second, nullptr), ZEQ_S_OK) << "nothing was kept of the refused add";
    EXPECT_EQ(call.Held(), 3u);
    EXPECT_EQ(call.track->RemoveExternalRenderer(&second), ZEQ_S_OK);
}

INSTANTIATE_TEST_SUITE_P(Refusal, AudioRendererAddRefused,
                         ::testing::Values("microphone", "sharing", "external input", "remote", "mixed playback"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 c = c == ' ' ? '_' : c;
                             return name;
                         });

#define ZEQ_AUDIO_REFUSAL_ROWS(name, kind)                                                                             \
    ZEQ_REFUSAL_ROW({name, Way::Remove, nullptr, [] { RemoveRow(kind); }});                                            \
    ZEQ_REFUSAL_ROW({name, Way::Stop, nullptr, [] { StopRow(kind); }});                                                \
    ZEQ_REFUSAL_ROW({name, Way::UnInit, nullptr, [] { UnInitRow(kind); }});                                            \
    ZEQ_REFUSAL_ROW({name, Way::LastRelease, nullptr, [] { LastReleaseRow(kind); }})

ZEQ_AUDIO_REFUSAL_ROWS("microphone", "microphone");
ZEQ_AUDIO_REFUSAL_ROWS("sharing", "sharing");
ZEQ_AUDIO_REFUSAL_ROWS("external audio", "external input");
ZEQ_AUDIO_REFUSAL_ROWS("remote audio", "remote");
ZEQ_AUDIO_REFUSAL_ROWS("mixer", "mixed playback");

} // namespace
