#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

#include "fakes/FakeRTPChannel.h"

namespace zeqtest {

// A recording channel that keeps a copy of every media-data record it is
// handed (with its payload and VIDs) and every DTMF event.
class RecordingRTPChannel : public FakeRTPChannel {
public:
    struct SentMedia {
        velo::VELOMediaData record;
        std::vector<uint8_t> payload;
        std::vector<uint8_t> vids;
    };
    struct SentDtmf {
        uint8_t event;
        uint16_t duration;
        uint8_t volume;
    };

    int32_t SendMediaData(velo::VELOMediaData* data) override
    {
        std::lock_guard<std::mutex> lock(m_sentMutex);
        SentMedia media{*data, {}, {}};
        if (data->pPayload)
            media.payload.assign(data->pPayload, data->pPayload + data->uPayloadLength);
        if (data->pVIDs)
            media.vids.assign(data->pVIDs, data->pVIDs + data->uVIDCount);
        m_sent.push_back(std::move(media));
        return sendResult;
    }
    int32_t SendDTMF(uint8_t event, uint16_t duration, uint8_t volume) override
    {
        std::lock_guard<std::mutex> lock(m_sentMutex);
        m_dtmf.push_back({event, duration, volume});
        return sendResult;
    }
    std::vector<SentMedia> Sent()
    {
        std::lock_guard<std::mutex> lock(m_sentMutex);
        return m_sent;
    }
    std::vector<SentDtmf> Dtmf()
    {
        std::lock_guard<std::mutex> lock(m_sentMutex);
        return m_dtmf;
    }
    size_t SentCount()
    {
        std::lock_guard<std::mutex> lock(m_sentMutex);
        return m_sent.size();
    }

private:
    std::mutex m_sentMutex;
    std::vector<SentMedia> m_sent;
    std::vector<SentDtmf> m_dtmf;
};

} // namespace zeqtest
