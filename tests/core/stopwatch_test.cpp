#include <gtest/gtest.h>

#include <climits>

#include "ProcessDefaults.h"
#include "ZeqStopwatch.h"
#include "corekit/testing.h"

namespace {

// A clock that wraps at a small maximum, to show the wrap-around rules.
struct SmallClockPolicy {
    static long long now() { return 0; }
    static long long max_time_value() { return 1000000; }
};

class StopwatchTest : public zeqtest::ProcessDefaultsTest {
protected:
    void TearDown() override { corekit::testing::ClearMockTime(); }
};

TEST_F(StopwatchTest, TakesTheTestClockAndMeasuresUnits)
{
    corekit::testing::SetMockTime(10000000);
    zeq::timer_fact<corekit::timer_policy> watch(-1);
    EXPECT_EQ(watch.latest_tag(), 10000000);
    EXPECT_TRUE(watch.overtime(0));
    zeq::timer_fact<corekit::timer_policy>::MockNow(12500000);
    EXPECT_EQ(watch.elapsed(), 2500000);
    EXPECT_EQ(watch.elapsed_mills(), 2500);
    EXPECT_EQ(watch.elapsed_sec(), 2);
    EXPECT_TRUE(watch.overtime_mills(2500));
    EXPECT_FALSE(watch.overtime_mills(2501));
    EXPECT_TRUE(watch.overtime_sec(2));
}

TEST_F(StopwatchTest, CountsBoundariesCrossed)
{
    struct Case {
        long long tag;
        long long now;
        long long mills;
        long long secs;
    };
    const Case cases[] = {
        {1500, 1999, 0, 0},    {1999, 2000, 1, 0},         {999999, 1000000, 1, 1},
        {0, 2999999, 2999, 2}, {500000, 3400000, 2900, 3},
    };
    for (const Case& c : cases) {
        zeq::timer_fact<corekit::timer_policy> watch(c.tag);
        corekit::testing::SetMockTime(static_cast<unsigned long long>(c.now));
        EXPECT_EQ(watch.elapsed_mills(), c.mills) << c.tag << "->" << c.now;
        EXPECT_EQ(watch.elapsed_sec(), c.secs) << c.tag << "->" << c.now;
    }
}

TEST_F(StopwatchTest, WrapsAroundTheClockMaximum)
{
    const long long m = SmallClockPolicy::max_time_value();
    zeq::timer_fact<SmallClockPolicy> watch(m - 10);
    corekit::testing::SetMockTime(5);
    EXPECT_EQ(watch.elapsed(), 15);
    EXPECT_TRUE(watch.overtime(15));
    EXPECT_FALSE(watch.overtime(16));

    // Milliseconds: (m - t)/1000 + c/1000 when the clock went round.
    zeq::timer_fact<SmallClockPolicy> far(m - 3000);
    corekit::testing::SetMockTime(2000);
    EXPECT_EQ(far.elapsed_mills(), 5);

    // A tag at the maximum itself gives a plain (negative) difference.
    zeq::timer_fact<SmallClockPolicy> atMax(m);
    EXPECT_EQ(atMax.elapsed(), 2000 - m);
}

// A clock whose maximum is the largest 64-bit value, for the tag at the
// maximum with a clock reading far below it.
struct FullRangeClockPolicy {
    static long long now() { return 0; }
    static long long max_time_value() { return LLONG_MAX; }
};

// Differences that do not fit in 64 bits wrap in two's complement instead of
// overflowing (the sanitizer build reports any signed overflow).
TEST_F(StopwatchTest, ExtremeTagsWrapInsteadOfOverflowing)
{
    struct Case {
        long long tag;
        long long now;
        long long elapsed;
    };
    const Case cases[] = {
        {LLONG_MIN, 1, LLONG_MIN + 1},  // clock ahead of the tag
        {LLONG_MIN, LLONG_MAX, -1},     // the widest forward distance
        {LLONG_MAX, -5, LLONG_MAX - 3}, // tag at the maximum, clock far behind
        {LLONG_MAX, LLONG_MIN, 1},
    };
    for (const Case& c : cases) {
        zeq::timer_fact<FullRangeClockPolicy> watch(c.tag);
        corekit::testing::SetMockTime(static_cast<unsigned long long>(c.now));
        EXPECT_EQ(watch.elapsed(), c.elapsed) << c.tag << "->" << c.now;
        static_cast<void>(watch.elapsed_mills());
        static_cast<void>(watch.elapsed_sec());
    }
}

TEST_F(StopwatchTest, ExplicitStartAndReset)
{
    corekit::testing::SetMockTime(7000);
    zeq::timer_fact<corekit::tick_policy> watch(0);
    EXPECT_EQ(watch.elapsed(), 7000);
    watch.reset(-1);
    EXPECT_EQ(watch.elapsed(), 0);
    watch.reset(6000);
    EXPECT_EQ(watch.elapsed_mills(), 1);
}

TEST_F(StopwatchTest, RealClockMovesForward)
{
    corekit::testing::ClearMockTime();
    zeq::timer_fact<corekit::low_tick_policy> watch(-1);
    EXPECT_GE(watch.elapsed(), 0);
}

} // namespace
