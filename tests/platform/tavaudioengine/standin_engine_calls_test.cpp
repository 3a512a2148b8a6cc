#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "ProcessDefaults.h"
#include "tavaudioengine/ITavAudioEngine.h"
#include "tavaudioengine/TavAudioEngineInst.h"
#include "trackvault/ZeqConfigHelper.h"
#include "trackvault/testing.h"

namespace {

using corekit::ConfigData;

// A free-standing stand-in engine, deleted at the end.
struct FreeEngine {
    FreeEngine() { EXPECT_EQ(CreateAudioEngineInst(&engine, 16000, 0, -1), 0); }
    ~FreeEngine() { EXPECT_EQ(DeleteAudioEngineInst(engine), 0); }
    ITavAudioEngine* engine = nullptr;
};

TEST(StandInEngineCalls, FreeStandingEnginesNeedASupportedRate)
{
    // Starts as a non-null dummy, so the null check after the refused create proves that the call
    // itself cleared the pointer. It is never dereferenced.
    ITavAudioEngine* engine = reinterpret_cast<ITavAudioEngine*>(uintptr_t{1});
    EXPECT_EQ(CreateAudioEngineInst(&engine, 44100, 0, -1), -1);
    EXPECT_EQ(engine, nullptr);
    EXPECT_EQ(CreateAudioEngineInst(nullptr, 16000, 0, -1), -1);
    EXPECT_EQ(DeleteAudioEngineInst(nullptr), -1);
    FreeEngine made;
    uint32_t rate = 0;
    EXPECT_EQ(made.engine->GetEngineInfo(&rate, 4, 0), 0);
    EXPECT_EQ(rate, 16000u);
}

TEST(StandInEngineCalls, TheEngineAnswersBackWhatItWasTold)
{
    FreeEngine made;
    ITavAudioEngine& e = *made.engine;
    bool flag = true;
    EXPECT_EQ(e.GetPlaybackCNGFlag(&flag), 0);
    EXPECT_TRUE(flag) << "comfort noise is on at start";
    EXPECT_EQ(e.SetPlaybackCNGFlag(false), 0);
    EXPECT_EQ(e.GetPlaybackCNGFlag(&flag), 0);
    EXPECT_FALSE(flag);
    EXPECT_EQ(e.GetAudioStaticPerfLevel(), -1);
    EXPECT_EQ(e.SetAudioStaticPerfLevel(4), 0);
    EXPECT_EQ(e.GetAudioStaticPerfLevel(), 4);
    // The status is kept per value of the second argument: switched on for 3, it still reads off
    // for 2.
    EXPECT_EQ(e.SetSpeakerDAGCStatus(true, 3), 0);
    EXPECT_EQ(e.GetSpeakerDAGCStatus(&flag, 3), 0);
    EXPECT_TRUE(flag);
    EXPECT_EQ(e.GetSpeakerDAGCStatus(&flag, 2), 0);
    EXPECT_FALSE(flag);
    EXPECT_EQ(e.GetAGCEnable(nullptr, 1, 0), -1);

    // The two bytes differ and neither is zero, so a copy that dropped or swapped one would not
    // compare equal.
    uint16_t option = 0x0102;
    EXPECT_EQ(e.SetOption(5, &option, 2), 0);
    uint16_t back = 0;
    EXPECT_EQ(e.GetOption(5, &back, 1), -1) << "a get needs the size the option was set with";
    EXPECT_EQ(e.GetOption(5, &back, 2), 0);
    EXPECT_EQ(back, option);

    EXPECT_EQ(e.SetBypassWindowsAPO(3, 1), -1);
    EXPECT_EQ(e.SetBypassWindowsAPO(2, 7), 0);
    int32_t mode = 0;
    uint32_t value = 0;
    EXPECT_EQ(e.GetBypassWindowsAPO(&mode, &value), 0);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(value, 7u);
    EXPECT_EQ(e.EnableWatermark(true, nullptr, 3, "wm", 2), -1);
    // The same call with the same arguments is refused here and accepted below; only the group set
    // in between differs.
    EXPECT_EQ(e.ProcessMultiMicLurnToken(1, 1), -1) << "no proximity group yet";
    EXPECT_EQ(e.SetMultiMicProximityGroup(2, true), 0);
    EXPECT_EQ(e.ProcessMultiMicLurnToken(1, 1), 0);
}

TEST(StandInEngineCalls, InformationRecordsNeedTheirSize)
{
    FreeEngine made;
    TavAEAudioStreamInfo stream;
    // A marker value: the refused call, one byte short, must leave the 5 alone, and the accepted
    // one must overwrite it with 0.
    stream.uEntryCount = 5;
    EXPECT_EQ(made.engine->GetEngineInfo(&stream, sizeof stream - 1, 1), -1);
    EXPECT_EQ(stream.uEntryCount, 5u);
    EXPECT_EQ(made.engine->GetEngineInfo(&stream, sizeof stream, 1), 0);
    EXPECT_EQ(stream.uEntryCount, 0u) << "nothing measured yet";
    TavAEAudioReportInfo report;
    report.sReport = "old";
    EXPECT_EQ(made.engine->GetEngineInfo(&report, sizeof report, 2), 0);
    EXPECT_TRUE(report.sReport.empty());
    EXPECT_EQ(made.engine->GetEngineInfo(&stream, 4, 14), -1);
    audio_jitter_buffer::AudioConcealmentInfo info;
    EXPECT_EQ(made.engine->GetConcealmentInfo(info, 2), -1);
}

TEST(StandInEngineCalls, TextsAndConcealmentLists)
{
    TavAEString text("abc");
    // The copy has to come before the move, which leaves the source empty but still readable
    // through c_str().
    TavAEString copy = text;
    TavAEString moved = std::move(text);
    EXPECT_EQ(copy.View(), "abc");
    EXPECT_EQ(moved.View(), "abc");
    EXPECT_TRUE(text.empty());
    EXPECT_STREQ(text.c_str(), "");
    copy = std::string(100, 'q');
    EXPECT_EQ(copy.size(), 100u);
    copy = "";
    EXPECT_TRUE(copy.empty());
    EXPECT_STREQ(copy.c_str(), "");

    audio_jitter_buffer::AudioConcealmentInfo info;
    info.SetConcealBuckets({3, 4});
    uint32_t count = 0;
    // The count pointer is required. With it and no buffer the call only reports the size, here 2;
    // with a buffer, the count passed in is its capacity, so 1 is refused and 2 gets both entries.
    EXPECT_EQ(info.GetConcealBuckets(nullptr, nullptr), -1);
    EXPECT_EQ(info.GetConcealBuckets(nullptr, &count), 0);
    EXPECT_EQ(count, 2u);
    uint32_t buckets[2] = {};
    count = 1;
    EXPECT_EQ(info.GetConcealBuckets(buckets, &count), -1) << "too small a buffer";
    count = 2;
    EXPECT_EQ(info.GetConcealBuckets(buckets, &count), 0);
    EXPECT_EQ(buckets[1], 4u);
}

// Ending a subscription waits for a callback that runs, so that what the
// callback uses may go right after.
TEST(StandInConfigThreads, UnsubscribeWaitsForARunningCallback)
{
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    zeqStore::testing::ResetStore();
    zeqStore::ZeqConfigHelper helper(5);
    std::mutex mutex;
    std::condition_variable changed;
    bool inside = false;
    bool release = false;
    std::atomic<bool> finished{false};
    const int32_t id = helper.SubscribeFeatureToggle(
        308,
        [&](const zeqStore::ZeqConfigEvent&) {
            // The wait gives up the mutex while it blocks, which lets the test thread see inside
            // and later set release.
            std::unique_lock<std::mutex> lock(mutex);
            inside = true;
            changed.notify_all();
            changed.wait(lock, [&] { return release; });
            finished.store(true);
        },
        nullptr, false);
    // Runs on its own thread because the callback blocks until release is set, which the test
    // thread does further down.
    std::thread setter([] { zeqStore::testing::SetFeatureToggle(308, ConfigData(true)); });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return inside; });
    }
    std::thread ender([&] {
        helper.Unsubscribe(id);
        EXPECT_TRUE(finished.load()) << "Unsubscribe returned while the callback ran";
    });
    // Gives ender time to enter Unsubscribe while the callback is still held. A late start cannot
    // fail the test, since finished is then already true.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    changed.notify_all();
    // Both threads use locals of this test by reference or run the callback that does, so they
    // must end before those locals go.
    ender.join();
    setter.join();
    EXPECT_EQ(zeqStore::testing::SubscriptionCount(), 0);
}

TEST(StandInConfigThreads, ACallbackMayEndItsOwnSubscription)
{
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    zeqStore::testing::ResetStore();
    zeqStore::ZeqConfigHelper helper(5);
    // Captured by reference, so the callback reads the id assigned after subscribing and not this
    // -1.
    int32_t id = -1;
    int calls = 0;
    id = helper.SubscribeFeatureToggle(
        308,
        [&](const zeqStore::ZeqConfigEvent&) {
            ++calls;
            // Must return although the callback is still running: waiting for it here would be a
            // thread waiting for itself.
            helper.Unsubscribe(id);
        },
        nullptr, false);
    zeqStore::testing::SetFeatureToggle(308, ConfigData(true));
    // A second change, which would raise calls to 2 if the subscription were still alive.
    zeqStore::testing::SetFeatureToggle(308, ConfigData(false));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(zeqStore::testing::SubscriptionCount(), 0);
}

} // namespace
