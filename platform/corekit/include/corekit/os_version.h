#pragma once

namespace corekit {

// True when the system is macOS of at least this version. Never on Linux,
// unless a test says otherwise (corekit/testing.h).
bool IsMacOSVersionAtLeast(int major, int minor);

} // namespace corekit
