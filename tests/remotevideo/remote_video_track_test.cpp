// The remote video track's object, listen channel and life cycle over the
// video engine stand-in, and its six renderer hooks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CaseTable.h"
#include "ProcessDefaults.h"
#include "TraceLines.h"
#include "ZeqKodoHook.h"
#include "ZeqRemoteVideoTrack.h"
#include "ZeqVideoCodec.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/ExternalTrackKodoHook.h"
#include "fakes/FakeExternalRenderer.h"
#include "kodo/testing.h"
#include "zeq/ZeqClientApi.h"
#include "zeq/ZeqInterfaceIds.h"

namespace zeqtest {
namespace {

using zeq::CZeqRemoteVideoTrack;

// A track that can lose its observer machinery before Init.
class BareRemoteVideoTrack : public CZeqRemoteVideoTrack {
public:
    // Takes away what Init checks first. The observer group goes before the manager is released,
    // and the pointer is set to null so that Init meets a missing manager and not a stale address.
    void DropObserverManager()
    {
        (void)m_pObserverManager->removeObserverGroup<zeq::IZeqVideoRenderObserver>();
        m_pObserverManager->Release();
        m_pObserverManager = nullptr;
    }
    using CZeqRemoteVideoTrack::m_pVideoListenChannel;
};

// Remote video tracks over the stand-in, reached through a hook whose
// engine factory the test can make fail. At the end every track is gone
// and so is every engine-side object it made.
class RemoteVideoTrackObjectTest : public ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        corekit::set_external_trace_mask(4);
        // The fixture keeps the pointer so that a test can steer the engine factory through
        // engineAnswer and engineNull after the hook is installed and before Init runs.
        hook = new ExternalTrackKodoHook();
        zeq::setKodoHook(hook);
    }
    void TearDown() override
    {
        // Each track must be down to the fixture's one reference here, so a test that forgets a
        // Release fails in its own teardown. The engine and channel counts are checked afterwards,
        // since releasing the tracks is what frees them.
        for (BareRemoteVideoTrack* t : tracks)
            EXPECT_EQ(t->Release(), 0u);
        tracks.clear();
        EXPECT_EQ(kodo::testing::LiveEngines(), 0);
        EXPECT_EQ(kodo::testing::LiveListenChannels(), 0);
    }
    // Returns a track holding one reference, which TearDown gives back; tests must not release it
    // themselves. Pass init as false when something has to be arranged before Init or when Init is
    // meant to fail.
    BareRemoteVideoTrack* Make(int32_t engineType = 0, uint32_t callId = 7, bool init = true)
    {
        auto* t = new BareRemoteVideoTrack();
        t->AddRef();
        tracks.push_back(t);
        if (init) {
            EXPECT_EQ(t->Init(static_cast<zeq::ZeqEngineType>(engineType), callId), ZEQ_S_OK);
        }
        return t;
    }
    static zeq::ZeqTrackState State(CZeqRemoteVideoTrack* t)
    {
        zeq::ZeqTrackState state{};
        EXPECT_EQ(t->GetTrackState(state), ZEQ_S_OK);
        return state;
    }
    static kodo::testing::ListenChannelReport Channel()
    {
        // Takes the last entry of the list, so with several tracks it describes the newest
        // channel. The result is a snapshot and has to be fetched again after each change; without
        // channels it is a default report.
        const auto all = kodo::testing::ListenChannels();
        return all.empty() ? kodo::testing::ListenChannelReport{} : all.back();
    }
    // Expects the call id at the end of the trace line. The default of 7 matches the default of
    // Make; a line written before Init has taken the id carries 0.
    static std::string CidLine(const std::string& text, const void* t, uint32_t cid = 7)
    {
        return ThisLine(text + " [cid=" + std::to_string(cid) + "]", t);
    }
    // The caller owns one reference and must release it. The name and payload type stay the same
    // for all types, so the type is the one thing that differs between the codecs made here.
    static zeq::IZeqMediaCodec* Codec(zeq::ZeqCodecType type)
    {
        const zeq::ZeqVideoCodecStruct description = {type, "H264", 4, 97, 90000};
        auto* codec = new zeq::CZeqVideoCodec(description);
        codec->AddRef();
        return codec;
    }

