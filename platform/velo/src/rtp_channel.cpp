/*
 * Carries one channel's RTP in both directions over a session core it shares. A received packet is
 * unprotected, parsed, unwrapped when it is a retransmission, entered in the figures and then
 * offered to the hook and the sink. Sending builds packets and takes their sequence numbers under
 * m_sendMutex, collects them in a batch, and hands the batch to the transport after the lock is
 * released. Separate locks guard the receive figures and the hook and sink pointers; Observe gives
 * up m_figuresMutex before a delivery takes m_sinkMutex, so no callback runs with the figures
 * locked.
 */
#include "rtp_channel.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <iterator>
#include <type_traits>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "corekit/refusal_testing.h"
#include "rtcp_clock.h"
#include "velo/RtpPacket.h"
#include "velo/VeloResult.h"
#include "zeq/IZeqExternalRenderer.h"
#include "zeq/IZeqMediaPackage.h"

namespace velo {

namespace {
std::atomic<int> g_liveChannels{0};

// Arrival time in milliseconds on the monotonic clock, as the timer policy
// counts it, read from the clock's last tick: a millisecond stamp needs no
// finer reading, and every packet pays for this one.
uint32_t ArrivalMs()
{
    // The seconds are multiplied in 64 bits and the sum is then cut to 32, so the stamp wraps
    // after about 49.7 days; compare stamps by their unsigned difference. For example, 5 s and
    // 250000000 ns give 5250.
    timespec now{};
    (void)clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000 +
                                 static_cast<uint64_t>(now.tv_nsec) / 1000000);
}

// Clears a record that every received packet fills. The compiler clears
// one of this size with a string instruction whose start-up costs more than
// the packet's whole parse; a few vector stores do it at once.
// (Written out store by store: a loop would be turned back into the string
// instruction.)
#if defined(__SSE2__)
template <size_t... Index>
void ClearBlocks(unsigned char* bytes, std::index_sequence<Index...>)
{
    // The fold expands to one store per index, at offsets 0, 16, 32 and so on. The unaligned store
    // form is used, so the record needs no 16-byte alignment.
    const __m128i zero = _mm_setzero_si128();
    (_mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + 16 * Index), zero), ...);
}
#endif

template <class Record>
void ClearRecord(Record& record)
{
    static_assert(std::is_trivially_copyable<Record>::value, "a plain record");
#if defined(__SSE2__)
    // A size that is no multiple of 16 would leave its tail uncleared, because the division below
    // rounds down. A field added to the record must keep this true.
    static_assert(sizeof(Record) % 16 == 0, "cleared in 16-byte stores");
    ClearBlocks(reinterpret_cast<unsigned char*>(&record), std::make_index_sequence<sizeof(Record) / 16>{});
#else
    std::memset(&record, 0, sizeof record);
#endif
}
} // namespace

int testing::LiveChannels() { return g_liveChannels.load(); }

// Only stream 0 takes the given SSRC and first sequence number; the other streams stay unstarted
// until StreamLocked derives theirs from it.
CRTPChannel::CRTPChannel(std::shared_ptr<CSessionCore> core, uint32_t label, uint32_t ssrc, uint16_t firstSequence)
    : m_core(std::move(core)), m_uLabel(label)
{
    m_streams[0].uSsrc = ssrc;
    m_streams[0].uNextSequence = firstSequence;
    m_streams[0].bStarted = true;
    g_liveChannels.fetch_add(1);
}

