#pragma once
#include "ZeqUnknown.h"
#include "zeq/IZeqMediaDeviceEnumerator.h"

class ITAVDeviceEnumerator;

namespace zeq {

// The audio devices of one direction. Nothing is kept between calls: every
// call asks the engine's enumerator again and every GetDevice makes a new
// device object.
class CZeqAudioDeviceEnumerator : public CZeqUnknown, public IZeqMediaDeviceEnumerator {
public:
    // Holds the engine enumerator (when there is one) until destruction.
    CZeqAudioDeviceEnumerator(ITAVDeviceEnumerator* pAudioEnu, ZeqDeviceInOutType eInOutType);
    ~CZeqAudioDeviceEnumerator() override;
    CZeqAudioDeviceEnumerator(const CZeqAudioDeviceEnumerator&) = delete;
    CZeqAudioDeviceEnumerator& operator=(const CZeqAudioDeviceEnumerator&) = delete;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    ZEQRESULT GetDeviceNumber(int& iCount) override;
    ZEQRESULT GetDevice(int iIndex, IZeqMediaDevice** ppDevice) override;
    bool IsSameUSBDevice(IZeqMediaDevice* pFirst, IZeqMediaDevice* pSecond) override;
    void SetDuckingPreference(const bool& bPrefer) override;
    ZEQRESULT SetEnableVirtualCamera(bool bEnable) override;

    // Back to the first pass for every rate-limited trace line of the class.
    static void ResetTraceCounters();

private:
    [[nodiscard]] bool IsUSBPair(IZeqMediaDevice* pFirst, IZeqMediaDevice* pSecond);

    ZeqDeviceInOutType m_eInOutType;
    ITAVDeviceEnumerator* m_pAudioEnu;
};

// A new enumerator of one direction with one reference for the caller; null
// only when memory runs out. A null engine enumerator is taken: the list then
// answers ZEQ_E_POINTER.
[[nodiscard]] IZeqMediaDeviceEnumerator* CreateAudioEnumerator(ITAVDeviceEnumerator* pAudioEnu,
                                                               ZeqDeviceInOutType type);

} // namespace zeq
