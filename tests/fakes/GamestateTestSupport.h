#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

#include "zeq/IZeqGamestateTrack.h"

namespace zeqtest {

// Keeps every payload an observer of a remote gamestate track gets, in
// the order of the calls; `order` (when set) hears the observer's tag.
class RecordingGamestateObserver : public zeq::IZeqRemoteGamestateTrackObserver {
public:
    struct Payload {
        const unsigned char* pointer;
        std::vector<uint8_t> bytes;
        uint32_t length;
        uint32_t timestamp;
        uint32_t csi;
    };

    explicit RecordingGamestateObserver(int tag = 0, std::vector<int>* order = nullptr) : m_iTag(tag), m_pOrder(order)
    {
    }

    ZEQRESULT OnRecvGamestateData(unsigned char* data, uint32_t length, uint32_t timestamp, uint32_t csi) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        payloads.push_back({data, data ? std::vector<uint8_t>(data, data + length) : std::vector<uint8_t>(), length,
                            timestamp, csi});
        if (m_pOrder)
            m_pOrder->push_back(m_iTag);
        return ZEQ_E_FAIL; // not used by the track
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return payloads.size();
    }

    std::vector<Payload> payloads;

private:
    const int m_iTag;
    std::vector<int>* const m_pOrder;
    std::mutex m_mutex;
};

} // namespace zeqtest
