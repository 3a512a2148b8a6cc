#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "ZeqTrace.h"
#include "zeq/ZeqResult.h"

namespace zeq {

// Brings a device that its owner opens through the audio device manager to
// the state the owner last asked for, with the device manager's calls made
// outside every lock of the owner: the manager's close waits for a block in
// delivery, and the delivery's callbacks (a data sink, a play status sink)
// may call the owner again on their thread.
//
// One thread at a time makes the calls. A thread that asks while another is
// at it leaves the work to that one, which goes round until the state is
// the one last asked for. A thread asking for the open state while another
// thread's open call is under way takes that call's answer, waiting for it:
// an open waits for no delivery, and answering 0 before it ends would tell
// the caller "opened" of a device whose open may fail. No other ask waits,
// so a delivery callback never waits here for a close that waits for it.
class CZeqDeviceOpening {
public:
    // Makes the open (true) or close call; `result` is its answer, and the
    // call returns whether the device is now in the state asked for.
    using DeviceCall = std::function<bool(bool bOpen, ZEQRESULT& result)>;

    // Asks for the open or closed state. The answer of the last call this
    // thread made, or of the open call under way on another thread when this
    // asks for the open state; ZEQ_S_OK when it made none otherwise (the
    // state was there already, or another thread is making the calls). A
    // call that does not reach the state asked for ends the round and leaves
    // the state as it is.
    [[nodiscard]] ZEQRESULT Want(bool bOpen, const DeviceCall& call)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_bWanted = bOpen;
        if (m_bBusy) {
            // The driver's own call may come back here (a status sink told
            // from inside the open): it never waits for itself.
            const bool wait = bOpen && m_bOpening && m_driver != std::this_thread::get_id();
            return wait ? AnswerOfTheOpenUnderWay(lock) : ZEQ_S_OK;
        }
        m_bBusy = true;
        m_driver = std::this_thread::get_id();
        ZEQRESULT result = ZEQ_S_OK;
        while (m_bOpen != m_bWanted) {
            const bool target = m_bWanted;
            m_bOpening = target;
            lock.unlock();
            const bool reached = call(target, result);
            lock.lock();
            if (target)
                NoteOpenAnswered(reached, result);
            if (reached)
                m_bOpen = target;
            else
                m_bWanted = m_bOpen;
        }
        m_bBusy = false;
        m_driver = std::thread::id();
        return result;
    }

    // Whether the device is open or being opened.
    [[nodiscard]] bool IsOpenOrWanted() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bOpen || m_bWanted;
    }

private:
    // Under m_mutex: the open call under way has answered.
    void NoteOpenAnswered(bool reached, ZEQRESULT result)
    {
        m_bOpening = false;
        m_openAnswer = reached || result != ZEQ_S_OK ? result : ZEQ_E_FAIL;
        ++m_uOpensAnswered;
        m_openAnswered.notify_all();
    }
    // Waits, with m_mutex given up meanwhile, for the answer of the open
    // call under way; the line is written without the mutex, since a trace
    // may reach the application.
    [[nodiscard]] ZEQRESULT AnswerOfTheOpenUnderWay(std::unique_lock<std::mutex>& lock)
    {
        const uint64_t answered = m_uOpensAnswered;
        lock.unlock();
        ZEQ_TRACE_INFO_LINE("CZeqDeviceOpening::Want, another thread opens the device, waiting for its answer");
        lock.lock();
        m_openAnswered.wait(lock, [&] { return m_uOpensAnswered != answered; });
        return m_openAnswer;
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_openAnswered;
    bool m_bWanted = false;
    bool m_bOpen = false;
    bool m_bBusy = false;
    bool m_bOpening = false;  // an open call is under way
    std::thread::id m_driver; // the thread making the calls, while m_bBusy
    ZEQRESULT m_openAnswer = ZEQ_S_OK;
    uint64_t m_uOpensAnswered = 0;
};

} // namespace zeq
