#pragma once
#include <string>

namespace corekit {

// The debug configuration of the process: integer values by key, which
// developers set on a machine to switch behaviour without a rebuild. The
// stand-in reads no file; tests set keys (corekit/debug_file_config_testing.h).
class CZeqDebugFileConfig {
public:
    static CZeqDebugFileConfig& instance();

    // 0 and the key's value when the key is set; non-zero otherwise, with
    // `value` unchanged.
    int GetValueInt(const std::string& key, int& value);

private:
    CZeqDebugFileConfig() = default;
};

} // namespace corekit
