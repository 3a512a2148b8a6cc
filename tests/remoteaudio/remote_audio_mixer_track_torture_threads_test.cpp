// Mixed-playback tracks under torture: application threads add and remove
// renderers and processing objects, ask the levels, and release tracks and
// make new ones, while a stream of real u-law RTP plays through a remote
// track and the engine's playback thread delivers the mix; a renderer and a
// processing object call their track from inside every block (levels, and
// the adding and removing of another renderer). A call that never returns
// fails the case through the watchdog.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

#include "StandInSessions.h"
#include "TortureSupport.h"
#include "ZeqMediaEngine.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/FakeExternalRenderer.h"
#include "tavaudioengine/G711Codec.h"
#include "tavaudioengine/testing.h"
#include "velo/RtpHeader.h"
#include "zeq/IZeqMediaExternalProcessing.h"
#include "zeq/IZeqRemoteAudioMixTrack.h"
#include "zeq/IZeqRemoteAudioTrack.h"
#include "zeq/ZeqSessionOption.h"

namespace zeqtest {
namespace {

constexpr int32_t kMixRenderType = 5;
constexpr int32_t kMixLocation = 5;

// A renderer of the mix that counts its blocks with an atomic and answers
// its type without the fake's count of the questions.
class MixRenderer : public FakeExternalRenderer {
public:
    MixRenderer() : FakeExternalRenderer(kMixRenderType) {}
    ZEQRESULT RenderMediaData(int64_t, zeq::ZeqMediaFormatType, void*, uint8_t*, uint32_t) override
    {
        blocks.fetch_add(1);
        return ZEQ_S_OK;
    }
    using FakeExternalRenderer::RenderMediaData;
    zeq::ZeqMediaExternalRenderTypeConfig GetExternalRenderType() override
    {
        return static_cast<zeq::ZeqMediaExternalRenderTypeConfig>(kMixRenderType);
    }
    std::atomic<uint32_t> blocks{0};
};

// From inside every block: the levels of its track, and the adding or
// removing of the track's other renderer.
class CallingBackMixRenderer : public MixRenderer {
public:
    CallingBackMixRenderer(zeq::IZeqRemoteAudioMixTrack* track, MixRenderer& other) : m_track(track), m_other(other) {}
    ZEQRESULT RenderMediaData(int64_t, zeq::ZeqMediaFormatType, void*, uint8_t*, uint32_t) override
    {
        const uint32_t n = blocks.fetch_add(1);
        uint32_t peak = 0;
        (void)m_track->GetVoiceLevel(peak);
        int32_t db = 0;
        (void)m_track->GetVoiceDBLevel(db);
        if (n % 2 == 0)
            (void)m_track->AddExternalRenderer(&m_other, nullptr);
        else
            (void)m_track->RemoveExternalRenderer(&m_other);
        return ZEQ_S_OK;
    }
    using FakeExternalRenderer::RenderMediaData;

private:
    zeq::IZeqRemoteAudioMixTrack* const m_track;
    MixRenderer& m_other;
};

// A processing object of the mix that asks its track's levels and sets an
// option from inside every block.
class CallingBackProcessing : public zeq::IZeqMediaExternalProcessing {
public:
    explicit CallingBackProcessing(zeq::IZeqRemoteAudioMixTrack* track) : m_track(track)
    {
        SetProcessingLocation(static_cast<zeq::ZeqMediaExternalProcessingLocation>(kMixLocation));
    }
    ZEQRESULT OnMediaProcessing(zeq::ZeqMediaFormatType, zeq::_tagAudioRawFormat*, uint8_t*, uint32_t, const void*,
                                uint32_t) override
    {
        blocks.fetch_add(1);
        int32_t db = 0;
        (void)m_track->GetVoiceDBLevel(db);
        uint32_t value = 1;
        (void)m_track->SetOption(static_cast<zeq::ZeqTrackOption>(1), &value, sizeof value);
        return ZEQ_S_OK;
    }
    std::atomic<uint32_t> blocks{0};

private:
    zeq::IZeqRemoteAudioMixTrack* const m_track;
};

// A mix track with the application objects the calls use; the last holder
// takes them off the track and releases it.
struct MixBox {
    explicit MixBox(zeq::IZeqRemoteAudioMixTrack* made) : mix(made), callingBack(made, plain), processing(made) {}
    ~MixBox()
    {
        (void)mix->RemoveExternalRenderer(&callingBack);
        (void)mix->RemoveExternalRenderer(&plain);
        (void)mix->RemoveMediaExternalProcessing(&processing);
        mix->Release();
    }
    MixBox(const MixBox&) = delete;
    MixBox& operator=(const MixBox&) = delete;

    zeq::IZeqRemoteAudioMixTrack* const mix;
    MixRenderer plain;
    CallingBackMixRenderer callingBack;
    CallingBackProcessing processing;
};
using Box = std::shared_ptr<MixBox>;

class RemoteAudioMixerTrackTortureThreads : public StandInFixture {
protected:
    static constexpr size_t kMixes = 2;
    static constexpr uint32_t kCall = 9;