    ExternalTrackKodoHook* hook = nullptr;
    std::vector<BareRemoteVideoTrack*> tracks;
    corekit::testing::TraceCapture capture;
};

const std::string kInit = "CZeqRemoteVideoTrack::Init";

// ---- Init ----

struct InitCase {
    std::string name;
    // Runs after the track is built and before Init, on both the hook and the track, so a row can
    // break either side.
    std::function<void(ExternalTrackKodoHook&, BareRemoteVideoTrack&)> arrange;
    ZEQRESULT result;
    zeq::ZeqTrackState state;
    std::string line; // empty: the end milestone
    // Listen channels alive after Init: 1 on success, 0 on failure, so a failed Init must not
    // leave one behind.
    int channels;
};

class RemoteVideoInit : public RemoteVideoTrackObjectTest, public ::testing::WithParamInterface<InitCase> {};

TEST_P(RemoteVideoInit, EndsInItsStateWithItsResult)
{
    const InitCase& c = GetParam();
    BareRemoteVideoTrack* track = Make(0, 7, false);
    c.arrange(*hook, *track);
    EXPECT_EQ(track->Init(static_cast<zeq::ZeqEngineType>(0), 7), c.result);
    // A failing Init leaves the track in the Error state instead of returning it to where it
    // began.
    EXPECT_EQ(State(track), c.state);
    EXPECT_EQ(kodo::testing::LiveListenChannels(), c.channels);
    if (c.line.empty()) {
        EXPECT_TRUE(capture.Has(CidLine(kInit + " end, m_eState = 2,[CheckPoint][Video]", track)));
    } else {
        EXPECT_TRUE(capture.Has(ThisLine(c.line, track))) << c.line;
    }
    // Checked for failing rows as well. The call id is still 0 when Init begins, while the end
    // line of a successful Init already carries 7.
    EXPECT_TRUE(capture.Has(CidLine(kInit + " begin, m_eState = 1", track, 0)));
}

// The failing rows follow Init's steps: observer manager, engine, channel. The engine's -7 is
// returned unchanged, but the channel's -3 turns into ZEQ_E_FAIL, so a caller cannot read the
// channel's own number from the result.
INSTANTIATE_TEST_SUITE_P(
    Steps, RemoteVideoInit,
    ::testing::Values(
        InitCase{"Succeeds", [](ExternalTrackKodoHook&, BareRemoteVideoTrack&) {}, ZEQ_S_OK, zeq::ZeqTrackState_Stopped,
                 "", 1},
        InitCase{"NoObserverManager", [](ExternalTrackKodoHook&, BareRemoteVideoTrack& t) { t.DropObserverManager(); },
                 ZEQ_E_POINTER, zeq::ZeqTrackState_Error, kInit + ", Invalid pointer, m_pObserverManager = NULL", 0},
        InitCase{"EngineFails", [](ExternalTrackKodoHook& h, BareRemoteVideoTrack&) { h.engineAnswer = -7; }, -7,
                 zeq::ZeqTrackState_Error, kInit + ", ZEQ_KODO_CALL_API_RET return -7", 0},
        InitCase{"NoEngine", [](ExternalTrackKodoHook& h, BareRemoteVideoTrack&) { h.engineNull = true; },
                 ZEQ_E_POINTER, zeq::ZeqTrackState_Error, kInit + ", Invalid pointer, m_pEngine = NULL", 0},
        InitCase{"ChannelFails",
                 [](ExternalTrackKodoHook&, BareRemoteVideoTrack&) {
                     kodo::testing::AnswerNextListenChannelCreation(-3, false);
                 },
                 // The engine's own number becomes the library's failure.
                 ZEQ_E_FAIL, zeq::ZeqTrackState_Error,
                 kInit + ", CreateChannel(stVideoCodecInfo.eCodecType,m_eType) return " + std::to_string(ZEQ_E_FAIL),
                 0},
        InitCase{"NoChannel",
                 [](ExternalTrackKodoHook&, BareRemoteVideoTrack&) {
                     // The answer is 0, a success, yet no channel is handed out. CreateChannel
                     // therefore has to check the pointer as well as the result, and the expected
                     // line comes from there and not from Init.
                     kodo::testing::AnswerNextListenChannelCreation(0, false);
                 },
                 ZEQ_E_POINTER, zeq::ZeqTrackState_Error,
                 "CZeqRemoteVideoTrack::CreateChannel, Invalid pointer, m_pVideoListenChannel = NULL", 0}),
    CaseName<InitCase>);

