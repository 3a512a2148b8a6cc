/*
 * Forwards device selection, device queries and change notifications to the audio engine, and
 * turns the engine's answers into result codes for the application. Capture and playback share one
 * path: the public calls pick a direction, and SelectDevice or GetCurrentDevice does the work.
 * Each of these paths first turns the weak engine pointer into a strong one and gives up if that
 * fails, so the engine can't disappear in the middle of a call. The four format calls never reach
 * the engine; they trace and return what NotImplementedSlot answers.
 */
#include "ZeqAudioDeviceController.h"

#include <new>
#include <string>

#include "ZeqAudioDevice.h"
#include "ZeqAudioSysDefaultDevice.h"
#include "ZeqDefaultSlots.h"
#include "ZeqDeviceNameMask.h"
#include "ZeqTrace.h"
#include "tavaudioengine/ITavAudioEngine.h"

namespace zeq {

namespace {
// Both selection traces take the friendly name from here, so the name reaches the log only after
// masking.
std::string MaskedFriendlyName(const TavAEdeviceID& record)
{
    return MaskDeviceNameForLog(std::string(CZeqAudioDevice::RecordText(record.sFriendlyName)));
}
} // namespace

CZeqAudioDeviceController::CZeqAudioDeviceController(std::weak_ptr<ITavAudioEngine> engine)
    : m_TavAudioEngine(std::move(engine))
{
    ZEQ_TRACE_DETAIL_LINE("CZeqAudioDeviceController::CZeqAudioDeviceController begin" << self(this));
    // The number printed for m_TavAudioEngine is 1 when the engine is already gone and 0 when it
    // is alive.
    ZEQ_TRACE_INFO_LINE("CZeqAudioDeviceController::CZeqAudioDeviceController end, m_TavAudioEngine:"
                        << (EngineGone() ? 1 : 0) << self(this));
}

CZeqAudioDeviceController::~CZeqAudioDeviceController()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqAudioDeviceController::~CZeqAudioDeviceController begin" << self(this));
    // Dropping a weak pointer never destroys the engine, because this object holds no share in its
    // lifetime.
    m_TavAudioEngine.reset();
    ZEQ_TRACE_INFO_LINE("CZeqAudioDeviceController::~CZeqAudioDeviceController end" << self(this));
}

// The class has two bases, so the cast settles which base pointer is passed on to QueryUnknown for
// an iid that the macro line doesn't answer.
ZEQRESULT CZeqAudioDeviceController::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    ZEQ_QI_OWN(IID_IZeqAudioDeviceController, IZeqAudioDeviceController)
    return QueryUnknown(static_cast<IZeqAudioDeviceController*>(this), iid, ppInterface);
}

// A snapshot that can be out of date at once, so it serves trace lines only. Code that goes on to
// use the engine must lock the pointer and test the result.
bool CZeqAudioDeviceController::EngineGone() const { return m_TavAudioEngine.expired(); }

// The strong pointer keeps the engine alive for as long as the caller holds it, so callers keep it
// in a local until they return. Every caller answers null with ZEQ_E_POINTER.
std::shared_ptr<ITavAudioEngine> CZeqAudioDeviceController::LockEngine(const char* operation) const
{
    ZEQ_TRACE_DETAIL_LINE("CZeqAudioDeviceController::" << operation << " begin" << self(this));
    std::shared_ptr<ITavAudioEngine> engine = m_TavAudioEngine.lock();
    if (!engine)
        ZEQ_TRACE_ERROR_LINE("CZeqAudioDeviceController::" << operation << ", Audio engine [m_TavAudioEngine] is NULL"
                                                           << self(this));
    return engine;
}

// The result points into the device object and takes no reference. It is good only while the
// caller's pDevice lives, which is enough for the single engine call in SelectDevice.
const TavAEdeviceID* CZeqAudioDeviceController::DeviceRecord(IZeqMediaDevice* pDevice, const char* operation) const
{
    if (!pDevice) {
        ZEQ_TRACE_ERROR_LINE("CZeqAudioDeviceController::" << operation << ", Invalid arguments, pDevice is NULL"
                                                           << self(this));
        return nullptr;
    }
    // Only an audio device of this library carries an engine record; any
    // other object (a camera, an application's own device) is refused.
    const auto* device = dynamic_cast<const CZeqAudioDevice*>(pDevice);
    if (!device) {
        ZEQ_TRACE_ERROR_LINE("CZeqAudioDeviceController::"
                             << operation << ", Invalid arguments, pDevice is not an audio device" << self(this));
        return nullptr;
    }
    return &device->Record();
}