// Returns the stream of `index`, giving it an identity on first use; an index out of range falls
// back to stream 0. It reads and writes m_streams, which the send paths use under m_sendMutex, so
// the caller must hold that lock.
CRTPChannel::SendStream& CRTPChannel::StreamLocked(uint32_t index)
{
    SendStream& stream = m_streams[index < kVeloVideoStreams ? index : 0];
    if (stream.bStarted)
        return stream;
    // Another SSRC and first sequence number from the channel's own, mixed
    // (splitmix64) so that no two streams of the channel share an SSRC.
    uint64_t mix = (uint64_t{m_streams[0].uSsrc} << 16 | m_streams[0].uNextSequence) + 0x9E3779B97F4A7C15ull * index;
    // Each pass steps the mix, so a rejected SSRC leads to a new candidate rather than the same
    // one again. Zero and any SSRC of a started stream are rejected. The low 32 bits become the
    // SSRC and the next 16 the first sequence number.
    for (;;) {
        mix += 0x9E3779B97F4A7C15ull;
        uint64_t z = mix;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        const auto ssrc = static_cast<uint32_t>(z);
        const bool taken = std::any_of(m_streams.begin(), m_streams.end(), [ssrc](const SendStream& other) {
            return other.bStarted && other.uSsrc == ssrc;
        });
        if (taken || ssrc == 0)
            continue;
        stream.uSsrc = ssrc;
        stream.uNextSequence = static_cast<uint16_t>(z >> 32);
        stream.bStarted = true;
        return stream;
    }
}

CRTPChannel::~CRTPChannel() { g_liveChannels.fetch_sub(1); }

int32_t CRTPChannel::ReceiveRTPPacket(zeq::IZeqMediaPackage* package)
{
    uint8_t* data = nullptr;
    uint32_t length = 0;
    if (!PackageRange(package, data, length))
        return VELO_ERR_INVALID_ARG;
    return Receive(data, length, false);
}

int32_t CRTPChannel::ReceiveRTPPacket(uint8_t* data, uint32_t size, bool discard)
{
    if (!data)
        return VELO_ERR_INVALID_ARG;
    return Receive(data, size, discard);
}