TEST_F(RemoteVideoTrackObjectTest, CreateChannelFailureHasItsLine)
{
    // Same failure as the ChannelFails row, seen one level lower: the engine's raw -3 appears in
    // CreateChannel's line, while Init returns the library's own code.
    kodo::testing::AnswerNextListenChannelCreation(-3, false);
    BareRemoteVideoTrack* track = Make(0, 7, false);
    EXPECT_EQ(track->Init(static_cast<zeq::ZeqEngineType>(0), 7), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Has(
        ThisLine("CZeqRemoteVideoTrack::CreateChannel, m_pEngine->CreateVideoListenChannel(m_uLabel, threadMode, "
                 "zeq::ZeqI420, vyrvideocodec, VYR_REALTIME_APP,m_pIVyrVideoSampleAllocator,&m_pVideoListenChannel) "
                 "return -3",
                 track)));
}

TEST_F(RemoteVideoTrackObjectTest, InitMakesTheChannelTheDefaultCodecAsks)
{
    BareRemoteVideoTrack* track = Make(0, 7);
    const kodo::testing::ListenChannelReport channel = Channel();
    EXPECT_EQ(channel.codec, 1);
    // Engine type 0 asks for a channel with its own thread, mode 1. The second track at the end of
    // this test, of type 2, gets mode 0.
    EXPECT_EQ(channel.threadMode, 1);
    EXPECT_EQ(channel.rawType, 1);
    EXPECT_EQ(channel.appType, 0);
    EXPECT_TRUE(channel.ownAllocator);
    // The cast matters: the track has several base classes, and the sink base may lie at another
    // address than the track itself, so comparing with the plain pointer could fail.
    EXPECT_EQ(channel.notifySink, static_cast<kodo::IVyrVideoListenChannelNotifySink*>(track));
    // No sync controller was set before Init, so nothing is registered with the channel.
    EXPECT_EQ(channel.syncController, nullptr);
    // Call id in the low 32 bits, the unset session type (15) above.
    EXPECT_EQ(channel.identity, (uint64_t{15} << 32) | 7u);
    EXPECT_TRUE(capture.Has(ThisLine("ZeqRemoteVideoTrack::CreateChannel, CreateVideoListenChannel, "
                                     "m_pVideoListenChannel=" +
                                         Hex(channel.channel),
                                     track)));
    // GetCodec hands out a reference of its own, which is why the codec is released below. The
    // track still holds its default codec afterwards.
    zeq::IZeqMediaCodec* codec = nullptr;
    ASSERT_EQ(track->GetCodec(&codec), ZEQ_S_OK);
    zeq::ZeqCodecType type{};
    EXPECT_EQ(codec->GetCodecType(type), ZEQ_S_OK);
    EXPECT_EQ(type, zeq::ZeqCodecType_Video1);
    unsigned int payload = 0;
    EXPECT_EQ(codec->GetPayloadType(payload), ZEQ_S_OK);
    EXPECT_EQ(payload, 97u);
    codec->Release();
    EXPECT_EQ(track->GetCodec(nullptr), ZEQ_E_INVALIDARG);
    zeq::ZeqTrackRole role{};
    EXPECT_EQ(track->GetTrackRole(role), ZEQ_S_OK);
    EXPECT_EQ(role, zeq::ZeqTrackRole_Remote);

    // Another engine type decodes on the delivering thread.
    (void)Make(2, 8);
    EXPECT_EQ(Channel().threadMode, 0);
}

