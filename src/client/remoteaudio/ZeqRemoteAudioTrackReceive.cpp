// The remote audio track's receive road: the RTP channel's media-data sink,
// the playback channel made on the first live packet, the push into it, the
// sync step, the stack's RTX, FEC and extended-report queries, and the
// track's face towards the sync box.
#include <atomic>
#include <cstring>

#include "ZeqChannelSinkSettling.h"
#include "ZeqLocalAudioTrackTrace.h"
#include "ZeqMutexGuard.h"
#include "ZeqObjectRef.h"
#include "ZeqRemoteAudioTrack.h"
#include "ZeqTrace.h"
#include "velo/IRTPChannel.h"

namespace zeq {

namespace {

// One line for the first packet of the process and every 5120th after it,
// counted over all remote audio tracks. The stack's threads all count on
// it; only the tracing depends on it.
constexpr uint32_t kRecvTracePeriod = 5120;
// Relaxed order is enough because no other data is published through the counter.
std::atomic<uint32_t> g_uRecvTraceCounter{0};

// The count runs from 1 to 5120 and then starts at 1 again, so the answer is true for packets 1,
// 5121, 10241 and so on. When another thread gets in first, the failed exchange reloads previous
// and next is worked out anew, so two packets cannot take the same step.
[[nodiscard]] bool AdvanceRecvTraceCounter()
{
    uint32_t previous = g_uRecvTraceCounter.load(std::memory_order_relaxed);
    uint32_t next = 0;
    do {
        next = previous >= kRecvTracePeriod ? 1u : previous + 1u;
    } while (!g_uRecvTraceCounter.compare_exchange_weak(previous, next, std::memory_order_relaxed));
    return next == 1u;
}

// A packet count line after this many milliseconds of receiving.
constexpr uint32_t kRecvIntervalMs = 120001;
// The gap line is a warning for audio that arrived after a stall: little
// media time over a long wait.
constexpr int32_t kGapMaxMediaMs = 40;
// Both limits must hold. A packet 20 ms further in media time that comes 250 ms after the last one
// gives a warning; one 240 ms further after the same wait does not, since the media time explains
// the wait.
constexpr int32_t kGapMinArrivalMs = 201;

[[nodiscard]] uint32_t FirstCsi(const velo::VELOMediaData& data)
{
    // Both the flag and the pointer are tested before the list is read; 0 stands for no
    // contributing source.
    return data.bHasCSI && data.pCSI ? data.pCSI[0] : 0u;
}

// Translates the channel's packet into the engine's record. The payload is passed by pointer and
// not copied here, so data must stay valid until the push has returned.
void FillPacketRecord(const velo::VELOMediaData& data, int32_t payloadType, TavAERecvPacket& packet)
{
    packet.uFirstWord = data.uMediaType;
    packet.uTimestampMs = data.uTimestampMs;
    packet.uRtpTimestamp = data.uRTPTimestamp;
    packet.uFlag0C = data.uFlag14;
    packet.uPayloadLength = data.uPayloadLength;
    packet.pPayload = data.pPayload;
    // Only the low byte is kept, so a codec without an engine type, -1, arrives as 255.
    packet.uPayloadType = static_cast<uint8_t>(payloadType & 0xFF);
    packet.uReserved28 = 0;
    packet.uSequence = data.uSequence;
    packet.uReceiveTimeMs = data.uReceiveTimeMs;
    packet.uSsrc = data.uSSRC;
    // The length comes from the destination, so the array in VELOMediaData must be at least as
    // long as the engine's.
    std::memcpy(packet.aSenderEngineData, data.aCarriedFromSender, sizeof packet.aSenderEngineData);
    packet.uCsi = FirstCsi(data);
    packet.uFlag54 = data.uFlag71;
    packet.uFlag55 = data.uFlag73;
    // In RTP the marker bit shares this byte with the payload type and is the top bit; the mask
    // removes it, so 0xE3 becomes 99.
    packet.uRtpPayloadType = static_cast<uint8_t>(data.uMarkerPayloadType & 0x7F);
}

void FillNetworkRecord(const velo::VELONetworkStat* network, TavAERecvNetworkInfo& info)
{
    // Without network data the record stays as the caller prepared it, which is all zeros in
    // OnRecvMediaData.
    if (!network)
        return;
    info.uValue00 = network->uValue00;
    info.uReserved08 = 0;
    info.uFlag09 = network->uFlag08;
    info.uValue0C = network->uValue0C;
}

} // namespace

ZEQRESULT CZeqRemoteAudioTrack::SetRTPChannel(velo::IRTPChannel* channel)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqRemoteAudioTrack::SetRTPChannel, pRTPChannel = "
                          << static_cast<const void*>(channel) << TrackCid{IdentityCallId()} << self(this));
    // Whether the former channel gave up the sink does not reach the caller; a refusal is traced
    // in SettleSink and kept for a later try.
    BindChannel(channel);
    return ZEQ_S_OK;
}

