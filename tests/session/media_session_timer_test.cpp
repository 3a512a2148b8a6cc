// The media session's timer sink and timer handle.
#include <gtest/gtest.h>

#include "CoreKitThreadSupport.h"
#include "SessionTestSupport.h"
#include "corekit/testing.h"
#include "corekit/timer.h"

namespace {

class MediaSessionTimer : public zeqtest::RecordingSessionTest {
protected:
    void TearDown() override
    {
        RecordingSessionTest::TearDown();
        corekit::testing::SetThread0Mode(corekit::testing::Thread0Mode::Worker);
        corekit::testing::ClearMockTime();
    }
};

TEST_F(MediaSessionTimer, TheSessionSchedulesNothingOfItsOwn)
{
    corekit::testing::SetThread0Mode(corekit::testing::Thread0Mode::Manual);
    Make(zeq::ZeqSessionType_Audio);
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), 0);
    EXPECT_EQ(corekit::testing::RunThread0Queue(), 0);
    session->Release();
    session = nullptr;
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), 0) << "its handle went with it, unscheduled";
}

TEST_F(MediaSessionTimer, ATimerFiringIntoTheSessionChangesNothing)
{
    corekit::testing::SetThread0Mode(corekit::testing::Thread0Mode::Manual);
    corekit::testing::SetMockTime(1000000);
    Make(zeq::ZeqSessionType_Video);
    corekit::CRkTimerWrapperIDSink* sink = session;
    zeq::ZeqSessionType before = zeq::ZeqSessionType_Audio;
    ASSERT_EQ(session->GetSessionType(before), ZEQ_S_OK);
    capture.Clear();

    corekit::CRkTimerWrapperID timer;
    ASSERT_EQ(timer.Schedule(sink, corekit::CRkTimeValue(1.0), 2), 0);
    for (unsigned long long t = 2000000; t <= 3000000; t += 1000000) {
        corekit::testing::SetMockTime(t);
        EXPECT_EQ(corekit::testing::RunThread0Queue(), 1);
    }
    EXPECT_FALSE(timer.IsScheduled());
    EXPECT_TRUE(client.Calls().empty()) << "the session does not reach its client from a tick";
    EXPECT_TRUE(capture.Lines().empty());
    zeq::ZeqSessionType after = zeq::ZeqSessionType_Audio;
    EXPECT_EQ(session->GetSessionType(after), ZEQ_S_OK);
    EXPECT_EQ(after, before);
}

} // namespace
