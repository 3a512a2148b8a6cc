/*
 * Decides for each video frame whether to play, drop, buffer or play it ahead, by comparing its
 * timestamp with a common time that the sync source supplies. SetCommonTimestamp stores that time
 * with the local clock reading, and DecidePlay carries it forward by the elapsed time. With
 * m_bAudioWaitVideoSync set, DecidePlay also feeds a video state machine and a smoothed
 * audio/video offset, which GetAvSyncDirective turns into a state and an action. Time differences
 * are taken in wrapping 32-bit milliseconds. The public methods lock m_mutex, while helpers such
 * as CountDecision rely on the caller's lock.
 */
#include "ZeqMediaSyncController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ZeqMutexGuard.h"
#include "ZeqTrace.h"
#include "corekit/wallclock.h"

namespace zeq {

namespace {

// A common time older than this is stale; DecidePlay then forgets it.
constexpr uint32_t kStaleCommonTimeMs = 2001;
// Without a common time for this long, frames play as if in sync.
constexpr uint32_t kNoSyncPlayWindowMs = 3001;
// Updates of the common time this far apart are long gaps.
constexpr uint32_t kLongUpdateIntervalMs = 1001;
// Rollbacks from this size on are traced.
constexpr uint32_t kTracedRollbackMs = 101;
// Drops later than this are not counted as drops.
constexpr uint32_t kMaxCountedDropLateMs = 2000;
// The caps limit only the largest values kept for the statistics; the decision itself uses the
// uncapped time.
constexpr uint32_t kMaxDropLateCap = 60000;
constexpr uint32_t kMaxAheadEarlyCap = 60001;
constexpr uint32_t kReportIntervalMs = 10000;

// Offsets (positive: the frame is late) of the in-sync and out-of-sync bands.
constexpr int32_t kOutOfSyncEarlyMs = -185;
constexpr int32_t kOutOfSyncLateMs = 90;
// This band lies inside the one above. An offset between the two, such as 60 or -120, counts as
// neither in sync nor out of sync.
constexpr int32_t kInSyncEarlyMs = -100;
constexpr int32_t kInSyncLateMs = 25;
// Larger offsets are left out of the largest video lateness and earliness.
constexpr uint32_t kMaxTrackedOffsetMs = 4999;
// Counted decisions further apart than this add no sync-source or NTP time.
constexpr uint32_t kMaxAccountedGapMs = 4999;

// Video state machine and stability.
constexpr uint32_t kFrameGapRestartsRunMs = 200;
constexpr uint32_t kSteadyAfterRunMs = 2000;
// Tested with >=, so a pause of exactly 200 ms is not yet a stall.
constexpr uint32_t kStalledAfterMs = 201;
constexpr uint32_t kNoVideoAfterMs = 5001;
constexpr uint32_t kStabilityResetAfterMs = 2000;
// The two jitter limits form a hysteresis: video turns unstable above 100 and recovers only below
// 50, so a value hovering around one limit does not flip the state.
constexpr float kUnstableJitterMs = 100.0f;
constexpr float kStableJitterMs = 50.0f;
constexpr uint32_t kUnstableAfterMs = 5000;
constexpr uint32_t kStableAfterMs = 2000;

// Directive: reported states and actions.
constexpr int8_t kDirectiveNoVideo = 0;
// Also reported while the video is judged unstable, whatever run it has behind it.
constexpr int8_t kDirectiveStarting = 1;
constexpr int8_t kDirectiveStalled = 2;
constexpr int8_t kDirectiveSteady = 3;
constexpr int8_t kActionNone = 0;
constexpr int8_t kActionVideoLags = 1;
constexpr int8_t kActionVideoLeads = 2;
constexpr int32_t kStartLagActionMs = 60;
// Leading starts below -100 but is held until -50, so a small improvement does not end the action
// at once.
constexpr int32_t kStartLeadActionMs = -100;
constexpr int32_t kHoldLeadActionMs = -50;
constexpr uint32_t kLeadActionMinFrames = 2;

// Truncates toward zero, held inside the range of int32.
int32_t TruncateToInt32(float value)
{
    // Converting NaN or an out-of-range float to an integer is undefined behaviour, so those
    // inputs are handled before the cast.
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<float>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    // The largest int32, 2147483647, has no exact float; the limit is therefore written as 2^31,
    // which has one.
    if (value >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

// Rounds to nearest, held inside the range of uint32.
uint32_t RoundToUint32(float value)
{
    const float rounded = value + 0.5f;
    // Written as a negated test so that NaN, for which each comparison is false, also ends up as
    // 0.
    if (!(rounded > 0.0f))
        return 0;
    if (rounded >= 4294967296.0f)
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(rounded);
}

// Gives 0 for an empty total instead of dividing by zero. Doubles hold each uint32 exactly, which
// floats do not above 2^24.
float ShareOf(uint32_t count, uint32_t total)
{
    return total ? static_cast<float>(static_cast<double>(count) / static_cast<double>(total)) : 0.0f;
}

uint32_t Magnitude(int32_t offset)
{
    // Negates in unsigned arithmetic because the smallest int32 has no positive counterpart: it
    // yields 2147483648 without signed overflow.
    return offset >= 0 ? static_cast<uint32_t>(offset) : 0u - static_cast<uint32_t>(offset);
}

// The fields every decision trace line ends with.
struct DecisionTail {
    ZeqSyncPlayMode eLastDecidedMode;
    bool bUpdateFlag;
    bool bLastDecidedUpdateFlag;
    const void* self;
};
// DecidePlay updates the last-decided fields only after the decision returns, so these lines show
// the previous decision beside the new one.
CZeqTraceLine& operator<<(CZeqTraceLine& line, const DecisionTail& t)
{
    return line << ", m_eLastDecidedMode = " << t.eLastDecidedMode << ", m_bUpdateFlag = " << t.bUpdateFlag
                << ", m_bLastDecidedUpdateFlag = " << t.bLastDecidedUpdateFlag << zeq::self(t.self);
}

// The time fields of a decision made with a valid common time.
struct DecisionTimes {
    uint32_t uCurrentCommonTime;
    uint32_t uEarlyTime;
    uint32_t uLaterTime;
};
CZeqTraceLine& operator<<(CZeqTraceLine& line, const DecisionTimes& t)
{
    return line << ", uCurrentCommonTime = " << t.uCurrentCommonTime << ", uEarlyTime = " << t.uEarlyTime
                << ", uLaterTime = " << t.uLaterTime;
}

} // namespace

// Exponential average whose first sample is taken whole, so that it does not have to climb from
// zero. With a weight of 0.25, an old value of 100 and a sample of 20 give 0.25 * 20 + 0.75 * 100
// = 80.
float CZeqMediaSyncController::MovingAverage::Step(float x)
{
    if (bInitialised) {
        fValue = x * fWeight + (1.0f - fWeight) * fValue;
    } else {
        fValue = x;
        bInitialised = true;
    }
    return fValue;
}

// Unlike Clear, after which the next sample replaces the value, this seeds the average so that the
// next sample is blended with x.
void CZeqMediaSyncController::MovingAverage::Restart(float x)
{
    fValue = x;
    bInitialised = true;
}

void CZeqMediaSyncController::MovingAverage::Clear()
{
    fValue = 0.0f;
    bInitialised = false;
}

// Leaves fTimeConstant alone, since it is a setting and not part of the measured state.
void CZeqMediaSyncController::TimeDecayedAverage::Clear()
{
    fValue = 0.0f;
    uLastUpdate = 0;
    bInitialised = false;
}

CZeqMediaSyncController::CZeqMediaSyncController()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqMediaSyncController::CZeqMediaSyncController, begin" << zeq::self(this));
    ZEQ_TRACE_INFO_LINE("CZeqMediaSyncController::CZeqMediaSyncController, end, m_uEarlyThreshold = "
                        << m_uEarlyThreshold << ", m_uLaterThreshold = " << m_uLaterThreshold
                        << ", m_uAbnormalThreshold = " << m_uAbnormalThreshold << zeq::self(this));
}

CZeqMediaSyncController::~CZeqMediaSyncController()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqMediaSyncController::~CZeqMediaSyncController, begin" << zeq::self(this));
    ZEQ_TRACE_INFO_LINE("CZeqMediaSyncController::~CZeqMediaSyncController, end" << zeq::self(this));
}

ZEQRESULT CZeqMediaSyncController::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    ZEQ_QI_OWN(IID_IZeqMediaSyncController, IZeqMediaSyncController)
    return QueryUnknown(static_cast<IZeqMediaSyncController*>(this), iid, ppInterface);
}

