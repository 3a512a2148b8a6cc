// The microphone track's statistics timer, statistics record, track events
// and configuration subscriptions.
#include <cstring>

#include "ZeqLocalAudioTrack.h"
#include "ZeqLocalAudioTrackTrace.h"
#include "ZeqTrace.h"
#include "tavaudioengine/CTavAudioMetricsDataSinkInterface.h"
#include "tavaudioengine/TavAEChannelStatistics.h"
#include "trackvault/TrackvaultEntity.h"
#include "zeq/AdaptiveAudioBWConfig.h"

namespace zeq {

namespace {

// The metric record of the send bit rate.
constexpr int32_t kBitRateMetricKind = 14;
constexpr uint32_t kBitRateMetricId = 102;
// A capture that delivers more or fewer 10 ms frames than this off the
// expected count in a tick is unstable.
constexpr int32_t kCaptureFrameTolerance = 10;
// Before the first packet, capture errors within this time after Start are
// the device settling.
constexpr uint64_t kCaptureSettleMs = 9000;
// The uplink statistics record is read up to its allotted bandwidth.
constexpr uint32_t kUpLinkBandwidthOffset = 16;
// The record must hold 16 + 4 = 20 bytes: OnUpLinkStat refuses 19 and accepts 20. Anything after
// the bandwidth field is ignored.
constexpr uint32_t kUpLinkMinimumSize = kUpLinkBandwidthOffset + sizeof(uint32_t);

constexpr uint32_t kOpusDredToggle = 252;
constexpr uint32_t kAdpOpusDredBWToggle = 255;
// Unlike the two toggles above, this one is not subscribed to. OnOpusDeepRed reads it while
// handling toggle 252, so a new value takes effect with the next event of that toggle.
constexpr uint32_t kOpusDredBandwidthToggle = 259;

// Starting values for both users of the config. OnUpLinkStat lets the engine write over them, so a
// field the engine leaves alone keeps its value from here; OnOpusDeepRed changes the redundancy
// fields and sends the rest as it stands.
AdaptiveAudioBWConfig DefaultAdaptiveConfig()
{
    AdaptiveAudioBWConfig config{};
    config.enable = true;
    config.opusDredEnabled = false;
    config.minBW = 26000;
    config.maxBW = 60000;
    config.dredBW = 85000;
    config.engineParam1 = 1;
    config.engineParam2 = 4;
    config.engineParam3 = 4;
    return config;
}

// The codec type reported for the channel's engine payload type; comfort
// noise and no codec report 0.
uint32_t StatisticsCodecType(int32_t payloadType)
{
    // The engine's numbers and the reported ones are unrelated scales, so each pair is spelled
    // out. Payload type 0 is a real codec, reported as 1, which is why "no codec" has to arrive as
    // some unlisted value such as -1.
    switch (payloadType) {
    case 0:
        return 1;
    case 8:
        return 2;
    case 102:
        return 3;
    case 101:
        return 4;
    case 9:
        return 5;
    case 18:
        return 7;
    case 103:
        return 8;
    case 104:
        return 9;
    case 105:
        return 10;
    case 106:
        return 11;
    case 107:
        return 12;
    default:
        return 0;
    }
}

} // namespace

ZEQRESULT CZeqLocalAudioTrack::StartTimer()
{
    return CZeqLocalAudioTrackSteps::StartStatTimer(
        *this, "CZeqLocalAudioTrack::StartTimer(), Failed to schedule timer");
}

ZEQRESULT CZeqLocalAudioTrack::StopTimer()
{
    return CZeqLocalAudioTrackSteps::StopStatTimer(*this, "CZeqLocalAudioTrack::StopTimer(), Failed to cancel timer");
}

// Runs the periodic work in order of what it depends on: dump limits and bit rate need no engine
// and are handled even when it has expired or the track is stopped, while the capture check and
// the metrics need both a live engine and a running track.
void CZeqLocalAudioTrack::OnTimer(corekit::CRkTimerWrapperID*)
{
    // The clock is cut to 32 bits and the differences below are unsigned, so they survive a wrap:
    // a base of 4294967000 and a present time of 704 give 1000 ms.
    const uint32_t nowMs = static_cast<uint32_t>(ClockMs());
    if (m_bKeyDumpFile && nowMs - m_uKeyDumpTimeBase >= m_uKeyDumpDuration) {
        ZEQ_TRACE_INFO_LINE("CZeqLocalAudioTrack:OnTimer, stop dumpfile, reach to Max dump duration" << self(this));
        uint32_t zero = 0;
        (void)SetOption(ZeqTrackOption_KeyDumpTime, &zero, sizeof zero);
        // Cleared whatever SetOption answered, so the stop is requested once and not again on
        // every later tick.
        m_bKeyDumpFile = false;
    }
    // A dump marked as lasting forever is exempt from the limit; the key dump above has no such
    // exemption.
    if (m_bDumpAllFile && !m_bDumpForever && nowMs - m_uAudioDumpDataTimeBase >= m_uMaxDumpDuration) {
        ZEQ_TRACE_INFO_LINE("CZeqLocalAudioTrack:OnTimer, stop dumpallfile, reach to Max dump duration, tempdumptime: "
                            << nowMs << ", m_uAudioDumpDataTimeBase: " << m_uAudioDumpDataTimeBase
                            << ", gap:" << nowMs - m_uAudioDumpDataTimeBase << self(this));
        bool off = false;
        (void)SetOption(static_cast<ZeqTrackOption>(121), &off, sizeof off);
        m_bDumpAllFile = false;
    }
    // Falls back to 1000 ms when the clock has not moved or has wrapped since the last tick. This
    // also keeps the value above zero, which TickBitRate relies on because it divides by it.
    const uint32_t elapsedMs = nowMs > m_uLastTickMs ? nowMs - m_uLastTickMs : 1000u;
    m_uLastTickMs = nowMs;
    TickBitRate(elapsedMs);

    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqLocalAudioTrack::OnTimer  m_pEngine expired!" << self(this));
        return;
    }
    if (m_bStoped) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalAudioTrack::OnTimer, GetAudioStatus false while audio is not init or start, "
                             "pEngine = nullptr, m_bStoped = "
                             << m_bStoped.load() << self(this));
    } else {
        TickCapture(*engine, elapsedMs);
        PushBitRateMetrics(engine);
    }
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalAudioTrack::OnTimer(), statistics BitRate=" << m_uBitRate.load() << self(this));
}

