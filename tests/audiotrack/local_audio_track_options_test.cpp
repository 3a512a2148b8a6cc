// The microphone track's option setter over the audio engine stand-in: the
// rows of each result style with the call they record, the argument lines,
// the options with handlers of their own and the fallback to the media
// layer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "LocalAudioTrackSupport.h"
#include "tavaudioengine/testing.h"
#include "zeq/AdaptiveAudioBWConfig.h"

namespace {

namespace tt = tavaudioengine::testing;
using zeq::ZeqTrackOption;

constexpr int32_t kRefusal = 0x1234;

class LocalAudioTrackOptions : public zeqtest::LocalAudioTrackTest {
public:
    ZEQRESULT SetByte(ZeqTrackOption option, uint8_t value) { return track->SetOption(option, &value, 1); }
    ZEQRESULT SetInt(ZeqTrackOption option, int32_t value) { return track->SetOption(option, &value, 4); }
    // "%c" in a journal entry stands for the record channel.
    std::string WithChannel(std::string entry) const
    {
        const auto at = entry.find("%c");
        if (at != std::string::npos)
            entry.replace(at, 2, std::to_string(track->GetChannelId()));
        return entry;
    }
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& call : journal.Calls()) {
            if (call.rfind(prefix, 0) == 0)
                out.push_back(call);
        }
        return out;
    }
    std::vector<std::string> DumpCalls() const { return CallsStartingWith("ITavAudioEngine::EnableDumpFile"); }
};

// One row of the setter: the value it takes, the call it records and what
// it answers when the engine refuses that call with kRefusal.
struct SetterCase {
    const char* label;
    ZeqTrackOption option;
    uint32_t size;
    int32_t value;
    const char* refusedCall; // the name FailNextEngineCall takes
    const char* entry;       // the journal entry, %c the record channel
    ZEQRESULT refused;
};

const SetterCase kOkOrFailRows[] = {
    {"MuteDetection", zeq::ZeqTrackOption_EnableMuteDetection, 1, 0, "SetMuteDetection",
     "ITavAudioEngine::SetMuteDetection(0)", ZEQ_E_FAIL},
    {"AAGC", zeq::ZeqTrackOption_EnableAAGC, 1, 1, "SetAGCStatus", "ITavAudioEngine::SetAGCStatus(1,2,0)", ZEQ_E_FAIL},
    {"EC", zeq::ZeqTrackOption_EnableEC, 1, 0, "SetECStatus", "ITavAudioEngine::SetECStatus(0,0)", ZEQ_E_FAIL},
    {"NS", zeq::ZeqTrackOption_EnableNS, 1, 1, "SetNSStatus", "ITavAudioEngine::SetNSStatus(1,1)", ZEQ_E_FAIL},
    {"BNR", zeq::ZeqTrackOption_EnableBNR, 1, 1, "SetBNRStatus", "ITavAudioEngine::SetBNRStatus(1)", ZEQ_E_FAIL},
    {"BNRProfile", zeq::ZeqTrackOption_EnableBNRProfileMode, 4, 0, "SetBNRProfileMode",
     "ITavAudioEngine::SetBNRProfileMode(0)", ZEQ_E_FAIL},
    {"OnHold", zeq::ZeqTrackOption_OnHoldStatus, 1, 1, "SetOnHoldStatus", "ITavAudioEngine::SetOnHoldStatus(1)",
     ZEQ_E_FAIL},
    {"DRAVdev", zeq::ZeqTrackOption_DRAVdev, 1, 0, "SetDRAVdevEnable", "ITavAudioEngine::SetDRAVdevEnable(0)",
     ZEQ_E_FAIL},
    {"ExternalCapture", zeq::ZeqTrackOption_EnableAcousticProcessingForExternalCapture, 1, 1,
     "SetAcousticProcessingForExternalCapture", "ITavAudioEngine::SetAcousticProcessingForExternalCapture(1)",
     ZEQ_E_FAIL},
    {"PlaybackStream", zeq::ZeqTrackOption_SetPlaybackStreamMode, 4, 0, "SetPlaybackStreamMode",
     "ITavAudioEngine::SetPlaybackStreamMode(0)", ZEQ_E_FAIL},
    {"LessEcho", zeq::ZeqTrackOption_LessEchoMode, 1, 1, "SetLessEchoMode", "ITavAudioEngine::SetLessEchoMode(1)",
     ZEQ_E_FAIL},
    {"DelayEst", zeq::ZeqTrackOption_DelayEsstEx, 1, 1, "SetDelayEstEx", "ITavAudioEngine::SetDelayEstEx(1)",
     ZEQ_E_FAIL},
    {"CaptureRaw", zeq::ZeqTrackOption_CaptureRawData, 1, 0, "SetCaptureRawData",
     "ITavAudioEngine::SetCaptureRawData(0)", ZEQ_E_FAIL},
    {"MultiChannel", zeq::ZeqTrackOption_MultiChannelPreprocess, 1, 0, "SetMultiChannelPreprocess",
     "ITavAudioEngine::SetMultiChannelPreprocess(0)", ZEQ_E_FAIL},
    {"JointNLP", zeq::ZeqTrackOption_JointNLP, 1, 1, "SetJointNLP", "ITavAudioEngine::SetJointNLP(1)", ZEQ_E_FAIL},
    {"BNRTalker", zeq::ZeqTrackOption_EnableBNRTalkerMode, 4, 0, "SetBNRTalkerMode",
     "ITavAudioEngine::SetBNRTalkerMode(0)", ZEQ_E_FAIL},
};