// Milliseconds of the wall clock cut to 32 bits, so the value wraps after about 49.7 days and
// callers must subtract in uint32. A clock that cannot be read gives 0, the same value several
// time fields use for "not set".
uint32_t CZeqMediaSyncController::GetCurrentMs()
{
    corekit::wall_clock_time t{};
    if (!corekit::read_wall_clock(t))
        return 0;
    // The multiplication is done in 64 bits; only the finished sum is cut down.
    return static_cast<uint32_t>(static_cast<unsigned long long>(t.seconds) * 1000ULL +
                                 static_cast<unsigned long long>(t.microseconds) / 1000ULL);
}

// Stores the new common time even when it runs backwards; long gaps and rollbacks are only counted
// and traced. Both checks need the old time and must come before the fields are overwritten.
ZEQRESULT CZeqMediaSyncController::SetCommonTimestamp(uint32_t uTimestamp)
{
    CRkMutexGuard guard(m_mutex);
    // Read under the lock, so that no caller works with a time older than
    // the last update.
    const uint32_t now = GetCurrentMs();
    if (!m_bUpdateFlag)
        ZEQ_TRACE_INFO_LINE("CZeqMediaSyncController::SetCommonTimestamp, Update common timestamp first, uTimestamp = "
                            << uTimestamp << zeq::self(this));

    const uint32_t uUpdateInterval = now - m_uCommonTimestampUpdateTime;
    // The flag test keeps the first update after a reset out of the statistics, because its
    // interval is measured from 0. The maximum therefore stays 0 until two updates are at least
    // 1001 ms apart.
    if (uUpdateInterval >= kLongUpdateIntervalMs && m_bUpdateFlag) {
        m_uMaxUpdateInterval = std::max(m_uMaxUpdateInterval, uUpdateInterval);
        ++m_uLongUpdateIntervalNumber;
        ZEQ_TRACE_WARNING_LINE(
            "CZeqMediaSyncController::SetCommonTimestamp, Update common timestamp after a long time, uTimestamp = "
            << uTimestamp << ", uUpdateInterval = " << uUpdateInterval
            << ", m_uMaxUpdateInterval = " << m_uMaxUpdateInterval
            << ", m_uLongUpdateIntervalNumber = " << m_uLongUpdateIntervalNumber << zeq::self(this));
    }

    // The old common time carried forward by the local clock.
    const uint32_t uCurrentCommonTime = m_uCommonTimestamp + uUpdateInterval;
    const uint32_t uTimeReversedInterval = uCurrentCommonTime - uTimestamp;
    // Of the two wrapped distances the shorter one tells the direction. With a stored time of 5000
    // and 40 ms elapsed, 5040 is expected; a new time of 5030 gives 10 against 4294967286, hence a
    // rollback of 10. Equal times give 0 on both sides and do not count.
    if (m_bUpdateFlag && uTimeReversedInterval < uTimestamp - uCurrentCommonTime) {
        m_uMaxRollbackInterval = std::max(m_uMaxRollbackInterval, uTimeReversedInterval);
        // Zero can stand for "no rollback yet" because a counted rollback is at least 1 ms.
        if (m_uMinRollbackInterval == 0 || m_uMinRollbackInterval > uTimeReversedInterval)
            m_uMinRollbackInterval = uTimeReversedInterval;
        ++m_uCommonTimestampRollbackNumber;
        if (uTimeReversedInterval >= kTracedRollbackMs)
            ZEQ_TRACE_WARNING_LINE(
                "CZeqMediaSyncController::SetCommonTimestamp, Common timestamp happen to rollback, uTimestamp = "
                << uTimestamp << ", uCurrentCommonTime = " << uCurrentCommonTime << ", uTimeReversedInterval = "
                << uTimeReversedInterval << ", m_uMaxRollbackInterval = " << m_uMaxRollbackInterval
                << ", m_uMinRollbackInterval = " << m_uMinRollbackInterval << ", m_uCommonTimestampRollbackNumber = "
                << m_uCommonTimestampRollbackNumber << ", m_uCommonTimestamp = " << m_uCommonTimestamp
                << ", uUpdateInterval = " << uUpdateInterval << zeq::self(this));
    }

    m_uCommonTimestamp = uTimestamp;
    m_uCommonTimestampUpdateTime = now;
    m_bUpdateFlag = true;
    return ZEQ_S_OK;
}

