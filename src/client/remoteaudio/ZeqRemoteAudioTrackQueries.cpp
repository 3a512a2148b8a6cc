// What the remote audio track reports of its playback and the playback
// settings it keeps for its channels: the statistics record, the voice
// levels, the concealment since the previous query, the play buffer time
// and the play angle.
#include <algorithm>
#include <cstring>

#include "ZeqRemoteAudioTrack.h"
#include "ZeqTrace.h"

namespace zeq {

namespace {

// GetPlayChannelStatistics answers these for a channel without statistics.
constexpr int32_t kNoStatistics[] = {0x46004124, 0x46004125, 0x46014134};
// QueryConcealmentMetrics sizes the run list with this before it asks the engine, so the reported
// list has 11 zero entries when the track has no channel.
constexpr size_t kConcealRunEntries = 11;
constexpr float kSilenceDb = -127.0f;
// Stands in the channel argument of GetPlaybackVoiceDBLevel, where it asks for the mix instead of
// one channel.
constexpr int32_t kWholePlayback = -1;
// The jitter words reported: 1 to 6, then 13 to 25 (words 7 to 11 and the
// frame duration, word 12, are not part of the block).
constexpr size_t kJitterHeadBytes = 24;
// Twelve words of 4 bytes come before word 13, hence 48. The tail fills what the head leaves of
// the 76-byte block: 76 - 24 = 52 bytes, which is 13 words, 13 to 25.
constexpr size_t kJitterTailOffset = 48;

// The application's codec of an engine payload type; false for one it has
// no codec for (comfort noise, none).
[[nodiscard]] bool CodecOfPayloadType(int32_t payloadType, uint32_t& codec)
{
    // The default case leaves codec untouched, so a caller must look at the answer before it uses
    // the value.
    switch (payloadType) {
    case 0:
        codec = 1;
        return true;
    case 8:
        codec = 2;
        return true;
    case 9:
        codec = 5;
        return true;
    case 18:
        codec = 7;
        return true;
    case 101:
        codec = 4;
        return true;
    case 102:
        codec = 3;
        return true;
    case 103:
        codec = 8;
        return true;
    case 104:
        codec = 9;
        return true;
    case 105:
        codec = 10;
        return true;
    case 106:
        codec = 11;
        return true;
    case 107:
        codec = 12;
        return true;
    default:
        return false;
    }
}

// The block is taken as a reference to an array of 76 bytes, so that sizeof below gives 76 and not
// the size of a pointer. Another block size would move the end of the tail copy with it.
void CopyJitterBlock(const TavAEPlayChannelJitter& jitter, uint8_t (&block)[76])
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(jitter.words);
    std::memcpy(block, bytes, kJitterHeadBytes);
    std::memcpy(block + kJitterHeadBytes, bytes + kJitterTailOffset, sizeof block - kJitterHeadBytes);
}

} // namespace

