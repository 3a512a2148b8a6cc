// The exported event that schedules or cancels a timer on the thread that
// runs it.
#include <gtest/gtest.h>

#include <string>

#include "CaseTable.h"
#include "CoreKitThreadSupport.h"
#include "ProcessDefaults.h"
#include "TraceLines.h"
#include "ZeqTimerEvent.h"
#include "corekit/testing.h"
#include "corekit/trace.h"

namespace {

using corekit::testing::Thread0Mode;
using zeq::CZeqTimerEvent;
using zeqtest::FnTimerSink;
using zeqtest::Hex;

class TimerEvent : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        corekit::set_external_trace_mask(4);
        corekit::testing::SetThread0Mode(Thread0Mode::Manual);
        corekit::testing::SetMockTime(10000000);
    }
    void TearDown() override
    {
        timer.Cancel(false);
        corekit::testing::FailNextSchedules(0);
        corekit::testing::FailNextCancels(0);
        corekit::testing::SetThread0Mode(Thread0Mode::Worker);
        corekit::testing::ClearMockTime();
    }

    // Posts the event to thread 0 and runs it there; what OnEventFire answered.
    int RunOnThread0(CZeqTimerEvent* event)
    {
        struct Recorder final : public corekit::IRkEvent {
            explicit Recorder(CZeqTimerEvent* e, int* out) : inner(e), result(out) {}
            int OnEventFire() override { return *result = inner->OnEventFire(); }
            ~Recorder() override { inner->OnDestorySelf(); }
            CZeqTimerEvent* inner;
            int* result;
        };
        int result = -100;
        EXPECT_EQ(corekit::GetThread(0)->GetEventQueue()->PostEvent(new Recorder(event, &result)), 0);
        corekit::testing::RunThread0Queue();
        return result;
    }
    static void At(unsigned long long t) { corekit::testing::SetMockTime(t); }

    corekit::testing::TraceCapture capture;
    FnTimerSink sink;
    corekit::CRkTimerWrapperID timer;
};

TEST_F(TimerEvent, SchedulesOnTheThreadThatRunsItAndTracesItsValues)
{
    auto* event = new CZeqTimerEvent(&timer, true, &sink, 0.5, 3);
    EXPECT_TRUE(capture.Has("CZeqTimerEvent::CZeqTimerEvent [this=" + Hex(event) + "]"));
    EXPECT_EQ(event->EventArg(), 0);
    const std::string self = Hex(event);
    EXPECT_EQ(RunOnThread0(event), 0);
    EXPECT_TRUE(capture.Has("CZeqTimerEvent::OnEventFire, pTimer = " + Hex(&timer) + ", bSechdule = 1, pSink = " +
                            Hex(&sink) + ", fInterval = 0.5, iCount =3 [this=" + self + "]"));
    EXPECT_TRUE(capture.Has("CZeqTimerEvent::~CZeqTimerEvent [this=" + self + "]")) << "disposed of once it ran";
    EXPECT_TRUE(timer.IsScheduled());

    for (unsigned long long t = 10500000; t <= 12500000; t += 500000) {
        At(t);
        corekit::testing::RunThread0Queue();
    }
    EXPECT_EQ(sink.ticks.load(), 3) << "the interval in seconds and the count reach the timer";
    EXPECT_FALSE(timer.IsScheduled());
}

TEST_F(TimerEvent, TheTimerFiresOnTheSharedThreadThatRanTheEvent)
{
    corekit::testing::SetSingletonThreadMode(zeqtest::kTestThreadName, Thread0Mode::Manual);
    corekit::IRkThread* thread = nullptr;
    ASSERT_EQ(corekit::ARkThreadSingletonFactory::Instance()->GetSingletonThread(zeqtest::kTestThreadName, thread), 0);
    ASSERT_EQ(thread->GetEventQueue()->SendEvent(new CZeqTimerEvent(&timer, true, &sink, 1.0, 0)), 0);
    At(11000000);
    EXPECT_EQ(corekit::testing::RunThread0Queue(), 0);
    EXPECT_EQ(corekit::testing::RunSingletonThreadQueue(zeqtest::kTestThreadName), 1);
    ASSERT_EQ(thread->GetEventQueue()->SendEvent(new CZeqTimerEvent(&timer, false, nullptr, 0.0, 0)), 0);
    EXPECT_FALSE(timer.IsScheduled());
    EXPECT_EQ(corekit::ARkThreadSingletonFactory::ResleseSingletonThread(zeqtest::kTestThreadName, thread), 0);
    corekit::testing::SetSingletonThreadMode(zeqtest::kTestThreadName, Thread0Mode::Worker);
}

struct TimerEventCase {
    const char* name;
    bool withTimer;
    bool schedule;
    bool scheduledBefore;
    bool failSchedule;
    bool failCancel;
    int result;
    bool scheduledAfter;
    bool nullSink = false;
};

class TimerEventResults : public TimerEvent, public ::testing::WithParamInterface<TimerEventCase> {};

TEST_P(TimerEventResults, AnswerWhatTheTimerAnswered)
{
    const TimerEventCase& c = GetParam();
    if (c.scheduledBefore) {
        ASSERT_EQ(RunOnThread0(new CZeqTimerEvent(&timer, true, &sink, 1.0, 0)), 0);
    }
    corekit::testing::FailNextSchedules(c.failSchedule ? 1 : 0);
    corekit::testing::FailNextCancels(c.failCancel ? 1 : 0);
    EXPECT_EQ(RunOnThread0(
                  new CZeqTimerEvent(c.withTimer ? &timer : nullptr, c.schedule, c.nullSink ? nullptr : &sink, 1.0, 0)),
              c.result);
    EXPECT_EQ(timer.IsScheduled(), c.scheduledAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimerEventResults,
    ::testing::Values(TimerEventCase{"NoTimerDoesNothing", false, true, false, false, false, 0, false},
                      TimerEventCase{"NoTimerCancelsNothing", false, false, true, false, false, 0, true},
                      TimerEventCase{"Schedules", true, true, false, false, false, 0, true},
                      TimerEventCase{"RefusedSchedule", true, true, false, true, false, -1, false},
                      TimerEventCase{"Cancels", true, false, true, false, false, 0, false},
                      TimerEventCase{"RefusedCancel", true, false, true, false, true, -1, true},
                      TimerEventCase{"NullSinkIsRefused", true, true, false, false, false, -1, false, true}),
    CaseName<TimerEventCase>);

} // namespace
