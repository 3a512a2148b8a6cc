/*
 * Carries outgoing packets from a fill callback to the session's transport and holds the tables
 * and limits consulted on the way. A packet is built and protected under the transport lock, then
 * sent after that lock is dropped; in between, COutgoingPacket holds the package reference and its
 * place in the gate's count of calls. Payload types follow a separate scheme: writers serialize on
 * the map mutex and bump a version, which lets receivers read without a lock. The payload limit is
 * derived from packet size and SRTP overhead, so it is recomputed whenever either is set.
 */
#include "session_core.h"

#include <algorithm>
#include <thread>

#include "velo/RtpHeader.h"
#include "velo/VeloResult.h"
#include "zeq/IZeqMediaPackageAllocator.h"
#include "zeq/IZeqMediaTransport.h"

namespace velo {

CSessionCore::~CSessionCore() { SetAllocator(nullptr); }

void CSessionCore::Close()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_transportMutex);
        m_bOpen.store(false);
        for (CSrtpContext& srtp : m_srtp)
            srtp.Clear();
    }
    // Done after the transport lock is released, because replacing waits for calls in progress and
    // one of those may need that lock to build another packet. From here on, BuildPacket finds the
    // session closed and returns an empty packet.
    m_gate->Replace(nullptr);
}

// Without the transport lock: the wait for calls in progress must not hold
// up a sender whose transport call sends again.
void CSessionCore::SetTransport(zeq::IZeqMediaTransport* transport) { m_gate->Replace(transport); }

void CSessionCore::SetAllocator(zeq::IZeqMediaPackageAllocator* allocator)
{
    std::lock_guard<std::recursive_mutex> lock(m_transportMutex);
    // The new reference is taken before the old one is dropped, so setting the same allocator
    // again cannot release its last reference in between.
    if (allocator)
        allocator->AddRef();
    if (m_pAllocator)
        m_pAllocator->Release();
    m_pAllocator = allocator;
}

int32_t CSessionCore::SendRtcp(const std::vector<uint8_t>& compound)
{
    const int32_t result = SendPacket(
        static_cast<uint32_t>(compound.size()), [&](uint8_t* out) { std::copy(compound.begin(), compound.end(), out); },
        true);
    if (result != VELO_OK)
        return result;
    // Steps from header to header by each packet's own length: a 32-byte packet followed by a
    // 12-byte one is counted at positions 0 and 32. A tail shorter than a header ends the walk.
    for (size_t pos = 0; pos + sizeof(wire::RtcpHeader) <= compound.size();) {
        const auto* header = reinterpret_cast<const wire::RtcpHeader*>(&compound[pos]);
        m_rtcpSent[header->PacketType()].fetch_add(1, std::memory_order_relaxed);
        pos += header->PacketBytes();
    }
    return VELO_OK;
}

bool PackageRange(zeq::IZeqMediaPackage* package, uint8_t*& data, uint32_t& length)
{
    uint32_t offset = 0;
    uint32_t size = 0;
    uint8_t* block = nullptr;
    // Checking offset against size first keeps the subtraction from wrapping, and comparing with
    // the remainder avoids overflow in offset + length. With size 100 and offset 40, a length up
    // to 60 passes. On failure `length` may already have been overwritten, while `data` is
    // untouched.
    if (!package || package->GetDataPointer(&block) != 0 || package->GetDataOffset(offset) != 0 ||
        package->GetDataLength(length) != 0 || package->GetDataSize(size) != 0 || !block || offset > size ||
        length > size - offset)
        return false;
    data = block + offset;
    return true;
}

COutgoingPacket::COutgoingPacket(std::shared_ptr<CTransportGate> gate) : m_gate(std::move(gate))
{
    m_pTransport = m_gate->Enter();
    if (!m_pTransport)
        m_gate.reset();
}

// The source is left without transport or package, so its destructor neither counts the call out
// nor releases the package a second time.
COutgoingPacket::COutgoingPacket(COutgoingPacket&& other) noexcept
    : m_gate(std::move(other.m_gate)),
      m_pTransport(std::exchange(other.m_pTransport, nullptr)),
      m_pPackage(std::exchange(other.m_pPackage, nullptr)),
      m_bRtcp(other.m_bRtcp),
      m_iResult(std::exchange(other.m_iResult, VELO_ERR_NOT_READY))
{}

COutgoingPacket& COutgoingPacket::operator=(COutgoingPacket&& other) noexcept
{
    if (this != &other) {
        Drop();
        m_gate = std::move(other.m_gate);
        m_pTransport = std::exchange(other.m_pTransport, nullptr);
        m_pPackage = std::exchange(other.m_pPackage, nullptr);
        m_bRtcp = other.m_bRtcp;
        m_iResult = std::exchange(other.m_iResult, VELO_ERR_NOT_READY);
    }
    return *this;
}

