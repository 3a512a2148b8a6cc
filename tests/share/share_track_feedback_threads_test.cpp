// The share track's frame path and the encoder's feedback on their own
// threads: the capture thread delivers while the application starts,
// stops, changes the sync controller and releases the track, while the
// engine's notification thread reports encoded sizes and layers and the
// configuration store changes "ScreenMaxCaptureFps"; and frames the
// application pushes through the external inputter race Stop and UnInit.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Eventually.h"
#include "RepeatingThread.h"
#include "ShareTrackSupport.h"
#include "corekit/config_data.h"
#include "fakes/RecordingLocalVideoObserver.h"
#include "fakes/VideoSyncController.h"
#include "trackvault/testing.h"
#include "zeq/IZeqExternalInputter.h"
#include "zeq/ZeqClientApi.h"
#include "zeq/ZeqMediaTypes.h"

namespace {

using zeqtest::ShareTrackHarness;

class ShareTrackFeedbackThreads : public zeqtest::ShareTrackLibraryTest {};

using zeqtest::CountingSyncController;

using zeqtest::RepeatingThread;

// One round of the encoder's reports: an encoded size and the encoded
// layers, waiting now and then for the channel to catch up. Nothing is
// raised for a channel that is gone.
void RaiseEncoderReports(const void* channel, uint32_t i)
{
    kodo::testing::SourceNotification size;
    size.a = kodo::VYR_SOURCE_CHANNEL_ENCODED_PIC_SIZE;
    size.b = ((180u + i % 8) << 16) | (320u + i % 8);
    kodo::testing::SourceNotification layers;
    layers.a = kodo::VYR_SOURCE_CHANNEL_ENCODED_PARAMETER;
    layers.encoded.iLayerCount = 2;
    layers.encoded.uWidth[0] = 640;
    layers.encoded.uHeight[0] = 360;
    layers.encoded.uWidth[1] = 1280 + 16 * (i % 3);
    layers.encoded.uHeight[1] = 720;
    const bool raised = kodo::testing::RaiseSourceNotification(channel, size) &&
                        kodo::testing::RaiseSourceNotification(channel, layers);
    if (raised && i % 8 == 0)
        kodo::testing::WaitForSourceNotifications(channel);
}

TEST_F(ShareTrackFeedbackThreads, CaptureEncoderReportsAndConfigurationWhileTheTrackComesAndGoes)
{
    zeqtest::RecordingLocalVideoObserver::Journal journal;
    zeqtest::RecordingLocalVideoObserver observer("a", journal);
    CountingSyncController first;
    CountingSyncController second;
    ShareTrackHarness* t = Make();
    ASSERT_EQ(t->Init(7), ZEQ_S_OK);
    ASSERT_EQ(t->InitZeqConfig(7, zeq::ZeqSessionType_ScreenShare, static_cast<zeq::ZeqDirection>(1)), ZEQ_S_OK);
    ASSERT_EQ(t->AddObserver(static_cast<zeq::IZeqLocalVideoTrackObserver*>(&observer)), ZEQ_S_OK);
    // The encoder's largest layer reaches the capture engine on this
    // pipeline.
    t->SetOverVideoPipeline(true);
    ASSERT_EQ(t->SetSyncSource(true), ZEQ_S_OK);
    RepeatingThread store([](uint32_t i) {
        zeqStore::testing::SetConfigValue(7, zeq::ZeqSessionType_ScreenShare, "ScreenMaxCaptureFps",
                                          corekit::ConfigData(static_cast<int>(5 + i % 20)));
    });
    const void* channel = t->SourceChannel();
    RepeatingThread reports([channel](uint32_t i) { RaiseEncoderReports(channel, i); });
    unsigned long display = 1;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(t->SetOption(zeq::ZeqTrackOption_SelectSharedDisplay, &display, sizeof display), ZEQ_S_OK);
        CountingSyncController& controller = round % 2 ? second : first;
        const int before = controller.times.load();
        ASSERT_EQ(t->SetSyncController(&controller), ZEQ_S_OK);
        ASSERT_EQ(t->Start(false), ZEQ_S_OK);
        EXPECT_TRUE(zeqtest::Eventually([&] { return controller.times.load() > before; }));
        EXPECT_TRUE(reports.RunsOn(8));
        ASSERT_EQ(t->Stop(), ZEQ_S_OK);
    }
    EXPECT_TRUE(zeqtest::Eventually([&] { return observer.calls.load() > 0; }));
    EXPECT_TRUE(store.RunsOn(20));
    // Released while the reports and the configuration keep coming.
    EXPECT_EQ(t->UnInit(), ZEQ_S_OK);
    const int observed = observer.calls.load();
    const int firstTimes = first.times.load();
    const int secondTimes = second.times.load();
    Drop(t);
    EXPECT_TRUE(reports.RunsOn(50));
    EXPECT_TRUE(store.RunsOn(50));
    reports.Stop();
    store.Stop();
    EXPECT_EQ(observer.calls.load(), observed) << "no report after UnInit";
    EXPECT_EQ(first.times.load(), firstTimes);
    EXPECT_EQ(second.times.load(), secondTimes);
    EXPECT_EQ(first.GetRefCount(), 0u);
    EXPECT_EQ(second.GetRefCount(), 0u);
}

