#pragma once
#include <cstdint>
#include <mutex>

namespace zeq {

// Lets a Stop that overtakes a running Start win. Every Stop counts itself;
// a Start reads the count when it begins and, once its work is done, goes
// live only if no Stop came in since (from a callback its own work made, or
// from another thread), under the same hold as the count, so that a Stop
// after that finds the track live and stops it. A Start that finds itself
// overtaken takes its work back and answers the caller so.
class CZeqStopCount {
public:
    [[nodiscard]] uint64_t Now()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_uStops;
    }
    void Count()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_uStops;
    }
    [[nodiscard]] bool StoppedSince(uint64_t stops) { return Now() != stops; }
    // Runs `goLive` unless a Stop came in since `stops`; whether it ran.
    template <class F>
    [[nodiscard]] bool GoLiveUnlessStopped(uint64_t stops, F&& goLive)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (stops != m_uStops)
            return false;
        goLive();
        return true;
    }

private:
    std::mutex m_mutex;
    uint64_t m_uStops = 0;
};

} // namespace zeq
