#pragma once
#include <cstdint>
#include <string>

#include "corekit/config_data.h"

// Test controls of the trackvault stand-in. Not for production callers.
namespace zeqStore {
namespace testing {

// Stores a value for a call and session type and tells the key's
// subscribers of that call.
void SetConfigValue(uint32_t callId, int32_t sessionType, const std::string& key, const corekit::ConfigData& value,
                    uint32_t group = 0);
// Toggles hold for every call; setting one tells its subscribers.
void SetFeatureToggle(uint32_t toggleId, const corekit::ConfigData& value);
void RemoveFeatureToggle(uint32_t toggleId);
// Forgets every value, toggle and subscription.
void ResetStore();
// Number of live subscriptions.
int SubscriptionCount();

} // namespace testing
} // namespace zeqStore
