// What the listen channel of the video engine stand-in reports about a
// received stream reaches the remote video observers, and its play
// decisions follow the sync box's controller: size changes, key-frame loss
// and its time-out, render indications, blocked rendering, render jitter
// and dropped and held pictures, in both thread modes.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Eventually.h"
#include "RemoteVideoTrackSupport.h"
#include "corekit/clock.h"
#include "kodo/IVyrVideoListenChannel.h"
#include "kodo/VyrResult.h"
#include "fakes/FakeSyncTrack.h"
#include "fakes/RecordingRemoteVideoObserver.h"
#include "fakes/VideoSyncController.h"
#include "zeq/IZeqMediaSyncBox.h"

namespace zeqtest {
namespace {

using kodo::testing::BuildTestStream;
using kodo::testing::TestStream;
using kodo::testing::TestStreamOptions;

// The mock clock counts microseconds, so this is 5000 s. Starting well above zero matters because
// the tests read a keyFrameTimeoutAtMs of 0 as "no time-out pending".
constexpr uint64_t kStartUs = 5000000000ULL;
// Decimal text, 305441741 for 0x1234abcd, because the observer's recorded calls spell their
// arguments in decimal and the expected strings are compared whole.
const std::string kSsrc = std::to_string(0x1234abcdu);

// The 300-byte payload limit makes pictures span several packets, which the lost-fragment test
// depends on. An idrPeriod of 20 puts an IDR at frame 20; the default of 0 leaves the period
// unset.
TestStreamOptions Small(uint32_t frames, uint32_t idrPeriod = 0)
{
    TestStreamOptions options;
    options.frames = frames;
    options.maxPayload = 300;
    options.idrPeriod = idrPeriod;
    return options;
}

// The first FU-A fragment of `frame` after its first packet.
size_t MiddleFragmentOf(const TestStream& stream, uint32_t frame)
{
    // Written as i + 1 < size() so that an empty stream does not wrap the unsigned bound. The last
    // packet of the stream is left out of the search.
    for (size_t i = 0; i + 1 < stream.packets.size(); ++i) {
        const auto& p = stream.packets[i];
        // Packet type 28 is FU-A, whose second payload byte is the FU header. Its top bit, 0x80,
        // marks the first fragment, so a clear bit means the picture has already begun in an
        // earlier packet.
        if (p.frame == frame && p.packetType == 28 && (p.payload[1] & 0x80) == 0)
            return i;
    }
    // The packet count stands for "not found". Callers must check for it before using the result
    // as an index, as the lost-fragment test does with ASSERT_LT.
    return stream.packets.size();
}

class RemoteVideoStreamEvents : public RemoteVideoTrackTest, public ::testing::WithParamInterface<int32_t> {
protected:
    void SetUp() override
    {
        RemoteVideoTrackTest::SetUp();
        // The clock is fixed before a test feeds packets, so time passes for the channel just when
        // a test calls MoveClockMs. The 2500 ms and 3000 ms waits below therefore cost no real
        // time.
        corekit::testing::SetMockTime(kStartUs);
        // Label 9 comes back as the first argument in the expected size, key-frame, blocked and
        // indication calls.
        ASSERT_EQ(track->SetTrackLabel(9), ZEQ_S_OK);
        ASSERT_EQ(track->AddObserver(&observer), ZEQ_S_OK);
    }
    void TearDown() override
    {
        // The observer is a member of this fixture and the track was given its address, so it is
        // taken off before the base class tears the track down. The null check covers a set-up
        // that ended before a track existed.
        if (track) {
            EXPECT_EQ(track->RemoveObserver(&observer), ZEQ_S_OK);
        }
        RemoteVideoTrackTest::TearDown();
    }
    // The test parameter doubles as the engine type. Type 0 gives a channel with its own thread,
    // type 1 one that works on the caller's thread, which is why some checks below have to wait
    // with Eventually.
    zeq::ZeqEngineType EngineType() const override { return static_cast<zeq::ZeqEngineType>(GetParam()); }
    void AddRenderer(RecordingVideoRenderer& renderer)
    {
        zeq::_tagVideoRawFormat format{};
        format.eRawType = 1;
        ASSERT_EQ(track->AddExternalRenderer(&renderer, &format), ZEQ_S_OK);
    }
    // Moves forward from the present mock time, so calls add up. One millisecond is 1000 clock
    // units.
    static void MoveClockMs(uint64_t ms) { corekit::testing::SetMockTime(corekit::get_mock_time() + ms * 1000); }
    // Packets [from, to) of the stream.
    void FeedRange(const TestStream& stream, size_t from, size_t to)
    {
        // Feed's predicate names the packets to leave out, so the half-open range is given by its
        // complement. With from 3 and to 5, packets 3 and 4 are fed.
        Feed(stream, [from, to](size_t i) { return i < from || i >= to; });
    }

