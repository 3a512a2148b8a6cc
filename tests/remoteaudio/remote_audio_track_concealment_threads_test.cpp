// The application's concealment queries while "low-pri-stat" releases the
// idle playback channel: every channel's figures are reported exactly once,
// by the query that read the channel or by the first query after its
// release, never lost between the two and never counted twice.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "RemoteAudioTrackOptionSupport.h"
#include "zeq/ZeqAudioConcealmentMetrics.h"

namespace {

class RemoteAudioTrackConcealmentThreads : public zeqtest::RemoteAudioTrackOptionTest {
protected:
    uint32_t Query()
    {
        zeq::_tagAudioConcealmentMetrics metrics{};
        EXPECT_EQ(track->GetOption(
                      zeq::ZeqTrackOption_GetConcealmentMetrics_BetweenPreviousQueryAndNow, &metrics, sizeof metrics),
                  ZEQ_S_OK);
        return metrics.uConcealedTime;
    }
};

TEST_F(RemoteAudioTrackConcealmentThreads, QueriesWhileIdleChannelsAreReleased)
{
    // Every read of a channel's metrics, by a query or by a release, finds
    // one concealed millisecond.
    playback->concealmentMetrics.uConcealedMs = 1;
    ASSERT_EQ(track->Start(true), ZEQ_S_OK);
    ASSERT_EQ(RunStatThread(), 1) << "the start event";
    constexpr int kReleases = 300;
    std::atomic<bool> done{false};
    std::thread statistics([&] {
        for (int i = 0; i < kReleases; ++i) {
            auto data = Packet(zeq::ZeqCodecType_PCMU, static_cast<uint16_t>(i + 1), 160u * (i + 1), 1000u + 20u * i);
            (void)Receive(data);
            // Half a minute without a packet: the tick releases the channel.
            AdvanceClockMs(31'000);
            (void)RunStatThread();
        }
        done.store(true);
    });
    uint64_t reported = 0;
    while (!done.load())
        reported += Query();
    statistics.join();
    reported += Query();

    const int reads = CountCallsStartingWith("play.GetConcealmentMetrics");
    EXPECT_EQ(CountCallsStartingWith("play.DeletePlaybackChannel"), kReleases);
    EXPECT_EQ(reported, static_cast<uint64_t>(reads));
    EXPECT_EQ(Query(), 0u) << "all reported";
}

} // namespace
