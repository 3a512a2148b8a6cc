#include "module_config.h"

#include <atomic>

#include "zeq/ZeqResult.h"

namespace {

std::atomic<int32_t> g_nFailNextShareConfig{0};
// -1 until the switch is first set.
std::atomic<int> g_nAeroMode{-1};

} // namespace

namespace deskcast {

int32_t ModuleShareConfig(zeq::ZeqShareConfigOption, void*, uint32_t) { return g_nFailNextShareConfig.exchange(0); }

int32_t ModuleEnableChangeAeroMode(bool enable)
{
    // The synthetic desktop has no composition mode to switch off for a
    // capture: leaving it as it is is taken, changing it refused.
    if (enable)
        return ZEQ_E_NOTIMPL;
    g_nAeroMode.store(0);
    return 0;
}

} // namespace deskcast

extern "C" {

// "DeskcastTesting_FailNextShareConfig": the module's next ShareConfig
// answers `code` (0 switches it off).
__attribute__((visibility("default"))) void DeskcastTesting_FailNextShareConfig(int32_t code)
{
    g_nFailNextShareConfig.store(code);
}

// "DeskcastTesting_AeroMode": the last EnableChangeAeroMode flag, -1 when
// it was never set.
__attribute__((visibility("default"))) int DeskcastTesting_AeroMode() { return g_nAeroMode.load(); }

} // extern "C"
