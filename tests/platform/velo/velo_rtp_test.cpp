/*
 * Drives the RTP and RTCP paths of media sessions and their channels with hand-built packets and
 * fakes, and checks what comes out at the far end. Two tests call the packet parser directly; the
 * others go through a fixture that makes sessions and binds fake tracks to them. A capturing
 * transport records outgoing packets and may pass them straight into a receiving session, while a
 * collecting sink keeps the media a channel delivers. Results are then compared with the channel's
 * counters. Sinks are attached before packets flow and detached before a test ends, and the
 * threaded tests join their threads before reading shared results.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "StandInSessions.h"
#include "ZeqMediaSession.h"
#include "corekit/trace.h"
#include "fakes/FakeExternalRenderer.h"
#include "fakes/FakeMediaTrack.h"
#include "fakes/RtpTestSupport.h"
#include "velo/RtpHeader.h"
#include "velo/RtpPacket.h"
#include "velo/VeloRecords.h"
#include "velo/VELOVideoMediaData.h"
#include "velo/VeloResult.h"
#include "velo/testing.h"
#include "velo/velo.h"
#include "zeq/IZeqMediaPackageAllocator.h"

namespace {

using zeq::CZeqMediaSession;
using zeqtest::FakeMediaTrack;
using zeqtest::HeldChannel;

// Builds a packet with a 12-byte fixed header, 4 bytes per CSRC and then the payload. It adds no
// extension or padding, so tests that need those set the flag bits and insert the bytes
// themselves.
std::vector<uint8_t> Packet(uint8_t pt, uint16_t seq, uint32_t ts, uint32_t ssrc, std::vector<uint8_t> payload,
                            std::vector<uint32_t> csrcs = {}, bool marker = false)
{
    // The buffer must have its full header size before the header is written through the cast
    // below. Two CSRCs give 12 + 4 * 2 = 20 bytes.
    std::vector<uint8_t> bytes(12 + 4 * csrcs.size());
    reinterpret_cast<velo::wire::RtpHeader*>(bytes.data())
        ->Set(static_cast<uint8_t>(csrcs.size()), marker, pt, seq, ts, ssrc);
    // CSRC i sits at offset 12 + 4 * i, so the second one starts at byte 16. Store32 does the
    // writing, as the list lies outside the fixed header.
    for (size_t i = 0; i < csrcs.size(); ++i)
        velo::wire::Store32(bytes.data() + 12 + 4 * i, csrcs[i]);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

using zeqtest::StandInFixture;

TEST(RtpWire, ParseReadsEveryHeaderPart)
{
    std::vector<uint8_t> bytes = Packet(96, 0xFFFE, 0x01020304, 0xCAFEBABE, {1, 2, 3}, {11, 22}, true);
    // The first byte also holds the version and the CSRC count, so the flags are OR-ed in to keep
    // both.
    bytes[0] |= 0x10 | 0x20; // extension and padding
    // Profile 0xBEDE, then a length of 1 counted in 32-bit words, then those 4 bytes. The length
    // leaves out the 4-byte extension header itself, which is why 4 and not 8 is expected below.
    const uint8_t extension[] = {0xBE, 0xDE, 0x00, 0x01, 9, 9, 9, 9};
    // Offset 20 is the end of the fixed header and two CSRCs; the extension has to follow the CSRC
    // list and come before the payload.
    bytes.insert(bytes.begin() + 20, extension, extension + sizeof(extension));
    // The last padding byte gives the padding length and counts itself, so these three bytes end
    // in 3.
    bytes.insert(bytes.end(), {0, 0, 3});
    velo::RtpPacketView view{};
    ASSERT_EQ(velo::ParseRtpPacket(bytes.data(), bytes.size(), view), velo::RtpParseError::None);
    EXPECT_TRUE(view.bMarker);
    EXPECT_EQ(view.uPayloadType, 96);
    EXPECT_EQ(view.uSequence, 0xFFFE);
    EXPECT_EQ(view.uTimestamp, 0x01020304u);
    EXPECT_EQ(view.uSsrc, 0xCAFEBABEu);
    ASSERT_EQ(view.uCsrcCount, 2);
    EXPECT_EQ(view.Csrc(1), 22u);
    EXPECT_EQ(view.uExtensionProfile, 0xBEDE);
    EXPECT_EQ(view.uExtensionBytes, 4u);
    // The packet is 20 + 8 + 3 + 3 = 34 bytes. Taking off header, extension and padding leaves the
    // 3 payload bytes.
    ASSERT_EQ(view.uPayloadBytes, 3u);
    EXPECT_EQ(view.pPayload[2], 3);
    EXPECT_EQ(view.uPaddingBytes, 3);
}

// Starts each case from one valid packet and spoils a single aspect of it, so the reported error
// can be tied to that change.
TEST(RtpWire, MalformedPacketsAreRefusedWithTheirCause)
{
    // 16 bytes in all, 12 of header and 4 of payload. The offsets and lengths in the cases below
    // depend on this size.
    const std::vector<uint8_t> good = Packet(0, 1, 2, 3, {7, 7, 7, 7});
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        velo::RtpParseError error;
    };
    // Works on a copy, so a change made for one case does not leak into the next.
    auto with = [&](auto change) {
        std::vector<uint8_t> b = good;
        change(b);
        return b;
    };
    const Case cases[] = {
        {"empty", {}, velo::RtpParseError::TooShort},
        {"11 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 11), velo::RtpParseError::TooShort},
        {"version 1", with([](auto& b) { b[0] = 0x40; }), velo::RtpParseError::BadVersion},
        {"version 3", with([](auto& b) { b[0] = 0xC0; }), velo::RtpParseError::BadVersion},
        {"CSRC list past the end", with([](auto& b) { b[0] = 0x82; }), velo::RtpParseError::TooShort},
        {"extension header cut", with([](auto& b) {
             // The extension bit is set, but 14 bytes leave 2 after the fixed header where the
             // extension header needs 4.
             b[0] = 0x90;
             b.resize(14);
         }),
         velo::RtpParseError::BadExtension},
        {"extension too long", with([](auto& b) {
             // With the extension bit set, bytes 12 to 15 are read as the extension header. A
             // length of 2 words asks for 12 + 4 + 8 = 24 bytes, and the packet has 16.
             b[0] = 0x90;
             b[14] = 0;
             b[15] = 2;
         }),
         velo::RtpParseError::BadExtension},
        {"padding of 0", with([](auto& b) {
             // The padding bit makes the last byte a count that includes itself, so 0 cannot be a
             // valid value.
             b[0] = 0xA0;
             b.back() = 0;
         }),
         velo::RtpParseError::BadPadding},
        {"padding past the payload", with([](auto& b) {
             // A count of 5 is one more than the 4 bytes after the header, so the padding would
             // reach into the header.
             b[0] = 0xA0;
             b.back() = 5;
         }),
         velo::RtpParseError::BadPadding},
        {"padding without bytes", with([](auto& b) {
             // With the packet cut to its bare header there is no byte left that could hold the
             // padding count.
             b[0] = 0xA0;
             b.resize(12);
         }),
         velo::RtpParseError::BadPadding},
    };
    for (const Case& c : cases) {
        velo::RtpPacketView view{};
        EXPECT_EQ(velo::ParseRtpPacket(c.bytes.data(), c.bytes.size(), view), c.error) << c.name;
    }
}

// Sends four payloads through one session and feeds what its transport emits into a second one,
// then compares both ends. The payloads are a marked one, an empty one, a large one and one with a
// CSI.
TEST_F(StandInFixture, MediaSentOnOneSessionArrivesIntactOnAnother)
{
    CZeqMediaSession* sender = Make(zeq::ZeqSessionType_Gamestate);
    CZeqMediaSession* receiver = Make(zeq::ZeqSessionType_Gamestate);
    FakeMediaTrack* out = Bind(sender, zeq::ZeqTrackType_Gamestate, 1, 10);
    FakeMediaTrack* in = Bind(receiver, zeq::ZeqTrackType_Gamestate, 2, 20);
    // Codec 256 travels as payload type 100 with a 90000 Hz clock. The sender needs the map to
    // choose the payload type and the receiver needs it to get back to the codec, so both are
    // given the same one.
    zeq::ZeqCodecPayloadTypeMap map{256, 100, 90000};
    ASSERT_EQ(sender->SetOption(zeq::ZeqSessionOption_CodecPayloadTypeMap, &map, sizeof(map)), ZEQ_S_OK);
    ASSERT_EQ(receiver->SetOption(zeq::ZeqSessionOption_CodecPayloadTypeMap, &map, sizeof(map)), ZEQ_S_OK);

    zeqtest::CapturingTransport transport;
    std::vector<ZEQRESULT> receiveResults;
    // Hands a sent packet to the receiver from inside the transport callback, so no network or
    // queue stands between the two sessions.
    transport.onRTP = [&](uint8_t* data, uint32_t size) {
        receiveResults.push_back(receiver->ReceiveRTPPacket(in, data, size, false));
    };
    ASSERT_EQ(sender->SetTransport(&transport), ZEQ_S_OK);
    zeqtest::CollectingSink sink;
    ASSERT_EQ(HeldChannel(*in)->SetMediaDataRecvSink(&sink), 0);

    std::vector<uint16_t> sentSequences;
    // The empty payload at index 1 is sent and received like the others but not delivered, which
    // shifts the later indexes on the receiving side.
    const std::vector<std::vector<uint8_t>> payloads = {{1, 2, 3}, {}, std::vector<uint8_t>(1000, 0x5A), {9}};
    uint32_t csi = 0x11223344;
    for (size_t i = 0; i < payloads.size(); ++i) {
        velo::VELOMediaData media{};
        media.uMediaType = 4;
        media.uCodecType = 256;
        media.uRTPTimestamp = 90000 * static_cast<uint32_t>(i + 1);
        media.pPayload = const_cast<uint8_t*>(payloads[i].data());
        media.uPayloadLength = static_cast<uint32_t>(payloads[i].size());
        // 0x80 is the marker bit alone. The payload type bits stay 0, yet the packet arrives with
        // type 100, so the type comes from the codec map and not from this field.
        media.uMarkerPayloadType = i == 0 ? 0x80 : 0;
        media.bHasCSI = i == 3;
        media.pCSI = i == 3 ? &csi : nullptr;
        ASSERT_EQ(HeldChannel(*out)->SendMediaData(&media), 0) << i;
        // SendMediaData writes the sequence number it used back into the record, which is the
        // number the receiver is later checked against.
        sentSequences.push_back(media.uSequence);
    }
    ASSERT_EQ(transport.rtp.size(), 4u);
    EXPECT_EQ(receiveResults, std::vector<ZEQRESULT>(4, ZEQ_S_OK));
    ASSERT_EQ(sink.received.size(), 3u) << "the empty payload is not delivered";
    // Maps a delivered item to the payload it was sent from: delivered item 1 is sent payload 2,
    // because payload 1 was empty.
    const size_t sentIndex[] = {0, 2, 3};
    uint32_t senderSsrc = 0;
    for (size_t i = 0; i < sink.received.size(); ++i) {
        const zeqtest::ReceivedMedia& got = sink.received[i];
        const size_t k = sentIndex[i];
        EXPECT_EQ(got.payload, payloads[k]) << i;
        EXPECT_EQ(got.record.uSequence, sentSequences[k]) << i;
        EXPECT_EQ(got.record.uRTPTimestamp, 90000u * (k + 1)) << i;
        // At 90000 Hz a scaled value would be 1000 ms for the first packet; a gamestate session
        // reports the raw 90000 instead.
        EXPECT_EQ(got.record.uTimestampMs, 90000u * (k + 1)) << "gamestate timestamps arrive unscaled";
        EXPECT_EQ(got.record.uCodecType, 256u) << "payload type 100 maps back to the codec";
        EXPECT_EQ(got.record.PayloadType(), 100) << i;
        EXPECT_EQ(got.record.uMediaType, 4u);
        if (i == 0)
            senderSsrc = got.record.uSSRC;
        EXPECT_EQ(got.record.uSSRC, senderSsrc) << "one SSRC per channel";
    }
    EXPECT_TRUE(sink.received[0].record.Marker());
    EXPECT_FALSE(sink.received[1].record.Marker());
    EXPECT_EQ(sink.received[2].csi, std::vector<uint32_t>{csi});
    // The cast back to 16 bits keeps the difference at 1 when the sequence wraps from 65535 to 0.
    // The empty payload used up a number too.
    for (size_t i = 1; i < sentSequences.size(); ++i)
        EXPECT_EQ(static_cast<uint16_t>(sentSequences[i] - sentSequences[i - 1]), 1) << i;

    // Received is the sum of delivered and dropped here: 4 = 3 + 1, where the dropped one is the
    // empty payload.
    const velo::testing::ChannelCounters counters = velo::testing::GetChannelCounters(HeldChannel(*in));
    EXPECT_EQ(counters.received, 4u);
    EXPECT_EQ(counters.delivered, 3u);
    EXPECT_EQ(counters.dropped, 1u);
    EXPECT_EQ(velo::testing::GetChannelCounters(HeldChannel(*out)).sent, 4u);

    // Discarding: parsed and counted, never delivered.
    ASSERT_EQ(receiver->SetDiscardRacketsAtRTP(true), ZEQ_S_OK);
    // A copy, because the receive call takes a pointer to mutable bytes and the captured packet
    // should stay as it was sent.
    std::vector<uint8_t> again = transport.rtp[0];
    EXPECT_EQ(receiver->ReceiveRTPPacket(in, again.data(), static_cast<uint32_t>(again.size()), false), ZEQ_S_OK);
    EXPECT_EQ(sink.received.size(), 3u);
    EXPECT_EQ(velo::testing::GetChannelCounters(HeldChannel(*in)).dropped, 2u);
    // The sink is a local of this test, so the channel has to let go of it before the test body
    // returns.
    ASSERT_EQ(HeldChannel(*in)->SetMediaDataRecvSink(nullptr), 0);
}

// Malformed input fails at both entry points, and both feed the same channel counter. The session
// reports a general failure where the channel names the cause.
TEST_F(StandInFixture, MalformedPacketsAreCountedAndNeverDelivered)
{
    CZeqMediaSession* s = Make(zeq::ZeqSessionType_Audio);
    FakeMediaTrack* track = Bind(s, zeq::ZeqTrackType_Audio, 2, 1);
    zeqtest::CollectingSink sink;
    ASSERT_EQ(HeldChannel(*track)->SetMediaDataRecvSink(&sink), 0);
    std::vector<uint8_t> bad = Packet(0, 1, 2, 3, {1});
    bad[0] = 0x40;
    EXPECT_EQ(s->ReceiveRTPPacket(track, bad.data(), static_cast<uint32_t>(bad.size()), false), ZEQ_E_FAIL);
    // The first byte carries the valid version 2, so the length is what gets this packet refused.
    uint8_t shortPacket[5] = {0x80};
    EXPECT_EQ(s->ReceiveRTPPacket(track, shortPacket, sizeof(shortPacket), false), ZEQ_E_FAIL);
    EXPECT_EQ(HeldChannel(*track)->ReceiveRTPPacket(bad.data(), static_cast<uint32_t>(bad.size()), false),
              velo::VELO_ERR_MALFORMED);
    std::vector<uint8_t> good = Packet(0, 1, 2, 3, {1, 2});
    EXPECT_EQ(s->ReceiveRTPPacket(track, good.data(), static_cast<uint32_t>(good.size()), false), ZEQ_S_OK);
    const auto counters = velo::testing::GetChannelCounters(HeldChannel(*track));
    // Two refusals came through the session and one through the channel directly.
    EXPECT_EQ(counters.malformed, 3u);
    EXPECT_EQ(counters.delivered, 1u);
    ASSERT_EQ(sink.received.size(), 1u);
    EXPECT_EQ(sink.received[0].record.uMediaType, 1u);
    // An unmapped payload type does not stop delivery; the media arrives with codec 0.
    EXPECT_EQ(sink.received[0].record.uCodecType, 0u) << "payload type 0 was never mapped";
    ASSERT_EQ(HeldChannel(*track)->SetMediaDataRecvSink(nullptr), 0);
}

// Uses the same packet with the hook passing media on, with the hook terminating it, and with the
// hook removed. The hook and sink counts together show which way the packet went.
TEST_F(StandInFixture, RtpDataHookSeesWholePacketsAndMayTerminateThem)
{
    CZeqMediaSession* s = Make(zeq::ZeqSessionType_Audio);
    FakeMediaTrack* track = Bind(s, zeq::ZeqTrackType_Audio, 2, 1);
    velo::IRTPChannel* channel = HeldChannel(*track);
    zeqtest::CollectingSink sink;
    zeqtest::FakeExternalRenderer hook(6);
    ASSERT_EQ(channel->SetMediaDataRecvSink(&sink), 0);
    EXPECT_EQ(channel->InsertRTPDataHook(nullptr, false, false), velo::VELO_ERR_INVALID_ARG);
    // This packet is received three times with the same sequence number. Its repeat after the hook
    // is removed still reaches the sink, so the channel does not filter duplicates here.
    std::vector<uint8_t> good = Packet(0, 1, 2, 3, {1, 2});
    std::vector<uint8_t> bad = good;
    bad[0] = 0x40;
    const auto size = static_cast<uint32_t>(good.size());

    ASSERT_EQ(channel->InsertRTPDataHook(&hook, false, false), 0);
    EXPECT_EQ(s->ReceiveRTPPacket(track, good.data(), size, false), ZEQ_S_OK);
    EXPECT_EQ(s->ReceiveRTPPacket(track, bad.data(), size, false), ZEQ_E_FAIL);
    EXPECT_EQ(hook.rendered, 1) << "only well-formed packets reach the hook";
    EXPECT_EQ(sink.received.size(), 1u) << "without termination the media goes on to the sink";

    // Inserting the hook again replaces the earlier registration rather than adding to it: the
    // next packet raises the hook's count by one, from 1 to 2.
    ASSERT_EQ(channel->InsertRTPDataHook(&hook, true, false), 0);
    EXPECT_EQ(s->ReceiveRTPPacket(track, good.data(), size, false), ZEQ_S_OK);
    EXPECT_EQ(hook.rendered, 2);
    EXPECT_EQ(sink.received.size(), 1u) << "terminated at RTP: the sink never sees it";

    ASSERT_EQ(channel->RemoveRTPDataHook(), 0);
    EXPECT_EQ(s->ReceiveRTPPacket(track, good.data(), size, false), ZEQ_S_OK);
    EXPECT_EQ(hook.rendered, 2);
    EXPECT_EQ(sink.received.size(), 2u);
    ASSERT_EQ(channel->SetMediaDataRecvSink(nullptr), 0);
}

// Puts a packet in the middle of a larger block, so that reception works only if the package's
// offset and length are both respected.
TEST_F(StandInFixture, APackagesUsedRangeIsThePacket)
{
    CZeqMediaSession* s = Make(zeq::ZeqSessionType_Video);
    FakeMediaTrack* track = Bind(s, zeq::ZeqTrackType_Video, 2, 4);
    zeqtest::CollectingSink sink;
    ASSERT_EQ(HeldChannel(*track)->SetMediaDataRecvSink(&sink), 0);
    zeq::IZeqMediaPackageAllocator* allocator = nullptr;
    ASSERT_EQ(ZeqCreateMediaPackageAllocator(0, &allocator), ZEQ_S_OK);
    const std::vector<uint8_t> packet = Packet(97, 7, 9000, 5, {4, 5, 6});
    zeq::IZeqMediaPackage* package = nullptr;
    ASSERT_EQ(allocator->GetPackage(zeq::ZeqMediaFormatVideoEncoded, 0, 64, &package), ZEQ_S_OK);
    uint8_t* block = nullptr;
    ASSERT_EQ(package->GetDataPointer(&block), ZEQ_S_OK);
    // The filler makes a wrong start visible: 0xEE has version bits 3, so parsing from the start
    // of the block would be refused.
    std::memset(block, 0xEE, 64);
    std::memcpy(block + 3, packet.data(), packet.size());
    // The used range is bytes 3 to 17 of the 64: 12 bytes of header and 3 of payload.
    ASSERT_EQ(package->SetDataOffset(3), ZEQ_S_OK);
    ASSERT_EQ(package->SetDataLength(static_cast<uint32_t>(packet.size())), ZEQ_S_OK);
    EXPECT_EQ(s->ReceiveRTPPacket(track, package), ZEQ_S_OK);
    ASSERT_EQ(sink.received.size(), 1u);
    EXPECT_EQ(sink.received[0].payload, (std::vector<uint8_t>{4, 5, 6}));
    EXPECT_EQ(sink.received[0].record.uSequence, 7);
    EXPECT_EQ(sink.received[0].record.uMediaType, 2u);
    // The same package is reused with its length cut to 5, under the 12 bytes of a fixed header,
    // though the full packet still lies in the block.
    ASSERT_EQ(package->SetDataLength(5), ZEQ_S_OK);
    EXPECT_EQ(s->ReceiveRTPPacket(track, package), ZEQ_E_FAIL) << "too short for a header";
    package->Release();
    allocator->Release();
    ASSERT_EQ(HeldChannel(*track)->SetMediaDataRecvSink(nullptr), 0);
}

// The arguments of SendDTMF are the event, its duration in milliseconds and its volume. One call
// yields four packets for the same event.
TEST_F(StandInFixture, TelephoneEventsFollowTheEventPacketRules)
{
    CZeqMediaSession* s = Make(zeq::ZeqSessionType_Audio);
    FakeMediaTrack* track = Bind(s, zeq::ZeqTrackType_Audio, 1, 1);
    zeqtest::CapturingTransport transport;
    ASSERT_EQ(s->SetTransport(&transport), ZEQ_S_OK);
    velo::IRTPChannel* channel = HeldChannel(*track);
    // The volume field has 6 bits, so 63 is its largest value. The argument check comes before the
    // check for a payload type, since none is mapped yet either.
    EXPECT_EQ(channel->SendDTMF(5, 150, 64), velo::VELO_ERR_INVALID_ARG);
    EXPECT_EQ(channel->SendDTMF(5, 150, 10), velo::VELO_ERR_NOT_READY) << "no payload type negotiated";
    EXPECT_TRUE(transport.rtp.empty());
    // The negotiated payload type and clock, not 101 at 8 kHz.
    zeq::ZeqCodecPayloadTypeMap events{velo::kVeloCodecTypeTelephoneEvent, 126, 48000};
    ASSERT_EQ(s->SetOption(zeq::ZeqSessionOption_CodecPayloadTypeMap, &events, sizeof events), ZEQ_S_OK);
    ASSERT_EQ(channel->SendDTMF(5, 150, 10), 0);
    // One packet opens the event with the marker set, and three follow with the end bit set.
    ASSERT_EQ(transport.rtp.size(), 4u);
    velo::RtpPacketView first{};
    ASSERT_EQ(velo::ParseRtpPacket(transport.rtp[0].data(), transport.rtp[0].size(), first), velo::RtpParseError::None);
    for (size_t i = 0; i < 4; ++i) {
        velo::RtpPacketView view{};
        ASSERT_EQ(
            velo::ParseRtpPacket(transport.rtp[i].data(), transport.rtp[i].size(), view), velo::RtpParseError::None);
        ASSERT_EQ(view.uPayloadBytes, 4u);
        const auto* event = reinterpret_cast<const velo::wire::TelephoneEvent*>(view.pPayload);
        EXPECT_EQ(view.uPayloadType, 126);
        EXPECT_EQ(view.bMarker, i == 0);
        EXPECT_EQ(event->Event(), 5);
        EXPECT_EQ(event->Volume(), 10);
        EXPECT_EQ(event->End(), i > 0);
        // 48000 * 150 / 1000 = 7200 ticks. The first packet already carries the full duration.
        EXPECT_EQ(event->Duration(), 7200) << "150 ms at 48 kHz";
        // The timestamp names the start of the event and so stays the same, while the sequence
        // number still goes up with every packet.
        EXPECT_EQ(view.uTimestamp, first.uTimestamp);
        EXPECT_EQ(view.uSequence, static_cast<uint16_t>(first.uSequence + i));
        EXPECT_EQ(view.uSsrc, first.uSsrc);
    }
    // The payload type is still mapped at this point, so the refusal below comes from the missing
    // transport.
    ASSERT_EQ(s->SetTransport(nullptr), ZEQ_S_OK);
    EXPECT_EQ(channel->SendDTMF(5, 150, 10), velo::VELO_ERR_NOT_READY);
}

// Padding probes: with probing on, the media after the switch and after a
// reconnected transport is followed by padding-only packets (RFC 3550
// padding) of its stream, which the receiver counts and does not deliver.
TEST_F(StandInFixture, PaddingProbesFollowTheMediaWhenAsked)
{
    CZeqMediaSession* sender = Make(zeq::ZeqSessionType_Audio);
    CZeqMediaSession* receiver = Make(zeq::ZeqSessionType_Audio);
    FakeMediaTrack* out = Bind(sender, zeq::ZeqTrackType_Audio, 1, 1);
    FakeMediaTrack* in = Bind(receiver, zeq::ZeqTrackType_Audio, 2, 1);
    zeqtest::CapturingTransport transport;
    transport.onRTP = [&](uint8_t* data, uint32_t size) { (void)receiver->ReceiveRTPPacket(in, data, size, false); };
    ASSERT_EQ(sender->SetTransport(&transport), ZEQ_S_OK);
    zeqtest::CollectingSink sink;
    ASSERT_EQ(HeldChannel(*in)->SetMediaDataRecvSink(&sink), 0);
    uint8_t payload[20] = {7};
    // Sends 20 bytes of audio at the given timestamp. A failed ASSERT_EQ in here leaves just the
    // lambda, and the test itself goes on.
    const auto send = [&](uint32_t timestamp) {
        velo::VELOMediaData media{};
        media.uMediaType = 1;
        media.uRTPTimestamp = timestamp;
        media.pPayload = payload;
        media.uPayloadLength = sizeof payload;
        ASSERT_EQ(HeldChannel(*out)->SendMediaData(&media), 0);
    };
    // Counts the packets from the given index on that have the padding bit, 0x20 of the first
    // byte, set.
    const auto padding = [&](size_t from) {
        size_t count = 0;
        for (size_t i = from; i < transport.rtp.size(); ++i)
            count += (transport.rtp[i][0] & 0x20) != 0 ? 1 : 0;
        return count;
    };

    send(160);
    EXPECT_EQ(transport.rtp.size(), 1u) << "no probing asked for";
    uint8_t on = 1;
    ASSERT_EQ(sender->SetOption(zeq::ZeqSessionOption_EnableRtpPaddingToProbe, &on, 1), ZEQ_S_OK);
    send(320);
    // Index 0 is the media sent before probing, index 1 the media at 320, and indexes 2 to 4 are
    // the probes.
    ASSERT_EQ(transport.rtp.size(), 5u) << "the media, then a probe of three";
    velo::RtpPacketView media{};
    ASSERT_EQ(velo::ParseRtpPacket(transport.rtp[1].data(), transport.rtp[1].size(), media), velo::RtpParseError::None);
    for (size_t i = 2; i < 5; ++i) {
        velo::RtpPacketView probe{};
        ASSERT_EQ(
            velo::ParseRtpPacket(transport.rtp[i].data(), transport.rtp[i].size(), probe), velo::RtpParseError::None);
        EXPECT_EQ(probe.uPayloadBytes, 0u) << i;
        // 255 is the most that the one-byte padding count can express, so a probe is 12 + 255 =
        // 267 bytes long.
        EXPECT_EQ(probe.uPaddingBytes, 255) << i;
        EXPECT_EQ(probe.uSsrc, media.uSsrc);
        EXPECT_EQ(probe.uTimestamp, 320u);
        EXPECT_EQ(probe.uPayloadType, media.uPayloadType);
        // Probes take the numbers right after the media: the one at index 2 has the media's number
        // plus 1. The receiver therefore sees no gap.
        EXPECT_EQ(probe.uSequence, static_cast<uint16_t>(media.uSequence + i - 1));
    }
    send(480);
    EXPECT_EQ(transport.rtp.size(), 6u) << "one probe per request";
    uint8_t reconnected = 1;
    ASSERT_EQ(sender->SetOption(zeq::ZeqSessionOption_Transport_Reconnected, &reconnected, 1), ZEQ_S_OK);
    send(640);
    // Six packets were out before this send, so index 6 is the media at 640 and the probes are 7
    // to 9.
    EXPECT_EQ(padding(6), 3u) << "a reconnected transport is probed again";
    // The four are the media at 160, 320, 480 and 640; the six probes of the two rounds are
    // missing from the sink.
    EXPECT_EQ(sink.received.size(), 4u) << "probes carry no media";
    uint8_t off = 0;
    ASSERT_EQ(sender->SetOption(zeq::ZeqSessionOption_EnableRtpPaddingToProbe, &off, 1), ZEQ_S_OK);
    // A reconnect starts a probe only while probing is on, so the next send adds a single packet.
    ASSERT_EQ(sender->SetOption(zeq::ZeqSessionOption_Transport_Reconnected, &reconnected, 1), ZEQ_S_OK);
    const size_t before = transport.rtp.size();
    send(800);
    EXPECT_EQ(transport.rtp.size(), before + 1);
    ASSERT_EQ(sender->SetTransport(nullptr), ZEQ_S_OK);
    ASSERT_EQ(HeldChannel(*in)->SetMediaDataRecvSink(nullptr), 0);
}

// Builds one valid compound of three packets, then damages copies of it. A compound is accepted or
// refused as a whole.
TEST_F(StandInFixture, RTCPCompoundsAreCheckedAndCountedByType)
{
    CZeqMediaSession* s = Make(zeq::ZeqSessionType_Video);
    // SR (28 bytes), RR (8 bytes), SDES with padding on the last packet (12 bytes).
    std::vector<uint8_t> compound(48, 0);
    // Set takes the size in bytes, while the header stores it in 32-bit words minus one: 28 bytes
    // become 6. The packets start at 0, 28 and 36 and end exactly at 48.
    reinterpret_cast<velo::wire::RtcpHeader*>(&compound[0])->Set(0, 200, 28);
    reinterpret_cast<velo::wire::RtcpHeader*>(&compound[28])->Set(0, 201, 8);
    reinterpret_cast<velo::wire::RtcpHeader*>(&compound[36])->Set(1, 202, 12);
    // Padding is allowed on the last packet alone. Its final byte, 4, covers bytes 44 to 47.
    compound[36] |= 0x20;
    compound.back() = 4;
    EXPECT_EQ(s->ReceiveRTCPPacket(compound.data(), static_cast<uint32_t>(compound.size())), ZEQ_S_OK);
    EXPECT_EQ(s->GetRTCPPacketCnt(200, false), 1u);
    EXPECT_EQ(s->GetRTCPPacketCnt(201, false), 1u);
    EXPECT_EQ(s->GetRTCPPacketCnt(202, false), 1u);
    // The flag selects a separate count, which receiving a compound leaves at 0.
    EXPECT_EQ(s->GetRTCPPacketCnt(200, true), 0u);

    struct Case {
        const char* name;
        size_t at;
        uint8_t byte;
    };
    // Each case overwrites one byte of the first header. A length of 9 means (9 + 1) * 4 = 40
    // bytes, which puts the next header inside the SDES packet; 0xA0 sets the padding bit on a
    // packet that is not the last.
    for (const Case& c : {Case{"version 1", 0, 0x40}, Case{"type 72", 1, 72}, Case{"length too long", 3, 9},
                          Case{"padding not last", 0, 0xA0}}) {
        std::vector<uint8_t> bad = compound;
        bad[c.at] = c.byte;
        EXPECT_EQ(s->ReceiveRTCPPacket(bad.data(), static_cast<uint32_t>(bad.size())), ZEQ_E_FAIL) << c.name;
    }
    // 30 bytes hold the whole first packet and 2 bytes of the second. The first is not counted
    // either, as the next check shows.
    EXPECT_EQ(s->ReceiveRTCPPacket(compound.data(), 30), ZEQ_E_FAIL) << "cut inside a packet";
    EXPECT_EQ(s->GetRTCPPacketCnt(200, false), 1u) << "a refused compound counts nothing";

    velo::VELOMediaFlowRtcpEvidence evidence{};
    ASSERT_EQ(s->GetOption(zeq::ZeqSessionOption_MediaFlowRtcpEvidence, &evidence, sizeof(evidence)), ZEQ_S_OK);
    // The accepted compound brought 3 packets. The malformed total of 5 is the four cases plus the
    // cut one.
    EXPECT_EQ(evidence.uRtcpPacketsReceived, 3u);
    EXPECT_EQ(evidence.uRtcpCompoundsReceived, 1u);
    EXPECT_EQ(evidence.uSenderReports, 1u);
    EXPECT_EQ(evidence.uReceiverReports, 1u);
    EXPECT_EQ(evidence.uMalformedCompounds, 5u);
}

// The session turns a packet size into a payload limit by taking off the 12-byte header, and
// passes it on to a track that is already bound.
TEST_F(StandInFixture, ThePacketSizeSetsThePayloadLimitOfSendingTracks)
{
    CZeqMediaSession* s = Make(zeq::ZeqSessionType_Video);
    FakeMediaTrack* track = Bind(s, zeq::ZeqTrackType_Video, 1, 1);
    ASSERT_EQ(track->options.back().value, 1184u) << "the stack's default";
    uint32_t packetSize = 512;
    ASSERT_EQ(s->SetOption(zeq::ZeqSessionOption_MaxPacketSize, &packetSize, 4), ZEQ_S_OK);
    // 512 - 12 = 500. The last option the track received must be the new limit, not the default.
    EXPECT_EQ(track->options.back().value, 500u);
    uint32_t value = 0;
    ASSERT_EQ(s->GetOption(zeq::ZeqSessionOption_MaxPacketSize, &value, 4), ZEQ_S_OK);
    EXPECT_EQ(value, 512u);
    ASSERT_EQ(s->GetOption(zeq::ZeqSessionOption_MaxRTPPayloadSize, &value, 4), ZEQ_S_OK);
    EXPECT_EQ(value, 500u);

    zeqtest::CapturingTransport transport;
    ASSERT_EQ(s->SetTransport(&transport), ZEQ_S_OK);
    // One byte over the limit. The same buffer then serves for the largest accepted payload by
    // lowering the length alone.
    std::vector<uint8_t> payload(501, 1);
    velo::VELOMediaData media{};
    media.pPayload = payload.data();
    media.uPayloadLength = 501;
    EXPECT_EQ(HeldChannel(*track)->SendMediaData(&media), velo::VELO_ERR_TOO_LARGE);
    media.uPayloadLength = 500;
    EXPECT_EQ(HeldChannel(*track)->SendMediaData(&media), 0);
    ASSERT_EQ(transport.rtp.size(), 1u);
    // 500 bytes of payload and the 12-byte header fill the configured packet size exactly.
    EXPECT_EQ(transport.rtp[0].size(), 512u);
    // The size is now valid, so the error returned is the transport's failure handed back to the
    // caller.
    transport.result = ZEQ_E_FAIL;
    EXPECT_EQ(HeldChannel(*track)->SendMediaData(&media), velo::VELO_ERR_FAILED);
}

// A sender's simulcast layers leave one channel as streams of their own:
// each keeps its SSRC and counts its sequence numbers on its own, whatever
// the order the frames come in; a stream index out of range is refused.
TEST_F(StandInFixture, EachVideoStreamHasItsOwnSsrcAndSequence)
{
    CZeqMediaSession* s = Make(zeq::ZeqSessionType_Video);
    FakeMediaTrack* track = Bind(s, zeq::ZeqTrackType_Video, 1, 1);
    zeqtest::CapturingTransport transport;
    ASSERT_EQ(s->SetTransport(&transport), ZEQ_S_OK);
    // Interleaved on purpose: stream 0 is sent at positions 0, 2 and 5, stream 1 at 1 and 4,
    // stream 2 at 3, 6 and 7. A counter shared between streams would show up as gaps.
    const uint8_t order[] = {0, 1, 0, 2, 1, 0, 2, 2};
    for (uint8_t stream : order)
        ASSERT_EQ(zeqtest::SendSmallIdr(*HeldChannel(*track), stream), 0);
    // Each frame must fit in one packet, because the loop below takes packet i to belong to stream
    // order[i].
    ASSERT_EQ(transport.rtp.size(), std::size(order));
    std::map<uint8_t, uint32_t> ssrcOf;
    std::map<uint8_t, std::vector<uint16_t>> sequencesOf;
    for (size_t i = 0; i < transport.rtp.size(); ++i) {
        velo::RtpPacketView view{};
        ASSERT_EQ(
            velo::ParseRtpPacket(transport.rtp[i].data(), transport.rtp[i].size(), view), velo::RtpParseError::None);
        const uint8_t stream = order[i];
        // The first packet of a stream fixes the SSRC that its later packets are compared with.
        if (!ssrcOf.count(stream))
            ssrcOf[stream] = view.uSsrc;
        EXPECT_EQ(view.uSsrc, ssrcOf[stream]) << i;
        sequencesOf[stream].push_back(view.uSequence);
    }
    ASSERT_EQ(ssrcOf.size(), 3u);
    EXPECT_NE(ssrcOf[0], ssrcOf[1]);
    EXPECT_NE(ssrcOf[0], ssrcOf[2]);
    EXPECT_NE(ssrcOf[1], ssrcOf[2]);
    EXPECT_EQ(ssrcOf[0], velo::testing::GetChannelSsrc(HeldChannel(*track))) << "stream 0 is the channel's own";
    for (const auto& [stream, sequences] : sequencesOf)
        for (size_t i = 1; i < sequences.size(); ++i)
            EXPECT_EQ(static_cast<uint16_t>(sequences[i] - sequences[i - 1]), 1) << int{stream} << " " << i;
    EXPECT_EQ(zeqtest::SendSmallIdr(*HeldChannel(*track), velo::kVeloVideoStreams), velo::VELO_ERR_INVALID_ARG);
    // The refused frame put nothing on the wire: the count is still 8.
    EXPECT_EQ(transport.rtp.size(), std::size(order));
}

// Writes options and reads them back, including an option that has not been set and values the
// stack does not accept.
TEST_F(StandInFixture, GettersAnswerWhatWasSet)
{
    CZeqMediaSession* s = Make(zeq::ZeqSessionType_Audio);
    uint32_t value = 0;
    EXPECT_EQ(s->GetOption(zeq::ZeqSessionOption_InitialBandwidth, &value, 4), ZEQ_E_FAIL) << "never set";
    // Without bandwidth estimation or FEC only 0 is taken, and read back.
    ASSERT_EQ(s->SetOption(zeq::ZeqSessionOption_InitialBandwidth, &value, 4), ZEQ_S_OK);
    ASSERT_EQ(s->SetOption(zeq::ZeqSessionOption_DynamicFecLevelScheme, &value, 4), ZEQ_S_OK);
    // No toggle names a feature of the stack: only the empty set is taken.
    velo::VELOFeatureToggles toggles{0x8001};
    ASSERT_EQ(s->SetOption(zeq::ZeqSessionOption_FeatureToggles, &toggles, sizeof(toggles)), ZEQ_E_FAIL);
    toggles.uMask = 0;
    ASSERT_EQ(s->SetOption(zeq::ZeqSessionOption_FeatureToggles, &toggles, sizeof(toggles)), ZEQ_S_OK);
    uint8_t record = 0;
    ASSERT_EQ(s->SetOption(zeq::ZeqSessionOption_RecordLossData, &record, 1), ZEQ_S_OK);

    // The variables are filled with values other than the expected 0 before reading, so a getter
    // that reports success without writing would be noticed.
    value = 7;
    ASSERT_EQ(s->GetOption(zeq::ZeqSessionOption_InitialBandwidth, &value, 4), ZEQ_S_OK);
    EXPECT_EQ(value, 0u);
    value = 7;
    ASSERT_EQ(s->GetOption(zeq::ZeqSessionOption_DynamicFecLevelScheme, &value, 4), ZEQ_S_OK);
    EXPECT_EQ(value, 0u);
    velo::VELOFeatureToggles read{0x77};
    ASSERT_EQ(s->GetOption(zeq::ZeqSessionOption_FeatureToggles, &read, sizeof(read)), ZEQ_S_OK);
    EXPECT_EQ(read.uMask, 0u);
    record = 1;
    ASSERT_EQ(s->GetOption(zeq::ZeqSessionOption_RecordLossData, &record, 1), ZEQ_S_OK);
    EXPECT_EQ(record, 0);

    uint64_t kept = 0;
    uint8_t flag = 1;
    ASSERT_EQ(s->SetOption(zeq::ZeqSessionOption_EnableFIR, &flag, 1), ZEQ_S_OK);
    // Looks the option up by name in the client beneath the session, which shows that the session
    // passed it down.
    EXPECT_TRUE(velo::testing::GetClientSetting(s->GetRTPSessionClient(), "EnableFIR", kept));
    EXPECT_EQ(kept, 1u);
    EXPECT_TRUE(velo::testing::GetClientSetting(s->GetRTPSessionClient(), "Create.sessionType", kept));
    EXPECT_EQ(kept, 1u);
    zeq::ZeqRTPExtension extension{"", 2};
    EXPECT_EQ(s->SetOption(zeq::ZeqSessionOption_RTPExtension, &extension, sizeof(extension)), ZEQ_E_FAIL)
        << "the stack refuses an empty URI";
}

// Packets received on several threads while the sink comes and goes.
class SessionThreads : public StandInFixture {};

// Four threads receive on one channel while this thread swaps the sink and the discard flag. How
// many packets are delivered depends on timing, so the checks use sums that hold for any
// interleaving.
TEST_F(SessionThreads, ReceiveWhileTheSinkAndTheDiscardFlagChange)
{
    CZeqMediaSession* s = Make(zeq::ZeqSessionType_Audio);
    FakeMediaTrack* track = Bind(s, zeq::ZeqTrackType_Audio, 2, 1);
    velo::IRTPChannel* channel = HeldChannel(*track);
    zeqtest::CollectingSink sink;
    constexpr int kThreads = 4;
    constexpr int kPackets = 200;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop changes it; the other locals are
        // captured by reference and outlive the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPackets; ++i) {
                std::vector<uint8_t> packet =
                    Packet(0, static_cast<uint16_t>(i), 160u * i, 1000u + t, {static_cast<uint8_t>(t)});
                // A packet that is dropped for want of a sink, or discarded, still counts as a
                // successful receive.
                if (s->ReceiveRTPPacket(track, packet.data(), static_cast<uint32_t>(packet.size()), false) != 0)
                    ++failures;
            }
        });
    }
    // The different periods, 2 and 3, bring up all four combinations of sink and discard flag
    // within six steps. Delivery is possible only with the sink attached and discarding off.
    for (int i = 0; i < 50; ++i) {
        (void)channel->SetMediaDataRecvSink(i % 2 ? nullptr : &sink);
        (void)s->SetDiscardRacketsAtRTP(i % 3 == 0);
    }
    for (auto& thread : threads)
        thread.join();
    (void)channel->SetMediaDataRecvSink(nullptr);
    EXPECT_EQ(failures.load(), 0);
    const auto counters = velo::testing::GetChannelCounters(channel);
    // 4 threads with 200 packets each give 800, with no increment lost between threads.
    EXPECT_EQ(counters.received, static_cast<uint64_t>(kThreads * kPackets));
    // Whatever the state was at that moment, a packet ends up in exactly one of the two counts.
    EXPECT_EQ(counters.delivered + counters.dropped, counters.received);
    EXPECT_EQ(counters.delivered, sink.received.size());
}

// The receive side reads a payload type's codec and clock without the
// map's lock: while the map of one payload type flips between two codecs,
// every packet carries one codec with its own clock, never a mixture.
TEST_F(SessionThreads, PayloadTypeReadWhileTheMapChanges)
{
    CZeqMediaSession* s = Make(zeq::ZeqSessionType_Audio);
    FakeMediaTrack* track = Bind(s, zeq::ZeqTrackType_Audio, 2, 1);
    zeqtest::CollectingSink sink;
    ASSERT_EQ(HeldChannel(*track)->SetMediaDataRecvSink(&sink), 0);
    zeq::ZeqCodecPayloadTypeMap maps[2] = {{256, 100, 90000}, {257, 100, 48000}};
    // Set before the receiver starts, so no packet can meet an unmapped payload type and arrive
    // with codec 0.
    ASSERT_EQ(s->SetOption(zeq::ZeqSessionOption_CodecPayloadTypeMap, &maps[0], sizeof(maps[0])), ZEQ_S_OK);
    constexpr int kPackets = 2000;
    // Divides evenly by both clocks: 8000 ms at 90 ticks per millisecond and 15000 ms at 48. A
    // codec paired with the other's clock would thus give a clearly wrong time.
    constexpr uint32_t kTimestamp = 720000;
    std::atomic<bool> done{false};
    std::thread receiver([&] {
        for (int i = 0; i < kPackets; ++i) {
            std::vector<uint8_t> packet = Packet(100, static_cast<uint16_t>(i), kTimestamp, 7, {1});
            (void)s->ReceiveRTPPacket(track, packet.data(), static_cast<uint32_t>(packet.size()), false);
        }
        done = true;
    });
    // Starts at 1 because maps[0] is already in place, then keeps flipping until the receiver has
    // gone through its packets.
    for (int i = 1; !done; ++i)
        (void)s->SetOption(zeq::ZeqSessionOption_CodecPayloadTypeMap, &maps[i % 2], sizeof(maps[i % 2]));
    // Joined before the sink is detached; otherwise late packets would be dropped and the count of
    // 2000 below would not hold.
    receiver.join();
    ASSERT_EQ(HeldChannel(*track)->SetMediaDataRecvSink(nullptr), 0);
    ASSERT_EQ(sink.received.size(), static_cast<size_t>(kPackets));
    for (const auto& media : sink.received) {
        // The codec that arrived decides which clock must have been used, as either map may have
        // been in force for a given packet.
        const uint32_t expectedMs = media.record.uCodecType == 256 ? kTimestamp / 90 : kTimestamp / 48;
        ASSERT_TRUE(media.record.uCodecType == 256 || media.record.uCodecType == 257) << media.record.uCodecType;
        ASSERT_EQ(media.record.uTimestampMs, expectedMs) << media.record.uCodecType;
    }
}

} // namespace
