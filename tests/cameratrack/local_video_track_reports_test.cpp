#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <cstring>
#include <string>
#include <vector>

#include "CameraTrackOptionSupport.h"
#include "CaseTable.h"
#include "fakes/RecordingLocalVideoObserver.h"
#include "kodo/testing.h"
#include "zeq/ZeqTrackEventRecords.h"

namespace {

using zeq::CZeqLocalVideoTrack;
using zeqtest::RecordingLocalVideoObserver;
using zeqtest::ThisLine;
using Bytes = std::vector<uint8_t>;

class CameraTrackEncoderReports : public zeqtest::CameraTrackSendTest {
protected:
    CZeqLocalVideoTrack* MakeObserved()
    {
        CZeqLocalVideoTrack* track = Make();
        EXPECT_EQ(track->AddObserver(&first), ZEQ_S_OK);
        EXPECT_EQ(track->AddObserver(&second), ZEQ_S_OK);
        observed = track;
        return track;
    }
    void TearDown() override
    {
        if (observed) {
            (void)observed->RemoveObserver(&first);
            (void)observed->RemoveObserver(&second);
        }
        zeqtest::CameraTrackSendTest::TearDown();
    }
    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> lock(journal.mutex);
        return journal.calls;
    }
    void Raise(const kodo::testing::SourceNotification& n)
    {
        ASSERT_TRUE(kodo::testing::RaiseSourceNotification(nullptr, n));
        kodo::testing::WaitForSourceNotifications(nullptr);
    }

    RecordingLocalVideoObserver::Journal journal;
    RecordingLocalVideoObserver first{"first", journal};
    RecordingLocalVideoObserver second{"second", journal};
    CZeqLocalVideoTrack* observed = nullptr;
};

// ---- bit rates, rates and key frames ----

TEST_F(CameraTrackEncoderReports, TheBitRatesAreKeptAndTheUplinkCarriesTheMaximum)
{
    CZeqLocalVideoTrack* track = Make();
    kodo::testing::SourceNotification n;
    n.what = kodo::testing::SourceNotify::SourceBitrate;
    n.a = 0x100000001ull; // the low 32 bits count
    n.b = 3;
    n.c = 2;
    Raise(n);
    const auto bandwidth = track->ReadSourceBandwidth();
    EXPECT_EQ(bandwidth.dwMaxBw, 3u);
    EXPECT_EQ(bandwidth.dwMinBw, 1u);
    EXPECT_EQ(bandwidth.dwMaxSubscribeBw, 2u);
    EXPECT_TRUE(capture.Has(
        ThisLine("CZeqLocalVideoTrack::OnNotifySourceBitrateInfo, dwMinBw=1,dwMaxBw=3,dwMaxSubscribeBw2", track)));
    zeq::ZeqTrackUpLinkStat stat{1, 2, 3, 4, 5, 6};
    ASSERT_EQ(track->SendEvent(zeq::ZeqTrackEvent_UpLinkStat, &stat, sizeof stat), ZEQ_S_OK);
    EXPECT_EQ(Events().upLink.dwUplinkMaxBandwidth, 3u);
}

TEST_F(CameraTrackEncoderReports, RatesKeyFramesAndReductionsAreTraced)
{
    CZeqLocalVideoTrack* track = Make();
    EXPECT_EQ(track->OnNotifyVideoEncoderBitrateInfo(700, 650), 0);
    EXPECT_EQ(track->OnNotifyIDRInfo(4, 3, 99), 0);
    EXPECT_EQ(track->OnNotifyResDownChangeInfo(3600, 920, 2), 0);
    EXPECT_TRUE(capture.Has(ThisLine(
        "CZeqLocalVideoTrack::OnNotifyVideoEncoderBitrateInfo, dwInstantBitrate=700,dwAverageBitrate=650", track)));
    EXPECT_TRUE(capture.Has(ThisLine("CZeqLocalVideoTrack::OnNotifyIDRInfo, dwIDRReqNum=4,dwIDRSentNum=3", track)));
    EXPECT_TRUE(capture.Has(ThisLine(
        "CZeqLocalVideoTrack::OnNotifyResDownChangeInfo, uScrMaxFS=3600,uActualMaxFS=920,eDownType=2", track)));
}

// ---- encoded size and frame rate ----