// Separates a device that isn't there from one that is there but can't be used: wrong flow and
// failed open both become ZEQ_E_AUDIO_DEVICE_UNUSABLE. A code not listed here becomes ZEQ_E_FAIL,
// so its exact value survives only in the trace line of SelectDevice.
ZEQRESULT CZeqAudioDeviceController::MapSelectResult(int32_t engineResult)
{
    switch (engineResult) {
    case 0:
        return ZEQ_S_OK;
    case kTavAEDeviceNotFound:
        return ZEQ_E_AUDIO_DEVICE_NOT_FOUND;
    case kTavAEDeviceWrongFlow:
    case kTavAEDeviceOpenFailed:
        return ZEQ_E_AUDIO_DEVICE_UNUSABLE;
    default:
        return ZEQ_E_FAIL;
    }
}

// The engine is checked before the device, so a null device with a dead engine gives
// ZEQ_E_POINTER, not ZEQ_E_INVALIDARG. A direction other than ZeqDeviceIn is handled as playback.
ZEQRESULT CZeqAudioDeviceController::SelectDevice(ZeqDeviceInOutType eType, IZeqMediaDevice* pDevice)
{
    const bool bCapture = eType == ZeqDeviceIn;
    const char* operation = bCapture ? "SetCaptureDevice" : "SetPlayDevice";
    const auto engine = LockEngine(operation);
    if (!engine)
        return ZEQ_E_POINTER;
    const TavAEdeviceID* record = DeviceRecord(pDevice, operation);
    if (!record)
        return ZEQ_E_INVALIDARG;
    const int32_t result = bCapture ? engine->SetCaptureDevice(record) : engine->SetPlayDevice(record);
    // The lines differ in more than the name: capture prints sGUID, while playback prints sCoreID
    // behind the same GUID label. Keep that in mind when matching devices across the log.
    if (bCapture)
        ZEQ_TRACE_INFO_LINE("CZeqAudioDeviceController::SetCaptureDevice end, GUID:"
                            << CZeqAudioDevice::RecordText(record->sGUID) << ", sFriendlyName:"
                            << MaskedFriendlyName(*record) << ", nResult:" << result << self(this));
    else
        ZEQ_TRACE_INFO_LINE("CZeqAudioDeviceController::SetPlayDevice end,GUID:"
                            << CZeqAudioDevice::RecordText(record->sCoreID)
                            << ", sFriendlyName:" << MaskedFriendlyName(*record) << ",result:" << result << self(this));
    return MapSelectResult(result);
}

ZEQRESULT CZeqAudioDeviceController::SetCaptureDevice(IZeqMediaDevice* pDevice)
{
    return SelectDevice(ZeqDeviceIn, pDevice);
}

ZEQRESULT CZeqAudioDeviceController::SetPlayDevice(IZeqMediaDevice* pDevice)
{
    return SelectDevice(ZeqDeviceOut, pDevice);
}

