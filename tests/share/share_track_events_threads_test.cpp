// The share track's send events against its teardown and the session's
// rebinding on other threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ShareTrackSupport.h"
#include "fakes/FakeRTPChannel.h"
#include "zeq/ZeqTrackEventRecords.h"

namespace {

using zeqtest::ShareTrackHarness;

class ShareTrackEventsThreads : public zeqtest::ShareTrackTest {
protected:
    void SetUp() override
    {
        ShareTrackTest::SetUp();
        corekit::set_external_trace_mask(0); // the lines are not what is tested here
    }
};

// The events that go to the send layer alone: each either reaches the live
// channel or finds none, never a channel that UnInit has given back.
TEST_F(ShareTrackEventsThreads, EventsAndRebindingRaceUnInit)
{
    for (int round = 0; round < 20; ++round) {
        ShareTrackHarness* t = Make();
        ASSERT_EQ(t->Init(7), ZEQ_S_OK);
        zeqtest::FakeRTPChannel rtp;
        std::atomic<bool> go{false};
        std::atomic<int> unexpected{0};
        auto sender = [&](zeq::ZeqTrackEvent event, void* record, uint32_t size) {
            while (!go.load()) {
            }
            for (int i = 0; i < 200; ++i) {
                const ZEQRESULT r = t->SendEvent(event, record, size);
                if (r != ZEQ_S_OK && r != ZEQ_E_POINTER)
                    unexpected.fetch_add(1);
            }
        };
        uint8_t ids[2] = {1, 2};
        zeq::ZeqTrackStreamInfo info{};
        info.vidCount = 2;
        info.vidArray = ids;
        zeq::ZeqTrackSendingStatus status{1, 2, 3, 4};
        zeq::ZeqTrackSendingFilterInfo filter{};
        filter.iFilterType = 1;
        std::thread a(sender, zeq::ZeqTrackEvent_StreamInfo, &info, static_cast<uint32_t>(sizeof info));
        std::thread b(sender, zeq::ZeqTrackEvent_SendingStatusChanged, &status, static_cast<uint32_t>(sizeof status));
        std::thread c(sender, zeq::ZeqTrackEvent_SendingFilterInfo, &filter, static_cast<uint32_t>(sizeof filter));
        std::thread d([&] {
            while (!go.load()) {
            }
            for (int i = 0; i < 100; ++i) {
                const ZEQRESULT r = t->SetRTPChannel(i % 2 ? &rtp : nullptr);
                if (r != ZEQ_S_OK && r != ZEQ_E_POINTER)
                    unexpected.fetch_add(1);
            }
        });
        go.store(true);
        EXPECT_EQ(t->UnInit(), ZEQ_S_OK);
        a.join();
        b.join();
        c.join();
        d.join();
        EXPECT_EQ(unexpected.load(), 0);
        EXPECT_EQ(kodo::testing::LiveSourceChannels(), 0);
        EXPECT_EQ(t->SendEvent(zeq::ZeqTrackEvent_StreamInfo, &info, sizeof info), ZEQ_E_POINTER);
        EXPECT_EQ(t->SetRTPChannel(nullptr), ZEQ_E_POINTER);
        Drop(t);
    }
}

} // namespace
