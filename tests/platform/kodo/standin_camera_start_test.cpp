// What the stand-ins give a camera start: timers on a named thread, feature
// toggles that count as on while missing, and the capability a source
// channel prefers.
#include <gtest/gtest.h>

#include <vector>

#include "ProcessDefaults.h"
#include "corekit/testing.h"
#include "corekit/thread.h"
#include "corekit/timer.h"
#include "kodo/IVyrEngine.h"
#include "kodo/vyrclient.h"
#include "trackvault/ZeqConfigHelper.h"
#include "trackvault/testing.h"

namespace {

class CountingSink : public corekit::CRkTimerWrapperIDSink {
public:
    void OnTimer(corekit::CRkTimerWrapperID*) override { ++fired; }
    int fired = 0;
};

using StandInCameraStart = zeqtest::ProcessDefaultsTest;

TEST_F(StandInCameraStart, ATimerScheduledOnThread0FiresThereOnceAndNotAfterItIsDeleted)
{
    corekit::testing::SetThread0Mode(corekit::testing::Thread0Mode::Manual);
    corekit::testing::SetMockTime(5000000);
    CountingSink sink;
    auto timer = std::make_unique<corekit::CRkTimerWrapperID>();
    EXPECT_EQ(timer->ScheduleInThread(nullptr, &sink, corekit::CRkTimeValue(3.0), 1), -1);
    ASSERT_EQ(timer->ScheduleInThread(corekit::GetThread(0), &sink, corekit::CRkTimeValue(3.0), 1), 0);
    corekit::testing::SetMockTime(8000000);
    (void)corekit::testing::RunThread0Queue();
    EXPECT_EQ(sink.fired, 1);
    corekit::testing::SetMockTime(20000000);
    (void)corekit::testing::RunThread0Queue();
    EXPECT_EQ(sink.fired, 1) << "count 1";

    ASSERT_EQ(timer->ScheduleInThread(corekit::GetThread(0), &sink, corekit::CRkTimeValue(3.0), 1), 0);
    timer.reset();
    corekit::testing::SetMockTime(30000000);
    (void)corekit::testing::RunThread0Queue();
    EXPECT_EQ(sink.fired, 1) << "deleting cancels";

    corekit::testing::FailNextSchedules(1);
    corekit::CRkTimerWrapperID refused;
    EXPECT_EQ(refused.ScheduleInThread(corekit::GetThread(0), &sink, corekit::CRkTimeValue(3.0), 1), -1);
    EXPECT_FALSE(refused.IsScheduled());
}

TEST_F(StandInCameraStart, AMissingToggleCountsAsOn)
{
    const zeqStore::ZeqConfigHelper helper(0);
    EXPECT_TRUE(helper.IsFeatureToggleDefaultOn(214));
    zeqStore::testing::SetFeatureToggle(214, corekit::ConfigData(false));
    EXPECT_FALSE(helper.IsFeatureToggleDefaultOn(214));
    zeqStore::testing::SetFeatureToggle(214, corekit::ConfigData(true));
    EXPECT_TRUE(helper.IsFeatureToggleDefaultOn(214));
    EXPECT_FALSE(helper.GetFeatureToggle(227).IsValid());
}

TEST_F(StandInCameraStart, TheChannelPrefersTheLargestCapabilityItsTopLayerHolds)
{
    kodo::IVyrEngine* engine = nullptr;
    ASSERT_EQ(KodoVyrCreateEngine(&engine), kodo::VYR_OK);
    kodo::IVyrVideoSourceChannel* channel = nullptr;
    ASSERT_EQ(engine->CreateVideoSourceChannel(1, 0, 1, nullptr, &channel), kodo::VYR_OK);
    std::vector<kodo::VyrCameraCapability> list = {
        {1, {}, 640, 360, 5, 30}, {1, {}, 1920, 1080, 5, 30}, {1, {}, 1280, 720, 5, 30}, {1, {}, 1280, 720, 5, 60}};
    kodo::VyrCameraCapability out{};
    EXPECT_EQ(channel->SetCaptureCameraCapability(0, list.data()), kodo::VYR_E_INVALIDARG);
    EXPECT_EQ(channel->SetCaptureCameraCapability(4, nullptr), kodo::VYR_E_INVALIDARG);
    ASSERT_EQ(channel->SetCaptureCameraCapability(4, list.data()), kodo::VYR_OK);
    ASSERT_EQ(channel->GetCaptureCapability(4, list.data(), &out), kodo::VYR_OK);
    EXPECT_EQ(out.iWidth, 1280);
    EXPECT_EQ(out.fMaxFrameRate, 60.0f) << "ties: the higher max_fps";

    // With a top layer below every entry: the smallest.
    kodo::st_VyrSourceConfigParams config{};
    ASSERT_EQ(channel->GetConfigParams(&config), kodo::VYR_OK);
    config.uNumLayers = 1;
    config.stLayers[0].uEnabled = 1;
    config.stLayers[0].uWidth = 320;
    config.stLayers[0].uHeight = 180;
    ASSERT_EQ(channel->SetConfigParams(&config), kodo::VYR_OK);
    ASSERT_EQ(channel->GetCaptureCapability(4, list.data(), &out), kodo::VYR_OK);
    EXPECT_EQ(out.iWidth, 640);
    EXPECT_EQ(engine->Release(), 0u);
}

} // namespace
