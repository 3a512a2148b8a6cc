#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "ZeqMediaEventNotifier.h"
#include "ZeqMutexGuard.h"
#include "ZeqUnknown.h"
#include "tavaudioengine/ITAVDeviceEnumeratorSink.h"
#include "zeq/IZeqMediaDeviceNotifier.h"
#include "zeq/ZeqDeviceTypes.h"

class ITAVDeviceEnumerator;

namespace zeq {

class CZeqAudioSysDefaultDevice;
class IZeqMediaDevice;

// Tells the application about the audio devices of one direction: plugged
// in or out, data source changed, audio service restarted (posted to thread
// 0 of the utility framework), the system default device and default
// communication device changed (checked and delivered on thread 0, only when
// the device really changed), and the two route events (delivered at once on
// the engine's thread).
//
// While initialised the notifier holds a reference on itself, so that the
// engine may call it whatever the application releases; UnInit gives it
// back, and its caller must hold a reference of its own.
class CZeqAudioDeviceNotifier : public CZeqUnknown,
                                public CZeqMediaEventNotifier<IZeqMediaDeviceNotifier>,
                                private ITAVDeviceEnumeratorSink {
public:
    CZeqAudioDeviceNotifier(ITAVDeviceEnumerator* pEnum, ZeqDeviceInOutType eInOutType);
    ~CZeqAudioDeviceNotifier() override;
    CZeqAudioDeviceNotifier(const CZeqAudioDeviceNotifier&) = delete;
    CZeqAudioDeviceNotifier& operator=(const CZeqAudioDeviceNotifier&) = delete;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    ZEQRESULT AddObserver(IZeqMediaDeviceObserver* pObserver) override;
    ZEQRESULT RemoveObserver(IZeqMediaDeviceObserver* pObserver) override;
    // The untyped pair is the notifier template's; it forwards to the pair above.
    using CZeqMediaEventNotifier<IZeqMediaDeviceNotifier>::AddObserver;
    using CZeqMediaEventNotifier<IZeqMediaDeviceNotifier>::RemoveObserver;

    // Registers with the engine's enumerator and opens the observer group.
    // Without an enumerator the notifier stays inert.
    void Init();
    // Unregisters, drops every observer, the enumerator, the cached devices
    // and the self-reference. Only the first call after Init does anything.
    void UnInit();

    void OnDefaultCommunicationDeviceChange(TavAEDeviceType eType);
    // Delivers one record to every observer while the notifier is initialised.
    void SendEvent(char* pGUID, uint32_t uLength, uint32_t uChangeType);

private:
    // The engine's hot-plug sink.
    void OnDeviceChange(const TavAEdeviceID* pDevice, TavAEDeviceChangeType eType, bool bFlag) override;
    void OnDefaultDeviceChange(TavAEDeviceType eType) override;
    void OnMacIOSEvent(TAV_MACIOS_EVENT eEvent, MACIOS_RouteType eRoute) override;
    uint32_t LockSink() override;
    uint32_t UnLockSink() override;

    // Posts a check of the default (or default communication) device of
    // `inOut` when that is this notifier's direction.
    void PostDefaultDeviceCheck(int32_t inOut, bool bCommunication);
    // The posted work, on thread 0.
    [[nodiscard]] ZEQRESULT DeliverDeviceChange(const std::string& coreId, int32_t engineType, int32_t inOut);
    [[nodiscard]] ZEQRESULT CheckDefaultDevice(int32_t inOut, bool bCommunication);

    ZeqDeviceInOutType m_eInOutType;
    IZeqMediaDevice* m_pDefaultDevice = nullptr;
    IZeqMediaDevice* m_pDefaultCommunicationDevice = nullptr;
    ITAVDeviceEnumerator* m_pEnum;
    corekit::CRkMutexThreadRecursive m_lock;
    CZeqAudioSysDefaultDevice* m_pSysDefaultDevice = nullptr;
    std::atomic<bool> m_bInitialized{false};
};

// A new notifier for the direction with one reference for the caller, already
// initialised; null only when memory runs out. The media engine casts it back
// to CZeqAudioDeviceNotifier for UnInit.
[[nodiscard]] IZeqMediaDeviceNotifier* CreateAudiotDeviceNotifier(ITAVDeviceEnumerator* pEnum,
                                                                  ZeqDeviceInOutType eDirection);

} // namespace zeq
