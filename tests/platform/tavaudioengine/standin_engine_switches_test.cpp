// Every switch of the audio engine stand-in, one row each, through the
// engine's and the channel manager's public calls: what it does to what is
// sent or played, or its refusal (-1 and a warning) of every setting but the
// one the engine runs with. The rows are the engine's own switch list and
// the switch table of docs/platform.md, so that a switch added without an
// effect or a refusal fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AudioSignalChecks.h"
#include "StandInPlaybackSupport.h"
#include "StandInSendSupport.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "tavaudioengine/AudioMixerImpl.h"
#include "tavaudioengine/TavAEPayloadType.h"
#include "tavaudioengine/device_io.h"
#include "tavaudioengine/testing.h"

namespace {

namespace tt = tavaudioengine::testing;

constexpr uint32_t kRate = 8000;

// The rows reach the engine through the fixture.
class StandInEngineSwitches : public zeqtest::StandInSendTest {
public:
    using StandInSendTest::engine;
    using StandInSendTest::MakeChannel;
    using StandInSendTest::transport;
    using StandInSendTest::wrapper;

protected:
    void SetUp() override
    {
        tt::SetAudioPacing(tt::AudioPacing::Manual);
        MakeEngine(static_cast<int32_t>(kRate));
        m_mask = corekit::get_external_trace_mask();
        corekit::set_external_trace_mask(4);
    }
    void TearDown() override
    {
        corekit::set_external_trace_mask(m_mask);
        StandInSendTest::TearDown();
    }

public:
    std::shared_ptr<AudioChannelManagerInterface> Manager()
    {
        return AudioChannelManagerInterface::GetChannelManagerInterfaceV11(engine);
    }
    // Captures a 500 Hz tone for `ms` on a new channel of `payloadType` and
    // answers what the transport got; `configure` runs on the channel first.
    std::vector<zeqtest::SentPacket> Send(int32_t payloadType, uint32_t ms,
                                          const std::function<void(int32_t)>& configure = {})
    {
        tavaudioengine::ResetCaptureSignal();
        EXPECT_EQ(tavaudioengine::SetCaptureTone(500.0, 0.25), 0);
        transport.packets.clear();
        const int32_t channel = MakeChannel(payloadType);
        if (configure)
            configure(channel);
        EXPECT_EQ(wrapper->StartCapture(channel), 0);
        tt::AdvanceAudio(ms);
        EXPECT_EQ(wrapper->StopCapture(channel), 0);
        EXPECT_EQ(engine->DeleteRecordChannel(channel), 0);
        return transport.Packets();
    }
    // The RMS of what a G.711 channel sent of the tone, past the first
    // 100 ms.
    double SentRms(const std::function<void(int32_t)>& configure = {})
    {
        (void)Send(TAVAE_G711_ULAW, 600, configure);
        const std::vector<int16_t> pcm = transport.DecodedULaw();
        const size_t from = kRate / 10;
        return pcm.size() > from ? zeqtest::Rms(pcm, from, pcm.size() - from) : 0.0;
    }

