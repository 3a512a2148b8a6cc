#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "StandInSendSupport.h"
#include "fakes/RecordingAudioEngine.h"
#include "tavaudioengine/CTavAudioMetricsDataSinkInterface.h"
#include "tavaudioengine/ITavAeAudioDataExternalTransport.h"
#include "tavaudioengine/ITavAeMediaExternalProcessing.h"
#include "tavaudioengine/TavAEPayloadType.h"

namespace {

using Strings = std::vector<std::string>;
using zeqtest::EngineCodec;
namespace tt = tavaudioengine::testing;

// engine, wrapper, transport, kCallId and MakeChannel come from the base fixture, which has built
// them before a test body runs.
class StandInAudioSend : public zeqtest::StandInSendTest {
protected:
    // Lives as long as the fixture object, so it can already hold calls from the set-up. Tests
    // that compare the whole list therefore clear it first.
    corekit::testing::CallJournal journal;
};

// Uses a fake that answers -1 throughout, so code written against the interface can tell a missing
// send side from a working one by the return value alone.
TEST_F(StandInAudioSend, AnEngineWithoutASendSideRefusesEverySendCall)
{
    zeqtest::RecordingAudioEngine fake(48000);
    ITavAudioEngine& e = fake;
    // The codec comes from the fixture's engine, which accepts Opus elsewhere in these tests, so
    // the refusal of SetSendCodec below cannot be blamed on a bad codec.
    TavAECodecInst codec = EngineCodec(*engine, TAVAE_OPUS);
    TavAEChannelStatistics stats{};
    AdaptiveAudioBWConfig config{};
    float value = 0.0f;
    uint32_t level = 0;
    int32_t number = 0;
    uint8_t version = 0;
    EXPECT_EQ(e.CreateRecordChannel(0), -1);
    EXPECT_EQ(e.DeleteRecordChannel(1), -1);
    EXPECT_EQ(e.RegisterAudioTransport(1, &transport), -1);
    EXPECT_EQ(e.UnregisterAudioTransport(1, &transport), -1);
    EXPECT_EQ(e.SetDropSeconds(1, 1000, true), -1);
    EXPECT_EQ(e.GetCodecBandwidth(101, number), -1);
    EXPECT_EQ(e.GetEncodeFrameSize(101, number), -1);
    EXPECT_EQ(e.GetCodecVersion(101, version), -1);
    EXPECT_EQ(e.SetSendCodec(1, codec, false), -1);
    EXPECT_EQ(e.ApplySendCodec(1, 0), -1);
    EXPECT_EQ(e.GetCaptureVoiceLevel(level), -1);
    EXPECT_EQ(e.GetCaptureVoiceDBLevel(value), -1);
    EXPECT_EQ(e.GetNoiseLevel(value), -1);
    EXPECT_EQ(e.GetAERL(value), -1);
    EXPECT_EQ(e.SetSendTrackLabel(1), -1);
    EXPECT_EQ(e.SetChannelIdentity(1, 2), -1);
    EXPECT_EQ(e.GetSendStatistics(1, stats), -1);
    EXPECT_EQ(e.GetAudioStatus(&level, 4, 0), -1);
    EXPECT_EQ(e.GetAdaptiveAudioBandwidthConfig(config), -1);
    EXPECT_EQ(e.SetAllocatedBandwidth(32000), -1);
    EXPECT_EQ(e.InitCallConfig(1, 0, 1), -1);
    EXPECT_EQ(e.SetQuenAEC(true), -1);
    EXPECT_EQ(e.SetDREDEncPerf(1, true), -1);
    EXPECT_EQ(e.RemoveAudioLocalDataTransport(nullptr, 1), -1);
    EXPECT_EQ(e.RemoveAudioDataExternalProcessing(nullptr, 2), -1);
    // A null engine yields an empty sink pointer instead of a sink whose calls fail, so callers
    // have to test the pointer.
    EXPECT_FALSE(CTavAudioMetricsDataSinkInterface::GetAudioMetricsDataSinkInterfaceV11(nullptr));
}

// One row of the journal table: the call to make, the text it must leave and the answer it must
// give. The entry leaves out the "ITavAudioEngine::" prefix, which the loop adds.
struct JournalCase {
    std::function<int32_t(ITavAudioEngine&, int32_t channel)> call;
    std::string entry;
    int32_t result;
};

TEST_F(StandInAudioSend, EveryCallIsJournaledWithItsValues)
{
    // MakeChannel has registered the transport as well; without that the UnregisterAudioTransport
    // row could not answer 0.
    const int32_t ch = MakeChannel(-1);
    // The expected entries spell the channel as a literal 1, so another id would make the rows
    // fail for a reason that has nothing to do with journaling.
    ASSERT_EQ(ch, 1);
    const TavAECodecInst opus = EngineCodec(*engine, TAVAE_OPUS);
    float value = 0.0f;
    uint32_t level = 0;
    int32_t number = 0;
    uint8_t version = 0;
    TavAEChannelStatistics stats{};
    AdaptiveAudioBWConfig config{};
    // The rows run in order on one channel: unregistering and deleting come last because earlier
    // rows still need the channel. Rows expecting -1 show that a refused call is journaled too.
    // Booleans appear as 1, and pointers and out-values are left out. The identity is printed as
    // one 64-bit decimal: 3 * 4294967296 + 99 = 12884901987.
    const std::vector<JournalCase> cases = {
        {[&](ITavAudioEngine& e, int32_t c) { return e.SetDropSeconds(c, 1000, true); }, "SetDropSeconds(1,1000,1)", 0},
        {[&](ITavAudioEngine& e, int32_t) { return e.GetCodecBandwidth(101, number); }, "GetCodecBandwidth(101)", 0},
        {[&](ITavAudioEngine& e, int32_t) { return e.GetEncodeFrameSize(102, number); }, "GetEncodeFrameSize(102)", -1},
        {[&](ITavAudioEngine& e, int32_t) { return e.GetCodecVersion(0, version); }, "GetCodecVersion(0)", 0},
        {[&](ITavAudioEngine& e, int32_t c) { return e.SetSendCodec(c, opus, true); }, "SetSendCodec(1,101,1)", 0},
        {[&](ITavAudioEngine& e, int32_t c) { return e.ApplySendCodec(c, 0); }, "ApplySendCodec(1,0)", 0},
        {[&](ITavAudioEngine& e, int32_t) { return e.GetCaptureVoiceLevel(level); }, "GetCaptureVoiceLevel", 0},
        {[&](ITavAudioEngine& e, int32_t) { return e.GetCaptureVoiceDBLevel(value); }, "GetCaptureVoiceDBLevel", 0},
        {[&](ITavAudioEngine& e, int32_t) { return e.GetNoiseLevel(value); }, "GetNoiseLevel", 0},
        {[&](ITavAudioEngine& e, int32_t) { return e.GetAERL(value); }, "GetAERL", -1},
        {[&](ITavAudioEngine& e, int32_t) { return e.SetSendTrackLabel(7); }, "SetSendTrackLabel(7)", 0},
        {[&](ITavAudioEngine& e, int32_t c) { return e.SetChannelIdentity(c, (uint64_t{3} << 32) | 99); },
         "SetChannelIdentity(1,12884901987)", 0},
        {[&](ITavAudioEngine& e, int32_t c) { return e.GetSendStatistics(c, stats); }, "GetSendStatistics(1)", 0},
        {[&](ITavAudioEngine& e, int32_t) { return e.GetAudioStatus(&level, 4, 0); }, "GetAudioStatus(4,0)", 0},
        {[&](ITavAudioEngine& e, int32_t) { return e.GetAdaptiveAudioBandwidthConfig(config); },
         "GetAdaptiveAudioBandwidthConfig", -1},
        {[&](ITavAudioEngine& e, int32_t) { return e.SetAllocatedBandwidth(32000); }, "SetAllocatedBandwidth(32000)",
         0},
        {[&](ITavAudioEngine& e, int32_t) { return e.InitCallConfig(kCallId, 0, 1); }, "InitCallConfig(4711,0,1)", 0},
        {[&](ITavAudioEngine& e, int32_t) { return e.SetQuenAEC(true); }, "SetQuenAEC(1)", 0},
        {[&](ITavAudioEngine& e, int32_t c) { return e.SetDREDEncPerf(c, true); }, "SetDREDEncPerf(1,1)", -1},
        {[&](ITavAudioEngine& e, int32_t) { return e.RemoveAudioLocalDataTransport(nullptr, 4); },
         "RemoveAudioLocalDataTransport(4)", -1},
        {[&](ITavAudioEngine& e, int32_t) { return e.RemoveAudioDataExternalProcessing(nullptr, 2); },
         "RemoveAudioDataExternalProcessing(2)", -1},
        {[&](ITavAudioEngine& e, int32_t c) { return e.UnregisterAudioTransport(c, &transport); },
         "UnregisterAudioTransport(1)", 0},
        {[&](ITavAudioEngine& e, int32_t c) { return e.DeleteRecordChannel(c); }, "DeleteRecordChannel(1)", 0},
    };
    for (const JournalCase& c : cases) {
        SCOPED_TRACE(c.entry);
        // Clearing before each row makes the comparison below exact: the call must leave one
        // entry, with no further journaled calls made on the way.
        journal.Clear();
        EXPECT_EQ(c.call(*engine, ch), c.result);
        EXPECT_EQ(journal.Calls(), Strings{"ITavAudioEngine::" + c.entry});
    }
}

// An armed failure belongs to a call name, carries the code to answer and may carry a repeat
// count. It replaces the call's work, not just its return value.
TEST_F(StandInAudioSend, ANamedCallCanBeMadeToAnswerACode)
{
    journal.Clear();
    const int32_t ch = engine->CreateRecordChannel(0);
    tt::FailNextEngineCall("RegisterAudioTransport", 0x46014163);
    // Armed for two calls while the RegisterAudioTransport failure is still waiting. The two
    // successful or failed registrations in between do not use it up, since failures are counted
    // by name.
    tt::FailNextEngineCall("CreateRecordChannel", -1, 2);
    EXPECT_EQ(engine->RegisterAudioTransport(ch, &transport), 0x46014163);
    tt::RecordChannelState state;
    ASSERT_TRUE(tt::FindRecordChannel(engine.get(), ch, state));
    EXPECT_EQ(state.transport, nullptr) << "a failed call does nothing";
    EXPECT_EQ(engine->RegisterAudioTransport(ch, &transport), 0) << "only the next call fails";
    EXPECT_EQ(engine->CreateRecordChannel(0), -1);
    EXPECT_EQ(engine->CreateRecordChannel(0), -1);
    // The two refused creations added nothing, so the channel made before arming is still the
    // single one.
    EXPECT_EQ(tt::RecordChannelCount(engine.get()), 1);
    float level = 5.0f;
    tt::FailNextEngineCall("GetCaptureVoiceDBLevel", 7);
    EXPECT_EQ(engine->GetCaptureVoiceDBLevel(level), 7);
    EXPECT_EQ(level, 5.0f) << "out-values stay as the caller set them";
    // Forced failures are journaled like ordinary calls: the second, fourth, fifth and sixth
    // entries are calls that failed. The testing helpers used in between leave no entry.
    EXPECT_EQ(journal.Calls(),
              (Strings{"ITavAudioEngine::CreateRecordChannel(0)", "ITavAudioEngine::RegisterAudioTransport(1)",
                       "ITavAudioEngine::RegisterAudioTransport(1)", "ITavAudioEngine::CreateRecordChannel(0)",
                       "ITavAudioEngine::CreateRecordChannel(0)", "ITavAudioEngine::GetCaptureVoiceDBLevel"}));
    // Arms a failure and drops it unused. The call then answers 0 instead of 3, so a leftover
    // failure need not leak into later calls.
    tt::FailNextEngineCall("SetQuenAEC", 3);
    tt::ClearEngineCallFailures();
    EXPECT_EQ(engine->SetQuenAEC(true), 0);
}

// A channel holds at most one transport, and unregistering must name the very one it holds. A null
// transport, a second one, a wrong one and an unknown channel are each refused with -1.
TEST_F(StandInAudioSend, ChannelsTakeOneTransportEach)
{
    zeqtest::RecordingTransport other;
    const int32_t a = engine->CreateRecordChannel(0);
    const int32_t b = engine->CreateRecordChannel(0);
    EXPECT_NE(a, b);
    EXPECT_EQ(engine->RegisterAudioTransport(a, nullptr), -1);
    EXPECT_EQ(engine->RegisterAudioTransport(a, &transport), 0);
    EXPECT_EQ(engine->RegisterAudioTransport(a, &other), -1) << "the channel has a transport";
    EXPECT_EQ(engine->RegisterAudioTransport(b, &other), 0);
    EXPECT_EQ(engine->RegisterAudioTransport(99, &other), -1);
    EXPECT_EQ(engine->UnregisterAudioTransport(a, &other), -1) << "not the channel's transport";
    EXPECT_EQ(engine->UnregisterAudioTransport(a, &transport), 0);
    EXPECT_EQ(engine->UnregisterAudioTransport(a, &transport), -1);
    // Deleted while its transport is still registered: deletion needs no prior unregistering and
    // drops the tie itself, which the refused UnregisterAudioTransport below confirms.
    EXPECT_EQ(engine->DeleteRecordChannel(b), 0);
    EXPECT_EQ(engine->DeleteRecordChannel(b), -1);
    EXPECT_EQ(engine->UnregisterAudioTransport(b, &other), -1) << "the channel is gone with its transport";
    // The wrapper refuses to capture into a deleted channel just as it refuses the id -1.
    EXPECT_EQ(wrapper->StartCapture(b), -1);
    EXPECT_EQ(wrapper->StartCapture(-1), -1);
}

// One payload type and the answer shared by SetSendCodec, GetCodecBandwidth and
// GetEncodeFrameSize: a codec is either known to all three or to none.
struct CodecCase {
    int32_t payloadType;
    int32_t result;
};

TEST_F(StandInAudioSend, OnlyCodecsTheStandInEncodesAreTaken)
{
    const int32_t ch = engine->CreateRecordChannel(0);
    // Opus is the last accepted row, and the rows after it are all refused. The check at the end
    // of the test relies on this order to find Opus still set.
    const std::vector<CodecCase> cases = {
        {TAVAE_G711_ULAW, 0}, {TAVAE_G711_ALAW, 0}, {TAVAE_OPUS, 0},          {TAVAE_G722, -1},
        {TAVAE_iLBC, -1},     {TAVAE_CN, -1},       {TAVAE_G7221_24Kbps, -1}, {TAVAE_HEXEL_HP, -1},
        {TAVAE_G7222, -1},    {TAVAE_RED, -1},      {TAVAE_G729_AB, -1},
    };
    for (const CodecCase& c : cases) {
        SCOPED_TRACE(c.payloadType);
        EXPECT_EQ(engine->SetSendCodec(ch, EngineCodec(*engine, c.payloadType), false), c.result);
        int32_t number = 0;
        EXPECT_EQ(engine->GetCodecBandwidth(c.payloadType, number), c.result);
        EXPECT_EQ(engine->GetEncodeFrameSize(c.payloadType, number), c.result);
    }
    TavAECodecInst odd = EngineCodec(*engine, TAVAE_G711_ULAW);
    // Only the rate is altered in an otherwise accepted codec, so the refusal must come from the
    // 16000 Hz.
    odd.plfreq = 16000;
    EXPECT_EQ(engine->SetSendCodec(ch, odd, false), -1) << "G.711 runs at 8000 Hz only";
    odd = EngineCodec(*engine, TAVAE_OPUS);
    // Opus frames last 2.5, 5, 10, 20, 40 or 60 ms, which at 48 kHz means 120, 240, 480, 960, 1920
    // or 2880 samples; 1000 matches none of them.
    odd.pacsize = 1000;
    EXPECT_EQ(engine->SetSendCodec(ch, odd, false), -1) << "no frame size Opus knows";
    EXPECT_EQ(engine->SetSendCodec(42, EngineCodec(*engine, TAVAE_OPUS), false), -1) << "no such channel";
    tt::RecordChannelState state;
    ASSERT_TRUE(tt::FindRecordChannel(engine.get(), ch, state));
    EXPECT_EQ(state.iSendPayloadType, TAVAE_OPUS) << "refused codecs change nothing";
}

// With true as its last argument SetSendCodec only parks the codec; the channel goes on with the
// old one until ApplySendCodec.
TEST_F(StandInAudioSend, ADelayedSwitchWaitsForApply)
{
    const int32_t ch = MakeChannel(TAVAE_G711_ULAW);
    EXPECT_EQ(engine->SetSendCodec(ch, EngineCodec(*engine, TAVAE_OPUS), true), 0);
    TavAEChannelStatistics stats{};
    // u-law is RTP payload type 0, which a zeroed structure would show anyway. Starting from -1
    // proves that GetSendStatistics wrote the value.
    stats.iPayloadType = -1;
    ASSERT_EQ(engine->GetSendStatistics(ch, stats), 0);
    EXPECT_EQ(stats.iPayloadType, TAVAE_G711_ULAW);
    EXPECT_EQ(engine->ApplySendCodec(ch, 0), 0);
    ASSERT_EQ(engine->GetSendStatistics(ch, stats), 0);
    EXPECT_EQ(stats.iPayloadType, TAVAE_OPUS);
    // Applying with nothing parked is a success that changes nothing, while an unknown channel is
    // an error.
    EXPECT_EQ(engine->ApplySendCodec(ch, 0), 0) << "nothing waiting";
    EXPECT_EQ(engine->ApplySendCodec(7, 0), -1);
}

// Sets values through the interface and reads them back through the testing helpers, channel
// values from RecordChannelState and engine-wide ones from EngineSendState.
TEST_F(StandInAudioSend, TheEngineKeepsWhatItIsTold)
{
    const int32_t ch = MakeChannel(TAVAE_OPUS);
    EXPECT_EQ(engine->SetDropSeconds(ch, 1000, true), 0);
    // Needs more than 32 bits (3 in the upper half, 99 in the lower), so a truncated identity
    // would show up in the state.
    EXPECT_EQ(engine->SetChannelIdentity(ch, 0x300000063ull), 0);
    EXPECT_EQ(engine->SetDREDEncPerf(ch, false), 0) << "off is what the encoder runs with";
    EXPECT_EQ(engine->SetDREDEncPerf(ch, true), -1) << "no deep redundancy to code";
    EXPECT_EQ(engine->SetSendTrackLabel(12), 0);
    EXPECT_EQ(engine->SetQuenAEC(true), 0);
    EXPECT_EQ(engine->InitCallConfig(kCallId, 3, 2), 0);
    // Zero is refused as a bandwidth. The accepted 24000 that follows becomes both the engine's
    // allotment and the channel's Opus bit rate.
    EXPECT_EQ(engine->SetAllocatedBandwidth(0), -1);
    EXPECT_EQ(engine->SetAllocatedBandwidth(24000), 0);
    tt::RecordChannelState state;
    ASSERT_TRUE(tt::FindRecordChannel(engine.get(), ch, state));
    EXPECT_EQ(state.transport, &transport);
    EXPECT_EQ(state.uDropMs, 1000u);
    EXPECT_TRUE(state.bDropEnabled);
    EXPECT_EQ(state.uIdentity, 0x300000063ull);
    EXPECT_EQ(state.uBitRate, 24000u) << "the Opus encoder follows the allotted bandwidth";
    tt::EngineSendState send;
    ASSERT_TRUE(tt::GetEngineSendState(engine.get(), send));
    EXPECT_EQ(send.uTrackLabel, 12u);
    EXPECT_TRUE(send.bQuenAEC);
    EXPECT_TRUE(send.bCallConfigured);
    EXPECT_EQ(send.uCallId, kCallId);
    EXPECT_EQ(send.iSessionType, 3);
    EXPECT_EQ(send.iDirection, 2);
    EXPECT_EQ(send.uAllocatedBandwidth, 24000u);
    // Configuring a call and a channel does not start the microphone.
    EXPECT_FALSE(send.bCaptureRunning);
    int32_t bandwidth = 0;
    // For Opus the answer is the allotted bandwidth, 24000. G.711 has a fixed rate and ignores the
    // allotment: 8000 samples of 8 bits make 64000 bits per second.
    EXPECT_EQ(engine->GetCodecBandwidth(TAVAE_OPUS, bandwidth), 0);
    EXPECT_EQ(bandwidth, 24000);
    EXPECT_EQ(engine->GetCodecBandwidth(TAVAE_G711_ALAW, bandwidth), 0);
    EXPECT_EQ(bandwidth, 64000);
    uint8_t version = 0;
    EXPECT_EQ(engine->GetCodecVersion(TAVAE_OPUS, version), 0);
    EXPECT_EQ(version, 1);

    // Filled with small marker values that differ from the ones set later, so a failing get that
    // wrote anything would be noticed.
    AdaptiveAudioBWConfig config{true, false, 0, 1, 2, 3, 1, 4, 4};
    EXPECT_EQ(engine->GetAdaptiveAudioBandwidthConfig(config), -1);
    EXPECT_EQ(config.minBW, 1u) << "nothing set, nothing written";
    const AdaptiveAudioBWConfig set{true, true, 0, 20000, 50000, 70000, 1, 4, 4};
    EXPECT_EQ(engine->SetAdaptiveAudioBandwidthConfig(set), 0);
    EXPECT_EQ(engine->GetAdaptiveAudioBandwidthConfig(config), 0);
    EXPECT_TRUE(config.opusDredEnabled);
    EXPECT_EQ(config.dredBW, 70000u);
    // Starts at a value of its own because a refused call must leave the out-value alone.
    float aerl = 3.0f;
    EXPECT_EQ(engine->GetAERL(aerl), -1) << "the stand-in cancels no echo";
    EXPECT_EQ(aerl, 3.0f);
}

TEST_F(StandInAudioSend, TheMetricsSinkKeepsWhatIsPushed)
{
    auto sink = CTavAudioMetricsDataSinkInterface::GetAudioMetricsDataSinkInterfaceV11(engine);
    ASSERT_TRUE(sink);
    // Sixteen bytes, of which the unlisted last ones are zero. The sink has to keep them byte for
    // byte at the given length.
    uint8_t record[16] = {102, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3E, 0, 0};
    uint32_t size = sizeof(record);
    journal.Clear();
    EXPECT_EQ(sink->PushMetricsData(14, record, &size), 0);
    // Three refusals follow: a length of zero, no record and no length pointer. None of them may
    // store anything.
    uint32_t zero = 0;
    EXPECT_EQ(sink->PushMetricsData(15, record, &zero), -1);
    EXPECT_EQ(sink->PushMetricsData(15, nullptr, &size), -1);
    EXPECT_EQ(sink->PushMetricsData(15, record, nullptr), -1);
    // Failures can be armed for the sink's calls as well, by the bare method name without its
    // class.
    tt::FailNextEngineCall("PushMetricsData", -5);
    EXPECT_EQ(sink->PushMetricsData(16, record, &size), -5);
    // Of the five pushes just the first was accepted, so one record remains.
    const auto pushed = tt::PushedMetrics(engine.get());
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(pushed[0].metricId, 14);
    EXPECT_EQ(pushed[0].record, std::vector<uint8_t>(record, record + 16));
    // Refused pushes are journaled with the length they were given; a missing length pointer is
    // written as -1.
    EXPECT_EQ(journal.Calls(), (Strings{"CTavAudioMetricsDataSinkInterface::PushMetricsData(14,16)",
                                        "CTavAudioMetricsDataSinkInterface::PushMetricsData(15,0)",
                                        "CTavAudioMetricsDataSinkInterface::PushMetricsData(15,16)",
                                        "CTavAudioMetricsDataSinkInterface::PushMetricsData(15,-1)",
                                        "CTavAudioMetricsDataSinkInterface::PushMetricsData(16,16)"}));
    tt::ClearPushedMetrics(engine.get());
    EXPECT_TRUE(tt::PushedMetrics(engine.get()).empty());
}

// The helper finds the channel, then hands the event to the transport registered there and returns
// that transport's answer.
TEST_F(StandInAudioSend, DTMFGoesThroughTheChannelsTransport)
{
    const int32_t ch = MakeChannel(TAVAE_OPUS);
    EXPECT_EQ(tt::SendDTMFThroughChannel(engine.get(), ch, zeq::ZeqDTMFEvent_Pound, 10, 160), 0);
    // An unknown channel and a null engine are refused before a transport is reached, which is why
    // two events, not four, are counted below.
    EXPECT_EQ(tt::SendDTMFThroughChannel(engine.get(), ch + 1, zeq::ZeqDTMFEvent_1, 10, 160), -1);
    EXPECT_EQ(tt::SendDTMFThroughChannel(nullptr, ch, zeq::ZeqDTMFEvent_1, 10, 160), -1);
    // Makes the transport answer 9. The code comes back unchanged, and the event is still
    // recorded.
    transport.result = 9;
    EXPECT_EQ(tt::SendDTMFThroughChannel(engine.get(), ch, zeq::ZeqDTMFEvent_D, 0, 40), 9);
    ASSERT_EQ(transport.dtmf.size(), 2u);
    EXPECT_EQ(transport.dtmf[0].event, zeq::ZeqDTMFEvent_Pound);
    EXPECT_EQ(transport.dtmf[0].volume, 10);
    EXPECT_EQ(transport.dtmf[0].duration, 160);
    EXPECT_EQ(transport.dtmf[1].event, zeq::ZeqDTMFEvent_D);
    // The channel still exists, but with no transport there is nowhere to send the event, so the
    // answer is -1.
    ASSERT_EQ(engine->UnregisterAudioTransport(ch, &transport), 0);
    EXPECT_EQ(tt::SendDTMFThroughChannel(engine.get(), ch, zeq::ZeqDTMFEvent_1, 10, 160), -1);
}

} // namespace
