#pragma once
#include <string>

namespace zeq {

// Masks a device name before it goes into a trace line, so that an owner's
// name ("Jane's Headset") is not shown in full. Names handed to the
// application are never masked.
[[nodiscard]] std::string MaskDeviceNameForLog(std::string name);

} // namespace zeq
