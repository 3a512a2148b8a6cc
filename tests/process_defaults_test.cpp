// Which tests meet the RTP stack's report threads: a suite with threads
// runs with them sending on their own, as a call has them; any other test
// sends its reports itself when it wants one.
#include <gtest/gtest.h>

#include "velo/rtcp_testing.h"

namespace {

TEST(ProcessDefaultsThreads, TheReportThreadsSendAsInACall) { EXPECT_FALSE(velo::testing::RtcpReportsHeld()); }

TEST(ProcessDefaults, TheReportsAreHeldOutsideTheSuitesWithThreads) { EXPECT_TRUE(velo::testing::RtcpReportsHeld()); }

} // namespace