// Gathers one record from several engine queries. ZEQ_S_FALSE means there is nothing to report
// yet, and stats is then left as the caller passed it; the same holds when the engine is gone.
ZEQRESULT CZeqRemoteAudioTrack::GetStatistics(_tagAudioStatistics& stats)
{
    const int32_t channel = m_iPlaybackChannelID.load();
    if (channel < 0)
        return ZEQ_S_FALSE;
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqRemoteAudioTrack::GetStatistics, audio engine is NULL" << self(this));
        return ZEQ_E_FAIL;
    }
    TavAEChannelStatistics record{};
    // Zero is a payload type with a codec of its own, so the zeroed record needs a value that maps
    // to none in case the engine leaves the field alone.
    record.iPayloadType = -1;
    const int32_t answer = engine->GetPlayChannelStatistics(channel, record);
    // Only the listed answers end the query here. After any other answer the method goes on with
    // what the record holds, which is zeros and payload type -1 where the engine wrote nothing.
    if (std::find(std::begin(kNoStatistics), std::end(kNoStatistics), answer) != std::end(kNoStatistics))
        return ZEQ_S_FALSE;
    const TavAEPlayChannelInfo info = engine->GetPlayChannelInfo(channel);
    const TavAEPlayConcealmentStat concealment = engine->GetPlayChannelConcealmentStat(channel);

    stats.uChannelStatFlag = record.bSending;
    stats.uChannelStatValue1 = record.uPacketsSent;
    stats.uChannelStatValue2 = record.uBytesSent;
    // The noise, echo and speech levels are reported as zero whatever the channel does; no engine
    // query feeds them.
    stats.fNoiseLevelMax = stats.fNoiseLevelMin = stats.fNoiseLevelAvg = 0.0f;
    stats.fAerlMax = stats.fAerlMin = stats.fAerlAvg = 0.0f;
    stats.fSpeechLevelMax = stats.fSpeechLevelMin = stats.fSpeechLevelAvg = 0.0f;
    // Two bytes are picked out of the info record by position, so this depends on the layout of
    // TavAEPlayChannelInfo: a member added or resized before byte 8 changes what is reported.
    const auto* infoBytes = reinterpret_cast<const uint8_t*>(&info);
    stats.uPlayChannelInfoA = infoBytes[7];
    stats.uPlayChannelInfoB = infoBytes[8];
    stats.uConcealedSeconds = concealment.uConcealedSeconds;
    stats.uSeverelyConcealedSeconds = concealment.uSeverelyConcealedSeconds;
    uint32_t codec = 0;
    // Without a codec for the payload type, eCodecType keeps the value the caller put there.
    if (CodecOfPayloadType(record.iPayloadType, codec))
        stats.eCodecType = codec;

    // This query and the two after it are optional: a failure is traced and the method still
    // returns ZEQ_S_OK. Their targets start at zero, so a query that writes nothing shows up as
    // zeros.
    TavAEPlayChannelJitter jitter{};
    if (engine->GetPlayChannelJitter(channel, &jitter) != 0)
        ZEQ_TRACE_DETAIL_LINE("CZeqRemoteAudioTrack::GetStatistics(), GetPlayChannelJitter error" << self(this));
    uint32_t last = 0, mean = 0, smallest = 0, largest = 0;
    if (engine->GetPlayChannelE2EDelay(channel, &last, &mean, &smallest, &largest) != 0)
        ZEQ_TRACE_DETAIL_LINE("CZeqRemoteAudioTrack::GetStatistics(), GetPlayChannelE2EDelay error" << self(this));
    uint8_t flags[2] = {};
    uint32_t values[4] = {};
    if (engine->GetRxSpeechEnhancementsStats(
            channel, &flags[0], &flags[1], &values[0], &values[1], &values[2], &values[3]) != 0)
        ZEQ_TRACE_DETAIL_LINE("CZeqRemoteAudioTrack::GetStatistics(), GetRxSpeechEnhancementsStats error"
                              << self(this));

    stats.uBitRate = m_uBitRate.load();
    stats.uFrameDurationMs = jitter.Word(kTavAEJitterFrameMs);
    CopyJitterBlock(jitter, stats.jitter);
    // The report's order differs from the order of the engine's arguments. With last 80, mean 60,
    // smallest 40 and largest 120 the report holds 40, 60, 80, 120.
    const uint32_t delays[4] = {smallest, mean, last, largest};
    std::copy(std::begin(delays), std::end(delays), stats.uEndToEndDelay);
    std::copy(std::begin(flags), std::end(flags), stats.uSpeechEnhancementFlags);
    std::copy(std::begin(values), std::end(values), stats.uSpeechEnhancementValues);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqRemoteAudioTrack::GetVoiceLevel(uint32_t& level)
{
    if (!m_pEngine.lock()) {
        ZEQ_TRACE_WARNING_LINE("CZeqRemoteAudioTrack::GetVoiceLevel, audio engine is NULL" << self(this));
        return ZEQ_E_FAIL;
    }
    level = 0;
    return ZEQ_S_OK;
}

// The level of the call's whole mixed playback, the same for every remote
// track of the call.
ZEQRESULT CZeqRemoteAudioTrack::GetVoiceDBLevel(int32_t& level)
{
    // Written before the engine is looked up, so a caller that ignores ZEQ_E_FAIL still reads
    // -127.
    level = static_cast<int32_t>(kSilenceDb);
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqRemoteAudioTrack::GetVoiceDBLevel, audio engine is NULL" << self(this));
        return ZEQ_E_FAIL;
    }
    // The engine's answer is dropped below, so this start value is what is reported if the engine
    // writes nothing.
    float mixed = kSilenceDb;
    (void)engine->GetPlaybackVoiceDBLevel(&mixed, kWholePlayback);
    // The cast cuts towards zero: -34.7 becomes -34.
    level = static_cast<int32_t>(mixed);
    return ZEQ_S_OK;
}

