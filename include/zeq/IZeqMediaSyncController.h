#pragma once
#include <cstddef>
#include <cstdint>

#include "zeq/IZeqUnknown.h"

namespace zeq {

// What to do with a video frame, the answer of DecidePlay.
enum ZeqSyncPlayMode : int32_t {
    ZeqSyncPlayMode_Drop = 0,       // too late
    ZeqSyncPlayMode_SyncPlay = 1,   // on time, or no common time for a long while
    ZeqSyncPlayMode_Buffer = 2,     // early: hold it back
    ZeqSyncPlayMode_AheadPlay = 3,  // abnormally early: show it now
    ZeqSyncPlayMode_NoSyncPlay = 4, // the common time went missing a moment ago
};

// The statistics of one sync group. Times in milliseconds.
struct _tagSyncStatistics {
    bool bUpdateFlag;                    // the common time is valid
    uint64_t uCommonTimestamp;           // media clock
    uint32_t uCommonTimestampUpdateTime; // local clock
    uint32_t uMaxUpdateInterval;
    uint32_t uCommonTimestampRollbackNumber;
    uint32_t uMinRollbackInterval;
    uint32_t uMaxRollbackInterval;
    bool bRatioValid; // some decision has been counted
    float fDropRatio;
    float fSyncPlayRatio;
    float fBufferRatio;
    float fAheadPlayRatio;
    float fNoSyncPlayRatio;
    uint32_t uDecidePlayCount;
    uint32_t uOutOfSyncCount;
    uint32_t uSyncPlayCount;
    uint32_t uMaxDropLateTime;
    uint32_t uMaxBufferEarlyTime;
    uint32_t uMaxAheadPlayEarlyTime;
    uint32_t uMaxVideoLateTime;
    uint32_t uMaxVideoEarlyTime;
    uint32_t uInSyncCount;
    uint32_t uMaxBufferTime; // the same value as uMaxBufferEarlyTime
    uint32_t uSyncSourceTime;
    uint32_t uNtpRecoveredTime; // audio and video both recovered
    uint32_t uShrunkDropLateTotal;
    uint32_t uBufferEarlyTotal;
    uint32_t uCountedDecisionCount;
};
static_assert(sizeof(_tagSyncStatistics) == 120, "sync statistics are 120 bytes");
static_assert(offsetof(_tagSyncStatistics, uCommonTimestamp) == 8, "common time at 8");
static_assert(offsetof(_tagSyncStatistics, uCommonTimestampUpdateTime) == 16, "update time at 16");
static_assert(offsetof(_tagSyncStatistics, bRatioValid) == 36, "ratio flag at 36");
static_assert(offsetof(_tagSyncStatistics, fDropRatio) == 40, "ratios from 40");
static_assert(offsetof(_tagSyncStatistics, uDecidePlayCount) == 60, "counts from 60");
static_assert(offsetof(_tagSyncStatistics, uCountedDecisionCount) == 116, "last count at 116");

// The lip-sync arbiter of one sync group. Times are unsigned 32-bit
// milliseconds; their differences are taken modulo 2^32.
class IZeqMediaSyncController : public IZeqUnknown {
public:
    virtual ZEQRESULT SetCommonTimestamp(uint32_t uTimestamp) = 0;
    virtual ZEQRESULT ResetCommonTimestamp() = 0;
    virtual ZEQRESULT DecidePlay(uint32_t uTimestamp, ZeqSyncPlayMode& eMode) = 0;
    // ZEQ_E_NOTINIT while there is no valid common time.
    virtual ZEQRESULT DecideTimeDiff(uint32_t uTimestamp, int32_t& diff) = 0;
    virtual ZEQRESULT GetStatistics(_tagSyncStatistics& stats) = 0;
    virtual ZEQRESULT SetRenderJitterTime(uint32_t uVideoNtpTimeStamp, uint32_t uRenderJitterTime) = 0;
    virtual ZEQRESULT ResetTempStatistics() = 0;
    virtual ZEQRESULT SetSyncSourceStatus(bool bSyncSource) = 0;
    virtual ZEQRESULT SetNtpTimeRecoveredStatus(bool bRecovered, bool bIsVideo) = 0;
    virtual ZEQRESULT UpdateAvSyncVideoShrunk(bool bVideoShrunk) = 0;
    virtual ZEQRESULT SetAvsyncImprovementFlag(bool bImprove) = 0;
    virtual ZEQRESULT SetAudioWaitVideoSyncFlag(bool bAudioWaitVideoSync) = 0;
    virtual bool IsAudioWaitVideoSyncEnabled() const = 0;
    // state 0 no video, 1 starting or unstable, 2 stalled, 3 steady; action
    // 0 none, 1 video lags audio, 2 video leads audio; diff the A/V
    // difference (positive when video lags).
    virtual ZEQRESULT GetAvSyncDirective(int8_t& state, int8_t& action, int32_t& diff) = 0;
    virtual ZEQRESULT SetReceivingBufferFrameCount(uint32_t uFrameCount) = 0;
};

} // namespace zeq