// The common path of both ReceiveRTPPacket forms. The steps depend on their order: parsing needs
// the unprotected bytes, the codec lookup needs the payload type found after unwrapping, and the
// figures are taken before the discard and mute checks so that packets that are not played still
// count.
int32_t CRTPChannel::Receive(uint8_t* data, size_t size, bool discard)
{
    std::vector<uint8_t> plain;
    if (!Unprotect(data, size, plain))
        return VELO_ERR_UNPROTECT;
    RtpPacketView packet;
    if (ParseRtpPacket(data, size, packet) != RtpParseError::None) {
        std::lock_guard<corekit::CRkMutexPlain> lock(m_figuresMutex);
        // A malformed packet counts as received here because it never reaches Observe, which
        // counts the others. Both places hold m_figuresMutex for this counter.
        CountUnderLock(m_uReceived);
        CountUnderLock(m_uMalformed);
        return VELO_ERR_MALFORMED;
    }
    std::vector<uint8_t> unwrapped;
    const bool retransmitted = m_core->RtxOn() && packet.uPayloadType == m_core->RtxPayloadType();
    if (retransmitted) {
        m_core->Rtx().uRtxReceived.fetch_add(1, std::memory_order_relaxed);
        if (!UnwrapRetransmission(data, size, packet, unwrapped)) {
            m_uDropped.fetch_add(1, std::memory_order_relaxed);
            return VELO_OK;
        }
    }
    uint32_t codecType = 0;
    uint32_t clockRate = 0;
    const bool known = m_core->ReceiveCodec(packet.uPayloadType, codecType, clockRate);
    std::vector<uint16_t> due;
    // Observe only collects the sequence numbers to ask for again; the request is sent after it
    // has returned and released m_figuresMutex.
    Observe(packet, size, ReceiveClockRate(known, clockRate), retransmitted, due);
    if (!due.empty())
        SendNack(packet.uSsrc, due);
    // A packet of padding only carries no media; a muted receive side
    // reports what came but plays none of it.
    if (discard || packet.uPayloadBytes == 0 || m_core->ReceiveMuted()) {
        m_uDropped.fetch_add(1, std::memory_order_relaxed);
        return VELO_OK;
    }

    VELOMediaData media;
    ClearRecord(media);
    media.uMediaType = m_core->MediaKind();
    // The millisecond field is scaled from this one: 180000 at a clock of 90000 gives 2000. The
    // product is taken in 64 bits since a 32-bit timestamp times 1000 would overflow. With an
    // unknown codec or a zero clock the field keeps the zero of ClearRecord.
    media.uRTPTimestamp = packet.uTimestamp;
    media.uCodecType = codecType;
    // Gamestate timestamps are the application's own numbers: they arrive
    // as they were sent, in both fields.
    if (media.uMediaType == kGamestateMediaKind)
        media.uTimestampMs = packet.uTimestamp;
    else if (known && clockRate != 0)
        media.uTimestampMs = static_cast<uint32_t>(static_cast<uint64_t>(packet.uTimestamp) * 1000 / clockRate);
    media.uPayloadLength = static_cast<uint32_t>(packet.uPayloadBytes);
    // Turns the view's pointer into an offset of `data`, so the sink is given the payload in place
    // and not a copy. This holds only while the view points into that same buffer.
    media.pPayload = data + (packet.pPayload - data);
    media.uSSRC = packet.uSsrc;
    // RTP's four-bit count allows at most 15 CSRCs. The array lives in this call's frame, so a
    // sink that wants the list after OnRecvMediaData returns has to copy it.
    uint32_t csrcs[15];
    if (packet.uCsrcCount > 0) {
        for (size_t i = 0; i < packet.uCsrcCount; ++i)
            csrcs[i] = packet.Csrc(i);
        media.bHasCSI = 1;
        media.pCSI = csrcs;
    }
    media.uSequence = packet.uSequence;
    media.uReceiveTimeMs = ArrivalMs();
    // The marker takes the top bit, as in the RTP header's second byte: type 96 with the marker
    // gives 0xE0.
    media.uMarkerPayloadType = static_cast<uint8_t>((packet.bMarker ? 0x80 : 0) | packet.uPayloadType);
    media.uEngineFlag = 1;
    ReadCarriedElement(packet, media);
    VELOMediaDataIntegrityInfo integrity{};
    integrity.bComplete = 1;
    VELONetworkStat network{};

    // The hook or the sink may let the last holder of the channel go from
    // its call: the channel keeps itself until the delivery is over.
    const SelfReference<CRTPChannel> self(*this);
    // Held through both callbacks: another thread changing the hook or sink waits for the delivery
    // to end, while a callback may change them itself because the mutex is recursive. Declared
    // after `self`, the lock is released before the channel's own reference goes.
    std::lock_guard<corekit::CRkMutexPlainRecursive> lock(m_sinkMutex);
    if (m_pHook) {
        (void)m_pHook->RenderMediaData(packet.uTimestamp, static_cast<zeq::ZeqMediaFormatType>(kRtpPackageFormat),
                                       nullptr, data, static_cast<uint32_t>(size));
        // Read after the hook returns, so a hook that removes itself during the call lets this
        // packet go on to the sink. A packet that ends here counts as neither delivered nor
        // dropped.
        if (m_bHookTerminates)
            return VELO_OK;
    }
    if (!m_pSink) {
        m_uDropped.fetch_add(1, std::memory_order_relaxed);
        return VELO_OK;
    }
    m_pSink->OnRecvMediaData(&media, &integrity, &network);
    CountUnderLock(m_uDelivered);
    return VELO_OK;
}