const SetterCase kRawRows[] = {
    {"DigitalMute", zeq::ZeqTrackOption_EXTERNAL_DIGITAL_MUTE, 1, 1, "SetExternalDigitalMute",
     "ITavAudioEngine::SetExternalDigitalMute(1)", kRefusal},
    {"DigitalVolume", zeq::ZeqTrackOption_EXTERNAL_DIGITAL_VOLUME, 4, 30000, "SetDeviceVolume",
     "ITavAudioEngine::SetDeviceVolume(30000,4)", kRefusal},
};

const SetterCase kChannelRows[] = {
    {"DesktopST", zeq::ZeqTrackOption_EnableDesktopST2_0, 1, 0, "SetDesktopST2_0",
     "ITavAudioEngine::SetDesktopST2_0(0)", ZEQ_E_FAIL},
    {"DropSeconds", zeq::ZeqTrackOption_EnableDropSeconds, 1, 0, "SetDropSeconds",
     "ITavAudioEngine::SetDropSeconds(%c,1000,0)", ZEQ_E_FAIL},
    {"OpusVBR", zeq::ZeqTrackOption_EnableOpusVBR, 1, 0, "SetOpusVBR", "ITavAudioEngine::SetOpusVBR(%c,0)", ZEQ_E_FAIL},
    {"FEC", zeq::ZeqTrackOption_EnableFEC, 1, 1, "SetFECStatus", "ITavAudioEngine::SetFECStatus(%c,1)", ZEQ_E_FAIL},
    {"FullbandSpeech", zeq::ZeqTrackOption_FullbandSpeechMode, 1, 1, "SetFullbandSpeechMode",
     "ITavAudioEngine::SetFullbandSpeechMode(%c,1)", ZEQ_E_FAIL},
};

const SetterCase kManagerRows[] = {
    {"QuenAECOpt", zeq::ZeqTrackOption_QuenAECOpt, 1, 0, "SetQuenAECOpt",
     "AudioChannelManagerInterface::SetQuenAECOpt(0)", ZEQ_E_FAIL},
    {"DesktopQuenAECOpt", zeq::ZeqTrackOption_DesktopQuenAECOpt, 1, 0, "SetDesktopQuenAECOpt",
     "AudioChannelManagerInterface::SetDesktopQuenAECOpt(0)", ZEQ_E_FAIL},
    {"StereoAEC", zeq::ZeqTrackOption_StereoAEC, 1, 0, "SetStereoAEC", "AudioChannelManagerInterface::SetStereoAEC(0)",
     ZEQ_E_FAIL},
    {"BNRVersion", zeq::ZeqTrackOption_UpdateBNRVersion, 1, 0, "UpdateBNRVersion",
     "AudioChannelManagerInterface::UpdateBNRVersion(0,1)", kRefusal},
    {"MobileST", zeq::ZeqTrackOption_UpdateMoiblieSTVersion, 1, 0, "UpdateMobileSTVersion",
     "AudioChannelManagerInterface::UpdateMobileSTVersion(0)", kRefusal},
};

void RunSetterTable(LocalAudioTrackOptions& test, const SetterCase* rows, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const SetterCase& c = rows[i];
        SCOPED_TRACE(c.label);
        test.journal.Clear();
        const std::string entry = test.WithChannel(c.entry);
        int32_t value = c.value;
        uint8_t byte = static_cast<uint8_t>(c.value);
        void* pValue = c.size == 1 ? static_cast<void*>(&byte) : static_cast<void*>(&value);
        EXPECT_EQ(test.track->SetOption(c.option, pValue, c.size), ZEQ_S_OK);
        EXPECT_EQ(test.CountCalls(entry), 1);
        tt::FailNextEngineCall(c.refusedCall, kRefusal);
        EXPECT_EQ(test.track->SetOption(c.option, pValue, c.size), c.refused);
        EXPECT_EQ(test.CountCalls(entry), 2);
        // A wrong size or no value calls nothing.
        EXPECT_EQ(test.track->SetOption(c.option, pValue, c.size + 1), ZEQ_E_INVALIDARG);
        EXPECT_EQ(test.track->SetOption(c.option, nullptr, c.size), ZEQ_E_INVALIDARG);
        EXPECT_EQ(test.CountCalls(entry), 2);
    }
}

