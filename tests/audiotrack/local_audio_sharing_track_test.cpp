// The sharing track's life cycle, codec, options, statistics and sync.
#include <cstring>

#include "LocalAudioSharingTrackSupport.h"
#include "ZeqMediaSyncBox.h"
#include "fakes/FakeExternalRenderer.h"
#include "ZeqMediaSyncController.h"
#include "zeq/ZeqInterfaceIds.h"

namespace zeqtest {
namespace {

using zeq::CZeqLocalAudioSharingTrack;
// What the track answers when it has a sync controller but no common timestamp has been set yet.
constexpr ZEQRESULT kSyncNotReady = static_cast<ZEQRESULT>(0x46004128);

// --- Init --------------------------------------------------------------

TEST_F(LocalAudioSharingTrackTest, InitTable)
{
    // One way for Init to go, run against the fixture itself. The run function builds the track it
    // needs and returns the answer of the last Init, which is compared with expected.
    struct Case {
        const char* name;
        std::function<ZEQRESULT(LocalAudioSharingTrackTest&)> run;
        ZEQRESULT expected;
        const char* line; // a level-0 or level-1 line the case must leave
    };
    const Case cases[] = {
        {"no channel manager",
         [](LocalAudioSharingTrackTest& t) {
             // The case puts its own track into the fixture's pointer, so what was there is
             // dropped first. An empty weak pointer stands for an engine that does not exist.
             t.DropTrack();
             t.track = new CZeqLocalAudioSharingTrack(std::weak_ptr<ITavAudioEngine>());
             t.track->AddRef();
             return t.track->Init(kCallId);
         },
         ZEQ_E_FAIL, "CZeqLocalAudioSharingTrack::Init(), m_channelMgr is NULL!"},
        {"second Init",
         [](LocalAudioSharingTrackTest& t) {
             // MakeTrack without an argument has already called Init, so the call below is the
             // second one. It succeeds and makes no second channel, as the count after the run
             // checks.
             t.MakeTrack();
             return t.track->Init(kCallId);
         },
         ZEQ_S_OK, nullptr},
        {"engine gone, after UnInit",
         [](LocalAudioSharingTrackTest& t) {
             t.MakeTrack();
             // UnInit lets go of the engine, so a track cannot be brought back with another Init;
             // it fails as if the engine had expired.
             EXPECT_EQ(t.track->UnInit(), ZEQ_S_OK);
             return t.track->Init(kCallId);
         },
         ZEQ_E_FAIL, "CZeqLocalAudioSharingTrack::Init  m_pEngine expired!"},
        {"after a failed thread",
         [](LocalAudioSharingTrackTest& t) {
             // With the statistics thread absent, the first Init fails after the channel was made.
             // The thread is then put back, so the second Init fails for another reason: the
             // channel of the first attempt is still there. A failed Init is therefore not to be
             // retried on the same track.
             corekit::testing::SetSingletonThreadMode(kStatThread, corekit::testing::Thread0Mode::Absent);
             t.MakeTrack(false);
             EXPECT_EQ(t.track->Init(kCallId), ZEQ_E_FAIL);
             EXPECT_TRUE(t.HasLineOf("Failed to GetSingletonThread a statics thread"));
             corekit::testing::SetSingletonThreadMode(kStatThread, corekit::testing::Thread0Mode::Manual);
             return t.track->Init(kCallId);
         },
         ZEQ_E_FAIL, "CZeqLocalAudioSharingTrack::Init(), Record channle has existed! m_iChannelId_Record="},
        {"no sharing channel",
         [](LocalAudioSharingTrackTest& t) {
             // The failure is armed before the track is made and hits the next
             // CreateSharingChannel, which is the one inside Init.
             tavaudioengine::testing::FailNextEngineCall("CreateSharingChannel", -1);
             t.MakeTrack(false);
             return t.track->Init(kCallId);
         },
         ZEQ_E_FAIL, "CZeqLocalAudioSharingTrack::Init(), m_pRecordTransport is NULL! m_pRecordTransport="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Trace and journal are emptied for each case, so that a line or a call left by an earlier
        // case cannot satisfy this one.
        capture.Clear();
        journal.Clear();
        EXPECT_EQ(c.run(*this), c.expected);
        if (c.line) {
            EXPECT_TRUE(HasLineOf(c.line));
        }
        // At most one, not exactly one, because some cases fail before they reach the channel
        // manager.
        EXPECT_LE(CountCalls("AudioChannelManagerInterface::CreateSharingChannel(0)"), 1);
        DropTrack();
    }
}

TEST_F(LocalAudioSharingTrackTest, InitMakesChannelTransportAndIdentity)
{
    // Without Init the track has no channel, and -1 says so.
    EXPECT_EQ(MakeTrack(false)->GetChannelId(), -1);
    ASSERT_EQ(track->Init(kCallId), ZEQ_S_OK);
    const int32_t id = tavaudioengine::testing::SharingChannelId(engine.get());
    EXPECT_NE(id, -1);
    EXPECT_EQ(track->GetChannelId(), id);
    ASSERT_NE(track->GetAudioDataTransport(), nullptr);
    EXPECT_EQ(CountCalls("AudioChannelManagerInterface::SetAudioSyncInterface"), 1);
    // The identity has 3 in its upper 32 bits and the call id in the lower 32. With a call id of 5
    // it would be 12884901888 + 5 = 12884901893. The constant must be 64 bits wide before the
    // shift, since shifting a 32-bit 3 by 32 is undefined.
    const uint64_t identity = (3ULL << 32) | kCallId;
    EXPECT_EQ(
        CountCalls("ITavAudioEngine::SetChannelIdentity(" + std::to_string(id) + "," + std::to_string(identity) + ")"),
        1);
    EXPECT_TRUE(HasLine(Line("CZeqLocalAudioSharingTrack::Init(), end CodecChannelID =" + std::to_string(id) +
                             " [cid=" + std::to_string(kCallId) + "]"),
                        2));
    // The channel stays the track's after UnInit.
    EXPECT_EQ(track->UnInit(), ZEQ_S_OK);
    EXPECT_EQ(track->GetChannelId(), id);
    // The transport goes with UnInit although the channel id stays, so code that runs after UnInit
    // must check this pointer and not the id.
    EXPECT_EQ(track->GetAudioDataTransport(), nullptr);
}

TEST_F(LocalAudioSharingTrackTest, QueryInterfaceAnswersItsFaces)
{
    MakeTrack();
    void* out = nullptr;
    EXPECT_EQ(track->QueryInterface(zeq::IID_IZeqMediaSyncObject, &out), ZEQ_S_OK);
    // The track has several base classes, so the address of this face may differ from that of the
    // track. The cast yields the face's address, which is what a void pointer must hold for the
    // caller to cast it back.
    EXPECT_EQ(out, static_cast<zeq::IZeqMediaSyncObject*>(track));
    // A successful QueryInterface hands out a reference, which is given back here.
    static_cast<zeq::IZeqMediaSyncObject*>(out)->Release();
    // A null out pointer is refused even for an interface that the track does have.
    EXPECT_EQ(track->QueryInterface(zeq::IID_IZeqMediaSyncObject, nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(track->QueryInterface(zeq::IID_IZeqLocalAudioTrack, nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(track->QueryInterface(zeq::IID_IZeqMediaSyncController, &out), ZEQ_E_NOINTERFACE);
    zeq::IZeqExternalInputter* inputter = nullptr;
    EXPECT_EQ(track->GetExternalInputter(&inputter), ZEQ_E_NOINTERFACE);
}

// --- Start and Stop ------------------------------------------------------

TEST_F(LocalAudioSharingTrackTest, StartAndStopTable)
{
    // The sink stands for the engine's side of a start: engineAnswer is what it returns to the
    // start request, and the other fields are what the track must make of that answer.
    struct Case {
        ZEQRESULT engineAnswer;
        ZEQRESULT started;
        bool sendingAfterStart;
        int stopRequests;
    };
    // Two different engine answers, 0x46014163 and 0x46014167, become the same result 0x46014106,
    // while a plain failure becomes 0x46014103. A refused start turns sending off again and leaves
    // nothing to stop, hence the zero stop requests.
    const Case cases[] = {
        {ZEQ_S_OK, ZEQ_S_OK, true, 1},
        {static_cast<ZEQRESULT>(0x46014163), static_cast<ZEQRESULT>(0x46014106), false, 0},
        {static_cast<ZEQRESULT>(0x46014167), static_cast<ZEQRESULT>(0x46014106), false, 0},
        {ZEQ_E_FAIL, static_cast<ZEQRESULT>(0x46014103), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.engineAnswer);
        MakeTrack();
        sink.calls.clear();
        sink.answers.clear();
        ASSERT_EQ(track->SetAudioTrackStatusSink(&sink), ZEQ_S_OK);
        // A Stop before any start tells the engine nothing.
        EXPECT_EQ(track->Stop(), ZEQ_S_OK);
        EXPECT_EQ(sink.Total(), 0);
        // An answer is entered for the failing rows alone; the first row relies on the sink's own
        // answer, which counts as success.
        if (c.engineAnswer != ZEQ_S_OK)
            sink.answers[zeq::AUDIO_SHARINGTRACK_START] = c.engineAnswer;
        EXPECT_EQ(track->Start(true), c.started);
        EXPECT_EQ(sink.Count(zeq::AUDIO_SHARINGTRACK_START), 1);
        EXPECT_EQ(track->GetAudioDataTransport()->m_bSendEnabled.load(), c.sendingAfterStart);
        EXPECT_EQ(track->Stop(), ZEQ_S_OK);
        // The stop request follows a successful start and no other. A refused start adds none, yet
        // Stop itself still returns success.
        EXPECT_EQ(sink.Count(zeq::AUDIO_SHARINGTRACK_STOP), c.stopRequests);
        EXPECT_FALSE(track->GetAudioDataTransport()->m_bSendEnabled.load());
        EXPECT_EQ(track->Stop(), ZEQ_S_OK);
        // The second Stop leaves the count as it was, so stopping twice is harmless and is not
        // reported twice.
        EXPECT_EQ(sink.Count(zeq::AUDIO_SHARINGTRACK_STOP), c.stopRequests);
        DropTrack();
    }
    EXPECT_FALSE(tavaudioengine::testing::SharingMuted(engine.get()));
}

// A missing sink is not the same as a refusing one. Here Start returns a failure but leaves the
// transport's send flag on, whereas a refusal from the sink, as in the table above, turns it off.
// A caller that sees the failure cannot conclude that sending is off.
TEST_F(LocalAudioSharingTrackTest, StartWithoutSinkFailsAndKeepsSending)
{
    MakeTrack();
    EXPECT_EQ(track->SetAudioTrackStatusSink(nullptr), ZEQ_E_POINTER);
    EXPECT_EQ(track->Start(false), ZEQ_E_FAIL);
    EXPECT_TRUE(track->GetAudioDataTransport()->m_bSendEnabled.load());
    EXPECT_TRUE(HasLine(Line("CZeqLocalAudioSharingTrack::Start end, ret=" + std::to_string(ZEQ_E_FAIL)), 2));
}

TEST_F(LocalAudioSharingTrackTest, UnInitOfStartedTrackStopsTimerAndTransportWithoutRequest)
{
    StartTrack();
    // The running timer holds one use of the statistics thread; the count must fall back to zero
    // in UnInit, or the thread would be kept for a track that no longer ticks.
    EXPECT_EQ(corekit::testing::SingletonThreadUsers(kStatThread), 1);
    // Drops the start request, so that the total below counts what UnInit alone sends.
    sink.calls.clear();
    EXPECT_EQ(track->UnInit(), ZEQ_S_OK);
    EXPECT_EQ(sink.Total(), 0);
    EXPECT_EQ(track->GetAudioDataTransport(), nullptr);
    EXPECT_EQ(corekit::testing::SingletonThreadUsers(kStatThread), 0);
    tavaudioengine::testing::ClearPushedMetrics(engine.get());
    // Three seconds pass and the thread runs, so a timer still scheduled would have its chance to
    // push a metric.
    AdvanceClockMs(3000);
    RunStatThread();
    EXPECT_TRUE(tavaudioengine::testing::PushedMetrics(engine.get()).empty());
    // The application stops the capture that the release left running.
    EXPECT_EQ(wrapper->StopAudioSharing(), 0);
}

// --- SetCodec -------------------------------------------------------------

TEST_F(LocalAudioSharingTrackTest, SetCodecSelectsOpusAndCallsManagerOncePerCodec)
{
    // The call that selecting Opus must make: codec id 101 with a bandwidth of 60000.
    const std::string opus = "AudioChannelManagerInterface::SetSharingCodec(101,60000)";
    struct Case {
        const char* name;
        int type; // 0: null codec
    };
    // Null, Opus and CN all end in Opus.
    for (const Case& c : {Case{"null", 0}, Case{"Opus", 4}, Case{"CN", 6}}) {
        SCOPED_TRACE(c.name);
        MakeTrack();
        journal.Clear();
        const ZEQRESULT result =
            c.type == 0 ? track->SetCodec(nullptr) : SetCodecType(static_cast<zeq::ZeqCodecType>(c.type));
        EXPECT_EQ(result, ZEQ_S_OK);
        EXPECT_EQ(CountCalls(opus), 1);
        EXPECT_TRUE(HasLine(Line("CZeqLocalAudioSharingTrack::SetCodec, OPUS Codec Bandwidth =60000"), 2));
        EXPECT_EQ(track->SetCodec(nullptr), ZEQ_S_OK);
        // Asking for Opus again with a null codec adds no call: the track compares the codec with
        // the one it has set. Counting by prefix also catches a repeated call with other
        // arguments.
        EXPECT_EQ(CountCallsStartingWith("AudioChannelManagerInterface::SetSharingCodec"), 1);
        EXPECT_EQ(SetCodecType(zeq::ZeqCodecType_PCMU), ZEQ_S_OK);
        // A real change does reach the manager, this time with codec id 0 for PCMU.
        EXPECT_EQ(CountCallsStartingWith("AudioChannelManagerInterface::SetSharingCodec(0,"), 1);
        DropTrack();
    }
}

// Two gates stand in a row: the track's own option and then the engine. The first attempt stops at
// the option and leaves its trace line; the second passes it and fails in the engine.
TEST_F(LocalAudioSharingTrackTest, HexelCodecsNeedTheirOption)
{
    MakeTrack();
    EXPECT_EQ(SetCodecType(zeq::ZeqCodecType_HexelHP), ZEQ_E_FAIL);
    EXPECT_TRUE(
        HasLine(Line("CZeqLocalAudioSharingTrack::SetCodec, failed to set codec because Hexel is disabled"), 1));
    bool on = true;
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_EnableHexel, &on, 1), ZEQ_S_OK);
    // The option can be set but not read; asking for it is answered as an invalid argument.
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_EnableHexel, &on, 1), ZEQ_E_INVALIDARG);
    // The option lets the codec reach the engine, which has no hexel encoder.
    EXPECT_EQ(SetCodecType(zeq::ZeqCodecType_HexelULP), ZEQ_E_FAIL);
    // The journal shows that the second attempt got as far as the manager, so its failure is the
    // engine's and not the track's.
    EXPECT_EQ(CountCallsStartingWith("AudioChannelManagerInterface::SetSharingCodec(106,"), 1);
    // A codec that reports the video media type is refused, though its codec type is an audio one.
    auto* video = new TypedCodec(zeq::ZeqCodecType_PCMA, zeq::ZeqMediaType_Video);
    video->AddRef();
    EXPECT_EQ(track->SetCodec(video), ZEQ_E_FAIL);
    video->Release();
}

// --- Options ---------------------------------------------------------------

TEST_F(LocalAudioSharingTrackTest, SetOptionTable)
{
    MakeTrack();
    const int32_t id = track->GetChannelId();
    // One SetOption call. The size is passed on as given, so a wrong size can be tried with a good
    // value, and failCall makes the named engine call answer -1 to show what the track turns that
    // into.
    struct Case {
        zeq::ZeqTrackOption option;
        uint32_t size;
        uint32_t value;
        const char* failCall; // made to answer -1, or null
        ZEQRESULT expected;
        const char* journaled; // the call it makes, or null
    };
    // These strings are named locals because the table keeps pointers into them; a temporary would
    // be gone before the loop reads it.
    const std::string fec = "ITavAudioEngine::SetFECStatus(" + std::to_string(id) + ",1)";
    const std::string rate = "ITavAudioEngine::SetEncodedBandwidth(" + std::to_string(id) + ",16000)";
    // The rows run in order on one track, and the checks after the loop read what they left
    // behind. Engine failures are treated differently by option: echo cancellation still reports
    // success, bandwidth and transport mode hand back the -1, and FEC and the stereo subscription
    // return ZEQ_E_FAIL.
    const Case cases[] = {
        {zeq::ZeqTrackOption_EnableEC, 1, 1, nullptr, ZEQ_S_OK, "AudioChannelManagerInterface::SetSharingECStatus(1)"},
        {zeq::ZeqTrackOption_EnableEC, 1, 1, "SetSharingECStatus", ZEQ_S_OK, nullptr},
        {zeq::ZeqTrackOption_EnableEC, 4, 1, nullptr, ZEQ_E_INVALIDARG, nullptr},
        {zeq::ZeqTrackOption_EncodedBandwidth, 4, 16000, nullptr, ZEQ_S_OK, rate.c_str()},
        {zeq::ZeqTrackOption_EncodedBandwidth, 4, 16000, "SetEncodedBandwidth", -1, nullptr},
        {zeq::ZeqTrackOption_EncodedBandwidth, 2, 16000, nullptr, ZEQ_E_INVALIDARG, nullptr},
        {zeq::ZeqTrackOption_EnableFEC, 1, 1, nullptr, ZEQ_S_OK, fec.c_str()},
        {zeq::ZeqTrackOption_EnableFEC, 1, 1, "SetFECStatus", ZEQ_E_FAIL, nullptr},
        {zeq::ZeqTrackOption_EnableFEC, 4, 1, nullptr, ZEQ_E_INVALIDARG, nullptr},
        {zeq::ZeqTrackOption_AudioSharingMode, 4, 2, nullptr, ZEQ_S_OK, nullptr},
        {zeq::ZeqTrackOption_AudioSharingMode, 4, 7, nullptr, -1, nullptr},
        {zeq::ZeqTrackOption_AudioSharingTransportMode, 4, 3, nullptr, ZEQ_S_OK,
         "AudioChannelManagerInterface::SetAudioSharingTransportMode(3)"},
        {zeq::ZeqTrackOption_AudioSharingTransportMode, 4, 5, "SetAudioSharingTransportMode", -1, nullptr},
        // The shared audio is encoded mono: a stereo subscription is refused
        // and the refusal reaches the caller; mono is taken.
        {zeq::ZeqTrackOption_AudioSharingSubscribeStereo, 1, 1, nullptr, ZEQ_E_FAIL,
         "ITavAudioEngine::SetContentAudioSubscribeStereo(1)"},
        {zeq::ZeqTrackOption_AudioSharingSubscribeStereo, 1, 0, nullptr, ZEQ_S_OK,
         "ITavAudioEngine::SetContentAudioSubscribeStereo(0)"},
        {zeq::ZeqTrackOption_AudioSharingSubscribeStereo, 1, 0, "SetContentAudioSubscribeStereo", ZEQ_E_FAIL, nullptr},
        {zeq::ZeqTrackOption_SendingData, 1, 0, nullptr, ZEQ_S_OK, nullptr},
        {zeq::ZeqTrackOption_SendingData, 4, 0, nullptr, ZEQ_E_INVALIDARG, nullptr},
        {zeq::ZeqTrackOption_EnableHexel, 4, 1, nullptr, ZEQ_E_INVALIDARG, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.option) + "/" + std::to_string(c.size));
        journal.Clear();
        if (c.failCall)
            tavaudioengine::testing::FailNextEngineCall(c.failCall, -1);
        // The buffer is larger than the sizes used and starts as zeros. The value goes in as four
        // bytes, so on a little-endian machine an option of one byte reads the low byte: 1 is seen
        // as true.
        uint8_t value[8] = {};
        std::memcpy(value, &c.value, sizeof c.value);
        EXPECT_EQ(track->SetOption(c.option, value, c.size), c.expected);
        if (c.journaled) {
            EXPECT_EQ(CountCalls(c.journaled), 1);
        }
        // A row may be refused before it reaches the call that was set to fail. Clearing here
        // keeps that failure from hitting a later row.
        tavaudioengine::testing::ClearEngineCallFailures();
    }
    // What was accepted reads back; the refused modes did not replace it.
    uint32_t mode = 0;
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_AudioSharingMode, &mode, 4), ZEQ_S_OK);
    EXPECT_EQ(mode, 2u);
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_AudioSharingTransportMode, &mode, 4), ZEQ_S_OK);
    EXPECT_EQ(mode, 3u);
    bool sending = true;
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_SendingData, &sending, 1), ZEQ_S_OK);
    EXPECT_FALSE(sending);
    // The transport keeps the opposite flag: SendingData set to false shows up as m_bStopSending
    // being true.
    EXPECT_TRUE(track->GetAudioDataTransport()->m_bStopSending.load());
    bool fecOn = false;
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_EnableFEC, &fecOn, 1), ZEQ_S_OK);
    EXPECT_TRUE(fecOn);
    bool ec = false;
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_EnableEC, &ec, 1), ZEQ_S_OK);
    EXPECT_TRUE(ec);
    EXPECT_EQ(tavaudioengine::testing::KeptSharingValue(engine.get(), "ContentAudioSubscribeStereo"), 0);
    EXPECT_TRUE(
        HasLineOf("CZeqLocalAudioSharingTrack::SetOption(ZeqTrackOption_EnableEC), Invalid paramters, pValue = "));
}