// Forgets the common time and the counts tied to it. The video state machine, the smoothed offset,
// the lead/lag window and the other totals in m_stat carry on.
ZEQRESULT CZeqMediaSyncController::ResetCommonTimestamp()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqMediaSyncController::ResetCommonTimestamp, begin" << zeq::self(this));
    {
        CRkMutexGuard guard(m_mutex);
        m_uCommonTimestamp = 0;
        m_uCommonTimestampUpdateTime = 0;
        m_bUpdateFlag = false;
        m_uMaxUpdateInterval = 0;
        m_uLongUpdateIntervalNumber = 0;
        m_uMaxRollbackInterval = 0;
        m_uMinRollbackInterval = 0;
        m_uCommonTimestampRollbackNumber = 0;
        m_eLastDecidedMode = ZeqSyncPlayMode_SyncPlay;
        m_bLastDecidedUpdateFlag = false;
        // The snapshots go with the counts, so that the next ten-second
        // report counts from zero instead of wrapping below the old values.
        std::fill(std::begin(m_uModeCount), std::end(m_uModeCount), 0u);
        std::fill(std::begin(m_uModeCountSnapshot), std::end(m_uModeCountSnapshot), 0u);
        m_stat.uMaxDropLate = 0;
        m_stat.uMaxBufferEarly = 0;
        m_stat.uMaxAheadEarly = 0;
        // Zero means there is no earlier counted decision, so the first one after the reset adds
        // no sync-source or NTP time across the break.
        m_uLastCountedDecisionTime = 0;
        m_bVideoShrunk = false;
    }
    ZEQ_TRACE_INFO_LINE("CZeqMediaSyncController::ResetCommonTimestamp, end" << zeq::self(this));
    return ZEQ_S_OK;
}

// Ages the common time, picks the mode, then records it. The recording has to come last because
// both decision helpers compare with the previous mode and flag.
ZEQRESULT CZeqMediaSyncController::DecidePlay(uint32_t uTimestamp, ZeqSyncPlayMode& eMode)
{
    CRkMutexGuard guard(m_mutex);
    const uint32_t now = GetCurrentMs();
    const uint32_t elapsed = now - m_uCommonTimestampUpdateTime;
    // Only the flag is cleared; the update time stays, so elapsed keeps growing towards the limit
    // that DecideWithoutCommonTime tests. A time aged 2000 ms is still used, one aged 2001 ms is
    // not.
    if (m_bUpdateFlag && elapsed >= kStaleCommonTimeMs)
        m_bUpdateFlag = false;

    eMode =
        m_bUpdateFlag ? DecideWithCommonTime(now, elapsed, uTimestamp) : DecideWithoutCommonTime(elapsed, uTimestamp);

    m_eLastDecidedMode = eMode;
    m_bLastDecidedUpdateFlag = m_bUpdateFlag;
    ++m_stat.uDecidePlayCount;
    // Reports are driven by decisions alone, so the interval gets longer than ten seconds when no
    // frames are decided.
    if (now - m_uLastReportTime >= kReportIntervalMs)
        ReportEveryTenSeconds(now);
    return ZEQ_S_OK;
}