TEST_F(LocalAudioTrackOptions, OkOrFailRows) { RunSetterTable(*this, kOkOrFailRows, std::size(kOkOrFailRows)); }

TEST_F(LocalAudioTrackOptions, RawRows) { RunSetterTable(*this, kRawRows, std::size(kRawRows)); }

TEST_F(LocalAudioTrackOptions, ChannelBoundRows)
{
    RunSetterTable(*this, kChannelRows, std::size(kChannelRows));
    tt::RecordChannelState state;
    ASSERT_TRUE(tt::FindRecordChannel(engine.get(), track->GetChannelId(), state));
    EXPECT_FALSE(state.bDropEnabled);
    EXPECT_FALSE(state.bVBR);
    EXPECT_TRUE(state.bFEC);

    // Without a record channel nothing is called and nothing is logged.
    DropTrack();
    track = MakeTrack(false);
    for (const SetterCase& c : kChannelRows) {
        SCOPED_TRACE(c.label);
        journal.Clear();
        capture.Clear();
        uint8_t byte = 1;
        EXPECT_EQ(track->SetOption(c.option, &byte, 1), ZEQ_E_FAIL);
        EXPECT_TRUE(CallsStartingWith("ITavAudioEngine::").empty());
        EXPECT_TRUE(capture.Lines().empty());
    }
    uint8_t on = 1;
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_FullbandMusicMode, &on, 1), ZEQ_E_FAIL);
}

TEST_F(LocalAudioTrackOptions, ManagerBoundRows)
{
    RunSetterTable(*this, kManagerRows, std::size(kManagerRows));

    // A track that was never initialised has no channel manager.
    DropTrack();
    track = MakeTrack(false);
    capture.Clear();
    EXPECT_EQ(SetByte(zeq::ZeqTrackOption_StereoAEC, 1), ZEQ_E_POINTER);
    EXPECT_TRUE(HasLine(Line("CZeqLocalAudioTrack::SetOption(ZeqTrackOption_StereoAEC), Invalid pointer, "
                             "m_pAudioChannelManager = NULL"),
                        0));
    const uint8_t data[4] = {1, 2, 3, 4};
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_AGCOptimalParamData, const_cast<uint8_t*>(data), 4), ZEQ_E_POINTER);
}

TEST_F(LocalAudioTrackOptions, FullbandRowsKeepTheirFlagsAndLogTheirToggle)
{
    capture.Clear();
    EXPECT_EQ(SetByte(zeq::ZeqTrackOption_FullbandMusicMode, 7), ZEQ_S_OK);
    EXPECT_TRUE(HasLine(Line("CZeqLocalAudioTrack::SetOption(ZeqTrackOption_FullbandMusicMode) for "
                             "EnableFullbandAudio toggle, enable=7, result=0"),
                        2));
    uint8_t flag = 0;
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_FullbandMusicMode, &flag, 1), ZEQ_S_OK);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(tt::KeptEngineValue(engine.get(), "FullbandSpeech#" + std::to_string(track->GetChannelId())), 0);
}

// A full-band speech mode the engine refused is not the track's either.
TEST_F(LocalAudioTrackOptions, ARefusedFullbandSpeechModeReadsBackAsItWas)
{
    tt::FailNextEngineCall("SetFullbandSpeechMode", kRefusal);
    EXPECT_EQ(SetByte(zeq::ZeqTrackOption_FullbandSpeechMode, 1), ZEQ_E_FAIL);
    uint8_t flag = 7;
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_FullbandSpeechMode, &flag, 1), ZEQ_S_OK);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(SetByte(zeq::ZeqTrackOption_FullbandSpeechMode, 1), ZEQ_S_OK);
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_FullbandSpeechMode, &flag, 1), ZEQ_S_OK);
    EXPECT_EQ(flag, 1);
}

