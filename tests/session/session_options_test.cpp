/*
 * Checks how the session's SetOption and GetOption validate a value, store it, convert it for the
 * stack and map the stack's answer. Each test makes two sessions, one over a recording client and
 * one without a client, and sends them the same options. The client logs each call as text and
 * answers from canned results, so a test compares the last call, the returned code and the trace
 * line. Options that follow one pattern are driven from a table, and those that carry records or
 * have rules of their own get separate tests.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ProcessDefaults.h"
#include "TraceLines.h"
#include "ZeqMediaSession.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/RecordingSessionClient.h"

namespace {

using zeq::CZeqMediaSession;
using zeq::ZeqSessionOption;

// Holds the pair of sessions and the recording client. Make must run before any option is set,
// since both session pointers are null until then.
class SessionOptionsTest : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override { corekit::set_external_trace_mask(4); }
    void TearDown() override
    {
        // Either pointer may still be null when Make stopped early. Releasing here, before the
        // members are destroyed, keeps the client and the hook alive until the sessions are gone.
        for (CZeqMediaSession* s : {session, bare}) {
            if (s)
                s->Release();
        }
    }
    // A session over the recording client and one that has no client.
    void Make(zeq::ZeqSessionType type)
    {
        session = new CZeqMediaSession(type, 7);
        session->AddRef();
        // A failure here leaves Make alone and not the calling test; the second session then stays
        // null, which TearDown allows for.
        ASSERT_EQ(session->Init(), ZEQ_S_OK);
        // This session is never initialized, and that is why it has no client.
        bare = new CZeqMediaSession(type, 7);
        bare->AddRef();
        // Drops the calls that setting up the session made, so that a test sees just those of its
        // own options.
        client.ClearCalls();
    }
    // SetOption takes a pointer to non-const data; the cast lets tests pass constants and
    // literals' storage.
    ZEQRESULT Set(CZeqMediaSession* s, ZeqSessionOption option, const void* value, uint32_t size)
    {
        return s->SetOption(option, const_cast<void*>(value), size);
    }
    // Passes the size of the object itself, so it fits scalars, plain records and the payload type
    // list, which the option takes as a container object and not as its elements. Tests that need
    // another size use the overload above.
    template <class T>
    ZEQRESULT Set(ZeqSessionOption option, const T& value)
    {
        return Set(session, option, &value, sizeof(value));
    }
    // A line of a session, which ends in the session's address.
    std::string Line(const std::string& text, const CZeqMediaSession* s = nullptr) const
    {
        return zeqtest::ThisLine(text, s ? s : session);
    }
    // The empty string stands for no call at all, which matches the empty call text of the
    // EnableRTCP row in the table.
    std::string LastCall() const
    {
        auto calls = client.Calls();
        return calls.empty() ? std::string() : calls.back();
    }

    zeqtest::RecordingSessionClient client;
    zeqtest::RecordedClientRequest request;
    // Takes the addresses of the client and the request, so it must be declared after them; being
    // destroyed in reverse order, it goes before they do.
    zeqtest::RecordingVeloHookScope hook{&client, &request};
    corekit::testing::TraceCapture capture;
    CZeqMediaSession* session = nullptr;
    CZeqMediaSession* bare = nullptr;
};

// Result legend: S the stack's 0 or ZEQ_E_FAIL, O always 0, A the stack's
// answer as is, - no client call. No-client legend: E ZEQ_E_POINTER with
// the line, e ZEQ_E_POINTER without it, O 0 silently, L 0 with the success
// line, - the option does not use the client.
struct PlainRow {
    ZeqSessionOption option;
    uint32_t size;
    // True when the option accepts more bytes than it needs, false when the size has to match
    // exactly.
    bool atLeast;
    // Copied to the start of a zeroed buffer in the machine's byte order, so a one-byte option
    // sees the low byte on a little-endian machine.
    uint64_t value;
    // The call as the client logs it, arguments included, so the conversion of the value is
    // checked together with the method.
    const char* call;
    char result;
    char noClient;
};

// Some values are chosen to show a conversion. The packet size 0x12345 keeps its low 16 bits,
// 0x2345 = 9029; a FecProbing value of 2 arrives as 1, while the session flag 7 stays 7. The two
// epoch numbers need more than 32 bits, so a narrowed value would be noticed. 4294967295 is the
// largest 32-bit value, passed as the first argument of SetStreamOption. A new row needs both
// legend letters, and its method name before the bracket must be the one the client uses for
// canned results.
const PlainRow kPlainRows[] = {
    {zeq::ZeqSessionOption_EnableRTCP, 1, false, 0, "", '-', '-'},
    {zeq::ZeqSessionOption_InitialBandwidth, 4, false, 64000, "SetInitialBandwidth(64000)", 'S', 'E'},
    {zeq::ZeqSessionOption_MaxPacketSize, 4, false, 0x12345, "SetMaxPacketSize(9029)", 'S', 'E'},
    {zeq::ZeqSessionOption_MaxBandwidth, 4, false, 5000, "SetMaxBandwidth(5000)", 'S', 'E'},
    {zeq::ZeqSessionOption_EnableSendingFilterFeedback, 1, false, 1, "SetSendingFilterSink(set)", 'O', 'E'},
    {zeq::ZeqSessionOption_EnableHaldeSCR, 1, false, 1, "EnableSCR(1)", 'S', 'e'},
    {zeq::ZeqSessionOption_MaxFecOverhead, 4, false, 30, "SetMaxFecOverhead(30)", 'S', 'E'},
    {zeq::ZeqSessionOption_FecProbing, 1, false, 2, "EnableFecProbing(1)", 'S', 'E'},
    {zeq::ZeqSessionOption_DynamicFecLevelScheme, 4, false, 3, "SetDynamicFecLevelScheme(3)", 'S', 'E'},
    {zeq::ZeqSessionOption_StreamBandwidth, 200, false, 1, "SetStreamBandwidth(set)", 'A', 'E'},
    {zeq::ZeqSessionOption_MaxSendingDelay, 4, false, 250, "SetMaxSendingDelay(250)", 'S', 'E'},
    {zeq::ZeqSessionOption_FeatureToggles, 8, true, 5, "SetFeatureToggles(set)", 'S', 'E'},
    {zeq::ZeqSessionOption_RecordLossData, 1, false, 1, "SetRecordLossData(1)", 'S', 'E'},
    {zeq::ZeqSessionOption_RTPSessionFlag, 1, true, 7, "SetRTPSessionFlag(7)", 'S', 'e'},
    {zeq::ZeqSessionOption_HaldeSCRVersion, 1, false, 2, "SetSCRVersion(2)", 'S', 'e'},
    {zeq::ZeqSessionOption_SharingOverVideoPipeline, 1, false, 1, "SetStreamOption(4294967295,5,1)", 'S', 'E'},
    {zeq::ZeqSessionOption_TransportUpdated, 4, false, 9, "SetStreamOption(4294967295,6,4)", 'S', 'E'},
    {zeq::ZeqSessionOption_EnableMSync, 1, true, 1, "EnableMSync(1)", 'S', 'E'},
    {zeq::ZeqSessionOption_DisableResponseMSync, 1, true, 1, "DisableResponseMSync(1)", 'S', 'E'},
    {zeq::ZeqSessionOption_EnableFIR, 1, true, 1, "EnableFIR(1)", 'S', 'E'},
    {zeq::ZeqSessionOption_EnablePLI, 1, true, 0, "EnablePLI(0)", 'S', 'E'},
    {zeq::ZeqSessionOption_Enable_TMMBR, 1, false, 1, "EnableTMMBR(1)", 'S', 'E'},
    {zeq::ZeqSessionOption_Enable_Sending_CSRC, 1, false, 1, "EnableSendingCSRC(1)", 'S', 'E'},
    {zeq::ZeqSessionOption_Enable_FEC, 1, true, 1, "EnableFEC(1)", 'S', 'E'},
    {zeq::ZeqSessionOption_EnableRTXLongDelayTolerantOptmization, 1, false, 1, "SetStreamOption(4294967295,10,1)", 'S',
     'E'},
    {zeq::ZeqSessionOption_UseOneSendingSSRC, 1, true, 1, "UseOneSendingSSRC(1)", 'A', 'O'},
    {zeq::ZeqSessionOption_EnableBandwidthRollback, 1, true, 1, "EnableBandwidthRollback(1)", 'S', 'O'},
    {zeq::ZeqSessionOption_SetUseEpoch, 8, true, 123456789012, "SetUseEpoch(123456789012)", 'S', 'O'},
    {zeq::ZeqSessionOption_PurgeKeyBefore, 8, true, 123456789012, "PurgeKeyBefore(123456789012)", 'S', 'O'},
    {zeq::ZeqSessionOption_Enable_FECForRTX, 1, true, 1, "EnableFECForRTX(1)", 'S', 'E'},
    {zeq::ZeqSessionOption_Enable_RTXForFEC, 1, true, 1, "EnableRTXForFEC(1)", 'S', 'E'},
    {zeq::ZeqSessionOption_Transport_Reconnected, 1, false, 1, "OnTransportReconnected()", 'S', 'E'},
    {zeq::ZeqSessionOption_Enable_HybridResilience, 1, true, 1, "EnableHybridResilience(1)", 'S', 'L'},
    {zeq::ZeqSessionOption_EnableMultiSSRCforSRTP, 1, true, 1, "EnableMultiSSRCforSRTP(1)", 'S', 'O'},
    {zeq::ZeqSessionOption_EnableAsmRsm, 1, false, 1, "EnableAsmRsm(1)", 'S', 'E'},
    {zeq::ZeqSessionOption_EnableRtpPaddingToProbe, 1, true, 1, "EnableRtpPaddingToProbe(1)", 'S', 'O'},
    {zeq::ZeqSessionOption_EnableAudioDynamicFec, 1, false, 1, "EnableAudioDynamicFec(1)", 'S', 'E'},
    {zeq::ZeqSessionOption_EnablePeloFreshAPI, 1, false, 1, "EnablePeloFreshAPI(1)", 'S', 'E'},
    {zeq::ZeqSessionOption_CleanOverlappedStreams, 1, true, 1, "CleanOverlappedStreams(1)", 'S', 'L'},
    {zeq::ZeqSessionOption_UsingHexel, 1, true, 1, "SetUsingHexel(1)", 'A', 'e'},
    {zeq::ZeqSessionOption_Enable_RTX, 1, true, 1, "EnableRTX(1)", 'S', 'L'},
    {zeq::ZeqSessionOption_EnableSframe, 1, true, 1, "EnableSframe(1)", 'S', 'O'},
};

// Cuts the arguments off a logged call to get the key for the canned results:
// "SetMaxPacketSize(9029)" gives "SetMaxPacketSize".
std::string NameOf(ZeqSessionOption option, const std::string& call)
{
    (void)option;
    return call.substr(0, call.find('('));
}

TEST_F(SessionOptionsTest, PlainOptionsByTable)
{
    Make(zeq::ZeqSessionType_Audio);
    for (const PlainRow& row : kPlainRows) {
        const std::string where = std::to_string(static_cast<int>(row.option));
        // Larger than the biggest size any row asks for, 200 + 1, so that a wrong size never makes
        // the session read past the buffer.
        uint8_t value[256] = {};
        std::memcpy(value, &row.value, sizeof(row.value));

        // With a client that succeeds.
        client.ClearCalls();
        EXPECT_EQ(Set(session, row.option, value, row.size), ZEQ_S_OK) << where;
        EXPECT_EQ(LastCall(), row.call) << where;
        if (row.result == '-') {
            EXPECT_TRUE(client.Calls().empty()) << where;
        }

        // With a client that refuses.
        if (row.result != '-') {
            const std::string op = NameOf(row.option, row.call);
            client.results[op] = 5;
            // The same refusal of 5 has three outcomes: S hides it behind ZEQ_E_FAIL, O ignores it
            // and A hands back the 5.
            const ZEQRESULT expected = row.result == 'S' ? ZEQ_E_FAIL : row.result == 'O' ? ZEQ_S_OK : 5;
            EXPECT_EQ(Set(session, row.option, value, row.size), expected) << where;
            // Several rows share SetStreamOption, so a refusal left behind would make a later row
            // fail its first check.
            client.results.erase(op);
        }

        // Without a client.
        capture.Clear();
        client.ClearCalls();
        // The letters O and L, and the row that uses no client, all succeed without one.
        const ZEQRESULT noClient = row.noClient == 'E' || row.noClient == 'e' ? ZEQ_E_POINTER : ZEQ_S_OK;
        EXPECT_EQ(Set(bare, row.option, value, row.size), noClient) << where;
        EXPECT_TRUE(client.Calls().empty()) << where;
        EXPECT_EQ(capture.Contains("can't find RTP session"), row.noClient == 'E') << where;
        if (row.noClient == 'L' || row.noClient == 'O') {
            EXPECT_EQ(capture.Contains("CZeqMediaSession::SetOption, ZeqSessionOption_"), row.noClient == 'L') << where;
        }

        // Sizes: an exact size is exact; "at least" refuses fewer bytes.
        client.ClearCalls();
        if (!row.atLeast) {
            EXPECT_EQ(Set(session, row.option, value, row.size + 1), ZEQ_E_INVALIDARG) << where;
            EXPECT_TRUE(capture.Contains(", error size, uSize = " + std::to_string(row.size + 1))) << where;
        } else {
            // Three bytes too many are still taken, and this makes the one call counted below.
            EXPECT_EQ(Set(session, row.option, value, row.size + 3), ZEQ_S_OK) << where;
            // A one-byte option has no smaller size to try here, since size 0 is refused by the
            // dispatch and is covered at the end of the loop.
            if (row.size > 1) {
                EXPECT_EQ(Set(session, row.option, value, row.size - 1), ZEQ_E_INVALIDARG) << where;
            }
        }
        // A size that was refused must not have reached the client: an exact row counts 0 calls,
        // and an "at least" row counts 1, from the larger size alone.
        EXPECT_EQ(client.Count(row.call), row.atLeast && row.result != '-' ? 1 : 0) << where;

        // The dispatch refuses a null value or no size before anything else.
        EXPECT_EQ(Set(session, row.option, nullptr, row.size), ZEQ_E_INVALIDARG) << where;
        EXPECT_EQ(Set(session, row.option, value, 0), ZEQ_E_INVALIDARG) << where;
    }
}

TEST_F(SessionOptionsTest, DispatchLinesAndUnsupportedOptions)
{
    Make(zeq::ZeqSessionType_Audio);
    uint32_t value = 250;
    EXPECT_EQ(Set(zeq::ZeqSessionOption_MaxSendingDelay, value), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::SetOption, ZeqSessionOption_MaxSendingDelay, maxDelay = 250, "
                                 "m_eSessionType = 0, result = 0")));
    // Cleared here so that the empty call list further down covers every refused option of this
    // test up to that point.
    client.ClearCalls();
    EXPECT_EQ(Set(session, zeq::ZeqSessionOption_InitialBandwidth, &value, 3), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(
        capture.Has(Line("CZeqMediaSession::SetOption, ZeqSessionOption_InitialBandwidth, error size, uSize = 3")));
    EXPECT_EQ(Set(session, zeq::ZeqSessionOption_DynamicFecLevelScheme, &value, 2), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::SetOption, ZeqSessionOption_DynamicFecLevelScheme, error size, "
                                 "uSize = 2, expect uSize = 4")));
    EXPECT_EQ(Set(session, zeq::ZeqSessionOption_Transport_Reconnected, nullptr, 1), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(
        capture.Has(Line("CZeqMediaSession::SetOption, Invalid arguments, eOption = 2016, pValue = 0x0, uSize = "
                         "1, m_eSessionType = 0")));
    // The value and size are valid, which leaves the option number as the sole reason for the
    // refusal. Negative numbers are printed with their sign.
    for (int option : {15, 33, 1999, 2030, 2031, -1}) {
        EXPECT_EQ(Set(session, static_cast<ZeqSessionOption>(option), &value, 4), ZEQ_E_INVALIDARG) << option;
        EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::SetOption, can't supported option, eOption = " +
                                     std::to_string(option) + ", m_eSessionType = 0")));
    }
    EXPECT_TRUE(client.Calls().empty());

    // Clears the lines so far, because the next check is that neither the accepted flag nor the
    // missing client leaves a line with this option's name.
    capture.Clear();
    uint8_t flag = 1;
    EXPECT_EQ(Set(zeq::ZeqSessionOption_RTPSessionFlag, flag), ZEQ_S_OK);
    EXPECT_EQ(Set(bare, zeq::ZeqSessionOption_RTPSessionFlag, &flag, 1), ZEQ_E_POINTER);
    EXPECT_FALSE(capture.Contains("RTPSessionFlag")) << "option 24 writes no line when taken";
    client.results["SetRTPSessionFlag"] = 5;
    EXPECT_EQ(Set(zeq::ZeqSessionOption_RTPSessionFlag, flag), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::SetOption, ZeqSessionOption_RTPSessionFlag, flag = 1, "
                                 "m_eSessionType = 0, result = 5")))
        << "a refusal is traced";
    client.results.erase("SetRTPSessionFlag");

    // Switching the feedback off passes a null sink, and switching it on passes the session
    // itself, seen as a sending filter sink.
    uint8_t off = 0;
    EXPECT_EQ(Set(zeq::ZeqSessionOption_EnableSendingFilterFeedback, off), ZEQ_S_OK);
    EXPECT_EQ(LastCall(), "SetSendingFilterSink(null)");
    EXPECT_EQ(Set(zeq::ZeqSessionOption_EnableSendingFilterFeedback, flag), ZEQ_S_OK);
    EXPECT_EQ(client.sendingFilterSink, static_cast<velo::ISendingFilterSink*>(session));
}

TEST_F(SessionOptionsTest, StoredOptionsAreReadBackAndKeptWithoutAClient)
{
    Make(zeq::ZeqSessionType_Video);
    uint8_t byte = 0;
    EXPECT_EQ(Set(zeq::ZeqSessionOption_EnableRTCP, byte), ZEQ_S_OK);
    // Starts at 9, so the 0 read back must have been written by GetOption.
    uint8_t out = 9;
    capture.Clear();
    EXPECT_EQ(session->GetOption(zeq::ZeqSessionOption_EnableRTCP, &out, 1), ZEQ_S_OK);
    EXPECT_EQ(out, 0);
    EXPECT_TRUE(
        capture.Has(Line("CZeqMediaSession::GetOption, ZeqSessionOption_EnableRTCP, value = 0, m_eSessionType = 1")));
    EXPECT_TRUE(client.Calls().empty());

    byte = 1;
    // The call reports the missing client, but the value has been stored by then. The variable
    // still holds 0 from the earlier read, so the 1 below comes from the session.
    EXPECT_EQ(Set(bare, zeq::ZeqSessionOption_EnableHaldeSCR, &byte, 1), ZEQ_E_POINTER);
    capture.Clear();
    EXPECT_EQ(bare->GetOption(zeq::ZeqSessionOption_EnableHaldeSCR, &out, 1), ZEQ_S_OK);
    EXPECT_EQ(out, 1) << "stored before the client is looked at";
    EXPECT_FALSE(capture.Contains("GetOption")) << "reading option 13 writes no line";

    // Audio-only option on a video session: refused before the size, silently.
    capture.Clear();
    // Size 5 is wrong for this one-byte option as well, and a size error would be traced; that no
    // line appears shows which check comes first.
    EXPECT_EQ(Set(session, zeq::ZeqSessionOption_EnableAudioDynamicFec, &byte, 5), ZEQ_E_INVALIDARG);
    EXPECT_FALSE(capture.Contains("EnableAudioDynamicFec"));
    EXPECT_TRUE(client.Calls().empty());
}

TEST_F(SessionOptionsTest, PacketizationModeRules)
{
    Make(zeq::ZeqSessionType_Video);
    uint32_t mode = 2;
    // Mode 2 is refused on a session that does have a client, with the same code as a missing
    // client; the trace line tells the cases apart. The refused mode is not stored: the read below
    // replaces 7 with 0.
    EXPECT_EQ(Set(zeq::ZeqSessionOption_PacketizationMode, mode), ZEQ_E_POINTER);
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::SetOption, ZeqSessionOption_PacketizationMode, can't support "
                                 "packetization mode, ePacketizationMode = 2")));
    uint32_t out = 7;
    ASSERT_EQ(session->GetOption(zeq::ZeqSessionOption_PacketizationMode, &out, 4), ZEQ_S_OK);
    EXPECT_EQ(out, 0u);
    EXPECT_TRUE(client.Calls().empty());

    mode = 1;
    // An accepted mode is stored before the client is called. The client's 9 is returned unmapped,
    // and the stored 1 is not rolled back.
    client.results["SetPacketizationMode"] = 9;
    EXPECT_EQ(Set(zeq::ZeqSessionOption_PacketizationMode, mode), 9) << "the stack's code as is";
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::SetOption, ZeqSessionOption_PacketizationMode, RTP session call "
                                 "SetPacketizationMode fail, result = 9, ePacketizationMode = 1")));
    ASSERT_EQ(session->GetOption(zeq::ZeqSessionOption_PacketizationMode, &out, 4), ZEQ_S_OK);
    EXPECT_EQ(out, 1u) << "the mode stays stored";

    // The same order holds without a client: the call fails, yet the mode can be read back
    // afterwards.
    EXPECT_EQ(Set(bare, zeq::ZeqSessionOption_PacketizationMode, &mode, 4), ZEQ_E_POINTER);
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::SetOption, ZeqSessionOption_PacketizationMode, can't find RTP "
                                 "session, ePacketizationMode = 1",
                                 bare)));
    ASSERT_EQ(bare->GetOption(zeq::ZeqSessionOption_PacketizationMode, &out, 4), ZEQ_S_OK);
    EXPECT_EQ(out, 1u);
    EXPECT_EQ(Set(session, zeq::ZeqSessionOption_PacketizationMode, &mode, 8), ZEQ_E_INVALIDARG);
}

TEST_F(SessionOptionsTest, ReadableOptions)
{
    Make(zeq::ZeqSessionType_Video);
    client.outValues = {{"GetInitialBandwidth", 777}, {"GetMaxPacketSize", 1500}, {"GetDynamicFecLevelScheme", 4}};
    // For this option the client's return value is the answer itself and not an error code, so 1
    // is read back as a byte of 1 with success.
    client.results["GetRecordLossData"] = 1;
    uint32_t value = 0;
    EXPECT_EQ(session->GetOption(zeq::ZeqSessionOption_InitialBandwidth, &value, 4), ZEQ_S_OK);
    EXPECT_EQ(value, 777u);
    EXPECT_EQ(session->GetOption(zeq::ZeqSessionOption_MaxPacketSize, &value, 4), ZEQ_S_OK);
    EXPECT_EQ(value, 1500u);
    // Eight bytes for a four-byte option, which is accepted, while three are refused. The scheme
    // number 4 is found in the first byte on a little-endian machine.
    uint8_t wide[8] = {};
    EXPECT_EQ(session->GetOption(zeq::ZeqSessionOption_DynamicFecLevelScheme, wide, 8), ZEQ_S_OK);
    EXPECT_EQ(wide[0], 4);
    EXPECT_EQ(session->GetOption(zeq::ZeqSessionOption_DynamicFecLevelScheme, wide, 3), ZEQ_E_INVALIDARG);
    uint8_t byte = 0;
    EXPECT_EQ(session->GetOption(zeq::ZeqSessionOption_RecordLossData, &byte, 1), ZEQ_S_OK);
    EXPECT_EQ(byte, 1);
    // A refusal by the client is not passed on for the feature toggles, unlike the RTCP evidence
    // below, where it becomes ZEQ_E_FAIL.
    client.results["GetFeatureToggles"] = 3;
    EXPECT_EQ(session->GetOption(zeq::ZeqSessionOption_FeatureToggles, wide, 8), ZEQ_S_OK) << "always 0";
    uint8_t evidence[20] = {};
    EXPECT_EQ(session->GetOption(zeq::ZeqSessionOption_MediaFlowRtcpEvidence, evidence, 20), ZEQ_S_OK);
    client.results["GetMediaFlowRtcpEvidence"] = 1;
    EXPECT_EQ(session->GetOption(zeq::ZeqSessionOption_MediaFlowRtcpEvidence, evidence, 20), ZEQ_E_FAIL);
    EXPECT_EQ(session->GetOption(zeq::ZeqSessionOption_MediaFlowRtcpEvidence, evidence, 16), ZEQ_E_INVALIDARG);

    client.results["GetMaxPacketSize"] = 1;
    // A recognizable old value, to show that a failed read does not write a partial or default
    // result.
    value = 55;
    EXPECT_EQ(session->GetOption(zeq::ZeqSessionOption_MaxPacketSize, &value, 4), ZEQ_E_FAIL);
    EXPECT_EQ(value, 55u) << "untouched on failure";
    // Succeeds while GetMaxPacketSize is still set to refuse, so this value does not depend on
    // that call.
    EXPECT_EQ(session->GetOption(zeq::ZeqSessionOption_MaxRTPPayloadSize, &value, 4), ZEQ_S_OK);
    EXPECT_EQ(value, 1184u);

    // These numbers are known but cannot be read, which is a different answer from the unsupported
    // numbers in the loop below, where ZEQ_E_INVALIDARG is returned.
    for (int option : {3, 4, 5, 6, 12, 16, 17}) {
        EXPECT_EQ(session->GetOption(static_cast<ZeqSessionOption>(option), wide, 1), ZEQ_E_NOTIMPL) << option;
    }
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::GetOption, ZeqSessionOption_RTPFecInfo is not implemented, "
                                 "m_eSessionType = 1, m_bFecEnabled = 0")));
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::GetOption, ZeqSessionOption_RTPExtension is not implemented, "
                                 "m_eSessionType = 1")));
    for (int option : {2, 10, 2029, 2031}) {
        EXPECT_EQ(session->GetOption(static_cast<ZeqSessionOption>(option), wide, 8), ZEQ_E_INVALIDARG) << option;
        EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::GetOption, can't supported option, eOption = " +
                                     std::to_string(option) + ", m_eSessionType = 1")));
    }
    EXPECT_EQ(session->GetOption(zeq::ZeqSessionOption_InitialBandwidth, nullptr, 4), ZEQ_E_INVALIDARG);

    // Reading an option that lives in the client needs one; the stored options in the earlier
    // tests could be read without it.
    EXPECT_EQ(bare->GetOption(zeq::ZeqSessionOption_InitialBandwidth, &value, 4), ZEQ_E_POINTER);
    EXPECT_TRUE(capture.Has(
        Line("CZeqMediaSession::GetOption, ZeqSessionOption_InitialBandwidth, can't find RTP session", bare)));
}

// ---- record options ----

TEST_F(SessionOptionsTest, QosRecordFollowsTheOptions)
{
    Make(zeq::ZeqSessionType_Video);
    // The second number in StartQoS(3,7) is the id given to the constructor in Make, which happens
    // to equal the mode set here. The three values after the enable flag reach the client
    // unchanged.
    zeq::ZeqQosConfig config{7, 1, 11, 12, 13};
    EXPECT_EQ(Set(zeq::ZeqSessionOption_EnableQOS, config), ZEQ_S_OK);
    EXPECT_EQ(LastCall(), "StartQoS(3,7)") << "mode 7 is taken as 3; the call id goes in";
    // The default label has 14 characters and is sent with a length of 15, so its terminating zero
    // counts. The string is built with an explicit length to keep that zero in the comparison.
    EXPECT_EQ(client.qosLabel, std::string("ZeqSessionPeer", 15));
    EXPECT_EQ(client.qos.uLabelLength, 15u);
    EXPECT_EQ(client.qos.uParamA, 11);
    EXPECT_EQ(client.qos.uParamB, 12);
    EXPECT_EQ(client.qos.uParamC, 13);
    EXPECT_EQ(client.qos.uPrimaryPriority, 20);

    // Five characters without a terminating zero, so the session has to go by the size. The length
    // sent later is 5, with no zero counted, unlike the default label.
    const char label[] = {'p', 'e', 'e', 'r', '2'};
    EXPECT_EQ(Set(session, zeq::ZeqSessionOption_SetQosLabel, label, 5), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::SetOption, ZeqSessionOption_SetQosLabel, uSize = 5, label = peer2, "
                                 "m_eSessionType = 1")));
    uint8_t priority = 33;
    EXPECT_EQ(Set(zeq::ZeqSessionOption_SetQosPriority, priority), ZEQ_S_OK);
    EXPECT_EQ(Set(session, zeq::ZeqSessionOption_SetQosPriority, &priority, 2), ZEQ_E_INVALIDARG);
    // Both values are merely stored and take effect with the next EnableQOS, so the count is still
    // the one start made above.
    EXPECT_EQ(client.Count("StartQoS"), 1) << "label and priority call nothing themselves";
    config = {2, 1, 0, 0, 0};
    // The client still receives the whole record before it refuses, which is why label, priority
    // and mode can be checked after the failure. Mode 2 arrives as 2, whereas 7 was changed to 3.
    client.results["StartQoS"] = 4;
    EXPECT_EQ(Set(zeq::ZeqSessionOption_EnableQOS, config), ZEQ_E_FAIL);
    EXPECT_EQ(client.qosLabel, "peer2");
    EXPECT_EQ(client.qos.uLabelLength, 5u);
    EXPECT_EQ(client.qos.uPrimaryPriority, 33);
    EXPECT_EQ(client.qos.uQosMode, 2u);
    uint8_t enabled = 0;
    EXPECT_EQ(session->GetOption(zeq::ZeqSessionOption_EnableQOS, &enabled, 1), ZEQ_S_OK);
    EXPECT_EQ(enabled, 1) << "the flag follows the option even when the stack refused";

    // The canned refusal belongs to StartQoS, so stopping succeeds while it is still in place.
    config.bQosEnabled = 0;
    EXPECT_EQ(Set(zeq::ZeqSessionOption_EnableQOS, config), ZEQ_S_OK);
    EXPECT_EQ(LastCall(), "StopQoS()");
    EXPECT_EQ(Set(bare, zeq::ZeqSessionOption_EnableQOS, &config, 8), ZEQ_E_POINTER);

    zeq::ZeqQosPauseConfig pause{2, 1};
    EXPECT_EQ(Set(zeq::ZeqSessionOption_PauseQOS, pause), ZEQ_S_OK);
    EXPECT_EQ(LastCall(), "PauseQoS(1)");
    pause = {3, 0};
    EXPECT_EQ(Set(zeq::ZeqSessionOption_PauseQOS, pause), ZEQ_S_OK);
    EXPECT_EQ(LastCall(), "ResumeQoS(0)");
}

TEST_F(SessionOptionsTest, FecRecordsAndTheFecFlag)
{
    Make(zeq::ZeqSessionType_Video);
    zeq::ZeqRTPFecInfo info{};
    // The values differ so that a change of order shows: 20 and 24 swap places on the way, 24
    // going to uByte10 and 20 to uValue12.
    info.local = {1, 96, {}, 5, 16, 17, 20, 24, 28, {1, 2, 3}};
    info.remote.uPayloadType = 97;
    EXPECT_EQ(Set(zeq::ZeqSessionOption_RTPFecInfo, info), ZEQ_S_OK);
    // One option makes two client calls, for direction 2 and then for direction 1, in that order.
    ASSERT_EQ(client.Calls(), (std::vector<std::string>{"SetFecInfo(2)", "SetFecInfo(1)"}));
    const velo::VELOFecRecord& local = client.fecLocal[0];
    EXPECT_EQ(local.uFirst, 1);
    EXPECT_EQ(local.uPayloadType, 96);
    EXPECT_EQ(local.uFecType, 5u);
    EXPECT_EQ(local.uByte8, 16);
    EXPECT_EQ(local.uByte9, 17);
    EXPECT_EQ(local.uByte10, 24);
    EXPECT_EQ(local.uValue12, 20u);
    EXPECT_EQ(local.uValue16, 28u);
    EXPECT_EQ(local.values, (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(client.fecRemote[0].uPayloadType, 97);

    // Only the second call fails: both are made and the flag drops.
    client.ClearCalls();
    // Queued results are used up one call at a time, so the first call succeeds and the second
    // returns 3. A single canned result would refuse both calls and could not show that the second
    // failure alone is enough.
    client.queued["SetFecInfo"] = {0, 3};
    EXPECT_EQ(Set(zeq::ZeqSessionOption_RTPFecInfo, info), ZEQ_E_FAIL);
    EXPECT_EQ(client.Count("SetFecInfo"), 2);
    uint8_t any = 0;
    // FecProbing cannot be read, but the line that says so prints the FEC flag, and that is how
    // the test gets to see it.
    EXPECT_EQ(session->GetOption(zeq::ZeqSessionOption_FecProbing, &any, 1), ZEQ_E_NOTIMPL);
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::GetOption, ZeqSessionOption_FecProbing is not implemented, "
                                 "m_eSessionType = 1, m_bFecEnabled = 0")));
    EXPECT_EQ(Set(bare, zeq::ZeqSessionOption_RTPFecInfo, &info, sizeof(info)), ZEQ_E_POINTER);
}

TEST_F(SessionOptionsTest, ExtensionsAndPayloadTypesCarryTheirDirections)
{
    Make(zeq::ZeqSessionType_Video);
    const char* uri = "urn:ietf:params:rtp-hdrext:toffset";
    // The plain record names no direction and the session supplies 3; the extended record below
    // carries its own.
    zeq::ZeqRTPExtension extension{uri, 2};
    EXPECT_EQ(Set(zeq::ZeqSessionOption_RTPExtension, extension), ZEQ_S_OK);
    EXPECT_EQ(LastCall(), "AddRTPExtension(2,3)");
    EXPECT_EQ(client.Count(std::string("AddRTPExtension.") + uri), 1);
    zeq::ZeqRTPExtensionEx ex{uri, 3, 4};
    EXPECT_EQ(Set(zeq::ZeqSessionOption_RTPExtensionEx, ex), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(
        capture.Has(Line("CZeqMediaSession::SetOption, ZeqSessionOption_RTPExtensionEx, invalid direction: 4")));
    // The direction is checked ahead of the client, so a session without one still answers with
    // the argument error.
    EXPECT_EQ(Set(bare, zeq::ZeqSessionOption_RTPExtensionEx, &ex, 16), ZEQ_E_INVALIDARG) << "before the client";
    ex.uDir = 2;
    EXPECT_EQ(Set(zeq::ZeqSessionOption_RTPExtensionEx, ex), ZEQ_S_OK);
    EXPECT_EQ(LastCall(), "AddRTPExtension(3,2)");

    zeq::ZeqCodecPayloadTypeMap map{100, 97, 90000};
    EXPECT_EQ(Set(zeq::ZeqSessionOption_CodecPayloadTypeMap, map), ZEQ_S_OK);
    EXPECT_EQ(LastCall(), "SetCodecPayloadType(100,97,90000,3)");
    // Values on both sides of the valid range. This option looks for the client first, the
    // opposite of RTPExtensionEx: with a client the bad direction gives ZEQ_E_FAIL, without one it
    // gives ZEQ_E_POINTER and the direction does not matter.
    for (uint32_t dir : {0u, 4u}) {
        zeq::ZeqCodecPayloadTypeMapEx mapEx{104, 96, 90000, dir};
        EXPECT_EQ(Set(zeq::ZeqSessionOption_CodecPayloadTypeMap_Ext, mapEx), ZEQ_E_FAIL) << dir;
        EXPECT_EQ(Set(bare, zeq::ZeqSessionOption_CodecPayloadTypeMap_Ext, &mapEx, 16), ZEQ_E_POINTER) << dir;
    }
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::SetOption, ZeqSessionOption_CodecPayloadTypeMap_Ext, dir is out of "
                                 "range, pCodecPayloadTypeMap->dir = 4")));
    zeq::ZeqCodecPayloadTypeMapEx mapEx{104, 96, 90000, 2};
    EXPECT_EQ(Set(zeq::ZeqSessionOption_CodecPayloadTypeMap_Ext, mapEx), ZEQ_S_OK);
    EXPECT_EQ(LastCall(), "SetCodecPayloadType(104,96,90000,2)");

    // An empty list is valid and is passed on with a count of 0.
    zeq::ZeqCodecPayloadTypeList list;
    EXPECT_EQ(Set(zeq::ZeqSessionOption_CodecPayloadTypeMap_Vid, list), ZEQ_S_OK);
    EXPECT_EQ(LastCall(), "SetCodecPayloadTypeList(0)");
    // Each entry brings its own direction, so one call can mix them.
    list = {{100, 97, 90000, 3}, {104, 96, 90000, 1}};
    EXPECT_EQ(Set(zeq::ZeqSessionOption_CodecPayloadTypeMap_Vid, list), ZEQ_S_OK);
    ASSERT_EQ(client.payloadTypes.size(), 2u);
    EXPECT_EQ(client.payloadTypes[1].uCodecType, 104u);
    EXPECT_EQ(client.payloadTypes[1].uPayloadType, 96);
    EXPECT_EQ(client.payloadTypes[1].uDirection, 1u);
    // One more than the 255 that eight bits can hold; cut down, 256 would become 0 and look like
    // an empty list. It is refused before the client is called.
    list.assign(256, {100, 97, 90000, 3});
    client.ClearCalls();
    EXPECT_EQ(Set(zeq::ZeqSessionOption_CodecPayloadTypeMap_Vid, list), ZEQ_E_INVALIDARG)
        << "a count the 8-bit field cannot carry";
    EXPECT_TRUE(client.Calls().empty());
}

TEST_F(SessionOptionsTest, SecurityPicksTheStacksDirectionAndCopiesNoKey)
{
    Make(zeq::ZeqSessionType_Video);
    const uint8_t key[30] = {0xAB};
    const zeq::ZeqEKTConfiguration ekt{1, 2, 3, 4};
    // The key and the EKT record are passed by pointer, so both are locals that live until the end
    // of the test.
    zeq::ZeqSecurityConfiguration config{2, 7, key, 30, 1, 2, 3, &ekt, 1, 44};
    struct Case {
        uint32_t direction;
        const char* call;
    };
    // Directions 2 and 1 both become 1 for the stack, and 0 stays 0.
    for (const Case& c : {Case{2, "SetSecurityConfiguration(1)"}, Case{1, "SetSecurityConfiguration(1)"},
                          Case{0, "SetSecurityConfiguration(0)"}}) {
        config.eSecurityDirection = c.direction;
        EXPECT_EQ(Set(zeq::ZeqSessionOption_SecurityConfiguration, config), ZEQ_S_OK);
        EXPECT_EQ(LastCall(), c.call);
    }
    EXPECT_EQ(client.security.eCryptoSuiteType, 7u);
    EXPECT_EQ(client.security.pKeySalt, key) << "the application's bytes, not a copy";
    EXPECT_EQ(client.security.uKeySaltLength, 30u);
    EXPECT_EQ(client.security.eRTPSecurityService, 1u);
    EXPECT_EQ(client.security.eRTCPSecurityService, 2u);
    EXPECT_EQ(client.security.eFECOrder, 3u);
    EXPECT_EQ(client.security.bOnlyCryptRTP, 1);
    EXPECT_EQ(client.security.uValue44, 44u);
    ASSERT_TRUE(client.securityHadEKT);
    // The EKT record is rearranged as well: of 1, 2, 3, 4 the second value lands in uValue8 and
    // the fourth in uValue20.
    EXPECT_EQ(client.ekt.uValue8, 2u);
    EXPECT_EQ(client.ekt.uValue20, 4);
    EXPECT_FALSE(capture.Contains("0xab")) << "no key byte in a trace line";
    // Without an EKT record the client must be given none, rather than an empty one or the one
    // from the call before.
    config.pEKTConfiguration = nullptr;
    EXPECT_EQ(Set(zeq::ZeqSessionOption_SecurityConfiguration, config), ZEQ_S_OK);
    EXPECT_FALSE(client.securityHadEKT);
}

TEST_F(SessionOptionsTest, SmallRecordsAreConvertedForTheStack)
{
    Make(zeq::ZeqSessionType_Audio);
    zeq::ZeqPeloRtxInfo rtx{1, 98, 200, 500, 0, 2};
    EXPECT_EQ(Set(zeq::ZeqSessionOption_PeloRtxInfo, rtx), ZEQ_S_OK);
    EXPECT_EQ(LastCall(), "SetPeloRtxInfo(2)");
    EXPECT_EQ(client.rtx.uSrtpRTXOrder, 200u);
    EXPECT_EQ(client.rtx.uPayloadType, 98);
    EXPECT_EQ(client.rtx.uMaxBufTimeInMs, 500u);

    // Just the lowest bit of each byte counts: 0xFF gives 1 and 0x02 gives 0. Testing for nonzero
    // would give 1 for both.
    zeq::ZeqRTCPXRConfig xr{0xFF, 0x02};
    EXPECT_EQ(Set(zeq::ZeqSessionOption_EnableRTCPXR, xr), ZEQ_S_OK);
    EXPECT_EQ(LastCall(), "EnableRTCPXR(1,0)");

    zeq::ZeqMutedStatus muted{1, 2};
    EXPECT_EQ(Set(zeq::ZeqSessionOption_MutedStatus, muted), ZEQ_S_OK);
    EXPECT_EQ(LastCall(), "SetMutedStatus(1,2)");
    // The client's 6 comes back as it is, while most record options in this test turn a refusal
    // into ZEQ_E_FAIL.
    client.results["SetMutedStatus"] = 6;
    EXPECT_EQ(Set(zeq::ZeqSessionOption_MutedStatus, muted), 6);

    const uint8_t keyBytes[16] = {};
    zeq::ZeqEpochKey epoch{99, keyBytes, 16, 3, 24, 28};
    // The option needs 30 bytes and this passes exactly that many. The 3 in the record arrives as
    // 1 in the logged call.
    EXPECT_EQ(Set(session, zeq::ZeqSessionOption_UpdateEpochKey, &epoch, 30), ZEQ_S_OK);
    EXPECT_EQ(LastCall(), "UpdateEpochKey(99,16,1,24,28)");
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::SetOption, ZeqSessionOption_UpdateEpochKey, epochId = 99, "
                                 "m_eSessionType = 0, result = 0")));

    zeq::ZeqSframeConfig sframe{5, 6, 7};
    EXPECT_EQ(Set(zeq::ZeqSessionOption_InitSframe, sframe), ZEQ_S_OK);
    EXPECT_EQ(LastCall(), "InitSframe(5,6,7)");
    zeq::ZeqRTPShareType share{3, 4};
    client.results["SetRTPShareType"] = 1;
    EXPECT_EQ(Set(zeq::ZeqSessionOption_RTP_ShareType, share), ZEQ_E_FAIL) << "the stack's refusal is passed on";
    EXPECT_EQ(LastCall(), "SetRTPShareType(3,4)");
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::SetOption, ZeqSessionOption_RTP_ShareType, RTP session call fail, "
                                 "result = 1, m_eSessionType = 0")));
    client.results.erase("SetRTPShareType");
    EXPECT_EQ(Set(zeq::ZeqSessionOption_RTP_ShareType, share), ZEQ_S_OK);

    // The selector is translated: 1 becomes 2 for the stack, and 2, set further down, becomes 0.
    // The other two values pass through.
    zeq::ZeqRTPSessionParameter parameter{1, 77, 16};
    EXPECT_EQ(Set(session, zeq::ZeqSessionOption_RTPSessionParameter, &parameter, 20), ZEQ_S_OK);
    EXPECT_EQ(LastCall(), "SetRTPSessionParameter(2,77,16)");
    parameter.uSelector = 2;
    EXPECT_EQ(Set(zeq::ZeqSessionOption_RTPSessionParameter, parameter), ZEQ_S_OK);
    EXPECT_EQ(LastCall(), "SetRTPSessionParameter(0,77,16)");
    // A refused parameter is not in effect: the caller hears so, and the
    // session writes no line of its own on this option's paths.
    client.results["SetRTPSessionParameter"] = 5;
    capture.Clear();
    EXPECT_EQ(Set(zeq::ZeqSessionOption_RTPSessionParameter, parameter), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Lines().empty());
    client.results.erase("SetRTPSessionParameter");

    zeq::ZeqPeloDREDRecommendation dred{};
    // The call takes bytes 0 and 8 of the record as its two arguments, so each gets a different
    // value.
    dred.bytes[0] = 1;
    dred.bytes[8] = 2;
    EXPECT_EQ(Set(zeq::ZeqSessionOption_EnablePeloDREDRecommendation, dred), ZEQ_S_OK);
    EXPECT_EQ(LastCall(), "EnablePeloDREDRecommendation(1,2)");
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::SetOption, ZeqSessionOption_EnablePeloDREDRecommendation, enable = "
                                 "1, m_eSessionType = 0")));
    client.results["EnablePeloDREDRecommendation"] = 5;
    EXPECT_EQ(Set(zeq::ZeqSessionOption_EnablePeloDREDRecommendation, dred), ZEQ_E_FAIL) << "the refusal is passed on";
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::SetOption, ZeqSessionOption_EnablePeloDREDRecommendation, RTP "
                                 "session call fail, result = 5, m_eSessionType = 0")));
    client.results.erase("EnablePeloDREDRecommendation");
}

TEST_F(SessionOptionsTest, RecordsWithoutSizeCheckRefuseTooFewBytesAndSkipAMissingClient)
{
    Make(zeq::ZeqSessionType_Audio);
    struct Case {
        ZeqSessionOption option;
        // The fewest bytes the option accepts: one less is refused and eight more are still taken.
        uint32_t used;
        // Four of the options report success when there is no client and do nothing; the share
        // type alone reports a failure.
        ZEQRESULT noClient;
    };
    const Case cases[] = {
        {zeq::ZeqSessionOption_MutedStatus, 8, ZEQ_S_OK},          {zeq::ZeqSessionOption_UpdateEpochKey, 30, ZEQ_S_OK},
        {zeq::ZeqSessionOption_InitSframe, 8, ZEQ_S_OK},           {zeq::ZeqSessionOption_RTP_ShareType, 2, ZEQ_E_FAIL},
        {zeq::ZeqSessionOption_RTPSessionParameter, 20, ZEQ_S_OK},
    };
    uint8_t value[64] = {};
    for (const Case& c : cases) {
        const int option = c.option;
        // Uses the session with a client, so the refusal can come from nothing but the size. The
        // last check of this part confirms that no such call got through.
        EXPECT_EQ(Set(session, c.option, value, c.used - 1), ZEQ_E_INVALIDARG) << option;
        EXPECT_EQ(Set(bare, c.option, value, c.used), c.noClient) << option;
        EXPECT_EQ(Set(bare, c.option, value, c.used + 8), c.noClient) << option;
    }
    EXPECT_TRUE(client.Calls().empty());

    // DRED: the session type first, then the size, then the client.
    auto* video = new CZeqMediaSession(zeq::ZeqSessionType_Video, 7);
    // The two sessions from Make are audio, so the type check needs a video session of its own.
    // Its size of 3 is too small as well, yet no size error is traced.
    video->AddRef();
    capture.Clear();
    EXPECT_EQ(Set(video, zeq::ZeqSessionOption_EnablePeloDREDRecommendation, value, 3), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(capture.Lines().empty());
    video->Release();
    // With the right type and 16 bytes the missing client is what remains to fail on, and it is
    // reported by the result alone.
    EXPECT_EQ(Set(bare, zeq::ZeqSessionOption_EnablePeloDREDRecommendation, value, 16), ZEQ_E_POINTER);
    EXPECT_FALSE(capture.Contains("can't find RTP session"));
}

} // namespace