// Counts the frames the capture engine hands over once the application
// has been told that Stop returned.
class StopWatchingTrack : public ShareTrackHarness {
public:
    ZEQRESULT DeliverImage(kodo::IVyrVideoSample* sample) override
    {
        if (stopped.load())
            late.fetch_add(1);
        delivered.fetch_add(1);
        return ShareTrackHarness::DeliverImage(sample);
    }
    std::atomic<bool> stopped{false};
    std::atomic<int> late{0};
    std::atomic<int> delivered{0};
};

// Pushes a small four-byte frame through the inputter.
class FramePush {
public:
    explicit FramePush(zeq::IZeqExternalInputter* inputter) : m_inputter(inputter), m_data(64 * 48 * 4, 0x40)
    {
        m_format.eRawType = 12;
        m_format.iWidth = 64;
        m_format.iHeight = 48;
        m_format.fFrameRate = 30.0f;
    }
    void operator()(uint32_t i)
    {
        (void)m_inputter->InputMediaData(int64_t{33} * i, zeq::ZeqMediaFormatVideoRaw, &m_format, m_data.data(),
                                         static_cast<uint32_t>(m_data.size()));
    }

private:
    zeq::IZeqExternalInputter* m_inputter;
    zeq::_tagVideoRawFormat m_format{};
    std::vector<uint8_t> m_data;
};

TEST_F(ShareTrackFeedbackThreads, PushedFramesRaceStopAndUnInit)
{
    auto* t = new StopWatchingTrack();
    t->AddRef();
    tracks.push_back(t);
    ASSERT_EQ(t->Init(7), ZEQ_S_OK);
    zeq::IZeqExternalInputter* inputter = nullptr;
    ASSERT_EQ(t->GetExternalInputter(&inputter), ZEQ_S_OK);
    ASSERT_NE(inputter, nullptr);
    RepeatingThread pusher(FramePush{inputter});
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        t->stopped.store(false);
        const int before = t->delivered.load();
        ASSERT_EQ(t->Start(false), ZEQ_S_OK);
        EXPECT_TRUE(zeqtest::Eventually([&] { return t->delivered.load() > before + 3; }));
        ASSERT_EQ(t->Stop(), ZEQ_S_OK);
        t->stopped.store(true);
        EXPECT_TRUE(pusher.RunsOn(20));
    }
    t->stopped.store(false);
    ASSERT_EQ(t->Start(false), ZEQ_S_OK);
    const int before = t->delivered.load();
    EXPECT_TRUE(zeqtest::Eventually([&] { return t->delivered.load() > before + 3; }));
    EXPECT_EQ(t->UnInit(), ZEQ_S_OK);
    t->stopped.store(true);
    EXPECT_TRUE(pusher.RunsOn(20));
    EXPECT_EQ(t->late.load(), 0) << "no frame reaches the track once Stop returned";
    tracks.clear();
    EXPECT_EQ(t->Release(), 0u);
    // The application still holds the inputter and keeps pushing: nothing
    // reaches the released track.
    EXPECT_TRUE(pusher.RunsOn(20));
    pusher.Stop();
    inputter->Release();
}

} // namespace
