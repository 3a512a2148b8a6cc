// The send layer's options of the encoder's capability, hardware encoding,
// landscape forcing and orientation; the dispatch is in
// ZeqLocalVideoTrackBaseSendOptions.cpp.
#include <cstring>
#include <memory>

#include "ZeqLocalVideoTrackBase.h"
#include "ZeqOptionFlag.h"
#include "ZeqVideoCapabilityCopy.h"
#include "kodo/VyrShareSourceParams.h"
#include "zeq/IZeqKodoHookInterface.h"
#include "zeq/IZeqLocalScreenShareTrack.h"

namespace zeq {

namespace {

// Applies four encoder options, each by the same steps: validate the buffer, remember the value in
// the layer, trace it and pass it to the engine if the receiving object exists. Capability,
// hardware encoding and orientation go through SendParam to the source channel, while landscape
// forcing goes to the video processor. For the three flags a missing receiver is a success with
// the value kept; for the capability it is an error. OptionValueValid is the common gate, used by
// the option readers too.
constexpr int32_t kProcessingOptionLandscapeForce = 1;

} // namespace

// Must run before pValue is read, as the callers dereference or copy it right after. It only
// answers yes or no; the callers turn a refusal into ZEQ_E_INVALIDARG.
template <class T>
bool CZeqLocalVideoTrackBase<T>::OptionValueValid(const char* where, const void* pValue, uint32_t uSize,
                                                  uint32_t uRequired)
{
    // An exact match, not a minimum: 8 bytes for a 4-byte option are refused just as 2 are. A
    // wrong size is reported even when the pointer is null too.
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

// Two forms of the record are in play: the one the application gave is kept in
// m_stEncodeMaxCapability, and the one made by EngineCapabilityOf goes to the channel.
template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::SetEncodeMaxCapability(void* pValue, uint32_t uSize)
{
    constexpr const char* kWhere = "CZeqLocalVideoTrackBase::SetOption(ZeqTrackOption_VideoEncodeMaxCapability)";
    if (!OptionValueValid(kWhere, pValue, uSize, sizeof(_tagVideoEncoderCapability)))
        return ZEQ_E_INVALIDARG;
    _tagVideoEncoderCapability given;
    // Copied bytewise, so the caller's buffer may have any alignment.
    std::memcpy(&given, pValue, sizeof given);
    {
        // The lock covers the store alone and is released before tracing and before the engine
        // call, so m_mutexRecords is not held while engine code runs.
        std::lock_guard<std::mutex> guard(m_mutexRecords);
        m_stEncodeMaxCapability = given;
    }
    // Works from the local copy, which needs no lock.
    _tagVideoEncoderCapability sent = EngineCapabilityOf(given);
    ZEQ_SEND_LAYER_LINE(ZEQ_TRACE_INFO, kWhere << ", ProfileLevelID = " << sent.ProfileLevelID
                                               << ", MaxMBPS = " << sent.MaxMBPS << ", MaxFS = " << sent.MaxFS
                                               << ", MaxFPS = " << sent.MaxFPS << ", MaxBitRate = " << sent.MaxBitRate
                                               << ", nNumVids = " << sent.nNumVids << ", MaxWidth = " << sent.uMaxWidth
                                               << ", MaxHeight = " << sent.uMaxHeight);
    // The record is already stored at this point and stays so, although the caller gets
    // ZEQ_E_POINTER.
    if (!SourceChannelRef())
        return ChannelMissing(kWhere);
    // SendParam fetches the channel again. If it has gone since the check above, the result is
    // still ZEQ_E_POINTER.
    return SendParam(kWhere, "SetParams(VYR_MAX_ENCODER_CAPABILITY, 0, &sEncCap, sizeof(sEncCap))",
                     kodo::VYR_MAX_ENCODER_CAPABILITY, 0, &sent, sizeof sent);
}

// Hardware encoding is on only if the caller wants it and the hook reports H.264 support. What is
// stored and sent is that combination, not the bare request.
template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::SetHardwareEncoder(void* pValue, uint32_t uSize)
{
    constexpr const char* kWhere = "CZeqLocalVideoTrackBase::SetOption(ZeqTrackOption_EnableHardwareVideoCapencoder)";
    if (!OptionValueValid(kWhere, pValue, uSize, 1))
        return ZEQ_E_INVALIDARG;
    const bool wanted = *static_cast<const uint8_t*>(pValue) != 0;
    // Has to be read before the member is overwritten, since KeptIfTaken is later given the
    // earlier value along with the engine's answer.
    const bool before = m_bEnableHardwareAccelerator;
    m_bEnableHardwareAccelerator = wanted;
    // Without a hook nobody can confirm support, so it counts as unsupported.
    bool supported = false;
    if (std::shared_ptr<IZeqKodoHookInterface> hook = getKodoHook())
        supported = hook->KodoVyrCheckHardwareAcceleratorSupportH264();
    // A request of 1 without support stores 0, and the channel is then sent 0. This is still a
    // normal answer, not an error; GetOption shows the outcome.
    m_bEnableHardwareAccelerator = wanted && supported;
    ZEQ_SEND_LAYER_LINE(ZEQ_TRACE_INFO, kWhere << ", try HW ? " << static_cast<int>(m_bEnableHardwareAccelerator));
    // No channel yet is no failure here: the flag stays in the layer.
    if (!SourceChannelRef())
        return ZEQ_S_OK;
    return KeptIfTaken(m_bEnableHardwareAccelerator, before,
                       SendParam(kWhere, "SetParams(VYR_HARDWARE_ACCELERATOR, m_bEnableHardwareAccelerator, NULL, 0)",
                                 kodo::VYR_HARDWARE_ACCELERATOR, m_bEnableHardwareAccelerator ? 1 : 0, nullptr, 0));
}

// The one option of this group that goes to the video processor, so the state of the source
// channel has no bearing on it.
template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::SetLandscapeForce(void* pValue, uint32_t uSize)
{
    constexpr const char* kWhere = "CZeqLocalVideoTrackBase::SetOption(ZeqTrackOption_LandscapeForce)";
    if (!OptionValueValid(kWhere, pValue, uSize, 1))
        return ZEQ_E_INVALIDARG;
    const bool before = m_bLandscapeForce;
    // Any nonzero byte counts as on: 2 is stored as true and reaches the processor as 1.
    m_bLandscapeForce = *static_cast<const uint8_t*>(pValue) != 0;
    ZEQ_SEND_LAYER_LINE(ZEQ_TRACE_INFO, kWhere << " = " << static_cast<int>(m_bLandscapeForce));
    kodo::IVyrVideoProcessing* const processor = this->m_pVideoProcessor;
    if (!processor)
        return ZEQ_S_OK;
    // SetOption takes an address and a size, so the flag is put into a one-byte local instead of
    // handing out the address of the member.
    uint8_t flag = m_bLandscapeForce ? 1 : 0;
    return KeptIfTaken(
        m_bLandscapeForce, before, processor->SetOption(kProcessingOptionLandscapeForce, &flag, sizeof flag));
}

template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::SetCVO(void* pValue, uint32_t uSize)
{
    constexpr const char* kWhere = "CZeqLocalVideoTrackBase::SetOption(ZeqTrackOption_EnableCVO)";
    if (!OptionValueValid(kWhere, pValue, uSize, 1))
        return ZEQ_E_INVALIDARG;
    const bool before = m_bEnableCVO;
    m_bEnableCVO = *static_cast<const uint8_t*>(pValue) != 0;
    ZEQ_SEND_LAYER_LINE(ZEQ_TRACE_INFO, kWhere << " = " << static_cast<int>(m_bEnableCVO));
    if (!SourceChannelRef())
        return ZEQ_S_OK;
    // The flag travels as the parameter's value, 1 or 0, and there is no record, hence the null
    // pointer and size 0.
    return KeptIfTaken(m_bEnableCVO, before,
                       SendParam(kWhere, "SetParams(VYR_ENABLE_CVO, m_bEnableCVO, NULL, 0)", kodo::VYR_ENABLE_CVO,
                                 m_bEnableCVO ? 1 : 0, nullptr, 0));
}

// The layer's only instance; the dispatch calls these from another file.
template bool CZeqLocalVideoTrackBase<IZeqLocalScreenShareTrack>::OptionValueValid(const char*, const void*, uint32_t,
                                                                                   uint32_t);
template ZEQRESULT CZeqLocalVideoTrackBase<IZeqLocalScreenShareTrack>::SetEncodeMaxCapability(void*, uint32_t);
template ZEQRESULT CZeqLocalVideoTrackBase<IZeqLocalScreenShareTrack>::SetHardwareEncoder(void*, uint32_t);
template ZEQRESULT CZeqLocalVideoTrackBase<IZeqLocalScreenShareTrack>::SetLandscapeForce(void*, uint32_t);
template ZEQRESULT CZeqLocalVideoTrackBase<IZeqLocalScreenShareTrack>::SetCVO(void*, uint32_t);

} // namespace zeq