TEST_F(CameraTrackEncoderReports, PictureSizesAreUnpackedAndReachEveryObserver)
{
    CZeqLocalVideoTrack* track = MakeObserved();
    const unsigned long packed = 1280ul | (720ul << 16) | (0xABCDul << 32);
    EXPECT_EQ(track->OnSourceParameterChanged(0, kodo::VYR_SOURCE_CHANNEL_ENCODED_PIC_SIZE, packed), 0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"first:resolution(1280x720)", "second:resolution(1280x720)"}));
    const auto report = track->ReadEncodedReport();
    EXPECT_EQ(report.uiMaxEncWidth, 1280u);
    EXPECT_EQ(report.uiMaxEncHeight, 720u);
    EXPECT_TRUE(capture.Has(ThisLine("CZeqLocalVideoTrack::OnSourceParameterChanged(VYR_SOURCE_CHANNEL_ENCODED_PIC_"
                                     "SIZE), m_uiMaxEncWidth_STAT=1280,m_uiMaxEncHeight_STAT=720",
                                     track)));
    EXPECT_TRUE(capture.Has(ThisLine("CZeqLocalVideoTrack::OnSourceParameterChanged(VYR_SOURCE_CHANNEL_ENCODED_PIC_"
                                     "SIZE), OnEncodedResolutionUpdate called, pLocalObs = " +
                                         zeqtest::Hex(static_cast<zeq::IZeqLocalVideoTrackObserver*>(&first)),
                                     track)));
    EXPECT_EQ(track->OnSourceParameterChanged(0, kodo::VYR_SOURCE_CHANNEL_ENCODED_FPS, 0x500000018ul), 0);
    EXPECT_EQ(Calls().back(), "second:fps(24)");
    EXPECT_EQ(track->ReadEncodedReport().uiMaxEncFramerate, 24u);
}

// Before Init the track has an observer manager but no observer group:
// nobody is told, the values are kept.
TEST_F(CameraTrackEncoderReports, WithoutAnObserverGroupNobodyIsCalled)
{
    CZeqLocalVideoTrack* track = Make(false);
    EXPECT_NE(track->AddObserver(&first), ZEQ_S_OK);
    EXPECT_EQ(track->OnSourceParameterChanged(0, kodo::VYR_SOURCE_CHANNEL_ENCODED_PIC_SIZE, 640 | (360 << 16)), 0);
    EXPECT_EQ(track->OnSourceParameterChanged(0, kodo::VYR_SOURCE_CHANNEL_ENCODED_FPS, 15), 0);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(track->ReadEncodedReport().uiMaxEncWidth, 640u);
    EXPECT_EQ(track->ReadEncodedReport().uiMaxEncFramerate, 15u);
}

// ---- the largest encoded layer ----

struct Layer {
    uint64_t width;
    uint64_t height;
    float frameRate;
};
struct LargestCase {
    const char* name;
    int32_t count;
    std::vector<Layer> layers;
    zeq::_tagVideoEncodeConfiguration expected;
};

class CameraTrackLargestLayer : public CameraTrackEncoderReports, public ::testing::WithParamInterface<LargestCase> {};

TEST_P(CameraTrackLargestLayer, TheConfigurationTakesTheLargestLayer)
{
    const LargestCase& c = GetParam();
    CZeqLocalVideoTrack* track = MakeObserved();
    kodo::VyrEncodedParameter p{};
    p.iLayerCount = c.count;
    for (size_t i = 0; i < c.layers.size() && i < 6; ++i) {
        p.uWidth[i] = c.layers[i].width;
        p.uHeight[i] = c.layers[i].height;
        p.fFrameRate[i] = c.layers[i].frameRate;
    }
    capture.Clear();
    EXPECT_EQ(track->OnSourceParameterChanged(
                  0, kodo::VYR_SOURCE_CHANNEL_ENCODED_PARAMETER, reinterpret_cast<unsigned long>(&p)),
              0);
    const auto got = track->ReadEncodeConfiguration();
    EXPECT_EQ(got.iMaxWidth, c.expected.iMaxWidth);
    EXPECT_EQ(got.iMaxHeight, c.expected.iMaxHeight);
    EXPECT_EQ(got.iMaxSpacialLayer, c.expected.iMaxSpacialLayer);
    EXPECT_EQ(got.iMaxFrameRate, c.expected.iMaxFrameRate);
    EXPECT_TRUE(Calls().empty());
    std::ostringstream rate;
    rate << c.expected.iMaxFrameRate;
    EXPECT_TRUE(capture.Has(ThisLine(
        "CZeqLocalVideoTrack::OnSourceParameterChanged(VYR_SOURCE_CHANNEL_ENCODED_"
        "PARAMETER), iMaxHeight=" +
            std::to_string(c.expected.iMaxHeight) + ",iMaxWidth=" + std::to_string(c.expected.iMaxWidth) +
            ",iMaxFrameRate=" + rate.str() + ",iMaxSpacialLayer=" + std::to_string(c.expected.iMaxSpacialLayer),
        track)));
}

