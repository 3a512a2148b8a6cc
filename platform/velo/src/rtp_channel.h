#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "corekit/ref_counted.h"
#include "session_core.h"
#include "velo/IRTPChannel.h"
#include "velo/testing.h"

namespace velo {

// The channel of one track label: parses received RTP and delivers its
// media to the sink, packs media into RTP and sends it through the
// session's transport.
class CRTPChannel : public corekit::CRefCounted<IRTPChannel> {
public:
    static constexpr uint8_t kTelephoneEventPayloadType = 101;
    static constexpr uint32_t kTelephoneEventClock = 8000;
    static constexpr int kTelephoneEventEndPackets = 3;

    CRTPChannel(std::shared_ptr<CSessionCore> core, uint32_t label, uint32_t ssrc, uint16_t firstSequence);

    int32_t ReceiveRTPPacket(zeq::IZeqMediaPackage* package) override;
    int32_t ReceiveRTPPacket(uint8_t* data, uint32_t size, bool discard) override;
    int32_t CheckChannel() override;
    int32_t SendMediaData(VELOMediaData* data) override;
    int32_t SetMediaDataRecvSink(IMediaDataRecvSink* sink) override;
    int32_t SendDTMF(uint8_t event, uint16_t duration, uint8_t volume) override;
    int32_t InsertRTPDataHook(zeq::IZeqExternalRenderer* renderer, bool dataTerminatedAtRTP, bool type9) override;
    int32_t RemoveRTPDataHook() override;

    uint32_t Label() const { return m_uLabel; }
    uint32_t Ssrc() const { return m_uSsrc; }
    testing::ChannelCounters Counters() const;

private:
    ~CRTPChannel() override;

    [[nodiscard]] int32_t Receive(uint8_t* data, size_t size, bool discard);
    // Sends one packet with the next sequence number; only while the send
    // lock is held.
    [[nodiscard]] int32_t SendLocked(bool marker, uint8_t payloadType, uint32_t timestamp, const uint32_t* csrc,
                                     const uint8_t* payload, uint32_t payloadBytes);

    const std::shared_ptr<CSessionCore> m_core;
    const uint32_t m_uLabel;
    const uint32_t m_uSsrc;

    std::recursive_mutex m_sinkMutex;
    IMediaDataRecvSink* m_pSink = nullptr;
    // The RTP data hook: gets every well-formed received packet whole; with
    // m_bHookTerminates the media stops there and the sink never sees it.
    zeq::IZeqExternalRenderer* m_pHook = nullptr;
    bool m_bHookTerminates = false;
    bool m_bHookType9 = false;

    std::mutex m_sendMutex;
    uint16_t m_uNextSequence;
    uint32_t m_uLastTimestamp = 0;

    std::atomic<uint64_t> m_uReceived{0};
    std::atomic<uint64_t> m_uDelivered{0};
    std::atomic<uint64_t> m_uDropped{0};
    std::atomic<uint64_t> m_uMalformed{0};
    std::atomic<uint64_t> m_uSent{0};
    std::atomic<uint64_t> m_uSendFailed{0};
};

} // namespace velo