// Enters one parsed packet in the figures and fills `due` with the sequence numbers to request
// again. Reception, jitter and retransmission state are kept per source, whereas the highest
// sequence number and its history below belong to the channel.
void CRTPChannel::Observe(const RtpPacketView& packet, size_t size, uint32_t clockRate, bool retransmitted,
                          std::vector<uint16_t>& due)
{
    const uint8_t vidId = m_core->VidExtensionId(2);
    const uint64_t arrival = RtcpNtpNow();
    const bool rtx = m_core->RtxOn() && m_core->MediaKind() == kVeloVideoMediaKind;
    const uint32_t retryMs = rtx ? RetryMs() : 0;
    std::lock_guard<corekit::CRkMutexPlain> lock(m_figuresMutex);
    CountUnderLock(m_uReceived);
    StreamFigures& f = m_figures;
    if (Source* source = SourceLocked(packet.uSsrc, clockRate)) {
        // A retransmission is left out of the reception state: its late arrival would read as
        // jitter, and counting it would hide the original loss from the reports.
        if (!retransmitted) {
            source->uPayloadType = packet.uPayloadType;
            source->reception.Update(
                packet.uSequence, packet.uTimestamp, NtpToRtpUnits(arrival, clockRate), clockRate != 0);
            f.bJitter = clockRate != 0;
            // Clock units become whole milliseconds, rounded down: a jitter of 225 at 90000 gives
            // 2.
            f.uJitterMs =
                clockRate != 0 ? static_cast<uint32_t>(uint64_t{source->reception.Jitter()} * 1000 / clockRate) : 0;
        }
        if (rtx) {
            const uint32_t nowMs = NtpToMs(arrival);
            // OnPacket stands first in the condition because it must see every packet, original or
            // retransmitted; after the && it would miss the originals.
            if (source->nacks.OnPacket(packet.uSequence, nowMs) && retransmitted)
                m_core->Rtx().uRtxUseful.fetch_add(1, std::memory_order_relaxed);
            source->nacks.TakeDue(nowMs, retryMs, due);
        }
    }
    f.bReceived = true;
    f.uReceivedBytes += size;
    m_receivedRate.Add(NtpToMs(arrival), static_cast<uint32_t>(size));
    f.uRemoteSsrc = packet.uSsrc;
    f.uPayloadType = packet.uPayloadType;
    f.csis.clear();
    for (size_t i = 0; i < packet.uCsrcCount; ++i)
        f.csis.push_back(packet.Csrc(i));
    f.vids.clear();
    if (vidId != 0)
        (void)ForEachExtensionElement(packet, [&](uint8_t id, const uint8_t* data, size_t length) {
            if (id == vidId)
                f.vids.assign(data, data + length);
        });

    if (!m_bSequenceStarted) {
        // The first packet only sets the starting point: bit 0 stands for the packet itself, and
        // nothing before it is counted as lost.
        m_bSequenceStarted = true;
        m_uHighestSequence = packet.uSequence;
        m_uReceivedBehind = 1;
        return;
    }
    // Bit i of m_uReceivedBehind: the packet i places behind the highest
    // came. A gap counts as lost when the sequence jumps over it and stops
    // counting when a late packet fills it; a packet that came before is a
    // duplicate, wherever it falls.
    const auto ahead = static_cast<int16_t>(static_cast<uint16_t>(packet.uSequence - m_uHighestSequence));
    // The signed 16-bit difference carries the order across the wrap: with 65535 as the highest,
    // packet 1 is 2 ahead and one packet is missing. Bursts too long for lossBursts share its last
    // slot.
    if (ahead > 0) {
        const auto missing = static_cast<uint32_t>(ahead - 1);
        if (missing) {
            f.uLost += missing;
            ++f.lossBursts[std::min<size_t>(missing, f.lossBursts.size() - 1)];
        }
        // From a history of 1, a packet 3 ahead gives binary 1001: the two between are marked as
        // missing. A jump of 64 or more starts the history afresh, since shifting a 64-bit value
        // that far is undefined and no older bit would remain.
        m_uReceivedBehind = ahead >= 64 ? 1 : (m_uReceivedBehind << ahead) | 1;
        m_uHighestSequence = packet.uSequence;
        return;
    }
    const auto behind = static_cast<uint32_t>(-ahead);
    if (behind < 64 && (m_uReceivedBehind >> behind & 1) != 0) {
        ++f.uDuplicates;
        return;
    }
    ++f.uOutOfOrder;
    ++f.outOfOrderGaps[std::min<size_t>(behind, f.outOfOrderGaps.size() - 1)];
    // Only a packet within the 64-bit history can fill a gap. The check on uLost keeps it from
    // wrapping below zero when a packet older than the first one arrives, as 99 after a start at
    // 100: that one was never counted as lost.
    if (behind < 64) {
        m_uReceivedBehind |= uint64_t{1} << behind;
        if (f.uLost > 0)
            --f.uLost;
    }
}

