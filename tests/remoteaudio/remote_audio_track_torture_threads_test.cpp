// Remote audio tracks under torture: application threads loop over the
// control calls while a stream of real u-law RTP arrives for every track,
// the engine's playback device plays in real time, and a renderer of the
// played audio calls its track's getters and setters from inside every
// block; clips are mixed into the playback meanwhile. A call that never returns fails the case through the watchdog.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "AudioRendererSupport.h"
#include "StandInSessions.h"
#include "TortureSupport.h"
#include "ZeqMediaEngine.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "tavaudioengine/G711Codec.h"
#include "tavaudioengine/testing.h"
#include "velo/RtpHeader.h"
#include "zeq/IZeqRemoteAudioTrack.h"
#include "zeq/ZeqSessionOption.h"
#include "zeq/ZeqTrackVocabulary.h"

namespace zeqtest {
namespace {

constexpr uint32_t kPlayedRenderType = 5;

// A renderer asked for its type from several threads at once, without the
// fake's count of the questions.
template <class Renderer>
class QuietlyTyped : public Renderer {
public:
    template <class... Args>
    explicit QuietlyTyped(int32_t type, Args&&... args) : Renderer(std::forward<Args>(args)...), m_iType(type)
    {}
    zeq::ZeqMediaExternalRenderTypeConfig GetExternalRenderType() override
    {
        return static_cast<zeq::ZeqMediaExternalRenderTypeConfig>(m_iType);
    }

private:
    const int32_t m_iType;
};

// A renderer of what the device plays that, from inside every block, reads
// and changes its track.
class CallingBackRenderer : public FakeExternalRenderer {
public:
    explicit CallingBackRenderer(zeq::IZeqRemoteAudioTrack* track)
        : FakeExternalRenderer(kPlayedRenderType), m_track(track)
    {}
    ZEQRESULT RenderMediaData(int64_t, zeq::ZeqMediaFormatType, void*, uint8_t*, uint32_t) override
    {
        const uint32_t n = m_blocks.fetch_add(1);
        uint32_t label = 0;
        (void)m_track->GetTrackLabel(label);
        (void)m_track->SetTrackLabel(100 + n % 3);
        int32_t nMin = 0;
        int32_t nMax = 0;
        (void)m_track->GetPlayBufferTime(nMin, nMax);
        (void)m_track->SetPlayBufferTime(40 + static_cast<int32_t>(n % 2) * 20, 200);
        uint32_t volume = 0;
        (void)m_track->GetOption(zeq::ZeqTrackOption_SI_MAINAUDIOCHANNELVOLUME, &volume, sizeof volume);
        return ZEQ_S_OK;
    }
    using FakeExternalRenderer::RenderMediaData;

private:
    zeq::IZeqRemoteAudioTrack* const m_track;
    std::atomic<uint32_t> m_blocks{0};
};

// A track of the engine in the session, with the renderers the calls use;
// the last holder takes it out of the session and releases it.
struct TrackBox {
    TrackBox(zeq::CZeqMediaSession* in, zeq::IZeqRemoteAudioTrack* made, size_t slot)
        : session(in), track(made), slot(slot), callingBack(kPlayedRenderType, made)
    {}
    ~TrackBox()
    {
        // The renderers go with the box: none stays attached to a track
        // that may outlive it.
        for (zeq::IZeqExternalRenderer* renderer :
             {static_cast<zeq::IZeqExternalRenderer*>(&callingBack), static_cast<zeq::IZeqExternalRenderer*>(&mixed),
              static_cast<zeq::IZeqExternalRenderer*>(&pulling)})
            (void)track->RemoveExternalRenderer(renderer);
        (void)session->RemoveTrack(track);
        track->Release();
    }
    TrackBox(const TrackBox&) = delete;
    TrackBox& operator=(const TrackBox&) = delete;

