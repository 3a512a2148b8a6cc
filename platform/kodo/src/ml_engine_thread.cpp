/*
 * Runs one worker thread that delivers numbered text calls to a sink in queue order. Callers
 * append a call under the state's lock and may then sleep on the shared condition until `done`
 * reaches their number; the worker advances it and wakes them. Waits are skipped on the worker
 * thread itself, where they could never end.
 */
#include "ml_engine_thread.h"

#include <utility>

namespace kodo {

CMLEngineThread::CMLEngineThread() : m_state(std::make_shared<State>())
{
    m_thread = std::thread(&CMLEngineThread::Run, m_state);
}

CMLEngineThread::~CMLEngineThread() { Stop(); }

void CMLEngineThread::Run(std::shared_ptr<State> state)
{
    std::unique_lock<std::mutex> lock(state->mutex);
    for (;;) {
        state->changed.wait(lock, [&] { return state->stop || !state->queue.empty(); });
        if (state->stop)
            break;
        std::pair<uint64_t, std::string> call = std::move(state->queue.front());
        state->queue.pop_front();
        // The sink runs with the lock released, so it may call back into this object; `calling`
        // tells SetSink that the old sink is still in use.
        if (IVyrMLEngineSink* sink = state->sink) {
            state->calling = true;
            lock.unlock();
            sink->OnMLEngineReady(call.second.c_str());
            lock.lock();
            state->calling = false;
        }
        state->done = call.first;
        state->changed.notify_all();
    }
    // Calls dropped at the stop count as done, otherwise a thread waiting in Raise or WaitIdle
    // would sleep forever.
    state->queue.clear();
    state->done = state->queued;
    state->changed.notify_all();
}

uint64_t CMLEngineThread::Queue(State& state, const std::string& text)
{
    const uint64_t number = ++state.queued;
    state.queue.emplace_back(number, text);
    state.changed.notify_all();
    return number;
}

void CMLEngineThread::SetSink(IVyrMLEngineSink* sink, const std::string& announcement)
{
    State& state = *m_state;
    std::unique_lock<std::mutex> lock(state.mutex);
    IVyrMLEngineSink* const previous = state.sink;
    state.sink = sink;
    if (sink && !state.announced && !state.stop) {
        state.announced = true;
        static_cast<void>(Queue(state, announcement));
    }
    if (previous && previous != sink && !OnOwnThread())
        state.changed.wait(lock, [&] { return !state.calling; });
}

bool CMLEngineThread::HasSink()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->sink != nullptr;
}

int32_t CMLEngineThread::Raise(const std::string& text)
{
    State& state = *m_state;
    std::unique_lock<std::mutex> lock(state.mutex);
    if (state.stop || !state.sink || OnOwnThread())
        return VYR_E_FAIL;
    const uint64_t number = Queue(state, text);
    state.changed.wait(lock, [&] { return state.done >= number; });
    return state.stop ? VYR_E_FAIL : VYR_OK;
}

void CMLEngineThread::WaitIdle()
{
    State& state = *m_state;
    std::unique_lock<std::mutex> lock(state.mutex);
    if (OnOwnThread())
        return;
    // The count is fixed here, so calls queued during the wait do not prolong it.
    const uint64_t due = state.queued;
    state.changed.wait(lock, [&] { return state.done >= due; });
}

void CMLEngineThread::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->stop = true;
        m_state->changed.notify_all();
    }
    if (!m_thread.joinable())
        return;
    // A thread cannot join itself; once detached it still holds its own reference to the state and
    // winds down on that.
    if (OnOwnThread())
        m_thread.detach();
    else
        m_thread.join();
}

} // namespace kodo
