#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

#include "zeq/IZeqScreenCaptureEngineEventObserver.h"

namespace zeqtest {

// An observer of a capture engine that keeps its capture events.
class RecordingCaptureEventObserver : public zeq::IZeqScreenCaptureEngineEventObserver {
public:
    struct Event {
        zeq::IZeqMediaEventNotifier* notifier;
        int32_t event;
        int32_t value;
        void* detail;
    };

    ZEQRESULT OnCaptureStatusChanged(zeq::IZeqMediaEventNotifier*, zeq::ZeqExternalCapturerStatus) override
    {
        return ZEQ_S_OK;
    }
    ZEQRESULT OnCapturedWindowChanged(zeq::IZeqMediaEventNotifier*, int64_t*, uint32_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnCaptureDisplaySizeChanged(zeq::IZeqMediaEventNotifier*, zeq::_tagSize&) override { return ZEQ_S_OK; }
    ZEQRESULT OnError(zeq::IZeqMediaEventNotifier*, ZEQRESULT) override { return ZEQ_S_OK; }
    ZEQRESULT OnCapturePositionChanged(zeq::IZeqMediaEventNotifier*, int32_t, int32_t, int32_t, int32_t) override
    {
        return ZEQ_S_OK;
    }
    ZEQRESULT OnCaptureEvent(zeq::IZeqMediaEventNotifier* notifier, zeq::ZeqShareCaptureEvent event, int32_t data,
                             void* detail) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(Event{notifier, static_cast<int32_t>(event), data, detail});
        return ZEQ_S_OK;
    }

    std::vector<Event> Events() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Event> m_events;
};

} // namespace zeqtest
