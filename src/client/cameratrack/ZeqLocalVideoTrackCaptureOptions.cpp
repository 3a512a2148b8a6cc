// The camera track's capture-format and frame-rate options: what the camera
// captures and how the engine treats frame sizes, frame rates and
// orientation. Most flags are kept for the next camera start as well.
#include "ZeqCaptureInstance.h"
#include "ZeqLocalVideoTrack.h"
#include "ZeqOptionFlag.h"
#include "ZeqTrace.h"
#include "ZeqVideoOptionCheck.h"
#include "zeq/ZeqVideoEncoderRecords.h"

namespace zeq {

namespace {

// Capture-engine options.
constexpr auto kCaptureTimestampAdjustment = static_cast<kodo::VyrCapEngineOption>(0);
// The casts turn plain numbers into the engine's option type, which is what
// CCaptureInstance::SetOption takes. These ids go to the capture instance; the kParam numbers
// below go to the source channel and the kProcessor numbers to the video processor, so equal
// numbers in different groups are unrelated.
constexpr auto kCaptureEnableCVO = static_cast<kodo::VyrCapEngineOption>(2);
constexpr auto kCaptureUpdateCapParam = static_cast<kodo::VyrCapEngineOption>(4);
constexpr auto kCaptureSelfPreviewMirror = static_cast<kodo::VyrCapEngineOption>(5);
// Source-channel parameters.
constexpr int32_t kParamEnableCVO = 31;
constexpr int32_t kParamDisable90P = 32;
constexpr int32_t kParam1080P = 34;
constexpr int32_t kParamStrategy = 48;
constexpr int32_t kParamAdapFpsAdj = 50;
constexpr int32_t kParam4K = 57;
constexpr int32_t kParamLanczosTune = 71;
// Processor parameters.
constexpr int32_t kProcessorLandscapeForce = 1;
constexpr int32_t kProcessorStrategy = 6;
constexpr uint32_t kStrategyLanczosTune = 8;
// The engine's contract for the switches: no record, with a size of 8.
constexpr uint32_t kSwitchSize = 8;

} // namespace

// Hands one option to the track's capture instance, if there is one. Without an instance the
// answer is ZEQ_S_OK, so callers store their flag in a member first and do not depend on a running
// camera.
ZEQRESULT CZeqLocalVideoTrack::SetCaptureInstanceOption(kodo::VyrCapEngineOption id, void* pValue, uint32_t uSize)
{
    CCaptureInstance* instance = QueryCaptureInstance();
    if (!instance)
        return ZEQ_S_OK;
    // The answer is saved before Release, because QueryCaptureInstance returned a reference that
    // has to be given back on this path and the instance must not be used afterwards.
    const ZEQRESULT result = instance->SetOption(id, pValue, uSize);
    instance->Release();
    return result;
}

// Sorts the options by the shape of their value and by who receives them. An option without a case
// here ends in SetCaptureFlag, whose own default writes m_bAsyncStartCamera, so a new option needs
// a case of its own in one of the two switches.
ZEQRESULT CZeqLocalVideoTrack::SetCaptureFormatOption(ZeqTrackOption eOption, void* pValue, uint32_t uSize)
{
    switch (eOption) {
    case ZeqTrackOption_VideoStrategy:
        return SetVideoStrategy(pValue, uSize);
    case ZeqTrackOption_VideoProcessingStrategy:
        return SetProcessingStrategy(pValue, uSize);
    case ZeqTrackOption_CaptureFailCount: {
        // The check has to come first, since the next statement reads four bytes through pValue.
        // Its non-zero answer is returned unchanged and the counter keeps its value.
        if (const ZEQRESULT checked = CheckOptionValue("ZeqTrackOption_CaptureFailCount", pValue, uSize, 4))
            return checked;
        // Replaces the counter that OnStarted raises for each failed start it reports. The
        // exchange is atomic because OnStarted may run on the engine's thread: after setting 5,
        // the next failure counted there is logged as 6.
        const auto count = OptionValueOf<int32_t>(pValue);
        (void)m_iCaptureFailCount.exchange(count);
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_CaptureFailCount), count = " << count
                                                                                                        << self(this));
        return ZEQ_S_OK;
    }
    case ZeqTrackOption_EnableCVO:
        return SetCVOOption(pValue, uSize);
    // These four share one path because each is a one-byte flag that becomes a single
    // source-channel parameter.
    case ZeqTrackOption_Disable90P:
    case ZeqTrackOption_Enable1080P:
    case ZeqTrackOption_Enable4KP:
    case ZeqTrackOption_EnableAdapFpsAdj:
        return SetFormatSwitch(eOption, pValue, uSize);
    default:
        return SetCaptureFlag(eOption, pValue, uSize);
    }
}