    zeq::CZeqMediaSession* const session;
    zeq::IZeqRemoteAudioTrack* const track;
    const size_t slot;
    // The application serialises a track's life-cycle calls, and the adding
    // and removing of one of its renderers.
    std::mutex lifeCycle;
    std::mutex renderers;
    QuietlyTyped<CallingBackRenderer> callingBack;
    QuietlyTyped<CollectingRenderer> mixed{4, 4};
    QuietlyTyped<PullRenderer> pulling{0, 0};
};
using Box = std::shared_ptr<TrackBox>;

class RemoteAudioTrackTortureThreads : public StandInFixture {
protected:
    static constexpr size_t kTracks = 3;
    static constexpr uint32_t kCall = 9;

    void SetUp() override
    {
        m_iPreviousMask = corekit::get_external_trace_mask();
        corekit::set_external_trace_mask(1);
        StandInFixture::SetUp();
        engine = new zeq::CZeqMediaEngine(false, kCall);
        engine->AddRef();
        session = Make(zeq::ZeqSessionType_Audio);
        zeq::ZeqCodecPayloadTypeMap map{zeq::ZeqCodecType_PCMU, 0, 8000};
        ASSERT_EQ(session->SetOption(zeq::ZeqSessionOption_CodecPayloadTypeMap, &map, sizeof map), ZEQ_S_OK);
        // 20 ms of a 440 Hz tone, u-law.
        int16_t tone[160];
        for (int i = 0; i < 160; ++i)
            tone[i] = static_cast<int16_t>(8000.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * i / 8000.0));
        G711EncodeULawBlock(tone, payload, 160);
        for (size_t i = 0; i < kTracks; ++i)
            std::atomic_store(&slots[i], MakeBox(i));
    }
    void TearDown() override
    {
        StopStreaming();
        Torture({}).Watched("release of the tracks", [this] {
            for (auto& slot : slots)
                std::atomic_store(&slot, Box());
        });
        engine->Release();
        StandInFixture::TearDown();
        corekit::set_external_trace_mask(m_iPreviousMask);
    }

    // A started track in the session with its calling-back renderer.
    Box MakeBox(size_t slot)
    {
        zeq::IZeqRemoteAudioTrack* made = nullptr;
        EXPECT_EQ(engine->CreateRemoteAudioTrack(&made), ZEQ_S_OK);
        auto box = std::make_shared<TrackBox>(session, made, slot);
        EXPECT_EQ(session->AddTrack(made), ZEQ_S_OK);
        EXPECT_EQ(made->AddExternalRenderer(&box->callingBack, nullptr), ZEQ_S_OK);
        EXPECT_EQ(made->Start(true), ZEQ_S_OK);
        return box;
    }
    Box Pick(uint32_t round) const { return std::atomic_load(&slots[round % kTracks]); }