// The size is right and just the pointer is missing, so this checks the null test itself; the
// engine must not be called.
TEST_F(LocalAudioSharingTrackTest, EncodedBandwidthRefusesMissingValue)
{
    MakeTrack();
    journal.Clear();
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_EncodedBandwidth, nullptr, 4), ZEQ_E_INVALIDARG);
    EXPECT_EQ(CountCallsStartingWith("ITavAudioEngine::SetEncodedBandwidth"), 0);
    // Before Init there is no channel: nothing to tell, 0.
    MakeTrack(false);
    uint32_t rate = 16000;
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_EncodedBandwidth, &rate, 4), ZEQ_S_OK);
    bool flag = true;
    // Unlike the bandwidth, these options need what Init makes, so before Init they are refused
    // and not quietly accepted.
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_SendingData, &flag, 1), ZEQ_E_INVALIDARG);
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_EnableFEC, &flag, 1), ZEQ_E_INVALIDARG);
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_EnableFEC, &flag, 1), ZEQ_E_INVALIDARG);
}

// The record is three 32-bit numbers, 12 bytes. A size of 8 and a null pointer are each refused.
// The first two numbers follow the codec: 9216 before a codec is set, 9728 with Opus, which the
// null codec selects, and 9216 again with PCMU.
TEST_F(LocalAudioSharingTrackTest, BandwidthRecord)
{
    MakeTrack();
    uint32_t record[3] = {1, 2, 3};
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_Bandwidth, record, 8), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(HasLine(Line("CZeqLocalAudioSharingTrack::GetOption(ZeqTrackOption_Bandwidth), Invalid argument, "
                             "uSize = 12"),
                        0));
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_Bandwidth, nullptr, 12), ZEQ_E_INVALIDARG);
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_Bandwidth, record, 12), ZEQ_S_OK);
    EXPECT_EQ(record[0], 9216u);
    EXPECT_EQ(record[1], 9216u);
    EXPECT_EQ(record[2], 3u);
    ASSERT_EQ(track->SetCodec(nullptr), ZEQ_S_OK);
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_Bandwidth, record, 12), ZEQ_S_OK);
    EXPECT_EQ(record[0], 9728u);
    EXPECT_EQ(record[1], 9728u);
    EXPECT_EQ(record[2], 3u);
    ASSERT_EQ(SetCodecType(zeq::ZeqCodecType_PCMU), ZEQ_S_OK);
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_Bandwidth, record, 12), ZEQ_S_OK);
    EXPECT_EQ(record[0], 9216u);
}

