// The share's content type and load on their own threads: the engine's
// notification thread reports detected types, detection snapshots and load
// statuses while the application sets the content type and the pipeline
// and asks whether a step down or up is possible, and the configuration
// store changes the presenter overlay state.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Eventually.h"
#include "RepeatingThread.h"
#include "ShareTrackSupport.h"
#include "corekit/config_data.h"
#include "kodo/testing.h"
#include "trackvault/testing.h"
#include "zeq/ZeqClientApi.h"
#include "zeq/ZeqScreenShareStatistics.h"

namespace {

using zeqtest::RepeatingThread;
using zeqtest::ShareTrackHarness;

class ShareTrackContentThreads : public zeqtest::ShareTrackLibraryTest {};

TEST_F(ShareTrackContentThreads, ReportsRaceTheApplicationAndTheStore)
{
    for (bool middle : {false, true}) {
        SCOPED_TRACE(middle ? "middle state" : "no middle state");
        ShareTrackHarness* t = Make();
        ASSERT_EQ(t->Init(7), ZEQ_S_OK);
        ASSERT_EQ(t->InitZeqConfig(7, zeq::ZeqSessionType_ScreenShare, static_cast<zeq::ZeqDirection>(1)), ZEQ_S_OK);
        t->SetAutoContentMiddleState(middle);
        uint8_t on = 1;
        ASSERT_EQ(t->SetOption(zeq::ZeqTrackOption_EnableAutoContentTypeDetect, &on, 1), ZEQ_S_OK);
        const void* channel = t->SourceChannel();
        ASSERT_NE(channel, nullptr);
        {
            RepeatingThread engine([&](uint32_t i) {
                kodo::testing::SourceNotification n;
                n.what = kodo::testing::SourceNotify::ContentType;
                n.a = i % 3;
                n.b = i;
                n.c = 1;
                (void)kodo::testing::RaiseSourceNotification(channel, n);
                n = {};
                n.what = i % 2 ? kodo::testing::SourceNotify::MqeInfo : kodo::testing::SourceNotify::ShareDpcStatus;
                n.a = 1u + i % 2;
                (void)kodo::testing::RaiseSourceNotification(channel, n);
                kodo::testing::WaitForSourceNotifications(channel);
            });
            RepeatingThread application([&](uint32_t i) {
                int32_t type = 1 + static_cast<int32_t>(i % 2);
                (void)t->SetOption(zeq::ZeqTrackOption_SetShareContentType, &type, 4);
                int32_t overVideo = static_cast<int32_t>(i / 2 % 2);
                (void)t->SetOption(zeq::ZeqTrackOption_ConfigSceenShareMode, &overVideo, 4);
                uint8_t answer = 0;
                (void)t->GetOption(zeq::ZeqTrackOption_GetNewShareDpcCanDown, &answer, 1);
                (void)t->GetOption(zeq::ZeqTrackOption_GetNewShareDpcCanUp, &answer, 1);
                zeq::_tagScreenShareStatistics statistics{};
                (void)t->GetStatisticsOthers(statistics);
            });
            RepeatingThread store([&](uint32_t i) {
                zeqStore::testing::SetConfigValue(7, zeq::ZeqSessionType_ScreenShare, "PresenterOverlayState",
                                                  corekit::ConfigData(static_cast<int>(i % 2)));
            });
            EXPECT_TRUE(engine.RunsOn(200));
            EXPECT_TRUE(application.RunsOn(200));
            EXPECT_TRUE(store.RunsOn(200));
        }
        const zeq::ZeqContentType applied = t->ContentType();
        EXPECT_TRUE(applied == zeq::ZeqContentType_Text || applied == zeq::ZeqContentType_Video);
        const int32_t state = t->DetectionState();
        EXPECT_TRUE(middle ? state >= 0 && state <= 2 : state == 3);
        EXPECT_EQ(t->UnInit(), ZEQ_S_OK);
        Drop(t);
    }
}

} // namespace