void COutgoingPacket::Drop()
{
    // The package goes while the call is still counted in, and the gate pointer goes last because
    // Leave needs it. The exchanges make a second Drop harmless.
    if (zeq::IZeqMediaPackage* package = std::exchange(m_pPackage, nullptr))
        package->Release();
    if (std::exchange(m_pTransport, nullptr))
        m_gate->Leave();
    m_gate.reset();
}

void COutgoingPacket::SetBuilt(zeq::IZeqMediaPackage* package, bool rtcp)
{
    m_pPackage = package;
    m_bRtcp = rtcp;
    m_iResult = VELO_OK;
}

void COutgoingPacket::SetFailed(int32_t result) { m_iResult = result; }

int32_t COutgoingPacket::Send()
{
    int32_t result = m_iResult;
    // The transport may have been replaced since the packet was built. An OK result implies a
    // gate, since SetBuilt is called only on a packet that has a transport.
    if (result == VELO_OK && !m_gate->IsCurrent(m_pTransport))
        result = VELO_ERR_NOT_READY;
    if (result == VELO_OK) {
        const int32_t sent =
            m_bRtcp ? m_pTransport->SendRTCPPacket(m_pPackage) : m_pTransport->SendRTPPacket(m_pPackage);
        result = sent == 0 ? VELO_OK : VELO_ERR_FAILED;
    }
    Drop();
    // A second Send therefore reports VELO_ERR_NOT_READY instead of touching the released package.
    m_iResult = VELO_ERR_NOT_READY;
    return result;
}

COutgoingPacket BuildForTransport(const std::shared_ptr<CTransportGate>& gate,
                                  zeq::IZeqMediaPackageAllocator* allocator, CSrtpContext& srtp, uint32_t bytes,
                                  void (*fill)(uint8_t*, void*), void* context, bool rtcp)
{
    COutgoingPacket out(gate);
    if (!out.HasTransport() || !allocator)
        return COutgoingPacket();
    // Preset so that each early return below reports a failed build; SetBuilt turns it into
    // VELO_OK at the end.
    out.SetFailed(VELO_ERR_FAILED);
    zeq::IZeqMediaPackage* package = nullptr;
    const auto format = rtcp ? zeq::ZeqMediaFormatRTCP : static_cast<zeq::ZeqMediaFormatType>(kRtpPackageFormat);
    // The extra room is for what SRTP adds: Protect works in place and updates `length` beyond
    // `bytes`.
    if (allocator->GetPackage(format, 0, bytes + CSrtpContext::kProtectRoom, &package) != 0 || !package)
        return out;
    uint8_t* data = nullptr;
    // Until SetBuilt takes the package over, `out` does not own it, so the failure paths release
    // it here.
    if (package->GetDataPointer(&data) != 0 || !data || package->SetDataOffset(0) != 0) {
        package->Release();
        return out;
    }
    fill(data, context);
    uint32_t length = bytes;
    // A packet that cannot be protected does not leave in the clear.
    if (!srtp.Protect(data, length, rtcp) || package->SetDataLength(length) != 0) {
        package->Release();
        return out;
    }
    out.SetBuilt(package, rtcp);
    return out;
}