TEST_F(RemoteVideoTrackObjectTest, IdentityCarriesSessionTypeAndLabelReachesTheChannel)
{
    BareRemoteVideoTrack* track = Make(0, 7);
    // Call id 9 goes into the channel's configuration but does not replace the 7 given to Init:
    // both the identity below and the trace line's cid still show 7.
    ASSERT_EQ(track->InitZeqConfig(9, zeq::ZeqSessionType_Video, static_cast<zeq::ZeqDirection>(2)), ZEQ_S_OK);
    kodo::testing::ListenChannelReport channel = Channel();
    EXPECT_EQ(channel.configCallId, 9u);
    EXPECT_EQ(channel.configSessionType, 1);
    EXPECT_EQ(channel.configDirection, 2);
    // The one identity set so far comes from Init. A changed session type reaches the channel's
    // identity when UpdateIdentityToInstances is called, not before.
    EXPECT_EQ(channel.identitySets, 1); // not pushed again by InitZeqConfig
    EXPECT_EQ(track->UpdateIdentityToInstances(), ZEQ_S_OK);
    // Session type 1 in the upper half and call id 7 in the lower: 0x100000007.
    EXPECT_EQ(Channel().identity, (uint64_t{1} << 32) | 7u);
    EXPECT_TRUE(
        capture.Has(CidLine("zeq::CZeqRemoteVideoTrack::InitZeqConfig, callId=9, sessionType=1, dir=2", track)));
    EXPECT_EQ(track->SetTrackLabel(33), ZEQ_S_OK);
    EXPECT_EQ(Channel().label, 33u);
}

TEST_F(RemoteVideoTrackObjectTest, StartAndStopTwiceThenStartAfterUnInit)
{
    BareRemoteVideoTrack* track = Make(0, 7);
    // An initialised track that was not started counts as stopped. Stop succeeds but leaves the
    // channel alone, as the stop count of 0 shows.
    EXPECT_EQ(track->Stop(), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(ThisLine("CZeqRemoteVideoTrack::Stop, already Stopped", track)));
    EXPECT_EQ(Channel().stops, 0);

    EXPECT_EQ(track->Start(false), ZEQ_S_OK);
    // The second Start succeeds without reaching the channel, even though its argument differs
    // from the first; the start count stays at 1.
    EXPECT_EQ(track->Start(true), ZEQ_S_OK);
    EXPECT_EQ(State(track), zeq::ZeqTrackState_Live);
    EXPECT_TRUE(capture.Has(ThisLine("CZeqRemoteVideoTrack::Start, already live", track)));
    EXPECT_TRUE(capture.Has(ThisLine("[CheckPoint][Video]CZeqRemoteVideoTrack::Start end, m_eState = 3", track)));
    kodo::testing::ListenChannelReport channel = Channel();
    EXPECT_EQ(channel.starts, 1);
    EXPECT_TRUE(channel.started);
    // at() throws when the option is missing, so this also checks that Start set option 9 and did
    // not merely leave a default of 0.
    EXPECT_EQ(channel.options.at(9), 0); // the hardware-decoder number
    // The null check comes before the state check: the track is live here, and a real codec would
    // be refused with ZEQ_E_FAIL instead.
    EXPECT_EQ(track->SetCodec(nullptr), ZEQ_E_INVALIDARG);

    EXPECT_EQ(track->Stop(), ZEQ_S_OK);
    EXPECT_EQ(track->Stop(), ZEQ_S_OK);
    EXPECT_EQ(State(track), zeq::ZeqTrackState_Stopped);
    EXPECT_TRUE(capture.Has(ThisLine("[CheckPoint][Video]CZeqRemoteVideoTrack::Stop end, m_eState = 2", track)));
    EXPECT_EQ(Channel().stops, 1);

    EXPECT_EQ(track->UnInit(), ZEQ_S_OK);
    EXPECT_EQ(State(track), zeq::ZeqTrackState_Uninitialized);
    EXPECT_EQ(kodo::testing::LiveListenChannels(), 0);
    EXPECT_EQ(kodo::testing::LiveEngines(), 0);
    // Without a channel Start fails and also moves the track from Uninitialized to Error. Stop
    // then fails too, rather than reporting that the track had already stopped.
    EXPECT_EQ(track->Start(false), ZEQ_E_POINTER);
    EXPECT_EQ(State(track), zeq::ZeqTrackState_Error);
    EXPECT_EQ(track->Stop(), ZEQ_E_POINTER);
    zeq::IZeqMediaCodec* codec = Codec(static_cast<zeq::ZeqCodecType>(100));
    // The codec is valid, so the refusal comes from what UnInit took away and not from the
    // argument.
    EXPECT_EQ(track->SetCodec(codec), ZEQ_E_POINTER);
    codec->Release();
}

