/*
 * Drives a local gamestate track on its own, against a fake channel that keeps each record it is
 * asked to send and counts the references held on it. The fixture makes a track, initialises it
 * with call id 77 and clears the trace, so trace checks see lines from the test body. Most tests
 * then bind a channel, send, and compare the record, the result code and the traced line. Channels
 * live on the test's stack, so a test that binds one to the fixture's track must unbind it before
 * returning.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ProcessDefaults.h"
#include "TraceLines.h"
#include "ZeqLocalGamestateTrack.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/FakeRTPChannel.h"

namespace {

using zeq::CZeqLocalGamestateTrack;
using zeqtest::FakeRTPChannel;

// An initialised local track, with the trace captured at every level.
class LocalGamestateTrack : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        corekit::set_external_trace_mask(4);
        track = new CZeqLocalGamestateTrack();
        track->AddRef();
        ASSERT_EQ(track->Init(77), ZEQ_S_OK);
        capture.Clear();
    }
    // A result of 0 proves that the fixture held the last reference. A test that forgets to
    // release what QueryInterface gave it fails here.
    void TearDown() override { EXPECT_EQ(track->Release(), 0u); }
    std::string Line(const std::string& text) const { return zeqtest::ThisLine(text, track); }
    zeq::ZeqTrackState State()
    {
        zeq::ZeqTrackState state{};
        EXPECT_EQ(track->GetTrackState(state), ZEQ_S_OK);
        return state;
    }
    // The list points into the parameter, which is gone when this returns, so a later send that
    // still carries the VID shows that the track took a copy. The count is one byte: 256 entries
    // would wrap to 0.
    ZEQRESULT SetVIDs(std::vector<uint8_t> vids)
    {
        zeq::ZeqGamestateVIDList list{};
        list.uCount = static_cast<uint8_t>(vids.size());
        list.pVIDs = vids.data();
        return track->SetOption(zeq::ZeqTrackOption_VID, &list, sizeof list);
    }
    // One payload sent on `channel`; the record the channel saw.
    FakeRTPChannel::SentRecord SendOne(FakeRTPChannel& channel, uint32_t timestamp = 0x01020304)
    {
        // The payload array ends with this call, so the payload pointer inside the returned record
        // must not be followed. The vectors in the sent record hold their own copies and can be
        // used.
        uint8_t payload[3] = {7, 8, 9};
        EXPECT_EQ(track->SendMediaData(payload, sizeof payload, timestamp), ZEQ_S_OK);
        EXPECT_FALSE(channel.sent.empty());
        // EXPECT_FALSE does not stop the function, and back() on an empty vector is undefined, so
        // a send that never reached the channel yields an empty record.
        return channel.sent.empty() ? FakeRTPChannel::SentRecord{} : channel.sent.back();
    }

    corekit::testing::TraceCapture capture;
    CZeqLocalGamestateTrack* track = nullptr;
};

// Copies the bytes out instead of casting the pointer, which keeps the read free of alignment and
// aliasing trouble. The value is read in the machine's own byte order, and the offset counts
// bytes.
template <class V>
V At(const uint8_t* bytes, size_t offset)
{
    V value{};
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

// Pins the binary layout the channel receives, by offset and not by member name, so reordering or
// resizing a member shows up. The offsets assume 8-byte pointers, such as the payload pointer at
// 32 to 39.
TEST_F(LocalGamestateTrack, SendRecordIsLaidOutByteForByte)
{
    FakeRTPChannel channel;
    ASSERT_EQ(track->SetRTPChannel(&channel), ZEQ_S_OK);
    ASSERT_EQ(SetVIDs({7, 9}), ZEQ_S_OK);
    uint8_t payload[5] = {1, 2, 3, 4, 5};
    ASSERT_EQ(track->SendMediaData(payload, sizeof payload, 0xA1B2C3D4), ZEQ_S_OK);
    ASSERT_EQ(channel.sent.size(), 1u);
    const FakeRTPChannel::SentRecord& sent = channel.sent[0];
    const uint8_t* bytes = sent.bytes;
    EXPECT_EQ(At<uint32_t>(bytes, 0), 4u);
    // The single timestamp given to SendMediaData fills two neighbouring words, at offsets 4 and
    // 8.
    EXPECT_EQ(At<uint32_t>(bytes, 4), 0xA1B2C3D4u);
    EXPECT_EQ(At<uint32_t>(bytes, 8), 0xA1B2C3D4u);
    EXPECT_EQ(bytes[12], 0);
    EXPECT_EQ(At<uint32_t>(bytes, 16), 256u);
    EXPECT_EQ(bytes[20], 1);
    EXPECT_EQ(At<uint32_t>(bytes, 24), 5u);
    // The record carries the caller's own address, so the caller's buffer has to stay alive until
    // SendMediaData returns.
    EXPECT_EQ(At<uint8_t*>(bytes, 32), payload) << "the payload is not copied";
    EXPECT_EQ(At<void*>(bytes, 40), nullptr);
    EXPECT_EQ(At<uint32_t>(bytes, 48), 0u);
    EXPECT_EQ(bytes[52], 1);
    EXPECT_EQ(At<void*>(bytes, 56), nullptr);
    EXPECT_EQ(bytes[64], 1);
    EXPECT_NE(At<uint8_t*>(bytes, 72), nullptr);
    EXPECT_EQ(sent.vids, std::vector<uint8_t>{7}) << "only the first VID travels";
    // Every byte the table does not list is 0.
    std::vector<bool> listed(sizeof(velo::VELOMediaData), false);
    // Each pair is an offset and a width. Gaps count as well: the byte at 20 is followed by the
    // length at 24, so 21 to 23 must read 0. The track therefore has to clear the whole record,
    // padding included, before filling it.
    for (auto [offset, width] : std::vector<std::pair<size_t, size_t>>{
             {0, 4}, {4, 4}, {8, 4}, {16, 4}, {20, 1}, {24, 4}, {32, 8}, {52, 1}, {64, 1}, {72, 8}})
        for (size_t i = offset; i < offset + width; ++i)
            listed[i] = true;
    for (size_t i = 0; i < listed.size(); ++i) {
        if (!listed[i]) {
            EXPECT_EQ(bytes[i], 0) << "offset " << i;
        }
    }
    EXPECT_EQ(sent.payload, std::vector<uint8_t>(payload, payload + 5));
    // One reference belongs to the binding and one to the send in progress. With the second, an
    // unbinding on another thread cannot free the channel in the middle of the call.
    EXPECT_EQ(sent.refsDuringCall, 2u) << "the track holds the channel for the send";
    EXPECT_EQ(track->SetRTPChannel(nullptr), ZEQ_S_OK);
}

TEST_F(LocalGamestateTrack, AnEmptyVIDListSendsCountZero)
{
    FakeRTPChannel channel;
    ASSERT_EQ(track->SetRTPChannel(&channel), ZEQ_S_OK);
    EXPECT_EQ(SendOne(channel).record.uVIDCount, 0);
    ASSERT_EQ(SetVIDs({3}), ZEQ_S_OK);
    EXPECT_EQ(SendOne(channel).vids, std::vector<uint8_t>{3});
    ASSERT_EQ(SetVIDs({}), ZEQ_S_OK) << "count 0 empties the list";
    const auto sent = SendOne(channel);
    EXPECT_EQ(sent.record.uVIDCount, 0);
    // The pointer is set even when the count is 0, so a reader of the record has to go by the
    // count and not by a null test.
    EXPECT_NE(sent.record.pVIDs, nullptr);
    EXPECT_EQ(track->SetRTPChannel(nullptr), ZEQ_S_OK);
}

// A refused option is not without effect: the earlier list is lost. Callers cannot count on the
// old VIDs after ZEQ_E_INVALIDARG.
TEST_F(LocalGamestateTrack, InvalidVIDRecordsAreRefusedAndEmptyTheList)
{
    FakeRTPChannel channel;
    ASSERT_EQ(track->SetRTPChannel(&channel), ZEQ_S_OK);
    // This record has the right size and a count of 2 but no address, so it gets past the size
    // check and is refused for its contents.
    zeq::ZeqGamestateVIDList nullVids{};
    nullVids.uCount = 2;
    uint8_t record[16] = {};
    struct Case {
        const char* name;
        void* value;
        uint32_t size;
    };
    for (const Case& c : {Case{"15 bytes", record, 15}, Case{"17 bytes", record, 17}, Case{"null value", nullptr, 16},
                          Case{"count without VIDs", &nullVids, 16}}) {
        // The list is filled again for each case. Otherwise the count of 0 checked below could be
        // left over from the case before.
        ASSERT_EQ(SetVIDs({5, 6}), ZEQ_S_OK) << c.name;
        capture.Clear();
        EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_VID, c.value, c.size), ZEQ_E_INVALIDARG) << c.name;
        EXPECT_TRUE(capture.Has(Line("CZeqLocalGamestateTrack::SetOption(ZeqTrackOption_VID), Invalid paramters, "
                                     "pValue = " +
                                     zeqtest::Hex(c.value) + ", uSize = " + std::to_string(c.size))))
            << c.name;
        EXPECT_EQ(SendOne(channel).record.uVIDCount, 0) << c.name;
    }
    EXPECT_EQ(track->SetRTPChannel(nullptr), ZEQ_S_OK);
}

// Covers both ways of having no channel: none bound yet, and one bound and then removed. The
// second part also shows that unbinding gives the reference back and that nothing reaches the old
// channel.
TEST_F(LocalGamestateTrack, SendWithoutAChannelIsRefused)
{
    uint8_t payload[1] = {1};
    EXPECT_EQ(track->SendMediaData(payload, 1, 1), ZEQ_E_POINTER);
    EXPECT_TRUE(capture.Has(Line("CZeqLocalGamestateTrack::SendMediaData, Invalid RTP channnel")));
    FakeRTPChannel channel;
    ASSERT_EQ(track->SetRTPChannel(&channel), ZEQ_S_OK);
    ASSERT_EQ(track->SetRTPChannel(nullptr), ZEQ_S_OK);
    capture.Clear();
    EXPECT_EQ(track->SendMediaData(payload, 1, 1), ZEQ_E_POINTER);
    EXPECT_TRUE(capture.Has(Line("CZeqLocalGamestateTrack::SendMediaData, Invalid RTP channnel")));
    EXPECT_TRUE(channel.sent.empty());
    EXPECT_EQ(channel.Refs(), 0u);
}

TEST_F(LocalGamestateTrack, SendsInEveryStateAndReturnsTheChannelsAnswer)
{
    FakeRTPChannel channel;
    ASSERT_EQ(track->SetRTPChannel(&channel), ZEQ_S_OK);
    uint8_t payload[2] = {1, 2};
    struct Step {
        const char* name;
        // A plain function pointer, so the lambdas below cannot capture the track and are given it
        // as an argument.
        ZEQRESULT (*move)(CZeqLocalGamestateTrack*);
        int32_t answer;
    };
    const Step steps[] = {
        {"initialised", [](CZeqLocalGamestateTrack*) { return ZEQ_S_OK; }, 0},
        {"started", [](CZeqLocalGamestateTrack* t) { return t->Start(true); }, -7},
        {"stopped", [](CZeqLocalGamestateTrack* t) { return t->Stop(); }, 0x46004001},
        {"uninitialised", [](CZeqLocalGamestateTrack* t) { return t->UnInit(); }, 12},
    };
    // The channel's answer must come back unchanged, whether negative, zero or positive. The last
    // step also shows that UnInit on a local track leaves the channel bound: the send still
    // arrives and returns 12. The remote track's UnInit unbinds.
    for (const Step& s : steps) {
        ASSERT_EQ(s.move(track), ZEQ_S_OK) << s.name;
        channel.sendResult = s.answer;
        EXPECT_EQ(track->SendMediaData(payload, sizeof payload, 5), static_cast<ZEQRESULT>(s.answer)) << s.name;
    }
    // The same timestamp twice: both go.
    channel.sendResult = 0;
    EXPECT_EQ(track->SendMediaData(payload, sizeof payload, 5), ZEQ_S_OK);
    // Four sends from the steps and one repeat of timestamp 5.
    EXPECT_EQ(channel.sent.size(), 5u);
    // Neither the pointer nor the length is the track's to check.
    EXPECT_EQ(track->SendMediaData(nullptr, 9, 5), ZEQ_S_OK);
    EXPECT_EQ(channel.sent.size(), 6u);
    EXPECT_EQ(track->SetRTPChannel(nullptr), ZEQ_S_OK);
}

TEST_F(LocalGamestateTrack, ReadOnlyOptionsCheckSizeThenPointer)
{
    uint8_t buffer[12];
    // The fill makes untouched bytes visible: the option demands 12 bytes but writes the first 8,
    // so the last word keeps its 0xFF bytes.
    std::memset(buffer, 0xFF, sizeof buffer);
    ASSERT_EQ(track->GetOption(zeq::ZeqTrackOption_Bandwidth, buffer, 12), ZEQ_S_OK);
    EXPECT_EQ(At<uint32_t>(buffer, 0), 62500u);
    EXPECT_EQ(At<uint32_t>(buffer, 4), 62500u);
    EXPECT_EQ(At<uint32_t>(buffer, 8), 0xFFFFFFFFu) << "the third word is not written";

    struct Case {
        zeq::ZeqTrackOption option;
        void* value;
        uint32_t size;
        std::string line;
    };
    const std::string bw = "CZeqLocalGamestateTrack::GetOption(ZeqTrackOption_Bandwidth)";
    const std::string sd = "CZeqLocalGamestateTrack::GetOption(ZeqTrackOption_SendingData)";
    // The third row is wrong in both ways and gets the size message, which fixes the order of the
    // checks. The traced number is the size wanted, not the one given: passing 8 logs 12.
    for (const Case& c :
         {Case{zeq::ZeqTrackOption_Bandwidth, buffer, 8, bw + ", Invalid argument, uSize = 12"},
          Case{zeq::ZeqTrackOption_Bandwidth, nullptr, 12, bw + ", Invalid argument, pValue = NULL"},
          Case{zeq::ZeqTrackOption_Bandwidth, nullptr, 8, bw + ", Invalid argument, uSize = 12"},
          Case{zeq::ZeqTrackOption_SendingData, buffer, 2, sd + ", Invalid argument, uSize = 1"},
          Case{zeq::ZeqTrackOption_SendingData, nullptr, 1, sd + ", Invalid argument, pValue = NULL"}}) {
        capture.Clear();
        EXPECT_EQ(track->GetOption(c.option, c.value, c.size), ZEQ_E_INVALIDARG) << c.line;
        EXPECT_TRUE(capture.Has(Line(c.line))) << c.line;
    }
    uint8_t sending = 0;
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_SendingData, &sending, 1), ZEQ_S_OK);
    EXPECT_EQ(sending, 1);
}

// Each row gives one option, a size, and the expected result of setting and then reading it. Some
// options can only be read, such as Bandwidth, others only be set, such as VID.
TEST_F(LocalGamestateTrack, OptionRowsOfBothDirections)
{
    uint8_t value[16] = {1};
    struct Case {
        zeq::ZeqTrackOption option;
        uint32_t size;
        ZEQRESULT set;
        ZEQRESULT get;
    };
    for (const Case& c : {Case{zeq::ZeqTrackOption_SendingData, 1, ZEQ_E_INVALIDARG, ZEQ_S_OK},
                          Case{zeq::ZeqTrackOption_MaxPayloadSize, 4, ZEQ_E_INVALIDARG, ZEQ_E_INVALIDARG},
                          Case{zeq::ZeqTrackOption_VID, 16, ZEQ_S_OK, ZEQ_E_INVALIDARG},
                          Case{zeq::ZeqTrackOption_Bandwidth, 12, ZEQ_E_INVALIDARG, ZEQ_S_OK},
                          Case{zeq::ZeqTrackOption_Cid, 127, ZEQ_S_OK, ZEQ_S_OK},
                          Case{zeq::ZeqTrackOption_DataTerminatedAtRTP, 1, ZEQ_S_OK, ZEQ_E_INVALIDARG},
                          Case{static_cast<zeq::ZeqTrackOption>(1), 4, ZEQ_E_INVALIDARG, ZEQ_E_INVALIDARG}}) {
        // Reading SendingData in the first row writes a 1 into the buffer. Left there, the VID row
        // would see a count of 1 with a null address and be refused; cleared, it is a valid empty
        // list.
        std::memset(value, 0, sizeof value);
        EXPECT_EQ(track->SetOption(c.option, value, c.size), c.set) << c.option;
        EXPECT_EQ(track->GetOption(c.option, value, c.size), c.get) << c.option;
    }
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_Cid, value, 128), ZEQ_E_INVALIDARG);
}

// Walks one track through its states in order, so each check depends on the calls before it. In
// the trace, 2 is stopped and 3 is live.
TEST_F(LocalGamestateTrack, StateTable)
{
    auto* fresh = new CZeqLocalGamestateTrack();
    fresh->AddRef();
    EXPECT_EQ(fresh->Start(true), ZEQ_E_FAIL) << "before Init";
    EXPECT_EQ(fresh->Release(), 0u);

    EXPECT_EQ(State(), zeq::ZeqTrackState_Stopped);
    EXPECT_EQ(track->Start(false), ZEQ_S_OK);
    EXPECT_EQ(State(), zeq::ZeqTrackState_Live);
    EXPECT_EQ(track->Start(false), ZEQ_E_FAIL) << "twice";
    EXPECT_EQ(track->Stop(), ZEQ_S_OK);
    // The first Stop must not trace the line, otherwise the check after the second Stop would
    // prove nothing.
    EXPECT_FALSE(capture.Has(Line("CZeqLocalGamestateTrack::Stop, already stopped")));
    EXPECT_EQ(track->Stop(), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(Line("CZeqLocalGamestateTrack::Stop, already stopped")));
    EXPECT_EQ(State(), zeq::ZeqTrackState_Stopped);
    EXPECT_EQ(track->Start(false), ZEQ_S_OK) << "after Stop";
    EXPECT_TRUE(capture.Has(Line("CZeqLocalGamestateTrack::Start begin, m_eState=2")));
    EXPECT_TRUE(capture.Has(Line("CZeqLocalGamestateTrack::Start end, m_eState=3")));
    EXPECT_EQ(track->UnInit(), ZEQ_S_OK);
    EXPECT_EQ(State(), zeq::ZeqTrackState_Uninitialized);
    EXPECT_EQ(track->Start(false), ZEQ_E_FAIL) << "after UnInit";
    // Stop is accepted after UnInit and moves the state from Uninitialized to Stopped, with no
    // Init in between.
    EXPECT_EQ(track->Stop(), ZEQ_S_OK);
    EXPECT_EQ(State(), zeq::ZeqTrackState_Stopped);
    // A repeated Init takes the new call id, 77 giving way to 78. The remote track behaves
    // differently and keeps its first id until UnInit.
    EXPECT_EQ(track->Init(78), ZEQ_S_OK) << "Init may be repeated";
    EXPECT_EQ(State(), zeq::ZeqTrackState_Stopped);
    EXPECT_EQ(track->GetCallId(), 78u);
}

TEST_F(LocalGamestateTrack, AnswersOfTheOtherOperations)
{
    zeq::ZeqTrackRole role{};
    EXPECT_EQ(track->GetTrackRole(role), ZEQ_S_OK);
    EXPECT_EQ(role, zeq::ZeqTrackRole_Local);
    zeq::ZeqTrackType type{};
    EXPECT_EQ(track->GetMediaType(type), ZEQ_S_OK);
    EXPECT_EQ(type, zeq::ZeqTrackType_Gamestate);
    struct Observer : zeq::IZeqRemoteGamestateTrackObserver {
        ZEQRESULT OnRecvGamestateData(unsigned char*, uint32_t, uint32_t, uint32_t) override { return ZEQ_S_OK; }
    } observer;
    // A local track has no place for observers, so a valid one is turned away. Null is told apart
    // by its own code, which means the pointer is checked first.
    EXPECT_EQ(track->AddObserver(&observer), ZEQ_E_NOTFOUND);
    EXPECT_EQ(track->RemoveObserver(&observer), ZEQ_E_FAIL);
    EXPECT_EQ(track->AddObserver(nullptr), ZEQ_E_POINTER);
    EXPECT_EQ(track->RemoveObserver(nullptr), ZEQ_E_POINTER);
    EXPECT_EQ(track->SwitchCodec(nullptr), ZEQ_S_OK);
    for (ZEQRESULT r :
         {track->SendEvent(static_cast<zeq::ZeqTrackEvent>(0), nullptr, 0), track->SetCodec(nullptr),
          track->AddEffect(nullptr), track->RemoveEffect(nullptr), track->UpdateIdentityToInstances(),
          track->StartCaptureEngine(), track->StopCaptureEngine(), track->StartPlaybackEngine(),
          track->StopPlaybackEngine(), track->DisposeAudioUnit4IOS(), track->MandatoryStartOrStopAudioUnit(true),
          track->UnusedGamestateSlot(), track->UnusedLocalGamestateSlot()})
        EXPECT_EQ(r, ZEQ_E_NOTIMPL);
    EXPECT_EQ(track->CreateTrackvaultEntity(), ZEQ_E_FAIL);
    EXPECT_EQ(track->InitZeqConfig(77, zeq::ZeqSessionType_Gamestate, 1), ZEQ_S_OK);
}

TEST_F(LocalGamestateTrack, AnswersItsInterfaces)
{
    void* out = nullptr;
    for (const _tagUUID* iid : {&zeq::IID_IZeqGamestateTrack, &zeq::IID_IZeqMediaEventNotifier}) {
        ASSERT_EQ(track->QueryInterface(*iid, &out), ZEQ_S_OK);
        // The comparison is between raw addresses. With several base classes each interface may
        // sit at a different address in the object, so the expected pointer is cast to the exact
        // interface before it is compared.
        EXPECT_EQ(out, static_cast<zeq::IZeqGamestateTrack*>(track));
        track->Release();
        EXPECT_EQ(track->QueryInterface(*iid, nullptr), ZEQ_E_INVALIDARG);
    }
    ASSERT_EQ(track->QueryInterface(zeq::IID_IZeqRTPPackObject, &out), ZEQ_S_OK);
    EXPECT_EQ(out, static_cast<zeq::IZeqRTPPackObject*>(track));
    track->Release();
    ASSERT_EQ(track->QueryInterface(zeq::IID_IZeqUnknown, &out), ZEQ_S_OK);
    track->Release();
    // A non-null start value shows that a refused query clears the output. With no output address
    // at all, an unsupported interface gives ZEQ_E_POINTER, while the two asked for above give
    // ZEQ_E_INVALIDARG.
    out = &out;
    EXPECT_EQ(track->QueryInterface(zeq::IID_IZeqMediaCodec, &out), ZEQ_E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(track->QueryInterface(zeq::IID_IZeqMediaCodec, nullptr), ZEQ_E_POINTER);
    EXPECT_EQ(track->GetRefCount(), 1u);
}

} // namespace
