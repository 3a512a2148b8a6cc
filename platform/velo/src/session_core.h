#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

#include "corekit/mutex.h"
#include "srtp_context.h"
#include "transport_gate.h"
#include "velo/VeloRecords.h"
#include "velo/VeloResult.h"

namespace zeq {
class IZeqMediaPackage;
class IZeqMediaPackageAllocator;
class IZeqMediaTransport;
} // namespace zeq

namespace velo {

// One packet built and protected for the session's transport, handed to it
// by Send with no lock of the stack held. While it lives it counts as a
// call of that transport (see CTransportGate).
class COutgoingPacket {
public:
    COutgoingPacket() = default;
    // Counts a call of the gate's transport in; Failed when there is none.
    explicit COutgoingPacket(std::shared_ptr<CTransportGate> gate);
    COutgoingPacket(COutgoingPacket&& other) noexcept;
    COutgoingPacket& operator=(COutgoingPacket&& other) noexcept;
    ~COutgoingPacket() { Drop(); }
    COutgoingPacket(const COutgoingPacket&) = delete;
    COutgoingPacket& operator=(const COutgoingPacket&) = delete;

    // The transport to build the packet for; null when there is none.
    bool HasTransport() const { return m_pTransport != nullptr; }
    // Takes over the package of the built packet (one reference).
    void SetBuilt(zeq::IZeqMediaPackage* package, bool rtcp);
    // Why the packet could not be built (VELO_OK once it is).
    void SetFailed(int32_t result);
    [[nodiscard]] int32_t Result() const { return m_iResult; }
    // Hands the packet to the transport, once: its answer (VELO_OK when it
    // took it), why the packet was not built, or VELO_ERR_NOT_READY when the
    // transport was replaced meanwhile.
    [[nodiscard]] int32_t Send();

private:
    // Lets go of the package and counts the call out.
    void Drop();

    std::shared_ptr<CTransportGate> m_gate;
    zeq::IZeqMediaTransport* m_pTransport = nullptr;
    zeq::IZeqMediaPackage* m_pPackage = nullptr;
    bool m_bRtcp = false;
    int32_t m_iResult = VELO_ERR_NOT_READY;
};

// What a session client shares with its channels: the transport, the
// package allocator, the payload-type map and the payload limit. It outlives
// the client while a channel still holds it, and is closed when the client
// goes, so that a channel kept longer only refuses.
class CSessionCore {
public:
    static constexpr uint32_t kRtpHeaderBytes = 12;
    static constexpr uint16_t kDefaultMaxPacketSize = 1196;

    explicit CSessionCore(uint32_t mediaKind) : m_uMediaKind(mediaKind) {}
    ~CSessionCore();
    CSessionCore(const CSessionCore&) = delete;
    CSessionCore& operator=(const CSessionCore&) = delete;

    uint32_t MediaKind() const { return m_uMediaKind; }

    void Close();
    bool IsOpen() const { return m_bOpen.load(); }

    void SetTransport(zeq::IZeqMediaTransport* transport);
    // Keeps one reference on the allocator.
    void SetAllocator(zeq::IZeqMediaPackageAllocator* allocator);

    // Builds one outgoing packet of `bytes` bytes in a package of the
    // session's allocator (`fill` writes it, under the transport lock),
    // protected for the transport, as RTCP when `rtcp`. A sender that must
    // keep its own order builds under its own lock and sends after it.
    template <class F>
    [[nodiscard]] COutgoingPacket BuildPacket(uint32_t bytes, F&& fill, bool rtcp = false);
    // Builds one packet and hands it to the transport at once.
    template <class F>
    int32_t SendPacket(uint32_t bytes, F&& fill, bool rtcp = false)
    {
        return BuildPacket(bytes, std::forward<F>(fill), rtcp).Send();
    }

    // Sends one RTCP compound; when the transport took it, each of its
    // packets is counted by type.
    [[nodiscard]] int32_t SendRtcp(const std::vector<uint8_t>& compound);
    // RTCP packets of a type sent so far.
    uint32_t RtcpSent(uint8_t type) const { return m_rtcpSent[type].load(std::memory_order_relaxed); }

