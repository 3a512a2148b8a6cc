// The engine's change callbacks of the volume controller and their
// delivery to the observers on thread 0.
#include "ZeqAudioVolumeController.h"

#include "ZeqAudioDevice.h"
#include "ZeqDeviceNameMask.h"
#include "ZeqHeldReference.h"
#include "ZeqThread0.h"
#include "ZeqTrace.h"

namespace zeq {

namespace {
// Only every 200th volume change is traced at level 2.
constexpr uint32_t kVolumeTraceEvery = 200;

std::string_view GuidOf(const TavAEdeviceID& device) { return CZeqAudioDevice::RecordText(device.sGUID); }
// The two types the controller keeps in its own cache; the traces of Mute and UnMute name 0 the
// application's and 1 the system's. Other types still reach the observers but leave the cache
// alone.
bool IsCachedType(TavAEVolumeCtrlType type) { return type == 0 || type == 1; }

// The same device: first field, transport type, and the non-empty core id
// and friendly name.
bool IsSameAudioDeviceRecord(const TavAEdeviceID& a, const TavAEdeviceID& b)
{
    const auto coreA = CZeqAudioDevice::RecordText(a.sCoreID);
    const auto nameA = CZeqAudioDevice::RecordText(a.sFriendlyName);
    // Empty texts never count as a match. The records start out blank, so before a device has been
    // recorded no engine record can pass for the controller's own.
    return a.flow == b.flow && a.transType == b.transType && !coreA.empty() &&
           coreA == CZeqAudioDevice::RecordText(b.sCoreID) && !nameA.empty() &&
           nameA == CZeqAudioDevice::RecordText(b.sFriendlyName);
}
} // namespace

// Runs on the engine's thread without m_lock: it touches only atomics and hands the rest to thread
// 0. The shared direction neither caches nor posts anything here, it only traces.
void CZeqAudioVolumeController::OnVolumeChange(const TavAEdeviceID& device, uint32_t volume, TavAEVolumeCtrlType type)
{
    // Read once, so that the traces of one call show the same number. It only thins out the
    // tracing: with 200 as the step, changes 0, 200 and 400 are traced at the higher level and 1
    // to 199 are not.
    const uint32_t index = m_uTraceIndex.load();
    ZEQ_TRACE_DETAIL_LINE("CZeqAudioVolumeController:OnVolumeChange(),control type: "
                          << type << ",device GUID: " << GuidOf(device)
                          << ", sFriendlyName:" << MaskedFriendlyName(device) << ",volume: " << volume
                          << ",Device type: " << device.flow << ",Trace Index = " << index << self(this));
    if (m_iInOutType != ZeqDeviceShare) {
        // With no thread 0 there is nobody to deliver to, and the callback ends before the cache
        // and the counter are touched.
        if (!corekit::GetThread(0))
            return;
        // One report sets both volumes. After a change to 30000 of type 0 or type 1, GetVolume
        // returns 30000 for either type. The cache is set before the event is posted, so an
        // observer that asks on thread 0 does not read the value from before this change.
        if (IsCachedType(type)) {
            m_uAppVolume.store(volume);
            m_uSysVolume.store(volume);
        }
        // The direction in the event comes from the engine's device record, not from m_iInOutType.
        PostEvent(kVolumeEvent, static_cast<uint32_t>(device.flow), volume, false, static_cast<uint32_t>(type));
        if (index % kVolumeTraceEvery == 0)
            ZEQ_TRACE_INFO_LINE("CZeqAudioVolumeController:OnVolumeChange(),control type: "
                                << type << "Device,sFriendlyName: " << MaskedFriendlyName(device)
                                << ", GUID:" << GuidOf(device) << ",volume:" << volume << ",Device type:" << device.flow
                                << ",Trace Index = " << index << self(this));
    } else if (index % kVolumeTraceEvery == 0) {
        ZEQ_TRACE_INFO_LINE("CZeqAudioVolumeController:OnVolumeChange(),m_iInOutType : " << m_iInOutType << self(this));
    }
    m_uTraceIndex.fetch_add(1);
}

// Follows the same path as a volume change, with the mute flags in place of the volumes. The
// shared direction leaves early, as its mute is asked of the channel manager and not kept here.
void CZeqAudioVolumeController::OnMuteChange(const TavAEdeviceID& device, bool mute, TavAEVolumeCtrlType type)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqAudioVolumeController:OnMuteChange(),control type: "
                          << type << ",device GUID: " << GuidOf(device)
                          << ", Device sFriendlyName:" << MaskedFriendlyName(device) << ",bMute: " << mute
                          << ", type: " << device.flow << ",Trace Index = " << m_uTraceIndex.load() << self(this));
    if (m_iInOutType == ZeqDeviceShare) {
        ZEQ_TRACE_INFO_LINE("CZeqAudioVolumeController:OnMuteChange(), m_iInOutType:" << m_iInOutType << self(this));
        return;
    }
    if (!corekit::GetThread(0))
        return;
    if (IsCachedType(type)) {
        m_bAppMute.store(mute);
        m_bSysMute.store(mute);
    }
    // A mute event carries volume 0, which says nothing about the device's real volume; observers
    // must go by the event kind.
    PostEvent(kMuteEvent, static_cast<uint32_t>(device.flow), 0, mute, static_cast<uint32_t>(type));
    ZEQ_TRACE_INFO_LINE("CZeqAudioVolumeController:OnMuteChange(),control type:" << type << ", GUID:" << GuidOf(device)
                                                                                 << ",mute:" << mute << self(this));
}