// The flags kept for the camera start; those the camera takes now go to the
// capture instance as well, whose answer is not the caller's.
ZEQRESULT CZeqLocalVideoTrack::SetCaptureFlag(ZeqTrackOption eOption, void* pValue, uint32_t uSize)
{
    // Used only for the value check. The last name stands for everything not tested before it, in
    // step with the default case of the switch below.
    const char* name = eOption == ZeqTrackOption_VideoFrameTimestampAdjustment
                           ? "ZeqTrackOption_VideoFrameTimestampAdjustment"
                       : eOption == ZeqTrackOption_VideoStabilization   ? "ZeqTrackOption_VideoStabilization"
                       : eOption == ZeqTrackOption_LandscapeForce       ? "ZeqTrackOption_LandscapeForce"
                       : eOption == ZeqTrackOption_EnableUpdateCapParam ? "ZeqTrackOption_EnableUpdateCapParam"
                       : eOption == ZeqTrackOption_EnableSelfPreviewHorizontalMirror
                           ? "ZeqTrackOption_EnableSelfPreviewHorizontalMirror"
                           : "ZeqTrackOption_CaptureStartAsync";
    if (const ZEQRESULT checked = CheckOptionValue(name, pValue, uSize, 1))
        return checked;
    // Read as a byte, not as bool, so any non-zero value switches the flag on. A value of 2 is
    // stored as true but traced as 2, and where pValue itself is passed on, the capture instance
    // receives the 2 as well.
    const uint8_t flag = *static_cast<const uint8_t*>(pValue);
    switch (eOption) {
    case ZeqTrackOption_VideoFrameTimestampAdjustment:
        // The member is set before the instance is told and stays set whatever the instance
        // answers, so the caller gets ZEQ_S_OK even if a running camera refuses the option.
        m_bVideoFrameTimestampAdjustment = flag != 0;
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_VideoFrameTimestampAdjustment) = "
                            << static_cast<int>(flag) << self(this));
        (void)SetCaptureInstanceOption(kCaptureTimestampAdjustment, pValue, 1);
        return ZEQ_S_OK;
    case ZeqTrackOption_VideoStabilization:
        // The running camera keeps what it has; the next start takes the flag.
        m_bEnableVideoStabilization = flag != 0;
        // ZEQ_S_FALSE tells the caller that the flag is stored but waits for the next start. Every
        // state other than ZeqTrackState_Stopped answers this way, ZeqTrackState_Error included.
        return m_eState == ZeqTrackState_Stopped ? ZEQ_S_OK : ZEQ_S_FALSE;
    case ZeqTrackOption_LandscapeForce: {
        // The old value must be read before the member is overwritten, because KeptIfTaken is
        // given both, together with the processor's answer.
        const bool before = m_bLandscapeForce;
        m_bLandscapeForce = flag != 0;
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_LandscapeForce) = " << m_bLandscapeForce
                                                                                               << self(this));
        // The processor gets a normalized byte instead of the caller's buffer: an input of 2
        // arrives as 1. Here the processor's answer does count, as it goes through KeptIfTaken to
        // the caller.
        uint8_t landscape = m_bLandscapeForce ? 1 : 0;
        return KeptIfTaken(m_bLandscapeForce, before, SetProcessorOption(kProcessorLandscapeForce, &landscape, 1));
    }
    case ZeqTrackOption_EnableUpdateCapParam:
        m_bEnableUpdateCapParam = flag != 0;
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_EnableUpdateCapParam) = "
                            << static_cast<int>(flag) << self(this));
        (void)SetCaptureInstanceOption(kCaptureUpdateCapParam, pValue, 1);
        return ZEQ_S_OK;
    case ZeqTrackOption_EnableSelfPreviewHorizontalMirror:
        // Stored ahead of SetPreviewHorizontalMirror, which is called with nullptr and so receives
        // no flag value as an argument. Keep this order when changing the case.
        m_bEnableSelfPreviewHorizontalMirror = flag != 0;
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_EnableSelfPreviewHorizontalMirror) = "
                            << static_cast<int>(flag) << self(this));
        (void)SetCaptureInstanceOption(kCaptureSelfPreviewMirror, pValue, 1);
        // Also without a capture instance: the previews follow at once.
        (void)SetPreviewHorizontalMirror(nullptr);
        return ZEQ_S_OK;
    default:
        // Only the member changes; neither a capture instance nor the processor or the channel is
        // told.
        m_bAsyncStartCamera = flag != 0;
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_CaptureStartAsync), m_bAsyncStartCamera="
                            << m_bAsyncStartCamera << self(this));
        return ZEQ_S_OK;
    }
}

