/*
 * Gives one call's view of the process-wide ConfigStore. The helper adds its call id to what it
 * asks, and the store holds the values, the toggles and the callbacks. The helper itself keeps
 * only its binding and the numbers of its subscriptions, both under m_mutex. That lock is released
 * before the store or a callback is entered, because callbacks may call back into the helper.
 */
#include "trackvault/ZeqConfigHelper.h"

#include "config_store.h"

namespace zeqStore {

using detail::ConfigStore;

ZeqConfigHelper::ZeqConfigHelper(uint32_t callId, int32_t sessionType, int32_t direction)
    : m_callId(callId), m_sessionType(sessionType), m_direction(direction)
{}

// Each Unsubscribe may wait for a callback running on another thread. m_mutex is not held
// meanwhile, or a callback asking for GetCallId would block and the wait would never end.
ZeqConfigHelper::~ZeqConfigHelper()
{
    for (int32_t id : m_subscriptions)
        ConfigStore::Instance().Unsubscribe(id);
}

int32_t ZeqConfigHelper::InitZeqConfig(uint32_t callId, int32_t sessionType)
{
    if (callId == kNoCallId)
        return -1;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_callId = callId;
    m_sessionType = sessionType;
    return 0;
}

void ZeqConfigHelper::SetCallId(uint32_t callId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_callId = callId;
}

uint32_t ZeqConfigHelper::GetCallId() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_callId;
}

void ZeqConfigHelper::SetSessionType(int32_t sessionType)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sessionType = sessionType;
}

int32_t ZeqConfigHelper::GetSessionType() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sessionType;
}

void ZeqConfigHelper::SetDirection(int32_t direction)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_direction = direction;
}

int32_t ZeqConfigHelper::GetDirection() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_direction;
}

// The session type is the one passed in, not the one the helper is bound to; only the call id
// comes from the helper.
int32_t ZeqConfigHelper::GetZeqConfigValue(int32_t sessionType, const std::string& key, corekit::ConfigData& value,
                                           uint32_t group) const
{
    return ConfigStore::Instance().GetValue(GetCallId(), sessionType, key, group, value) ? 0 : -1;
}

int32_t ZeqConfigHelper::SetZeqConfig(int32_t sessionType, const std::string& key, const corekit::ConfigData& value,
                                      bool /*persist*/, bool notify)
{
    if (key.empty() || !value.IsValid())
        return -1;
    // Stored under kAnyGroup, so a later read finds the value whatever group it names.
    ConfigStore::Instance().SetValue(GetCallId(), sessionType, key, value, kAnyGroup, notify);
    return 0;
}

bool ZeqConfigHelper::HaveFeatureToggle(uint32_t toggleId) const
{
    corekit::ConfigData value;
    return ConfigStore::Instance().GetToggle(toggleId, value);
}

corekit::ConfigData ZeqConfigHelper::GetFeatureToggle(uint32_t toggleId) const
{
    // The store leaves `value` alone when it lacks the toggle, so the caller then gets the invalid
    // default.
    corekit::ConfigData value;
    ConfigStore::Instance().GetToggle(toggleId, value);
    return value;
}

int32_t ZeqConfigHelper::SubscribeFeatureToggle(uint32_t toggleId, ZeqConfigCallback callback, void* /*thread*/,
                                                bool callNow)
{
    // Number 0 is refused because the store uses it to mark a change of a key.
    if (toggleId == 0 || !callback)
        return -1;
    const uint32_t callId = GetCallId();
    const int32_t id =
        ConfigStore::Instance().Subscribe(detail::Subscription{callId, std::string(), toggleId, kAnyGroup, callback});
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_subscriptions.push_back(id);
    }
    // The value is read after subscribing, so a change made in between is not missed; the callback
    // may hear of the same value twice.
    corekit::ConfigData value;
    if (callNow && ConfigStore::Instance().GetToggle(toggleId, value))
        callback(ZeqConfigEvent{callId, std::string(), toggleId, value});
    return id;
}

int32_t ZeqConfigHelper::SubscribeConfig(const std::string& key, ZeqConfigCallback callback, uint32_t group,
                                         void* /*thread*/, bool callNow)
{
    if (key.empty() || !callback)
        return -1;
    // The subscription is tied to the call id of this moment: a later SetCallId or InitZeqConfig
    // does not move it. The session type serves only the immediate read below, as the store does
    // not match it when it notifies.
    const uint32_t callId = GetCallId();
    const int32_t sessionType = GetSessionType();
    const int32_t id = ConfigStore::Instance().Subscribe(detail::Subscription{callId, key, 0, group, callback});
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_subscriptions.push_back(id);
    }
    corekit::ConfigData value;
    if (callNow && ConfigStore::Instance().GetValue(callId, sessionType, key, group, value))
        callback(ZeqConfigEvent{callId, key, 0, value});
    return id;
}

// Forgets the number under the helper's lock, then ends the subscription in the store without it,
// since the store may wait for a callback that uses this helper.
void ZeqConfigHelper::Unsubscribe(int32_t subscription)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_subscriptions.begin(); it != m_subscriptions.end(); ++it) {
            if (*it == subscription) {
                m_subscriptions.erase(it);
                break;
            }
        }
    }
    ConfigStore::Instance().Unsubscribe(subscription);
}

} // namespace zeqStore
