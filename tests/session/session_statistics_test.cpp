/*
 * Tests how the media session answers queries by asking its RTP session client and turning the
 * client's reply into the session's own records, result codes and log lines. Each test builds a
 * session with Make or MakeWithoutClient, sets what the recording client will return, calls
 * through Interface(), then checks the result, the calls the client recorded and the captured
 * lines. Three groups cover statistics, RTP header extensions, and names, fail-over and the helper
 * objects a session hands out. Client and capture live in the fixture, so settings such as
 * client.results stay in force for the rest of a test until they are erased or overwritten.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "SessionTestSupport.h"
#include "TraceLines.h"

namespace {

using zeqtest::Hex;
using zeqtest::RecordingSessionTest;

// A stream record of the stack that asks for more than every array of the
// session's record holds.
velo::VELOStreamStatistics OversizedStream(uint32_t index)
{
    // Every value depends on the index or the array position, so a test can tell which record and
    // which element it got: index 5 gives SSRC 0x1005, label 5 and 50 packets.
    velo::VELOStreamStatistics r{};
    r.uSSRC = 0x1000 + index;
    r.uTrackLabel = index;
    r.uPackets = 10 * index;
    r.fLossRatio = 0.25f;
    // The count claims 200 entries, but the loop fills just the kMaxIdentifiers that exist, so the
    // record overstates its length without the helper writing past its own array. The byte string
    // below does the same with 1000.
    r.uIdentifierCount = 200;
    for (uint32_t i = 0; i < velo::VELOStreamStatistics::kMaxIdentifiers; ++i)
        r.uIdentifiers[i] = 500 + i;
    r.uByteStringLength = 1000;
    for (uint32_t i = 0; i < velo::VELOStreamStatistics::kMaxByteString; ++i)
        r.aByteString[i] = static_cast<uint8_t>(i + 1);
    r.uE2EValue = 77;
    r.uNodeCount = 10;
    // Here the count is honest: ten nodes are filled, two more than the eight the session's detail
    // keeps. The transmit delay is stored doubled because the session halves it, so node 7 holds
    // 414 and should come out as 207.
    for (uint32_t i = 0; i < r.uNodeCount; ++i)
        r.nodes[i] = {
            static_cast<uint16_t>(100 + i), static_cast<uint16_t>(2 * (200 + i)), 1, 0, {1, 2, 3, 4, 5, 6}, {}};
    return r;
}

// Adds nothing to the base fixture. TEST_F takes the suite name from the fixture class, so an
// empty subclass gives these tests a suite of their own.
class SessionStatistics : public RecordingSessionTest {};

// Offers 100 streams and room for 100, yet expects 84 records, so the limit comes from the session
// itself and not from the caller's array or the supply of streams.
TEST_F(SessionStatistics, ReceivedStreamsAreClampedToTheRecordsAndTheirArrays)
{
    Make();
    client.nodeTypeNames[1] = "relay";
    for (uint32_t i = 0; i < 100; ++i)
        client.activeStreams.push_back(OversizedStream(i));
    std::vector<zeq::_tagZeqTrackStatistics> out(100);
    // The 0xEE fill makes untouched memory recognisable: record 84, the first one past the
    // reported count, must still read 0xEEEEEEEE afterwards.
    std::memset(out.data(), 0xEE, out.size() * sizeof(out[0]));
    uint32_t count = 100;

    ASSERT_EQ(Interface()->GetTrackNetStatistics(out.data(), count, zeq::eStreamDirection_Receive, true), ZEQ_S_OK);
    EXPECT_EQ(client.Count("GetActiveNetStatistics(84,84)"), 1) << "the stack is asked for at most 84";
    EXPECT_EQ(count, 84u);
    EXPECT_EQ(out[83].uSSRC, 0x1000u + 83);
    EXPECT_EQ(out[84].uSSRC, 0xEEEEEEEEu) << "nothing beyond the reported records is written";

    // Record 5 shows each array cut to its own size: 200 identifiers become 15, the last being 500
    // + 14 = 514, and 1000 bytes become 64, the last being 63 + 1 = 64.
    const zeq::_tagZeqTrackStatistics& s = out[5];
    EXPECT_EQ(s.uTrackLabel, 5u);
    EXPECT_EQ(s.uPackets, 50u);
    EXPECT_FLOAT_EQ(s.fLossRatio, 0.25f);
    EXPECT_EQ(s.uIdentifierCount, 15);
    EXPECT_EQ(s.uIdentifiers[14], 514u);
    EXPECT_EQ(s.uByteStringLength, 64u);
    EXPECT_EQ(s.aByteString[63], 64);
    EXPECT_EQ(s.uValues176[0], 0u) << "fields the stack does not supply are 0";
    // Ten nodes are cut to eight, so index 7 is the last one kept; its traversal delay of 100 + 7
    // passes unchanged.
    EXPECT_EQ(s.end2EndDetail.uNodeNum, 8u);
    EXPECT_EQ(s.end2EndDetail.uValue, 77u);
    EXPECT_EQ(s.end2EndDetail.nodes[7].uTraversalDelay, 107u);
    EXPECT_EQ(s.end2EndDetail.nodes[7].uTransmitDelay, 207u);
}

// The source records still claim 200 identifiers and ten nodes, so the zeros expected below show
// that the send direction drops them, while the byte string is still copied and cut to 64.
TEST_F(SessionStatistics, SentStreamsCarryNeitherIdentifiersNorDetail)
{
    Make();
    client.localStreams = {OversizedStream(1), OversizedStream(2)};
    zeq::_tagZeqTrackStatistics out[4];
    uint32_t count = 4;
    ASSERT_EQ(Interface()->GetTrackNetStatistics(out, count, zeq::eStreamDirection_Send, false), ZEQ_S_OK);
    EXPECT_EQ(client.Count("GetLocalNetStatistics(4,0)"), 1);
    // With no node detail to fill, no node name may be looked up either.
    EXPECT_EQ(client.Count("GetRTPNodeTypeName"), 0);
    // count goes in as the room available, 4, and comes back as the number of records written, 2.
    // It is asserted because out[1] is read next.
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(out[1].uSSRC, 0x1002u);
    EXPECT_EQ(out[1].uIdentifierCount, 0);
    EXPECT_EQ(out[1].uByteStringLength, 64u);
    EXPECT_EQ(out[1].end2EndDetail.uNodeNum, 0u);
}

TEST_F(SessionStatistics, TrackStatisticsFailures)
{
    Make();
    client.activeStreams = {OversizedStream(1)};
    zeq::_tagZeqTrackStatistics out[3];
    uint32_t count = 3;

    // An entry in client.results forces the answer of the client call of that name; erasing it
    // further down brings back the normal answer for the next case.
    client.results["GetActiveNetStatistics"] = -1;
    EXPECT_EQ(Interface()->GetTrackNetStatistics(out, count, zeq::eStreamDirection_Receive, false), ZEQ_E_FAIL);
    EXPECT_EQ(count, 0u) << "a failure leaves no count";
    client.results.erase("GetActiveNetStatistics");

    // The client holds one stream but reports 200. The session must cap the reported figure at the
    // three records it offered, or a caller looping up to count would run past its array.
    client.claimedStreamCount = 200;
    count = 3;
    EXPECT_EQ(Interface()->GetTrackNetStatistics(out, count, zeq::eStreamDirection_Receive, false), ZEQ_S_OK);
    EXPECT_EQ(count, 3u) << "a stack claiming more than it had room for is held to the room";

    // count is set again because the calls above use it for output as well as input. The value 3
    // also has to survive the refused direction below, since the line checked after the null array
    // call prints count = 3.
    count = 3;
    client.ClearCalls();
    // A direction that is neither send nor receive is refused before the client is asked, hence
    // the empty call list. Unlike a failure of the client, this leaves count as it was.
    EXPECT_EQ(Interface()->GetTrackNetStatistics(out, count, static_cast<zeq::eStreamDirection>(3), false), ZEQ_E_FAIL);
    EXPECT_TRUE(client.Calls().empty());

    EXPECT_EQ(Interface()->GetTrackNetStatistics(nullptr, count, zeq::eStreamDirection_Send, false), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::GetTrackNetStatistics, invalid parameter, m_eSessionType = 1, "
                                 "count = 3")));
    // A null array is an error only when count promises room in it; with a count of 0 there is
    // nothing to write and the call succeeds.
    count = 0;
    EXPECT_EQ(Interface()->GetTrackNetStatistics(nullptr, count, zeq::eStreamDirection_Send, false), ZEQ_S_OK);
}

// Calls GetE2EDStatistics directly on a hand-made record, which allows node names at and around
// the length limit to be tested one by one.
TEST_F(SessionStatistics, EndToEndDetailKeepsEightNodesAndOnlyNamesThatFit)
{
    Make();
    const std::string name31(31, 'n');
    // Type 1 is an ordinary name, type 2 is one character too long, type 3 is empty, type 4 is
    // left out and so has no name at all, and type 5 has 31 characters, the longest that is still
    // copied.
    client.nodeTypeNames = {{1, "relay"}, {2, std::string(32, 'x')}, {3, ""}, {5, name31}};
    velo::VELOStreamStatistics record{};
    record.uE2EValue = 9;
    record.uNodeCount = 10;
    const uint32_t types[10] = {1, 2, 3, 4, 5, 1, 1, 1, 1, 1};
    // Node i has node type types[i] and traversal delay i. The odd transmit delay of 11 shows that
    // halving drops the remainder: 11 / 2 gives 5.
    for (uint32_t i = 0; i < 10; ++i)
        record.nodes[i] = {static_cast<uint16_t>(i), static_cast<uint16_t>(11), types[i], 0, {9, 8, 7, 6, 5, 4}, {}};
    zeq::_tagEnd2EndDetailStatistics out;
    // The record is filled with 0xAB instead of zeros so that bytes the session leaves alone can
    // be told from bytes it writes as 0.
    std::memset(&out, 0xAB, sizeof(out));

    ASSERT_EQ(Interface()->GetE2EDStatistics(&record, &out), ZEQ_S_OK);
    EXPECT_EQ(out.uNodeNum, 8u);
    EXPECT_EQ(out.uValue, 9u);
    // The text is read with an explicit length because the session writes no terminating zero. A
    // caller that wants a C string has to zero the record beforehand.
    EXPECT_EQ(std::string(out.nodes[0].szNodeType, 5), "relay");
    EXPECT_EQ(static_cast<uint8_t>(out.nodes[0].szNodeType[5]), 0xAB) << "the name is copied without its zero";
    // Nodes 1, 2 and 3 have the overlong, the empty and the unknown name. In each case the field
    // is left untouched, neither cut short nor cleared.
    for (int untouched : {1, 2, 3})
        EXPECT_EQ(static_cast<uint8_t>(out.nodes[untouched].szNodeType[0]), 0xAB) << untouched;
    EXPECT_EQ(std::string(out.nodes[4].szNodeType, 31), name31);
    EXPECT_EQ(out.nodes[2].uTransmitDelay, 5u) << "the stack's transmit delay is halved";
    EXPECT_EQ(out.nodes[2].uTraversalDelay, 2u);
    EXPECT_EQ(out.nodes[2].aNodeData[5], 4);
    EXPECT_EQ(out.nodes[2].aReserved[0], 0xAB);
    // One lookup per kept node: the two nodes past the limit are not looked up, and a repeated
    // type is asked for again, since nodes 0, 5, 6 and 7 all have type 1.
    EXPECT_EQ(client.Count("GetRTPNodeTypeName"), 8);

    // A null pointer on either side gives ZEQ_E_FAIL here, whereas GetTrackNetStatistics answers a
    // null array with ZEQ_E_INVALIDARG.
    EXPECT_EQ(Interface()->GetE2EDStatistics(nullptr, &out), ZEQ_E_FAIL);
    EXPECT_EQ(Interface()->GetE2EDStatistics(&record, nullptr), ZEQ_E_FAIL);
}

TEST_F(SessionStatistics, EndToEndDetailLineOnTheFirstAndEveryFiftiethCall)
{
    Make();
    client.nodeTypeNames = {{1, "relay"}};
    velo::VELOStreamStatistics record{};
    record.uNodeCount = 2;
    record.nodes[0] = {7, 10, 1, 0, {}, {}};
    record.nodes[1] = {3, 4, 2, 0, {}, {}};
    zeq::_tagEnd2EndDetailStatistics out{};
    // The line carries the converted delays, 10 / 2 = 5 and 4 / 2 = 2, and not the client's raw
    // ones. Type 2 has no name on the client, so its nodeType is printed empty.
    const std::string line = Line("CZeqMediaSession::GetE2EDStatistics, sEnd2EndDetail:[{i:0,transmitDelay:5,"
                                  "traversalDelay:7,nodeType:relay}{i:1,transmitDelay:2,traversalDelay:3,nodeType:}],"
                                  "nodeNum:2");
    // The line appears on call 1 and next on call 51, fifty calls later; call 50 itself writes
    // none. The expected total is therefore 1 up to call 50 and 2 at call 51.
    for (int call = 1; call <= 51; ++call) {
        ASSERT_EQ(Interface()->GetE2EDStatistics(&record, &out), ZEQ_S_OK);
        EXPECT_EQ(zeqtest::CountLines(capture, line), call <= 50 ? 1 : 2) << call;
    }
}

// Treats both records as 134 consecutive 32-bit slots, so a field that is moved, swapped or
// dropped shows up as a wrong number at a known byte offset. Both structures must span at least
// those 536 bytes for the copies to be valid.
TEST_F(SessionStatistics, SessionFiguresPassWithTheSessionsOwnChoices)
{
    Make();
    // Every 32-bit slot of the stack's figures holds its own number.
    uint32_t slots[134];
    for (uint32_t i = 0; i < 134; ++i)
        slots[i] = 1000 + i;
    std::memcpy(&client.sessionFigures, slots, sizeof(slots));
    client.activeSsrcs = {1, 2, 3};
    // Gives the number planted at a byte offset: offset 72 is slot 18 and holds 1018.
    const auto slot = [](size_t offset) { return 1000 + static_cast<uint32_t>(offset / 4); };

    zeq::_tagSessionStatistics out;
    ASSERT_EQ(Interface()->GetStatistics(out), ZEQ_S_OK);
    uint32_t got[134];
    std::memcpy(got, &out, sizeof(got));
    // Byte offsets that must come out as 0 although the client supplied a nonzero number there.
    // Offset 72 is among them only while the packetization mode has not been set to 1, so this
    // comparison has to run before the options below are changed.
    const size_t zeroed[] = {24, 72, 84, 88, 152, 224, 232, 236, 256, 260, 268, 288, 352};
    for (size_t i = 0; i < 134; ++i) {
        const bool zero = std::find(std::begin(zeroed), std::end(zeroed), i * 4) != std::end(zeroed);
        EXPECT_EQ(got[i], zero ? 0u : slot(i * 4)) << "offset " << i * 4;
    }

    // Packetization mode 1 lets the receive drop ratio through; media
    // adaptation's figures stand for the plain ones.
    uint32_t mode = 1;
    ASSERT_EQ(Interface()->SetOption(zeq::ZeqSessionOption_PacketizationMode, &mode, sizeof(mode)), ZEQ_S_OK);
    zeq::ZeqQosConfig qos{3, 0, 1, 0, 0};
    (void)Interface()->SetOption(zeq::ZeqSessionOption_EnableQOS, &qos, sizeof(qos));
    ASSERT_EQ(Interface()->GetStatistics(out), ZEQ_S_OK);
    std::memcpy(got, &out, sizeof(got));
    EXPECT_EQ(got[72 / 4], slot(72));
    // Each plain figure now comes from another slot: offset 4 would hold 1001 if copied straight
    // through, but must hold 1101, the number planted at offset 404.
    EXPECT_EQ(got[4 / 4], slot(404)) << "receive loss from receive Pelo loss";
    EXPECT_EQ(got[8 / 4], slot(396)) << "receive jitter from receive Pelo delay";
    EXPECT_EQ(got[200 / 4], slot(424));
    EXPECT_EQ(got[204 / 4], slot(416));
    EXPECT_EQ(got[208 / 4], slot(420));
    EXPECT_EQ(got[12 / 4], slot(12)) << "receive round trip stays";
}

// A record the stack could not fill is not handed out as figures, and
// figures the stack does not measure are not passed off as measured zeros.
TEST_F(SessionStatistics, TheStacksAnswerAndItsUnmeasuredFiguresReachTheCaller)
{
    Make();
    zeq::_tagSessionStatistics out{};
    EXPECT_EQ(Interface()->GetStatistics(out), ZEQ_S_OK) << "everything measured";
    // The flags mark figures the client could not measure. The call still succeeds, but with
    // ZEQ_S_FALSE, so a caller that tests only for ZEQ_S_OK will treat this as something other
    // than full success.
    client.unmeasuredFigures = velo::kVeloFigureRecvJitter | velo::kVeloFigureSendEvaluatedBandwidth;
    EXPECT_EQ(Interface()->GetStatistics(out), ZEQ_S_FALSE);
    // The unmeasured flags are still set here, so this also shows that a failed client call takes
    // precedence over ZEQ_S_FALSE. The line count of 1 shows that the two calls before it wrote no
    // failure line.
    client.results["GetSessionStatistics"] = -1;
    EXPECT_EQ(Interface()->GetStatistics(out), ZEQ_E_FAIL);
    EXPECT_EQ(zeqtest::CountLines(capture, Line("CZeqMediaSession::GetStatistics, RTP session call fail, result = -1, "
                                                "m_eSessionType = 1")),
              1);
}

TEST_F(SessionStatistics, LossBurstsAndGapsCopiedOnlyOnSuccess)
{
    Make();
    client.lossBursts.uCounts[79] = 5;
    client.outOfOrderGaps.uCounts[239] = 6;
    zeq::_LossBurstLen bursts{};
    zeq::_OutOfOrderGapLen gaps{};
    ASSERT_EQ(Interface()->GetLossBurstStatitics(bursts), ZEQ_S_OK);
    ASSERT_EQ(Interface()->GetOOOStatistics(gaps), ZEQ_S_OK);
    EXPECT_EQ(bursts.uCounts[79], 5u);
    EXPECT_EQ(gaps.uCounts[239], 6u);

    client.results["GetLossBurstStatistics"] = -1;
    client.results["GetOOOStatistics"] = -1;
    // The client's figures change along with the forced failure. If the session copied before
    // checking the answer, 50 and 60 would replace the 5 and 6 from the successful calls.
    client.lossBursts.uCounts[79] = 50;
    client.outOfOrderGaps.uCounts[239] = 60;
    EXPECT_EQ(Interface()->GetLossBurstStatitics(bursts), ZEQ_E_FAIL);
    EXPECT_EQ(Interface()->GetOOOStatistics(gaps), ZEQ_E_FAIL);
    EXPECT_EQ(bursts.uCounts[79], 5u);
    EXPECT_EQ(gaps.uCounts[239], 6u);
}

// These statistics calls report a missing client through ZEQ_E_POINTER alone and stay silent in
// the log.
TEST_F(SessionStatistics, WithoutAClientNothingIsAskedAndNoLineWritten)
{
    MakeWithoutClient();
    zeq::_tagSessionStatistics statistics{};
    zeq::_tagZeqTrackStatistics streams[1];
    uint32_t count = 1;
    zeq::_LossBurstLen bursts{};
    zeq::_OutOfOrderGapLen gaps{};
    EXPECT_EQ(Interface()->GetStatistics(statistics), ZEQ_E_POINTER);
    EXPECT_EQ(Interface()->GetTrackNetStatistics(streams, count, zeq::eStreamDirection_Send, false), ZEQ_E_POINTER);
    EXPECT_EQ(Interface()->GetTrackNetStatistics(streams, count, zeq::eStreamDirection_Receive, false), ZEQ_E_POINTER);
    EXPECT_EQ(Interface()->GetLossBurstStatitics(bursts), ZEQ_E_POINTER);
    EXPECT_EQ(Interface()->GetOOOStatistics(gaps), ZEQ_E_POINTER);
    // Adds one failure per captured line, so the report shows the text of each unexpected line.
    for (const auto& line : capture.Lines())
        ADD_FAILURE() << line.text;
}

// ---- header extensions ----

class SessionHeaderExtensions : public RecordingSessionTest {};

// Iterate is passed as a plain function pointer and receives nothing but the URI, so it has to
// collect its results in a global. A test must clear the list before each enumeration whose result
// it compares.
std::vector<std::string> g_iterated;
int Iterate(const char* uri)
{
    g_iterated.push_back(uri);
    return 0;
}
// Builder and Parser do no work; the tests need them only for their addresses, which must appear
// in the registration line.
int Builder(const char*, void*, uint8_t*, uint32_t&) { return 0; }
int Parser(const char*, uint8_t*, uint32_t, void*) { return 0; }

// A screen share session is type 2 in the log lines but reaches the client as 4, so the session
// translates its own type before calling. Mixing up the two numberings would break either the call
// checks or the line checks.
TEST_F(SessionHeaderExtensions, SwitchesGoToTheStackWithTheRTPSessionType)
{
    Make(zeq::ZeqSessionType_ScreenShare);
    zeq::ZeqRTPHeaderExtType types[2] = {zeq::ZeqRTPHeaderExtType_VID, zeq::ZeqRTPHeaderExtType_TransportSequence};
    EXPECT_EQ(Interface()->TurnOnRTPHeaderExtensions(types, 2), ZEQ_S_OK);
    EXPECT_EQ(client.Count("TurnOnRTPHeaderExtensions(4,2)"), 1);
    // The VID and TransportSequence types reach the client as 2 and 4, in the order the caller
    // gave them.
    EXPECT_EQ(client.turnedOnTypes, (std::vector<int32_t>{2, 4}));
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::TurnOnRTPHeaderExtensions, m_eSessionType = 2, pExtTypes = " +
                                 Hex(types) + ", uExtCount = 2")));
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::TurnOnRTPHeaderExtensions success, m_eSessionType = 2")));

    // The client's own code, -2, is not handed on; the caller sees ZEQ_E_FAIL and the log gets a
    // fail line in place of the success line.
    client.results["TurnOnRTPHeaderExtensions"] = -2;
    EXPECT_EQ(Interface()->TurnOnRTPHeaderExtensions(types, 2), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::TurnOnRTPHeaderExtensions fail, m_eSessionType = 2")));

    client.builtinUris = {"urn:a", "urn:b"};
    g_iterated.clear();
    EXPECT_EQ(Interface()->EnumBuiltinRTPHeaderExtensions(&Iterate), ZEQ_S_OK);
    EXPECT_EQ(g_iterated, client.builtinUris);
    EXPECT_EQ(client.Count("EnumBuiltinRTPHeaderExtensions(4)"), 1);
    EXPECT_TRUE(
        capture.Has(Line("CZeqMediaSession::EnumBuiltinRTPHeaderExtensions, enum success, m_eSessionType = 2")));
    client.results["EnumBuiltinRTPHeaderExtensions"] = -1;
    EXPECT_EQ(Interface()->EnumBuiltinRTPHeaderExtensions(&Iterate), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::EnumBuiltinRTPHeaderExtensions, enum fail, m_eSessionType = 2")));

    // The toggles pass the stack's refusal on.
    EXPECT_EQ(Interface()->EnableWebRTCAbsCapTimeExtToggle(false), ZEQ_S_OK);
    EXPECT_EQ(Interface()->EnableTWCCSeqExtToggle(false), ZEQ_S_OK);
    client.results["EnableWebRTCAbsCapTimeExtToggle"] = -1;
    client.results["EnableTWCCSeqExtToggle"] = -1;
    EXPECT_EQ(Interface()->EnableWebRTCAbsCapTimeExtToggle(true), ZEQ_E_FAIL);
    EXPECT_EQ(Interface()->EnableTWCCSeqExtToggle(true), ZEQ_E_FAIL);
    EXPECT_EQ(client.Count("EnableWebRTCAbsCapTimeExtToggle(1)"), 1);
    EXPECT_EQ(client.Count("EnableTWCCSeqExtToggle(0)"), 1);
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::EnableWebRTCAbsCapTimeExtToggle, enabled = 1")));
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::EnableTWCCSeqExtToggle, enabled = 0")));
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::EnableTWCCSeqExtToggle, RTP session call fail, result = -1")));
    EXPECT_TRUE(
        capture.Has(Line("CZeqMediaSession::EnableWebRTCAbsCapTimeExtToggle, RTP session call fail, result = -1")));
}

TEST_F(SessionHeaderExtensions, ProcessFunctionsAndIdsPassThrough)
{
    Make(zeq::ZeqSessionType_Audio);
    // Drops the lines written while the session was being made, so that the checks below see only
    // those of the registration.
    capture.Clear();
    EXPECT_EQ(Interface()->RegisterRTPExtensionProcessFunc("urn:x", &Builder, &Parser), ZEQ_S_OK);
    EXPECT_EQ(client.Count("RegisterRTPExtensionProcessFunc.urn:x"), 1);
    EXPECT_EQ(client.Count("RegisterRTPExtensionProcessFunc(1,1)"), 1);
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::RegisterRTPExtensionProcessFunc, m_eSessionType = 0, "
                                 "pRTPSessionClient = " +
                                 Hex(&client) +
                                 ", sExtURI = urn:x, pBuilder = " + Hex(reinterpret_cast<const void*>(&Builder)) +
                                 ", pParser = " + Hex(reinterpret_cast<const void*>(&Parser)))));
    EXPECT_TRUE(
        capture.Has(Line("CZeqMediaSession::RegisterRTPExtensionProcessFunc, register success, m_eSessionType = 0")));
    client.results["RegisterRTPExtensionProcessFunc"] = -1;
    // A null URI still reaches the client and is printed as empty text, so writing the line must
    // not treat the pointer as a valid string.
    EXPECT_EQ(Interface()->RegisterRTPExtensionProcessFunc(nullptr, nullptr, nullptr), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Contains(", sExtURI = , pBuilder = "));
    EXPECT_TRUE(
        capture.Has(Line("CZeqMediaSession::RegisterRTPExtensionProcessFunc, register fail, m_eSessionType = 0")));

    // Clearing here removes the registration lines. The check at the end needs an empty capture to
    // show that the id query is silent both when it succeeds and when it fails.
    capture.Clear();
    client.outValues["QueryRTPExtensionID"] = 9;
    uint8_t id = 0;
    EXPECT_EQ(Interface()->QueryRTPExtensionID("urn:y", zeq::eStreamDirection_Receive, id), ZEQ_S_OK);
    EXPECT_EQ(id, 9);
    EXPECT_EQ(client.Count("QueryRTPExtensionID(2)"), 1);
    client.results["QueryRTPExtensionID"] = -3;
    EXPECT_EQ(Interface()->QueryRTPExtensionID("urn:y", zeq::eStreamDirection_Send, id), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Lines().empty()) << "the id query writes no line";
}

// In contrast to the statistics calls, lines are allowed here, but only at level 2. A line of any
// other level would mean that more than the entry was logged.
TEST_F(SessionHeaderExtensions, WithoutAClientOnlyTheEntryLines)
{
    MakeWithoutClient(zeq::ZeqSessionType_Gamestate);
    zeq::ZeqRTPHeaderExtType type = zeq::ZeqRTPHeaderExtType_AudioLevel;
    uint8_t id = 0;
    EXPECT_EQ(Interface()->TurnOnRTPHeaderExtensions(&type, 1), ZEQ_E_POINTER);
    EXPECT_EQ(Interface()->EnumBuiltinRTPHeaderExtensions(&Iterate), ZEQ_E_POINTER);
    EXPECT_EQ(Interface()->EnableWebRTCAbsCapTimeExtToggle(true), ZEQ_E_POINTER);
    EXPECT_EQ(Interface()->EnableTWCCSeqExtToggle(true), ZEQ_E_POINTER);
    EXPECT_EQ(Interface()->RegisterRTPExtensionProcessFunc("u", &Builder, &Parser), ZEQ_E_POINTER);
    EXPECT_EQ(Interface()->QueryRTPExtensionID("u", zeq::eStreamDirection_Send, id), ZEQ_E_POINTER);
    for (const auto& line : capture.Lines())
        EXPECT_EQ(line.level, 2u) << line.text;
}

// ---- names, fail-over and auxiliary objects ----

class SessionNames : public RecordingSessionTest {};

// The names are copied only for an answer of exactly 0. Both a negative answer, -3, and a positive
// one, 7, are returned unchanged and leave the caller's block as it was.
TEST_F(SessionNames, NamesAreCopiedOnlyWhenTheStackAnswersZero)
{
    Make();
    client.remoteCName = "peer@host";
    client.localCName = "me@host";
    zeq::_CNameBlock remote{};
    zeq::_CNameBlock local{};
    EXPECT_EQ(Interface()->QueryRemoteCName(0x55, remote), ZEQ_S_OK);
    EXPECT_STREQ(remote.szCName, "peer@host");
    EXPECT_EQ(client.Count("QueryRemoteCName(85)"), 1);
    EXPECT_EQ(Interface()->GetLocalCName(local), ZEQ_S_OK);
    EXPECT_STREQ(local.szCName, "me@host");

    // New names are set together with the forced answers, so a copy made in spite of them would
    // replace the first names and be noticed.
    client.remoteCName = "other";
    client.localCName = "other";
    client.results["QueryRemoteCName"] = -3;
    client.results["GetLocalCName"] = 7;
    EXPECT_EQ(Interface()->QueryRemoteCName(0x55, remote), -3) << "the stack's answer as it is";
    EXPECT_EQ(Interface()->GetLocalCName(local), 7);
    EXPECT_STREQ(remote.szCName, "peer@host");
    EXPECT_STREQ(local.szCName, "me@host");

    client.results["SetLocalCName"] = -2;
    // SetLocalCName returns ZEQ_S_OK even though the client answered -2, so a caller cannot learn
    // from the result that the name was refused.
    EXPECT_EQ(Interface()->SetLocalCName("x"), ZEQ_S_OK) << "a refused name is not reported";
    EXPECT_EQ(client.Count("SetLocalCName.x"), 1);

    EXPECT_EQ(Interface()->Failover(), ZEQ_S_OK);
    EXPECT_EQ(Interface()->OnSend(), ZEQ_S_OK);
    // A positive answer counts as a failure too: 3 from Failover becomes ZEQ_E_FAIL just like -1
    // from OnSend.
    client.results["Failover"] = 3;
    client.results["OnSend"] = -1;
    EXPECT_EQ(Interface()->Failover(), ZEQ_E_FAIL);
    EXPECT_EQ(Interface()->OnSend(), ZEQ_E_FAIL);
}

// This group answers a missing client with ZEQ_E_FAIL and a line of its own, where the statistics
// and header extension calls return ZEQ_E_POINTER. The lines must match to the letter, including
// "failed" for OnSend where the others say "fail".
TEST_F(SessionNames, WithoutAClientEachSaysSo)
{
    MakeWithoutClient();
    zeq::_CNameBlock block{};
    EXPECT_EQ(Interface()->QueryRemoteCName(12, block), ZEQ_E_FAIL);
    EXPECT_EQ(Interface()->SetLocalCName("x"), ZEQ_E_FAIL);
    EXPECT_EQ(Interface()->GetLocalCName(block), ZEQ_E_FAIL);
    EXPECT_EQ(Interface()->Failover(), ZEQ_E_FAIL);
    EXPECT_EQ(Interface()->OnSend(), ZEQ_E_FAIL);
    for (const char* line : {"CZeqMediaSession::QueryRemoteCName fail for m_pRTPSessionClient is NULL, ssrc = 12",
                             "CZeqMediaSession::SetLocalCName fail for m_pRTPSessionClient is NULL",
                             "CZeqMediaSession::GetLocalCName fail for m_pRTPSessionClient is NULL",
                             "CZeqMediaSession::Failover fail for m_pRTPSessionClient is NULL",
                             "CZeqMediaSession::OnSend failed for m_pRTPSessionClient is NULL"})
        EXPECT_TRUE(capture.Has(Line(line))) << line;
}

TEST_F(SessionNames, TheRequesterIsTheSessionWithAReference)
{
    Make();
    EXPECT_EQ(Interface()->GetSimulcastRequester(nullptr), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::GetSimulcastRequester, Invalid arguments, ppRequester = 0x0")));
    zeq::IZeqSimulcastRequester* requester = nullptr;
    const uint32_t before = session->GetRefCount();
    ASSERT_EQ(Interface()->GetSimulcastRequester(&requester), ZEQ_S_OK);
    // The cast yields the address of the requester interface within the session, which need not
    // equal the address of the session object itself.
    EXPECT_EQ(requester, static_cast<zeq::IZeqSimulcastRequester*>(session));
    EXPECT_EQ(session->GetRefCount(), before + 1);
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::GetSimulcastRequester, pRequester = " + Hex(requester))));
    // The caller owns the reference it was given; without this Release the session would stay
    // alive beyond the test.
    requester->Release();
}

// A querier is created once per direction and then reused. It belongs to the session, so callers
// must not release it or use it after the session is gone.
TEST_F(SessionNames, OneQuerierPerDirectionHandedOutWithoutAReference)
{
    Make();
    zeq::IZeqRTPPacketQuerier* first = nullptr;
    zeq::IZeqRTPPacketQuerier* again = nullptr;
    zeq::IZeqRTPPacketQuerier* receive = nullptr;
    EXPECT_EQ(Interface()->GetRTPPacketQuerier(zeq::eStreamDirection_Send, nullptr), ZEQ_E_INVALIDARG);
    ASSERT_EQ(Interface()->GetRTPPacketQuerier(zeq::eStreamDirection_Send, &first), ZEQ_S_OK);
    ASSERT_EQ(Interface()->GetRTPPacketQuerier(zeq::eStreamDirection_Send, &again), ZEQ_S_OK);
    ASSERT_EQ(Interface()->GetRTPPacketQuerier(zeq::eStreamDirection_Receive, &receive), ZEQ_S_OK);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, receive);
    // Two queriers exist after three successful requests, so the client counts 1 + 2 = 3
    // references; a second send querier would have made it 4.
    EXPECT_EQ(client.Refs(), 3u) << "the session's reference and one per querier";

    // Starting from a valid pointer shows that an unknown direction clears the output as well as
    // returning an error.
    zeq::IZeqRTPPacketQuerier* other = first;
    EXPECT_EQ(Interface()->GetRTPPacketQuerier(static_cast<zeq::eStreamDirection>(3), &other), ZEQ_E_INVALIDARG);
    EXPECT_EQ(other, nullptr);

    // Drops the last reference to the session, which also destroys its queriers, so first, again
    // and receive dangle from here on. The session pointer is cleared so that it is not used
    // again.
    session->Release();
    session = nullptr;
    EXPECT_EQ(client.Refs(), 0u) << "the queriers go with the session";
}

TEST_F(SessionNames, WithoutAClientNoQuerier)
{
    MakeWithoutClient();
    // The pointer starts as a made-up non-null value that is never dereferenced, so finding
    // nullptr afterwards proves that the call wrote the output even though it failed.
    zeq::IZeqRTPPacketQuerier* querier = reinterpret_cast<zeq::IZeqRTPPacketQuerier*>(uintptr_t{1});
    EXPECT_EQ(Interface()->GetRTPPacketQuerier(zeq::eStreamDirection_Send, &querier), ZEQ_E_POINTER);
    EXPECT_EQ(querier, nullptr);
}

} // namespace
