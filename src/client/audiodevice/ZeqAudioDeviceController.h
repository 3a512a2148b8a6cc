#pragma once
#include <memory>

#include "ZeqUnknown.h"
#include "zeq/IZeqAudioDeviceController.h"

class ITavAudioEngine;
struct TavAEdeviceID;

namespace zeq {

class CZeqAudioDevice;

// Selects the call's capture and playback devices in the audio engine and
// reads back the ones in use. It keeps nothing but a weak pointer to the
// engine, which every device operation locks for its own length; no lock.
class CZeqAudioDeviceController : public IZeqAudioDeviceController, public CZeqUnknown {
public:
    explicit CZeqAudioDeviceController(std::weak_ptr<ITavAudioEngine> engine);
    ~CZeqAudioDeviceController() override;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    ZEQRESULT SetCaptureDevice(IZeqMediaDevice* pDevice) override;
    ZEQRESULT GetCaptureDevice(IZeqMediaDevice** ppDevice) override;
    ZEQRESULT SetCaptureFormat(_tagAudioRawFormat* pFormat) override;
    ZEQRESULT GetCaptureFormat(_tagAudioRawFormat& format) override;
    ZEQRESULT SetPlayDevice(IZeqMediaDevice* pDevice) override;
    ZEQRESULT GetPlayDevice(IZeqMediaDevice** ppDevice) override;
    ZEQRESULT SetPlayFormat(_tagAudioRawFormat* pFormat) override;
    ZEQRESULT GetPlayFormat(_tagAudioRawFormat& format) override;
    ZEQRESULT DeviceChangedNotification(ZeqDeviceNotification eType, int iDeviceValue, int iMoreValue) override;
    ZEQRESULT GetDefaultDevice(IZeqMediaDevice** ppDevice, ZeqDeviceInOutType eType) override;

    // What the application gets for the engine's answer to a selection.
    [[nodiscard]] static ZEQRESULT MapSelectResult(int32_t engineResult);
    // The type the engine is told: 1 to 4 as given, anything else 0.
    [[nodiscard]] static int32_t NormalizeNotification(ZeqDeviceNotification eType);

private:
    // The engine for one operation, or null after the operation's error line.
    [[nodiscard]] std::shared_ptr<ITavAudioEngine> LockEngine(const char* operation) const;
    // The record of one of this library's audio devices; null (after the
    // error line) for a null device or any other object.
    [[nodiscard]] const TavAEdeviceID* DeviceRecord(IZeqMediaDevice* pDevice, const char* operation) const;
    [[nodiscard]] ZEQRESULT SelectDevice(ZeqDeviceInOutType eType, IZeqMediaDevice* pDevice);
    [[nodiscard]] ZEQRESULT GetCurrentDevice(ZeqDeviceInOutType eType, IZeqMediaDevice** ppDevice);
    void TraceFormat(const char* prefix, const _tagAudioRawFormat& format, ZEQRESULT result) const;
    [[nodiscard]] bool EngineGone() const;

    std::weak_ptr<ITavAudioEngine> m_TavAudioEngine;
};

// A new controller over the call's audio engine with one reference for the
// caller; null only when memory runs out.
[[nodiscard]] IZeqAudioDeviceController* CreateAudioDeviceContr(std::weak_ptr<ITavAudioEngine> engine);

} // namespace zeq
