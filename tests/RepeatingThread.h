#pragma once
#include <atomic>
#include <functional>
#include <thread>

#include "Eventually.h"

namespace zeqtest {

// Runs `step` with a growing round number on a thread of its own until
// stopped.
class RepeatingThread {
public:
    explicit RepeatingThread(std::function<void(uint32_t)> step)
        : m_thread([this, step = std::move(step)] {
              for (uint32_t i = 0; !m_stop.load(); ++i) {
                  step(i);
                  m_rounds.fetch_add(1);
              }
          })
    {}
    ~RepeatingThread() { Stop(); }
    void Stop()
    {
        m_stop.store(true);
        if (m_thread.joinable())
            m_thread.join();
    }
    int Rounds() const { return m_rounds.load(); }
    // Until `more` further rounds have run.
    bool RunsOn(int more) const
    {
        const int now = Rounds();
        return zeqtest::Eventually([&] { return Rounds() > now + more; });
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_rounds{0};
    std::thread m_thread;
};

} // namespace zeqtest
