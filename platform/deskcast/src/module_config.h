#pragma once
#include <cstdint>

#include "zeq/ZeqShareFramework.h"

// The framework's module-wide configuration entries.
namespace deskcast {

// The share configuration of the module: accepted (0) unless a test made
// the next call fail.
int32_t ModuleShareConfig(zeq::ZeqShareConfigOption option, void* value, uint32_t size);
// Keeps the aero-mode switch.
int32_t ModuleEnableChangeAeroMode(bool enable);

} // namespace deskcast
