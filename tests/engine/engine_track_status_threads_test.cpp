/*
 * Sends track reports from several threads, or while the application switches a setting, and
 * checks that the engine's calls stay consistent. The order of the threads is not fixed, so the
 * tests check the form and the number of calls while threads run, and exact lists only after they
 * are joined. The sleep of the sharing wait is replaced by nothing for the whole suite.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "fakes/EngineAudioFixture.h"

namespace {

using namespace zeq;
using Strings = std::vector<std::string>;

// With real sleeps, 200 rounds that each time out after 1500 ms would take 300 seconds.
void NoSleep(uint32_t) {}

// Status reports arrive from the threads of several tracks while the
// application changes the engine's audio settings on its own.
class EngineTrackStatusThreads : public zeqtest::EngineAudioTest {
protected:
    void SetUp() override
    {
        EngineAudioTest::SetUp();
        CZeqMediaEngine::SetSharingWaitSleep(&NoSleep);
        zeqStore::testing::SetFeatureToggle(308, corekit::ConfigData(false));
        MakeEnvironment();
        journal.Clear();
    }
    // The base class is torn down first, so the sleep hook is still set while the fixture cleans
    // up.
    void TearDown() override
    {
        EngineAudioTest::TearDown();
        CZeqMediaEngine::SetSharingWaitSleep(nullptr);
    }
    ZEQRESULT Report(AUDIOTRACKSTATUS status, long reserved = 0)
    {
        return engine->AudioTrackStatusChanged(status, kCallId, reserved);
    }
    Strings Wrapper() const { return zeqtest::CallsWith(journal.Calls(), {"wrapper."}); }
};

constexpr int kRounds = 200;

// Both threads share one capture path, so a start may find it already running and a stop may meet
// the other thread's channel. Every report must still return ZEQ_S_OK.
TEST_F(EngineTrackStatusThreads, RecordChannelOfConcurrentLocalTracks)
{
    auto track = [&](long channel) {
        for (int i = 0; i < kRounds; ++i) {
            EXPECT_EQ(Report(AUDIO_LOCALTRACK_START, channel), ZEQ_S_OK);
            EXPECT_EQ(Report(AUDIO_LOCALTRACK_STOP, channel), ZEQ_S_OK);
        }
    };
    std::thread first(track, 3);
    std::thread second(track, 4);
    first.join();
    second.join();
    // How many calls get through depends on timing, but each must name a whole channel, 3 or 4.
    for (const std::string& call : Wrapper())
        EXPECT_TRUE(call == "wrapper.StartCapture(3)" || call == "wrapper.StopCapture(3)" ||
                    call == "wrapper.StartCapture(4)" || call == "wrapper.StopCapture(4)")
            << call;

    // The channel of the last start is the one the release stops.
    ASSERT_EQ(Report(AUDIO_LOCALTRACK_START, 9), ZEQ_S_OK);
    journal.Clear();
    engine->Uninit();
    EXPECT_EQ(zeqtest::CallsWith(journal.Calls(), {"wrapper.StopCapture"}), Strings{"wrapper.StopCapture(9)"});
}

// The setting may flip at any point of a start, so both results are valid: ZEQ_S_OK, or ZEQ_E_FAIL
// after a time-out. The stop succeeds either way.
TEST_F(EngineTrackStatusThreads, SharingStartsWhileTheApplicationSwitchesTheCapture)
{
    std::atomic<bool> stop{false};
    std::thread application([&] {
        bool enable = true;
        while (!stop.load()) {
            EXPECT_EQ(engine->EnableSCKAudioSharingOnMac(enable), ZEQ_S_OK);
            enable = !enable;
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        // With the newer capture the wait for the shared device gives up.
        const ZEQRESULT started = Report(AUDIO_SHARINGTRACK_START);
        EXPECT_TRUE(started == ZEQ_S_OK || started == ZEQ_E_FAIL) << started;
        EXPECT_EQ(Report(AUDIO_SHARINGTRACK_STOP), ZEQ_S_OK);
        bool enabled = false;
        EXPECT_EQ(engine->IsSCKAudioSharingOnMacEnabled(enabled), ZEQ_S_OK);
    }
    stop.store(true);
    application.join();
    // Each start sets the mode exactly once, even if the setting changes meanwhile: 200 rounds,
    // 200 calls, each with mode 1 or 2.
    const Strings modes = zeqtest::CallsWith(journal.Calls(), {"chanmgr.SetAudioSharingMode"});
    EXPECT_EQ(modes.size(), static_cast<size_t>(kRounds));
    for (const std::string& mode : modes)
        EXPECT_TRUE(mode == "chanmgr.SetAudioSharingMode(1)" || mode == "chanmgr.SetAudioSharingMode(2)") << mode;
}

} // namespace