TEST_F(LocalAudioSharingTrackTest, UnknownOptionsRefusedWithoutTraceAndAllFailWithEngineGone)
{
    MakeTrack();
    uint32_t value[4] = {};
    const zeq::ZeqTrackOption refused[] = {
        zeq::ZeqTrackOption_MaxPayloadSize, zeq::ZeqTrackOption_Cid, zeq::ZeqTrackOption_EnableVAD};
    // These options are refused in both directions, and no trace line mentions them, unlike the
    // known options above that complain about a bad size.
    for (zeq::ZeqTrackOption option : refused) {
        capture.Clear();
        EXPECT_EQ(track->SetOption(option, value, 4), ZEQ_E_INVALIDARG);
        EXPECT_EQ(track->GetOption(option, value, 4), ZEQ_E_INVALIDARG);
        EXPECT_FALSE(HasLineOf("Option"));
    }
    // From here on the engine is gone. That check comes before the check of the option and its
    // size: a size of 1, wrong for the options of four bytes, now gives ZEQ_E_FAIL and not
    // ZEQ_E_INVALIDARG.
    ASSERT_EQ(track->UnInit(), ZEQ_S_OK);
    const zeq::ZeqTrackOption all[] = {zeq::ZeqTrackOption_SendingData,
                                       zeq::ZeqTrackOption_VID,
                                       zeq::ZeqTrackOption_EnableEC,
                                       zeq::ZeqTrackOption_EncodedBandwidth,
                                       zeq::ZeqTrackOption_EnableFEC,
                                       zeq::ZeqTrackOption_AudioSharingMode,
                                       zeq::ZeqTrackOption_AudioSharingTransportMode,
                                       zeq::ZeqTrackOption_AudioSharingSubscribeStereo,
                                       zeq::ZeqTrackOption_EnableHexel,
                                       zeq::ZeqTrackOption_MaxPayloadSize,
                                       zeq::ZeqTrackOption_Cid,
                                       zeq::ZeqTrackOption_EnableVAD};
    for (zeq::ZeqTrackOption option : all)
        EXPECT_EQ(track->SetOption(option, value, 1), ZEQ_E_FAIL) << option;
    EXPECT_TRUE(HasLine(Line("CZeqLocalAudioSharingTrack::SetOption  m_pEngine expired!"), 1));
}

