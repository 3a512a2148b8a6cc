// Microphone tracks under torture: application threads loop over the
// control calls while the stand-in captures, encodes and sends real audio,
// and a renderer and a processing object call back into their track from
// every delivery. A call that never returns fails the case through the
// watchdog; the thread sanitizer fails it on a race.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "AudioRendererSupport.h"
#include "LocalAudioTrackSupport.h"
#include "TortureSupport.h"
#include "fakes/RecordingRTPChannel.h"

namespace zeqtest {
namespace {

// Reads the session's bandwidth query and relabels the track from inside
// every delivery of captured audio.
class CallingBackRenderer : public FakeExternalRenderer {
public:
    CallingBackRenderer(int32_t type, zeq::CZeqLocalAudioTrack* track) : FakeExternalRenderer(type), m_track(track) {}
    ZEQRESULT RenderMediaData(int64_t, zeq::ZeqMediaFormatType, void*, uint8_t*, uint32_t) override
    {
        CallBack(*m_track, m_calls.fetch_add(1));
        return ZEQ_S_OK;
    }
    static void CallBack(zeq::CZeqLocalAudioTrack& track, uint32_t n)
    {
        uint32_t bandwidth[3] = {};
        (void)track.GetOption(zeq::ZeqTrackOption_Bandwidth, bandwidth, sizeof bandwidth);
        (void)track.SetTrackLabel(n % 3);
    }

private:
    zeq::CZeqLocalAudioTrack* const m_track;
    std::atomic<uint32_t> m_calls{0};
};

class CallingBackProcessing : public zeq::IZeqMediaExternalProcessing {
public:
    explicit CallingBackProcessing(zeq::CZeqLocalAudioTrack* track) : m_track(track)
    {
        SetProcessingLocation(static_cast<zeq::ZeqMediaExternalProcessingLocation>(1));
    }
    ZEQRESULT OnMediaProcessing(zeq::ZeqMediaFormatType, zeq::_tagAudioRawFormat*, uint8_t*, uint32_t, const void*,
                                uint32_t) override
    {
        CallingBackRenderer::CallBack(*m_track, m_calls.fetch_add(1));
        return ZEQ_S_OK;
    }

private:
    zeq::CZeqLocalAudioTrack* const m_track;
    std::atomic<uint32_t> m_calls{0};
};

// One initialised track with its channels and callbacks; the last holder
// releases the track.
struct TrackBox {
    explicit TrackBox(zeq::CZeqLocalAudioTrack* made) : track(made), renderer(1, made), processing(made) {}
    ~TrackBox() { track->Release(); }
    TrackBox(const TrackBox&) = delete;
    TrackBox& operator=(const TrackBox&) = delete;

    zeq::CZeqLocalAudioTrack* const track;
    CallingBackRenderer renderer;
    CallingBackProcessing processing;
    // The application adds and removes one object from one thread at a
    // time; other calls of the track run beside it.
    std::mutex attaching;
};
using Box = std::shared_ptr<TrackBox>;

class LocalAudioTrackTortureThreads : public StandInSendTest {
protected:
    static constexpr size_t kTracks = 3;

    void SetUp() override
    {
        StandInSendTest::SetUp();
        sink.wrapper = wrapper.get();
        for (auto& slot : slots)
            std::atomic_store(&slot, MakeBox());
    }
    void TearDown() override
    {
        Torture({}).Watched("release of the tracks", [this] {
            for (auto& slot : slots)
                std::atomic_store(&slot, Box());
        });
        StandInSendTest::TearDown();
    }

    Box MakeBox()
    {
        auto* made = new zeq::CZeqLocalAudioTrack(engine);
        made->AddRef();
        auto box = std::make_shared<TrackBox>(made);
        EXPECT_EQ(made->Init(kCallId), ZEQ_S_OK);
        EXPECT_EQ(made->SetAudioTrackStatusSink(&sink), ZEQ_S_OK);
        EXPECT_EQ(made->SetRTPChannel(&channels[0]), ZEQ_S_OK);
        EXPECT_EQ(made->AddExternalRenderer(&box->renderer, nullptr), ZEQ_S_OK);
        (void)made->AddMediaExternalProcessing(&box->processing); // the engine may hold one already
        return box;
    }
    Box Pick(uint32_t round) const { return std::atomic_load(&slots[round % kTracks]); }

