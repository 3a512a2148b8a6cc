#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "ZeqMediaEventNotifier.h"
#include "ZeqUnknown.h"
#include "tavaudioengine/ITavAudioEngineSink.h"
#include "zeq/IZeqAudioEngineStatusNotifier.h"

class ITavAudioEngine;

namespace zeq {

// Relays what the call's audio engine reports about itself to the
// application: device errors with the engine's codes translated into the
// application's, engine events, device status events and the engine's
// requests for configuration data. Device errors that the engine reports
// through OnError, and device status events, move to thread 0 of the utility
// framework (or run at once when there is no thread 0); everything else
// reaches the observers on the engine's thread.
//
// While initialised the notifier holds a reference on itself and is the
// engine's sink; UnInit gives both up, and its caller must hold a reference
// of its own.
class CZeqAudioEngineStatusNotifier : public CZeqUnknown,
                                      public CZeqMediaEventNotifier<IZeqAudioEngineStatusNotifier>,
                                      public ITavAudioEngineSink {
public:
    explicit CZeqAudioEngineStatusNotifier(std::weak_ptr<ITavAudioEngine> engine);
    ~CZeqAudioEngineStatusNotifier() override;
    CZeqAudioEngineStatusNotifier(const CZeqAudioEngineStatusNotifier&) = delete;
    CZeqAudioEngineStatusNotifier& operator=(const CZeqAudioEngineStatusNotifier&) = delete;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    ZEQRESULT AddObserver(IZeqAudioEngineStatusObserver* pObserver) override;
    ZEQRESULT RemoveObserver(IZeqAudioEngineStatusObserver* pObserver) override;
    // The untyped pair is the notifier template's; it forwards to the pair above.
    using CZeqMediaEventNotifier<IZeqAudioEngineStatusNotifier>::AddObserver;
    using CZeqMediaEventNotifier<IZeqAudioEngineStatusNotifier>::RemoveObserver;

    // The engine's sink. OnDeviceErrNotification is also called by the
    // volume controller with the codes 0x46014143 and 0x46014144.
    void OnDeviceErrNotification(const TavAEdeviceID* pDevice, long errorCode, long rawCode, long reserved,
                                 int policy) override;
    void OnError(int errorCode, const char* message, int reserved, const TavAEdeviceID* pDevice, int subCode,
                 int policy) override;
    int32_t OnAudioEngineEvent(TAVAEEventType eType, const void* pData, unsigned int uSize) override;
    int32_t GetAudioConfigData(TAVAEEventType eType, void* pBuffer, unsigned int& uSize,
                               unsigned long threadId) override;
    void PostDeviceStatusNotification(const TavAEdeviceID* pDevice, ZeqMediaEngineEventType eType, int reason,
                                      unsigned int value) override;
    uint32_t LockSink() override;
    uint32_t UnLockSink() override;

    // Becomes the engine's sink and opens the observer group; stays inert
    // when the engine is already gone.
    void Init();
    // Leaves the engine (when it still exists), drops every observer and the
    // self-reference. Only the first call after Init does anything.
    void UnInit();
    // Hands one device error to every observer while initialised; nothing
    // without a device record.
    void SendNotification(const _tagEventAudioEngineStatus& status, const TavAEdeviceID* pDevice);

private:
    // The work of a device status event, on thread 0.
    void DeliverDeviceStatus(const TavAEdeviceID& device, ZeqMediaEngineEventType eType, int reason,
                             unsigned int value);

    std::weak_ptr<ITavAudioEngine> m_pAudioEngine;
    std::atomic<bool> m_bInitialized{false};
};

// A new status notifier with one reference for the caller, already
// initialised; null only when memory runs out.
[[nodiscard]] IZeqAudioEngineStatusNotifier* CreateZeqAudioEngineStatusNotifier(std::weak_ptr<ITavAudioEngine> engine);

} // namespace zeq
