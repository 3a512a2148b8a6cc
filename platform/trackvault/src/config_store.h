#pragma once
#include <cstdint>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "trackvault/ZeqConfigHelper.h"

namespace zeqStore {
namespace detail {

struct StoredValue {
    corekit::ConfigData value;
    uint32_t group;
};

struct Subscription {
    uint32_t callId;
    std::string key;   // empty for a toggle subscription
    uint32_t toggleId; // 0 for a key subscription
    uint32_t group;
    ZeqConfigCallback callback;
};

// The process-wide store behind every helper.
class ConfigStore {
public:
    static ConfigStore& Instance();

    bool GetValue(uint32_t callId, int32_t sessionType, const std::string& key, uint32_t group,
                  corekit::ConfigData& out);
    void SetValue(uint32_t callId, int32_t sessionType, const std::string& key, const corekit::ConfigData& value,
                  uint32_t group, bool notify);
    bool GetToggle(uint32_t toggleId, corekit::ConfigData& out);
    void SetToggle(uint32_t toggleId, const corekit::ConfigData& value);
    void RemoveToggle(uint32_t toggleId);

    int32_t Subscribe(Subscription subscription);
    // Once this returns the subscription's callback neither runs nor will
    // run again (except where Unsubscribe is called from that very
    // callback, which then finishes).
    void Unsubscribe(int32_t id);
    int SubscriptionCount();
    void Reset();

private:
    void Notify(uint32_t callId, const std::string& key, uint32_t toggleId, uint32_t group,
                const corekit::ConfigData& value);

    std::mutex m_mutex;
    std::map<std::tuple<uint32_t, int32_t, std::string>, StoredValue> m_values;
    std::map<uint32_t, corekit::ConfigData> m_toggles;
    std::map<int32_t, Subscription> m_subscriptions;
    int32_t m_nextSubscription = 1;
    // Callbacks running now, by subscription; Unsubscribe waits for them.
    std::map<int32_t, int> m_running;
    std::condition_variable m_idle;
};

} // namespace detail
} // namespace zeqStore