// One line of each wording, verbatim.
TEST_F(LocalAudioTrackOptions, InvalidArgumentLines)
{
    uint8_t byte = 1;
    const std::string pointer = zeqtest::Hex(&byte);
    const struct {
        ZeqTrackOption option;
        uint32_t size;
        std::string line;
    } cases[] = {
        {zeq::ZeqTrackOption_EnableEC, 2,
         "CZeqLocalAudioTrack::SetOption(ZeqTrackOption_EnableEC), Invalid paramters, pValue = " + pointer +
             ", uSize = 2"},
        {zeq::ZeqTrackOption_DRAVdev, 4,
         "CZeqLocalAudioTrack::SetOption(ZeqTrackOption_DRAVdev), Invalid paramters, pValue = " + pointer +
             ", uSize = 4"},
        {zeq::ZeqTrackOption_AdaptiveBandwidthConfig, 27,
         "CZeqLocalAudioTrack::SetOption(ZeqTrackOption_AdaptiveBandwidthConfig),Invalidparamters, pValue = " +
             pointer + ", uSize = 27"},
        {zeq::ZeqTrackOption_FullbandMusicMode, 0,
         "CZeqLocalAudioTrack::SetOption(ZeqTrackOption_FullbandMusicMode) for EnableFullbandAudio toggle, Invalid "
         "paramters, pValue = " +
             pointer + ", uSize = 0"},
        {zeq::ZeqTrackOption_FullbandSpeechMode, 3,
         "CZeqLocalAudioTrack::SetOption(ZeqTrackOption_FullbandSpeechMode) for EnableFullbandVoip toggle, Invalid "
         "paramters, pValue = " +
             pointer + ", uSize = 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        capture.Clear();
        EXPECT_EQ(track->SetOption(c.option, &byte, c.size), ZEQ_E_INVALIDARG);
        EXPECT_TRUE(HasLine(Line(c.line), 0));
    }
}

TEST_F(LocalAudioTrackOptions, RefusalsWriteTheirWarning)
{
    const struct {
        ZeqTrackOption option;
        const char* call;
        const char* line;
    } cases[] = {
        {zeq::ZeqTrackOption_EnableAAGC, "SetAGCStatus",
         "CZeqLocalAudioTrack::SetOption(ZeqTrackOption_EnableAAGC) failed, err is 4660"},
        {zeq::ZeqTrackOption_OnHoldStatus, "SetOnHoldStatus",
         "CZeqLocalAudioTrack::SetOption(ZeqTrackOption_OnHoldStatus) failed, err is 4660"},
        {zeq::ZeqTrackOption_DRAVdev, "SetDRAVdevEnable",
         "CZeqLocalAudioTrack::SetOption(MirrelOption_DRAVdevEnable) failed, err is 4660"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        capture.Clear();
        tt::FailNextEngineCall(c.call, kRefusal);
        EXPECT_EQ(SetByte(c.option, 1), ZEQ_E_FAIL);
        EXPECT_TRUE(HasLine(Line(c.line), 1));
    }
}

TEST_F(LocalAudioTrackOptions, MembersConsumedLater)
{
    journal.Clear();
    EXPECT_EQ(SetByte(zeq::ZeqTrackOption_EnableHexel, 1), ZEQ_S_OK);
    EXPECT_EQ(SetByte(zeq::ZeqTrackOption_CodecDelaySwitch, 1), ZEQ_S_OK);
    EXPECT_TRUE(CallsStartingWith("ITavAudioEngine::").empty());
    // Now the hexel codec is asked for, and switched with a delay (the
    // stand-in has no hexel encoder and refuses it).
    EXPECT_EQ(SetCodec(zeq::ZeqCodecType_HexelHP), ZEQ_E_FAIL);
    EXPECT_EQ(
        CountCallsStartingWith("ITavAudioEngine::SetSendCodec(" + std::to_string(track->GetChannelId()) + ",105,1)"),
        1);
}

// A track whose engine is gone stores nothing.
class ExposedTrack : public zeq::CZeqLocalAudioTrack {
public:
    using zeq::CZeqLocalAudioTrack::CZeqLocalAudioTrack;
    bool Hexel() const { return m_bEnableHexel; }
};

TEST_F(LocalAudioTrackOptions, WithoutEngineNothingIsStored)
{
    auto* orphan = new ExposedTrack(std::weak_ptr<ITavAudioEngine>());
    orphan->AddRef();
    capture.Clear();
    uint8_t on = 1;
    EXPECT_EQ(orphan->SetOption(zeq::ZeqTrackOption_EnableHexel, &on, 1), ZEQ_E_FAIL);
    EXPECT_FALSE(orphan->Hexel());
    EXPECT_TRUE(HasLine(zeqtest::ThisLine("CZeqLocalAudioTrack::SetOption  m_pEngine expired!", orphan), 1));
    EXPECT_EQ(orphan->GetOption(zeq::ZeqTrackOption_EnableFEC, &on, 1), ZEQ_E_FAIL);
    EXPECT_TRUE(HasLine(zeqtest::ThisLine("CZeqLocalAudioTrack::GetOption  m_pEngine expired!", orphan), 1));
    orphan->Release();
}

TEST_F(LocalAudioTrackOptions, ReservedValuesAndTheMediaLayer)
{
    uint32_t value = 0;
    for (int option : {112, 113, 114}) {
        SCOPED_TRACE(option);
        EXPECT_EQ(track->SetOption(static_cast<ZeqTrackOption>(option), nullptr, 0), ZEQ_E_NOTIMPL);
    }
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_MaxPayloadSize, &value, 4), ZEQ_E_INVALIDARG);
    EXPECT_EQ(track->SetOption(static_cast<ZeqTrackOption>(123), &value, 1), ZEQ_E_INVALIDARG);
    capture.Clear();
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_CaptureAudioResouce, nullptr, 0), ZEQ_E_FAIL);
    EXPECT_TRUE(HasLine(Line("CZeqLocalAudioTrack::SetOption(ZeqTrackOption_CaptureAudioResouce), not implement"), 2));
    uint8_t terminated = 1;
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_DataTerminatedAtRTP, &terminated, 1), ZEQ_S_OK);
}