CRTPChannel::StreamFigures CRTPChannel::Figures(uint64_t nowNtp) const
{
    StreamFigures figures;
    {
        std::lock_guard<corekit::CRkMutexPlain> lock(m_figuresMutex);
        figures = m_figures;
        // The rate is worked out for the caller's time and not for the last packet's, under the
        // same lock that Observe holds when it adds to it.
        figures.uBitRate = m_receivedRate.BitsPerSecond(NtpToMs(nowNtp));
    }
    // Sent bytes are counted by the send path in an atomic outside m_figuresMutex, so they are
    // filled in separately and may be slightly newer than the rest.
    figures.uSentBytes = m_uSentBytes.load();
    return figures;
}

int32_t CRTPChannel::CheckChannel() { return m_core->IsOpen() ? VELO_OK : VELO_ERR_NOT_READY; }

int32_t CRTPChannel::InsertRTPDataHook(zeq::IZeqExternalRenderer* renderer, bool dataTerminatedAtRTP, bool type9)
{
    if (int32_t refused = 0; corekit::testing::TakeRefusal("velo::IRTPChannel::InsertRTPDataHook", refused))
        return refused;
    if (!renderer)
        return VELO_ERR_INVALID_ARG;
    std::lock_guard<corekit::CRkMutexPlainRecursive> lock(m_sinkMutex);
    m_pHook = renderer;
    m_bHookTerminates = dataTerminatedAtRTP;
    m_bHookType9 = type9;
    return VELO_OK;
}

int32_t CRTPChannel::RemoveRTPDataHook()
{
    if (int32_t refused = 0; corekit::testing::TakeRefusal("velo::IRTPChannel::RemoveRTPDataHook", refused))
        return refused;
    // Waits for a delivery under way on another thread, so once this returns there, no delivery
    // still uses the old hook. Called from inside the hook, it returns while that call is still
    // running.
    std::lock_guard<corekit::CRkMutexPlainRecursive> lock(m_sinkMutex);
    m_pHook = nullptr;
    m_bHookTerminates = false;
    m_bHookType9 = false;
    return VELO_OK;
}

int32_t CRTPChannel::SetMediaDataRecvSink(IMediaDataRecvSink* sink)
{
    if (int32_t refused = 0; corekit::testing::TakeRefusal(
            std::string("velo::IRTPChannel::SetMediaDataRecvSink(") + (sink ? "sink" : "null") + ")", refused))
        return refused;
    std::lock_guard<corekit::CRkMutexPlainRecursive> lock(m_sinkMutex);
    m_pSink = sink;
    return VELO_OK;
}

// Leaves out, without an error, an element that is empty, too long or one too many. Only the
// pointer is kept, so the bytes must stay in place until Write has copied them.
void OneByteExtension::Add(uint8_t id, uint8_t count, const uint8_t* data)
{
    if (uElements == kMaxElements || count == 0 || count > kMaxElementBytes || !data)
        return;
    elements[uElements++] = Element{id, count, data};
}

size_t OneByteExtension::Bytes() const
{
    if (uElements == 0)
        return 0;
    // Block header, element headers and bytes, padded to whole words.
    size_t bytes = 0;
    for (size_t i = 0; i < uElements; ++i)
        bytes += 1 + elements[i].uCount;
    // Elements of 3 and 8 bytes take 4 and 9 with their headers; the 13 are padded to 16, and the
    // block header comes on top.
    return sizeof(wire::RtpExtensionHeader) + (bytes + 3) / 4 * 4;
}

