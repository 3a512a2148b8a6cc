/*
 * Sends events to an external video track and checks what its source channel receives, which
 * answer comes back and which trace lines are written. A table drives the checks that four events
 * share: the size, the null record, the channel's own answer and the absent channel after UnInit.
 * Separate tests then follow the fields of these events into the channel's report, and the last
 * one sends event numbers that the video layer refuses. The report is a snapshot, so it has to be
 * taken after the send it describes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CaseTable.h"
#include "VideoExternalTrackSupport.h"
#include "kodo/source_events_testing.h"
#include "zeq/ZeqTrackEventRecords.h"

namespace {

using kodo::testing::SourceEvent;
using kodo::testing::SourceEventReport;
using zeq::CZeqLocalVideoExternalTrack;

// The parenthesis stays open here; each row or test appends the event's name and closes it.
const std::string kTrack = "CZeqLocalVideoExternalTrack::SendEvent(";

class ExternalTrackEventsTest : public zeqtest::VideoExternalTrackTest {
protected:
    void TearDown() override
    {
        // Prepared answers are set per event kind and not through the track, so they are put back
        // to 0 before the base teardown. One left unused by a failed test would otherwise be given
        // to a later event.
        for (int i = 0; i < static_cast<int>(SourceEvent::Count); ++i)
            kodo::testing::AnswerNextSourceEvent(static_cast<SourceEvent>(i), 0);
        VideoExternalTrackTest::TearDown();
    }
    static SourceEventReport Events()
    {
        SourceEventReport report;
        // A failed lookup marks the test as failed but still returns a default report, so the
        // caller's own checks go on running.
        EXPECT_TRUE(kodo::testing::SourceEvents(Channel().channel, report));
        return report;
    }
};

// One row per handled event: the record it takes and the texts of its lines.
struct EventCase {
    std::string name;
    zeq::ZeqTrackEvent event;
    // The exact record size in bytes. The track accepts no other and quotes this one in its error
    // line.
    uint32_t size;
    SourceEvent engineCall;
    std::string method;
    // The text between the method and the channel's answer. It ends in "return " so that the
    // number can be appended directly.
    std::string callText;
};

// The texts must match the trace character for character, uneven spacing included: the
// ForceKeyFrame call has no space after "uResolutionIndex,".
const std::vector<EventCase> kEvents = {
    {"UpLinkStat", zeq::ZeqTrackEvent_UpLinkStat, 24, SourceEvent::UpLinkStat, kTrack + "ZeqTrackEvent_UpLinkStat)",
     ", m_pVideoSourceChannel->UpdateUpLinkStat(vyrStat, 0) return "},
    {"SendingFilterInfo", zeq::ZeqTrackEvent_SendingFilterInfo, 24, SourceEvent::SendingFilterInfo,
     kTrack + "ZeqTrackEvent_SendingFilterInfo)",
     ", m_pVideoSourceChannel->UpdateSendingFilterInfo(vyrType, pInfo->totalLen, pInfo->infoData, "
     "pInfo->infoDataLen) return "},
    {"SendingStatusChanged", zeq::ZeqTrackEvent_SendingStatusChanged, 16, SourceEvent::SendingBufferStatus,
     kTrack + "ZeqTrackEvent_SendingStatusChanged)",
     ", m_pVideoSourceChannel->UpdateSendingBufferStatus(pInfo->uUsedBufferSize, pInfo->uCurrentBufferFrames, "
     "pInfo->uTotalBufferSize, pInfo->uDid) return "},
    {"ForceKeyFrame", zeq::ZeqTrackEvent_ForceKeyFrame, 16, SourceEvent::ForceKeyFrame,
     kTrack + "ZeqTrackEvent_ForceKeyFrame)",
     ", m_pVideoSourceChannel->ForceKeyFrame(pKeyFrameReq->bInstant, pKeyFrameReq->uResolutionIndex,"
     "pKeyFrameReq->uTimestamp, reason) return "},
};

class ExternalTrackEventTable : public ExternalTrackEventsTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(ExternalTrackEventTable, RefusesBadRecordsAndPassesTheChannelsAnswer)
{
    const EventCase& c = GetParam();
    CZeqLocalVideoExternalTrack* track = Make();
    const int kind = static_cast<int>(c.engineCall);
    // Large enough for the biggest record in the table, 24 bytes. Being all zero, it gives the
    // filter event a null data pointer with length 0, which must be accepted too.
    uint8_t record[32]{};

    // The size comes first, and names the size the event needs.
    EXPECT_EQ(track->SendEvent(c.event, nullptr, c.size == 24 ? 16 : 24), ZEQ_E_INVALIDARG);
    // The line quotes the size that is needed, not the one passed: for UpLinkStat 16 is sent and
    // the line says 24.
    EXPECT_TRUE(
        capture.Has(zeqtest::ThisLine(c.method + ", Invalid argument, uSize = " + std::to_string(c.size), track)));
    EXPECT_EQ(track->SendEvent(c.event, nullptr, c.size), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(capture.Has(zeqtest::ThisLine(c.method + ", Invalid argument, pValue = NULL", track)));
    // Both refusals happen before the channel is called, so its count has not moved.
    EXPECT_EQ(Events().calls[kind], 0);

    // The prepared answer serves one event only. The first send returns it unchanged and prints it
    // in decimal, 1174421505; the second gets ZEQ_S_OK again. The channel counts both calls, which
    // is why 2 is expected below.
    kodo::testing::AnswerNextSourceEvent(c.engineCall, 0x46004001);
    EXPECT_EQ(track->SendEvent(c.event, record, c.size), static_cast<ZEQRESULT>(0x46004001));
    EXPECT_TRUE(capture.Has(zeqtest::ThisLine(c.method + c.callText + std::to_string(0x46004001), track)));

    EXPECT_EQ(track->SendEvent(c.event, record, c.size), ZEQ_S_OK);
    EXPECT_EQ(Events().calls[kind], 2);

    // Without a source channel nothing is kept for later.
    ASSERT_EQ(track->UnInit(), ZEQ_S_OK);
    capture.Clear();
    EXPECT_EQ(track->SendEvent(c.event, record, c.size), ZEQ_E_POINTER);
    EXPECT_TRUE(capture.Has(zeqtest::ThisLine(c.method + ", Invalid pointer, m_pVideoSourceChannel = NULL", track)));
}

INSTANTIATE_TEST_SUITE_P(Events, ExternalTrackEventTable, ::testing::ValuesIn(kEvents), CaseName<EventCase>);

TEST_F(ExternalTrackEventsTest, UplinkFieldsAreWidenedWithTheLastMaximumBandwidth)
{
    CZeqLocalVideoExternalTrack* track = Make();
    // The values stand for loss, delay, jitter, receive rate, evaluated bandwidth and congestion
    // state, in that order. The trace line prints the same fields in a different order.
    zeq::ZeqTrackUpLinkStat stat{12, 40, 7, 0, 300, 2};
    ASSERT_EQ(track->SendEvent(zeq::ZeqTrackEvent_UpLinkStat, &stat, sizeof stat), ZEQ_S_OK);
    SourceEventReport r = Events();
    EXPECT_EQ(r.upLink.loss_ratio, 12u);
    EXPECT_EQ(r.upLink.delay, 40u);
    EXPECT_EQ(r.upLink.jitter, 7u);
    EXPECT_EQ(r.upLink.recv_rate, 0u);
    EXPECT_EQ(r.upLink.dwEvaluateBandwidth, 300u);
    EXPECT_EQ(r.upLink.nCongestStatus, 2u);
    EXPECT_EQ(r.upLink.dwUplinkMaxBandwidth, 0u); // nothing reported yet
    EXPECT_EQ(r.upLinkReserved, 0);
    EXPECT_TRUE(capture.Has(zeqtest::ThisLine(kTrack + "ZeqTrackEvent_UpLinkStat): dwEvaluateBandwidth(bps)=300,"
                                                       "nCongestStatus=2,delay=40,jitter=7,loss_ratio=12,recv_rate=0",
                                              track)));

    // The upper 32 bits of every field are zero, whatever the caller's are.
    stat = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    // The second argument is the maximum that the track remembers and adds to the next uplink
    // report, so this call must come before the event. The other two values do not show up as the
    // maximum.
    ASSERT_EQ(track->OnNotifySourceBitrateInfo(100, 5000, 6000), ZEQ_S_OK);
    ASSERT_EQ(track->SendEvent(zeq::ZeqTrackEvent_UpLinkStat, &stat, sizeof stat), ZEQ_S_OK);
    r = Events();
    // The comparison is made in 64 bits, so a field widened with its sign, giving
    // 0xFFFFFFFFFFFFFFFF, would fail here.
    EXPECT_EQ(r.upLink.dwEvaluateBandwidth, 0xFFFFFFFFull);
    EXPECT_EQ(r.upLink.loss_ratio, 0xFFFFFFFFull);
    EXPECT_EQ(r.upLink.dwUplinkMaxBandwidth, 5000u);
}

TEST_F(ExternalTrackEventsTest, UplinkReportsLowerTheEncoderTargetUnderTheMaximum)
{
    CZeqLocalVideoExternalTrack* track = Make();
    // The configured layers sum to the target the encoder starts from.
    kodo::st_VyrSourceConfigParams config{};
    config.uNumLayers = 2;
    config.stLayers[0].uBitrate = 200000;
    config.stLayers[1].uBitrate = 800000;
    // The report carries the channel as a const void pointer. The cast back relies on that address
    // being the one of this very interface, and it lets the test configure the channel without
    // going through the track.
    kodo::IVyrVideoSourceChannel* channel =
        static_cast<kodo::IVyrVideoSourceChannel*>(const_cast<void*>(Channel().channel));
    ASSERT_EQ(channel->SetConfigParams(&config), 0);
    struct Step {
        uint32_t evaluated;
        uint32_t maximum;
        uint64_t target;
    };
    // The target is the smallest of the layers' sum (200000 + 800000 = 1000000), the evaluated
    // bandwidth and the maximum, where a maximum of 0 sets no limit. The third step gives
    // min(1000000, 600000, 400000) = 400000, and the fourth shows that the target rises again to
    // 900000.
    for (const Step& s : {Step{2000000, 0, 1000000}, Step{600000, 0, 600000}, Step{600000, 400000, 400000},
                          Step{2000000, 900000, 900000}}) {
        ASSERT_EQ(track->OnNotifySourceBitrateInfo(0, s.maximum, 0), ZEQ_S_OK);
        zeq::ZeqTrackUpLinkStat stat{0, 0, 0, 0, s.evaluated, 0};
        ASSERT_EQ(track->SendEvent(zeq::ZeqTrackEvent_UpLinkStat, &stat, sizeof stat), ZEQ_S_OK);
        EXPECT_EQ(Events().targetBitrate, s.target) << s.evaluated << " " << s.maximum;
    }
}

TEST_F(ExternalTrackEventsTest, FilterTypesAreRenumberedAndTheDataCopied)
{
    CZeqLocalVideoExternalTrack* track = Make();
    uint8_t data[5] = {1, 2, 3, 4, 5};
    // Type 1 becomes 0 and type 2 becomes 1; the other values tried, a negative one among them,
    // all become 2.
    for (auto [type, vyr] : {std::pair<int32_t, int32_t>{1, 0}, {2, 1}, {0, 2}, {3, 2}, {-1, 2}}) {
        zeq::ZeqTrackSendingFilterInfo info{type, 77, data, 5};
        ASSERT_EQ(track->SendEvent(zeq::ZeqTrackEvent_SendingFilterInfo, &info, sizeof info), ZEQ_S_OK);
        const SourceEventReport r = Events();
        EXPECT_EQ(r.filterType, vyr) << type;
        EXPECT_EQ(r.filterTotalLen, 77u);
        EXPECT_EQ(r.filterDataLen, 5u);
        EXPECT_EQ(r.filterData, std::vector<uint8_t>(data, data + 5));
        EXPECT_TRUE(capture.Has(zeqtest::ThisLine(
            kTrack + "ZeqTrackEvent_SendingFilterInfo), vyrType=" + std::to_string(vyr) + ",totalLen=77,infoDataLen=5",
            track)));
    }
}

TEST_F(ExternalTrackEventsTest, SendingStatusReachesTheChannelUnchanged)
{
    CZeqLocalVideoExternalTrack* track = Make();
    // In the record the frame count comes before the total size, the reverse of the trace line.
    // Four different numbers make a swap visible, and the last one, uDid, is not in the line at
    // all.
    zeq::ZeqTrackSendingStatus status{1000, 3, 4000, 9};
    ASSERT_EQ(track->SendEvent(zeq::ZeqTrackEvent_SendingStatusChanged, &status, sizeof status), ZEQ_S_OK);
    const SourceEventReport r = Events();
    EXPECT_EQ(r.uUsedBufferSize, 1000u);
    EXPECT_EQ(r.uCurrentBufferFrames, 3u);
    EXPECT_EQ(r.uTotalBufferSize, 4000u);
    EXPECT_EQ(r.uDid, 9u);
    // The total before the current frames.
    EXPECT_TRUE(capture.Has(
        zeqtest::ThisLine(kTrack + "ZeqTrackEvent_SendingStatusChanged),uUsedBufferSize=1000,uTotalBufferSize=4000,"
                                   "uCurrentBufferFrames=3",
                          track)));
}

TEST_F(ExternalTrackEventsTest, KeyFrameRequestPassesResolutionBeforeTimestamp)
{
    CZeqLocalVideoExternalTrack* track = Make();
    zeq::ZeqTrackForceKeyFrameInfo request{};
    request.bInstant = true;
    // bFir and bMandatory are checked through the trace line only, so they get different values to
    // tell them apart.
    request.bFir = true;
    request.bMandatory = false;
    request.uTimestamp = 123456;
    // The width sits in the upper 16 bits and the height in the lower: 1280 * 65536 + 720 =
    // 83886800, which the line prints as 1280x720.
    request.uResolutionIndex = (1280u << 16) | 720u;
    request.reason = -7;
    ASSERT_EQ(track->SendEvent(zeq::ZeqTrackEvent_ForceKeyFrame, &request, sizeof request), ZEQ_S_OK);
    const SourceEventReport r = Events();
    EXPECT_TRUE(r.bInstant);
    EXPECT_EQ(r.uResolutionIndex, (1280u << 16) | 720u);
    EXPECT_EQ(r.uTimestamp, 123456u);
    EXPECT_EQ(r.reason, -7);
    EXPECT_TRUE(r.keyFramePending);
    EXPECT_EQ(r.idrRequests, 1u);
    EXPECT_TRUE(capture.Has(zeqtest::ThisLine(kTrack + "ZeqTrackEvent_ForceKeyFrame), Received a force key frame "
                                                       "event. bFir=1,bMandatory=0,bInstant=1, Resolution=1280x720, "
                                                       "ts = 123456, reason=-7",
                                              track)));
    // The channel counts the request in its IDR report.
    kodo::testing::WaitForSourceNotifications(Channel().channel);
    // The count reaches the track through a channel notification; read before the wait above, it
    // could still be 0.
    EXPECT_EQ(track->ReadSendStatistics().dwIDRReqNum, 1u);
}

TEST_F(ExternalTrackEventsTest, OtherEventsEndInTheVideoLayer)
{
    CZeqLocalVideoExternalTrack* track = Make();
    uint8_t record[32]{};
    // The record is present and 32 bytes long, so it is the event type that gets these refused.
    for (int32_t event : {1, 8, 10, 11}) {
        EXPECT_EQ(track->SendEvent(static_cast<zeq::ZeqTrackEvent>(event), record, 32), ZEQ_E_INVALIDARG);
        EXPECT_TRUE(capture.Has(zeqtest::ThisLine(
            "CZeqVideoTrack::SendEvent fail. Unsupport event type, eEvent = " + std::to_string(event), track)));
    }
    EXPECT_EQ(Events().calls[static_cast<int>(SourceEvent::StreamInfo)], 0);
}

} // namespace
