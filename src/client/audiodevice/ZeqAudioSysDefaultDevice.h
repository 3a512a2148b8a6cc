#pragma once
#include "ZeqUnknown.h"
#include "zeq/IZeqSysDefaultDevice.h"

class ITAVDeviceEnumerator;

namespace zeq {

// Makes device objects for the system's current default capture and
// playback devices, asking the engine's enumerator on every call.
class CZeqAudioSysDefaultDevice : public IZeqSysDefaultDevice, public CZeqUnknown {
public:
    // Holds the engine enumerator (when there is one) until destruction.
    explicit CZeqAudioSysDefaultDevice(ITAVDeviceEnumerator* pAudioEnu);
    ~CZeqAudioSysDefaultDevice() override;
    CZeqAudioSysDefaultDevice(const CZeqAudioSysDefaultDevice&) = delete;
    CZeqAudioSysDefaultDevice& operator=(const CZeqAudioSysDefaultDevice&) = delete;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    ZEQRESULT GetDefaultDevice(IZeqMediaDevice** ppDevice, ZeqDeviceInOutType eType) override;
    ZEQRESULT GetDefaultCommunicationDevice(IZeqMediaDevice** ppDevice, ZeqDeviceInOutType eType) override;

    // Back to the first pass for every rate-limited trace line of the class.
    static void ResetTraceCounters();

private:
    ITAVDeviceEnumerator* m_pAudioEnu;
};

// A new system default device object with one reference for the caller;
// null only when memory runs out.
[[nodiscard]] IZeqSysDefaultDevice* CreateAudioDefaultDevice(ITAVDeviceEnumerator* pAudioEnu);

} // namespace zeq
