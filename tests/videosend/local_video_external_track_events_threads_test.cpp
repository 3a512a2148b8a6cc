/*
 * Sends track events from other threads while the source channel is deleted or its RTP channel is
 * swapped. In the first test an event may succeed or find no channel, but in the second the source
 * channel stays, so every event must succeed. Final state is checked after the threads have
 * joined.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "VideoExternalTrackSupport.h"
#include "fakes/FakeRTPChannel.h"
#include "zeq/ZeqTrackEventRecords.h"

namespace {

using zeq::CZeqLocalVideoExternalTrack;

class ExternalTrackEventsThreads : public zeqtest::VideoExternalTrackTest {
protected:
    void SetUp() override
    {
        VideoExternalTrackTest::SetUp();
        corekit::set_external_trace_mask(0); // the lines are not what is tested here
    }
};

// Each event either reaches the live channel or finds none: never a channel
// that UnInit has deleted.
TEST_F(ExternalTrackEventsThreads, EventsRaceUnInit)
{
    for (int round = 0; round < 20; ++round) {
        // UnInit leaves a track without its channel, so each round needs a new one.
        CZeqLocalVideoExternalTrack* track = Make();
        std::atomic<bool> go{false};
        std::atomic<int> unexpected{0};
        auto sender = [&](zeq::ZeqTrackEvent event, void* record, uint32_t size) {
            // The threads spin on the flag so that UnInit overlaps the sends; otherwise the first
            // sender could finish before the last thread has been started.
            while (!go.load()) {
            }
            for (int i = 0; i < 200; ++i) {
                const ZEQRESULT r = track->SendEvent(event, record, size);
                if (r != ZEQ_S_OK && r != ZEQ_E_POINTER)
                    unexpected.fetch_add(1);
            }
        };
        zeq::ZeqTrackUpLinkStat stat{1, 2, 3, 0, 500000, 0};
        zeq::ZeqTrackForceKeyFrameInfo request{};
        std::thread a(sender, zeq::ZeqTrackEvent_UpLinkStat, &stat, static_cast<uint32_t>(sizeof stat));
        std::thread b(sender, zeq::ZeqTrackEvent_ForceKeyFrame, &request, static_cast<uint32_t>(sizeof request));
        std::thread c([&] {
            while (!go.load()) {
            }
            EXPECT_EQ(track->UnInit(), ZEQ_S_OK);
        });
        go.store(true);
        a.join();
        b.join();
        c.join();
        EXPECT_EQ(unexpected.load(), 0);
        // The channel is already gone here although the track lives on until Drop: deleting it is
        // the work of UnInit.
        EXPECT_EQ(kodo::testing::LiveSourceChannels(), 0);
        Drop(track);
    }
}

// The session may rebind the channel while events run on other threads.
TEST_F(ExternalTrackEventsThreads, RebindingRacesEvents)
{
    CZeqLocalVideoExternalTrack* track = Make();
    ASSERT_EQ(track->Start(true), ZEQ_S_OK);
    zeqtest::FakeRTPChannel first;
    zeqtest::FakeRTPChannel second;
    std::atomic<bool> done{false};
    std::thread events([&] {
        zeq::ZeqTrackSendingStatus status{1, 2, 3, 4};
        while (!done.load())
            EXPECT_EQ(track->SendEvent(zeq::ZeqTrackEvent_SendingStatusChanged, &status, sizeof status), ZEQ_S_OK);
    });
    // Every third call unbinds and the others alternate by parity: i = 0 to 5 gives second, first,
    // null, first, second, null.
    for (int i = 0; i < 500; ++i)
        EXPECT_EQ(track->SetRTPChannel(i % 3 == 2 ? nullptr : (i % 2 ? &first : &second)), ZEQ_S_OK);
    done.store(true);
    events.join();
    // Both fakes are destroyed when the test body ends, before TearDown runs, so the track must
    // not keep a pointer to either.
    EXPECT_EQ(track->SetRTPChannel(nullptr), ZEQ_S_OK);
    EXPECT_EQ(Channel().rtpChannel, nullptr);
}

} // namespace
