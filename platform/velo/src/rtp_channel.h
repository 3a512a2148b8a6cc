#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "corekit/mutex.h"
#include "corekit/ref_counted.h"
#include "media_clock.h"
#include "nack_list.h"
#include "rate_window.h"
#include "rtcp_reception.h"
#include "rtx_history.h"
#include "self_reference.h"
#include "velo/RtcpWire.h"
#include "session_core.h"
#include "velo/IRTPChannel.h"
#include "velo/RtpPacket.h"
#include "velo/VELOVideoMediaData.h"
#include "velo/testing.h"

namespace velo {

// The RFC 8285 one-byte header-extension elements of an outgoing packet
// (the VID list and the carried engine data); no block without elements.
struct OneByteExtension {
    static constexpr uint8_t kMaxElementBytes = 16;
    static constexpr size_t kMaxElements = 2;
    struct Element {
        uint8_t uId = 0;
        uint8_t uCount = 0;
        const uint8_t* pData = nullptr;
    };
    Element elements[kMaxElements];
    size_t uElements = 0;

    // Adds an element of 1 to kMaxElementBytes bytes while there is room.
    void Add(uint8_t id, uint8_t count, const uint8_t* data);
    [[nodiscard]] size_t Bytes() const;
    // Writes the whole extension block at `pos`; the end of it.
    uint8_t* Write(uint8_t* pos) const;
};

// The channel of one track label: parses received RTP and delivers its
// media to the sink, packs media into RTP and sends it through the
// session's transport.
class CRTPChannel : public corekit::CRefCounted<IRTPChannel> {
public:
    static constexpr int kTelephoneEventEndPackets = 3;
    // A padding probe: this many padding-only packets (RFC 3550 padding)
    // of this many padding bytes each.
    static constexpr int kProbePackets = 3;
    static constexpr uint8_t kProbePaddingBytes = 255;
    static constexpr uint32_t kGamestateMediaKind = 4;

    CRTPChannel(std::shared_ptr<CSessionCore> core, uint32_t label, uint32_t ssrc, uint16_t firstSequence);

    int32_t ReceiveRTPPacket(zeq::IZeqMediaPackage* package) override;
    int32_t ReceiveRTPPacket(uint8_t* data, uint32_t size, bool discard) override;
    int32_t CheckChannel() override;
    int32_t SendMediaData(VELOMediaData* data) override;
    int32_t SetMediaDataRecvSink(IMediaDataRecvSink* sink) override;
    int32_t SendDTMF(uint8_t event, uint16_t duration, uint8_t volume) override;
    int32_t InsertRTPDataHook(zeq::IZeqExternalRenderer* renderer, bool dataTerminatedAtRTP, bool type9) override;
    int32_t RemoveRTPDataHook() override;

    // What the channel saw of its stream, for the session's statistics.
    struct StreamFigures {
        uint64_t uSentBytes = 0;
        uint64_t uReceivedBytes = 0;
        bool bReceived = false;   // a well-formed packet arrived
        uint32_t uRemoteSsrc = 0; // of the last packet received
        uint8_t uPayloadType = 0;
        std::vector<uint32_t> csis; // of the last packet received
        std::vector<uint8_t> vids;  // of the last packet received
        uint32_t uLost = 0;
        uint32_t uOutOfOrder = 0;
        uint32_t uDuplicates = 0;
        std::array<uint32_t, 80> lossBursts{};
        std::array<uint32_t, 240> outOfOrderGaps{};
        // Interarrival jitter of the last packet's source, in milliseconds,
        // once its clock is known.
        bool bJitter = false;
        uint32_t uJitterMs = 0;
        // Of what arrived, at the time the figures were asked for.
        uint32_t uBitRate = 0;
    };

