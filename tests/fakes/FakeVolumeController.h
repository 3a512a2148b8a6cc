#pragma once
#include <atomic>
#include <cstdint>

#include "zeq/IZeqAudioVolumeController.h"

namespace zeqtest {

// A volume controller that hands out `device` (with a reference) from its
// `deviceFromCall`-th GetDevice on, and null before; it counts its
// references and the calls. The test owns it: the last Release destroys
// nothing.
class FakeVolumeController : public zeq::IZeqAudioVolumeController {
public:
    zeq::IZeqMediaDevice* device = nullptr;
    int deviceFromCall = 1;

    uint32_t AddRef() override { return ++m_refs; }
    uint32_t Release() override { return --m_refs; }
    ZEQRESULT QueryInterface(const _tagUUID&, void**) override { return ZEQ_E_NOINTERFACE; }
    uint32_t GetRefCount() override { return m_refs; }

    void GetDevice(zeq::IZeqMediaDevice** ppDevice) override
    {
        if (!ppDevice)
            return;
        *ppDevice = nullptr;
        if (++m_getDeviceCalls < deviceFromCall || !device)
            return;
        device->AddRef();
        *ppDevice = device;
    }
    ZEQRESULT SetVolume(uint32_t, zeq::ZeqAudioVolumeCtrlType) override { return ZEQ_E_NOTIMPL; }
    uint32_t GetVolume(zeq::ZeqAudioVolumeCtrlType) override { return 0xFFFFFFFFu; }
    ZEQRESULT Mute(zeq::ZeqAudioVolumeCtrlType) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT UnMute(zeq::ZeqAudioVolumeCtrlType) override { return ZEQ_E_NOTIMPL; }
    bool IsMute(zeq::ZeqAudioVolumeCtrlType) override { return false; }
    bool IsVolumeSettable(zeq::ZeqAudioVolumeCtrlType) override { return false; }

    int GetDeviceCalls() const { return m_getDeviceCalls.load(); }

private:
    std::atomic<uint32_t> m_refs{1};
    std::atomic<int> m_getDeviceCalls{0};
};

} // namespace zeqtest
