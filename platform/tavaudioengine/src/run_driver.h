#pragma once
#include <mutex>
#include <utility>

namespace tavaudioengine {
namespace detail {

// Starts and stops a device or path with no lock held: a stop may come from
// inside one of its blocks, which run under the device's locks that a start
// takes. The wish changes under the driver's mutex; one caller at a time
// then runs the device until it follows the latest wish, and a change made
// meanwhile is left to that caller.
class CRunDriver {
public:
    // `change` (under the mutex) answers whether the wish changed, `want`
    // (under the mutex) whether the device is to run, `run` (with no lock)
    // starts or stops it. False when `change` refused.
    template <class Change, class Want, class Run>
    bool Drive(Change&& change, Want&& want, Run&& run)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!change())
                return false;
            m_bChanged = true;
            if (m_bDriven)
                return true;
            m_bDriven = true;
        }
        for (;;) {
            bool running = false;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (!std::exchange(m_bChanged, false)) {
                    m_bDriven = false;
                    return true;
                }
                running = want();
            }
            run(running);
        }
    }

private:
    std::mutex m_mutex;
    bool m_bChanged = false; // a change the device does not follow yet
    bool m_bDriven = false;  // a caller is starting or stopping the device
};

} // namespace detail
} // namespace tavaudioengine
