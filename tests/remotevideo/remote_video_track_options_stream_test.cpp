// Options, queries and the listen switch of a remote video track on a
// running stream over the video engine stand-in: external decoding, the
// listen switch, a forced key-frame request, the last decoded timestamp,
// the metrics records and, on the channel's own thread, the queue bound and
// the minimum buffer time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Eventually.h"
#include "RemoteVideoTrackSupport.h"
#include "corekit/clock.h"
#include "fakes/RecordingRemoteVideoObserver.h"
#include "kodo/ListenChannelMetrics.h"
#include "kodo/VyrResult.h"
#include "zeq/ZeqTrackVocabulary.h"

namespace zeqtest {
namespace {

using kodo::testing::BuildTestStream;
using kodo::testing::TestStream;
using kodo::testing::TestStreamOptions;

// Start of the test clock in microseconds; divided by 1000 it gives the 7000000 ms that the
// metrics test expects as the arrival time of the key frame.
constexpr uint64_t kStartUs = 7000000000ULL;

// The parameter is the engine type handed out by EngineType(). A test that detaches a renderer has
// to attach it again before it ends, because TearDown expects both removals to succeed.
class RemoteVideoOptionsStream : public RemoteVideoTrackTest, public ::testing::WithParamInterface<int32_t> {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the lines below already use track.
        RemoteVideoTrackTest::SetUp();
        corekit::testing::SetMockTime(kStartUs);
        ASSERT_EQ(track->SetTrackLabel(3), ZEQ_S_OK);
        zeq::_tagVideoRawFormat format{};
        format.eRawType = 1;
        ASSERT_EQ(track->AddExternalRenderer(&pictures, &format), ZEQ_S_OK);
        ASSERT_EQ(track->AddExternalRenderer(&encoded, &format), ZEQ_S_OK);
        // Twenty pictures with a period of five put key frames at 0, 5, 10 and 15, so a range such
        // as [5, 10) opens with a key frame and needs no earlier picture to decode.
        TestStreamOptions options;
        options.frames = 20;
        options.idrPeriod = 5;
        options.maxPayload = 300;
        stream = BuildTestStream(options);
        // A fatal failure in SetUp keeps the test body from running, so the bodies can rely on
        // pictures 0 to 19 being there.
        ASSERT_EQ(stream.pictures.size(), 20u);
    }
    void TearDown() override
    {
        // TearDown runs even after a fatal failure in SetUp, hence the null test. The renderers
        // are members of this class and die before the base does, so they are detached before the
        // base tears down the track.
        if (track) {
            EXPECT_EQ(track->RemoveExternalRenderer(&pictures), ZEQ_S_OK);
            EXPECT_EQ(track->RemoveExternalRenderer(&encoded), ZEQ_S_OK);
        }
        RemoteVideoTrackTest::TearDown();
    }
    zeq::ZeqEngineType EngineType() const override { return static_cast<zeq::ZeqEngineType>(GetParam()); }
    size_t FirstPacketOf(uint32_t frame) const { return zeqtest::FirstPacketOf(stream, frame); }
    // The packets of pictures [from, to).
    void FeedFrames(uint32_t from, uint32_t to)
    {
        const size_t first = FirstPacketOf(from);
        const size_t end = FirstPacketOf(to);
        // The predicate picks the packets to leave out, not those to send. Picture numbers are
        // turned into packet numbers first because one picture may be split over several packets.
        Feed(stream, [first, end](size_t i) { return i < first || i >= end; });
    }
    template <class T>
    ZEQRESULT Set(zeq::ZeqTrackOption option, T value)
    {
        // The size comes from T, so callers spell T out: Set<uint8_t>(option, 1) hands over one
        // byte, while a deduced int would hand over four and fail an option that checks for one.
        return track->SetOption(option, &value, sizeof value);
    }

