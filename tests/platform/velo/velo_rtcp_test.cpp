/*
 * Drives RTP media sessions against a clock the tests set by hand and checks the RTCP they send
 * and accept, byte by byte and through the statistics calls. A test usually binds a track, feeds
 * RTP in or media out at chosen clock values, then forces a report, which a capturing transport
 * keeps for parsing. The clock and the hold on the report threads are set through free functions,
 * not through a session, so a test that changes them must leave them as the next test expects. The
 * last two tests let the sessions' own threads send the reports and wait in real time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "RtpPacketBuilder.h"
#include "StandInSessions.h"
#include "ZeqMediaSession.h"
#include "fakes/FakeMediaTrack.h"
#include "fakes/RtpTestSupport.h"
#include "velo/IRTPSessionClient.h"
#include "velo/RtcpWire.h"
#include "velo/RtpHeader.h"
#include "velo/RtpPacket.h"
#include "velo/VELOVideoMediaData.h"
#include "velo/VeloResult.h"
#include "velo/rtcp_testing.h"
#include "velo/testing.h"
#include "zeq/ZeqSessionStatistics.h"

namespace {

using zeq::CZeqMediaSession;
using zeqtest::FakeMediaTrack;
using zeqtest::HeldChannel;

using zeqtest::kNtpBase;
using zeqtest::NtpMs;
// RTP units per second for the payload type the sessions register: 1 ms is 8 units, so the 20 ms
// packets used below step their timestamps by 160.
constexpr uint32_t kClock = 8000;
constexpr uint8_t kPayloadType = 96;
constexpr uint32_t kCodec = 7;
constexpr uint32_t kRemote = 0xABCD0001;

// One packet of a parsed compound as the test reads it.
struct Packet {
    uint8_t type;
    uint8_t count;
    std::vector<uint8_t> bytes; // the whole packet
};

// Cuts a compound into its packets by stepping from header to header by the length each one
// states. The slice is taken without comparing that length with what is left, so the input must be
// a well-formed compound, such as one a session has just sent.
std::vector<Packet> Split(const std::vector<uint8_t>& compound)
{
    std::vector<Packet> packets;
    // A header takes 4 bytes, so the walk stops when fewer remain; an empty compound gives an
    // empty list.
    for (size_t pos = 0; pos + 4 <= compound.size();) {
        const auto* header = reinterpret_cast<const velo::wire::RtcpHeader*>(&compound[pos]);
        const size_t bytes = header->PacketBytes();
        packets.push_back({header->PacketType(), header->Count(),
                           std::vector<uint8_t>(compound.begin() + pos, compound.begin() + pos + bytes)});
        pos += bytes;
    }
    return packets;
}

// The fields of the report block at `offset` of a packet.
struct Block {
    uint32_t ssrc, fraction, highest, jitter, lsr, dlsr;
    int32_t lost;
};
// The offset is 8 in a receiver report, after the 4-byte header and the reporter's SSRC. The
// caller must make sure that 24 bytes follow it.
Block ReadBlock(const std::vector<uint8_t>& p, size_t offset)
{
    const uint8_t* b = &p[offset];
    // The cumulative loss is a signed 24-bit number that shares its word with the fraction, so its
    // sign has to be extended by hand: 0xFFFFFF is 16777215, less 0x1000000 gives -1, the figure
    // the duplicate case expects.
    const uint32_t raw = uint32_t{b[5]} << 16 | uint32_t{b[6]} << 8 | b[7];
    const int32_t lost = (raw & 0x800000u) ? static_cast<int32_t>(raw) - 0x1000000 : static_cast<int32_t>(raw);
    return {velo::wire::Load32(b),
            b[4],
            velo::wire::Load32(b + 8),
            velo::wire::Load32(b + 12),
            velo::wire::Load32(b + 16),
            velo::wire::Load32(b + 20),
            lost};
}

// A picture-loss indication (RFC 4585), or a full intra request (RFC 5104)
// of one entry, about `media`.
std::vector<uint8_t> KeyFrameRequest(uint32_t media, bool fir)
{
    // A picture-loss indication is the header and two SSRCs, 12 bytes. A full intra request adds
    // an 8-byte entry and names its target there, at byte 12, while the media SSRC at byte 8 stays
    // zero.
    std::vector<uint8_t> bytes(fir ? 20 : 12, 0);
    // Both are payload-specific feedback, packet type 206; the format in the count bits tells them
    // apart, 1 for picture loss and 4 for full intra.
    reinterpret_cast<velo::wire::RtcpHeader*>(bytes.data())->Set(fir ? 4 : 1, 206, bytes.size());
    velo::wire::Store32(&bytes[4], kRemote);
    velo::wire::Store32(&bytes[fir ? 12 : 8], media);
    return bytes;
}

// A bare 12-byte header followed by 4 bytes of filler payload. The buffer starts out as 0x11
// throughout, and the header is then written over the front of it.
std::vector<uint8_t> RtpPacket(uint32_t ssrc, uint16_t sequence, uint32_t timestamp)
{
    std::vector<uint8_t> bytes(12 + 4, 0x11);
    reinterpret_cast<velo::wire::RtpHeader*>(bytes.data())->Set(0, false, kPayloadType, sequence, timestamp, ssrc);
    return bytes;
}

// Keeps one capturing transport and the track bound last. The send and receive helpers work on
// `track`, so a test must bind one before it calls them.
class StandInRtcp : public zeqtest::StandInFixture {
protected:
    void TearDown() override
    {
        // The clock lives outside the fixture, so a value left here would carry over into the next
        // test.
        velo::testing::SetRtcpClock(0);
        StandInFixture::TearDown();
    }
    // A session whose first track receives (or sends) 8 kHz payload type 96.
    CZeqMediaSession* Session(int role, zeq::ZeqSessionType type = zeq::ZeqSessionType_Audio)
    {
        CZeqMediaSession* s = Make(type);
        track = Bind(s, type == zeq::ZeqSessionType_Audio ? zeq::ZeqTrackType_Audio : zeq::ZeqTrackType_Video, role, 1);
        EXPECT_EQ(s->GetRTPSessionClient()->SetCodecPayloadType(kCodec, kPayloadType, kClock, 3), velo::VELO_OK);
        EXPECT_EQ(s->SetTransport(&transport), ZEQ_S_OK);
        return s;
    }
    // Returns void because ASSERT_EQ needs that; a failure ends this helper and not the test that
    // called it. The clock is moved first, since the packet's arrival time is read from it.
    void ReceiveAt(uint64_t ms, uint16_t sequence, uint32_t timestamp)
    {
        velo::testing::SetRtcpClock(kNtpBase + NtpMs(ms));
        std::vector<uint8_t> packet = RtpPacket(kRemote, sequence, timestamp);
        ASSERT_EQ(HeldChannel(*track)->ReceiveRTPPacket(packet.data(), static_cast<uint32_t>(packet.size()), false),
                  velo::VELO_OK);
    }
    // Sends a report now and answers its packets.
    std::vector<Packet> Report(CZeqMediaSession* s)
    {
        // Comparing with the count from before shows that one report is handed over as exactly one
        // compound. If nothing was sent the answer is an empty list, which keeps back() from being
        // called on an empty vector.
        const size_t before = transport.rtcp.size();
        EXPECT_EQ(velo::testing::SendRtcpReport(s->GetRTPSessionClient()), velo::VELO_OK);
        EXPECT_EQ(transport.rtcp.size(), before + 1);
        return transport.rtcp.size() > before ? Split(transport.rtcp.back()) : std::vector<Packet>{};
    }
    // Sends one media unit through the current track at whatever time the clock shows. The payload
    // is a local vector, so the pointer in `media` is good only until this helper returns.
    void SendAudio(uint32_t timestamp, uint32_t bytes, uint8_t talkSpurtStart = 0)
    {
        std::vector<uint8_t> payload(bytes, 0x5A);
        velo::VELOMediaData media{};
        media.uMediaType = 1;
        media.uCodecType = kCodec;
        media.uFlag14 = talkSpurtStart;
        media.uRTPTimestamp = timestamp;
        media.pPayload = payload.data();
        media.uPayloadLength = bytes;
        ASSERT_EQ(HeldChannel(*track)->SendMediaData(&media), velo::VELO_OK);
    }

    zeqtest::CapturingTransport transport;
    FakeMediaTrack* track = nullptr;
};

// A timestamp offset that puts the transit of an arrival at the test
// clock's start 16 units short of 2^31: the arrival there in RTP units
// (the NTP time's seconds and fraction times the rate) less 2^31 - 16.
uint32_t TransitNear2To31()
{
    // The arrival is worked out in 64 bits as whole seconds times the rate plus the fraction times
    // the rate, then cut to 32 bits, where it wraps as RTP timestamps do.
    const uint64_t ntp = kNtpBase + NtpMs(0);
    const auto arrival = static_cast<uint32_t>((ntp >> 32) * kClock + (((ntp & 0xFFFFFFFFu) * kClock) >> 32));
    // Unsigned wrap-around is intended here. With this offset the first transit is 2^31 - 16; the
    // packet that arrives 5 ms late adds 40 units and lands on 2^31 + 24, and the next one steps
    // back below.
    return arrival - (0x80000000u - 16);
}

// Runs each arrival pattern through a session of its own and compares the report block with the
// expected figures. The jitter is not listed in the table but recomputed from the arrivals, and a
// second report then shows which figures restart and which go on.
TEST_F(StandInRtcp, ReceiverReportBlocksCarryTheFiguresOfWhatArrived)
{
    struct Arrival {
        uint16_t sequence;
        uint32_t timestamp;
        uint64_t ms;
    };
    struct Case {
        const char* name;
        std::vector<Arrival> arrivals;
        uint32_t fraction;
        int32_t lost;
        uint32_t highest;
        // Added to every timestamp sent; the transits, and so the jitter,
        // are those of the timestamps without it.
        uint32_t timestampOffset = 0;
    };
    // 20 ms packets at 8 kHz; the arrivals of the jitter case wander.
    std::vector<Arrival> steady, lossy, wrap, duplicate, jittery;
    // Sequence numbers run from 100 to 109. The lossy list leaves out 103 and 107, both inside the
    // range, so the highest number is still 109 and ten packets are still expected.
    for (uint16_t i = 0; i < 10; ++i) {
        steady.push_back({static_cast<uint16_t>(100 + i), 160u * i, 20u * i});
        if (i != 3 && i != 7)
            lossy.push_back({static_cast<uint16_t>(100 + i), 160u * i, 20u * i});
    }
    // The cast folds the numbers to 65534, 65535, 0 and 1. The highest is reported with one cycle
    // counted above the 16 bits, hence 65536 + 1.
    for (uint16_t i = 0; i < 4; ++i)
        wrap.push_back({static_cast<uint16_t>(65534 + i), 160u * i, 20u * i});
    // Sequence number 6 arrives twice: three packets are expected and four received, so the
    // cumulative loss is 3 - 4 = -1 while the fraction for the interval stays at 0.
    duplicate = {{5, 0, 0}, {6, 160, 20}, {6, 160, 21}, {7, 320, 40}};
    // Against an even 20 ms spacing, the third packet is 5 ms late, the sixth 10 ms and the ninth
    // 15 ms; the others are on time. In RTP units the transits leave zero by 40, 80 and 120.
    const uint64_t wander[] = {0, 20, 45, 60, 80, 110, 120, 140, 175, 180};
    for (uint16_t i = 0; i < 10; ++i)
        jittery.push_back({static_cast<uint16_t>(1 + i), 160u * i, wander[i]});
    // The fraction is in 1/256 and rounds down: two lost of ten is 512 / 10 = 51.
    const Case cases[] = {
        {"steady", steady, 0, 0, 109},
        {"two of ten lost", lossy, 2 * 256 / 10, 2, 109},
        {"over the wrap", wrap, 0, 0, 65536 + 1},
        {"a duplicate", duplicate, 0, -1, 7},
        {"wandering arrivals", jittery, 0, 0, 10},
        // The transit (arrival less timestamp, in 32-bit RTP units) goes
        // over 2^31 and back between packets: its steps are still small.
        {"wandering arrivals, the transit over its sign", jittery, 0, 0, 10, TransitNear2To31()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CZeqMediaSession* s = Session(2);
        for (const Arrival& a : c.arrivals)
            ReceiveAt(a.ms, a.sequence, a.timestamp + c.timestampOffset);
        // RFC 3550 A.8 on the same numbers, in RTP units.
        double jitter = 0;
        for (size_t i = 1; i < c.arrivals.size(); ++i) {
            // The timestamp offset is left out because a constant added to every transit cancels
            // in the differences. Working in double also keeps the 32-bit wrap out of the expected
            // value.
            const auto transit = [&](size_t k) {
                return static_cast<double>(c.arrivals[k].ms) * kClock / 1000 - c.arrivals[k].timestamp;
            };
            // The estimate moves a sixteenth of the way to each new step. In the wandering case
            // the first two steps of 40 units give 2.5 and then 2.5 + 37.5 / 16 = 4.84.
            jitter += (std::fabs(transit(i) - transit(i - 1)) - jitter) / 16;
        }
        const std::vector<Packet> packets = Report(s);
        // The size is asserted before anything is indexed, since the checks below read all three
        // packets.
        ASSERT_EQ(packets.size(), 3u);
        EXPECT_EQ(packets[0].type, 201) << "a receiver report first";
        EXPECT_EQ(packets[0].count, 1);
        EXPECT_EQ(packets[1].type, 202) << "then the CNAME";
        EXPECT_EQ(packets[2].type, 207) << "then the reference time of a session that sends no media";
        // The header and the sender's SSRC take 8 bytes, the block's own header 4 and the NTP time
        // 8. That puts the block type at byte 8 and the NTP seconds at byte 12.
        ASSERT_EQ(packets[2].bytes.size(), 20u);
        EXPECT_EQ(packets[2].bytes[8], 4) << "a receiver reference time block";
        EXPECT_EQ(
            velo::wire::Load32(&packets[2].bytes[12]), static_cast<uint32_t>(velo::testing::GetRtcpClock() >> 32));
        const Block b = ReadBlock(packets[0].bytes, 8);
        EXPECT_EQ(b.ssrc, kRemote);
        EXPECT_EQ(b.fraction, c.fraction);
        EXPECT_EQ(b.lost, c.lost);
        EXPECT_EQ(b.highest, c.highest);
        // The report carries whole units while the expected value has a fraction, so a difference
        // of up to one unit is accepted.
        EXPECT_NEAR(static_cast<double>(b.jitter), jitter, 1.0);
        EXPECT_EQ(b.lsr, 0u) << "no sender report heard";
        EXPECT_EQ(b.dlsr, 0u);
        // The next interval lost nothing: the fraction starts again.
        EXPECT_EQ(ReadBlock(Report(s)[0].bytes, 8).fraction, 0u);
        // Reads the second report straight from the compound: the receiver report comes first, so
        // its block lies at offset 8 of the whole as well. Unlike the fraction, the cumulative
        // loss keeps its value from one report to the next.
        EXPECT_EQ(ReadBlock(transport.rtcp.back(), 8).lost, c.lost);
        // The pointer leaves `sessions` together with the reference, so that the fixture does not
        // release this session again.
        s->Release();
        sessions.pop_back();
        transport.rtcp.clear();
    }
}

// Checks the two fields from which a sender works out its round trip: which report was heard last,
// and how long ago.
TEST_F(StandInRtcp, TheLastSenderReportIsEchoedWithItsDelay)
{
    CZeqMediaSession* s = Session(2);
    // One RTP packet from the remote comes first, so that there is a received source for the
    // report to carry a block about.
    ReceiveAt(0, 1, 0);
    // The remote's sender report, stamped 0x1234_5678_9ABC_DEF0, arrives at 100 ms.
    std::vector<uint8_t> sr(28, 0);
    // A sender report without blocks is 28 bytes. Only its SSRC and NTP time are filled in, as the
    // echo depends on nothing else.
    reinterpret_cast<velo::wire::RtcpHeader*>(sr.data())->Set(0, 200, 28);
    velo::wire::Store32(&sr[4], kRemote);
    velo::wire::Store32(&sr[8], 0x12345678);
    velo::wire::Store32(&sr[12], 0x9ABCDEF0);
    // The clock must be set before the delivery, because the delay counts from the arrival. From
    // 100 ms to the report at 600 ms is 500 ms, and 0.5 * 65536 = 32768.
    velo::testing::SetRtcpClock(kNtpBase + NtpMs(100));
    ASSERT_EQ(s->ReceiveRTCPPacket(sr.data(), static_cast<uint32_t>(sr.size())), ZEQ_S_OK);
    velo::testing::SetRtcpClock(kNtpBase + NtpMs(600));
    const Block b = ReadBlock(Report(s)[0].bytes, 8);
    EXPECT_EQ(b.lsr, 0x56789ABCu) << "the middle 32 bits of its NTP time";
    EXPECT_EQ(b.dlsr, 32768u) << "half a second in 1/65536 s";
}

// Reads a sender report field by field, then the CNAME that goes with it, before and after the
// session is given a name.
TEST_F(StandInRtcp, SenderReportsMapTheStreamClockAndCountWhatWasSent)
{
    CZeqMediaSession* s = Session(1);
    velo::testing::SetRtcpClock(kNtpBase);
    SendAudio(1000, 40);
    // Both packets leave at the same clock value though their timestamps are 20 ms apart. The
    // later timestamp decides the mapping: 1160 + 250 * 8 = 3160.
    SendAudio(1160, 60);
    // 250 ms after the last media: 2000 units of the 8 kHz clock on.
    velo::testing::SetRtcpClock(kNtpBase + NtpMs(250));
    const std::vector<Packet> packets = Report(s);
    // Two packets and not three: this session sends media, so it adds no receiver reference time.
    ASSERT_EQ(packets.size(), 2u);
    ASSERT_EQ(packets[0].type, 200);
    EXPECT_EQ(packets[0].count, 0) << "nothing received to report on";
    const std::vector<uint8_t>& p = packets[0].bytes;
    // The header, the SSRC, 8 bytes of NTP time, the RTP time and the two counters come to 28
    // bytes, which leaves no room for a report block.
    ASSERT_EQ(p.size(), 28u);
    EXPECT_EQ(velo::wire::Load32(&p[4]), velo::testing::GetChannelSsrc(HeldChannel(*track)));
    const uint64_t ntp = kNtpBase + NtpMs(250);
    EXPECT_EQ(velo::wire::Load32(&p[8]), static_cast<uint32_t>(ntp >> 32));
    EXPECT_EQ(velo::wire::Load32(&p[12]), static_cast<uint32_t>(ntp));
    EXPECT_NEAR(velo::wire::Load32(&p[16]), 1160 + 2000, 1);
    EXPECT_EQ(velo::wire::Load32(&p[20]), 2u) << "packets";
    // 40 + 60: the octet count covers payload and leaves out the RTP headers.
    EXPECT_EQ(velo::wire::Load32(&p[24]), 100u) << "payload octets";
    // The CNAME chunk names the same source.
    const std::vector<uint8_t>& sdes = packets[1].bytes;
    EXPECT_EQ(packets[1].count, 1);
    EXPECT_EQ(velo::wire::Load32(&sdes[4]), velo::wire::Load32(&p[4]));
    EXPECT_EQ(sdes[8], 1) << "CNAME item";
    ASSERT_EQ(s->SetLocalCName("me@here"), ZEQ_S_OK);
    const std::vector<uint8_t> named = Report(s)[1].bytes;
    // Within the item, byte 8 is the type, byte 9 the text length and the text starts at byte 10
    // without a terminator, so the length must bound the string.
    EXPECT_EQ(std::string(named.begin() + 10, named.begin() + 10 + named[9]), "me@here");
    // Report ran twice in this test, so two sender reports and two CNAME packets have gone out.
    EXPECT_EQ(s->GetRTCPPacketCnt(200, true), 2u);
    EXPECT_EQ(s->GetRTCPPacketCnt(202, true), 2u);
}

// A video session measures the jitter of a payload type the session names
// no clock for on video's 90 kHz, as its reports carry it.
TEST_F(StandInRtcp, AVideoStreamOfAnUnnamedClockIsMeasuredAt90kHz)
{
    CZeqMediaSession* s = Session(2, zeq::ZeqSessionType_Video);
    // 90 kHz timestamps of 33 ms frames, arriving 10 ms early and late.
    const uint64_t arrivals[] = {0, 43, 56, 109, 122, 175};
    for (uint16_t i = 0; i < 6; ++i) {
        velo::testing::SetRtcpClock(kNtpBase + NtpMs(arrivals[i]));
        std::vector<uint8_t> packet = RtpPacket(kRemote, i, 2970u * i);
        // Overwrites the whole second byte, so the marker bit is clear too. Payload type 96 would
        // not do here, because Session has registered it at 8 kHz.
        packet[1] = 100; // a payload type the session has no entry for
        ASSERT_EQ(HeldChannel(*track)->ReceiveRTPPacket(packet.data(), static_cast<uint32_t>(packet.size()), false),
                  velo::VELO_OK);
    }
    const std::vector<Packet> packets = Report(s);
    ASSERT_FALSE(packets.empty());
    ASSERT_EQ(packets[0].type, 201);
    EXPECT_GT(ReadBlock(packets[0].bytes, 8).jitter, 0u) << "measured, in 90 kHz units";
    zeq::_tagSessionStatistics statistics{};
    (void)s->GetStatistics(statistics);
    // By the formula of RFC 3550 these arrivals give about 453 units, or 5 ms at 90 kHz, so the
    // figure stays above zero after rounding to milliseconds.
    EXPECT_GT(statistics.uRecvJitter, 0u);
}

// An audio packet that starts a talk spurt carries the marker bit (RFC
// 3551 §4.1); the others do not.
TEST_F(StandInRtcp, TheFirstAudioPacketOfATalkSpurtIsMarked)
{
    (void)Session(1);
    uint32_t timestamp = 0;
    // The flag travels to the session as uFlag14 of the media data. On the wire the marker is the
    // top bit of the second RTP byte, hence the 0x80 mask below.
    for (uint8_t start : {1, 0, 0, 1})
        SendAudio(timestamp += 160, 20, start);
    ASSERT_EQ(transport.rtp.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ((transport.rtp[i][1] & 0x80) != 0, i == 0 || i == 3) << i;
}

// Bit rates are measured over the last two seconds (over the time since the
// first packet while that is shorter); a figure that needs what the far end
// has not reported yet is marked as not measured, field by field.
TEST_F(StandInRtcp, StreamRecordsMeasureTheirBitRateAndMarkWhatIsNotMeasured)
{
    // The two directions differ in what they can know alone: a receiver sees loss and jitter for
    // itself, while a sender learns them, and the round trip, from the far end.
    const struct {
        const char* name;
        int role;
        uint32_t unmeasured;
    } cases[] = {
        {"sent", 1,
         velo::kVeloStreamLostPackets | velo::kVeloStreamLossRatio | velo::kVeloStreamJitter |
             velo::kVeloStreamRoundTripTime},
        {"received", 2, velo::kVeloStreamRoundTripTime},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CZeqMediaSession* s = Session(c.role);
        velo::IRTPSessionClient* client = s->GetRTPSessionClient();
        // Ten packets 20 ms apart.
        for (uint16_t i = 0; i < 10; ++i) {
            if (c.role == 1) {
                velo::testing::SetRtcpClock(kNtpBase + NtpMs(20 * i));
                SendAudio(160u * i, 40);
            } else {
                ReceiveAt(20 * i, i, 160u * i);
            }
        }
        // Moves the clock and then reads the one stream's record. `count` goes in as the room in
        // the array and comes back as the number of records filled.
        const auto record = [&](uint64_t ms) {
            velo::testing::SetRtcpClock(kNtpBase + NtpMs(ms));
            velo::VELOStreamStatistics records[2]{};
            uint32_t count = 2;
            EXPECT_EQ(c.role == 1 ? client->GetLocalNetStatistics(records, count, false)
                                  : client->GetActiveNetStatistics(records, count, 2),
                      velo::VELO_OK);
            EXPECT_EQ(count, 1u);
            return records[0];
        };
        const velo::VELOStreamStatistics now = record(200);
        // The test clock's milliseconds round: within 1 %.
        const double rate = now.uBytes * 8 * 1000.0 / 200;
        EXPECT_NEAR(now.uBitRate, rate, rate / 100) << "over the 200 ms since the first";
        EXPECT_EQ(now.uUnmeasured, c.unmeasured);
        velo::VELOSessionStatistics session{};
        ASSERT_EQ(client->GetSessionStatistics(session), velo::VELO_OK);
        // With a single stream the session's total must equal that stream's rate; both are read at
        // the same clock value.
        EXPECT_EQ(c.role == 1 ? session.figures.uSendBitRate : session.figures.uRecvBitRate, now.uBitRate);
        // The last packet went by at 180 ms, long before the window from 1200 to 3200 ms opens.
        EXPECT_EQ(record(3200).uBitRate, 0u) << "nothing went by in the last two seconds";
        s->Release();
        sessions.pop_back();
    }
}

// A sender report's RTP time is the stream's clock at the report's NTP
// time: a packet that left late (its frame waited for the encoder, its
// thread for the processor) says nothing of the clock, and timestamps that
// jump start a new timeline.
TEST_F(StandInRtcp, SenderReportsGiveTheMediaClockAtTheirOwnTime)
{
    struct Sent {
        uint64_t ms;
        uint32_t timestamp;
    };
    // The expected times fit the packet that left earliest for its timestamp. With the first
    // packet late, timestamp 1000 at 50 ms puts time zero at 600, while 1160 at 60 ms puts it at
    // 680; the larger wins, and 680 + 100 * 8 = 1480. In the last case the jump to 900000 drops
    // the old mapping, and the 60 ms since then add 480.
    const struct {
        const char* name;
        std::vector<Sent> sent;
        uint64_t reportMs;
        uint32_t rtpTime;
    } cases[] = {
        {"on time", {{0, 1000}, {20, 1160}, {40, 1320}}, 100, 1000 + 800},
        {"the last packet 60 ms late", {{0, 1000}, {20, 1160}, {100, 1320}}, 120, 1000 + 960},
        {"the first packet late", {{50, 1000}, {60, 1160}, {80, 1320}}, 100, 1160 + 320},
        {"a new timeline", {{0, 1000}, {20, 1160}, {40, 900000}}, 100, 900000 + 480},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CZeqMediaSession* s = Session(1);
        // Packets are sent in clock order; the delays are expressed purely by how far the clock
        // has moved when each one leaves.
        for (const Sent& sent : c.sent) {
            velo::testing::SetRtcpClock(kNtpBase + NtpMs(sent.ms));
            SendAudio(sent.timestamp, 40);
        }
        velo::testing::SetRtcpClock(kNtpBase + NtpMs(c.reportMs));
        const std::vector<Packet> packets = Report(s);
        ASSERT_FALSE(packets.empty());
        ASSERT_EQ(packets[0].type, 200);
        EXPECT_NEAR(velo::wire::Load32(&packets[0].bytes[16]), c.rtpTime, 1);
        s->Release();
        sessions.pop_back();
        transport.rtcp.clear();
    }
}

// Plays the far end by hand: a receiver report built here must show up in the session's figures
// and in those of the stream it names.
TEST_F(StandInRtcp, ReceiverReportsAboutTheStreamsSentAreTheSendFigures)
{
    CZeqMediaSession* s = Session(1);
    velo::testing::SetRtcpClock(kNtpBase);
    SendAudio(0, 40);
    // Sent at the base time, so that the far end has a report to echo; the middle 32 bits of that
    // time go into the block below.
    ASSERT_EQ(Report(s)[0].type, 200);
    const uint32_t ssrc = velo::testing::GetChannelSsrc(HeldChannel(*track));
    zeq::_tagSessionStatistics before{};
    (void)s->GetStatistics(before);
    EXPECT_EQ(before.uSendRoundTripTime, 0u) << "nothing reported yet";

    // The far end heard our report 0 ms in, held it 100 ms and its
    // answer arrives at 300 ms: 200 ms round trip. It lost 64/256 and
    // measured a jitter of 80 units (10 ms at 8 kHz).
    std::vector<uint8_t> rr(32, 0);
    reinterpret_cast<velo::wire::RtcpHeader*>(rr.data())->Set(1, 201, 32);
    velo::wire::Store32(&rr[4], kRemote);
    velo::wire::RtcpReportBlock block{};
    // The last field is the hold time in 1/65536 s: 6554 / 65536 is 100 ms. The round trip is the
    // arrival less the echoed time less the hold, 300 - 0 - 100 = 200 ms.
    block.Set(ssrc, 64, 7, 1, 80, static_cast<uint32_t>(kNtpBase >> 16), 6554);
    std::memcpy(&rr[8], &block, sizeof block);
    velo::testing::SetRtcpClock(kNtpBase + NtpMs(300));
    ASSERT_EQ(s->ReceiveRTCPPacket(rr.data(), static_cast<uint32_t>(rr.size())), ZEQ_S_OK);

    zeq::_tagSessionStatistics statistics{};
    (void)s->GetStatistics(statistics);
    EXPECT_FLOAT_EQ(statistics.fSendLossRatio, 0.25f);
    EXPECT_EQ(statistics.uSendJitter, 10u);
    EXPECT_NEAR(statistics.uSendRoundTripTime, 200u, 1);
    zeq::_tagZeqTrackStatistics stream{};
    uint32_t count = 1;
    ASSERT_EQ(s->GetTrackNetStatistics(&stream, count, zeq::eStreamDirection_Send, true), ZEQ_S_OK);
    ASSERT_EQ(count, 1u);
    EXPECT_FLOAT_EQ(stream.fLossRatio, 0.25f);
    EXPECT_EQ(stream.uLostPackets, 7u);
    EXPECT_EQ(stream.uJitter, 10u);
    EXPECT_NEAR(stream.uRoundTripTime, 200u, 1);

    // A block about another source changes nothing.
    block.Set(ssrc + 1, 255, 99, 1, 8000, 0, 0);
    std::memcpy(&rr[8], &block, sizeof block);
    ASSERT_EQ(s->ReceiveRTCPPacket(rr.data(), static_cast<uint32_t>(rr.size())), ZEQ_S_OK);
    (void)s->GetStatistics(statistics);
    EXPECT_FLOAT_EQ(statistics.fSendLossRatio, 0.25f);
}

// Starts from one valid report and breaks it in one way per case. After the refusals the unbroken
// report must still be accepted by the same session.
TEST_F(StandInRtcp, MalformedCompoundsAreRefusedCountedAndNotTrusted)
{
    CZeqMediaSession* s = Session(1);
    velo::testing::SetRtcpClock(kNtpBase);
    SendAudio(0, 40);
    const uint32_t ssrc = velo::testing::GetChannelSsrc(HeldChannel(*track));
    // A sound receiver report with one block about our stream: 50 % lost.
    std::vector<uint8_t> rr(32, 0);
    reinterpret_cast<velo::wire::RtcpHeader*>(rr.data())->Set(1, 201, 32);
    velo::wire::Store32(&rr[4], kRemote);
    velo::wire::RtcpReportBlock block{};
    block.Set(ssrc, 128, 1, 1, 0, 0, 0);
    std::memcpy(&rr[8], &block, sizeof block);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Works on a copy, so `rr` stays valid for the other cases and for the final delivery.
    auto with = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> bad = rr;
        bad[at] = value;
        return bad;
    };
    std::vector<uint8_t> padded = rr;
    padded[0] |= 0x20;
    padded.back() = 40; // more padding than the packet holds
    std::vector<uint8_t> pli(12, 0);
    // The header is written while the buffer still has its full size and states the shorter
    // length, to which the buffer is then cut. Length field and data agree, so the missing fields
    // are what is left to object to.
    reinterpret_cast<velo::wire::RtcpHeader*>(pli.data())->Set(1, 206, 8); // 4 bytes short of its SSRCs
    pli.resize(8);
    std::vector<uint8_t> fir(20, 0);
    reinterpret_cast<velo::wire::RtcpHeader*>(fir.data())->Set(4, 206, 16); // half an entry
    fir.resize(16);
    // 0x41 puts 1 in the version bits, where 2 is required. A length field of 8 means (8 + 1) * 4
    // = 36 bytes, but 32 are there. 0x82 announces two blocks, which need 8 + 2 * 24 = 56 bytes.
    const Case cases[] = {
        {"short", std::vector<uint8_t>(rr.begin(), rr.begin() + 3)},
        {"bad version", with(0, 0x41)},
        {"length past the end", with(3, 8)},
        {"padding beyond the length", padded},
        {"two blocks announced, one there", with(0, 0x82)},
        {"picture loss without its SSRCs", pli},
        {"full intra request with half an entry", fir},
    };
    uint32_t malformed = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(s->ReceiveRTCPPacket(const_cast<uint8_t*>(c.bytes.data()), static_cast<uint32_t>(c.bytes.size())),
                  ZEQ_E_FAIL)
            << c.name;
        velo::VELOMediaFlowRtcpEvidence evidence{};
        ASSERT_EQ(s->GetOption(zeq::ZeqSessionOption_MediaFlowRtcpEvidence, &evidence, sizeof(evidence)), ZEQ_S_OK);
        // The counter runs on over the life of the session, so every refusal must raise it by
        // exactly one.
        EXPECT_EQ(evidence.uMalformedCompounds, ++malformed) << c.name;
    }
    zeq::_tagSessionStatistics statistics{};
    (void)s->GetStatistics(statistics);
    EXPECT_FLOAT_EQ(statistics.fSendLossRatio, 0.0f) << "no refused block was believed";
    // A refused compound does not count its packets as received either.
    EXPECT_EQ(s->GetRTCPPacketCnt(201, false), 0u);
    ASSERT_EQ(s->ReceiveRTCPPacket(rr.data(), static_cast<uint32_t>(rr.size())), ZEQ_S_OK);
    (void)s->GetStatistics(statistics);
    EXPECT_FLOAT_EQ(statistics.fSendLossRatio, 0.5f);
}

// Hears the picture-loss indications the stack delivers.
class IndicationSink : public velo::IRTPPayloadSpecificIndicationSink {
public:
    int32_t OnPictureLossIndication(uint32_t sourceId, uint32_t streamId, velo::PLIInfo* info) override
    {
        heard.push_back({sourceId, streamId, info->bFir != 0});
        return 0;
    }
    int32_t OnActiveSpeakerIndication(const std::vector<uint32_t>&) override { return 0; }
    struct Heard {
        uint32_t source, stream;
        bool fir;
    };
    std::vector<Heard> heard;
};

// Sends one packet on each of three streams to learn their SSRCs, then asks for key frames by SSRC
// and checks which stream number comes out.
TEST_F(StandInRtcp, APictureLossNamesTheStreamItIsAbout)
{
    CZeqMediaSession* s = Make(zeq::ZeqSessionType_Video);
    track = Bind(s, zeq::ZeqTrackType_Video, 1, 5);
    ASSERT_EQ(s->SetTransport(&transport), ZEQ_S_OK);
    for (uint8_t stream : {0, 1, 2})
        ASSERT_EQ(zeqtest::SendSmallIdr(*HeldChannel(*track), stream), 0);
    ASSERT_EQ(transport.rtp.size(), 3u);
    // The SSRC is at byte 8 of an RTP header. Index and stream number coincide because the streams
    // were sent in the order 0, 1, 2 with one packet each.
    auto ssrcOf = [&](size_t i) { return velo::wire::Load32(&transport.rtp[i][8]); };
    IndicationSink sink;
    ASSERT_EQ(s->GetRTPSessionClient()->SetPayloadSpecificIndicationSink(&sink), velo::VELO_OK);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t stream;
        bool fir;
    };
    const Case cases[] = {{"picture loss of layer 2", KeyFrameRequest(ssrcOf(2), false), 2, false},
                          {"full intra request of layer 1", KeyFrameRequest(ssrcOf(1), true), 1, true}};
    for (const Case& c : cases) {
        sink.heard.clear();
        // The receive call takes a pointer to mutable bytes and the table is const, so it gets a
        // copy.
        std::vector<uint8_t> bytes = c.bytes;
        ASSERT_EQ(s->ReceiveRTCPPacket(bytes.data(), static_cast<uint32_t>(bytes.size())), ZEQ_S_OK) << c.name;
        ASSERT_EQ(sink.heard.size(), 1u) << c.name;
        EXPECT_EQ(sink.heard[0].source, 5u) << c.name << ": the channel's track label";
        EXPECT_EQ(sink.heard[0].stream, c.stream) << c.name;
        EXPECT_EQ(sink.heard[0].fir, c.fir) << c.name;
    }
    sink.heard.clear();
    std::vector<uint8_t> other = KeyFrameRequest(0x0BAD0BAD, false);
    ASSERT_EQ(s->ReceiveRTCPPacket(other.data(), static_cast<uint32_t>(other.size())), ZEQ_S_OK);
    EXPECT_TRUE(sink.heard.empty()) << "a stream the session does not send";
    // The sink is a local of this test while the session lives on until teardown, so the session
    // must let go of the pointer first.
    ASSERT_EQ(s->GetRTPSessionClient()->SetPayloadSpecificIndicationSink(nullptr), velo::VELO_OK);
}

TEST_F(StandInRtcp, PictureLossRequestsAboutOneStreamAreSpaced)
{
    CZeqMediaSession* s = Session(2, zeq::ZeqSessionType_Video);
    struct Step {
        uint64_t ms;
        uint32_t ssrc;
        bool sent;
    };
    // The wait is 200 ms for each SSRC and runs from the last request sent, not the last one asked
    // for: the refusals at 50 and 199 ms do not hold back the one at 200. Source 0x200 has a wait
    // of its own, from 60 to 260 ms.
    const Step steps[] = {{0, 0x100, true},    {50, 0x100, false}, {60, 0x200, true},
                          {199, 0x100, false}, {200, 0x100, true}, {260, 0x200, true}};
    for (const Step& step : steps) {
        velo::testing::SetRtcpClock(kNtpBase + NtpMs(step.ms));
        // Preset to the opposite of what is expected, so the check fails if the call leaves its
        // output untouched.
        bool sent = !step.sent;
        ASSERT_EQ(s->IndicatePictureLoss(1, step.ssrc, 0, false, sent), ZEQ_S_OK);
        EXPECT_EQ(sent, step.sent) << step.ms << " ms, " << step.ssrc;
    }
    EXPECT_EQ(s->GetRTCPPacketCnt(206, true), 4u);
    ASSERT_EQ(transport.rtcp.size(), 4u);
    EXPECT_EQ(velo::wire::Load32(&transport.rtcp[1][8]), 0x200u);
}

// One direction of a link between two sessions: RTP into the far track
// (the packets numbered in `drop` lost), RTCP into the far session after
// `delayMs` on the test clock.
class LinkTransport : public zeq::IZeqMediaTransport {
public:
    ZEQRESULT SendRTPPacket(zeq::IZeqMediaPackage* package) override
    {
        std::vector<uint8_t> bytes = zeqtest::PackageBytes(package);
        // The number goes up for dropped packets too and starts at 0, so a drop list of {2} loses
        // the third packet. The sender is told the send succeeded, as on a real network.
        if (std::find(drop.begin(), drop.end(), rtpCount++) != drop.end())
            return ZEQ_S_OK;
        return far->ReceiveRTPPacket(farTrack, bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    }
    ZEQRESULT SendRTCPPacket(zeq::IZeqMediaPackage* package) override
    {
        std::vector<uint8_t> bytes = zeqtest::PackageBytes(package);
        // The delay is made by moving the shared clock on, so it also passes for the sender and
        // for the rest of the test.
        velo::testing::SetRtcpClock(velo::testing::GetRtcpClock() + NtpMs(delayMs));
        return far->ReceiveRTCPPacket(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    CZeqMediaSession* far = nullptr;
    FakeMediaTrack* farTrack = nullptr;
    uint64_t delayMs = 0;
    std::vector<uint32_t> drop;

private:
    uint32_t rtpCount = 0;
};

// On the test clock A reports at 0 ms and B hears it at 30, answers at 130 and A hears that at
// 160: 160 - 0 - 100 = 60 ms. A's next report leaves at 210 and arrives at 240: 240 - 130 - 50 =
// 60 ms for B.
TEST_F(StandInRtcp, TwoSessionsLearnTheRoundTripAndTheLossFromEachOthersReports)
{
    CZeqMediaSession* a = Session(1);
    FakeMediaTrack* sender = track;
    CZeqMediaSession* b = Make(zeq::ZeqSessionType_Audio);
    FakeMediaTrack* receiver = Bind(b, zeq::ZeqTrackType_Audio, 2, 1);
    ASSERT_EQ(b->GetRTPSessionClient()->SetCodecPayloadType(kCodec, kPayloadType, kClock, 3), velo::VELO_OK);
    LinkTransport forth;
    forth.far = b;
    forth.farTrack = receiver;
    forth.delayMs = 30;
    // The lost packet lies in the middle, so later sequence numbers reveal the gap. One of five is
    // 256 / 5, rounded down to 51.
    forth.drop = {2};
    LinkTransport back;
    back.far = a;
    back.delayMs = 30;
    ASSERT_EQ(a->SetTransport(&forth), ZEQ_S_OK);
    ASSERT_EQ(b->SetTransport(&back), ZEQ_S_OK);

    velo::testing::SetRtcpClock(kNtpBase);
    for (uint32_t i = 0; i < 5; ++i)
        SendAudio(160 * i, 40);
    track = sender;
    ASSERT_EQ(velo::testing::SendRtcpReport(a->GetRTPSessionClient()), velo::VELO_OK);
    // B answers 100 ms after A's report reached it.
    velo::testing::SetRtcpClock(velo::testing::GetRtcpClock() + NtpMs(100));
    ASSERT_EQ(velo::testing::SendRtcpReport(b->GetRTPSessionClient()), velo::VELO_OK);

    // B sends no media: its report carried a reference time, which A's
    // next report, 50 ms on, echoes.
    velo::testing::SetRtcpClock(velo::testing::GetRtcpClock() + NtpMs(50));
    zeq::_tagSessionStatistics statistics{};
    // ZEQ_S_FALSE says that some figure is still unmeasured; the same call answers ZEQ_S_OK once
    // A's echo has arrived.
    EXPECT_EQ(b->GetStatistics(statistics), ZEQ_S_FALSE) << "no round trip of B's yet";
    ASSERT_EQ(velo::testing::SendRtcpReport(a->GetRTPSessionClient()), velo::VELO_OK);

    EXPECT_EQ(a->GetStatistics(statistics), ZEQ_S_OK) << "every figure measured";
    EXPECT_NEAR(statistics.uSendRoundTripTime, 60u, 1) << "30 ms each way";
    EXPECT_FLOAT_EQ(statistics.fSendLossRatio, 51.0f / 256.0f) << "one packet of five";
    EXPECT_EQ(a->GetRTCPPacketCnt(201, false), 1u);
    EXPECT_EQ(b->GetRTCPPacketCnt(200, false), 2u);
    EXPECT_EQ(a->GetRTCPPacketCnt(207, false), 1u) << "B's reference time";
    EXPECT_EQ(b->GetRTCPPacketCnt(207, false), 1u) << "A's echo of it";
    zeq::_tagSessionStatistics received{};
    EXPECT_EQ(b->GetStatistics(received), ZEQ_S_OK) << "every figure measured";
    EXPECT_NEAR(received.uRecvRoundTripTime, 60u, 1) << "from the reference time A echoed";
    zeq::_tagZeqTrackStatistics stream{};
    uint32_t count = 1;
    ASSERT_EQ(b->GetTrackNetStatistics(&stream, count, zeq::eStreamDirection_Receive, false), ZEQ_S_OK);
    ASSERT_EQ(count, 1u);
    EXPECT_NEAR(stream.uRoundTripTime, 60u, 1);
    zeq::_CNameBlock name{};
    EXPECT_EQ(b->QueryRemoteCName(velo::testing::GetChannelSsrc(HeldChannel(*sender)), name), ZEQ_S_OK);
    // The links are locals and the sessions outlive them until teardown, so both must be detached
    // before the test returns.
    ASSERT_EQ(a->SetTransport(nullptr), ZEQ_S_OK);
    ASSERT_EQ(b->SetTransport(nullptr), ZEQ_S_OK);
}

TEST(StandInRtcpSchedule, TheWaitIsDrawnFromHalfToOneAndAHalfIntervals)
{
    struct Case {
        double uniform;
        bool first;
        uint32_t ms;
    };
    // The factor is 0.5 plus the uniform draw on an interval of 1000 ms, and the first wait is
    // halved: 0.999 gives 1499, or 749 from 749.5 as the first. A draw of 2.0 is held to 1 and
    // gives 1500.
    for (const Case& c : {Case{0.0, false, 500}, Case{0.5, false, 1000}, Case{0.999, false, 1499}, Case{0.0, true, 250},
                          Case{0.999, true, 749}, Case{2.0, false, 1500}})
        EXPECT_EQ(velo::testing::RtcpReportIntervalMs(c.uniform, c.first), c.ms) << c.uniform << " " << c.first;
}

// A transport the report threads may call while the test reads it.
class CountingTransport : public zeq::IZeqMediaTransport {
public:
    ZEQRESULT SendRTPPacket(zeq::IZeqMediaPackage*) override { return ZEQ_S_OK; }
    ZEQRESULT SendRTCPPacket(zeq::IZeqMediaPackage*) override
    {
        reports.fetch_add(1);
        return ZEQ_S_OK;
    }
    // Atomic because the threads of several sessions add to it while the test reads it.
    std::atomic<int> reports{0};
};

// Unlike the tests above, nothing here asks for a report; three sessions share one transport, and
// their threads must send by themselves and stop when released.
TEST_F(StandInRtcp, ThreadsReportOnTheirOwnUntilTheSessionGoes)
{
    // Lets the report threads send. It is set back at the end because Report counts on its own
    // compound being the one that was added.
    velo::testing::HoldRtcpReports(false);
    CountingTransport counting;
    std::vector<CZeqMediaSession*> made;
    for (int i = 0; i < 3; ++i) {
        CZeqMediaSession* s = Make(zeq::ZeqSessionType_Audio);
        track = Bind(s, zeq::ZeqTrackType_Audio, 1, 1);
        ASSERT_EQ(s->SetTransport(&counting), ZEQ_S_OK);
        SendAudio(0, 40);
        made.push_back(s);
    }
    // A watchdog, not a timing check: each session reports on its own.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Six is a total over three sessions and could come from one of them, so the loop further down
    // also asks each session for its own count.
    while (counting.reports.load() < 6 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(counting.reports.load(), 6);
    for (CZeqMediaSession* s : made)
        EXPECT_GE(s->GetRTCPPacketCnt(200, true), 1u);
    // Released while their threads run: none calls the transport after.
    for (CZeqMediaSession* s : made)
        s->Release();
    // The references are already given back, so the fixture must not find these pointers at
    // teardown.
    sessions.clear();
    // Read after the last Release has returned; any later rise means a thread still called the
    // transport, which is about to go out of scope.
    const int after = counting.reports.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(counting.reports.load(), after);
    velo::testing::HoldRtcpReports(true);
}

// Lets the last reference of its session go from inside the session's
// first report, as an application's transport may.
class ReleasingTransport : public zeq::IZeqMediaTransport {
public:
    ZEQRESULT SendRTPPacket(zeq::IZeqMediaPackage*) override { return ZEQ_S_OK; }
    ZEQRESULT SendRTCPPacket(zeq::IZeqMediaPackage*) override
    {
        // The exchange hands the pointer out once, so later reports find null and the single
        // reference is not given back twice.
        if (CZeqMediaSession* s = session.exchange(nullptr)) {
            s->Release();
            // Set after Release has returned, so a test that sees the flag knows the call is over.
            released.store(true);
        }
        return ZEQ_S_OK;
    }
    std::atomic<CZeqMediaSession*> session{nullptr};
    std::atomic<bool> released{false};
};

// The test gives its reference away and then watches the transport's flag and the count of live
// clients, never the session itself.
TEST_F(StandInRtcp, ThreadsLetASessionGoFromInsideItsOwnReport)
{
    velo::testing::HoldRtcpReports(false);
    ReleasingTransport releasing;
    CZeqMediaSession* s = Make(zeq::ZeqSessionType_Audio);
    sessions.clear(); // the transport releases it
    track = Bind(s, zeq::ZeqTrackType_Audio, 1, 1);
    ASSERT_EQ(s->SetTransport(&releasing), ZEQ_S_OK);
    SendAudio(0, 40);
    // Stored last, once setup is over: a report that goes out earlier finds null and releases
    // nothing. From here on `s` may be gone at any moment and must not be used.
    releasing.session.store(s);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!releasing.released.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(releasing.released.load());
    // The flag is seen only after Release has returned, so a client still alive here would mean
    // the session left something behind.
    EXPECT_EQ(velo::testing::LiveSessionClients(), 0);
    velo::testing::HoldRtcpReports(true);
}

} // namespace
