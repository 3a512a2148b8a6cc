/*
 * Turns an encoded packet from the audio engine into a media record and sends it on the bound RTP
 * channel. SendPacket runs the steps in a fixed order: fill the record, override its times from an
 * external clock, write the interpretation id, attach the VIDs, sample the engine's levels, send.
 * They share one record, which is reused from packet to packet, so a field that no step writes
 * keeps its earlier value. The constructor registers the transport with the engine and the
 * destructor unregisters it. Counters and level statistics build up as packets pass and are read
 * from outside under their own mutexes.
 */
#include "ZeqAudioDataTransport.h"

#include <cstring>

#include "ZeqAudioCodecEnumerator.h"
#include "ZeqMutexGuard.h"
#include "ZeqObjectRef.h"
#include "ZeqStopwatch.h"
#include "ZeqTrace.h"
#include "corekit/wallclock.h"
#include "trackvault/TrackvaultEntity.h"

namespace zeq {

namespace {

// Counts the packets of every transport of the process, 1 to 3000 and again
// from 1; its only use is to thin out a trace line, so it needs no order.
std::atomic<uint32_t> g_uQVFTraceCounter{0};

constexpr uint32_t kQVFTraceEvery = 3000;
// Measured on packet times, not on a clock, and compared with >=: with 20 ms packets from 10000,
// the one at 15000 (span 5000) stays silent and the one at 15020 traces 5 s.
constexpr uint32_t kIntervalTraceMs = 5001;
// Packet times of an external clock advance by one 20 ms frame.
constexpr uint32_t kExternalFrameMs = 20;

} // namespace

ZeqCodecType GetZEQCodecType(int32_t enginePayloadType)
{
    // A payload type the library does not list is taken for Opus.
    const ZeqCodecType type = CodecTypeOfPayload(enginePayloadType);
    return type != static_cast<ZeqCodecType>(0) ? type : ZeqCodecType_OPUS;
}

CAudioDataTransport::CAudioDataTransport(int32_t channelId, std::weak_ptr<ITavAudioEngine> engine)
    : m_pEngine(std::move(engine)), m_iChannelId(channelId)
{
    // Inherited members, which the initialiser list cannot name.
    m_uCallId = 0;
    m_uSessionType = kZeqIdentityNoSessionType;
    // The media type and engine flag are written just here and stay for later packets; the payload
    // type and CSI are starting values that FillRecord replaces.
    m_mediaData.uMediaType = 1;
    m_mediaData.uMarkerPayloadType = 127;
    m_mediaData.uEngineFlag = 1;
    m_mediaData.iAudioCsi = -1;
    ZEQ_TRACE_DETAIL_LINE("CAudioDataTransport::CAudioDataTransport begin" << self(this));
    if (auto locked = m_pEngine.lock())
        (void)locked->RegisterAudioTransport(m_iChannelId, this);
    (void)GetClientCurrentTime(m_uCreateTimeMs);
    // Numbering starts at the low 16 bits of the creation time, so 0x12345678 gives 0x5678; it
    // starts at 0 when the clock cannot be read.
    m_usSeqNum = static_cast<uint16_t>(m_uCreateTimeMs);
    ZEQ_TRACE_INFO_LINE("CAudioDataTransport::CAudioDataTransport end" << self(this));
}

CAudioDataTransport::~CAudioDataTransport()
{
    ZEQ_TRACE_DETAIL_LINE("CAudioDataTransport::~CAudioDataTransport begin" << self(this));
    if (m_pAudioStatInfo) {
        (void)zeqStore::releaseTrackvaultEntity(EntityKind(), m_uCallId, m_pAudioStatInfo);
        m_pAudioStatInfo = nullptr;
    }
    // The engine is told to let go before the channel reference is dropped. An engine that is
    // already gone leaves nothing to unregister.
    if (auto locked = m_pEngine.lock())
        (void)locked->UnregisterAudioTransport(m_iChannelId, this);
    {
        CRkMutexGuard guard(m_mutexChannel);
        if (m_pRTPchanel) {
            m_pRTPchanel->Release();
            m_pRTPchanel = nullptr;
        }
    }
    ZEQ_TRACE_INFO_LINE("CAudioDataTransport::~CAudioDataTransport end" << self(this));
}

// Answers 0 for a packet dropped by the two flags, -1 when the engine, the payload or the channel
// is missing, otherwise the channel's answer. A packet dropped by the flags uses up no sequence
// number and no external time; one that finds no channel bound does, because the record is filled
// before the channel is looked up.
int32_t CAudioDataTransport::SendPacket(int32_t /*channelId*/, TAV_RtpMediaData* data)
{
    if (m_bStopSending.load(std::memory_order_relaxed) || !m_bSendEnabled.load(std::memory_order_relaxed))
        return 0;
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CAudioDataTransport::SendPacket, audio engine is NULL" << self(this));
        return -1;
    }
    if (!data || !data->pPayload)
        return -1;
    // Empty for a transport that no shared owner holds (a test's own).
    const std::shared_ptr<CAudioDataTransport> held = weak_from_this().lock();
    m_bPacketSent.store(true);
    FillRecord(*data);
    ApplyExternalTimestamp(*data);
    TraceQVFID();
    AttachVids();
    SampleStatistics(*engine);
    const int32_t result = SendRecord();
    // The pointer leads into m_vecVidSending, which the next packet refills and may reallocate, so
    // the record does not keep it past the send.
    m_mediaData.pVIDs = nullptr;
    m_mediaData.uVIDCount = 0;
    return result;
}

