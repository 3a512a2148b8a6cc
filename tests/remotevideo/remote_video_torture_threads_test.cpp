// Remote video and remote screen-share tracks under torture: application
// threads loop over the control calls while a stream of real H.264 RTP
// arrives and a renderer calls back into its track (SetTrackLabel,
// SetRenderWindowInfo) from every picture. A call that never returns fails
// the case through the watchdog.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "RemoteVideoTrackSupport.h"
#include "TortureSupport.h"
#include "fakes/RecordingRemoteVideoObserver.h"
#include "zeq/IZeqVideoRenderProtocol.h"
#include "zeq/ZeqOcrRequest.h"
#include "zeq/ZeqTrackVocabulary.h"

namespace zeqtest {
namespace {

// An external renderer of decoded pictures that, from inside every
// delivery, relabels its track and reports a new window size to it.
class CallingBackRenderer : public RecordingVideoRenderer {
public:
    explicit CallingBackRenderer(zeq::IZeqRemoteVideoTrack* track) : RecordingVideoRenderer(0), m_track(track) {}

    ZEQRESULT RenderMediaData(zeq::IZeqMediaPackage*) override
    {
        const uint32_t n = m_calls.fetch_add(1);
        (void)m_track->SetTrackLabel(100 + n % 3);
        zeq::_tagRenderWindowInfo info{320 + n % 2 * 320, 180 + n % 2 * 180, 1.0f};
        (void)m_track->SetRenderWindowInfo(this, &info);
        return ZEQ_S_OK;
    }
    [[nodiscard]] uint32_t Calls() const { return m_calls.load(); }

private:
    zeq::IZeqRemoteVideoTrack* const m_track;
    std::atomic<uint32_t> m_calls{0};
};

// A track of the engine in a session of its own, with the renderers and the
// observer the calls use; the last holder releases both.
struct TrackBox {
    TrackBox(zeq::IZeqMediaSession* in, zeq::IZeqRemoteVideoTrack* made, size_t slot)
        : session(in), track(made), slot(slot), callingBack(made)
    {}
    ~TrackBox()
    {
        track->Release();
        session->Release();
    }
    TrackBox(const TrackBox&) = delete;
    TrackBox& operator=(const TrackBox&) = delete;

    zeq::IZeqMediaSession* const session;
    zeq::IZeqRemoteVideoTrack* const track;
    // Its slot, whose stream (of an SSRC of its own) it receives.
    const size_t slot;
    CallingBackRenderer callingBack;
    RecordingVideoRenderer pictures{0};
    RecordingVideoRenderer encoded{10};
    RecordingRemoteVideoObserver observer;
    int window = 0;
};
using Box = std::shared_ptr<TrackBox>;

enum class Kind { Video, ScreenShare };

// Several tracks of one kind in one session, each with a calling-back
// renderer, and a thread that streams the same H.264 pictures to all of
// them. The tracks sit in slots that a call may empty and refill.
class TrackTorture : public RemoteVideoTrackTest, public ::testing::WithParamInterface<int32_t> {
protected:
    static constexpr size_t kTracks = 3;

    zeq::ZeqEngineType EngineType() const override { return static_cast<zeq::ZeqEngineType>(GetParam()); }
    virtual Kind TrackKind() const = 0;

    void SetUp() override
    {
        RemoteVideoTrackTest::SetUp();
        kodo::testing::TestStreamOptions options;
        options.frames = 6;
        options.idrPeriod = 2;
        options.maxPayload = 300;
        for (size_t i = 0; i < kTracks; ++i) {
            options.ssrc = 0x1234abcd + static_cast<uint32_t>(i);
            streams[i] = kodo::testing::BuildTestStream(options);
            ASSERT_FALSE(streams[i].packets.empty());
        }
        format.eRawType = 1;
        for (size_t i = 0; i < kTracks; ++i)
            std::atomic_store(&slots[i], MakeBox(i));
        // The pictures reach the renderers before the calls begin.
        for (auto& slot : slots)
            StreamOnce(std::atomic_load(&slot));
        kodo::testing::WaitForListenChannels();
        for (auto& slot : slots)
            EXPECT_GT(std::atomic_load(&slot)->callingBack.Calls(), 0u);
    }
    void TearDown() override
    {
        StopStreaming();
        Torture({}).Watched("release of the tracks", [this] {
            for (auto& slot : slots)
                std::atomic_store(&slot, Box());
        });
        RemoteVideoTrackTest::TearDown();
    }

