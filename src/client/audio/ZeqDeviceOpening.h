#pragma once
#include <functional>
#include <mutex>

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
// the one last asked for, so nobody ever waits here for a device call.
class CZeqDeviceOpening {
public:
    // Makes the open (true) or close call; `result` is its answer, and the
    // call returns whether the device is now in the state asked for.
    using DeviceCall = std::function<bool(bool bOpen, ZEQRESULT& result)>;

    // Asks for the open or closed state. The answer of the last call this
    // thread made, or ZEQ_S_OK when it made none (the state was there
    // already, or another thread is making the calls). A call that does not
    // reach the state asked for ends the round and leaves the state as it is.
    [[nodiscard]] ZEQRESULT Want(bool bOpen, const DeviceCall& call)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_bWanted = bOpen;
        if (m_bBusy)
            return ZEQ_S_OK;
        m_bBusy = true;
        ZEQRESULT result = ZEQ_S_OK;
        while (m_bOpen != m_bWanted) {
            const bool target = m_bWanted;
            lock.unlock();
            const bool reached = call(target, result);
            lock.lock();
            if (reached)
                m_bOpen = target;
            else
                m_bWanted = m_bOpen;
        }
        m_bBusy = false;
        return result;
    }

    // Whether the device is open or being opened.
    [[nodiscard]] bool IsOpenOrWanted() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bOpen || m_bWanted;
    }

private:
    mutable std::mutex m_mutex;
    bool m_bWanted = false;
    bool m_bOpen = false;
    bool m_bBusy = false;
};

} // namespace zeq