    void SetUp() override
    {
        m_iPreviousMask = corekit::get_external_trace_mask();
        corekit::set_external_trace_mask(1);
        StandInFixture::SetUp();
        tavaudioengine::testing::SetAudioPacing(tavaudioengine::testing::AudioPacing::RealTime);
        engine = new zeq::CZeqMediaEngine(false, kCall);
        engine->AddRef();
        session = Make(zeq::ZeqSessionType_Audio);
        zeq::ZeqCodecPayloadTypeMap map{zeq::ZeqCodecType_PCMU, 0, 8000};
        ASSERT_EQ(session->SetOption(zeq::ZeqSessionOption_CodecPayloadTypeMap, &map, sizeof map), ZEQ_S_OK);
        int16_t tone[160];
        for (int i = 0; i < 160; ++i)
            tone[i] = static_cast<int16_t>(8000.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * i / 8000.0));
        G711EncodeULawBlock(tone, payload, 160);
        ASSERT_EQ(engine->CreateRemoteAudioTrack(&remote), ZEQ_S_OK);
        ASSERT_EQ(session->AddTrack(remote), ZEQ_S_OK);
        ASSERT_EQ(remote->Start(true), ZEQ_S_OK);
        for (auto& slot : slots)
            std::atomic_store(&slot, MakeBox());
    }
    void TearDown() override
    {
        StopStreaming();
        Torture({}).Watched("release of the tracks", [this] {
            for (auto& slot : slots)
                std::atomic_store(&slot, Box());
            if (remote) {
                (void)session->RemoveTrack(remote);
                remote->Release();
            }
        });
        engine->Release();
        StandInFixture::TearDown();
        corekit::set_external_trace_mask(m_iPreviousMask);
    }

    // A new mix track of the remote track with its calling-back renderer.
    Box MakeBox()
    {
        zeq::IZeqRemoteAudioMixTrack* made = nullptr;
        EXPECT_EQ(remote->GetPlayMixTrack(&made), ZEQ_S_OK);
        auto box = std::make_shared<MixBox>(made);
        EXPECT_EQ(made->AddExternalRenderer(&box->callingBack, nullptr), ZEQ_S_OK);
        return box;
    }
    Box Pick(uint32_t round) const { return std::atomic_load(&slots[round % kMixes]); }

    void StartStreaming()
    {
        streamer = std::thread([this] {
            for (uint16_t sequence = 1; !stop.load(); ++sequence) {
                uint8_t bytes[12 + 160];
                reinterpret_cast<velo::wire::RtpHeader*>(bytes)->Set(0, false, 0, sequence, sequence * 160u, 0x5000);
                std::copy(payload, payload + 160, bytes + 12);
                (void)session->ReceiveRTPPacket(remote, bytes, sizeof bytes, false);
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

    std::vector<TortureCall> Calls()
    {
        auto on = [this](void (*call)(MixBox&, uint32_t)) {
            return [this, call](uint32_t round) { call(*Pick(round), round); };
        };
        return {
            {"AddExternalRenderer/RemoveExternalRenderer", on([](MixBox& b, uint32_t) {
                 (void)b.mix->AddExternalRenderer(&b.plain, nullptr);
                 (void)b.mix->RemoveExternalRenderer(&b.plain);
             })},
            {"calling-back renderer off and on", on([](MixBox& b, uint32_t) {
                 (void)b.mix->RemoveExternalRenderer(&b.callingBack);
                 (void)b.mix->AddExternalRenderer(&b.callingBack, nullptr);
             })},
            {"AddMediaExternalProcessing/RemoveMediaExternalProcessing", on([](MixBox& b, uint32_t round) {
                 (void)b.mix->AddMediaExternalProcessing(&b.processing);
                 if (round % 2 == 0)
                     (void)b.mix->RemoveMediaExternalProcessing(&b.processing);
             })},
            {"levels", on([](MixBox& b, uint32_t) {
                 uint32_t peak = 0;
                 (void)b.mix->GetVoiceLevel(peak);
                 int32_t db = 0;
                 (void)b.mix->GetVoiceDBLevel(db);
             })},
            {"Start/Stop/SetOption/UnInit", on([](MixBox& b, uint32_t round) {
                 (void)b.mix->Start(round % 2 == 0);
                 uint32_t value = round;
                 (void)b.mix->SetOption(static_cast<zeq::ZeqTrackOption>(1), &value, sizeof value);
                 (void)b.mix->Stop();
                 (void)b.mix->UnInit();
             })},
            {"Release and a new track",
             [this](uint32_t round) { (void)std::atomic_exchange(&slots[round % kMixes], MakeBox()); }},
        };
    }

    zeq::CZeqMediaEngine* engine = nullptr;
    zeq::CZeqMediaSession* session = nullptr;
    zeq::IZeqRemoteAudioTrack* remote = nullptr;
    uint8_t payload[160] = {};
    Box slots[kMixes];
    std::thread streamer;
    std::atomic<bool> stop{false};

private:
    int m_iPreviousMask = 0;
};

TEST_F(RemoteAudioMixerTrackTortureThreads, RenderersAndProcessingComeAndGoUnderTheMix)
{
    StartStreaming();
    Torture torture(Calls());
    torture.Run(4);
    StopStreaming();
    EXPECT_GT(torture.CallsMade(), 0u);
}

} // namespace
} // namespace zeqtest
