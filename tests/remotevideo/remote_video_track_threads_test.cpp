// A remote video track under a stream on another thread (and, in thread
// mode 1, the listen channel's decode thread) while the application changes
// its renderers, stops, starts, replaces the codec and uninitialises it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "RemoteVideoTrackSupport.h"
#include "ZeqVideoCodec.h"

namespace zeqtest {
namespace {

// Each test runs its body against a second thread that feeds packets. `stop` and `sent` are the
// atomics those two threads share, while `stream` is filled before the thread starts and only read
// afterwards.
class RemoteVideoTrackThreads : public RemoteVideoTrackTest, public ::testing::WithParamInterface<int32_t> {
protected:
    zeq::ZeqEngineType EngineType() const override { return static_cast<zeq::ZeqEngineType>(GetParam()); }

    // The packet list must not be empty: LetItRun would then wait for zero packets and return at
    // once, and the tests would exercise nothing.
    void SetUp() override
    {
        RemoteVideoTrackTest::SetUp();
        kodo::testing::TestStreamOptions options;
        options.frames = 9;
        options.idrPeriod = 3;
        options.maxPayload = 300;
        options.sliceBytes = 500;
        stream = kodo::testing::BuildTestStream(options);
        ASSERT_FALSE(stream.packets.empty());
    }
    // The stream over and over until `stop`.
    void StartStreaming()
    {
        // `stop` is looked at between passes only, so a stop request takes effect once the current
        // pass over all packets is done.
        streamer = std::thread([this] {
            while (!stop.load()) {
                for (const kodo::testing::TestPacket& p : stream.packets) {
                    // Each packet is copied into a fresh buffer, so nothing the receiver does to
                    // the bytes can alter the stream for the next pass.
                    std::vector<uint8_t> bytes = p.rtp;
                    (void)session->ReceiveRTPPacket(track, bytes.data(), static_cast<uint32_t>(bytes.size()), false);
                    ++sent;
                }
            }
        });
    }
    // The `joinable` check lets a test stop the stream itself and TearDown call this again.
    // Without a join, destroying a running std::thread would end the process.
    void StopStreaming()
    {
        stop.store(true);
        if (streamer.joinable())
            streamer.join();
    }
    // The streamer uses `session` and `track`, so it has to be joined before the base class takes
    // its set-up down.
    void TearDown() override
    {
        StopStreaming();
        RemoteVideoTrackTest::TearDown();
    }
    // Until the stream went round at least once more.
    void LetItRun()
    {
        // The goal is one stream length beyond the current count: with 20 packets and 7 sent, it
        // waits for 27. The `stop` check keeps the loop from spinning forever once nobody sends.
        const uint64_t until = sent.load() + stream.packets.size();
        while (sent.load() < until && !stop.load())
            std::this_thread::yield();
    }
    // The caller owns the one reference taken here and gives it back with Release at the end of
    // the test.
    static zeq::IZeqMediaCodec* Codec(uint32_t type)
    {
        const zeq::ZeqVideoCodecStruct description = {static_cast<zeq::ZeqCodecType>(type), "H264", 4, 97, 90000};
        auto* codec = new zeq::CZeqVideoCodec(description);
        codec->AddRef();
        return codec;
    }