// Mixer line changes affect neither the cache nor the observers.
void CZeqAudioVolumeController::OnLineChange(const TavAEdeviceID& /*device*/, const TavAEMixerInfo& /*info*/) {}

// Tells whether a duck or unduck belongs to this controller; a null device or any direction but
// playback is refused before the lock is taken.
bool CZeqAudioVolumeController::IsOwnPlaybackDevice(const TavAEdeviceID* device)
{
    if (!device || m_iInOutType != ZeqDeviceOut)
        return false;
    // m_playbackDevice can be replaced by another thread, so its text is compared under the lock.
    // The guard ends with this method, so the callers post their event with the lock released.
    CRkMutexGuard guard(m_lock);
    return CZeqAudioDevice::RecordText(device->sCoreID) == CZeqAudioDevice::RecordText(m_playbackDevice.sCoreID);
}

void CZeqAudioVolumeController::OnVolumeDuckNotification(const TavAEdeviceID* device, uint32_t /*value*/)
{
    // The engine's value is dropped; the volume that observers see with a duck is filled in at
    // delivery.
    if (IsOwnPlaybackDevice(device) && corekit::GetThread(0))
        PostEvent(kDuckEvent, static_cast<uint32_t>(m_iInOutType), 0, false, 0);
}

void CZeqAudioVolumeController::OnVolumeUnduckNotification(const TavAEdeviceID* device)
{
    if (IsOwnPlaybackDevice(device) && corekit::GetThread(0))
        PostEvent(kUnduckEvent, static_cast<uint32_t>(m_iInOutType), 0, false, 0);
}

// A device that is gone takes its control with it: the controller holds no
// reference to the control, so it forgets it without calling it again; the
// next operation makes a new one.
void CZeqAudioVolumeController::OnStateChange(const TavAEdeviceID* device, int state)
{
    // Only state 0 of a known device matters, and only capture and playback have a record to
    // compare it with.
    if (!device || state != 0 || (m_iInOutType != ZeqDeviceIn && m_iInOutType != ZeqDeviceOut))
        return;
    // Taken before DirectionRecord, which returns a reference into the controller, and kept until
    // the control is cleared, so that record and control change together for other threads.
    CRkMutexGuard guard(m_lock);
    if (!IsSameAudioDeviceRecord(DirectionRecord(), *device))
        return;
    ZEQ_TRACE_INFO_LINE("CZeqAudioVolumeController:OnStateChange(), State:"
                        << state << ", Friend Name:" << MaskedFriendlyName(*device) << self(this));
    m_pTavVolumeControl = nullptr;
}

void CZeqAudioVolumeController::PostEvent(uint32_t uEventKind, uint32_t uDirection, uint32_t uVolume, bool bMute,
                                          uint32_t uControlType)
{
    // The work runs after the engine's callback has returned, so it captures every value by copy
    // and keeps a reference on the controller for as long as it exists. Without that reference,
    // this could be gone by the time thread 0 calls DeliverEvent.
    auto work = [this, hold = CZeqHeldReference(this), uEventKind, uDirection, uVolume, bMute, uControlType]() {
        DeliverEvent(uEventKind, uDirection, uVolume, bMute, uControlType);
        return 0;
    };
    // The result of posting is ignored: an event that cannot be queued is lost, while the cache
    // keeps the new value.
    static_cast<void>(PostToThread0(work));
}

// Runs on thread 0. Volume and mute events go to OnVolumeChanged, the duck and unduck kinds to
// OnDuckingChanged.
void CZeqAudioVolumeController::DeliverEvent(uint32_t uEventKind, uint32_t uDirection, uint32_t uVolume, bool bMute,
                                             uint32_t uControlType)
{
    const char* where = uEventKind == kVolumeEvent ? "CZeqAudioVolumeController::OnVolumeChange"
                        : uEventKind == kMuteEvent ? "CZeqAudioVolumeController::OnMuteChange"
                        : uEventKind == kDuckEvent ? "CZeqAudioVolumeController::OnVolumeDuckNotification"
                                                   : "CZeqAudioVolumeController::OnVolumeUnduckNotification";
    IZeqMediaEventNotifier* notifier = static_cast<IZeqAudioVolumeNotifier*>(this);
    static_cast<void>(NotifyObservers<IZeqAudioVolumeObserver>(where, [&](IZeqAudioVolumeObserver* observer) {
        // Built afresh for each observer and zeroed, so fields that do not apply to the event kind
        // read as 0 or false.
        _tagEventDataVolumeChanged data{};
        data.uEventKind = uEventKind;
        data.uDirection = uDirection;
        if (uEventKind == kVolumeEvent || uEventKind == kMuteEvent) {
            data.uVolume = uVolume;
            data.bMute = bMute;
            data.uControlType = uControlType;
            static_cast<void>(observer->OnVolumeChanged(notifier, data));
        } else {
            // The volume is the cached one at delivery, not at the moment of the engine's
            // notification; a change that arrives in between is already included. An unduck leaves
            // it at 0.
            if (uEventKind == kDuckEvent)
                data.uVolume = m_uAppVolume.load();
            static_cast<void>(observer->OnDuckingChanged(notifier, data));
        }
    }));
}

} // namespace zeq
