// Pushes on one thread while the application switches the codec (the
// engine stops and restarts recording through the track) and stops the
// track.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "LocalAudioExternalTrackSupport.h"
#include "TortureSupport.h"
#include "fakes/FakeExternalRenderer.h"
#include "fakes/RecordingRTPChannel.h"

namespace zeqtest {
namespace {

using LocalAudioExternalTrackThreads = LocalAudioExternalTrackTest;

TEST_F(LocalAudioExternalTrackThreads, PushesRunAlongsideCodecSwitchesAndStop)
{
    ASSERT_EQ(external->SetRTPChannel(&channel), ZEQ_S_OK);
    ASSERT_EQ(SetCodec(zeq::ZeqCodecType_OPUS), ZEQ_S_OK);
    ASSERT_EQ(external->Start(false), ZEQ_S_OK);
    std::atomic<int> unexpected{0};
    std::atomic<bool> pushing{true};
    std::thread pusher([&] {
        std::vector<float> buffer(480, 1000.0f);
        auto format = RawFormat(32, 1, 48000, 9);
        for (int i = 0; i < 300; ++i) {
            const ZEQRESULT result = external->InputMediaData(10 * i, zeq::ZeqMediaFormatAudioRaw, &format,
                                                              reinterpret_cast<uint8_t*>(buffer.data()),
                                                              static_cast<uint32_t>(buffer.size() * sizeof(float)));
            if (result != ZEQ_S_OK && result != ZEQ_E_FAIL)
                ++unexpected;
        }
        pushing = false;
    });
    const zeq::ZeqCodecType types[] = {zeq::ZeqCodecType_PCMU, zeq::ZeqCodecType_OPUS};
    for (int i = 0; i < 40 && pushing; ++i) {
        auto* codec = new TypedCodec(types[i % 2]);
        codec->AddRef();
        EXPECT_EQ(external->SwitchCodec(codec), ZEQ_S_OK);
        codec->Release();
    }
    EXPECT_EQ(external->Stop(), ZEQ_S_OK);
    pusher.join();
    EXPECT_EQ(unexpected.load(), 0);
}

// A renderer of the pushed audio that has the codec set on another thread
// and waits for it: a push runs the send side on the pushing thread, and
// SetCodec must not wait for the push to end.
class CodecSettingRenderer : public FakeExternalRenderer {
public:
    explicit CodecSettingRenderer(std::function<void()> setCodec)
        : FakeExternalRenderer(1), m_setCodec(std::move(setCodec))
    {}
    ZEQRESULT RenderMediaData(int64_t, zeq::ZeqMediaFormatType, void*, uint8_t*, uint32_t) override
    {
        std::thread other(m_setCodec);
        other.join();
        ++rendered;
        return ZEQ_S_OK;
    }

private:
    std::function<void()> m_setCodec;
};

TEST_F(LocalAudioExternalTrackThreads, SetCodecFromAnotherThreadDuringAPush)
{
    ASSERT_EQ(external->SetRTPChannel(&channel), ZEQ_S_OK);
    ASSERT_EQ(SetCodec(zeq::ZeqCodecType_OPUS), ZEQ_S_OK);
    ASSERT_EQ(external->Start(false), ZEQ_S_OK);
    CodecSettingRenderer renderer([this] { (void)SetCodec(zeq::ZeqCodecType_PCMU); });
    ASSERT_EQ(external->AddExternalRenderer(&renderer, nullptr), ZEQ_S_OK);
    Torture({}).Watched("InputMediaData with a renderer setting the codec", [&] {
        for (int i = 0; i < 3; ++i)
            (void)Push(RawFormat(16), std::vector<uint8_t>(960, 0), i * 10);
    });
    EXPECT_GT(renderer.rendered, 0);
    EXPECT_EQ(external->RemoveExternalRenderer(&renderer), ZEQ_S_OK);
}


// A renderer that has another renderer of the track added and removed on
// another thread and waits for it: the engine calls renderers without a
// lock of the tap held, and a removal waits only for the removed one's
// calls.
TEST_F(LocalAudioExternalTrackThreads, ARendererMayWaitForAnotherRenderersAddAndRemove)
{
    ASSERT_EQ(external->SetRTPChannel(&channel), ZEQ_S_OK);
    ASSERT_EQ(SetCodec(zeq::ZeqCodecType_OPUS), ZEQ_S_OK);
    ASSERT_EQ(external->Start(false), ZEQ_S_OK);
    FakeExternalRenderer other(1);
    CodecSettingRenderer waiting([&] {
        EXPECT_EQ(external->AddExternalRenderer(&other, nullptr), ZEQ_S_OK);
        EXPECT_EQ(external->RemoveExternalRenderer(&other), ZEQ_S_OK);
    });
    ASSERT_EQ(external->AddExternalRenderer(&waiting, nullptr), ZEQ_S_OK);
    Torture({}).Watched("InputMediaData with a renderer adding and removing another", [&] {
        for (int i = 0; i < 3; ++i)
            (void)Push(RawFormat(16), std::vector<uint8_t>(960, 0), i * 10);
    });
    EXPECT_GT(waiting.rendered, 0);
    EXPECT_EQ(external->RemoveExternalRenderer(&waiting), ZEQ_S_OK);
}

// What the send side of a push calls into: a renderer of the pushed audio
// or the RTP channel the packets leave through. Either may push again, on
// the pushing thread, from inside.
enum class PushedFrom { Renderer, Transport };

class PushingRenderer : public FakeExternalRenderer {
public:
    explicit PushingRenderer(std::function<void()> push) : FakeExternalRenderer(1), m_push(std::move(push)) {}
    ZEQRESULT RenderMediaData(int64_t, zeq::ZeqMediaFormatType, void*, uint8_t*, uint32_t) override
    {
        if (!m_pushed.exchange(true))
            m_push();
        ++rendered;
        return ZEQ_S_OK;
    }

private:
    std::function<void()> m_push;
    std::atomic<bool> m_pushed{false};
};

class PushingChannel : public RecordingRTPChannel {
public:
    int32_t SendMediaData(velo::VELOMediaData* data) override
    {
        if (push && !m_pushed.exchange(true))
            push();
        return RecordingRTPChannel::SendMediaData(data);
    }
    std::function<void()> push;

private:
    std::atomic<bool> m_pushed{false};
};

class LocalAudioExternalTrackNestedPushThreads : public LocalAudioExternalTrackTest,
                                                 public ::testing::WithParamInterface<PushedFrom> {};

// The nested push is taken in, and its audio is sent after the audio of
// the push that is running.
TEST_P(LocalAudioExternalTrackNestedPushThreads, APushFromInsideTheSendSideIsTakenIn)
{
    PushingChannel pushing;
    ASSERT_EQ(external->SetRTPChannel(&pushing), ZEQ_S_OK);
    ASSERT_EQ(SetCodec(zeq::ZeqCodecType_PCMU), ZEQ_S_OK);
    ASSERT_EQ(external->Start(false), ZEQ_S_OK);
    std::atomic<int> nested{0};
    ZEQRESULT nestedResult = ZEQ_E_FAIL;
    const auto push = [&] {
        ++nested;
        nestedResult = Push(RawFormat(16), std::vector<uint8_t>(960, 0), 1000);
    };
    PushingRenderer renderer(push);
    if (GetParam() == PushedFrom::Renderer) {
        ASSERT_EQ(external->AddExternalRenderer(&renderer, nullptr), ZEQ_S_OK);
    } else {
        pushing.push = push;
    }
    Torture({}).Watched("InputMediaData pushing again from inside its send side", [&] {
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(Push(RawFormat(16), std::vector<uint8_t>(960, 0), i * 10), ZEQ_S_OK);
    });
    EXPECT_EQ(nested.load(), 1);
    EXPECT_EQ(nestedResult, ZEQ_S_OK);
    EXPECT_GT(pushing.SentCount(), 0u);
    if (GetParam() == PushedFrom::Renderer) {
        EXPECT_EQ(external->RemoveExternalRenderer(&renderer), ZEQ_S_OK);
    }
    EXPECT_EQ(external->Stop(), ZEQ_S_OK);
    ASSERT_EQ(external->SetRTPChannel(nullptr), ZEQ_S_OK);
}

INSTANTIATE_TEST_SUITE_P(Callbacks, LocalAudioExternalTrackNestedPushThreads,
                         ::testing::Values(PushedFrom::Renderer, PushedFrom::Transport),
                         [](const ::testing::TestParamInfo<PushedFrom>& info) {
                             return info.param == PushedFrom::Renderer ? "Renderer" : "Transport";
                         });

} // namespace
} // namespace zeqtest