void CAudioDataTransport::FillRecord(const TAV_RtpMediaData& data)
{
    // Keeps the seven bits of an RTP payload type and clears the marker position: 239 becomes 111.
    m_mediaData.uMarkerPayloadType = static_cast<uint8_t>(data.uRtpPayloadType & 0x7F);
    m_mediaData.uFlag73 = data.bVoiceActive;
    m_mediaData.uFlag72 = data.uAudioLevel;
    m_mediaData.uTimestampMs = data.uPacketTimeMs;
    m_mediaData.uFlag14 = data.bTalkSpurtStart != 0 ? 1 : 0;
    // The record borrows the engine's buffer without copying it, so the pointer must not be relied
    // on after SendPacket returns.
    m_mediaData.pPayload = const_cast<uint8_t*>(data.pPayload);
    m_mediaData.uPayloadLength = data.uPayloadLength;
    // The length is that of the destination array, so the source field must be at least as long.
    std::memcpy(m_mediaData.aCarriedToReceiver, &data.engine, sizeof m_mediaData.aCarriedToReceiver);
    m_mediaData.uSSRC = data.uSsrc;
    m_mediaData.iAudioCsi = m_iAudioCsi.load(std::memory_order_relaxed);
    // 0xFFFFFFFF stands for "no interval begun"; the first packet's engine time opens it, so the
    // first span is not counted from 0.
    if (m_uIntervalStartMs == 0xFFFFFFFFu)
        m_uIntervalStartMs = data.uPacketTimeMs;
    // Taken before the increment; after 65535 the number goes on at 0.
    m_mediaData.uSequence = m_usSeqNum;
    m_usSeqNum = static_cast<uint16_t>(m_usSeqNum + 1);
    // Chosen by the engine's payload type, not by the RTP payload type number written above.
    m_mediaData.uCodecType = static_cast<uint32_t>(GetZEQCodecType(data.ePayloadType));
}

void CAudioDataTransport::ApplyExternalTimestamp(const TAV_RtpMediaData& data)
{
    // The engine's RTP time goes in first, since it stands both without an external clock and for
    // payload types the switch does not list.
    m_mediaData.uRTPTimestamp = data.uRtpTimestamp;
    if (!m_bExternalTimestamp.load())
        return;
    const uint32_t external = m_uExternalTimestamp.load();
    m_mediaData.uTimestampMs = external;
    // Turns milliseconds into RTP ticks at 8, 48 or 16 per ms. With a base of 1000, type 101 sends
    // 48000 and then 1020 * 48 = 48960, a step of 960 for 20 ms.
    switch (data.ePayloadType) {
    case 0:
    case 8:
    case 9:
        m_mediaData.uRTPTimestamp = external * 8;
        break;
    case 101:
        m_mediaData.uRTPTimestamp = external * 48;
        break;
    case 107:
        m_mediaData.uRTPTimestamp = external * 16;
        break;
    default:
        break;
    }
    // Advances for unlisted payload types too. The stored value is the time of the next packet:
    // after the first one on a base of 1000, GetExternalTimestamp answers 1020.
    m_uExternalTimestamp.store(external + kExternalFrameMs);
}