TEST_F(LocalAudioTrackOptions, DumpFileRowsRestartTheirDumps)
{
    // The stand-in writes no dumps: every row that switches one on is
    // refused, and the track passes the refusal on.
    const struct {
        ZeqTrackOption option;
        uint8_t value;
        std::vector<std::string> calls;
    } cases[] = {
        {zeq::ZeqTrackOption_DE_EnableCapture_Dumpfile,
         1,
         {"ITavAudioEngine::EnableDumpFile(1,0)", "ITavAudioEngine::EnableDumpFile(1,1)"}},
        {zeq::ZeqTrackOption_DE_EnableAEC_Dumpfile, 0, {"ITavAudioEngine::EnableDumpFile(4,0)"}},
        {zeq::ZeqTrackOption_DE_EnablePlaybackMix_Dumpfile,
         1,
         {"ITavAudioEngine::EnableDumpFile(32,0)", "ITavAudioEngine::EnableDumpFile(256,0)",
          "ITavAudioEngine::EnableDumpFile(32,1)", "ITavAudioEngine::EnableDumpFile(256,1)"}},
        {zeq::ZeqTrackOption_DE_EnableCaptureDAGC_Dumpfile, 0, {"ITavAudioEngine::EnableDumpFile(512,0)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.option));
        journal.Clear();
        EXPECT_EQ(SetByte(c.option, c.value), c.value ? ZEQ_E_FAIL : ZEQ_S_OK);
        EXPECT_EQ(DumpCalls(), c.calls);
    }
    // An engine that takes the switching off and refuses the start.
    tt::FailNextEngineCall("EnableDumpFile", 0);
    tt::FailNextEngineCall("EnableDumpFile", kRefusal);
    EXPECT_EQ(SetByte(zeq::ZeqTrackOption_DE_EnableEncoder_Dumpfile, 1), ZEQ_E_FAIL);
    capture.Clear();
    tt::FailNextEngineCall("EnableDumpFile", 0, 2);
    EXPECT_EQ(SetByte(zeq::ZeqTrackOption_DE_EnableMultiTrack_Dumpfile, 1), ZEQ_S_OK);
    EXPECT_TRUE(HasLine(Line("CZeqLocalAudioTrack::SetOption(ZeqTrackOption_DE_EnableMultiTrack_Dumpfile) , "
                             "m_bDumpForever value is:1"),
                        2));
}

TEST_F(LocalAudioTrackOptions, LongTermModuleDump)
{
    // The first mask after construction always proceeds; bits are switched
    // on in their order. The stand-in writes no dumps: the engine's taking
    // them is answered here.
    journal.Clear();
    tt::FailNextEngineCall("EnableDumpFile", 0, 3);
    EXPECT_EQ(SetInt(zeq::ZeqTrackOption_LongTermModuleDump, 0x805), ZEQ_S_OK);
    EXPECT_EQ(DumpCalls(),
              (std::vector<std::string>{"ITavAudioEngine::EnableDumpFile(1,1)", "ITavAudioEngine::EnableDumpFile(4,1)",
                                        "ITavAudioEngine::EnableDumpFile(2048,1)"}));
    journal.Clear();
    EXPECT_EQ(SetInt(zeq::ZeqTrackOption_LongTermModuleDump, 0x805), ZEQ_S_OK);
    EXPECT_TRUE(DumpCalls().empty());
    // A later mask switches nothing off.
    journal.Clear();
    tt::FailNextEngineCall("EnableDumpFile", 0);
    EXPECT_EQ(SetInt(zeq::ZeqTrackOption_LongTermModuleDump, 0x1), ZEQ_S_OK);
    EXPECT_EQ(DumpCalls(), std::vector<std::string>{"ITavAudioEngine::EnableDumpFile(1,1)"});
    journal.Clear();
    EXPECT_EQ(SetInt(zeq::ZeqTrackOption_LongTermModuleDump, 0x80), ZEQ_E_FAIL);
    EXPECT_EQ(SetInt(zeq::ZeqTrackOption_LongTermModuleDump, 0), ZEQ_S_OK);
    EXPECT_TRUE(DumpCalls().empty());
    tt::FailNextEngineCall("EnableDumpFile", kRefusal);
    EXPECT_EQ(SetInt(zeq::ZeqTrackOption_LongTermModuleDump, 0x2), kRefusal);
    // A refused mask is not in effect: asked for again, it is asked of the
    // engine again and refused again, here by the stand-in itself.
    journal.Clear();
    capture.Clear();
    EXPECT_EQ(SetInt(zeq::ZeqTrackOption_LongTermModuleDump, 0x2), -1);
    EXPECT_EQ(DumpCalls(), std::vector<std::string>{"ITavAudioEngine::EnableDumpFile(2,1)"});
    EXPECT_TRUE(capture.Has("CTavAudioEngine::EnableDumpFile, unsupported dump files: nothing is written of dump "
                            "types 0x2"));
}

TEST_F(LocalAudioTrackOptions, KeyDumpTime)
{
    const std::vector<std::string> off = {"ITavAudioEngine::EnableDumpFile(4,0)",
                                          "ITavAudioEngine::EnableDumpFile(1,0)",
                                          "ITavAudioEngine::EnableDumpFile(2048,0)"};
    journal.Clear();
    EXPECT_EQ(SetInt(zeq::ZeqTrackOption_KeyDumpTime, -1), ZEQ_E_FAIL);
    EXPECT_TRUE(DumpCalls().empty());
    EXPECT_EQ(SetInt(zeq::ZeqTrackOption_KeyDumpTime, 0), ZEQ_S_OK);
    EXPECT_EQ(DumpCalls(), off);
    journal.Clear();
    tt::FailNextEngineCall("EnableDumpFile", 0, 6); // an engine that writes dumps
    EXPECT_EQ(SetInt(zeq::ZeqTrackOption_KeyDumpTime, 10000000), ZEQ_S_OK);
    std::vector<std::string> restart = off;
    restart.insert(restart.end(), {"ITavAudioEngine::EnableDumpFile(4,1)", "ITavAudioEngine::EnableDumpFile(1,1)",
                                   "ITavAudioEngine::EnableDumpFile(2048,1)"});
    EXPECT_EQ(DumpCalls(), restart);
    // Kept at two hours: the dump still runs after 7,199 s and ends at 7,200 s.
    StartWith(zeq::ZeqCodecType_PCMU);
    (void)RunStatThread();
    journal.Clear();
    AdvanceClockMs(7199000);
    (void)RunStatThread();
    EXPECT_TRUE(DumpCalls().empty());
    AdvanceClockMs(1000);
    (void)RunStatThread();
    EXPECT_EQ(DumpCalls(), off);
}

TEST_F(LocalAudioTrackOptions, ModuleOptionsThroughTheHook)
{
    char cid[128];
    std::memset(cid, 'a', sizeof cid);
    journal.Clear();
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_Cid, cid, 127), ZEQ_S_OK);
    EXPECT_EQ(CountCalls("tavaudioengine::SetAudioEngineOption(2,127)"), 1);
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_Cid, cid, 128), ZEQ_E_INVALIDARG);
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_Cid, cid, 0), ZEQ_E_INVALIDARG);
    // The hook's answer does not reach the application for the call id,
    // but does for the key dump.
    tt::FailNextEngineCall("SetAudioEngineOption", kRefusal);
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_Cid, cid, 5), ZEQ_S_OK);
    tt::FailNextEngineCall("SetAudioEngineOption", kRefusal);
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_EnableKey_Dumpfile, cid, 3), kRefusal);
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_EnableKey_Dumpfile, cid, 0), -1);
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_EnableKey_Dumpfile, nullptr, 1), ZEQ_E_INVALIDARG);
    EXPECT_EQ(CountCalls("tavaudioengine::SetAudioEngineOption(5,3)"), 1);
}

