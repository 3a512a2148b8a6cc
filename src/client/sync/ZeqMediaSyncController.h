#pragma once
#include <cstdint>

#include "ZeqUnknown.h"
#include "corekit/mutex.h"
#include "zeq/IZeqMediaSyncController.h"

namespace zeq {

// The lip-sync arbiter of one sync group. The sync source feeds it the common
// time (the media time of what plays right now); the other members ask it,
// frame by frame, whether to drop, show or hold back, and the audio side asks
// for a directive when audio waits for video.
//
// Every operation runs under the controller's mutex: the RTP stack's, the
// renderer's and the application's threads call in concurrently. The
// controller calls nothing outside itself but the trace, so a caller may hold
// its own lock while it calls.
class CZeqMediaSyncController : public IZeqMediaSyncController, public CZeqUnknown {
public:
    CZeqMediaSyncController();
    ~CZeqMediaSyncController() override;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    ZEQRESULT SetCommonTimestamp(uint32_t uTimestamp) override;
    ZEQRESULT ResetCommonTimestamp() override;
    ZEQRESULT DecidePlay(uint32_t uTimestamp, ZeqSyncPlayMode& eMode) override;
    ZEQRESULT DecideTimeDiff(uint32_t uTimestamp, int32_t& diff) override;
    ZEQRESULT GetStatistics(_tagSyncStatistics& stats) override;
    ZEQRESULT SetRenderJitterTime(uint32_t uVideoNtpTimeStamp, uint32_t uRenderJitterTime) override;
    ZEQRESULT ResetTempStatistics() override;
    ZEQRESULT SetSyncSourceStatus(bool bSyncSource) override;
    ZEQRESULT SetNtpTimeRecoveredStatus(bool bRecovered, bool bIsVideo) override;
    ZEQRESULT UpdateAvSyncVideoShrunk(bool bVideoShrunk) override;
    ZEQRESULT SetAvsyncImprovementFlag(bool bImprove) override;
    ZEQRESULT SetAudioWaitVideoSyncFlag(bool bAudioWaitVideoSync) override;
    bool IsAudioWaitVideoSyncEnabled() const override;
    ZEQRESULT GetAvSyncDirective(int8_t& state, int8_t& action, int32_t& diff) override;
    ZEQRESULT SetReceivingBufferFrameCount(uint32_t uFrameCount) override;

private:
    enum VideoState : uint8_t {
        kVideoNone = 0,
        kVideoStarting = 1,
        kVideoSteady = 2,
        kVideoStalled = 3,
    };
    static constexpr int kModeCount = 5; // one per ZeqSyncPlayMode

    // Exponential moving average with a fixed weight for the newest sample.
    struct MovingAverage {
        explicit MovingAverage(float weight) : fWeight(weight) {}
        float Step(float x);
        void Restart(float x);
        void Clear();
        float fWeight;
        float fValue = 0.0f;
        bool bInitialised = false;
    };

    // Average whose weight grows with the time since its last sample.
    struct TimeDecayedAverage {
        void Clear();
        float fTimeConstant = 5000.0f;
        float fValue = 0.0f;
        uint32_t uLastUpdate = 0;
        bool bInitialised = false;
    };

    // Lateness and earliness of the frames since the last ten-second report.
    struct LeadLagWindow {
        uint32_t uLateSum = 0;
        uint32_t uEarlySum = 0;
        uint32_t uLateCount = 0;
        uint32_t uEarlyCount = 0;
        uint32_t uMaxLate = 0;
        uint32_t uMaxEarly = 0;
    };

    // Cleared by ResetTempStatistics.
    struct IntervalStatistics {
        uint32_t uInSyncCount = 0;
        uint32_t uOutOfSyncCount = 0;
        uint32_t uMaxVideoLate = 0;
        uint32_t uMaxVideoEarly = 0;
        uint32_t uMaxDropLate = 0; // never above 60000
        uint32_t uMaxBufferEarly = 0;
        uint32_t uMaxAheadEarly = 0; // never above 60001
        uint32_t uSyncSourceTime = 0;
        uint32_t uNtpRecoveredTime = 0;
        uint32_t uShrunkDropLateTotal = 0;
        uint32_t uBufferEarlyTotal = 0;
        uint32_t uDecidePlayCount = 0;
        uint32_t uCountedDecisionCount = 0;
    };