// The channel let go of forgets the sink, so that a channel that outlives
// its binding never calls this track again. Its sink change waits for a
// delivery in progress, whose data hook may call the track back (remove
// itself, check the channel): it is made with the channel mutex free.
bool CZeqRemoteAudioTrack::BindChannel(velo::IRTPChannel* channel)
{
    // Holds the new channel to the end of the method, because the last step uses it after the
    // mutex is free, when another thread may already have bound a different one.
    const CZeqObjectRef<velo::IRTPChannel> held(channel);
    CZeqObjectRef<velo::IRTPChannel> old;
    CZeqObjectRef<velo::IRTPChannel> keeping;
    {
        CRkMutexGuard guard(m_mutexRTPChannel);
        // Taken before the base class replaces the pointer, so the former channel is still there
        // to be asked for the sink once the mutex is released.
        old = CZeqObjectRef<velo::IRTPChannel>(m_pRTPChannel.load());
        (void)CZeqAudioTrack<IZeqRemoteAudioTrack>::SetRTPChannel(channel);
        // Moving empties the member. If the channel refuses once more, SettleSink puts it back.
        keeping = std::move(m_sinkKeptBy);
    }
    // The result speaks only of the channels being let go. How the new channel takes the sink does
    // not count, and null as the new channel simply unbinds.
    bool settled = true;
    if (old && old.Get() != channel)
        settled = SettleSink(*old.Get());
    // Skips a channel that was already asked as the old one, and one that is now bound again and
    // is to have the sink. SettleSink stands before the && so that it runs even if the old channel
    // has refused; the other way round that refusal would skip it.
    if (keeping && keeping.Get() != old.Get() && keeping.Get() != channel)
        settled = SettleSink(*keeping.Get()) && settled;
    if (channel)
        (void)SettleSink(*channel);
    return settled;
}

// A channel that refuses to let the sink go may still call it: the track
// holds the channel and asks it again at the next binding, at UnInit and at
// its end.
bool CZeqRemoteAudioTrack::SettleSink(velo::IRTPChannel& channel)
{
    // Converted to the sink interface first: with several bases this address can differ from that
    // of the track, and the channel must be given the interface's own.
    auto* const sink = static_cast<velo::IMediaDataRecvAudioSink*>(this);
    // The lambda compares with the bound channel at the moment it is called, so a binding made by
    // another thread in the meantime is taken into account.
    if (ZeqSettleChannelSink(
            channel, sink, m_mutexRTPChannel, [this, &channel] { return m_pRTPChannel.load() == &channel; }))
        return true;
    ZEQ_TRACE_WARNING_LINE("CZeqRemoteAudioTrack::SetRTPChannel, the RTP channel keeps the track's sink, it is asked "
                           "again at UnInit"
                           << self(this));
    // The settling above ran without this lock; it is taken only to store the reference, which
    // keeps the refusing channel alive for as long as it may call the track.
    CRkMutexGuard guard(m_mutexRTPChannel);
    m_sinkKeptBy = CZeqObjectRef<velo::IRTPChannel>(&channel);
    return false;
}