uint8_t* OneByteExtension::Write(uint8_t* pos) const
{
    const size_t bytes = Bytes();
    if (bytes == 0)
        return pos;
    const size_t words = (bytes - sizeof(wire::RtpExtensionHeader)) / 4;
    wire::Store16(pos, kOneByteExtensionProfile);
    wire::Store16(pos + 2, static_cast<uint16_t>(words));
    uint8_t* element = pos + sizeof(wire::RtpExtensionHeader);
    // Clearing the whole body first supplies the zero padding after the last element. The word
    // count written above leaves out the block header, so 16 body bytes are announced as 4.
    std::memset(element, 0, words * 4);
    for (size_t i = 0; i < uElements; ++i) {
        const Element& e = elements[i];
        // The low four bits hold the length less one, which is why Add refuses a count of zero: id
        // 1 with 3 bytes gives 0x12.
        element[0] = static_cast<uint8_t>(e.uId << 4 | (e.uCount - 1));
        std::memcpy(element + 1, e.pData, e.uCount);
        element += 1 + e.uCount;
    }
    return pos + bytes;
}

OneByteExtension CRTPChannel::VidExtension(const VELOMediaData& data) const
{
    OneByteExtension extension;
    const uint8_t id = m_core->VidExtensionId(1);
    if (id == 0 || data.uVIDCount == 0 || !data.pVIDs)
        return extension;
    extension.Add(id, std::min<uint8_t>(data.uVIDCount, OneByteExtension::kMaxElementBytes), data.pVIDs);
    return extension;
}

void CRTPChannel::AddCarriedElement(const VELOMediaData& data, OneByteExtension& extension) const
{
    const uint8_t id = m_core->CarriedExtensionId();
    const bool empty = std::all_of(
        std::begin(data.aCarriedToReceiver), std::end(data.aCarriedToReceiver), [](uint8_t b) { return b == 0; });
    // A field of zeros is sent as no element at all. The receiver's record is cleared before
    // ReadCarriedElement, so it shows zeros in that case too.
    if (id == 0 || empty)
        return;
    extension.Add(id, sizeof data.aCarriedToReceiver, data.aCarriedToReceiver);
}

void CRTPChannel::ReadCarriedElement(const RtpPacketView& packet, VELOMediaData& media) const
{
    const uint8_t id = m_core->CarriedExtensionId();
    if (id == 0 || !packet.bExtension)
        return;
    (void)ForEachExtensionElement(packet, [&](uint8_t element, const uint8_t* data, size_t length) {
        // An element of another length is passed over, which keeps the copy within the field; if
        // the id occurs twice, the later one stands.
        if (element == id && length == sizeof media.aCarriedFromSender)
            std::memcpy(media.aCarriedFromSender, data, sizeof media.aCarriedFromSender);
    });
}

// Builds one packet and adds it to the batch without sending it. The caller holds m_sendMutex, and
// `stream` must be an element of m_streams, because its index is found by pointer difference.
int32_t CRTPChannel::SendLocked(SendBatch& batch, SendStream& stream, bool marker, uint8_t payloadType,
                                uint32_t timestamp, const uint32_t* csrc, const uint8_t* payload, uint32_t payloadBytes,
                                const OneByteExtension& extension, bool padding)
{
    const size_t csrcCount = csrc ? 1 : 0;
    const auto bytes = static_cast<uint32_t>(RtpPacketBytes(csrcCount, payloadBytes) + extension.Bytes());
    const uint16_t sequence = stream.uNextSequence;
    COutgoingPacket packet = m_core->BuildPacket(bytes, [&](uint8_t* out) {
        auto* header = reinterpret_cast<wire::RtpHeader*>(out);
        header->Set(static_cast<uint8_t>(csrcCount), marker, payloadType, sequence, timestamp, stream.uSsrc);
        // These are the extension and padding bits of the RTP header's first byte. The extension
        // bit is set only when Write will produce a block; otherwise a receiver would read payload
        // as an extension header.
        if (extension.Bytes() != 0)
            header->vpxcc = static_cast<uint8_t>(header->vpxcc | 0x10);
        if (padding)
            header->vpxcc = static_cast<uint8_t>(header->vpxcc | 0x20);
        uint8_t* pos = out + sizeof(wire::RtpHeader);
        if (csrc) {
            wire::Store32(pos, *csrc);
            pos += 4;
        }
        pos = extension.Write(pos);
        if (payloadBytes)
            std::memcpy(pos, payload, payloadBytes);
        if (!padding)
            KeepSent(static_cast<uint32_t>(&stream - m_streams.data()), stream.uSsrc, sequence, out, bytes);
    });
    const int32_t result = packet.Result();
    if (result != VELO_OK) {
        m_uSendFailed.fetch_add(1, std::memory_order_relaxed);
        return result;
    }
    // The number is used up only once the packet is built, so a failed build leaves no gap in the
    // sequence for the far end to count as loss.
    ++stream.uNextSequence;
    PendingSend& pending = batch.emplace_back();
    pending.packet = std::move(packet);
    pending.uIndex = static_cast<uint32_t>(&stream - m_streams.data());
    pending.uSsrc = stream.uSsrc;
    pending.uClockRate = stream.uClockRate;
    pending.uTimestamp = timestamp;
    // RTCP's sender octet count covers payload without padding, so a probe contributes none,
    // though uBytes still holds its full size.
    pending.uPayloadOctets = padding ? 0 : payloadBytes;
    pending.uBytes = bytes;
    return VELO_OK;
}