INSTANTIATE_TEST_SUITE_P(
    Rule, CameraTrackLargestLayer,
    ::testing::Values(
        LargestCase{"WidestWins", 3, {{640, 360, 15.0f}, {1280, 720, 30.0f}, {320, 180, 7.5f}}, {1280, 720, 3, 30.0f}},
        LargestCase{"TallerWinsWhenNarrower", 2, {{640, 360, 15.0f}, {320, 720, 24.0f}}, {320, 720, 2, 24.0f}},
        LargestCase{"EqualLayersKeepTheFirst", 2, {{640, 360, 15.0f}, {640, 360, 30.0f}}, {640, 360, 2, 15.0f}},
        LargestCase{"NoLayers", 0, {{640, 360, 15.0f}}, {0, 0, 0, 0.0f}},
        LargestCase{"NegativeCount", -2, {{640, 360, 15.0f}}, {0, 0, 0xFFFFFFFEu, 0.0f}},
        LargestCase{
            "OnlySixAreRead",
            9,
            {{160, 90, 6.0f}, {160, 90, 6.0f}, {160, 90, 6.0f}, {160, 90, 6.0f}, {160, 90, 6.0f}, {320, 180, 12.0f}},
            {320, 180, 9, 12.0f}}),
    CaseName<LargestCase>);

TEST_F(CameraTrackEncoderReports, ANullRecordKeepsTheConfiguration)
{
    CZeqLocalVideoTrack* track = Make();
    const auto before = track->ReadEncodeConfiguration();
    capture.Clear();
    EXPECT_EQ(track->OnSourceParameterChanged(0, kodo::VYR_SOURCE_CHANNEL_ENCODED_PARAMETER, 0), ZEQ_E_POINTER);
    EXPECT_TRUE(capture.Has(ThisLine("CZeqLocalVideoTrack::OnSourceParameterChanged(VYR_SOURCE_CHANNEL_ENCODED_"
                                     "PARAMETER), Invalid pointer, p = NULL",
                                     track)));
    const auto after = track->ReadEncodeConfiguration();
    EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0);
    // Other types change nothing.
    for (unsigned long kind : {0ul, 3ul, 7ul, 9ul}) {
        EXPECT_EQ(track->OnSourceParameterChanged(0, kind, 12345), 0);
        const auto still = track->ReadEncodeConfiguration();
        EXPECT_EQ(std::memcmp(&still, &before, sizeof still), 0);
    }
    EXPECT_EQ(track->ReadEncodedReport().uiMaxEncWidth, 0u);
}

// ---- per-stream bandwidth ----

kodo::tagStreamInfo Stream(uint8_t did, uint8_t* vids, uint8_t count)
{
    kodo::tagStreamInfo s;
    std::memset(&s, 0, sizeof s);
    s.uDID = did;
    s.pVIDs = vids;
    s.uVIDCount = count;
    s.uStreamValue = 100u + did;
    s.uStreamValue2 = 200u + did;
    s.uReserved3 = 300u + did;
    s.uBandwidth = 1000u * did;
    s.uReserved4 = 0xDEAD;
    return s;
}

TEST_F(CameraTrackEncoderReports, EachObserverGetsTheStreamRecord)
{
    CZeqLocalVideoTrack* track = MakeObserved();
    ASSERT_EQ(track->SetTrackLabel(33), ZEQ_S_OK);
    uint8_t vids[] = {7, 8, 9};
    std::vector<kodo::tagStreamInfo> streams;
    for (uint8_t i = 1; i <= 7; ++i)
        streams.push_back(Stream(i, vids, 3));
    struct Row {
        unsigned int count;
        kodo::tagStreamInfo* array;
        uint32_t recorded;
    };
    for (const Row& row :
         {Row{0, streams.data(), 0}, Row{7, streams.data(), 6}, Row{2, streams.data(), 2}, Row{3, nullptr, 0}}) {
        SCOPED_TRACE(row.count);
        first.records.clear();
        second.records.clear();
        capture.Clear();
        EXPECT_EQ(track->OnNotifyStreamBandwidthChanged(row.count, row.array), 0);
        ASSERT_EQ(first.records.size(), 1u);
        ASSERT_EQ(second.records.size(), 1u);
        EXPECT_TRUE(capture.Has(ThisLine(
            "CZeqLocalVideoTrack::OnNotifyStreamBandwidthChanged, uNumStreams = " + std::to_string(row.count), track)));
        for (const zeq::ZeqStreamBandwidthInfo& info : {first.records[0], second.records[0]}) {
            EXPECT_EQ(info.uTrackLabel, 33u);
            EXPECT_EQ(info.uNumStreams, row.recorded);
            for (uint32_t i = 0; i < 6; ++i) {
                const zeq::ZeqStreamBandwidthEntry& e = info.stStreams[i];
                if (i >= row.recorded) {
                    const zeq::ZeqStreamBandwidthEntry zero{};
                    EXPECT_EQ(std::memcmp(&e, &zero, sizeof e), 0) << i;
                    continue;
                }
                EXPECT_EQ(e.uDID, i + 1);
                EXPECT_EQ(e.uStreamValue, 101u + i);
                EXPECT_EQ(e.uStreamValue2, 201u + i);
                EXPECT_EQ(e.uVIDCount, 3);
                EXPECT_EQ(e.pVIDs, vids);
                EXPECT_EQ(e.uReserved3, 301u + i);
                EXPECT_EQ(e.uBandwidth, 1000u * (i + 1));
            }
        }
    }
}