// Looks the codec up in the table and, as a side effect, sets the clock rate with which SyncStep
// turns RTP timestamps into milliseconds. An unknown codec gives -1, keeps the clock rate and
// still returns ZEQ_S_OK, so callers must test the type and not the result.
ZEQRESULT CZeqRemoteAudioTrack::GetAudioPayloadType(ZeqCodecType codecType, TAVAE_AUDIO_PAYLOAD_TYPE& payloadType)
{
    struct Row {
        ZeqCodecType codec;
        TAVAE_AUDIO_PAYLOAD_TYPE payloadType;
        uint32_t clockRate; // 0 keeps the clock rate
    };
    // These are RTP clock rates, not sampling rates: G.722 samples at 16 kHz but its RTP clock
    // runs at 8000. A wrong rate here would scale each delay and difference in SyncStep.
    static constexpr Row kRows[] = {
        {ZeqCodecType_PCMU, TAVAE_G711_ULAW, 8000},
        {ZeqCodecType_PCMA, TAVAE_G711_ALAW, 8000},
        {ZeqCodecType_iLBC, TAVAE_iLBC, 8000},
        {ZeqCodecType_OPUS, TAVAE_OPUS, 48000},
        {ZeqCodecType_G722, TAVAE_G722, 8000},
        {ZeqCodecType_CN, TAVAE_CN, 0},
        {ZeqCodecType_G729, TAVAE_G729_AB, 8000},
        {ZeqCodecType_G7221_24, TAVAE_G7221_24Kbps, 16000},
        {ZeqCodecType_G7221_32, TAVAE_G7221_32Kbps, 16000},
        {ZeqCodecType_HexelHP, TAVAE_HEXEL_HP, 16000},
        {ZeqCodecType_HexelULP, TAVAE_HEXEL_ULP, 16000},
        {ZeqCodecType_G7222, TAVAE_G7222, 16000},
    };
    payloadType = static_cast<TAVAE_AUDIO_PAYLOAD_TYPE>(-1);
    for (const Row& row : kRows) {
        if (row.codec != codecType)
            continue;
        payloadType = row.payloadType;
        // Comfort noise skips this, so between packets of a 16000 Hz codec the rate stays 16000.
        if (row.clockRate != 0)
            m_uClockRate = row.clockRate;
        break;
    }
    return ZEQ_S_OK;
}

// Makes the playback channel if there is none and returns at once if there is. The test and the
// creation are separate steps, so OnRecvMediaData calls it under the playback channel guard;
// otherwise two packets could each find no channel and make one.
ZEQRESULT CZeqRemoteAudioTrack::QueryPlaybackChannel()
{
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqRemoteAudioTrack::QueryPlaybackChannel, audio engine is NULL" << self(this));
        return ZEQ_E_FAIL;
    }
    if (m_iPlaybackChannelID.load() >= 0)
        return ZEQ_S_OK;
    const int32_t channel = engine->CreatePlaybackChannel();
    // A negative answer is stored too. It counts as no channel, so the next live packet tries
    // again.
    m_iPlaybackChannelID.store(channel);
    ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioTrack::QueryPlaybackChannel, channel ID = " << channel << ", track label = "
                                                                                    << m_uLabel << self(this));
    if (channel < 0)
        return ZEQ_E_FAIL;
    // A new channel knows nothing of settings made before it existed, so the buffer times, the
    // volume and the identity are handed over now. The volume is the main one when m_uQVFID4SI is
    // 0 and the SI one otherwise. Their answers are dropped: a refused setting does not stop
    // playback.
    int32_t nMin = -1;
    int32_t nMax = -1;
    (void)GetPlayBufferTime(nMin, nMax);
    (void)engine->SetPlayChannelBufferTime(channel, nMin, nMax);
    (void)engine->SetPlayChannelVolume(
        m_uQVFID4SI == 0 ? m_uMainChannelVolume.load() : m_uSIChannelVolume.load(), 1, channel);
    (void)engine->SetPlayChannelIdentity(channel, IdentityValue());
    return ZEQ_S_OK;
}