// --- Statistics ---------------------------------------------------------------

TEST_F(LocalAudioSharingTrackTest, TimerComputesBitRateAndReports)
{
    StartTrack();
    tavaudioengine::testing::SetSharingStatisticValue(engine.get(), 77);
    // Removes what the start may have pushed, so that the one metric found below is the tick's.
    tavaudioengine::testing::ClearPushedMetrics(engine.get());
    EXPECT_EQ(SendEncoded(2500), 0);
    // The clock moves first and then the thread is run by hand, so the tick sees exactly 1000 ms
    // since the start.
    AdvanceClockMs(1000);
    RunStatThread();
    zeq::_tagAudioStatistics stats{};
    ASSERT_EQ(track->GetStatistics(stats), ZEQ_S_OK);
    // 2500 bytes * 8 bits over 1000 ms gives 20000 bits per second.
    EXPECT_EQ(stats.uBitRate, 20000u);
    const auto metrics = tavaudioengine::testing::PushedMetrics(engine.get());
    ASSERT_EQ(metrics.size(), 1u);
    EXPECT_EQ(metrics[0].metricId, 16);
    ASSERT_EQ(metrics[0].record.size(), 16u);
    uint32_t id = 0;
    uint32_t bitRate = 0;
    // The record is raw bytes, so the fields are copied out and not read through a cast pointer,
    // which might be misaligned. The id is at offset 0 and the bit rate at offset 8 of the 16
    // bytes.
    std::memcpy(&id, metrics[0].record.data(), 4);
    std::memcpy(&bitRate, metrics[0].record.data() + 8, 4);
    EXPECT_EQ(id, 104u);
    EXPECT_EQ(bitRate, 20000u);
    // The same tick also writes to the store, where the entity must carry the call id, the bit
    // rate and the engine's sharing figure of 77.
    bool found = false;
    for (zeqStore::ITrackvaultEntity* entity : zeqStore::testing::LiveEntities()) {
        zeqStore::testing::EntityRecord record;
        ASSERT_TRUE(zeqStore::testing::ReadEntity(entity, record));
        // The track's entity; its transport has one of the same kind.
        if (record.kind == zeqStore::kEntityAudioSlide && record.bitrateUpdates > 0) {
            found = true;
            EXPECT_EQ(record.callId, kCallId);
            EXPECT_EQ(record.bitrate, 20000u);
            EXPECT_EQ(record.sharingStatistic, 77u);
        }
    }
    EXPECT_TRUE(found);
    // A tick at an unchanged clock counts 1000 ms.
    EXPECT_EQ(SendEncoded(500), 0);
    track->OnTimer(nullptr);
    ASSERT_EQ(track->GetStatistics(stats), ZEQ_S_OK);
    // 500 bytes * 8 over the assumed 1000 ms is 4000. The 2500 bytes of the first tick are not
    // counted again, and the unchanged clock does not lead to a division by zero.
    EXPECT_EQ(stats.uBitRate, 4000u);
}

