/*
 * Gives notifier tests an owner for the notifier under test and observers that record what it
 * sends. The factory helpers wrap a new notifier in a holder, which shuts it down before giving up
 * its reference. The observers copy each callback's data under a mutex, and tests read snapshots
 * of those lists, so callbacks may arrive on other threads. A test's optional action runs after
 * the record is stored and the lock released.
 */
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ZeqAudioDeviceNotifier.h"
#include "ZeqAudioEngineStatusNotifier.h"
#include "fakes/AudioDeviceTestSupport.h"
#include "zeq/IZeqAudioEngineStatusNotifier.h"
#include "zeq/IZeqMediaDeviceNotifier.h"

namespace zeqtest {

// A notifier as the media engine holds it: one reference, and UnInit before
// that reference goes.
template <class Interface, class Impl>
class NotifierHolder {
public:
    NotifierHolder() = default;
    explicit NotifierHolder(Interface* p) : m_p(p) {}
    ~NotifierHolder() { reset(); }
    NotifierHolder(const NotifierHolder&) = delete;
    NotifierHolder& operator=(const NotifierHolder&) = delete;
    // Only assignment moves; there is no move constructor. The Make functions below can still
    // return a holder because C++17 builds the returned temporary in place, but returning a named
    // local holder would not compile.
    NotifierHolder& operator=(NotifierHolder&& other) noexcept
    {
        if (this != &other) {
            // The old notifier is shut down before the new one is taken over. The self check above
            // keeps an assignment to itself from destroying what it holds.
            reset();
            m_p = other.m_p;
            other.m_p = nullptr;
        }
        return *this;
    }

    Interface* get() const { return m_p; }
    Interface* operator->() const { return m_p; }
    // An unchecked downcast: the held object must really be an Impl.
    Impl* impl() const { return static_cast<Impl*>(m_p); }
    void reset()
    {
        if (!m_p)
            return;
        // Must come while the reference is still held, since the object may be gone after Release.
        // Nulling the pointer afterwards makes a second reset do nothing.
        impl()->UnInit();
        m_p->Release();
        m_p = nullptr;
    }

private:
    Interface* m_p = nullptr;
};

using DeviceNotifier = NotifierHolder<zeq::IZeqMediaDeviceNotifier, zeq::CZeqAudioDeviceNotifier>;
using StatusNotifier = NotifierHolder<zeq::IZeqAudioEngineStatusNotifier, zeq::CZeqAudioEngineStatusNotifier>;

inline DeviceNotifier MakeDeviceNotifier(ITAVDeviceEnumerator* enumerator, zeq::ZeqDeviceInOutType direction)
{
    return DeviceNotifier(zeq::CreateAudiotDeviceNotifier(enumerator, direction));
}

// Takes a weak pointer, so the argument itself does not keep the engine alive.
inline StatusNotifier MakeStatusNotifier(std::weak_ptr<ITavAudioEngine> engine)
{
    return StatusNotifier(zeq::CreateZeqAudioEngineStatusNotifier(std::move(engine)));
}

// The count of an object as seen from outside, without changing it.
inline uint32_t RefsOf(zeq::IZeqUnknown* object) { return object->GetRefCount(); }

// One record as an observer saw it.
struct DeviceEvent {
    bool bNullGUID = true;
    std::string guid;         // the text up to the stated length
    bool bTerminated = false; // a NUL right after the stated length
    uint32_t uLength = 0;
    uint32_t uChangeType = 0;
    zeq::IZeqMediaEventNotifier* pNotifier = nullptr;
    std::thread::id thread;
};

// Records every device change; may run an action inside its callback.
class RecordingDeviceObserver final : public zeq::IZeqMediaDeviceObserver {
public:
    ZEQRESULT OnDeviceChanged(zeq::IZeqMediaEventNotifier* pNotifier, zeq::_tagEventDataDeviceChanged& event) override
    {
        DeviceEvent seen;
        seen.bNullGUID = event.pGUID == nullptr;
        if (event.pGUID) {
            seen.guid.assign(event.pGUID, event.uLength);
            // Reads one byte past the stated length, so the sender's buffer must extend that far:
            // for a length of 3 it looks at index 3.
            seen.bTerminated = event.pGUID[event.uLength] == '\0';
        }
        seen.uLength = event.uLength;
        seen.uChangeType = event.uChangeType;
        seen.pNotifier = pNotifier;
        seen.thread = std::this_thread::get_id();
        {
            // The block ends before the action runs. std::mutex is not recursive, so an action
            // that called Events() under this lock would deadlock.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_events.push_back(seen);
        }
        if (action)
            action();
        return ZEQ_S_OK;
    }

