/*
 * Exercises the services a media session offers beside plain media transport: traffic statistics,
 * RTCP feedback, source descriptions, header extensions, simulcast subscriptions and telephone
 * events. Tests make a session, bind tracks where needed, feed it packets or attach a capturing
 * transport, and then check its answers or the bytes that left. Where a call has no visible
 * effect, its recorded setting is read back from the RTP client by name. The closing tests feed
 * cut-off source descriptions to the reader and check that unsupported switches are refused.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "RtpPacketBuilder.h"
#include "StandInSessions.h"
#include "ZeqMediaSession.h"
#include "fakes/FakeMediaTrack.h"
#include "fakes/RtpTestSupport.h"
#include "velo/RtpHeader.h"
#include "velo/RtpPacket.h"
#include "velo/VeloHeaderExtensions.h"
#include "velo/VeloResult.h"
#include "velo/testing.h"
#include "velo/velo.h"

namespace {

using zeq::CZeqMediaSession;
using zeqtest::BuildRtpPacket;
using zeqtest::FakeMediaTrack;
using zeqtest::HeldChannel;

class StandInServices : public zeqtest::StandInFixture {
protected:
    // Hides the base method to make video the default. The call has to be qualified, or it would
    // find this method again and recurse without end.
    CZeqMediaSession* Make(zeq::ZeqSessionType type = zeq::ZeqSessionType_Video) { return StandInFixture::Make(type); }
    FakeMediaTrack* Bind(CZeqMediaSession* s, int role, uint32_t label,
                         zeq::ZeqTrackType type = zeq::ZeqTrackType_Video)
    {
        return StandInFixture::Bind(s, type, role, label);
    }
    // Takes the packet by value, so the session gets a writable buffer that is not the caller's.
    static ZEQRESULT Receive(CZeqMediaSession* s, FakeMediaTrack* track, std::vector<uint8_t> packet)
    {
        return s->ReceiveRTPPacket(track, packet.data(), static_cast<uint32_t>(packet.size()), false);
    }
    // Reads back a value the client recorded under `name`. A name that was never recorded fails
    // the test here, so a check for 0 cannot pass just because the setting is absent.
    static uint64_t Setting(CZeqMediaSession* s, const std::string& name)
    {
        uint64_t value = 0;
        EXPECT_TRUE(velo::testing::GetClientSetting(s->GetRTPSessionClient(), name, value)) << name;
        return value;
    }
};

TEST_F(StandInServices, ReceivedStatisticsFollowTheTraffic)
{
    CZeqMediaSession* s = Make();
    FakeMediaTrack* in = Bind(s, 2, 20);
    zeq::ZeqRTPHeaderExtType vid = zeq::ZeqRTPHeaderExtType_VID;
    ASSERT_EQ(s->TurnOnRTPHeaderExtensions(&vid, 1), ZEQ_S_OK);
    size_t bytes = 0;
    // The arrival of 14 counts 12 and 13 as lost, the late 12 takes one of them back, and the
    // second 14 is a duplicate. Each packet carries its own number as its second CSRC and as the
    // last extension byte, so that the test can tell later whose values were kept.
    for (uint16_t sequence : {10, 11, 14, 12, 14}) {
        auto packet =
            BuildRtpPacket(0xFEED, {0x10, sequence}, {{3, {1, 2, uint8_t(sequence)}}}, {9, 9}, false, sequence);
        bytes += packet.size();
        ASSERT_EQ(Receive(s, in, packet), ZEQ_S_OK) << sequence;
    }

    // Counts are measured; with no report of its own answered the session
    // has no round trip, and the answer says so.
    zeq::_tagSessionStatistics statistics{};
    // ZEQ_S_FALSE is still a success code: the structure is filled in, and just the round trip is
    // lacking.
    ASSERT_EQ(s->GetStatistics(statistics), ZEQ_S_FALSE);
    EXPECT_FLOAT_EQ(statistics.fRecvLossRatio, 1.0f / 5.0f) << "one of the five 10 to 14 span; the copy counts once";
    EXPECT_EQ(statistics.uRecvJitter, 0u);
    // Every arrival counts here, the duplicate included, and the byte total covers whole packets
    // with their headers.
    EXPECT_EQ(statistics.uRecvPackets, 5u);
    EXPECT_EQ(statistics.uRecvBytes, bytes);
    EXPECT_EQ(statistics.uRecvLostPackets, 1u) << "13 went missing; 12 came late";
    EXPECT_EQ(statistics.uRecvOOOPackets, 1u);
    EXPECT_EQ(statistics.uRecvDupPackets, 1u);
    EXPECT_EQ(statistics.uSendPackets, 0u);

    zeq::_LossBurstLen bursts{};
    zeq::_OutOfOrderGapLen gaps{};
    ASSERT_EQ(s->GetLossBurstStatitics(bursts), ZEQ_S_OK);
    ASSERT_EQ(s->GetOOOStatistics(gaps), ZEQ_S_OK);
    // The array is indexed by length. The burst was two packets long when 14 arrived, and the late
    // 12 does not shorten it in this record, though it does lower the lost count.
    EXPECT_EQ(bursts.uCounts[2], 1u) << "one burst of two";
    EXPECT_EQ(gaps.uCounts[2], 1u) << "12 arrived two places late";

    zeq::_tagZeqTrackStatistics streams[4]{};
    // The count goes in as the capacity of the array and comes back as the number of entries
    // filled, so it has to be set again before each call.
    uint32_t count = 4;
    ASSERT_EQ(s->GetTrackNetStatistics(streams, count, zeq::eStreamDirection_Receive, false), ZEQ_S_OK);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(streams[0].uSSRC, 0xFEEDu);
    EXPECT_EQ(streams[0].uTrackLabel, 20u);
    EXPECT_EQ(streams[0].uPackets, 5u);
    EXPECT_EQ(streams[0].uLostPackets, 1u);
    EXPECT_FLOAT_EQ(streams[0].fLossRatio, 1.0f / 5.0f);
    ASSERT_EQ(streams[0].uIdentifierCount, 2) << "the CSIs of the last packet";
    EXPECT_EQ(streams[0].uIdentifiers[1], 14u);
    ASSERT_EQ(streams[0].uByteStringLength, 3u) << "its VIDs";
    EXPECT_EQ(streams[0].aByteString[2], 14);
    EXPECT_EQ(streams[0].end2EndDetail.uNodeNum, 0u);

    count = 4;
    ASSERT_EQ(s->GetTrackNetStatistics(streams, count, zeq::eStreamDirection_Send, false), ZEQ_S_OK);
    EXPECT_EQ(count, 0u) << "nothing sent";
    // With the last argument true, streams without traffic are listed too. The track was bound for
    // receiving, yet it shows up with a send stream.
    count = 4;
    ASSERT_EQ(s->GetTrackNetStatistics(streams, count, zeq::eStreamDirection_Send, true), ZEQ_S_OK);
    EXPECT_EQ(count, 1u) << "every stream when asked for all";
}

// Reordered packets fill the gaps they were counted lost in, and a copy is
// a duplicate wherever it falls, so that a network that reorders and
// duplicates shows only what it lost.
TEST_F(StandInServices, ReorderedAndDuplicatedPacketsAreNotCountedLost)
{
    const struct {
        const char* name;
        std::vector<uint16_t> sequences;
        uint32_t lost;
        uint32_t outOfOrder;
        uint32_t duplicates;
    } cases[] = {
        {"in order", {10, 11, 12, 13}, 0, 0, 0},
        {"two swapped", {10, 12, 11, 13}, 0, 1, 0},
        {"a copy at once", {10, 11, 11, 12}, 0, 0, 1},
        {"a copy after later ones", {10, 12, 13, 12}, 1, 0, 1},
        {"a gap half filled", {10, 13, 11}, 1, 1, 0},
        {"over the wrap", {65534, 65535, 1, 0}, 0, 1, 0},
        {"a copy of a late one", {10, 12, 11, 11}, 0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new session for each case starts the counters at zero.
        CZeqMediaSession* s = Make();
        FakeMediaTrack* in = Bind(s, 2, 20);
        for (uint16_t sequence : c.sequences)
            ASSERT_EQ(Receive(s, in, BuildRtpPacket(0xFEED, {}, {}, {9, 9}, false, sequence)), ZEQ_S_OK) << sequence;
        // The result is dropped on purpose: without a round trip it is not plain ZEQ_S_OK, and
        // this test is about the counts.
        zeq::_tagSessionStatistics statistics{};
        (void)s->GetStatistics(statistics);
        EXPECT_EQ(statistics.uRecvPackets, c.sequences.size());
        EXPECT_EQ(statistics.uRecvLostPackets, c.lost);
        EXPECT_EQ(statistics.uRecvOOOPackets, c.outOfOrder);
        EXPECT_EQ(statistics.uRecvDupPackets, c.duplicates);
    }
}

TEST_F(StandInServices, SentStatisticsCountWhatTheTransportTook)
{
    CZeqMediaSession* s = Make(zeq::ZeqSessionType_Gamestate);
    FakeMediaTrack* out = Bind(s, 1, 10, zeq::ZeqTrackType_Gamestate);
    // This second track never sends. The single entry returned below shows that idle streams are
    // left out.
    Bind(s, 1, 11, zeq::ZeqTrackType_Gamestate);
    zeqtest::CapturingTransport transport;
    ASSERT_EQ(s->SetTransport(&transport), ZEQ_S_OK);
    uint8_t payload[5] = {1, 2, 3, 4, 5};
    for (int i = 0; i < 3; ++i) {
        velo::VELOMediaData media{};
        media.pPayload = payload;
        media.uPayloadLength = sizeof(payload);
        ASSERT_EQ(HeldChannel(*out)->SendMediaData(&media), 0);
    }
    zeq::_tagZeqTrackStatistics streams[2]{};
    uint32_t count = 2;
    ASSERT_EQ(s->GetTrackNetStatistics(streams, count, zeq::eStreamDirection_Send, false), ZEQ_S_OK);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(streams[0].uTrackLabel, 10u);
    EXPECT_EQ(streams[0].uPackets, 3u);
    // The size includes the 12-byte RTP header, so three packets of 12 + 5 bytes make 51.
    EXPECT_EQ(streams[0].uBytes, 3u * (12 + sizeof(payload)));
    velo::wire::RtpHeader header;
    // Copying into a header object avoids reading the byte buffer through a pointer of another
    // type. Ssrc() then gives the value to compare with the reported one.
    std::memcpy(&header, transport.rtp[0].data(), sizeof(header));
    EXPECT_EQ(streams[0].uSSRC, header.Ssrc());

    zeq::_tagSessionStatistics statistics{};
    ASSERT_EQ(s->GetStatistics(statistics), ZEQ_S_FALSE);
    EXPECT_EQ(statistics.uSendPackets, 3u);
    EXPECT_EQ(statistics.uSendBytes, streams[0].uBytes);
}

TEST_F(StandInServices, PictureLossLeavesAsRtcpFeedback)
{
    CZeqMediaSession* s = Make();
    FakeMediaTrack* out = Bind(s, 1, 1);
    // Starts as true so that the check after the failed call proves the flag was written and not
    // just left alone.
    bool sent = true;
    EXPECT_EQ(s->IndicatePictureLoss(1, 0x1234, 0, false, sent), ZEQ_E_FAIL) << "no transport yet";
    EXPECT_FALSE(sent);

    zeqtest::CapturingTransport transport;
    ASSERT_EQ(s->SetTransport(&transport), ZEQ_S_OK);
    ASSERT_EQ(s->IndicatePictureLoss(1, 0x1234, 0, false, sent), ZEQ_S_OK);
    EXPECT_TRUE(sent);
    // The fourth argument picks the message: false sent a picture loss indication above, true
    // sends a full intra request. The second request is there to compare their numbers.
    ASSERT_EQ(s->IndicatePictureLoss(1, 0x1234, 0, true, sent), ZEQ_S_OK);
    ASSERT_EQ(s->IndicatePictureLoss(1, 0x1234, 0, true, sent), ZEQ_S_OK);
    ASSERT_EQ(transport.rtcp.size(), 3u);
    EXPECT_TRUE(transport.rtp.empty());

    // No media was sent, so the stream has to be asked for with the last argument true. It
    // supplies the SSRC the feedback should carry as its sender.
    zeq::_tagZeqTrackStatistics stream{};
    uint32_t count = 1;
    ASSERT_EQ(s->GetTrackNetStatistics(&stream, count, zeq::eStreamDirection_Send, true), ZEQ_S_OK);
    const std::vector<uint8_t>& pli = transport.rtcp[0];
    ASSERT_EQ(pli.size(), 12u);
    EXPECT_EQ(pli[0], 0x81) << "version 2, format 1";
    EXPECT_EQ(pli[1], 206);
    // RTCP gives its length in 32-bit words less one: 12 bytes are three words, hence 2.
    EXPECT_EQ(velo::wire::Load16(&pli[2]), 2);
    EXPECT_EQ(velo::wire::Load32(&pli[4]), stream.uSSRC) << "sent for the session's first channel";
    EXPECT_EQ(velo::wire::Load32(&pli[8]), 0x1234u);
    const std::vector<uint8_t>& fir = transport.rtcp[1];
    ASSERT_EQ(fir.size(), 20u);
    EXPECT_EQ(fir[0], 0x84) << "format 4";
    // A full intra request leaves the media SSRC in the common part at zero and names its target
    // in the entry that follows, at byte 12.
    EXPECT_EQ(velo::wire::Load32(&fir[8]), 0u);
    EXPECT_EQ(velo::wire::Load32(&fir[12]), 0x1234u);
    // Byte 16 is the request's command number. The cast keeps the difference in eight bits, so a
    // step from 255 to 0 still counts as 1.
    EXPECT_EQ(static_cast<uint8_t>(transport.rtcp[2][16] - fir[16]), 1) << "each request its own number";
    // Both kinds of feedback share packet type 206, so the one indication and the two requests add
    // up to three.
    EXPECT_EQ(s->GetRTCPPacketCnt(206, true), 3u);
    (void)out;
}

TEST_F(StandInServices, RemoteNamesComeFromSourceDescriptions)
{
    CZeqMediaSession* s = Make(zeq::ZeqSessionType_Audio);
    // A receiver report of no blocks, then a description of two sources:
    // 0x55 with its CNAME and 0x66 with a NAME item only.
    std::vector<uint8_t> rtcp(8, 0);
    reinterpret_cast<velo::wire::RtcpHeader*>(rtcp.data())->Set(0, 201, 8);
    const std::string cname = "alice@example";
    // Leaves room for the header, which is written after the chunks because it needs the final
    // size.
    std::vector<uint8_t> sdes(4);
    auto chunk = [&](uint32_t ssrc, uint8_t item, const std::string& text) {
        const size_t start = sdes.size();
        sdes.resize(start + 4);
        velo::wire::Store32(&sdes[start], ssrc);
        sdes.push_back(item);
        sdes.push_back(static_cast<uint8_t>(text.size()));
        sdes.insert(sdes.end(), text.begin(), text.end());
        // A chunk ends with at least one null octet and is then filled up to a multiple of four.
        // Here the first chunk ends its text at byte 23 and gets one null, the second ends at 33
        // and gets three. Text that ended on a boundary would get four, which a plain while loop
        // would leave out.
        do
            sdes.push_back(0);
        while (sdes.size() % 4 != 0);
    };
    chunk(0x55, 1, cname);
    chunk(0x66, 2, "Bob");
    reinterpret_cast<velo::wire::RtcpHeader*>(sdes.data())->Set(2, 202, sdes.size());
    rtcp.insert(rtcp.end(), sdes.begin(), sdes.end());
    ASSERT_EQ(s->ReceiveRTCPPacket(rtcp.data(), static_cast<uint32_t>(rtcp.size())), ZEQ_S_OK);

    zeq::_CNameBlock name{};
    ASSERT_EQ(s->QueryRemoteCName(0x55, name), ZEQ_S_OK);
    EXPECT_STREQ(name.szCName, cname.c_str());
    // This source sent a NAME and no CNAME, so there is nothing to return for it, although its
    // chunk was read without error.
    EXPECT_EQ(s->QueryRemoteCName(0x66, name), velo::VELO_ERR_NOT_READY);
    EXPECT_STREQ(name.szCName, cname.c_str()) << "untouched on failure";

    zeq::_CNameBlock local{};
    EXPECT_EQ(s->GetLocalCName(local), velo::VELO_ERR_NOT_READY);
    EXPECT_EQ(s->SetLocalCName(""), ZEQ_S_OK) << "the stack's refusal is not reported";
    // Shows that the empty name was not stored, even though the call before reported success.
    EXPECT_EQ(s->GetLocalCName(local), velo::VELO_ERR_NOT_READY);
    ASSERT_EQ(s->SetLocalCName("me@here"), ZEQ_S_OK);
    ASSERT_EQ(s->GetLocalCName(local), ZEQ_S_OK);
    EXPECT_STREQ(local.szCName, "me@here");
}

// The enumeration takes a bare function pointer with no context argument, so the callback has to
// collect into a global. It is cleared before each enumeration, or the counts would add up.
std::vector<std::string> g_uris;
int Collect(const char* uri)
{
    g_uris.push_back(uri);
    return 0;
}
// Does nothing: the registration test needs a valid address to pass, and no packet is sent that
// would use it.
int Build(const char*, void*, uint8_t*, uint32_t&) { return 0; }

TEST_F(StandInServices, HeaderExtensionsByKindAndById)
{
    CZeqMediaSession* audio = Make(zeq::ZeqSessionType_Audio);
    CZeqMediaSession* video = Make(zeq::ZeqSessionType_Video);
    g_uris.clear();
    ASSERT_EQ(audio->EnumBuiltinRTPHeaderExtensions(&Collect), ZEQ_S_OK);
    EXPECT_EQ(g_uris.size(), 5u);
    g_uris.clear();
    ASSERT_EQ(video->EnumBuiltinRTPHeaderExtensions(&Collect), ZEQ_S_OK);
    EXPECT_EQ(g_uris.size(), 4u) << "the audio level belongs to audio sessions";
    EXPECT_EQ(video->EnumBuiltinRTPHeaderExtensions(nullptr), ZEQ_E_FAIL);

    zeq::ZeqRTPHeaderExtType level = zeq::ZeqRTPHeaderExtType_AudioLevel;
    EXPECT_EQ(video->TurnOnRTPHeaderExtensions(&level, 1), ZEQ_E_FAIL);
    uint8_t id = 0;
    const char* levelUri = velo::kBuiltinExtensionUris[velo::RTPHeaderExtType_AudioLevel];
    EXPECT_EQ(audio->QueryRTPExtensionID(levelUri, zeq::eStreamDirection_Send, id), ZEQ_E_FAIL) << "not on yet";
    ASSERT_EQ(audio->TurnOnRTPHeaderExtensions(&level, 1), ZEQ_S_OK);
    ASSERT_EQ(audio->QueryRTPExtensionID(levelUri, zeq::eStreamDirection_Send, id), ZEQ_S_OK);
    EXPECT_EQ(id, 1);

    // Here the caller picks the ID, and the session keeps 12 as given. The query asks for the
    // receive direction, where the one above asked for send.
    zeq::ZeqRTPExtension own{"urn:example:own", 12};
    ASSERT_EQ(audio->SetOption(zeq::ZeqSessionOption_RTPExtension, &own, sizeof(own)), ZEQ_S_OK);
    ASSERT_EQ(audio->QueryRTPExtensionID("urn:example:own", zeq::eStreamDirection_Receive, id), ZEQ_S_OK);
    EXPECT_EQ(id, 12);
    EXPECT_EQ(audio->RegisterRTPExtensionProcessFunc("urn:example:own", &Build, nullptr), ZEQ_S_OK);
    // A null function is refused even for a URI that is known and already registered.
    EXPECT_EQ(audio->RegisterRTPExtensionProcessFunc("urn:example:own", nullptr, nullptr), ZEQ_E_FAIL);
    EXPECT_EQ(Setting(audio, "RegisterRTPExtensionProcessFunc"), 1u);
    // The transport-wide sequence element is not written: only off is taken.
    EXPECT_EQ(audio->EnableTWCCSeqExtToggle(true), ZEQ_E_FAIL);
    ASSERT_EQ(audio->EnableTWCCSeqExtToggle(false), ZEQ_S_OK);
    EXPECT_EQ(Setting(audio, "EnableTWCCSeqExtToggle"), 0u);
}

TEST_F(StandInServices, SimulcastSubscriptionsAreKeptWithinTheChannelLimit)
{
    CZeqMediaSession* s = Make();
    // The session implements the requester interface itself, so this is a plain conversion and
    // there is no second object to release.
    zeq::IZeqSimulcastRequester* requester = s;
    ASSERT_EQ(
        requester->RegisterPolicyId(4, static_cast<zeq::ZeqSCRRequestPolicyType>(10), 1, zeq::eStreamDirection_Receive),
        ZEQ_S_OK);
    EXPECT_EQ(Setting(s, "RegisterPolicyId.4"), 0u);
    EXPECT_EQ(requester->SendRequest(), ZEQ_E_FAIL) << "nothing to request yet";
    ASSERT_EQ(requester->SetMaxSubsessionChannels(2, zeq::eStreamDirection_Receive), ZEQ_S_OK);
    // The limit of two lets IDs 1 and 2 in and turns 3 away, without disturbing the two already
    // kept.
    for (uint8_t id = 1; id <= 3; ++id) {
        zeq::ZeqSimulcastRequest r{};
        r.ePolicyType = zeq::ZeqSCRRequestPolicyType_2;
        r.policy.info2.uP0 = id;
        EXPECT_EQ(requester->Subscribe(r), id <= 2 ? ZEQ_S_OK : ZEQ_E_FAIL) << int(id);
    }
    EXPECT_EQ(Setting(s, "Subscriptions"), 2u);
    EXPECT_EQ(requester->SendRequest(), ZEQ_S_OK);
    // An ID that was never subscribed is an error and changes nothing, so removing 1 afterwards
    // leaves exactly one.
    EXPECT_EQ(requester->Unsubscribe(9), ZEQ_E_FAIL);
    EXPECT_EQ(requester->Unsubscribe(1), ZEQ_S_OK);
    EXPECT_EQ(Setting(s, "Subscriptions"), 1u);

    std::vector<zeq::ZeqSimulcastRequest> three(3, zeq::ZeqSimulcastRequest{});
    // A batch above the limit is refused as a whole. The batch of two is then taken although one
    // earlier subscription is still kept, so the limit of two is not applied to old and new added
    // together.
    EXPECT_EQ(requester->Subscribe(three.data(), 3), ZEQ_E_FAIL) << "above the limit";
    EXPECT_EQ(requester->Subscribe(three.data(), 2), ZEQ_S_OK);
    EXPECT_EQ(requester->UnsubscribeAll(), ZEQ_S_OK);
    EXPECT_EQ(Setting(s, "Subscriptions"), 0u);

    // The announcement carries a pointer to these entries and a separate count, so the array has
    // to outlive the call and the two must agree.
    const zeq::ZeqSimulcastAnnounceEntry entries[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    zeq::ZeqSimulcastAnnounce a{};
    a.uEntryCount = 2;
    a.pEntries = entries;
    ASSERT_EQ(requester->Announce(a, true), ZEQ_S_OK);
    EXPECT_EQ(Setting(s, "Announce"), 2u);
}

TEST_F(StandInServices, TelephoneEventsAndPassThroughs)
{
    CZeqMediaSession* s = Make(zeq::ZeqSessionType_Audio);
    // The session has no track yet, so there is no channel to send on. The same call succeeds once
    // a track, a transport and a payload type for events are in place.
    EXPECT_EQ(s->SendTelephoneEvent(5, 100, 10), velo::VELO_ERR_NOT_READY) << "no channel";
    Bind(s, 1, 1, zeq::ZeqTrackType_Audio);
    zeqtest::CapturingTransport transport;
    ASSERT_EQ(s->SetTransport(&transport), ZEQ_S_OK);
    zeq::ZeqCodecPayloadTypeMap events{velo::kVeloCodecTypeTelephoneEvent, 101, 8000};
    ASSERT_EQ(s->SetOption(zeq::ZeqSessionOption_CodecPayloadTypeMap, &events, sizeof events), ZEQ_S_OK);
    ASSERT_EQ(s->SendTelephoneEvent(5, 100, 10), ZEQ_S_OK);
    ASSERT_EQ(transport.rtp.size(), 4u);
    // The event goes out under the payload type mapped just above, and its code is the first
    // payload byte, right after the 12-byte header.
    EXPECT_EQ(transport.rtp[0][1] & 0x7F, 101);
    EXPECT_EQ(transport.rtp[0][12], 5);
    // The volume field of a telephone event has six bits, so 63 is the largest value and 64 does
    // not fit.
    EXPECT_EQ(s->SendTelephoneEvent(5, 100, 64), velo::VELO_ERR_INVALID_ARG) << "the stack's own result";

    uint32_t csi = 0;
    // No value has been stored under 7 yet. After the update the same query returns what was put
    // in.
    EXPECT_EQ(s->GetCSI(7, csi), ZEQ_E_POINTER);
    ASSERT_EQ(s->UpdateCSI(7, 0xC51), ZEQ_S_OK);
    ASSERT_EQ(s->GetCSI(7, csi), ZEQ_S_OK);
    EXPECT_EQ(csi, 0xC51u);

    EXPECT_EQ(s->Failover(), ZEQ_S_OK);
    EXPECT_EQ(s->OnSend(), ZEQ_S_OK);
    // Calls like this one leave nothing on the wire to look at, so the test checks that they
    // reached the client under their own name.
    EXPECT_EQ(Setting(s, "Failover"), 1u);
    EXPECT_EQ(s->ResetCodecInfo(), ZEQ_S_OK);
    EXPECT_EQ(s->GetLossRawDataRecordedBytes(), 0u);
    EXPECT_EQ(s->SendPexorinEyePosition(9, zeq::TagPexorinEyePosition{}), ZEQ_S_OK);
    EXPECT_EQ(Setting(s, "SendPexorinEyePosition"), 9u);
}

} // namespace

namespace {

TEST(SdesReader, ChunksThatEndPastThePacketStopTheReading)
{
    // One description packet with padding: two chunks announced, the first
    // ends with its null octet on the packet's last byte before the padding,
    // so the next chunk would start past the packet.
    std::vector<uint8_t> rtcp(12, 0);
    reinterpret_cast<velo::wire::RtcpHeader*>(rtcp.data())->Set(2, 202, rtcp.size());
    rtcp[0] |= 0x20;
    velo::wire::Store32(&rtcp[4], 0x55);
    rtcp[8] = 0;  // end of the first chunk's items
    rtcp[11] = 3; // three bytes of padding
    EXPECT_TRUE(velo::ReadSdesCNames(rtcp.data(), rtcp.size()).empty());

    // A CNAME whose length runs past the packet is not read either.
    std::vector<uint8_t> cut(12, 0);
    reinterpret_cast<velo::wire::RtcpHeader*>(cut.data())->Set(1, 202, cut.size());
    velo::wire::Store32(&cut[4], 0x66);
    // Item type 1 is a CNAME. It claims 40 bytes of text, but after the type and length just two
    // bytes of the packet are left.
    cut[8] = 1;
    cut[9] = 40;
    EXPECT_TRUE(velo::ReadSdesCNames(cut.data(), cut.size()).empty());
}

// Switches of what the stack does not do (FEC, RTX, RTCP XR, TMMBR) answer
// a failure when turned on, through the session to the application, and
// are taken when turned off.
TEST_F(StandInServices, SwitchesOfMissingFeaturesAreRefusedOnAndTakenOff)
{
    // An audio session matters for the retransmission switch, which video sessions accept.
    CZeqMediaSession* s = Make(zeq::ZeqSessionType_Audio);
    const zeq::ZeqSessionOption flags[] = {
        zeq::ZeqSessionOption_Enable_FEC,
        zeq::ZeqSessionOption_FecProbing,
        zeq::ZeqSessionOption_Enable_FECForRTX,
        zeq::ZeqSessionOption_Enable_RTXForFEC,
        zeq::ZeqSessionOption_Enable_HybridResilience,
        zeq::ZeqSessionOption_EnableAudioDynamicFec,
        zeq::ZeqSessionOption_Enable_RTX,
        zeq::ZeqSessionOption_Enable_TMMBR,
    };
    // Each switch is tried on first and off second, so the off call also shows that a refusal does
    // not block later changes.
    for (zeq::ZeqSessionOption option : flags) {
        uint8_t on = 1;
        uint8_t off = 0;
        EXPECT_EQ(s->SetOption(option, &on, 1), ZEQ_E_FAIL) << option;
        EXPECT_EQ(s->SetOption(option, &off, 1), ZEQ_S_OK) << option;
    }
    // Both fields zero means that no report is wanted, which counts as off. Setting either one is
    // a request for the feature.
    zeq::ZeqRTCPXRConfig none{0, 0};
    zeq::ZeqRTCPXRConfig rtt{1, 0};
    EXPECT_EQ(s->SetOption(zeq::ZeqSessionOption_EnableRTCPXR, &rtt, sizeof rtt), ZEQ_E_FAIL);
    EXPECT_EQ(s->SetOption(zeq::ZeqSessionOption_EnableRTCPXR, &none, sizeof none), ZEQ_S_OK);
    zeq::ZeqPeloRtxInfo rtx{};
    EXPECT_EQ(s->SetOption(zeq::ZeqSessionOption_PeloRtxInfo, &rtx, sizeof rtx), ZEQ_E_FAIL);
    zeq::ZeqRTPFecInfo fec{};
    EXPECT_EQ(s->SetOption(zeq::ZeqSessionOption_RTPFecInfo, &fec, sizeof fec), ZEQ_E_FAIL);

    // The session turns the refusals above into one general failure. Asking the client directly
    // shows the specific result behind it.
    velo::IRTPSessionClient* client = s->GetRTPSessionClient();
    EXPECT_EQ(client->EnableFEC(true), velo::VELO_ERR_UNSUPPORTED);
    EXPECT_EQ(client->EnableRTX(true), velo::VELO_ERR_UNSUPPORTED);
    EXPECT_EQ(client->EnableTMMBR(true), velo::VELO_ERR_UNSUPPORTED);
    const velo::VELORTCPXRConfig voip{0, 1};
    EXPECT_EQ(client->EnableRTCPXR(&voip), velo::VELO_ERR_UNSUPPORTED);
    // A missing configuration is reported as a bad argument, apart from the answer for a valid one
    // that asks for too much.
    EXPECT_EQ(client->EnableRTCPXR(nullptr), velo::VELO_ERR_INVALID_ARG);
}

} // namespace