TEST_F(LocalAudioSharingTrackTest, StatisticsCopyChannelFiguresAndCodec)
{
    MakeTrack();
    // The figures that the engine reports for the channel; each checked value differs from the
    // others, so a mixed-up field would show.
    TavAEChannelStatistics figures{};
    figures.bSending = 1;
    figures.uPacketsSent = 12;
    figures.uBytesSent = 3400;
    figures.dSecondsSent = 0.25;
    figures.uBlocksCaptured = 25;
    struct Case {
        int32_t codecId;
        uint32_t codecType;
    };
    // The engine's codec id is translated to the track's codec type: 0 becomes 1, 101 becomes 4
    // and 107 becomes 12. An id without a translation, 13 here, leaves the caller's field alone,
    // so the 99 put in beforehand is still there.
    for (const Case& c : {Case{13, 99u}, Case{0, 1u}, Case{101, 4u}, Case{107, 12u}}) {
        figures.iPayloadType = c.codecId;
        tavaudioengine::testing::SetSharingSendStatistics(engine.get(), figures);
        zeq::_tagAudioStatistics stats{};
        stats.eCodecType = 99;
        // Starts as 5 to show that the bit rate is written in any case: no tick has run, so it
        // becomes 0.
        stats.uBitRate = 5;
        ASSERT_EQ(track->GetStatistics(stats), ZEQ_S_OK);
        EXPECT_EQ(stats.eCodecType, c.codecType) << c.codecId;
        EXPECT_EQ(stats.uBitRate, 0u);
        EXPECT_EQ(stats.uChannelStatFlag, 1u);
        EXPECT_EQ(stats.uChannelStatValue1, 12u);
        EXPECT_EQ(stats.uChannelStatValue2, 3400u);
        EXPECT_EQ(stats.uChannelStatValue4, 25u);
    }
    ASSERT_EQ(track->UnInit(), ZEQ_S_OK);
    zeq::_tagAudioStatistics stats{};
    // After UnInit there is no channel to ask, and the call fails.
    EXPECT_EQ(track->GetStatistics(stats), ZEQ_E_POINTER);
}

