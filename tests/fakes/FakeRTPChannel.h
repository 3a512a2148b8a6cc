#pragma once
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "velo/IRTPChannel.h"

// A recording RTP channel. The test owns it; the count only records the
// references taken, and the last Release destroys nothing unless the channel
// was made with deleteOnLastRelease.
namespace zeqtest {

class FakeRTPChannel : public velo::IRTPChannel {
public:
    struct Hook {
        zeq::IZeqExternalRenderer* renderer;
        bool dataTerminatedAtRTP;
        bool type9;
        uint32_t refsDuringCall;
    };
    struct RawPacket {
        const uint8_t* data;
        uint32_t size;
        bool discard;
        uint32_t refsDuringCall;
    };

    // One record handed to SendMediaData: its bytes, the VIDs and the
    // payload it pointed at, and the references held during the call.
    struct SentRecord {
        velo::VELOMediaData record;
        std::vector<uint8_t> vids;
        std::vector<uint8_t> payload;
        uint32_t refsDuringCall;
        uint8_t bytes[sizeof(velo::VELOMediaData)];
    };
    // One SetMediaDataRecvSink call.
    struct SinkChange {
        velo::IMediaDataRecvSink* sink;
        uint32_t refsDuringCall;
    };

    explicit FakeRTPChannel(bool deleteOnLastRelease = false) : m_bDeleteOnLastRelease(deleteOnLastRelease) {}
    ~FakeRTPChannel() override;

    uint32_t AddRef() override { return ++m_refs; }
    uint32_t Release() override
    {
        const uint32_t left = --m_refs;
        if (left == 0 && m_bDeleteOnLastRelease)
            delete this;
        return left;
    }

    int32_t ReceiveRTPPacket(zeq::IZeqMediaPackage* package) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        packages.push_back(package);
        refsDuringPackage.push_back(m_refs.load());
        return receiveResult;
    }
    int32_t ReceiveRTPPacket(uint8_t* data, uint32_t size, bool discard) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        raw.push_back({data, size, discard, m_refs.load()});
        return receiveResult;
    }
    int32_t CheckChannel() override { return checkResult; }
    int32_t InsertRTPDataHook(zeq::IZeqExternalRenderer* renderer, bool dataTerminatedAtRTP, bool type9) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        hooks.push_back({renderer, dataTerminatedAtRTP, type9, m_refs.load()});
        return hookResult;
    }
    int32_t RemoveRTPDataHook() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        refsDuringHookRemoval.push_back(m_refs.load());
        return hookResult;
    }
    int32_t SendMediaData(velo::VELOMediaData* data) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (data) {
            SentRecord copy{*data, {}, {}, m_refs.load(), {}};
            std::memcpy(copy.bytes, data, sizeof copy.bytes);
            if (data->pVIDs)
                copy.vids.assign(data->pVIDs, data->pVIDs + data->uVIDCount);
            if (data->pPayload)
                copy.payload.assign(data->pPayload, data->pPayload + data->uPayloadLength);
            sent.push_back(std::move(copy));
        }
        return sendResult;
    }
    int32_t SetMediaDataRecvSink(velo::IMediaDataRecvSink* sink) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        this->sink = sink;
        sinkChanges.push_back({sink, m_refs.load()});
        return 0;
    }
    int32_t SendDTMF(uint8_t, uint16_t, uint8_t) override { return sendResult; }

    uint32_t Refs() const { return m_refs.load(); }

    int32_t receiveResult = 0;
    int32_t checkResult = 0;
    int32_t hookResult = 0;
    int32_t sendResult = 0;
    velo::IMediaDataRecvSink* sink = nullptr;
    std::vector<SentRecord> sent;
    std::vector<SinkChange> sinkChanges;
    std::vector<zeq::IZeqMediaPackage*> packages;
    std::vector<uint32_t> refsDuringPackage;
    std::vector<RawPacket> raw;
    std::vector<Hook> hooks;
    // One entry per RemoveRTPDataHook call: the references held during it.
    std::vector<uint32_t> refsDuringHookRemoval;

private:
    const bool m_bDeleteOnLastRelease;
    std::atomic<uint32_t> m_refs{0};
    std::mutex m_mutex;
};

} // namespace zeqtest
