// Received H.264 through the session into a started remote video track:
// depacketised, decoded and rendered into render windows, the window-less
// renderer and external renderers, in both thread modes.
#include <gtest/gtest.h>

#include <algorithm>

#include "RemoteVideoTrackSupport.h"
#include "ZeqRemoteVideoTrack.h"
#include "ZeqVideoCodec.h"
#include "zeq/IZeqVideoTrack.h"
#include "zeq/ZeqTrackVocabulary.h"

namespace zeqtest {
namespace {

using kodo::testing::BuildTestStream;
using kodo::testing::TestStream;
using kodo::testing::TestStreamOptions;

// A decoded picture this close to what was encoded is the pattern, not noise.
constexpr double kMinPsnr = 28.0;

// Small payloads, so that every picture has FU-A fragments, SPS and PPS go
// in a STAP-A and the smaller slices as single NAL units.
TestStreamOptions SmallPayloads(uint32_t frames = 12)
{
    TestStreamOptions options;
    options.frames = frames;
    // The slice limit has to stay above the payload limit to get both forms: a slice of 500 bytes
    // does not fit a payload of 300 and is split into fragments, while one of 200 bytes travels
    // whole.
    options.maxPayload = 300;
    options.sliceBytes = 500;
    return options;
}

// Counts packets by the NAL unit type of their RTP payload. In H.264 over RTP, 24 is a STAP-A and
// 28 an FU-A, while 1 and 5 are single slices of a non-IDR and an IDR picture.
int CountType(const TestStream& stream, uint8_t type)
{
    return static_cast<int>(std::count_if(stream.packets.begin(), stream.packets.end(),
                                          [type](const kodo::testing::TestPacket& p) { return p.packetType == type; }));
}

// The pictures are those of `frames` of the stream, in that order.
void ExpectPattern(const TestStream& stream, const std::vector<RecordingVideoRenderer::Picture>& pictures,
                   const std::vector<size_t>& frames)
{
    // The loop walks both lists with one index, so unequal lengths have to stop here. An ASSERT in
    // a helper returns from the helper only; the calling test runs on, though it is marked as
    // failed.
    ASSERT_EQ(pictures.size(), frames.size());
    for (size_t i = 0; i < pictures.size(); ++i) {
        ASSERT_EQ(pictures[i].width, stream.width);
        ASSERT_EQ(pictures[i].height, stream.height);
        // Decoding is lossy, so the luma is compared by signal-to-noise ratio and not byte by
        // byte. `frames` maps what arrived to what was sent: with {0, 1, 2, 6, ...} the fourth
        // rendered picture is held against picture 6 of the stream, and a picture in the wrong
        // place would miss the limit.
        const double psnr = kodo::testing::LumaPsnr(
            stream.pictures[frames[i]].data(), pictures[i].luma.data(), stream.width, stream.height, stream.width);
        EXPECT_GT(psnr, kMinPsnr) << "picture " << i;
    }
}

// Runs its tests once per engine type, with the parameter turned into the type by EngineType. Type
// 0 gives the listen channel a thread of its own; type 1 decodes in the thread that feeds the
// packets.
class RemoteVideoReceiveTest : public RemoteVideoTrackTest, public ::testing::WithParamInterface<int32_t> {
protected:
    zeq::ZeqEngineType EngineType() const override { return static_cast<zeq::ZeqEngineType>(GetParam()); }

    // Attaches a recorder with the same raw format whatever kind it is. The recorders are locals
    // of the tests, so a test takes them off the track again before it ends.
    void AddRenderer(RecordingVideoRenderer& renderer)
    {
        zeq::_tagVideoRawFormat format{};
        format.eRawType = 1;
        ASSERT_EQ(track->AddExternalRenderer(&renderer, &format), ZEQ_S_OK);
    }
};

TEST_P(RemoteVideoReceiveTest, StreamReachesEveryKindOfRenderer)
{
    const TestStream stream = BuildTestStream(SmallPayloads());
    ASSERT_EQ(stream.pictures.size(), 12u);
    // Checks the stream, not the track: with one of the packet forms absent, the test would still
    // pass but no longer cover that path through the depacketiser.
    ASSERT_GT(CountType(stream, 24), 0);
    ASSERT_GT(CountType(stream, 28), 0);
    ASSERT_GT(CountType(stream, 1) + CountType(stream, 5), 0);

    // Only the address matters. It stands for a window handle and is compared with the renderer
    // reports further down.
    int window = 0;
    ASSERT_EQ(track->AddRenderWindow(&window), ZEQ_S_OK);
    bool windowLess = true;
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoWindowLessRender, &windowLess, 1), ZEQ_S_OK);
    // The constructor's number decides what the recorder is given: 0 gets decoded pictures, 10 the
    // encoded units, and 8 neither, although adding it succeeds.
    RecordingVideoRenderer pictures(0);
    RecordingVideoRenderer encoded(10);
    RecordingVideoRenderer ignored(8);
    AddRenderer(pictures);
    AddRenderer(encoded);
    AddRenderer(ignored);
    GoLive();
    Feed(stream);

