#pragma once
// Torture runs: application threads loop over a list of named control calls
// for a bounded time while the engine's threads do their work, and a
// watchdog turns a call that never returns into a failure that names every
// call in flight, instead of a test that hangs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "RepeatingThread.h"

namespace zeqtest {

// One control call of a torture case; `run` gets the calling thread's
// round number.
struct TortureCall {
    std::string name;
    std::function<void(uint32_t round)> run;
};

class Torture {
public:
    // A call still running after this long is taken for a hang (generous,
    // so that a slow sanitizer build on a busy machine is not taken for one).
    static constexpr std::chrono::seconds kHangAfter{10};

    explicit Torture(std::vector<TortureCall> calls, std::chrono::milliseconds length = std::chrono::seconds(1))
        : m_calls(std::move(calls)), m_length(length)
    {}

    // `threads` application threads, thread t starting at call t, each
    // going round the calls until the run's length is over.
    void Run(int threads)
    {
        const auto deadline = std::chrono::steady_clock::now() + m_length;
        m_slots = std::vector<Slot>(static_cast<size_t>(threads) + 1);
        const CallWatchdog watchdog(*this);
        std::vector<std::unique_ptr<std::thread>> workers;
        for (int t = 0; t < threads; ++t)
            workers.push_back(std::make_unique<std::thread>([this, t, deadline] { Loop(t, deadline); }));
        for (auto& worker : workers)
            worker->join();
    }

    // One call on the caller's thread, under the same watchdog (for what a
    // case does before or after its threads, such as the last release).
    template <class F>
    void Watched(const std::string& name, F&& fn)
    {
        if (m_slots.empty())
            m_slots = std::vector<Slot>(1);
        m_solo = name;
        Slot& slot = m_slots.back();
        slot.Enter(-2);
        const CallWatchdog watchdog(*this);
        fn();
        slot.Leave();
    }

    [[nodiscard]] uint64_t CallsMade() const { return m_made.load(); }

private:
    // What a thread is doing: the call index (-1 none, -2 the solo call)
    // and when it entered it. The time is stored first, so a reader that
    // sees a call sees a time no older than its entry.
    struct Slot {
        std::atomic<int> call{-1};
        std::atomic<int64_t> since{0};
        void Enter(int index)
        {
            since.store(std::chrono::steady_clock::now().time_since_epoch().count());
            call.store(index);
        }
        void Leave() { call.store(-1); }
    };

    // Polls the slots on a thread of its own while it lives.
    class CallWatchdog {
    public:
        explicit CallWatchdog(Torture& torture)
            : m_thread([&torture](uint32_t) {
                  torture.CheckForHang();
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              })
        {}

    private:
        RepeatingThread m_thread;
    };

    void Loop(int t, std::chrono::steady_clock::time_point deadline)
    {
        Slot& slot = m_slots[static_cast<size_t>(t)];
        const size_t count = m_calls.size();
        for (uint32_t round = 0; std::chrono::steady_clock::now() < deadline; ++round) {
            const size_t index = (static_cast<size_t>(t) + round) % count;
            slot.Enter(static_cast<int>(index));
            m_calls[index].run(round);
            slot.Leave();
            m_made.fetch_add(1);
        }
    }

    [[nodiscard]] std::string NameOf(int index) const
    {
        return index == -2 ? m_solo : m_calls[static_cast<size_t>(index)].name;
    }

    void CheckForHang()
    {
        const int64_t now = std::chrono::steady_clock::now().time_since_epoch().count();
        const int64_t limit = std::chrono::duration_cast<std::chrono::steady_clock::duration>(kHangAfter).count();
        bool hung = false;
        std::string inFlight;
        for (size_t t = 0; t < m_slots.size(); ++t) {
            const int call = m_slots[t].call.load();
            if (call == -1)
                continue;
            const bool stuck = now - m_slots[t].since.load() > limit;
            hung = hung || stuck;
            inFlight += "\n  thread " + std::to_string(t) + ": " + NameOf(call) + (stuck ? " (not returning)" : "");
        }
        if (!hung)
            return;
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::fprintf(stderr, "%s.%s: a call did not return within %lld s; calls in flight:%s\n",
                     test ? test->test_suite_name() : "?", test ? test->name() : "?",
                     static_cast<long long>(kHangAfter.count()), inFlight.c_str());
        std::fflush(stderr);
        std::abort();
    }

    std::vector<TortureCall> m_calls;
    std::chrono::milliseconds m_length;
    std::vector<Slot> m_slots;
    std::string m_solo;
    std::atomic<uint64_t> m_made{0};
};

} // namespace zeqtest