    // One stream the channel has sent on, as its sender reports give it
    // and as the far end's report blocks about it said last.
    struct SentStreamFigures {
        uint32_t uSsrc = 0;
        uint32_t uStreamIndex = 0;
        uint32_t uPackets = 0;
        uint32_t uOctets = 0; // payload octets, without headers and padding
        uint64_t uBytes = 0;  // whole packets
        // The stream's RTP clock and bit rate at the time the figures
        // were asked for.
        uint32_t uTimestampNow = 0;
        uint32_t uBitRate = 0;
        uint32_t uClockRate = 0; // 0 when the payload type named none
        bool bReported = false;
        uint8_t uFractionLost = 0;
        int32_t iCumulativeLost = 0;
        uint32_t uJitterMs = 0;
        bool bRoundTrip = false;
        uint32_t uRoundTripMs = 0;
    };
    // The streams that have sent a packet, in stream order, as at `nowNtp`.
    std::vector<SentStreamFigures> SentStreams(uint64_t nowNtp) const;
    // The stream the far end's report block is about takes what it says
    // (the round trip from its LSR and DLSR at `arrivalNtp`); false when
    // the block names no stream of the channel.
    [[nodiscard]] bool NoteReportBlock(const wire::RtcpReportBlock& block, uint64_t arrivalNtp);
    // The stream index of an SSRC the channel sends; false for any other.
    [[nodiscard]] bool StreamIndexOf(uint32_t ssrc, uint32_t& index) const;
    // A report block about each source received, for a report at `nowNtp`.
    void FillReceptionBlocks(uint64_t nowNtp, std::vector<wire::RtcpReportBlock>& blocks);
    // A sender report of a source the channel receives.
    void NoteSenderReport(uint32_t ssrc, uint64_t senderNtp, uint64_t arrivalNtp);

    // A NACK of the far end about `mediaSsrc`: each packet named that the
    // stream still holds is re-sent as a retransmission (RFC 4588), at
    // most once per round trip (rtp_channel_rtx.cpp). The count re-sent;
    // 0 when retransmission is off or the channel does not send the SSRC.
    size_t AnswerNack(uint32_t mediaSsrc, const std::vector<uint16_t>& sequences);

    uint32_t Label() const { return m_uLabel; }
    uint32_t Ssrc() const { return m_streams[0].uSsrc; }
    testing::ChannelCounters Counters() const;
    // What arrived, its bit rate as at `nowNtp`.
    StreamFigures Figures(uint64_t nowNtp) const;

private:
    ~CRTPChannel() override;