// ---- SetCodec ----

TEST_F(RemoteVideoTrackObjectTest, SetCodecReplacesTheChannelOrKeepsTheOldCodec)
{
    BareRemoteVideoTrack* track = Make(0, 7);
    // Keeps the default codec alive across the changes below, so that the same object can be set
    // again at the end.
    zeq::IZeqMediaCodec* held = nullptr;
    ASSERT_EQ(track->GetCodec(&held), ZEQ_S_OK);

    // The codec already held changes nothing.
    const int32_t first = Channel().handle;
    EXPECT_EQ(track->SetCodec(held), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(ThisLine("CZeqRemoteVideoTrack::SetCodec, pCodec had set", track)));
    EXPECT_EQ(Channel().handle, first);

    // While live: refused.
    zeq::IZeqMediaCodec* h264 = Codec(static_cast<zeq::ZeqCodecType>(100));
    ASSERT_EQ(track->Start(false), ZEQ_S_OK);
    // A live track refuses a codec change, so the test has to stop it before trying again. The
    // number 3 in the expected line is the live state.
    EXPECT_EQ(track->SetCodec(h264), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Has(
        ThisLine("CZeqRemoteVideoTrack::SetCodec, Not expected track state, m_eState: 3, not expected: 3", track)));
    ASSERT_EQ(track->Stop(), ZEQ_S_OK);

    // Another codec: a new channel for its codec number, with the sink.
    EXPECT_EQ(track->SetCodec(h264), ZEQ_S_OK);
    kodo::testing::ListenChannelReport channel = Channel();
    // One live channel with a new handle: the old channel was taken down and not left beside the
    // new one. The sink has to be set on the new channel as well, or its notifications would not
    // reach the track.
    EXPECT_EQ(kodo::testing::LiveListenChannels(), 1);
    EXPECT_NE(channel.handle, first);
    EXPECT_EQ(channel.codec, 0);
    EXPECT_EQ(channel.notifySink, static_cast<kodo::IVyrVideoListenChannelNotifySink*>(track));

    // AV1, which the engine cannot decode: refused with the library's code
    // and its line before anything is taken down; the H.264 channel and
    // codec stay and the track starts on them.
    zeq::IZeqMediaCodec* av1 = Codec(static_cast<zeq::ZeqCodecType>(104));
    // The refusal must come before the old channel is released. Same handle, same sink and same
    // codec pointer below show that nothing was touched, and the Start that follows shows that the
    // track still works.
    EXPECT_EQ(track->SetCodec(av1), ZEQ_E_NOTIMPL);
    EXPECT_TRUE(capture.Has(ThisLine(
        "CZeqRemoteVideoTrack::SetCodec, CreateChannel(codecType,m_eType) return " + std::to_string(ZEQ_E_NOTIMPL),
        track)));
    EXPECT_EQ(kodo::testing::LiveListenChannels(), 1);
    EXPECT_EQ(Channel().handle, channel.handle);
    EXPECT_EQ(Channel().notifySink, static_cast<kodo::IVyrVideoListenChannelNotifySink*>(track));
    zeq::IZeqMediaCodec* now = nullptr;
    ASSERT_EQ(track->GetCodec(&now), ZEQ_S_OK);
    EXPECT_EQ(now, h264);
    now->Release();
    EXPECT_EQ(track->Start(false), ZEQ_S_OK);
    EXPECT_EQ(State(track), zeq::ZeqTrackState_Live);
    ASSERT_EQ(track->Stop(), ZEQ_S_OK);

    // A later H.264 codec makes one again.
    EXPECT_EQ(track->SetCodec(held), ZEQ_S_OK);
    EXPECT_EQ(kodo::testing::LiveListenChannels(), 1);
    EXPECT_EQ(Channel().codec, 1);
    // Gives back the test's three references: held came from GetCodec, the other two from Codec.
    // The track keeps its own on the codec in use.
    for (zeq::IZeqMediaCodec* c : {held, h264, av1})
        c->Release();
}