// Needs a valid common time and the lock held by DecidePlay.
ZeqSyncPlayMode CZeqMediaSyncController::DecideWithCommonTime(uint32_t now, uint32_t elapsed, uint32_t uTimestamp)
{
    const uint32_t uCurrentCommonTime = m_uCommonTimestamp + elapsed;
    // Each decision counts here as the arrival of a video frame. The smoothed render delay is
    // subtracted from the timestamp: at common time 10000, a timestamp of 9980 with 30 ms of
    // jitter time gives a video time of 9950 and an offset of 50.
    if (m_bAudioWaitVideoSync) {
        AdvanceVideoStateOnPacket(now);
        UpdateVideoStability(now, uCurrentCommonTime, uTimestamp - m_uRenderJitterTime);
    }

    // One distance is the wrapped negative of the other. For a timestamp of 1000 at common time
    // 1030, uLaterTime is 30 and uEarlyTime 4294967266, so the smaller one shows the side the
    // frame is on. This holds across a wrap of the clock.
    const uint32_t uEarlyTime = uTimestamp - uCurrentCommonTime;
    const uint32_t uLaterTime = uCurrentCommonTime - uTimestamp;
    AccumulateLeadLag(uTimestamp, uCurrentCommonTime);

    ZeqSyncPlayMode eMode;
    if (uEarlyTime <= m_uEarlyThreshold || uLaterTime <= m_uLaterThreshold) {
        eMode = ZeqSyncPlayMode_SyncPlay;
    } else if (uLaterTime < uEarlyTime) {
        eMode = ZeqSyncPlayMode_Drop;
        m_stat.uMaxDropLate = std::min(std::max(m_stat.uMaxDropLate, uLaterTime), kMaxDropLateCap);
    } else if (uLaterTime > uEarlyTime && uEarlyTime <= m_uAbnormalThreshold) {
        // Early by more than the early threshold but not beyond the abnormal one, so waiting is
        // still reasonable to ask for.
        eMode = ZeqSyncPlayMode_Buffer;
        m_stat.uMaxBufferEarly = std::max(m_stat.uMaxBufferEarly, uEarlyTime);
        m_stat.uBufferEarlyTotal += uEarlyTime;
    } else {
        // More than the abnormal threshold early, or exactly half the clock
        // away in either direction.
        eMode = ZeqSyncPlayMode_AheadPlay;
        m_stat.uMaxAheadEarly = std::min(std::max(m_stat.uMaxAheadEarly, uEarlyTime), kMaxAheadEarlyCap);
    }
    // A frame 2500 ms late is still dropped and still raises uMaxDropLate, but does not weigh on
    // the drop ratio.
    if (eMode != ZeqSyncPlayMode_Drop || uLaterTime <= kMaxCountedDropLateMs)
        ++m_uModeCount[eMode];

    const DecisionTimes times{uCurrentCommonTime, uEarlyTime, uLaterTime};
    const DecisionTail tail{m_eLastDecidedMode, m_bUpdateFlag, m_bLastDecidedUpdateFlag, this};
    if (!m_bLastDecidedUpdateFlag)
        ZEQ_TRACE_INFO_LINE("CZeqMediaSyncController::DecidePlay, Start with sync source, eMode = "
                            << eMode << ", uTimestamp = " << uTimestamp << times << tail);
    else if (eMode != m_eLastDecidedMode)
        ZEQ_TRACE_DETAIL_LINE("CZeqMediaSyncController::DecidePlay, Decided play mode changed, eMode = "
                              << eMode << ", uTimestamp = " << uTimestamp << times << tail);

    // A Buffer decision leaves the band counts and the time of the last counted decision alone, so
    // the next counted gap spans the buffering. The cast makes an early frame negative: 120 ms
    // early is 4294967176 as uLaterTime and -120 as offset.
    if (eMode != ZeqSyncPlayMode_Buffer)
        CountDecision(now, static_cast<int32_t>(uLaterTime), eMode);
    return eMode;
}

// Used when no common time was set or it went stale. After the last update, frames get NoSyncPlay
// from 2001 to 3000 ms and SyncPlay from 3001 ms on. After a reset the update time is 0, so
// elapsed is the whole clock value.
ZeqSyncPlayMode CZeqMediaSyncController::DecideWithoutCommonTime(uint32_t elapsed, uint32_t uTimestamp)
{
    // Counts the frame on both sides without adding to the sums, as for a frame exactly on time,
    // which pulls both reported averages down.
    ++m_leadLag.uLateCount;
    ++m_leadLag.uEarlyCount;
    const ZeqSyncPlayMode eMode =
        elapsed >= kNoSyncPlayWindowMs ? ZeqSyncPlayMode_SyncPlay : ZeqSyncPlayMode_NoSyncPlay;
    ++m_uModeCount[eMode];

    const DecisionTail tail{m_eLastDecidedMode, m_bUpdateFlag, m_bLastDecidedUpdateFlag, this};
    if (m_bLastDecidedUpdateFlag)
        ZEQ_TRACE_WARNING_LINE("CZeqMediaSyncController::DecidePlay, Start without sync source, eMode = "
                               << eMode << ", uTimestamp = " << uTimestamp << tail);
    else if (eMode != m_eLastDecidedMode)
        ZEQ_TRACE_DETAIL_LINE("CZeqMediaSyncController::DecidePlay, Decided play mode changed, eMode = "
                              << eMode << ", uTimestamp = " << uTimestamp << tail);
    return eMode;
}