TEST_F(LocalAudioTrackOptions, ECTypeBothWays)
{
    const struct {
        int32_t set;
        int32_t engineType;
        int32_t readBack;
    } cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 4, 2}, {3, 3, 3}, {4, 4, 2}, {7, 4, 2}, {-3, 4, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        journal.Clear();
        EXPECT_EQ(SetInt(zeq::ZeqTrackOption_ECType, c.set), ZEQ_S_OK);
        EXPECT_EQ(CountCalls("AudioChannelManagerInterface::SetAECType(" + std::to_string(c.engineType) + ",1)"), 1);
        int32_t read = -1;
        EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_ECType, &read, 4), ZEQ_S_OK);
        EXPECT_EQ(read, c.readBack);
    }
    tt::FailNextEngineCall("SetAECType", kRefusal);
    EXPECT_EQ(SetInt(zeq::ZeqTrackOption_ECType, 1), ZEQ_E_NOTIMPL);
    tt::FailNextEngineCall("GetAECType", kRefusal);
    int32_t read = -1;
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_ECType, &read, 4), kRefusal);
    EXPECT_EQ(read, 0) << "the preset, mapped";
}

TEST_F(LocalAudioTrackOptions, AGCParamDataOfAnyLengthBelow1024)
{
    zeq::CZeqLocalAudioTrack* t = track;
    uint8_t data[1024];
    std::memset(data, 0x5A, sizeof data);
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_AGCOptimalParamData, data, 0), ZEQ_S_OK);
    AGCOptimalParamData record{};
    ASSERT_TRUE(tt::LastAGCParamData(engine.get(), record));
    EXPECT_EQ(record.size, 0u);
    EXPECT_EQ(record.data[0], 0);
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_AGCOptimalParamData, data, 1023), ZEQ_S_OK);
    ASSERT_TRUE(tt::LastAGCParamData(engine.get(), record));
    EXPECT_EQ(record.size, 1023u);
    EXPECT_EQ(record.data[1022], 0x5A);
    EXPECT_EQ(record.data[1023], 0);
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_AGCOptimalParamData, data, 1024), ZEQ_E_INVALIDARG);
    tt::FailNextEngineCall("SetAGCOptimalParamData", kRefusal);
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_AGCOptimalParamData, data, 2), kRefusal);
}

