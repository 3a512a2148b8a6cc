/*
 * Feeds an external video track the notifications of a source channel and checks where they end
 * up: in calls on the registered observers, in the records its Read methods return, and in the
 * log. Some tests raise a notification through the kodo testing hook, which delivers it on the
 * channel's thread, so they wait before they read. Others call the track's sink methods directly
 * and check the result code at once. Both observers write to one journal, which makes the order of
 * calls between them checkable.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "CaseTable.h"
#include "VideoExternalTrackSupport.h"
#include "fakes/RecordingLocalVideoObserver.h"

namespace {

using zeq::CZeqLocalVideoExternalTrack;
using zeqtest::RecordingLocalVideoObserver;

// An initialised track with two local-video-track observers, A then B.
class ExternalTrackNotify : public zeqtest::VideoExternalTrackTest {
protected:
    // The capture is cleared last, so lines logged while the track is made and the observers are
    // added cannot satisfy or upset a test's own log checks.
    void SetUp() override
    {
        VideoExternalTrackTest::SetUp();
        track = Make();
        ASSERT_EQ(track->AddObserver(&a), ZEQ_S_OK);
        ASSERT_EQ(track->AddObserver(&b), ZEQ_S_OK);
        capture.Clear();
    }
    // The observers are members of this fixture, so they are taken off the track before the base
    // class tears down. The results are ignored because a test may already have called UnInit on
    // the track.
    void TearDown() override
    {
        (void)track->RemoveObserver(&a);
        (void)track->RemoveObserver(&b);
        VideoExternalTrackTest::TearDown();
    }
    // Raised on the channel's thread, and delivered.
    void Raise(const kodo::testing::SourceNotification& n)
    {
        // Stops here when nothing was raised, so the wait below runs only for a notification that
        // was accepted.
        ASSERT_TRUE(kodo::testing::RaiseSourceNotification(nullptr, n));
        kodo::testing::WaitForSourceNotifications(nullptr);
    }
    // Returns a copy made under the journal's lock, because the observers append to it from the
    // channel's thread.
    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> lock(journal.mutex);
        return journal.calls;
    }
    std::string Line(const std::string& text) const { return zeqtest::ThisLine(text, track); }

    // Declared before the two observers that are built on it: members are destroyed in reverse
    // order, so the journal outlives both.
    RecordingLocalVideoObserver::Journal journal;
    RecordingLocalVideoObserver a{"A", journal};
    RecordingLocalVideoObserver b{"B", journal};
    CZeqLocalVideoExternalTrack* track = nullptr;
};

// Fixed beginnings of the log lines for parameter kinds 1, 2 and 8, in this order; the tests
// append the values they expect.
const std::string kPicSize =
    "CZeqLocalVideoExternalTrack::OnSourceParameterChanged(VYR_SOURCE_CHANNEL_ENCODED_PIC_SIZE)";
const std::string kFps = "CZeqLocalVideoExternalTrack::OnSourceParameterChanged(VYR_SOURCE_CHANNEL_ENCODED_FPS)";
const std::string kParameter =
    "CZeqLocalVideoExternalTrack::OnSourceParameterChanged(VYR_SOURCE_CHANNEL_ENCODED_PARAMETER)";

// Two notifications to two observers must give four journal entries, with A before B within each
// notification. The last part calls the sink directly after UnInit: the call still answers
// ZEQ_S_OK, but the journal stays at four.
TEST_F(ExternalTrackNotify, EncodedSizeAndRateReachTheObserversInOrder)
{
    kodo::testing::SourceNotification size;
    size.a = 1;
    // Width is in bits 0 to 15 and height in bits 16 to 31, here 0x02D00500. A height taken by a
    // plain shift without a mask would also pick up the 7 from bit 32 on.
    size.b = (uint64_t{0x7} << 32) | (720u << 16) | 1280u; // bits above 31 are not looked at
    Raise(size);
    kodo::testing::SourceNotification fps;
    fps.a = 2;
    fps.b = 25;
    Raise(fps);
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"A:resolution(1280x720)", "B:resolution(1280x720)", "A:fps(25)", "B:fps(25)"}));
    EXPECT_TRUE(capture.Has(Line(kPicSize + ", w=1280,h=720")));
    // Two lines are expected because the call is logged once for each observer, while the line
    // with the values is logged apart from them.
    EXPECT_EQ(zeqtest::CountLines(capture, Line(kPicSize + ", OnEncodedResolutionUpdate called")), 2);
    EXPECT_TRUE(capture.Has(Line(kFps + ", fps=25")));
    EXPECT_EQ(zeqtest::CountLines(capture, Line(kFps + ", OnEncodedFrameRateUpdate called")), 2);
    const auto stats = track->ReadSendStatistics();
    EXPECT_EQ(stats.uEncodedWidth, 1280u);
    EXPECT_EQ(stats.uEncodedHeight, 720u);
    EXPECT_EQ(stats.uEncodedFrameRate, 25u);

    // After UnInit nobody is told.
    ASSERT_EQ(track->UnInit(), ZEQ_S_OK);
    // The value would read as 16x16, a size not reported before, so a call that got through would
    // show up as new journal entries.
    EXPECT_EQ(track->OnSourceParameterChanged(0, 1, 0x00100010), ZEQ_S_OK);
    EXPECT_EQ(Calls().size(), 4u);
}

// The count is kept apart from the number of sizes so that a case can make them disagree. Sizes
// and rates run in parallel: each size needs a rate at the same index.
struct LayerCase {
    std::string name;
    int32_t count;
    // Width and height in 64 bits, which lets a case set bits above 31.
    std::vector<std::array<uint64_t, 2>> sizes;
    std::vector<float> rates;
    zeq::_tagVideoEncodeConfiguration expected;
};

class ExternalTrackLayerChoice : public zeqtest::VideoExternalTrackTest,
                                 public ::testing::WithParamInterface<LayerCase> {};

// Calls the sink directly, so the kept record can be read without waiting. Every case starts from
// a new track and cannot see an earlier case's result.
TEST_P(ExternalTrackLayerChoice, KeepsTheLargestLayer)
{
    const LayerCase& c = GetParam();
    CZeqLocalVideoExternalTrack* track = Make();
    // Zeroed first, so layers the case does not fill have no size and no rate.
    kodo::VyrEncodedParameter p{};
    p.iLayerCount = c.count;
    for (size_t i = 0; i < c.sizes.size(); ++i) {
        p.uWidth[i] = c.sizes[i][0];
        p.uHeight[i] = c.sizes[i][1];
        p.fFrameRate[i] = c.rates[i];
    }
    // Kind 8 carries the address of a record in its integer argument, so unsigned long must be as
    // wide as a pointer here. The record is a local and lives until the test body ends.
    EXPECT_EQ(track->OnSourceParameterChanged(0, 8, reinterpret_cast<unsigned long>(&p)), ZEQ_S_OK);
    const zeq::_tagVideoEncodeConfiguration got = track->ReadEncodedParameter();
    EXPECT_EQ(got.iMaxWidth, c.expected.iMaxWidth);
    EXPECT_EQ(got.iMaxHeight, c.expected.iMaxHeight);
    EXPECT_EQ(got.iMaxSpacialLayer, c.expected.iMaxSpacialLayer);
    EXPECT_EQ(got.iMaxFrameRate, c.expected.iMaxFrameRate);
}

// In TallerLaterLayerWins both layers have 230400 pixels, so area does not decide: the later one
// wins by its height of 720 against 360, and its rate of 12 comes along. A layer equal to the one
// held does not replace it, which keeps 30 rather than 15. Counts of 0 and -1 read no layer
// although a size is present; -1 is still passed on and reads back as 0xFFFFFFFF. A width of 2^32
// + 800 is cut to 800.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExternalTrackLayerChoice,
    ::testing::Values(
        LayerCase{"ThirdOfThree", 3, {{320, 180}, {640, 360}, {1280, 720}}, {7, 15, 30}, {1280, 720, 3, 30.0f}},
        LayerCase{"TallerLaterLayerWins", 2, {{640, 360}, {320, 720}}, {30, 12}, {320, 720, 2, 12.0f}},
        LayerCase{"EqualLayerKeepsTheFirstRate", 2, {{640, 360}, {640, 360}}, {30, 15}, {640, 360, 2, 30.0f}},
        LayerCase{"NoLayers", 0, {{1280, 720}}, {30}, {0, 0, 0, 0.0f}},
        LayerCase{"NegativeCount", -1, {{1280, 720}}, {30}, {0, 0, 0xFFFFFFFFu, 0.0f}},
        // Only the record's six layers are read; the count is passed on.
        LayerCase{"MoreThanSix",
                  9,
                  {{160, 90}, {320, 180}, {480, 270}, {640, 360}, {960, 540}, {1280, 720}},
                  {1, 2, 3, 4, 5, 6},
                  {1280, 720, 9, 6.0f}},
        LayerCase{"WidthsCutTo32Bits", 1, {{(uint64_t{1} << 32) | 800, 600}}, {10}, {800, 600, 1, 10.0f}}),
    CaseName<LayerCase>);

// The first record goes through the channel's thread, the later calls go straight to the sink. The
// second layer is the larger, so 1280x720 at 24.5 is kept with a layer count of 2. A null record
// or an unhandled kind must leave those values standing.
TEST_F(ExternalTrackNotify, EncodedParameterIsLoggedAndANullRecordRefused)
{
    kodo::testing::SourceNotification n;
    n.a = 8;
    n.encoded.iLayerCount = 2;
    n.encoded.uWidth[0] = 640;
    n.encoded.uHeight[0] = 360;
    n.encoded.fFrameRate[0] = 30.0f;
    n.encoded.uWidth[1] = 1280;
    n.encoded.uHeight[1] = 720;
    n.encoded.fFrameRate[1] = 24.5f;
    Raise(n);
    EXPECT_TRUE(capture.Has(Line(kParameter + ", " + std::string(12, '\t') +
                                 " iMaxHeight=720,iMaxWidth=1280,iMaxFrameRate=24.5,iMaxSpacialLayer=2")));
    EXPECT_TRUE(Calls().empty()) << "no observer hears of the layers";

    EXPECT_EQ(track->OnSourceParameterChanged(0, 8, 0), ZEQ_E_POINTER);
    EXPECT_TRUE(capture.Has(Line(kParameter + ", Invalid pointer, p = NULL")));
    EXPECT_EQ(track->ReadEncodedParameter().iMaxWidth, 1280u);

    // Another kind changes nothing.
    EXPECT_EQ(track->OnSourceParameterChanged(0, 4, 77), ZEQ_S_OK);
    EXPECT_EQ(track->ReadEncodedParameter().iMaxWidth, 1280u);
    EXPECT_EQ(track->ReadSendStatistics().uEncodedFrameRate, 0u);
}

// Stream records whose every byte has a value of its own.
std::vector<kodo::tagStreamInfo> PatternStreams(size_t count)
{
    // Byte i of record s holds 0x10 * (s + 1) + i, cut to eight bits. Byte 16 is therefore 0x20 in
    // the first record and 0x30 in the second, so a field taken from the wrong offset or the wrong
    // neighbouring record shows up as a different value.
    std::vector<kodo::tagStreamInfo> streams(count);
    for (size_t s = 0; s < count; ++s) {
        auto* bytes = reinterpret_cast<uint8_t*>(&streams[s]);
        for (size_t i = 0; i < sizeof(kodo::tagStreamInfo); ++i)
            bytes[i] = static_cast<uint8_t>(0x10 * (s + 1) + i);
    }
    return streams;
}

// Source and target records have different layouts, so a block copy would fail here. Source
// offsets 0, 20, 16, 8 and 32 must land at offsets 0, 4, 12, 16 and 28 of the target entry.
TEST_F(ExternalTrackNotify, BandwidthRecordIsTakenFieldByField)
{
    // The label is set before the notification because it is expected in the first four bytes of
    // the record handed to the observers.
    ASSERT_EQ(track->SetTrackLabel(0xA1B2C3D4), ZEQ_S_OK);
    kodo::testing::SourceNotification n;
    n.what = kodo::testing::SourceNotify::StreamBandwidth;
    n.streams = PatternStreams(2);
    n.streamCount = 2;
    Raise(n);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"A:bandwidth(2)", "B:bandwidth(2)"}));
    EXPECT_TRUE(capture.Has(Line("CZeqLocalVideoExternalTrack::OnNotifyStreamBandwidthChanged, uNumStreams = 2")));
    EXPECT_TRUE(capture.Has(Line(
        "CZeqLocalVideoExternalTrack::OnNotifyStreamBandwidthChanged, OnStreamBandwidthUpdate called, pLocalObs = " +
        zeqtest::Hex(static_cast<zeq::IZeqLocalVideoTrackObserver*>(&b)))));
    ASSERT_EQ(a.records.size(), 1u);
    const auto* record = reinterpret_cast<const uint8_t*>(&a.records[0]);
    EXPECT_EQ(zeqtest::ReadAt<uint32_t>(record, 0), 0xA1B2C3D4u);
    EXPECT_EQ(zeqtest::ReadAt<uint32_t>(record, 4), 2u);
    for (size_t s = 0; s < 6; ++s) {
        // After the label and the count, eight bytes together, come six entries of 32 bytes; the
        // second one starts at byte 40.
        const uint8_t* entry = record + 8 + 32 * s;
        // Two streams were told, so entries 2 to 5 must be zero in every byte and not hold
        // leftovers.
        if (s >= 2) {
            EXPECT_EQ(std::vector<uint8_t>(entry, entry + 32), std::vector<uint8_t>(32, 0)) << s;
            continue;
        }
        const auto* from = reinterpret_cast<const uint8_t*>(&n.streams[s]);
        // Starts from zeros so that the gaps between the fields, bytes 1 to 3, 13 to 15 and 24 to
        // 27, are compared as zero too.
        std::vector<uint8_t> expected(32, 0);
        expected[0] = from[0];
        std::memcpy(&expected[4], from + 20, 8);
        expected[12] = from[16];
        std::memcpy(&expected[16], from + 8, 8);
        std::memcpy(&expected[28], from + 32, 4);
        EXPECT_EQ(std::vector<uint8_t>(entry, entry + 32), expected) << s;
    }
    // Compares whole records, gaps included: both observers must get the same bytes.
    EXPECT_EQ(std::memcmp(&a.records[0], &b.records[0], sizeof a.records[0]), 0);
}

// Here records is how many entries the test builds, told is the count passed to the track, and
// written is the count the observers should see.
struct StreamCountCase {
    std::string name;
    size_t records;
    uint32_t told;
    bool nullPointer;
    uint32_t written;
};

class ExternalTrackStreamCount : public ExternalTrackNotify, public ::testing::WithParamInterface<StreamCountCase> {};

// Each observer must be called exactly once, even when no entry is written.
TEST_P(ExternalTrackStreamCount, EveryObserverHearsTheEntriesWritten)
{
    const StreamCountCase& c = GetParam();
    std::vector<kodo::tagStreamInfo> streams = PatternStreams(c.records);
    EXPECT_EQ(track->OnNotifyStreamBandwidthChanged(c.told, c.nullPointer ? nullptr : streams.data()), ZEQ_S_OK);
    ASSERT_EQ(a.records.size(), 1u);
    ASSERT_EQ(b.records.size(), 1u);
    EXPECT_EQ(a.records[0].uNumStreams, c.written);
    // The check reads streams[5], so it is limited to cases that built at least six records. It
    // shows that the last slot is filled too.
    if (c.written == 6) {
        EXPECT_EQ(a.records[0].stStreams[5].uDID, streams[5].uDID);
    }
}

// Eight streams are cut to six, the number of slots in the observers' record. A count of 3 with a
// null pointer gives 0, so the count told is not passed on when there is nothing to read.
INSTANTIATE_TEST_SUITE_P(Counts, ExternalTrackStreamCount,
                         ::testing::Values(StreamCountCase{"Zero", 0, 0, true, 0},
                                           StreamCountCase{"Six", 6, 6, false, 6},
                                           StreamCountCase{"EightGiveSix", 8, 8, false, 6},
                                           StreamCountCase{"CountWithoutRecords", 0, 3, true, 0}),
                         CaseName<StreamCountCase>);

// Each report is read back from its own record, and a final Stop shows which of these records it
// resets.
TEST_F(ExternalTrackNotify, ReportsAreKeptAsOneRecordEach)
{
    // The arguments come as minimum, maximum and subscribe maximum, while the checks go by field
    // name; three different values expose a swap.
    EXPECT_EQ(track->OnNotifySourceBitrateInfo(100, 200, 300), ZEQ_S_OK);
    const auto bandwidth = track->ReadSourceBandwidth();
    EXPECT_EQ(bandwidth.dwMaxBw, 200u);
    EXPECT_EQ(bandwidth.dwMinBw, 100u);
    EXPECT_EQ(bandwidth.dwMaxSubscribeBw, 300u);
    // The argument is 2^32 + 5 and the record keeps the low 32 bits, 5. This report also replaces
    // the first one as a whole, which is why the maximum read after Stop is 6 and not 200.
    EXPECT_EQ(track->OnNotifySourceBitrateInfo((1ul << 32) | 5, 6, 7), ZEQ_S_OK);
    EXPECT_EQ(track->ReadSourceBandwidth().dwMinBw, 5u);

    EXPECT_EQ(track->OnNotifyVideoEncoderBitrateInfo(900000, 800000), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(Line("CZeqLocalVideoExternalTrack::OnNotifyVideoEncoderBitrateInfo, "
                                 "m_uiInstantEncBitrate_STAT=900000, m_uiAverageEncBitrate_STAT=800000")));
    EXPECT_EQ(track->OnNotifyIDRInfo(4, 3, 99), ZEQ_S_OK);
    EXPECT_EQ(track->OnNotifyResDownChangeInfo(3600, 920, -2), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(
        Line("CZeqLocalVideoExternalTrack::OnNotifyResDownChangeInfo, uScrMaxFS=3600,uActualMaxFS=920,eDownType=-2")));
    const auto stats = track->ReadSendStatistics();
    EXPECT_EQ(stats.uiInstantEncBitrate, 900000u);
    EXPECT_EQ(stats.uiAverageEncBitrate, 800000u);
    EXPECT_EQ(stats.dwIDRReqNum, 4u);
    EXPECT_EQ(stats.dwIDRSentNum, 3u);
    const auto down = track->ReadResolutionDown();
    EXPECT_EQ(down.uScrMaxFS, 3600u);
    EXPECT_EQ(down.uActualMaxFS, 920u);
    // Cast back to signed, so that the negative type passed in can be compared as -2.
    EXPECT_EQ(static_cast<int32_t>(down.eDownType), -2);

    // Stop clears the send statistics and nothing else.
    EXPECT_EQ(track->OnSourceParameterChanged(0, 2, 30), ZEQ_S_OK);
    ASSERT_EQ(track->Stop(), ZEQ_S_OK);
    const auto cleared = track->ReadSendStatistics();
    EXPECT_EQ(cleared.uiInstantEncBitrate + cleared.uiAverageEncBitrate + cleared.uEncodedFrameRate +
                  cleared.uEncodedWidth + cleared.uEncodedHeight + cleared.dwIDRReqNum + cleared.dwIDRSentNum,
              0u);
    EXPECT_EQ(track->ReadSourceBandwidth().dwMaxBw, 6u);
    EXPECT_EQ(track->ReadResolutionDown().uScrMaxFS, 3600u);
}

// Nothing is raised by the test itself: starting the track and changing its configuration make the
// channel report. Both times the wait must come before the reads, since the reports arrive on the
// channel's thread.
TEST_F(ExternalTrackNotify, SendingStartsWithTheEnginesReports)
{
    EXPECT_EQ(track->ReadSourceBandwidth().dwMaxBw, 0u) << "a track that never sent reads zeros";
    EXPECT_EQ(track->ReadEncodedParameter().iMaxWidth, 0u);
    ASSERT_EQ(track->Start(false), ZEQ_S_OK);
    kodo::testing::WaitForSourceNotifications(nullptr);
    const auto bandwidth = track->ReadSourceBandwidth();
    EXPECT_EQ(bandwidth.dwMinBw, 64000u);
    // The maximum is the sum of four bitrates, 2434000, matching the four layers checked below;
    // the minimum equals the first of them.
    EXPECT_EQ(bandwidth.dwMaxBw, 64000u + 330000u + 600000u + 1440000u);
    EXPECT_EQ(bandwidth.dwMaxSubscribeBw, bandwidth.dwMaxBw);
    const auto encoded = track->ReadEncodedParameter();
    EXPECT_EQ(encoded.iMaxWidth, 1280u);
    EXPECT_EQ(encoded.iMaxHeight, 720u);
    EXPECT_EQ(encoded.iMaxSpacialLayer, 4u);
    EXPECT_EQ(encoded.iMaxFrameRate, 30.0f);

    // A new configuration while sending is reported too.
    ASSERT_EQ(track->SetDefaultSVSConfig(), ZEQ_S_OK);
    kodo::testing::WaitForSourceNotifications(nullptr);
    // The largest layer is now 640 wide, and the maximum loses its 1440000 part, leaving 994000.
    EXPECT_EQ(track->ReadEncodedParameter().iMaxWidth, 640u);
    EXPECT_EQ(track->ReadSourceBandwidth().dwMaxBw, 64000u + 330000u + 600000u);
}

// Pairs a readable case name with the notification whose sink method is to be called.
struct UnhandledCase {
    std::string name;
    kodo::testing::SourceNotify what;
};

class ExternalTrackUnhandled : public zeqtest::VideoExternalTrackTest,
                               public ::testing::WithParamInterface<UnhandledCase> {};

// Calls the sink methods directly instead of raising, because the result code is what counts here.
TEST_P(ExternalTrackUnhandled, AnswersNotImplemented)
{
    CZeqLocalVideoExternalTrack* track = Make();
    // Going through the interface makes these virtual calls, the same way a channel holding the
    // sink would reach the track.
    kodo::IVyrVideoSourceChannelNotifySink* sink = track;
    ZEQRESULT result = 0;
    switch (GetParam().what) {
    case kodo::testing::SourceNotify::StateChanged:
        result = sink->OnSourceChannelStateChanged(1, 2);
        break;
    case kodo::testing::SourceNotify::CaptureInfo:
        result = sink->OnSourceCaptureInfo(1, 2);
        break;
    case kodo::testing::SourceNotify::CaptureParameterChanged:
        result = sink->OnCaptureParameterChanged(kodo::VyrCameraCapability{1, {}, 2, 3, 4.0f, 5.0f});
        break;
    case kodo::testing::SourceNotify::MqeInfo:
        result = sink->OnMqeInfoUpdate(nullptr);
        break;
    case kodo::testing::SourceNotify::ContentType:
        result = sink->OnVideoContentTypeChanged(1, 0, 1);
        break;
    case kodo::testing::SourceNotify::EarlyDenoise:
        result = sink->OnVideoUseEarlyDenoise(true);
        break;
    case kodo::testing::SourceNotify::AV1RGBEncoding:
        result = sink->OnNotifyAV1RGBEncoding(true);
        break;
    case kodo::testing::SourceNotify::ShareDpcStatus:
        result = sink->OnNewShareDpcStatus(1);
        break;
    // Takes ChannelError, and would also take any enumerator without a label of its own above.
    default:
        result = sink->OnVideoSourceChannelError(1, 0);
        break;
    }
    EXPECT_EQ(result, static_cast<ZEQRESULT>(0x46004004));
}

INSTANTIATE_TEST_SUITE_P(Slots, ExternalTrackUnhandled,
                         ::testing::Values(UnhandledCase{"StateChanged", kodo::testing::SourceNotify::StateChanged},
                                           UnhandledCase{"CaptureInfo", kodo::testing::SourceNotify::CaptureInfo},
                                           UnhandledCase{"CaptureParameter",
                                                         kodo::testing::SourceNotify::CaptureParameterChanged},
                                           UnhandledCase{"Mqe", kodo::testing::SourceNotify::MqeInfo},
                                           UnhandledCase{"ContentType", kodo::testing::SourceNotify::ContentType},
                                           UnhandledCase{"EarlyDenoise", kodo::testing::SourceNotify::EarlyDenoise},
                                           UnhandledCase{"AV1RGB", kodo::testing::SourceNotify::AV1RGBEncoding},
                                           UnhandledCase{"ShareDpc", kodo::testing::SourceNotify::ShareDpcStatus},
                                           UnhandledCase{"ChannelError", kodo::testing::SourceNotify::ChannelError}),
                         CaseName<UnhandledCase>);

// Makes a second track, of source type 5, beside the fixture's own. The observers belong to the
// fixture's track, so the journal must stay empty whatever the second one is told.
TEST_F(ExternalTrackNotify, ProcessingSinkOfSourceTypeFive)
{
    CZeqLocalVideoExternalTrack* cropping = Make(5);
    const kodo::tagVyrVideoSizeInfo info{640, 480, 640, 360, 0, 60};
    // The result tells whether a sink was there to take the change: true while the type 5 track is
    // initialised, false for the same call after UnInit. The order of the two raises is therefore
    // part of the test.
    EXPECT_TRUE(kodo::testing::RaiseProcessingOutputChanged(nullptr, info));
    kodo::IVyrVideoProcessingNotifySink* sink = cropping;
    // A null info is accepted with ZEQ_S_OK, unlike the two calls below, which answer with the
    // same code as the unhandled channel notifications.
    EXPECT_EQ(sink->OnProcessingOutputChanged(nullptr), ZEQ_S_OK);
    EXPECT_EQ(sink->DisableDenoise(true), static_cast<ZEQRESULT>(0x46004004));
    EXPECT_EQ(sink->OnTransferSceneChangeType(2), static_cast<ZEQRESULT>(0x46004004));
    EXPECT_TRUE(Calls().empty());
    ASSERT_EQ(cropping->UnInit(), ZEQ_S_OK);
    EXPECT_FALSE(kodo::testing::RaiseProcessingOutputChanged(nullptr, info)) << "UnInit took the sink away";
}

} // namespace