// The slots the camera track does not take.
TEST_F(CameraTrackEncoderReports, TheOtherSlotsAreNotImplemented)
{
    CZeqLocalVideoTrack* track = Make();
    EXPECT_EQ(track->OnSourceChannelStateChanged(1, 2), ZEQ_E_NOTIMPL);
    EXPECT_EQ(track->OnSourceCaptureInfo(1, 2), ZEQ_E_NOTIMPL);
    EXPECT_EQ(track->OnMqeInfoUpdate(nullptr), ZEQ_E_NOTIMPL);
    EXPECT_EQ(track->OnVideoContentTypeChanged(1, 0, 1), ZEQ_E_NOTIMPL);
    EXPECT_EQ(track->OnNotifyAV1RGBEncoding(true), ZEQ_E_NOTIMPL);
    EXPECT_EQ(track->OnNewShareDpcStatus(1), ZEQ_E_NOTIMPL);
    EXPECT_EQ(track->OnVideoSourceChannelError(1, 0), ZEQ_E_NOTIMPL);
}

// ---- what the stand-in's encoder reports ----

// One layer of 320x180 at 15 frames a second, pictures stepped at that
// rate: the sent size and, after a second of media, the layer's rate.
TEST_F(CameraTrackEncoderReports, AnObserverHearsTheSentSizeAndRate)
{
    CZeqLocalVideoTrack* track = MakeObserved();
    kodo::IVyrVideoSourceChannel* channel = SendingChannel(track);
    zeq::_tagVideoEncodeConfiguration config{320, 180, 1, 15.0f};
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoEncodeConfiguraion, &config, sizeof config), ZEQ_S_OK);
    // 66 ms apart: the seventeenth picture closes a second of sixteen.
    for (uint32_t frame = 0; frame <= 16; ++frame)
        ASSERT_EQ(Picture(channel, frame, 1280, 720, 66), kodo::VYR_OK);
    kodo::testing::WaitForSourceNotifications(channel);
    const auto calls = Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "first:resolution(320x180)"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "first:fps(15)"), calls.end());
    // The encoded layers the channel reported became the configuration.
    const auto held = track->ReadEncodeConfiguration();
    EXPECT_EQ(held.iMaxWidth, 320u);
    EXPECT_EQ(held.iMaxSpacialLayer, 1u);
}

Bytes Subscription(uint32_t maxFS)
{
    Bytes record(488, 0);
    const uint32_t count = 1;
    std::memcpy(record.data(), &count, 4);
    std::memcpy(record.data() + 8 + 8, &maxFS, 4);
    const uint32_t vids = 2;
    std::memcpy(record.data() + 8 + 36, &vids, 4);
    record[8 + 28] = 4;
    record[8 + 29] = 5;
    return record;
}

TEST_F(CameraTrackEncoderReports, ASubscriptionReportsTheServedStream)
{
    CZeqLocalVideoTrack* track = MakeObserved();
    ASSERT_EQ(track->SetTrackLabel(12), ZEQ_S_OK);
    kodo::IVyrVideoSourceChannel* channel = SendingChannel(track);
    kodo::testing::WaitForSourceNotifications(channel);
    first.records.clear();
    // 320x180, the second layer, is the largest within 240 macroblocks.
    Bytes record = Subscription(240);
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoMultiStreamSubscribe, record.data(), 488), ZEQ_S_OK);
    kodo::testing::WaitForSourceNotifications(channel);
    ASSERT_EQ(first.records.size(), 1u);
    const zeq::ZeqStreamBandwidthInfo info = first.records[0];
    EXPECT_EQ(info.uTrackLabel, 12u);
    EXPECT_EQ(info.uNumStreams, 1u);
    EXPECT_EQ(info.stStreams[0].uDID, 1);
    EXPECT_EQ(info.stStreams[0].uVIDCount, 2);
    EXPECT_EQ(info.stStreams[0].uBandwidth, 200000u);
    // The subscribed maximum is what the served layers send: 100000 + 200000.
    EXPECT_EQ(track->ReadSourceBandwidth().dwMaxSubscribeBw, 300000u);
    // The same subscription again changes no stream.
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoMultiStreamSubscribe, record.data(), 488), ZEQ_S_OK);
    kodo::testing::WaitForSourceNotifications(channel);
    EXPECT_EQ(first.records.size(), 1u);
}

} // namespace