    // Payload types, both ways.
    void SetPayloadType(const VELOCodecPayloadType& entry);
    // Forgets every payload type.
    void ClearPayloadTypes();
    // The payload type to send a codec with, and its clock when asked;
    // false when none was given for sending.
    bool SendPayloadType(uint32_t codecType, uint8_t& payloadType, uint32_t* clockRate = nullptr) const;
    // The codec and clock of a received payload type; false when unknown.
    bool ReceiveCodec(uint8_t payloadType, uint32_t& codecType, uint32_t& clockRate) const;

    // Padding probes: while switched on, each channel sends one probe after
    // its next media once per request (switching on and a reconnected
    // transport request one).
    void SetPaddingProbe(bool enable);
    void RequestPaddingProbe() { m_uProbeRequest.fetch_add(1); }
    // True once per request for the channel whose last answered request
    // `answered` holds (and updates).
    [[nodiscard]] bool PaddingProbeDue(uint32_t& answered) const;

    // Muting, per direction: a muted send side puts no media on the wire
    // (RTCP, telephone events and retransmissions go on); a muted receive
    // side still counts and reports what arrives but hands no media to the
    // channels' sinks.
    void SetSendMuted(bool muted) { m_bSendMuted.store(muted); }
    void SetReceiveMuted(bool muted) { m_bReceiveMuted.store(muted); }
    bool SendMuted() const { return m_bSendMuted.load(std::memory_order_relaxed); }
    bool ReceiveMuted() const { return m_bReceiveMuted.load(std::memory_order_relaxed); }

    // The payload limit leaves room in the packet for the header and for
    // what SRTP adds.
    uint32_t MaxPayloadSize() const { return m_uMaxPayloadSize.load(); }
    uint16_t MaxPacketSize() const { return m_uMaxPacketSize.load(); }
    // False (and nothing changes) for a size that leaves no room for a payload.
    [[nodiscard]] bool SetMaxPacketSize(uint16_t size);

    // SRTP of the sending side (kSrtpSending, the security direction 0)
    // and of the receiving side (kSrtpReceiving, any other direction).
    static constexpr uint32_t kSrtpSending = 0;
    static constexpr uint32_t kSrtpReceiving = 1;
    // Replaces one side's SRTP policy, then the payload limit.
    [[nodiscard]] int32_t SetSecurity(uint32_t side, const VELOSecurityRecord& record);
    // A received packet made plain: when the receiving side unprotects this
    // kind, `data` and `length` come to name the plain copy in `plain` (the
    // caller's bytes stay as they came). False when it fails SRTP.
    [[nodiscard]] bool MakePlain(uint8_t*& data, uint32_t& length, bool rtcp, std::vector<uint8_t>& plain);

    // The header-extension id of the VID element in a direction (1 send,
    // 2 receive); 0 when the session has none.
    uint8_t VidExtensionId(uint32_t direction) const;
    void SetVidExtensionId(uint32_t direction, uint8_t id);
    // The header-extension id of the element that carries the engine data
    // of a packet (record bytes 0x7C to 0x8B on send, 0x58 to 0x67 on
    // receive): the highest one-byte id that no configured extension of
    // the session uses, 0 when none is free.
    static constexpr uint8_t kDefaultCarriedExtensionId = 14;
    uint8_t CarriedExtensionId() const { return m_uCarriedExtensionId.load(); }
    void SetCarriedExtensionId(uint8_t id) { m_uCarriedExtensionId.store(id); }

