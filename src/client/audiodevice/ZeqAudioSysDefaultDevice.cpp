/*
 * Answers requests for the system's default microphone or speaker by having the engine's
 * enumerator fill a new device object. GetDefaultDevice does the work, and
 * GetDefaultCommunicationDevice forwards to it. Nothing is cached between calls, so a change of
 * the system default shows at the next call. The only state shared between instances is the pair
 * of trace limiters, which ResetTraceCounters sets back.
 */
#include "ZeqAudioSysDefaultDevice.h"

#include <new>

#include "ZeqAudioDevice.h"
#include "ZeqCallReference.h"
#include "ZeqDeviceNameMask.h"
#include "ZeqTrace.h"
#include "ZeqTraceRateLimit.h"
#include "tavaudioengine/ITAVDeviceEnumerator.h"

namespace zeq {

namespace {
constexpr int kEveryHundredth = 100;
// One limiter for construction and one for destruction, both counting across all instances,
// because these objects may be made often.
CZeqTraceRateLimit g_constructionTrace;
CZeqTraceRateLimit g_destructionTrace;

// The default-device queries ask for the device the system uses now.
constexpr int32_t kCurrentDefault = 1;
} // namespace

CZeqAudioSysDefaultDevice::CZeqAudioSysDefaultDevice(ITAVDeviceEnumerator* pAudioEnu) : m_pAudioEnu(pAudioEnu)
{
    // A null enumerator is accepted here; GetDefaultDevice then answers ZEQ_E_POINTER on each
    // call.
    if (m_pAudioEnu)
        m_pAudioEnu->AddRef();
    if (g_constructionTrace.Step(kEveryHundredth))
        ZEQ_TRACE_INFO_LINE("CZeqAudioSysDefaultDevice::CZeqAudioSysDefaultDevice()" << self(this));
}

CZeqAudioSysDefaultDevice::~CZeqAudioSysDefaultDevice()
{
    if (m_pAudioEnu) {
        m_pAudioEnu->Release();
        m_pAudioEnu = nullptr;
    }
    if (g_destructionTrace.Step(kEveryHundredth))
        ZEQ_TRACE_INFO_LINE("CZeqAudioSysDefaultDevice::~CZeqAudioSysDefaultDevice()" << self(this));
}

ZEQRESULT CZeqAudioSysDefaultDevice::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    ZEQ_QI_OWN(IID_IZeqSysDefaultDevice, IZeqSysDefaultDevice)
    return QueryUnknown(static_cast<IZeqSysDefaultDevice*>(this), iid, ppInterface);
}

void CZeqAudioSysDefaultDevice::ResetTraceCounters()
{
    g_constructionTrace.Reset();
    g_destructionTrace.Reset();
}

ZEQRESULT CZeqAudioSysDefaultDevice::GetDefaultDevice(IZeqMediaDevice** ppDevice, ZeqDeviceInOutType eType)
{
    // Declared first and so released last: the object outlives the whole call, including the
    // traces that use it.
    CZeqCallReference keepAlive(this);
    if (!ppDevice) {
        ZEQ_TRACE_ERROR_LINE("CZeqAudioSysDefaultDevice::GetDefaultDevice(), Invalid arguments, ppDevice is NULL."
                             << self(this));
        return ZEQ_E_INVALIDARG;
    }
    if (!m_pAudioEnu) {
        ZEQ_TRACE_ERROR_LINE(
            "CZeqAudioSysDefaultDevice::GetDefaultDevice(), Audio device enumerator [m_pAudioEnu] is NULL."
            << self(this));
        return ZEQ_E_POINTER;
    }
    // Only the two single directions have a default device, so ZeqDeviceShare, for example, is
    // turned away before the engine is asked.
    if (eType != ZeqDeviceIn && eType != ZeqDeviceOut)
        return ZEQ_E_INVALIDARG;

    ITAVDeviceEnumerator* engine = m_pAudioEnu;
    const bool bCapture = eType == ZeqDeviceIn;
    CZeqAudioDevice* device = nullptr;
    int32_t engineResult = 0;
    // Failure shows in two ways: a result other than ZEQ_S_OK is traced as lack of memory, while
    // ZEQ_S_OK with a null device means that the engine gave no default. *ppDevice is written only
    // after both tests, so on failure the caller's variable keeps its old value.
    const ZEQRESULT made = CZeqAudioDevice::CreateFilled(
        eType,
        [&](TavAEdeviceID* record) {
            return bCapture ? engine->GetDefaultMicrophone(record, kCurrentDefault)
                            : engine->GetDefaultSpeaker(record, kCurrentDefault);
        },
        device, engineResult);
    if (made != ZEQ_S_OK) {
        ZEQ_TRACE_ERROR_LINE("CZeqAudioSysDefaultDevice::GetDefaultDevice, out of memory" << self(this));
        return made;
    }
    if (!device) {
        ZEQ_TRACE_ERROR_LINE((bCapture ? "CZeqAudioSysDefaultDevice::GetDefaultDevice, can't get default microphone."
                                       : "CZeqAudioSysDefaultDevice::GetDefaultDevice, can't get default speaker.")
                             << self(this));
        return ZEQ_E_POINTER;
    }
    *ppDevice = device;
    ZEQ_TRACE_INFO_LINE("CZeqAudioSysDefaultDevice::GetDefaultDevice, get audio default device, friendName:"
                        << MaskDeviceNameForLog(device->Info().sFriendlyName) << " ,type = " << eType << self(this));
    return ZEQ_S_OK;
}

// Makes no difference between the communication default and the general one: both queries give the
// same device.
ZEQRESULT CZeqAudioSysDefaultDevice::GetDefaultCommunicationDevice(IZeqMediaDevice** ppDevice, ZeqDeviceInOutType eType)
{
    return GetDefaultDevice(ppDevice, eType);
}

IZeqSysDefaultDevice* CreateAudioDefaultDevice(ITAVDeviceEnumerator* pAudioEnu)
{
    auto* defaultDevice = new (std::nothrow) CZeqAudioSysDefaultDevice(pAudioEnu);
    if (!defaultDevice) {
        ZEQ_TRACE_ERROR_LINE("CreateAudioDefaultDevice, out of memory");
        return nullptr;
    }
    defaultDevice->AddRef();
    return defaultDevice;
}

} // namespace zeq
