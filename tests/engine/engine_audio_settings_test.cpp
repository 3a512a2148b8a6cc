/*
 * Tests how the media engine stores audio settings, forwards them to a running audio engine and
 * gives them to one created later. Two tables, one of setters and one of getters, are run through
 * the states of an absent, a live and a vanished audio engine; the other tests take up settings
 * with rules of their own. Evidence comes from the returned codes, the journal of calls and the
 * captured trace lines. Tests start without an audio environment, and the order of setting a value
 * and making the environment decides whether it is restored or forwarded.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fakes/EngineAudioFixture.h"
#include "tavaudioengine/testing.h"

namespace {

using zeq::CZeqMediaEngine;
using Strings = std::vector<std::string>;

// Differs from the results the tables expect without an audio engine, so seeing it come back
// proves that the audio engine's own answer was passed on.
constexpr ZEQRESULT kEngineAnswer = 0x46000777;

// Makes no environment in its set-up, because many tests need to see what happens before there is
// one.
class AudioSettings : public zeqtest::EngineAudioTest {
protected:
    // A fresh engine for each row of a table.
    void Renew()
    {
        // The journal and the trace are cleared last, so neither the old engine's end nor the new
        // one's creation counts for the next row. Renew itself doesn't reset hook.state; a row
        // that changes it has to put it back.
        DropEngine();
        engine = NewEngine();
        journal.Clear();
        capture.Clear();
    }
    // Leaves out the wrapper's calls, such as wrapper.Init, which say nothing about what the audio
    // engine was told.
    Strings EngineCalls() const { return zeqtest::CallsWith(journal.Calls(), {"engine."}); }
};

// One setting: the call, its answer without an audio engine, whether the
// answer with one is the audio engine's, the call the audio engine receives
// and the call a later audio engine receives from the cached value.
struct SettingRow {
    // Also the key under which a test forces a result, so in rows that pass the answer on it must
    // be spelled exactly like the operation.
    const char* name; // the audio engine's operation
    std::function<ZEQRESULT(CZeqMediaEngine&)> set;
    ZEQRESULT absent;
    // When false, the setter reports ZEQ_S_OK even if the audio engine answers something else.
    bool passesAnswer;
    const char* forwarded;
    const char* restored; // "" when the value is not given to a later engine
};

// The sizes and the last three numbers all differ, so swapped fields would show. The journal text
// has eight numbers for these nine fields: the third, 0, isn't in it.
const AdaptiveAudioBWConfig kConfig{false, true, 0, 11000, 22000, 33000, 7, 8, 9};

// Values are chosen against the defaults so that a restored call can't be mistaken for start-up
// noise: Intel SST support and the CNG flag are on by default and are therefore switched off here.
std::vector<SettingRow> SettingRows()
{
    // Two rows change on the way. The default communication device reaches a later engine as an
    // argument of wrapper.Init and not as an engine call, and bypass mode 3 arrives at the audio
    // engine as 0.
    return {
        {"SetEnableMeasureSNR", [](CZeqMediaEngine& e) { return e.SetEnableMeasureSNR(true); }, ZEQ_S_OK, true,
         "engine.SetEnableMeasureSNR(1)", ""},
        {"SetEnableRxCallBNR", [](CZeqMediaEngine& e) { return e.SetEnableRxCallBNR(true); }, ZEQ_S_OK, true,
         "engine.SetEnableRxCallBNR(1)", "engine.SetEnableRxCallBNR(1)"},
        {"EnableStereoTSM", [](CZeqMediaEngine& e) { return e.EnableStereoTSM(true); }, ZEQ_S_OK, true,
         "engine.EnableStereoTSM(1)", "engine.EnableStereoTSM(1)"},
        {"SetEnableStereoContentAudio", [](CZeqMediaEngine& e) { return e.SetEnableStereoContentAudio(true); },
         ZEQ_S_OK, true, "engine.SetEnableStereoContentAudio(1)", "engine.SetEnableStereoContentAudio(1)"},
        {"EnableIntelSSTDriverSupport", [](CZeqMediaEngine& e) { return e.EnableIntelSSTDriverSupport(false); },
         ZEQ_S_OK, true, "engine.EnableIntelSSTDriverSupport(0)", "engine.EnableIntelSSTDriverSupport(0)"},
        {"SetPlaybackCapabilityBNR", [](CZeqMediaEngine& e) { return e.SetPlaybackCapabilityBNR(true); }, ZEQ_E_FAIL,
         true, "engine.SetPlaybackCapabilityBNR(1)", "engine.SetPlaybackCapabilityBNR(1)"},
        {"SetPlaybackCapabilityBWE", [](CZeqMediaEngine& e) { return e.SetPlaybackCapabilityBWE(true); }, ZEQ_E_FAIL,
         true, "engine.SetPlaybackCapabilityBWE(1)", "engine.SetPlaybackCapabilityBWE(1)"},
        {"SetEnableRxSpeechEnhancements", [](CZeqMediaEngine& e) { return e.SetEnableRxSpeechEnhancements(true); },
         ZEQ_E_FAIL, true, "engine.SetEnableRxSpeechEnhancements(1)", "engine.SetEnableRxSpeechEnhancements(1)"},
        {"SetCommunicationDeviceAsDefault", [](CZeqMediaEngine& e) { return e.SetCommunicationDeviceAsDefault(true); },
         ZEQ_S_OK, false, "engine.SetCommunicationDeviceAsDefault(1)", "wrapper.Init(48000,0,1,1)"},
        {"EnableAutoAudioDucking", [](CZeqMediaEngine& e) { return e.EnableAutoAudioDucking(true); }, ZEQ_S_OK, true,
         "engine.EnableAutoAudioDucking(1)", "engine.EnableAutoAudioDucking(1)"},
        {"SetEnableBNRAGC", [](CZeqMediaEngine& e) { return e.SetEnableBNRAGC(true); }, ZEQ_S_OK, true,
         "engine.SetEnableBNRAGC(1)", ""},
        {"SetPlaybackCNGFlag", [](CZeqMediaEngine& e) { return e.SetPlaybackCNGFlag(false); }, ZEQ_S_OK, true,
         "engine.SetPlaybackCNGFlag(0)", "engine.SetPlaybackCNGFlag(0)"},
        {"SetBypassPlaybackNR", [](CZeqMediaEngine& e) { return e.SetBypassPlaybackNR(true); }, ZEQ_S_OK, true,
         "engine.SetBypassPlaybackNR(1)", "engine.SetBypassPlaybackNR(1)"},
        {"SetAdaptiveAudioBandwidthConfig",
         [](CZeqMediaEngine& e) { return e.SetAdaptiveAudioBandwidthConfig(kConfig); }, ZEQ_E_FAIL, true,
         "engine.SetAdaptiveAudioBandwidthConfig(0,1,11000,22000,33000,7,8,9)",
         "engine.SetAdaptiveAudioBandwidthConfig(0,1,11000,22000,33000,7,8,9)"},
        {"EnableWatermark", [](CZeqMediaEngine& e) { return e.EnableWatermark(true, "org", 3, "wm", 2); }, ZEQ_E_FAIL,
         true, "engine.EnableWatermark(1,org,3,wm,2)", ""},
        {"SetAudioStaticPerfLevel",
         [](CZeqMediaEngine& e) {
             // This setter returns nothing, so the lambda supplies a fixed ZEQ_S_OK to fit the
             // table.
             e.SetAudioStaticPerfLevel(3);
             return ZEQ_S_OK;
         },
         ZEQ_S_OK, false, "engine.SetAudioStaticPerfLevel(3)", "engine.SetAudioStaticPerfLevel(3)"},
        {"UpdateAudioDPC",
         [](CZeqMediaEngine& e) { return e.UpdateAudioDPC(static_cast<zeq::NEW_DPC_AUDIO_MODULE>(2), true); },
         ZEQ_E_FAIL, true, "engine.UpdateAudioDPC(2,1)", ""},
        {"SetBypassWindowsAPO",
         [](CZeqMediaEngine& e) { return e.SetBypassWindowsAPO(static_cast<zeq::EnmBypassWindowsAPOMode>(3), 9); },
         ZEQ_E_FAIL, true, "engine.SetBypassWindowsAPO(0,9)", ""},
        {"SetMultiMicProximityGroup", [](CZeqMediaEngine& e) { return e.SetMultiMicProximityGroup(5, true); },
         ZEQ_S_FALSE, true, "engine.SetMultiMicProximityGroup(5,1)", ""},
        {"ProcessMultiMicLurnToken", [](CZeqMediaEngine& e) { return e.ProcessMultiMicLurnToken(1234, 7); },
         ZEQ_S_FALSE, true, "engine.ProcessMultiMicLurnToken(1234,7)", ""},
        {"SetEnableDAGC",
         [](CZeqMediaEngine& e) { return e.SetEnableDAGC(true, false, static_cast<zeq::ZeqDAGCType>(3)); }, ZEQ_S_OK,
         false, "engine.SetSpeakerDAGCStatus(1,3)", "engine.SetSpeakerDAGCStatus(1,3)"},
        // The audio engine's microphone gain is off already, so a new one
        // needs no call.
        {"SetAGCEnable",
         [](CZeqMediaEngine& e) { return e.SetEnableDAGC(false, true, static_cast<zeq::ZeqDAGCType>(0)); }, ZEQ_S_OK,
         false, "engine.SetAGCEnable(0,1,0)", ""},
    };
}

TEST_F(AudioSettings, WithoutAnAudioEngineTheValueIsCachedForTheNextOne)
{
    for (const SettingRow& row : SettingRows()) {
        Renew();
        // The value is set before there is an environment, so it can reach an audio engine only
        // through the media engine's copy.
        EXPECT_EQ(row.set(*engine), row.absent) << row.name;
        EXPECT_TRUE(Calls().empty()) << row.name << ": nothing reaches an audio engine";
        // These setters must not make the environment, unlike the operations tested further down.
        EXPECT_FALSE(engine->IsAudioEnvironmentInited()) << row.name;
        MakeEnvironment();
        // For a row without a restored text the forwarded call must be missing instead: a
        // measure-SNR value set early, for example, never shows up as
        // engine.SetEnableMeasureSNR(1).
        if (*row.restored) {
            EXPECT_TRUE(Called(row.restored)) << row.name;
        } else {
            EXPECT_FALSE(Called(row.forwarded)) << row.name << ": not given to a later audio engine";
        }
    }
}

TEST_F(AudioSettings, WithAnAudioEngineTheValueIsHandedOnAndItsAnswerReturned)
{
    for (const SettingRow& row : SettingRows()) {
        Renew();
        MakeEnvironment();
        // Possible only after MakeEnvironment, since the forced results belong to the running
        // audio engine.
        AudioEngine().results[row.name] = kEngineAnswer;
        // Start-up has its own calls, and without clearing them one could pass for the call that
        // the setter makes.
        journal.Clear();
        EXPECT_EQ(row.set(*engine), row.passesAnswer ? kEngineAnswer : ZEQ_S_OK) << row.name;
        EXPECT_TRUE(Called(row.forwarded)) << row.name;
    }
}

TEST_F(AudioSettings, AGoneAudioEngineCountsAsNone)
{
    for (const SettingRow& row : SettingRows()) {
        Renew();
        MakeEnvironment();
        // The environment and its wrapper remain, so the setter has to check for the audio engine
        // itself and not just for the wrapper.
        hook.state.wrapper->engine.reset();
        journal.Clear();
        EXPECT_EQ(row.set(*engine), row.absent) << row.name;
        // Just the engine calls are counted, since wrapper calls don't matter here.
        EXPECT_TRUE(EngineCalls().empty()) << row.name;
    }
}

// One getter: the setter that changes the engine's copy, the getter, the
// default, the answer without an audio engine and whether the audio engine's
// answer is the engine's new copy.
struct GetterRow {
    const char* name;
    std::function<void(CZeqMediaEngine&, bool)> set;
    // Writes to the audio engine behind the media engine's back, which makes the two values
    // differ.
    std::function<void(ITavAudioEngine&, bool)> setInEngine;
    std::function<ZEQRESULT(CZeqMediaEngine&, bool&)> get;
    bool initial;
    // Concerns the code alone: even where it is ZEQ_E_FAIL, the getter still fills in the cached
    // value.
    ZEQRESULT absent;
    bool keepsEngineValue; // the audio engine's answer becomes the engine's copy
};

// Only the last two rows, the CNG flag and the playback NR bypass, don't take over the audio
// engine's value. Their getters fail without an audio engine although their setters succeed.
std::vector<GetterRow> GetterRows()
{
    return {
        {"GetEnableMeasureSNR", [](CZeqMediaEngine& e, bool v) { (void)e.SetEnableMeasureSNR(v); },
         [](ITavAudioEngine& a, bool v) { (void)a.SetEnableMeasureSNR(v); },
         [](CZeqMediaEngine& e, bool& v) { return e.GetEnableMeasureSNR(v); }, false, ZEQ_S_OK, true},
        {"GetEnableRxCallBNR", [](CZeqMediaEngine& e, bool v) { (void)e.SetEnableRxCallBNR(v); },
         [](ITavAudioEngine& a, bool v) { (void)a.SetEnableRxCallBNR(v); },
         [](CZeqMediaEngine& e, bool& v) { return e.GetEnableRxCallBNR(v); }, false, ZEQ_S_OK, true},
        {"IsStereoTSMEnabled", [](CZeqMediaEngine& e, bool v) { (void)e.EnableStereoTSM(v); },
         [](ITavAudioEngine& a, bool v) { (void)a.EnableStereoTSM(v); },
         [](CZeqMediaEngine& e, bool& v) { return e.IsStereoTSMEnabled(v); }, false, ZEQ_S_OK, true},
        {"GetEnableStereoContentAudio", [](CZeqMediaEngine& e, bool v) { (void)e.SetEnableStereoContentAudio(v); },
         [](ITavAudioEngine& a, bool v) { (void)a.SetEnableStereoContentAudio(v); },
         [](CZeqMediaEngine& e, bool& v) { return e.GetEnableStereoContentAudio(v); }, false, ZEQ_S_OK, true},
        {"IsIntelSSTDriverSupport", [](CZeqMediaEngine& e, bool v) { (void)e.EnableIntelSSTDriverSupport(v); },
         [](ITavAudioEngine& a, bool v) { (void)a.EnableIntelSSTDriverSupport(v); },
         [](CZeqMediaEngine& e, bool& v) { return e.IsIntelSSTDriverSupport(v); }, true, ZEQ_S_OK, true},
        {"GetPlaybackCapabilityBNR", [](CZeqMediaEngine& e, bool v) { (void)e.SetPlaybackCapabilityBNR(v); },
         [](ITavAudioEngine& a, bool v) { (void)a.SetPlaybackCapabilityBNR(v); },
         [](CZeqMediaEngine& e, bool& v) { return e.GetPlaybackCapabilityBNR(v); }, false, ZEQ_E_FAIL, true},
        {"GetPlaybackCapabilityBWE", [](CZeqMediaEngine& e, bool v) { (void)e.SetPlaybackCapabilityBWE(v); },
         [](ITavAudioEngine& a, bool v) { (void)a.SetPlaybackCapabilityBWE(v); },
         [](CZeqMediaEngine& e, bool& v) { return e.GetPlaybackCapabilityBWE(v); }, false, ZEQ_E_FAIL, true},
        {"GetEnableRxSpeechEnhancements", [](CZeqMediaEngine& e, bool v) { (void)e.SetEnableRxSpeechEnhancements(v); },
         [](ITavAudioEngine& a, bool v) { (void)a.SetEnableRxSpeechEnhancements(v); },
         [](CZeqMediaEngine& e, bool& v) { return e.GetEnableRxSpeechEnhancements(v); }, false, ZEQ_E_FAIL, true},
        {"IsCommunicationDeviceAsDefault",
         [](CZeqMediaEngine& e, bool v) { (void)e.SetCommunicationDeviceAsDefault(v); },
         [](ITavAudioEngine& a, bool v) { (void)a.SetCommunicationDeviceAsDefault(v); },
         [](CZeqMediaEngine& e, bool& v) { return e.IsCommunicationDeviceAsDefault(v); }, false, ZEQ_S_OK, true},
        {"GetPlaybackCNGFlag", [](CZeqMediaEngine& e, bool v) { (void)e.SetPlaybackCNGFlag(v); },
         [](ITavAudioEngine& a, bool v) { (void)a.SetPlaybackCNGFlag(v); },
         [](CZeqMediaEngine& e, bool& v) { return e.GetPlaybackCNGFlag(v); }, true, ZEQ_E_FAIL, false},
        {"GetBypassPlaybackNR", [](CZeqMediaEngine& e, bool v) { (void)e.SetBypassPlaybackNR(v); },
         [](ITavAudioEngine& a, bool v) { (void)a.SetBypassPlaybackNR(v); },
         [](CZeqMediaEngine& e, bool& v) { return e.GetBypassPlaybackNR(v); }, false, ZEQ_E_FAIL, false},
    };
}

TEST_F(AudioSettings, GettersAnswerTheCachedValueOrTheAudioEnginesValue)
{
    for (const GetterRow& row : GetterRows()) {
        Renew();
        // Starts as the opposite of the default, so a getter that writes nothing is caught.
        bool value = !row.initial;
        EXPECT_EQ(row.get(*engine, value), row.absent) << row.name;
        EXPECT_EQ(value, row.initial) << row.name << ": the default";
        row.set(*engine, !row.initial);
        EXPECT_EQ(row.get(*engine, value), row.absent) << row.name;
        EXPECT_EQ(value, !row.initial) << row.name << ": the cached value";

        // The audio engine's own value wins while it is there.
        MakeEnvironment();
        // Has to follow MakeEnvironment, which gives most of these audio engines the cached value.
        // From here on the media engine holds the opposite of the default and the audio engine the
        // default.
        row.setInEngine(AudioEngine().Inner(), row.initial);
        value = !row.initial;
        // This one getter takes the value from the audio engine but drops its result code.
        const bool passesAnswer = std::string(row.name) != "IsCommunicationDeviceAsDefault";
        // Removes forced results, so that the first query sees the audio engine's ordinary answer.
        AudioEngine().results.clear();
        EXPECT_EQ(row.get(*engine, value), ZEQ_S_OK) << row.name;
        EXPECT_EQ(value, row.initial) << row.name << ": the audio engine's value";
        AudioEngine().results[row.name] = kEngineAnswer;
        EXPECT_EQ(row.get(*engine, value), passesAnswer ? kEngineAnswer : ZEQ_S_OK) << row.name;

        engine->Uninit();
        EXPECT_EQ(row.get(*engine, value), row.absent) << row.name;
        // With GetEnableRxCallBNR the cache was true and the audio engine said false, so false
        // remains. With GetPlaybackCNGFlag the cache was false and the audio engine said true, yet
        // false remains.
        EXPECT_EQ(value, row.keepsEngineValue ? row.initial : !row.initial)
            << row.name << ": what the engine kept of the audio engine's answer";
    }
}

TEST_F(AudioSettings, WatermarkArgumentsAreCheckedOnlyWhenTurningItOn)
{
    struct Case {
        bool enable;
        const char* orgId;
        unsigned orgIdLen;
        const char* watermarkId;
        unsigned watermarkIdLen;
        bool valid;
    };
    // 40 and 10 characters, longer than the longest accepted lengths, so the lengths under test
    // lie within the texts and only the limits decide.
    const char* org = "0123456789012345678901234567890123456789";
    const char* mark = "0123456789";
    // The accepted lengths run from 2 to 37 for the organisation text and from 2 to 9 for the
    // watermark; the rows step just over each end. When turning off, even null texts and lengths
    // of 99 pass.
    const Case cases[] = {
        {true, org, 1, mark, 5, false},     {true, org, 2, mark, 2, true},     {true, org, 37, mark, 9, true},
        {true, org, 38, mark, 5, false},    {true, org, 5, mark, 1, false},    {true, org, 5, mark, 10, false},
        {true, nullptr, 5, mark, 5, false}, {true, org, 5, nullptr, 5, false}, {false, nullptr, 0, nullptr, 0, true},
        {false, org, 99, mark, 99, true},
    };
    MakeEnvironment();
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.enable) + "/" + std::to_string(c.orgIdLen) + "/" +
                                 std::to_string(c.watermarkIdLen) + (c.orgId ? "" : " no org") +
                                 (c.watermarkId ? "" : " no watermark");
        // Both records are emptied for each case, so a refusal line or a call left by an earlier
        // case can't count.
        capture.Clear();
        journal.Clear();
        const ZEQRESULT result =
            engine->EnableWatermark(c.enable, c.orgId, c.orgIdLen, c.watermarkId, c.watermarkIdLen);
        EXPECT_EQ(result, c.valid ? ZEQ_S_OK : ZEQ_E_FAIL) << name;
        // The line must appear exactly when the arguments are refused, and be missing otherwise.
        EXPECT_EQ(HasLine("CZeqMediaEngine::EnableWatermark, Invalid argument", 1), !c.valid) << name;
        // Refused arguments never reach the audio engine; accepted ones reach it once.
        EXPECT_EQ(zeqtest::CallsWith(journal.Calls(), {"engine.EnableWatermark("}).size(), c.valid ? 1u : 0u) << name;
    }
    bool enabled = true;
    EXPECT_EQ(engine->IsWatermarkEnabled(enabled), ZEQ_S_OK);
    EXPECT_FALSE(enabled) << "the last valid call turned it off";
}

TEST_F(AudioSettings, WatermarkTraceShowsMissingTextsAsEmpty)
{
    // Turning off skips the argument check, so ZEQ_E_FAIL comes from the absent audio engine and
    // not from the null texts.
    EXPECT_EQ(engine->EnableWatermark(false, nullptr, 0, nullptr, 0), ZEQ_E_FAIL);
    // This line says SetWatermark although EnableWatermark was called; the text has to be matched
    // as it is.
    EXPECT_TRUE(HasLine("CZeqMediaEngine::SetWatermark audio engine not created yet", 2));
    EXPECT_TRUE(HasLine("CZeqMediaEngine::EnableWatermark, value = 0, SetOrgId = , len = 0, SetWatermarkId = , "
                        "len = 0, zeqResult = 1174421505",
                        2));
    bool enabled = true;
    // The query fails but still writes the stored false over the true.
    EXPECT_EQ(engine->IsWatermarkEnabled(enabled), ZEQ_E_FAIL);
    EXPECT_FALSE(enabled);

    MakeEnvironment();
    capture.Clear();
    // The length rules, not the terminator: "orgX" with length 3 is traced as "org".
    EXPECT_EQ(engine->EnableWatermark(true, "orgX", 3, "wm", 2), ZEQ_S_OK);
    EXPECT_TRUE(HasLine("CZeqMediaEngine::EnableWatermark, value = 1, SetOrgId = org, len = 3, SetWatermarkId = wm, "
                        "len = 2, zeqResult = 0",
                        2));
    EXPECT_EQ(engine->IsWatermarkEnabled(enabled), ZEQ_S_OK);
    EXPECT_TRUE(enabled);
    engine->Uninit();
    // Set to the opposite first, so the true below must come from the media engine's copy.
    enabled = false;
    EXPECT_EQ(engine->IsWatermarkEnabled(enabled), ZEQ_E_FAIL);
    EXPECT_TRUE(enabled) << "the engine keeps what the audio engine said";
}

TEST_F(AudioSettings, TheLinesOfTheCachedSettings)
{
    // Everything up to MakeEnvironment runs without an audio engine, so these lines describe
    // caching and not forwarding.
    EXPECT_EQ(engine->SetPlaybackCNGFlag(false), ZEQ_S_OK);
    EXPECT_TRUE(HasLine("CZeqMediaEngine::SetPlaybackCNGFlag enable:0", 2));
    EXPECT_TRUE(HasLine("CZeqMediaEngine::SetPlaybackCNGFlag audio engine not created yet", 2));
    bool flag = true;
    // ZEQ_E_FAIL together with a valid value: the false set above comes back.
    EXPECT_EQ(engine->GetPlaybackCNGFlag(flag), ZEQ_E_FAIL);
    EXPECT_FALSE(flag);
    EXPECT_TRUE(HasLine("CZeqMediaEngine::GetPlaybackCNGFlag enable:0", 2));
    EXPECT_EQ(engine->SetBypassPlaybackNR(true), ZEQ_S_OK);
    EXPECT_TRUE(HasLine("CZeqMediaEngine::SetBypassPlaybackNR audio engine not created yet", 2));
    EXPECT_EQ(engine->SetAdaptiveAudioBandwidthConfig(kConfig), ZEQ_E_FAIL);
    EXPECT_TRUE(HasLine("CZeqMediaEngine::SetAdaptiveAudioBandwidthConfig audio engine not created yet", 2));
    // Shows the first, fourth and fifth fields of kConfig, and is written even though the call
    // failed.
    EXPECT_TRUE(HasLine("CZeqMediaEngine::SetAdaptiveAudioBandwidthConfig enable=0, minBW=11000, maxBW=22000", 2));
    // The second argument chooses the microphone when true and the speaker when false.
    EXPECT_EQ(engine->SetEnableDAGC(true, true, static_cast<zeq::ZeqDAGCType>(2)), ZEQ_S_OK);
    EXPECT_TRUE(HasLine("CZeqMediaEngine::SetEnableDAGC() EnableDAGC = 1, isMic =1, type=2, zeqResult=0", 2));
    EXPECT_EQ(engine->SetEnableMeasureSNR(true), ZEQ_S_OK);
    EXPECT_TRUE(HasLine("CZeqMediaEngine::SetEnableMeasureSNR, value=1, zeqResult=0", 2));
    EXPECT_EQ(engine->SetEnableBNRAGC(true), ZEQ_S_OK);
    EXPECT_TRUE(HasLine("CZeqMediaEngine::SetEnableBNRAGC() EnableBNRAGC = 1", 2));
    // Stored without a range check and read back as -4 below; the limit applies only when a new
    // audio engine is set up.
    engine->SetAudioStaticPerfLevel(-4);
    EXPECT_TRUE(HasLine("CZeqMediaEngine::SetAudioStaticPerfLevel level:-4", 2));
    EXPECT_EQ(engine->GetAudioStaticPerfLevel(), -4);
    EXPECT_EQ(engine->UpdateAudioDPC(static_cast<zeq::NEW_DPC_AUDIO_MODULE>(1), false), ZEQ_E_FAIL);
    EXPECT_TRUE(HasLine("CZeqMediaEngine::UpdateAudioDPC audioModule:1, isUpgrade:0", 2));
    EXPECT_EQ(engine->GetAudioSPCStatus(), ZEQ_E_FAIL) << "the value in place of a status";
    EXPECT_FALSE(capture.Contains("not implemented"));

    // A static level below -1 is not given to a new audio engine.
    MakeEnvironment();
    EXPECT_TRUE(zeqtest::CallsWith(journal.Calls(), {"engine.SetAudioStaticPerfLevel"}).empty());
    EXPECT_FALSE(Called("engine.SetEnableMeasureSNR(1)")) << "measure SNR is not restored";
}

TEST_F(AudioSettings, TheDefaultStaticLevelIsStillRestored)
{
    MakeEnvironment();
    // -1 is the edge of the rule: it is still sent, while the -4 of the test before is held back.
    EXPECT_TRUE(Called("engine.SetAudioStaticPerfLevel(-1)"));
}

TEST_F(AudioSettings, HDAudioIsTheRunningEnginesRate)
{
    MakeEnvironment();
    // Reports success without changing anything: the request was for off, and both the query and
    // the trace still say on.
    EXPECT_EQ(engine->SetEnalbeHDAudio(false), ZEQ_S_OK);
    EXPECT_TRUE(engine->IsHDAudioEnabled()) << "the running engine decides";
    EXPECT_TRUE(HasLine("CZeqMediaEngine::SetEnableHDAudio() EnableHDAudio = 1, zeqResult = 0", 2));
    engine->Uninit();

    // Takes effect when a wrapper is made, so it is installed after Uninit and before the next
    // MakeEnvironment.
    hook.state.configureWrapper = [](zeqtest::RecordingAudioWrapper& wrapper) { wrapper.engineRate = 16000; };
    MakeEnvironment();
    // At a rate of 16000 HD audio is off, and asking for it fails instead of changing the rate.
    EXPECT_EQ(engine->SetEnalbeHDAudio(true), ZEQ_E_FAIL);
    EXPECT_FALSE(engine->IsHDAudioEnabled());
}

TEST_F(AudioSettings, ReserveDelayMakesTheEnvironment)
{
    // No environment exists yet; unlike the setters in the table, this one builds it.
    EXPECT_EQ(engine->EnableReserveDelayForRTX(40), ZEQ_S_OK);
    EXPECT_TRUE(engine->IsAudioEnvironmentInited());
    EXPECT_TRUE(Called("engine.EnableReserveDelayForRTX(40)")) << "the new environment pushes the cached value";
    EXPECT_TRUE(HasLine("CZeqMediaEngine::EnableReserveDelayForRTX m_enableReserveDelayForRTX=40", 2));
    journal.Clear();
    EXPECT_EQ(engine->EnableReserveDelayForRTX(60), ZEQ_S_OK);
    // With the environment in place the value goes out exactly once, and nothing else is sent.
    EXPECT_EQ(Calls(), Strings{"engine.EnableReserveDelayForRTX(60)"});

    engine->Uninit();
    hook.state.noWrapper = true;
    // The call fails, but 80 has been stored by then, as the next environment shows.
    EXPECT_EQ(engine->EnableReserveDelayForRTX(80), ZEQ_E_POINTER);
    EXPECT_TRUE(HasLine("CZeqMediaEngine::EnableReserveDelayForRTX fails", 0));
    hook.state.noWrapper = false;
    journal.Clear();
    MakeEnvironment();
    EXPECT_TRUE(Called("engine.EnableReserveDelayForRTX(80)")) << "kept for the next audio engine";
}

// Operations that make the environment themselves, and what each answers when
// it cannot be made.
TEST_F(AudioSettings, OperationsThatMakeTheEnvironment)
{
    struct Row {
        const char* name;
        std::function<ZEQRESULT(CZeqMediaEngine&)> call;
        // Empty for the one operation that has nothing to forward.
        const char* forwarded;
    };
    const Row rows[] = {
        {"SetAudioSPCStatus", [](CZeqMediaEngine& e) { return e.SetAudioSPCStatus(0); }, "engine.SetAudioSPCStatus(0)"},
        {"EnableBypassWindowsAPOAllowList", [](CZeqMediaEngine& e) { return e.EnableBypassWindowsAPOAllowList(true); },
         "engine.EnableBypassWindowsAPOAllowList(1)"},
        {"IsBypassWindowsAPOAllowListEnabled",
         [](CZeqMediaEngine& e) {
             // Only the result code is of interest here, so the value is dropped.
             bool v = false;
             return e.IsBypassWindowsAPOAllowListEnabled(v);
         },
         "engine.IsBypassWindowsAPOAllowListEnabled()"},
        {"GetBypassWindowsAPO",
         [](CZeqMediaEngine& e) {
             zeq::EnmBypassWindowsAPOMode mode{};
             unsigned value = 0;
             return e.GetBypassWindowsAPO(mode, value);
         },
         "engine.GetBypassWindowsAPO()"},
        {"EnableSCKAudioSharingOnMac", [](CZeqMediaEngine& e) { return e.EnableSCKAudioSharingOnMac(true); },
         "engine.EnableSCKAudioSharingOnMac(1)"},
        {"SetAudioDeviceSettings", [](CZeqMediaEngine& e) { return e.SetAudioDeviceSettings("{\"a\":1}"); },
         "engine.SetAudioDeviceSettings({\"a\":1})"},
        {"SetFixedAudioProcessingArch", [](CZeqMediaEngine& e) { return e.SetFixedAudioProcessingArch(true); }, ""},
    };
    for (const Row& row : rows) {
        Renew();
        // The first attempt must fail without leaving an environment behind.
        hook.state.noWrapper = true;
        EXPECT_EQ(row.call(*engine), ZEQ_E_POINTER) << row.name;
        EXPECT_FALSE(engine->IsAudioEnvironmentInited()) << row.name;
        // The same engine is asked again: a failed attempt must not keep a later one from
        // succeeding.
        hook.state.noWrapper = false;
        EXPECT_EQ(row.call(*engine), ZEQ_S_OK) << row.name;
        EXPECT_TRUE(engine->IsAudioEnvironmentInited()) << row.name;
        if (*row.forwarded) {
            EXPECT_TRUE(Called(row.forwarded)) << row.name;
        }
    }
    // Renew clears the trace at the start of each turn, so after the loop only the last row's
    // lines are left. SetFixedAudioProcessingArch has to stay the last row for this check.
    EXPECT_TRUE(HasLine("CZeqMediaEngine::SetFixedAudioProcessingArch() had expired from zeq 8.5.0!!", 2));
}

TEST_F(AudioSettings, SCKAudioSharingIsNotStoredWhenTheEnvironmentFails)
{
    hook.state.noWrapper = true;
    EXPECT_EQ(engine->EnableSCKAudioSharingOnMac(true), ZEQ_E_POINTER);
    // Starts as true so that the false has to be written by the query, which succeeds even without
    // an environment.
    bool sck = true;
    EXPECT_EQ(engine->IsSCKAudioSharingOnMacEnabled(sck), ZEQ_S_OK);
    // The opposite of the reserve delay, which keeps its value when the environment can't be made.
    EXPECT_FALSE(sck);
    hook.state.noWrapper = false;
    EXPECT_EQ(engine->EnableSCKAudioSharingOnMac(true), ZEQ_S_OK);
    EXPECT_EQ(engine->IsSCKAudioSharingOnMacEnabled(sck), ZEQ_S_OK);
    EXPECT_TRUE(sck);
}

// Gain control entries reach a new audio engine only where it differs.
TEST_F(AudioSettings, GainControlIsRestoredWhereTheAudioEngineDiffers)
{
    // The outer hook receives the new wrapper and gives it an inner hook that prepares its audio
    // engine. Both gains are then on before the media engine compares them with its own entries.
    // Going through Inner keeps these preparations out of the journal.
    hook.state.configureWrapper = [](zeqtest::RecordingAudioWrapper& wrapper) {
        wrapper.configure = [](zeqtest::RecordingAudioEngine& audio) {
            (void)audio.Inner().SetSpeakerDAGCStatus(true, 0);
            (void)audio.Inner().SetAGCEnable(true, 1, 0);
        };
    };
    MakeEnvironment();
    // Speaker: the audio engine has on, the media engine's entry says off, so one call is made.
    // Microphone: both say on, so there is none.
    EXPECT_EQ(zeqtest::CallsWith(journal.Calls(), {"engine.SetSpeakerDAGCStatus", "engine.SetAGCEnable"}),
              Strings{"engine.SetSpeakerDAGCStatus(0,0)"})
        << "the speaker entry {0: false} turns the engine's gain off; the microphone one matches";
    EXPECT_TRUE(HasLine("CZeqMediaEngine::InitAudioEngine SetSpeakerDAGCStatus status = 0, type = 0", 2));
    // Traced although no call was needed, so the trace line alone doesn't prove that the audio
    // engine was told.
    EXPECT_TRUE(HasLine("CZeqMediaEngine::InitAudioEngine SetMicDAGCStatus status = 1, type = 0", 2));
}

TEST_F(AudioSettings, TheAllowListReachesANewAudioEngineTwice)
{
    EXPECT_EQ(engine->EnableBypassWindowsAPOAllowList(true), ZEQ_S_OK);
    // The call has to make the environment first. Start-up hands over the value stored just
    // before, and then the call sends it itself.
    EXPECT_EQ(CountCalls("engine.EnableBypassWindowsAPOAllowList(1)"), 2);
    bool enabled = false;
    EXPECT_EQ(engine->IsBypassWindowsAPOAllowListEnabled(enabled), ZEQ_S_OK);
    EXPECT_TRUE(enabled);
}

TEST_F(AudioSettings, SCKAudioSharingIsStoredOnlyWithAnAudioEngine)
{
    MakeEnvironment();
    // Here the environment exists and only the audio engine is missing. The setter answers
    // ZEQ_S_OK but stores nothing, whereas with no environment at all it answers ZEQ_E_POINTER.
    hook.state.wrapper->engine.reset();
    EXPECT_EQ(engine->EnableSCKAudioSharingOnMac(true), ZEQ_S_OK);
    bool sck = true;
    (void)engine->IsSCKAudioSharingOnMacEnabled(sck);
    EXPECT_FALSE(sck);
    EXPECT_EQ(engine->SetAudioDeviceSettings("x"), ZEQ_S_OK) << "a gone audio engine is no failure";
    EXPECT_TRUE(HasLine("CZeqMediaEngine::SetAudioDeviceSettings, audio engine is null", 2));
    EXPECT_TRUE(HasLine("CZeqMediaEngine::SetAudioDeviceSettings, str=x", 2));
    // Marker values: the query below succeeds without an audio engine and must leave both as they
    // are, so ZEQ_S_OK doesn't mean they were filled in.
    zeq::EnmBypassWindowsAPOMode mode = static_cast<zeq::EnmBypassWindowsAPOMode>(9);
    unsigned value = 5;
    EXPECT_EQ(engine->GetBypassWindowsAPO(mode, value), ZEQ_S_OK);
    EXPECT_EQ(static_cast<int>(mode), 9);
    EXPECT_EQ(value, 5u);
}

TEST_F(AudioSettings, WindowsAudioProcessingBypassRoundTrips)
{
    MakeEnvironment();
    EXPECT_EQ(engine->SetBypassWindowsAPO(static_cast<zeq::EnmBypassWindowsAPOMode>(2), 33), ZEQ_S_OK);
    zeq::EnmBypassWindowsAPOMode mode{};
    unsigned value = 0;
    EXPECT_EQ(engine->GetBypassWindowsAPO(mode, value), ZEQ_S_OK);
    EXPECT_EQ(static_cast<int>(mode), 2);
    EXPECT_EQ(value, 33u);
    EXPECT_EQ(engine->SetBypassWindowsAPO(static_cast<zeq::EnmBypassWindowsAPOMode>(1), 1), ZEQ_S_OK);
    // Modes 1 and 2 arrive unchanged, while mode 3 in the settings table arrives as 0.
    EXPECT_TRUE(Called("engine.SetBypassWindowsAPO(1,1)"));
}

TEST_F(AudioSettings, SPCStatusOneResendsTheStaticLevel)
{
    // Only stored for now, since there is no audio engine yet.
    engine->SetAudioStaticPerfLevel(3);
    // Makes the environment; its start-up calls are then cleared away so that the next status can
    // be looked at alone.
    EXPECT_EQ(engine->SetAudioSPCStatus(0), ZEQ_S_OK);
    journal.Clear();
    EXPECT_EQ(engine->SetAudioSPCStatus(0), ZEQ_S_OK);
    EXPECT_EQ(Calls(), Strings{"engine.SetAudioSPCStatus(0)"});
    journal.Clear();
    EXPECT_EQ(engine->SetAudioSPCStatus(1), ZEQ_S_OK);
    // The status has to come first and the level after it. Status 0 above sends no level.
    EXPECT_EQ(Calls(), (Strings{"engine.SetAudioSPCStatus(1)", "engine.SetAudioStaticPerfLevel(3)"}));
    EXPECT_EQ(engine->GetAudioSPCStatus(), 1);
    // While the audio engine is there its level counts, here a forced 6 and not the stored 3.
    AudioEngine().results["GetAudioStaticPerfLevel"] = 6;
    EXPECT_EQ(engine->GetAudioStaticPerfLevel(), 6) << "the audio engine's level";
}

TEST_F(AudioSettings, CacheOnlySettingsAndTheOnesOfOtherPlatforms)
{
    EXPECT_EQ(engine->EnableGatherAudioDriverInfo(true), ZEQ_S_OK);
    // The flag is read from the audio library itself and not from an audio engine, which is why it
    // can be set without an environment.
    EXPECT_TRUE(tavaudioengine::testing::GatherAudioDriverInfoEnabled());
    EXPECT_TRUE(HasLine("CZeqMediaEngine::EnableGatherAudioDriverInfo() Enable = 1", 2));
    // Must still be 42 at the end: the getters that answer ZEQ_E_NOTIMPL don't write their output.
    int method = 42;
    EXPECT_EQ(engine->SetAudioCaptureMethod(1), ZEQ_E_NOTIMPL);
    EXPECT_EQ(engine->GetAudioCaptureMethod(method), ZEQ_E_NOTIMPL);
    EXPECT_EQ(engine->SetAudioPlaybackMethod(1), ZEQ_E_NOTIMPL);
    EXPECT_EQ(engine->GetAudioPlaybackMethod(method), ZEQ_E_NOTIMPL);
    EXPECT_EQ(method, 42);
    EXPECT_FALSE(engine->IsAudioEnvironmentInited());
    // Also covers the driver-info setting above, which changes the flag without a recorded call.
    EXPECT_TRUE(Calls().empty());
}

TEST_F(AudioSettings, ProximityGroupLines)
{
    MakeEnvironment();
    EXPECT_EQ(engine->SetMultiMicProximityGroup(4, false), ZEQ_S_OK);
    EXPECT_TRUE(HasLine("CZeqMediaEngine::SetMultiMicProximityGroup() group= 4 leader = 0", 2));
    EXPECT_EQ(engine->ProcessMultiMicLurnToken(99, 3), ZEQ_S_OK);
    // The trace names the two numbers in the reverse order of the arguments: 99, passed first, is
    // the time and 3 the sequence number.
    EXPECT_TRUE(HasLine("CZeqMediaEngine::ProcessMultiMicLurnToken() seq_number = 3 abs_decode_time_ms = 99", 2));
}

} // namespace