void CAudioDataTransport::TraceQVFID()
{
    const uint32_t qvfid = m_uQVFID.load(std::memory_order_relaxed);
    // A larger id does not fit the one-byte field, so it is neither written nor counted.
    if (qvfid > 255)
        return;
    // fetch_add answers the old value, so old values 0 and 3000 both give 1 and are traced, while
    // 2999 gives 3000.
    const uint32_t count = g_uQVFTraceCounter.fetch_add(1, std::memory_order_relaxed) % kQVFTraceEvery + 1;
    if (count == 1)
        ZEQ_TRACE_INFO_LINE(" CAudioDataTransport::SendPacket Extension QVFID = " << qvfid << self(this));
    m_mediaData.uFlag76 = static_cast<uint8_t>(qvfid);
}

// Copies the list under the mutex and points the record at the copy. The send runs without that
// mutex, so a SetVid on another thread could otherwise move or clear the bytes while the channel
// reads them.
void CAudioDataTransport::AttachVids()
{
    {
        CRkMutexGuard guard(m_mutexVid);
        m_vecVidSending.assign(m_vecVid.begin(), m_vecVid.end());
    }
    if (m_vecVidSending.empty()) {
        m_mediaData.pVIDs = nullptr;
        m_mediaData.uVIDCount = 0;
        return;
    }
    m_mediaData.pVIDs = m_vecVidSending.data();
    // The cast loses nothing: SetVid takes its count as a uint8_t, so the list holds at most 255
    // entries.
    m_mediaData.uVIDCount = static_cast<uint8_t>(m_vecVidSending.size());
}

// Runs before the channel is looked up, so levels are sampled even while no channel is bound. A
// value whose answer is not 0 is ignored by Fold.
void CAudioDataTransport::SampleStatistics(ITavAudioEngine& engine)
{
    float aerl = 0.0f;
    const int32_t aerlAnswer = engine.GetAERL(aerl);
    Fold(m_aerlStat, aerlAnswer, aerl);
    float noise = 0.0f;
    const int32_t noiseAnswer = engine.GetNoiseLevel(noise);
    Fold(m_noiseStat, noiseAnswer, noise);
    float speech = 0.0f;
    const int32_t speechAnswer = engine.GetCaptureVoiceDBLevel(speech);
    Fold(m_speechLevelStat, speechAnswer, speech);
}

// A failed sample is counted but not folded in, so it weighs 0 in the mean.
void CAudioDataTransport::Fold(StatBlock& block, int32_t answer, float value)
{
    CRkMutexGuard guard(m_mutexStat);
    if (answer == 0) {
        // Two separate tests, because one sample may have to move both bounds: from the AERL start
        // of max -1 and min 1000, a first sample of 12 becomes both.
        if (value > block.max)
            block.max = value;
        if (value < block.min)
            block.min = value;
        block.sum += value;
    }
    // With samples 10, failed, 20 the sum is 30 and the count 3, so the mean reads 10.
    ++block.count;
}

// The RTP channel hands the packet to the application's transport on this
// thread, and the application may bind another channel (or none) from
// there: the send runs on a reference of its own, with no mutex held.
CZeqObjectRef<velo::IRTPChannel> CAudioDataTransport::BoundChannel()
{
    CRkMutexGuard guard(m_mutexChannel);
    // A failed lock looks to the callers like an unbound channel, and they answer -1.
    if (!guard.IsLocked())
        return {};
    // The reference is taken while the mutex is held; otherwise SetRTPChnnel could release the
    // channel between the read of the pointer and its use.
    return CZeqObjectRef<velo::IRTPChannel>(m_pRTPchanel);
}

