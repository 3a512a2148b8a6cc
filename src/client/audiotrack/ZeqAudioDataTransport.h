#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "zeq/ZeqIdentity.h"
#include "ZeqObjectRef.h"
#include "corekit/mutex.h"
#include "tavaudioengine/ITavAeTransport.h"
#include "tavaudioengine/ITavAudioEngine.h"
#include "velo/IRTPChannel.h"
#include "velo/VELOMediaData.h"
#include "zeq/ZeqMediaTypes.h"
#include "zeq/ZeqResult.h"

namespace zeqStore {
class ITrackvaultEntity;
}

namespace zeq {

// The codec type the RTP stack is told for a packet of an engine payload
// type; an unknown type counts as Opus.
[[nodiscard]] ZeqCodecType GetZEQCodecType(int32_t enginePayloadType);

// The library's side of the audio engine's transport of a send channel.
class IZEQAudioDataTransport : public ITavAeTransport {};

// Carries the encoded packets of one send channel of the audio engine to an
// RTP channel: the engine calls SendPacket on its own threads for every
// packet; the owning track binds the channel and reads the counters.
//
// Locks: m_mutexChannel guards the channel and the byte and interval
// counters; m_mutexVid the VID list; m_mutexStat the three statistics
// blocks. No two of them are ever held together, and none is held while
// the RTP channel sends: it calls the application's transport, which may
// call back into the library (bind another channel, stop the track). The
// send holds a reference on the channel instead, and on the transport
// itself: the application's transport may end the track from inside the
// send (UnInit lets go of the transport), and the send still writes the
// record afterwards. The record and
// the sequence number belong to SendPacket alone (the engine never calls it
// twice at once for one channel).
class CAudioDataTransport : public IZEQAudioDataTransport,
                            public ZEQIdentity,
                            public std::enable_shared_from_this<CAudioDataTransport> {
public:
    // Registers the transport with the engine for the channel.
    CAudioDataTransport(int32_t channelId, std::weak_ptr<ITavAudioEngine> engine);
    ~CAudioDataTransport() override;
    CAudioDataTransport(const CAudioDataTransport&) = delete;
    CAudioDataTransport& operator=(const CAudioDataTransport&) = delete;

    // ITavAeTransport, on the engine's threads.
    int32_t SendPacket(int32_t channelId, TAV_RtpMediaData* data) override;
    int32_t SendRTCPPacket(int32_t channelId, const void* data, int32_t length) override;
    int32_t SendDTMFPacket(ZeqDTMFEvent event, int16_t volume, int16_t duration) override;

    // Holds one reference on the channel; null unbinds.
    void SetRTPChnnel(velo::IRTPChannel* channel);
    // The VIDs every following packet carries; a null list or a count of 0
    // empties it.
    void SetVid(const uint8_t* vids, uint8_t count);
    // Low 32 bits the call id, bits 32 to 35 the session type; renews the
    // entity. 0.
    int32_t setIdentityInDataTransport(uint64_t identity);
    [[nodiscard]] ZEQRESULT dtCreateTrackvaultEntity();
    // From now on packet times follow an external clock starting at `base`
    // ms, 20 ms per packet.
    void SetExternalTimestamp(uint32_t base);
    [[nodiscard]] uint32_t GetExternalTimestamp() const;
    // Payload bytes sent since the owner last set the counter.
    [[nodiscard]] uint32_t GetTotleByteSent();
    void SetTotleByteSent(uint32_t bytes);
    // Max, min and mean of the samples since the previous read, which
    // starts the next period.
    void GetAerlStatistics(float& max, float& min, float& mean);
    void GetNoiseStatistics(float& max, float& min, float& mean);
    void GetSpeechLevelStatistics(float& max, float& min, float& mean);
    // Wall clock in ms truncated to 32 bits, 0 when it cannot be read. 0.
    static int32_t GetClientCurrentTime(uint32_t& ms);

    [[nodiscard]] int32_t GetChannelId() const { return m_iChannelId; }
    [[nodiscard]] zeqStore::ITrackvaultEntity* GetTrackvaultEntity() const { return m_pAudioStatInfo; }
    // The record as the last packet left it (for tests and benchmarks).
    [[nodiscard]] const velo::VELOMediaData& MediaData() const { return m_mediaData; }

    // Set by the owning tracks and read once per packet: drop every packet
    // (the inverse of the sending-data option), packets may be sent, the
    // interpretation id (written into the record while at most 255), the
    // audio CSI of every record.
    std::atomic<bool> m_bStopSending{false};
    std::atomic<bool> m_bSendEnabled{true};
    std::atomic<uint32_t> m_uQVFID{0};
    std::atomic<int32_t> m_iAudioCsi{-1};
    // An encoded packet came from the engine since the channel was last
    // cleared; read by the track's statistics thread.
    std::atomic<bool> m_bPacketSent{false};

private:
    struct StatBlock {
        float max;
        float min;
        float sum;
        int32_t count;
    };
    static constexpr StatBlock kAerlStart{-1.0f, 1000.0f, 0.0f, 0};
    static constexpr StatBlock kLevelStart{-100.0f, 0.0f, 0.0f, 0};

    void FillRecord(const TAV_RtpMediaData& data);
    void ApplyExternalTimestamp(const TAV_RtpMediaData& data);
    void TraceQVFID();
    void AttachVids();
    void SampleStatistics(ITavAudioEngine& engine);
    void Fold(StatBlock& block, int32_t answer, float value);
    void ReadBlock(StatBlock& block, const StatBlock& start, float emptyMean, float& max, float& min, float& mean);
    [[nodiscard]] int32_t SendRecord();
    [[nodiscard]] CZeqObjectRef<velo::IRTPChannel> BoundChannel();
    [[nodiscard]] int32_t EntityKind() const;

    std::weak_ptr<ITavAudioEngine> m_pEngine;
    int32_t m_iChannelId;
    velo::IRTPChannel* m_pRTPchanel = nullptr;
    velo::VELOMediaData m_mediaData{};
    corekit::CRkMutexThreadRecursive m_mutexChannel;
    uint32_t m_uIntervalStartMs = 0xFFFFFFFFu;
    uint32_t m_uIntervalPackets = 0;
    uint16_t m_usSeqNum = 0;
    uint32_t m_uCreateTimeMs = 0;
    zeqStore::ITrackvaultEntity* m_pAudioStatInfo = nullptr;
    std::vector<uint8_t> m_vecVid;
    corekit::CRkMutexThreadRecursive m_mutexVid;
    std::atomic<bool> m_bExternalTimestamp{false};
    std::atomic<uint32_t> m_uExternalTimestamp{0};
    corekit::CRkMutexThreadRecursive m_mutexStat;
    StatBlock m_aerlStat = kAerlStart;
    StatBlock m_noiseStat = kLevelStart;
    StatBlock m_speechLevelStat = kLevelStart;
    uint32_t m_nTotalBytesend = 0;
    // The VIDs of the packet being sent; keeps its room between packets.
    std::vector<uint8_t> m_vecVidSending;
};

} // namespace zeq
