#pragma once
#include <algorithm>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

class ITAVDeviceEnumerator;
class ITAVDeviceEnumeratorSink;
class ITavAudioEngine;
class ITavAudioEngineSink;

namespace tavaudioengine {
namespace detail {

// The sinks registered with the objects of one kind (enumerators or
// engines), in registration order. A sink is held (LockSink) only while it
// is called, so a sink may be unregistered, and even destroyed, while
// another thread is about to call it: the hold keeps it alive until the
// call has returned.
template <class Owner, class Sink>
class CSinkRegistry {
public:
    int32_t Add(Owner* owner, Sink* sink)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!sink || Find(owner, sink) != m_entries.end())
            return -1;
        m_entries.emplace_back(owner, sink);
        return 0;
    }

    int32_t Remove(Owner* owner, Sink* sink)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = Find(owner, sink);
        if (!sink || it == m_entries.end())
            return -1;
        m_entries.erase(it);
        return 0;
    }

    void RemoveAll(Owner* owner)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.erase(
            std::remove_if(m_entries.begin(), m_entries.end(), [owner](const Entry& e) { return e.first == owner; }),
            m_entries.end());
    }

    // The sinks of `owner`; of every owner when it is null.
    int Count(Owner* owner)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return static_cast<int>(std::count_if(
            m_entries.begin(), m_entries.end(), [owner](const Entry& e) { return !owner || e.first == owner; }));
    }

    // Calls `fn(sink)` for every sink of `owner` (of every owner when it is
    // null) on the calling thread, each held for its call. The number of
    // sinks called.
    template <class F>
    int ForEach(Owner* owner, F&& fn)
    {
        std::vector<Sink*> held;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const Entry& e : m_entries) {
                if (owner && e.first != owner)
                    continue;
                e.second->LockSink();
                held.push_back(e.second);
            }
        }
        for (Sink* sink : held) {
            fn(sink);
            sink->UnLockSink();
        }
        return static_cast<int>(held.size());
    }

private:
    using Entry = std::pair<Owner*, Sink*>;
    typename std::vector<Entry>::iterator Find(Owner* owner, Sink* sink)
    {
        return std::find(m_entries.begin(), m_entries.end(), Entry(owner, sink));
    }

    std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

// Process-wide, never destroyed.
CSinkRegistry<ITAVDeviceEnumerator, ITAVDeviceEnumeratorSink>& DeviceSinks();
CSinkRegistry<ITavAudioEngine, ITavAudioEngineSink>& EngineSinks();

inline void ForgetEngineSinks(ITavAudioEngine* engine) { EngineSinks().RemoveAll(engine); }

} // namespace detail
} // namespace tavaudioengine
