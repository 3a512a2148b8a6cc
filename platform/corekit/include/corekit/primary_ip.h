#pragma once

namespace corekit {

// Whether the framework's network helpers fall back to the default server
// when they pick the primary IP address. Off until enabled.
void EnableDefaultServer4PrimaryIp(bool enable);
bool IsDefaultServer4PrimaryIpEnabled();

} // namespace corekit