int32_t CZeqRemoteAudioTrack::OnRecvMediaData(velo::VELOMediaData* data, velo::VELOMediaDataIntegrityInfo*,
                                              velo::VELONetworkStat* network)
{
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_DETAIL_LINE("CZeqRemoteAudioTrack::OnRecvMediaData, audio engine is NULL" << self(this));
        return ZEQ_E_FAIL;
    }
    // Discarded packets leave before the byte count, so they appear in none of the track's receive
    // figures.
    if (m_bDiscardRecvData.load())
        return ZEQ_S_FALSE;
    // Counted before the state test: packets that arrive while the track is not live add to the
    // bytes, although they are not played.
    m_uRecvBytes.fetch_add(data->uPayloadLength);

    TAVAE_AUDIO_PAYLOAD_TYPE payloadType = static_cast<TAVAE_AUDIO_PAYLOAD_TYPE>(-1);
    (void)GetAudioPayloadType(static_cast<ZeqCodecType>(data->uCodecType), payloadType);
    TavAERecvPacket packet{};
    FillPacketRecord(*data, payloadType, packet);
    TavAERecvNetworkInfo networkInfo{};
    FillNetworkRecord(network, networkInfo);

    // 0xFFFFFFFF marks that no packet has been seen. Starting from the first packet's own times
    // keeps its interval and its differences at zero instead of measuring from an arbitrary start.
    if (m_uRecvIntervalStart == 0xFFFFFFFFu) {
        m_uRecvIntervalStart = data->uReceiveTimeMs;
        m_uLastRecvMs = data->uReceiveTimeMs;
        m_uLastRTPTimestamp = data->uRTPTimestamp;
    }
    if (AdvanceRecvTraceCounter())
        ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioTrack::OnRecvMediaData codetype before transform is "
                            << data->uCodecType << ", codetype after transform is " << static_cast<int32_t>(payloadType)
                            << ", ssrc is " << data->uSSRC << ", receiveTime is " << data->uReceiveTimeMs
                            << ",QVFID is " << m_uQVFID4SI << ",csi is " << FirstCsi(*data) << self(this));
    // A first test without the guard, so that packets for a track that is not live need not wait
    // for it. The test repeated under the guard is the one that decides.
    if (m_eState != ZeqTrackState_Live)
        return ZEQ_E_FAIL;

    // The channel stays while the packet goes into it and the sync step
    // reads its playout.
    std::lock_guard<std::recursive_mutex> channelGuard(m_mutexPlaybackChannel);
    // Stop and Pending leave the live state before they release the channel
    // under this guard: a packet that passed the test above meanwhile must
    // not make a channel again, since nothing would release it.
    if (m_eState != ZeqTrackState_Live)
        return ZEQ_E_FAIL;
    const ZEQRESULT queried = QueryPlaybackChannel();
    if (queried != ZEQ_S_OK)
        return queried;
    const int32_t channel = m_iPlaybackChannelID.load();
    m_llLastRecvTime.store(static_cast<int64_t>(ClockUs()));
    // The refusal is handed back in the packet itself for the caller to read. The packet still
    // counts as received and still goes through the sync step.
    if (engine->PushReceivedPacket(channel, packet, data->uEngineFlag, networkInfo) == kTavAEPacketRefused)
        data->bRefused = 1;

    ++m_uRecvIntervalPackets;
    // Unsigned subtraction stays right when the millisecond clock wraps. With a start of 1000, a
    // packet at 121001 gives 120001 and is the first that can bring the line, which then shows 120
    // seconds. That packet is part of the printed count, and the next interval starts at its time.
    const uint32_t elapsed = data->uReceiveTimeMs - m_uRecvIntervalStart;
    if (elapsed >= kRecvIntervalMs) {
        ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioTrack::OnRecvMediaData, interval time(s):"
                            << elapsed / 1000 << "received packets:" << m_uRecvIntervalPackets << self(this));
        m_uRecvIntervalStart = data->uReceiveTimeMs;
        m_uRecvIntervalPackets = 0;
    }
    // Taken after the playback channel guard; code that needs both must keep this order or it can
    // deadlock. SetSyncController takes the same lock, so the controller cannot be released while
    // SyncStep uses it.
    CRkMutexGuard syncGuard(m_mutexAudioTrack);
    return SyncStep(*engine, *data, payloadType);
}