// Builds a new device object on each call and lets the engine fill its record. *ppDevice is
// written only on success; on every error path the caller's pointer stays as it was.
ZEQRESULT CZeqAudioDeviceController::GetCurrentDevice(ZeqDeviceInOutType eType, IZeqMediaDevice** ppDevice)
{
    const bool bCapture = eType == ZeqDeviceIn;
    const char* operation = bCapture ? "GetCaptureDevice" : "GetPlayDevice";
    const auto engine = LockEngine(operation);
    if (!engine)
        return ZEQ_E_POINTER;
    if (!ppDevice) {
        ZEQ_TRACE_ERROR_LINE((bCapture
                                  ? "CZeqAudioDeviceController::GetCaptureDevice, Invalid arguments, ppDevice is NULL"
                                  : "CZeqAudioDeviceController::GetPlayDevice, Invalid atguments, ppDevice is NULL")
                             << self(this));
        return ZEQ_E_INVALIDARG;
    }
    // The engine's answer is not looked at: a device it cannot report comes
    // out with whatever the engine left in its record.
    CZeqAudioDevice* device = nullptr;
    int32_t engineResult = 0;
    const ZEQRESULT made = CZeqAudioDevice::CreateFilled(
        eType,
        [&](TavAEdeviceID* record) {
            // The filler reports 0 whatever the engine answered, so CreateFilled never sees an
            // engine failure here.
            static_cast<void>(bCapture ? engine->GetCaptureDevice(record) : engine->GetPlayDevice(record));
            return 0;
        },
        device, engineResult);
    // With a filler that can't fail, a missing device is treated as an allocation failure, like a
    // bad result code.
    if (made != ZEQ_S_OK || !device) {
        ZEQ_TRACE_ERROR_LINE("CZeqAudioDeviceController::" << operation << ", out of memory" << self(this));
        return ZEQ_E_OUTOFMEMORY;
    }
    *ppDevice = device;
    ZEQ_TRACE_INFO_LINE((bCapture ? "CZeqAudioDeviceController::GetCaptureDevice end, Friend Name :"
                                  : "CZeqAudioDeviceController::GetPlayDevice end, FriendName = ")
                        << MaskDeviceNameForLog(device->Info().sFriendlyName) << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqAudioDeviceController::GetCaptureDevice(IZeqMediaDevice** ppDevice)
{
    return GetCurrentDevice(ZeqDeviceIn, ppDevice);
}

ZEQRESULT CZeqAudioDeviceController::GetPlayDevice(IZeqMediaDevice** ppDevice)
{
    return GetCurrentDevice(ZeqDeviceOut, ppDevice);
}

// Borrows the engine's device enumerator for one call, asks a short-lived
// CZeqAudioSysDefaultDevice for the answer and returns that answer unchanged.
ZEQRESULT CZeqAudioDeviceController::GetDefaultDevice(IZeqMediaDevice** ppDevice, ZeqDeviceInOutType eType)
{
    const auto engine = LockEngine("GetDefaultDevice");
    if (!engine)
        return ZEQ_E_POINTER;
    if (!ppDevice) {
        ZEQ_TRACE_ERROR_LINE("CZeqAudioDeviceController::GetDefaultDevice, Invalid atguments, ppDevice is NULL"
                             << self(this));
        return ZEQ_E_INVALIDARG;
    }
    // Starts as null because the result of GetDeviceEnumerator is ignored; the pointer alone tells
    // whether there is an enumerator.
    ITAVDeviceEnumerator* pTavDeviceEnum = nullptr;
    static_cast<void>(engine->GetDeviceEnumerator(&pTavDeviceEnum));
    if (!pTavDeviceEnum) {
        ZEQ_TRACE_ERROR_LINE("CZeqAudioDeviceController::GetDefaultDevice, pTavDeviceEnum is NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    // Preset for the case where the allocation below fails; otherwise the lookup overwrites it.
    ZEQRESULT result = ZEQ_E_OUTOFMEMORY;
    if (auto* defaultDevice = new (std::nothrow) CZeqAudioSysDefaultDevice(pTavDeviceEnum)) {
        // The helper is reference counted, so it is held by a reference during the lookup and let
        // go with Release, not with delete.
        defaultDevice->AddRef();
        result = defaultDevice->GetDefaultCommunicationDevice(ppDevice, eType);
        defaultDevice->Release();
    } else {
        ZEQ_TRACE_ERROR_LINE("CZeqAudioDeviceController::GetDefaultDevice, out of memory" << self(this));
    }
    // Reached whether or not the helper could be made, so the enumerator reference is given back
    // on both paths, and only after the helper's last use of it.
    pTavDeviceEnum->Release();
    return result;
}

// The range test runs on the plain integer, since a caller can pass a number outside the enum. For
// example, 4 stays 4, while 5 and -1 both become ZeqDeviceNotification_None.
int32_t CZeqAudioDeviceController::NormalizeNotification(ZeqDeviceNotification eType)
{
    const int32_t type = eType;
    return type >= ZeqDeviceNotification_First && type <= ZeqDeviceNotification_Last ? type
                                                                                     : ZeqDeviceNotification_None;
}

// Locks the engine directly and not through LockEngine, so a missing engine writes no error line
// and gets the NotImplementedSlot answer. The engine's own result is returned unmapped.
ZEQRESULT CZeqAudioDeviceController::DeviceChangedNotification(ZeqDeviceNotification eType, int iDeviceValue,
                                                               int iMoreValue)
{
    // Traces the type as the caller gave it, before normalizing, so an out-of-range value can
    // still be seen in the log.
    ZEQ_TRACE_INFO_LINE("CZeqAudioDeviceController::DeviceChangedNotification,notificationType = "
                        << eType << " deviceValue = " << iDeviceValue << " moreValue = " << iMoreValue
                        << " m_TavAudioEngine = " << (EngineGone() ? 1 : 0) << self(this));
    const int32_t type = NormalizeNotification(eType);
    const std::shared_ptr<ITavAudioEngine> engine = m_TavAudioEngine.lock();
    if (!engine)
        return NotImplementedSlot();
    return engine->DeviceChanged(type, iDeviceValue, iMoreValue);
}

void CZeqAudioDeviceController::TraceFormat(const char* prefix, const _tagAudioRawFormat& format,
                                            ZEQRESULT result) const
{
    ZEQ_TRACE_INFO_LINE(prefix << format.eRawType << ",bitsPerSample:" << format.iBitsPerSample << ",sampleRate"
                               << format.iSampleRate << ",ret=" << result << self(this));
}

// The null check must come first because the trace reads through pFormat. Nothing is stored or
// sent to the engine.
ZEQRESULT CZeqAudioDeviceController::SetCaptureFormat(_tagAudioRawFormat* pFormat)
{
    if (!pFormat) {
        ZEQ_TRACE_ERROR_LINE("CZeqAudioDeviceController::SetCaptureFormat, Invalid arguments, pFormat is NULL"
                             << self(this));
        return ZEQ_E_INVALIDARG;
    }
    const ZEQRESULT result = NotImplementedSlot();
    TraceFormat("CZeqAudioDeviceController::SetCaptureFormat(),RawType:", *pFormat, result);
    return result;
}

// TraceFormat takes the format by const reference, so the caller's structure comes back unchanged
// and the trace shows the values it came in with.
ZEQRESULT CZeqAudioDeviceController::GetCaptureFormat(_tagAudioRawFormat& format)
{
    const ZEQRESULT result = NotImplementedSlot();
    TraceFormat("CZeqAudioDeviceController::GetCaptureFormat,RawType:", format, result);
    return result;
}

// Same course as SetCaptureFormat: refuse null, then trace the format with the NotImplementedSlot
// result.
ZEQRESULT CZeqAudioDeviceController::SetPlayFormat(_tagAudioRawFormat* pFormat)
{
    if (!pFormat) {
        ZEQ_TRACE_ERROR_LINE("CZeqAudioDeviceController::SetPlayFormat, Invalid arguments, pFormat is NULL"
                             << self(this));
        return ZEQ_E_INVALIDARG;
    }
    const ZEQRESULT result = NotImplementedSlot();
    TraceFormat("CZeqAudioDeviceController::SetPlayFormat,RawType:", *pFormat, result);
    return result;
}

// Like GetCaptureFormat, it reads the caller's structure for the trace and writes nothing into it.
ZEQRESULT CZeqAudioDeviceController::GetPlayFormat(_tagAudioRawFormat& format)
{
    const ZEQRESULT result = NotImplementedSlot();
    TraceFormat("CZeqAudioDeviceController::GetPlayFormat,RawType:", format, result);
    return result;
}

IZeqAudioDeviceController* CreateAudioDeviceContr(std::weak_ptr<ITavAudioEngine> engine)
{
    auto* controller = new (std::nothrow) CZeqAudioDeviceController(std::move(engine));
    if (!controller) {
        ZEQ_TRACE_ERROR_LINE("CreateAudioDeviceContr, out of memory");
        return nullptr;
    }
    // This is the reference the caller receives and has to release.
    controller->AddRef();
    return controller;
}

} // namespace zeq
