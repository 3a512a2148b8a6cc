/*
 * Checks how lost RTP video packets are asked for with generic NACKs and sent again as
 * retransmissions. A fixture joins two video sessions with a pair of in-memory links: media goes
 * forth, NACKs come back, and the exchange runs inside the call that sends a packet. Some tests
 * cut the link or use a receiver alone, and build the NACKs or the incoming packets by hand. Time
 * comes from a settable clock, so waits of more than a second pass without sleeping. The links
 * keep the raw bytes they carried, and the tests compare those with the counters the stack
 * reports.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "StandInSessions.h"
#include "ZeqMediaSession.h"
#include "fakes/FakeMediaTrack.h"
#include "fakes/RtpTestSupport.h"
#include "velo/IRTPSessionClient.h"
#include "velo/RtcpWire.h"
#include "velo/RtpHeader.h"
#include "velo/VELOVideoMediaData.h"
#include "velo/VeloRecords.h"
#include "velo/VeloResult.h"
#include "velo/rtcp_testing.h"
#include "velo/testing.h"
#include "zeq/ZeqSessionOption.h"

namespace {

using zeq::CZeqMediaSession;
using zeqtest::FakeMediaTrack;
using zeqtest::HeldChannel;

using zeqtest::kNtpBase;
using zeqtest::NtpMs;

constexpr uint8_t kRtxPayloadType = 99; // the stack's default
constexpr uint32_t kRemote = 0xABCD0001;
constexpr uint8_t kVideoPayloadType = 97;

// Moves the stack's RTCP clock to `ms` after a fixed base. Nothing advances it between calls, so
// whatever happens before the next call happens at the same instant.
void SetClockMs(uint64_t ms) { velo::testing::SetRtcpClock(kNtpBase + NtpMs(ms)); }

// The top bit of the second RTP byte is the marker, so it is masked off to leave the seven-bit
// payload type.
uint8_t PayloadTypeOf(const std::vector<uint8_t>& rtp) { return rtp[1] & 0x7F; }
uint16_t SequenceOf(const std::vector<uint8_t>& rtp) { return velo::wire::Load16(&rtp[2]); }
uint32_t SsrcOf(const std::vector<uint8_t>& rtp) { return velo::wire::Load32(&rtp[8]); }

// The packets a generic NACK names, from its PID and BLP entries.
std::vector<uint16_t> NackedSequences(const std::vector<uint8_t>& rtcp)
{
    std::vector<uint16_t> named;
    // Entries start after the 4-byte header and the two SSRCs, at byte 12. The bound leaves out a
    // trailing piece shorter than one entry.
    for (size_t pos = 12; pos + 4 <= rtcp.size(); pos += 4) {
        const uint16_t pid = velo::wire::Load16(&rtcp[pos]);
        const uint16_t blp = velo::wire::Load16(&rtcp[pos + 2]);
        named.push_back(pid);
        // Bit n of the BLP names the packet n + 1 after the PID: PID 100 with BLP 0x0005 gives
        // 100, 101 and 103. The cast keeps the sum in 16 bits, so the packet after 65535 is 0.
        for (uint16_t bit = 0; bit < 16; ++bit)
            if ((blp >> bit & 1) != 0)
                named.push_back(static_cast<uint16_t>(pid + bit + 1));
    }
    return named;
}

// A generic NACK from kRemote about `media` with one entry.
std::vector<uint8_t> Nack(uint32_t media, uint16_t pid, uint16_t blp)
{
    // Sixteen bytes hold the header, the sender's SSRC, the media SSRC and one PID and BLP entry.
    std::vector<uint8_t> bytes(16, 0);
    reinterpret_cast<velo::wire::RtcpHeader*>(bytes.data())->Set(1, 205, bytes.size());
    velo::wire::Store32(&bytes[4], kRemote);
    velo::wire::Store32(&bytes[8], media);
    velo::wire::Store16(&bytes[12], pid);
    velo::wire::Store16(&bytes[14], blp);
    return bytes;
}

// One way of a link between two sessions, on the caller's thread: RTP into
// the far track, media packets of the sequences in `lose` lost the first
// time they go; RTCP into the far session. Keeps what it carried.
class Way : public zeq::IZeqMediaTransport {
public:
    ZEQRESULT SendRTPPacket(zeq::IZeqMediaPackage* package) override
    {
        // The bytes are copied out first and stay in this local. Delivery below can bring a NACK
        // back and a retransmission through this same method before it returns, which may
        // reallocate `rtp`.
        std::vector<uint8_t> bytes = zeqtest::PackageBytes(package);
        rtp.push_back(bytes);
        // Erasing the number as the packet is dropped makes the loss happen once. Retransmissions
        // are exempt because they count in a sequence of their own, which could run into a number
        // in `lose`. The packet is already in `rtp`, and the sender sees a success, as with a real
        // network loss.
        if (PayloadTypeOf(bytes) != kRtxPayloadType && lose.erase(SequenceOf(bytes)) != 0)
            return ZEQ_S_OK;
        return far ? far->ReceiveRTPPacket(farTrack, bytes.data(), static_cast<uint32_t>(bytes.size()), false)
                   : ZEQ_S_OK;
    }
    ZEQRESULT SendRTCPPacket(zeq::IZeqMediaPackage* package) override
    {
        std::vector<uint8_t> bytes = zeqtest::PackageBytes(package);
        rtcp.push_back(bytes);
        return far ? far->ReceiveRTCPPacket(bytes.data(), static_cast<uint32_t>(bytes.size())) : ZEQ_S_OK;
    }
    // Not owned. While null, this way still records what it is given but delivers nothing.
    CZeqMediaSession* far = nullptr;
    FakeMediaTrack* farTrack = nullptr;
    std::set<uint16_t> lose;
    std::vector<std::vector<uint8_t>> rtp;
    std::vector<std::vector<uint8_t>> rtcp;
};

// Owns both links and the sink, so that they are there for as long as a test runs. The session and
// track pointers are filled in by Connect and stay null in tests that do not call it.
class StandInRtx : public zeqtest::StandInFixture {
protected:
    void TearDown() override
    {
        // The clock lives outside the fixture, so a time set by one test would otherwise carry
        // over into the next.
        velo::testing::SetRtcpClock(0);
        StandInFixture::TearDown();
    }
    // A video session with retransmission on and a track of `role`.
    CZeqMediaSession* VideoSession(int role, FakeMediaTrack*& track)
    {
        CZeqMediaSession* s = Make(zeq::ZeqSessionType_Video);
        track = Bind(s, zeq::ZeqTrackType_Video, role, 1);
        uint8_t on = 1;
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function that returns a pointer.
        EXPECT_EQ(s->SetOption(zeq::ZeqSessionOption_Enable_RTX, &on, sizeof on), ZEQ_S_OK);
        return s;
    }
    // Sender A and receiver B joined both ways; B's media reach `sink`.
    void Connect()
    {
        a = VideoSession(1, sender);
        b = VideoSession(2, receiver);
        // The far ends are set before the transports are attached, so that anything sent from then
        // on has somewhere to go. `back.farTrack` stays null, as B sends no media in these tests,
        // just RTCP.
        forth.far = b;
        forth.farTrack = receiver;
        back.far = a;
        ASSERT_EQ(a->SetTransport(&forth), ZEQ_S_OK);
        ASSERT_EQ(b->SetTransport(&back), ZEQ_S_OK);
        ASSERT_EQ(HeldChannel(*receiver)->SetMediaDataRecvSink(&sink), velo::VELO_OK);
    }
    // Takes the sink and both links away from the sessions while all of them still exist. Tests
    // that call Connect end with this.
    void Disconnect()
    {
        ASSERT_EQ(HeldChannel(*receiver)->SetMediaDataRecvSink(nullptr), velo::VELO_OK);
        ASSERT_EQ(a->SetTransport(nullptr), ZEQ_S_OK);
        ASSERT_EQ(b->SetTransport(nullptr), ZEQ_S_OK);
    }
    // Each call to SendSmallIdr puts one RTP packet on the link, with the same five-byte payload
    // each time, so `count` is also the number of sequence numbers used.
    void SendPackets(int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(zeqtest::SendSmallIdr(*HeldChannel(*sender), 0), 0);
    }
    velo::testing::RetransmissionCounts Counts(CZeqMediaSession* s)
    {
        return velo::testing::GetRetransmissionCounts(s->GetRTPSessionClient());
    }
    // Picks the retransmissions out by payload type and keeps the order they were sent in. It
    // relies on the sessions using the default type, which the tests that call it leave alone.
    std::vector<std::vector<uint8_t>> Retransmissions() const
    {
        std::vector<std::vector<uint8_t>> out;
        std::copy_if(forth.rtp.begin(), forth.rtp.end(), std::back_inserter(out),
                     [](const std::vector<uint8_t>& p) { return PayloadTypeOf(p) == kRtxPayloadType; });
        return out;
    }

    CZeqMediaSession* a = nullptr;
    CZeqMediaSession* b = nullptr;
    FakeMediaTrack* sender = nullptr;
    FakeMediaTrack* receiver = nullptr;
    Way forth;
    Way back;
    zeqtest::CollectingSink sink;
};

TEST_F(StandInRtx, ALostPacketIsAskedForResentOnceAndDeliveredAsTheOriginal)
{
    Connect();
    SetClockMs(0);
    // One packet goes ahead of the rest because the test does not choose the starting sequence
    // number or the SSRC. Both are read from it before the losses are laid out.
    ASSERT_EQ(zeqtest::SendSmallIdr(*HeldChannel(*sender), 0), 0);
    const uint16_t first = SequenceOf(forth.rtp[0]);
    const uint32_t media = SsrcOf(forth.rtp[0]);
    // If the first packet is 100, then 103, 105 and 106 are lost. The nine packets that follow run
    // from 101 to 109, so each gap has a received packet after it to reveal it.
    forth.lose = {static_cast<uint16_t>(first + 3), static_cast<uint16_t>(first + 5), static_cast<uint16_t>(first + 6)};
    SendPackets(9);

    // Two gaps, each named at once by the packet after it.
    ASSERT_EQ(back.rtcp.size(), 2u);
    for (const std::vector<uint8_t>& nack : back.rtcp) {
        EXPECT_EQ(nack[0] & 0x1F, 1) << "generic NACK";
        EXPECT_EQ(nack[1], 205);
        EXPECT_EQ(velo::wire::Load32(&nack[8]), media);
    }
    EXPECT_EQ(NackedSequences(back.rtcp[0]), (std::vector<uint16_t>{static_cast<uint16_t>(first + 3)}));
    // The two neighbours share one NACK, since neither is known to be missing until the packet at
    // `first` + 7 arrives.
    EXPECT_EQ(NackedSequences(back.rtcp[1]),
              (std::vector<uint16_t>{static_cast<uint16_t>(first + 5), static_cast<uint16_t>(first + 6)}));

    // Each named packet went again once, as a retransmission of its own
    // stream carrying the original sequence number first.
    const std::vector<std::vector<uint8_t>> rtx = Retransmissions();
    ASSERT_EQ(rtx.size(), 3u);
    const uint16_t osns[] = {
        static_cast<uint16_t>(first + 3), static_cast<uint16_t>(first + 5), static_cast<uint16_t>(first + 6)};
    for (size_t i = 0; i < rtx.size(); ++i) {
        EXPECT_NE(SsrcOf(rtx[i]), media);
        EXPECT_EQ(SsrcOf(rtx[i]), SsrcOf(rtx[0]));
        EXPECT_EQ(SequenceOf(rtx[i]), static_cast<uint16_t>(SequenceOf(rtx[0]) + i)) << "its own sequence";
        // The original sequence number takes the first two payload bytes, so the media starts at
        // byte 14 here and at byte 12 in the original. Packet 0 can stand for each lost one
        // because their payloads are equal.
        EXPECT_EQ(velo::wire::Load16(&rtx[i][12]), osns[i]);
        EXPECT_EQ(std::vector<uint8_t>(rtx[i].begin() + 14, rtx[i].end()),
                  std::vector<uint8_t>(forth.rtp[0].begin() + 12, forth.rtp[0].end()))
            << "then the original payload";
    }

    // The far side got all ten as the originals.
    std::set<uint16_t> delivered;
    for (const zeqtest::ReceivedMedia& m : sink.received) {
        EXPECT_EQ(m.record.uSSRC, media);
        EXPECT_EQ(m.record.uMarkerPayloadType & 0x7F, kVideoPayloadType);
        EXPECT_EQ(m.payload, (std::vector<uint8_t>{0x65, 1, 2, 3, 4}));
        // Offsets from `first` stay small even if the sequence wraps. Ten arrivals together with
        // ten distinct offsets prove that nothing is missing and nothing came twice.
        delivered.insert(static_cast<uint16_t>(m.record.uSequence - first));
    }
    EXPECT_EQ(sink.received.size(), 10u);
    EXPECT_EQ(delivered.size(), 10u);

    const velo::testing::RetransmissionCounts sent = Counts(a);
    const velo::testing::RetransmissionCounts got = Counts(b);
    // The counters separate NACK packets from the packets they name: two NACKs, asking for one and
    // then two.
    EXPECT_EQ(sent.nacksReceived, 2u);
    EXPECT_EQ(sent.packetsAsked, 3u);
    EXPECT_EQ(sent.retransmitted, 3u);
    EXPECT_EQ(got.nacksSent, 2u);
    EXPECT_EQ(got.rtxReceived, 3u);
    EXPECT_EQ(got.rtxUseful, 3u);
    EXPECT_EQ(b->GetRTCPPacketCnt(205, true), 2u);
    Disconnect();
}

TEST_F(StandInRtx, ThePacketsAnsweredAreThoseHeldAndNotJustResent)
{
    Connect();
    forth.far = nullptr; // nothing reaches B: the NACKs come from the test
    SetClockMs(0);
    // All 600 go out at time 0, so the age of a packet in the steps below equals the step's time.
    // With 512 kept, the oldest still held is `last` - 511, while `first` is `last` - 599.
    SendPackets(600);
    const uint16_t first = SequenceOf(forth.rtp[0]);
    const uint32_t media = SsrcOf(forth.rtp[0]);
    const uint16_t last = SequenceOf(forth.rtp.back());
    struct Step {
        const char* name;
        uint64_t ms;
        uint32_t media;
        uint16_t sequence;
        uint32_t resent; // retransmissions so far
    };
    // The steps share one session and build on each other. The resend at 10 ms blocks the request
    // at 50, but 110 is a full 100 ms later and is answered. The final step names a packet that
    // was never resent and is well within the 512, which leaves its age of 1011 ms as the reason
    // for silence.
    const Step steps[] = {
        {"the last packet sent", 10, media, last, 1},
        {"the same again within the gap", 50, media, last, 1},
        {"the same after the gap", 110, media, last, 2},
        {"a packet no longer held (600 sent, 512 kept)", 120, media, first, 2},
        {"a stream not sent", 130, media ^ 1, last, 2},
        {"a packet held past its second", 1011, media, static_cast<uint16_t>(last - 1), 2},
    };
    for (const Step& step : steps) {
        SetClockMs(step.ms);
        std::vector<uint8_t> nack = Nack(step.media, step.sequence, 0);
        // A well-formed NACK is accepted even when nothing is sent for it. That is why all six are
        // counted at the end although two were answered.
        EXPECT_EQ(a->ReceiveRTCPPacket(nack.data(), static_cast<uint32_t>(nack.size())), ZEQ_S_OK) << step.name;
        EXPECT_EQ(Counts(a).retransmitted, step.resent) << step.name;
        EXPECT_EQ(Retransmissions().size(), step.resent) << step.name;
    }
    EXPECT_EQ(Counts(a).nacksReceived, 6u);
    Disconnect();
}

TEST_F(StandInRtx, MalformedNacksAreRefusedAndCounted)
{
    Connect();
    SetClockMs(0);
    SendPackets(2);
    const uint32_t media = SsrcOf(forth.rtp[0]);
    // Cut down to 12 bytes, this has both SSRCs but nothing after them, and its header length is
    // rewritten to match.
    std::vector<uint8_t> empty = Nack(media, 0, 0);
    reinterpret_cast<velo::wire::RtcpHeader*>(empty.data())->Set(1, 205, 12); // no entry
    empty.resize(12);
    std::vector<uint8_t> padded = Nack(media, SequenceOf(forth.rtp[0]), 0);
    // Sets the padding bit; the last byte then gives the padding length. Two of the 16 bytes go,
    // leaving two bytes of a four-byte entry. The PID names a packet that is held, so reading the
    // entry anyway would show up as a retransmission.
    padded[0] |= 0x20;
    padded.back() = 2; // half of the one entry is padding
    std::vector<uint8_t> shortHeader(8, 0);
    reinterpret_cast<velo::wire::RtcpHeader*>(shortHeader.data())->Set(1, 205, 8); // 4 bytes short of its SSRCs
    const std::vector<uint8_t> cases[] = {empty, padded, shortHeader};
    uint32_t malformed = 0;
    for (const std::vector<uint8_t>& c : cases) {
        std::vector<uint8_t> bytes = c;
        EXPECT_EQ(a->ReceiveRTCPPacket(bytes.data(), static_cast<uint32_t>(bytes.size())), ZEQ_E_FAIL);
        velo::VELOMediaFlowRtcpEvidence evidence{};
        ASSERT_EQ(a->GetOption(zeq::ZeqSessionOption_MediaFlowRtcpEvidence, &evidence, sizeof(evidence)), ZEQ_S_OK);
        // Each case must raise the count by exactly one, so a case that is refused but not counted
        // fails here, at its own turn.
        EXPECT_EQ(evidence.uMalformedCompounds, ++malformed);
    }
    EXPECT_EQ(Counts(a).nacksReceived, 0u);
    EXPECT_EQ(Counts(a).retransmitted, 0u);
    Disconnect();
}

TEST_F(StandInRtx, AMissingPacketIsAskedForAgainAfterAWaitAtMostThreeTimes)
{
    FakeMediaTrack* track = nullptr;
    CZeqMediaSession* s = VideoSession(2, track);
    zeqtest::CapturingTransport transport;
    ASSERT_EQ(s->SetTransport(&transport), ZEQ_S_OK);
    // Feeds one hand-built packet straight to the channel at the given time. The timestamp is 90
    // ticks for each millisecond, matching a 90 kHz video clock.
    auto receive = [&](uint64_t ms, uint16_t sequence) {
        SetClockMs(ms);
        std::vector<uint8_t> packet(12 + 4, 0x11);
        reinterpret_cast<velo::wire::RtpHeader*>(packet.data())
            ->Set(0, false, kVideoPayloadType, sequence, 90u * static_cast<uint32_t>(ms), kRemote);
        ASSERT_EQ(HeldChannel(*track)->ReceiveRTPPacket(packet.data(), static_cast<uint32_t>(packet.size()), false),
                  velo::VELO_OK);
    };
    struct Step {
        uint64_t ms;
        uint16_t sequence;
        std::vector<uint16_t> asked; // by a NACK this packet's arrival sent
    };
    // 11 and 20 go missing; nobody answers. Without a round trip known the
    // wait is 100 ms; a gap older than a second is not asked for again.
    const Step steps[] = {
        {0, 10, {}},     {5, 12, {11}}, {50, 13, {}},  {105, 14, {11}}, {110, 15, {}},  {200, 16, {}},
        {210, 17, {11}}, {400, 18, {}}, {500, 19, {}}, {505, 21, {20}}, {1506, 22, {}}, {1700, 23, {}},
    };
    for (const Step& step : steps) {
        const size_t before = transport.rtcp.size();
        receive(step.ms, step.sequence);
        if (step.asked.empty()) {
            EXPECT_EQ(transport.rtcp.size(), before) << step.ms << " ms";
            continue;
        }
        // This has to be fatal, because calling back() on an empty vector below would be
        // undefined.
        ASSERT_EQ(transport.rtcp.size(), before + 1) << step.ms << " ms";
        EXPECT_EQ(NackedSequences(transport.rtcp.back()), step.asked) << step.ms << " ms";
    }
    EXPECT_EQ(velo::testing::GetRetransmissionCounts(s->GetRTPSessionClient()).nacksSent, 4u);
    // The transport is a local and goes away before the fixture's teardown, so the session must
    // let go of it first.
    ASSERT_EQ(s->SetTransport(nullptr), ZEQ_S_OK);
}

TEST_F(StandInRtx, RetransmissionIsForVideoWithAPayloadTypeOfItsOwn)
{
    CZeqMediaSession* audio = Make(zeq::ZeqSessionType_Audio);
    CZeqMediaSession* video = Make(zeq::ZeqSessionType_Video);
    EXPECT_EQ(audio->GetRTPSessionClient()->EnableRTX(true), velo::VELO_ERR_UNSUPPORTED);
    // Turning the feature off is accepted even where it cannot be turned on.
    EXPECT_EQ(audio->GetRTPSessionClient()->EnableRTX(false), velo::VELO_OK);
    EXPECT_EQ(video->GetRTPSessionClient()->EnableRTX(true), velo::VELO_OK);
    ASSERT_EQ(
        video->GetRTPSessionClient()->SetCodecPayloadType(velo::kVeloCodecTypeH264, 102, 90000, 3), velo::VELO_OK);
    struct Case {
        uint8_t payloadType;
        int32_t result;
    };
    // 102 was just given to H.264, 98 is refused without this test having mapped it, and 128 does
    // not fit in seven bits. 120 is free.
    const Case cases[] = {{102, velo::VELO_ERR_INVALID_ARG},
                          {98, velo::VELO_ERR_INVALID_ARG},
                          {128, velo::VELO_ERR_INVALID_ARG},
                          {120, velo::VELO_OK}};
    for (const Case& c : cases) {
        velo::VELORtxInfo info{};
        info.uPayloadType = c.payloadType;
        // Braces turn the byte into an int, as a uint8_t would print as a character.
        EXPECT_EQ(video->GetRTPSessionClient()->SetPeloRtxInfo(&info, 3), c.result) << int{c.payloadType};
    }
    velo::VELORtxInfo info{};
    info.uPayloadType = 120;
    // The same type was just accepted for video, so the refusal comes from the kind of session.
    EXPECT_EQ(audio->GetRTPSessionClient()->SetPeloRtxInfo(&info, 3), velo::VELO_ERR_UNSUPPORTED);
    EXPECT_EQ(video->GetRTPSessionClient()->SetPeloRtxInfo(nullptr, 3), velo::VELO_ERR_INVALID_ARG);
}

} // namespace