    [[nodiscard]] int32_t Receive(uint8_t* data, size_t size, bool discard);
    // SRTP's part of receiving (srtp_context.h): the packet made plain, or
    // counted and refused.
    [[nodiscard]] bool Unprotect(uint8_t*& data, size_t& size, std::vector<uint8_t>& plain);
    // Sequence, identifiers and sizes of one well-formed received packet.
    // `clockRate` is the RTP clock of its payload type, 0 when unknown;
    // `retransmitted` for one unwrapped from a retransmission, which the
    // RTCP figures of the original stream do not count. The packets of
    // its stream to ask for again go to `due`.
    void Observe(const RtpPacketView& packet, size_t size, uint32_t clockRate, bool retransmitted,
                 std::vector<uint16_t>& due);
    struct Source;
    // The figures of one remote source (at most kMaxSources of them; null
    // past that); only under m_figuresMutex.
    [[nodiscard]] Source* SourceLocked(uint32_t ssrc, uint32_t clockRate);
    // A retransmission made back into the packet it carries, in `plain`:
    // the original SSRC, sequence number and payload type (the one the
    // stream's media came with last). False when it carries no sequence
    // number or its stream was never received.
    [[nodiscard]] bool UnwrapRetransmission(uint8_t*& data, size_t& size, RtpPacketView& packet,
                                            std::vector<uint8_t>& plain);
    // Asks the sender of `mediaSsrc` again for `sequences` by a NACK.
    void SendNack(uint32_t mediaSsrc, const std::vector<uint16_t>& sequences);
    // How long a receiver waits before asking again, and a sender before
    // answering the same packet again: about a round trip.
    [[nodiscard]] uint32_t RetryMs() const;
    // A packet stream `index` sent, kept for retransmission while it is on.
    void KeepSent(uint32_t index, uint32_t ssrc, uint16_t sequence, const uint8_t* packet, size_t bytes);
    // The record's VIDs in the element the session configured for sending
    // them (at most 16 of them); none without such an element.
    [[nodiscard]] OneByteExtension VidExtension(const VELOMediaData& data) const;
    // Adds the engine data the record carries (bytes 0x7C to 0x8B) as the
    // session's carried element, unless they are all zero or the session
    // has no id left for it.
    void AddCarriedElement(const VELOMediaData& data, OneByteExtension& extension) const;
    // The carried element of a received packet into the record's bytes 0x58
    // to 0x67; an element of another length is refused (the bytes stay 0).
    void ReadCarriedElement(const RtpPacketView& packet, VELOMediaData& media) const;
    // Sends one packet with the next sequence number; only while the send
    // lock is held.
    // One encoded frame of a video record, packetised for its codec
    // (rtp_channel_video.cpp).
    [[nodiscard]] int32_t SendVideoFrame(const VELOVideoMediaData& frame);
    // One stream the channel sends: its SSRC, its sequence numbers and the
    // timestamp of its last media. Stream 0 is the channel's own; a video
    // sender's other streams (simulcast layers) get theirs on first use.
    struct SendStream {
        uint32_t uSsrc = 0;
        uint16_t uNextSequence = 0;
        uint32_t uLastTimestamp = 0;
        uint32_t uClockRate = 0;
        bool bStarted = false;
    };
    // The RTP clock of a payload type sent, for the streams' reports; 0
    // when the session names none.
    [[nodiscard]] uint32_t SendClockRate(uint32_t codecType, bool video) const;
    // The RTP clock a received payload type runs at, for its jitter: the
    // one the session names, else video's 90 kHz for a video session; 0
    // when unknown.
    [[nodiscard]] uint32_t ReceiveClockRate(bool known, uint32_t clockRate) const;
    // The stream of `index` (below kVeloVideoStreams), started on first use;
    // only while the send lock is held.
    [[nodiscard]] SendStream& StreamLocked(uint32_t index);
    // A packet built under the send lock and handed to the transport after
    // it, with what its going out counts for.
    struct PendingSend {
        COutgoingPacket packet;
        uint32_t uIndex = 0; // of its stream
        uint32_t uSsrc = 0;
        uint32_t uClockRate = 0;
        uint32_t uTimestamp = 0;
        uint32_t uPayloadOctets = 0; // of media; 0 for padding
        uint32_t uBytes = 0;
    };
    using SendBatch = std::vector<PendingSend>;
    // Builds one packet with the next sequence number into `batch`; only
    // while the send lock is held. With `padding` the payload is padding
    // only: the P bit is set and its last byte must hold the payload's
    // length.
    [[nodiscard]] int32_t SendLocked(SendBatch& batch, SendStream& stream, bool marker, uint8_t payloadType,
                                     uint32_t timestamp, const uint32_t* csrc, const uint8_t* payload,
                                     uint32_t payloadBytes, const OneByteExtension& extension = OneByteExtension{},
                                     bool padding = false);
    // Hands the packets of `batch` to the transport in order, with no lock
    // of the channel held (the transport may send again, or wait for a
    // thread that does); the first one refused ends the batch. VELO_OK or
    // the first refusal.
    [[nodiscard]] int32_t SendBatchOut(SendBatch& batch);
    // The media, then (when the transport took it) the probe built after it.
    [[nodiscard]] int32_t SendMediaAndProbe(SendBatch& media, SendBatch& probe);
    // Builds the packets of a frame into `batch`; only while the send lock
    // is held.
    [[nodiscard]] int32_t BuildVideoFrameLocked(const VELOVideoMediaData& frame, size_t room, uint8_t payloadType,
                                                uint32_t clockRate, SendBatch& batch);
    // A packet of the stream was handed to the transport at `handedNtp`
    // and taken: its report figures.
    void NoteSent(const PendingSend& sent, uint64_t handedNtp);
    // After media went out: the padding probe the session asks for, if
    // one is due, with the media's payload type and timestamp; only while
    // the send lock is held.
    void ProbeIfDueLocked(SendBatch& batch, SendStream& stream, uint8_t payloadType, uint32_t timestamp);

