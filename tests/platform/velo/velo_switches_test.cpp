/*
 * Walks a table of the stack's switches and checks what a media session answers when each is
 * turned on and off. A row pairs an operation of the stack with a function that asks the session
 * for it, the expected result and the expected warning; the table is itself compared with the list
 * the stack reports, so the two must change together. Switches that act are then judged by effect:
 * key picture requests, muting and probing show in a capturing transport, a sink and the counters.
 * The fixtures change the external trace mask for the length of a test and restore it afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "StandInSessions.h"
#include "ZeqMediaSession.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/RtpTestSupport.h"
#include "velo/VeloResult.h"
#include "velo/testing.h"
#include "zeq/ZeqSessionOption.h"

namespace {

using zeq::CZeqMediaSession;

// How a session is asked to turn a switch on (`on`) or off.
using Setter = std::function<ZEQRESULT(CZeqMediaSession&, bool on)>;

// The option and both values are captured by copy, so the setter can stay in the static table.
// `on` stands for the switch being asked for, not for a value of 1: the row of
// DisableResponseMSync passes 0 for on and 1 for off.
Setter Byte(zeq::ZeqSessionOption option, uint8_t on, uint8_t off)
{
    return [=](CZeqMediaSession& s, bool enable) {
        uint8_t value = enable ? on : off;
        return s.SetOption(option, &value, 1);
    };
}

Setter Flag(zeq::ZeqSessionOption option) { return Byte(option, 1, 0); }

// For options of four bytes. Off is sent as 0: the row of MaxBandwidth asks for 64000 and then
// takes it back with 0.
Setter Number(zeq::ZeqSessionOption option, uint32_t on)
{
    return [=](CZeqMediaSession& s, bool enable) {
        uint32_t value = enable ? on : 0;
        return s.SetOption(option, &value, 4);
    };
}

// A record option: `make(on)` builds the value.
template <class Record>
Setter Whole(zeq::ZeqSessionOption option, Record (*make)(bool on), uint32_t size = sizeof(Record))
{
    // The record is built inside the call and lives on its stack, so the session gets a fresh
    // value each time. `make` is a plain function pointer, and `size` can be given where an option
    // is not to be told the whole size of its record.
    return [=](CZeqMediaSession& s, bool enable) {
        Record record = make(enable);
        return s.SetOption(option, &record, size);
    };
}

// Direction 1 is the send side and 2 the receive side, as the steps of the muting test show; each
// has a row of its own in the table.
Setter Muted(uint32_t direction)
{
    return [=](CZeqMediaSession& s, bool on) {
        zeq::ZeqMutedStatus status{uint8_t(on ? 1 : 0), direction};
        return s.SetOption(zeq::ZeqSessionOption_MutedStatus, &status, sizeof status);
    };
}

// The application's selector 1 reaches the stack as 2, any other as 0.
Setter SessionParameter(uint32_t selector)
{
    // The row for SessionParameter(1) is therefore named "SetRTPSessionParameter.2", after the
    // number the stack sees, while SessionParameter(0) keeps 0. On carries the value 5 and off the
    // value 0. The size passed is the named count of bytes read, not the size of the record.
    return [=](CZeqMediaSession& s, bool on) {
        zeq::ZeqRTPSessionParameter parameter{selector, on ? 5u : 0u, 0};
        return s.SetOption(
            zeq::ZeqSessionOption_RTPSessionParameter, &parameter, zeq::kZeqRTPSessionParameterBytesRead);
    };
}

// Asking sets two bits, 0 and 15; off is a record with no toggle set.
velo::VELOFeatureToggles Toggles(bool on) { return velo::VELOFeatureToggles{on ? 0x8001u : 0u}; }

// The count alone tells on from off: the first entry is filled in either way, but with a count of
// 0 it is not part of the list.
velo::VELOStreamBandwidth StreamBandwidth(bool on)
{
    velo::VELOStreamBandwidth record{};
    record.uStreamCount = on ? 1 : 0;
    record.entries[0] = {1, 40000};
    return record;
}

// The record starts all zero, and only its first byte differs between on and off.
zeq::ZeqPeloDREDRecommendation Dred(bool on)
{
    zeq::ZeqPeloDREDRecommendation record{};
    record.bytes[0] = on ? 1 : 0;
    return record;
}

// One switch of the stack as the session reaches it: the stack's operation,
// how the session sets it, and what asking for it answers (ZEQ_S_OK for a
// switch that acts; its effect is checked apart).
struct SwitchRow {
    // The name is also the key under which the stack lists the switch and keeps its setting. Where
    // one operation covers several switches, a dot and the stack's number follow, as in
    // "SetStreamOption.10".
    const char* operation;
    Setter set;
    ZEQRESULT refusal;
    const char* warning; // the stand-in's line when refused
    // The tests pick the session by this: such a row is tried on an audio session, the others on a
    // video one.
    bool audio = false;  // reached through an audio session only
};

// Most refusals reach the caller as this general failure, whatever code the stack gave.
constexpr ZEQRESULT kFail = ZEQ_E_FAIL;
// Options whose answer is the stack's code as it stands.
constexpr ZEQRESULT kStackCode = static_cast<ZEQRESULT>(velo::VELO_ERR_UNSUPPORTED);

const std::vector<SwitchRow>& Rows()
{
    // Built once, at the first call, and the same vector is returned from then on. Iterators taken
    // from two calls of Rows() may therefore be compared, which the search in the first test
    // needs. A row gives a null warning exactly when its result is ZEQ_S_OK.
    static const std::vector<SwitchRow> rows = {
        {"EnablePLI", Flag(zeq::ZeqSessionOption_EnablePLI), ZEQ_S_OK, nullptr},
        {"EnableFIR", Flag(zeq::ZeqSessionOption_EnableFIR), ZEQ_S_OK, nullptr},
        {"EnableMultiSSRCforSRTP", Flag(zeq::ZeqSessionOption_EnableMultiSSRCforSRTP), ZEQ_S_OK, nullptr},
        {"EnableRTX", Flag(zeq::ZeqSessionOption_Enable_RTX), ZEQ_S_OK, nullptr},
        {"EnableRtpPaddingToProbe", Flag(zeq::ZeqSessionOption_EnableRtpPaddingToProbe), ZEQ_S_OK, nullptr},
        {"SetInitialBandwidth", Number(zeq::ZeqSessionOption_InitialBandwidth, 32000), kFail,
         "bandwidth estimation: no start value to begin from"},
        {"SetMaxBandwidth", Number(zeq::ZeqSessionOption_MaxBandwidth, 64000), kFail,
         "bandwidth estimation: no encoder rate to cap"},
        {"SetMaxSendingDelay", Number(zeq::ZeqSessionOption_MaxSendingDelay, 300), kFail, "send pacing queue"},
        {"EnableBandwidthRollback", Flag(zeq::ZeqSessionOption_EnableBandwidthRollback), kFail,
         "bandwidth estimation: nothing to roll back"},
        {"EnableSCR", Flag(zeq::ZeqSessionOption_EnableHaldeSCR), kFail, "scalable content resilience"},
        {"SetSCRVersion", Byte(zeq::ZeqSessionOption_HaldeSCRVersion, 2, 0), kFail, "scalable content resilience"},
        {"EnableAsmRsm", Flag(zeq::ZeqSessionOption_EnableAsmRsm), kFail, "assembly and reassembly of split media"},
        {"SetMaxFecOverhead", Number(zeq::ZeqSessionOption_MaxFecOverhead, 20), kFail, "forward error correction"},
        {"SetDynamicFecLevelScheme", Number(zeq::ZeqSessionOption_DynamicFecLevelScheme, 2), kFail,
         "forward error correction"},
        {"EnableFecProbing", Flag(zeq::ZeqSessionOption_FecProbing), kFail, "forward error correction"},
        {"EnableFEC", Flag(zeq::ZeqSessionOption_Enable_FEC), kFail, "forward error correction"},
        {"EnableFECForRTX", Flag(zeq::ZeqSessionOption_Enable_FECForRTX), kFail, "forward error correction"},
        {"EnableRTXForFEC", Flag(zeq::ZeqSessionOption_Enable_RTXForFEC), kFail, "forward error correction"},
        {"EnableHybridResilience", Flag(zeq::ZeqSessionOption_Enable_HybridResilience), kFail,
         "forward error correction"},
        {"EnableAudioDynamicFec", Flag(zeq::ZeqSessionOption_EnableAudioDynamicFec), kFail, "forward error correction",
         true},
        {"EnableTMMBR", Flag(zeq::ZeqSessionOption_Enable_TMMBR), kFail, "temporary maximum bit rate requests"},
        {"EnableRTCPXR",
         [](CZeqMediaSession& s, bool on) {
             // Has its own setter because the option takes a record of two fields; just the first
             // follows the switch.
             zeq::ZeqRTCPXRConfig config{uint8_t(on ? 1 : 0), 0};
             return s.SetOption(zeq::ZeqSessionOption_EnableRTCPXR, &config, sizeof config);
         },
         kFail, "extended reports"},
        {"EnableMSync", Flag(zeq::ZeqSessionOption_EnableMSync), kFail, "multi-stream sync"},
        // Answering the far end's sync requests is what is asked for: 0.
        {"DisableResponseMSync", Byte(zeq::ZeqSessionOption_DisableResponseMSync, 0, 1), kFail,
         "multi-stream sync: no request to answer"},
        {"EnableSendingCSRC", Flag(zeq::ZeqSessionOption_Enable_Sending_CSRC), kFail,
         "contributing sources: no mixer feeds the stack"},
        {"UseOneSendingSSRC", Flag(zeq::ZeqSessionOption_UseOneSendingSSRC), kStackCode,
         "one sending SSRC: every channel has its own"},
        {"CleanOverlappedStreams", Flag(zeq::ZeqSessionOption_CleanOverlappedStreams), kFail,
         "overlapped stream cleaning"},
        {"EnablePeloFreshAPI", Flag(zeq::ZeqSessionOption_EnablePeloFreshAPI), kFail, "the fresh stream interface"},
        {"SetRTPSessionFlag", Byte(zeq::ZeqSessionOption_RTPSessionFlag, 7, 0), kFail, "session flags"},
        {"SetRTPShareType",
         [](CZeqMediaSession& s, bool on) {
             // Zeroed first, so that `type` is the one field that tells on from off.
             zeq::ZeqRTPShareType share{};
             share.type = on ? 1 : 0;
             return s.SetOption(zeq::ZeqSessionOption_RTP_ShareType, &share, sizeof share);
         },
         kFail, "share types"},
        {"SetRecordLossData", Flag(zeq::ZeqSessionOption_RecordLossData), kFail, "loss data recording"},
        {"SetUsingHexel", Flag(zeq::ZeqSessionOption_UsingHexel), kStackCode, "the hexel transport"},
        {"EnableTWCCSeqExtToggle", [](CZeqMediaSession& s, bool on) { return s.EnableTWCCSeqExtToggle(on); }, kFail,
         "the transport-wide sequence element"},
        {"EnableWebRTCAbsCapTimeExtToggle",
         [](CZeqMediaSession& s, bool on) { return s.EnableWebRTCAbsCapTimeExtToggle(on); }, kFail,
         "the absolute capture time element"},
        {"EnableSframe", Flag(zeq::ZeqSessionOption_EnableSframe), kFail, "SFrame end-to-end encryption"},
        {"SetMutedStatus.1", Muted(1), ZEQ_S_OK, nullptr},
        {"SetMutedStatus.2", Muted(2), ZEQ_S_OK, nullptr},
        {"SetStreamOption.5", Byte(zeq::ZeqSessionOption_SharingOverVideoPipeline, 1, 0), kFail,
         "sharing over the video pipeline (stream option 5)"},
        {"SetStreamOption.6", Number(zeq::ZeqSessionOption_TransportUpdated, 1), ZEQ_S_OK, nullptr},
        {"SetStreamOption.10", Byte(zeq::ZeqSessionOption_EnableRTXLongDelayTolerantOptmization, 1, 0), kFail,
         "long-delay tolerant retransmission (stream option 10)"},
        {"SetRTPSessionParameter.0", SessionParameter(0), kFail, "session parameter 0"},
        {"SetRTPSessionParameter.2", SessionParameter(1), kFail, "session parameter 2"},
        {"SetFeatureToggles", Whole(zeq::ZeqSessionOption_FeatureToggles, &Toggles), kFail,
         "feature toggles: no toggle names a feature of this stack"},
        {"SetStreamBandwidth", Whole(zeq::ZeqSessionOption_StreamBandwidth, &StreamBandwidth), kStackCode,
         "stream bandwidths: no encoder rate to cap"},
        {"EnablePeloDREDRecommendation", Whole(zeq::ZeqSessionOption_EnablePeloDREDRecommendation, &Dred), kFail,
         "deep redundancy recommendations: the Opus encoder has no DRED", true},
    };
    return rows;
}

// Adds to the base fixture a trace mask set for the test and one capturing transport, which all
// the video sessions of a test share.
class StandInSwitches : public zeqtest::StandInFixture {
protected:
    void SetUp() override
    {
        StandInFixture::SetUp();
        // Read before it is changed, so that TearDown can put back whatever was set and later
        // tests in the process are not affected.
        m_mask = corekit::get_external_trace_mask();
        corekit::set_external_trace_mask(4);
    }
    void TearDown() override
    {
        corekit::set_external_trace_mask(m_mask);
        StandInFixture::TearDown();
    }
    // Each call makes a new session, but the transport is the fixture's, so what it captured from
    // earlier sessions stays in its lists. The function returns a value and so checks with
    // EXPECT_EQ.
    CZeqMediaSession* VideoSession()
    {
        CZeqMediaSession* s = Make(zeq::ZeqSessionType_Video);
        EXPECT_EQ(s->SetTransport(&transport), ZEQ_S_OK);
        return s;
    }
    // Asks the stack for a key picture of `ssrc`: whether a request went out.
    bool Indicate(CZeqMediaSession* s, uint32_t ssrc, bool fir)
    {
        // The transport's list only grows during a test, so the request is found by the difference
        // in size. The session's own answer and the wire must agree: `sent` true goes with exactly
        // one more RTCP packet, false with none.
        const size_t before = transport.rtcp.size();
        bool sent = false;
        EXPECT_EQ(s->IndicatePictureLoss(1, ssrc, 0, fir, sent), ZEQ_S_OK);
        EXPECT_EQ(transport.rtcp.size(), before + (sent ? 1 : 0));
        return sent;
    }

    zeqtest::CapturingTransport transport;

private:
    int m_mask = 0;
};

TEST_F(StandInSwitches, TheTableNamesEverySwitchOfTheStack)
{
    std::set<std::string> table;
    // A set drops duplicates silently, so the result of each insert is checked; otherwise two rows
    // of one name would pass the comparison at the end.
    for (const SwitchRow& row : Rows())
        EXPECT_TRUE(table.insert(row.operation).second) << row.operation << " twice";
    std::set<std::string> stack;
    for (const velo::testing::SessionSwitch& entry : velo::testing::SessionSwitches()) {
        stack.insert(entry.operation);
        const auto row = std::find_if(
            Rows().begin(), Rows().end(), [&](const SwitchRow& r) { return entry.operation == r.operation; });
        // A switch of the stack without a row is passed over here, as the comparison of the two
        // sets below reports it. For the others, the stack's own word on whether the switch acts
        // must match a row that expects ZEQ_S_OK.
        if (row != Rows().end()) {
            EXPECT_EQ(entry.acts, row->refusal == ZEQ_S_OK) << entry.operation;
        }
    }
    // Works both ways: a switch missing from the table and a row the stack does not know both
    // fail.
    EXPECT_EQ(table, stack);
}

// Every switch answers as the table says when asked for, with the warning
// line of the stand-in for a refusal, and takes being turned off.
TEST_F(StandInSwitches, EachSwitchActsOrIsRefusedWithAWarning)
{
    CZeqMediaSession* video = VideoSession();
    CZeqMediaSession* audio = Make(zeq::ZeqSessionType_Audio);
    for (const SwitchRow& row : Rows()) {
        CZeqMediaSession& s = row.audio ? *audio : *video;
        // A new capture for each row, so that a warning from an earlier row cannot satisfy or
        // spoil this one.
        corekit::testing::TraceCapture capture;
        EXPECT_EQ(row.set(s, true), row.refusal) << row.operation;
        // A row of one value ("SetStreamOption.5") warns under its operation.
        const std::string operation(row.operation, std::strcspn(row.operation, "."));
        const std::string warning = "CRTPSessionClient::" + operation + ", unsupported ";
        if (row.warning)
            EXPECT_TRUE(capture.Has(warning + row.warning)) << row.operation;
        else
            EXPECT_FALSE(capture.Contains("CRTPSessionClient::")) << row.operation;
        // Forgets the refusal's warning, so that the check after turning the switch off sees only
        // lines from that second call.
        capture.Clear();
        EXPECT_EQ(row.set(s, false), ZEQ_S_OK) << row.operation;
        EXPECT_FALSE(capture.Contains("unsupported")) << row.operation << " off";
        // 99 is a value no row sets, so a lookup that wrote nothing would fail the comparison with
        // 0 below. The lookup uses the full name, dot and number included, as each such switch has
        // its own setting.
        uint64_t kept = 99;
        EXPECT_TRUE(velo::testing::GetClientSetting(s.GetRTPSessionClient(), row.operation, kept)) << row.operation;
        if (row.refusal != ZEQ_S_OK) {
            EXPECT_EQ(kept, 0u) << row.operation << ": nothing refused is kept";
        }
    }
}

// Retransmission acts for video only: an audio session refuses it with the
// warning.
TEST_F(StandInSwitches, RetransmissionOfAudioIsRefusedWithAWarning)
{
    // The table tries EnableRTX on a video session, where it acts; the answer for audio differs
    // and so is checked here.
    CZeqMediaSession* audio = Make(zeq::ZeqSessionType_Audio);
    corekit::testing::TraceCapture capture;
    EXPECT_EQ(Flag(zeq::ZeqSessionOption_Enable_RTX)(*audio, true), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Has("CRTPSessionClient::EnableRTX, unsupported retransmission of audio: a packet asked for "
                            "again comes after its playout"));
    EXPECT_EQ(Flag(zeq::ZeqSessionOption_Enable_RTX)(*audio, false), ZEQ_S_OK);
}

// A refused switch the session keeps a flag of reads back unset.
TEST_F(StandInSwitches, ARefusedSwitchDoesNotReadBackAsSet)
{
    CZeqMediaSession* s = VideoSession();
    uint8_t on = 1;
    ASSERT_EQ(s->SetOption(zeq::ZeqSessionOption_EnableHaldeSCR, &on, 1), ZEQ_E_FAIL);
    // Starts at a value that is neither on nor off, so a 0 afterwards was written by GetOption.
    uint8_t read = 9;
    ASSERT_EQ(s->GetOption(zeq::ZeqSessionOption_EnableHaldeSCR, &read, 1), ZEQ_S_OK);
    EXPECT_EQ(read, 0);
    ASSERT_EQ(s->SetOption(zeq::ZeqSessionOption_RecordLossData, &on, 1), ZEQ_E_FAIL);
    ASSERT_EQ(s->GetOption(zeq::ZeqSessionOption_RecordLossData, &read, 1), ZEQ_S_OK);
    EXPECT_EQ(read, 0);
    uint32_t number = 2;
    ASSERT_EQ(s->SetOption(zeq::ZeqSessionOption_DynamicFecLevelScheme, &number, 4), ZEQ_E_FAIL);
    // Numbers differ from the two flags above: a flag that was refused reads back as 0 with
    // ZEQ_S_OK, while for a refused number the read itself fails, so a caller must not expect a
    // default.
    EXPECT_EQ(s->GetOption(zeq::ZeqSessionOption_DynamicFecLevelScheme, &number, 4), ZEQ_E_FAIL) << "never kept";
    number = 32000;
    ASSERT_EQ(s->SetOption(zeq::ZeqSessionOption_InitialBandwidth, &number, 4), ZEQ_E_FAIL);
    EXPECT_EQ(s->GetOption(zeq::ZeqSessionOption_InitialBandwidth, &number, 4), ZEQ_E_FAIL) << "never kept";
}

// Picture-loss indications and full intra requests go out only while their
// switch is on; one kind off leaves the other as it was.
TEST_F(StandInSwitches, KeyPictureRequestsFollowTheirSwitches)
{
    struct Case {
        const char* name;
        bool pli;
        bool fir;
    };
    const Case cases[] = {
        {"both on", true, true}, {"PLI off", false, true}, {"FIR off", true, false}, {"both off", false, false}};
    uint32_t ssrc = 0x100;
    for (const Case& c : cases) {
        // A new session for each case, so its count of RTCP packets starts from nothing.
        CZeqMediaSession* s = VideoSession();
        EXPECT_EQ(Flag(zeq::ZeqSessionOption_EnablePLI)(*s, c.pli), ZEQ_S_OK) << c.name;
        EXPECT_EQ(Flag(zeq::ZeqSessionOption_EnableFIR)(*s, c.fir), ZEQ_S_OK) << c.name;
        // A stream never asked about before: its first indication is due.
        EXPECT_EQ(Indicate(s, ++ssrc, false), c.pli) << c.name;
        // Asks about the same stream straight after the indication. With both switches on it must
        // still go out, so one kind of request does not hold back the other.
        EXPECT_EQ(Indicate(s, ssrc, true), c.fir) << c.name;
        // 206 is the RTCP packet type for payload-specific feedback, which both kinds of request
        // use. The four cases expect 2, 1, 1 and 0.
        EXPECT_EQ(s->GetRTCPPacketCnt(206, true), (c.pli ? 1u : 0u) + (c.fir ? 1u : 0u)) << c.name;
    }
    CZeqMediaSession* s = VideoSession();
    ASSERT_EQ(Flag(zeq::ZeqSessionOption_EnablePLI)(*s, false), ZEQ_S_OK);
    // Asked for while the switch is off, then again for the same stream right after it is turned
    // on. The second one goes out at once, so a request that the switch held back does not count
    // as a recent one.
    EXPECT_FALSE(Indicate(s, 0x200, false));
    ASSERT_EQ(Flag(zeq::ZeqSessionOption_EnablePLI)(*s, true), ZEQ_S_OK);
    EXPECT_TRUE(Indicate(s, 0x200, false)) << "on again";
}

// An audio sender and receiver over the fixture's transport, and a record
// of media to send.
class StandInMuting : public StandInSwitches {
protected:
    void SetUp() override
    {
        // The base comes first, as it prepares the trace mask and whatever Make and Bind rely on.
        StandInSwitches::SetUp();
        sender = Make(zeq::ZeqSessionType_Audio);
        receiver = Make(zeq::ZeqSessionType_Audio);
        out = Bind(sender, zeq::ZeqTrackType_Audio, 1, 1);
        in = Bind(receiver, zeq::ZeqTrackType_Audio, 2, 1);
        // Loops the wire back: each packet the sender puts out is delivered to the receiver within
        // the same call, besides being kept in transport.rtp. After Send returns, both ends can be
        // checked without waiting.
        transport.onRTP = [this](uint8_t* data, uint32_t size) {
            (void)receiver->ReceiveRTPPacket(in, data, size, false);
        };
        ASSERT_EQ(sender->SetTransport(&transport), ZEQ_S_OK);
        ASSERT_EQ(zeqtest::HeldChannel(*in)->SetMediaDataRecvSink(&sink), 0);
    }
    void TearDown() override
    {
        // The transport's callback uses `receiver` and `in`, so the sender is cut off from it, and
        // the sink taken away, while all of them still exist; the base fixture ends its part last.
        EXPECT_EQ(sender->SetTransport(nullptr), ZEQ_S_OK);
        EXPECT_EQ(zeqtest::HeldChannel(*in)->SetMediaDataRecvSink(nullptr), 0);
        StandInSwitches::TearDown();
    }
    void Send()
    {
        velo::VELOMediaData media{};
        media.uMediaType = 1;
        // The timestamp moves before it is used, so the first record has 160 and the second 320;
        // no two records of a test share one.
        media.uRTPTimestamp = m_timestamp += 160;
        media.pPayload = m_payload;
        media.uPayloadLength = sizeof m_payload;
        EXPECT_EQ(zeqtest::HeldChannel(*out)->SendMediaData(&media), 0);
    }
    // Padding-only packets on the wire from packet `from` on.
    size_t PaddingSince(size_t from) const
    {
        // Bit 0x20 of the first RTP byte is the padding flag: 0x80 is a plain version 2 packet and
        // 0xA0 one with padding. The media sent by these tests has none, so the flag is enough to
        // tell a probe. With `from` at the end of the list the result is 0.
        size_t count = 0;
        for (size_t i = from; i < transport.rtp.size(); ++i)
            count += (transport.rtp[i][0] & 0x20) != 0 ? 1 : 0;
        return count;
    }

    CZeqMediaSession* sender = nullptr;
    CZeqMediaSession* receiver = nullptr;
    zeqtest::FakeMediaTrack* out = nullptr;
    zeqtest::FakeMediaTrack* in = nullptr;
    zeqtest::CollectingSink sink;

private:
    uint8_t m_payload[20] = {7};
    uint32_t m_timestamp = 0;
};

// A muted send side puts no media on the wire and sends again once
// unmuted; a muted receive side still counts what arrives but hands its
// sink none of it.
TEST_F(StandInMuting, AMutedDirectionCarriesNoMedia)
{
    struct Step {
        const char* name;
        bool atSender;
        uint32_t direction;
        bool muted;
        // The three numbers are totals since the start of the test, including the record sent
        // before the first step.
        size_t onTheWire; // media packets sent so far
        size_t played;    // records the receiver's sink had
        uint64_t notSent; // records the sender took while muted
    };
    // The steps build on each other and cannot be reordered without new numbers. Muting the send
    // side holds the wire at 1 and counts one record not sent; muting the receive side lets the
    // wire go from 2 to 3 while the sink stays at 2. The last step shows that muting the receive
    // direction of the sender leaves its sending alone.
    const Step steps[] = {
        {"send muted", true, 1, true, 1, 1, 1},
        {"send unmuted", true, 1, false, 2, 2, 1},
        {"receive muted", false, 2, true, 3, 2, 1},
        {"receive unmuted", false, 2, false, 4, 3, 1},
        {"receive direction muted at the sender", true, 2, true, 5, 4, 1},
    };
    // One record with nothing muted proves that the loop works, so that a missing packet later is
    // the work of the mute.
    Send();
    ASSERT_EQ(transport.rtp.size(), 1u);
    ASSERT_EQ(sink.received.size(), 1u);
    for (const Step& step : steps) {
        ASSERT_EQ(Muted(step.direction)(step.atSender ? *sender : *receiver, step.muted), ZEQ_S_OK) << step.name;
        Send();
        EXPECT_EQ(transport.rtp.size(), step.onTheWire) << step.name;
        EXPECT_EQ(sink.received.size(), step.played) << step.name;
        const velo::testing::ChannelCounters sent = velo::testing::GetChannelCounters(zeqtest::HeldChannel(*out));
        const velo::testing::ChannelCounters came = velo::testing::GetChannelCounters(zeqtest::HeldChannel(*in));
        EXPECT_EQ(sent.mutedNotSent, step.notSent) << step.name;
        EXPECT_EQ(sent.sent, step.onTheWire) << step.name;
        EXPECT_EQ(came.received, step.onTheWire) << step.name << ": what arrives is counted";
    }
    // The directions are not bits to be combined: 3 does not mean 1 and 2 together, but is refused
    // as an invalid argument.
    zeq::ZeqMutedStatus status{1, 3};
    EXPECT_EQ(sender->SetOption(zeq::ZeqSessionOption_MutedStatus, &status, sizeof status),
              static_cast<ZEQRESULT>(velo::VELO_ERR_INVALID_ARG))
        << "no such direction";
}

// A transport updated is a new path: with probing on, the next media is
// followed by a probe, as after a reconnection; 0 changes nothing.
TEST_F(StandInMuting, AnUpdatedTransportIsProbedAgain)
{
    uint8_t on = 1;
    ASSERT_EQ(sender->SetOption(zeq::ZeqSessionOption_EnableRtpPaddingToProbe, &on, 1), ZEQ_S_OK);
    Send();
    // The first media after probing is turned on is followed by three packets of padding, so the
    // wire now holds four packets.
    ASSERT_EQ(PaddingSince(0), 3u) << "switching probing on probes";
    struct Step {
        const char* name;
        uint32_t value;
        size_t probes;
    };
    // Any value but 0 counts as an update, here 1 and 6 alike, and a second update probes again
    // although the first was already answered.
    const Step steps[] = {{"nothing changed", 0, 0}, {"updated", 1, 3}, {"updated again", 6, 3}};
    for (const Step& step : steps) {
        const size_t before = transport.rtp.size();
        uint32_t value = step.value;
        ASSERT_EQ(sender->SetOption(zeq::ZeqSessionOption_TransportUpdated, &value, 4), ZEQ_S_OK) << step.name;
        Send();
        // One media packet and the probes: 1 more for the value 0, 1 + 3 = 4 more for each update.
        EXPECT_EQ(transport.rtp.size(), before + 1 + step.probes) << step.name;
        EXPECT_EQ(PaddingSince(before), step.probes) << step.name;
    }
    // One record before the steps and one in each of the three. The nine probes also came in
    // through the loop, but none reached the sink.
    EXPECT_EQ(sink.received.size(), 4u) << "probes carry no media";
}

// Stream option numbers the media session never hands on are refused
// whatever their value, and the refusal reaches the caller as the stack's.
TEST_F(StandInSwitches, AStreamOptionOfNoRowIsRefused)
{
    // Calls the stack's client directly, as the session has no option that leads to this number;
    // the result is therefore compared with the stack's own code.
    CZeqMediaSession* s = VideoSession();
    velo::IRTPSessionClient* client = s->GetRTPSessionClient();
    corekit::testing::TraceCapture capture;
    // A zero is what turns a known switch off, and that is accepted even where turning it on is
    // refused. Its refusal here shows that the option number alone decides.
    const uint8_t zero = 0;
    EXPECT_EQ(client->SetStreamOption(0xFFFFFFFFu, 7, &zero, 1), velo::VELO_ERR_UNSUPPORTED);
    EXPECT_TRUE(capture.Has("CRTPSessionClient::SetStreamOption, unsupported stream option 7"));
}

} // namespace
