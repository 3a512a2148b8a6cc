/*
 * Sends raw event records through SendEvent on local video tracks and checks three results each
 * time: the return code, the captured log line and what the source channel received. A table test
 * covers what the five handled events share, namely the refusal of bad records, the passing on of
 * the channel's answer and the behaviour after UnInit. The remaining tests follow single records
 * field by field, then event types that the local track does not handle. Tracks come from Make(),
 * log lines are looked up in capture, and Events() gives the report of calls that reached the
 * channel.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "CaseTable.h"
#include "LocalVideoTrackSupport.h"
#include "ZeqLocalVideoExternalTrack.h"
#include "kodo/source_events_testing.h"
#include "zeq/ZeqTrackEventRecords.h"

namespace {

using kodo::testing::SourceEvent;
using kodo::testing::SourceEventReport;
using zeq::CZeqLocalVideoTrack;
using zeqtest::ThisLine;

// The parenthesis stays open because some expected texts go on inside it, such as
// "ZeqTrackEvent_StreamInfo, pValue". Users of this prefix close it themselves where the log does.
const std::string kTrack = "CZeqLocalVideoTrack::SendEvent(";

using CameraTrackEvents = zeqtest::LocalVideoTrackTest;

// One row per handled event: the record it takes and the texts of its lines.
struct EventCase {
    std::string name;
    zeq::ZeqTrackEvent event;
    // Byte count that SendEvent must accept for this event, and the number its size refusal must
    // print.
    uint32_t size;
    SourceEvent engineCall;
    std::string method;
    // Kept apart from method because the StreamInfo refusals print their text without the closing
    // parenthesis. The other four rows repeat the same string three times.
    std::string sizeMethod;
    std::string pointerMethod;
    // Ends in "return ", so the test can append the channel's answer in decimal.
    std::string callText;
};

// These strings are built from kTrack and then copied into kEvents during static initialisation,
// which runs top to bottom within a source file. Moving one below its user would copy a string
// that is not yet constructed.
const std::string kUpLink = kTrack + "ZeqTrackEvent_UpLinkStat)";
const std::string kFilter = kTrack + "ZeqTrackEvent_SendingFilterInfo)";
const std::string kStatus = kTrack + "ZeqTrackEvent_SendingStatusChanged)";
const std::string kKeyFrame = kTrack + "ZeqTrackEvent_ForceKeyFrame)";
const std::string kStream = kTrack + "ZeqTrackEvent_StreamInfo)";

const std::vector<EventCase> kEvents = {
    {"UpLinkStat", zeq::ZeqTrackEvent_UpLinkStat, 24, SourceEvent::UpLinkStat, kUpLink, kUpLink, kUpLink,
     ", m_pVideoSourceChannel->UpdateUpLinkStat(vyrStat, 0) return "},
    {"SendingFilterInfo", zeq::ZeqTrackEvent_SendingFilterInfo, 24, SourceEvent::SendingFilterInfo, kFilter, kFilter,
     kFilter,
     ", m_pVideoSourceChannel->UpdateSendingFilterInfo(vyrType, pInfo->totalLen, pInfo->infoData, "
     "pInfo->infoDataLen) return "},
    {"SendingStatusChanged", zeq::ZeqTrackEvent_SendingStatusChanged, 16, SourceEvent::SendingBufferStatus, kStatus,
     kStatus, kStatus,
     ", m_pVideoSourceChannel->UpdateSendingBufferStatus(pInfo->uUsedBufferSize, pInfo->uCurrentBufferFrames, "
     "pInfo->uTotalBufferSize, pInfo->uDid) return "},
    {"ForceKeyFrame", zeq::ZeqTrackEvent_ForceKeyFrame, 16, SourceEvent::ForceKeyFrame, kKeyFrame, kKeyFrame, kKeyFrame,
     ", m_pVideoSourceChannel->ForceKeyFrame(pKeyFrameReq->bInstant, pKeyFrameReq->uResolutionIndex, "
     "pKeyFrameReq->uTimestamp, reason) return "},
    {"StreamInfo", zeq::ZeqTrackEvent_StreamInfo, 32, SourceEvent::StreamInfo, kStream,
     kTrack + "ZeqTrackEvent_StreamInfo", kTrack + "ZeqTrackEvent_StreamInfo, pValue",
     ", m_pVideoSourceChannel->UpdateStreamInfo(vyrStrInfo) return "},
};

// A separate class, so that the TEST_F cases below can use the plain fixture. GetParam() is only
// valid in tests instantiated with a parameter.
class CameraTrackEventTable : public CameraTrackEvents, public ::testing::WithParamInterface<EventCase> {};

TEST_P(CameraTrackEventTable, RefusesBadRecordsAndPassesTheChannelsAnswer)
{
    const EventCase& c = GetParam();
    CZeqLocalVideoTrack* track = Make();
    const int kind = static_cast<int>(c.engineCall);
    uint8_t vids[4] = {1, 2, 3, 4};
    // Sized for the largest record, the 32 bytes of StreamInfo. Smaller events pass the same
    // zeroed buffer with their own size.
    uint8_t record[32]{};
    // An all-zero stream record would be refused for its null vidArray before reaching the
    // channel. The count can stay 0.
    if (c.event == zeq::ZeqTrackEvent_StreamInfo) {
        zeq::ZeqTrackStreamInfo info{};
        info.vidArray = vids;
        std::memcpy(record, &info, sizeof info);
    }

    // The size comes first, and names the size the event needs.
    EXPECT_EQ(track->SendEvent(c.event, nullptr, c.size == 24 ? 16 : 24), ZEQ_E_INVALIDARG);
    // The call above is wrong in both size and pointer, so this line proves which check runs
    // first. The number printed is the required size, not the one passed: UpLinkStat is sent with
    // 16 and logs 24.
    EXPECT_TRUE(capture.Has(ThisLine(c.sizeMethod + ", Invalid argument, uSize = " + std::to_string(c.size), track)));
    EXPECT_EQ(track->SendEvent(c.event, nullptr, c.size), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(capture.Has(ThisLine(c.pointerMethod + ", Invalid argument, pValue = NULL", track)));
    // Neither refusal may reach the channel, so the counter for this event is still untouched.
    EXPECT_EQ(Events().calls[kind], 0);

    // The preset answer serves a single call. SendEvent has to return it unchanged and log it in
    // decimal, here 1174421505.
    kodo::testing::AnswerNextSourceEvent(c.engineCall, 0x46004001);
    EXPECT_EQ(track->SendEvent(c.event, record, c.size), static_cast<ZEQRESULT>(0x46004001));
    EXPECT_TRUE(capture.Has(ThisLine(c.method + c.callText + std::to_string(0x46004001), track)));

    EXPECT_EQ(track->SendEvent(c.event, record, c.size), ZEQ_S_OK);
    // Counts the call that was answered with the preset code as well as the successful one, since
    // both reached the channel.
    EXPECT_EQ(Events().calls[kind], 2);

    // Without a source channel nothing is kept for later.
    ASSERT_EQ(track->UnInit(), ZEQ_S_OK);
    capture.Clear();
    // The same record succeeded a moment ago, so ZEQ_E_POINTER can only come from the channel
    // being gone after UnInit.
    EXPECT_EQ(track->SendEvent(c.event, record, c.size), ZEQ_E_POINTER);
    EXPECT_TRUE(capture.Has(ThisLine(c.method + ", Invalid pointer, m_pVideoSourceChannel = NULL", track)));
}

INSTANTIATE_TEST_SUITE_P(Events, CameraTrackEventTable, ::testing::ValuesIn(kEvents), CaseName<EventCase>);

TEST_F(CameraTrackEvents, UplinkFieldsAreWidenedWithTheLastMaximumBandwidth)
{
    CZeqLocalVideoTrack* track = Make();
    // In record order: loss ratio, delay, jitter, receive rate, estimated bandwidth, congestion
    // status. The values all differ, so two swapped fields would show.
    zeq::ZeqTrackUpLinkStat stat{12, 40, 7, 5, 300, 2};
    ASSERT_EQ(track->SendEvent(zeq::ZeqTrackEvent_UpLinkStat, &stat, sizeof stat), ZEQ_S_OK);
    SourceEventReport r = Events();
    EXPECT_EQ(r.upLink.loss_ratio, 12u);
    EXPECT_EQ(r.upLink.delay, 40u);
    EXPECT_EQ(r.upLink.jitter, 7u);
    EXPECT_EQ(r.upLink.recv_rate, 5u);
    EXPECT_EQ(r.upLink.dwEvaluateBandwidth, 300u);
    EXPECT_EQ(r.upLink.nCongestStatus, 2u);
    EXPECT_EQ(r.upLink.dwUplinkMaxBandwidth, 0u); // a fresh track has none
    EXPECT_EQ(r.upLinkReserved, 0);
    EXPECT_TRUE(capture.Has(ThisLine(kUpLink + ", dwEvaluateBandwidth(bps)=300,nCongestStatus=2,delay=40,jitter=7,"
                                               "loss_ratio=12,recv_rate=5,dwUplinkMaxBandwidth=0",
                                     track)));

    // All bits set exposes a sign extension during widening: the result must stay 4294967295 and
    // not become a 64-bit value of all ones.
    stat = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    // Must come before SendEvent, which adds the last notified maximum to the statistics. The
    // middle argument, 5000, is the one expected below, not 100 or 6000.
    ASSERT_EQ(track->OnNotifySourceBitrateInfo(100, 5000, 6000), 0);
    ASSERT_EQ(track->SendEvent(zeq::ZeqTrackEvent_UpLinkStat, &stat, sizeof stat), ZEQ_S_OK);
    // r is a copy of the report, so it has to be fetched again after each event.
    r = Events();
    EXPECT_EQ(r.upLink.dwEvaluateBandwidth, 0xFFFFFFFFull);
    EXPECT_EQ(r.upLink.nCongestStatus, 0xFFFFFFFFull);
    EXPECT_EQ(r.upLink.dwUplinkMaxBandwidth, 5000u);
}

TEST_F(CameraTrackEvents, FilterTypesAreRenumberedAndTheDataCopied)
{
    CZeqLocalVideoTrack* track = Make();
    uint8_t data[3] = {7, 8, 9};
    // Type 1 becomes 0 and type 2 becomes 1. The other values tried, 0, 3 and -1, all fall to 2,
    // so an unknown type is still passed on rather than refused.
    for (auto [type, vyr] : {std::pair<int32_t, int32_t>{1, 0}, {2, 1}, {0, 2}, {3, 2}, {-1, 2}}) {
        zeq::ZeqTrackSendingFilterInfo info{type, 55, data, 3};
        ASSERT_EQ(track->SendEvent(zeq::ZeqTrackEvent_SendingFilterInfo, &info, sizeof info), ZEQ_S_OK);
        const SourceEventReport r = Events();
        EXPECT_EQ(r.filterType, vyr) << type;
        EXPECT_EQ(r.filterTotalLen, 55u);
        EXPECT_EQ(r.filterData, std::vector<uint8_t>(data, data + 3));
        EXPECT_TRUE(
            capture.Has(ThisLine(kFilter + ", vyrType=" + std::to_string(vyr) + ",totalLen=55,infoDataLen=3", track)));
    }
}

TEST_F(CameraTrackEvents, SendingStatusReachesTheChannelUnchanged)
{
    CZeqLocalVideoTrack* track = Make();
    zeq::ZeqTrackSendingStatus status{1000, 3, 4000, 9};
    ASSERT_EQ(track->SendEvent(zeq::ZeqTrackEvent_SendingStatusChanged, &status, sizeof status), ZEQ_S_OK);
    const SourceEventReport r = Events();
    EXPECT_EQ(r.uUsedBufferSize, 1000u);
    EXPECT_EQ(r.uCurrentBufferFrames, 3u);
    EXPECT_EQ(r.uTotalBufferSize, 4000u);
    EXPECT_EQ(r.uDid, 9u);
    // The current frames before the total.
    EXPECT_TRUE(
        capture.Has(ThisLine(kStatus + ",uUsedBufferSize=1000,uCurrentBufferFrames=3,uTotalBufferSize=4000", track)));
}

TEST_F(CameraTrackEvents, KeyFrameRequestPassesResolutionBeforeTimestamp)
{
    CZeqLocalVideoTrack* track = Make();
    zeq::ZeqTrackForceKeyFrameInfo request{};
    request.bInstant = false;
    request.bFir = false;
    request.bMandatory = true;
    request.uTimestamp = 99;
    // Width sits in the upper 16 bits and height in the lower: 640 * 65536 + 360 = 41943400. The
    // channel receives the packed number, while the log splits it into 640x360.
    request.uResolutionIndex = (640u << 16) | 360u;
    request.reason = 4;
    ASSERT_EQ(track->SendEvent(zeq::ZeqTrackEvent_ForceKeyFrame, &request, sizeof request), ZEQ_S_OK);
    const SourceEventReport r = Events();
    // bMandatory is set in this request and must not turn bInstant on.
    EXPECT_FALSE(r.bInstant);
    EXPECT_EQ(r.uResolutionIndex, (640u << 16) | 360u);
    EXPECT_EQ(r.uTimestamp, 99u);
    EXPECT_EQ(r.reason, 4);
    EXPECT_EQ(r.idrRequests, 1u);
    EXPECT_TRUE(capture.Has(ThisLine(kKeyFrame + ", Received a force key frame event. bFir=0,bMandatory=1,"
                                                 "bInstant=0, Resolution = 640x360, ts = 99, reason=4",
                                     track)));
}

// Flag bytes other than 0 and 1 are read as true on both tracks, never loaded
// as a bool they are not.
TEST_F(CameraTrackEvents, KeyFrameFlagBytesAreReadAsBytes)
{
    CZeqLocalVideoTrack* camera = Make();
    // Byte 0 is bInstant, byte 1 bFir and byte 2 bMandatory, so this reads as 1, 1, 0. A raw array
    // is used because a bool object holding 0x40 would itself be undefined behaviour to read. The
    // zero bytes after them give resolution 0x0, timestamp 0 and reason 0.
    uint8_t record[16] = {0x40, 0x02, 0x00};
    ASSERT_EQ(camera->SendEvent(zeq::ZeqTrackEvent_ForceKeyFrame, record, sizeof record), ZEQ_S_OK);
    EXPECT_TRUE(Events().bInstant);
    EXPECT_TRUE(capture.Has(ThisLine(kKeyFrame + ", Received a force key frame event. bFir=1,bMandatory=0,"
                                                 "bInstant=1, Resolution = 0x0, ts = 0, reason=0",
                                     camera)));
    Drop(camera);

    auto* external = new zeq::CZeqLocalVideoExternalTrack();
    // Takes the test's own reference, which the Release at the end gives back. A result of 0 there
    // shows that Init and SendEvent left no extra reference behind.
    external->AddRef();
    ASSERT_EQ(external->Init(zeq::Zeq_SourceType_Meeting_Camera), ZEQ_S_OK);
    // Byte 1 keeps its 0x02 from the first half, so bFir is still logged as 1 while bInstant drops
    // to 0 and bMandatory rises to 1.
    record[0] = 0;
    record[2] = 0x80;
    ASSERT_EQ(external->SendEvent(zeq::ZeqTrackEvent_ForceKeyFrame, record, sizeof record), ZEQ_S_OK);
    EXPECT_FALSE(Events().bInstant);
    EXPECT_TRUE(capture.Has(ThisLine("CZeqLocalVideoExternalTrack::SendEvent(ZeqTrackEvent_ForceKeyFrame), Received "
                                     "a force key frame event. bFir=1,bMandatory=1,bInstant=0, Resolution=0x0, "
                                     "ts = 0, reason=0",
                                     external)));
    EXPECT_EQ(external->Release(), 0u);
}

TEST_F(CameraTrackEvents, StreamInformationCarriesACopyOfTheVids)
{
    CZeqLocalVideoTrack* track = Make();
    uint8_t vids[3] = {5, 6, 7};
    zeq::ZeqTrackStreamInfo info{};
    info.did = 3;
    info.bandwidth = 123456;
    // A conspicuous value in a field that must be ignored: it may not surface in uStreamValue2 or
    // uBandwidth, which are both expected to be 0.
    info.uUnused8 = 0xDEADBEEF;
    info.vidCount = 3;
    info.vidArray = vids;
    ASSERT_EQ(track->SendEvent(zeq::ZeqTrackEvent_StreamInfo, &info, sizeof info), ZEQ_S_OK);
    SourceEventReport r = Events();
    EXPECT_EQ(r.streamInfo.uDID, 3u);
    EXPECT_EQ(r.streamInfo.uVIDCount, 3u);
    // The record's bandwidth travels in uStreamValue, and the channel's own uBandwidth stays 0.
    EXPECT_EQ(r.streamInfo.uStreamValue, 123456u);
    EXPECT_EQ(r.streamInfo.uStreamValue2, 0u);
    EXPECT_EQ(r.streamInfo.uBandwidth, 0u);
    EXPECT_EQ(r.vids, std::vector<uint8_t>({5, 6, 7}));
    EXPECT_TRUE(capture.Has(ThisLine(kStream + ", DID = 3, vidCount = 3", track)));

    // No VIDs at all is passed on, a missing array is refused.
    info.vidCount = 0;
    // vidArray still points at vids here. The pointer decides, not the count: the next call is
    // refused for its null array although vidCount is 0.
    ASSERT_EQ(track->SendEvent(zeq::ZeqTrackEvent_StreamInfo, &info, sizeof info), ZEQ_S_OK);
    r = Events();
    EXPECT_EQ(r.streamInfo.uVIDCount, 0u);
    EXPECT_TRUE(r.vids.empty());
    info.vidArray = nullptr;
    EXPECT_EQ(track->SendEvent(zeq::ZeqTrackEvent_StreamInfo, &info, sizeof info), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(capture.Has(ThisLine(kTrack + "ZeqTrackEvent_StreamInfo, vidArray, Invalid argument, "
                                              "pStreamInfo->vidArray = NULL",
                                     track)));
    // Only the two accepted records were counted, so the refused one stopped before the channel.
    EXPECT_EQ(Events().calls[static_cast<int>(SourceEvent::StreamInfo)], 2);
}

TEST_F(CameraTrackEvents, OtherEventsEndInTheVideoLayer)
{
    CZeqLocalVideoTrack* track = Make();
    uint8_t record[32]{};
    for (int32_t event : {1, 8, 11}) {
        // The record is non-null and 32 bytes long, leaving the event type as the reason for
        // refusal. The expected text names CZeqVideoTrack, which shows that the local track hands
        // on types it does not handle itself.
        EXPECT_EQ(track->SendEvent(static_cast<zeq::ZeqTrackEvent>(event), record, 32), ZEQ_E_INVALIDARG);
        EXPECT_TRUE(capture.Has(ThisLine(
            "CZeqVideoTrack::SendEvent fail. Unsupport event type, eEvent = " + std::to_string(event), track)));
    }
}

} // namespace