    const kodo::testing::ListenChannelReport channel = OnlyChannel();
    // The channel's thread mode runs opposite to the engine type: type 0 gives mode 1, and type 1
    // gives mode 0.
    EXPECT_EQ(channel.threadMode, GetParam() == 0 ? 1 : 0);
    EXPECT_EQ(channel.packetsReceived, stream.packets.size());
    EXPECT_EQ(channel.accessUnits, stream.pictures.size());
    EXPECT_EQ(channel.picturesDecoded, stream.pictures.size());
    EXPECT_EQ(channel.lastWidth, stream.width);
    EXPECT_EQ(channel.lastHeight, stream.height);
    EXPECT_EQ(channel.unitsDropped, 0u);
    EXPECT_EQ(channel.renderers.size(), 3u); // window, window-less, the I420 renderer
    // The recorder of encoded units is attached as a transport and so is absent from the three
    // renderers above. The one made with 8 appears in neither list.
    EXPECT_EQ(channel.transports.size(), 1u);

    int windowFrames = 0;
    int windowLessFrames = 0;
    // Frames are summed over the live renderers of each kind. One that is neither window-less nor
    // on this window, such as the I420 renderer, is passed over.
    for (const kodo::testing::RendererReport& r : kodo::testing::LiveRenderers()) {
        if (r.windowLess) {
            windowLessFrames += static_cast<int>(r.framesTotal);
        } else if (r.window == &window) {
            windowFrames += static_cast<int>(r.framesTotal);
            EXPECT_EQ(r.lastWidth, stream.width);
            EXPECT_EQ(r.lastHeight, stream.height);
        }
    }
    EXPECT_EQ(windowFrames, 12);
    EXPECT_EQ(windowLessFrames, 12);
    ExpectPattern(stream, pictures.Pictures(), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    EXPECT_EQ(encoded.EncodedUnits(), stream.pictures.size());
    EXPECT_TRUE(encoded.Pictures().empty());
    EXPECT_EQ(ignored.EncodedUnits(), 0u);
    EXPECT_TRUE(ignored.Pictures().empty());

    EXPECT_EQ(track->RemoveExternalRenderer(&pictures), ZEQ_S_OK);
    EXPECT_EQ(track->RemoveExternalRenderer(&encoded), ZEQ_S_OK);
    EXPECT_EQ(track->RemoveExternalRenderer(&ignored), ZEQ_S_OK);
    // Taking off the encoded recorder also has to remove its transport from the channel, or the
    // channel would keep sending to a local that is about to go.
    EXPECT_EQ(OnlyChannel().transports.size(), 0u);
}

TEST_P(RemoteVideoReceiveTest, LostFragmentDropsItsPictureUntilTheNextIdr)
{
    TestStreamOptions options = SmallPayloads(12);
    // Puts IDR pictures at 0 and 6, so a loss in picture 3 has an end within the 12 pictures.
    options.idrPeriod = 6;
    const TestStream stream = BuildTestStream(options);
    ASSERT_EQ(stream.pictures.size(), 12u);
    ASSERT_TRUE(stream.idr[0]);
    ASSERT_TRUE(stream.idr[6]);
    // A fragment of picture 3 after its first.
    size_t lost = stream.packets.size();
    for (size_t i = 0; i + 1 < stream.packets.size(); ++i) {
        const auto& p = stream.packets[i];
        // For an FU-A, payload[1] is the FU header and its top bit marks the first fragment. With
        // the bit clear, the start of the slice still arrives and the gap is in its middle or at
        // its end.
        if (p.frame == 3 && p.packetType == 28 && (p.payload[1] & 0x80) == 0) {
            lost = i;
            break;
        }
    }
    // `lost` starts at the packet count, which means none was found. Without this check Feed would
    // leave nothing out and the counts below would fail for a misleading reason.
    ASSERT_LT(lost, stream.packets.size());

    RecordingVideoRenderer pictures(0);
    AddRenderer(pictures);
    GoLive();
    // The predicate picks the packets that are left out, here exactly one.
    Feed(stream, [lost](size_t i) { return i == lost; });

    const kodo::testing::ListenChannelReport channel = OnlyChannel();
    // Pictures 0 to 2 and 6 to 11; 3 is broken, 4 and 5 need it.
    EXPECT_EQ(channel.unitsDropped, 3u);
    EXPECT_EQ(channel.picturesDecoded, 9u);
    ExpectPattern(stream, pictures.Pictures(), {0, 1, 2, 6, 7, 8, 9, 10, 11});
    EXPECT_EQ(track->RemoveExternalRenderer(&pictures), ZEQ_S_OK);
}

// Feeds the same stream twice, first before Start and then after Stop. The packets reach the
// channel and are counted, but none gets as far as an access unit.
TEST_P(RemoteVideoReceiveTest, PacketsOutsideStartAndStopAreCountedAndDropped)
{
    const TestStream stream = BuildTestStream(SmallPayloads(3));
    ASSERT_EQ(session->AddTrack(track), ZEQ_S_OK);
    Feed(stream);
    kodo::testing::ListenChannelReport channel = OnlyChannel();
    EXPECT_EQ(channel.packetsReceived, stream.packets.size());
    EXPECT_EQ(channel.packetsDropped, stream.packets.size());
    EXPECT_EQ(channel.picturesDecoded, 0u);

    ASSERT_EQ(track->Start(false), ZEQ_S_OK);
    ASSERT_EQ(track->Stop(), ZEQ_S_OK);
    Feed(stream);
    // The report is a snapshot, so it has to be fetched again after the second feed. Its counters
    // run on across Start and Stop, hence twice the packet count.
    channel = OnlyChannel();
    EXPECT_EQ(channel.packetsDropped, 2 * stream.packets.size());
    EXPECT_EQ(channel.accessUnits, 0u);
}

// The parameters are the engine types, and the generator gives the two runs readable names in
// place of 0 and 1.
INSTANTIATE_TEST_SUITE_P(ThreadModes, RemoteVideoReceiveTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return info.param == 0 ? std::string("OwnThread") : std::string("CallerThread");
                         });

} // namespace
} // namespace zeqtest