    int m_mask = 0;
};

// A refused setting answers -1 with the engine's warning; the setting the
// engine runs with answers 0 and writes none.
struct Refusal {
    std::function<int32_t(StandInEngineSwitches&)> refused;
    std::function<int32_t(StandInEngineSwitches&)> asItRuns;
    const char* warning;
};

struct SwitchRow {
    const char* name;
    std::function<void(StandInEngineSwitches&)> effect; // empty for a refusal
    Refusal refusal;
};

void CheckRefusal(StandInEngineSwitches& t, const Refusal& r)
{
    corekit::testing::TraceCapture trace;
    EXPECT_EQ(r.refused(t), -1);
    EXPECT_TRUE(trace.Has(r.warning)) << r.warning;
    trace.Clear();
    EXPECT_EQ(r.asItRuns(t), 0);
    EXPECT_FALSE(trace.Contains("unsupported"));
}

// The Opus frame's configuration (RFC 6716, 3.1): 0-11 SILK, 12-15 hybrid,
// 16-31 CELT; the audio bandwidth follows from it.
int OpusConfig(const zeqtest::SentPacket& p) { return p.payload.empty() ? -1 : p.payload[0] >> 3; }
bool Celt(int config) { return config >= 16; }
bool WidebandAtMost(int config) { return config <= 11 || (config >= 16 && config <= 23); }

// The configurations of the last half of what was sent.
std::vector<int> LateConfigs(const std::vector<zeqtest::SentPacket>& packets)
{
    std::vector<int> configs;
    for (size_t i = packets.size() / 2; i < packets.size(); ++i)
        configs.push_back(OpusConfig(packets[i]));
    return configs;
}

// The switches that act, each with what it does. The capture processing's
// effects (echo, noise, gain, music) are measured in depth by the capture
// processing and echo cancelling suites; here each shows it reaches the
// audio that is sent.
void ProcessingChangesWhatIsSent(StandInEngineSwitches& t, const std::function<int32_t(bool)>& set)
{
    (void)t.SentRms();
    const std::vector<int16_t> plain = t.transport.DecodedULaw();
    ASSERT_EQ(set(true), 0);
    (void)t.SentRms();
    const std::vector<int16_t> processed = t.transport.DecodedULaw();
    ASSERT_EQ(set(false), 0);
    ASSERT_EQ(plain.size(), processed.size());
    ASSERT_FALSE(plain.empty());
    int largest = 0;
    for (size_t i = 0; i < plain.size(); ++i)
        largest = std::max(largest, std::abs(int{plain[i]} - int{processed[i]}));
    EXPECT_GT(largest, 100) << "the processing left the tone as it was";
}

const std::vector<SwitchRow>& Rows()
{
    using T = StandInEngineSwitches;
    static const std::vector<SwitchRow> rows = {
        {"SetECStatus",
         [](T& t) {
             // No far end: the canceller and its residual suppression run
             // all the same.
             ProcessingChangesWhatIsSent(t, [&](bool on) { return t.engine->SetECStatus(on, 0); });
         },
         {}},
        {"SetNSStatus",
         [](T& t) { ProcessingChangesWhatIsSent(t, [&](bool on) { return t.engine->SetNSStatus(on, 1); }); },
         {}},
        {"SetAGCStatus",
         [](T& t) { ProcessingChangesWhatIsSent(t, [&](bool on) { return t.engine->SetAGCStatus(on, 2, 0); }); },
         {}},
        {"SetBNRStatus",
         [](T& t) { ProcessingChangesWhatIsSent(t, [&](bool on) { return t.engine->SetBNRStatus(on); }); },
         {}},
        {"SetLessEchoMode",
         [](T& t) {
             // The residual echo suppressed deeper; there is no echo here.
             ASSERT_EQ(t.engine->SetECStatus(true, 0), 0);
             bool on = false;
             ASSERT_EQ(t.engine->SetLessEchoMode(true), 0);
             ASSERT_EQ(t.engine->GetLessEchoMode(&on), 0);
             EXPECT_TRUE(on);
             ASSERT_EQ(t.engine->SetLessEchoMode(false), 0);
             ASSERT_EQ(t.engine->SetECStatus(false, 0), 0);
         },
         {}},
        {"SetDelayEstEx",
         [](T& t) {
             bool on = false;
             ASSERT_EQ(t.engine->SetDelayEstEx(true), 0);
             ASSERT_EQ(t.engine->GetDelayEstEx(&on), 0);
             EXPECT_TRUE(on) << "the longer tail: StandInEchoCancelling.ALongerTailReachesALateEcho";
             ASSERT_EQ(t.engine->SetDelayEstEx(false), 0);
         },
         {}},
        {"SetJointNLP",
         [](T& t) {
             // The residual echo suppressed as deeply in double talk (the
             // preprocessor's active suppression); there is no echo here.
             ASSERT_EQ(t.engine->SetJointNLP(true), 0);
             EXPECT_EQ(tt::KeptEngineValue(t.engine.get(), "JointNLP"), 1);
             ASSERT_EQ(t.engine->SetJointNLP(false), 0);
         },
         {}},
        {"SetMusicMode",
         [](T& t) {
             // Music passes the noise suppression untouched.
             ASSERT_EQ(t.engine->SetNSStatus(true, 1), 0);
             const double suppressed = t.SentRms();
             ASSERT_EQ(t.engine->SetMusicMode(true), 0);
             const double music = t.SentRms();
             ASSERT_EQ(t.engine->SetMusicMode(false), 0);
             ASSERT_EQ(t.engine->SetNSStatus(false, 1), 0);
             const double plain = t.SentRms();
             EXPECT_NEAR(20.0 * std::log10(music / plain), 0.0, 0.5);
             EXPECT_GT(std::fabs(20.0 * std::log10(suppressed / plain)), 0.5);
         },
         {}},
        {"SetAcousticProcessingForExternalCapture", nullptr, {}}, // StandInExternalCaptureProcessing
        {"SetMuteDetection",
         {},
         {[](T& t) { return t.engine->SetMuteDetection(true); }, [](T& t) { return t.engine->SetMuteDetection(false); },
          "CTavAudioEngine::SetMuteDetection, unsupported mute detection on"}},
        {"SetBNRProfileMode",
         {},
         {[](T& t) { return t.engine->SetBNRProfileMode(3); }, [](T& t) { return t.engine->SetBNRProfileMode(0); },
          "CTavAudioEngine::SetBNRProfileMode, unsupported noise reduction profile 3"}},
        {"SetBNRTalkerMode",
         {},
         {[](T& t) { return t.engine->SetBNRTalkerMode(1); }, [](T& t) { return t.engine->SetBNRTalkerMode(0); },
          "CTavAudioEngine::SetBNRTalkerMode, unsupported noise reduction talker mode 1"}},
        {"SetCaptureRawData",
         {},
         {[](T& t) { return t.engine->SetCaptureRawData(true); },
          [](T& t) { return t.engine->SetCaptureRawData(false); },
          "CTavAudioEngine::SetCaptureRawData, unsupported raw capture data on"}},
        {"SetMultiChannelPreprocess",
         {},
         {[](T& t) { return t.engine->SetMultiChannelPreprocess(true); },
          [](T& t) { return t.engine->SetMultiChannelPreprocess(false); },
          "CTavAudioEngine::SetMultiChannelPreprocess, unsupported multi-channel preprocessing on"}},
        {"SetDesktopST2_0",
         {},
         {[](T& t) { return t.engine->SetDesktopST2_0(true); }, [](T& t) { return t.engine->SetDesktopST2_0(false); },
          "CTavAudioEngine::SetDesktopST2_0, unsupported desktop speech processing 2.0 on"}},
        {"SetDRAVdevEnable",
         {},
         {[](T& t) { return t.engine->SetDRAVdevEnable(true); }, [](T& t) { return t.engine->SetDRAVdevEnable(false); },
          "CTavAudioEngine::SetDRAVdevEnable, unsupported virtual device on"}},
        {"SetExternalDigitalMute",
         [](T& t) {
             ASSERT_EQ(t.engine->SetExternalDigitalMute(true), 0);
             EXPECT_LT(t.SentRms(), 50.0) << "muted: silence is sent";
             ASSERT_EQ(t.engine->SetExternalDigitalMute(false), 0);
             EXPECT_GT(t.SentRms(), 3000.0);
         },
         {}},
        {"SetDeviceVolume",
         [](T& t) {
             const double full = t.SentRms();
             ASSERT_EQ(t.engine->SetDeviceVolume(65535 / 4, 4), 0);
             const double quarter = t.SentRms();
             ASSERT_EQ(t.engine->SetDeviceVolume(65535, 4), 0);
             EXPECT_NEAR(20.0 * std::log10(quarter / full), -12.0, 1.0);
         },
         {}},
        {"SetOnHoldStatus", nullptr, {}}, // StandInOnHold
        {"SetOpusVBR",
         [](T& t) {
             // Constant bit rate: every frame of the tone the same size.
             std::set<size_t> sizes;
             for (const auto& p :
                  t.Send(TAVAE_OPUS, 400, [&](int32_t c) { ASSERT_EQ(t.engine->SetOpusVBR(c, false), 0); }))
                 sizes.insert(p.payload.size());
             EXPECT_EQ(sizes.size(), 1u);
         },
         {}},
        {"SetFECStatus",
         [](T& t) {
             (void)t.Send(TAVAE_OPUS, 40, [&](int32_t c) {
                 ASSERT_EQ(t.engine->SetFECStatus(c, true), 0);
                 tt::RecordChannelState state;
                 ASSERT_TRUE(tt::FindRecordChannel(t.engine.get(), c, state));
                 EXPECT_EQ(state.iEncoderFEC, 1) << "the encoder's own switch";
             });
         },
         {}},
        {"SetEncodedBandwidth",
         [](T& t) {
             const auto packets =
                 t.Send(TAVAE_OPUS, 400, [&](int32_t c) { ASSERT_EQ(t.engine->SetEncodedBandwidth(c, 16000), 0); });
             for (int config : LateConfigs(packets))
                 EXPECT_TRUE(WidebandAtMost(config)) << config;
         },
         {}},
        {"SetVADStatus",
         [](T& t) {
             // Silence with VAD on: nothing is sent.
             tavaudioengine::SetCaptureSilence();
             const int32_t channel = t.MakeChannel(TAVAE_G711_ULAW);
             ASSERT_EQ(t.engine->SetVADStatus(channel, true, 0), 0);
             t.transport.packets.clear();
             ASSERT_EQ(t.wrapper->StartCapture(channel), 0);
             tt::AdvanceAudio(200);
             ASSERT_EQ(t.wrapper->StopCapture(channel), 0);
             EXPECT_EQ(t.transport.Count(), 0u);
             corekit::testing::TraceCapture trace;
             EXPECT_EQ(t.engine->SetVADStatus(channel, true, 2), -1) << "one detector mode";
             EXPECT_TRUE(trace.Has("CTavAudioEngine::SetVADStatus, unsupported voice detection mode 2"));
             ASSERT_EQ(t.engine->DeleteRecordChannel(channel), 0);
         },
         {}},
        {"SetChannelMusicMode", nullptr, {}},   // StandInOpusModes
        {"SetFullbandSpeechMode", nullptr, {}}, // StandInOpusModes
        {"SetDREDEncPerf",
         {},
         {[](T& t) { return t.engine->SetDREDEncPerf(t.MakeChannel(TAVAE_OPUS), true); },
          [](T& t) { return t.engine->SetDREDEncPerf(t.MakeChannel(TAVAE_OPUS), false); },
          "CTavAudioEngine::SetDREDEncPerf, unsupported deep redundancy encoder performance mode on"}},
        {"SetPlaybackCodecInst",
         [](T& t) {
             corekit::testing::TraceCapture trace;
             TavAECodecInst codec = zeqtest::EngineCodec(*t.engine, TAVAE_OPUS);
             EXPECT_EQ(t.engine->SetPlaybackCodecInst(0, &codec), 0) << "a codec it decodes";
             codec.pltype = 77;
             EXPECT_EQ(t.engine->SetPlaybackCodecInst(0, &codec), -1);
             EXPECT_TRUE(trace.Has("CTavAudioEngine::SetPlaybackCodecInst, unsupported codec"));
         },
         {}},
        {"SetPlaybackStreamMode",
         {},
         {[](T& t) { return t.engine->SetPlaybackStreamMode(2); },
          [](T& t) { return t.engine->SetPlaybackStreamMode(0); },
          "CTavAudioEngine::SetPlaybackStreamMode, unsupported playback stream mode 2"}},
        {"SetHRTFStatus",
         {},
         {[](T& t) { return t.engine->SetHRTFStatus(true); }, [](T& t) { return t.engine->SetHRTFStatus(false); },
          "CTavAudioEngine::SetHRTFStatus, unsupported spatial playback"}},
        {"SetPlaybackAngle",
         {},
         {[](T& t) { return t.engine->SetPlaybackAngle(45, 0); }, [](T& t) { return t.engine->SetPlaybackAngle(0, 0); },
          "CTavAudioEngine::SetPlaybackAngle, unsupported playback angle"}},
        {"SetQuenAECOpt",
         {},
         {[](T& t) { return t.Manager()->SetQuenAECOpt(true); }, [](T& t) { return t.Manager()->SetQuenAECOpt(false); },
          "AudioChannelManagerInterface::SetQuenAECOpt, unsupported echo canceller variant on"}},
        {"SetDesktopQuenAECOpt",
         {},
         {[](T& t) { return t.Manager()->SetDesktopQuenAECOpt(true); },
          [](T& t) { return t.Manager()->SetDesktopQuenAECOpt(false); },
          "AudioChannelManagerInterface::SetDesktopQuenAECOpt, unsupported desktop echo canceller variant on"}},
        {"SetStereoAEC",
         {},
         {[](T& t) { return t.Manager()->SetStereoAEC(true); }, [](T& t) { return t.Manager()->SetStereoAEC(false); },
          "AudioChannelManagerInterface::SetStereoAEC, unsupported stereo echo cancelling on"}},
        {"UpdateBNRVersion",
         {},
         {[](T& t) { return t.Manager()->UpdateBNRVersion(true, 1); },
          [](T& t) { return t.Manager()->UpdateBNRVersion(false, 0); },
          "AudioChannelManagerInterface::UpdateBNRVersion, unsupported noise reduction upgrade on"}},
        {"UpdateMobileSTVersion",
         {},
         {[](T& t) { return t.Manager()->UpdateMobileSTVersion(true); },
          [](T& t) { return t.Manager()->UpdateMobileSTVersion(false); },
          "AudioChannelManagerInterface::UpdateMobileSTVersion, unsupported mobile speech processing upgrade on"}},
        {"SetPlaybackNREnable",
         {},
         {[](T& t) { return t.Manager()->SetPlaybackNREnable(true); },
          [](T& t) { return t.Manager()->SetPlaybackNREnable(false); },
          "AudioChannelManagerInterface::SetPlaybackNREnable, unsupported playback noise reduction"}},
        {"EnableSELMO",
         {},
         {[](T& t) { return t.Manager()->EnableSELMO(true); }, [](T& t) { return t.Manager()->EnableSELMO(false); },
          "AudioChannelManagerInterface::EnableSELMO, unsupported playback enhancement"}},
        {"EnableDumpFile",
         {},
         {[](T& t) { return t.engine->EnableDumpFile(0x1B3D, true); },
          [](T& t) { return t.engine->EnableDumpFile(0x1B3D, false); },
          "CTavAudioEngine::EnableDumpFile, unsupported dump files: nothing is written of dump types 0x1B3D"}},
    };
    return rows;
}

// The switch names of the table "Switches of the audio engine and tracks"
// in docs/platform.md: the first cell of each row of its engine table.
std::vector<std::string> DocumentedSwitches()
{
    std::ifstream in(std::string(ZEQ_SOURCE_DIR) + "/docs/platform.md");
    std::vector<std::string> names;
    std::string line;
    bool inSection = false;
    bool inEngineTable = false;
    while (std::getline(in, line)) {
        if (line.rfind("## ", 0) == 0) {
            inSection = line == "## Switches of the audio engine and tracks";
            continue;
        }
        if (!inSection)
            continue;
        if (line.rfind("| Engine switch", 0) == 0) {
            inEngineTable = true;
            continue;
        }
        if (inEngineTable && line.rfind("| `", 0) == 0) {
            const size_t end = line.find('`', 3);
            names.push_back(line.substr(3, end - 3));
        } else if (inEngineTable && line.rfind("|", 0) != 0) {
            inEngineTable = false;
        }
    }
    return names;
}

TEST_F(StandInEngineSwitches, EverySwitchActsOrIsRefused)
{
    for (const SwitchRow& row : Rows()) {
        SCOPED_TRACE(row.name);
        if (row.effect)
            row.effect(*this);
        else if (row.refusal.refused)
            CheckRefusal(*this, row.refusal);
    }
}

TEST_F(StandInEngineSwitches, TheRowsAreTheEnginesSwitchesAndTheDocumentedTable)
{
    std::vector<std::string> listed;
    for (const tt::EngineSwitch& s : tt::EngineSwitches())
        listed.push_back(s.name);
    std::vector<std::string> rows;
    for (const SwitchRow& row : Rows()) {
        rows.push_back(row.name);
        // A switch that acts has an effect row or a suite of its own; one
        // that does not is refused.
        const auto it = std::find_if(tt::EngineSwitches().begin(), tt::EngineSwitches().end(),
                                     [&](const tt::EngineSwitch& s) { return row.name == std::string(s.name); });
        if (it != tt::EngineSwitches().end()) {
            EXPECT_EQ(it->acts, !row.refusal.refused) << row.name;
        }
    }
    EXPECT_EQ(rows, listed);
    EXPECT_EQ(DocumentedSwitches(), listed);
}

// ---- the switches with suites of their own ----

class StandInOnHold : public StandInEngineSwitches {};

// On hold nothing is sent and nothing is played; off again, both resume.
TEST_F(StandInOnHold, NothingIsSentOrPlayed)
{
    ASSERT_EQ(engine->SetOnHoldStatus(true), 0);
    EXPECT_TRUE(Send(TAVAE_G711_ULAW, 200).empty()) << "nothing sent on hold";
    ASSERT_EQ(engine->SetOnHoldStatus(false), 0);
    EXPECT_FALSE(Send(TAVAE_G711_ULAW, 200).empty());
}

class StandInOpusModes : public StandInEngineSwitches {
protected:
    void SetUp() override
    {
        StandInEngineSwitches::SetUp();
        MakeEngine(48000);
    }
};

// Music mode tells the encoder it codes music: Opus codes the tone in its
// music layer (CELT) instead of as speech.
TEST_F(StandInOpusModes, ChannelMusicModeCodesMusic)
{
    // At 20 kbit/s, where Opus left to itself codes the tone in its speech
    // layer (SILK), and told it is music in its music layer.
    const auto at20k = [&](int32_t c) {
        TavAECodecInst codec = zeqtest::EngineCodec(*engine, TAVAE_OPUS);
        codec.rate = 20000;
        ASSERT_EQ(engine->SetSendCodec(c, codec, false), 0);
    };
    const auto speech = LateConfigs(Send(TAVAE_OPUS, 600, at20k));
    const auto music = LateConfigs(Send(TAVAE_OPUS, 600, [&](int32_t c) {
        at20k(c);
        ASSERT_EQ(engine->SetChannelMusicMode(c, true), 0);
    }));
    ASSERT_FALSE(speech.empty());
    ASSERT_FALSE(music.empty());
    EXPECT_TRUE(std::none_of(speech.begin(), speech.end(), Celt)) << ::testing::PrintToString(speech);
    EXPECT_TRUE(std::all_of(music.begin(), music.end(), Celt))
        << ::testing::PrintToString(music) << ::testing::PrintToString(speech);
}

// Full-band speech widens a channel held to wide band, until music mode
// takes over.
TEST_F(StandInOpusModes, FullbandSpeechWidensTheEncodedBandwidth)
{
    const auto narrowed = [&](int32_t c) { ASSERT_EQ(engine->SetEncodedBandwidth(c, 16000), 0); };
    const auto wide = LateConfigs(Send(TAVAE_OPUS, 600, narrowed));
    const auto full = LateConfigs(Send(TAVAE_OPUS, 600, [&](int32_t c) {
        narrowed(c);
        ASSERT_EQ(engine->SetFullbandSpeechMode(c, true), 0);
    }));
    ASSERT_FALSE(wide.empty());
    ASSERT_FALSE(full.empty());
    EXPECT_TRUE(std::all_of(wide.begin(), wide.end(), WidebandAtMost));
    EXPECT_TRUE(std::none_of(full.begin(), full.end(), WidebandAtMost));
}

} // namespace
