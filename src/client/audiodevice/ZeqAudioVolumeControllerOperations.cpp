// The application's operations of the volume controller.
#include "ZeqAudioVolumeController.h"

#include "ZeqAudioDevice.h"
#include "ZeqAudioEngineStatusNotifier.h"
#include "ZeqDeviceNameMask.h"
#include "ZeqFuncTracer.h"
#include "ZeqHeldReference.h"
#include "ZeqInterfaceHookFactory.h"
#include "ZeqTrace.h"
#include "tavaudioengine/ITavAudioEngine.h"
#include "zeq/ZeqHookInterfaces.h"

namespace zeq {

namespace {
// The result when no engine call was made, because there is no control, engine or channel manager
// to ask.
constexpr ZEQRESULT kNothingToDo = static_cast<ZEQRESULT>(-1);
// Stands for a volume that could not be learned. It lies above the valid range, so GetVolume's
// range check catches it without a separate test.
constexpr uint32_t kUnknownVolume = 0xFFFFFFFFu;
// Valid volumes are 0 to 0xFFFF: 65535 passes and 65536 is reported as an error. The starting
// value of the cache, 45875, lies inside the range.
constexpr uint32_t kFirstInvalidVolume = 0x10000;
constexpr int32_t kSharingVolumeKind = 2;
constexpr long kCaptureVolumeError = 0x46014144;
constexpr long kPlaybackVolumeError = 0x46014143;

bool IsCachedType(ZeqAudioVolumeCtrlType eType) { return eType == 0 || eType == 1; }


// The channel manager of the engine through the audio hook, or none.
std::shared_ptr<AudioChannelManagerInterface> ChannelManagerOf(const std::shared_ptr<ITavAudioEngine>& engine)
{
    // Callers pass the result of locking a weak pointer, so a null engine is an ordinary case once
    // the engine is gone.
    if (!engine)
        return nullptr;
    auto hook = InterfaceHookFactory<IZeqAudioInterfaceHook>::Create();
    return hook ? hook->GetChannelManagerInterfaceV11(engine) : nullptr;
}
} // namespace

// The check for a device move and the read of the pointer happen under one lock, so that
// OnStateChange on the engine's thread cannot clear the control between them. The lock is released
// on return, and callers use the control without it.
ITAVVolumeControl* CZeqAudioVolumeController::CurrentControl()
{
    CRkMutexGuard guard(m_lock);
    CompAndCreateAEVolumeContr();
    return m_pTavVolumeControl;
}

// The caller's pointer is cleared before any other work, so every later early exit leaves it null.
void CZeqAudioVolumeController::GetDevice(IZeqMediaDevice** ppDevice)
{
    if (!ppDevice) {
        ZEQ_TRACE_ERROR_LINE("CZeqAudioVolumeController:GetDevice, Invalid arguments, ppDevice = NULL" << self(this));
        return;
    }
    *ppDevice = nullptr;
    if (m_iInOutType == ZeqDeviceShare) {
        ZEQ_TRACE_INFO_LINE("CZeqAudioVolumeController:GetDevice Can't get tav volume control  device because "
                            "m_iInOutType = "
                            << m_iInOutType << self(this));
        return;
    }
    // The engine is called below without the lock, so a reference keeps the controller alive until
    // the method ends.
    CZeqHeldReference hold(this);
    ITAVVolumeControl* control = nullptr;
    {
        // The lock covers only the choice of the control; the block closes before the engine is
        // asked for its device record.
        CRkMutexGuard guard(m_lock);
        if (m_pTavVolumeControl)
            CompAndCreateAEVolumeContr();
        control = m_pTavVolumeControl;
    }
    if (!control) {
        ZEQ_TRACE_ERROR_LINE("CZeqAudioVolumeController:GetDevice, Can't create tav volume control" << self(this));
        return;
    }
    CZeqAudioDevice* device = nullptr;
    int32_t engineResult = 0;
    // The lambda lets the new device object have its record filled in by the engine control. Both
    // results are dropped; the caller learns of failure only from the pointer, which starts as
    // null.
    static_cast<void>(CZeqAudioDevice::CreateFilled(
        m_iInOutType, [control](TavAEdeviceID* record) { return control->GetDevice(record); }, device,
        engineResult));
    *ppDevice = device;
    ZEQ_TRACE_INFO_LINE("CZeqAudioVolumeController:GetDevice end, pDevice = " << static_cast<const void*>(device)
                                                                             << self(this));
}

// Takes one of three routes. The shared direction goes to the engine with its own kind; types 0
// and 1 go to the engine control and, on success, into the cache; other types set the engine's
// device volume and leave the cache alone. The last two need a control.
ZEQRESULT CZeqAudioVolumeController::SetVolume(uint32_t uVolume, ZeqAudioVolumeCtrlType eType)
{
    if (m_iInOutType == ZeqDeviceShare) {
        // The strong pointer keeps the engine alive for the length of the call; if the engine has
        // already gone, the result is -1.
        const auto engine = m_TavAudioEngine.lock();
        const ZEQRESULT result = engine ? static_cast<ZEQRESULT>(engine->SetDeviceVolume(
                                              static_cast<int32_t>(uVolume), kSharingVolumeKind))
                                        : kNothingToDo;
        ZEQ_TRACE_INFO_LINE("CZeqAudioVolumeController:SetVolume(),control type:TAVAE_DEVICE_SHARING, set audio "
                            "volume:"
                            << uVolume << ", result:" << result << ", m_iInOutType = " << m_iInOutType
                            << self(this));
        return result;
    }
    CZeqHeldReference hold(this);
    ITAVVolumeControl* const control = CurrentControl();
    ZEQRESULT result = kNothingToDo;
    if (!control) {
        result = kNothingToDo;
    } else if (IsCachedType(eType)) {
        // Called without m_lock, since the engine may report the change through OnVolumeChange on
        // its own thread before this returns.
        result = static_cast<ZEQRESULT>(control->SetVolume(uVolume, static_cast<TavAEVolumeCtrlType>(eType)));
        // A refused volume must not reach the cache, or GetVolume would report something the
        // device never took. If 30000 is accepted, both types read 30000 from then on; if not,
        // both keep their earlier value.
        if (result == ZEQ_S_OK) {
            m_uAppVolume.store(uVolume);
            m_uSysVolume.store(uVolume);
        }
    } else if (auto engine = m_TavAudioEngine.lock()) {
        // The engine numbers the direction itself here: 0 for capture, 1 for playback.
        result = static_cast<ZEQRESULT>(
            engine->SetDeviceVolume(static_cast<int32_t>(uVolume), m_iInOutType == ZeqDeviceIn ? 0 : 1));
    }
    ZEQ_TRACE_INFO_LINE("CZeqAudioVolumeController:SetVolume(),control type:"
                        << eType << ",set audio volume:" << uVolume << ", result:" << result << self(this));
    return result;
}

// Types 0 and 1 are answered from the cache, without asking the device; other types ask the
// engine. A value outside the range is reported to the notify sink and still returned, so callers
// must be ready for 0xFFFFFFFF.
uint32_t CZeqAudioVolumeController::GetVolume(ZeqAudioVolumeCtrlType eType)
{
    CZeqHeldReference hold(this);
    // Called for its effect alone: a move to another device is noticed before the cache is read.
    static_cast<void>(CurrentControl());
    uint32_t volume = kUnknownVolume;
    if (eType == 0) {
        volume = m_uAppVolume.load();
    } else if (eType == 1) {
        volume = m_uSysVolume.load();
    } else if (auto engine = m_TavAudioEngine.lock()) {
        // Preset to the unknown value because the engine's result is ignored. If the call leaves
        // it untouched, -1 converts back to 0xFFFFFFFF, which the check below reports.
        int32_t engineVolume = static_cast<int32_t>(kUnknownVolume);
        static_cast<void>(engine->GetDeviceVolume(&engineVolume, m_iInOutType == ZeqDeviceIn ? 0 : 1));
        volume = static_cast<uint32_t>(engineVolume);
    }
    if (volume >= kFirstInvalidVolume)
        ReportVolumeError(volume, eType);
    return volume;
}

// Gathers what it needs under the lock, then calls the sink after releasing it, so that a sink
// that waits on another thread needing this lock cannot block both.
void CZeqAudioVolumeController::ReportVolumeError(uint32_t uVolume, ZeqAudioVolumeCtrlType eType)
{
    CZeqObjectRef<CZeqAudioEngineStatusNotifier> sink;
    TavAEdeviceID device = DefaultVolumeDeviceRecord();
    {
        // The records are whole copies: the engine's thread may replace
        // them meanwhile.
        CRkMutexGuard guard(m_lock);
        ZEQ_TRACE_INFO_LINE("CZeqAudioVolumeController::GetVolume(), m_pTavVolumeControl = "
                            << static_cast<const void*>(m_pTavVolumeControl) << ", m_iInOutType = " << m_iInOutType
                            << ", m_recordDevice sGUID:" << CZeqAudioDevice::RecordText(m_recordDevice.sGUID)
                            << ", sFriendlyName:" << MaskedFriendlyName(m_recordDevice)
                            << ", m_playbackDevice sGUID:" << CZeqAudioDevice::RecordText(m_playbackDevice.sGUID)
                            << ", sFriendlyName:" << MaskedFriendlyName(m_playbackDevice)
                            << ", m_uSysVolume = " << m_uSysVolume.load() << ", volume = " << uVolume
                            << ", type = " << eType << ", vol control error now!" << self(this));
        // A second reference of its own, so that SetNotifySink or Uninit on another thread cannot
        // release the notifier during the call below.
        sink = CZeqObjectRef<CZeqAudioEngineStatusNotifier>(m_pNotifySink.Get());
        device = m_iInOutType == ZeqDeviceIn ? m_recordDevice : m_playbackDevice;
    }
    if (!sink)
        return;
    // The record passed is a local copy, so the pointer is valid only until this method returns.
    sink->OnDeviceErrNotification(&device, m_iInOutType == ZeqDeviceIn ? kCaptureVolumeError : kPlaybackVolumeError,
                                  0, -1, 0);
}

ZEQRESULT CZeqAudioVolumeController::Mute(ZeqAudioVolumeCtrlType eType)
{
    ZEQ_FUNC_TRACER(ZEQ_TRACE_TEXT(ZeqQualifiedName(__PRETTY_FUNCTION__) << ",line=" << __LINE__), "");
    // Mute and UnMute share one path and differ only in this flag and their traces.
    const ZEQRESULT result = SetMuteState(true, eType);
    ZEQ_TRACE_INFO_LINE("CZeqAudioVolumeController:Mute(),Control type(0:APP, 1:System):"
                        << eType << ", result:" << result << self(this));
    return result;
}

ZEQRESULT CZeqAudioVolumeController::UnMute(ZeqAudioVolumeCtrlType eType)
{
    ZEQ_FUNC_TRACER(ZEQ_TRACE_TEXT(ZeqQualifiedName(__PRETTY_FUNCTION__) << ",line=" << __LINE__), "");
    const ZEQRESULT result = SetMuteState(false, eType);
    ZEQ_TRACE_INFO_LINE("CZeqAudioVolumeController:UnMute(),Control type(0:APP, 1:System):"
                        << eType << ", result:" << result << self(this));
    return result;
}

// Types 0 and 1 mute through the engine control and update the cache; other types pause or resume
// the engine's whole capture or playback. For the shared direction the sharing mute decides the
// result.
ZEQRESULT CZeqAudioVolumeController::SetMuteState(bool bMute, ZeqAudioVolumeCtrlType eType)
{
    ZEQRESULT result = kNothingToDo;
    {
        CZeqHeldReference hold(this);
        ITAVVolumeControl* const control = CurrentControl();
        if (!control) {
            result = kNothingToDo;
        } else if (IsCachedType(eType)) {
            const auto type = static_cast<TavAEVolumeCtrlType>(eType);
            result = static_cast<ZEQRESULT>(bMute ? control->Mute(type) : control->UnMute(type));
            // Both flags follow a successful call only, so a refused mute leaves IsMute answering
            // as before.
            if (result == ZEQ_S_OK) {
                m_bAppMute.store(bMute);
                m_bSysMute.store(bMute);
            }
        } else if (auto engine = m_TavAudioEngine.lock()) {
            // The flag is passed straight through: true pauses the stream, and false, from UnMute,
            // lets it run again.
            result = static_cast<ZEQRESULT>(m_iInOutType == ZeqDeviceIn ? engine->PauseCapture(bMute)
                                                                        : engine->PausePlayback(bMute));
        }
    }
    // Replaces whatever the block above produced, so the caller sees the channel manager's result,
    // or -1 when there is no manager.
    if (m_iInOutType == ZeqDeviceShare)
        result = SetSharingMute(bMute);
    return result;
}

// The shared-audio controller has no engine control: its mute is the
// channel manager's sharing mute.
ZEQRESULT CZeqAudioVolumeController::SetSharingMute(bool bMute)
{
    const auto manager = ChannelManagerOf(m_TavAudioEngine.lock());
    return manager ? static_cast<ZEQRESULT>(manager->SetSharingMute(bMute)) : kNothingToDo;
}

// Answers from the cached flags for types 0 and 1 and from the engine's paused state for others;
// the shared direction then takes the channel manager's answer instead.
bool CZeqAudioVolumeController::IsMute(ZeqAudioVolumeCtrlType eType)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqAudioVolumeController:IsMute(),nType:" << eType << self(this));
    bool mute = false;
    {
        CZeqHeldReference hold(this);
        static_cast<void>(CurrentControl());
        if (eType == 0) {
            mute = m_bAppMute.load();
        } else if (eType == 1) {
            mute = m_bSysMute.load();
        } else if (auto engine = m_TavAudioEngine.lock()) {
            // Starts as false because the engine's result is ignored: a query that writes nothing
            // reads as not muted.
            bool paused = false;
            static_cast<void>(m_iInOutType == ZeqDeviceIn ? engine->GetCapturePaused(&paused)
                                                          : engine->GetPlaybackPaused(&paused));
            mute = paused;
        }
    }
    if (m_iInOutType == ZeqDeviceShare) {
        // Without a channel manager the answer found above stands.
        if (const auto manager = ChannelManagerOf(m_TavAudioEngine.lock()))
            mute = manager->GetSharingMute();
    }
    ZEQ_TRACE_DETAIL_LINE("CZeqAudioVolumeController:IsMute(),Control type:" << eType << ", is Mute:" << mute
                                                                             << self(this));
    return mute;
}

// False when there is no control and for types other than 0 and 1, which the engine control is not
// asked about.
bool CZeqAudioVolumeController::IsVolumeSettable(ZeqAudioVolumeCtrlType eType)
{
    ZEQ_TRACE_INFO_LINE("CZeqAudioVolumeController:IsVolumeSettable() Enter,nType:" << eType << self(this));
    bool settable = false;
    {
        CZeqHeldReference hold(this);
        ITAVVolumeControl* control = nullptr;
        {
            // Held just long enough to copy the pointer; the engine is asked after the lock is
            // released.
            CRkMutexGuard guard(m_lock);
            control = m_pTavVolumeControl;
        }
        if (control && IsCachedType(eType))
            settable = control->IsVolumeSettable(static_cast<TavAEVolumeCtrlType>(eType));
    }
    ZEQ_TRACE_DETAIL_LINE("CZeqAudioVolumeController:IsVolumeSettable() Leave" << self(this));
    return settable;
}

} // namespace zeq