    // A started track in a session with its calling-back renderer.
    Box MakeBox(size_t slot)
    {
        zeq::IZeqMediaSession* in = nullptr;
        EXPECT_EQ(engine->CreateMediaSession(zeq::ZeqSessionType_Video, &in), ZEQ_S_OK);
        zeq::ZeqCodecPayloadTypeMap map{zeq::ZeqCodecType_Video1, 97, 90000};
        EXPECT_EQ(in->SetOption(zeq::ZeqSessionOption_CodecPayloadTypeMap, &map, sizeof map), ZEQ_S_OK);
        zeq::IZeqRemoteVideoTrack* made = nullptr;
        const ZEQRESULT result = TrackKind() == Kind::Video ? engine->CreateRemoteVideoTrack(&made)
                                                            : engine->CreateRemoteScreenShareTrack(&made);
        EXPECT_EQ(result, ZEQ_S_OK);
        auto box = std::make_shared<TrackBox>(in, made, slot);
        EXPECT_EQ(in->AddTrack(made), ZEQ_S_OK);
        EXPECT_EQ(made->AddExternalRenderer(&box->callingBack, &format), ZEQ_S_OK);
        EXPECT_EQ(made->Start(false), ZEQ_S_OK);
        return box;
    }
    Box Pick(uint32_t round) const { return std::atomic_load(&slots[round % kTracks]); }

    void StreamOnce(const Box& box)
    {
        for (const kodo::testing::TestPacket& p : streams[box->slot].packets) {
            std::vector<uint8_t> bytes = p.rtp;
            (void)box->session->ReceiveRTPPacket(box->track, bytes.data(), static_cast<uint32_t>(bytes.size()), false);
        }
    }
    void StartStreaming()
    {
        streamer = std::thread([this] {
            for (uint32_t round = 0; !stop.load(); ++round)
                StreamOnce(Pick(round));
        });
    }
    void StopStreaming()
    {
        stop.store(true);
        if (streamer.joinable())
            streamer.join();
    }

    // Empties a slot for a new track and uninitialises the old one while
    // other threads may still be calling it; the last of them releases it.
    void Recycle(uint32_t round)
    {
        const size_t slot = round % kTracks;
        const Box old = std::atomic_exchange(&slots[slot], MakeBox(slot));
        EXPECT_EQ(old->track->UnInit(), ZEQ_S_OK);
    }

    static void SetEngineOptions(zeq::IZeqRemoteVideoTrack* track, uint32_t round)
    {
        uint8_t flag = static_cast<uint8_t>(round & 1);
        uint32_t number = 4 + round % 3;
        (void)track->SetOption(zeq::ZeqTrackOption_EnableDecoderMosaic, &flag, 1);
        (void)track->SetOption(zeq::ZeqTrackOption_DecodeBufferSize, &number, 4);
        (void)track->SetOption(zeq::ZeqTrackOption_Block_Thresdhold, &number, 4);
        (void)track->SetOption(zeq::ZeqTrackOption_ForceRequestIDR, &flag, 1);
        (void)track->GetOption(zeq::ZeqTrackOption_EnableDecoderMosaic, &flag, 1);
    }

    // A frame for text recognition; only the share track takes it.
    static void RequestOcr(zeq::IZeqRemoteVideoTrack* track)
    {
        zeq::_tagVideoRawFormat frame{};
        frame.eRawType = 1;
        frame.iWidth = 16;
        frame.iHeight = 16;
        std::vector<uint8_t> pixels(16 * 16 * 3 / 2, 0x40);
        zeq::_tagOcrRequest request{};
        request.eFormatType = zeq::ZeqMediaFormatVideoRaw;
        request.pFormat = &frame;
        request.pData = pixels.data();
        request.uLength = static_cast<uint32_t>(pixels.size());
        (void)track->SendEvent(zeq::ZeqTrackEvent_OCR, &request, sizeof request);
    }