TEST_F(LocalAudioSharingTrackTest, StoppedTrackTickTracesAndSendsNoMetric)
{
    StartTrack();
    ASSERT_EQ(track->GetAudioDataTransport() != nullptr, true);
    // A tick that comes after the stop flag but before the cancel. The test
    // is that tick: no timer of the track's own is scheduled to tick beside
    // it (ticks of one track never run on two threads at once).
    track->GetAudioDataTransport()->m_bSendEnabled.store(false);
    ASSERT_EQ(track->Stop(), ZEQ_S_OK);
    // Cleared after the stop, so a metric found below could come from the direct tick alone.
    tavaudioengine::testing::ClearPushedMetrics(engine.get());
    // A full second has passed, so the tick is skipped for the stopped state and not for lack of
    // elapsed time.
    AdvanceClockMs(1000);
    track->OnTimer(nullptr);
    EXPECT_TRUE(HasLine(Line("CZeqLocalAudioSharingTrack::OnTimer, GetAudioStatus false while audio is not init or "
                             "start, pEngine = nullptr, m_bStoped = 1"),
                        0));
    EXPECT_TRUE(tavaudioengine::testing::PushedMetrics(engine.get()).empty());
}

TEST_F(LocalAudioSharingTrackTest, TimerFailuresAreTracedAndReturned)
{
    MakeTrack();
    // One schedule fails. The track must not believe that its timer runs, so the StopTimer after
    // it finds nothing to cancel and the next StartTimer really schedules.
    corekit::testing::FailNextSchedules(1);
    EXPECT_NE(track->StartTimer(), ZEQ_S_OK);
    EXPECT_TRUE(capture.Contains("CZeqLocalAudioSharingTrack::StartTimer(), Failed to schedule timer, ret="));
    EXPECT_EQ(track->StopTimer(), ZEQ_S_OK) << "nothing to cancel";
    EXPECT_EQ(track->StartTimer(), ZEQ_S_OK);
    EXPECT_EQ(track->StartTimer(), ZEQ_S_OK) << "a second start schedules nothing";
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), 1);
    // A failed cancel keeps the track's mark that a timer is scheduled. Were the mark cleared, the
    // second StopTimer would do nothing and the timer would tick on; the count of zero at the end
    // shows that it was cancelled.
    corekit::testing::FailNextCancels(1);
    EXPECT_NE(track->StopTimer(), ZEQ_S_OK);
    EXPECT_TRUE(capture.Contains("CZeqLocalAudioSharingTrack::StopTimer(), Failed to cancel timer, ret="));
    EXPECT_EQ(track->StopTimer(), ZEQ_S_OK) << "the flag stayed, so it is tried again";
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), 0);
}