    std::vector<DeviceEvent> Events() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    std::vector<uint32_t> Types() const
    {
        std::vector<uint32_t> types;
        // Goes through Events(), which locks for itself; taking the mutex here as well would
        // deadlock.
        for (const DeviceEvent& e : Events())
            types.push_back(e.uChangeType);
        return types;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.clear();
    }

    // Not covered by the mutex, so set it before callbacks can arrive.
    std::function<void()> action;

private:
    mutable std::mutex m_mutex;
    std::vector<DeviceEvent> m_events;
};

struct StatusEvent {
    zeq::_tagEventAudioEngineStatus status{};
    bool bDevice = false;
    // Meaningful only when bDevice is true; otherwise it stays zeroed.
    zeq::_tagAudioDeviceErrorInfo device{};
};

struct EngineEvent {
    int type = 0;
    std::vector<uint8_t> data;
    // The size as stated by the caller, kept even when the data pointer was null and data is
    // empty.
    uint32_t size = 0;
};

struct ConfigRequest {
    int type = 0;
    void* buffer = nullptr;
    uint32_t size = 0;
    unsigned long threadId = 0;
};

// Records what the status notifier hands it; answers configuration requests
// with `configAnswer` (when set).
class RecordingStatusObserver final : public zeq::IZeqAudioEngineStatusObserver {
public:
    ZEQRESULT OnAudioEngineStatus(const zeq::_tagEventAudioEngineStatus& status,
                                  const zeq::_tagAudioDeviceErrorInfo* pDevice) override
    {
        StatusEvent seen;
        seen.status = status;
        seen.bDevice = pDevice != nullptr;
        if (pDevice)
            seen.device = *pDevice;
        Push(m_status, seen);
        if (action)
            action();
        return ZEQ_S_OK;
    }

    ZEQRESULT OnAudioEngineEvent(int eventType, const void* pData, uint32_t uSize) override
    {
        EngineEvent seen;
        seen.type = eventType;
        seen.size = uSize;
        if (pData)
            seen.data.assign(static_cast<const uint8_t*>(pData), static_cast<const uint8_t*>(pData) + uSize);
        Push(m_events, seen);
        if (action)
            action();
        return ZEQ_S_OK;
    }

    ZEQRESULT GetAudioConfigData(int configType, void* pBuffer, uint32_t& uSize, unsigned long threadId) override
    {
        // Recorded first, so the request keeps the size the caller offered and not the one written
        // below.
        Push(m_requests, ConfigRequest{configType, pBuffer, uSize, threadId});
        // An answer that does not fit is left out whole. A 4-byte answer sets uSize to 4 for an
        // 8-byte buffer; for a 2-byte buffer nothing changes, and the result is still ZEQ_S_OK.
        if (!configAnswer.empty() && pBuffer && uSize >= configAnswer.size()) {
            std::memcpy(pBuffer, configAnswer.data(), configAnswer.size());
            uSize = static_cast<uint32_t>(configAnswer.size());
        }
        return ZEQ_S_OK;
    }

    std::vector<StatusEvent> Status() const { return Read(m_status); }
    std::vector<EngineEvent> Events() const { return Read(m_events); }
    std::vector<ConfigRequest> Requests() const { return Read(m_requests); }

    std::string configAnswer;
    std::function<void()> action;

private:
    template <class T>
    void Push(std::vector<T>& list, const T& item)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        list.push_back(item);
    }
    template <class T>
    std::vector<T> Read(const std::vector<T>& list) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The copy is made while the lock is held, so the caller can walk through it freely while
        // new records arrive.
        return list;
    }

    mutable std::mutex m_mutex;
    std::vector<StatusEvent> m_status;
    std::vector<EngineEvent> m_events;
    std::vector<ConfigRequest> m_requests;
};

} // namespace zeqtest