void CSessionCore::WriteSlot(PayloadSlot& slot, const VELOCodecPayloadType* entry)
{
    // The map mutex admits one writer at a time, so a relaxed load is enough. From version 4,
    // readers see 5 while the fields change and 6 once they are whole; the release fence keeps the
    // field stores from showing before the odd number.
    const uint32_t version = m_uPayloadVersion.load(std::memory_order_relaxed);
    m_uPayloadVersion.store(version + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    // Direction is a bit mask: 1 sends, 2 receives, 3 does both.
    slot.bSend.store(entry && (entry->uDirection & 1) != 0, std::memory_order_relaxed);
    slot.bReceive.store(entry && (entry->uDirection & 2) != 0, std::memory_order_relaxed);
    slot.uCodecType.store(entry ? entry->uCodecType : 0, std::memory_order_relaxed);
    slot.uClockRate.store(entry ? entry->uClockRate : 0, std::memory_order_relaxed);
    m_uPayloadVersion.store(version + 2, std::memory_order_release);
}

void CSessionCore::SetPayloadType(const VELOCodecPayloadType& entry)
{
    std::lock_guard<corekit::CRkMutexPlain> lock(m_mapMutex);
    WriteSlot(m_payloadTypes[entry.uPayloadType & 0x7F], &entry);
}

void CSessionCore::ClearPayloadTypes()
{
    std::lock_guard<corekit::CRkMutexPlain> lock(m_mapMutex);
    // Each slot gets its own pair of version steps, so a reader may meet a table that is partly
    // cleared, but not a half-written slot.
    for (PayloadSlot& slot : m_payloadTypes)
        WriteSlot(slot, nullptr);
}

bool CSessionCore::SendPayloadType(uint32_t codecType, uint8_t& payloadType, uint32_t* clockRate) const
{
    std::lock_guard<corekit::CRkMutexPlain> lock(m_mapMutex);
    // The lowest matching payload type wins when several carry the same codec. Holding the mutex
    // keeps writers out, so no version check is needed.
    for (size_t pt = 0; pt < m_payloadTypes.size(); ++pt) {
        const PayloadSlot& slot = m_payloadTypes[pt];
        if (slot.bSend.load(std::memory_order_relaxed) &&
            slot.uCodecType.load(std::memory_order_relaxed) == codecType) {
            payloadType = static_cast<uint8_t>(pt);
            if (clockRate)
                *clockRate = slot.uClockRate.load(std::memory_order_relaxed);
            return true;
        }
    }
    return false;
}

// Every received packet asks: read without the map mutex, again when a
// writer was at work meanwhile (payload types change at call set-up only).
bool CSessionCore::ReceiveCodec(uint8_t payloadType, uint32_t& codecType, uint32_t& clockRate) const
{
    const PayloadSlot& slot = m_payloadTypes[payloadType & 0x7F];
    for (;;) {
        const uint32_t version = m_uPayloadVersion.load(std::memory_order_acquire);
        const bool receive = slot.bReceive.load(std::memory_order_relaxed);
        const uint32_t codec = slot.uCodecType.load(std::memory_order_relaxed);
        const uint32_t clock = slot.uClockRate.load(std::memory_order_relaxed);
        // Keeps the field reads ahead of the second version load; without it a slot changed midway
        // could pass as unchanged.
        std::atomic_thread_fence(std::memory_order_acquire);
        if ((version & 1) != 0 || m_uPayloadVersion.load(std::memory_order_relaxed) != version) {
            std::this_thread::yield();
            continue;
        }
        if (!receive)
            return false;
        codecType = codec;
        clockRate = clock;
        return true;
    }
}

bool CSessionCore::SetMaxPacketSize(uint16_t size)
{
    // With 10 bytes of SRTP overhead, 22 is refused and 23 leaves one byte of payload.
    if (size <= kRtpHeaderBytes + m_srtp[kSrtpSending].RtpOverhead())
        return false;
    m_uMaxPacketSize.store(size);
    RefreshPayloadLimit();
    return true;
}

int32_t CSessionCore::SetSecurity(uint32_t side, const VELOSecurityRecord& record)
{
    if (side > kSrtpReceiving)
        return VELO_ERR_INVALID_ARG;
    const int32_t result = m_srtp[side].Configure(record, side == kSrtpSending);
    if (result == VELO_OK)
        RefreshPayloadLimit();
    return result;
}

bool CSessionCore::MakePlain(uint8_t*& data, uint32_t& length, bool rtcp, std::vector<uint8_t>& plain)
{
    CSrtpContext& srtp = m_srtp[kSrtpReceiving];
    if (!srtp.Protects(rtcp))
        return true;
    // Unprotecting happens in this copy. On success `data` points into `plain`, so the caller must
    // keep that vector alive and unchanged while using it; on failure `data` and `length` stay as
    // they were.
    plain.assign(data, data + length);
    uint32_t plainLength = length;
    if (!srtp.Unprotect(plain.data(), plainLength, rtcp))
        return false;
    data = plain.data();
    length = plainLength;
    return true;
}

void CSessionCore::RefreshPayloadLimit()
{
    const uint32_t taken = kRtpHeaderBytes + m_srtp[kSrtpSending].RtpOverhead();
    const uint32_t packet = m_uMaxPacketSize.load();
    // At 1196 bytes with 10 of SRTP overhead the limit is 1174. Zero covers a policy set later
    // whose overhead no longer fits the accepted packet size; a plain subtraction would wrap to a
    // huge limit.
    m_uMaxPayloadSize.store(packet > taken ? packet - taken : 0);
}

uint8_t CSessionCore::VidExtensionId(uint32_t direction) const
{
    return direction == 1 || direction == 2 ? m_uVidExtensionId[direction - 1].load() : 0;
}

void CSessionCore::SetVidExtensionId(uint32_t direction, uint8_t id)
{
    if (direction == 1 || direction == 2)
        m_uVidExtensionId[direction - 1].store(id);
}

void CSessionCore::SetPaddingProbe(bool enable)
{
    m_bPaddingProbe.store(enable);
    // Enabling while already on still requests another probe.
    if (enable)
        RequestPaddingProbe();
}

bool CSessionCore::PaddingProbeDue(uint32_t& answered) const
{
    if (!m_bPaddingProbe.load())
        return false;
    // Requests are a running count, so several between two calls merge into one probe: with
    // `answered` at 3 and the count at 5, it moves to 5 and returns true once. While probing is
    // off, `answered` stays put and the request remains pending.
    const uint32_t request = m_uProbeRequest.load();
    if (request == answered)
        return false;
    answered = request;
    return true;
}

} // namespace velo
