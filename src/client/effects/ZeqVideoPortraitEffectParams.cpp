// The portrait effect's parameter operations: what each parameter kind
// stores and sends to the portrait filter.
#include <cstring>

#include "ZeqTrace.h"
#include "ZeqVideoPortraitEffect.h"

namespace zeq {

namespace {

constexpr int kParamSize = static_cast<int>(sizeof(ZeqPortraitEffectParam));
constexpr int kConfigSize = static_cast<int>(sizeof(ZeqPortraitFilterConfig));
constexpr int kAvailabilitySize = static_cast<int>(sizeof(ZeqPortraitAvailability));
// The longest side accepted for a replacement background, the limit itself included.
constexpr uint64_t kMaxBackgroundSide = 16384;
// These stand in when a record arrives with a blur sigma of 0.
constexpr float kDefaultBlurSigma = 15.0f;
constexpr float kDefaultEdgeSigma = 0.5f;
constexpr float kDefaultGamma = 2.0f;

// Filter parameter ids.
constexpr int32_t kParamGestureData = 18;
constexpr int32_t kParamNoRecord = 19;
constexpr int32_t kParamType13Data = 35;
constexpr int32_t kParamRelighting = 38;
constexpr int32_t kParamTouchup = 39;
constexpr int32_t kModelVersionRoom = 255;

constexpr int32_t kTypePortrait = 3;
constexpr int32_t kTypeGesture = 8;
constexpr int32_t kTypeBackground = 10;
constexpr int32_t kTypeType13 = 13;

// Backgrounds of these two types are exempt from the size limit and switch a replacement to the
// mode BgReplaceRaw.
bool IsRawBackground(int32_t rawType) { return rawType == 23 || rawType == 24; }

} // namespace

// Checks the arguments, then sends each parameter kind on its own way to the filter. The size is
// read through the pointer and never written back.
ZEQRESULT CZeqVideoPortraitEffect::SetEffectParam(ZeqVideoEffectType type, void* pParam, int* size)
{
    if (!size) {
        ZEQ_TRACE_ERROR_LINE("CZeqVideoPortraitEffect::SetEffectParam, Invalid argument, size = NULL" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    // Without m_bFerun only a full record of type 3 or 10 passes. The other cases of the switch
    // below, and a null record, are therefore reached only when m_bFerun is set.
    if (!m_bFerun) {
        if (!pParam) {
            ZEQ_TRACE_ERROR_LINE("CZeqVideoPortraitEffect::SetEffectParam, Invalid argument, pParam = NULL"
                                 << self(this));
            return ZEQ_E_INVALIDARG;
        }
        if (*size != kParamSize) {
            ZEQ_TRACE_ERROR_LINE("CZeqVideoPortraitEffect::SetEffectParam, Invalid argument, *size = " << kParamSize
                                                                                                       << self(this));
            return ZEQ_E_INVALIDARG;
        }
        if (type != kTypePortrait && type != kTypeBackground)
            return ZEQ_E_INVALIDARG;
    }
    if (!m_pFilter) {
        ZEQ_TRACE_ERROR_LINE("CZeqVideoPortraitEffect::SetEffectParam, Invalid pointer, m_pFilter = NULL"
                             << self(this));
        return ZEQ_E_POINTER;
    }
    switch (static_cast<int32_t>(type)) {
    case kTypePortrait:
    case kTypeBackground:
        // No record means that the effect is to be cleared: the stored mode becomes None and the
        // filter is told through a parameter id of its own.
        if (!pParam || *size <= 0) {
            SetStoredMode(ZeqPortraitMode_None);
            return m_pFilter->SetParam(kParamNoRecord, pParam, *size);
        }
        if (*size != kParamSize) {
            ZEQ_TRACE_ERROR_LINE("CZeqVideoPortraitEffect::SetEffectParam, Invalid argument, *size = " << kParamSize
                                                                                                       << self(this));
            return ZEQ_E_INVALIDARG;
        }
        return ApplyParam(type, *static_cast<ZeqPortraitEffectParam*>(pParam));
    case kTypeGesture:
        // The filter's answer is dropped here, unlike for the kinds below, so the caller gets
        // ZEQ_S_OK even when the filter refuses the data.
        static_cast<void>(SetConfigThen(kParamGestureData, pParam, *size));
        return ZEQ_S_OK;
    // A record shorter than the stored one replaces just its leading bytes; the rest keep their
    // former values.
    case ZeqVideoEffect_Ferun:
        // At most the given size, and never more than the record, is read.
        if (pParam && *size > 0)
            std::memcpy(
                &m_stAvailability, pParam, static_cast<size_t>(*size < kAvailabilitySize ? *size : kAvailabilitySize));
        return ZEQ_S_OK;
    case kTypeType13:
        return SetConfigThen(kParamType13Data, pParam, *size);
    case ZeqVideoEffect_Relighting: {
        const ZEQRESULT res = SetConfigThen(kParamRelighting, pParam, *size);
        // Kept for GetEffectParam whatever the filter answered. Only a one-byte value is stored;
        // with another size, or with null, 0 is stored.
        m_uRelighting = pParam && *size == 1 ? *static_cast<const uint8_t*>(pParam) : 0;
        return res;
    }
    case ZeqVideoEffect_Touchup: {
        const ZEQRESULT res = SetConfigThen(kParamTouchup, pParam, *size);
        // The reset comes first, so a value that is null or not exactly eight bytes long reads
        // back as 0 and not as the former setting.
        m_uTouchup = 0;
        if (pParam && *size == static_cast<int>(sizeof(m_uTouchup)))
            std::memcpy(&m_uTouchup, pParam, sizeof(m_uTouchup));
        return res;
    }
    default:
        return ZEQ_S_OK;
    }
}

// Sends the stored config ahead of the parameter, so the filter handles the parameter under the
// current settings. Only the answer to the parameter itself is returned. The caller has to make
// sure that m_pFilter is set.
ZEQRESULT CZeqVideoPortraitEffect::SetConfigThen(int32_t id, void* pParam, int size)
{
    static_cast<void>(m_pFilter->SetParam(kodo::kVyrPortraitParamConfig, &m_stConfig, kConfigSize));
    return m_pFilter->SetParam(id, pParam, size);
}

bool CZeqVideoPortraitEffect::BackgroundTooLarge(const ZeqPortraitEffectParam& param) const
{
    // The limit concerns replacement pictures only. A blur record may carry any width and height,
    // because ApplyBlur never reads them.
    if (param.iMode != ZeqPortraitMode_BgReplace || IsRawBackground(param.eBackgroundRawType))
        return false;
    // As unsigned 64-bit values, so that a negative side is refused too.
    const auto width = static_cast<uint64_t>(static_cast<int64_t>(param.iBackgroundWidth));
    const auto height = static_cast<uint64_t>(static_cast<int64_t>(param.iBackgroundHeight));
    // The limit is inclusive: 16384 by 16384 passes and 16385 by 100 is refused. A width of -1 has
    // become 2^64 - 1 by now and is refused as well.
    if (width <= kMaxBackgroundSide && height <= kMaxBackgroundSide)
        return false;
    const kodo::video_frame_stride_struct_ format = BackgroundFormat(param);
    ZEQ_TRACE_ERROR_LINE("CZeqVideoPortraitEffect::SetEffectParam BGREPLACE format = "
                         << format.eRawType << ", width = " << format.iWidth << ", height = " << format.iHeight
                         << " greater than the maximun allowed size of 16384, stride = " << format.iStride
                         << ", pData = " << param.pBackgroundData << ", len = " << param.uBackgroundLength
                         << self(this));
    return true;
}

// Changes the mode alone and leaves the rest of the stored record. The lock is not recursive, so a
// caller must not hold m_paramLock already.
void CZeqVideoPortraitEffect::SetStoredMode(int32_t mode)
{
    std::lock_guard<std::mutex> guard(m_paramLock);
    m_stParam.iMode = mode;
}

// Stores the record, brings the filter to the kind it asks for and then sends what its mode needs.
// The record is the caller's own memory, and the mode handlers write the defaults they use back
// into it.
ZEQRESULT CZeqVideoPortraitEffect::ApplyParam(ZeqVideoEffectType type, ZeqPortraitEffectParam& param)
{
    // Refused before anything is stored or sent, so that a refused record
    // leaves the effect and its filter as they were.
    if (type == kTypePortrait && BackgroundTooLarge(param))
        return ZEQ_E_INVALIDARG;
    {
        std::lock_guard<std::mutex> guard(m_paramLock);
        // Stored before the mode handlers fill in defaults, so GetEffectParam later answers the
        // sigmas and gamma as they were passed in, zeros included.
        std::memcpy(&m_stParam, &param, sizeof(m_stParam));
    }
    const ZeqPortraitFilterConfig config = ConfigToSend(param.stFilterConfig);
    MatchFilterKind(param);
    // MatchFilterKind may have dropped the old filter without getting a new one. The record is
    // stored by then, but m_stConfig still holds the former config.
    if (!m_pFilter) {
        ZEQ_TRACE_ERROR_LINE("CZeqVideoPortraitEffect::SetEffectParam, Invalid pointer, m_pFilter = NULL"
                             << self(this));
        return ZEQ_E_POINTER;
    }
    m_stConfig = config;
    switch (param.iMode) {
    case ZeqPortraitMode_Blur:
        return ApplyBlur(param);
    case ZeqPortraitMode_BgReplace:
        return ApplyReplacement(type, param);
    default:
        return ZEQ_S_OK;
    }
}

ZEQRESULT CZeqVideoPortraitEffect::ApplyBlur(ZeqPortraitEffectParam& param)
{
    static_cast<void>(m_pFilter->SetParam(kodo::kVyrPortraitParamConfig, &m_stConfig, kConfigSize));
    // The record's address goes out with the size of iMode alone, so iMode has to remain the first
    // member of the record.
    static_cast<void>(
        m_pFilter->SetParam(kodo::kVyrPortraitParamMode, &param, static_cast<int32_t>(sizeof(param.iMode))));
    // A blur sigma of 0 counts as not set, and the edge sigma is then replaced along with it: blur
    // 0 with edge 2 becomes 15 and 0.5. Gamma is left alone, since blur does not send it.
    if (param.fBlurSigma == 0.0f) {
        param.fBlurSigma = kDefaultBlurSigma;
        param.fEdgeSigma = kDefaultEdgeSigma;
    }
    ZEQ_TRACE_INFO_LINE("CZeqVideoPortraitEffect::SetEffectParam BLUR blur sigma = "
                        << param.fBlurSigma << ", edge sigma = " << param.fEdgeSigma << ", gamma = " << param.fGamma
                        << self(this));
    static_cast<void>(m_pFilter->SetBlurSigma(param.fBlurSigma, param.fEdgeSigma));
    // Takes away a background that an earlier replacement may have left in the filter.
    static_cast<void>(m_pFilter->SetBackground(nullptr, 0, 0, kodo::video_frame_stride_struct_{}));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoPortraitEffect::ApplyReplacement(ZeqVideoEffectType type, ZeqPortraitEffectParam& param)
{
    const kodo::video_frame_stride_struct_ format = BackgroundFormat(param);
    // Type 10 changes only the picture. Config, mode, sigmas and gamma are not sent, and the
    // strategy is given as 0.
    if (type == kTypeBackground)
        return m_pFilter->SetBackground(param.pBackgroundData, param.uBackgroundLength, 0, format);
    // Has to precede the mode parameter below, which reads iMode from this record. The stored
    // record is changed as well, so that GetEffectParam answers the mode really in use.
    if (IsRawBackground(param.eBackgroundRawType)) {
        param.iMode = ZeqPortraitMode_BgReplaceRaw;
        SetStoredMode(ZeqPortraitMode_BgReplaceRaw);
    }
    static_cast<void>(m_pFilter->SetParam(kodo::kVyrPortraitParamConfig, &m_stConfig, kConfigSize));
    static_cast<void>(
        m_pFilter->SetParam(kodo::kVyrPortraitParamMode, &param, static_cast<int32_t>(sizeof(param.iMode))));
    // As for blur, but gamma joins in: a record with blur sigma 0 is sent with 15, 0.5 and 2,
    // whatever edge sigma and gamma it carried. With another blur sigma all three go out as given.
    if (param.fBlurSigma == 0.0f) {
        param.fBlurSigma = kDefaultBlurSigma;
        param.fEdgeSigma = kDefaultEdgeSigma;
        param.fGamma = kDefaultGamma;
    }
    const uint32_t strategy = m_stConfig.uStrategy;
    ZEQ_TRACE_INFO_LINE("CZeqVideoPortraitEffect::SetEffectParam BGREPLACE format = "
                        << format.eRawType << ", width = " << format.iWidth << ", height = " << format.iHeight
                        << ", stride = " << format.iStride << ", pData = " << param.pBackgroundData
                        << ", len = " << param.uBackgroundLength << ", strategy = " << strategy << self(this));
    ZEQ_TRACE_INFO_LINE("CZeqVideoPortraitEffect::SetEffectParam BGREPLACE edge sigma = "
                        << param.fEdgeSigma << ", gamma = " << param.fGamma << self(this));
    static_cast<void>(m_pFilter->SetBlurSigma(param.fBlurSigma, param.fEdgeSigma));
    static_cast<void>(m_pFilter->SetGamma(param.fGamma));
    // The picture goes last, after the settings it is shown with, and its answer is the one the
    // caller gets.
    return m_pFilter->SetBackground(param.pBackgroundData, param.uBackgroundLength, strategy, format);
}

// Answers from the values stored here; only the model version is asked of the filter. Sizes must
// match exactly, and a call with a wrong size writes nothing to the caller's buffer.
ZEQRESULT CZeqVideoPortraitEffect::GetEffectParam(ZeqVideoEffectType type, void* pParam, int* size)
{
    if (!pParam) {
        ZEQ_TRACE_ERROR_LINE("CZeqVideoPortraitEffect::GetEffectParam, Invalid argument, pParam = NULL" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    if (!size) {
        ZEQ_TRACE_ERROR_LINE("CZeqVideoPortraitEffect::GetEffectParam, Invalid argument, size = NULL" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    auto sizeError = [this](const char* name, int required) {
        ZEQ_TRACE_ERROR_LINE(name << ", Invalid argument, *size = " << required << self(this));
        return ZEQ_E_INVALIDARG;
    };
    switch (static_cast<int32_t>(type)) {
    // Type 10 can be set but not read. Its record is stored in the same place as that of type 3
    // and is read through that type.
    case kTypeBackground:
        ZEQ_TRACE_ERROR_LINE("CZeqVideoPortraitEffect::GetEffectParam, Invalid argument, type = " << kTypePortrait
                                                                                                  << self(this));
        return ZEQ_E_INVALIDARG;
    case ZeqVideoEffect_Ferun:
        if (*size != kAvailabilitySize)
            return sizeError("ZeqVideoEffect_Ferun", kAvailabilitySize);
        // Worked out at each read, so it replaces whatever SetEffectParam copied into this field.
        m_stAvailability.bFilterAvailable = m_pFilter != nullptr;
        std::memcpy(pParam, &m_stAvailability, sizeof(m_stAvailability));
        return ZEQ_S_OK;
    // These types are accepted, but the caller's buffer is left untouched.
    case 12:
    case 13:
    case 14:
    case 15:
        return ZEQ_S_OK;
    case ZeqVideoEffect_Relighting:
        if (*size != static_cast<int>(sizeof(m_uRelighting)))
            return sizeError("ZeqVideoEffect_Relighting", static_cast<int>(sizeof(m_uRelighting)));
        std::memcpy(pParam, &m_uRelighting, sizeof(m_uRelighting));
        return ZEQ_S_OK;
    case ZeqVideoEffect_Touchup:
        if (*size != static_cast<int>(sizeof(m_uTouchup)))
            return sizeError("ZeqVideoEffect_Touchup", static_cast<int>(sizeof(m_uTouchup)));
        std::memcpy(pParam, &m_uTouchup, sizeof(m_uTouchup));
        return ZEQ_S_OK;
    case kTypePortrait:
        if (*size != kParamSize)
            return sizeError("CZeqVideoPortraitEffect::GetEffectParam", kParamSize);
        {
            // Held across the filter's answer too, because the version is written straight into
            // the stored record, which OnMLEngineReady copies on another thread.
            std::lock_guard<std::mutex> guard(m_paramLock);
            // Cleared first, so that without a filter, or when it gives no answer, the caller sees
            // an empty version and not an earlier one.
            std::memset(m_stParam.szModelVersion, 0, sizeof(m_stParam.szModelVersion));
            if (m_pFilter)
                static_cast<void>(m_pFilter->GetParam(
                    kodo::kVyrPortraitParamModelVersion, m_stParam.szModelVersion, kModelVersionRoom));
            std::memcpy(pParam, &m_stParam, sizeof(m_stParam));
        }
        return ZEQ_S_OK;
    default:
        return ZEQ_S_OK;
    }
}

} // namespace zeq