TEST_F(LocalAudioTrackOptions, SendingDataVidAndQVFId)
{
    uint8_t off = 0;
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_SendingData, &off, 1), ZEQ_S_OK);
    EXPECT_TRUE(track->GetAudioDataTransport()->m_bStopSending.load());
    uint8_t read = 1;
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_SendingData, &read, 1), ZEQ_S_OK);
    EXPECT_EQ(read, 0);

    uint8_t vids[2] = {3, 9};
    struct {
        uint8_t count;
        const uint8_t* vids;
    } list{2, vids};
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_VID, &list, 16), ZEQ_S_OK);
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_VID, &list, 8), ZEQ_E_INVALIDARG);

    // Before Init: no transport. Init starts the track as main audio.
    DropTrack();
    track = MakeTrack(false);
    capture.Clear();
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_SendingData, &off, 1), ZEQ_E_INVALIDARG);
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_SendingData, &read, 1), ZEQ_E_INVALIDARG);
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_VID, &list, 16), ZEQ_S_OK);
    uint32_t qvf = 77;
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_SI_QVFID, &qvf, 4), ZEQ_S_OK);
    EXPECT_TRUE(HasLine(Line("CZeqLocalAudioTrack::SetOption(ZeqTrackOption_SI_QVFID), NO transport"), 1));
    uint32_t qvfRead = 0;
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_SI_QVFID, &qvfRead, 4), ZEQ_S_OK);
    EXPECT_EQ(qvfRead, 77u);
    ASSERT_EQ(track->Init(kCallId), ZEQ_S_OK);
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_SI_QVFID, &qvfRead, 4), ZEQ_S_OK);
    EXPECT_EQ(qvfRead, 0u) << "cleared by Init";
    qvf = 77;
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_SI_QVFID, &qvf, 4), ZEQ_S_OK);
    ASSERT_EQ(track->SetRTPChannel(&channel), ZEQ_S_OK);
    EXPECT_EQ(track->GetAudioDataTransport()->m_uQVFID.load(), 77u);
    EXPECT_TRUE(HasLine(Line("CZeqLocalAudioTrack::SetRTPChannel  SetQVFIdForSI, CSI = 77"), 2));
    qvf = 78;
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_SI_QVFID, &qvf, 4), ZEQ_S_OK);
    EXPECT_EQ(track->GetAudioDataTransport()->m_uQVFID.load(), 78u);
}

TEST_F(LocalAudioTrackOptions, EncodedBandwidthIsReadOnlyWithRoomForIt)
{
    const std::string id = std::to_string(track->GetChannelId());
    uint32_t rate = 16000;
    journal.Clear();
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_EncodedBandwidth, &rate, 4), ZEQ_S_OK);
    EXPECT_EQ(CountCalls("ITavAudioEngine::SetEncodedBandwidth(" + id + ",16000)"), 1);
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_EncodedBandwidth, nullptr, 4), ZEQ_E_INVALIDARG);
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_EncodedBandwidth, &rate, 3), ZEQ_E_INVALIDARG);
    // The full-band flag of the current mode wins.
    EXPECT_EQ(SetByte(zeq::ZeqTrackOption_FullbandSpeechMode, 1), ZEQ_S_OK);
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_EncodedBandwidth, &rate, 4), ZEQ_S_OK);
    EXPECT_EQ(CountCalls("ITavAudioEngine::SetEncodedBandwidth(" + id + ",48000)"), 1);
    tt::FailNextEngineCall("SetEncodedBandwidth", kRefusal);
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_EncodedBandwidth, &rate, 4), kRefusal);

    // Without a record channel nothing is read.
    DropTrack();
    track = MakeTrack(false);
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_EncodedBandwidth, nullptr, 0), ZEQ_S_OK);
}