int32_t CAudioDataTransport::SendRecord()
{
    const CZeqObjectRef<velo::IRTPChannel> channel = BoundChannel();
    if (!channel) {
        ZEQ_TRACE_INFO_LINE("CAudioDataTransport::SendPacket, m_pRTPchanel is NULL!!!" << self(this));
        return -1;
    }
    const int32_t result = channel->SendMediaData(&m_mediaData);
    // Locked only after the send has returned. The packet and its bytes are counted whatever the
    // channel answered.
    CRkMutexGuard guard(m_mutexChannel);
    ++m_uIntervalPackets;
    // Unsigned subtraction stays right when the 32-bit time wraps: from 0xFFFFFF00 to 0x00000100
    // is 512 ms.
    const uint32_t span = m_mediaData.uTimestampMs - m_uIntervalStartMs;
    if (span >= kIntervalTraceMs) {
        ZEQ_TRACE_INFO_LINE("CAudioDataTransport::SendPacket, interval time(s):" << span / 1000 << "sent packets:"
                                                                                 << m_uIntervalPackets << self(this));
        m_uIntervalStartMs = m_mediaData.uTimestampMs;
        m_uIntervalPackets = 0;
    }
    m_nTotalBytesend += m_mediaData.uPayloadLength;
    if (m_nTotalBytesend == 0)
        ZEQ_TRACE_INFO_LINE("CAudioDataTransport::SendPacket, m_nTotalBytesend length is ZERO!!!" << self(this));
    return result;
}

// RTCP from the engine goes no further than here; the answer is 0 all the same.
int32_t CAudioDataTransport::SendRTCPPacket(int32_t, const void*, int32_t) { return 0; }

// Goes straight to the channel: it leaves the record, the sequence number and the byte counter
// alone, and does not look at the two send flags.
int32_t CAudioDataTransport::SendDTMFPacket(ZeqDTMFEvent event, int16_t volume, int16_t duration)
{
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CAudioDataTransport::SendDTMFPacket(), audio engine is NULL" << self(this));
        return -1;
    }
    const CZeqObjectRef<velo::IRTPChannel> channel = BoundChannel();
    if (!channel) {
        ZEQ_TRACE_WARNING_LINE("CAudioDataTransport::SendDTMFPacket(), m_pRTPchanel is NULL!!!" << self(this));
        return -1;
    }
    // The channel takes the duration before the volume, the reverse of this method's own order.
    const int32_t result =
        channel->SendDTMF(static_cast<uint8_t>(event), static_cast<uint16_t>(duration), static_cast<uint8_t>(volume));
    ZEQ_TRACE_INFO_LINE("CAudioDataTransport::SendDTMFPacket(), keyvalue = " << static_cast<int32_t>(event)
                                                                             << " durantion = " << duration
                                                                             << " volume = " << volume << self(this));
    return result;
}

void CAudioDataTransport::SetRTPChnnel(velo::IRTPChannel* channel)
{
    ZEQ_TRACE_DETAIL_LINE("CAudioDataTransport::SetRTPChnnel begin, pRTPchnnel = " << static_cast<const void*>(channel)
                                                                                   << self(this));
    if (!channel)
        m_bPacketSent.store(false);
    {
        CRkMutexGuard guard(m_mutexChannel);
        // Binding the same channel again changes nothing, which is why the old one can be released
        // before the new one gains its reference. A send under way on the old channel holds a
        // reference of its own.
        if (guard.IsLocked() && channel != m_pRTPchanel) {
            if (m_pRTPchanel)
                m_pRTPchanel->Release();
            m_pRTPchanel = channel;
            if (m_pRTPchanel)
                m_pRTPchanel->AddRef();
        }
    }
    ZEQ_TRACE_DETAIL_LINE("CAudioDataTransport::SetRTPChnnel end" << self(this));
}

void CAudioDataTransport::SetVid(const uint8_t* vids, uint8_t count)
{
    CRkMutexGuard guard(m_mutexVid);
    if (vids && count != 0)
        m_vecVid.assign(vids, vids + count);
    else
        m_vecVid.clear();
}

int32_t CAudioDataTransport::setIdentityInDataTransport(uint64_t identity)
{
    // Both parts are stored before the entity is renewed, which reads them. For example
    // 0x0000000300001234 gives call id 0x1234 and session type 3; bits 36 and up are ignored. A
    // failed renewal does not change the answer.
    m_uCallId = static_cast<uint32_t>(identity);
    m_uSessionType = static_cast<uint32_t>(identity >> 32) & 0xFu;
    (void)dtCreateTrackvaultEntity();
    return 0;
}

int32_t CAudioDataTransport::EntityKind() const
{
    switch (m_uSessionType) {
    case 0:
        return 0;
    case 3:
        return 3;
    default:
        return 17;
    }
}

