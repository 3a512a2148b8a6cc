/*
 * Runs a media session against a recording client, fake channels and fake tracks, and checks its
 * results, the calls it makes, its reference counts and its trace lines. Init obtains the client
 * through a hook and registers the session's sinks with it; AddTrack then asks that client for the
 * channel of the track's label and hands it to the track, after which received packets are routed
 * by track. Releasing the session undoes both steps. Tests share the fixture's client, channel and
 * trace capture, and a test whose local tracks are still bound must release the session before
 * they go out of scope.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ProcessDefaults.h"
#include "TraceLines.h"
#include "ZeqMediaSession.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/FakeMediaTrack.h"
#include "fakes/FakeRTPChannel.h"
#include "fakes/RecordingSessionClient.h"
#include "fakes/RtpTestSupport.h"
#include "trackvault/testing.h"
#include "zeq/IZeqRTPPackObject.h"

namespace {

using zeq::CZeqMediaSession;
using zeqtest::FakeMediaTrack;
using zeqtest::HeldChannel;
using zeqtest::FakeRTPChannel;
using zeqtest::Hex;

// A session whose set-up can be made to fail where a real process rarely does.
class TestSession : public CZeqMediaSession {
public:
    using CZeqMediaSession::CZeqMediaSession;
    // Read when the session asks for its allocator, so it has to be set before Init to have an
    // effect there.
    bool failAllocator = false;
    // Gives up the manager's reference and clears the pointer, so Init meets a session without a
    // manager and no stale pointer stays behind.
    void DropObserverManager()
    {
        m_pObserverManager->Release();
        m_pObserverManager = nullptr;
    }
    // Taking the group before Init makes Init's own attempt to add it a duplicate, which is the
    // failure wanted.
    void AddGroupEarly() { (void)m_pObserverManager->addObserverGroup<zeq::IZeqSimulcastRequestObserver>(); }

protected:
    zeq::IZeqMediaPackageAllocator* AcquirePackageAllocator() override
    {
        return failAllocator ? nullptr : CZeqMediaSession::AcquirePackageAllocator();
    }
};

// A track that can stop answering its packet interface after binding.
class FlakyPackTrack : public FakeMediaTrack {
public:
    using FakeMediaTrack::FakeMediaTrack;
    // Switched on after AddTrack, it makes a track that is already bound fail the later lookup on
    // the receive path.
    bool refusePack = false;
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** pp) override
    {
        // Only the packet interface is refused, and the out pointer is cleared as for a normal
        // refusal. Other interface ids still reach the base class.
        if (refusePack && iid == zeq::IID_IZeqRTPPackObject) {
            if (pp)
                *pp = nullptr;
            return ZEQ_E_NOINTERFACE;
        }
        return FakeMediaTrack::QueryInterface(iid, pp);
    }
};

// Member order matters: `hook` keeps pointers to `client` and `request`, so it is declared after
// them and destroyed before them. TearDown releases the session earlier still, while the client
// and channel exist.
class SessionFixture : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override { corekit::set_external_trace_mask(4); }
    void TearDown() override
    {
        if (session)
            session->Release();
    }
    // A session over the recording client, initialised.
    void Make(zeq::ZeqSessionType type = zeq::ZeqSessionType_Video)
    {
        // The 7 is the call id, which comes back in the client request and in the InitZeqConfig
        // trace line.
        session = new TestSession(type, 7);
        session->AddRef();
        ASSERT_EQ(session->Init(), ZEQ_S_OK);
    }
    // Releases the session while the test's tracks still live.
    void Drop()
    {
        session->Release();
        // Clearing the pointer keeps TearDown from releasing the session a second time.
        session = nullptr;
    }
    std::string Type() const { return std::to_string(static_cast<int>(sessionType())); }
    // A line of the session, which ends in the session's address.
    std::string Line(const std::string& text, const void* s = nullptr) const
    {
        // Without `s` the fixture's own session is meant. Tests that create another session pass
        // it, and since just the address goes into the text, a released one serves too.
        return zeqtest::ThisLine(text, s ? s : session);
    }
    zeq::ZeqSessionType sessionType() const
    {
        zeq::ZeqSessionType type = zeq::ZeqSessionType_Audio;
        (void)session->GetSessionType(type);
        return type;
    }

    zeqtest::RecordingSessionClient client;
    zeqtest::RecordedClientRequest request;
    zeqtest::RecordingVeloHookScope hook{&client, &request};
    FakeRTPChannel channel;
    corekit::testing::TraceCapture capture;
    TestSession* session = nullptr;
};

// ---- Init and release ----

TEST_F(SessionFixture, InitAsksForTheClientAndRegistersEverySinkInOrder)
{
    // The toggle is set before Make because the client is requested inside Init, and the request's
    // flag is expected to be true below.
    zeqStore::testing::SetFeatureToggle(CZeqMediaSession::kSessionClientToggle, corekit::ConfigData(true));
    Make(zeq::ZeqSessionType_ScreenShare);
    EXPECT_EQ(request.count, 1);
    EXPECT_EQ(request.params.uSessionType, 4u);
    EXPECT_EQ(request.params.bRTCPEnabled, 1);
    EXPECT_EQ(request.params.pNetworkStatusObserver, static_cast<velo::INetworkStatusObserver*>(session));
    EXPECT_EQ(request.params.uCallId, 7u);
    EXPECT_TRUE(request.flag);
    // The recorder keeps calls in order, so this comparison fixes both the set of registrations
    // and their sequence.
    const std::vector<std::string> expected = {
        "SetPackageAllocator(set)",         "SetPayloadSpecificIndicationSink(set)",
        "SetSendingFilterSink(set)",        "RegisterSessionConfigObserver(set)",
        "SetSimulcastRequestCallback(set)", "SetSimulcastResponseCallback(set)",
        "SetPacketizationMode(0)",
    };
    EXPECT_EQ(client.Calls(), expected);
    EXPECT_EQ(client.Refs(), 1u) << "the session owns exactly the reference the hook gave";
    EXPECT_EQ(session->GetRTPSessionClient(), &client);
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::Init, begin, m_eSessionType = 2")));
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::Init, create RTP session client success, m_eSessionType = 2, "
                                 "bRTCPEnabled = 1")));
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::Init, end, m_eSessionType = 2")));
    EXPECT_TRUE(capture.Has(Line("zeq::CZeqMediaSession::InitZeqConfig, callId=7, sessionType=2")));
}

TEST_F(SessionFixture, RTPSessionTypeAndQosDefaultsFollowTheSessionType)
{
    // A row gives the session type, then the RTP type sent in the client request and again in the
    // QoS settings, then the primary priority and the not-audio mark.
    struct Case {
        int type;
        uint32_t rtpType;
        uint8_t priority;
        uint8_t notAudio;
    };
    // Type 1, for example, must give RTP type 3 with priority 20. Types 0 and 3 are the two not
    // marked as not-audio, and the unknown type 9 falls back to RTP type 0 and priority 0.
    const Case cases[] = {
        {0, 1, 0, 0}, {1, 3, 20, 1}, {2, 4, 10, 1}, {3, 2, 0, 0}, {4, 0, 0, 1}, {5, 5, 15, 1}, {9, 0, 0, 1}};
    for (const Case& c : cases) {
        client.ClearCalls();
        auto* s = new CZeqMediaSession(static_cast<zeq::ZeqSessionType>(c.type), 7);
        s->AddRef();
        ASSERT_EQ(s->Init(), ZEQ_S_OK) << c.type;
        EXPECT_EQ(request.params.uSessionType, c.rtpType) << c.type;
        // QoS is switched on through the option so that the client records the values the session
        // fills in, including the session itself as the filter.
        zeq::ZeqQosConfig on{3, 1, 0, 0, 0};
        EXPECT_EQ(s->SetOption(zeq::ZeqSessionOption_EnableQOS, &on, sizeof(on)), ZEQ_S_OK);
        EXPECT_EQ(client.qos.uRTPSessionType, c.rtpType) << c.type;
        EXPECT_EQ(client.qos.uPrimaryPriority, c.priority) << c.type;
        EXPECT_EQ(client.qos.bNotAudio, c.notAudio) << c.type;
        EXPECT_EQ(client.qos.pFilter, static_cast<velo::IMediaSessionFilter*>(s)) << c.type;
        s->Release();
    }
    // Of the three inputs tried, 1 maps to 2 while 0 and 2 both map to 0, so the mapping is not a
    // plain offset.
    EXPECT_EQ(CZeqMediaSession::GetRtpNodeType(1), 2u);
    EXPECT_EQ(CZeqMediaSession::GetRtpNodeType(0), 0u);
    EXPECT_EQ(CZeqMediaSession::GetRtpNodeType(2), 0u);
}

TEST_F(SessionFixture, ReleaseDetachesTracksThenWithdrawsFromTheClientInOrder)
{
    Make();
    client.channel = &channel;
    FakeMediaTrack track(zeq::ZeqTrackType_Video, 1);
    track.AddRef();
    ASSERT_EQ(session->AddTrack(&track), ZEQ_S_OK);
    // One reference is the test's and one the session's. The channel's single reference comes from
    // the binding.
    EXPECT_EQ(track.GetRefCount(), 2u);
    EXPECT_EQ(channel.Refs(), 1u);
    // Dropping the calls made by Init and AddTrack leaves just those of the release in the list
    // compared below.
    client.ClearCalls();

    // The address is kept because the trace lines of Uninit end in it. It is used as text and not
    // dereferenced after the release.
    const void* released = session;
    session->Release();
    session = nullptr;
    // After QoS stops, the callbacks, observer and sinks are withdrawn in the reverse of the order
    // Init registered them, and the transport is cleared last.
    const std::vector<std::string> expected = {
        "StopQoS()",
        "SetSimulcastResponseCallback(null)",
        "SetSimulcastRequestCallback(null)",
        "UnregisterSessionConfigObserver(set)",
        "SetSendingFilterSink(null)",
        "SetPayloadSpecificIndicationSink(null)",
        "SetTransport(null)",
    };
    EXPECT_EQ(client.Calls(), expected);
    EXPECT_EQ(client.Refs(), 0u);
    // The track outlives the session here, so it must no longer hold a channel that the session
    // gave it.
    EXPECT_EQ(HeldChannel(track), nullptr);
    EXPECT_EQ(channel.Refs(), 0u);
    EXPECT_EQ(track.GetRefCount(), 1u) << "exactly the session's one reference is dropped";
    EXPECT_EQ(track.Stop(), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::Uninit, begin, m_eSessionType = 1", released)));
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::Uninit, end, m_eSessionType = 1", released)));
}

TEST_F(SessionFixture, EachInitFailureNamesItsCauseAndLeavesARelease)
{
    // `prepare` changes the session between construction and Init. `hookMade` and `clientGiven`
    // control whether the request for a client can succeed.
    struct Case {
        const char* name;
        std::function<void(TestSession&)> prepare;
        bool hookMade;
        bool clientGiven;
        std::string line;
    };
    // The first three cases have a working hook and client, so their failure can come only from
    // the step they spoil. A missing hook and a missing client end in the same trace line.
    const Case cases[] = {
        {"no observer manager", [](TestSession& s) { s.DropObserverManager(); }, true, true,
         "CZeqMediaSession::Init, add supported observer ID ZEQIID_IZeqMediaMessageTransmitterObserver fail."},
        {"group exists", [](TestSession& s) { s.AddGroupEarly(); }, true, true,
         "CZeqMediaSession::Init, add supported observer ID ZEQIID_IZeqSimulcastRequestObserver fail."},
        {"no allocator", [](TestSession& s) { s.failAllocator = true; }, true, true,
         "CZeqMediaSession::Init, create package allocator fail."},
        {"no hook", [](TestSession&) {}, false, true,
         "CZeqMediaSession::Init, create RTP session client fail, m_eSessionType = 5, bRTCPEnabled = 1"},
        {"no client", [](TestSession&) {}, true, false,
         "CZeqMediaSession::Init, create RTP session client fail, m_eSessionType = 5, bRTCPEnabled = 1"},
    };
    for (const Case& c : cases) {
        capture.Clear();
        client.ClearCalls();
        // This inner scope replaces the fixture's hook for one case and ends with the loop body.
        zeqtest::RecordingVeloHookScope scope(c.clientGiven ? &client : nullptr, &request, c.hookMade);
        auto* s = new TestSession(zeq::ZeqSessionType_Gamestate, 7);
        s->AddRef();
        c.prepare(*s);
        EXPECT_EQ(s->Init(), ZEQ_E_FAIL) << c.name;
        EXPECT_TRUE(capture.Has(Line(c.line, s))) << c.name;
        // A result of zero shows that the failed Init left no extra reference on the session, and
        // the checks after it show that no client call was made and no client reference kept.
        EXPECT_EQ(s->Release(), 0u) << c.name;
        EXPECT_TRUE(client.Calls().empty()) << c.name;
        EXPECT_EQ(client.Refs(), 0u) << c.name;
    }
}

TEST_F(SessionFixture, QueryInterfaceAnswersTheSessionViews)
{
    Make();
    // Starting from a non-null value proves that a refused query really clears the pointer.
    void* out = reinterpret_cast<void*>(uintptr_t{1});
    // A null out pointer gives ZEQ_E_INVALIDARG for the two session interfaces but ZEQ_E_POINTER
    // for the others, and that comes before the answer that an interface is not supported.
    EXPECT_EQ(session->QueryInterface(zeq::IID_IZeqMediaSession, nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(session->QueryInterface(zeq::IID_IZeqMediaMessageTransmitter, nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(session->QueryInterface(zeq::IID_IZeqUnknown, nullptr), ZEQ_E_POINTER);
    EXPECT_EQ(session->QueryInterface(zeq::IID_IZeqMediaEngine, nullptr), ZEQ_E_POINTER);
    EXPECT_EQ(session->QueryInterface(zeq::IID_IZeqMediaEngine, &out), ZEQ_E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    zeq::IZeqMediaSession* primary = session;
    // Both ids must yield the address of the IZeqMediaSession base, so a caller asking for the
    // transmitter gets that same pointer and not one to another base.
    for (const auto* iid : {&zeq::IID_IZeqMediaSession, &zeq::IID_IZeqMediaMessageTransmitter}) {
        ASSERT_EQ(session->QueryInterface(*iid, &out), ZEQ_S_OK);
        EXPECT_EQ(out, static_cast<void*>(primary));
    }
    ASSERT_EQ(session->QueryInterface(zeq::IID_IZeqUnknown, &out), ZEQ_S_OK);
    EXPECT_EQ(out, static_cast<void*>(static_cast<zeq::IZeqUnknown*>(primary)));
    // The count is the fixture's reference, two from the loop and one from the IZeqUnknown query.
    EXPECT_EQ(session->GetRefCount(), 4u);
    // Counting through a different base must change the same counter, so it goes from 4 to 5. Four
    // releases then leave the one that TearDown gives back.
    zeq::IZeqSimulcastRequester* requester = session;
    EXPECT_EQ(requester->AddRef(), 5u);
    EXPECT_EQ(requester->GetRefCount(), 5u);
    for (int i = 0; i < 4; ++i)
        session->Release();
    EXPECT_EQ(session->GetRefCount(), 1u);
}

TEST_F(SessionFixture, ObserversAreKeptPerInterface)
{
    // One object implements two observer interfaces, so the casts below choose which AddObserver
    // or RemoveObserver overload, and so which group, is addressed.
    struct Observer : zeq::IZeqMediaMessageTransmitterObserver, zeq::IZeqSimulcastRequestObserver {
        ZEQRESULT OnPictureLossIndication(zeq::IZeqMediaSession*, uint32_t, uint32_t, zeq::ZeqPictureLossInfo*) override
        {
            return 0;
        }
        ZEQRESULT OnActiveSpeakerIndication(const std::vector<uint32_t>&) override { return 0; }
        ZEQRESULT OnReceiverBandwidthUpdate(uint32_t) override { return 0; }
        ZEQRESULT OnPeloDredRecommended(uint32_t) override { return 0; }
        ZEQRESULT OnAnnounce(const zeq::ZeqSimulcastAnnounce*) override { return 0; }
    } observer;
    Make();
    zeq::IZeqMediaSession* s = session;
    EXPECT_EQ(s->AddObserver(static_cast<zeq::IZeqMediaMessageTransmitterObserver*>(&observer)), ZEQ_S_OK);
    EXPECT_EQ(s->AddObserver(static_cast<zeq::IZeqMediaMessageTransmitterObserver*>(&observer)), ZEQ_E_ALREADYEXIST);
    // The object is registered at this point, but under the transmitter interface only, so
    // removing it as a simulcast observer must fail.
    EXPECT_EQ(s->RemoveObserver(static_cast<zeq::IZeqSimulcastRequestObserver*>(&observer)), ZEQ_E_FAIL);
    EXPECT_EQ(s->AddObserver(static_cast<zeq::IZeqSimulcastRequestObserver*>(&observer)), ZEQ_S_OK);
    EXPECT_EQ(s->RemoveObserver(static_cast<zeq::IZeqSimulcastRequestObserver*>(&observer)), ZEQ_S_OK);
    // The cast is needed to choose an overload for a null pointer, which is answered with
    // ZEQ_E_POINTER and not as an unknown observer.
    EXPECT_EQ(s->RemoveObserver(static_cast<zeq::IZeqSimulcastResponseObserver*>(nullptr)), ZEQ_E_POINTER);
}

// ---- binding ----

TEST_F(SessionFixture, TrackTypesFitTheSessionByTable)
{
    client.channel = &channel;
    const int T = 1, F = 0;
    // Rows: session type 0..5 and an unknown 6; columns: track types 1, 2, 4.
    const int fits[7][3] = {{T, F, F}, {F, T, F}, {F, T, F}, {T, F, F}, {T, T, T}, {T, T, T}, {F, F, F}};
    // The array index is the table's column, so entry 2 is the gamestate type whose value is 4.
    const zeq::ZeqTrackType trackTypes[3] = {
        zeq::ZeqTrackType_Audio, zeq::ZeqTrackType_Video, zeq::ZeqTrackType_Gamestate};
    // Session type 1 therefore accepts the video track alone, types 4 and 5 accept all three, and
    // the unknown type 6 accepts none.
    for (int type = 0; type < 7; ++type) {
        auto* s = new CZeqMediaSession(static_cast<zeq::ZeqSessionType>(type), 7);
        s->AddRef();
        ASSERT_EQ(s->Init(), ZEQ_S_OK);
        for (int column = 0; column < 3; ++column) {
            FakeMediaTrack track(trackTypes[column], 2);
            track.AddRef();
            // Clearing for each pair makes sure that the trace line found belongs to this track
            // and not to an earlier one.
            capture.Clear();
            const ZEQRESULT result = s->AddTrack(&track);
            EXPECT_EQ(result, fits[type][column] ? ZEQ_S_OK : ZEQ_E_INVALIDARG) << type << "/" << column;
            if (result != ZEQ_S_OK) {
                EXPECT_TRUE(capture.Has(
                    Line("CZeqMediaSession::AddTrack, error track type, m_eSessionType = " + std::to_string(type) +
                             ", track type = " + std::to_string(static_cast<int>(trackTypes[column])) +
                             ", handle = " + Hex(static_cast<zeq::IZeqMediaTrack*>(&track)),
                         s)));
                EXPECT_EQ(s->RemoveTrack(&track), ZEQ_E_INVALIDARG);
            } else {
                EXPECT_EQ(s->RemoveTrack(&track), ZEQ_S_OK);
            }
            // Whether the pair was refused or bound and removed, the session must keep no
            // reference, since the track dies at the end of this loop body.
            EXPECT_EQ(track.GetRefCount(), 1u);
        }
        s->Release();
    }
}

TEST_F(SessionFixture, BindingHandsTheLabelsChannelToTheTrackOnce)
{
    Make(zeq::ZeqSessionType_Audio);
    client.channel = &channel;
    FakeMediaTrack track(zeq::ZeqTrackType_Audio, 2);
    track.AddRef();
    (void)track.SetTrackLabel(42);
    ASSERT_EQ(session->AddTrack(&track), ZEQ_S_OK);
    EXPECT_EQ(HeldChannel(track), &channel);
    EXPECT_EQ(track.GetRefCount(), 2u);
    // The first argument is the label set before binding, so a label changed after AddTrack would
    // not choose the channel checked here.
    EXPECT_EQ(client.Count("CreateRTPChannel(42,1)"), 1);
    const std::string handle = Hex(static_cast<zeq::IZeqMediaTrack*>(&track));
    EXPECT_TRUE(capture.Has(
        Line("CZeqMediaSession::AddTrack, add a track, type = 1, role = 2, label = 42, handle = " + handle)));

    // Zeroed, aligned bytes serve as the RTP info for the second overload. The track is recognised
    // as already bound, so the call succeeds without a new reference, another channel or a second
    // hand-over to the track.
    alignas(8) unsigned char unread[64] = {};
    EXPECT_EQ(session->AddTrack(&track, *reinterpret_cast<const zeq::ZeqRTPInfo*>(unread)), ZEQ_S_OK) << "bound twice";
    EXPECT_EQ(track.GetRefCount(), 2u);
    EXPECT_EQ(client.Count("CreateRTPChannel"), 1);
    EXPECT_EQ(track.setChannelCalls, 1);
    EXPECT_TRUE(capture.Has(
        Line("CZeqMediaSession::AddTrack, same track, m_eSessionType = 0, track type = 1, handle = " + handle)));
    EXPECT_TRUE(track.options.empty()) << "a receiving track gets no payload limit";

    EXPECT_EQ(session->RemoveTrack(&track), ZEQ_S_OK);
    EXPECT_EQ(HeldChannel(track), nullptr);
    EXPECT_EQ(track.GetRefCount(), 1u);
    // The text is compared exactly, the spelling `lable` included, so a change to the session's
    // wording has to be made here as well.
    EXPECT_TRUE(capture.Has(
        Line("CZeqMediaSession::RemoveTrack, remove a track, type = 1, role = 2, lable = 42, handle = " + handle)));
    // A removed track counts as unknown, so the second removal is an argument error and not a
    // silent success.
    EXPECT_EQ(session->RemoveTrack(&track), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::RemoveTrack, can't find track, m_eSessionType = 0, track type = 1, "
                                 "handle = " +
                                 handle)));
}

TEST_F(SessionFixture, FailedBindingsChangeNothing)
{
    FakeMediaTrack track(zeq::ZeqTrackType_Video, 1);
    // With `false` the fake does not offer the packet interface, which makes AddTrack fail at that
    // query.
    FakeMediaTrack noPack(zeq::ZeqTrackType_Video, 1, false);
    track.AddRef();
    noPack.AddRef();
    // Init is skipped on purpose, so the session has no client and answers ZEQ_E_POINTER although
    // the track itself is valid.
    auto* bare = new CZeqMediaSession(zeq::ZeqSessionType_Video, 7);
    bare->AddRef();
    EXPECT_EQ(bare->AddTrack(&track), ZEQ_E_POINTER) << "no client";
    EXPECT_EQ(bare->RemoveTrack(&track), ZEQ_E_POINTER);
    bare->Release();

    Make();
    EXPECT_EQ(session->AddTrack(nullptr), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::AddTrack, invalid track, m_eSessionType = 1")));
    EXPECT_EQ(session->RemoveTrack(nullptr), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::RemoveTrack, invalid track, m_eSessionType = 1")));
    EXPECT_EQ(session->AddTrack(&noPack), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::AddTrack, query RTP pack interface fail, m_eSessionType = 1, "
                                 "track type = 2, handle = " +
                                 Hex(static_cast<zeq::IZeqMediaTrack*>(&noPack)))));
    (void)track.SetTrackLabel(5);
    // The track passes the type and interface checks, but `client.channel` was not set, so the
    // client has no channel to give for label 5.
    EXPECT_EQ(session->AddTrack(&track), ZEQ_E_FAIL) << "no channel for the label";
    EXPECT_TRUE(
        capture.Has(Line("CZeqMediaSession::AddTrack, create RTP channel fail, m_eSessionType = 1, track type = "
                         "2, label = 5, handle = " +
                         Hex(static_cast<zeq::IZeqMediaTrack*>(&track)))));
    // Each failed AddTrack must leave the track with the test's single reference.
    EXPECT_EQ(track.GetRefCount(), 1u);
    EXPECT_EQ(noPack.GetRefCount(), 1u);
    EXPECT_EQ(session->RemoveTrack(&track), ZEQ_E_INVALIDARG) << "nothing was bound";
    EXPECT_TRUE(track.options.empty());
}

TEST_F(SessionFixture, SendingTracksGetThePayloadLimitOfThePacketizationMode)
{
    Make();
    client.channel = &channel;
    FakeMediaTrack first(zeq::ZeqTrackType_Video, 1);
    FakeMediaTrack second(zeq::ZeqTrackType_Video, 1);
    FakeMediaTrack receiver(zeq::ZeqTrackType_Video, 2);
    for (FakeMediaTrack* t : {&first, &second, &receiver})
        t->AddRef();
    ASSERT_EQ(session->AddTrack(&first), ZEQ_S_OK);
    ASSERT_EQ(session->AddTrack(&receiver), ZEQ_S_OK);
    ASSERT_EQ(first.options.size(), 1u);
    EXPECT_EQ(first.options[0].option, zeq::ZeqTrackOption_MaxPayloadSize);
    // In the starting packetization mode a sending track is given 1184 at once when it is bound,
    // before the stack has reported a size.
    EXPECT_EQ(first.options[0].value, 1184u);
    EXPECT_EQ(first.options[0].size, 4u);

    uint32_t mode = 1;
    ASSERT_EQ(session->SetOption(zeq::ZeqSessionOption_PacketizationMode, &mode, 4), ZEQ_S_OK);
    ASSERT_EQ(session->AddTrack(&second), ZEQ_S_OK);
    // Switching to mode 1 pushes a limit of 0 to the track already bound, which makes two options
    // for `first`. `second` gets the 0 while it is being bound.
    EXPECT_EQ(first.options.back().value, 0u);
    EXPECT_EQ(second.options.back().value, 0u) << "bound in mode 1";
    // The reported size is kept for later, so the option returns 1000 while the tracks still have
    // 0.
    session->OnMaxRTPPayloadSizeUpdated(1000);
    EXPECT_EQ(first.options.size(), 2u) << "mode 1 only stores the stack's size";
    uint32_t size = 0;
    ASSERT_EQ(session->GetOption(zeq::ZeqSessionOption_MaxRTPPayloadSize, &size, 4), ZEQ_S_OK);
    EXPECT_EQ(size, 1000u);

    mode = 0;
    ASSERT_EQ(session->SetOption(zeq::ZeqSessionOption_PacketizationMode, &mode, 4), ZEQ_S_OK);
    // Going back to mode 0 sends the stored 1000 and not the initial 1184, which shows that the
    // report made in mode 1 was not lost.
    EXPECT_EQ(first.options.back().value, 1000u);
    EXPECT_EQ(second.options.back().value, 1000u);
    session->OnMaxRTPPayloadSizeUpdated(900);
    session->OnMaxRTPPayloadSizeUpdated(900);
    // The four options of `first` are 1184, 0, 1000 and 900.
    EXPECT_EQ(first.options.size(), 4u) << "the same size twice updates once";
    EXPECT_EQ(first.options.back().value, 900u);
    EXPECT_TRUE(
        capture.Has(Line("CZeqMediaSession::OnMaxRTPPayloadSizeUpdated, m_eSessionType = 1, newMaxPayloadSize = "
                         "900, ePacketizationMode = 0")));
    EXPECT_TRUE(receiver.options.empty());

    // Tracks are updated in binding order and a failure does not stop the loop, so the answer of
    // `second` decides the result, here and in the opposite case below.
    first.setOptionResult = ZEQ_E_FAIL;
    EXPECT_EQ(session->UpdateTrackMaxPayloadSize(800), ZEQ_S_OK) << "the last track's answer";
    second.setOptionResult = ZEQ_E_FAIL;
    first.setOptionResult = ZEQ_S_OK;
    EXPECT_EQ(session->UpdateTrackMaxPayloadSize(800), ZEQ_E_FAIL);
    EXPECT_EQ(session->RemoveTrack(&first), ZEQ_S_OK);
    EXPECT_EQ(session->RemoveTrack(&second), ZEQ_S_OK);
    EXPECT_EQ(session->UpdateTrackMaxPayloadSize(800), ZEQ_S_OK) << "no sending track";
    // Both direct updates to 800 were recorded, though one was refused and the value was the same,
    // which takes the count from 4 to 6. The update after the removal adds none.
    EXPECT_EQ(first.options.size(), 6u);
    Drop();
}

TEST_F(SessionFixture, AFailingPayloadLimitIsLoggedAndIgnored)
{
    Make();
    client.channel = &channel;
    FakeMediaTrack track(zeq::ZeqTrackType_Video, 1);
    track.AddRef();
    // The refusal is set before binding, so AddTrack itself meets it. The track must still end up
    // bound, with a trace line as the only sign.
    track.setOptionResult = ZEQ_E_FAIL;
    EXPECT_EQ(session->AddTrack(&track), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::AddTrack, SetOption(ZeqTrackOption_MaxPayloadSize) fail, "
                                 "m_eSessionType = 1, track type = 2, handle = " +
                                 Hex(static_cast<zeq::IZeqMediaTrack*>(&track)))));
    Drop();
}

// An audio or gamestate track hands no payload limit to an encoder and
// refuses the option: it is not sent to it, on binding or later, and a
// normal binding leaves no warning.
TEST_F(SessionFixture, OnlyVideoSendingTracksGetAPayloadLimit)
{
    Make(zeq::ZeqSessionType_Audio);
    client.channel = &channel;
    FakeMediaTrack audio(zeq::ZeqTrackType_Audio, 1);
    audio.AddRef();
    // Were the option sent to this track after all, the refusal would show up as a trace line, or
    // as a failed mode change below.
    audio.setOptionResult = ZEQ_E_INVALIDARG;
    EXPECT_EQ(session->AddTrack(&audio), ZEQ_S_OK);
    EXPECT_TRUE(audio.options.empty());
    for (const auto& line : capture.Lines())
        EXPECT_EQ(line.text.find("SetOption(ZeqTrackOption_MaxPayloadSize) fail"), std::string::npos) << line.text;
    uint32_t mode = 1;
    EXPECT_EQ(session->SetOption(zeq::ZeqSessionOption_PacketizationMode, &mode, 4), ZEQ_S_OK)
        << "no track that takes the limit refuses it";
    session->OnMaxRTPPayloadSizeUpdated(900);
    EXPECT_TRUE(audio.options.empty());
    Drop();
}

// ---- routing ----

TEST_F(SessionFixture, ReceivedRTPReachesTheChannelOfItsTrack)
{
    // This session type accepts both video and gamestate tracks, which the test needs to bind two
    // kinds side by side.
    Make(zeq::ZeqSessionType_Application);
    FakeRTPChannel channelA;
    FakeRTPChannel channelB;
    // Each label has its own channel, so a packet sent to the wrong track's channel is noticed.
    // The labels are set on the tracks before AddTrack because binding looks the channel up by
    // label.
    client.channelsByLabel = {{1, &channelA}, {2, &channelB}};
    FlakyPackTrack a(zeq::ZeqTrackType_Video, 2);
    FlakyPackTrack b(zeq::ZeqTrackType_Gamestate, 2);
    (void)a.SetTrackLabel(1);
    (void)b.SetTrackLabel(2);
    a.AddRef();
    b.AddRef();
    ASSERT_EQ(session->AddTrack(&a), ZEQ_S_OK);
    ASSERT_EQ(session->AddTrack(&b), ZEQ_S_OK);

    uint8_t packet[20] = {0x80};
    EXPECT_EQ(session->ReceiveRTPPacket(&b, packet, sizeof(packet), false), ZEQ_S_OK);
    ASSERT_EQ(channelB.raw.size(), 1u);
    EXPECT_TRUE(channelA.raw.empty());
    // Comparing pointers shows that the caller's buffer itself is passed on and not a copy.
    EXPECT_EQ(channelB.raw[0].data, packet);
    EXPECT_EQ(channelB.raw[0].size, 20u);
    EXPECT_FALSE(channelB.raw[0].discard);
    EXPECT_EQ(session->ReceiveRTPPacket(&b, packet, sizeof(packet), true), ZEQ_S_OK);
    EXPECT_TRUE(channelB.raw[1].discard);

    // Discarding happens if either the argument or this flag asks for it: the next call passes
    // `false` and is still discarded, and clearing the flag lets the argument decide again.
    ASSERT_EQ(session->SetDiscardRacketsAtRTP(true), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::SetDiscardRacketsAtRTP, discard = 1")));
    EXPECT_EQ(session->ReceiveRTPPacket(&a, packet, sizeof(packet), false), ZEQ_S_OK);
    ASSERT_EQ(channelA.raw.size(), 1u);
    EXPECT_TRUE(channelA.raw[0].discard) << "the session's flag forces discarding";
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::ReceiveRTPPacket, force to discard rtp packets!")));
    ASSERT_EQ(session->SetDiscardRacketsAtRTP(false), ZEQ_S_OK);
    EXPECT_EQ(session->ReceiveRTPPacket(&a, packet, sizeof(packet), false), ZEQ_S_OK);
    EXPECT_FALSE(channelA.raw[1].discard);

    // The value is a made-up address that must never be dereferenced. The session only checks it
    // and passes it to the channel.
    auto* package = reinterpret_cast<zeq::IZeqMediaPackage*>(uintptr_t{0x1234});
    EXPECT_EQ(session->ReceiveRTPPacket(&a, package), ZEQ_S_OK);
    ASSERT_EQ(channelA.packages.size(), 1u);
    EXPECT_EQ(channelA.packages[0], package);
    EXPECT_TRUE(channelB.packages.empty());

    // A negative result from the channel is turned into ZEQ_E_FAIL for raw data and for packages
    // alike, so the caller does not see the -4.
    channelA.receiveResult = -4;
    EXPECT_EQ(session->ReceiveRTPPacket(&a, packet, sizeof(packet), false), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Has(Line(" CZeqMediaSession::ReceiveRTPPacket, RTP packet receive fail, m_eSessionType = 4, "
                                 "pRTPData = " +
                                 Hex(packet))));
    EXPECT_EQ(session->ReceiveRTPPacket(&a, package), ZEQ_E_FAIL);

    a.refusePack = true;
    EXPECT_EQ(session->ReceiveRTPPacket(&a, packet, sizeof(packet), false), ZEQ_S_OK) << "dropped unreported";
    // Two normal packets and the one answered with -4 make three. The packet sent while the
    // interface was refused never reached the channel, although the call returned ZEQ_S_OK.
    EXPECT_EQ(channelA.raw.size(), 3u);
    // The track answers its packet interface again before the session is released and the track
    // detached.
    a.refusePack = false;
    Drop();
}

TEST_F(SessionFixture, ReceiveRefusesBadArgumentsAndUnboundTracks)
{
    Make();
    FakeMediaTrack stranger(zeq::ZeqTrackType_Video, 2);
    stranger.AddRef();
    uint8_t byte = 0x80;
    const std::string track = Hex(static_cast<zeq::IZeqMediaTrack*>(&stranger));
    // The track is not bound either, yet the trace names an invalid parameter, so the size is
    // checked before the track is looked up.
    EXPECT_EQ(session->ReceiveRTPPacket(&stranger, &byte, 0, false), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(capture.Has(
        Line("CZeqMediaSession::ReceiveRTPPacket, invalid parameter, m_eSessionType = 1, pTrack = " + track +
             ", pRTPData = " + Hex(&byte) + ", uRTPSize = 0")));
    EXPECT_EQ(session->ReceiveRTPPacket(nullptr, static_cast<zeq::IZeqMediaPackage*>(nullptr)), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::ReceiveRTPPacket, invalid parameter, m_eSessionType = 1, pTrack = "
                                 "0x0, pRTPPackage = 0x0")));
    EXPECT_EQ(session->ReceiveRTPPacket(&stranger, &byte, 1, false), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(capture.Has(
        Line(" CZeqMediaSession::ReceiveRTPPacket, can't find track, m_eSessionType = 1, pTrack = " + track)));
    // The cast selects the package overload, while the call with a size selects the one for raw
    // bytes. Their trace lines name different arguments.
    EXPECT_EQ(session->ReceiveRTCPPacket(static_cast<zeq::IZeqMediaPackage*>(nullptr)), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(capture.Has(
        Line("CZeqMediaSession::ReceiveRTCPPacket, invalid parameter, m_eSessionType = 1, pRTCPPackage = 0x0")));
    EXPECT_EQ(session->ReceiveRTCPPacket(nullptr, 4), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(
        capture.Has(Line("CZeqMediaSession::ReceiveRTCPPacket, invalid parameter, m_eSessionType = 1, pRTCPData = "
                         "0x0, uRTCPSize = 4")));

    // Valid arguments on a session without Init separate the missing client or allocator from the
    // argument errors above.
    auto* bare = new CZeqMediaSession(zeq::ZeqSessionType_Video, 7);
    bare->AddRef();
    auto* package = reinterpret_cast<zeq::IZeqMediaPackage*>(uintptr_t{0x1234});
    EXPECT_EQ(bare->ReceiveRTPPacket(&stranger, package), ZEQ_E_POINTER);
    EXPECT_EQ(bare->ReceiveRTCPPacket(package), ZEQ_E_POINTER);
    EXPECT_EQ(bare->ReceiveRTCPPacket(&byte, 1), ZEQ_E_POINTER);
    EXPECT_TRUE(capture.Has(
        Line("CZeqMediaSession::ReceiveRTCPPacket, can't find package allocator, m_eSessionType = 1", bare)));
    // The count has no error code, so a session without a client reports 0.
    EXPECT_EQ(bare->GetRTCPPacketCnt(200, false), 0u);
    EXPECT_EQ(bare->SetTransport(nullptr), ZEQ_E_POINTER);
    bare->Release();
}

TEST_F(SessionFixture, RawRTCPTravelsInAnRTCPPackage)
{
    Make();
    // A single byte is enough: the session has to wrap it in a package of the RTCP format, with
    // the data starting at offset 0 and its content unchanged.
    uint8_t one = 0x81;
    EXPECT_EQ(session->ReceiveRTCPPacket(&one, 1), ZEQ_S_OK);
    EXPECT_EQ(client.rtcpBytes, std::vector<uint8_t>{0x81});
    EXPECT_EQ(client.rtcpOffset, 0u);
    EXPECT_EQ(client.rtcpFormat, zeq::ZeqMediaFormatRTCP);

    client.results["ReceiveRTCPPacket"] = -4;
    EXPECT_EQ(session->ReceiveRTCPPacket(&one, 1), ZEQ_E_FAIL);
    // The package is created inside the session, so its address is unknown here and only the start
    // of the line can be matched.
    EXPECT_TRUE(capture.Contains(" CZeqMediaSession::ReceiveRTCPPacket, RTCP packet receive fail, m_eSessionType = 1, "
                                 "pRTCPPackage = 0x"));

    // The fake returns the configured 17, which must come through unchanged, and the recorded call
    // shows that both arguments are forwarded, with `true` written as 1.
    client.results["GetRTCPPacketCnt"] = 17;
    EXPECT_EQ(session->GetRTCPPacketCnt(201, true), 17u);
    EXPECT_EQ(client.Count("GetRTCPPacketCnt(201,1)"), 1);
}

TEST_F(SessionFixture, TransportGoesToTheClient)
{
    Make();
    zeqtest::CapturingTransport transport;
    EXPECT_EQ(session->SetTransport(&transport), ZEQ_S_OK);
    EXPECT_EQ(client.Count("SetTransport(set)"), 1);
    EXPECT_TRUE(
        capture.Has(Line("CZeqMediaSession::SetTransport, m_eSessionType = 1, pRTPSessionClient = " + Hex(&client) +
                         ", pTransport = " + Hex(static_cast<zeq::IZeqMediaTransport*>(&transport)))));
    // The client is made to fail, yet the call reports success. Null is accepted as a transport
    // here, unlike on a session without a client.
    client.results["SetTransport"] = -1;
    EXPECT_EQ(session->SetTransport(nullptr), ZEQ_S_OK) << "the client's answer is not checked";
}

} // namespace