void CZeqMediaSyncController::CountDecision(uint32_t now, int32_t offset, ZeqSyncPlayMode eMode)
{
    // An out-of-sync frame is added to the NoSyncPlay count on top of its own mode, so the sum of
    // the mode counts can exceed the number of decisions. At 90 ms late a frame is not out of
    // sync, at 91 it is.
    if (offset < kOutOfSyncEarlyMs || offset > kOutOfSyncLateMs) {
        ++m_stat.uOutOfSyncCount;
        ++m_uModeCount[ZeqSyncPlayMode_NoSyncPlay];
    } else if (offset >= kInSyncEarlyMs && offset <= kInSyncLateMs) {
        ++m_stat.uInSyncCount;
    }

    const uint32_t magnitude = Magnitude(offset);
    // Drops made while the video is shrunk go into a total of their own, so that they do not raise
    // the largest video lateness.
    if (m_bVideoShrunk && eMode == ZeqSyncPlayMode_Drop) {
        m_stat.uShrunkDropLateTotal += magnitude;
    } else if (magnitude <= kMaxTrackedOffsetMs) {
        uint32_t& largest = offset >= 0 ? m_stat.uMaxVideoLate : m_stat.uMaxVideoEarly;
        largest = std::max(largest, magnitude);
    }

    if (m_uLastCountedDecisionTime != 0) {
        const uint32_t dt = now - m_uLastCountedDecisionTime;
        // The gap is credited only if the state held at both ends of it, which is why the states
        // are copied below on each counted decision. Longer gaps are skipped as a whole, not cut
        // to the limit.
        if (dt <= kMaxAccountedGapMs) {
            if (m_bSyncSource && m_bLastSyncSource)
                m_stat.uSyncSourceTime += dt;
            if (m_bAudioNtpRecovered && m_bVideoNtpRecovered && m_bLastAudioNtpRecovered && m_bLastVideoNtpRecovered)
                m_stat.uNtpRecoveredTime += dt;
        }
    }
    m_uLastCountedDecisionTime = now;
    m_bLastSyncSource = m_bSyncSource;
    m_bLastAudioNtpRecovered = m_bAudioNtpRecovered;
    m_bLastVideoNtpRecovered = m_bVideoNtpRecovered;
    ++m_stat.uCountedDecisionCount;
}

void CZeqMediaSyncController::ReportEveryTenSeconds(uint32_t now)
{
    uint32_t interval[kModeCount];
    uint32_t total = 0;
    for (int i = 0; i < kModeCount; ++i) {
        // Subtracting the snapshot gives the counts since the last report while m_uModeCount keeps
        // running for GetStatistics. Unsigned subtraction stays right if a count wraps.
        interval[i] = m_uModeCount[i] - m_uModeCountSnapshot[i];
        m_uModeCountSnapshot[i] = m_uModeCount[i];
        total += interval[i];
    }
    const LeadLagWindow& w = m_leadLag;
    const uint32_t lateAvg = w.uLateCount ? w.uLateSum / w.uLateCount : 0;
    const uint32_t earlyAvg = w.uEarlyCount ? w.uEarlySum / w.uEarlyCount : 0;
    ZEQ_TRACE_INFO_LINE("CZeqMediaSyncController::DecidePlay() stat every 10s"
                        << ", videoLateIntervalAvg:" << lateAvg << ", maxVideoLate:" << w.uMaxLate
                        << ", videoLateCount:" << w.uLateCount << ", videoEarlyIntervalAvg:" << earlyAvg
                        << ", maxVideoEarly:" << w.uMaxEarly << ", videoEarlyCount:" << w.uEarlyCount
                        << ", syncRatio:" << ShareOf(interval[ZeqSyncPlayMode_SyncPlay], total)
                        << ", dropRatio:" << ShareOf(interval[ZeqSyncPlayMode_Drop], total)
                        << ", bufferRatio:" << ShareOf(interval[ZeqSyncPlayMode_Buffer], total)
                        << ", aheadPlayRatio:" << ShareOf(interval[ZeqSyncPlayMode_AheadPlay], total)
                        << ", noSyncPlayRatio:" << ShareOf(interval[ZeqSyncPlayMode_NoSyncPlay], total)
                        << ", totalDecidedCount:" << total << ", dropCount:" << interval[ZeqSyncPlayMode_Drop]
                        << ", syncPlayCount:" << interval[ZeqSyncPlayMode_SyncPlay]
                        << ", bufferCount:" << interval[ZeqSyncPlayMode_Buffer]
                        << ", aheadPlayCount:" << interval[ZeqSyncPlayMode_AheadPlay]
                        << ", noSyncPlayCount:" << interval[ZeqSyncPlayMode_NoSyncPlay] << zeq::self(this));
    // The window must be cleared after the trace, which still reads it through w.
    m_leadLag = LeadLagWindow{};
    m_uLastReportTime = now;
}

void CZeqMediaSyncController::AccumulateLeadLag(uint32_t uTimestamp, uint32_t uCurrentCommonTime)
{
    LeadLagWindow& w = m_leadLag;
    if (uTimestamp > uCurrentCommonTime) {
        const uint32_t early = uTimestamp - uCurrentCommonTime;
        w.uEarlySum += early;
        ++w.uEarlyCount;
        w.uMaxEarly = std::max(w.uMaxEarly, early);
    } else if (uTimestamp < uCurrentCommonTime) {
        const uint32_t late = uCurrentCommonTime - uTimestamp;
        w.uLateSum += late;
        ++w.uLateCount;
        w.uMaxLate = std::max(w.uMaxLate, late);
    } else {
        // A frame exactly on time joins both counts with an offset of 0, so it lowers both
        // averages.
        ++w.uLateCount;
        ++w.uEarlyCount;
    }
}

