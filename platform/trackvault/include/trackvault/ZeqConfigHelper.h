#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "corekit/config_data.h"

namespace zeqStore {

// The call id of a helper that is bound to no call yet.
constexpr uint32_t kNoCallId = 0xFFFFFFFFu;
// The group that matches every group of a key.
constexpr uint32_t kAnyGroup = 0xFFFFFFFFu;

// What a subscription callback receives: the changed key (empty for a
// toggle) or toggle number (0 for a key) and the new value.
struct ZeqConfigEvent {
    uint32_t callId;
    std::string key;
    uint32_t toggleId;
    corekit::ConfigData value;
};
using ZeqConfigCallback = std::function<void(const ZeqConfigEvent&)>;

// A view of the configuration store for one call, one session type and one
// direction: values by key, numbered feature toggles and subscriptions to
// both. Subscriptions belong to the helper and end with it, so a callback
// never reaches a helper that is gone; a class built on the helper whose
// callbacks use its own members ends them in its own destructor. Callbacks
// run on the thread that changed the value, outside the store's lock.
class ZeqConfigHelper {
public:
    explicit ZeqConfigHelper(uint32_t callId = kNoCallId, int32_t sessionType = 0, int32_t direction = 0);
    virtual ~ZeqConfigHelper();
    ZeqConfigHelper(const ZeqConfigHelper&) = delete;
    ZeqConfigHelper& operator=(const ZeqConfigHelper&) = delete;

    // Binds the helper to a call and a session type; 0 on success, -1 for
    // the unbound call id.
    int32_t InitZeqConfig(uint32_t callId, int32_t sessionType);
    void SetCallId(uint32_t callId);
    uint32_t GetCallId() const;
    void SetSessionType(int32_t sessionType);
    int32_t GetSessionType() const;
    void SetDirection(int32_t direction);
    int32_t GetDirection() const;

    // 0 and the value when the store has the key for this call and session
    // type (group kAnyGroup or the group it was stored with); -1 otherwise.
    int32_t GetZeqConfigValue(int32_t sessionType, const std::string& key, corekit::ConfigData& value,
                              uint32_t group) const;
    // Stores a value for this call; subscribers of the key are told when
    // `notify` is set. 0 on success, -1 for an empty key or an invalid value.
    int32_t SetZeqConfig(int32_t sessionType, const std::string& key, const corekit::ConfigData& value, bool persist,
                         bool notify);

    // A value that may change during the call: 0, the stored value and its
    // length in bytes (a text's bytes, 1 for a flag, 8 for a number) when
    // the store has the key for this call and session type in `group`;
    // otherwise `defaultValue`, its length and -1.
    int32_t GetDynamicConfig(const std::string& key, corekit::ConfigData& value, uint32_t group,
                             const corekit::ConfigData& defaultValue, uint32_t* pByteLength = nullptr) const;

    bool HaveFeatureToggle(uint32_t toggleId) const;
    // The toggle's value; invalid when the store has no such toggle.
    corekit::ConfigData GetFeatureToggle(uint32_t toggleId) const;
    // True unless the store holds the toggle switched off.
    bool IsFeatureToggleDefaultOn(uint32_t toggleId) const;

    // Subscriptions; `thread` is accepted and the callback runs where the
    // change happens. With `callNow` the callback is told at once of a value
    // that exists. Answer: a subscription number (above 0), or -1.
    int32_t SubscribeFeatureToggle(uint32_t toggleId, ZeqConfigCallback callback, void* thread, bool callNow);
    int32_t SubscribeConfig(const std::string& key, ZeqConfigCallback callback, uint32_t group, void* thread,
                            bool callNow);
    // Once this returns the callback neither runs nor will run again;
    // called from the callback itself, that call still finishes.
    void Unsubscribe(int32_t subscription);

private:
    mutable std::mutex m_mutex;
    uint32_t m_callId;
    int32_t m_sessionType;
    int32_t m_direction;
    std::vector<int32_t> m_subscriptions;
};

} // namespace zeqStore