// --- Synchronisation -----------------------------------------------------------

TEST_F(LocalAudioSharingTrackTest, SyncBoxAndTimeDifference)
{
    MakeTrack();
    int32_t priority = 0;
    EXPECT_EQ(track->GetSyncPriority(priority), ZEQ_S_OK);
    EXPECT_EQ(priority, 1);
    // An odd starting value, so that the checks below can see that a failing answer leaves the
    // output alone.
    int32_t diff = 12345;
    EXPECT_EQ(track->DecideTimeDiff(1000, diff), ZEQ_E_POINTER);
    // The same question put through the engine, which shows that the track is registered there and
    // that its answer comes back unchanged.
    EXPECT_EQ(tavaudioengine::testing::AskSharingTimeDiff(engine.get(), 1000, diff), ZEQ_E_POINTER);
    EXPECT_EQ(diff, 12345);

    auto* box = new zeq::CZeqMediaSyncBox();
    box->AddRef();
    ASSERT_EQ(box->AddTrack(track), ZEQ_S_OK);
    EXPECT_TRUE(HasLine(Line("CZeqLocalAudioSharingTrack::SetSyncSource, bSyncSource = 1"), 2));
    // Joining the box gives the track a controller, so the answer moves from a null pointer to not
    // ready; the output is still untouched.
    EXPECT_EQ(tavaudioengine::testing::AskSharingTimeDiff(engine.get(), 1000, diff), kSyncNotReady);
    EXPECT_EQ(diff, 12345);
    ASSERT_EQ(box->RemoveTrack(track), ZEQ_S_OK);
    box->Release();

    // A controller of the test's own replaces the box's, so that the common timestamp can be set
    // directly.
    auto* controller = new zeq::CZeqMediaSyncController();
    controller->AddRef();
    ASSERT_EQ(track->SetSyncController(controller), ZEQ_S_OK);
    EXPECT_EQ(track->DecideTimeDiff(1000, diff), kSyncNotReady);
    ASSERT_EQ(controller->SetCommonTimestamp(900), ZEQ_S_OK);
    EXPECT_EQ(tavaudioengine::testing::AskSharingTimeDiff(engine.get(), 1000, diff), ZEQ_S_OK);
    // The difference is the packet's timestamp minus the common one: 1000 - 900 = 100.
    EXPECT_EQ(diff, 100);
    ASSERT_EQ(track->SetSyncController(nullptr), ZEQ_S_OK);
    // The count is back to the test's own reference, so the track has given up the one it held on
    // the controller.
    EXPECT_EQ(controller->GetRefCount(), 1u);
    EXPECT_EQ(track->DecideTimeDiff(1000, diff), ZEQ_E_POINTER);
    controller->Release();
}

