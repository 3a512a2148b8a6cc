#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "LocalVideoTrackSupport.h"
#include "VideoFrameInputSupport.h"
#include "zeq/IZeqRTPPackObject.h"
#include "zeq/ZeqTrackEventRecords.h"

namespace {

using zeq::CZeqLocalVideoTrack;

class CameraTrackEventsThreads : public zeqtest::LocalVideoTrackTest {
protected:
    void SetUp() override
    {
        LocalVideoTrackTest::SetUp();
        corekit::set_external_trace_mask(0); // the lines are not what is tested here
    }
};

// Each event either reaches the live channel or finds none: never a channel
// that UnInit has given back to the engine.
TEST_F(CameraTrackEventsThreads, EventsRaceUnInit)
{
    for (int round = 0; round < 20; ++round) {
        CZeqLocalVideoTrack* track = Make();
        std::atomic<bool> go{false};
        std::atomic<int> unexpected{0};
        auto sender = [&](zeq::ZeqTrackEvent event, void* record, uint32_t size) {
            while (!go.load()) {
            }
            for (int i = 0; i < 200; ++i) {
                const ZEQRESULT r = track->SendEvent(event, record, size);
                if (r != ZEQ_S_OK && r != ZEQ_E_POINTER)
                    unexpected.fetch_add(1);
            }
        };
        uint8_t vids[2] = {1, 2};
        zeq::ZeqTrackStreamInfo info{};
        info.vidCount = 2;
        info.vidArray = vids;
        zeq::ZeqTrackUpLinkStat stat{1, 2, 3, 0, 500000, 0};
        std::thread a(sender, zeq::ZeqTrackEvent_UpLinkStat, &stat, static_cast<uint32_t>(sizeof stat));
        std::thread b(sender, zeq::ZeqTrackEvent_StreamInfo, &info, static_cast<uint32_t>(sizeof info));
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
        EXPECT_EQ(kodo::testing::LiveSourceChannels(), 0);
        Drop(track);
    }
}

// The session's channel is unbound and bound again while another thread
// pushes pictures: each picture is sent, or refused for want of a channel.
using ExternalTrackRebindThreads = zeqtest::VideoFrameInputTest;

TEST_F(ExternalTrackRebindThreads, RebindingRacesFrameInput)
{
    kodo::testing::KeepLastEncodedAccessUnit(true);
    corekit::set_external_trace_mask(0);
    GoLive();
    zeq::IZeqRTPPackObject* pack = nullptr;
    ASSERT_EQ(track->QueryInterface(zeq::IID_IZeqRTPPackObject, reinterpret_cast<void**>(&pack)), ZEQ_S_OK);
    velo::IRTPChannel* channel = nullptr;
    ASSERT_EQ(pack->GetRTPChannel(&channel), ZEQ_S_OK);
    ASSERT_NE(channel, nullptr);
    channel->AddRef(); // the track hands it out without one
    constexpr uint32_t kW = 64;
    constexpr uint32_t kH = 36;
    std::atomic<bool> done{false};
    std::atomic<int> unexpected{0};
    std::thread pusher([&] {
        for (uint32_t i = 0; !done.load() || i < 20; ++i) {
            std::vector<uint8_t> picture = zeqtest::MovingI420(kW, kH, i);
            const ZEQRESULT r = PushRaw(1, kW, kH, picture, 33ull * i);
            if (r != ZEQ_S_OK && r != ZEQ_E_POINTER)
                unexpected.fetch_add(1);
            if (i > 400)
                break;
        }
    });
    for (int i = 0; i < 300; ++i) {
        const ZEQRESULT r = track->AttachRTPChannel(i % 2 ? channel : nullptr);
        if (r != ZEQ_S_OK)
            unexpected.fetch_add(1);
    }
    EXPECT_EQ(track->AttachRTPChannel(channel), ZEQ_S_OK);
    done.store(true);
    pusher.join();
    EXPECT_EQ(unexpected.load(), 0);
    std::vector<uint8_t> picture = zeqtest::MovingI420(kW, kH, 500);
    EXPECT_EQ(PushRaw(1, kW, kH, picture, 33ull * 500), ZEQ_S_OK);
    EXPECT_TRUE(kodo::testing::LastEncodedAccessUnit().bytes.size() > 0);
    channel->Release();
    pack->Release();
}

} // namespace