// Keeps at most one entity, tied to the current call id. The same id again answers ZEQ_S_FALSE and
// keeps the entity; another id releases the old one first.
ZEQRESULT CAudioDataTransport::dtCreateTrackvaultEntity()
{
    const int32_t kind = EntityKind();
    if (m_pAudioStatInfo) {
        if (m_pAudioStatInfo->GetCallId() == m_uCallId) {
            ZEQ_TRACE_INFO_LINE("CAudioDataTransport::dtCreateTrackvaultEntity, same CallId to create. Do nothing"
                                << self(this));
            return ZEQ_S_FALSE;
        }
        (void)zeqStore::releaseTrackvaultEntity(kind, m_pAudioStatInfo->GetCallId(), m_pAudioStatInfo);
        // Cleared before the creation, which may fail: the destructor and GetTrackvaultEntity then
        // find null, not a released entity.
        m_pAudioStatInfo = nullptr;
        ZEQ_TRACE_INFO_LINE("CAudioDataTransport::dtCreateTrackvaultEntity, release old AudioStatInfo" << self(this));
    }
    zeqStore::ITrackvaultEntity* entity = nullptr;
    const int32_t result = zeqStore::createTrackvaultEntity(kind, m_uCallId, &entity);
    if (ZEQ_MASK_FAILED(result)) {
        ZEQ_TRACE_INFO_LINE("CAudioDataTransport::dtCreateTrackvaultEntity, create TrackvaultEntity callId="
                            << m_uCallId << " failed!" << self(this));
        return result;
    }
    m_pAudioStatInfo = entity;
    ZEQ_TRACE_INFO_LINE("CAudioDataTransport::dtCreateTrackvaultEntity, create TrackvaultEntity on callId="
                        << m_uCallId << " mediaEntityType = " << kind
                        << " m_pAudioStatInfo = " << static_cast<const void*>(m_pAudioStatInfo) << self(this));
    return result;
}

void CAudioDataTransport::SetExternalTimestamp(uint32_t base)
{
    // The base is stored before the flag, so a packet that sees the flag set for the first time
    // also sees this base.
    m_uExternalTimestamp.store(base);
    m_bExternalTimestamp.store(true);
    ZEQ_TRACE_DETAIL_LINE("CAudioDataTransport::SetExternalTimestampBase,new timestamp base:" << base << self(this));
}

uint32_t CAudioDataTransport::GetExternalTimestamp() const { return m_uExternalTimestamp.load(); }

uint32_t CAudioDataTransport::GetTotleByteSent()
{
    CRkMutexGuard guard(m_mutexChannel);
    return m_nTotalBytesend;
}

void CAudioDataTransport::SetTotleByteSent(uint32_t bytes)
{
    CRkMutexGuard guard(m_mutexChannel);
    m_nTotalBytesend = bytes;
}

// Reads and restarts the block under one lock, so no sample falls between two periods. With no
// samples the start bounds come back as they are, for AERL max -1 and min 1000, and emptyMean
// avoids a division by zero.
void CAudioDataTransport::ReadBlock(StatBlock& block, const StatBlock& start, float emptyMean, float& max, float& min,
                                    float& mean)
{
    CRkMutexGuard guard(m_mutexStat);
    max = block.max;
    min = block.min;
    mean = block.count == 0 ? emptyMean : block.sum / static_cast<float>(block.count);
    block = start;
}

void CAudioDataTransport::GetAerlStatistics(float& max, float& min, float& mean)
{
    ReadBlock(m_aerlStat, kAerlStart, 0.0f, max, min, mean);
}

void CAudioDataTransport::GetNoiseStatistics(float& max, float& min, float& mean)
{
    ReadBlock(m_noiseStat, kLevelStart, -100.0f, max, min, mean);
}

void CAudioDataTransport::GetSpeechLevelStatistics(float& max, float& min, float& mean)
{
    ReadBlock(m_speechLevelStat, kLevelStart, -100.0f, max, min, mean);
}

int32_t CAudioDataTransport::GetClientCurrentTime(uint32_t& ms)
{
    corekit::wall_clock_time now{};
    if (!corekit::read_wall_clock(now)) {
        ms = 0;
        return 0;
    }
    // Computed in 64 bits and then cut: 1700000000 s is 1700000000000 ms, which leaves 3487918080.
    // The result wraps about every 49.7 days, so two values compare only by unsigned difference
    // over shorter spans.
    ms = static_cast<uint32_t>(static_cast<unsigned long long>(now.seconds) * 1000ULL +
                               static_cast<unsigned long long>(now.microseconds) / 1000ULL);
    return 0;
}

} // namespace zeq