// Sends in order and stops at the first failure, returning that error. The rest of the batch is
// counted as failed without being tried: if the second of four fails, one counts as sent and three
// as failed.
int32_t CRTPChannel::SendBatchOut(SendBatch& batch)
{
    int32_t result = VELO_OK;
    for (PendingSend& pending : batch) {
        // Stamped before the transport has it, so that no capture of the
        // packet is older than the time its report figures give it.
        const uint64_t handed = RtcpNtpNow();
        if (result == VELO_OK)
            result = pending.packet.Send();
        if (result != VELO_OK) {
            m_uSendFailed.fetch_add(1, std::memory_order_relaxed);
            continue;
        }
        m_uSent.fetch_add(1, std::memory_order_relaxed);
        m_uSentBytes.fetch_add(pending.uBytes, std::memory_order_relaxed);
        NoteSent(pending, handed);
    }
    batch.clear();
    return result;
}

int32_t CRTPChannel::SendMediaData(VELOMediaData* data)
{
    if (!data || (!data->pPayload && data->uPayloadLength != 0))
        return VELO_ERR_INVALID_ARG;
    // Muted media is taken and not sent: the engine goes on producing it.
    if (m_core->SendMuted()) {
        m_uMutedNotSent.fetch_add(1, std::memory_order_relaxed);
        return VELO_OK;
    }
    if (data->uMediaType == kVeloVideoMediaKind)
        return SendVideoFrame(*reinterpret_cast<const VELOVideoMediaData*>(data));
    if (data->uPayloadLength > m_core->MaxPayloadSize()) {
        m_uSendFailed.fetch_add(1, std::memory_order_relaxed);
        return VELO_ERR_TOO_LARGE;
    }
    uint8_t payloadType = data->PayloadType();
    (void)m_core->SendPayloadType(data->uCodecType, payloadType);
    const uint32_t clockRate = SendClockRate(data->uCodecType, false);
    const uint32_t* csrc = data->bHasCSI && data->pCSI ? data->pCSI : nullptr;
    // An audio record without a CSI list carries the application's CSI, when
    // it has one, as the packet's one CSRC.
    const uint32_t audioCsi = static_cast<uint32_t>(data->iAudioCsi);
    // 0 and -1, which is 0xFFFFFFFF once unsigned, mean that there is no CSI. The pointer leads to
    // a local, which lasts until SendLocked has copied the value into the packet.
    if (!csrc && audioCsi != 0 && audioCsi != 0xFFFFFFFFu)
        csrc = &audioCsi;

    SendBatch media;
    SendBatch probe;
    {
        std::lock_guard<std::mutex> lock(m_sendMutex);
        SendStream& stream = m_streams[0];
        stream.uClockRate = clockRate;
        const uint16_t sequence = stream.uNextSequence;
        OneByteExtension extension = VidExtension(*data);
        AddCarriedElement(*data, extension);
        const int32_t result = SendLocked(media, stream, data->SendMarker(), payloadType, data->uRTPTimestamp, csrc,
                                          data->pPayload, data->uPayloadLength, extension);
        if (result != VELO_OK)
            return result;
        // Written back only after a successful build, so the caller sees the number the packet
        // really carries. The timestamp kept next is the one SendDTMF gives its events.
        data->uSequence = sequence;
        stream.uLastTimestamp = data->uRTPTimestamp;
        ProbeIfDueLocked(probe, stream, payloadType, data->uRTPTimestamp);
    }
    return SendMediaAndProbe(media, probe);
}

