/*
 * Serves integer debug settings from an in-memory map that the testing functions fill and clear;
 * no file is read here. The values live outside the config object, in one shared state whose mutex
 * is taken for each lookup and change.
 */
#include "corekit/debug_file_config.h"

#include <map>
#include <mutex>

#include "corekit/debug_file_config_testing.h"

namespace corekit {

namespace {

struct DebugKeys {
    std::mutex mutex;
    std::map<std::string, int> values;
};

DebugKeys& Keys()
{
    static DebugKeys keys;
    return keys;
}

} // namespace

CZeqDebugFileConfig& CZeqDebugFileConfig::instance()
{
    static CZeqDebugFileConfig config;
    return config;
}

int CZeqDebugFileConfig::GetValueInt(const std::string& key, int& value)
{
    DebugKeys& keys = Keys();
    std::lock_guard<std::mutex> lock(keys.mutex);
    const auto found = keys.values.find(key);
    // A missing key leaves `value` untouched, so a caller can preset its default.
    if (found == keys.values.end())
        return -1;
    value = found->second;
    return 0;
}

namespace testing {

void SetDebugConfigInt(const std::string& key, int value)
{
    DebugKeys& keys = Keys();
    std::lock_guard<std::mutex> lock(keys.mutex);
    keys.values[key] = value;
}

void ClearDebugConfigKey(const std::string& key)
{
    DebugKeys& keys = Keys();
    std::lock_guard<std::mutex> lock(keys.mutex);
    // Erasing a key that is not there does nothing.
    keys.values.erase(key);
}

void ClearDebugConfig()
{
    DebugKeys& keys = Keys();
    std::lock_guard<std::mutex> lock(keys.mutex);
    keys.values.clear();
}

} // namespace testing

} // namespace corekit