// The capture instance's answer reaches the caller unless the channel
// fails, whose answer wins.
ZEQRESULT CZeqLocalVideoTrack::SetCVOOption(void* pValue, uint32_t uSize)
{
    static constexpr const char* kName = "ZeqTrackOption_EnableCVO";
    if (const ZEQRESULT checked = CheckOptionValue(kName, pValue, uSize, 1))
        return checked;
    // Taken before the member changes, for the KeptIfTaken calls on both ways out.
    const bool before = m_bEnableCVO;
    m_bEnableCVO = *static_cast<const uint8_t*>(pValue) != 0;
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_EnableCVO) = " << m_bEnableCVO << self(this));
    // One normalized value serves both receivers: the instance gets it by address with a size of
    // 1, the channel as a plain number without a record.
    uint8_t cvo = m_bEnableCVO ? 1 : 0;
    // The answer is held back rather than returned at once, so the channel is told even when the
    // instance refused. If the instance answers 5 and the channel 0, KeptIfTaken gets 5; if the
    // channel answers 7, it gets 7.
    const ZEQRESULT instance = SetCaptureInstanceOption(kCaptureEnableCVO, &cvo, 1);
    if (SourceChannel()) {
        const ZEQRESULT ret =
            SetChannelParam(kName, ", m_pVideoSourceChannel->SetParams(VYR_ENABLE_CVO, ulValue, NULL, 0) return ",
                            kParamEnableCVO, cvo, nullptr, 0);
        if (ret != 0)
            return KeptIfTaken(m_bEnableCVO, before, ret);
    }
    return KeptIfTaken(m_bEnableCVO, before, instance);
}

// Switches of the channel, each a widened flag without a record; only 4K
// and the adaptive frame rate are kept.
ZEQRESULT CZeqLocalVideoTrack::SetFormatSwitch(ZeqTrackOption eOption, void* pValue, uint32_t uSize)
{
    const char* name = eOption == ZeqTrackOption_Disable90P    ? "ZeqTrackOption_Disable90P"
                       : eOption == ZeqTrackOption_Enable1080P ? "ZeqTrackOption_Enable1080P"
                       : eOption == ZeqTrackOption_Enable4KP   ? "ZeqTrackOption_Enable4KP"
                                                               : "ZeqTrackOption_EnableAdapFpsAdj";
    if (const ZEQRESULT checked = CheckOptionValue(name, pValue, uSize, 1))
        return checked;
    // Passed to the channel as it came, unlike the normalized byte of SetCVOOption: 2 reaches the
    // channel as 2, while the members below only record whether it is non-zero.
    const uint8_t flag = *static_cast<const uint8_t*>(pValue);
    // Both old values are read whatever the option is, so that the two KeptIfTaken calls at the
    // end need no condition. For Enable1080P neither member is touched, so old and current values
    // are equal there.
    const bool before4K = m_bEnable4KP;
    const bool beforeAdaptive = m_bEnableAdapFpsAdj;
    // Disable90P is the starting value and has no branch below, whereas the name chain above falls
    // back to EnableAdapFpsAdj. Another option on this path needs a branch in both.
    int32_t param = kParamDisable90P;
    if (eOption == ZeqTrackOption_Enable1080P) {
        param = kParam1080P;
    } else if (eOption == ZeqTrackOption_Enable4KP) {
        m_bEnable4KP = flag != 0;
        param = kParam4K;
    } else if (eOption == ZeqTrackOption_EnableAdapFpsAdj) {
        param = kParamAdapFpsAdj;
    }
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(" << name << ") = " << static_cast<int>(flag) << self(this));
    if (eOption == ZeqTrackOption_EnableAdapFpsAdj)
        m_bEnableAdapFpsAdj = flag != 0;
    // Having no channel is not an error. The 4K and adaptive flags set above keep their new values
    // on this way out, since KeptIfTaken is not reached.
    if (!SourceChannel()) {
        if (eOption == ZeqTrackOption_EnableAdapFpsAdj)
            ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_EnableAdapFpsAdj) does not succeed, no "
                                "VideoSourceChannel"
                                << self(this));
        return ZEQ_S_OK;
    }
    const ZEQRESULT ret = SetChannelParam(name, nullptr, param, flag, nullptr, kSwitchSize);
    (void)KeptIfTaken(m_bEnable4KP, before4K, ret);
    // Both calls get the same channel answer, so it is enough to return the second result.
    return KeptIfTaken(m_bEnableAdapFpsAdj, beforeAdaptive, ret);
}

