// A pull of the application's renderer while the call's audio engine goes:
// the engine that fills the buffer stays until the pull is over.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "AudioRendererSupport.h"
#include "RemoteRendererSupport.h"
#include "fakes/FakeMediaProcessing.h"
#include "tavaudioengine/testing.h"

namespace {

namespace tt = tavaudioengine::testing;
using zeqtest::FakeMediaProcessing;
using zeqtest::PullRenderer;

class RemoteAudioTrackPullThreads : public zeqtest::RemoteRendererTest {
protected:
    void SetUp() override
    {
        // No device thread renders the playback: only the pull does.
        tt::SetAudioPacing(tt::AudioPacing::Manual);
        RemoteRendererTest::SetUp();
    }
    // The call ends: every holder but the track lets go of its engine.
    void EndCall()
    {
        engine.reset();
        wrapper.reset();
        CTavAudioEngineWrapperManager::ReleaseInstance(kCallId);
    }
};

TEST_F(RemoteAudioTrackPullThreads, TheEngineOutlivesThePullThatReadsIt)
{
    PullRenderer renderer;
    ASSERT_EQ(track->AddExternalRenderer(&renderer, nullptr), ZEQ_S_OK);
    // The playback's processing holds the first pull inside the engine.
    std::promise<void> inside;
    std::promise<void> resume;
    std::shared_future<void> resumed = resume.get_future().share();
    std::atomic<bool> held{false};
    FakeMediaProcessing processing;
    processing.action = [&] {
        if (!held.exchange(true)) {
            inside.set_value();
            resumed.wait();
        }
        return ZEQ_S_OK;
    };
    ASSERT_EQ(track->AddMediaExternalProcessing(AtLocation(processing, 4)), ZEQ_S_OK);
    const std::weak_ptr<ITavAudioEngine> watched = engine;

    std::vector<uint8_t> pcm;
    ZEQRESULT pulled = ZEQ_E_FAIL;
    std::thread puller([&] { pulled = renderer.Pull(320, pcm, nullptr); });
    inside.get_future().wait();
    EndCall();
    EXPECT_FALSE(watched.expired()) << "the pull in flight holds the engine";
    resume.set_value();
    puller.join();
    EXPECT_EQ(pulled, ZEQ_S_OK);
    EXPECT_EQ(pcm.size(), 320u);
    EXPECT_TRUE(watched.expired()) << "and lets it go when it is over";
    DropTrack();
}

} // namespace
