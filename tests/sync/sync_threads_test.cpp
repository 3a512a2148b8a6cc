/*
 * Stress tests that share one sync controller, then one box with its tracks, between several
 * threads. Each test's loops run against an atomic done flag: the threads with a fixed number of
 * rounds decide when the polling threads stop. While the threads run, checks cover only what holds
 * under any interleaving, such as value ranges, success codes and a count that does not fall.
 * Exact results are checked after the joins, when nothing else is calling in.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "ZeqMediaSyncBox.h"
#include "corekit/testing.h"
#include "fakes/FakeSyncTrack.h"
#include "fakes/SyncTestSupport.h"

// The sync controller is called at once by the RTP stack's receive thread
// (audio), the video engine's render thread and the application. These tests
// give ThreadSanitizer something to look at and check that nothing is lost.
namespace {

using zeqtest::FakeSyncTrack;

constexpr int kRounds = 20000;

TEST(SyncThreads, ControllerSharedByAudioVideoAndApplication)
{
    corekit::testing::ClearMockTime();
    zeqtest::ControllerRef c;
    // Set before any thread starts, because the audio loop asks for the directive only while this
    // flag reads as enabled.
    c->SetAudioWaitVideoSyncFlag(true);
    std::atomic<bool> done{false};
    // Starting far from zero keeps the video thread's subtraction of 150 from wrapping the
    // unsigned timestamp.
    const uint32_t base = 0x40000000;

    std::thread audio([&] {
        for (int i = 0; i < kRounds; ++i) {
            c->SetSyncSourceStatus(true);
            c->SetNtpTimeRecoveredStatus(true, false);
            c->SetCommonTimestamp(base + static_cast<uint32_t>(i));
            if (c->IsAudioWaitVideoSyncEnabled()) {
                int8_t state = 0, action = 0;
                int32_t diff = 0;
                c->GetAvSyncDirective(state, action, diff);
                EXPECT_GE(state, 0);
                EXPECT_LE(state, 3);
            }
        }
    });
    std::thread video([&] {
        for (int i = 0; i < kRounds; ++i) {
            c->SetNtpTimeRecoveredStatus(true, true);
            c->SetRenderJitterTime(static_cast<uint32_t>(i), static_cast<uint32_t>(i % 40));
            c->UpdateAvSyncVideoShrunk(i % 7 == 0);
            c->SetReceivingBufferFrameCount(static_cast<uint32_t>(i % 4));
            zeq::ZeqSyncPlayMode mode;
            // The offset sweeps from 150 behind to 149 ahead of the round's base time: i = 0 gives
            // base - 150, i = 299 gives base + 299 + 149. Early, matching and late frames are
            // therefore all fed in.
            c->DecidePlay(base + static_cast<uint32_t>(i) + static_cast<uint32_t>(i % 300) - 150u, mode);
            EXPECT_GE(mode, zeq::ZeqSyncPlayMode_Drop);
            EXPECT_LE(mode, zeq::ZeqSyncPlayMode_NoSyncPlay);
        }
    });
    std::thread application([&] {
        uint32_t lastCalls = 0;
        while (!done.load()) {
            const zeq::_tagSyncStatistics s = zeqtest::StatsOf(c.get());
            // Nothing resets the statistics in this test, so successive snapshots may repeat a
            // count but must not go backwards.
            EXPECT_GE(s.uDecidePlayCount, lastCalls);
            lastCalls = s.uDecidePlayCount;
            if (s.bRatioValid) {
                const float sum =
                    s.fDropRatio + s.fSyncPlayRatio + s.fBufferRatio + s.fAheadPlayRatio + s.fNoSyncPlayRatio;
                EXPECT_NEAR(sum, 1.0f, 1e-4f);
            }
            int32_t diff = 0;
            // Both results are accepted because this loop has no fixed timing against the audio
            // and video threads.
            const ZEQRESULT rv = c->DecideTimeDiff(base, diff);
            EXPECT_TRUE(rv == ZEQ_S_OK || rv == ZEQ_E_NOTINIT);
        }
    });
    audio.join();
    video.join();
    // Must come after the two joins, so polling continues while they work, and before the last
    // join, which would otherwise never return.
    done = true;
    application.join();

    const zeq::_tagSyncStatistics s = zeqtest::StatsOf(c.get());
    // Only the video thread calls DecidePlay, once per round, so a lower total means a lost
    // update.
    EXPECT_EQ(s.uDecidePlayCount, static_cast<uint32_t>(kRounds));
    EXPECT_TRUE(s.bRatioValid);
}

TEST(SyncThreads, MembershipChangesWhileMembersPlay)
{
    corekit::testing::ClearMockTime();
    zeq::IZeqMediaSyncBox* box = nullptr;
    ASSERT_EQ(zeq::CreateZeqMediaSyncBox(&box), ZEQ_S_OK);
    auto* audio = new FakeSyncTrack("audio", 0);
    auto* video = new FakeSyncTrack("video", 1);
    auto* share = new FakeSyncTrack("share", 1);
    std::vector<FakeSyncTrack*> all{audio, video, share};
    // The test's own reference keeps these raw pointers usable after the box has removed a track
    // or been released.
    for (FakeSyncTrack* track : all)
        track->AddRef();
    std::atomic<bool> done{false};

    // The application joins and leaves tracks.
    std::thread membership([&] {
        for (int i = 0; i < kRounds / 10; ++i) {
            FakeSyncTrack* track = all[static_cast<size_t>(i) % all.size()];
            box->AddTrack(track);
            // With three tracks, i % 3 == 0 always picks audio, so it leaves right after joining.
            // The i % 5 removal hits the next track: round 0 removes video before it was ever
            // added, and round 5 adds share again and removes audio.
            if (i % 3 == 0)
                box->RemoveTrack(track);
            if (i % 5 == 0)
                box->RemoveTrack(all[static_cast<size_t>(i + 1) % all.size()]);
        }
        done = true;
    });
    // The members' media threads use whatever controller they hold.
    auto media = [&](FakeSyncTrack* track, bool isVideo) {
        // Each media thread keeps its own clock, so the times passed to a shared controller are
        // unrelated and the play decisions are not checked.
        uint32_t t = 0;
        while (!done.load()) {
            track->WithController([&](zeq::IZeqMediaSyncController* c) {
                if (isVideo) {
                    zeq::ZeqSyncPlayMode mode;
                    c->DecidePlay(t, mode);
                    c->SetNtpTimeRecoveredStatus(true, true);
                } else {
                    c->SetSyncSourceStatus(track->IsSource());
                    if (track->IsSource())
                        c->SetCommonTimestamp(t);
                    int32_t diff = 0;
                    (void)c->DecideTimeDiff(t, diff);
                }
            });
            t += 20;
        }
    };
    std::thread audioMedia(media, audio, false);
    std::thread videoMedia(media, video, true);
    std::thread shareMedia(media, share, true);
    std::thread statistics([&] {
        while (!done.load()) {
            zeq::_tagSyncStatistics s{};
            EXPECT_EQ(box->GetStatistics(s), ZEQ_S_OK);
            EXPECT_EQ(box->ResetTempStatistics(), ZEQ_S_OK);
        }
    });
    membership.join();
    audioMedia.join();
    videoMedia.join();
    shareMedia.join();
    statistics.join();

    // Whatever the order was, the box still elects by priority.
    for (FakeSyncTrack* track : all)
        box->AddTrack(track);
    // The last rounds leave video and share joined and audio out, so audio joins last here and
    // must still take over as the only source.
    EXPECT_TRUE(audio->IsSource());
    EXPECT_FALSE(video->IsSource());
    EXPECT_FALSE(share->IsSource());
    EXPECT_NE(audio->Controller(), nullptr);
    EXPECT_EQ(video->Controller(), audio->Controller());

    box->Release();
    for (FakeSyncTrack* track : all) {
        EXPECT_EQ(track->Controller(), nullptr);
        EXPECT_FALSE(track->IsSource());
        // A count of zero shows that the box gave back every reference it took, despite the
        // repeated adds and removals.
        EXPECT_EQ(track->Release(), 0u);
    }
}

} // namespace