    TestStream stream;
    RecordingVideoRenderer pictures{0};
    RecordingVideoRenderer encoded{10};
};

TEST_P(RemoteVideoOptionsStream, ExternalDecodingStopsPicturesNotAccessUnits)
{
    GoLive();
    FeedFrames(0, 5);
    EXPECT_EQ(pictures.Pictures().size(), 5u);
    ASSERT_EQ(Set<uint8_t>(zeq::ZeqTrackOption_EnableExternalDecoder, 1), ZEQ_S_OK);
    FeedFrames(5, 10);
    EXPECT_EQ(pictures.Pictures().size(), 5u);
    // The receiver of encoded units got the first five as well, while the channel was still
    // decoding: 5 + 5 = 10.
    EXPECT_EQ(encoded.EncodedUnits(), 10u);
    EXPECT_EQ(OnlyChannel().picturesDecoded, 5u);
}

// External decoding needs a receiver of the encoded units: without one it
// is refused with a warning and the channel goes on decoding; a receiver
// removed while it is on leaves the decoding to the channel again.
TEST_P(RemoteVideoOptionsStream, ExternalDecodingWithoutAReceiverLosesNoPicture)
{
    GoLive();
    ASSERT_EQ(track->RemoveExternalRenderer(&encoded), ZEQ_S_OK);
    {
        // The capture has its own scope, so it covers the refused call alone.
        corekit::testing::TraceCapture capture;
        EXPECT_EQ(Set<uint8_t>(zeq::ZeqTrackOption_EnableExternalDecoder, 1), kodo::VYR_E_NOTIMPL);
        EXPECT_TRUE(capture.Has("CListenChannel::SetOption(8), unsupported external decoding: no receiver of encoded "
                                "video is attached"));
    }
    EXPECT_EQ(OnlyChannel().options.count(8), 0u) << "nothing kept";
    FeedFrames(0, 5);
    EXPECT_EQ(pictures.Pictures().size(), 5u);

    zeq::_tagVideoRawFormat format{};
    format.eRawType = 1;
    ASSERT_EQ(track->AddExternalRenderer(&encoded, &format), ZEQ_S_OK);
    ASSERT_EQ(Set<uint8_t>(zeq::ZeqTrackOption_EnableExternalDecoder, 1), ZEQ_S_OK);
    FeedFrames(5, 10);
    EXPECT_EQ(pictures.Pictures().size(), 5u);
    // Five and not ten, as this renderer was detached while pictures 0 to 4 were fed.
    EXPECT_EQ(encoded.EncodedUnits(), 5u);
    ASSERT_EQ(track->RemoveExternalRenderer(&encoded), ZEQ_S_OK);
    // The option was not switched off by a call; the removal alone has to bring decoding back.
    // Picture 10 is a key frame, so decoding can resume with it.
    FeedFrames(10, 15);
    EXPECT_EQ(pictures.Pictures().size(), 10u) << "decoded here again";
    // Puts back the renderer that TearDown expects to remove.
    ASSERT_EQ(track->AddExternalRenderer(&encoded, &format), ZEQ_S_OK);
}

TEST_P(RemoteVideoOptionsStream, ListenSwitchDropsPacketsUntilOn)
{
    GoLive();
    FeedFrames(0, 5);
    ASSERT_EQ(pictures.Pictures().size(), 5u);
    ASSERT_EQ(Set<uint8_t>(static_cast<zeq::ZeqTrackOption>(0), 0), ZEQ_E_INVALIDARG) << "a framework option";
    uint8_t off = 0;
    // The switch is an event with a one-byte value, not a track option, which is why option 0 is
    // refused just above.
    ASSERT_EQ(track->SendEvent(zeq::ZeqTrackEvent_ListenChannelEnable, &off, 1), ZEQ_S_OK);
    FeedFrames(5, 10);
    EXPECT_EQ(pictures.Pictures().size(), 5u);
    // Dropped packets are still counted: as many as pictures 5 to 9 span.
    EXPECT_EQ(OnlyChannel().packetsDisabled, FirstPacketOf(10) - FirstPacketOf(5));
    uint8_t on = 1;
    ASSERT_EQ(track->SendEvent(zeq::ZeqTrackEvent_ListenChannelEnable, &on, 1), ZEQ_S_OK);
    // The gap breaks the key frame of 10; pictures come again from 15.
    FeedFrames(10, 20);
    // Five pictures from before the switch and five from 15 to 19; 10 to 14 are lost with their
    // key frame.
    EXPECT_EQ(pictures.Pictures().size(), 10u) << "from the next whole key frame on";
}

TEST_P(RemoteVideoOptionsStream, ForcedKeyFrameRequestIsReportedWithTheFirFlag)
{
    RecordingRemoteVideoObserver observer;
    ASSERT_EQ(track->AddObserver(&observer), ZEQ_S_OK);
    GoLive();
    FeedFrames(0, 3);
    // Shows that no report came before the request, so the single one below belongs to it.
    ASSERT_TRUE(observer.CallsOf("OnKeyFrameLost").empty());
    ASSERT_EQ(Set<uint8_t>(zeq::ZeqTrackOption_ForceRequestIDR, 1), ZEQ_S_OK);
    // Reported on the decode road: the channel's next wake-up, or the next
    // packet on the delivering thread.
    FeedFrames(3, 4);
    // Polls, because the report may come from another thread than the one that fed the packet.
    EXPECT_TRUE(Eventually([&] { return observer.CallsOf("OnKeyFrameLost").size() == 1; }));
    const std::vector<std::string> calls = observer.CallsOf("OnKeyFrameLost");
    ASSERT_EQ(calls.size(), 1u);
    // rfind with position 0 tests for a prefix: the label 3 given in SetUp, then the number
    // 0x1234abcd in decimal, 305441741.
    EXPECT_EQ(calls[0].rfind("OnKeyFrameLost(3," + std::to_string(0x1234abcdu) + ",", 0), 0u) << calls[0];
    EXPECT_EQ(calls[0].substr(calls[0].size() - 5), ",1,0)") << calls[0];
    // The observer is a local, so it has to leave the track before it goes out of scope.
    EXPECT_EQ(track->RemoveObserver(&observer), ZEQ_S_OK);
}

TEST_P(RemoteVideoOptionsStream, LatestDecodedTimestampAndMetrics)
{
    GoLive();
    FeedFrames(0, 5);
    uint32_t timestamp = 0;
    ASSERT_EQ(track->GetOption(zeq::ZeqTrackOption_TimestampOfLatestDecodedFrame, &timestamp, 4), ZEQ_S_OK);
    EXPECT_EQ(timestamp, stream.packets[FirstPacketOf(4)].timestamp);

    kodo::ListenMetricsCommon common{};
    ASSERT_EQ(track->GetOption(zeq::ZeqTrackOption_MetricCommon, &common, sizeof common), ZEQ_S_OK);
    uint64_t bytes = 0;
    // Sums the payloads and not the whole RTP packets: the metric leaves the headers out.
    for (size_t i = 0; i < FirstPacketOf(5); ++i)
        bytes += stream.packets[i].payload.size();
    EXPECT_EQ(common.packetsReceived, FirstPacketOf(5));
    EXPECT_EQ(common.bytesReceived, bytes);
    EXPECT_EQ(common.accessUnits, 5u);
    EXPECT_EQ(common.picturesDecoded, 5u);
    EXPECT_EQ(common.picturesDelivered, 5u);
    EXPECT_EQ(common.picturesDropped, 0u);
    EXPECT_EQ(common.width, 160u);
    EXPECT_EQ(common.height, 96u);

    kodo::ListenMetricsCacheDuration cache{};
    // A value preset to something other than 0 proves that the query wrote the answer.
    cache.queuedMs = 77;
    ASSERT_EQ(track->GetOption(zeq::ZeqTrackOption_MetricVideoCacheDuration, &cache, sizeof cache), ZEQ_S_OK);
    EXPECT_EQ(cache.queuedMs, 0u) << "drained";

    kodo::ListenMetricsIdr idr{};
    ASSERT_EQ(track->GetOption(zeq::ZeqTrackOption_MetricVideoIDR, &idr, sizeof idr), ZEQ_S_OK);
    EXPECT_EQ(idr.keyFramesReceived, 1u);
    EXPECT_EQ(idr.lastKeyFrameMs, kStartUs / 1000);

    // One byte too short: the query must refuse it and leave each byte of the fill pattern
    // untouched.
    std::vector<uint8_t> small(sizeof common - 1, 0x11);
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_MetricCommon, small.data(), static_cast<uint32_t>(small.size())),
              kodo::VYR_E_INVALIDARG);
    EXPECT_EQ(small, std::vector<uint8_t>(sizeof common - 1, 0x11));
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_MetricVideoIDR, &idr, sizeof idr - 1), kodo::VYR_E_INVALIDARG);
}

