/*
 * Keeps one process-wide switch, off at start, and notes each setting in the call journal, as 1 or
 * 0, while that is active.
 */
#include "corekit/primary_ip.h"

#include <atomic>

#include "corekit/testing.h"

namespace corekit {

namespace {
std::atomic<bool> g_defaultServer4PrimaryIp{false};
} // namespace

void EnableDefaultServer4PrimaryIp(bool enable)
{
    testing::RecordCall(std::string("corekit::EnableDefaultServer4PrimaryIp(") + (enable ? "1" : "0") + ")");
    g_defaultServer4PrimaryIp.store(enable);
}

bool IsDefaultServer4PrimaryIpEnabled() { return g_defaultServer4PrimaryIp.load(); }

} // namespace corekit
