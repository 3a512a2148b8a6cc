// The remote audio track's renderers, processing objects, clips and pulled
// playback over the audio engine stand-in: the render-type and location
// tables (read from the engine's journal), the one playback platform of the
// pull-mode renderers and its teardown, the pulls, and the clip mixer's one
// registration at location 5.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "AudioRendererSupport.h"
#include "RemoteRendererSupport.h"
#include "fakes/FakeMediaProcessing.h"
#include "fakes/RecordingRTPChannel.h"
#include "tavaudioengine/taps_testing.h"

namespace {

namespace tt = tavaudioengine::testing;
using zeqtest::CollectingRenderer;
using zeqtest::FakeMediaProcessing;
using zeqtest::PullRenderer;

// The tests drive one track from the fixture and judge each step by its return code, by the call
// strings in the engine's journal, by captured log lines and by what the engine itself reports as
// registered. Journal and log both grow until they are cleared, so an expected count covers the
// calls since the last Clear and not one step alone. Most tests use the first fixture and look at
// registration, or pull data by hand; the second fixture advances playback itself, to see whether
// a renderer is really called. Renderers and channels are locals of a test, so the tests detach
// them, or drop the track, before they go out of scope.
constexpr const char* kAddTransport = "ITavAudioEngine::AddAudioLocalDataTransport(";
constexpr const char* kRemoveTransport = "ITavAudioEngine::RemoveAudioLocalDataTransport(";
// Installing and withdrawing are one engine call told apart by its argument, so each gets its own
// string; the prefix without the argument counts both.
constexpr const char* kInstall = "ITavAudioEngine::SetPlaybackDataPlatform(platform)";
constexpr const char* kWithdraw = "ITavAudioEngine::SetPlaybackDataPlatform(null)";

// Completes a prefix that ends in an open parenthesis: kAddTransport with 7 gives
// "ITavAudioEngine::AddAudioLocalDataTransport(7)".
std::string At(const char* call, int location) { return call + std::to_string(location) + ")"; }

using RemoteAudioTrackRenderers = zeqtest::RemoteRendererTest;

// Each round adds, adds again, removes and removes again. The second add must fail without leaving
// a trace: one removal then empties the tap, and the next removal finds nothing.
TEST_F(RemoteAudioTrackRenderers, PushTypesGoToThePlaybackTaps)
{
    // Render type, then the tap it must land on. The numbers cross over: type 4 goes to tap 7 and
    // type 5 to tap 6.
    const struct {
        int32_t type;
        int tap;
    } cases[] = {{4, 7}, {5, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        CollectingRenderer renderer(c.type);
        journal.Clear();
        // "ret is 0" names no renderer, so a line left from the first round would satisfy the
        // check of the second.
        capture.Clear();
        EXPECT_EQ(track->AddExternalRenderer(&renderer, nullptr), ZEQ_S_OK);
        EXPECT_TRUE(HasLine(
            Line("CZeqRemoteAudioTrack::AddExternalRenderer, begin,pExternalRender:" + zeqtest::Hex(&renderer)), 2));
        EXPECT_TRUE(HasLine(Line("CZeqRemoteAudioTrack::AddExternalRenderer, ret is 0"), 2));
        EXPECT_EQ(CountCalls(At(kAddTransport, c.tap)), 1);
        EXPECT_EQ(tt::RegisteredTransports(engine.get(), c.tap), 1u);
        EXPECT_EQ(track->AddExternalRenderer(&renderer, nullptr), ZEQ_E_FAIL) << "added already";
        EXPECT_EQ(track->RemoveExternalRenderer(&renderer), ZEQ_S_OK);
        EXPECT_EQ(CountCalls(At(kRemoveTransport, c.tap)), 1);
        EXPECT_TRUE(HasLine(Line("CZeqRemoteAudioTrack::RemoveExternalRenderer, end."), 3));
        EXPECT_EQ(track->RemoveExternalRenderer(&renderer), ZEQ_E_FAIL) << "no transport any more";
    }
    EXPECT_EQ(track->AddExternalRenderer(nullptr, nullptr), ZEQ_E_FAIL);
    // A push type or a null renderer must not touch the playback platform. The journal was cleared
    // at the start of the last round, so this covers that round and the null add.
    EXPECT_EQ(CountCallsStartingWith("ITavAudioEngine::SetPlaybackDataPlatform"), 0);
}

// Type 6 bypasses the engine: the renderer is hooked into the bound channel, so the add fails
// until there is one, and no transport is added at any tap.
TEST_F(RemoteAudioTrackRenderers, TypeSixIsTheChannelsDataHook)
{
    CollectingRenderer renderer(6);
    EXPECT_EQ(track->AddExternalRenderer(&renderer, nullptr), ZEQ_E_FAIL) << "no channel bound";
    zeqtest::RecordingRTPChannel channel;
    ASSERT_EQ(track->SetRTPChannel(&channel), ZEQ_S_OK);
    EXPECT_EQ(track->AddExternalRenderer(&renderer, nullptr), ZEQ_S_OK);
    EXPECT_TRUE(HasLine(Line("CZeqRemoteAudioTrack::AddExternalRenderer, RTP data hook inserted for audio."), 2));
    ASSERT_EQ(channel.hooks.size(), 1u);
    EXPECT_EQ(channel.hooks[0].renderer, &renderer);
    EXPECT_EQ(track->RemoveExternalRenderer(&renderer), ZEQ_S_OK);
    EXPECT_EQ(channel.refsDuringHookRemoval.size(), 1u);
    EXPECT_EQ(CountCallsStartingWith(kAddTransport), 0);
    // The channel is a local and the track belongs to the fixture, so the track has to let go of
    // it before the test returns.
    ASSERT_EQ(track->SetRTPChannel(nullptr), ZEQ_S_OK);
}

TEST_F(RemoteAudioTrackRenderers, PullModeRenderersShareOnePlatform)
{
    // Types 0 and 9 both take the pull path, which is why two different numbers are used here.
    PullRenderer first(0);
    PullRenderer second(9);
    // 48 kHz, 2 channels, 16 bits: 10 ms are 480 frames of 4 bytes, the 1920 bytes pulled further
    // down.
    zeq::_tagAudioRawFormat stereo{1, 2, 48000, 16, 0, 0, 0, 0};
    EXPECT_EQ(track->AddExternalRenderer(&first, nullptr), ZEQ_S_OK);
    EXPECT_EQ(CountCalls(kInstall), 1);
    EXPECT_EQ(CountCalls("ITavAeAudioPlayPlatform::OpenDevice"), 1);
    EXPECT_EQ(CountCalls("ITavAeAudioPlayPlatform::SetSink"), 1);
    EXPECT_EQ(CountCalls("ITavAeAudioPlayPlatform::StartPlayback"), 1);
    ITavAeAudioPlayPlatform* platform = tt::InstalledPlaybackPlatform(engine.get());
    ASSERT_NE(platform, nullptr);
    // The renderer is handed the track as its answerer. The cast compares the pointers as that
    // interface, since a base's address within an object can differ from the object's own.
    EXPECT_EQ(first.answerer.load(), static_cast<zeq::IZeqExternalRenderAnswerer*>(track));

    std::vector<uint8_t> pcm;
    zeq::_tagAudioRawFormat told{};
    // A marker: a pull fills in type, channels, rate and bits, and must leave this field as the
    // caller set it.
    told.iAudioCsi = 42;
    // 320 bytes are 10 ms at 16 kHz mono 16-bit: 160 samples of 2 bytes.
    EXPECT_EQ(first.Pull(320, pcm, &told), ZEQ_S_OK);
    EXPECT_EQ(pcm.size(), 320u) << "a new platform plays 16 kHz mono 16-bit";
    EXPECT_EQ(told.eRawType, 1);
    EXPECT_EQ(told.iChannels, 1);
    EXPECT_EQ(told.iSampleRate, 16000);
    EXPECT_EQ(told.iBitsPerSample, 16);
    EXPECT_EQ(told.iAudioCsi, 42u) << "the other fields are the caller's";

    EXPECT_EQ(track->AddExternalRenderer(&second, &stereo), ZEQ_S_OK);
    EXPECT_EQ(tt::InstalledPlaybackPlatform(engine.get()), platform) << "the same platform";
    // The second add hands the same platform to the engine again, so the install count rises
    // although no new platform is made.
    EXPECT_EQ(CountCalls(kInstall), 2);
    // The format belongs to the shared platform and not to a renderer: the first one now gets the
    // stereo format that came with the second one's add.
    EXPECT_EQ(first.Pull(1920, pcm, &told), ZEQ_S_OK);
    EXPECT_EQ(told.iChannels, 2) << "the last add's format";
    EXPECT_EQ(told.iSampleRate, 48000);
    EXPECT_EQ(pcm.size(), 1920u);
    // Adding a pull-mode renderer twice succeeds, unlike the push types, where the second add
    // fails. With no format given, the platform stays at 48 kHz stereo and does not fall back to
    // 16 kHz mono.
    EXPECT_EQ(track->AddExternalRenderer(&first, nullptr), ZEQ_S_OK) << "a null format keeps it";
    EXPECT_EQ(second.Pull(1920, pcm, &told), ZEQ_S_OK);
    EXPECT_EQ(told.iChannels, 2);

    journal.Clear();
    // Removing any one pull-mode renderer takes down the platform for all of them; there is no
    // count of users that would keep it for the first.
    EXPECT_EQ(track->RemoveExternalRenderer(&second), ZEQ_S_OK);
    EXPECT_EQ(second.unregistrations.load(), 1);
    EXPECT_EQ(CountCalls(kWithdraw), 1);
    EXPECT_EQ(CountCalls("ITavAeAudioPlayPlatform::CloseDevice"), 1);
    EXPECT_EQ(CountCalls("ITavAeAudioPlayPlatform::SetSink(null)"), 1);
    EXPECT_EQ(tt::InstalledPlaybackPlatform(engine.get()), nullptr);
    EXPECT_EQ(first.Pull(320, pcm, &told), ZEQ_E_FAIL) << "the platform went for every pull-mode renderer";
    capture.Clear();
    // With the platform already gone there is nothing to withdraw: the track logs that, yet still
    // answers success.
    EXPECT_EQ(track->RemoveExternalRenderer(&first), ZEQ_S_OK);
    EXPECT_TRUE(HasLine(
        Line("CZeqRemoteAudioTrack::RemoveExternalRenderer, failed to set playback data platform to NULL."), 3));
    EXPECT_EQ(track->RemoveExternalRenderer(nullptr), ZEQ_E_FAIL);
}

// The call's engine has one playback platform: the track that installed
// its platform holds it until it withdraws it, and another track's
// pull-mode renderer is refused meanwhile.
TEST_F(RemoteAudioTrackRenderers, OneTrackAtATimePullsTheCallsPlayback)
{
    // A second track on the same engine. It is not the fixture's own, so the test releases it
    // itself.
    zeq::CZeqRemoteAudioTrack* other = MakeTrack(engine);
    PullRenderer first;
    PullRenderer second;
    ASSERT_EQ(track->AddExternalRenderer(&first, nullptr), ZEQ_S_OK);
    ITavAeAudioPlayPlatform* const platform = tt::InstalledPlaybackPlatform(engine.get());
    ASSERT_NE(platform, nullptr);
    capture.Clear();
    EXPECT_EQ(other->AddExternalRenderer(&second, nullptr), ZEQ_E_ALREADYEXIST);
    EXPECT_TRUE(HasLine(zeqtest::ThisLine("CZeqRemoteAudioTrack::AddExternalRenderer, the call's playback is already "
                                          "pulled through another track",
                                          other),
                        1));
    // The refusal comes before the renderer is given an answerer, so it has nothing to pull from.
    EXPECT_EQ(second.answerer.load(), nullptr);
    EXPECT_EQ(tt::InstalledPlaybackPlatform(engine.get()), platform) << "the first track's platform stays";
    std::vector<uint8_t> pcm;
    EXPECT_EQ(first.Pull(320, pcm, nullptr), ZEQ_S_OK);
    EXPECT_EQ(pcm, std::vector<uint8_t>(320, 0)) << "the first track's renderer still gets the (silent) playback";

    journal.Clear();
    // Removing a renderer whose add was refused still succeeds, but neither this nor the release
    // below may withdraw the platform the first track holds.
    EXPECT_EQ(other->RemoveExternalRenderer(&second), ZEQ_S_OK);
    other->Release();
    EXPECT_EQ(CountCalls(kWithdraw), 0) << "a track that holds no platform withdraws none";
    EXPECT_EQ(tt::InstalledPlaybackPlatform(engine.get()), platform);

    EXPECT_EQ(track->RemoveExternalRenderer(&first), ZEQ_S_OK);
    EXPECT_EQ(tt::InstalledPlaybackPlatform(engine.get()), nullptr);
    other = MakeTrack(engine);
    EXPECT_EQ(other->AddExternalRenderer(&second, nullptr), ZEQ_S_OK) << "the engine's platform is free again";
    EXPECT_NE(tt::InstalledPlaybackPlatform(engine.get()), nullptr);
    EXPECT_EQ(track->AddExternalRenderer(&first, nullptr), ZEQ_E_ALREADYEXIST);
    // Released without removing its renderer first: the release alone has to free the engine's
    // platform, or the next add would be refused.
    other->Release();
    EXPECT_EQ(tt::InstalledPlaybackPlatform(engine.get()), nullptr);
    EXPECT_EQ(track->AddExternalRenderer(&first, nullptr), ZEQ_S_OK) << "released with its track";
    EXPECT_EQ(track->RemoveExternalRenderer(&first), ZEQ_S_OK);
}

TEST_F(RemoteAudioTrackRenderers, PullsAnswerForEveryRequest)
{
    // Buffer, timestamp and type start with values no good answer would leave, so the checks below
    // can tell written from untouched.
    std::vector<uint8_t> buffer(640, 0xEE);
    int64_t timestamp = -1;
    auto type = static_cast<zeq::ZeqMediaFormatType>(-1);
    uint32_t length = 640;
    zeq::IZeqExternalRenderAnswerer* answerer = track;
    // Even a failed request writes the outputs: the timestamp becomes 0 and the type raw audio.
    // Both the begin and the end line are logged as well.
    EXPECT_EQ(answerer->OnRequestData(timestamp, type, nullptr, buffer.data(), length), ZEQ_E_FAIL) << "no platform";
    EXPECT_EQ(timestamp, 0);
    EXPECT_EQ(type, zeq::ZeqMediaFormatAudioRaw);
    EXPECT_TRUE(HasLine(Line("CZeqRemoteAudioTrack::OnRequestData, begin."), 4));
    EXPECT_TRUE(HasLine(Line("CZeqRemoteAudioTrack::OnRequestData, end."), 4));
    // There is still no platform here, so getting the pointer error and not the general failure
    // shows that the buffer is checked first.
    EXPECT_EQ(answerer->OnRequestData(timestamp, type, nullptr, nullptr, length), ZEQ_E_POINTER);
    EXPECT_TRUE(
        HasLine(Line("CZeqRemoteAudioTrack::OnRequestData, Failed to request data because invalid pData pointer."), 0));

    PullRenderer renderer;
    ASSERT_EQ(track->AddExternalRenderer(&renderer, nullptr), ZEQ_S_OK);
    // Bytes asked for and bytes delivered. Only whole samples are handed out: at 2 bytes each, 321
    // becomes 320. Asking for nothing succeeds with 0, and 32000 bytes are one second at 16 kHz
    // mono.
    const struct {
        const char* name;
        uint32_t length;
        uint32_t delivered;
    } cases[] = {{"10 ms", 320, 320}, {"an odd byte", 321, 320}, {"nothing wanted", 0, 0}, {"1 s", 32000, 32000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The extra byte keeps the vector from being empty in the zero-length case, where data()
        // could be null and the request would end in the pointer error instead.
        buffer.assign(c.length + 1, 0xEE);
        // The length is both input and output, so it has to be set anew for each request.
        length = c.length;
        EXPECT_EQ(answerer->OnRequestData(timestamp, type, nullptr, buffer.data(), length), ZEQ_S_OK);
        EXPECT_EQ(length, c.delivered);
    }
    EXPECT_EQ(track->RemoveExternalRenderer(&renderer), ZEQ_S_OK);
}

// Two ways to lose the platform without removing the renderer: UnInit, and the end of the track.
// Each must withdraw it from the engine and tell the renderer once.
TEST_F(RemoteAudioTrackRenderers, UnInitAndReleaseWithdrawThePlatform)
{
    PullRenderer renderer;
    ASSERT_EQ(track->Init(kCallId), ZEQ_S_OK);
    ASSERT_EQ(track->AddExternalRenderer(&renderer, nullptr), ZEQ_S_OK);
    ASSERT_EQ(track->UnInit(), ZEQ_S_OK);
    EXPECT_EQ(CountCalls(kWithdraw), 1);
    EXPECT_EQ(tt::InstalledPlaybackPlatform(engine.get()), nullptr);
    EXPECT_EQ(renderer.unregistrations.load(), 1);
    std::vector<uint8_t> pcm;
    int64_t timestamp = 0;
    auto type = zeq::ZeqMediaFormatAudioRaw;
    uint32_t length = 320;
    pcm.assign(320, 0);
    zeq::IZeqExternalRenderAnswerer* answerer = track;
    // The track outlives its UnInit, so a renderer that kept the answerer may still ask and must
    // get a plain failure.
    EXPECT_EQ(answerer->OnRequestData(timestamp, type, nullptr, pcm.data(), length), ZEQ_E_FAIL);

    ASSERT_EQ(track->AddExternalRenderer(&renderer, nullptr), ZEQ_S_OK) << "never initialised again";
    DropTrack();
    // The journal is not cleared in between: one withdrawal from UnInit and one from dropping the
    // track.
    EXPECT_EQ(CountCalls(kWithdraw), 2);
    EXPECT_EQ(tt::InstalledPlaybackPlatform(engine.get()), nullptr);
    EXPECT_EQ(renderer.unregistrations.load(), 2);
}

// A push renderer whose render type the application changes after the add.
class RetypedRenderer : public CollectingRenderer {
public:
    // The reported type starts as the one given to the base, so the add sees the expected type
    // until a test stores another.
    explicit RetypedRenderer(int32_t type) : CollectingRenderer(type), reported(type) {}
    zeq::ZeqMediaExternalRenderTypeConfig GetExternalRenderType() override
    {
        return static_cast<zeq::ZeqMediaExternalRenderTypeConfig>(reported.load());
    }
    // Atomic, so that a test can change it while another thread asks for the type.
    std::atomic<int32_t> reported;
};

// The playback runs block by block as the test advances it, so that the taps
// deliver into the track's transports.
class RemoteAudioTrackPlayedRenderers : public zeqtest::RemoteRendererTest {
protected:
    void SetUp() override
    {
        // The pacing is chosen before the base fixture sets up, and playback starts after it, once
        // the wrapper is there to use.
        tt::SetAudioPacing(tt::AudioPacing::Manual);
        RemoteRendererTest::SetUp();
        ASSERT_EQ(wrapper->StartPlayback(), 0);
    }
    void TearDown() override
    {
        (void)wrapper->StopPlayback();
        RemoteRendererTest::TearDown();
    }
    // The blocks the renderer gets from 30 ms of playback.
    static int BlocksOver30Ms(CollectingRenderer& renderer)
    {
        // Blocks() keeps counting over the renderer's life, so the difference is taken; 0 means
        // that nothing called the renderer in this stretch.
        const int before = renderer.Blocks();
        (void)tt::AdvanceAudio(30);
        return renderer.Blocks() - before;
    }
};

// A transport the engine refuses to let go of is still called: it stays with
// the track (and is not freed under the engine), the refusal is answered,
// and a later removal takes it out.
TEST_F(RemoteAudioTrackPlayedRenderers, TransportTheEngineKeepsStaysAttached)
{
    for (const int32_t type : {4, 5}) {
        SCOPED_TRACE(type);
        CollectingRenderer renderer(type);
        ASSERT_EQ(track->AddExternalRenderer(&renderer, nullptr), ZEQ_S_OK);
        EXPECT_GT(BlocksOver30Ms(renderer), 0);
        // Fails just one removal: the track turns the engine's -7 into ZEQ_E_FAIL, and the second
        // removal below goes through.
        tt::FailNextEngineCall("RemoveAudioLocalDataTransport", -7);
        EXPECT_EQ(track->RemoveExternalRenderer(&renderer), ZEQ_E_FAIL);
        EXPECT_GT(BlocksOver30Ms(renderer), 0) << "the engine still calls the transport";
        EXPECT_EQ(track->AddExternalRenderer(&renderer, nullptr), ZEQ_E_FAIL) << "it is attached still";
        EXPECT_EQ(track->RemoveExternalRenderer(&renderer), ZEQ_S_OK);
        EXPECT_EQ(BlocksOver30Ms(renderer), 0);
        EXPECT_EQ(track->RemoveExternalRenderer(&renderer), ZEQ_E_FAIL) << "no transport any more";
    }
}

// A renderer comes out at the tap it went in at, whatever type it reports by
// the time it is removed.
TEST_F(RemoteAudioTrackPlayedRenderers, RendererComesOutAtTheTapItWentInAt)
{
    // Type at the add, type reported at the removal, and the tap that must be emptied. The later
    // types stand for the other push tap (5 or 4), the channel hook (6) and the pull path (0); a
    // removal going by the current type would look for {4, 5, 7} at tap 6 and leave tap 7
    // registered.
    const struct {
        int32_t added;
        int32_t removed;
        int tap;
    } cases[] = {{4, 5, 7}, {5, 4, 6}, {4, 6, 7}, {5, 0, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.added) + " then " + std::to_string(c.removed));
        RetypedRenderer renderer(c.added);
        ASSERT_EQ(track->AddExternalRenderer(&renderer, nullptr), ZEQ_S_OK);
        EXPECT_EQ(tt::RegisteredTransports(engine.get(), c.tap), 1u);
        renderer.reported.store(c.removed);
        journal.Clear();
        EXPECT_EQ(track->RemoveExternalRenderer(&renderer), ZEQ_S_OK);
        EXPECT_EQ(CountCalls(At(kRemoveTransport, c.tap)), 1);
        EXPECT_EQ(tt::RegisteredTransports(engine.get(), c.tap), 0u);
        EXPECT_EQ(BlocksOver30Ms(renderer), 0) << "nothing calls the renderer any more";
        // The added type is put back so that the new add goes to a tap again; reporting 6 would
        // need a bound channel, and 0 would install a platform.
        renderer.reported.store(c.added);
        EXPECT_EQ(track->AddExternalRenderer(&renderer, nullptr), ZEQ_S_OK) << "and it can be added again";
        EXPECT_EQ(track->RemoveExternalRenderer(&renderer), ZEQ_S_OK);
    }
}

// Locations 4 to 6 are accepted and the neighbours on both sides refused. An accepted object has
// to appear once in the engine and be gone after its removal.
TEST_F(RemoteAudioTrackRenderers, ProcessingGoesToThePlaybackLocations)
{
    // Keeps each object alive until the test ends, so that no two rounds can share an address.
    std::vector<std::unique_ptr<FakeMediaProcessing>> objects;
    for (int32_t location = 1; location <= 7; ++location) {
        SCOPED_TRACE(location);
        objects.push_back(std::make_unique<FakeMediaProcessing>());
        FakeMediaProcessing& processing = *objects.back();
        const bool accepted = location >= 4 && location <= 6;
        capture.Clear();
        EXPECT_EQ(
            track->AddMediaExternalProcessing(AtLocation(processing, location)), accepted ? ZEQ_S_OK : ZEQ_E_FAIL);
        if (!accepted) {
            EXPECT_TRUE(HasLine(Line("CZeqRemoteAudioTrack::AddMediaExternalProcessing(), location is not support:" +
                                     std::to_string(location)),
                                2));
            continue;
        }
        EXPECT_EQ(tt::RegisteredProcessing(engine.get(), location), 1u);
        // The journal is not cleared per round; the location within the string keeps the counts
        // apart.
        EXPECT_EQ(CountCalls("ITavAudioEngine::AddAudioDataExternalProcessing(" + std::to_string(location) + ")"), 1);
        EXPECT_EQ(track->RemoveMediaExternalProcessing(&processing), ZEQ_S_OK);
        EXPECT_TRUE(HasLine(Line("CZeqRemoteAudioTrack::RemoveMediaExternalProcessing() end, and result = 0"), 2));
        EXPECT_EQ(tt::RegisteredProcessing(engine.get(), location), 0u);
    }
    // An empty weak pointer stands for an engine that is gone: adding processing, adding a
    // renderer and removing one must each fail with their own log line and not reach for the
    // engine.
    zeq::CZeqRemoteAudioTrack* orphan = MakeTrack(std::weak_ptr<ITavAudioEngine>());
    FakeMediaProcessing processing;
    CollectingRenderer renderer(4);
    EXPECT_EQ(orphan->AddMediaExternalProcessing(AtLocation(processing, 5)), ZEQ_E_FAIL);
    EXPECT_TRUE(
        HasLine(zeqtest::ThisLine("CZeqRemoteAudioTrack::AddMediaExternalProcessing  m_pEngine expired!", orphan), 1));
    EXPECT_EQ(orphan->AddExternalRenderer(&renderer, nullptr), ZEQ_E_FAIL);
    EXPECT_TRUE(
        HasLine(zeqtest::ThisLine("CZeqRemoteAudioTrack::AddExternalRenderer, audio engine is NULL", orphan), 1));
    EXPECT_EQ(orphan->RemoveExternalRenderer(&renderer), ZEQ_E_FAIL);
    EXPECT_TRUE(
        HasLine(zeqtest::ThisLine("CZeqRemoteAudioTrack::RemoveExternalRenderer, audio engine is NULL", orphan), 1));
    orphan->Release();
}

TEST_F(RemoteAudioTrackRenderers, ClipsRegisterTheMixerOnceAtLocationFive)
{
    // 3200 bytes are 100 ms at 16 kHz mono 16-bit, the format declared next.
    std::vector<uint8_t> pcm(3200, 0);
    zeq::_tagAudioRawFormat format{1, 1, 16000, 16, 0, 0, 0, 0};
    // The two configurations differ only in the second value, the mixType of the log line below: 1
    // is accepted by this track and 0 is refused as an invalid argument.
    const zeq::_tagInputMediaDataConfig play{1, 1, 2};
    const zeq::_tagInputMediaDataConfig send{1, 0, 2};
    EXPECT_EQ(
        track->InputMediaDataEx(3, zeq::ZeqMediaFormatAudioRaw, &format, pcm.data(), 3200, &send), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(HasLine(Line("CZeqRemoteAudioTrack::InputMediaDataEx with InputMediaDataEx uTimestamp=3 eType=0 "
                             "uLength=3200 pConfig=(1,0,2)"),
                        2));
    EXPECT_TRUE(HasLine(Line("CZeqRemoteAudioTrack::InputMediaDataEx - Invalid mixType: 0"), 0));
    EXPECT_EQ(track->InputMediaDataEx(3, zeq::ZeqMediaFormatAudioRaw, &format, pcm.data(), 3200, &play), ZEQ_S_OK);
    EXPECT_EQ(track->InputMediaDataEx(3, zeq::ZeqMediaFormatAudioRaw, &format, pcm.data(), 3200, nullptr), ZEQ_S_OK)
        << "the default destination is the playback";
    // Counted over all three calls: two accepted clips and one refused clip make a single
    // registration, so later clips reuse the mixer that is already in place.
    EXPECT_EQ(CountCalls("ITavAudioEngine::AddAudioDataExternalProcessing(5)"), 1);
    EXPECT_EQ(tt::RegisteredProcessing(engine.get(), 5), 1u);
    zeq::IZeqExternalInputter* inputter = nullptr;
    ASSERT_EQ(track->GetExternalInputter(&inputter), ZEQ_S_OK);
    // The inputter can be obtained, but this way of feeding it is answered as not implemented;
    // clips go in through InputMediaDataEx.
    EXPECT_EQ(inputter->InputMediaData(nullptr), ZEQ_E_NOTIMPL);
    // The caller owns the reference it was handed and gives it back before the track is dropped.
    inputter->Release();
    EXPECT_EQ(track->GetExternalInputter(nullptr), ZEQ_E_POINTER);
    EXPECT_TRUE(HasLine(Line("CZeqRemoteAudioTrack::GetExternalInputter, ppInputter is null"), 0));
    DropTrack();
    EXPECT_EQ(tt::RegisteredProcessing(engine.get(), 5), 0u) << "the destructor takes the mixer out";
}

} // namespace