// Joins the current channel's figures with the totals kept from released channels, then clears
// those totals. Reading therefore changes state: a second caller would miss the released part that
// the first one has taken.
void CZeqRemoteAudioTrack::QueryConcealmentMetrics(ITavAudioEngine& engine, _tagAudioConcealmentMetrics& out)
{
    TavAEConcealmentMetrics e;
    e.concealRuns.assign(kConcealRunEntries, 0);
    // The channel is released under this same guard, so its id, the engine's figures for it and
    // the released totals belong to one moment.
    std::lock_guard<std::recursive_mutex> channelGuard(m_mutexPlaybackChannel);
    const int32_t channel = m_iPlaybackChannelID.load();
    if (channel >= 0)
        (void)engine.GetConcealmentMetrics(channel, e);
    const ZeqReleasedChannelTotals& t = m_releasedTotals;
    out.uConcealedTime = e.uConcealedMs + t.uConcealedTime;
    // Durations and counts are added, but a maximum is the larger of the two: 120 ms now and 300
    // ms from a released channel give 300, not 420.
    out.uMaxConcealedTime = std::max(e.uMaxConcealedMs, t.uMaxConcealedTime);
    // The fields set without t, such as this one, cover the present channel only.
    out.uPacketsPlayed = e.uPacketsPlayed;
    out.uPacketsLost = e.uPacketsLost;
    out.uBufferConcealedTime = e.uBufferConcealedMs;
    out.uPacketsReceived = e.uPacketsReceived;
    out.uPacketsLate = e.uPacketsLate;
    out.uPacketsDuplicate = e.uPacketsDuplicate;
    out.uPacketsRefused = e.uPacketsRefused;
    out.uActiveSpeechTime = e.uActiveSpeechMs + t.uActiveSpeechTime;
    out.uInterruptCount = e.uInterruptCount + t.uInterruptCount;
    out.uMaxBufferDelay = std::max(e.uMaxBufferDelayMs, t.uMaxBufferDelay);
    out.uUnimpairedSeconds = e.uUnimpairedSeconds;
    out.uConcealedSeconds = e.uConcealedSeconds;
    out.uSeverelyConcealedSeconds = e.uSeverelyConcealedSeconds;
    out.uOnTimePlayedTime = e.uOnTimePlayedMs;
    out.uLossConcealedTime = e.uLossConcealedMs;
    out.concealRuns = e.concealRuns;
    for (size_t i = 0; i < 4; ++i)
        out.uLossBursts[i] = static_cast<uint16_t>(e.aLossBursts[i] + t.uLossBursts[i]);
    out.uCodecConcealedFrames = static_cast<uint16_t>(e.uCodecConcealedFrames + t.uConcealedFrames[0]);
    out.uSilenceConcealedFrames = static_cast<uint16_t>(e.uSilenceConcealedFrames + t.uConcealedFrames[1]);
    // Keeps the next query from counting the released channels again: with 200 ms in the totals
    // and 50 ms from the engine, this query reports 250 and the next one adds nothing for the 200.
    m_releasedTotals = ZeqReleasedChannelTotals{};
}

ZEQRESULT CZeqRemoteAudioTrack::SetPlayBufferTime(int32_t nMin, int32_t nMax)
{
    const int32_t channel = m_iPlaybackChannelID.load();
    // The values' own commas follow the name: "SetPlayBufferTime(), nMin=".
    ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioTrack::SetPlayBufferTime()"
                        << kv("nMin", nMin) << kv("nMax", nMax) << kv("m_iPlaybackChannelID", channel) << self(this));
    // Stored before the channel test, so that times set early are kept for QueryPlaybackChannel,
    // which hands them to the channel it makes. They also stay stored when the engine refuses them
    // below.
    m_uPlayBufferTimes.store(PackBufferTimes(nMin, nMax));
    if (channel < 0)
        return ZEQ_S_OK;
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqRemoteAudioTrack::SetPlayBufferTime, audio engine is NULL" << self(this));
        return ZEQ_E_FAIL;
    }
    const int32_t answer = engine->SetPlayChannelBufferTime(channel, nMin, nMax);
    if (answer != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqRemoteAudioTrack::SetPlayBufferTime(), error,ret:" << answer << self(this));
        return ZEQ_E_FAIL;
    }
    return ZEQ_S_OK;
}

ZEQRESULT CZeqRemoteAudioTrack::GetPlayBufferTime(int32_t& nMin, int32_t& nMax)
{
    // Both times sit in one atomic value, so a reader cannot get the minimum of one call with the
    // maximum of another. The minimum is the upper half: 0x0000003C000000C8 gives 60 and 200. The
    // step through uint32_t brings negative times back with their sign.
    const uint64_t times = m_uPlayBufferTimes.load();
    nMin = static_cast<int32_t>(static_cast<uint32_t>(times >> 32));
    nMax = static_cast<int32_t>(static_cast<uint32_t>(times));
    return ZEQ_S_OK;
}

// The angle is the engine's for the whole call: it goes there also while
// the track has no channel, and the track keeps the last one asked for.
ZEQRESULT CZeqRemoteAudioTrack::SetPlayAngle(int32_t angle, uint32_t value)
{
    // Kept before the engine is asked, so GetPlayAngle returns this angle even if the call fails
    // afterwards. The second argument goes to the engine only and is not kept.
    m_nPlayAngle.store(angle);
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqRemoteAudioTrack::SetPlayAngle, audio engine is NULL" << self(this));
        return ZEQ_E_FAIL;
    }
    const int32_t answer = engine->SetPlaybackAngle(angle, value);
    if (answer != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqRemoteAudioTrack::SetPlayAngle, error,ret:" << answer << self(this));
        return ZEQ_E_FAIL;
    }
    return ZEQ_S_OK;
}

ZEQRESULT CZeqRemoteAudioTrack::GetPlayAngle(int32_t& angle)
{
    angle = m_nPlayAngle.load();
    return ZEQ_S_OK;
}

} // namespace zeq