    // Retransmission (RFC 4588, video sessions only): whether it is on, the
    // payload type of the retransmitted packets, and how long the senders
    // keep what they sent.
    static constexpr uint8_t kDefaultRtxPayloadType = 99; // after H.264's 97 and SVC's 98
    static constexpr uint32_t kMaxRtxHistoryMs = 1000;
    void SetRtx(bool enable) { m_bRtx.store(enable); }
    bool RtxOn() const { return m_bRtx.load(std::memory_order_relaxed); }
    void SetRtxPayloadType(uint8_t payloadType) { m_uRtxPayloadType.store(payloadType); }
    uint8_t RtxPayloadType() const { return m_uRtxPayloadType.load(std::memory_order_relaxed); }
    void SetRtxHistoryMs(uint32_t ms) { m_uRtxHistoryMs.store(ms); }
    uint32_t RtxHistoryMs() const { return m_uRtxHistoryMs.load(std::memory_order_relaxed); }
    // What retransmission did in the session, raised by its channels.
    struct RtxCounters {
        std::atomic<uint32_t> uNacksSent{0};
        std::atomic<uint32_t> uNacksReceived{0};
        std::atomic<uint32_t> uPacketsAsked{0};  // named by the NACKs received
        std::atomic<uint32_t> uRetransmitted{0}; // re-sent in answer
        std::atomic<uint32_t> uRtxReceived{0};   // retransmissions that came
        std::atomic<uint32_t> uRtxUseful{0};     // ... and filled a gap still open
    };
    RtxCounters& Rtx() { return m_rtx; }
    const RtxCounters& Rtx() const { return m_rtx; }

private:
    // Written under the map mutex; read by every received packet without it
    // (see m_uPayloadVersion), so each field is an atomic of its own.
    struct PayloadSlot {
        std::atomic<bool> bSend{false};
        std::atomic<bool> bReceive{false};
        std::atomic<uint32_t> uCodecType{0};
        std::atomic<uint32_t> uClockRate{0};
    };
    // Writes `entry` (or clears the slot for null) between the two steps of
    // the version; the caller holds the map mutex.
    void WriteSlot(PayloadSlot& slot, const VELOCodecPayloadType* entry);

    void RefreshPayloadLimit();

    const uint32_t m_uMediaKind;
    std::atomic<bool> m_bOpen{true};
    CSrtpContext m_srtp[2];
    // Guards the open state, the allocator and the SRTP contexts while a
    // packet is built; never held across a call of the transport.
    std::recursive_mutex m_transportMutex;
    const std::shared_ptr<CTransportGate> m_gate = std::make_shared<CTransportGate>();
    zeq::IZeqMediaPackageAllocator* m_pAllocator = nullptr;
    mutable corekit::CRkMutexPlain m_mapMutex;
    std::array<PayloadSlot, 128> m_payloadTypes{};
    // Odd while a writer changes the table: a reader that saw the same even
    // version before and after reading a slot read it whole.
    std::atomic<uint32_t> m_uPayloadVersion{0};
    std::atomic<uint16_t> m_uMaxPacketSize{kDefaultMaxPacketSize};
    std::atomic<uint32_t> m_uMaxPayloadSize{kDefaultMaxPacketSize - kRtpHeaderBytes};
    std::atomic<uint8_t> m_uVidExtensionId[2] = {{0}, {0}};
    std::atomic<uint8_t> m_uCarriedExtensionId{kDefaultCarriedExtensionId};
    std::atomic<bool> m_bPaddingProbe{false};
    std::atomic<bool> m_bSendMuted{false};
    std::atomic<bool> m_bReceiveMuted{false};
    std::array<std::atomic<uint32_t>, 256> m_rtcpSent{};
    std::atomic<uint32_t> m_uProbeRequest{0};
    std::atomic<bool> m_bRtx{false};
    std::atomic<uint8_t> m_uRtxPayloadType{kDefaultRtxPayloadType};
    std::atomic<uint32_t> m_uRtxHistoryMs{kMaxRtxHistoryMs};
    RtxCounters m_rtx;
};

// Format type of the packages that carry one outgoing RTP packet: the
// stack's own number, outside the library's vocabulary.
constexpr int32_t kRtpPackageFormat = 0x100;

// The used data range of a package; false for a package without one.
[[nodiscard]] bool PackageRange(zeq::IZeqMediaPackage* package, uint8_t*& data, uint32_t& length);

// Builds one packet that `fill` writes, protected by `srtp`, for the gate's
// transport.
COutgoingPacket BuildForTransport(const std::shared_ptr<CTransportGate>& gate,
                                  zeq::IZeqMediaPackageAllocator* allocator, CSrtpContext& srtp, uint32_t bytes,
                                  void (*fill)(uint8_t*, void*), void* context, bool rtcp);

template <class F>
COutgoingPacket CSessionCore::BuildPacket(uint32_t bytes, F&& fill, bool rtcp)
{
    std::lock_guard<std::recursive_mutex> lock(m_transportMutex);
    if (!m_bOpen.load())
        return COutgoingPacket();
    auto thunk = [](uint8_t* data, void* context) { (*static_cast<std::remove_reference_t<F>*>(context))(data); };
    return BuildForTransport(m_gate, m_pAllocator, m_srtp[kSrtpSending], bytes, thunk, &fill, rtcp);
}

} // namespace velo