TEST_F(RemoteVideoTrackObjectTest, QueryInterfaceAnswersItsViews)
{
    BareRemoteVideoTrack* track = Make(0, 7);
    struct Row {
        const _tagUUID* iid;
        void* expected;
    };
    // The expected addresses are cast to the base class each interface belongs to, since those
    // bases can lie at different offsets. The event notifier is answered with the remote video
    // track view, so two rows share one address.
    const Row rows[] = {
        {&zeq::IID_IZeqRemoteVideoTrack, static_cast<zeq::IZeqRemoteVideoTrack*>(track)},
        {&zeq::IID_IZeqMediaEventNotifier, static_cast<zeq::IZeqRemoteVideoTrack*>(track)},
        {&zeq::IID_IZeqMediaSyncObject, static_cast<zeq::IZeqMediaSyncObject*>(track)},
        {&zeq::IID_IZeqRTPPackObject, static_cast<zeq::IZeqRTPPackObject*>(track)},
    };
    for (const Row& row : rows) {
        void* out = nullptr;
        EXPECT_EQ(track->QueryInterface(*row.iid, &out), ZEQ_S_OK);
        EXPECT_EQ(out, row.expected);
        // Undoes the reference a successful query added. The count of 1 at the end of the test
        // proves that these pairs balance and that failed queries add none.
        track->Release();
        EXPECT_EQ(track->QueryInterface(*row.iid, nullptr), ZEQ_E_INVALIDARG);
    }
    void* out = nullptr;
    EXPECT_EQ(track->QueryInterface(zeq::IID_IZeqUnknown, &out), ZEQ_S_OK);
    // Checked just for being non-null: several bases could supply the IZeqUnknown view, and the
    // test does not fix which one is used.
    EXPECT_NE(out, nullptr);
    track->Release();
    // Filled with a non-null value beforehand, so that the null below shows the failing query
    // cleared it.
    out = track;
    EXPECT_EQ(track->QueryInterface(zeq::IID_IZeqMediaSession, &out), ZEQ_E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    // A null out pointer gives ZEQ_E_POINTER for an interface the track does not have, but
    // ZEQ_E_INVALIDARG for the known ones in the table above.
    EXPECT_EQ(track->QueryInterface(zeq::IID_IZeqMediaSession, nullptr), ZEQ_E_POINTER);
    EXPECT_EQ(track->GetRefCount(), 1u);
}

// ---- the six hooks ----

// A video-engine object with no transport view.
class PlainDeliverer : public kodo::IVyrVideoDeliverer {
public:
    // The count is kept but reaching zero deletes nothing, because the object lives on the test's
    // stack. It starts at 1 so that the test can check at the end that all other references were
    // returned.
    uint32_t AddRef() override { return ++refs; }
    uint32_t Release() override { return --refs; }
    // Answers for the deliverer interface alone. A query for a transport view ends with a null
    // pointer and an error, which is the case the type 10 test needs.
    int32_t QueryInterface(const kodo::VyrInterfaceId& iid, void** out) override
    {
        if (iid == kodo::VYRIID_IVyrVideoDeliverer) {
            AddRef();
            *out = static_cast<kodo::IVyrVideoDeliverer*>(this);
            return kodo::VYR_OK;
        }
        *out = nullptr;
        return kodo::VYR_E_NOTIMPL;
    }
    int32_t DeliverImage(kodo::IVyrVideoSample*) override { return ++images, kodo::VYR_OK; }
    int32_t DeliverEnd() override { return kodo::VYR_OK; }
    uint32_t refs = 1;
    int images = 0;
};

TEST_F(RemoteVideoTrackObjectTest, HooksRefuseNullAndWorkWithoutAChannel)
{
    BareRemoteVideoTrack* track = Make(0, 7);
    const auto type10 = static_cast<zeq::ZeqMediaExternalRenderTypeConfig>(10);
    struct Row {
        std::string hook;
        std::function<ZEQRESULT(void*)> call;
        ZEQRESULT withoutChannel;
    };
    // Each row pairs a hook with its answer once the channel is gone. Adding a renderer and
    // setting its interval then fail, while removing one and both external-render hooks succeed
    // without doing anything.
    const std::vector<Row> rows = {
        {"appendVideoRender", [track](void* r) { return track->appendVideoRender(r); }, ZEQ_E_FAIL},
        {"removeVideoRender", [track](void* r) { return track->removeVideoRender(r); }, ZEQ_S_OK},
        {"ConfigVideoRenderMinInterval", [track](void* r) { return track->ConfigVideoRenderMinInterval(r, 5); },
         ZEQ_E_FAIL},
        {"appendExternalRender", [track, type10](void* r) { return track->appendExternalRender(r, type10); }, ZEQ_S_OK},
        {"removeExternalRender", [track, type10](void* r) { return track->removeExternalRender(r, type10); }, ZEQ_S_OK},
    };
    for (const Row& row : rows) {
        // A null renderer is refused while the channel exists, so the argument check does not
        // depend on a missing channel.
        EXPECT_EQ(row.call(nullptr), ZEQ_E_INVALIDARG) << row.hook;
        EXPECT_TRUE(
            capture.Has(ThisLine("CZeqRemoteVideoTrack::" + row.hook + ", Invalid argument, render = NULL", track)))
            << row.hook;
    }
    // A deliverer without a transport view: type 10 attaches nothing.
    PlainDeliverer plain;
    // Succeeds although nothing is attached, so the result does not tell a caller whether the
    // renderer is in use; the channel's transport list does.
    EXPECT_EQ(track->appendExternalRender(&plain, type10), ZEQ_S_OK);
    EXPECT_TRUE(Channel().transports.empty());
    EXPECT_EQ(track->appendVideoRender(&plain), ZEQ_S_OK);
    // Adding the same renderer twice fails and leaves the first entry in place. The removal below
    // therefore works once and fails the second time.
    EXPECT_EQ(track->appendVideoRender(&plain), ZEQ_E_FAIL); // already there
    EXPECT_EQ(track->ConfigVideoRenderMinInterval(&plain, 40), ZEQ_S_OK);
    EXPECT_EQ(Channel().minIntervals.at(&plain), 40u);
    EXPECT_EQ(track->removeVideoRender(&plain), ZEQ_S_OK);
    EXPECT_EQ(track->removeVideoRender(&plain), ZEQ_E_FAIL); // not there
    EXPECT_NE(track->ConfigVideoRenderMinInterval(&plain, 40), ZEQ_S_OK);

    int dummy = 0;
    // The address of dummy serves just as an identity that the channel must report back. The
    // rectangle from (0,0) to (320,180) arrives as width 320 and height 180.
    EXPECT_EQ(track->OnExternalRenderSizeChanged(0, 0, 320, 180, &dummy), ZEQ_S_OK);
    kodo::testing::ListenChannelReport channel = Channel();
    EXPECT_EQ(channel.renderSizeChanges, 1);
    EXPECT_EQ(channel.renderWidth, 320);
    EXPECT_EQ(channel.renderHeight, 180);
    EXPECT_EQ(channel.renderSizeOf, &dummy);

    ASSERT_EQ(track->UnInit(), ZEQ_S_OK);
    // A real object is passed this time, so the null check cannot answer and the result comes from
    // the missing channel.
    for (const Row& row : rows)
        EXPECT_EQ(row.call(&plain), row.withoutChannel) << row.hook;
    EXPECT_EQ(track->OnExternalRenderSizeChanged(0, 0, 1, 1, &plain), ZEQ_S_OK);
    // Back to the starting count: the append, the remove and the interface queries have returned
    // each reference they took.
    EXPECT_EQ(plain.refs, 1u);
}

TEST_F(RemoteVideoTrackObjectTest, ARefusedRendererIsReleasedOnceAndNotKept)
{
    BareRemoteVideoTrack* track = Make(0, 7);
    // Makes the channel refuse the next renderer. The track has already built one for the window
    // by then, and it must destroy that one instead of keeping or leaking it.
    kodo::testing::FailNextAddRender(kodo::VYR_E_FAIL);
    int window = 0;
    EXPECT_NE(track->AddRenderWindow(&window), ZEQ_S_OK);
    EXPECT_TRUE(Channel().renderers.empty());
    EXPECT_EQ(kodo::testing::LiveRenderers().size(), 0u);
    // Renderer types 8, 10 and others.
    FakeExternalRenderer encodedIgnored(8);
    FakeExternalRenderer encoded(10);
    FakeExternalRenderer pictures(0);
    zeq::_tagVideoRawFormat format{};
    format.eRawType = 1;
    // All three are accepted, but they end in different places: type 10 becomes a transport, type
    // 0 a renderer, and type 8 attaches nothing.
    for (FakeExternalRenderer* r : {&encodedIgnored, &encoded, &pictures})
        EXPECT_EQ(track->AddExternalRenderer(r, &format), ZEQ_S_OK);
    kodo::testing::ListenChannelReport channel = Channel();
    EXPECT_EQ(channel.renderers.size(), 1u);
    EXPECT_EQ(channel.transports.size(), 1u);
    // Start offers them all again.
    ASSERT_EQ(track->Start(false), ZEQ_S_OK);
    // Still one of each. Offering the renderers again on Start must not enter them twice.
    channel = Channel();
    EXPECT_EQ(channel.renderers.size(), 1u);
    EXPECT_EQ(channel.transports.size(), 1u);
    ASSERT_EQ(track->Stop(), ZEQ_S_OK);
    // Stop detaches everything from the channel, but the track still remembers its renderers, so
    // they can be removed by the same pointers further down.
    channel = Channel();
    EXPECT_TRUE(channel.renderers.empty());
    EXPECT_TRUE(channel.transports.empty());
    ASSERT_EQ(track->Start(false), ZEQ_S_OK);
    // Removed while the track is live, so the entries must leave the running channel at once and
    // not at the next Stop. Type 8 was not attached, yet its removal succeeds too.
    for (FakeExternalRenderer* r : {&encodedIgnored, &encoded, &pictures})
        EXPECT_EQ(track->RemoveExternalRenderer(r), ZEQ_S_OK);
    channel = Channel();
    EXPECT_TRUE(channel.renderers.empty());
    EXPECT_TRUE(channel.transports.empty());
}

TEST_F(RemoteVideoTrackObjectTest, EngineFactoryMakesANewTrackPerCall)
{
    zeq::IZeqMediaEngine* engine = nullptr;
    ASSERT_EQ(ZeqCreateMediaEngine(&engine), ZEQ_S_OK);
    zeq::IZeqRemoteVideoTrack* a = nullptr;
    zeq::IZeqRemoteVideoTrack* b = nullptr;
    EXPECT_EQ(engine->CreateRemoteVideoTrack(nullptr), ZEQ_E_POINTER);
    ASSERT_EQ(engine->CreateRemoteVideoTrack(&a), ZEQ_S_OK);
    ASSERT_EQ(engine->CreateRemoteVideoTrack(&b), ZEQ_S_OK);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->GetRefCount(), 1u);
    // Two live channels show that the tracks share nothing at this level, each having its own.
    EXPECT_EQ(kodo::testing::LiveListenChannels(), 2);
    a->Release();
    b->Release();
    // A failing Init: its result, no track.
    kodo::testing::AnswerNextListenChannelCreation(-3, false);
    zeq::IZeqRemoteVideoTrack* c = nullptr;
    EXPECT_EQ(engine->CreateRemoteVideoTrack(&c), ZEQ_E_FAIL);
    // The half-made track must be released inside the factory and the caller's pointer left null,
    // since the caller has nothing to release.
    EXPECT_EQ(c, nullptr);
    engine->Release();
}

} // namespace
} // namespace zeqtest
