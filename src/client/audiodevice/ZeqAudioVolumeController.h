#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "ZeqMediaEventNotifier.h"
#include "ZeqMutexGuard.h"
#include "ZeqObjectRef.h"
#include "ZeqUnknown.h"
#include "tavaudioengine/ITAVVolumeControl.h"
#include "tavaudioengine/TavAEdeviceID.h"
#include "zeq/IZeqAudioVolumeController.h"
#include "zeq/IZeqAudioVolumeNotifier.h"
#include "zeq/ZeqDeviceTypes.h"

class ITavAudioEngine;
class ITAVDeviceEnumerator;

namespace zeq {

class CZeqAudioEngineStatusNotifier;
class IZeqAudioEngineStatusNotifier;

// Volume and mute of one direction of the call's audio devices: 0 capture,
// 1 playback, 2 the shared computer audio (through the engine's
// device-level operations only), 3 the engine device manager's own control.
// For the others it holds the engine's volume control of the device the
// engine uses now, re-found whenever the engine has moved to another
// device, caches the last known volumes and mutes, and relays the engine's
// changes to its observers on thread 0.
//
// Threads: the application's calls; the engine's notification thread for
// the sink (the duck, unduck and state callbacks take the lock); thread 0
// for the observers. The lock guards the engine control, the enumerator,
// the device records and the notify sink. It is held while the control is
// found or made, but never across a call that changes or asks the device's
// volume (the engine may tell its sinks of the change before it returns,
// on its own thread), nor while the notify sink is told of an error. The
// engine's controls live as long as the process, so a control taken under
// the lock stays usable after it.
class CZeqAudioVolumeController : public IZeqAudioVolumeController,
                                  public CZeqUnknown,
                                  public ITAVVolumeControlSink,
                                  public CZeqMediaEventNotifier<IZeqAudioVolumeNotifier> {
public:
    static constexpr uint32_t kDefaultVolume = 45875;
    // The event kinds of the observer record.
    static constexpr uint32_t kVolumeEvent = 0;
    static constexpr uint32_t kMuteEvent = 1;
    static constexpr uint32_t kDuckEvent = 11;
    static constexpr uint32_t kUnduckEvent = 12;

    CZeqAudioVolumeController(std::weak_ptr<ITavAudioEngine> engine, ZeqDeviceInOutType eInOutType);
    ~CZeqAudioVolumeController() override;
    CZeqAudioVolumeController(const CZeqAudioVolumeController&) = delete;
    CZeqAudioVolumeController& operator=(const CZeqAudioVolumeController&) = delete;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    void GetDevice(IZeqMediaDevice** ppDevice) override;
    ZEQRESULT SetVolume(uint32_t uVolume, ZeqAudioVolumeCtrlType eType) override;
    uint32_t GetVolume(ZeqAudioVolumeCtrlType eType) override;
    ZEQRESULT Mute(ZeqAudioVolumeCtrlType eType) override;
    ZEQRESULT UnMute(ZeqAudioVolumeCtrlType eType) override;
    bool IsMute(ZeqAudioVolumeCtrlType eType) override;
    bool IsVolumeSettable(ZeqAudioVolumeCtrlType eType) override;

    ZEQRESULT AddObserver(IZeqAudioVolumeObserver* pObserver) override;
    ZEQRESULT RemoveObserver(IZeqAudioVolumeObserver* pObserver) override;

    // The engine's sink, on the engine's threads.
    void OnVolumeChange(const TavAEdeviceID& device, uint32_t volume, TavAEVolumeCtrlType type) override;
    void OnMuteChange(const TavAEdeviceID& device, bool mute, TavAEVolumeCtrlType type) override;
    void OnLineChange(const TavAEdeviceID& device, const TavAEMixerInfo& info) override;
    void OnVolumeDuckNotification(const TavAEdeviceID* device, uint32_t value) override;
    void OnVolumeUnduckNotification(const TavAEdeviceID* device) override;
    void OnStateChange(const TavAEdeviceID* device, int state) override;
    // A reference on the controller across an engine callback; not a lock.
    uint32_t LockSink() override;
    uint32_t UnLockSink() override;

    // Fetches the enumerator and makes the first engine control; always 0.
    virtual ZEQRESULT Init();

    // Makes the engine control again when the engine's device changed (for
    // direction 3: every time).
    void CompAndCreateAEVolumeContr();
    // The engine-status notifier that hears of unknown volumes as device
    // errors; null (or another kind of notifier) for none.
    void SetNotifySink(IZeqAudioEngineStatusNotifier* pSink);
    // Drops the enumerator, the engine control (unregistering from it) and
    // the notify sink; the cache keeps its values.
    void Uninit();

    ZeqDeviceInOutType InOutType() const { return m_iInOutType; }

private:
    // The engine control of the device in use now (made again when the
    // engine moved), taken under the lock; null for none.
    [[nodiscard]] ITAVVolumeControl* CurrentControl();
    // Under m_lock.
    void CreateAEVolumeController();
    void ReloadCache();
    [[nodiscard]] const TavAEdeviceID& DirectionRecord() const;
    // An unknown volume goes to the notify sink as a device error; no lock
    // held.
    void ReportVolumeError(uint32_t uVolume, ZeqAudioVolumeCtrlType eType);
    // Mute and UnMute.
    [[nodiscard]] ZEQRESULT SetMuteState(bool bMute, ZeqAudioVolumeCtrlType eType);
    [[nodiscard]] ZEQRESULT SetSharingMute(bool bMute);
    // The event on thread 0: a record per observer.
    void PostEvent(uint32_t uEventKind, uint32_t uDirection, uint32_t uVolume, bool bMute, uint32_t uControlType);
    void DeliverEvent(uint32_t uEventKind, uint32_t uDirection, uint32_t uVolume, bool bMute, uint32_t uControlType);
    // Whether a duck notification is about this controller's playback device.
    [[nodiscard]] bool IsOwnPlaybackDevice(const TavAEdeviceID* device);

    std::atomic<uint32_t> m_uTraceIndex{0};
    std::weak_ptr<ITavAudioEngine> m_TavAudioEngine;
    ITAVDeviceEnumerator* m_pTavDeviceEnum = nullptr;
    ITAVVolumeControl* m_pTavVolumeControl = nullptr;
    const ZeqDeviceInOutType m_iInOutType;
    TavAEdeviceID m_recordDevice;
    TavAEdeviceID m_playbackDevice;
    std::atomic<uint32_t> m_uAppVolume{kDefaultVolume};
    std::atomic<uint32_t> m_uSysVolume{kDefaultVolume};
    std::atomic<bool> m_bAppMute{false};
    std::atomic<bool> m_bSysMute{false};
    corekit::CRkMutexThreadRecursive m_lock;
    // Held with a reference, under m_lock.
    CZeqObjectRef<CZeqAudioEngineStatusNotifier> m_pNotifySink;
};

// A new, initialised controller with one reference for the caller; null
// when it could not be made or initialised.
[[nodiscard]] IZeqAudioVolumeController* CreateAudioVolumeContr(std::weak_ptr<ITavAudioEngine> engine,
                                                                ZeqDeviceInOutType eType);

// A device record as the controller starts with: all zero and empty but the
// Bluetooth mode and transport type (-1) and the sample rate (44100).
[[nodiscard]] TavAEdeviceID DefaultVolumeDeviceRecord();
// A device's friendly name as the trace may show it.
[[nodiscard]] std::string MaskedFriendlyName(const TavAEdeviceID& device);

} // namespace zeq