// --- Renderers and processing ---------------------------------------------------

TEST_F(LocalAudioSharingTrackTest, DestructorUnregistersWhatTheEngineStillHolds)
{
    MakeTrack();
    // Clears the calls made by Init, among them the registration for sync, so that the counts
    // below belong to this test's steps.
    journal.Clear();
    // A renderer of type 3 is the kind this track takes; the engine learns of it as tap 5. The one
    // of type 1 further down is refused.
    FakeExternalRenderer renderer(3);
    EXPECT_EQ(track->AddExternalRenderer(&renderer, nullptr), ZEQ_S_OK);
    EXPECT_EQ(CountCalls("ITavAudioEngine::AddAudioLocalDataTransport(5)"), 1);
    FakeExternalRenderer other(1);
    EXPECT_EQ(track->AddExternalRenderer(&other, nullptr), ZEQ_E_FAIL);
    EXPECT_EQ(track->AddExternalRenderer(&other, nullptr), ZEQ_E_FAIL) << "nothing was kept of the refused add";
    // The renderer is deliberately not removed first: the destructor has to unregister the tap, or
    // the engine would go on calling into a track that is gone.
    DropTrack();
    EXPECT_EQ(CountCalls("ITavAudioEngine::RemoveAudioLocalDataTransport(5)"), 1);
    // Since the journal was cleared after Init, this one call is the destructor taking the track
    // out as the engine's sync interface.
    EXPECT_EQ(CountCalls("AudioChannelManagerInterface::SetAudioSyncInterface"), 1);
    int32_t diff = 0;
    // Nobody is registered any more, so the engine itself answers -1 and the destroyed track is
    // not asked.
    EXPECT_EQ(tavaudioengine::testing::AskSharingTimeDiff(engine.get(), 1000, diff), -1);
}

} // namespace
} // namespace zeqtest