    const std::shared_ptr<CSessionCore> m_core;
    const uint32_t m_uLabel;

    corekit::CRkMutexPlainRecursive m_sinkMutex;
    IMediaDataRecvSink* m_pSink = nullptr;
    // The RTP data hook: gets every well-formed received packet whole; with
    // m_bHookTerminates the media stops there and the sink never sees it.
    zeq::IZeqExternalRenderer* m_pHook = nullptr;
    bool m_bHookTerminates = false;
    bool m_bHookType9 = false;

    std::mutex m_sendMutex;
    std::array<SendStream, kVeloVideoStreams> m_streams;
    uint32_t m_uProbeAnswered = 0; // the last probe request answered
    // One FU-A fragment being built; only under m_sendMutex.
    std::vector<uint8_t> m_fragment;

    // Counters that one lock guards are raised without a locked
    // instruction; readers load them without the lock. Received and
    // malformed under m_figuresMutex, delivered under m_sinkMutex; the
    // others are raised on more than one lock's paths and stay fetch_add.
    static void CountUnderLock(std::atomic<uint64_t>& counter)
    {
        counter.store(counter.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    std::atomic<uint64_t> m_uReceived{0};
    std::atomic<uint64_t> m_uDelivered{0};
    std::atomic<uint64_t> m_uDropped{0};
    std::atomic<uint64_t> m_uMalformed{0};
    std::atomic<uint64_t> m_uUnprotectFailed{0}; // under m_figuresMutex
    std::atomic<uint64_t> m_uSent{0};
    std::atomic<uint64_t> m_uSendFailed{0};
    std::atomic<uint64_t> m_uMutedNotSent{0};
    std::atomic<uint64_t> m_uSentBytes{0};

    // The report figures of the sent streams: a lock of their own, never
    // held across a call, as received RTCP reads them from inside a send
    // of a loopback transport.
    mutable corekit::CRkMutexPlain m_sentMutex;
    std::array<SentStreamFigures, kVeloVideoStreams> m_sent{};
    std::array<bool, kVeloVideoStreams> m_sentStarted{};
    std::array<CMediaClock, kVeloVideoStreams> m_sentClocks{};
    mutable std::array<CRateWindow, kVeloVideoStreams> m_sentRates{};

    // Retransmission of the sent streams: their recent packets and the
    // retransmission stream's own sequence numbers. A lock of its own,
    // never held across a call: a NACK is answered from whatever thread
    // delivers RTCP, the sender's own among them.
    struct RtxStream {
        uint32_t uMediaSsrc = 0;
        uint16_t uNextSequence = 0;
        std::unique_ptr<CRtxHistory> history; // made on the first packet kept
    };
    mutable corekit::CRkMutexPlain m_rtxMutex;
    std::array<RtxStream, kVeloVideoStreams> m_rtx;

    static constexpr size_t kMaxSources = kVeloVideoStreams;
    struct Source {
        uint32_t uSsrc = 0;
        uint32_t uClockRate = 0;
        uint8_t uPayloadType = 0; // of its last media, not retransmitted
        CRtcpReception reception;
        CNackList nacks;
    };
    mutable corekit::CRkMutexPlain m_figuresMutex;
    StreamFigures m_figures;
    mutable CRateWindow m_receivedRate; // under m_figuresMutex
    std::vector<Source> m_sources;      // under m_figuresMutex
    bool m_bSequenceStarted = false;
    uint16_t m_uHighestSequence = 0;
    uint64_t m_uReceivedBehind = 0; // the last 64 sequence numbers, under m_figuresMutex
};

} // namespace velo
