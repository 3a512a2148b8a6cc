#pragma once
#include <string>

// Test controls of corekit's debug configuration. Not for production callers.
namespace corekit {
namespace testing {

void SetDebugConfigInt(const std::string& key, int value);
void ClearDebugConfigKey(const std::string& key);
// Removes every key (the process's start).
void ClearDebugConfig();

} // namespace testing
} // namespace corekit