// Under the channel guard and the sync lock.
int32_t CZeqRemoteAudioTrack::SyncStep(ITavAudioEngine& engine, const velo::VELOMediaData& data, int32_t payloadType)
{
    IZeqMediaSyncController* const controller = m_pSyncController;
    if (!controller)
        return ZEQ_S_OK;
    // Both states are reported before the return below, so the controller also hears of them on
    // comfort noise and on packets of an unknown codec.
    const bool syncSource = m_bSyncSource.load();
    (void)controller->SetSyncSourceStatus(syncSource);
    const bool ntpKnown = data.bNtpTimeKnown != 0;
    (void)controller->SetNtpTimeRecoveredStatus(ntpKnown, false);
    if (!syncSource || payloadType == -1 || payloadType == TAVAE_CN)
        return ZEQ_S_OK;

    const int32_t channel = m_iPlaybackChannelID.load();
    // Not zero here: each payload type that passes the return above has set a rate of at least
    // 8000 in GetAudioPayloadType. The divisor is the number of RTP ticks in a millisecond: 8, 16
    // or 48.
    const int32_t msDivisor = static_cast<int32_t>(m_uClockRate / 1000);
    uint32_t playTs = 0;
    int32_t result = engine.GetPlayoutTimestamp(channel, playTs);
    // How far the packet is ahead of the playout. The subtraction is unsigned and then read as
    // signed, which carries it over a timestamp wrap: 0x00000050 minus 0xFFFFFFB0 is 160 ticks, or
    // 20 ms at 8000 Hz.
    const int32_t delay = static_cast<int32_t>(data.uRTPTimestamp - playTs) / msDivisor;

    // The engine gets the last known values and may replace them. They are stored back as atomics
    // because QueryRTXStartingSeq and GetCodecFECFlag read them without taking the sync lock.
    int32_t sequence = m_MinRTPSeq.load();
    uint32_t ssrc = m_ulSSRC.load();
    (void)engine.GetRTXStartingSeq(channel, m_ulRTT_ms, sequence, ssrc);
    m_MinRTPSeq.store(sequence);
    m_ulSSRC.store(ssrc);
    ZEQ_TRACE(ZEQ_TRACE_PACKET,
              "m_ulRTT_ms:" << m_ulRTT_ms << " m_MinRTPSeq:" << sequence << ", m_ulSSRC:" << ssrc << self(this));

    if (ntpKnown) {
        // The sender's time of what is being played now: the packet's time less its lead. A packet
        // at 50000 ms with a delay of 120 gives 49880. A negative delay works as well, since the
        // unsigned arithmetic wraps: -20 gives 50020.
        result = controller->SetCommonTimestamp(data.uTimestampMs - static_cast<uint32_t>(delay));
        if (controller->IsAudioWaitVideoSyncEnabled()) {
            int8_t action = 0;
            int8_t direction = 0;
            int32_t value = 0;
            (void)controller->GetAvSyncDirective(action, direction, value);
            const int32_t applied = engine.SetAvSyncAction(channel, action, direction, value);
            // If the engine does not accept the directive, it is given action 0 instead, the same
            // call that is made below while the sender's time is not known.
            if (applied != 0) {
                ZEQ_TRACE_WARNING_LINE(
                    "CZeqRemoteAudioTrack::OnRecvMediaData, SetAvSyncAction failed, rv=" << applied << self(this));
                (void)engine.SetAvSyncAction(channel, 0, 0, 0);
            }
        }
    } else if (controller->IsAudioWaitVideoSyncEnabled()) {
        (void)engine.SetAvSyncAction(channel, 0, 0, 0);
    }

    const int32_t tsDiff = static_cast<int32_t>(data.uRTPTimestamp - m_uLastRTPTimestamp) / msDivisor;
    // Receive times are already in milliseconds, so unlike its two neighbours this difference is
    // not divided.
    const int32_t recDiff = static_cast<int32_t>(data.uReceiveTimeMs - m_uLastRecvMs);
    const int32_t playDiff = static_cast<int32_t>(playTs - m_uLastPlayTimestamp) / msDivisor;
    const int level = tsDiff <= kGapMaxMediaMs && recDiff >= kGapMinArrivalMs ? ZEQ_TRACE_WARNING : ZEQ_TRACE_DETAIL;
    ZEQ_TRACE(level, "CZeqRemoteAudioTrack::OnRecvMediaData, ssr:"
                         << data.uSSRC << ", seq:" << data.uSequence << ", ts:" << data.uRTPTimestamp
                         << ", TSdiff:" << tsDiff << " ms, recdiff:" << recDiff << " ms, playTSdiff:" << playDiff
                         << "ms, delay:" << delay << "ms." << self(this));
    // Reached only by packets that took the whole step. After a run of comfort noise the next
    // differences therefore span the entire pause, in media time as well as in arrival time, and
    // such a pause is not mistaken for a stall.
    m_uLastRecvMs = data.uReceiveTimeMs;
    m_uLastRTPTimestamp = data.uRTPTimestamp;
    m_uLastPlayTimestamp = playTs;
    // With the sender's time known this is the controller's answer to SetCommonTimestamp,
    // otherwise the engine's answer to the playout query.
    return result;
}