// Gives the signed distance of the frame from the common time, positive when the frame is early,
// which is the opposite sign to the offset in CountDecision. It does not age the common time: only
// DecidePlay clears a stale flag. Without a common time diff is left as it was.
ZEQRESULT CZeqMediaSyncController::DecideTimeDiff(uint32_t uTimestamp, int32_t& diff)
{
    CRkMutexGuard guard(m_mutex);
    const uint32_t now = GetCurrentMs();
    if (!m_bUpdateFlag)
        return ZEQ_E_NOTINIT;
    const uint32_t uCurrentCommonTime = m_uCommonTimestamp + (now - m_uCommonTimestampUpdateTime);
    diff = static_cast<int32_t>(uTimestamp - uCurrentCommonTime);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaSyncController::GetStatistics(_tagSyncStatistics& stats)
{
    CRkMutexGuard guard(m_mutex);
    uint32_t total = 0;
    for (uint32_t count : m_uModeCount)
        total += count;

    stats.bUpdateFlag = m_bUpdateFlag;
    stats.uCommonTimestamp = m_uCommonTimestamp;
    stats.uCommonTimestampUpdateTime = m_uCommonTimestampUpdateTime;
    stats.uMaxUpdateInterval = m_uMaxUpdateInterval;
    stats.uCommonTimestampRollbackNumber = m_uCommonTimestampRollbackNumber;
    stats.uMinRollbackInterval = m_uMinRollbackInterval;
    stats.uMaxRollbackInterval = m_uMaxRollbackInterval;
    // Lets the reader tell a true ratio of 0 from one that is 0 because nothing was counted.
    stats.bRatioValid = total > 0;
    stats.fDropRatio = ShareOf(m_uModeCount[ZeqSyncPlayMode_Drop], total);
    stats.fSyncPlayRatio = ShareOf(m_uModeCount[ZeqSyncPlayMode_SyncPlay], total);
    stats.fBufferRatio = ShareOf(m_uModeCount[ZeqSyncPlayMode_Buffer], total);
    stats.fAheadPlayRatio = ShareOf(m_uModeCount[ZeqSyncPlayMode_AheadPlay], total);
    stats.fNoSyncPlayRatio = ShareOf(m_uModeCount[ZeqSyncPlayMode_NoSyncPlay], total);
    stats.uDecidePlayCount = m_stat.uDecidePlayCount;
    stats.uOutOfSyncCount = m_stat.uOutOfSyncCount;
    stats.uSyncPlayCount = m_uModeCount[ZeqSyncPlayMode_SyncPlay];
    stats.uMaxDropLateTime = m_stat.uMaxDropLate;
    stats.uMaxBufferEarlyTime = m_stat.uMaxBufferEarly;
    stats.uMaxAheadPlayEarlyTime = m_stat.uMaxAheadEarly;
    stats.uMaxVideoLateTime = m_stat.uMaxVideoLate;
    stats.uMaxVideoEarlyTime = m_stat.uMaxVideoEarly;
    stats.uInSyncCount = m_stat.uInSyncCount;
    stats.uMaxBufferTime = m_stat.uMaxBufferEarly;
    stats.uSyncSourceTime = m_stat.uSyncSourceTime;
    stats.uNtpRecoveredTime = m_stat.uNtpRecoveredTime;
    stats.uShrunkDropLateTotal = m_stat.uShrunkDropLateTotal;
    stats.uBufferEarlyTotal = m_stat.uBufferEarlyTotal;
    stats.uCountedDecisionCount = m_stat.uCountedDecisionCount;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaSyncController::SetRenderJitterTime(uint32_t uVideoNtpTimeStamp, uint32_t uRenderJitterTime)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqMediaSyncController::SetRenderJitterTime"
                          << ", uVideoNtpTimeStamp = " << uVideoNtpTimeStamp
                          << ", uRenderJitterTime = " << uRenderJitterTime << zeq::self(this));
    CRkMutexGuard guard(m_mutex);
    // The average, not the raw value, is what DecideWithCommonTime subtracts from the frame time;
    // the first value is taken whole.
    m_uRenderJitterTime = RoundToUint32(m_renderJitterAverage.Step(static_cast<float>(uRenderJitterTime)));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaSyncController::ResetTempStatistics()
{
    CRkMutexGuard guard(m_mutex);
    // The mode counts lie outside m_stat, so the ratios and uSyncPlayCount in GetStatistics carry
    // on, while the counters and maxima in m_stat start again from their defaults.
    m_stat = IntervalStatistics{};
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaSyncController::SetSyncSourceStatus(bool bSyncSource)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqMediaSyncController::SetSyncSourceStatus, bSyncSource = " << bSyncSource
                                                                                         << zeq::self(this));
    CRkMutexGuard guard(m_mutex);
    // CountDecision samples this flag, so a change counts from the next counted decision and the
    // gap in which it happened is not credited.
    m_bSyncSource = bSyncSource;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaSyncController::SetNtpTimeRecoveredStatus(bool bRecovered, bool bIsVideo)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqMediaSyncController::SetNtpTimeRecoveredStatus, bRecovered = "
                          << bRecovered << ", bIsVideo=" << bIsVideo << zeq::self(this));
    CRkMutexGuard guard(m_mutex);
    (bIsVideo ? m_bVideoNtpRecovered : m_bAudioNtpRecovered) = bRecovered;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaSyncController::UpdateAvSyncVideoShrunk(bool bVideoShrunk)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqMediaSyncController::UpdateAvSyncVideoShrunk, bVideoShrunk = " << bVideoShrunk
                                                                                              << zeq::self(this));
    CRkMutexGuard guard(m_mutex);
    m_bVideoShrunk = bVideoShrunk;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaSyncController::SetAvsyncImprovementFlag(bool bImprove)
{
    {
        CRkMutexGuard guard(m_mutex);
        m_bImproveAVSync = bImprove;
    }
    // Traces the argument instead of the member because the lock has already been released.
    ZEQ_TRACE_INFO_LINE("CZeqMediaSyncController::SetAvsyncImprovementFlag, enable improve AV sync feature"
                        << ", m_bImproveAVSync = " << bImprove << zeq::self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaSyncController::SetAudioWaitVideoSyncFlag(bool bAudioWaitVideoSync)
{
    {
        CRkMutexGuard guard(m_mutex);
        m_bAudioWaitVideoSync = bAudioWaitVideoSync;
    }
    ZEQ_TRACE_INFO_LINE("CZeqMediaSyncController::SetAudioWaitVideoSyncFlag"
                        << ", m_bAudioWaitVideoSync = " << bAudioWaitVideoSync << zeq::self(this));
    return ZEQ_S_OK;
}

bool CZeqMediaSyncController::IsAudioWaitVideoSyncEnabled() const
{
    CRkMutexGuard guard(m_mutex);
    return m_bAudioWaitVideoSync;
}

ZEQRESULT CZeqMediaSyncController::SetReceivingBufferFrameCount(uint32_t uFrameCount)
{
    CRkMutexGuard guard(m_mutex);
    m_uReceivingBufferFrameCount = uFrameCount;
    return ZEQ_S_OK;
}

// Moves the state forward on a frame: none to starting, starting to steady, stalled to steady. The
// moves back, to stalled and to none, are made in ReportVideoState when frames stay away.
void CZeqMediaSyncController::AdvanceVideoStateOnPacket(uint32_t now)
{
    // DecidePlay already holds this lock when it gets here, so m_mutex must be one that the same
    // thread can take again.
    CRkMutexGuard guard(m_mutex);
    const uint32_t previous = m_uLastVideoFrameTime;
    m_uLastVideoFrameTime = now;
    switch (m_eVideoState) {
    case kVideoNone:
        m_eVideoState = kVideoStarting;
        m_uSteadyRunStart = now;
        m_avDiffAverage.Clear();
        break;
    case kVideoStarting:
        // Steady needs 2000 ms of frames less than 200 ms apart. With frames every 40 ms from 1000
        // on, the frame at 3000 makes the video steady; a pause of 200 ms on the way restarts the
        // count.
        if (previous != 0 && now - previous >= kFrameGapRestartsRunMs)
            m_uSteadyRunStart = now;
        else if (now - m_uSteadyRunStart >= kSteadyAfterRunMs)
            m_eVideoState = kVideoSteady;
        break;
    case kVideoStalled:
        m_eVideoState = kVideoSteady;
        break;
    default:
        break;
    }
}

void CZeqMediaSyncController::ClearVideoStability()
{
    m_diffJitterAverage.Clear();
    m_avDiffAverage.Clear();
    m_iPreviousDiff = 0;
    m_bPreviousDiffValid = false;
    m_uUnstableSince = 0;
    m_uStableSince = 0;
    m_bVideoUnstable = false;
    m_iAVDiff = 0;
}

// Measures how much the audio/video offset jumps from frame to frame and judges from the smoothed
// jumps whether m_iAVDiff may follow the offset. While the video is unstable, m_iAVDiff keeps its
// last value.
void CZeqMediaSyncController::UpdateVideoStability(uint32_t now, uint32_t uCurrentCommonTime, uint32_t uVideoTime)
{
    // Must run before the new sample is used: after a pause of 2000 ms the old offset would
    // otherwise show up as one large jump.
    if (m_diffJitterAverage.bInitialised && now - m_diffJitterAverage.uLastUpdate >= kStabilityResetAfterMs)
        ClearVideoStability();

    const int32_t d = static_cast<int32_t>(uCurrentCommonTime - uVideoTime);
    const bool bWasUnstable = m_bVideoUnstable;
    // Uses the state from before this frame. On the frame that ends the unstable phase, the
    // average is therefore seeded once below and not stepped as well.
    if (!bWasUnstable)
        ComputeAVDiff(uCurrentCommonTime, uVideoTime);

    float jitter = 0.0f;
    // The jitter is the size of the change: offsets of 40 and then 170 give 130. The first frame
    // has nothing to compare with and gives 0. Subtracting as uint32 avoids signed overflow.
    if (m_bPreviousDiffValid)
        jitter = std::fabs(static_cast<float>(
            static_cast<int32_t>(static_cast<uint32_t>(d) - static_cast<uint32_t>(m_iPreviousDiff))));
    m_iPreviousDiff = d;
    m_bPreviousDiffValid = true;

    const float smoothed = SmoothWithTimeDecay(now, jitter);
    if (!bWasUnstable) {
        // The smoothed jitter has to stay above 100 for 5000 ms; a single value at or below it
        // clears the timer. Zero in m_uUnstableSince means the timer is not running.
        if (smoothed > kUnstableJitterMs) {
            if (m_uUnstableSince == 0) {
                m_uUnstableSince = now;
            } else if (now - m_uUnstableSince >= kUnstableAfterMs) {
                m_uStableSince = 0;
                m_bVideoUnstable = true;
            }
        } else {
            m_uUnstableSince = 0;
        }
    } else {
        // Recovery works the same way with a value below 50 held for 2000 ms. Each change of state
        // clears the timer of the opposite direction so that it starts afresh.
        if (smoothed < kStableJitterMs) {
            if (m_uStableSince == 0) {
                m_uStableSince = now;
            } else if (now - m_uStableSince >= kStableAfterMs) {
                m_uUnstableSince = 0;
                // Starts again from the current offset, so that the average from before the
                // unstable phase does not drag on the new one.
                m_avDiffAverage.Restart(static_cast<float>(d));
                m_iAVDiff = d;
                m_bVideoUnstable = false;
            }
        } else {
            m_uStableSince = 0;
        }
    }
}

// The difference is read as signed, so it is positive when the video is behind the common time.
void CZeqMediaSyncController::ComputeAVDiff(uint32_t a, uint32_t b)
{
    const int32_t d = static_cast<int32_t>(a - b);
    m_iAVDiff = TruncateToInt32(m_avDiffAverage.Step(static_cast<float>(d)));
}

float CZeqMediaSyncController::SmoothWithTimeDecay(uint32_t now, float jitter)
{
    TimeDecayedAverage& avg = m_diffJitterAverage;
    if (avg.bInitialised) {
        // The weight grows with the time since the last sample, so irregular frames are smoothed
        // evenly over time. After one time constant it is about 0.63: an old value of 20 and a
        // jitter of 120 give about 83. A second sample in the same millisecond gets weight 0.
        const float w = 1.0f - std::exp(-static_cast<float>(now - avg.uLastUpdate) / avg.fTimeConstant);
        avg.fValue = w * jitter + (1.0f - w) * avg.fValue;
    } else {
        avg.fValue = jitter;
        avg.bInitialised = true;
    }
    avg.uLastUpdate = now;
    return avg.fValue;
}

// Asking for the directive also changes state: stalls and timeouts are detected in this call, and
// the action is remembered for the hysteresis. diff is filled in for each state, not only for
// steady video.
ZEQRESULT CZeqMediaSyncController::GetAvSyncDirective(int8_t& state, int8_t& action, int32_t& diff)
{
    CRkMutexGuard guard(m_mutex);
    const uint32_t now = GetCurrentMs();
    const int8_t report = ReportVideoState(now);
    if (report == kDirectiveSteady) {
        action = DecideDirectiveAction();
        m_uLastAction = static_cast<uint8_t>(action);
    } else {
        // The last action is kept, so that the hysteresis resumes where it
        // stopped once the video is steady again.
        action = kActionNone;
    }
    state = report;
    diff = m_iAVDiff;
    return ZEQ_S_OK;
}

// The order of the tests matters: the timeout comes first, so that video gone for 5001 ms is
// reported as absent even if it was unstable.
int8_t CZeqMediaSyncController::ReportVideoState(uint32_t now)
{
    if (m_eVideoState == kVideoNone)
        return kDirectiveNoVideo;
    if (m_uLastVideoFrameTime != 0) {
        const uint32_t sinceFrame = now - m_uLastVideoFrameTime;
        if (sinceFrame >= kNoVideoAfterMs) {
            m_eVideoState = kVideoNone;
            return kDirectiveNoVideo;
        }
        // Only steady video can stall; video still starting stays in that state and has its run
        // restarted by the next frame.
        if (sinceFrame >= kStalledAfterMs && m_eVideoState == kVideoSteady)
            m_eVideoState = kVideoStalled;
    }
    if (m_bVideoUnstable)
        return kDirectiveStarting;
    switch (m_eVideoState) {
    case kVideoSteady:
        return kDirectiveSteady;
    case kVideoStalled:
        return kDirectiveStalled;
    default:
        return kDirectiveStarting;
    }
}

// Hysteresis on the smoothed offset. Lagging starts above 60 and holds while the offset is
// positive: 80, 30, 0, 30 gives lags, lags, none, none. Leading starts below -100 and holds below
// -50, and ends as well when fewer than two frames are buffered.
int8_t CZeqMediaSyncController::DecideDirectiveAction() const
{
    const uint32_t n = m_uReceivingBufferFrameCount;
    const int32_t avDiff = m_iAVDiff;
    // A running action can only continue or end here, so a swing from leading to lagging passes
    // through one answer of kActionNone.
    if (m_uLastAction == kActionVideoLeads)
        return (n >= kLeadActionMinFrames && avDiff < kHoldLeadActionMs) ? kActionVideoLeads : kActionNone;
    if (m_uLastAction == kActionVideoLags)
        return avDiff > 0 ? kActionVideoLags : kActionNone;
    if (avDiff > kStartLagActionMs)
        return kActionVideoLags;
    if (avDiff < kStartLeadActionMs && n >= kLeadActionMinFrames)
        return kActionVideoLeads;
    return kActionNone;
}

} // namespace zeq