    RecordingRemoteVideoObserver observer;
};

TEST_P(RemoteVideoStreamEvents, SizeChangesAreReported)
{
    TestStreamOptions first = Small(3);
    TestStream a = BuildTestStream(first);
    TestStreamOptions second = Small(3);
    second.width = 320;
    second.height = 192;
    // The second stream has to look like a continuation of the first: the next sequence number,
    // cast so that 65535 is followed by 0, and a timestamp 6000 ticks later, which is 66.7 ms at
    // 90 kHz.
    second.firstSequence = static_cast<uint16_t>(a.packets.back().sequence + 1);
    second.firstTimestamp = a.packets.back().timestamp + 6000;
    TestStream b = BuildTestStream(second);
    ASSERT_FALSE(a.packets.empty());
    ASSERT_FALSE(b.packets.empty());
    GoLive();
    Feed(a);
    Feed(b);
    // Six pictures arrive but just two calls are expected, one for each new size. A repeat for an
    // unchanged size would make the vectors differ.
    EXPECT_EQ(observer.CallsOf("OnDecodeSizeChanged"),
              (std::vector<std::string>{"OnDecodeSizeChanged(9,160,96)", "OnDecodeSizeChanged(9,320,192)"}));
    EXPECT_EQ(observer.CallsOf("OnRenderSizeChanged"),
              (std::vector<std::string>{"OnRenderSizeChanged(9,160,96)", "OnRenderSizeChanged(9,320,192)"}));
}

TEST_P(RemoteVideoStreamEvents, FirstPictureAfterStartIsIndicated)
{
    const TestStream stream = BuildTestStream(Small(4));
    GoLive();
    Feed(stream);
    // Four pictures are fed and one indication is expected, so it marks the start of rendering and
    // not each picture.
    EXPECT_EQ(observer.CallsOf("OnRenderIndication"), std::vector<std::string>{"OnRenderIndication(9)"});
    EXPECT_EQ(OnlyChannel().renderIndications, 1u);
}

TEST_P(RemoteVideoStreamEvents, LostFragmentAndItsTimeout)
{
    const TestStream stream = BuildTestStream(Small(12));
    const size_t lost = MiddleFragmentOf(stream, 3);
    ASSERT_LT(lost, stream.packets.size());
    const size_t later = FirstPacketOf(stream, 8);
    GoLive();
    FeedRange(stream, 0, lost);
    // Skips exactly one packet, then delivers the rest of picture 3 and pictures 4 to 7. The later
    // pictures must not raise the loss notice again.
    FeedRange(stream, lost + 1, later);
    // A picture was shown before: a picture-loss indication, not a full
    // intra request.
    const std::string expected =
        "OnKeyFrameLost(9," + kSsrc + "," + std::to_string(stream.packets[lost].timestamp) + ",0,0)";
    // The open parenthesis belongs to the search text: without it OnKeyFrameLostTimeout would
    // match as well and the count would be wrong.
    EXPECT_EQ(observer.CallsOf("OnKeyFrameLost("), std::vector<std::string>{expected}) << "once until a key frame";
    EXPECT_TRUE(observer.CallsOf("OnKeyFrameLostTimeout").empty());
    EXPECT_NE(OnlyChannel().keyFrameTimeoutAtMs, 0u);

    // The pending time-out has to be overtaken by the clock before more packets arrive. Once it
    // has been reported, the stored deadline returns to 0.
    MoveClockMs(3000);
    FeedRange(stream, later, stream.packets.size());
    EXPECT_TRUE(Eventually([&] { return observer.CallsOf("OnKeyFrameLostTimeout").size() == 1; }));
    EXPECT_EQ(OnlyChannel().keyFrameTimeoutAtMs, 0u);
}

TEST_P(RemoteVideoStreamEvents, BlockedWhilePacketsGiveNoPicture)
{
    const TestStream stream = BuildTestStream(Small(30, 20));
    ASSERT_TRUE(stream.idr[20]);
    GoLive();
    FeedRange(stream, 0, FirstPacketOf(stream, 5));
    // Picture 5 goes missing whole: nothing is shown until the IDR of 20.
    FeedRange(stream, FirstPacketOf(stream, 6), FirstPacketOf(stream, 10));
    // Pictures 6 to 9 cannot be shown, yet nothing is reported because the clock has not moved.
    // Blocking depends on the time without a picture, not on the number of packets.
    EXPECT_TRUE(observer.CallsOf("OnRenderBlocked").empty());
    MoveClockMs(2500);
    FeedRange(stream, FirstPacketOf(stream, 10), FirstPacketOf(stream, 20));
    EXPECT_TRUE(Eventually([&] { return observer.CallsOf("OnRenderBlocked").size() == 1; }));
    EXPECT_EQ(observer.CallsOf("OnRenderBlocked"), std::vector<std::string>{"OnRenderBlocked(9,1,0)"});
    EXPECT_TRUE(OnlyChannel().renderBlocked);
    // The IDR at frame 20 can be shown without the missing picture, so the block ends. The second
    // argument of OnRenderBlocked goes from 1 to 0 and a new render indication follows.
    FeedRange(stream, FirstPacketOf(stream, 20), stream.packets.size());
    EXPECT_EQ(observer.CallsOf("OnRenderBlocked"),
              (std::vector<std::string>{"OnRenderBlocked(9,1,0)", "OnRenderBlocked(9,0,0)"}));
    EXPECT_EQ(observer.CallsOf("OnRenderIndication").size(), 2u) << "after Start and after the block";
    EXPECT_FALSE(OnlyChannel().renderBlocked);
}

TEST_P(RemoteVideoStreamEvents, RenderJitterReachesTheController)
{
    const TestStream stream = BuildTestStream(Small(5));
    void* view = nullptr;
    ASSERT_EQ(track->QueryInterface(zeq::IID_IZeqMediaSyncObject, &view), ZEQ_S_OK);
    auto* member = static_cast<zeq::IZeqMediaSyncObject*>(view);
    VideoSyncController controller;
    ASSERT_EQ(member->SetSyncController(&controller), ZEQ_S_OK);
    GoLive();
    Feed(stream);
    const auto jitters = controller.Copy(controller.jitters);
    ASSERT_EQ(jitters.size(), 5u);
    // The RTP timestamp runs at 90 kHz, so dividing by 90 gives the milliseconds the controller
    // receives: 90000 becomes 1000.
    EXPECT_EQ(jitters.front().ntp, stream.packets.front().timestamp / 90);
    EXPECT_EQ(controller.Copy(controller.decided).size(), 5u);
    const kodo::testing::ListenChannelReport report = OnlyChannel();
    EXPECT_EQ(report.jitterReports, 5u);
    EXPECT_EQ(report.audioWaitAsked, 5u);
    EXPECT_EQ(report.picturesDelivered, 5u);
    // The controller lives on this stack frame, so the track must let go of it before the test
    // returns. The Release that follows gives back the reference from QueryInterface.
    ASSERT_EQ(member->SetSyncController(nullptr), ZEQ_S_OK);
    member->Release();
}

// The test control raises any notification on the channel's own thread
// (mode 1) or the caller's (mode 0) and returns once it was delivered.
TEST_P(RemoteVideoStreamEvents, RaisedNotificationsAreDelivered)
{
    void* view = nullptr;
    ASSERT_EQ(track->QueryInterface(zeq::IID_IZeqMediaSyncObject, &view), ZEQ_S_OK);
    auto* member = static_cast<zeq::IZeqMediaSyncObject*>(view);
    VideoSyncController controller;
    ASSERT_EQ(member->SetSyncController(&controller), ZEQ_S_OK);
    const void* channel = OnlyChannel().channel;
    const std::thread::id caller = std::this_thread::get_id();
    std::thread::id raisedOn;
    // The observer writes this value to the overlap call's last argument. That argument goes in as
    // 1, which is what the recorded call shows, and must come back as 4.
    observer.outValue = 4;
    const int32_t result = kodo::testing::RaiseOnListenChannel(
        channel, [&](kodo::IVyrVideoListenChannelNotifySink* sink, IAVSyncListenController* sync) {
            raisedOn = std::this_thread::get_id();
            // Separate negative results tell the failures apart: -1 for a missing sink or sync
            // view, -2 for an out value that did not travel back. Success is the answer of
            // OnListenChannelReserved, 0.
            if (!sink || !sync)
                return -1;
            int32_t out = 1;
            (void)sink->OnDetectFlickering(true, static_cast<zeq::ZeqSessionType>(2), 77, 3);
            (void)sink->OnVideoOverlapShareFramePos(1, 2, 3, 4, 5, 6, 7, out);
            (void)sync->UpdateAvSyncVideoShrunk(true);
            return out == 4 ? sink->OnListenChannelReserved() : -2;
        });
    EXPECT_EQ(result, 0);
    // Engine type 0 must deliver on another thread, type 1 on this one. Reading raisedOn here
    // needs no lock because the raise returns after delivery.
    EXPECT_EQ(raisedOn == caller, GetParam() != 0);
    EXPECT_EQ(observer.Calls(), (std::vector<std::string>{
                                    "OnDetectFlickering(1,2,77,3)", "OnVideoOverlapShareFramePos(1,2,3,4,5,6,7,1)"}));
    EXPECT_EQ(controller.Copy(controller.shrunkCalls), std::vector<bool>{true});
    EXPECT_EQ(kodo::testing::RaiseOnListenChannel(&controller, [](auto*, auto*) { return 0; }), kodo::VYR_E_INVALIDARG)
        << "no such channel";
    ASSERT_EQ(member->SetSyncController(nullptr), ZEQ_S_OK);
    member->Release();
}

INSTANTIATE_TEST_SUITE_P(ThreadModes, RemoteVideoStreamEvents, ::testing::Values(0, 1), ThreadModeName);

// A real sync box: an audio member is the source, the remote video track
// gets the box's controller and its pictures follow the common time.
class RemoteVideoInSyncBox : public RemoteVideoStreamEvents {};

TEST_P(RemoteVideoInSyncBox, DroppedAndHeldPicturesFollowTheController)
{
    const TestStream stream = BuildTestStream(Small(12));
    ASSERT_EQ(stream.packets.front().timestamp, 90000u);
    RecordingVideoRenderer pictures(0);
    AddRenderer(pictures);
    zeq::IZeqMediaSyncBox* box = nullptr;
    ASSERT_EQ(engine->CreateMediaSyncBox(&box), ZEQ_S_OK);
    auto* audio = new FakeSyncTrack("audio", 0);
    audio->AddRef();
    ASSERT_EQ(box->AddTrack(audio->TrackView()), ZEQ_S_OK);
    ASSERT_EQ(box->AddTrack(track), ZEQ_S_OK);
    // Pictures run from 1000 ms in steps of 66.7 ms: 0 to 4 are more than
    // 100 ms late, 5 to 7 in step, 8 to 11 early.
    ASSERT_TRUE(audio->WithController([](zeq::IZeqMediaSyncController* c) { c->SetCommonTimestamp(1400); }));
    GoLive();
    Feed(stream);
    kodo::testing::ListenChannelReport report = OnlyChannel();
    EXPECT_EQ(report.picturesDelivered, 3u);
    EXPECT_EQ(report.picturesDropped, 8u) << "five late, three held ones replaced";
    // Counts how often a picture was put on hold, not how many are waiting. Pictures 8 to 11 were
    // held in turn, each replacing the one before, so picture 11 is left.
    EXPECT_EQ(report.picturesHeld, 4u);
    EXPECT_TRUE(report.holding);
    EXPECT_EQ(pictures.Pictures().size(), 3u);

    // The common time moves on: the held picture is in step now.
    MoveClockMs(400);
    EXPECT_TRUE(Eventually([&] { return OnlyChannel().picturesDelivered == 4; }));
    EXPECT_FALSE(OnlyChannel().holding);
    EXPECT_EQ(pictures.Pictures().size(), 4u);

    // Both members leave the box before it is released, and the renderer is removed last, while
    // the track still exists.
    ASSERT_EQ(box->RemoveTrack(track), ZEQ_S_OK);
    ASSERT_EQ(box->RemoveTrack(audio->TrackView()), ZEQ_S_OK);
    audio->Release();
    box->Release();
    EXPECT_EQ(track->RemoveExternalRenderer(&pictures), ZEQ_S_OK);
}

// Held pictures are asked about again on the channel's own thread.
INSTANTIATE_TEST_SUITE_P(ThreadModes, RemoteVideoInSyncBox, ::testing::Values(0), ThreadModeName);

} // namespace
} // namespace zeqtest
