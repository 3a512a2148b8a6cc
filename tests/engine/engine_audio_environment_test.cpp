/*
 * Checks how the media engine builds, configures and tears down its audio environment: a wrapper
 * obtained from a hook, the audio engine inside it, and the device enumerator and device manager.
 * The environment is made by the first audio request, and settings made earlier are cached and
 * pushed once the audio engine has started. Recording fakes write each call into a journal, which
 * the tests compare as whole ordered lists, as counts or by prefix, together with trace lines.
 * Failures are injected through hook.state, and this must be done before the environment is made.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/EngineAudioFixture.h"
#include "tavaudioengine/ITavAudioEngine.h"
#include "zeq/IZeqMediaSyncBox.h"

namespace {

using corekit::ConfigData;
using zeqtest::Hex;
using Strings = std::vector<std::string>;

class AudioEnvironment : public zeqtest::EngineAudioTest {};

TEST_F(AudioEnvironment, IsMadeOnTheFirstAudioRequestOnlyAndAgainAfterUninit)
{
    zeq::IZeqMediaSyncBox* box = nullptr;
    // The sync box and the SNR query go through the same engine but need no audio, so they must
    // leave the journal empty. The box is handed over with a reference the test has to release.
    ASSERT_EQ(engine->CreateMediaSyncBox(&box), ZEQ_S_OK);
    box->Release();
    bool flag = false;
    (void)engine->GetEnableMeasureSNR(flag);
    EXPECT_FALSE(engine->IsAudioEnvironmentInited());
    EXPECT_TRUE(Calls().empty()) << "nothing but an audio request makes the environment";

    // Checking is itself an audio request: it makes the environment if there is none. The two
    // calls after it find one and reuse it, so CreateInstance is counted once.
    EXPECT_EQ(engine->CheckAudioEnvironment(), ZEQ_S_OK);
    EXPECT_TRUE(engine->IsAudioEnvironmentInited());
    EXPECT_EQ(engine->InitAudioEnvironment(), ZEQ_S_OK);
    EXPECT_EQ(engine->CheckAudioEnvironment(), ZEQ_S_OK);
    EXPECT_EQ(CountCalls("hook.CreateInstance(7)"), 1) << "an environment that exists is kept";

    engine->Uninit();
    EXPECT_FALSE(engine->IsAudioEnvironmentInited());
    EXPECT_EQ(CountCalls("hook.ReleaseInstance(7)"), 1);
    engine->Uninit();
    EXPECT_EQ(CountCalls("hook.ReleaseInstance(7)"), 1) << "a second Uninit has nothing to release";

    uint8_t value = 1;
    // Any audio request can bring the environment back after Uninit, not just the explicit init.
    // The journal is never cleared in this test, so the counts of 2 below cover both environments.
    EXPECT_EQ(engine->SetAudioEngineInfo(&value, 1, static_cast<zeq::ZeqMediaInfo_AudioEngine>(6)), ZEQ_S_OK);
    EXPECT_TRUE(engine->IsAudioEnvironmentInited());
    EXPECT_EQ(CountCalls("hook.CreateInstance(7)"), 2);
    EXPECT_EQ(CountCalls("wrapper.Init(48000,0,0,1)"), 2);
}

// Settings cached before the first audio request, then the whole start-up of
// the audio engine in one recorded list.
TEST_F(AudioEnvironment, StartUpPushesTheStartUpValuesThenRestoresTheCachedSettings)
{
    zeqStore::testing::SetFeatureToggle(314, ConfigData(true));
    // Of these nine values the recorded call shows eight; the 0 in third place does not appear in
    // its text.
    AdaptiveAudioBWConfig config{true, true, 0, 20000, 70000, 90000, 2, 5, 6};
    EXPECT_EQ(engine->SetPlaybackCNGFlag(false), ZEQ_S_OK);
    engine->SetAudioStaticPerfLevel(3);
    // Two DAGC types are cached with opposite states. On start-up, type 0 is switched on for
    // speaker and microphone, while type 2, cached as off, is only read through GetAGCEnable and
    // never written.
    EXPECT_EQ(engine->SetEnableDAGC(true, false, static_cast<zeq::ZeqDAGCType>(0)), ZEQ_S_OK);
    EXPECT_EQ(engine->SetEnableDAGC(false, true, static_cast<zeq::ZeqDAGCType>(2)), ZEQ_S_OK);
    uint8_t off = 0;
    EXPECT_EQ(engine->SetOption(static_cast<zeq::ZeqAudioOption>(1001), &off, 1), ZEQ_S_OK);
    EXPECT_EQ(engine->EnableAutoAudioDucking(true), ZEQ_S_OK);
    EXPECT_EQ(engine->SetCommunicationDeviceAsDefault(true), ZEQ_S_OK);
    // The failure says only that no audio engine could take the setting now. The value is cached
    // all the same and turns up in the list below as
    // SetAdaptiveAudioBandwidthConfig(1,1,20000,70000,90000,2,5,6).
    EXPECT_EQ(engine->SetAdaptiveAudioBandwidthConfig(config), ZEQ_E_FAIL);
    EXPECT_EQ(engine->SetCaptureRawDataEnable(true), ZEQ_S_OK);
    EXPECT_EQ(engine->SetDRAVAECEnable(true), ZEQ_S_OK);
    EXPECT_TRUE(Calls().empty());

    ASSERT_EQ(engine->InitAudioEnvironment(), ZEQ_S_OK);
    // The order is part of the contract. Start-up values such as the engine mode and the echo
    // canceller type go in before engine.Init(), and the cached settings follow only after it. The
    // device enumerator, the raw data flags and the sample rate query come last. Because the whole
    // list is compared, an extra, missing or moved call fails the test.
    const Strings expected = {
        "hook.CreateInstance(7)",
        "wrapper.Init(48000,0,1,1)",
        "engine.SetStartupFlag(1)",
        "engine.SetIOSVPIOEnable(0)",
        "hook.GetInterfaceV11()",
        "devmgr.SetIOSVPIOEnable(0)",
        "hook.SetAudioEngineOption(1,1,1)",
        "engine.IsChannelManagerEnabled()",
        "hook.GetChannelManagerInterfaceV11()",
        "chanmgr.SetAECType(4,1)",
        "engine.EnableReserveDelayForRTX(-1)",
        "engine.SetUseAAudioV4(1)",
        "engine.SetEngineMode(0)",
        "engine.Init()",
        "engine.GetSpeakerDAGCStatus(0)",
        "engine.SetSpeakerDAGCStatus(1,0)",
        "engine.GetAGCEnable(1,0)",
        "engine.SetAGCEnable(1,1,0)",
        "engine.GetAGCEnable(1,2)",
        "engine.SetPlaybackCNGFlag(0)",
        "engine.SetBypassPlaybackNR(0)",
        "engine.EnableStereoTSM(0)",
        "engine.SetAudioStaticPerfLevel(3)",
        "engine.SetEnableRxCallBNR(0)",
        "engine.SetPlaybackCapabilityBNR(0)",
        "engine.SetPlaybackCapabilityBWE(0)",
        "engine.SetEnableRxSpeechEnhancements(0)",
        "engine.SetAdaptiveAudioBandwidthConfig(1,1,20000,70000,90000,2,5,6)",
        "engine.EnableIntelSSTDriverSupport(1)",
        "engine.EnableBypassWindowsAPOAllowList(0)",
        "engine.SetEnableStereoContentAudio(0)",
        "engine.EnableAutoAudioDucking(1)",
        "engine.SetOption(1001,0,1)",
        "engine.HasNoDeviceEnumerator()",
        "engine.GetDeviceEnumerator()",
        "hook.GetInterfaceV11()",
        "engine.SyncCaptureRawDataEnable(1)",
        "devmgr.SetCaptureRawDataEnable(1)",
        "devmgr.SetPlaybackRawDataEnable(0)",
        "devmgr.SetTrainSolutionFlag(0)",
        "engine.GetSampleRate()",
    };
    EXPECT_EQ(Calls(), expected);

    // The text is given in two parts around the source line number, so moving code in the engine
    // does not break this check.
    EXPECT_TRUE(zeqtest::HasLineWithNumber(capture, "COREKIT", "Enter: zeq::CZeqMediaEngine::InitAudioEngine,line=",
                                           " [cid=7] [this=" + Hex(engine) + "], g_bEnableGlobalAudioDeviceEnum=1"));
    EXPECT_TRUE(HasLine("CZeqMediaEngine::InitAudioEngine Set default YastelAEC in IOS", 2));
    EXPECT_TRUE(HasLine("CZeqMediaEngine::InitAudioEngine(), bUseAAudioV4 = 1.", 2));
    EXPECT_TRUE(HasLine("CZeqMediaEngine::InitAudioEngine SetSpeakerDAGCStatus status = 1, type = 0", 2));
    EXPECT_TRUE(HasLine("CZeqMediaEngine::InitAudioEngine SetMicDAGCStatus status = 1, type = 0", 2));
    EXPECT_TRUE(HasLine("CZeqMediaEngine::InitAudioEngine SetMicDAGCStatus status = 0, type = 2", 2));
    EXPECT_TRUE(HasLine("CZeqMediaEngine::InitAudioEngine, end", 2));
    EXPECT_TRUE(engine->IsHDAudioEnabled());
}

TEST_F(AudioEnvironment, AWrapperStatusOtherThanZeroLeavesTheCachedSettingsOut)
{
    // Runs when the hook makes the wrapper. The start itself still succeeds; only the wrapper's
    // status differs from zero.
    hook.state.configureWrapper = [](zeqtest::RecordingAudioWrapper& wrapper) { wrapper.status = -1; };
    EXPECT_EQ(engine->SetPlaybackCNGFlag(false), ZEQ_S_OK);
    ASSERT_EQ(engine->InitAudioEnvironment(), ZEQ_S_OK);
    // Right after engine.Init() the list goes on to the device enumerator: the cached
    // SetPlaybackCNGFlag(false) is never pushed. No echo canceller call appears either, since
    // SetDRAVAECEnable was not called here.
    const Strings expected = {
        "hook.CreateInstance(7)",
        "wrapper.Init(48000,0,0,1)",
        "engine.SetStartupFlag(1)",
        "engine.SetIOSVPIOEnable(0)",
        "hook.GetInterfaceV11()",
        "devmgr.SetIOSVPIOEnable(0)",
        "hook.SetAudioEngineOption(1,1,1)",
        "engine.EnableReserveDelayForRTX(-1)",
        "engine.SetUseAAudioV4(0)",
        "engine.SetEngineMode(0)",
        "engine.Init()",
        "engine.HasNoDeviceEnumerator()",
        "engine.GetDeviceEnumerator()",
        "hook.GetInterfaceV11()",
        "engine.SyncCaptureRawDataEnable(0)",
        "devmgr.SetCaptureRawDataEnable(0)",
        "devmgr.SetPlaybackRawDataEnable(0)",
        "devmgr.SetTrainSolutionFlag(0)",
        "engine.GetSampleRate()",
    };
    EXPECT_EQ(Calls(), expected);
    EXPECT_TRUE(HasLine("CZeqMediaEngine::InitAudioEngine, end", 2));
}

TEST_F(AudioEnvironment, AFailedAudioEngineStartIsTerminatedAndTriedAgainLater)
{
    // Two levels of callback are needed because the audio engine belongs to the wrapper: the outer
    // one prepares the wrapper, the inner one the audio engine. The recorded Init then answers -5.
    hook.state.configureWrapper = [](zeqtest::RecordingAudioWrapper& wrapper) {
        wrapper.configure = [](zeqtest::RecordingAudioEngine& audio) { audio.results["Init"] = -5; };
    };
    // The caller gets ZEQ_E_POINTER, not the audio engine's own -5, which shows only in the trace.
    EXPECT_EQ(engine->InitAudioEnvironment(), ZEQ_E_POINTER);
    EXPECT_FALSE(engine->IsAudioEnvironmentInited());
    const auto calls = Calls();
    // Stops the test before the indexing below: size() is unsigned, so subtracting 3 from a
    // shorter list would wrap to a huge index.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[calls.size() - 3], "engine.Init()");
    EXPECT_EQ(calls[calls.size() - 2], "engine.Terminate()") << "nothing is restored into an engine that did not start";
    EXPECT_EQ(calls.back(), "hook.ReleaseInstance(7)") << "the call's instance of the failed start is released";
    EXPECT_TRUE(HasLine("CZeqMediaEngine::InitAudioEngine, Init audio engine fail, result = -5", 0));
    EXPECT_TRUE(HasLine("CZeqMediaEngine::InitAudioEnvironment() Failed to create audio engine wrapper!", 0));

    // With the callback gone the next wrapper behaves normally. The failed attempt gave its
    // instance back, so the retry has to ask for a new one, which makes two CreateInstance calls
    // in total.
    hook.state.configureWrapper = nullptr;
    EXPECT_EQ(engine->InitAudioEnvironment(), ZEQ_S_OK);
    EXPECT_EQ(CountCalls("hook.CreateInstance(7)"), 2);
}

TEST_F(AudioEnvironment, NoWrapperOrNoAudioEngineLeavesNothingBehind)
{
    struct Case {
        const char* name;
        bool noWrapper;
        bool noEngine;
        const char* line;
        unsigned long level;
    };
    const Case cases[] = {
        {"no wrapper", true, false, "CZeqMediaEngine::InitAudioEngine() Failed to create audio engine wrapper!", 0},
        {"no audio engine", false, true, "CZeqMediaEngine::InitAudioEngine() audio engine has been deleted!", 1},
    };
    for (const Case& c : cases) {
        // The same engine serves both cases, so old trace lines and calls are dropped first;
        // otherwise the second case could pass or fail on what the first one left. The callback
        // holds the case by reference and is replaced on each pass.
        capture.Clear();
        journal.Clear();
        hook.state.noWrapper = c.noWrapper;
        hook.state.configureWrapper = [&](zeqtest::RecordingAudioWrapper& wrapper) { wrapper.noEngine = c.noEngine; };
        EXPECT_EQ(engine->InitAudioEnvironment(), ZEQ_E_POINTER) << c.name;
        EXPECT_FALSE(engine->IsAudioEnvironmentInited()) << c.name;
        EXPECT_TRUE(HasLine(c.line, c.level)) << c.name;
        EXPECT_TRUE(HasLine("CZeqMediaEngine::InitAudioEnvironment() Failed to create audio engine wrapper!", 0))
            << c.name;
        EXPECT_FALSE(Called("engine.SetStartupFlag(1)")) << c.name;
        // After such a failure Uninit must not hand back an instance the engine never got.
        engine->Uninit();
        EXPECT_FALSE(Called("hook.ReleaseInstance(7)")) << c.name << ": there was no instance to release";
    }
}

TEST_F(AudioEnvironment, UninitReleasesTheDevicesThenTheCallsAudioEngine)
{
    MakeEnvironment();
    // Drops the calls made while building the environment, so that only those of Uninit are
    // compared.
    journal.Clear();
    capture.Clear();
    engine->Uninit();
    const Strings expected = {
        "ITAVDeviceEnumerator::Release", // the system default device's reference
        "ITAVDeviceEnumerator::Release", // the engine's own
        "hook.ReleaseInstance(7)",
    };
    // Only calls with these prefixes are compared. The two device releases must come before the
    // instance is released, because the enumerator was obtained from the audio engine that goes
    // with that instance.
    EXPECT_EQ(
        zeqtest::CallsWith(journal.Calls(), {"ITAVDeviceEnumerator::", "hook.", "wrapper.", "engine."}), expected);
    EXPECT_TRUE(capture.Contains("CZeqAudioSysDefaultDevice::~CZeqAudioSysDefaultDevice()"));
    EXPECT_TRUE(HasLine("CZeqMediaEngine::UninitAudioEnvironment,m_bAudioDTMFStarted = 0, m_bAudioLocalTrackStarted "
                        "= 0, m_bAudioRemoteTrackStarted = 0, m_bAudioSharingTrackStarted = 0",
                        2));
    EXPECT_FALSE(Called("wrapper.StopPlayback()")) << "no audio path runs";
    // The hook's own shared pointer is the one owner left. A reference kept by the engine would
    // make this 2.
    EXPECT_TRUE(hook.state.wrapper.use_count() == 1) << "the engine holds no reference to the wrapper";
}

TEST_F(AudioEnvironment, TheDeviceEnumeratorIsOptional)
{
    struct Case {
        const char* name;
        bool noEnumerator;
        int32_t enumeratorResult;
    };
    // The enumerator can be absent in two ways: the audio engine says it has none and is never
    // asked for it, or it is asked and answers -9. Either way the environment is made, and only
    // the refusal is traced.
    for (const Case& c : {Case{"engine without enumerator", true, 0}, Case{"enumerator refused", false, -9}}) {
        journal.Clear();
        capture.Clear();
        hook.state.configureWrapper = [&](zeqtest::RecordingAudioWrapper& wrapper) {
            wrapper.configure = [&](zeqtest::RecordingAudioEngine& audio) {
                audio.noDeviceEnumerator = c.noEnumerator;
                if (c.enumeratorResult)
                    audio.results["GetDeviceEnumerator"] = c.enumeratorResult;
            };
        };
        EXPECT_EQ(engine->InitAudioEnvironment(), ZEQ_S_OK) << c.name;
        EXPECT_EQ(Called("engine.GetDeviceEnumerator()"), !c.noEnumerator) << c.name;
        EXPECT_EQ(HasLine("CZeqMediaEngine::InitAudioEnvironment, Get audio device enumerator fail, result = -9, "
                          "pAudioDeviceEnumerator = 0x0",
                          1),
                  c.enumeratorResult != 0)
            << c.name;
        // Without an enumerator no system default device object is made, so Uninit has no device
        // reference to release either.
        EXPECT_FALSE(capture.Contains("CZeqAudioSysDefaultDevice")) << c.name;
        journal.Clear();
        engine->Uninit();
        EXPECT_FALSE(Called("ITAVDeviceEnumerator::Release")) << c.name;
    }
}

TEST_F(AudioEnvironment, WithoutADeviceManagerTheRawDataFlagsStayWithTheEngine)
{
    // SyncCaptureRawDataEnable is skipped along with the device manager's own calls, although it
    // goes to the audio engine.
    hook.state.noDeviceManager = true;
    MakeEnvironment();
    EXPECT_FALSE(Called("engine.SyncCaptureRawDataEnable(0)"));
    EXPECT_TRUE(zeqtest::CallsWith(journal.Calls(), {"devmgr."}).empty());
}

TEST_F(AudioEnvironment, TheEchoCancellerTypeGoesWhereTheAudioEngineWantsIt)
{
    struct Case {
        const char* name;
        bool vpio;
        bool channelManagerEnabled;
        bool noChannelManager;
        int32_t failure;  // answer of the channel manager or the module option
        const char* call; // "" when the type is set nowhere
    };
    // With voice processing on, the type is not set at all. Otherwise the audio engine is asked
    // whether its channel manager is enabled: if so, the type goes there, and if not, it goes
    // through the module option. An enabled channel manager that cannot be obtained does not fall
    // back to the module option.
    const Case cases[] = {
        {"channel manager", false, true, false, 0, "chanmgr.SetAECType(4,1)"},
        {"module option", false, false, false, 0, "hook.SetAudioEngineOption(4,4,4)"},
        {"voice processing on", true, true, false, 0, ""},
        {"no channel manager", false, true, true, 0, ""},
        {"channel manager refuses", false, true, false, -3, "chanmgr.SetAECType(4,1)"},
        {"module option refused", false, false, false, -2, "hook.SetAudioEngineOption(4,4,4)"},
    };
    for (const Case& c : cases) {
        // Both settings below are cached in the engine and an existing environment is kept, so
        // each case needs a fresh engine.
        DropEngine();
        engine = NewEngine();
        journal.Clear();
        capture.Clear();
        (void)engine->SetDRAVAECEnable(true);
        (void)engine->SetIOSVPIOEnable(c.vpio);
        hook.state.noChannelManager = c.noChannelManager;
        // Both routes get the same failure value, but only the one the case takes can report it.
        hook.state.channelManager->aecTypeResult = c.failure;
        hook.state.moduleOptionResult = c.failure;
        hook.state.configureWrapper = [&](zeqtest::RecordingAudioWrapper& wrapper) {
            wrapper.configure = [&](zeqtest::RecordingAudioEngine& audio) {
                audio.channelManagerEnabled = c.channelManagerEnabled;
            };
        };
        // A refused echo canceller type is traced but does not fail the start, so this holds for
        // the failure rows too.
        ASSERT_EQ(engine->InitAudioEnvironment(), ZEQ_S_OK) << c.name;
        // The opening "(4" in the prefix keeps out SetAudioEngineOption(1,1,1), which start-up
        // also sends.
        const auto typeCalls =
            zeqtest::CallsWith(journal.Calls(), {"chanmgr.SetAECType", "hook.SetAudioEngineOption(4"});
        EXPECT_EQ(typeCalls, *c.call ? Strings{c.call} : Strings{}) << c.name;
        // This line depends on voice processing alone; it is traced even where setting the type
        // fails or there is no channel manager.
        EXPECT_EQ(HasLine("CZeqMediaEngine::InitAudioEngine Set default YastelAEC in IOS", 2), !c.vpio) << c.name;
        const std::string failed =
            "CZeqMediaEngine::InitAudioEngine, Set AEC type fail, result = " + std::to_string(c.failure) + ".";
        EXPECT_EQ(HasLine(failed, 1), c.failure != 0) << c.name;
    }
}

TEST_F(AudioEnvironment, TheSampleRateFollowsTheHDFlagAndTheRunningEngine)
{
    // The HD flag picks the rate asked of the wrapper: 48000 when on, 16000 when off.
    EXPECT_EQ(engine->SetEnalbeHDAudio(false), ZEQ_S_OK);
    EXPECT_FALSE(engine->IsHDAudioEnabled());
    MakeEnvironment();
    EXPECT_TRUE(Called("wrapper.Init(16000,0,0,1)"));
    EXPECT_FALSE(engine->IsHDAudioEnabled());
    engine->Uninit();

    // An engine that does not run at 48000 Hz turns HD off for the next one.
    (void)engine->SetEnalbeHDAudio(true);
    // The wrapper is asked for 48000 but reports 32000, so the engine clears its HD flag. The flag
    // outlives Uninit, and the next environment therefore asks for 16000 even though its wrapper
    // is a normal one.
    hook.state.configureWrapper = [](zeqtest::RecordingAudioWrapper& wrapper) { wrapper.engineRate = 32000; };
    journal.Clear();
    MakeEnvironment();
    EXPECT_TRUE(Called("wrapper.Init(48000,0,0,1)"));
    EXPECT_FALSE(engine->IsHDAudioEnabled());
    engine->Uninit();
    hook.state.configureWrapper = nullptr;
    MakeEnvironment();
    EXPECT_TRUE(Called("wrapper.Init(16000,0,0,1)"));
}

TEST_F(AudioEnvironment, TheGlobalDeviceEnumerationFlagReachesEveryLaterEnvironment)
{
    (void)engine->EnableGlobalAudioDeviceEnumerator(false);
    // The flag is set through one engine and read by another made later: it is shared, not kept
    // per engine, and arrives as the last argument of wrapper.Init. That is why the test turns it
    // back on at the end.
    zeq::CZeqMediaEngine* other = NewEngine(8);
    ASSERT_EQ(other->InitAudioEnvironment(), ZEQ_S_OK);
    EXPECT_TRUE(Called("wrapper.Init(48000,0,0,0)"));
    other->Release();
    (void)engine->EnableGlobalAudioDeviceEnumerator(true);
}

// The engine's copy of toggle 308 and its subscription, which belongs to the
// engine and ends with it.
TEST_F(AudioEnvironment, ToggleAudioEngineCountIsFollowedOncePerEngine)
{
    MakeEnvironment();
    EXPECT_TRUE(HasLine("CZeqMediaEngine::InitAudioEnvironment(), m_bAudioEngineCountEnable = 1.", 2))
        << "without the toggle the audio engine counts itself";
    // Environments come and go with Uninit, but the subscription is made once and kept by the
    // engine; subscribing again each time would run the callback more than once per change.
    EXPECT_EQ(zeqStore::testing::SubscriptionCount(), 1);
    engine->Uninit();
    MakeEnvironment();
    EXPECT_EQ(zeqStore::testing::SubscriptionCount(), 1) << "a new environment adds no subscription";

    capture.Clear();
    // The change reaches the engine through its callback while the environment is up. The copy it
    // stores survives Uninit, so the environment made next starts with 0.
    zeqStore::testing::SetFeatureToggle(308, ConfigData(false));
    EXPECT_TRUE(HasLine("CZeqMediaEngine::InitAudioEnvironment() subscribe toggle. m_bAudioEngineCountEnable = 0.", 2));
    engine->Uninit();
    capture.Clear();
    MakeEnvironment();
    EXPECT_TRUE(HasLine("CZeqMediaEngine::InitAudioEnvironment(), m_bAudioEngineCountEnable = 0.", 2));

    DropEngine();
    // The subscription has to end with the engine; otherwise the toggle change below would call
    // into a destroyed object.
    EXPECT_EQ(zeqStore::testing::SubscriptionCount(), 0);
    capture.Clear();
    zeqStore::testing::SetFeatureToggle(308, ConfigData(true));
    EXPECT_FALSE(capture.Contains("subscribe toggle")) << "no callback reaches a destroyed engine";
}

TEST_F(AudioEnvironment, AToggleSetBeforeTheEnvironmentIsToldAtOnce)
{
    // When the toggle already has a value, subscribing runs the callback at once, so both the
    // start-up line and the callback line appear although nothing changes afterwards.
    zeqStore::testing::SetFeatureToggle(308, ConfigData(false));
    MakeEnvironment();
    EXPECT_TRUE(HasLine("CZeqMediaEngine::InitAudioEnvironment(), m_bAudioEngineCountEnable = 0.", 2));
    EXPECT_TRUE(HasLine("CZeqMediaEngine::InitAudioEnvironment() subscribe toggle. m_bAudioEngineCountEnable = 0.", 2));
}

TEST_F(AudioEnvironment, FreeStandingAudioEnginesCarryTheStartUpValues)
{
    // Passed by reference: CreateAudioEngine fills it in, and DeleteAudioEngine sets it back to
    // null. A second delete through the same variable is thus a successful no-op that traces
    // nothing.
    ITavAudioEngine* made = nullptr;
    ASSERT_EQ(engine->CreateAudioEngine(made), ZEQ_S_OK);
    ASSERT_NE(made, nullptr);
    uint32_t rate = 0;
    EXPECT_EQ(made->GetEngineInfo(&rate, sizeof rate, 0), 0);
    EXPECT_EQ(rate, 48000u);
    capture.Clear();
    EXPECT_EQ(zeq::CZeqMediaEngine::DeleteAudioEngine(made), ZEQ_S_OK);
    EXPECT_EQ(made, nullptr);
    EXPECT_TRUE(capture.Contains("CZeqMediaEngine::DeleteAudioEngine, engine=0x"));

    capture.Clear();
    EXPECT_EQ(zeq::CZeqMediaEngine::DeleteAudioEngine(made), ZEQ_S_OK) << "a null engine is no work";
    EXPECT_FALSE(capture.Contains("DeleteAudioEngine, engine="));

    (void)engine->SetEnalbeHDAudio(false);
    // The rate is read from the engine's current HD flag at creation, so this second one runs at
    // 16000 where the first ran at 48000.
    ASSERT_EQ(engine->CreateAudioEngine(made), ZEQ_S_OK);
    EXPECT_EQ(made->GetEngineInfo(&rate, sizeof rate, 0), 0);
    EXPECT_EQ(rate, 16000u);
    EXPECT_EQ(made->GetAudioStaticPerfLevel(), -1);
    EXPECT_EQ(zeq::CZeqMediaEngine::DeleteAudioEngine(made), ZEQ_S_OK);
    EXPECT_FALSE(engine->IsAudioEnvironmentInited()) << "free-standing engines are no environment";
}

TEST_F(AudioEnvironment, AnEngineTheAudioModuleDidNotMakeIsNotDeleted)
{
    // Lives on the test's stack and was not made by the audio module, so the module refuses to
    // delete it and it stays owned by the test.
    zeqtest::RecordingAudioEngine foreign(48000);
    ITavAudioEngine* pointer = &foreign;
    EXPECT_EQ(zeq::CZeqMediaEngine::DeleteAudioEngine(pointer), -1);
    // The caller's pointer is cleared even though the delete failed, and the engine has been
    // terminated by then. Whoever owns such an engine must keep another way to reach it.
    EXPECT_EQ(pointer, nullptr);
    EXPECT_TRUE(Called("engine.Terminate()"));
    EXPECT_TRUE(capture.Has("CZeqMediaEngine::DeleteAudioEngine, Delete audio engine fail, result = -1"));
}

} // namespace
