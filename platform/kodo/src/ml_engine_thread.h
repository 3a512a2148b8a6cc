#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "kodo/IVyrPortraitFilter.h"

namespace kodo {

// The thread on which a portrait filter's model reports that it is ready.
// Everything the thread touches lives in a shared state, so that the
// filter may go away on that very thread (a sink that drops the last
// reference) while the thread winds down.
class CMLEngineThread {
public:
    CMLEngineThread();
    ~CMLEngineThread();
    CMLEngineThread(const CMLEngineThread&) = delete;
    CMLEngineThread& operator=(const CMLEngineThread&) = delete;

    // A new sink; the first sink ever set is told `announcement` once.
    // Returns once no call on the previous sink runs, unless called on the
    // thread itself.
    void SetSink(IVyrMLEngineSink* sink, const std::string& announcement);
    [[nodiscard]] bool HasSink();
    // Calls the sink with `text` on the thread and waits for it: VYR_OK,
    // VYR_E_FAIL without a sink or once the thread ended.
    [[nodiscard]] int32_t Raise(const std::string& text);
    // Waits until every call due so far ran.
    void WaitIdle();
    // Ends the thread; nothing is called afterwards.
    void Stop();

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<std::pair<uint64_t, std::string>> queue;
        uint64_t queued = 0;
        uint64_t done = 0;
        IVyrMLEngineSink* sink = nullptr;
        bool calling = false;
        bool announced = false;
        bool stop = false;
    };

    static void Run(std::shared_ptr<State> state);
    // Under the state's lock: queues one call, returns its number.
    static uint64_t Queue(State& state, const std::string& text);
    [[nodiscard]] bool OnOwnThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

} // namespace kodo