namespace zeqtest {
namespace {

// Makes a codec whose type varies while name, payload type and clock rate stay the same. The
// caller holds the reference taken here and has to release it.
zeq::IZeqMediaCodec* MakeCodec(uint32_t type)
{
    const zeq::ZeqVideoCodecStruct description = {static_cast<zeq::ZeqCodecType>(type), "H264", 4, 97, 90000};
    auto* codec = new zeq::CZeqVideoCodec(description);
    codec->AddRef();
    return codec;
}

// The RTP channel the session bound goes to every new listen channel, also
// when it was bound while the track had none.
TEST_F(RemoteVideoTrackTest, ANewListenChannelGetsTheBoundRtpChannel)
{
    ASSERT_EQ(session->AddTrack(track), ZEQ_S_OK);
    const void* rtp = OnlyChannel().rtpChannel;
    // The checks below compare against this pointer. Were it null, they would pass even though no
    // binding had been carried over.
    ASSERT_NE(rtp, nullptr);
    zeq::IZeqMediaCodec* h264 = MakeCodec(100);
    zeq::IZeqMediaCodec* av1 = MakeCodec(104);
    // SetCodec replaces the listen channel, so OnlyChannel reports on a new one from here on. The
    // bound RTP channel has to be the same.
    ASSERT_EQ(track->SetCodec(h264), ZEQ_S_OK);
    EXPECT_EQ(OnlyChannel().rtpChannel, rtp);
    EXPECT_EQ(OnlyChannel().codec, 0);

    // A codec the engine cannot decode is refused before the channel goes:
    // the binding stays where it was.
    ASSERT_EQ(track->SetCodec(av1), ZEQ_E_NOTIMPL);
    EXPECT_EQ(OnlyChannel().rtpChannel, rtp);
    EXPECT_EQ(OnlyChannel().codec, 0);
    // A further accepted codec after the refusal shows that the failed call left the track able to
    // rebuild its channel.
    zeq::IZeqMediaCodec* svc = MakeCodec(101);
    ASSERT_EQ(track->SetCodec(svc), ZEQ_S_OK);
    EXPECT_EQ(OnlyChannel().rtpChannel, rtp);

    // And the stream is received again.
    const TestStream stream = BuildTestStream(SmallPayloads(3));
    // Started only after the codec changes, so the three pictures below are decoded by the last
    // channel made and arrive over the binding that was carried over.
    ASSERT_EQ(track->Start(false), ZEQ_S_OK);
    Feed(stream);
    EXPECT_EQ(OnlyChannel().picturesDecoded, 3u);
    // Gives back the references taken in MakeCodec, including the one for the codec that was
    // refused.
    for (zeq::IZeqMediaCodec* c : {h264, av1, svc})
        c->Release();
}

} // namespace
} // namespace zeqtest