// The bit rate of the payload the transport sent since the last tick.
void CZeqLocalAudioTrack::TickBitRate(uint32_t elapsedMs)
{
    // Without a transport the last bit rate stays in place, and GetStatistics and the metrics go
    // on reporting it.
    const auto transport = m_pRecordTransport.Load();
    if (!transport)
        return;
    const uint32_t bytes = transport->GetTotleByteSent();
    // Bytes per millisecond times 8000 gives bits per second: 4000 bytes in 1000 ms yield 32000.
    // The product is formed in 32 bits, which holds up to 536870 bytes per tick.
    m_uBitRate.store(bytes * 8000u / elapsedMs);
    // The counter restarts here so that the next tick measures its own interval and not the total
    // since the start.
    transport->SetTotleByteSent(0);
    std::lock_guard<std::mutex> lock(m_mutexEntity);
    if (m_pTrackvaultEntity)
        (void)m_pTrackvaultEntity->UpdateBitrate(m_uBitRate.load());
}

// One 10 ms frame is expected per 10 ms; the first tick after a start has
// nothing to compare with. A count the engine could not give says nothing
// about the device: the check is skipped, and the next count read starts a
// new comparison (the last one lies two ticks back by then).
void CZeqLocalAudioTrack::TickCapture(ITavAudioEngine& engine, uint32_t elapsedMs)
{
    uint32_t status = m_pAudioStatus ? m_pAudioStatus->load() : 0;
    const int32_t answer = engine.GetAudioStatus(&status, sizeof status, 0);
    if (answer != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalAudioTrack::OnTimer, GetAudioStatus fail, ret =" << answer << self(this));
        m_uLastCaptureCount.store(0);
        return;
    }
    if (m_pAudioStatus)
        m_pAudioStatus->store(status);
    const uint32_t last = m_uLastCaptureCount.load();
    // The unsigned difference stays right when the engine's counter wraps. It is kept in a member
    // because it is also the payload of the event sent below.
    m_iTimePer1s = static_cast<int32_t>(status - last);
    // For 1000 ms this gives 100 frames, so 90 to 110 pass while 89 or 111 raise the event; for
    // 2000 ms the accepted range is 190 to 210.
    const int32_t expected = static_cast<int32_t>(elapsedMs * 100u / 1000u);
    if (last != 0 &&
        (m_iTimePer1s < expected - kCaptureFrameTolerance || m_iTimePer1s > expected + kCaptureFrameTolerance))
        (void)SendEvent(ZeqTrackEvent_AudioCaptureDataError, &m_iTimePer1s, sizeof(int32_t));
    // Stored after an unstable tick too, so each tick is judged on its own frames and one gap is
    // not reported again on the next.
    m_uLastCaptureCount.store(status);
}