ZEQRESULT CZeqLocalVideoTrack::SetVideoStrategy(void* pValue, uint32_t uSize)
{
    static constexpr const char* kName = "ZeqTrackOption_VideoStrategy";
    if (const ZEQRESULT checked = CheckOptionValue(kName, pValue, uSize, sizeof(ZeqVideoStrategyParam)))
        return checked;
    // A local copy, so the channel and the trace work on the track's own record and the caller's
    // buffer is only read.
    ZeqVideoStrategyParam strategy = OptionValueOf<ZeqVideoStrategyParam>(pValue);
    if (!SourceChannel()) {
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_VideoStrategy) does not succeed, no "
                            "VideoSourceChannel"
                            << self(this));
        // ZEQ_S_OK means here that the record passed the check. It is not stored in the track, so
        // a channel made later does not get it from this call.
        return ZEQ_S_OK;
    }
    // The content travels in the record and the plain value is 0, the reverse of the switches,
    // which carry a value and no record.
    const ZEQRESULT ret = SetChannelParam(kName, nullptr, kParamStrategy, 0, &strategy, sizeof strategy);
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_VideoStrategy) Id="
                        << strategy.Id << ", value=" << strategy.value << self(this));
    return ret;
}

// With both objects and EnableLanczosTune, the processor's answer is the
// one returned.
ZEQRESULT CZeqLocalVideoTrack::SetProcessingStrategy(void* pValue, uint32_t uSize)
{
    static constexpr const char* kName = "ZeqTrackOption_VideoProcessingStrategy";
    if (const ZEQRESULT checked = CheckOptionValue(kName, pValue, uSize, sizeof(ZeqVideoStrategyParam)))
        return checked;
    ZeqVideoStrategyParam strategy = OptionValueOf<ZeqVideoStrategyParam>(pValue);
    ZEQRESULT result = ZEQ_S_OK;
    // This one id concerns the channel too, which gets only strategy.value as a number. Records
    // with other ids skip this block and go to the processor alone.
    if (strategy.Id == kStrategyLanczosTune) {
        if (SourceChannel()) {
            result = SetChannelParam(kName, nullptr, kParamLanczosTune, strategy.value, nullptr, kSwitchSize);
        } else {
            ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_VideoProcessingStrategy) for "
                                "EnableLanczosTune does not succeed, no VideoSourceChannel"
                                << self(this));
        }
    }
    if (!m_pVideoProcessor) {
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_VideoProcessingStrategy) does not succeed, "
                            "no VideoProcessor"
                            << self(this));
        // Without a processor the channel's answer is what remains, or the initial ZEQ_S_OK if the
        // id was a different one or there was no channel.
        return result;
    }
    // Overwrites the channel's answer: if the channel returned 7 and the processor returns 0, the
    // caller sees 0. The processor gets the whole record for every id, the one handled above
    // included.
    result = m_pVideoProcessor->SetOption(kProcessorStrategy, &strategy, sizeof strategy);
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_VideoProcessingStrategy) Id="
                        << strategy.Id << ", value=" << strategy.value << self(this));
    return result;
}

} // namespace zeq
