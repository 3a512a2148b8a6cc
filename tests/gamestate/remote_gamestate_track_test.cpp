/*
 * Drives a remote gamestate track on its own by pushing records into its receive sink, with no
 * network or session involved. A record goes from Deliver through the sink to the observers, which
 * keep what they were given for the test to compare. The later tests bind fake channels instead
 * and follow when the sink is set, when it is cleared and how many references are held. Observers
 * exist between Init and UnInit, whereas a channel can be bound without Init.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ProcessDefaults.h"
#include "TraceLines.h"
#include "ZeqRemoteGamestateTrack.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/FakeRTPChannel.h"
#include "fakes/GamestateTestSupport.h"
#include "fakes/RtpTestSupport.h"

namespace {

using zeq::CZeqRemoteGamestateTrack;
using zeqtest::FakeRTPChannel;
using zeqtest::RecordingGamestateObserver;

// An initialised remote track, with the trace captured at every level and
// the sampling of the received-payload line started afresh.
class RemoteGamestateTrack : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        corekit::set_external_trace_mask(4);
        // The counter behind the sampled payload line is shared by the whole process. Resetting it
        // makes the first delivery of each test number one, whatever ran before.
        CZeqRemoteGamestateTrack::ResetTraceCounters();
        track = new CZeqRemoteGamestateTrack();
        track->AddRef();
        ASSERT_EQ(track->Init(31), ZEQ_S_OK);
        capture.Clear();
    }
    void TearDown() override
    {
        EXPECT_EQ(track->Release(), 0u);
        // Reset again on the way out, so that deliveries made here do not shift the sampling for
        // tests that use other fixtures.
        CZeqRemoteGamestateTrack::ResetTraceCounters();
    }
    std::string Line(const std::string& text) const { return zeqtest::ThisLine(text, track); }
    // This is the address the track registers with its channel, so it serves both for delivering
    // records and for comparing with the sink a fake channel holds.
    velo::IMediaDataRecvSink* Sink() { return static_cast<velo::IMediaDataRecvGamestateSink*>(track); }
    // Delivers one record as the RTP stack would.
    int32_t Deliver(std::vector<uint8_t>& payload, uint32_t timestamp, uint32_t codecType = 256, uint8_t csiFlag = 0,
                    uint32_t* csi = nullptr)
    {
        // Members not set here stay zero. The payload is lent, not copied: the record points into
        // the caller's vector, which must outlive the call. The defaults describe an ordinary
        // record, with codec type 256 and no CSI.
        velo::VELOMediaData record{};
        record.uMediaType = 4;
        record.uTimestampMs = timestamp;
        record.uRTPTimestamp = timestamp;
        record.uCodecType = codecType;
        record.uPayloadLength = static_cast<uint32_t>(payload.size());
        record.pPayload = payload.data();
        record.uSSRC = 0xABCD;
        record.bHasCSI = csiFlag;
        record.pCSI = csi;
        velo::VELOMediaDataIntegrityInfo integrity{};
        velo::VELONetworkStat network{};
        return Sink()->OnRecvMediaData(&record, &integrity, &network);
    }
    zeq::ZeqTrackState State()
    {
        zeq::ZeqTrackState state{};
        EXPECT_EQ(track->GetTrackState(state), ZEQ_S_OK);
        return state;
    }

    corekit::testing::TraceCapture capture;
    CZeqRemoteGamestateTrack* track = nullptr;
};

TEST_F(RemoteGamestateTrack, ObserversGetEachPayloadInTheOrderTheyWereAdded)
{
    std::vector<int> order;
    RecordingGamestateObserver a(1, &order);
    RecordingGamestateObserver b(2, &order);
    ASSERT_EQ(track->AddObserver(&a), ZEQ_S_OK);
    ASSERT_EQ(track->AddObserver(&b), ZEQ_S_OK);
    // A second registration is refused, so an observer gets each payload once. The order check
    // below would otherwise show an extra 1 in each round.
    EXPECT_EQ(track->AddObserver(&a), ZEQ_E_ALREADYEXIST);
    EXPECT_EQ(track->AddObserver(nullptr), ZEQ_E_POINTER);
    std::vector<uint8_t> payload = {4, 5, 6};
    // Delivery does not depend on Start or Stop. Once Init has run, payloads reach the observers
    // in whatever state the track is, so an observer must be ready as soon as it is added.
    EXPECT_EQ(Deliver(payload, 1234), ZEQ_S_OK) << "before Start";
    ASSERT_EQ(track->Start(true), ZEQ_S_OK);
    ASSERT_EQ(track->Stop(), ZEQ_S_OK);
    EXPECT_EQ(Deliver(payload, 1235), ZEQ_S_OK) << "after Stop";
    // Two deliveries, each visiting observer 1 and then observer 2.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 1, 2}));
    for (RecordingGamestateObserver* o : {&a, &b}) {
        ASSERT_EQ(o->payloads.size(), 2u);
        EXPECT_EQ(o->payloads[0].pointer, payload.data()) << "nothing is copied";
        EXPECT_EQ(o->payloads[0].bytes, payload);
        EXPECT_EQ(o->payloads[0].length, 3u);
        EXPECT_EQ(o->payloads[0].timestamp, 1234u);
        EXPECT_EQ(o->payloads[1].timestamp, 1235u);
        EXPECT_EQ(o->payloads[0].csi, 0u);
    }
    EXPECT_EQ(track->RemoveObserver(&a), ZEQ_S_OK);
    EXPECT_EQ(track->RemoveObserver(&a), ZEQ_E_FAIL);
    EXPECT_EQ(track->RemoveObserver(nullptr), ZEQ_E_POINTER);
    EXPECT_EQ(Deliver(payload, 1236), ZEQ_S_OK);
    // The third payload reached b alone: a stays at 2 and b goes to 3.
    EXPECT_EQ(a.payloads.size(), 2u);
    EXPECT_EQ(b.payloads.size(), 3u);
}

TEST_F(RemoteGamestateTrack, CSIIsGivenOnlyWithTheFlagAndAnAddress)
{
    RecordingGamestateObserver observer;
    ASSERT_EQ(track->AddObserver(&observer), ZEQ_S_OK);
    uint32_t csi = 0x5566;
    std::vector<uint8_t> payload = {1};
    struct Case {
        uint8_t flag;
        uint32_t* address;
        uint32_t expected;
    };
    // Both conditions are needed. With the flag and no address the track must not read through the
    // null pointer, and with an address but no flag the value is ignored; both cases report 0.
    for (const Case& c : {Case{1, &csi, 0x5566}, Case{1, nullptr, 0}, Case{0, &csi, 0}}) {
        observer.payloads.clear();
        EXPECT_EQ(Deliver(payload, 9, 256, c.flag, c.address), ZEQ_S_OK);
        ASSERT_EQ(observer.payloads.size(), 1u);
        EXPECT_EQ(observer.payloads[0].csi, c.expected) << int(c.flag) << " " << c.address;
    }
}

TEST_F(RemoteGamestateTrack, AnotherCodecTypeIsLoggedAndDeliveredAllTheSame)
{
    RecordingGamestateObserver observer;
    ASSERT_EQ(track->AddObserver(&observer), ZEQ_S_OK);
    std::vector<uint8_t> payload = {1, 2};
    EXPECT_EQ(Deliver(payload, 9, 255), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(Line("CZeqRemoteGamestateTrack::OnRecvMediaData, codecType is wrong: 255")));
    EXPECT_EQ(observer.payloads.size(), 1u);
    // Without this the line from the first delivery would still be there and the negative check
    // below would fail.
    capture.Clear();
    EXPECT_EQ(Deliver(payload, 9, 256), ZEQ_S_OK);
    EXPECT_FALSE(capture.Contains("codecType is wrong"));
}

TEST_F(RemoteGamestateTrack, EveryTwentiethPayloadOfTheProcessIsTraced)
{
    std::vector<uint8_t> payload(7, 0);
    for (uint32_t i = 1; i <= 45; ++i)
        (void)Deliver(payload, i);
    std::vector<uint32_t> traced;
    for (uint32_t i = 1; i <= 45; ++i) {
        // The timestamp equals the delivery number, so it tells which deliveries were traced. The
        // SSRC is printed in decimal: 0xABCD is 43981.
        if (capture.Has(Line("CZeqRemoteGamestateTrack::OnRecvMediaData codetype is 256, ssrc is 43981, timestamp is " +
                             std::to_string(i) + ", dataSize is 7")))
            traced.push_back(i);
    }
    // The first payload is traced and then every twentieth after it: 1, 1 + 20 = 21, 21 + 20 = 41.
    // The next would be 61, beyond the 45 sent.
    EXPECT_EQ(traced, (std::vector<uint32_t>{1, 21, 41}));
}

TEST_F(RemoteGamestateTrack, LifeCycle)
{
    EXPECT_EQ(track->GivenCallId(), 31u);
    EXPECT_EQ(State(), zeq::ZeqTrackState_Stopped);
    // Init on a track that is already initialised succeeds but is ignored, so the id stays 31. A
    // new id takes effect after UnInit, as with 32 further down.
    EXPECT_EQ(track->Init(99), ZEQ_S_OK);
    EXPECT_EQ(track->GivenCallId(), 31u) << "the second Init changes nothing";
    EXPECT_EQ(track->Start(false), ZEQ_S_OK);
    EXPECT_EQ(State(), zeq::ZeqTrackState_Live);
    EXPECT_EQ(track->Stop(), ZEQ_S_OK);
    // Stop is final for a remote track: it does not return to Stopped as the local one does, and
    // the next Start fails. UnInit followed by Init is the way back.
    EXPECT_EQ(State(), zeq::ZeqTrackState_Uninitialized) << "4: stopped";
    EXPECT_EQ(track->Start(false), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Has(Line("CZeqRemoteGamestateTrack::Start(), begin")));
    EXPECT_EQ(track->UnInit(), ZEQ_S_OK);
    // UnInit forgets the call id as well, and calling it a second time is harmless.
    EXPECT_EQ(State(), zeq::ZeqTrackState_Released);
    EXPECT_EQ(track->GivenCallId(), CZeqRemoteGamestateTrack::kNoCallId);
    EXPECT_EQ(track->UnInit(), ZEQ_S_OK);
    EXPECT_EQ(track->Init(32), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(Line("CZeqRemoteGamestateTrack::Init, Call ID = 32")));
    EXPECT_EQ(track->Start(false), ZEQ_S_OK) << "startable again after UnInit and Init";
}

TEST_F(RemoteGamestateTrack, WithoutInitThereIsNoObserverGroup)
{
    auto* fresh = new CZeqRemoteGamestateTrack();
    fresh->AddRef();
    zeq::ZeqTrackState state{};
    EXPECT_EQ(fresh->GetTrackState(state), ZEQ_S_OK);
    EXPECT_EQ(state, zeq::ZeqTrackState_Released);
    RecordingGamestateObserver observer;
    // The group that holds observers is made by Init, so before that even a valid observer has
    // nowhere to go. Start is refused in the same state.
    EXPECT_EQ(fresh->AddObserver(&observer), ZEQ_E_NOTFOUND);
    EXPECT_EQ(fresh->Start(false), ZEQ_E_FAIL);
    EXPECT_EQ(fresh->Release(), 0u);

    ASSERT_EQ(track->AddObserver(&observer), ZEQ_S_OK);
    ASSERT_EQ(track->UnInit(), ZEQ_S_OK);
    std::vector<uint8_t> payload = {1};
    // With the group gone, the delivery itself reports failure instead of quietly succeeding.
    EXPECT_EQ(Deliver(payload, 1), ZEQ_E_FAIL);
    EXPECT_TRUE(observer.payloads.empty());
    ASSERT_EQ(track->Init(31), ZEQ_S_OK);
    // Init made a new, empty group. The delivery succeeds again although nobody receives it, so
    // callers have to add their observers anew after each UnInit.
    EXPECT_EQ(Deliver(payload, 1), ZEQ_S_OK);
    EXPECT_TRUE(observer.payloads.empty()) << "UnInit took the observers with the group";
}

TEST_F(RemoteGamestateTrack, OptionsAndQueriesOfTheSink)
{
    char cid[128] = {};
    // The accepted length runs from 1 to 127: 127 passes, while 128 and 0 are refused, as is a
    // null address with a good length.
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_Cid, cid, 127), ZEQ_S_OK);
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_Cid, cid, 128), ZEQ_E_INVALIDARG);
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_Cid, cid, 0), ZEQ_E_INVALIDARG);
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_Cid, nullptr, 5), ZEQ_E_INVALIDARG);
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_VID, cid, 16), ZEQ_E_INVALIDARG);
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_Cid, cid, 1), ZEQ_S_OK);
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_Bandwidth, cid, 12), ZEQ_E_INVALIDARG);
    // Recognisable start values, so the checks at the end can show that both queries fail without
    // writing to their outputs.
    uint32_t ssrc = 17;
    uint16_t sequence = 18;
    bool fec = true;
    EXPECT_EQ(track->QueryRTXStartingSeq(ssrc, sequence), static_cast<int32_t>(0xFFFFFFFF));
    EXPECT_EQ(track->GetCodecFECFlag(ssrc, fec), static_cast<int32_t>(ZEQ_E_NOTIMPL));
    EXPECT_EQ(ssrc, 17u);
    EXPECT_EQ(sequence, 18u);
    EXPECT_TRUE(fec);
}

TEST_F(RemoteGamestateTrack, AnswersOfTheOtherOperations)
{
    zeq::ZeqTrackRole role{};
    EXPECT_EQ(track->GetTrackRole(role), ZEQ_S_OK);
    EXPECT_EQ(role, zeq::ZeqTrackRole_Remote);
    uint8_t data[1] = {1};
    EXPECT_EQ(track->SendMediaData(data, 1, 1), ZEQ_E_FAIL);
    EXPECT_EQ(track->SwitchCodec(nullptr), ZEQ_S_OK);
    EXPECT_EQ(track->UpdateIdentityToInstances(), ZEQ_E_FAIL);
    EXPECT_EQ(track->CreateTrackvaultEntity(), ZEQ_E_FAIL);
    // A null codec is an invalid argument here, whereas the local track answers ZEQ_E_NOTIMPL to
    // the same call.
    EXPECT_EQ(track->SetCodec(nullptr), ZEQ_E_INVALIDARG);
    for (ZEQRESULT r : {track->SendEvent(static_cast<zeq::ZeqTrackEvent>(0), nullptr, 0), track->AddEffect(nullptr),
                        track->RemoveEffect(nullptr), track->UnusedGamestateSlot(), track->StartCaptureEngine(),
                        track->StopCaptureEngine(), track->StartPlaybackEngine(), track->StopPlaybackEngine(),
                        track->DisposeAudioUnit4IOS(), track->MandatoryStartOrStopAudioUnit(false)})
        EXPECT_EQ(r, ZEQ_E_NOTIMPL);
    void* out = nullptr;
    ASSERT_EQ(track->QueryInterface(zeq::IID_IZeqGamestateTrack, &out), ZEQ_S_OK);
    EXPECT_EQ(out, static_cast<zeq::IZeqGamestateTrack*>(track));
    track->Release();
    ASSERT_EQ(track->QueryInterface(zeq::IID_IZeqRTPPackObject, &out), ZEQ_S_OK);
    EXPECT_EQ(out, static_cast<zeq::IZeqRTPPackObject*>(track));
    track->Release();
    EXPECT_EQ(track->QueryInterface(zeq::IID_IZeqGamestateTrack, nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(track->QueryInterface(zeq::IID_IZeqRTPPackObject, nullptr), ZEQ_E_INVALIDARG);
    out = &out;
    EXPECT_EQ(track->QueryInterface(zeq::IID_IZeqMediaEventNotifier, &out), ZEQ_E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(track->QueryInterface(zeq::IID_IZeqMediaEventNotifier, nullptr), ZEQ_E_POINTER);
    EXPECT_EQ(track->GetRefCount(), 1u);
}

TEST_F(RemoteGamestateTrack, TheSinkGoesWithTheChannel)
{
    FakeRTPChannel first;
    FakeRTPChannel second;
    ASSERT_EQ(track->SetRTPChannel(&first), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(Line("CZeqRemoteGamestateTrack::SetRTPChannel, pRTPChannel = " + zeqtest::Hex(&first))));
    EXPECT_EQ(first.sink, Sink());
    ASSERT_EQ(track->SetRTPChannel(&first), ZEQ_S_OK) << "the same channel again";
    EXPECT_EQ(first.sink, Sink());
    // Binding the same channel twice must not add a second reference, or the channel would outlive
    // its unbinding.
    EXPECT_EQ(first.Refs(), 1u);
    ASSERT_EQ(track->AttachRTPChannel(&second), ZEQ_S_OK);
    // The first channel saw three changes: set, set again by the repeated binding, and cleared
    // when the second channel took its place. The clearing is at index 2.
    ASSERT_EQ(first.sinkChanges.size(), 3u);
    EXPECT_EQ(first.sinkChanges[2].sink, nullptr);
    // At the moment the sink is cleared the track still holds its reference. In the reverse order
    // the track could be calling into a channel that its own release had just destroyed.
    EXPECT_EQ(first.sinkChanges[2].refsDuringCall, 1u) << "cleared before the first channel is released";
    EXPECT_EQ(first.Refs(), 0u);
    EXPECT_EQ(second.sink, Sink());
    // UnInit does the whole unbinding by itself: it clears the sink, releases the channel and
    // leaves the track holding none.
    EXPECT_EQ(track->UnInit(), ZEQ_S_OK);
    ASSERT_FALSE(second.sinkChanges.empty());
    EXPECT_EQ(second.sinkChanges.back().sink, nullptr);
    EXPECT_EQ(second.sinkChanges.back().refsDuringCall, 1u) << "cleared before the channel is released";
    EXPECT_EQ(second.Refs(), 0u);
    EXPECT_EQ(zeqtest::HeldChannel(*track), nullptr);
}

TEST_F(RemoteGamestateTrack, ABindingWhoseLockFailsChangesNothing)
{
    FakeRTPChannel channel;
    // Makes the next lock attempt fail, so it has to stand directly before the call under test; a
    // lock taken in between would use up the failure.
    corekit::testing::FailNextLocks(1);
    EXPECT_EQ(track->SetRTPChannel(&channel), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Has(Line("CZeqRemoteGamestateTrack::SetRTPChannel, lock fail")));
    EXPECT_EQ(channel.sink, nullptr);
    // The failure comes before any change: no sink was registered and no reference taken, so the
    // caller has nothing to undo.
    EXPECT_EQ(channel.Refs(), 0u);
}

TEST_F(RemoteGamestateTrack, ATrackThatGoesWhileBoundLeavesNoSinkBehind)
{
    FakeRTPChannel channel;
    auto* fresh = new CZeqRemoteGamestateTrack();
    fresh->AddRef();
    ASSERT_EQ(fresh->SetRTPChannel(&channel), ZEQ_S_OK) << "bound without Init";
    EXPECT_NE(channel.sink, nullptr);
    // Dropping the last reference destroys the track with no UnInit before it. Its destruction has
    // to clear the sink, or the channel would go on delivering into freed memory, and it has to
    // return the channel's reference.
    EXPECT_EQ(fresh->Release(), 0u);
    EXPECT_EQ(channel.sink, nullptr);
    EXPECT_EQ(channel.Refs(), 0u);
}

} // namespace