void CZeqLocalAudioTrack::PushBitRateMetrics(const std::shared_ptr<ITavAudioEngine>& engine)
{
    const auto sink = CTavAudioMetricsDataSinkInterface::GetAudioMetricsDataSinkInterfaceV11(engine);
    if (!sink)
        return;
    // The id goes to bytes 0 to 3 and the bit rate to bytes 8 to 11; the zero fill leaves the
    // bytes between and after them defined.
    uint8_t record[16] = {};
    const uint32_t id = kBitRateMetricId;
    const uint32_t bitRate = m_uBitRate.load();
    std::memcpy(record, &id, sizeof id);
    std::memcpy(record + 8, &bitRate, sizeof bitRate);
    uint32_t size = sizeof record;
    (void)sink->PushMetricsData(kBitRateMetricKind, record, &size);
}

ZEQRESULT CZeqLocalAudioTrack::GetStatistics(_tagAudioStatistics& stats)
{
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqLocalAudioTrack::GetStatistics  m_pEngine expired!" << self(this));
        return ZEQ_E_FAIL;
    }
    TavAEChannelStatistics channel{};
    // Must not stay at the zero of the initialiser, since payload type 0 would be reported as
    // codec 1. With -1, a stopped track or one without a channel reports codec 0.
    channel.iPayloadType = -1;
    if (m_iChannelId_Record != -1 && !m_bStoped)
        (void)engine->GetSendStatistics(m_iChannelId_Record, channel);
    stats.uChannelStatValue4 = channel.uBlocksCaptured;
    stats.fChannelStatValue3 = channel.dSecondsSent;
    stats.uBitRate = m_uBitRate.load();
    stats.uChannelStatFlag = channel.bSending;
    stats.uChannelStatValue1 = channel.uPacketsSent;
    stats.uChannelStatValue2 = channel.uBytesSent;
    // Values reported while there is no transport. They have to be set before the transport block
    // below, which overwrites them with measured levels.
    stats.fNoiseLevelMax = stats.fNoiseLevelMin = stats.fNoiseLevelAvg = -100.0f;
    stats.fAerlMax = stats.fAerlMin = stats.fAerlAvg = 0.0f;
    stats.fSpeechLevelMax = stats.fSpeechLevelMin = stats.fSpeechLevelAvg = -100.0f;
    stats.uFrameDurationMs = 20;
    stats.uCaptureErrorCount = m_uCaptureErrorCount.load();
    if (const auto transport = m_pRecordTransport.Load()) {
        transport->GetAerlStatistics(stats.fAerlMax, stats.fAerlMin, stats.fAerlAvg);
        transport->GetNoiseStatistics(stats.fNoiseLevelMax, stats.fNoiseLevelMin, stats.fNoiseLevelAvg);
        transport->GetSpeechLevelStatistics(stats.fSpeechLevelMax, stats.fSpeechLevelMin, stats.fSpeechLevelAvg);
    }
    stats.eCodecType = StatisticsCodecType(channel.iPayloadType);
    return ZEQ_S_OK;
}

// Events raised by TickCapture and those from outside take the same path. The data is untyped, so
// each handler checks pointer and size itself before reading.
ZEQRESULT CZeqLocalAudioTrack::SendEvent(ZeqTrackEvent event, void* data, uint32_t size)
{
    switch (event) {
    case ZeqTrackEvent_AudioCaptureDataError:
        return OnCaptureDataError(data, size);
    case ZeqTrackEvent_UpLinkStat:
        return OnUpLinkStat(data, size);
    default:
        return ZEQ_E_NOTIMPL;
    }
}

