// A remote video track whose listen channel decodes on the thread that
// delivers the packets: a renderer that uninitialises the track from inside
// its picture while another thread unbinds the track's RTP channel, which
// waits for that very delivery.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "RemoteVideoTrackSupport.h"
#include "ThreadProgress.h"
#include "TortureSupport.h"

namespace zeqtest {
namespace {

class RemoteVideoDeliveryThreads : public RemoteVideoTrackTest {
protected:
    zeq::ZeqEngineType EngineType() const override { return static_cast<zeq::ZeqEngineType>(1); }
};

// Uninitialises the track from inside its first picture, once the other
// thread has begun to unbind.
class UnInitRenderer : public RecordingVideoRenderer {
public:
    explicit UnInitRenderer(zeq::IZeqRemoteVideoTrack* track) : RecordingVideoRenderer(0), m_pTrack(track) {}

    ZEQRESULT RenderMediaData(zeq::IZeqMediaPackage* package) override
    {
        if (inside.Count() == 0) {
            inside.Tick();
            unbinding.WaitFor(1);
            // Gives the unbinding thread the time to reach its wait for this
            // delivery; the outcome must be the same without it.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_EQ(m_pTrack->UnInit(), ZEQ_S_OK);
            done.Tick();
        }
        return RecordingVideoRenderer::RenderMediaData(package);
    }

    ThreadProgress inside;
    ThreadProgress unbinding;
    ThreadProgress done;

private:
    zeq::IZeqRemoteVideoTrack* const m_pTrack;
};

TEST_F(RemoteVideoDeliveryThreads, RendererUnInitsWhileAnotherThreadUnbinds)
{
    kodo::testing::TestStreamOptions options;
    options.frames = 3;
    options.idrPeriod = 1;
    const kodo::testing::TestStream stream = kodo::testing::BuildTestStream(options);
    ASSERT_FALSE(stream.packets.empty());
    UnInitRenderer renderer(track);
    zeq::_tagVideoRawFormat format{};
    format.eRawType = 1;
    ASSERT_EQ(track->AddExternalRenderer(&renderer, &format), ZEQ_S_OK);
    GoLive();
    Torture watch({});
    watch.Watched("a renderer's UnInit beside an unbinding", [&] {
        std::thread unbinder([&] {
            renderer.inside.WaitFor(1);
            renderer.unbinding.Tick();
            // Without a channel left to unbind (a slow thread) it says so.
            (void)track->AttachRTPChannel(nullptr);
        });
        // Once unbound, the track refuses what still comes.
        for (const kodo::testing::TestPacket& p : stream.packets) {
            std::vector<uint8_t> bytes = p.rtp;
            (void)session->ReceiveRTPPacket(track, bytes.data(), static_cast<uint32_t>(bytes.size()), false);
        }
        unbinder.join();
    });
    EXPECT_EQ(renderer.done.Count(), 1u);
    EXPECT_EQ(kodo::testing::LiveListenChannels(), 0);
    // The channel that had the renderer is gone: the renderer goes from the
    // track all the same.
    (void)track->RemoveExternalRenderer(&renderer);
}

} // namespace
} // namespace zeqtest
