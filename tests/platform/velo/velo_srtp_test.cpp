/*
 * Checks SRTP and SRTCP from the session's security option down to the bytes on the wire. Media
 * pushed into the sending session's channel is captured by a transport, and the tests hand those
 * bytes, whole, changed or repeated, to a receiving session, then compare its results, its sink
 * and its counters. Both sessions need the same suite and key, set one direction at a time, before
 * a protected packet can pass. Further tests cover the payload limit, options that answer a
 * failure, and two threads sending while a third reads statistics.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <srtp2/srtp.h>

#include "StandInSessions.h"
#include "ZeqMediaSession.h"
#include "corekit/testing.h"
#include "fakes/FakeMediaTrack.h"
#include "fakes/RtpTestSupport.h"
#include "velo/VELOMediaData.h"
#include "velo/VeloRecords.h"
#include "velo/VeloResult.h"
#include "velo/rtcp_testing.h"
#include "velo/testing.h"
#include "zeq/ZeqSessionOption.h"
#include "zeq/ZeqSessionStatistics.h"

namespace {

using zeq::CZeqMediaSession;
using zeqtest::FakeMediaTrack;
using zeqtest::HeldChannel;

// The payload type map and the media records must both name this codec number; the map ties it to
// payload type 100.
constexpr uint32_t kGamestateCodec = 256;
constexpr uint8_t kPayloadType = 100;
constexpr uint32_t kSending = 0;
constexpr uint32_t kReceiving = 1;
// Service values are bits: 1 is confidentiality and 2 is authentication, so 3 asks for both and 0
// for neither.
constexpr uint32_t kBoth = 3;

// Key and salt of 44 bytes, enough for every suite; bytes no trace line
// would hold by chance.
std::vector<uint8_t> Key()
{
    // The cast keeps the low eight bits, so the key starts 0xC3, 0xE6 (0xC3 ^ 37), 0x89 (0xC3 ^
    // 74). Tests for shorter suites pass a length of 28 or 30 and so use a prefix of the same
    // bytes.
    std::vector<uint8_t> key(44);
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<uint8_t>(0xC3 ^ (i * 37));
    return key;
}

// The record only points into `key`, so the vector must outlive each use of the record.
// `keyLength` is passed apart from the vector's size so that a test can claim a right or a wrong
// length; it must not exceed the 44 bytes there are.
zeq::ZeqSecurityConfiguration Security(uint32_t direction, uint32_t suite, const std::vector<uint8_t>& key,
                                       uint32_t keyLength, uint32_t rtp = kBoth, uint32_t rtcp = kBoth)
{
    zeq::ZeqSecurityConfiguration config{};
    config.eSecurityDirection = direction;
    config.eCryptoSuiteType = suite;
    config.pPrimaryKeySalt = key.data();
    config.uPrimaryKeySaltLength = keyLength;
    config.eRTPSecurityService = rtp;
    config.eRTCPSecurityService = rtcp;
    return config;
}

// The record comes by value, so a caller can change one field and pass its own copy again, as the
// RTCP test does to go from the sending side to the receiving one.
ZEQRESULT SetSecurity(CZeqMediaSession& session, zeq::ZeqSecurityConfiguration config)
{
    return session.SetOption(zeq::ZeqSessionOption_SecurityConfiguration, &config, sizeof config);
}

// Formats one byte at a time and joins the pieces: "%02x" over the first three bytes of Key()
// gives "c3e689". `count` must not pass the size of `bytes`.
std::string Hex(const std::vector<uint8_t>& bytes, size_t count, const char* format)
{
    std::string text;
    char digits[4];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(digits, sizeof digits, format, bytes[i]);
        text += digits;
    }
    return text;
}

// Holds one call in one direction. The tests that never run MakeCall leave the four pointers null
// and work on a session of their own.
class SrtpTest : public zeqtest::StandInFixture {
protected:
    // A sending and a receiving gamestate session whose tracks carry
    // payload type 100; the sender's RTP goes to `transport`.
    void MakeCall()
    {
        sender = Make(zeq::ZeqSessionType_Gamestate);
        receiver = Make(zeq::ZeqSessionType_Gamestate);
        out = Bind(sender, zeq::ZeqTrackType_Gamestate, 1, 10);
        in = Bind(receiver, zeq::ZeqTrackType_Gamestate, 2, 20);
        zeq::ZeqCodecPayloadTypeMap map{kGamestateCodec, kPayloadType, 90000};
        // ASSERT_* can only be used in a function that returns void, which is why the helpers that
        // check with it return nothing, while Receive and ReceiveRtcp hand their result to the
        // test.
        ASSERT_EQ(sender->SetOption(zeq::ZeqSessionOption_CodecPayloadTypeMap, &map, sizeof(map)), ZEQ_S_OK);
        ASSERT_EQ(receiver->SetOption(zeq::ZeqSessionOption_CodecPayloadTypeMap, &map, sizeof(map)), ZEQ_S_OK);
        ASSERT_EQ(sender->SetTransport(&transport), ZEQ_S_OK);
        // The sink is set on the channel by address, and received media is read from it as soon as
        // Receive returns.
        ASSERT_EQ(HeldChannel(*in)->SetMediaDataRecvSink(&sink), 0);
    }
    void TearDown() override
    {
        // `in` is null when the test made no call. Otherwise the sink is detached first, while the
        // track and its channel are still there, and only then does the base fixture take its part
        // down.
        if (in) {
            EXPECT_EQ(HeldChannel(*in)->SetMediaDataRecvSink(nullptr), 0);
        }
        zeqtest::StandInFixture::TearDown();
    }
    // Goes straight to the channel the track holds. The tests read the captured packet as soon as
    // this returns, so the whole way from channel to transport has to run within the call. The
    // payload may be a temporary, as in Send({1, 2, 3}, 3000), which lives just until the call
    // ends.
    void Send(const std::vector<uint8_t>& payload, uint32_t timestamp)
    {
        velo::VELOMediaData media{};
        media.uMediaType = 4;
        media.uCodecType = kGamestateCodec;
        media.uRTPTimestamp = timestamp;
        media.pPayload = const_cast<uint8_t*>(payload.data());
        media.uPayloadLength = static_cast<uint32_t>(payload.size());
        ASSERT_EQ(HeldChannel(*out)->SendMediaData(&media), 0);
    }
    // The packet is a copy, so whatever is done to the buffer while it is unprotected leaves the
    // caller's bytes as they were captured. The replay check relies on that when it passes the
    // same `wire` twice.
    ZEQRESULT Receive(std::vector<uint8_t> packet)
    {
        return receiver->ReceiveRTPPacket(in, packet.data(), static_cast<uint32_t>(packet.size()), false);
    }
    velo::testing::ChannelCounters Received() const { return velo::testing::GetChannelCounters(HeldChannel(*in)); }
    // RTCP is given to the session, not to a track. The copy serves the same end as in Receive:
    // one captured compound is delivered twice.
    ZEQRESULT ReceiveRtcp(std::vector<uint8_t> packet)
    {
        return receiver->ReceiveRTCPPacket(packet.data(), static_cast<uint32_t>(packet.size()));
    }
    // What the receiver did with RTCP: {compounds, malformed, refused by
    // SRTCP}, and the malformed count the application reads.
    void ExpectRtcpCounts(uint32_t compounds, uint32_t malformed, uint32_t refused)
    {
        // These are running totals of the receiver, not changes since the last check, so the
        // expected numbers of a later call include those of the earlier ones.
        const velo::testing::RtcpCounters c = velo::testing::GetRtcpCounters(receiver->GetRTPSessionClient());
        EXPECT_EQ(c.compounds, compounds);
        EXPECT_EQ(c.malformed, malformed);
        EXPECT_EQ(c.unprotectFailed, refused);
        velo::VELOMediaFlowRtcpEvidence evidence{};
        ASSERT_EQ(
            receiver->GetOption(zeq::ZeqSessionOption_MediaFlowRtcpEvidence, &evidence, sizeof(evidence)), ZEQ_S_OK);
        EXPECT_EQ(evidence.uMalformedCompounds, malformed) << "refused compounds are not malformed ones";
    }

    CZeqMediaSession* sender = nullptr;
    CZeqMediaSession* receiver = nullptr;
    FakeMediaTrack* out = nullptr;
    FakeMediaTrack* in = nullptr;
    zeqtest::CapturingTransport transport;
    zeqtest::CollectingSink sink;
};

// Every suite number and key length, on both sides: what the stand-in can
// do is taken, anything else is refused; no trace line shows a key byte.
TEST_F(SrtpTest, EverySuiteAndKeyLengthAnswersAsDocumented)
{
    // One session takes all the cases in turn, so each configuration is set over whatever the
    // earlier ones left, and a refused case may follow a taken one.
    CZeqMediaSession* session = Make(zeq::ZeqSessionType_Audio);
    const std::vector<uint8_t> key = Key();
    const zeq::ZeqEKTConfiguration ekt{1, 2, 3, 4};
    struct Case {
        const char* name;
        uint32_t suite;
        uint32_t keyLength;
        uint32_t rtp;
        uint32_t rtcp;
        uint8_t onlyRtp;
        bool withEkt;
        ZEQRESULT result;
    };
    // The accepted lengths are key plus salt: 16 + 14 = 30 for the AES-CM and NULL suites, 16 + 12
    // = 28 and 32 + 12 = 44 for GCM. RTCP service 1 appears twice: it is refused by itself, but
    // taken with bOnlyCryptRTP set, since RTCP then stays in the clear.
    const Case cases[] = {
        {"AES128_CM_HMAC_SHA1_80", 1, 30, kBoth, kBoth, 0, false, ZEQ_S_OK},
        {"AES128_CM_HMAC_SHA1_32", 2, 30, kBoth, kBoth, 0, false, ZEQ_S_OK},
        {"AES-CM, confidentiality only", 1, 30, 1, 2, 0, false, ZEQ_S_OK},
        {"AES-CM, authentication only", 1, 30, 2, 2, 0, false, ZEQ_S_OK},
        {"AES-CM, nothing", 1, 30, 0, 0, 0, false, ZEQ_S_OK},
        {"NULL_HMAC_SHA1_80", 5, 30, 2, 2, 0, false, ZEQ_S_OK},
        {"NULL_HMAC_SHA1_32", 6, 30, 2, 2, 0, false, ZEQ_S_OK},
        {"AEAD_AES_128_GCM", 7, 28, kBoth, kBoth, 0, false, ZEQ_S_OK},
        {"AEAD_AES_256_GCM", 8, 44, kBoth, kBoth, 0, false, ZEQ_S_OK},
        {"RTCP in the clear by bOnlyCryptRTP", 1, 30, kBoth, 1, 1, false, ZEQ_S_OK},
        {"suite 0xDEAD, 3-byte key", 0xDEAD, 3, kBoth, kBoth, 0, false, ZEQ_E_FAIL},
        {"suite 0", 0, 30, kBoth, kBoth, 0, false, ZEQ_E_FAIL},
        {"suite 3", 3, 30, kBoth, kBoth, 0, false, ZEQ_E_FAIL},
        {"suite 4", 4, 30, kBoth, kBoth, 0, false, ZEQ_E_FAIL},
        {"suite 9", 9, 30, kBoth, kBoth, 0, false, ZEQ_E_FAIL},
        {"AES-CM, 29 bytes", 1, 29, kBoth, kBoth, 0, false, ZEQ_E_FAIL},
        {"AES-CM, 31 bytes", 2, 31, kBoth, kBoth, 0, false, ZEQ_E_FAIL},
        {"AES-CM, no key", 1, 0, kBoth, kBoth, 0, false, ZEQ_E_FAIL},
        {"NULL, 28 bytes", 5, 28, 2, 2, 0, false, ZEQ_E_FAIL},
        {"NULL with confidentiality", 6, 30, kBoth, 2, 0, false, ZEQ_E_FAIL},
        {"GCM-128, 30 bytes", 7, 30, kBoth, kBoth, 0, false, ZEQ_E_FAIL},
        {"GCM-256, 28 bytes", 8, 28, kBoth, kBoth, 0, false, ZEQ_E_FAIL},
        {"GCM, authentication only", 7, 28, 2, kBoth, 0, false, ZEQ_E_FAIL},
        {"RTP service 4", 1, 30, 4, kBoth, 0, false, ZEQ_E_FAIL},
        {"RTCP encrypted, not authenticated", 1, 30, kBoth, 1, 0, false, ZEQ_E_FAIL},
        {"an EKT record", 1, 30, kBoth, kBoth, 0, true, ZEQ_E_FAIL},
    };
    // Created before the loop so that it covers the lines of every attempt, taken or refused; the
    // checks for key bytes come after the last one.
    corekit::testing::TraceCapture capture;
    for (const Case& c : cases) {
        for (const uint32_t direction : {kSending, kReceiving}) {
            zeq::ZeqSecurityConfiguration config = Security(direction, c.suite, key, c.keyLength, c.rtp, c.rtcp);
            config.bOnlyCryptRTP = c.onlyRtp;
            config.pEKTConfiguration = c.withEkt ? &ekt : nullptr;
            EXPECT_EQ(SetSecurity(*session, config), c.result) << c.name << ", direction " << direction;
        }
    }
    // The length stays at a valid 30, so the null pointer alone can be the reason for the refusal.
    zeq::ZeqSecurityConfiguration noKey = Security(kSending, 1, key, 30);
    noKey.pPrimaryKeySalt = nullptr;
    EXPECT_EQ(SetSecurity(*session, noKey), ZEQ_E_FAIL) << "a null key pointer";

    // Shows that the option was traced at all; without this, an empty capture would pass the
    // checks below that no key byte appears.
    EXPECT_TRUE(capture.Contains("CZeqMediaSession::SetOption, ZeqSessionOption_SecurityConfiguration, "));
    for (const char* format : {"%02x", "%02X", "%u,"})
        EXPECT_FALSE(capture.Contains(Hex(key, 3, format))) << format;
    EXPECT_FALSE(capture.Contains(std::string(key.begin(), key.begin() + 3)));
}

// What leaves is SRTP, what arrives is the sent payload; a packet changed
// on the way or a packet sent twice is refused and counted.
TEST_F(SrtpTest, MediaIsProtectedAndForgedOrReplayedPacketsAreRefused)
{
    MakeCall();
    // `rtp` serves as the service for RTCP too, and `tag` is the number of bytes protection adds
    // to an RTP packet.
    struct Suite {
        uint32_t number;
        uint32_t keyLength;
        uint32_t rtp;
        uint32_t tag;
    };
    const std::vector<uint8_t> key = Key();
    const std::vector<uint8_t> payload(200, 0x5A);
    uint32_t timestamp = 0;
    // Runs on over all suites, because the channel's counter is not reset by a new key: 2 after
    // the first suite, 12 after the sixth.
    uint64_t refused = 0;
    // The tags are 80 bits (10 bytes), 32 bits (4 bytes) and 16 bytes for GCM. With the 12-byte
    // header and 200 bytes of payload the packets are 222, 216 and 228 bytes long. Suites 5 and 6
    // are given service 2, as they authenticate without encrypting.
    for (const Suite& suite : {Suite{1, 30, kBoth, 10}, Suite{2, 30, kBoth, 4}, Suite{5, 30, 2, 10}, Suite{6, 30, 2, 4},
                               Suite{7, 28, kBoth, 16}, Suite{8, 44, kBoth, 16}}) {
        SCOPED_TRACE(suite.number);
        // A new key on both sides starts the sequence check afresh.
        const uint32_t service = suite.rtp;
        ASSERT_EQ(
            SetSecurity(*sender, Security(kSending, suite.number, key, suite.keyLength, service, service)), ZEQ_S_OK);
        ASSERT_EQ(SetSecurity(*receiver, Security(kReceiving, suite.number, key, suite.keyLength, service, service)),
                  ZEQ_S_OK);
        // The checks below use index 0 and a size of 1, so the captures of the previous suite have
        // to go first.
        transport.rtp.clear();
        sink.received.clear();
        Send(payload, timestamp += 3000);
        ASSERT_EQ(transport.rtp.size(), 1u);
        const std::vector<uint8_t> wire = transport.rtp[0];
        EXPECT_EQ(wire.size(), 12 + payload.size() + suite.tag) << "the header, the payload and the tag";
        // Bit 1 of the service is confidentiality. With it the first 16 payload bytes must not be
        // found in the packet; with authentication only they must be, as the payload travels
        // readable.
        const bool encrypted = (suite.rtp & 1) != 0;
        EXPECT_EQ(
            std::search(wire.begin(), wire.end(), payload.begin(), payload.begin() + 16) == wire.end(), encrypted);

        std::vector<uint8_t> forged = wire;
        // Index 12 + 100 = 112 lies past the header, in the middle of the payload. The forgery
        // goes in before the genuine packet and has the same sequence number, so the success that
        // follows also shows that a refused packet does not use that number up for the replay
        // check.
        forged[12 + payload.size() / 2] ^= 0x01;
        EXPECT_EQ(Receive(forged), ZEQ_E_FAIL) << "one payload bit changed";
        EXPECT_EQ(Receive(wire), ZEQ_S_OK);
        EXPECT_EQ(Receive(wire), ZEQ_E_FAIL) << "the same packet again";
        refused += 2;
        ASSERT_EQ(sink.received.size(), 1u);
        EXPECT_EQ(sink.received[0].payload, payload);
        EXPECT_EQ(Received().unprotectFailed, refused);
    }

    // `count` goes in as the room in the array and comes back as the number of streams filled in.
    // There is room for two, so a second, unexpected stream would show.
    zeq::_tagZeqTrackStatistics stream[2]{};
    uint32_t count = 2;
    ASSERT_EQ(receiver->GetTrackNetStatistics(stream, count, zeq::eStreamDirection_Receive, false), ZEQ_S_OK);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(stream[0].uFailedPackets, refused) << "the refused packets reach the stream's statistics";
    EXPECT_EQ(stream[0].uPackets, 6u) << "only the packets that passed";
}

// An application with a libsrtp2 user of its own starts libsrtp2 before the
// library does (each test runs first in a process of its own): both sides
// still take a key and media still passes. Once the library is started, the
// application's srtp_init answers a failure, which is libsrtp2's affair.
TEST_F(SrtpTest, AnApplicationThatStartedLibsrtpItselfStillConfigures)
{
    (void)srtp_init();
    MakeCall();
    const std::vector<uint8_t> key = Key();
    ASSERT_EQ(SetSecurity(*sender, Security(kSending, 1, key, 30)), ZEQ_S_OK);
    ASSERT_EQ(SetSecurity(*receiver, Security(kReceiving, 1, key, 30)), ZEQ_S_OK);
    const std::vector<uint8_t> payload(40, 0x33);
    Send(payload, 3000);
    ASSERT_EQ(transport.rtp.size(), 1u);
    // 62 bytes, where the same payload in the clear would take 52: the size shows that the key is
    // in effect and was not just accepted.
    EXPECT_EQ(transport.rtp[0].size(), 12 + payload.size() + 10) << "protected";
    EXPECT_EQ(Receive(transport.rtp[0]), ZEQ_S_OK);
    ASSERT_EQ(sink.received.size(), 1u);
    EXPECT_EQ(sink.received[0].payload, payload);
}

TEST_F(SrtpTest, PlainPacketsAreRefusedByAProtectedReceiver)
{
    MakeCall();
    const std::vector<uint8_t> key = Key();
    // Sent before any key is set, so the captured packet is plain RTP. Only then does the receiver
    // get its key, and the failure must be counted as one of unprotecting, with nothing handed to
    // the sink.
    Send({1, 2, 3}, 3000);
    ASSERT_EQ(SetSecurity(*receiver, Security(kReceiving, 1, key, 30)), ZEQ_S_OK);
    EXPECT_EQ(Receive(transport.rtp[0]), ZEQ_E_FAIL);
    EXPECT_TRUE(sink.received.empty());
    EXPECT_EQ(Received().unprotectFailed, 1u);
}

TEST_F(SrtpTest, RtcpIsProtectedUnlessOnlyRtpIsCrypted)
{
    MakeCall();
    const std::vector<uint8_t> key = Key();
    ASSERT_EQ(SetSecurity(*sender, Security(kSending, 1, key, 30)), ZEQ_S_OK);
    ASSERT_EQ(SetSecurity(*receiver, Security(kReceiving, 1, key, 30)), ZEQ_S_OK);
    bool sent = false;
    ASSERT_EQ(sender->IndicatePictureLoss(0, 0x1234, 0, false, sent), ZEQ_S_OK);
    ASSERT_EQ(transport.rtcp.size(), 1u);
    std::vector<uint8_t> rtcp = transport.rtcp[0];
    EXPECT_EQ(rtcp.size(), 12u + 4 + 10) << "the picture-loss report, the SRTCP index and the tag";
    std::vector<uint8_t> forged = rtcp;
    // SRTCP leaves the first 8 bytes, the header and the sender's SSRC, readable; byte 8 is the
    // first encrypted one.
    forged[8] ^= 0x80;
    std::vector<uint8_t> plain = rtcp;
    // Drops the 4-byte index and the 10-byte tag, 26 bytes down to 12. The RTCP length field
    // counts 32-bit words less one, hence 12 / 4 - 1 = 2 below.
    plain.resize(12);
    plain[3] = 2; // its own length again: a sound picture-loss report in the clear
    // Forged, plain, then the packet, then the packet again: all but the
    // packet are refused by SRTCP and counted as such, none as malformed.
    EXPECT_EQ(ReceiveRtcp(forged), ZEQ_E_FAIL) << "one bit of the encrypted part changed";
    EXPECT_EQ(ReceiveRtcp(plain), ZEQ_E_FAIL) << "in the clear";
    ExpectRtcpCounts(0, 0, 2);
    EXPECT_EQ(ReceiveRtcp(rtcp), ZEQ_S_OK);
    EXPECT_EQ(ReceiveRtcp(rtcp), ZEQ_E_FAIL) << "the same compound again";
    // One compound has passed by now; the replay joins the forged and the plain one as the third
    // refusal.
    ExpectRtcpCounts(1, 0, 3);

    zeq::ZeqSecurityConfiguration onlyRtp = Security(kSending, 1, key, 30);
    onlyRtp.bOnlyCryptRTP = 1;
    ASSERT_EQ(SetSecurity(*sender, onlyRtp), ZEQ_S_OK);
    onlyRtp.eSecurityDirection = kReceiving;
    ASSERT_EQ(SetSecurity(*receiver, onlyRtp), ZEQ_S_OK);
    // Another stream: requests about one stream are spaced in time.
    ASSERT_EQ(sender->IndicatePictureLoss(0, 0x5678, 0, false, sent), ZEQ_S_OK);
    ASSERT_EQ(transport.rtcp.size(), 2u);
    rtcp = transport.rtcp[1];
    EXPECT_EQ(rtcp.size(), 12u) << "RTCP in the clear";
    EXPECT_EQ(ReceiveRtcp(rtcp), ZEQ_S_OK);
    // The header still announces 12 bytes, but 10 are there. As RTCP is no longer protected,
    // nothing refuses the compound before it is parsed, so it counts as malformed and the refusals
    // stay at 3.
    std::vector<uint8_t> cut = rtcp;
    cut.resize(10);
    EXPECT_EQ(ReceiveRtcp(cut), ZEQ_E_FAIL) << "a cut compound";
    ExpectRtcpCounts(2, 1, 3);
}

// The payload limit leaves room for the tag, so that a packet of the
// largest payload still fits the packet size.
TEST_F(SrtpTest, PayloadLimitLeavesRoomForTheTag)
{
    MakeCall();
    const std::vector<uint8_t> key = Key();
    // Asks the session anew at each call, since the answer moves with the suite in use. It returns
    // a value, so it has to check with EXPECT_EQ.
    auto limit = [&] {
        uint32_t size = 0;
        EXPECT_EQ(sender->GetOption(zeq::ZeqSessionOption_MaxRTPPayloadSize, &size, sizeof size), ZEQ_S_OK);
        return size;
    };
    // Taken before any key is set; the later limits are measured against it.
    const uint32_t plain = limit();
    ASSERT_EQ(SetSecurity(*sender, Security(kSending, 1, key, 30)), ZEQ_S_OK);
    EXPECT_EQ(limit(), plain - 10);
    ASSERT_EQ(SetSecurity(*sender, Security(kSending, 7, key, 28)), ZEQ_S_OK);
    // The tag of the new suite replaces that of the old one: 16 less than the plain limit, not 10
    // + 16.
    EXPECT_EQ(limit(), plain - 16);
    // A payload of exactly the limit: 12 for the header, plain - 16 for the payload and 16 for the
    // tag make plain + 12, as much as the largest packet without protection.
    Send(std::vector<uint8_t>(plain - 16, 7), 3000);
    ASSERT_EQ(transport.rtp.size(), 1u);
    EXPECT_EQ(transport.rtp[0].size(), plain + 12) << "the packet size the session allows";
}

// Nothing here does EKT, epoch keys or SFrame: each answers a failure, and
// switching SFrame off is what the stack already is.
TEST_F(SrtpTest, EpochKeysAndSframeAnswerFailure)
{
    CZeqMediaSession* session = Make(zeq::ZeqSessionType_Video);
    const uint8_t keyBytes[16] = {};
    zeq::ZeqEpochKey epoch{7, keyBytes, 16, 1, 0, 0};
    EXPECT_EQ(session->SetOption(zeq::ZeqSessionOption_UpdateEpochKey, &epoch, 30), ZEQ_E_FAIL);
    zeq::ZeqSframeConfig sframe{1, 0, 1};
    EXPECT_EQ(session->SetOption(zeq::ZeqSessionOption_InitSframe, &sframe, sizeof sframe), ZEQ_E_FAIL);
    uint64_t id = 7;
    EXPECT_EQ(session->SetOption(zeq::ZeqSessionOption_SetUseEpoch, &id, sizeof id), ZEQ_E_FAIL);
    EXPECT_EQ(session->SetOption(zeq::ZeqSessionOption_PurgeKeyBefore, &id, sizeof id), ZEQ_E_FAIL);
    uint8_t on = 1;
    EXPECT_EQ(session->SetOption(zeq::ZeqSessionOption_EnableSframe, &on, 1), ZEQ_E_FAIL);
    uint8_t off = 0;
    EXPECT_EQ(session->SetOption(zeq::ZeqSessionOption_EnableSframe, &off, 1), ZEQ_S_OK);
}

// Threaded: two channels of one session send at once, each packet unprotected by the
// receiving session on the sending thread, while a third thread reads the
// figures: every packet passes.
class SrtpThreadsTest : public SrtpTest {};

TEST_F(SrtpThreadsTest, TwoSendersAndAReaderAtOnce)
{
    MakeCall();
    // A second track on the same sending session, so both threads protect their packets under one
    // session's key.
    FakeMediaTrack* second = Bind(sender, zeq::ZeqTrackType_Gamestate, 1, 11);
    const std::vector<uint8_t> key = Key();
    ASSERT_EQ(SetSecurity(*sender, Security(kSending, 7, key, 28)), ZEQ_S_OK);
    ASSERT_EQ(SetSecurity(*receiver, Security(kReceiving, 7, key, 28)), ZEQ_S_OK);
    // Atomic because the transport's callback adds to it from both sending threads; it is read
    // after they have been joined.
    std::atomic<int> refused{0};
    zeqtest::CapturingTransport forwarding;
    // The transport is called from both sending threads at once, so the
    // receiving session takes packets on two threads.
    forwarding.onRTP = [&](uint8_t* data, uint32_t size) {
        if (receiver->ReceiveRTPPacket(in, data, size, false) != ZEQ_S_OK)
            refused.fetch_add(1);
    };
    ASSERT_EQ(sender->SetTransport(&forwarding), ZEQ_S_OK);
    constexpr int kPackets = 200;
    // Builds its own payload and record on each thread. The fixture's Send is of no use here, as
    // it sends through `out` only.
    auto sendAll = [&](FakeMediaTrack* track) {
        const std::vector<uint8_t> payload(100, 0x33);
        for (int i = 0; i < kPackets; ++i) {
            velo::VELOMediaData media{};
            media.uMediaType = 4;
            media.uCodecType = kGamestateCodec;
            media.uRTPTimestamp = static_cast<uint32_t>(i);
            media.pPayload = const_cast<uint8_t*>(payload.data());
            media.uPayloadLength = static_cast<uint32_t>(payload.size());
            (void)HeldChannel(*track)->SendMediaData(&media);
        }
    };
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done.load()) {
            // The array and the count belong to one turn of the loop, so the reader shares nothing
            // with the senders but the session it asks.
            zeq::_tagZeqTrackStatistics stream[2]{};
            uint32_t count = 2;
            (void)receiver->GetTrackNetStatistics(stream, count, zeq::eStreamDirection_Receive, false);
        }
    });
    std::thread a(sendAll, out);
    std::thread b(sendAll, second);
    // The order matters: the senders finish first, so that the reader runs beside them to the end,
    // and `done` is set before the reader is joined, as its loop ends on nothing else.
    a.join();
    b.join();
    done.store(true);
    reader.join();
    EXPECT_EQ(refused.load(), 0);
    EXPECT_EQ(Received().unprotectFailed, 0u);
    // Both tracks' packets are received through `in`, so its channel counts 2 * 200 = 400.
    EXPECT_EQ(Received().delivered, 2u * kPackets);
    // `forwarding` is a local of this test; the session has to let go of its address before the
    // test returns.
    ASSERT_EQ(sender->SetTransport(nullptr), ZEQ_S_OK);
}

} // namespace
