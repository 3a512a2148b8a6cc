#pragma once
// How far a helper thread of a threaded test has come, and a wait for it
// that takes no account of time.
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace zeqtest {

class ThreadProgress {
public:
    void Tick()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_count;
        }
        m_changed.notify_all();
    }
    [[nodiscard]] uint64_t Count()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_count;
    }
    void WaitFor(uint64_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_count >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    uint64_t m_count = 0;
};

} // namespace zeqtest
