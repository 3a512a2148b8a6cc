/*
 * Plays the stack and the application around one media session and checks what comes out on the
 * far side. The callback tests make a session, bind tracks or add observers, then call the
 * interface pointers the session gave to the recording client and its request. Tracks keep events
 * as raw bytes, read back at fixed offsets, while observers keep the values they were given and
 * the capture keeps the trace lines. The request tests go the other way, from the application
 * interface to the client, whose canned results show how each answer is mapped.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "SessionTestSupport.h"
#include "TraceLines.h"
#include "fakes/EventRecordingTrack.h"
#include "fakes/FakeRTPChannel.h"

namespace {

using zeqtest::EventRecordingTrack;
using zeqtest::Hex;
using zeqtest::RecordingTransmitterObserver;
using Event = EventRecordingTrack::Event;

// Adds tracks and an observer of the test's own to the session fixture. The session is handed raw
// pointers to them, so they are members: TearDown runs before members are destroyed, and they
// therefore outlive the session.
class SessionCallbacks : public zeqtest::RecordingSessionTest {
protected:
    // A track of the session, owned by the test, bound with the role given.
    EventRecordingTrack& Bind(uint32_t label, int32_t role = 1)
    {
        client.channel = &channel;
        // In these tests role 1 makes a track count as sending and role 2 as receiving. The label
        // is what the stack's stream records are matched against, and several tracks may share
        // one.
        tracks.push_back(std::make_unique<EventRecordingTrack>(zeq::ZeqTrackType_Video, role, label));
        // Refers to the track itself and not to the vector's element, so it stays valid when a
        // later Bind makes the vector grow.
        EventRecordingTrack& track = *tracks.back();
        // The test's own reference, taken before the session can take and give back any of its
        // own.
        track.AddRef();
        // EXPECT and not ASSERT, because a fatal gtest assertion returns without a value and so
        // does not compile in a function that returns one.
        EXPECT_EQ(session->AddTrack(&track), ZEQ_S_OK);
        return track;
    }
    // The interfaces the session gave the stack.
    velo::INetworkStatusObserver* NetworkObserver() const { return request.params.pNetworkStatusObserver; }
    // Switches QoS on first, since that option is what hands the session's filter to the client;
    // the pointer must be read after the option is set. Every call sets the option again.
    velo::IMediaSessionFilter* Filter()
    {
        zeq::ZeqQosConfig on{3, 1, 0, 0, 0};
        EXPECT_EQ(session->SetOption(zeq::ZeqSessionOption_EnableQOS, &on, sizeof(on)), ZEQ_S_OK);
        return client.qos.pFilter;
    }

    zeqtest::FakeRTPChannel channel;
    RecordingTransmitterObserver observer;
    // Declared before the fixture's session goes (TearDown), destroyed after.
    std::vector<std::unique_ptr<EventRecordingTrack>> tracks;
};

// ---- network status ----

TEST_F(SessionCallbacks, AdjustmentReachesEverySendingTrackConverted)
{
    Make();
    EventRecordingTrack& first = Bind(1);
    EventRecordingTrack& second = Bind(2);
    EventRecordingTrack& receiver = Bind(3, 2);
    // Distinct values, so that a swapped field shows. 0.0125 * 1000 is 12.5 and is cut to 12, 1000
    // * 8 gives 8000 bits per second, 20 and 40 arrive in the opposite order, and the leading 3
    // ends up last, at offset 20.
    velo::NetworkStatus status{3, 1000, 0, 20, 40, 0.0125f};
    NetworkObserver()->OnAdjustment(status);

    for (EventRecordingTrack* track : {&first, &second}) {
        const std::vector<Event> events = track->Events();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].event, zeq::ZeqTrackEvent_UpLinkStat);
        // Six 32-bit fields at offsets 0 to 20 make 6 * 4 = 24 bytes.
        EXPECT_EQ(events[0].size, 24u);
        EXPECT_EQ(EventRecordingTrack::Field<uint32_t>(events[0], 0), 12u) << "loss ratio in thousandths";
        EXPECT_EQ(EventRecordingTrack::Field<uint32_t>(events[0], 4), 40u);
        EXPECT_EQ(EventRecordingTrack::Field<uint32_t>(events[0], 8), 20u);
        EXPECT_EQ(EventRecordingTrack::Field<uint32_t>(events[0], 12), 0u);
        EXPECT_EQ(EventRecordingTrack::Field<uint32_t>(events[0], 16), 8000u) << "bits per second";
        EXPECT_EQ(EventRecordingTrack::Field<uint32_t>(events[0], 20), 3u);
    }
    EXPECT_EQ(receiver.EventCount(), 0u);
}

TEST_F(SessionCallbacks, LossRatioConversionTable)
{
    Make();
    EventRecordingTrack& track = Bind(1);
    struct Case {
        float ratio;
        uint32_t thousandths;
    };
    // The fraction is cut and not rounded: 0.9999 gives 999.9 and then 999. A negative ratio and
    // NaN become 0, and 1e10, which would be 1e13 thousandths, stops at the largest 32-bit value.
    // C++ leaves converting such floats to an unsigned integer undefined, so the limits must be
    // applied before the cast.
    const Case cases[] = {{0.0125f, 12},
                          {0.0f, 0},
                          {0.9999f, 999},
                          {1.0f, 1000},
                          {-0.5f, 0},
                          {std::nanf(""), 0},
                          {1e10f, std::numeric_limits<uint32_t>::max()}};
    for (const Case& c : cases) {
        velo::NetworkStatus status{};
        status.fLossRatio = c.ratio;
        NetworkObserver()->OnAdjustment(status);
        // The track keeps the events of all earlier cases, so the newest one is the one that
        // belongs to this case.
        EXPECT_EQ(EventRecordingTrack::Field<uint32_t>(track.Events().back(), 0), c.thousandths) << c.ratio;
    }
}

TEST_F(SessionCallbacks, WithoutSendingTracksTheTrackCallbacksDoNothing)
{
    Make();
    // Carries label 5, the same as the stream record below, so that its role alone keeps it out of
    // the callbacks.
    EventRecordingTrack& receiver = Bind(5, 2);
    velo::NetworkStatus status{1, 2, 3, 4, 5, 0.5f};
    NetworkObserver()->OnAdjustment(status);
    const uint8_t vids[2] = {1, 2};
    const velo::StreamIdInfo_ info{5, 1, vids, 2};
    NetworkObserver()->NotifyStreamBandwidth(info, 100);
    client.sendingFilterSink->OnSendingFiltered(info, velo::FilterResult_Filtered, 1, nullptr, 0);
    client.sendingFilterSink->OnSendingStatusChanged(info, 1, 2, 3);
    uint32_t value = 77;
    alignas(8) uint8_t config[28] = {};
    // With no sending track at all the query fails and leaves the value alone. That differs from
    // an unknown query with sending tracks bound, which succeeds with 0 in
    // RequirementSumsOverTheSendingTracks.
    EXPECT_EQ(Filter()->QueryRequirement(velo::IMediaSessionFilter::QUERY_MAX_BANDWIDTH, value,
                                         *reinterpret_cast<AdaptiveAudioBWConfig*>(config)),
              ZEQ_E_FAIL);
    EXPECT_EQ(value, 77u) << "untouched";
    EXPECT_EQ(receiver.EventCount(), 0u);
}

TEST_F(SessionCallbacks, StreamBandwidthReachesEveryTrackOfTheLabel)
{
    Make();
    EventRecordingTrack& first = Bind(5);
    EventRecordingTrack& other = Bind(6);
    EventRecordingTrack& second = Bind(5);
    const uint8_t vids[3] = {7, 8, 9};
    // Label 5, DID 4 and three ids. Tracks one and three were bound with label 5, so both must get
    // the event, while label 6 between them must not end the search.
    const velo::StreamIdInfo_ info{5, 4, vids, 3};
    NetworkObserver()->NotifyStreamBandwidth(info, 1000);

    for (EventRecordingTrack* track : {&first, &second}) {
        const std::vector<Event> events = track->Events();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].event, zeq::ZeqTrackEvent_StreamInfo);
        EXPECT_EQ(events[0].size, 32u);
        EXPECT_EQ(EventRecordingTrack::Field<uint8_t>(events[0], 0), 4);
        EXPECT_EQ(EventRecordingTrack::Field<uint32_t>(events[0], 4), 1000u) << "bytes per second, unchanged";
        EXPECT_EQ(EventRecordingTrack::Field<uint8_t>(events[0], 12), 3);
        EXPECT_EQ(events[0].vids, (std::vector<uint8_t>{7, 8, 9}));
        // The recorded pointer is only compared, never followed; the ids themselves are checked
        // through the vids the track saved with the event.
        EXPECT_NE(EventRecordingTrack::Field<const uint8_t*>(events[0], 16), vids) << "a copy of the call";
    }
    EXPECT_EQ(other.EventCount(), 0u);
    // One line for each of the two matching tracks. The line gives bits, 1000 * 8 = 8000, while
    // the event above keeps the 1000 bytes.
    EXPECT_EQ(zeqtest::CountLines(capture, Line("CZeqMediaSession::NotifyStreamBandwidth, TrackLabel = 5, DID = 4, "
                                                "BwInBitPerSec = 8000")),
              2);
}

TEST_F(SessionCallbacks, RequirementSumsOverTheSendingTracks)
{
    Make();
    EventRecordingTrack& a = Bind(1);
    EventRecordingTrack& b = Bind(2);
    EventRecordingTrack& silent = Bind(3);
    EventRecordingTrack& receiver = Bind(4, 2);
    // Index 0 answers the minimum query, 1 the maximum and 2 the start query. The maximum is 200 +
    // 20 = 220; counting the receiver's 5000 would give 5220. The silent track adds nothing and
    // does not make the query fail.
    a.bandwidth[0] = 100, a.bandwidth[1] = 200, a.bandwidth[2] = 300;
    b.bandwidth[0] = 10, b.bandwidth[1] = 20, b.bandwidth[2] = 30;
    silent.answersBandwidth = false;
    receiver.bandwidth[1] = 5000;
    velo::IMediaSessionFilter* filter = Filter();
    // The filter is the session itself seen through another base, not a separate object with a
    // life of its own.
    ASSERT_EQ(filter, static_cast<velo::IMediaSessionFilter*>(session));
    alignas(8) uint8_t config[28] = {};
    auto& record = *reinterpret_cast<AdaptiveAudioBWConfig*>(config);

    struct Case {
        velo::IMediaSessionFilter::QUERY_TYPE query;
        uint32_t sum;
    };
    const Case cases[] = {{velo::IMediaSessionFilter::QUERY_MIN_BANDWIDTH, 110},
                          {velo::IMediaSessionFilter::QUERY_MAX_BANDWIDTH, 220},
                          {velo::IMediaSessionFilter::QUERY_START_BANDWIDTH, 330},
                          {static_cast<velo::IMediaSessionFilter::QUERY_TYPE>(9), 0}};
    for (const Case& c : cases) {
        // Starts at 1 and not 0, so a sum added onto the caller's old value would show as 111 in
        // place of 110.
        uint32_t value = 1;
        EXPECT_EQ(filter->QueryRequirement(c.query, value, record), ZEQ_S_OK) << c.query;
        EXPECT_EQ(value, c.sum) << c.query;
    }

    // The adaptive configuration: the last track that answers wins.
    a.answersAdaptiveConfig = true;
    a.adaptiveConfig[4] = 1;
    b.answersAdaptiveConfig = true;
    b.adaptiveConfig[4] = 2;
    // A mark in the last of the 28 bytes. It has to be overwritten by the track's 0, which a copy
    // of just the leading fields would not do. Byte 4 ends as 2 because b was bound after a and
    // its record replaces a's.
    config[27] = 0x5A;
    uint32_t value = 1;
    EXPECT_EQ(
        filter->QueryRequirement(velo::IMediaSessionFilter::QUERY_ADAPTIVE_AUDIO_CONFIG, value, record), ZEQ_S_OK);
    // This query answers through the record, so the number is reset to 0 and no bandwidth is
    // summed.
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(config[4], 2);
    EXPECT_EQ(config[27], 0) << "the whole record comes from the track";
}

// ---- sending filter ----

TEST_F(SessionCallbacks, SendingFilterGoesToTheFirstTrackOfTheLabel)
{
    Make();
    EventRecordingTrack& other = Bind(6);
    EventRecordingTrack& first = Bind(5);
    EventRecordingTrack& second = Bind(5);
    uint8_t data[4] = {1, 2, 3, 4};
    const velo::StreamIdInfo_ info{5, 9, nullptr, 0};
    struct Case {
        int32_t result;
        uint32_t filterType;
    };
    // Results 1 and 2 keep their number; 3, 0 and the negative -1 all become 0, so a result
    // outside the known pair still yields an event.
    for (const Case& c : {Case{1, 1}, Case{2, 2}, Case{3, 0}, Case{0, 0}, Case{-1, 0}}) {
        client.sendingFilterSink->OnSendingFiltered(info, static_cast<velo::FilterResult>(c.result), 100, data, 4);
        const Event event = first.Events().back();
        EXPECT_EQ(event.event, zeq::ZeqTrackEvent_SendingFilterInfo);
        EXPECT_EQ(event.size, 24u);
        EXPECT_EQ(EventRecordingTrack::Field<uint32_t>(event, 0), c.filterType) << c.result;
        EXPECT_EQ(EventRecordingTrack::Field<uint32_t>(event, 4), 100u);
        // The data pointer is passed through as it came, unlike the stream ids of a bandwidth
        // event, which are copied.
        EXPECT_EQ(EventRecordingTrack::Field<uint8_t*>(event, 8), data);
        EXPECT_EQ(EventRecordingTrack::Field<uint32_t>(event, 16), 4u);
    }
    client.sendingFilterSink->OnSendingStatusChanged(info, 10, 20, 30);
    const Event status = first.Events().back();
    EXPECT_EQ(status.event, zeq::ZeqTrackEvent_SendingStatusChanged);
    EXPECT_EQ(status.size, 16u);
    EXPECT_EQ(EventRecordingTrack::Field<uint32_t>(status, 0), 10u);
    EXPECT_EQ(EventRecordingTrack::Field<uint32_t>(status, 4), 20u);
    EXPECT_EQ(EventRecordingTrack::Field<uint32_t>(status, 8), 30u);
    EXPECT_EQ(EventRecordingTrack::Field<uint32_t>(status, 12), 9u);
    // Five filter results and one status change make six events, all on the track of label 5 that
    // was bound first.
    EXPECT_EQ(first.EventCount(), 6u);
    EXPECT_EQ(second.EventCount(), 0u) << "only the first match";
    EXPECT_EQ(other.EventCount(), 0u);

    // No track has label 77, so the call must change no count and must not fall back to some other
    // track.
    const velo::StreamIdInfo_ nobody{77, 0, nullptr, 0};
    client.sendingFilterSink->OnSendingStatusChanged(nobody, 1, 1, 1);
    EXPECT_EQ(first.EventCount(), 6u);
}

// ---- observers ----

TEST_F(SessionCallbacks, PictureLossRequestKinds)
{
    Make();
    ASSERT_EQ(Interface()->AddObserver(&observer), ZEQ_S_OK);
    struct Case {
        uint8_t instant;
        uint8_t bFir;
        uint8_t bMandatory;
        uint32_t kind;
    };
    // The order of precedence: a set instant gives 2 whatever the rest says, else a set bFir gives
    // 1 even when bMandatory is 5, else bMandatory is handed on as it is, so 9 stays 9.
    const Case cases[] = {
        {1, 0, 0, 2}, {1, 1, 7, 2}, {0, 1, 0, 1}, {0, 1, 5, 1}, {0, 0, 0, 0}, {0, 0, 1, 1}, {0, 0, 9, 9}};
    for (const Case& c : cases) {
        velo::PLIInfo info{c.instant, c.bFir, c.bMandatory, 0x01020304, {5, 6, 7, 8}};
        EXPECT_EQ(client.indicationSink->OnPictureLossIndication(11, 22, &info), ZEQ_S_OK);
        const auto& got = observer.pictureLosses.back();
        EXPECT_EQ(got.info.uRequestKind, c.kind) << int(c.instant) << int(c.bFir) << int(c.bMandatory);
        EXPECT_EQ(got.info.instant, c.instant);
        EXPECT_EQ(got.info.bFir, c.bFir);
        EXPECT_EQ(got.info.bMandatory, c.bMandatory);
    }
    // Left by the last row, {0, 0, 9}, which is why the closing trace line below ends in 9. The
    // timestamp 0x01020304 is printed there in decimal, 16909060.
    const auto& last = observer.pictureLosses.back();
    EXPECT_EQ(last.session, Interface());
    EXPECT_EQ(last.sourceId, 11u);
    EXPECT_EQ(last.streamId, 22u);
    EXPECT_EQ(last.info.timestamp, 0x01020304u);
    EXPECT_EQ(last.info.aExtra[3], 8);
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::OnPictureLossIndication, begin, m_eSessionType = 1")));
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::OnPictureLossIndication, end, m_eSessionType = 1, soruce ID = 11, "
                                 "stream ID = 22, bFir = 0, instant = 0, timestamp = 16909060, bMandatory = 9")));
    // With an observer manager present, a null record is reported as a pointer error.
    EXPECT_EQ(client.indicationSink->OnPictureLossIndication(11, 22, nullptr), ZEQ_E_POINTER);
}

TEST_F(SessionCallbacks, SpeakersBandwidthAndDredReachTheObservers)
{
    Make(zeq::ZeqSessionType_Audio);
    // A second observer shows that the walk goes past the first one.
    RecordingTransmitterObserver second;
    ASSERT_EQ(Interface()->AddObserver(&observer), ZEQ_S_OK);
    ASSERT_EQ(Interface()->AddObserver(&second), ZEQ_S_OK);

    const std::vector<uint32_t> speakers = {4, 5};
    EXPECT_EQ(client.indicationSink->OnActiveSpeakerIndication(speakers), ZEQ_S_OK);
    ASSERT_EQ(second.speakerLists.size(), 1u);
    EXPECT_EQ(second.speakerLists[0], &speakers) << "the stack's list, not a copy";

    // The bandwidth is handed on unscaled, 64000 to the observer and in the line, whereas
    // OnAdjustment multiplies by eight.
    NetworkObserver()->OnReceiverBandwidthUpdate(64000);
    EXPECT_EQ(observer.bandwidths, (std::vector<uint32_t>{64000}));
    EXPECT_TRUE(
        capture.Has(Line("CZeqMediaSession::OnReceiverBandwidthUpdate, end, m_eSessionType = 0,bandwidth = 64000")));

    EXPECT_EQ(client.configObserver->OnPeloDredRecommended(true), ZEQ_S_OK) << "observers' answers are ignored";
    EXPECT_EQ(client.configObserver->OnPeloDredRecommended(false), ZEQ_S_OK);
    EXPECT_EQ(second.dred, (std::vector<uint32_t>{1, 0}));
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::OnPeloDredRecommended, begin, m_eSessionType = 0")));
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::OnPeloDredRecommended, m_eSessionType = 0,isDred = 1")));
}

TEST_F(SessionCallbacks, WithoutTheObserverGroupTheWalkFailsButCloses)
{
    MakeBare();
    ASSERT_EQ(Interface()->AddObserver(&observer), ZEQ_S_OK);
    // The manager stays and just its group goes. Each walk then reports failure, yet the closing
    // trace lines are still written, so begin and end lines stay paired.
    bare->DropTransmitterGroup();
    velo::PLIInfo info{0, 1, 0, 3, {}};
    EXPECT_EQ(client.indicationSink->OnPictureLossIndication(1, 2, &info), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::OnPictureLossIndication, end, m_eSessionType = 1, soruce ID = 1, "
                                 "stream ID = 2, bFir = 1, instant = 0, timestamp = 3, bMandatory = 0")));
    EXPECT_EQ(client.indicationSink->OnActiveSpeakerIndication({}), ZEQ_E_FAIL);
    EXPECT_EQ(client.configObserver->OnPeloDredRecommended(true), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::OnPeloDredRecommended, m_eSessionType = 1,isDred = 1")));
    // No result is looked at here, so the closing line is what shows that the callback ran to its
    // end.
    NetworkObserver()->OnReceiverBandwidthUpdate(5);
    EXPECT_TRUE(
        capture.Has(Line("CZeqMediaSession::OnReceiverBandwidthUpdate, end, m_eSessionType = 1,bandwidth = 5")));
    EXPECT_TRUE(observer.pictureLosses.empty());
}

TEST_F(SessionCallbacks, WithoutTheObserverManagerNothingIsWalked)
{
    MakeBare();
    bare->DropObserverManager();
    velo::PLIInfo info{};
    EXPECT_EQ(client.indicationSink->OnPictureLossIndication(1, 2, &info), ZEQ_E_FAIL);
    EXPECT_EQ(client.indicationSink->OnPictureLossIndication(1, 2, nullptr), ZEQ_E_FAIL)
        << "the manager is asked for before the record";
    EXPECT_EQ(client.indicationSink->OnActiveSpeakerIndication({}), ZEQ_E_FAIL);
    EXPECT_EQ(client.configObserver->OnPeloDredRecommended(false), ZEQ_E_FAIL);
    NetworkObserver()->OnReceiverBandwidthUpdate(5);
    // Failing at the manager comes earlier than failing at the group: here neither the end lines
    // nor the isDred line is reached.
    EXPECT_FALSE(capture.Contains(", end, "));
    EXPECT_FALSE(capture.Contains("isDred"));
}

// ---- requests towards the stack ----

class SessionRequests : public zeqtest::RecordingSessionTest {};

// The results map gives the client's answer for a method by name. Any nonzero answer, such as -1
// or 2 here, must come back as ZEQ_E_FAIL and be traced as a failure.
TEST_F(SessionRequests, PictureLossRequestsPassThroughWithTheirResults)
{
    Make(zeq::ZeqSessionType_Video);
    bool flag = false;
    client.pictureLossSent = true;
    EXPECT_EQ(Interface()->IndicatePictureLoss(3, 4, 5, true, flag), ZEQ_S_OK);
    EXPECT_TRUE(flag) << "the stack's out-value";
    EXPECT_EQ(client.Count("IndicatePictureLoss(3,4,5,1)"), 1);
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::IndicatePictureLoss, m_eSessionType = 1, source ID = 3, SSRC = 4, "
                                 "bFir = 1")));
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::IndicatePictureLoss, indicate success, m_eSessionType = 1")));
    client.results["IndicatePictureLoss"] = -1;
    EXPECT_EQ(Interface()->IndicatePictureLoss(3, 4, 5, false, flag), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::IndicatePictureLoss, indicate fail, m_eSessionType = 1")));

    EXPECT_EQ(Interface()->IndicatePictureLossTimeout(8), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::IndicatePictureLossTimeout, m_eSessionType = 1, source ID = 8")));
    EXPECT_TRUE(
        capture.Has(Line("CZeqMediaSession::IndicatePictureLossTimeout, indicate success, m_eSessionType = 1")));
    client.results["IndicatePictureLossTimeout"] = 2;
    EXPECT_EQ(Interface()->IndicatePictureLossTimeout(8), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::IndicatePictureLossTimeout, indicate fail, m_eSessionType = 1")));
}

TEST_F(SessionRequests, TelephoneEventsEyePositionsAndPassThroughs)
{
    Make(zeq::ZeqSessionType_Audio);
    // This call hands the client's 7 back unmapped, where the other requests here turn a refusal
    // into an error code of the session.
    client.results["SendTelephoneEvent"] = 7;
    EXPECT_EQ(Interface()->SendTelephoneEvent(11, 300, 10), 7) << "the stack's result as it is";
    EXPECT_EQ(client.Count("SendTelephoneEvent(11,300,10)"), 1);

    zeq::TagPexorinEyePosition position{};
    // Sets the last array byte, the double and the trailing value, so that a copy that stops early
    // or shifts a field is noticed.
    position.uData[15] = 0x42;
    position.dValue = 1.5;
    position.uValue = 0xBEEF;
    EXPECT_EQ(Interface()->SendPexorinEyePosition(3, position), ZEQ_S_OK);
    EXPECT_EQ(client.eyePosition.aData[15], 0x42);
    EXPECT_EQ(client.eyePosition.dValue, 1.5);
    EXPECT_EQ(client.eyePosition.uValue, 0xBEEF);
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::SendPexorinEyePosition, vid=3, ret=0")));
    // The client's -4 is replaced before the line is written, so the trace shows the mapped code
    // as a signed decimal and not -4.
    client.results["SendPexorinEyePosition"] = -4;
    EXPECT_EQ(Interface()->SendPexorinEyePosition(3, position), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::SendPexorinEyePosition, vid=3, ret=" +
                                 std::to_string(static_cast<int32_t>(ZEQ_E_FAIL)))));

    EXPECT_EQ(Interface()->ResetCodecInfo(), ZEQ_S_OK);
    client.results["ResetCodecInfo"] = 1;
    EXPECT_EQ(Interface()->ResetCodecInfo(), ZEQ_E_FAIL);
    // Needs 41 bits; a result narrowed to 32 bits anywhere on the way would come back as 0.
    client.outValues["GetLossRawDataRecordedBytes"] = 1ull << 40;
    EXPECT_EQ(Interface()->GetLossRawDataRecordedBytes(), 1ull << 40);

    client.outValues["GetCSI"] = 99;
    uint32_t csi = 0;
    EXPECT_EQ(Interface()->UpdateCSI(1, 99), ZEQ_S_OK);
    EXPECT_EQ(Interface()->GetCSI(1, csi), ZEQ_S_OK);
    EXPECT_EQ(csi, 99u);
    EXPECT_EQ(client.Count("UpdateCSI(1,99)"), 1);
    EXPECT_EQ(client.Count("GetCSI(1)"), 1);
    // A refused CSI call comes back as ZEQ_E_POINTER, the same code as for a missing client, so
    // callers cannot tell the two apart by the result.
    client.results["UpdateCSI"] = -1;
    client.results["GetCSI"] = -1;
    EXPECT_EQ(Interface()->UpdateCSI(1, 2), ZEQ_E_POINTER);
    EXPECT_EQ(Interface()->GetCSI(1, csi), ZEQ_E_POINTER);
}

TEST_F(SessionRequests, WithoutAClientEachAnswersItsOwnWay)
{
    MakeWithoutClient();
    bool flag = true;
    uint32_t csi = 0;
    EXPECT_EQ(Interface()->IndicatePictureLoss(1, 2, 3, false, flag), ZEQ_E_POINTER);
    EXPECT_TRUE(flag) << "untouched";
    EXPECT_EQ(Interface()->IndicatePictureLossTimeout(1), ZEQ_E_POINTER);
    EXPECT_EQ(Interface()->SendPexorinEyePosition(1, zeq::TagPexorinEyePosition{}), ZEQ_E_POINTER);
    EXPECT_FALSE(capture.Contains("SendPexorinEyePosition"));
    EXPECT_EQ(Interface()->SendTelephoneEvent(1, 2, 3), ZEQ_E_FAIL);
    EXPECT_EQ(Interface()->ResetCodecInfo(), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::ResetCodecInfo fail for m_pRTPSessionClient is NULL")));
    // The method returns a count, which leaves no room for an error code; the trace line is what
    // tells a missing client from nothing recorded.
    EXPECT_EQ(Interface()->GetLossRawDataRecordedBytes(), 0u);
    EXPECT_TRUE(
        capture.Has(Line("CZeqMediaSession::GetLossRawDataRecordedBytes fail for m_pRTPSessionClient is NULL")));
    EXPECT_EQ(Interface()->UpdateCSI(1, 2), ZEQ_E_POINTER);
    EXPECT_EQ(Interface()->GetCSI(1, csi), ZEQ_E_POINTER);
}

} // namespace
