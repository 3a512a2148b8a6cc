// The video engine stand-in's listen channel on a network that reorders,
// repeats and loses packets: its reorder window puts a 10-picture stream
// back in order, a lost packet costs the pictures up to the next IDR and
// asks for a key frame, a receiver that shows nothing asks on its own and
// asks again less and less often, and a packet held in the window is let
// go when its time passes or the channel stops. In both thread modes, with
// the test clock standing still unless a test moves it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Eventually.h"
#include "RemoteVideoTrackSupport.h"
#include "corekit/clock.h"
#include "fakes/RecordingRemoteVideoObserver.h"
#include "kodo/ListenChannelStatistics.h"
#include "zeq/ZeqVideoStatistics.h"

namespace zeqtest {
namespace {

using kodo::testing::TestPacket;
using kodo::testing::TestStream;
using kodo::testing::TestStreamOptions;

constexpr uint64_t kStartUs = 7000000000ULL;
constexpr double kMinPsnr = 30.0;

TestStreamOptions TenPictures(uint32_t idrPeriod = 0, uint32_t frames = 10)
{
    TestStreamOptions options;
    options.frames = frames;
    options.maxPayload = 150;
    options.idrPeriod = idrPeriod;
    return options;
}

// The FU-A fragments of `frame` that neither start nor end their unit.
std::vector<size_t> MiddleFragmentsOf(const TestStream& stream, uint32_t frame)
{
    std::vector<size_t> found;
    for (size_t i = 0; i < stream.packets.size(); ++i) {
        const TestPacket& p = stream.packets[i];
        if (p.frame == frame && p.packetType == 28 && (p.payload[1] & 0xC0) == 0)
            found.push_back(i);
    }
    return found;
}

size_t LastPacketOf(const TestStream& stream, uint32_t frame) { return FirstPacketOf(stream, frame + 1) - 1; }

// The order the packets of a stream reach the session in, as indices.
using Impairment = std::function<std::vector<size_t>(const TestStream&)>;

std::vector<size_t> InOrder(const TestStream& stream)
{
    std::vector<size_t> order(stream.packets.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    return order;
}

Impairment Swap(std::function<size_t(const TestStream&)> first, std::function<size_t(const TestStream&)> second)
{
    return [first, second](const TestStream& stream) {
        std::vector<size_t> order = InOrder(stream);
        std::swap(order[first(stream)], order[second(stream)]);
        return order;
    };
}

Impairment Drop(std::function<size_t(const TestStream&)> which)
{
    return [which](const TestStream& stream) {
        std::vector<size_t> order = InOrder(stream);
        order.erase(order.begin() + static_cast<long>(which(stream)));
        return order;
    };
}

// The packets [from, to) once more, after packet `after`.
Impairment Repeat(std::function<size_t(const TestStream&)> from, std::function<size_t(const TestStream&)> to,
                  std::function<size_t(const TestStream&)> after)
{
    return [from, to, after](const TestStream& stream) {
        std::vector<size_t> order = InOrder(stream);
        std::vector<size_t> again;
        for (size_t i = from(stream); i < to(stream); ++i)
            again.push_back(i);
        order.insert(order.begin() + static_cast<long>(after(stream) + 1), again.begin(), again.end());
        return order;
    };
}

struct NetworkCase {
    std::string name;
    Impairment impair;
    uint64_t decoded;      // pictures decoded and rendered, the first ones
    uint64_t unitsDropped; // access units the depacketiser gave up
    uint64_t reordered;
    uint64_t duplicates; // how many: a function of the stream
    bool duplicatePicture;
    uint64_t lost;
    uint64_t keyFrameRequests; // OnKeyFrameLost raised
    // A receiver that showed nothing asks for a full intra request, one
    // that did with a picture-loss indication.
    bool fullIntra;
};

std::string Name(const ::testing::TestParamInfo<std::tuple<NetworkCase, int32_t>>& info)
{
    return std::get<0>(info.param).name + "_" +
           ThreadModeName(::testing::TestParamInfo<int32_t>(std::get<1>(info.param), 0));
}

// The engine type (thread mode) and the clock shared by the suites below.
class ListenOnNetwork : public RemoteVideoTrackTest {
protected:
    void SetUp() override
    {
        RemoteVideoTrackTest::SetUp();
        corekit::testing::SetMockTime(kStartUs);
        ASSERT_EQ(track->SetTrackLabel(3), ZEQ_S_OK);
        ASSERT_EQ(track->AddObserver(&observer), ZEQ_S_OK);
        zeq::_tagVideoRawFormat format{};
        format.eRawType = 1;
        ASSERT_EQ(track->AddExternalRenderer(&pictures, &format), ZEQ_S_OK);
    }
    void TearDown() override
    {
        if (track) {
            // Refused once the track stopped.
            (void)track->RemoveExternalRenderer(&pictures);
            EXPECT_EQ(track->RemoveObserver(&observer), ZEQ_S_OK);
        }
        RemoteVideoTrackTest::TearDown();
        corekit::testing::ClearMockTime();
    }
    static void MoveClockMs(uint64_t ms) { corekit::testing::SetMockTime(corekit::get_mock_time() + ms * 1000); }
    // The packets in `order`, without waiting for the channel.
    void Send(const TestStream& stream, const std::vector<size_t>& order)
    {
        for (size_t i : order) {
            std::vector<uint8_t> bytes = stream.packets[i].rtp;
            EXPECT_EQ(
                session->ReceiveRTPPacket(track, bytes.data(), static_cast<uint32_t>(bytes.size()), false), ZEQ_S_OK);
        }
    }
    void SendRange(const TestStream& stream, size_t from, size_t to)
    {
        std::vector<size_t> order;
        for (size_t i = from; i < to; ++i)
            order.push_back(i);
        Send(stream, order);
    }
    size_t KeyFrameLostCalls() { return observer.CallsOf("OnKeyFrameLost(").size(); }

    RecordingRemoteVideoObserver observer;
    RecordingVideoRenderer pictures{0};
};

class ListenChannelOnNetwork : public ListenOnNetwork,
                               public ::testing::WithParamInterface<std::tuple<NetworkCase, int32_t>> {
protected:
    zeq::ZeqEngineType EngineType() const override { return static_cast<zeq::ZeqEngineType>(std::get<1>(GetParam())); }
};

TEST_P(ListenChannelOnNetwork, TheStreamComesThroughAsFarAsItCan)
{
    const NetworkCase& c = std::get<0>(GetParam());
    const TestStream stream = kodo::testing::BuildTestStream(TenPictures());
    ASSERT_EQ(stream.pictures.size(), 10u);
    ASSERT_GE(MiddleFragmentsOf(stream, 0).size(), 2u);
    ASSERT_GE(MiddleFragmentsOf(stream, 3).size(), 2u);
    GoLive();
    Send(stream, c.impair(stream));
    kodo::testing::WaitForListenChannels();

    const kodo::testing::ListenChannelReport channel = OnlyChannel();
    EXPECT_EQ(channel.picturesDecoded, c.decoded);
    EXPECT_EQ(channel.unitsDropped, c.unitsDropped);
    EXPECT_EQ(channel.packetsReordered, c.reordered);
    const uint64_t duplicates = c.duplicatePicture ? FirstPacketOf(stream, 7) - FirstPacketOf(stream, 6) : c.duplicates;
    EXPECT_EQ(channel.packetsDuplicate, duplicates);
    EXPECT_EQ(channel.packetsLate, 0u);
    EXPECT_EQ(channel.packetsLost, c.lost);
    EXPECT_EQ(channel.packetsHeld, 0u);
    EXPECT_EQ(channel.keyFrameLostReports, c.keyFrameRequests);
    EXPECT_EQ(KeyFrameLostCalls(), c.keyFrameRequests);
    for (const std::string& call : observer.CallsOf("OnKeyFrameLost("))
        EXPECT_EQ(call.substr(call.size() - 5), c.fullIntra ? ",1,0)" : ",0,0)") << call;

    const std::vector<RecordingVideoRenderer::Picture> got = pictures.Pictures();
    ASSERT_EQ(got.size(), c.decoded);
    for (size_t k = 0; k < got.size(); ++k)
        EXPECT_GT(kodo::testing::LumaPsnr(
                      stream.pictures[k].data(), got[k].luma.data(), stream.width, stream.height, stream.width),
                  kMinPsnr)
            << "picture " << k;

    // The figures reach the track's receive statistics.
    zeq::_tagVideoStatistics statistics{};
    ASSERT_EQ(track->GetStatistics(statistics, false), ZEQ_S_OK);
    const zeq::_tagVideoRecvStatistics& recv = statistics.stRecvStatistics;
    EXPECT_EQ(recv.uPacketsLost, c.lost);
    EXPECT_EQ(recv.uKeyFrameRequests, c.keyFrameRequests);
    kodo::VyrListenReorderFigures figures{};
    std::memcpy(&figures, recv.aListen48, sizeof figures);
    EXPECT_EQ(figures.uPacketsReordered, c.reordered);
    EXPECT_EQ(figures.uPacketsDuplicate, duplicates);
    EXPECT_EQ(figures.uPacketsLate, 0u);
}

size_t FirstMiddleOf3(const TestStream& s) { return MiddleFragmentsOf(s, 3)[0]; }
size_t SecondMiddleOf3(const TestStream& s) { return MiddleFragmentsOf(s, 3)[1]; }

INSTANTIATE_TEST_SUITE_P(
    Impairments, ListenChannelOnNetwork,
    ::testing::Combine(
        ::testing::Values(
            NetworkCase{"Unimpaired", InOrder, 10, 0, 0, 0, false, 0, 0, false},
            NetworkCase{
                "TwoFuAFragmentsSwapped", Swap(FirstMiddleOf3, SecondMiddleOf3), 10, 0, 1, 0, false, 0, 0, false},
            NetworkCase{"TwoPacketsAcrossPicturesSwapped",
                        Swap([](const TestStream& s) { return LastPacketOf(s, 4); },
                             [](const TestStream& s) { return FirstPacketOf(s, 5); }),
                        10, 0, 1, 0, false, 0, 0, false},
            NetworkCase{"PacketDuplicated",
                        Repeat(
                            FirstMiddleOf3, [](const TestStream& s) { return FirstMiddleOf3(s) + 1; }, SecondMiddleOf3),
                        10, 0, 0, 1, false, 0, 0, false},
            NetworkCase{"PictureDuplicated",
                        Repeat([](const TestStream& s) { return FirstPacketOf(s, 6); },
                               [](const TestStream& s) { return FirstPacketOf(s, 7); },
                               [](const TestStream& s) { return LastPacketOf(s, 7); }),
                        10, 0, 0, 0, true, 0, 0, false},
            // Pictures 3 to 9 wait for an IDR that does not come.
            NetworkCase{"FragmentOfAPPictureLost", Drop(FirstMiddleOf3), 3, 7, 0, 0, false, 1, 1, false},
            // Nothing is shown, and the receiver says so at once.
            NetworkCase{"PacketOfTheFirstIdrLost", Drop([](const TestStream& s) { return MiddleFragmentsOf(s, 0)[0]; }),
                        0, 10, 0, 0, false, 1, 1, true}),
        ::testing::Values(0, 1)),
    Name);

class ListenChannelRequests : public ListenOnNetwork, public ::testing::WithParamInterface<int32_t> {
protected:
    zeq::ZeqEngineType EngineType() const override { return static_cast<zeq::ZeqEngineType>(GetParam()); }
    // Live, the packets before `end` but `lost`, until the channel holds
    // those after the gap; answers how many.
    size_t HoldBehindAGap(const TestStream& stream, size_t lost, size_t end)
    {
        GoLive();
        SendRange(stream, 0, lost);
        SendRange(stream, lost + 1, end);
        const size_t held = end - lost - 1;
        EXPECT_TRUE(Eventually([&] { return OnlyChannel().packetsHeld == held; }));
        return held;
    }
};

// A receiver that joined after the first IDR shows nothing: it asks for a
// key frame a short time after its first packet, then again after 0.5 s,
// 1 s, 2 s and every 2 s, until the IDR comes.
TEST_P(ListenChannelRequests, AReceiverThatShowsNothingAsksAgainLessAndLessOften)
{
    const TestStream stream = kodo::testing::BuildTestStream(TenPictures(10, 12));
    ASSERT_EQ(stream.pictures.size(), 12u);
    ASSERT_TRUE(stream.idr[10]);
    GoLive();
    SendRange(stream, FirstPacketOf(stream, 1), FirstPacketOf(stream, 10));
    kodo::testing::WaitForListenChannels();
    EXPECT_EQ(OnlyChannel().picturesDecoded, 0u);
    struct Step {
        uint64_t moveMs;
        size_t requests;
    };
    const Step steps[] = {
        {0, 0}, {499, 0}, {1, 1}, {499, 1}, {1, 2}, {999, 2}, {1, 3}, {1999, 3}, {1, 4}, {1999, 4}, {1, 5}, {2000, 6}};
    uint64_t at = 0;
    for (const Step& step : steps) {
        MoveClockMs(step.moveMs);
        at += step.moveMs;
        kodo::testing::TickListenChannels();
        EXPECT_EQ(KeyFrameLostCalls(), step.requests) << at << " ms after the first packet";
    }
    EXPECT_EQ(OnlyChannel().keyFrameLostReports, 6u);
    EXPECT_TRUE(observer.CallsOf("OnKeyFrameLostTimeout").empty()) << "no picture was lost";

    // The IDR comes: nothing more is asked.
    SendRange(stream, FirstPacketOf(stream, 10), stream.packets.size());
    kodo::testing::WaitForListenChannels();
    EXPECT_EQ(OnlyChannel().picturesDecoded, 2u);
    MoveClockMs(10000);
    kodo::testing::TickListenChannels();
    EXPECT_EQ(KeyFrameLostCalls(), 6u);
    zeq::_tagVideoStatistics statistics{};
    ASSERT_EQ(track->GetStatistics(statistics, false), ZEQ_S_OK);
    EXPECT_EQ(statistics.stRecvStatistics.uKeyFrameRequests, 6u);
}

// Losses that follow each other closely ask a few times a second at most.
TEST_P(ListenChannelRequests, LossesInABurstAskAtMostFourTimesASecond)
{
    const TestStream stream = kodo::testing::BuildTestStream(TenPictures(1, 10));
    ASSERT_EQ(stream.pictures.size(), 10u);
    GoLive();
    // Every picture is an IDR, 100 ms apart; a fragment of every second one
    // is lost, so each loss follows a picture shown and is news.
    for (uint32_t frame = 0; frame < 10; ++frame) {
        const size_t lost = frame % 2 == 0 ? MiddleFragmentsOf(stream, frame).at(0) : stream.packets.size();
        SendRange(stream, FirstPacketOf(stream, frame), std::min(lost, FirstPacketOf(stream, frame + 1)));
        if (lost < stream.packets.size())
            SendRange(stream, lost + 1, FirstPacketOf(stream, frame + 1));
        kodo::testing::WaitForListenChannels();
        MoveClockMs(100);
    }
    kodo::testing::TickListenChannels();
    const kodo::testing::ListenChannelReport channel = OnlyChannel();
    EXPECT_EQ(channel.packetsLost, 5u);
    EXPECT_EQ(channel.picturesDecoded, 5u);
    // At 0, 300, 600 and 900 ms: a loss sooner than 250 ms after the last
    // request waits until then, and the one at 400 ms is answered by the IDR
    // at 500 ms before its request is due at 550.
    EXPECT_EQ(KeyFrameLostCalls(), 4u);
}

// A packet held behind a gap is let go when the window's time passes with
// no further packet, or when the channel stops.
TEST_P(ListenChannelRequests, AHeldPacketIsReleasedWhenTheWindowPasses)
{
    const TestStream stream = kodo::testing::BuildTestStream(TenPictures());
    const size_t lost = MiddleFragmentsOf(stream, 3).at(0);
    const size_t held = HoldBehindAGap(stream, lost, FirstPacketOf(stream, 4));
    MoveClockMs(49);
    kodo::testing::TickListenChannels();
    EXPECT_EQ(OnlyChannel().packetsHeld, held);
    MoveClockMs(1);
    kodo::testing::TickListenChannels();
    const kodo::testing::ListenChannelReport channel = OnlyChannel();
    EXPECT_EQ(channel.packetsHeld, 0u);
    EXPECT_EQ(channel.packetsLost, 1u);
    EXPECT_EQ(channel.picturesDecoded, 3u);
    EXPECT_EQ(channel.unitsDropped, 1u);
    EXPECT_EQ(KeyFrameLostCalls(), 1u);
    // The lost packet comes after all: too late.
    Send(stream, {lost});
    kodo::testing::WaitForListenChannels();
    EXPECT_EQ(OnlyChannel().packetsLate, 1u);
}

TEST_P(ListenChannelRequests, AHeldPacketIsReleasedAtStop)
{
    const TestStream stream = kodo::testing::BuildTestStream(TenPictures());
    (void)HoldBehindAGap(stream, MiddleFragmentsOf(stream, 3).at(0), FirstPacketOf(stream, 5));
    ASSERT_EQ(track->Stop(), ZEQ_S_OK);
    ASSERT_TRUE(Eventually([&] { return OnlyChannel().packetsHeld == 0; })) << "the clock stands still";
    const kodo::testing::ListenChannelReport channel = OnlyChannel();
    EXPECT_EQ(channel.packetsLost, 1u);
    EXPECT_EQ(channel.picturesDecoded, 3u);
    EXPECT_EQ(channel.unitsDropped, 2u) << "picture 3 broken, 4 without its reference";
    // Stopped, the channel asks for nothing.
    MoveClockMs(5000);
    kodo::testing::TickListenChannels();
    EXPECT_EQ(KeyFrameLostCalls(), 0u);
}

// 64 packets held behind a gap are as many as the window keeps.
TEST_P(ListenChannelRequests, TheWindowHoldsSixtyFourPacketsAtMost)
{
    const TestStream stream = kodo::testing::BuildTestStream(TenPictures());
    const size_t lost = MiddleFragmentsOf(stream, 0).at(0);
    ASSERT_GT(stream.packets.size(), lost + 66);
    GoLive();
    SendRange(stream, 0, lost);
    SendRange(stream, lost + 1, lost + 65);
    ASSERT_TRUE(Eventually([&] { return OnlyChannel().packetsHeld == 64; }));
    SendRange(stream, lost + 65, lost + 66);
    ASSERT_TRUE(Eventually([&] { return OnlyChannel().packetsHeld == 0; }));
    EXPECT_EQ(OnlyChannel().packetsLost, 1u);
    EXPECT_EQ(KeyFrameLostCalls(), 1u);
}

// A gap filled 80 ms late (as a retransmission over a slow way comes) is
// given up the first time, at 50 ms, and costs pictures until the next IDR;
// the window then grows to hold such a packet, so that the next one is
// waited for and its picture shown. With no late packet for seconds it
// shrinks back, a quarter of what it grew by each second.
TEST_P(ListenChannelRequests, TheWindowGrowsToWaitForALatePacketAndShrinksBackLater)
{
    const TestStream stream = kodo::testing::BuildTestStream(TenPictures(5));
    ASSERT_TRUE(stream.idr[5]);
    const size_t first = MiddleFragmentsOf(stream, 3).at(0);
    const size_t second = MiddleFragmentsOf(stream, 7).at(0);
    (void)HoldBehindAGap(stream, first, FirstPacketOf(stream, 4));
    MoveClockMs(50);
    kodo::testing::TickListenChannels();
    EXPECT_EQ(OnlyChannel().packetsLost, 1u) << "given up at 50 ms";
    MoveClockMs(30);
    Send(stream, {first});
    kodo::testing::WaitForListenChannels();
    EXPECT_EQ(OnlyChannel().packetsLate, 1u);
    EXPECT_EQ(OnlyChannel().reorderWindowMs, 100u) << "the 80 ms it waited and a margin";

    SendRange(stream, FirstPacketOf(stream, 4), second);
    SendRange(stream, second + 1, FirstPacketOf(stream, 8));
    const size_t held = FirstPacketOf(stream, 8) - second - 1;
    ASSERT_TRUE(Eventually([&] { return OnlyChannel().packetsHeld == held; }));
    MoveClockMs(80);
    kodo::testing::TickListenChannels();
    EXPECT_EQ(OnlyChannel().packetsHeld, held) << "still waited for";
    Send(stream, {second});
    SendRange(stream, FirstPacketOf(stream, 8), stream.packets.size());
    kodo::testing::WaitForListenChannels();
    kodo::testing::ListenChannelReport channel = OnlyChannel();
    EXPECT_EQ(channel.packetsLost, 1u);
    EXPECT_EQ(channel.packetsReordered, 1u);
    EXPECT_EQ(channel.picturesDecoded, 8u) << "all but 3 and 4, which waited for the IDR at 5";
    EXPECT_EQ(KeyFrameLostCalls(), 1u);

    // A second later the window loses a quarter of its 50 ms excess.
    MoveClockMs(1000);
    kodo::testing::TickListenChannels();
    EXPECT_EQ(OnlyChannel().reorderWindowMs, 88u);
}

INSTANTIATE_TEST_SUITE_P(ThreadModes, ListenChannelRequests, ::testing::Values(0, 1), ThreadModeName);

} // namespace
} // namespace zeqtest