// Counts a capture that delivered the wrong number of frames, unless the
// device may still be settling: no packet yet within 9 s of the start.
ZEQRESULT CZeqLocalAudioTrack::OnCaptureDataError(const void* data, uint32_t size)
{
    if (!data || size < sizeof(int32_t))
        return ZEQ_E_INVALIDARG;
    const uint64_t sinceStart = ClockMs() - m_uStartTimeMs.load();
    const auto transport = m_pRecordTransport.Load();
    // All three conditions are needed to ignore the error: with no packet sent it is dropped at
    // 8999 ms and counted at 9000 ms. Once a packet has gone out, or when there is no transport,
    // it counts at once.
    if (transport && !transport->m_bPacketSent.load() && sinceStart < kCaptureSettleMs)
        return ZEQ_S_OK;
    int32_t frames = 0;
    std::memcpy(&frames, data, sizeof frames);
    ZEQ_TRACE_WARNING_LINE("CZeqLocalAudioTrack::SendEvent(ZeqTrackEvent_AudioCaptureDataError), Audio Capture data "
                           "is not stable, m_iTimePer1s is "
                           << frames << self(this));
    // fetch_add returns the old value, so adding 1 gives the total including this error: the
    // entity is told 5 when 4 were counted before.
    const uint32_t count = m_uCaptureErrorCount.fetch_add(1) + 1;
    std::lock_guard<std::mutex> lock(m_mutexEntity);
    if (m_pTrackvaultEntity)
        (void)m_pTrackvaultEntity->SetCaptureErrorCount(count);
    return ZEQ_S_OK;
}

// Hands the engine the bandwidth the network allots to audio, within the
// adaptive limits; Opus with deep redundancy is pinned to its own rate
// unless that rate may adapt.
ZEQRESULT CZeqLocalAudioTrack::OnUpLinkStat(const void* data, uint32_t size)
{
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqLocalAudioTrack::SendEvent  m_pEngine expired!" << self(this));
        return ZEQ_E_FAIL;
    }
    AdaptiveAudioBWConfig config = DefaultAdaptiveConfig();
    (void)engine->GetAdaptiveAudioBandwidthConfig(config);
    // The order of these checks decides the answer: with adaptation off the event is unsupported
    // even without data, with it on a null pointer is accepted and changes nothing, and only a
    // record that is present but too short is an error.
    if (!config.enable)
        return ZEQ_E_NOTIMPL;
    if (!data)
        return ZEQ_S_OK;
    if (size < kUpLinkMinimumSize)
        return ZEQ_E_INVALIDARG;
    const TavAECodecInst record = CodecRecord();
    const uint32_t codecBandwidth = static_cast<uint32_t>(record.rate);
    // The floor never exceeds the codec's own rate: with a minBW of 26000, a codec at 24000 lowers
    // it to 24000 and one at 40000 leaves it at 26000. A negative rate turns into a huge unsigned
    // number, so minBW applies.
    uint32_t lower = config.minBW < codecBandwidth ? config.minBW : codecBandwidth;
    uint32_t upper = config.maxBW;
    // Equal limits make the clamp below return dredBW for any allotment: with the default 85000,
    // both 50000 and 120000 become 85000. Either of the two flags being set lifts the pin and
    // restores the normal range.
    if (record.pltype == 101 && config.opusDredEnabled && !m_bDREDEncPerf.load() && !m_bEnableAdpOpusDredBW.load()) {
        lower = config.dredBW;
        upper = config.dredBW;
    }
    uint32_t allotted = 0;
    // Copied bytewise because the caller's buffer carries no promise of alignment for a 32-bit
    // read.
    std::memcpy(&allotted, static_cast<const uint8_t*>(data) + kUpLinkBandwidthOffset, sizeof allotted);
    uint32_t bandwidth = allotted;
    // With the default limits and a codec rate of 40000, an allotment of 20000 is raised to 26000,
    // 70000 is cut to 60000 and 30000 passes unchanged.
    if (allotted < lower) {
        ZEQ_TRACE_WARNING_LINE("CZeqLocalAudioTrack::SendEvent Allocated audio bandwidth: "
                               << allotted << " is less than the minimum bandwidth defined:" << lower << self(this));
        bandwidth = lower;
    } else if (allotted > upper) {
        ZEQ_TRACE_WARNING_LINE("CZeqLocalAudioTrack::SendEvent Allocated audio bandwidth: "
                               << allotted << " is greater than the maximum bandwidth defined:" << upper << self(this));
        bandwidth = upper;
    }
    (void)engine->SetAllocatedBandwidth(bandwidth);
    return ZEQ_S_OK;
}