    static uint32_t GetCurrentMs();

    ZeqSyncPlayMode DecideWithCommonTime(uint32_t now, uint32_t elapsed, uint32_t uTimestamp);
    ZeqSyncPlayMode DecideWithoutCommonTime(uint32_t elapsed, uint32_t uTimestamp);
    void CountDecision(uint32_t now, int32_t offset, ZeqSyncPlayMode eMode);
    void ReportEveryTenSeconds(uint32_t now);

    void AdvanceVideoStateOnPacket(uint32_t now);
    void UpdateVideoStability(uint32_t now, uint32_t uCurrentCommonTime, uint32_t uVideoTime);
    void ComputeAVDiff(uint32_t a, uint32_t b);
    void AccumulateLeadLag(uint32_t uTimestamp, uint32_t uCurrentCommonTime);
    float SmoothWithTimeDecay(uint32_t now, float jitter);
    void ClearVideoStability();
    [[nodiscard]] int8_t ReportVideoState(uint32_t now);
    [[nodiscard]] int8_t DecideDirectiveAction() const;

    mutable corekit::CRkMutexThreadRecursive m_mutex;

    const uint32_t m_uEarlyThreshold = 100;
    const uint32_t m_uLaterThreshold = 100;
    const uint32_t m_uAbnormalThreshold = 5000;

    // Common time (media clock) and the local time of its last update.
    uint32_t m_uCommonTimestamp = 0;
    uint32_t m_uCommonTimestampUpdateTime = 0;
    bool m_bUpdateFlag = false;

    // Health of the common time.
    uint32_t m_uMaxUpdateInterval = 0;
    uint32_t m_uLongUpdateIntervalNumber = 0;
    uint32_t m_uMaxRollbackInterval = 0;
    uint32_t m_uMinRollbackInterval = 0;
    uint32_t m_uCommonTimestampRollbackNumber = 0;

    ZeqSyncPlayMode m_eLastDecidedMode = ZeqSyncPlayMode_SyncPlay;
    bool m_bLastDecidedUpdateFlag = false;

    // Cumulative decisions per mode and their values at the last report.
    uint32_t m_uModeCount[kModeCount] = {};
    uint32_t m_uModeCountSnapshot[kModeCount] = {};

    IntervalStatistics m_stat;

    // Status given by the callers, now and at the last counted decision.
    bool m_bSyncSource = false;
    bool m_bLastSyncSource = false;
    bool m_bAudioNtpRecovered = false;
    bool m_bVideoNtpRecovered = false;
    bool m_bLastAudioNtpRecovered = false;
    bool m_bLastVideoNtpRecovered = false;
    bool m_bVideoShrunk = false;
    bool m_bImproveAVSync = false;
    bool m_bAudioWaitVideoSync = false;
    uint32_t m_uReceivingBufferFrameCount = 0;

    LeadLagWindow m_leadLag;
    uint32_t m_uLastReportTime = 0;
    uint32_t m_uLastCountedDecisionTime = 0; // 0: none yet

    MovingAverage m_renderJitterAverage{0.5f};
    uint32_t m_uRenderJitterTime = 0;

    // A/V difference, positive when video lags audio.
    MovingAverage m_avDiffAverage{0.1f};
    int32_t m_iAVDiff = 0;

    // Stability of the A/V difference.
    TimeDecayedAverage m_diffJitterAverage;
    int32_t m_iPreviousDiff = 0;
    bool m_bPreviousDiffValid = false;
    bool m_bVideoUnstable = false;
    uint32_t m_uUnstableSince = 0; // 0: not counting
    uint32_t m_uStableSince = 0;   // 0: not counting

    uint8_t m_eVideoState = kVideoNone;
    uint32_t m_uLastVideoFrameTime = 0; // 0: none yet
    uint32_t m_uSteadyRunStart = 0;
    uint8_t m_uLastAction = 0;
};

} // namespace zeq
