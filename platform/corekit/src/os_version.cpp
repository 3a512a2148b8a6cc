#include <atomic>

#include "corekit/os_version.h"
#include "corekit/testing.h"

namespace corekit {

namespace {
// The version a test pretends the system has, packed as major * 1000 +
// minor; 0 for none (the real system, which is not macOS).
std::atomic<int> g_macOSVersion{0};
} // namespace

bool IsMacOSVersionAtLeast(int major, int minor)
{
    const int pretended = g_macOSVersion.load();
    return pretended != 0 && pretended >= major * 1000 + minor;
}

namespace testing {

void SetMacOSVersion(int major, int minor) { g_macOSVersion.store(major * 1000 + minor); }
void ClearMacOSVersion() { g_macOSVersion.store(0); }

} // namespace testing

} // namespace corekit
