#pragma once
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "zeq/IZeqMediaDeviceNotifier.h"

namespace zeqtest {

// One camera change as an observer received it.
struct CameraChange {
    std::string observer; // the observer's name
    std::string guid;     // the text up to its length
    const char* pGUID;
    uint32_t length;
    uint32_t changeType;
    zeq::IZeqMediaEventNotifier* notifier;
    std::thread::id thread;
};

// Records the camera changes it is told of, from any thread, into a log
// that several observers may share (so that their order shows).
class CameraObserver : public zeq::IZeqMediaDeviceObserver {
public:
    struct Log {
        std::mutex mutex;
        std::vector<CameraChange> changes;

        std::vector<CameraChange> Changes()
        {
            std::lock_guard<std::mutex> lock(mutex);
            return changes;
        }
    };

    CameraObserver(std::string name, Log& log) : m_name(std::move(name)), m_log(log) {}

    ZEQRESULT OnDeviceChanged(zeq::IZeqMediaEventNotifier* pNotifier, zeq::_tagEventDataDeviceChanged& event) override
    {
        std::string guid;
        if (event.pGUID && static_cast<int32_t>(event.uLength) > 0)
            guid.assign(event.pGUID, event.uLength);
        std::lock_guard<std::mutex> lock(m_log.mutex);
        m_log.changes.push_back(CameraChange{
            m_name, guid, event.pGUID, event.uLength, event.uChangeType, pNotifier, std::this_thread::get_id()});
        return ZEQ_S_OK;
    }

private:
    std::string m_name;
    Log& m_log;
};

} // namespace zeqtest
