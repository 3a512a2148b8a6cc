// The share track's life cycle over the real video-engine stand-in: Init
// with its send layer, Start and Stop, the capture pipeline, the external
// inputter, the track's interfaces and the engine's factory row.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ShareTrackSupport.h"
#include "corekit/config_data.h"
#include "fakes/ExternalTrackKodoHook.h"
#include "fakes/FakeRTPChannel.h"
#include "fakes/FakeVideoRenderer.h"
#include "fakes/RecordingLocalVideoObserver.h"
#include "kodo/VyrShareSourceParams.h"
#include "kodo/source_param_testing.h"
#include "trackvault/testing.h"
#include "zeq/IZeqExternalInputter.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqMediaSession.h"
#include "zeq/ZeqClientApi.h"
#include "zeq/ZeqInterfaceIds.h"
#include "zeq/ZeqVideoStatistics.h"

namespace {

using zeqtest::ShareTrackHarness;
using ShareTrackLifeCycle = zeqtest::ShareTrackTest;
// With the library's sample allocator, which carries pushed frames.
using ShareTrackInputter = zeqtest::ShareTrackLibraryTest;

// The track puts this suffix on its own trace lines, so expected lines that carry it are spelled
// without it and joined here.
const std::string kTags = ",[ScreenShare][share]";

// A channel count other than one is recorded as a failure but does not end the test, because
// gtest's ASSERT macros cannot be used in a function that returns a value. With no channel the
// caller gets a default report instead of an access past the end of an empty vector.
kodo::testing::SourceChannelReport OnlyChannel()
{
    const auto channels = kodo::testing::SourceChannels();
    EXPECT_EQ(channels.size(), 1u);
    return channels.empty() ? kodo::testing::SourceChannelReport{} : channels[0];
}

// The journal entries of the video engine, in order.
std::vector<std::string> EngineCalls(const corekit::testing::CallJournal& journal)
{
    std::vector<std::string> found;
    // Searching backwards from position 0 can match only at position 0, so this is a prefix test:
    // a call that merely contains "kodo::" further on is not taken.
    for (const std::string& call : journal.Calls())
        if (call.rfind("kodo::", 0) == 0)
            found.push_back(call);
    return found;
}

// Compares the whole sequence of engine calls made by Init and then reads the resulting channel
// state back, so both a reordered call and a wrong value are noticed.
TEST_F(ShareTrackLifeCycle, InitMakesTheSendLayerInOrder)
{
    ShareTrackHarness* t = Make();
    // The journal has to exist before Init runs, since the engine creation is the first entry
    // expected below.
    corekit::testing::CallJournal journal;
    ASSERT_EQ(t->Init(7), ZEQ_S_OK);
    EXPECT_EQ(t->State(), zeq::ZeqTrackState_Stopped);
    ASSERT_NE(t->Codec(), nullptr);
    zeq::ZeqCodecType type{};
    ASSERT_EQ(t->Codec()->GetCodecType(type), ZEQ_S_OK);
    EXPECT_EQ(static_cast<int>(type), 100);
    const std::string channelId = std::to_string(OnlyChannel().id);
    // The comparison is exact, so an added, dropped or moved call fails the test. The 7 in SetCid
    // is the argument of Init. GetConfigParams stands before SetConfigParams because the track
    // changes the configuration it has read, which is why layers it does not use keep their
    // values.
    EXPECT_EQ(
        EngineCalls(journal),
        (std::vector<std::string>{
            "kodo::KodoVyrCreateEngine", "kodo::IVyrEngine::CreateVideoSourceChannel(0,0,3)",
            "kodo::IVyrVideoSourceChannel::SetNotifySink(sink)", "kodo::IVyrVideoSourceChannel::SetCid(7)",
            "kodo::IVyrVideoSourceChannel::SetParams(30,0,0)", "kodo::IVyrVideoSourceChannel::SetParams(15,100,0)",
            "kodo::IVyrVideoSourceChannel::GetConfigParams", "kodo::IVyrVideoSourceChannel::SetConfigParams",
            "kodo::IVyrVideoSourceChannel::SetParams(7,0,16)",
            "kodo::IVyrVideoSourceChannel::SetParams(" + std::to_string(kodo::VYR_VIDEO_CONTENT_DETECT) + ",0,0)"}));
    const kodo::testing::SourceChannelReport channel = OnlyChannel();
    EXPECT_EQ(channel.sourceType, 3);
    EXPECT_TRUE(channel.hasSink);
    EXPECT_EQ(channel.cid, 7u);
    // One layer of 1920 x 1080; the layers behind the count stay as the
    // layer form wrote them.
    EXPECT_EQ(channel.config.uNumLayers, 1u);
    EXPECT_EQ(channel.config.stLayers[0].uWidth, 1920u);
    EXPECT_EQ(channel.config.stLayers[0].uHeight, 1080u);
    EXPECT_EQ(channel.config.stLayers[0].fMaxFrameRate, 5.0f);
    EXPECT_EQ(channel.config.stLayers[0].uBitrate, 1400000u);
    EXPECT_EQ(channel.config.stLayers[1].uWidth, 320u);
    EXPECT_EQ(channel.config.stLayers[3].uWidth, 1280u);
    // If Init had not set this parameter, at() would throw and fail the test instead of giving an
    // empty value.
    const std::vector<uint8_t> source = channel.params.at(kodo::VYR_ENCODE_CONTROL_SOURCE_INFO).data;
    // The size has to be settled before the copy below, which reads sizeof record bytes from the
    // vector whatever it holds. The copy itself avoids reading a struct through a byte pointer.
    ASSERT_EQ(source.size(), 16u);
    zeq::_tagShareSourceInfoQuery record{};
    std::memcpy(&record, source.data(), sizeof record);
    EXPECT_EQ(record.sourceType, 3u);
    EXPECT_EQ(record.width, 1920);
    EXPECT_EQ(record.height, 1080);
    EXPECT_EQ(record.fps, 5.0f);
    EXPECT_EQ(t->EncodeConfiguration().iMaxWidth, 1920);
    EXPECT_EQ(t->EncodeConfiguration().iMaxHeight, 1080);
    EXPECT_EQ(t->EncodeConfiguration().iMaxSpacialLayer, 1);
    EXPECT_EQ(t->EncodeConfiguration().iMaxFrameRate, 5.0f);
    // The trace line contains the channel's address, so it also shows that the object reported is
    // the one the track keeps.
    EXPECT_TRUE(HasLine("CZeqLocalVideoTrackBase::InitEngineAndSourceChannel, create m_pVideoSourceChannel = " +
                            zeqtest::Hex(t->SourceChannel()) + kTags,
                        t));
    // Init also makes the capture engine, which is why other tests swap in their recording engine
    // only after Init.
    EXPECT_NE(t->CaptureEngine(), nullptr);
}

// Init can be stopped at two steps, creating the engine and creating the source channel, and each
// step can fail in two ways: with an error code, or with success but a null object. An error code
// is passed on unchanged, while a null object becomes ZEQ_E_POINTER.
TEST_F(ShareTrackLifeCycle, InitFailuresAndWhatSurvivesThem)
{
    // The first five fields after the name's row are inputs and the expected result; codec and
    // engineObject say which objects are still there after the failure.
    struct Case {
        const char* name;
        int32_t engineAnswer;
        bool engineNull;
        int32_t channelAnswer;
        bool channelHandedOut;
        ZEQRESULT result;
        std::string line;
        bool codec;
        bool engineObject;
    };
    const std::string where = "CZeqLocalVideoTrackBase::InitEngineAndSourceChannel";
    // The trace prints the code in decimal: 0x46004001 is 1174421505 and 0x46004003 is 1174421507.
    // The codec is expected in all four rows because it does not depend on the engine, and the
    // engine object only in the two rows where creating it succeeded.
    const Case cases[] = {
        {"engine fails", 0x46004001, false, 0, true, 0x46004001, where + ", KodoVyrCreateEngine return 1174421505",
         true, false},
        {"no engine", 0, true, 0, true, ZEQ_E_POINTER, where + ", Invalid pointer, m_pEngine = NULL", true, false},
        {"channel fails", 0, false, 0x46004003, false, 0x46004003,
         where + ", m_pEngine->CreateVideoSourceChannel return 1174421507", true, true},
        {"no channel", 0, false, 0, false, ZEQ_E_POINTER, where + ", Invalid pointer, m_pVideoSourceChannel = NULL",
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* hook = new zeqtest::ExternalTrackKodoHook();
        hook->engineAnswer = c.engineAnswer;
        hook->engineNull = c.engineNull;
        // The hook has to be in place before Init, since that is where the engine is created.
        zeq::setKodoHook(hook);
        kodo::testing::AnswerNextSourceChannelCreation(c.channelAnswer, c.channelHandedOut);
        ShareTrackHarness* t = Make();
        EXPECT_EQ(t->Init(7), c.result);
        // The error state is the same for all four failures; only the returned code and the trace
        // line tell them apart.
        EXPECT_EQ(t->State(), zeq::ZeqTrackState_Error);
        EXPECT_TRUE(HasLine(c.line, t)) << c.line;
        EXPECT_EQ(t->Codec() != nullptr, c.codec);
        EXPECT_EQ(t->Engine() != nullptr, c.engineObject);
        EXPECT_NE(t->CaptureEngine(), nullptr);
        // UnInit must work from the error state too and release whatever a half-finished Init
        // left, here the codec, the capture engine and, in two rows, the engine. The live counts
        // show that nothing of the video engine stays behind.
        EXPECT_EQ(t->UnInit(), ZEQ_S_OK);
        EXPECT_EQ(t->State(), zeq::ZeqTrackState_Uninitialized);
        EXPECT_EQ(t->Codec(), nullptr);
        EXPECT_EQ(t->CaptureEngine(), nullptr);
        EXPECT_EQ(kodo::testing::LiveEngines(), 0);
        EXPECT_EQ(kodo::testing::LiveSourceChannels(), 0);
        // A second UnInit finds nothing left.
        EXPECT_EQ(t->UnInit(), ZEQ_S_OK);
        EXPECT_EQ(t->State(), zeq::ZeqTrackState_Uninitialized);
        // Puts the normal answer back, so that a planned channel failure cannot carry over into
        // the next row or a later test. In the rows where the engine is missing, Init does not get
        // as far as creating a channel.
        kodo::testing::AnswerNextSourceChannelCreation(0, true);
        Drop(t);
    }
}

// Walks one track through stopped, live, error and uninitialized, then tries a second one that has
// no source channel. The steps depend on each other, since call counts build up on the same
// channel and recording engine.
TEST_F(ShareTrackLifeCycle, StartAndStopAsAStateTable)
{
    ShareTrackHarness* t = Make();
    ASSERT_EQ(t->Init(7), ZEQ_S_OK);
    t->SwapCaptureEngine(&engine);
    // Drops what the swap itself recorded, so the lists below hold only what Start and Stop cause.
    engine.Clear();
    // Stopping a stopped track succeeds without touching the capture engine. The single "Stop"
    // found further down proves it, as this call would otherwise have added another.
    EXPECT_EQ(t->Stop(), ZEQ_S_OK);
    EXPECT_TRUE(HasLine("CZeqLocalVideoTrackBase::Stop, already stopped" + kTags, t));
    EXPECT_EQ(t->Start(false), ZEQ_S_OK);
    EXPECT_EQ(t->State(), zeq::ZeqTrackState_Live);
    EXPECT_TRUE(OnlyChannel().sending);
    EXPECT_EQ(engine.CallsOf("Start"), (std::vector<std::string>{"Start"}));
    EXPECT_EQ(t->Start(false), ZEQ_S_OK);
    EXPECT_TRUE(HasLine("CZeqLocalVideoTrackBase::Start, already live" + kTags, t));
    // The repeated Start returned before StartSend; a second call would have made this 2.
    EXPECT_EQ(OnlyChannel().startSends, 1);
    EXPECT_EQ(t->Stop(), ZEQ_S_OK);
    EXPECT_EQ(t->State(), zeq::ZeqTrackState_Stopped);
    EXPECT_FALSE(OnlyChannel().sending);
    // One entry for two calls of Stop, the first of which had nothing to stop.
    EXPECT_EQ(engine.CallsOf("Stop"), (std::vector<std::string>{"Stop"}));

    // StartSend refused: capture runs, state 5; Stop brings it back to 2.
    kodo::testing::FailNextStartSend(0x46004001);
    EXPECT_EQ(t->Start(false), 0x46004001);
    EXPECT_EQ(t->State(), zeq::ZeqTrackState_Error);
    EXPECT_TRUE(HasLine("CZeqLocalVideoTrackBase::Start, m_pVideoSourceChannel->StartSend() return 1174421505", t));
    EXPECT_NE(t->VideoProcessor(), nullptr);
    // Capture is started before sending, so the refused start still reached the engine: one Start
    // from the first run and one from this.
    EXPECT_EQ(engine.CallsOf("Start").size(), 2u);
    // A failed start leaves capture running, so Stop may not treat the error state as already
    // stopped. It has to take the processing object down here.
    EXPECT_EQ(t->Stop(), ZEQ_S_OK);
    EXPECT_EQ(t->State(), zeq::ZeqTrackState_Stopped);
    EXPECT_EQ(t->VideoProcessor(), nullptr);

    // Sending switched off: live without StartSend.
    t->SetSendingData(false);
    // The count so far is kept and compared instead of a fixed number, so the check does not
    // depend on how the refused attempt above was counted.
    const int sends = OnlyChannel().startSends;
    EXPECT_EQ(t->Start(false), ZEQ_S_OK);
    EXPECT_EQ(t->State(), zeq::ZeqTrackState_Live);
    EXPECT_EQ(OnlyChannel().startSends, sends);
    // UnInit is called on a live track on purpose: it has to end the capture itself, as the count
    // of processing objects shows.
    EXPECT_EQ(t->UnInit(), ZEQ_S_OK);
    EXPECT_EQ(t->State(), zeq::ZeqTrackState_Uninitialized);
    EXPECT_EQ(kodo::testing::LiveVideoProcessings(), 0);

    // Without a channel: Stop and Start refuse with state 5.
    ShareTrackHarness* bare = Make();
    // Even the failing Stop changes the state, from uninitialized to error.
    EXPECT_EQ(bare->Stop(), ZEQ_E_POINTER);
    EXPECT_EQ(bare->State(), zeq::ZeqTrackState_Error);
    EXPECT_TRUE(HasLine("CZeqLocalVideoTrackBase::Stop, Invalid pointer, m_pVideoSourceChannel = NULL", bare));
    EXPECT_EQ(bare->Start(false), ZEQ_E_POINTER);
    EXPECT_TRUE(HasLine("CZeqLocalVideoTrackBase::Start, Invalid pointer, m_pVideoSourceChannel = NULL", bare));
}

// Adding the track to a session must hand the session's RTP channel on to the source channel. The
// second half covers the reverse situation, a channel set when there is no source channel to bind.
TEST_F(ShareTrackLifeCycle, SetRTPChannelBindsTheSourceChannel)
{
    ShareTrackHarness* t = Make();
    ASSERT_EQ(t->Init(7), ZEQ_S_OK);
    zeq::IZeqMediaEngine* mediaEngine = nullptr;
    ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
    ASSERT_EQ(ZeqCreateMediaEngineEx(&mediaEngine, false, 7, false), ZEQ_S_OK);
    zeq::IZeqMediaSession* session = nullptr;
    ASSERT_EQ(mediaEngine->CreateMediaSession(zeq::ZeqSessionType_ScreenShare, &session), ZEQ_S_OK);
    ASSERT_EQ(session->AddTrack(t), ZEQ_S_OK);
    velo::IRTPChannel* bound = nullptr;
    ASSERT_EQ(t->GetRTPChannel(&bound), ZEQ_S_OK);
    ASSERT_NE(bound, nullptr);
    // The report holds a plain address, so this checks identity: the source channel got the very
    // object that the track returns.
    EXPECT_EQ(OnlyChannel().rtpChannel, static_cast<const void*>(bound));
    // The session and the media engine are taken down in the reverse order of their creation, with
    // the track removed first and ZeqUninit last.
    EXPECT_EQ(session->RemoveTrack(t), ZEQ_S_OK);
    session->Release();
    mediaEngine->Release();
    EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);

    // After UnInit the layer keeps the channel but has no source channel.
    EXPECT_EQ(t->UnInit(), ZEQ_S_OK);
    zeqtest::FakeRTPChannel rtp;
    // The error tells only that nothing could be bound. The channel is stored all the same, as the
    // next lines show, so a caller must not read ZEQ_E_POINTER as "nothing changed".
    EXPECT_EQ(t->SetRTPChannel(&rtp), ZEQ_E_POINTER);
    ASSERT_EQ(t->GetRTPChannel(&bound), ZEQ_S_OK);
    EXPECT_EQ(bound, &rtp);
    EXPECT_TRUE(HasLine("CZeqLocalVideoTrackBase::SetRTPChannel, Invalid pointer, m_pVideoSourceChannel = NULL", t));
    EXPECT_EQ(t->SetRTPChannel(nullptr), ZEQ_E_POINTER);
}

// Settings made while stopped are kept by the track and handed to the capture engine at Start,
// just before its own Start call. The test follows them there, checks the processing object made
// for the screen, and then checks that Stop forgets them.
TEST_F(ShareTrackLifeCycle, StartCaptureMakesTheScreenPipeline)
{
    ShareTrackHarness* t = Make();
    ASSERT_EQ(t->Init(7), ZEQ_S_OK);
    t->SwapCaptureEngine(&engine);
    // The values 11 to 15 are made-up handles and ids. Each is different, so the recorded calls
    // show which setting arrived where.
    t->AddSharedWindowForTest(reinterpret_cast<void*>(11));
    t->AddUnSharedWindowForTest(reinterpret_cast<void*>(12));
    t->KeepShareEngineConfig(static_cast<zeq::ZeqShareConfigOption>(201), "ab");
    t->AddSharedProcessForTest(13);
    t->AddUnSharedProcessForTest(14);
    t->SelectDisplayForTest(15);
    t->SetFps(8);
    engine.Clear();
    ASSERT_EQ(t->Start(false), ZEQ_S_OK);
    const auto processings = kodo::testing::VideoProcessings();
    ASSERT_EQ(processings.size(), 1u);
    const kodo::testing::VideoProcessingReport& p = processings[0];
    EXPECT_EQ(p.kind, 1);
    EXPECT_TRUE(p.hasSink);
    EXPECT_EQ(p.inputWrites, 1);
    // The expected input is built byte by byte from zeros, so memcmp also requires the bytes not
    // written here, such as 4 to 7 behind the first value, to be zero.
    uint8_t expected[104] = {};
    // The type of the argument decides how many bytes are written, so the explicit uint32_t and
    // uint64_t matter: a plain 1920 would fill only the bytes of an int.
    auto put = [&expected](size_t offset, auto value) { std::memcpy(expected + offset, &value, sizeof value); };
    put(0, uint32_t{12});
    put(8, uint64_t{1920});
    put(16, uint64_t{1080});
    // The frame rate comes from SetFps(8) above and replaces the 5 that Init uses by itself. The
    // pair 16 and 9 further down is the aspect ratio of 1920 x 1080.
    put(24, 8.0f);
    put(48, uint32_t{1});
    put(56, uint64_t{16});
    put(64, uint64_t{9});
    put(96, uint32_t{6});
    EXPECT_EQ(std::memcmp(&p.input, expected, sizeof expected), 0);
    EXPECT_EQ(p.options.at(1), (std::vector<uint8_t>{0}));
    EXPECT_EQ(p.options.at(31), (std::vector<uint8_t>{0}));
    // The source channel is the one receiver of processed frames, which links capture to sending.
    EXPECT_EQ(p.deliverers, (std::vector<const void*>{t->SourceChannel()}));
    // Start has to be last, since the engine must know what to share and what to leave out before
    // it captures.
    const std::vector<std::string> replay = {"AddSharedWindow(11)",
                                             "AddUnSharedWindow(12)",
                                             "ShareEngineConfigOption",
                                             "AddSharedProcess(13)",
                                             "AddUnSharedProcess(14)",
                                             "SelectSharedDisplay(15)",
                                             "Start"};
    std::vector<std::string> calls;
    // Only the replayed settings and Start are compared; other calls the track makes on the engine
    // may change without breaking this test.
    for (const std::string& call : engine.Calls())
        if (call.rfind("Add", 0) == 0 || call.rfind("Share", 0) == 0 || call.rfind("Select", 0) == 0 || call == "Start")
            calls.push_back(call);
    EXPECT_EQ(calls, replay);
    EXPECT_EQ(t->SharedWindows().size(), 1u) << "the lists stay during the capture";

    // Sets sizes other than zero, so that the zeros expected after Stop prove a reset.
    t->SetEncodeMax(640, 360);
    t->SetSourceSize(800, 600);
    ASSERT_EQ(t->Stop(), ZEQ_S_OK);
    EXPECT_TRUE(t->SharedWindows().empty());
    EXPECT_TRUE(t->UnSharedWindows().empty());
    EXPECT_TRUE(t->SharedProcesses().empty());
    EXPECT_TRUE(t->UnSharedProcesses().empty());
    EXPECT_TRUE(t->KeptShareEngineConfig().empty());
    // The display goes back to 0xFFFFFFFF and not to 0. Since Stop clears all the choices, an
    // application has to make them again before the next Start.
    EXPECT_EQ(t->SharedDisplay(), 0xFFFFFFFFul);
    EXPECT_EQ(t->CaptureSourceWidth(), 0);
    EXPECT_EQ(t->EncodeMaxW(), 0);
    EXPECT_EQ(t->CaptureRequireW(), 0);
    EXPECT_EQ(t->VideoProcessor(), nullptr);
    EXPECT_EQ(kodo::testing::LiveVideoProcessings(), 0);
}

// A start can fail before the capture engine is reached or in the engine itself, and the two end
// differently: without a processing object the track is in the error state, but after a refusal by
// the engine it stays stopped.
TEST_F(ShareTrackLifeCycle, StartCaptureFailures)
{
    struct Case {
        const char* name;
        int32_t answer;
        bool null;
        ZEQRESULT result;
        std::string line;
    };
    const Case cases[] = {
        {"processing fails", 0x46004001, false, 0x46004001,
         "CZeqLocalScreenShareTrackNew::_InitScreenCapturer, KodoVyrCreateVideoProcessing return 1174421505"},
        {"no processing", 0, true, ZEQ_E_POINTER,
         "CZeqLocalScreenShareTrackNew::_InitScreenCapturer, Invalid pointer, m_pVideoProcessor = NULL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* hook = new zeqtest::ExternalTrackKodoHook();
        hook->processingAnswer = c.answer;
        hook->processingNull = c.null;
        zeq::setKodoHook(hook);
        ShareTrackHarness* t = Make();
        // Init passes with the same hook, because only the creation of the processing object is
        // set to fail.
        ASSERT_EQ(t->Init(7), ZEQ_S_OK);
        t->SwapCaptureEngine(&engine);
        engine.Clear();
        EXPECT_EQ(t->Start(false), c.result);
        EXPECT_EQ(t->State(), zeq::ZeqTrackState_Error);
        EXPECT_TRUE(HasLine(c.line, t));
        // Shows that the track did ask for a processing object, and of the same kind 1 as in a
        // successful start.
        EXPECT_EQ(hook->processingKind, 1);
        // The processing object is made first, so its failure must keep the engine from starting
        // and the channel from sending.
        EXPECT_TRUE(engine.CallsOf("Start").empty());
        EXPECT_FALSE(OnlyChannel().sending);
        Drop(t);
    }
    // The capture engine refusing to start: the track stays stopped, and
    // what the start made goes at once, since no Stop will follow (a Stop
    // of a stopped track returns at once).
    zeq::setKodoHook(new zeq::CZeqKodoHook());
    ShareTrackHarness* t = Make();
    ASSERT_EQ(t->Init(7), ZEQ_S_OK);
    t->SwapCaptureEngine(&engine);
    engine.answer = ZEQ_E_FAIL;
    EXPECT_EQ(t->Start(false), ZEQ_E_FAIL);
    EXPECT_TRUE(HasLine(
        "CZeqLocalScreenShareTrackNew::Start, start screen capture fail, pScreenCapturer =" + zeqtest::Hex(&engine),
        t));
    EXPECT_EQ(t->State(), zeq::ZeqTrackState_Stopped);
    EXPECT_EQ(t->VideoProcessor(), nullptr);
    EXPECT_EQ(kodo::testing::LiveVideoProcessings(), 0);
    EXPECT_FALSE(OnlyChannel().sending);
    // The recording engine is shared by the rest of the test and would go on answering with the
    // failure.
    engine.answer = ZEQ_S_OK;
    // UnInit lets the source channel go, with the track still held.
    EXPECT_EQ(t->UnInit(), ZEQ_S_OK);
    EXPECT_EQ(kodo::testing::LiveSourceChannels(), 0);
    // And a track that is not taken apart can start again.
    ShareTrackHarness* again = Make();
    ASSERT_EQ(again->Init(7), ZEQ_S_OK);
    again->SwapCaptureEngine(&engine);
    engine.answer = ZEQ_E_FAIL;
    EXPECT_EQ(again->Start(false), ZEQ_E_FAIL);
    engine.answer = ZEQ_S_OK;
    EXPECT_EQ(again->Start(false), ZEQ_S_OK);
    EXPECT_EQ(again->State(), zeq::ZeqTrackState_Live);
    // Exactly one object is alive: the failed attempt left none, and the second start made its
    // own.
    EXPECT_EQ(kodo::testing::LiveVideoProcessings(), 1);
    EXPECT_EQ(again->Stop(), ZEQ_S_OK);
    EXPECT_EQ(kodo::testing::LiveVideoProcessings(), 0);
}

// Asking for the inputter on a live track exchanges the capture engine under it. The old engine
// must be stopped and released, the new one started, and the track stays live without a new Start.
TEST_F(ShareTrackInputter, ReplacesTheRunningCaptureEngineAndGoesOnCapturing)
{
    ShareTrackHarness* t = Make();
    ASSERT_EQ(t->Init(7), ZEQ_S_OK);
    t->SwapCaptureEngine(&engine);
    ASSERT_EQ(t->Start(false), ZEQ_S_OK);
    // A null out-pointer changes nothing.
    engine.Clear();
    EXPECT_EQ(t->GetExternalInputter(nullptr), ZEQ_E_FAIL);
    EXPECT_TRUE(engine.Calls().empty());
    EXPECT_FALSE(t->ExternalCapturer());

    zeq::IZeqExternalInputter* inputter = nullptr;
    ASSERT_EQ(t->GetExternalInputter(&inputter), ZEQ_S_OK);
    ASSERT_NE(inputter, nullptr);
    EXPECT_TRUE(t->ExternalCapturer());
    // The old engine is stopped first and loses its observer after that, and the zero count shows
    // that the track gave up its reference.
    EXPECT_EQ(engine.Calls(), (std::vector<std::string>{"Stop", "RemoveObserver"}));
    EXPECT_EQ(engine.refs.load(), 0u);
    zeq::IZeqScreenCaptureEngine* external = t->CaptureEngine();
    ASSERT_NE(external, nullptr);
    EXPECT_NE(external, static_cast<zeq::IZeqScreenCaptureEngine*>(&engine));
    void* view = nullptr;
    // The inputter is another interface of the new capture engine and not a separate object, so
    // both share one life. This query adds a reference, which the Release below gives back.
    ASSERT_EQ(external->QueryInterface(zeq::IID_IZeqExternalInputter, &view), ZEQ_S_OK);
    EXPECT_EQ(view, static_cast<void*>(inputter));
    inputter->Release();

    // The capture goes on on the external engine: it was started, and a
    // pushed frame is taken and goes through the processing object.
    std::vector<uint8_t> pixels(64 * 48 * 4, 0x40);
    zeq::_tagVideoRawFormat format{12, 64, 48, 30.0f, 0, {}};
    EXPECT_EQ(inputter->InputMediaData(
                  33, zeq::ZeqMediaFormatVideoRaw, &format, pixels.data(), static_cast<uint32_t>(pixels.size())),
              ZEQ_S_OK);
    // The caller's one reference, and the engine's own.
    EXPECT_EQ(inputter->Release(), 1u);
    EXPECT_EQ(t->UnInit(), ZEQ_S_OK);
}

// The same exchange on a stopped track must not begin capturing by itself: frames are refused
// until Start and accepted afterwards.
TEST_F(ShareTrackInputter, TakenWhileStoppedItWaitsForTheStart)
{
    ShareTrackHarness* t = Make();
    ASSERT_EQ(t->Init(7), ZEQ_S_OK);
    zeq::IZeqExternalInputter* inputter = nullptr;
    ASSERT_EQ(t->GetExternalInputter(&inputter), ZEQ_S_OK);
    ASSERT_NE(inputter, nullptr);
    std::vector<uint8_t> pixels(64 * 48 * 4, 0x40);
    zeq::_tagVideoRawFormat format{12, 64, 48, 30.0f, 0, {}};
    // Pushes the same frame each time, so the two different answers can come only from the state
    // of the track.
    const auto push = [&] {
        return inputter->InputMediaData(
            33, zeq::ZeqMediaFormatVideoRaw, &format, pixels.data(), static_cast<uint32_t>(pixels.size()));
    };
    EXPECT_NE(push(), ZEQ_S_OK) << "not started yet";
    ASSERT_EQ(t->Start(false), ZEQ_S_OK);
    EXPECT_EQ(push(), ZEQ_S_OK);
    // The track gives up its reference here while the caller still holds one, so the inputter
    // outlives the UnInit and the next Release is the last.
    EXPECT_EQ(t->UnInit(), ZEQ_S_OK);
    EXPECT_EQ(inputter->Release(), 0u) << "one reference for the caller";
}

TEST_F(ShareTrackLifeCycle, SmallOperations)
{
    ShareTrackHarness* bare = Make();
    void* region = nullptr;
    // Without a capture engine there is nobody to ask for the region, while the crash report below
    // succeeds even then.
    EXPECT_EQ(bare->CopySharedRegionForRemoteControl(&region), ZEQ_E_NOTINIT);
    char report[8] = {};
    EXPECT_EQ(bare->GetShareHostCrashReport(report, sizeof report), ZEQ_S_OK);
    EXPECT_EQ(bare->GetSourceType(), 3u);
    EXPECT_EQ(bare->GetExternalCodecType(), 100u);
    EXPECT_EQ(bare->GetVideoTrackType(), 3u);
    // This switch alone changes the reported source type from 3 to 6.
    bare->SetOverVideoPipeline(true);
    EXPECT_EQ(bare->GetSourceType(), 6u);

    // PrepareForStart: nothing before Init, two parameters, three with
    // temporal layers.
    ShareTrackHarness* t = Make();
    corekit::testing::CallJournal journal;
    EXPECT_EQ(t->PrepareForStart(), ZEQ_S_OK);
    EXPECT_TRUE(EngineCalls(journal).empty());
    ASSERT_EQ(t->Init(7), ZEQ_S_OK);
    // Clearing the journal in each round leaves only the calls of one PrepareForStart: 2 with no
    // temporal layers, 3 with two of them.
    for (int32_t layers : {0, 2}) {
        t->SetTemporalLayers(layers);
        journal.Clear();
        EXPECT_EQ(t->PrepareForStart(), ZEQ_S_OK);
        EXPECT_EQ(EngineCalls(journal).size(), layers == 0 ? 2u : 3u);
    }
    // With a capture engine its own answer.
    EXPECT_EQ(
        t->CopySharedRegionForRemoteControl(&region), t->CaptureEngine()->CopySharedRegionForRemoteControl(&region));
}

// Six ids stand in the table and IZeqUnknown, which answers a null pointer differently, is checked
// on its own. Each view has to be the exact base address, since with multiple inheritance a wrong
// cast gives a pointer to another interface's functions.
TEST_F(ShareTrackLifeCycle, QueryInterfaceAnswersSevenIds)
{
    ShareTrackHarness* t = Make();
    struct Case {
        const _tagUUID* iid;
        void* view;
        ZEQRESULT nullAnswer;
    };
    // IZeqLocalSourceBase is reached through this interface below, which names the base object
    // that is meant.
    auto* source = static_cast<zeq::IZeqLocalScreenSource*>(t);
    const Case cases[] = {
        {&zeq::IID_IZeqMediaEventNotifier, static_cast<zeq::IZeqLocalScreenShareTrack*>(t), ZEQ_E_INVALIDARG},
        {&zeq::IID_IZeqRTPPackObject, static_cast<zeq::IZeqRTPPackObject*>(t), ZEQ_E_INVALIDARG},
        {&zeq::IID_IZeqMediaSyncObject, static_cast<zeq::IZeqMediaSyncObject*>(t), ZEQ_E_INVALIDARG},
        {&zeq::IID_IZeqLocalScreenSource, source, ZEQ_E_INVALIDARG},
        {&zeq::IID_IZeqLocalSourceBase, static_cast<zeq::IZeqLocalSourceBase*>(source), ZEQ_E_INVALIDARG},
        {&zeq::IID_IZeqScreenCaptureEngineEventObserver, static_cast<zeq::IZeqScreenCaptureEngineEventObserver*>(t),
         ZEQ_E_INVALIDARG},
    };
    for (const Case& c : cases) {
        // For these ids a null out-pointer gives ZEQ_E_INVALIDARG; IZeqUnknown and unsupported ids
        // give ZEQ_E_POINTER.
        EXPECT_EQ(t->QueryInterface(*c.iid, nullptr), c.nullAnswer);
        void* view = nullptr;
        ASSERT_EQ(t->QueryInterface(*c.iid, &view), ZEQ_S_OK);
        EXPECT_EQ(view, c.view);
        // A successful query adds one reference. It is released at once, so every row starts again
        // from a count of 1.
        EXPECT_EQ(t->GetRefCount(), 2u);
        EXPECT_EQ(t->Release(), 1u);
    }
    EXPECT_EQ(t->QueryInterface(zeq::IID_IZeqUnknown, nullptr), ZEQ_E_POINTER);
    void* unknown = nullptr;
    ASSERT_EQ(t->QueryInterface(zeq::IID_IZeqUnknown, &unknown), ZEQ_S_OK);
    EXPECT_NE(unknown, nullptr);
    EXPECT_EQ(t->Release(), 1u);
    const _tagUUID other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(t->QueryInterface(other, nullptr), ZEQ_E_POINTER);
    // Starts as a valid pointer, so the null found afterwards proves that a failed query clears
    // the caller's variable.
    void* none = t;
    EXPECT_EQ(t->QueryInterface(other, &none), ZEQ_E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(t->AddRef(), 2u);
    EXPECT_EQ(t->GetRefCount(), 2u);
    EXPECT_EQ(t->Release(), 1u);
}

// Two separate values are checked: the identity written to the source channel, and the sum of the
// render counts.
TEST_F(ShareTrackLifeCycle, IdentityAndRendererCount)
{
    ShareTrackHarness* bare = Make();
    EXPECT_EQ(bare->UpdateIdentityToInstances(), ZEQ_E_FAIL);
    ShareTrackHarness* t = Make();
    ASSERT_EQ(t->Init(7), ZEQ_S_OK);
    ASSERT_EQ(
        t->InitZeqConfig(0x12345678, zeq::ZeqSessionType_ScreenShare, static_cast<zeq::ZeqDirection>(1)), ZEQ_S_OK);
    t->SetCallIdForTest(0x12345678);
    EXPECT_EQ(t->UpdateIdentityToInstances(), ZEQ_S_OK);
    const std::vector<uint8_t> identity = OnlyChannel().params.at(kodo::VYR_TRACK_IDENTITY).data;
    ASSERT_EQ(identity.size(), 8u);
    uint64_t value = 0;
    std::memcpy(&value, identity.data(), sizeof value);
    // The low 32 bits hold the call id 0x12345678, and the 2 stands directly above them.
    EXPECT_EQ(value, 0x212345678ull);

    zeqtest::FakeVideoRenderer first;
    zeqtest::FakeVideoRenderer second;
    first.renderCount = 3;
    second.renderCount = 40;
    t->PlaceWindowRenderer(reinterpret_cast<void*>(1), &first);
    t->PlaceWindowRenderer(reinterpret_cast<void*>(2), &second);
    zeq::_tagVideoStatistics statistics{};
    statistics.uRendererStatistic = 100;
    EXPECT_EQ(t->GetStatisticsOthers(statistics), ZEQ_S_OK);
    // The counts are added to what the caller passed in: 100 + 3 + 40 = 143. A track that
    // overwrote the field would give 43.
    EXPECT_EQ(statistics.uRendererStatistic, 143u);
    // Both renderers are local variables, so the track has to let go of their pointers before they
    // are destroyed.
    t->ForgetWindowRenderers();
}

// Each notification goes to both observers in the order they were added, with the values the
// encoder last reported.
TEST_F(ShareTrackLifeCycle, EncoderNotificationsReachTheObservers)
{
    ShareTrackHarness* t = Make();
    // Both observers write to one journal, which makes the order between them visible. It is
    // declared before them and so outlives them.
    zeqtest::RecordingLocalVideoObserver::Journal journal;
    zeqtest::RecordingLocalVideoObserver a("a", journal);
    zeqtest::RecordingLocalVideoObserver b("b", journal);
    EXPECT_EQ(t->NotifyFrameRate(), ZEQ_E_FAIL) << "no group before Init";
    ASSERT_EQ(t->Init(7), ZEQ_S_OK);
    ASSERT_EQ(t->AddObserver(&a), ZEQ_S_OK);
    ASSERT_EQ(t->AddObserver(&b), ZEQ_S_OK);
    EXPECT_EQ(t->AddObserver(&a), ZEQ_E_ALREADYEXIST);
    t->SwapCaptureEngine(&engine);
    ASSERT_EQ(t->Start(false), ZEQ_S_OK);
    t->SetEncoded(1280, 720, 15);
    EXPECT_EQ(t->NotifyFrameRate(), ZEQ_S_OK);
    EXPECT_EQ(t->NotifyResolution(), ZEQ_S_OK);
    // Seven streams are one more than the record passes on: the observers see 6. Ids and
    // bandwidths rise with the index, so the sixth entry must be id 6 with 6000, and the seventh
    // is dropped.
    std::vector<kodo::tagStreamInfo> streams(7);
    for (size_t i = 0; i < streams.size(); ++i) {
        streams[i].uDID = static_cast<uint8_t>(i + 1);
        streams[i].uBandwidth = static_cast<uint32_t>(1000 * (i + 1));
    }
    EXPECT_EQ(t->NotifyBandwidth(7, streams.data()), ZEQ_S_OK);
    // A null list counts as no streams whatever the number says, so the observers are told 0 and
    // not 2.
    EXPECT_EQ(t->NotifyBandwidth(2, nullptr), ZEQ_S_OK);
    EXPECT_EQ(journal.calls,
              (std::vector<std::string>{"a:fps(15)", "b:fps(15)", "a:resolution(1280x720)", "b:resolution(1280x720)",
                                        "a:bandwidth(6)", "b:bandwidth(6)", "a:bandwidth(0)", "b:bandwidth(0)"}));
    ASSERT_EQ(a.records.size(), 2u);
    EXPECT_EQ(a.records[0].stStreams[5].uDID, 6u);
    EXPECT_EQ(a.records[0].stStreams[5].uBandwidth, 6000u);
    EXPECT_EQ(a.records[0].stStreams[0].uReserved3, 0u);
    EXPECT_EQ(t->RemoveObserver(&a), ZEQ_S_OK);
    // An observer can be removed once; the second attempt finds nothing and reports it.
    EXPECT_EQ(t->RemoveObserver(&a), ZEQ_E_FAIL);
    ASSERT_EQ(t->Stop(), ZEQ_S_OK);
    EXPECT_EQ(t->EncodedWidth(), 0u) << "Stop clears the encoder statistics";
    // The observer is a local variable, so it is taken out before it goes.
    EXPECT_EQ(t->RemoveObserver(&b), ZEQ_S_OK);
}

// The subscriptions call back into the track, so one left behind after UnInit could reach an
// object that is gone. Counting them at each step shows that none pile up or remain.
TEST_F(ShareTrackLifeCycle, ConfigurationSubscriptionsEndWithUnInit)
{
    // Everything is measured against this number, because the store may already hold subscriptions
    // of others.
    const int before = zeqStore::testing::SubscriptionCount();
    ShareTrackHarness* t = Make();
    ASSERT_EQ(t->Init(7), ZEQ_S_OK);
    ASSERT_EQ(t->InitZeqConfig(7, zeq::ZeqSessionType_ScreenShare, static_cast<zeq::ZeqDirection>(1)), ZEQ_S_OK);
    const int once = zeqStore::testing::SubscriptionCount();
    EXPECT_GE(once, before + 2);
    ASSERT_EQ(t->InitZeqConfig(7, zeq::ZeqSessionType_ScreenShare, static_cast<zeq::ZeqDirection>(1)), ZEQ_S_OK);
    EXPECT_EQ(zeqStore::testing::SubscriptionCount(), once) << "the second call replaces the first pair";
    zeqStore::testing::SetConfigValue(
        7, zeq::ZeqSessionType_ScreenShare, "ScreenMaxCaptureFps", corekit::ConfigData(15));
    // Exactly one line for one change: had the first subscription stayed beside its replacement,
    // the handler would have run twice.
    EXPECT_EQ(
        LinesFrom("[CheckPoint][ScreenShare]CZeqLocalScreenShareTrackNew::OnScreenMaxCaptureFpsConfig, value = 15")
            .size(),
        1u);
    EXPECT_EQ(t->UnInit(), ZEQ_S_OK);
    EXPECT_EQ(zeqStore::testing::SubscriptionCount(), before);
}

// The factory call makes the track and runs its Init, so the caller gets either a track that is
// ready to start or none.
TEST_F(ShareTrackLifeCycle, TheEngineHandsOutShareTracks)
{
    ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
    zeq::IZeqMediaEngine* mediaEngine = nullptr;
    ASSERT_EQ(ZeqCreateMediaEngineEx(&mediaEngine, false, 9, false), ZEQ_S_OK);
    EXPECT_EQ(mediaEngine->CreateLocalScreenShareTrack(nullptr), ZEQ_E_POINTER);
    zeq::IZeqLocalScreenShareTrack* track = nullptr;
    ASSERT_EQ(mediaEngine->CreateLocalScreenShareTrack(&track), ZEQ_S_OK);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->GetRefCount(), 1u);
    zeq::ZeqTrackState state{};
    ASSERT_EQ(track->GetTrackState(state), ZEQ_S_OK);
    EXPECT_EQ(state, zeq::ZeqTrackState_Stopped);
    // The id given to the media engine, 9, is passed on to Init and arrives at the source channel.
    EXPECT_EQ(OnlyChannel().cid, 9u);
    // The caller holds the only reference, so this destroys the track.
    EXPECT_EQ(track->Release(), 0u);
    // Init failing: the track goes again.
    auto* hook = new zeqtest::ExternalTrackKodoHook();
    hook->engineAnswer = 0x46004001;
    zeq::setKodoHook(hook);
    // The variable still holds the address of the released track; it is cleared so that the null
    // check below means something.
    track = nullptr;
    // The factory reports ZEQ_E_FAIL for a failed Init and not the engine's own code 0x46004001.
    EXPECT_EQ(mediaEngine->CreateLocalScreenShareTrack(&track), ZEQ_E_FAIL);
    EXPECT_EQ(track, nullptr);
    EXPECT_EQ(kodo::testing::LiveEngines(), 0);
    mediaEngine->Release();
    EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
}

} // namespace