TEST_F(LocalAudioTrackOptions, AdaptiveBandwidthSendsItsOwnLastFields)
{
    AdaptiveAudioBWConfig config{};
    config.enable = true;
    config.opusDredEnabled = true;
    config.reserved = 0xBEEF;
    config.minBW = 1000;
    config.maxBW = 2000;
    config.dredBW = 3000;
    config.engineParam1 = 9;
    config.engineParam2 = 9;
    config.engineParam3 = 9;
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_AdaptiveBandwidthConfig, &config, sizeof config), ZEQ_S_OK);
    AdaptiveAudioBWConfig kept{};
    ASSERT_EQ(engine->GetAdaptiveAudioBandwidthConfig(kept), 0);
    EXPECT_EQ(kept.reserved, 0xBEEF);
    EXPECT_EQ(kept.dredBW, 3000u);
    EXPECT_EQ(kept.engineParam1, 1);
    EXPECT_EQ(kept.engineParam2, 4);
    EXPECT_EQ(kept.engineParam3, 4);
    tt::FailNextEngineCall("SetAdaptiveAudioBandwidthConfig", kRefusal);
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_AdaptiveBandwidthConfig, &config, sizeof config), kRefusal);
}

TEST_F(LocalAudioTrackOptions, MusicModeSequence)
{
    const std::string id = std::to_string(track->GetChannelId());
    const std::string prefix = "ITavAudioEngine::";
    auto musicCalls = [&] {
        std::vector<std::string> calls;
        for (const std::string& call : CallsStartingWith(prefix)) {
            if (call.find("GetCodecCount") == std::string::npos && call.find("GetCodecByIndex(") == std::string::npos)
                calls.push_back(call.substr(prefix.size()));
        }
        return calls;
    };
    // No send codec yet: codec 4 of the list (Opus) becomes it; VAD stays
    // off while music mode is on.
    EXPECT_EQ(SetByte(zeq::ZeqTrackOption_EnableVAD, 1), ZEQ_S_OK);
    journal.Clear();
    EXPECT_EQ(SetByte(zeq::ZeqTrackOption_EnableMusicMode, 1), ZEQ_S_OK);
    EXPECT_EQ(musicCalls(),
              (std::vector<std::string>{"SetMusicMode(1)", "GetSendCodec(" + id + ")", "SetSendCodec(" + id + ",101,0)",
                                        "SetEncodedBandwidth(" + id + ",24000)", "GetCapturePaused",
                                        "SetVADStatus(" + id + ",0,0)", "SetFECStatus(" + id + ",0)",
                                        "SetChannelMusicMode(" + id + ",1)"}));
    EXPECT_EQ(CountCalls(prefix + "GetCodecByIndex"), 0);
    journal.Clear();
    EXPECT_EQ(SetByte(zeq::ZeqTrackOption_EnableVAD, 1), ZEQ_S_OK);
    EXPECT_EQ(CountCalls(prefix + "SetVADStatus(" + id + ",0,0)"), 1) << "held off in music mode";

    // Music mode off with full-band speech: 48000 Hz, VAD and FEC back on.
    EXPECT_EQ(SetByte(zeq::ZeqTrackOption_FullbandSpeechMode, 1), ZEQ_S_OK);
    journal.Clear();
    EXPECT_EQ(SetByte(zeq::ZeqTrackOption_EnableMusicMode, 0), ZEQ_S_OK);
    EXPECT_EQ(
        musicCalls(), (std::vector<std::string>{"SetMusicMode(0)", "GetSendCodec(" + id + ")",
                                                "SetEncodedBandwidth(" + id + ",48000)", "SetVADStatus(" + id + ",1,0)",
                                                "SetFECStatus(" + id + ",1)", "SetChannelMusicMode(" + id + ",0)"}));
    tt::RecordChannelState state;
    ASSERT_TRUE(tt::FindRecordChannel(engine.get(), track->GetChannelId(), state));
    EXPECT_TRUE(state.bVAD);
    EXPECT_TRUE(state.bFEC);
    EXPECT_EQ(state.uEncodedBandwidthRate, 48000u);
    tt::FailNextEngineCall("SetChannelMusicMode", kRefusal);
    EXPECT_EQ(SetByte(zeq::ZeqTrackOption_EnableMusicMode, 1), ZEQ_E_FAIL);

    // A non-Opus codec stops after the engine-wide switch and the codec.
    ASSERT_EQ(SetCodec(zeq::ZeqCodecType_PCMU), ZEQ_S_OK);
    journal.Clear();
    EXPECT_EQ(SetByte(zeq::ZeqTrackOption_EnableMusicMode, 1), ZEQ_S_OK);
    EXPECT_EQ(musicCalls(), (std::vector<std::string>{"SetMusicMode(1)", "GetSendCodec(" + id + ")"}));

    // Without a record channel only the engine-wide switch, whose answer counts.
    DropTrack();
    track = MakeTrack(false);
    journal.Clear();
    tt::FailNextEngineCall("SetMusicMode", kRefusal);
    EXPECT_EQ(SetByte(zeq::ZeqTrackOption_EnableMusicMode, 1), ZEQ_E_FAIL);
    EXPECT_EQ(musicCalls(), (std::vector<std::string>{"SetMusicMode(1)"}));
}

} // namespace