int32_t CZeqRemoteAudioTrack::QueryRTXStartingSeq(uint32_t& ssrc, uint16_t& sequence)
{
    const uint32_t known = m_ulSSRC.load();
    const int32_t lowest = m_MinRTPSeq.load();
    // SSRC 0 and a negative sequence both mean that the value is not known. The outputs are left
    // untouched then.
    if (known == 0 || lowest < 0)
        return ZEQ_E_FAIL;
    ssrc = known;
    // The stored number is wider than RTP's 16 bits, so only the low part is returned: 65540
    // becomes 4.
    sequence = static_cast<uint16_t>(lowest & 0xFFFF);
    return ZEQ_S_OK;
}

int32_t CZeqRemoteAudioTrack::GetCodecFECFlag(uint32_t& ssrc, bool& fec)
{
    // The sequence alone decides whether there is an answer. From there on the result is ZEQ_S_OK,
    // with fec false when the engine is gone or has no statistics for the channel.
    if (m_MinRTPSeq.load() < 0)
        return ZEQ_E_FAIL;
    ssrc = m_ulSSRC.load();
    fec = false;
    if (const auto engine = m_pEngine.lock()) {
        TavAEChannelStatistics statistics{};
        statistics.bInBandFEC = 0;
        if (engine->GetPlayChannelStatistics(m_iPlaybackChannelID.load(), statistics) == 0)
            fec = statistics.bInBandFEC != 0;
    }
    return ZEQ_S_OK;
}

int32_t CZeqRemoteAudioTrack::GetVoipMetrics(velo::RTCPVoIPMetric& metric)
{
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqRemoteAudioTrack::GetVoipMetrics, m_pEngine expired!" << self(this));
        return ZEQ_E_FAIL;
    }
    const int32_t channel = m_iPlaybackChannelID.load();
    // ZEQ_S_FALSE tells the caller that nothing is playing yet, as against ZEQ_E_FAIL for a lost
    // engine. The metric is not written in either case.
    if (channel < 0)
        return ZEQ_S_FALSE;
    const TavAEPlayChannelInfo info = engine->GetPlayChannelInfo(channel);
    metric.uSignalLevel = info.uSignalLevel;
    metric.uNoiseLevel = info.uNoiseLevel;
    metric.uRERL = info.uResidualEchoLoss;
    metric.uRFactor = info.uRFactor;
    metric.uMosLq = info.uMosLq;
    metric.uMosCq = info.uMosCq;
    metric.uRxConfig = info.uRxConfig;
    metric.uJbNominal = info.uJbNominalMs;
    metric.uJbMaximum = info.uJbMaximumMs;
    metric.uJbAbsMaximum = info.uJbAbsMaximumMs;
    return ZEQ_S_OK;
}

