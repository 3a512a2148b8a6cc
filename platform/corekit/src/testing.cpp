#include "corekit/testing.h"
#include "corekit/clock.h"
#include "testing_state.h"

namespace corekit {
namespace testing {

void FailNextLocks(int count) { detail::PendingLockFailures().store(count); }
void FailNextWallClockReads(int count) { detail::PendingWallClockFailures().store(count); }

void SetMockTime(unsigned long long t) { set_mock_time(t); }
void ClearMockTime() { set_mock_time(kMockTimeUnset); }

} // namespace testing
} // namespace corekit