INSTANTIATE_TEST_SUITE_P(ThreadModes, RemoteVideoOptionsStream, ::testing::Values(0, 1), ThreadModeName);

// The decode queue of the channel's own thread: its bound in access units
// and the time each waits there (on the test clock, which stands still).
class RemoteVideoQueueOptions : public RemoteVideoOptionsStream {};

TEST_P(RemoteVideoQueueOptions, MinimumBufferTimeAndQueueBound)
{
    ASSERT_EQ(Set<uint32_t>(zeq::ZeqTrackOption_MinDecodeBufferTime, 500), ZEQ_S_OK);
    GoLive();
    for (size_t i = 0; i < FirstPacketOf(5); ++i) {
        // A copy, because the call takes a writable pointer and the stream should stay as built.
        std::vector<uint8_t> bytes = stream.packets[i].rtp;
        ASSERT_EQ(session->ReceiveRTPPacket(track, bytes.data(), static_cast<uint32_t>(bytes.size()), false), ZEQ_S_OK);
    }
    uint32_t depth = 0;
    ASSERT_EQ(track->GetOption(zeq::ZeqTrackOption_DecoderControlBufferDepth, &depth, 4), ZEQ_S_OK);
    EXPECT_EQ(depth, 5u) << "every unit waits";
    EXPECT_TRUE(pictures.Pictures().empty());
    kodo::ListenMetricsCacheDuration cache{};
    ASSERT_EQ(track->GetOption(zeq::ZeqTrackOption_MetricVideoCacheDuration, &cache, sizeof cache), ZEQ_S_OK);
    // Five waiting units span four steps of 6000 ticks on the 90 kHz clock: 24000 / 90 is 266 ms
    // in whole numbers. Dividing each step first would give 264.
    EXPECT_EQ(cache.queuedMs, 4 * 6000u / 90);

    ASSERT_EQ(Set<uint32_t>(zeq::ZeqTrackOption_DecodeBufferSize, 2), ZEQ_S_OK);
    const size_t next = FirstPacketOf(5);
    std::vector<uint8_t> bytes = stream.packets[next].rtp;
    ASSERT_EQ(session->ReceiveRTPPacket(track, bytes.data(), static_cast<uint32_t>(bytes.size()), false), ZEQ_S_OK);
    ASSERT_EQ(track->GetOption(zeq::ZeqTrackOption_DecoderControlBufferDepth, &depth, 4), ZEQ_S_OK);
    EXPECT_EQ(depth, 2u) << "the oldest units went";
    // Five waiting units and the one this packet brings make six; two may stay, so four overflow.
    EXPECT_EQ(OnlyChannel().unitsOverflowed, 4u);

    // The clock moves by 500000 us, exactly the 500 ms minimum set at the start. It has to move
    // before the wait, as no unit is due until then.
    corekit::testing::SetMockTime(kStartUs + 500000);
    kodo::testing::WaitForListenChannels();
    ASSERT_EQ(track->GetOption(zeq::ZeqTrackOption_DecoderControlBufferDepth, &depth, 4), ZEQ_S_OK);
    EXPECT_EQ(depth, 0u);
}

// The derived suite needs an instantiation of its own; that of its base does not cover it. It runs
// with value 0 alone, since the test depends on units staying queued.
INSTANTIATE_TEST_SUITE_P(ThreadModes, RemoteVideoQueueOptions, ::testing::Values(0), ThreadModeName);

} // namespace
} // namespace zeqtest
