/*
 * Holds the values, toggles and subscriptions shared by every helper in the process, and runs the
 * callbacks on a change. A setter stores under m_mutex, releases it and then calls Notify, which
 * takes the lock only in short stretches and never during a callback. m_running counts the
 * callbacks in progress, and m_idle wakes an Unsubscribe waiting for them. The functions in
 * `testing` drive the same single store.
 */
#include "config_store.h"

#include <algorithm>

#include "trackvault/testing.h"

namespace zeqStore {
namespace detail {

// Never destroyed: helpers that are themselves static objects unsubscribe
// at process exit, possibly after every other static object is gone.
ConfigStore& ConfigStore::Instance()
{
    static ConfigStore* store = new ConfigStore();
    return *store;
}

bool ConfigStore::GetValue(uint32_t callId, int32_t sessionType, const std::string& key, uint32_t group,
                           corekit::ConfigData& out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_values.find(std::make_tuple(callId, sessionType, key));
    if (it == m_values.end())
        return false;
    // Groups clash only when both are specific: a value stored for group 3 is found by a request
    // for 3 or kAnyGroup, but not for 5.
    if (group != kAnyGroup && it->second.group != kAnyGroup && group != it->second.group)
        return false;
    out = it->second.value;
    return true;
}

void ConfigStore::SetValue(uint32_t callId, int32_t sessionType, const std::string& key,
                           const corekit::ConfigData& value, uint32_t group, bool notify)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The group is no part of the map key, so storing the same key for another group replaces
        // the earlier value.
        m_values[std::make_tuple(callId, sessionType, key)] = StoredValue{value, group};
    }
    // Must stay outside the block above: Notify takes the same non-recursive mutex.
    if (notify)
        Notify(callId, key, 0, group, value);
}

bool ConfigStore::GetToggle(uint32_t toggleId, corekit::ConfigData& out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_toggles.find(toggleId);
    if (it == m_toggles.end())
        return false;
    out = it->second;
    return true;
}

void ConfigStore::SetToggle(uint32_t toggleId, const corekit::ConfigData& value)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_toggles[toggleId] = value;
    }
    // Toggles belong to no call, hence kNoCallId; Notify matches them by number and gives each
    // callback its subscriber's own call id.
    Notify(kNoCallId, std::string(), toggleId, kAnyGroup, value);
}

void ConfigStore::RemoveToggle(uint32_t toggleId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_toggles.erase(toggleId);
}

int32_t ConfigStore::Subscribe(Subscription subscription)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const int32_t id = m_nextSubscription++;
    m_subscriptions.emplace(id, std::move(subscription));
    return id;
}

namespace {
// The subscriptions whose callbacks run on this thread now, innermost last.
std::vector<int32_t>& RunningHere()
{
    // One list per thread, so it needs no lock. It is a list because a callback that changes the
    // store can set off further callbacks on the same thread.
    thread_local std::vector<int32_t> running;
    return running;
}
} // namespace

void ConfigStore::Unsubscribe(int32_t id)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Erasing comes before the wait, so that no new run can start: Notify looks the number up
    // again before each call.
    m_subscriptions.erase(id);
    const auto& here = RunningHere();
    // A callback that ends its own subscription would otherwise wait here for itself to finish.
    if (std::find(here.begin(), here.end(), id) != here.end())
        return;
    m_idle.wait(lock, [&]() { return m_running.find(id) == m_running.end(); });
}

int ConfigStore::SubscriptionCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_subscriptions.size());
}

// The numbering goes on after a reset, so a helper that later gives back an old number does not
// end a newer subscription. m_running stays too, as callbacks in progress still have to be counted
// down.
void ConfigStore::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_values.clear();
    m_toggles.clear();
    m_subscriptions.clear();
}

void ConfigStore::Notify(uint32_t callId, const std::string& key, uint32_t toggleId, uint32_t group,
                         const corekit::ConfigData& value)
{
    // Collect the subscriptions, then call them without the lock: a callback
    // may read or change the store. A subscription ended in between is
    // skipped; one that runs is counted so that its end can wait for it.
    std::vector<int32_t> targets;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& entry : m_subscriptions) {
            const Subscription& s = entry.second;
            // A nonzero number means a toggle changed, zero a key. Key subscriptions must also
            // match the call, so call 7 does not hear of a change made for call 8.
            const bool toggleMatch = toggleId != 0 && s.key.empty() && s.toggleId == toggleId;
            const bool keyMatch = toggleId == 0 && !s.key.empty() && s.key == key && s.callId == callId &&
                                  (s.group == kAnyGroup || group == kAnyGroup || s.group == group);
            if (toggleMatch || keyMatch)
                targets.push_back(entry.first);
        }
    }
    for (int32_t id : targets) {
        uint32_t subscriberCallId = 0;
        ZeqConfigCallback callback;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto it = m_subscriptions.find(id);
            if (it == m_subscriptions.end() || !it->second.callback)
                continue;
            subscriberCallId = it->second.callId;
            // A copy, because the subscription may be erased while the callback runs, which would
            // destroy the function in use.
            callback = it->second.callback;
            // A count rather than a flag: two threads may run the same callback at once, and its
            // end must wait until the count falls from 2 to 0.
            ++m_running[id];
        }
        RunningHere().push_back(id);
        callback(ZeqConfigEvent{subscriberCallId, key, toggleId, value});
        RunningHere().pop_back();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto it = m_running.find(id);
            if (it != m_running.end() && --it->second == 0)
                m_running.erase(it);
        }
        // Wakes all waiters, since each may be waiting for a different subscription; those whose
        // own is still running wait on.
        m_idle.notify_all();
    }
}

} // namespace detail

namespace testing {

void SetConfigValue(uint32_t callId, int32_t sessionType, const std::string& key, const corekit::ConfigData& value,
                    uint32_t group)
{
    detail::ConfigStore::Instance().SetValue(callId, sessionType, key, value, group, true);
}

void SetConfigBytes(uint32_t callId, int32_t sessionType, const std::string& key, const void* bytes, size_t size,
                    uint32_t group)
{
    const char* text = static_cast<const char*>(bytes);
    // The explicit length keeps zero bytes inside the value, and a null pointer is stored as an
    // empty text whatever `size` says.
    SetConfigValue(callId, sessionType, key, corekit::ConfigData(std::string(text, text ? size : 0)), group);
}

void SetFeatureToggle(uint32_t toggleId, const corekit::ConfigData& value)
{
    detail::ConfigStore::Instance().SetToggle(toggleId, value);
}

void RemoveFeatureToggle(uint32_t toggleId) { detail::ConfigStore::Instance().RemoveToggle(toggleId); }

void ResetStore() { detail::ConfigStore::Instance().Reset(); }

int SubscriptionCount() { return detail::ConfigStore::Instance().SubscriptionCount(); }

} // namespace testing
} // namespace zeqStore
