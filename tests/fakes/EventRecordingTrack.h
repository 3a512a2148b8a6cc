#pragma once
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "fakes/FakeMediaTrack.h"

// A track that keeps a copy of every event a session sends it and answers
// the bandwidth options the session reads. Safe to call from any thread.
namespace zeqtest {

class EventRecordingTrack : public FakeMediaTrack {
public:
    struct Event {
        zeq::ZeqTrackEvent event;
        std::vector<uint8_t> data;
        uint32_t size;
        // The VID bytes a stream-information record points at, copied
        // during the call.
        std::vector<uint8_t> vids;
    };

    EventRecordingTrack(zeq::ZeqTrackType type, int32_t role, uint32_t label) : FakeMediaTrack(type, role)
    {
        (void)SetTrackLabel(label);
    }

    ZEQRESULT SendEvent(zeq::ZeqTrackEvent event, void* data, uint32_t size) override
    {
        Event copy{event, {}, size, {}};
        if (data) {
            const auto* bytes = static_cast<const uint8_t*>(data);
            copy.data.assign(bytes, bytes + size);
        }
        if (event == zeq::ZeqTrackEvent_StreamInfo && data && size >= 24) {
            uint8_t count = 0;
            const uint8_t* vids = nullptr;
            std::memcpy(&count, copy.data.data() + 12, 1);
            std::memcpy(&vids, copy.data.data() + 16, sizeof(vids));
            if (vids)
                copy.vids.assign(vids, vids + count);
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(std::move(copy));
        return eventResult;
    }

    ZEQRESULT SetOption(zeq::ZeqTrackOption option, void* value, uint32_t size) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return FakeMediaTrack::SetOption(option, value, size);
    }

    ZEQRESULT GetOption(zeq::ZeqTrackOption option, void* value, uint32_t size) override
    {
        if (option == zeq::ZeqTrackOption_Bandwidth) {
            if (!answersBandwidth || size != sizeof(bandwidth))
                return ZEQ_E_INVALIDARG;
            std::memcpy(value, bandwidth, sizeof(bandwidth));
            return ZEQ_S_OK;
        }
        if (option == zeq::ZeqTrackOption_AdaptiveBandwidthConfig) {
            if (!answersAdaptiveConfig || size != sizeof(adaptiveConfig))
                return ZEQ_E_INVALIDARG;
            std::memcpy(value, adaptiveConfig, sizeof(adaptiveConfig));
            return ZEQ_S_OK;
        }
        return FakeMediaTrack::GetOption(option, value, size);
    }

    std::vector<Event> Events() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    size_t EventCount() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events.size();
    }

    // A field of an event record at a byte offset.
    template <class T>
    static T Field(const Event& event, size_t offset)
    {
        T value{};
        if (offset + sizeof(T) <= event.data.size())
            std::memcpy(&value, event.data.data() + offset, sizeof(T));
        return value;
    }

    ZEQRESULT eventResult = ZEQ_S_OK;
    bool answersBandwidth = true;
    uint32_t bandwidth[3] = {0, 0, 0};
    bool answersAdaptiveConfig = false;
    uint8_t adaptiveConfig[28] = {};

private:
    mutable std::mutex m_mutex;
    std::vector<Event> m_events;
};

} // namespace zeqtest
