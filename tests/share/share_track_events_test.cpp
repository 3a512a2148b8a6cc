/*
 * Sends the track the five stream and feedback events through SendEvent and checks three things
 * for each: the result code, the call the channel records, and the trace line. A record passes its
 * argument checks first, then needs a channel, and the channel's answer becomes the result. Two
 * events have a follow-up on the capture engine, which runs only after the channel accepted. The
 * table-driven tests cover the refusals common to the five events, and the tests after them check
 * one event's values each. The fixture's channel, engine and trace capture are shared by the steps
 * of a test, so what they recorded adds up until it is cleared.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ShareTrackSupport.h"
#include "zeq/ZeqTrackEventRecords.h"

namespace {

using zeqtest::ShareTrackHarness;
using zeqtest::ThisLine;
using ShareTrackEvents = zeqtest::ShareTrackTest;

const std::string kLayer = "CZeqLocalVideoTrackBase::SendEvent(";
// Ends the lines expected for accepted events; the lines expected for refusals are written without
// it.
const std::string kTags = ",[ScreenShare][share]";

// One row per handled event: its size, the prefixes of its failure lines,
// the channel call it makes and that call's text.
struct EventCase {
    const char* name;
    zeq::ZeqTrackEvent event;
    uint32_t size;
    // The three prefixes are kept apart because the stream row is worded differently: its size
    // line has no closing parenthesis after the event name, its null record line adds ", pValue",
    // and only its later lines close the parenthesis. The other four rows repeat one prefix.
    std::string sizePrefix;
    std::string pointerPrefix;
    std::string prefix;
    std::string channelCall; // the recorded call's beginning
    // Matched as literal text: the trace spells out the argument expressions, such as
    // "pInfo->uDid", not their values.
    std::string callText;
};

// Must stay below kLayer: namespace-scope objects of one source file are constructed in the order
// they are defined, and these rows copy kLayer while being built.
const std::vector<EventCase> kEvents = {
    {"UpLinkStat", zeq::ZeqTrackEvent_UpLinkStat, 24, kLayer + "ZeqTrackEvent_UpLinkStat)",
     kLayer + "ZeqTrackEvent_UpLinkStat)", kLayer + "ZeqTrackEvent_UpLinkStat)", "UpdateUpLinkStat",
     "UpdateUpLinkStat(vyrStat, 0)"},
    {"SendingFilterInfo", zeq::ZeqTrackEvent_SendingFilterInfo, 24, kLayer + "ZeqTrackEvent_SendingFilterInfo)",
     kLayer + "ZeqTrackEvent_SendingFilterInfo)", kLayer + "ZeqTrackEvent_SendingFilterInfo)",
     "UpdateSendingFilterInfo",
     "UpdateSendingFilterInfo(vyrType, pInfo->totalLen, pInfo->infoData, pInfo->infoDataLen)"},
    {"SendingStatusChanged", zeq::ZeqTrackEvent_SendingStatusChanged, 16,
     kLayer + "ZeqTrackEvent_SendingStatusChanged)", kLayer + "ZeqTrackEvent_SendingStatusChanged)",
     kLayer + "ZeqTrackEvent_SendingStatusChanged)", "UpdateSendingBufferStatus",
     "UpdateSendingBufferStatus(pInfo->uUsedBufferSize, pInfo->uCurrentBufferFrames, pInfo->uTotalBufferSize, "
     "pInfo->uDid)"},
    {"ForceKeyFrame", zeq::ZeqTrackEvent_ForceKeyFrame, 16, kLayer + "ZeqTrackEvent_ForceKeyFrame)",
     kLayer + "ZeqTrackEvent_ForceKeyFrame)", kLayer + "ZeqTrackEvent_ForceKeyFrame)", "ForceKeyFrame",
     "ForceKeyFrame(pKeyFrameReq->bInstant, pKeyFrameReq->uResolutionIndex, pKeyFrameReq->uTimestamp, reason)"},
    {"StreamInfo", zeq::ZeqTrackEvent_StreamInfo, 32, kLayer + "ZeqTrackEvent_StreamInfo",
     kLayer + "ZeqTrackEvent_StreamInfo, pValue", kLayer + "ZeqTrackEvent_StreamInfo)", "UpdateStreamInfo",
     "UpdateStreamInfo(vyrStrInfo)"},
};

// A well-formed record of every event (the ids of the stream event
// included), zero elsewhere.
struct Records {
    uint8_t ids[3] = {7, 8, 9};
    uint8_t bytes[32] = {};
    // Returns a pointer into this object, so the record lives only as long as the Records does,
    // and the next call overwrites it.
    void* For(const EventCase& c)
    {
        // Also wipes a byte the caller changed for an earlier row, so such a change has to be made
        // after For and before the send.
        std::memset(bytes, 0, sizeof bytes);
        if (c.event == zeq::ZeqTrackEvent_StreamInfo) {
            zeq::ZeqTrackStreamInfo info{};
            info.did = 2;
            info.bandwidth = 64000;
            info.vidCount = 3;
            // The record holds a pointer to ids, not the ids themselves; a stream record without
            // an id array is refused before the channel is looked for.
            info.vidArray = ids;
            std::memcpy(bytes, &info, sizeof info);
        }
        return bytes;
    }
};

// The track has no channel throughout, yet bad arguments give ZEQ_E_INVALIDARG and not
// ZEQ_E_POINTER, which pins the order: arguments first, channel second.
TEST_F(ShareTrackEvents, RecordChecksAndMissingChannel)
{
    ShareTrackHarness* t = Make();
    // Placed so that a follow-up would leave a call behind; without it the empty call list at the
    // end would prove nothing.
    t->PlaceCaptureEngine(&engine);
    Records records;
    for (const EventCase& c : kEvents) {
        SCOPED_TRACE(c.name);
        void* record = records.For(c);
        // The size must match exactly: for a 24-byte record both 23 and 25 are refused, so a
        // larger record is not accepted either.
        for (uint32_t size : {c.size - 1, c.size + 1}) {
            EXPECT_EQ(t->SendEvent(c.event, record, size), ZEQ_E_INVALIDARG);
        }
        // Two lines, one for each wrong size; both name the expected size, not the one that was
        // given.
        EXPECT_EQ(zeqtest::CountLines(
                      capture, ThisLine(c.sizePrefix + ", Invalid argument, uSize = " + std::to_string(c.size), t)),
                  2);
        // The size is right here, so the null record is the only reason left to refuse.
        EXPECT_EQ(t->SendEvent(c.event, nullptr, c.size), ZEQ_E_INVALIDARG);
        EXPECT_TRUE(HasLine(c.pointerPrefix + ", Invalid argument, pValue = NULL", t));
        // Past the checks, no channel.
        if (c.event == zeq::ZeqTrackEvent_ForceKeyFrame)
            records.bytes[0] = 1;
        EXPECT_EQ(t->SendEvent(c.event, record, c.size), ZEQ_E_POINTER);
        EXPECT_TRUE(HasLine(c.prefix + ", Invalid pointer, m_pVideoSourceChannel = NULL", t));
    }
    // The share track's own lines for the two with follow-ups; neither
    // follow-up ran.
    for (const char* name : {"ZeqTrackEvent_UpLinkStat", "ZeqTrackEvent_ForceKeyFrame"})
        EXPECT_TRUE(HasLine(std::string("CZeqLocalScreenShareTrackNew::SendEvent(") + name +
                                "), CZeqLocalVideoTrackBase::SendEvent(eEvent,pValue,uSize) return " +
                                std::to_string(ZEQ_E_POINTER),
                            t));
    EXPECT_TRUE(engine.Calls().empty());
}

// Once UnInit has given the channel back, every handled event finds none.
TEST_F(ShareTrackEvents, NoChannelAfterUnInit)
{
    ShareTrackHarness* t = Make();
    ASSERT_EQ(t->Init(7), ZEQ_S_OK);
    ASSERT_EQ(t->UnInit(), ZEQ_S_OK);
    EXPECT_EQ(kodo::testing::LiveSourceChannels(), 0);
    Records records;
    for (const EventCase& c : kEvents) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(t->SendEvent(c.event, records.For(c), c.size), ZEQ_E_POINTER);
        // Exactly one line for each row: the capture keeps the lines of earlier rows, but the
        // prefix names the event.
        EXPECT_EQ(
            zeqtest::CountLines(capture, ThisLine(c.prefix + ", Invalid pointer, m_pVideoSourceChannel = NULL", t)), 1);
    }
}

TEST_F(ShareTrackEvents, ChannelRefusalIsReturned)
{
    ShareTrackHarness* t = MakeWired();
    Records records;
    channel.answer = 77;
    for (const EventCase& c : kEvents) {
        SCOPED_TRACE(c.name);
        void* record = records.For(c);
        if (c.event == zeq::ZeqTrackEvent_ForceKeyFrame)
            records.bytes[0] = 1;
        // The channel's answer comes back unchanged, not turned into one of the track's own codes.
        EXPECT_EQ(t->SendEvent(c.event, record, c.size), 77);
        EXPECT_TRUE(HasLine(c.prefix + ", m_pVideoSourceChannel->" + c.callText + " return 77", t));
    }
    for (const char* name : {"ZeqTrackEvent_UpLinkStat", "ZeqTrackEvent_ForceKeyFrame"})
        EXPECT_TRUE(HasLine(std::string("CZeqLocalScreenShareTrackNew::SendEvent(") + name +
                                "), CZeqLocalVideoTrackBase::SendEvent(eEvent,pValue,uSize) return 77",
                            t));
    // No limit re-evaluation, no key frame of the capture engine.
    EXPECT_TRUE(engine.Calls().empty());
}

TEST_F(ShareTrackEvents, UpLinkReportReachesTheChannelWidened)
{
    channel.sourceInfo = {0, 1920, 1080, 15.0f};
    ShareTrackHarness* t = MakeWired();
    t->SetSourceSize(1920, 1080);
    t->SetMaxBw(3000000);
    // SendEvent takes a non-const pointer, hence the cast below; the object itself is const, so
    // the track must only read it.
    const zeq::ZeqTrackUpLinkStat stat{1, 2, 3, 4, 0xFFFFFFF0u, 6};
    EXPECT_EQ(t->SendEvent(zeq::ZeqTrackEvent_UpLinkStat, const_cast<zeq::ZeqTrackUpLinkStat*>(&stat), 24), ZEQ_S_OK);
    EXPECT_EQ(channel.uplink.loss_ratio, 1u);
    EXPECT_EQ(channel.uplink.delay, 2u);
    EXPECT_EQ(channel.uplink.jitter, 3u);
    EXPECT_EQ(channel.uplink.recv_rate, 4u);
    // The value has its top bit set to catch a signed widening, which would give
    // 0xFFFFFFFFFFFFFFF0 instead of 4294967280.
    EXPECT_EQ(channel.uplink.dwEvaluateBandwidth, 0xFFFFFFF0ull);
    EXPECT_EQ(channel.uplink.nCongestStatus, 6u);
    // Not part of the report: the track adds the limit set through SetMaxBw above.
    EXPECT_EQ(channel.uplink.dwUplinkMaxBandwidth, 3000000u);
    EXPECT_EQ(channel.uplinkReserved, 0);
    EXPECT_EQ(t->UplinkStatValue(), 0xFFFFFFF0u);
    EXPECT_TRUE(HasLine(kLayer +
                            "ZeqTrackEvent_UpLinkStat), dwEvaluateBandwidth(bps)=4294967280,nCongestStatus=6,"
                            "delay=2,jitter=3,loss_ratio=1,recv_rate=4" +
                            kTags,
                        t));
    // The limits were re-evaluated after the accepted report.
    EXPECT_EQ(engine.Calls(), (std::vector<std::string>{"SetCaptureMaxFrameSize(1920,1080)", "SetCaptureFps(5)"}));
}

// Type 1 becomes 0 and 2 becomes 1; everything else, zero and negative values included, becomes 2.
TEST_F(ShareTrackEvents, SendingFilterTypesMap)
{
    ShareTrackHarness* t = MakeWired();
    uint8_t data[4] = {};
    const struct {
        int32_t type;
        int32_t vyrType;
    } cases[] = {{1, 0}, {2, 1}, {0, 2}, {3, 2}, {-1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Cleared on each pass because the comparison below is with the whole call list, which
        // must hold this one call.
        channel.Clear();
        zeq::ZeqTrackSendingFilterInfo info{c.type, 100, data, 4};
        EXPECT_EQ(t->SendEvent(zeq::ZeqTrackEvent_SendingFilterInfo, &info, 24), ZEQ_S_OK);
        // The data address is compared as a number: the channel gets the caller's own pointer, not
        // one to a copy.
        EXPECT_EQ(channel.Calls(),
                  (std::vector<std::string>{"UpdateSendingFilterInfo(" + std::to_string(c.vyrType) + ",100," +
                                            std::to_string(reinterpret_cast<uintptr_t>(data)) + ",4)"}));
    }
    EXPECT_TRUE(HasLine(kLayer + "ZeqTrackEvent_SendingFilterInfo), vyrType=2,totalLen=100,infoDataLen=4" + kTags, t));
}

TEST_F(ShareTrackEvents, SendingStatusReachesTheChannel)
{
    ShareTrackHarness* t = MakeWired();
    zeq::ZeqTrackSendingStatus status{10, 2, 100, 3};
    EXPECT_EQ(t->SendEvent(zeq::ZeqTrackEvent_SendingStatusChanged, &status, 16), ZEQ_S_OK);
    // The fourth value, 3, reaches the channel although the trace line below leaves it out.
    EXPECT_EQ(channel.Calls(), (std::vector<std::string>{"UpdateSendingBufferStatus(10,2,100,3)"}));
    EXPECT_TRUE(HasLine(kLayer +
                            "ZeqTrackEvent_SendingStatusChanged),uUsedBufferSize=10,uCurrentBufferFrames=2,"
                            "uTotalBufferSize=100" +
                            kTags,
                        t));
}

// An instant request also reaches the capture engine; a plain one only the
// channel; without a capture engine the request succeeds all the same.
TEST_F(ShareTrackEvents, KeyFrameRequests)
{
    ShareTrackHarness* t = MakeWired();
    zeq::ZeqTrackForceKeyFrameInfo request{};
    request.bFir = true;
    request.uTimestamp = 900;
    // Width in the high 16 bits, height in the low: 1280 * 65536 + 720 = 83886800. The channel
    // gets the packed number, while the trace line shows it as 1280x720.
    request.uResolutionIndex = (1280u << 16) | 720u;
    request.reason = 4;
    EXPECT_EQ(t->SendEvent(zeq::ZeqTrackEvent_ForceKeyFrame, &request, 16), ZEQ_S_OK);
    // The leading 0 is bInstant; bFir is set but appears only in the trace line, not in the call.
    EXPECT_EQ(channel.Calls(),
              (std::vector<std::string>{"ForceKeyFrame(0," + std::to_string(request.uResolutionIndex) + ",900,4)"}));
    EXPECT_TRUE(engine.Calls().empty());
    EXPECT_TRUE(HasLine(kLayer +
                            "ZeqTrackEvent_ForceKeyFrame), Received a force key frame event. bFir=1,"
                            "bMandatory=0,bInstant=0, Resolution = 1280x720, ts = 900, reason=4" +
                            kTags,
                        t));
    // The only field that changes between the two sends, so the engine's key frame below is due to
    // it alone.
    request.bInstant = true;
    EXPECT_EQ(t->SendEvent(zeq::ZeqTrackEvent_ForceKeyFrame, &request, 16), ZEQ_S_OK);
    EXPECT_EQ(engine.Calls(), (std::vector<std::string>{"ForceKeyFrame"}));
    (void)t->DestroyCapturer();
    EXPECT_EQ(t->SendEvent(zeq::ZeqTrackEvent_ForceKeyFrame, &request, 16), ZEQ_S_OK);
}

TEST_F(ShareTrackEvents, StreamInformationCopiesTheIds)
{
    ShareTrackHarness* t = MakeWired();
    uint8_t ids[3] = {7, 8, 9};
    zeq::ZeqTrackStreamInfo info{};
    info.did = 2;
    info.bandwidth = 64000;
    info.vidCount = 3;
    info.vidArray = ids;
    EXPECT_EQ(t->SendEvent(zeq::ZeqTrackEvent_StreamInfo, &info, 32), ZEQ_S_OK);
    // The channel is given 255 id bytes whatever the count is: three ids here, then 252 zeros.
    std::vector<uint8_t> expected(255, 0);
    expected[0] = 7;
    expected[1] = 8;
    expected[2] = 9;
    EXPECT_EQ(channel.stream.did, 2);
    EXPECT_EQ(channel.stream.count, 3);
    EXPECT_EQ(channel.stream.value, 64000u);
    EXPECT_EQ(channel.stream.ids, expected);
    EXPECT_TRUE(HasLine(kLayer + "ZeqTrackEvent_StreamInfo), DID = 2, vidCount = 3" + kTags, t));
    // Count 0: an all-zero buffer.
    info.vidCount = 0;
    // vidArray still points at 7, 8, 9, so the zeros show that the count governs the copy and that
    // no ids remain from the send before.
    EXPECT_EQ(t->SendEvent(zeq::ZeqTrackEvent_StreamInfo, &info, 32), ZEQ_S_OK);
    EXPECT_EQ(channel.stream.count, 0);
    EXPECT_EQ(channel.stream.ids, std::vector<uint8_t>(255, 0));
    // No id array: refused.
    channel.Clear();
    info.vidArray = nullptr;
    // The count is still 0 here: a null array is refused even when there would be no id to copy.
    EXPECT_EQ(t->SendEvent(zeq::ZeqTrackEvent_StreamInfo, &info, 32), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(
        HasLine(kLayer + "ZeqTrackEvent_StreamInfo, vidArray, Invalid argument, pStreamInfo->vidArray = NULL", t));
    EXPECT_TRUE(channel.Calls().empty());
}

// Every other event is the video layer's: the render events with their
// own rules, the rest refused there.
TEST_F(ShareTrackEvents, OtherEventsGoToTheVideoLayer)
{
    ShareTrackHarness* t = MakeWired();
    uint8_t record[32] = {};
    // The record is non-null for each of these, so the refusal comes from the event number and not
    // from a missing record.
    for (int event : {1, 8, 11, 12, 40}) {
        SCOPED_TRACE(event);
        EXPECT_EQ(t->SendEvent(static_cast<zeq::ZeqTrackEvent>(event), record, 32), ZEQ_E_INVALIDARG);
        EXPECT_TRUE(
            HasLine("CZeqVideoTrack::SendEvent fail. Unsupport event type, eEvent = " + std::to_string(event), t));
    }
    // A render event with its own rules: a position without a record.
    EXPECT_NE(t->SendEvent(zeq::ZeqTrackEvent_RenderingPositionChanged, nullptr, 0), ZEQ_S_OK);
    // Covers the whole test: neither the refused numbers nor the render event made a channel call.
    EXPECT_TRUE(channel.Calls().empty());
}

} // namespace