int32_t CRTPChannel::SendMediaAndProbe(SendBatch& media, SendBatch& probe)
{
    const int32_t result = SendBatchOut(media);
    if (result == VELO_OK)
        (void)SendBatchOut(probe);
    return result;
}

// A probe's packets count as sent packets; one that fails ends the probe
// without failing the media that went before it.
void CRTPChannel::ProbeIfDueLocked(SendBatch& batch, SendStream& stream, uint8_t payloadType, uint32_t timestamp)
{
    if (!m_core->PaddingProbeDue(m_uProbeAnswered))
        return;
    std::array<uint8_t, kProbePaddingBytes> padding{};
    // RTP has the last padding byte hold the padding's length, itself included. The whole payload
    // is therefore padding, and Receive drops such a packet before the sink.
    padding.back() = kProbePaddingBytes;
    for (int i = 0; i < kProbePackets; ++i) {
        if (SendLocked(batch, stream, false, payloadType, timestamp, nullptr, padding.data(), kProbePaddingBytes,
                       OneByteExtension{}, true) != VELO_OK)
            return;
    }
}

int32_t CRTPChannel::SendDTMF(uint8_t event, uint16_t duration, uint8_t volume)
{
    if (volume > wire::kTelephoneEventMaxVolume)
        return VELO_ERR_INVALID_ARG;
    // Only the negotiated payload type and clock: a receiver knows no
    // other one as telephone events.
    uint8_t payloadType = 0;
    uint32_t clockRate = 0;
    if (!m_core->SendPayloadType(kVeloCodecTypeTelephoneEvent, payloadType, &clockRate) || clockRate == 0)
        return VELO_ERR_NOT_READY;
    // Milliseconds become clock units, so 100 ms at 8000 gives 800. The field has 16 bits: at that
    // clock anything beyond about 8.19 s is held at 0xFFFF instead of wrapping to a short tone.
    const auto units = static_cast<uint16_t>(std::min<uint64_t>(uint64_t{duration} * clockRate / 1000, 0xFFFF));
    SendBatch batch;
    {
        std::lock_guard<std::mutex> lock(m_sendMutex);
        // One start packet with the marker, then the end packet three
        // times, as a sender does that cannot time the tone's steps; all
        // share the event's timestamp.
        for (int i = 0; i <= kTelephoneEventEndPackets; ++i) {
            wire::TelephoneEvent payload;
            payload.Set(event, i > 0, volume, units);
            const int32_t result = SendLocked(batch, m_streams[0], i == 0, payloadType, m_streams[0].uLastTimestamp,
                                              nullptr, reinterpret_cast<const uint8_t*>(&payload), sizeof(payload));
            if (result != VELO_OK)
                return result;
        }
    }
    return SendBatchOut(batch);
}

// Each counter is loaded on its own, so figures taken while packets flow need not add up with one
// another.
testing::ChannelCounters CRTPChannel::Counters() const
{
    return {m_uReceived.load(), m_uDelivered.load(),  m_uDropped.load(),         m_uMalformed.load(),
            m_uSent.load(),     m_uSendFailed.load(), m_uUnprotectFailed.load(), m_uMutedNotSent.load()};
}

} // namespace velo
