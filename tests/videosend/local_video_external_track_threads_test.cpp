#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "VideoExternalTrackSupport.h"
#include "corekit/config_data.h"
#include "fakes/RecordingLocalVideoObserver.h"

namespace {

using zeq::CZeqLocalVideoExternalTrack;
using zeqtest::RecordingLocalVideoObserver;

using LocalVideoExternalTrackThreads = zeqtest::VideoExternalTrackTest;

// Notifications of every kind the track handles, raised on the channel's
// thread by a test thread, while the application adds and removes its
// observers, reads the reports, the store changes the 3D capture mode and
// finally the track goes. Whatever was still queued is dropped with the
// channel; nothing reaches the track once it is gone.
TEST_F(LocalVideoExternalTrackThreads, NotificationsRaceObserversAndTeardown)
{
    for (int round = 0; round < 4; ++round) {
        CZeqLocalVideoExternalTrack* track = Make(5);
        ASSERT_EQ(track->InitZeqConfig(60, zeq::ZeqSessionType_Video, 0), ZEQ_S_OK);
        ASSERT_EQ(track->Start(false), ZEQ_S_OK);
        const void* channel = Channel().channel;
        const void* processing = Processing().processing;
        RecordingLocalVideoObserver::Journal journal;
        RecordingLocalVideoObserver first{"A", journal};
        RecordingLocalVideoObserver second{"B", journal};
        ASSERT_EQ(track->AddObserver(&first), ZEQ_S_OK);

        std::atomic<bool> stop{false};
        std::thread raiser([&] {
            uint32_t i = 0;
            while (!stop.load()) {
                kodo::testing::SourceNotification n;
                switch (i++ % 5) {
                case 0:
                    n.a = 1;
                    n.b = (i << 16) | i;
                    break;
                case 1:
                    n.a = 2;
                    n.b = i;
                    break;
                case 2:
                    n.a = 8;
                    n.encoded.iLayerCount = 2;
                    n.encoded.uWidth[1] = i;
                    break;
                case 3:
                    n.what = kodo::testing::SourceNotify::StreamBandwidth;
                    n.streams.resize(3);
                    n.streamCount = 3;
                    break;
                default:
                    n.what = kodo::testing::SourceNotify::SourceBitrate;
                    n.a = i;
                    n.b = i + 1;
                    n.c = i + 2;
                    break;
                }
                if (!kodo::testing::RaiseSourceNotification(channel, n))
                    break;
                (void)kodo::testing::RaiseProcessingOutputChanged(processing, kodo::tagVyrVideoSizeInfo{});
            }
        });
        std::thread store([&] {
            for (int k = 0; k < 50 && !stop.load(); ++k)
                zeqStore::testing::SetConfigValue(60, 1, "Enable3DCaptureMode", corekit::ConfigData(k % 2));
        });
        for (int k = 0; k < 200; ++k) {
            ASSERT_EQ(track->AddObserver(&second), ZEQ_S_OK);
            const auto bandwidth = track->ReadSourceBandwidth();
            EXPECT_TRUE(bandwidth.dwMaxBw == 0 || bandwidth.dwMaxBw == bandwidth.dwMinBw + 1 ||
                        bandwidth.dwMaxBw == 64000u + 330000u + 600000u + 1440000u);
            (void)track->ReadEncodedParameter();
            ASSERT_EQ(track->RemoveObserver(&second), ZEQ_S_OK);
        }
        Drop(track);
        stop.store(true);
        raiser.join();
        store.join();
        const int heard = first.calls.load();
        EXPECT_EQ(kodo::testing::LiveSourceChannels(), 0);
        EXPECT_FALSE(kodo::testing::RaiseSourceNotification(channel, {}));
        EXPECT_EQ(first.calls.load(), heard) << "nothing reaches the observers once the track is gone";
    }
}

} // namespace