    // Every control call on a track picked by the round.
    std::vector<TortureCall> ControlCalls()
    {
        auto on = [this](void (*call)(TrackBox&, uint32_t, zeq::_tagVideoRawFormat&)) {
            return [this, call](uint32_t round) { call(*Pick(round), round, format); };
        };
        return {
            {"Start", on([](TrackBox& b, uint32_t, zeq::_tagVideoRawFormat&) { (void)b.track->Start(false); })},
            {"Stop", on([](TrackBox& b, uint32_t, zeq::_tagVideoRawFormat&) { (void)b.track->Stop(); })},
            {"AddExternalRenderer/RemoveExternalRenderer",
             on([](TrackBox& b, uint32_t round, zeq::_tagVideoRawFormat& f) {
                 RecordingVideoRenderer& r = round % 2 ? b.encoded : b.pictures;
                 (void)b.track->AddExternalRenderer(&r, &f);
                 (void)b.track->RemoveExternalRenderer(&r);
             })},
            {"AddRenderWindow/RemoveRenderWindow", on([](TrackBox& b, uint32_t, zeq::_tagVideoRawFormat&) {
                 (void)b.track->AddRenderWindow(&b.window);
                 (void)b.track->RemoveRenderWindow(&b.window);
             })},
            {"SetOption(VideoWindowLessRender)", on([](TrackBox& b, uint32_t round, zeq::_tagVideoRawFormat&) {
                 uint8_t on = static_cast<uint8_t>(round & 1);
                 (void)b.track->SetOption(zeq::ZeqTrackOption_VideoWindowLessRender, &on, 1);
             })},
            {"AddObserver/RemoveObserver", on([](TrackBox& b, uint32_t, zeq::_tagVideoRawFormat&) {
                 (void)b.track->AddObserver(static_cast<zeq::IZeqRemoteVideoTrackObserver*>(&b.observer));
                 (void)b.track->RemoveObserver(static_cast<zeq::IZeqRemoteVideoTrackObserver*>(&b.observer));
             })},
            {"SetOption", on([](TrackBox& b, uint32_t round, zeq::_tagVideoRawFormat&) {
                 SetEngineOptions(b.track, round);
             })},
            {"SetTrackLabel", on([](TrackBox& b, uint32_t round, zeq::_tagVideoRawFormat&) {
                 (void)b.track->SetTrackLabel(round % 5);
             })},
            {"SetRenderWindowInfo", on([](TrackBox& b, uint32_t round, zeq::_tagVideoRawFormat&) {
                 zeq::_tagRenderWindowInfo info{160 + round % 4, 90, 1.0f};
                 (void)b.track->SetRenderWindowInfo(&b.callingBack, &info);
             })},
            {"RemoveTrack/AddTrack", [this](uint32_t round) {
                 const Box box = Pick(round);
                 (void)box->session->RemoveTrack(box->track);
                 (void)box->session->AddTrack(box->track);
             }},
            {"UnInit and Release", [this](uint32_t round) { Recycle(round); }},
            {"SendEvent(OCR)", [this](uint32_t round) {
                 if (TrackKind() == Kind::ScreenShare)
                     RequestOcr(Pick(round)->track);
             }},
        };
    }

    // Stop and UnInit beside a renderer calling back from its pictures.
    std::vector<TortureCall> StopAndUnInitCalls()
    {
        return {
            {"Stop/Start", [this](uint32_t round) {
                 const Box box = Pick(round);
                 (void)box->track->Stop();
                 (void)box->track->Start(false);
             }},
            {"UnInit and Release", [this](uint32_t round) { Recycle(round); }},
        };
    }

    void RunUnderAStream(std::vector<TortureCall> calls, int threads)
    {
        StartStreaming();
        Torture torture(std::move(calls));
        torture.Run(threads);
        StopStreaming();
        EXPECT_GT(torture.CallsMade(), 0u);
    }

    kodo::testing::TestStream streams[kTracks];
    zeq::_tagVideoRawFormat format{};
    Box slots[kTracks];
    std::thread streamer;
    std::atomic<bool> stop{false};
};

class RemoteVideoTortureThreads : public TrackTorture {
    Kind TrackKind() const override { return Kind::Video; }
};
class RemoteScreenShareTortureThreads : public TrackTorture {
    Kind TrackKind() const override { return Kind::ScreenShare; }
};

TEST_P(RemoteVideoTortureThreads, StopAndUnInitBesideARendererCallingBack)
{
    RunUnderAStream(StopAndUnInitCalls(), 2);
}

TEST_P(RemoteVideoTortureThreads, ControlCallsUnderAStream)
{
    RunUnderAStream(ControlCalls(), 4);
}

TEST_P(RemoteScreenShareTortureThreads, StopAndUnInitBesideARendererCallingBack)
{
    RunUnderAStream(StopAndUnInitCalls(), 2);
}

TEST_P(RemoteScreenShareTortureThreads, ControlCallsUnderAStream)
{
    RunUnderAStream(ControlCalls(), 4);
}

INSTANTIATE_TEST_SUITE_P(ThreadModes, RemoteVideoTortureThreads, ::testing::Values(0, 1), ThreadModeName);
INSTANTIATE_TEST_SUITE_P(ThreadModes, RemoteScreenShareTortureThreads, ::testing::Values(0), ThreadModeName);

} // namespace
} // namespace zeqtest