int32_t CZeqRemoteAudioTrack::GetAudioConcealmentStat(velo::RTCPLossConcealmentMetric& loss,
                                                      velo::RTCPConcealedSecondsMetric& seconds)
{
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqRemoteAudioTrack::GetAudioConcealmentStat, m_pEngine expired!" << self(this));
        return ZEQ_E_FAIL;
    }
    const int32_t channel = m_iPlaybackChannelID.load();
    if (channel < 0)
        return ZEQ_S_FALSE;
    const TavAEPlayConcealmentStat stat = engine->GetPlayChannelConcealmentStat(channel);
    loss.uOnTimePlayoutDuration = stat.uOnTimePlayedMs;
    loss.uLossConcealmentDuration = stat.uLossConcealedMs;
    loss.uBufferAdjustmentConcealment = stat.uBufferConcealedMs;
    loss.uPlayoutInterruptCount = stat.uInterruptCount;
    // The mean length of an interruption in whole milliseconds: 1000 ms over 3 interruptions gives
    // 333. The test avoids a division by zero while there has been none.
    loss.uMeanPlayoutInterruptSize = stat.uInterruptCount != 0 ? stat.uInterruptMs / stat.uInterruptCount : 0u;
    loss.uHeader = stat.uHeader;
    seconds.uUnimpairedSeconds = stat.uUnimpairedSeconds;
    seconds.uConcealedSeconds = stat.uConcealedSeconds;
    seconds.uSeverelyConcealedSeconds = stat.uSeverelyConcealedSeconds;
    seconds.uScsThreshold = stat.uScsThreshold;
    seconds.uHeader = stat.uHeader;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqRemoteAudioTrack::GetSyncPriority(int32_t& priority)
{
    return WriteOutReference(priority, m_nSyncPriority);
}

ZEQRESULT CZeqRemoteAudioTrack::SetSyncSource(bool bSyncSource)
{
    // Takes no lock: the flag is atomic, and SyncStep reads it once for each packet, so a change
    // takes effect with the next one.
    m_bSyncSource.store(bSyncSource);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqRemoteAudioTrack::SetSyncController(IZeqMediaSyncController* pController)
{
    ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioTrack::SetSyncController(), pController = "
                        << static_cast<const void*>(pController) << TrackCid{IdentityCallId()} << self(this));
    CRkMutexGuard guard(m_mutexAudioTrack);
    // Needed for more than speed: without it, setting the same controller again would release it
    // before adding the new reference, and could destroy it if the track held the last one.
    if (pController == m_pSyncController)
        return ZEQ_S_OK;
    if (m_pSyncController)
        m_pSyncController->Release();
    // The track owns one reference to the controller until it is replaced. Null is allowed and
    // ends the sync step at its first test.
    if (pController)
        pController->AddRef();
    m_pSyncController = pController;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqRemoteAudioTrack::NotifyPlaybackTimestamp(uint32_t uPlaybackTimestamp)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqRemoteAudioTrack::NotifyPlaybackTimestamp, begin, uPlaybackTimestamp = "
                          << uPlaybackTimestamp << self(this));
    if (!m_pObserverManager) {
        ZEQ_TRACE_ERROR_LINE("CZeqRemoteAudioTrack::NotifyPlaybackTimestamp"
                             << ", Invalid pointer, m_pObserverManager = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    // The label goes along with the timestamp, so an observer registered with several tracks can
    // tell which one is meant.
    const ZEQRESULT result = NotifyObservers<IZeqRemoteAudioTrackObserver>(
        "CZeqRemoteAudioTrack::NotifyPlaybackTimestamp",
        [&](IZeqRemoteAudioTrackObserver* observer) { observer->OnPlaybackTimestamp(m_uLabel, uPlaybackTimestamp); });
    ZEQ_TRACE_DETAIL_LINE("CZeqRemoteAudioTrack::NotifyPlaybackTimestamp, end, result = " << result << self(this));
    return result;
}

} // namespace zeq
