// The send layer's options: the encoder's capability, hardware encoding,
// landscape forcing and orientation.
#include <cstring>
#include <memory>

#include "ZeqLocalVideoTrackBase.h"
#include "kodo/VyrShareSourceParams.h"
#include "zeq/IZeqKodoHookInterface.h"
#include "zeq/IZeqLocalScreenShareTrack.h"

namespace zeq {

namespace {

constexpr int32_t kProcessingOptionLandscapeForce = 1;

} // namespace

template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::SetOption(ZeqTrackOption option, void* pValue, uint32_t uSize)
{
    switch (option) {
    case ZeqTrackOption_VideoEncodeMaxCapability:
        return SetEncodeMaxCapability(pValue, uSize);
    case ZeqTrackOption_EnableHardwareVideoCapencoder:
        return SetHardwareEncoder(pValue, uSize);
    case ZeqTrackOption_LandscapeForce:
        return SetLandscapeForce(pValue, uSize);
    case ZeqTrackOption_EnableCVO:
        return SetCVO(pValue, uSize);
    default:
        return VideoLayer::SetOption(option, pValue, uSize);
    }
}

template <class T>
bool CZeqLocalVideoTrackBase<T>::OptionValueValid(const char* where, const void* pValue, uint32_t uSize,
                                                  uint32_t uRequired)
{
    if (uSize != uRequired) {
        ZEQ_TRACE_ERROR_LINE(where << ", Invalid argument, uSize = " << uRequired << self(this));
        return false;
    }
    if (!pValue) {
        ZEQ_TRACE_ERROR_LINE(where << ", Invalid argument, pValue = NULL" << self(this));
        return false;
    }
    return true;
}

template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::SetEncodeMaxCapability(void* pValue, uint32_t uSize)
{
    constexpr const char* kWhere = "CZeqLocalVideoTrackBase::SetOption(ZeqTrackOption_VideoEncodeMaxCapability)";
    if (!OptionValueValid(kWhere, pValue, uSize, sizeof(_tagVideoEncoderCapability)))
        return ZEQ_E_INVALIDARG;
    std::memcpy(&m_stEncodeMaxCapability, pValue, sizeof m_stEncodeMaxCapability);
    kodo::IVyrVideoSourceChannel* const channel = m_pVideoSourceChannel;
    if (!channel) {
        ZEQ_TRACE_ERROR_LINE(kWhere << ", Invalid pointer, m_pVideoSourceChannel = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    _tagVideoEncoderCapability sent = m_stEncodeMaxCapability;
    int64_t value = 0;
    return channel->SetParams(kodo::VYR_MAX_ENCODER_CAPABILITY, value, &sent, sizeof sent);
}

template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::SetHardwareEncoder(void* pValue, uint32_t uSize)
{
    constexpr const char* kWhere = "CZeqLocalVideoTrackBase::SetOption(ZeqTrackOption_EnableHardwareVideoCapencoder)";
    if (!OptionValueValid(kWhere, pValue, uSize, 1))
        return ZEQ_E_INVALIDARG;
    const bool wanted = *static_cast<const uint8_t*>(pValue) != 0;
    std::shared_ptr<IZeqKodoHookInterface> hook = getKodoHook();
    const bool supported = hook && hook->KodoVyrCheckHardwareAcceleratorSupportH264();
    m_bEnableHardwareAccelerator = wanted && supported;
    kodo::IVyrVideoSourceChannel* const channel = m_pVideoSourceChannel;
    if (!channel)
        return ZEQ_S_OK;
    int64_t value = m_bEnableHardwareAccelerator ? 1 : 0;
    const int32_t ret = channel->SetParams(kodo::VYR_HARDWARE_ACCELERATOR, value, nullptr, 0);
    if (ret != 0)
        ZEQ_TRACE_ERROR_LINE(kWhere << ", m_pVideoSourceChannel->SetParams(VYR_HARDWARE_ACCELERATOR) return " << ret
                                    << self(this));
    return ret;
}

template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::SetLandscapeForce(void* pValue, uint32_t uSize)
{
    constexpr const char* kWhere = "CZeqLocalVideoTrackBase::SetOption(ZeqTrackOption_LandscapeForce)";
    if (!OptionValueValid(kWhere, pValue, uSize, 1))
        return ZEQ_E_INVALIDARG;
    m_bLandscapeForce = *static_cast<const uint8_t*>(pValue) != 0;
    ZEQ_TRACE_INFO_LINE(kWhere << " = " << static_cast<int>(m_bLandscapeForce) << self(this));
    kodo::IVyrVideoProcessing* const processor = this->m_pVideoProcessor;
    if (!processor)
        return ZEQ_S_OK;
    uint8_t flag = m_bLandscapeForce ? 1 : 0;
    return processor->SetOption(kProcessingOptionLandscapeForce, &flag, sizeof flag);
}

template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::SetCVO(void* pValue, uint32_t uSize)
{
    constexpr const char* kWhere = "CZeqLocalVideoTrackBase::SetOption(ZeqTrackOption_EnableCVO)";
    if (!OptionValueValid(kWhere, pValue, uSize, 1))
        return ZEQ_E_INVALIDARG;
    m_bEnableCVO = *static_cast<const uint8_t*>(pValue) != 0;
    ZEQ_TRACE_INFO_LINE(kWhere << " = " << static_cast<int>(m_bEnableCVO) << self(this));
    kodo::IVyrVideoSourceChannel* const channel = m_pVideoSourceChannel;
    if (!channel)
        return ZEQ_S_OK;
    int64_t value = m_bEnableCVO ? 1 : 0;
    const int32_t ret = channel->SetParams(kodo::VYR_ENABLE_CVO, value, nullptr, 0);
    if (ret != 0)
        ZEQ_TRACE_ERROR_LINE(kWhere << ", m_pVideoSourceChannel->SetParams(VYR_ENABLE_CVO) return " << ret
                                    << self(this));
    return ret;
}

// The layer's only instance.
template ZEQRESULT CZeqLocalVideoTrackBase<IZeqLocalScreenShareTrack>::SetOption(ZeqTrackOption, void*, uint32_t);

} // namespace zeq
