/*
 * Takes a local audio track through its life, from Init over Start and Stop to UnInit, and checks
 * how it works with the engine, the status sink, the RTP channel and the store. Start looks for a
 * capture device and a record channel, prepares the engine and binds the transport, and then asks
 * the sink, whose answer decides whether capture begins. Starting and stopping the statistics
 * timer goes through events to a thread that the tests run by hand. The engine journal, the trace
 * capture and the sink's call list are shared by the steps of a test, so they are cleared right
 * before the call under examination.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "LocalAudioTrackSupport.h"
#include "fakes/RecordingAudioEngine.h"
#include "tavaudioengine/module.h"
#include "tavaudioengine/testing.h"
#include "zeq/ZeqDeviceTypes.h"

namespace {

using zeqtest::LocalAudioTrackTest;
namespace tt = tavaudioengine::testing;

class LocalAudioTrack : public LocalAudioTrackTest {
protected:
    // Some tests remove the microphone or the statistics thread for everyone, so both are put back
    // before the base class cleans up.
    void TearDown() override
    {
        tt::ResetDevices();
        corekit::testing::SetSingletonThreadMode(kStatThread, corekit::testing::Thread0Mode::Manual);
        LocalAudioTrackTest::TearDown();
    }
    bool Capturing()
    {
        tt::RecordChannelState state;
        // Once the record channel is closed the lookup fails, and the track counts as not
        // capturing without `state` being read.
        return tt::FindRecordChannel(engine.get(), track->GetChannelId(), state) && state.bCapturing;
    }
    // Lets the engine take the statistics timer's start or stop.
    int ScheduledAfterRun()
    {
        (void)RunStatThread();
        return corekit::testing::ScheduledTimerCount();
    }
};

TEST_F(LocalAudioTrack, InitMakesTheRecordChannelItsTransportAndTakesTheStatisticsThread)
{
    const int32_t channelId = track->GetChannelId();
    EXPECT_EQ(channelId, 1);
    ASSERT_TRUE(track->GetAudioDataTransport());
    tt::RecordChannelState state;
    ASSERT_TRUE(tt::FindRecordChannel(engine.get(), channelId, state));
    // Both sides are brought to the same interface type first, because an object with several
    // bases has a different address for each of them.
    EXPECT_EQ(state.transport, static_cast<ITavAeTransport*>(track->GetAudioDataTransport().get()));
    EXPECT_EQ(corekit::testing::SingletonThreadUsers(kStatThread), 1);
    EXPECT_TRUE(HasLine(CidLine("CZeqLocalAudioTrack::Init(), end"), 2));
    // The audio module is told the call given to Init.
    char callId[4] = {};
    // Exactly four characters are asked for, which leaves no room for a terminator; the string
    // below is therefore built with an explicit length.
    ASSERT_EQ(GetAudioEngineOption(2, callId, sizeof callId), 0);
    EXPECT_EQ(std::string(callId, sizeof callId), "4711");

    journal.Clear();
    // Neither a second channel nor a second use of the thread may result, since UnInit gives back
    // only one.
    EXPECT_EQ(track->Init(kCallId), ZEQ_S_OK) << "a second Init does nothing";
    EXPECT_EQ(CountCallsStartingWith("ITavAudioEngine::CreateRecordChannel"), 0);
    EXPECT_EQ(corekit::testing::SingletonThreadUsers(kStatThread), 1);
}

TEST_F(LocalAudioTrack, InitWithoutStatisticsThreadFailsAndLeavesTheTrackUninited)
{
    DropTrack();
    // Set after the fixture's track is gone and before the new one calls Init, which is where the
    // thread is fetched.
    corekit::testing::SetSingletonThreadMode(kStatThread, corekit::testing::Thread0Mode::Absent);
    track = MakeTrack(false);
    EXPECT_EQ(track->Init(kCallId), ZEQ_E_FAIL);
    EXPECT_TRUE(HasLine(Line("CZeqLocalAudioTrack::Init(), Failed to GetSingletonThread a statics thread"), 0));
    journal.Clear();
    EXPECT_EQ(track->UnInit(), ZEQ_S_OK) << "nothing to undo";
    // Init failed before the track was marked as inited, so UnInit returns at once and the engine
    // is not called.
    EXPECT_EQ(CountCallsStartingWith("ITavAudioEngine::"), 0);
}

TEST_F(LocalAudioTrack, InitWhoseRecordChannelIsRefusedStillCountsAsInited)
{
    DropTrack();
    // Differs from the lost thread above: the track is marked as inited before the channel is
    // asked for. Init reports the failure, yet calling it again succeeds without another attempt.
    tt::FailNextEngineCall("CreateRecordChannel", -1);
    track = MakeTrack(false);
    EXPECT_EQ(track->Init(kCallId), ZEQ_E_FAIL);
    EXPECT_TRUE(HasLine(Line("CZeqLocalAudioTrack::Init(), m_pRecordTransport is NULL! m_pRecordTransport=0x0"), 0));
    EXPECT_EQ(track->GetChannelId(), -1);
    EXPECT_FALSE(track->GetAudioDataTransport());
    EXPECT_EQ(track->Init(kCallId), ZEQ_S_OK) << "inited: a second Init makes nothing";
}

TEST_F(LocalAudioTrack, InterfacesAndRole)
{
    struct Case {
        const _tagUUID* iid;
        void* part;
    };
    // Each interface is a different base of the same object, so its address may differ. The casts
    // adjust the pointer before it becomes void*, and the query has to return exactly that
    // address. The unknown interface is answered with the local track part.
    const Case cases[] = {
        {&zeq::IID_IZeqLocalAudioTrack, static_cast<zeq::IZeqLocalAudioTrack*>(track)},
        {&zeq::IID_IZeqRTPPackObject, static_cast<zeq::IZeqRTPPackObject*>(track)},
        {&zeq::IID_IZeqExternalInputter, static_cast<zeq::IZeqExternalInputter*>(track)},
        {&zeq::IID_IZeqUnknown, static_cast<zeq::IZeqLocalAudioTrack*>(track)},
    };
    for (const Case& c : cases) {
        void* out = nullptr;
        const uint32_t before = track->GetRefCount();
        ASSERT_EQ(track->QueryInterface(*c.iid, &out), ZEQ_S_OK);
        EXPECT_EQ(out, c.part);
        // A successful query hands the caller a reference of its own, which the Release below
        // gives back.
        EXPECT_EQ(track->GetRefCount(), before + 1);
        track->Release();
    }
    EXPECT_EQ(track->QueryInterface(zeq::IID_IZeqLocalAudioTrack, nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(track->QueryInterface(zeq::IID_IZeqExternalInputter, nullptr), ZEQ_E_INVALIDARG);
    // A null output pointer gets a different code here than for the track's own interfaces.
    EXPECT_EQ(track->QueryInterface(zeq::IID_IZeqUnknown, nullptr), ZEQ_E_POINTER);
    // Starts out non-null, to show that a refused interface clears the caller's pointer.
    void* out = track;
    EXPECT_EQ(track->QueryInterface(zeq::IID_IZeqMediaSession, &out), ZEQ_E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);

    zeq::ZeqTrackRole role = static_cast<zeq::ZeqTrackRole>(0);
    EXPECT_EQ(track->GetTrackRole(role), ZEQ_S_OK);
    EXPECT_EQ(role, zeq::ZeqTrackRole_Local);
    zeq::ZeqTrackType type = static_cast<zeq::ZeqTrackType>(0);
    EXPECT_EQ(track->GetMediaType(type), ZEQ_S_OK);
    EXPECT_EQ(type, zeq::ZeqTrackType_Audio);
    zeq::IZeqMediaDevice* device = nullptr;
    zeq::_tagAudioRawFormat format{};
    EXPECT_EQ(track->GetCaptureDevice(&device), ZEQ_E_NOTIMPL);
    EXPECT_EQ(track->GetCaptureFormat(format), ZEQ_E_NOTIMPL);
    EXPECT_EQ(track->StartPlaybackEngine(), ZEQ_E_NOTIMPL);
    EXPECT_EQ(track->StopPlaybackEngine(), ZEQ_E_NOTIMPL);
}

// Start as one table: what the track finds decides the result, the line and
// how far it got.
struct StartCase {
    const char* name;
    std::function<void(LocalAudioTrack&)> arrange;
    ZEQRESULT result;
    std::string line; // "" for none; otherwise a line of the track
    unsigned long level;
    bool dropSecondsSet; // the engine was reached
    bool capturing;
};

TEST_F(LocalAudioTrack, StartAsATable)
{
    const auto withSink = [](LocalAudioTrack& t) { ASSERT_EQ(t.track->SetAudioTrackStatusSink(&t.sink), ZEQ_S_OK); };
    // A preset answer is returned by the sink itself without involving the engine. That is why an
    // answer of success gives a successful Start with no capture, while `withSink` alone lets the
    // engine start it.
    const auto answering = [withSink](ZEQRESULT answer) {
        return [withSink, answer](LocalAudioTrack& t) {
            withSink(t);
            t.sink.answers[zeq::AUDIO_LOCALTRACK_START] = answer;
        };
    };
    // Start translates the sink's refusals: 0x46014163 and 0x46014167, traced in decimal as
    // 1174487395 and 1174487399, both become the "device unusable" code 1174487302. Another
    // refusal, such as ZEQ_E_FAIL, becomes 1174487299.
    const std::vector<StartCase> cases = {
        {"no microphone",
         [withSink](LocalAudioTrack& t) {
             withSink(t);
             // Only the capture devices are removed; the playback devices stay announced.
             tt::SetDevices({}, tt::AnnouncedPlaybackDevices());
         },
         ZEQ_E_AUDIO_NO_CAPTURE_DEVICE,
         "CZeqLocalAudioTrack::Start, it hasn't any audio capture devices, return error: 1174487297", 0, false, false},
        {"no record channel",
         [withSink](LocalAudioTrack& t) {
             withSink(t);
             // Closing the device gives up the record channel, so its id is -1 when Start looks at
             // it.
             ASSERT_EQ(t.track->CloseMediaDevice(), ZEQ_S_OK);
         },
         ZEQ_E_FAIL, "CZeqLocalAudioTrack::Start, m_iChannelId_Record is -1 [this=]", 0, false, false},
        {"no status sink", [](LocalAudioTrack&) {}, ZEQ_E_FAIL, "", 0, true, false},
        {"sink answers 0", answering(ZEQ_S_OK), ZEQ_S_OK, "", 0, true, false},
        {"device of the wrong direction", answering(0x46014163), ZEQ_E_AUDIO_DEVICE_UNUSABLE,
         "CZeqLocalAudioTrack::Start, StartSend failure, fail code 1174487395, return error: 1174487302 [this=]", 0,
         true, false},
        {"device does not open", answering(0x46014167), ZEQ_E_AUDIO_DEVICE_UNUSABLE,
         "CZeqLocalAudioTrack::Start, StartSend failure, fail code 1174487399, return error: 1174487302 [this=]", 0,
         true, false},
        {"another refusal", answering(ZEQ_E_FAIL), zeq::kZeqCaptureStartRefused,
         "CZeqLocalAudioTrack::Start, StartSend failure, fail code 1174421505, return error: 1174487299 [this=]", 0,
         true, false},
        {"the engine starts the capture", withSink, ZEQ_S_OK, "", 0, true, true},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a new track with the devices and sink answers restored, since the previous
        // row may have changed either.
        DropTrack();
        tt::ResetDevices();
        sink.answers.clear();
        track = MakeTrack();
        c.arrange(*this);
        // Cleared after `arrange`, so that the calls and lines found below come from Start alone.
        journal.Clear();
        capture.Clear();
        EXPECT_EQ(track->Start(true), c.result);
        if (!c.line.empty()) {
            std::string line = c.line;
            // The expected text cannot contain the track's address, which is new in each row, so
            // it is filled in here.
            const size_t at = line.find("[this=]");
            if (at != std::string::npos)
                line.replace(at, 7, "[this=" + zeqtest::Hex(track) + "]");
            EXPECT_TRUE(HasLine(line, c.level)) << line;
        }
        EXPECT_EQ(CountCallsStartingWith("ITavAudioEngine::SetDropSeconds("), c.dropSecondsSet ? 1 : 0);
        EXPECT_EQ(Capturing(), c.capturing);
        (void)track->Stop();
    }
}

TEST_F(LocalAudioTrack, StartWithoutSinkHasBoundTheTransportAlready)
{
    ASSERT_EQ(track->SetRTPChannel(&channel), ZEQ_S_OK);
    EXPECT_EQ(track->Start(true), ZEQ_E_FAIL);
    // The transport is bound before the sink is consulted, and the failed Start does not undo it,
    // so a packet still reaches the channel.
    EXPECT_EQ(SendEncoded(160), 0);
    EXPECT_EQ(channel.SentCount(), 1u);
    EXPECT_EQ(sink.calls.size(), 0u) << "the engine's start was never reached";
}

TEST_F(LocalAudioTrack, StartWithoutDeviceThenCaptureEngineIsStartWithDevice)
{
    // What can be observed after a start, gathered so that both ways of starting can be compared
    // as a whole.
    struct Outcome {
        std::vector<zeq::AUDIOTRACKSTATUS> statuses;
        bool capturing;
        int timers;
        std::vector<std::string> engineCalls;
    };
    // Each way runs on a new track, with the sink's calls and the journal emptied first, so
    // neither sees traces of the other.
    const auto run = [&](bool twoSteps) {
        DropTrack();
        track = MakeTrack();
        sink.calls.clear();
        journal.Clear();
        ASSERT_EQ(track->SetAudioTrackStatusSink(&sink), ZEQ_S_OK);
        if (twoSteps) {
            ASSERT_EQ(track->Start(false), ZEQ_S_OK);
            EXPECT_FALSE(Capturing()) << "Start(false) starts no capture";
            ASSERT_EQ(track->StartCaptureEngine(), ZEQ_S_OK);
        } else {
            ASSERT_EQ(track->Start(true), ZEQ_S_OK);
        }
    };
    const auto outcome = [&]() {
        Outcome o;
        for (const auto& c : sink.calls)
            o.statuses.push_back(c.status);
        o.capturing = Capturing();
        // Runs the statistics thread before the journal is read, so engine calls made on that
        // thread are compared as well.
        o.timers = ScheduledAfterRun();
        // Only the engine's calls are kept, and only up to the opening parenthesis, because
        // arguments such as the channel id can differ between two tracks.
        for (const std::string& call : journal.Calls())
            if (call.rfind("ITavAudioEngine::", 0) == 0)
                o.engineCalls.push_back(call.substr(0, call.find('(')));
        return o;
    };
    run(true);
    const Outcome twoSteps = outcome();
    run(false);
    const Outcome oneStep = outcome();
    EXPECT_EQ(twoSteps.statuses, oneStep.statuses);
    // Two empty lists would be equal too, so the content is checked as well: the sink is asked
    // once, and Start(false) does not ask it.
    EXPECT_EQ(twoSteps.statuses, std::vector<zeq::AUDIOTRACKSTATUS>{zeq::AUDIO_LOCALTRACK_START});
    EXPECT_TRUE(twoSteps.capturing);
    EXPECT_TRUE(oneStep.capturing);
    EXPECT_EQ(twoSteps.timers, 1);
    EXPECT_EQ(oneStep.timers, 1);
    EXPECT_EQ(twoSteps.engineCalls, oneStep.engineCalls);
}

TEST_F(LocalAudioTrack, StopTwiceMakesNoSecondEngineCall)
{
    StartWith(zeq::ZeqCodecType_PCMU);
    EXPECT_EQ(ScheduledAfterRun(), 1);
    EXPECT_EQ(track->Stop(), ZEQ_S_OK);
    EXPECT_FALSE(Capturing());
    // The count is read without running the thread again: Stop itself waits until its event has
    // been handled.
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), 0) << "the stop event ran before Stop returned";
    EXPECT_EQ(sink.Count(zeq::AUDIO_LOCALTRACK_STOP), 1);
    EXPECT_TRUE(HasLine(CidLine("CZeqLocalAudioTrack::Stop, end, ret=, ret=0"), 2));
    EXPECT_EQ(SendEncoded(160), -1) << "the transport is unbound";

    // The second Stop ends at the stopped mark, before the engine or the sink is involved.
    journal.Clear();
    const size_t sinkCalls = sink.calls.size();
    EXPECT_EQ(track->Stop(), ZEQ_S_OK);
    EXPECT_EQ(journal.Calls().size(), 0u);
    EXPECT_EQ(sink.calls.size(), sinkCalls);
}

TEST_F(LocalAudioTrack, StopAfterStopCaptureEngineLeavesTheTimerToUnInit)
{
    StartWith(zeq::ZeqCodecType_PCMU);
    EXPECT_EQ(ScheduledAfterRun(), 1);
    // This marks the track as stopped but sends no stop event for the timer. The Stop below sees
    // the mark and returns early, so the timer is left for UnInit.
    EXPECT_EQ(track->StopCaptureEngine(), ZEQ_S_OK);
    EXPECT_FALSE(Capturing());
    journal.Clear();
    EXPECT_EQ(track->Stop(), ZEQ_S_OK) << "already stopped";
    EXPECT_EQ(journal.Calls().size(), 0u);
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), 1);
    AdvanceClockMs(1000);
    capture.Clear();
    EXPECT_EQ(RunStatThread(), 1) << "the timer still ticks";
    EXPECT_TRUE(HasLine(Line("CZeqLocalAudioTrack::OnTimer, GetAudioStatus false while audio is not init or "
                             "start, pEngine = nullptr, m_bStoped = 1"),
                        0));
    EXPECT_EQ(track->UnInit(), ZEQ_S_OK);
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), 0);
    EXPECT_EQ(corekit::testing::SingletonThreadUsers(kStatThread), 0);
}

// The application's UnInit lets go of the engine; a second one and the
// destructor afterwards are no misuse and say nothing above information.
TEST_F(LocalAudioTrack, UnInitAgainAndTheDestructorAfterUnInitAreQuiet)
{
    StartWith(zeq::ZeqCodecType_PCMU);
    ASSERT_EQ(track->UnInit(), ZEQ_S_OK);
    capture.Clear();
    EXPECT_EQ(track->UnInit(), ZEQ_S_OK);
    DropTrack();
    for (const auto& line : capture.Lines())
        EXPECT_GT(line.level, 1u) << line.text;
}

TEST_F(LocalAudioTrack, StopCaptureEngineNeedsChannelAndSinkAndPassesRefusals)
{
    EXPECT_EQ(track->StopCaptureEngine(), ZEQ_E_FAIL) << "no sink";
    ASSERT_EQ(track->SetAudioTrackStatusSink(&sink), ZEQ_S_OK);
    // StopCaptureEngine returns the sink's code unchanged, whereas Start translates a refusal into
    // a code of its own.
    sink.answers[zeq::AUDIO_LOCALTRACK_STOP] = 0x46014199;
    EXPECT_EQ(track->StopCaptureEngine(), static_cast<ZEQRESULT>(0x46014199));
    EXPECT_EQ(track->SetAudioTrackStatusSink(nullptr), ZEQ_E_POINTER);
}

// The stand-in's managers keep its engine alive while the track holds them;
// an engine of another framework gives none, so it can go away first.
TEST_F(LocalAudioTrack, UnInitAfterTheEngineIsGoneStillStopsTheTimerAndLetsGo)
{
    DropTrack();
    auto other = std::make_shared<zeqtest::RecordingAudioEngine>(48000);
    other->recordChannels = true;
    // The track keeps only a weak pointer, so `other` decides how long this engine lives.
    track = new zeq::CZeqLocalAudioTrack(std::static_pointer_cast<ITavAudioEngine>(other));
    track->AddRef();
    ASSERT_EQ(track->Init(kCallId), ZEQ_S_OK);
    sink.wrapper = nullptr;
    ASSERT_EQ(track->SetRTPChannel(&channel), ZEQ_S_OK);
    ASSERT_EQ(track->SetAudioTrackStatusSink(&sink), ZEQ_S_OK);
    ASSERT_EQ(track->Start(true), ZEQ_S_OK);
    uint64_t identity = 77;
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_ZEQIdentity, &identity, sizeof identity), ZEQ_S_OK);
    EXPECT_EQ(ScheduledAfterRun(), 1);
    EXPECT_EQ(channel.Refs(), 2u) << "the track and its transport";
    // Drops the engine while the track is still running. UnInit then has no engine to call and
    // returns a failure, but it must still end the timer, leave the thread and release the
    // channel, the transport and the entity.
    other.reset();
    capture.Clear();
    EXPECT_EQ(track->UnInit(), ZEQ_E_FAIL);
    EXPECT_TRUE(HasLine(Line("CZeqLocalAudioTrack::UnInit  m_pEngine expired!"), 1));
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), 0);
    EXPECT_EQ(corekit::testing::SingletonThreadUsers(kStatThread), 0);
    EXPECT_EQ(channel.Refs(), 0u);
    EXPECT_FALSE(track->GetAudioDataTransport());
    EXPECT_TRUE(zeqStore::testing::LiveEntities().empty());
    EXPECT_EQ(track->Init(kCallId), ZEQ_E_FAIL) << "a track serves one run";
}

// One row per codec, with the payload type the track should choose and whether the engine accepts
// it.
struct CodecCase {
    const char* name;
    int codecType; // -1: no codec
    int32_t payloadType;
    bool encoded; // the stand-in encodes G.711 and Opus only, and refuses the rest
};

// No codec, comfort noise and an unknown type all fall back to payload type 101, the one used for
// Opus.
TEST_F(LocalAudioTrack, SetCodecChoosesTheEnginePayloadType)
{
    const CodecCase cases[] = {
        {"none", -1, 101, true},
        {"PCMU", zeq::ZeqCodecType_PCMU, 0, true},
        {"PCMA", zeq::ZeqCodecType_PCMA, 8, true},
        {"iLBC", zeq::ZeqCodecType_iLBC, 102, false},
        {"Opus", zeq::ZeqCodecType_OPUS, 101, true},
        {"G.722", zeq::ZeqCodecType_G722, 9, false},
        {"comfort noise", zeq::ZeqCodecType_CN, 101, true},
        {"G.729", zeq::ZeqCodecType_G729, 18, false},
        {"G.722.1 24", zeq::ZeqCodecType_G7221_24, 103, false},
        {"G.722.1 32", zeq::ZeqCodecType_G7221_32, 104, false},
        {"G.722.2", zeq::ZeqCodecType_G7222, 107, false},
        {"unknown", zeq::ZeqCodecType_H264, 101, true},
    };
    for (const CodecCase& c : cases) {
        SCOPED_TRACE(c.name);
        DropTrack();
        track = MakeTrack();
        journal.Clear();
        const ZEQRESULT expected = c.encoded ? ZEQ_S_OK : ZEQ_E_FAIL;
        if (c.codecType < 0) {
            EXPECT_EQ(track->SetCodec(nullptr), expected);
        } else {
            EXPECT_EQ(SetCodec(static_cast<zeq::ZeqCodecType>(c.codecType)), expected);
        }
        tt::RecordChannelState state;
        ASSERT_TRUE(tt::FindRecordChannel(engine.get(), track->GetChannelId(), state));
        // A refused codec leaves the channel with no payload type, shown as -1, and SetCodec
        // returns a failure.
        EXPECT_EQ(state.iSendPayloadType, c.encoded ? c.payloadType : -1);
        const std::string pt = std::to_string(c.payloadType);
        const std::string ch = std::to_string(track->GetChannelId());
        // These counts hold for refused codecs too: the track still makes the remaining calls
        // after the engine has said no.
        EXPECT_EQ(CountCalls("ITavAudioEngine::SetSendCodec(" + ch + "," + pt + ",0)"), 1);
        EXPECT_EQ(CountCalls("ITavAudioEngine::ApplySendCodec(" + ch + ",0)"), 1);
        EXPECT_EQ(CountCalls("ITavAudioEngine::GetCodecVersion(" + pt + ")"), 1);
        // The bandwidth is asked for only with payload types 101 and 102, so PCMU, for example,
        // causes no such call.
        const bool asksBandwidth = c.payloadType == 101 || c.payloadType == 102;
        EXPECT_EQ(CountCalls("ITavAudioEngine::GetCodecBandwidth(" + pt + ")"), asksBandwidth ? 1 : 0);
    }
}

TEST_F(LocalAudioTrack, SetCodecRefusals)
{
    // The hexel codecs wait for their option.
    for (auto type : {zeq::ZeqCodecType_HexelHP, zeq::ZeqCodecType_HexelULP}) {
        journal.Clear();
        // Refused by the track itself, before the engine hears of the codec.
        EXPECT_EQ(SetCodec(type), ZEQ_E_FAIL);
        EXPECT_EQ(CountCallsStartingWith("ITavAudioEngine::SetSendCodec"), 0);
    }
    EXPECT_TRUE(HasLine(Line("CZeqLocalAudioTrack::SetCodec, failed to set codec because Hexel is disabled"), 1));
    // A codec that is not audio, or does not tell its type.
    auto* video = new zeqtest::TypedCodec(zeq::ZeqCodecType_H264, zeq::ZeqMediaType_Video);
    // The test keeps a reference of its own, so the codec survives whatever the track does with it
    // until the Release below.
    video->AddRef();
    EXPECT_EQ(track->SetCodec(video), ZEQ_E_FAIL);
    // Now the media type is right but the query for the codec type fails, so each of the two
    // conditions is tested alone.
    video->codecTypeResult = ZEQ_E_FAIL;
    video->mediaType = zeq::ZeqMediaType_Audio;
    EXPECT_EQ(track->SetCodec(video), ZEQ_E_FAIL);
    video->Release();
    // Without record channel the codec is kept all the same.
    ASSERT_EQ(track->CloseMediaDevice(), ZEQ_S_OK);
    auto* pcma = new zeqtest::TypedCodec(zeq::ZeqCodecType_PCMA);
    pcma->AddRef();
    // The codec is stored before the channel is looked at, so the call fails and GetCodec still
    // returns it.
    EXPECT_EQ(track->SetCodec(pcma), ZEQ_E_FAIL);
    EXPECT_TRUE(HasLine(Line("CZeqLocalAudioTrack::SetCodec, failed to set codec because the channel not created"), 0));
    zeq::IZeqMediaCodec* held = nullptr;
    ASSERT_EQ(track->GetCodec(&held), ZEQ_S_OK);
    EXPECT_EQ(held, pcma);
    // GetCodec added a reference for the caller; the second Release gives back the test's own.
    held->Release();
    pcma->Release();
}

TEST_F(LocalAudioTrack, VoiceLevelsComeFromTheEngineAndNeedIt)
{
    StartWith(zeq::ZeqCodecType_PCMU);
    // Levels are measured on captured audio, so some must pass before they are read.
    tt::AdvanceAudio(100);
    uint32_t level = 0;
    int32_t dbLevel = 0;
    EXPECT_EQ(track->GetVoiceLevel(level), ZEQ_S_OK);
    EXPECT_GT(level, 0u) << "the default tone is captured";
    EXPECT_EQ(track->GetVoiceDBLevel(dbLevel), ZEQ_S_OK);
    EXPECT_LT(dbLevel, 0);
    // -127 is the value written when no level is available, so a measured level has to lie above
    // it.
    EXPECT_GT(dbLevel, -127);
    // A track whose engine is gone.
    DropTrack();
    track = new zeq::CZeqLocalAudioTrack(std::weak_ptr<ITavAudioEngine>());
    track->AddRef();
    // Preset to show that a failure overwrites the output with -127. GetVoiceLevel fails as well,
    // with a line of its own in the trace.
    dbLevel = 5;
    EXPECT_EQ(track->GetVoiceDBLevel(dbLevel), ZEQ_E_FAIL);
    EXPECT_EQ(dbLevel, -127);
    EXPECT_EQ(track->GetVoiceLevel(level), ZEQ_E_FAIL);
    EXPECT_TRUE(HasLine(Line("CZeqLocalAudioTrack::GetVoiceLevel  m_pEngine expired!"), 1));
    EXPECT_EQ(track->SetTrackLabel(9), ZEQ_S_OK) << "the label is kept without engine";
    uint32_t label = 0;
    EXPECT_EQ(track->GetTrackLabel(label), ZEQ_S_OK);
    EXPECT_EQ(label, 9u);
}

TEST_F(LocalAudioTrack, ChannelBindingReachesTheTransport)
{
    // The track was not started: binding a channel is enough for the transport to send through it.
    ASSERT_EQ(track->SetRTPChannel(&channel), ZEQ_S_OK);
    EXPECT_TRUE(HasLine(Line("CZeqLocalAudioTrack::SetRTPChannel  SetQVFIdForSI, CSI = 0"), 2));
    EXPECT_EQ(SendEncoded(20), 0);
    EXPECT_EQ(channel.SentCount(), 1u);
    ASSERT_EQ(track->SetRTPChannel(nullptr), ZEQ_S_OK);
    EXPECT_EQ(SendEncoded(20), -1);
    EXPECT_EQ(channel.SentCount(), 1u);
    // Both the track and its transport held the channel, and unbinding has to release both
    // references.
    EXPECT_EQ(channel.Refs(), 0u);
    // Starts out pointing at a real channel, to show that success with no channel bound writes
    // null.
    velo::IRTPChannel* held = &channel;
    ASSERT_EQ(track->GetRTPChannel(&held), ZEQ_S_OK);
    EXPECT_EQ(held, nullptr);
}

TEST_F(LocalAudioTrack, ALabelReachesTheEngine)
{
    EXPECT_EQ(track->SetTrackLabel(7), ZEQ_S_OK);
    EXPECT_EQ(CountCalls("ITavAudioEngine::SetSendTrackLabel(7)"), 1);
}

// `channelAsReserved` tells whether the step passes the record channel's id in the sink's reserved
// field; otherwise the field is 0.
struct SinkStepCase {
    const char* name;
    std::function<ZEQRESULT(zeq::CZeqLocalAudioTrack&)> call;
    zeq::AUDIOTRACKSTATUS status;
    bool channelAsReserved;
};

TEST_F(LocalAudioTrack, AudioUnitStepsGoToTheSink)
{
    const SinkStepCase cases[] = {
        {"dispose", [](zeq::CZeqLocalAudioTrack& t) { return t.DisposeAudioUnit4IOS(); }, zeq::AUDIO_LOCALTRACK_DISPOSE,
         true},
        {"special init", [](zeq::CZeqLocalAudioTrack& t) { return t.SpecialInit4LocalAudioTrack(); },
         zeq::AUDIO_LOCALTRACK_SPECIALINIT, true},
        {"mandatory start", [](zeq::CZeqLocalAudioTrack& t) { return t.MandatoryStartOrStopAudioUnit(true); },
         zeq::AUDIO_LOCALTRACK_MANDATORY_START, false},
        {"mandatory stop", [](zeq::CZeqLocalAudioTrack& t) { return t.MandatoryStartOrStopAudioUnit(false); },
         zeq::AUDIO_LOCALTRACK_MANDATORY_STOP, false},
    };
    for (const SinkStepCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new track has no sink yet, which the first call needs in order to fail. The single
        // recorded call further down also shows that this first attempt did not reach the sink.
        DropTrack();
        track = MakeTrack();
        sink.calls.clear();
        sink.answers.clear();
        EXPECT_EQ(c.call(*track), ZEQ_E_FAIL) << "no sink";
        ASSERT_EQ(track->SetAudioTrackStatusSink(&sink), ZEQ_S_OK);
        EXPECT_EQ(c.call(*track), ZEQ_S_OK);
        ASSERT_EQ(sink.calls.size(), 1u);
        EXPECT_EQ(sink.calls[0].status, c.status);
        EXPECT_EQ(sink.calls[0].callId, kCallId);
        EXPECT_EQ(sink.calls[0].reserved, c.channelAsReserved ? track->GetChannelId() : 0);
        // These steps turn a refusal into ZEQ_E_FAIL, unlike StopCaptureEngine, which hands the
        // same code through.
        sink.answers[c.status] = 0x46014199;
        EXPECT_EQ(c.call(*track), ZEQ_E_FAIL);
        ASSERT_EQ(track->CloseMediaDevice(), ZEQ_S_OK);
        // With no refusal preset, the next failure can only come from the closed record channel.
        sink.answers.clear();
        EXPECT_EQ(c.call(*track), ZEQ_E_FAIL) << "no record channel";
    }
}

TEST_F(LocalAudioTrack, EntityOfTheIdentityCall)
{
    // The low 32 bits hold the call id, the high 32 bits the session type. The session type is
    // widened to 64 bits first, because shifting a 32-bit value by 32 is undefined.
    uint64_t identity = (uint64_t{0} << 32) | 4242u;
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_ZEQIdentity, &identity, sizeof identity), ZEQ_S_OK);
    auto live = zeqStore::testing::LiveEntities();
    ASSERT_EQ(live.size(), 2u) << "the track's and its transport's";
    EXPECT_EQ(Entity(live[0]).callId, 4242u);
    EXPECT_EQ(Entity(live[0]).kind, zeqStore::kEntityMainAudio);
    // The list is in order of creation here: the track's entity, then the transport's.
    EXPECT_EQ(track->GetAudioDataTransport()->GetTrackvaultEntity(), live[1]);
    EXPECT_EQ(CountCalls("ITavAudioEngine::SetChannelIdentity(1,4242)"), 1);

    journal.Clear();
    // An entity for the same call is kept, and ZEQ_S_FALSE reports that nothing had to be done.
    EXPECT_EQ(track->CreateTrackvaultEntity(), ZEQ_S_FALSE);
    EXPECT_TRUE(
        HasLine(CidLine("CZeqLocalAudioTrack::CreateTrackvaultEntity, same CallId to create. Do nothing", 4242), 2));
    // The same call under another session type changes nothing further.
    identity = (uint64_t{3} << 32) | 4242u;
    EXPECT_EQ(track->UpdateIdentityToInstances(), ZEQ_S_FALSE);
    EXPECT_EQ(CountCallsStartingWith("ITavAudioEngine::SetChannelIdentity"), 0);
    EXPECT_EQ(zeqStore::testing::LiveEntities().size(), 2u);
}

TEST_F(LocalAudioTrack, AFailedEntityLeavesNoneAndPushesNoIdentity)
{
    // Applies to the next creation only. 0x4600F001 has bits set under the mask 0xF000, which
    // makes it a failure, while 0x46000001 further down has none of them set.
    zeqStore::testing::SetNextEntityCreationResult(0x4600F001);
    uint64_t identity = 4343u;
    // The option is accepted even though the entity cannot be created; the failure shows only in
    // the trace and in what is left undone.
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_ZEQIdentity, &identity, sizeof identity), ZEQ_S_OK);
    EXPECT_TRUE(zeqStore::testing::LiveEntities().empty());
    EXPECT_TRUE(HasLine(Line("CZeqLocalAudioTrack::CreateTrackvaultEntity, create TrackvaultEntity failed!"), 0));
    EXPECT_EQ(CountCallsStartingWith("ITavAudioEngine::SetChannelIdentity"), 0);
    EXPECT_EQ(track->GetAudioDataTransport()->GetTrackvaultEntity(), nullptr);
    // The transport must not learn the call either, or it would carry an identity that the track
    // does not have.
    EXPECT_EQ(track->GetAudioDataTransport()->m_uCallId, 0u);
    // A code without those bits is a success that keeps the entity.
    zeqStore::testing::SetNextEntityCreationResult(0x46000001);
    EXPECT_EQ(track->CreateTrackvaultEntity(), ZEQ_S_FALSE);
    // Only the track's own entity exists now, since this direct call does not create one for the
    // transport.
    EXPECT_EQ(zeqStore::testing::LiveEntities().size(), 1u);
}

TEST_F(LocalAudioTrack, UnInitReleasesTheEntityUnderTheIdentityCall)
{
    uint64_t identity = 5151u;
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_ZEQIdentity, &identity, sizeof identity), ZEQ_S_OK);
    // Fetched before UnInit, after which the list is empty. From then on the pointer serves only
    // for comparison and must not be dereferenced.
    zeqStore::ITrackvaultEntity* entity = zeqStore::testing::LiveEntities().front();
    EXPECT_EQ(track->UnInit(), ZEQ_S_OK);
    EXPECT_TRUE(zeqStore::testing::LiveEntities().empty());
    const auto releases = zeqStore::testing::EntityReleases();
    ASSERT_EQ(releases.size(), 2u) << "the track's and its transport's";
    // Searches for the track's release instead of relying on whether the track or its transport
    // lets go first.
    const auto own = std::find_if(releases.begin(), releases.end(),
                                  [&](const zeqStore::testing::EntityRelease& r) { return r.entity == entity; });
    ASSERT_NE(own, releases.end());
    EXPECT_EQ(own->callId, 5151u);
    EXPECT_EQ(own->kind, zeqStore::kEntityMainAudio);
    EXPECT_EQ(track->GetChannelId(), -1);
    // The closing line carries the identity's call, 5151, and not the one given to Init.
    EXPECT_TRUE(HasLine(CidLine("CZeqLocalAudioTrack::Uninit(), end", 5151), 2));
}

} // namespace

namespace {

// Answers each callback with success and keeps nothing, since only its address matters to the
// test.
class QuietObserver : public zeq::IZeqAudioEngineStatusObserver {
public:
    ZEQRESULT OnAudioEngineStatus(const zeq::_tagEventAudioEngineStatus&, const zeq::_tagAudioDeviceErrorInfo*) override
    {
        return ZEQ_S_OK;
    }
    ZEQRESULT OnAudioEngineEvent(int, const void*, uint32_t) override { return ZEQ_S_OK; }
    ZEQRESULT GetAudioConfigData(int, void*, uint32_t&, unsigned long) override { return ZEQ_S_OK; }
};

TEST_F(LocalAudioTrack, EngineStatusObserversAreKept)
{
    QuietObserver observer;
    EXPECT_EQ(track->AddObserver(nullptr), ZEQ_E_POINTER);
    EXPECT_EQ(track->AddObserver(&observer), ZEQ_S_OK);
    // An observer is listed at most once, so a single removal is enough and the second one finds
    // nothing. It lives on the stack here and has to be off the list before the test ends.
    EXPECT_EQ(track->AddObserver(&observer), ZEQ_E_ALREADYEXIST);
    EXPECT_EQ(track->RemoveObserver(&observer), ZEQ_S_OK);
    EXPECT_EQ(track->RemoveObserver(&observer), ZEQ_E_FAIL);
}

} // namespace