    void SetCodec(zeq::CZeqLocalAudioTrack& track, uint32_t round)
    {
        auto* codec = new TypedCodec(round % 2 ? zeq::ZeqCodecType_PCMU : zeq::ZeqCodecType_OPUS);
        codec->AddRef();
        (void)track.SetCodec(codec);
        codec->Release();
    }
    static void Options(zeq::CZeqLocalAudioTrack& track, uint32_t round)
    {
        uint32_t qvf = round % 3;
        (void)track.SetOption(zeq::ZeqTrackOption_SI_QVFID, &qvf, sizeof qvf);
        (void)track.GetOption(zeq::ZeqTrackOption_SI_QVFID, &qvf, sizeof qvf);
        uint8_t on = static_cast<uint8_t>(round & 1);
        (void)track.SetOption(zeq::ZeqTrackOption_EnableMusicMode, &on, 1);
        (void)track.SetOption(zeq::ZeqTrackOption_SendingData, &on, 1);
        zeq::_tagAudioStatistics stats{};
        (void)track.GetStatistics(stats);
    }
    // Empties a slot for a new track and uninitialises the old one while
    // other threads may still be calling it; the last of them releases it.
    void Recycle(uint32_t round)
    {
        const Box old = std::atomic_exchange(&slots[round % kTracks], MakeBox());
        (void)old->track->UnInit();
    }

    std::vector<TortureCall> ControlCalls()
    {
        auto on = [this](void (*call)(LocalAudioTrackTortureThreads&, TrackBox&, uint32_t)) {
            return [this, call](uint32_t round) { call(*this, *Pick(round), round); };
        };
        using T = LocalAudioTrackTortureThreads;
        return {
            {"Start", on([](T&, TrackBox& b, uint32_t) { (void)b.track->Start(true); })},
            {"Stop", on([](T&, TrackBox& b, uint32_t) { (void)b.track->Stop(); })},
            {"SetCodec", on([](T& t, TrackBox& b, uint32_t round) { t.SetCodec(*b.track, round); })},
            {"SetOption/GetOption", on([](T&, TrackBox& b, uint32_t round) { Options(*b.track, round); })},
            {"RemoveExternalRenderer/AddExternalRenderer", on([](T&, TrackBox& b, uint32_t) {
                 const std::lock_guard<std::mutex> lock(b.attaching);
                 (void)b.track->RemoveExternalRenderer(&b.renderer);
                 (void)b.track->AddExternalRenderer(&b.renderer, nullptr);
             })},
            {"RemoveMediaExternalProcessing/AddMediaExternalProcessing", on([](T&, TrackBox& b, uint32_t) {
                 const std::lock_guard<std::mutex> lock(b.attaching);
                 (void)b.track->RemoveMediaExternalProcessing(&b.processing);
                 (void)b.track->AddMediaExternalProcessing(&b.processing);
             })},
            {"SetRTPChannel", on([](T& t, TrackBox& b, uint32_t round) {
                 (void)b.track->SetRTPChannel(round % 3 == 2 ? nullptr : &t.channels[round % 2]);
             })},
            {"UnInit and Release", [this](uint32_t round) { Recycle(round); }},
        };
    }

    CaptureStatusSink sink;
    RecordingRTPChannel channels[2];
    Box slots[kTracks];
};

TEST_F(LocalAudioTrackTortureThreads, ControlCallsWhileCaptureSendsAndCallbacksCallBack)
{
    Torture torture(ControlCalls());
    torture.Run(4);
    EXPECT_GT(torture.CallsMade(), 0u);
}

} // namespace
} // namespace zeqtest