    kodo::testing::TestStream stream;
    std::thread streamer;
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> sent{0};
};

TEST_P(RemoteVideoTrackThreads, RenderersStopStartAndCodecChangeUnderAStream)
{
    GoLive();
    StartStreaming();
    zeq::IZeqMediaCodec* codecs[2] = {Codec(100), Codec(101)};
    RecordingVideoRenderer pictures(0);
    RecordingVideoRenderer encoded(10);
    zeq::_tagVideoRawFormat format{};
    format.eRawType = 1;
    int windows[2] = {};
    for (int round = 0; round < 12; ++round) {
        EXPECT_EQ(track->AddRenderWindow(&windows[round % 2]), ZEQ_S_OK);
        EXPECT_EQ(track->AddExternalRenderer(&pictures, &format), ZEQ_S_OK);
        EXPECT_EQ(track->AddExternalRenderer(&encoded, &format), ZEQ_S_OK);
        LetItRun();
        EXPECT_EQ(track->RemoveExternalRenderer(&pictures), ZEQ_S_OK);
        EXPECT_EQ(track->RemoveExternalRenderer(&encoded), ZEQ_S_OK);
        EXPECT_EQ(track->RemoveRenderWindow(&windows[round % 2]), ZEQ_S_OK);
        EXPECT_EQ(track->Stop(), ZEQ_S_OK);
        // This holds for rounds 2, 5, 8 and 11, which pick codecs 0, 1, 0 and 1, so each
        // replacement really changes the codec type.
        if (round % 3 == 2) {
            EXPECT_EQ(track->SetCodec(codecs[round % 2]), ZEQ_S_OK);
        }
        EXPECT_EQ(track->Start(false), ZEQ_S_OK);
    }
    // Renderers removed while pictures were going out get nothing more.
    const size_t seen = pictures.Pictures().size();
    // The counts are taken with both renderers removed but the stream still running, so any late
    // delivery would show as a difference below.
    const size_t units = encoded.EncodedUnits();
    LetItRun();
    StopStreaming();
    kodo::testing::WaitForListenChannels();
    EXPECT_EQ(pictures.Pictures().size(), seen);
    EXPECT_EQ(encoded.EncodedUnits(), units);
    // Twelve stops and starts with four codec changes must leave one listen channel, not a pile of
    // them.
    EXPECT_EQ(kodo::testing::LiveListenChannels(), 1);
    for (zeq::IZeqMediaCodec* c : codecs)
        c->Release();
}

TEST_P(RemoteVideoTrackThreads, ChannelDeletedUnderAStream)
{
    RecordingVideoRenderer pictures(0);
    zeq::_tagVideoRawFormat format{};
    format.eRawType = 1;
    EXPECT_EQ(track->AddExternalRenderer(&pictures, &format), ZEQ_S_OK);
    GoLive();
    StartStreaming();
    LetItRun();
    // Packets are still arriving when the track is uninitialised. The channel count must be zero
    // as soon as the call returns, and the later pass must bring no picture.
    EXPECT_EQ(track->UnInit(), ZEQ_S_OK);
    EXPECT_EQ(kodo::testing::LiveListenChannels(), 0);
    const size_t seen = pictures.Pictures().size();
    LetItRun();
    StopStreaming();
    EXPECT_EQ(pictures.Pictures().size(), seen);
    EXPECT_EQ(track->RemoveExternalRenderer(&pictures), ZEQ_S_OK);
}

// Options, queries and the listen switch on one thread while another
// replaces the codec and at last uninitialises the track.
TEST_P(RemoteVideoTrackThreads, OptionsBesideCodecChangeAndUnInit)
{
    GoLive();
    StartStreaming();
    std::atomic<bool> done{false};
    std::thread tuner([this, &done] {
        int round = 0;
        // At least 50 rounds run even if `done` is set early. Results are ignored because they
        // depend on whether a call lands before, during or after a stop or UnInit.
        while (!done.load() || round < 50) {
            uint8_t flag = static_cast<uint8_t>(round & 1);
            (void)track->SetOption(zeq::ZeqTrackOption_EnableDecoderMosaic, &flag, 1);
            uint32_t number = 4 + static_cast<uint32_t>(round % 3);
            (void)track->SetOption(zeq::ZeqTrackOption_DecodeBufferSize, &number, 4);
            (void)track->SetOption(zeq::ZeqTrackOption_Block_Thresdhold, &number, 4);
            (void)track->SetOption(zeq::ZeqTrackOption_ForceRequestIDR, &flag, 1);
            (void)track->GetOption(zeq::ZeqTrackOption_DecoderControlBufferDepth, &number, 4);
            (void)track->GetOption(zeq::ZeqTrackOption_TimestampOfLatestDecodedFrame, &number, 4);
            (void)track->GetOption(zeq::ZeqTrackOption_EnableDecoderMosaic, &flag, 1);
            char metrics[64];
            (void)track->GetOption(zeq::ZeqTrackOption_MetricCommon, metrics, sizeof metrics);
            uint8_t on = 1;
            (void)track->SendEvent(zeq::ZeqTrackEvent_ListenChannelEnable, &on, 1);
            ++round;
        }
    });
    zeq::IZeqMediaCodec* codecs[2] = {Codec(100), Codec(101)};
    for (int round = 0; round < 6; ++round) {
        LetItRun();
        EXPECT_EQ(track->Stop(), ZEQ_S_OK);
        EXPECT_EQ(track->SetCodec(codecs[round % 2]), ZEQ_S_OK);
        EXPECT_EQ(track->Start(false), ZEQ_S_OK);
    }
    EXPECT_EQ(track->UnInit(), ZEQ_S_OK);
    done.store(true);
    // The tuner holds a reference to the local `done` and uses the track, so it is joined before
    // the test leaves this scope.
    tuner.join();
    StopStreaming();
    EXPECT_EQ(kodo::testing::LiveListenChannels(), 0);
    for (zeq::IZeqMediaCodec* c : codecs)
        c->Release();
}

INSTANTIATE_TEST_SUITE_P(ThreadModes, RemoteVideoTrackThreads, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return info.param == 0 ? std::string("OwnThread") : std::string("CallerThread");
                         });

} // namespace
} // namespace zeqtest
