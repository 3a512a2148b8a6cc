// The video engine stand-in's listen channel on the receive road: packet
// types it does not speak, the enhancement-layer units of H.264-SVC, the
// bounded decode queue of thread mode 1 and the renderers' minimum
// interval.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "kodo/IVyrVideoListenChannel.h"
#include "kodo/VyrResult.h"
#include "zeq/ZeqRemoteVideoOptionValues.h"

#include "RemoteVideoTrackSupport.h"

namespace zeqtest {
namespace {

using kodo::testing::TestPacket;
using kodo::testing::TestStream;

// The stream with `extra` put in front of packet `at`, every packet from
// there renumbered so that no sequence gap appears.
TestStream WithPacket(TestStream stream, size_t at, std::vector<uint8_t> payload)
{
    TestPacket extra = stream.packets[at];
    extra.payload = std::move(payload);
    extra.marker = false;
    extra.rtp.resize(12);
    extra.rtp[1] &= 0x7F;
    extra.rtp.insert(extra.rtp.end(), extra.payload.begin(), extra.payload.end());
    stream.packets.insert(stream.packets.begin() + static_cast<long>(at), extra);
    for (size_t i = at; i < stream.packets.size(); ++i) {
        const auto sequence = static_cast<uint16_t>(stream.packets[at].sequence + (i - at));
        stream.packets[i].sequence = sequence;
        stream.packets[i].rtp[2] = static_cast<uint8_t>(sequence >> 8);
        stream.packets[i].rtp[3] = static_cast<uint8_t>(sequence);
    }
    return stream;
}

kodo::testing::TestStreamOptions Small(uint32_t frames)
{
    kodo::testing::TestStreamOptions options;
    options.frames = frames;
    options.maxPayload = 300;
    options.sliceBytes = 500;
    return options;
}

class ListenChannelStandIn : public RemoteVideoTrackTest {
protected:
    void AddRenderer(RecordingVideoRenderer& renderer)
    {
        zeq::_tagVideoRawFormat format{};
        format.eRawType = 1;
        ASSERT_EQ(track->AddExternalRenderer(&renderer, &format), ZEQ_S_OK);
    }
};

struct ExtraPacket {
    std::string name;
    std::vector<uint8_t> payload;
    uint64_t unsupported;
};

class ListenChannelExtraPacket : public ListenChannelStandIn, public ::testing::WithParamInterface<ExtraPacket> {};

TEST_P(ListenChannelExtraPacket, IsSkippedAndEveryPictureStillDecodes)
{
    const ExtraPacket& c = GetParam();
    const TestStream base = kodo::testing::BuildTestStream(Small(4));
    ASSERT_EQ(base.pictures.size(), 4u);
    // In front of the first packet of picture 1.
    size_t at = 0;
    while (base.packets[at].frame != 1)
        ++at;
    const TestStream stream = WithPacket(base, at, c.payload);
    RecordingVideoRenderer pictures(0);
    AddRenderer(pictures);
    GoLive();
    Feed(stream);
    const kodo::testing::ListenChannelReport channel = OnlyChannel();
    EXPECT_EQ(channel.packetsUnsupported, c.unsupported);
    EXPECT_EQ(channel.unitsDropped, 0u);
    EXPECT_EQ(channel.picturesDecoded, 4u);
    EXPECT_EQ(pictures.Pictures().size(), 4u);
    EXPECT_EQ(track->RemoveExternalRenderer(&pictures), ZEQ_S_OK);
}

INSTANTIATE_TEST_SUITE_P(Types, ListenChannelExtraPacket,
                         ::testing::Values(ExtraPacket{"StapB", {25, 0, 1, 0, 2, 0x61, 0}, 1},
                                           ExtraPacket{"Mtap16", {26, 0, 1, 0, 2, 0x61, 0}, 1},
                                           ExtraPacket{"Mtap24", {27, 0, 1, 0, 2, 0x61, 0}, 1},
                                           ExtraPacket{"FuB", {29, 0x81, 0, 1, 0xAA}, 1},
                                           ExtraPacket{"Undefined", {30, 1, 2}, 1},
                                           // An SVC prefix unit and an enhancement slice: left
                                           // out of the base layer.
                                           ExtraPacket{"SvcPrefix", {14, 0x80, 0, 0, 0}, 0},
                                           ExtraPacket{"SvcSlice", {0x74, 0x80, 0, 0, 0x88, 0x84}, 0}),
                         [](const ::testing::TestParamInfo<ExtraPacket>& info) { return info.param.name; });

// Two layers of a sender's simulcast arrive interleaved, each its own SSRC
// and sequence space: the channel decodes the stream that came first and
// leaves the other out, so no picture of the other size is ever rendered
// and no gap is seen where the two sequences cross.
TEST_F(ListenChannelStandIn, AStreamOfAnotherSsrcIsIgnored)
{
    kodo::testing::TestStreamOptions low = Small(6);
    kodo::testing::TestStreamOptions high = Small(6);
    high.width = 320;
    high.height = 192;
    high.ssrc = 0x5678ef01;
    high.firstSequence = 40000;
    const TestStream first = kodo::testing::BuildTestStream(low);
    const TestStream second = kodo::testing::BuildTestStream(high);
    TestStream mixed;
    for (uint32_t frame = 0; frame < 6; ++frame)
        for (const TestStream* stream : {&first, &second})
            for (const TestPacket& packet : stream->packets)
                if (packet.frame == frame)
                    mixed.packets.push_back(packet);
    RecordingVideoRenderer pictures(0);
    AddRenderer(pictures);
    GoLive();
    Feed(mixed);
    const kodo::testing::ListenChannelReport channel = OnlyChannel();
    EXPECT_EQ(channel.listenedSsrc, low.ssrc);
    EXPECT_EQ(channel.packetsOtherStream, second.packets.size());
    EXPECT_EQ(channel.unitsDropped, 0u);
    EXPECT_EQ(channel.picturesDecoded, 6u);
    EXPECT_EQ(channel.lastWidth, low.width);
    EXPECT_EQ(channel.lastHeight, low.height);
    EXPECT_EQ(pictures.Pictures().size(), 6u);
    EXPECT_EQ(track->RemoveExternalRenderer(&pictures), ZEQ_S_OK);
}

// Holds the first picture until released, so that the decode thread stands
// while packets arrive.
class HoldingRenderer : public RecordingVideoRenderer {
public:
    HoldingRenderer() : RecordingVideoRenderer(0) {}
    ZEQRESULT RenderMediaData(zeq::IZeqMediaPackage* package) override
    {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_bHolding = true;
            m_cv.notify_all();
            m_cv.wait(lock, [this] { return m_bReleased; });
        }
        return RecordingVideoRenderer::RenderMediaData(package);
    }
    void WaitHolding()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait(lock, [this] { return m_bHolding; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bReleased = true;
        m_cv.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bHolding = false;
    bool m_bReleased = false;
};

// What the decoding side does not have is refused with a warning when asked
// for and kept nowhere; 0 is taken. A start, which sets hardware decoding
// with the hook's answer, writes no warning.
TEST_F(ListenChannelStandIn, OptionsOfWhatTheDecoderLacksAreRefused)
{
    {
        corekit::testing::TraceCapture capture;
        GoLive();
        EXPECT_FALSE(capture.Contains("unsupported")) << "a start";
    }
    struct Case {
        const char* name;
        zeq::ZeqTrackOption option;
        uint32_t size;
        bool param; // a listen parameter, else a listen option
        int32_t number;
        const char* warning;
    };
    const Case cases[] = {
        {"face detection", zeq::ZeqTrackOption_EnableFaceDetect, sizeof(zeq::ZeqFaceEffectPara), false,
         kodo::ListenChannelOption_EnableFaceDetect,
         "CListenChannel::SetOption(4), unsupported face detection on decoded pictures"},
        {"concealment metric", zeq::ZeqTrackOption_ConcealmentMetricStatus, 4, false,
         kodo::ListenChannelOption_ConcealmentMetricStatus,
         "CListenChannel::SetOption(5), unsupported concealment metrics"},
        {"decoder mosaic", zeq::ZeqTrackOption_EnableDecoderMosaic, 1, true, kodo::VYR_ENABLE_DECODER_MOSAIC,
         "CListenChannel::SetParams(17), unsupported showing damaged pictures: a picture waits for its references"},
        {"super-resolution", zeq::ZeqTrackOption_EnableReceiverSideSuperResolution, 1, true,
         kodo::VYR_ENABLE_RECEIVER_SIDE_SUPER_RESOLUTION,
         "CListenChannel::SetParams(49), unsupported super-resolution"},
        {"super-resolution 1.5", zeq::ZeqTrackOption_EnableSuperres1pt5, 1, true, kodo::VYR_ENABLE_SUPERRES_1PT5,
         "CListenChannel::SetParams(72), unsupported super-resolution"},
        {"flicker detection", zeq::ZeqTrackOption_EnableFlickerDetection, 1, true, kodo::VYR_ENABLE_FLICKER_DETECTION,
         "CListenChannel::SetParams(70), unsupported flicker detection"},
    };
    for (const Case& c : cases) {
        corekit::testing::TraceCapture capture;
        uint8_t value[24] = {1};
        EXPECT_EQ(track->SetOption(c.option, value, c.size), kodo::VYR_E_NOTIMPL) << c.name;
        EXPECT_TRUE(capture.Has(c.warning)) << c.name;
        const kodo::testing::ListenChannelReport refused = OnlyChannel();
        EXPECT_EQ(c.param ? refused.params.count(c.number) : refused.options.count(c.number), 0u)
            << c.name << ": nothing kept";
        capture.Clear();
        value[0] = 0;
        EXPECT_EQ(track->SetOption(c.option, value, c.size), ZEQ_S_OK) << c.name;
        EXPECT_FALSE(capture.Contains("unsupported")) << c.name;
    }
    EXPECT_EQ(OnlyChannel().options.at(kodo::ListenChannelOption_HardwareDecoder), 0) << "set by the start";
}

TEST_F(ListenChannelStandIn, FullDecodeQueueDropsTheOldestAccessUnits)
{
    kodo::testing::TestStreamOptions options = Small(12);
    options.idrPeriod = 6;
    const TestStream stream = kodo::testing::BuildTestStream(options);
    ASSERT_EQ(stream.pictures.size(), 12u);
    kodo::testing::SetListenQueueLimit(8);
    HoldingRenderer renderer;
    AddRenderer(renderer);
    GoLive();
    // Picture 0 goes out and is held; the rest piles up behind it.
    size_t i = 0;
    for (; i < stream.packets.size() && stream.packets[i].frame == 0; ++i) {
        std::vector<uint8_t> bytes = stream.packets[i].rtp;
        ASSERT_EQ(session->ReceiveRTPPacket(track, bytes.data(), static_cast<uint32_t>(bytes.size()), false), ZEQ_S_OK);
    }
    renderer.WaitHolding();
    for (; i < stream.packets.size(); ++i) {
        std::vector<uint8_t> bytes = stream.packets[i].rtp;
        ASSERT_EQ(session->ReceiveRTPPacket(track, bytes.data(), static_cast<uint32_t>(bytes.size()), false), ZEQ_S_OK);
    }
    renderer.Release();
    kodo::testing::WaitForListenChannels();
    const kodo::testing::ListenChannelReport channel = OnlyChannel();
    EXPECT_GT(channel.unitsOverflowed, 0u);
    // The queue's last packets are picture 11's: pictures come again from
    // the IDR at 6 at the latest, or not at all when 6 itself went.
    const std::vector<RecordingVideoRenderer::Picture> got = renderer.Pictures();
    ASSERT_GE(got.size(), 1u);
    EXPECT_LT(got.size(), 12u);
    EXPECT_EQ(channel.picturesDecoded, got.size());
    EXPECT_EQ(track->RemoveExternalRenderer(&renderer), ZEQ_S_OK);
}

TEST_F(ListenChannelStandIn, ARendererGetsNoPictureSoonerThanItsInterval)
{
    // 15 pictures a second: 66 ms apart; an interval of 100 ms passes
    // every second one.
    const TestStream stream = kodo::testing::BuildTestStream(Small(8));
    ASSERT_EQ(stream.pictures.size(), 8u);
    RecordingVideoRenderer every(0);
    RecordingVideoRenderer spaced(0);
    AddRenderer(every);
    AddRenderer(spaced);
    ASSERT_EQ(track->SetExternalRenderMinInterval(&spaced, 100), ZEQ_S_OK);
    GoLive();
    Feed(stream);
    EXPECT_EQ(every.Pictures().size(), 8u);
    const std::vector<RecordingVideoRenderer::Picture> got = spaced.Pictures();
    ASSERT_EQ(got.size(), 4u);
    for (size_t k = 1; k < got.size(); ++k)
        EXPECT_GE(got[k].timestamp - got[k - 1].timestamp, 100);
    for (RecordingVideoRenderer* r : {&every, &spaced})
        EXPECT_EQ(track->RemoveExternalRenderer(r), ZEQ_S_OK);
}

} // namespace
} // namespace zeqtest