    // One u-law packet of the track's own stream.
    void SendOne(const Box& box, uint16_t sequence)
    {
        uint8_t bytes[12 + 160];
        reinterpret_cast<velo::wire::RtpHeader*>(bytes)->Set(0, false, 0, sequence, sequence * 160u,
                                                             0x5000 + static_cast<uint32_t>(box->slot));
        std::copy(payload, payload + 160, bytes + 12);
        (void)box->session->ReceiveRTPPacket(box->track, bytes, sizeof bytes, false);
    }
    void StartStreaming()
    {
        streamer = std::thread([this] {
            for (uint32_t round = 0; !stop.load(); ++round) {
                SendOne(Pick(round), static_cast<uint16_t>(round / kTracks + 1));
                if (round % kTracks == 0)
                    std::this_thread::yield();
            }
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
        const Box old = std::atomic_exchange(&slots[round % kTracks], MakeBox(round % kTracks));
        std::lock_guard<std::mutex> serial(old->lifeCycle);
        (void)old->track->UnInit();
    }

    std::vector<TortureCall> Calls()
    {
        auto on = [this](void (*call)(TrackBox&, uint32_t)) {
            return [this, call](uint32_t round) { call(*Pick(round), round); };
        };
        return {
            {"Start/Stop with a new identity", on([](TrackBox& b, uint32_t round) {
                 // The identity is the media layer's and set like a
                 // life-cycle call; the receive road reads it meanwhile.
                 std::lock_guard<std::mutex> serial(b.lifeCycle);
                 (void)b.track->Stop();
                 uint64_t identity = (uint64_t{round % 3} << 32) | (kCall + round % 2);
                 (void)b.track->SetOption(zeq::ZeqTrackOption_ZEQIdentity, &identity, sizeof identity);
                 (void)b.track->Start(true);
             })},
            {"Pending/Restore", on([](TrackBox& b, uint32_t) {
                 std::lock_guard<std::mutex> serial(b.lifeCycle);
                 (void)b.track->Pending();
                 (void)b.track->Restore();
             })},
            {"SetOption", on([](TrackBox& b, uint32_t round) {
                 uint32_t value = round % 2;
                 (void)b.track->SetOption(zeq::ZeqTrackOption_SI_QVFID, &value, sizeof value);
                 uint32_t volume = 20000 + round % 40000;
                 (void)b.track->SetOption(zeq::ZeqTrackOption_SI_MAINAUDIOCHANNELVOLUME, &volume, sizeof volume);
                 (void)b.track->SetPlayBufferTime(20 + static_cast<int32_t>(round % 3) * 20, 300);
                 (void)b.track->PausePlaybackAudio(round % 4 == 0);
                 (void)b.track->PausePlaybackAudio(false);
             })},
            {"SetTrackLabel", on([](TrackBox& b, uint32_t round) { (void)b.track->SetTrackLabel(round % 7); })},
            {"AddExternalRenderer/RemoveExternalRenderer", on([](TrackBox& b, uint32_t) {
                 std::lock_guard<std::mutex> serial(b.renderers);
                 (void)b.track->AddExternalRenderer(&b.mixed, nullptr);
                 (void)b.track->RemoveExternalRenderer(&b.mixed);
             })},
            {"pull renderer", on([](TrackBox& b, uint32_t) {
                 std::lock_guard<std::mutex> serial(b.renderers);
                 (void)b.track->AddExternalRenderer(&b.pulling, nullptr);
                 std::vector<uint8_t> pcm;
                 (void)b.pulling.Pull(320, pcm, nullptr);
                 (void)b.track->RemoveExternalRenderer(&b.pulling);
             })},
            {"GetStatistics", on([](TrackBox& b, uint32_t) {
                 zeq::_tagAudioStatistics stats{};
                 (void)b.track->GetStatistics(stats);
                 uint32_t level = 0;
                 (void)b.track->GetVoiceLevel(level);
             })},
            {"clip into the playback", on([](TrackBox& b, uint32_t round) {
                 zeq::IZeqExternalInputter* inputter = nullptr;
                 if (b.track->GetExternalInputter(&inputter) != ZEQ_S_OK || !inputter)
                     return;
                 std::vector<int16_t> clip(320, static_cast<int16_t>(1000 + round % 1000));
                 zeq::_tagAudioRawFormat format{1, 1, 16000, 16, 0, 0, 0, 0};
                 const zeq::_tagInputMediaDataConfig config{static_cast<int32_t>(round % 2), 1,
                                                            static_cast<int32_t>(round % 3)};
                 (void)inputter->InputMediaDataEx(0, zeq::ZeqMediaFormatAudioRaw, &format,
                                                  reinterpret_cast<uint8_t*>(clip.data()),
                                                  static_cast<uint32_t>(clip.size() * 2), &config);
                 inputter->Release();
             })},
            {"UnInit and Release", [this](uint32_t round) { Recycle(round); }},
        };
    }

    zeq::CZeqMediaEngine* engine = nullptr;
    zeq::CZeqMediaSession* session = nullptr;
    uint8_t payload[160] = {};
    Box slots[kTracks];
    std::thread streamer;
    std::atomic<bool> stop{false};

private:
    int m_iPreviousMask = 0;
};

TEST_F(RemoteAudioTrackTortureThreads, ControlCallsUnderAStream)
{
    StartStreaming();
    Torture torture(Calls());
    torture.Run(4);
    StopStreaming();
    EXPECT_GT(torture.CallsMade(), 0u);
}

} // namespace
} // namespace zeqtest
