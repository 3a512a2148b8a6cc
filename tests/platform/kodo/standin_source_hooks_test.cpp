/*
 * Checks that encoded frames reach the hooks added to a live source channel, byte for byte as the
 * encoder made them. A RecordingHook is added as a deliverer, and the channel reaches SendData
 * through the transport view asked for with QueryInterface. The test pushes raw pictures through
 * the track, compares each recorded frame with the last access unit kept, and follows the
 * reference counts to see when the channel takes and drops a hook.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "VideoFrameInputSupport.h"
#include "kodo/IVyrVideoProvider.h"
#include "kodo/IVyrVideoSourceChannel.h"
#include "kodo/source_hook_testing.h"
#include "kodo/testing.h"

namespace {

// An encoded-frame hook: a deliverer whose transport view keeps each frame.
class RecordingHook : public kodo::IVyrVideoDeliverer, public kodo::IVyrVideoTransport {
public:
    struct Frame {
        kodo::video_frame_struct_ format;
        std::vector<uint8_t> bytes;
        int flags;
    };
    uint32_t AddRef() override { return ++m_refs; }
    // Only counts and never deletes, because the hooks are locals of the test.
    uint32_t Release() override { return --m_refs; }
    int32_t QueryInterface(const kodo::VyrInterfaceId& iid, void** out) override
    {
        // With withTransport off the view is refused, which makes a hook that can be added but
        // receives no frames.
        if (iid == kodo::VYRIID_IVyrVideoTransport && withTransport) {
            AddRef();
            *out = static_cast<kodo::IVyrVideoTransport*>(this);
            return kodo::VYR_OK;
        }
        *out = nullptr;
        return kodo::VYR_E_NOTIMPL;
    }
    int32_t DeliverImage(kodo::IVyrVideoSample*) override { return ++pictures, kodo::VYR_OK; }
    int32_t DeliverEnd() override { return kodo::VYR_OK; }
    int32_t SendData(kodo::video_frame_struct_ frame, uint8_t* data, int length, int flags) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The bytes are copied, since the data pointer belongs to the caller and is good only for
        // the call.
        m_frames.push_back({frame, std::vector<uint8_t>(data, data + length), flags});
        return kodo::VYR_OK;
    }
    std::vector<Frame> Frames()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames;
    }
    uint32_t References() const { return m_refs.load(); }

    bool withTransport = true;
    std::atomic<int> pictures{0};

private:
    // Starts at 1 for the test's own hold, so a count of 2 means that the channel holds one
    // reference.
    std::atomic<uint32_t> m_refs{1};
    std::mutex m_mutex;
    std::vector<Frame> m_frames;
};

using StandInSourceHooks = zeqtest::VideoFrameInputTest;
constexpr uint32_t kW = 320;
constexpr uint32_t kH = 180;

// The address must be that of the IVyrVideoSourceChannel itself, as a cast from void* adjusts
// nothing. The caller has to release the provider it gets.
kodo::IVyrVideoProvider* ProviderOf(const void* channel)
{
    void* view = nullptr;
    auto* source = static_cast<kodo::IVyrVideoSourceChannel*>(const_cast<void*>(channel));
    if (source->QueryInterface(kodo::VYRIID_IVyrVideoProvider, &view) != kodo::VYR_OK)
        return nullptr;
    return static_cast<kodo::IVyrVideoProvider*>(view);
}

TEST_F(StandInSourceHooks, EveryEncodedFrameReachesTheHooks)
{
    kodo::testing::KeepLastEncodedAccessUnit(true);
    GoLive();
    const void* channel = kodo::testing::SourceChannels().back().channel;
    kodo::IVyrVideoProvider* provider = ProviderOf(channel);
    ASSERT_NE(provider, nullptr);
    RecordingHook hook;
    RecordingHook silent; // no transport view: it is kept, and told nothing
    silent.withTransport = false;
    RecordingHook behind; // a picture deliverer behind the channel
    ASSERT_EQ(provider->AddRTPDataHook(&hook), kodo::VYR_OK);
    EXPECT_EQ(provider->AddRTPDataHook(&hook), kodo::VYR_S_ALREADY);
    ASSERT_EQ(provider->AddRTPDataHook(&silent), kodo::VYR_OK);
    ASSERT_EQ(provider->AppendDeliverer(&behind), kodo::VYR_OK);
    EXPECT_EQ(provider->AddRTPDataHook(nullptr), kodo::VYR_E_INVALIDARG);
    // The hook has two base classes at different addresses; the list holds the deliverer's, hence
    // the casts.
    EXPECT_EQ(kodo::testing::SourceRTPDataHooks(channel),
              (std::vector<const void*>{
                  static_cast<kodo::IVyrVideoDeliverer*>(&hook), static_cast<kodo::IVyrVideoDeliverer*>(&silent)}));
    EXPECT_EQ(hook.References(), 2u);

    // At the layer's rate (12 frames/s at this size): every picture is encoded.
    constexpr uint32_t kSpacingMs = 84;
    // At 12 frames/s a picture is due every 83.3 ms; 84 rounds up, so the pictures at 0, 84 and
    // 168 ms are none of them too early.
    for (uint32_t n = 0; n < 3; ++n) {
        std::vector<uint8_t> picture = zeqtest::MovingI420(kW, kH, n);
        ASSERT_EQ(PushRaw(1, kW, kH, picture, kSpacingMs * n), ZEQ_S_OK);
        const std::vector<RecordingHook::Frame> frames = hook.Frames();
        // Checked without waiting: the hook must have been called by the time PushRaw returns. It
        // also guards the back() calls below.
        ASSERT_EQ(frames.size(), n + 1);
        const kodo::testing::EncodedAccessUnit unit = kodo::testing::LastEncodedAccessUnit();
        EXPECT_EQ(frames.back().bytes, unit.bytes);
        EXPECT_EQ(frames.back().flags, unit.key ? 1 : 0);
        EXPECT_EQ(frames.back().format.iWidth, kW);
        EXPECT_EQ(frames.back().format.iHeight, kH);
        EXPECT_EQ(frames.back().format.uTimestamp, kSpacingMs * n);
    }
    EXPECT_EQ(hook.Frames().front().flags, 1) << "a key frame first";
    EXPECT_EQ(behind.pictures.load(), 3);
    EXPECT_EQ(silent.Frames().size(), 0u);

    ASSERT_EQ(provider->RemoveRTPDataHook(&hook), kodo::VYR_OK);
    EXPECT_EQ(provider->RemoveRTPDataHook(&hook), kodo::VYR_E_FAIL);
    EXPECT_EQ(hook.References(), 1u);
    std::vector<uint8_t> picture = zeqtest::MovingI420(kW, kH, 3);
    ASSERT_EQ(PushRaw(1, kW, kH, picture, 99), ZEQ_S_OK);
    EXPECT_EQ(hook.Frames().size(), 3u);
    ASSERT_EQ(provider->RemoveDeliverer(&behind), kodo::VYR_OK);
    // Gives back the view from ProviderOf before UnInit takes the channel down.
    provider->Release();

    // The channel lets the hooks it still holds go when it goes.
    ASSERT_EQ(track->UnInit(), ZEQ_S_OK);
    // This hook was never removed, so a count back at 1 shows that the channel itself released it.
    EXPECT_EQ(silent.References(), 1u);
    // The pointer now serves only as a key to look up, and must find no hooks.
    EXPECT_TRUE(kodo::testing::SourceRTPDataHooks(channel).empty());
}

} // namespace