// The base class comes first, and its failure ends the call before any subscription is made. An
// expired engine only skips the engine's call setup; the subscriptions follow regardless.
ZEQRESULT CZeqLocalAudioTrack::InitZeqConfig(uint32_t callId, ZeqSessionType sessionType, ZeqDirection dir)
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioTrack::InitZeqConfig"
                        << kv("callId", callId) << kv("sessionType", static_cast<int32_t>(sessionType))
                        << kv("dir", static_cast<int32_t>(dir)) << TrackCid{IdentityCallId()} << self(this));
    if (CZeqAudioTrack<IZeqLocalAudioTrack>::InitZeqConfig(callId, sessionType, dir) != 0)
        return ZEQ_E_FAIL;
    if (const auto engine = m_pEngine.lock())
        (void)engine->InitCallConfig(callId, static_cast<int32_t>(sessionType), static_cast<int32_t>(dir));
    // Only positive ids stand for a subscription; others are dropped, so a failed one does not
    // fail the call.
    const auto keep = [this](int32_t subscription) {
        if (subscription > 0)
            m_vecSubscriptions.push_back(subscription);
    };
    // The handlers capture the bare track pointer, so no subscription may outlive the track; the
    // ids kept in m_vecSubscriptions are the record of what has to be cancelled.
    keep(SubscribeConfig(
        "QuenAEC", [this](const zeqStore::ZeqConfigEvent& e) { OnQuenAEC(e); }, zeqStore::kAnyGroup, nullptr, true));
    keep(SubscribeConfig(
        "DREDEncPerf", [this](const zeqStore::ZeqConfigEvent& e) { OnDREDEncPerf(e); }, zeqStore::kAnyGroup, nullptr,
        true));
    keep(SubscribeFeatureToggle(
        kOpusDredToggle, [this](const zeqStore::ZeqConfigEvent& e) { OnOpusDeepRed(e); }, nullptr, true));
    keep(SubscribeFeatureToggle(
        kAdpOpusDredBWToggle, [this](const zeqStore::ZeqConfigEvent& e) { OnAdpOpusDredBW(e); }, nullptr, true));
    return ZEQ_S_OK;
}

void CZeqLocalAudioTrack::OnQuenAEC(const zeqStore::ZeqConfigEvent& event)
{
    if (const auto engine = m_pEngine.lock())
        (void)engine->SetQuenAEC(static_cast<bool>(event.value));
}

void CZeqLocalAudioTrack::OnDREDEncPerf(const zeqStore::ZeqConfigEvent& event)
{
    const bool enable = static_cast<bool>(event.value);
    const auto engine = m_pEngine.lock();
    // The flag shapes the bandwidth asked for, so it follows what the
    // encoder runs with: a refused mode leaves it as it was.
    if (engine && m_iChannelId_Record != -1 && engine->SetDREDEncPerf(m_iChannelId_Record, enable) != 0)
        return;
    // Also reached with no engine or no channel, where the requested value is kept without an
    // encoder having confirmed it. OnUpLinkStat reads the flag from here.
    m_bDREDEncPerf.store(enable);
}

void CZeqLocalAudioTrack::OnOpusDeepRed(const zeqStore::ZeqConfigEvent& event)
{
    // Built from the defaults and not from the engine's present config, so every event sends the
    // default limits along with the new redundancy fields.
    AdaptiveAudioBWConfig config = DefaultAdaptiveConfig();
    config.opusDredEnabled = event.value.ToBool();
    if (config.opusDredEnabled && HaveFeatureToggle(kOpusDredBandwidthToggle)) {
        const corekit::ConfigData bandwidth = GetFeatureToggle(kOpusDredBandwidthToggle);
        // An invalid value leaves dredBW at the default 85000, as does redundancy being off or the
        // toggle being absent.
        if (bandwidth.IsValid())
            config.dredBW = bandwidth.ToUint32();
    }
    (void)SetOption(ZeqTrackOption_AdaptiveBandwidthConfig, &config, sizeof config);
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioTrack::EnableOpusDeepRed(), opusDredEnabled = "
                        << config.opusDredEnabled << ", OpusDRedBw = " << config.dredBW << TrackCid{IdentityCallId()}
                        << self(this));
}

void CZeqLocalAudioTrack::OnAdpOpusDredBW(const zeqStore::ZeqConfigEvent& event)
{
    // Only the flag changes here; the bandwidth itself is worked out anew when the next uplink
    // event reaches OnUpLinkStat.
    m_bEnableAdpOpusDredBW.store(event.value.ToBool());
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioTrack::EnableAdpOpusDredBW(), EnableAdpOpusDredBW = "
                        << m_bEnableAdpOpusDredBW.load() << TrackCid{IdentityCallId()} << self(this));
}

} // namespace zeq
