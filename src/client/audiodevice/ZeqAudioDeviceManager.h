#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <memory>

#include "AudioDeviceKey.h"
#include "ZeqAudioDataExternalTransport.h"
#include "ZeqUnknown.h"
#include "corekit/mutex.h"
#include "tavaudioengine/ITavAudioEngine.h"
#include "zeq/IZeqAudioDeviceManager.h"

namespace zeq {

// Opens and closes audio devices of the call's audio engine for the tone
// player and the recorder. Playback devices are shared by counting their
// opens; a playback open with the playback engine manager as handler gives
// the device's playback engine to the audio engine. A capture open with an
// application renderer wraps it in one transport per renderer that the
// engine delivers captured audio into; the transport is deleted when the
// last device open with it closes.
//
// One recursive mutex guards the transports, the devices using them and the
// open counts, and is held across the engine calls of an Open or Close so
// that concurrent callers see one consistent count. Lock order: this mutex,
// then a transport's own lock, then the playback engine manager's.
class CZeqAudioDeviceManager : public IZeqAudioDeviceManager, public CZeqUnknown {
public:
    explicit CZeqAudioDeviceManager(std::shared_ptr<DeviceManagerInterface> deviceManager);
    ~CZeqAudioDeviceManager() override;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    ZEQRESULT Open(IZeqMediaDevice* pDevice, _tagAudioRawFormat* pFormat, IZeqExtendHandler* pExtendHandler) override;
    ZEQRESULT Close(IZeqMediaDevice* pDevice, IZeqExtendHandler* pExtendHandler) override;
    ZEQRESULT SetFormat(IZeqMediaDevice* pDevice, _tagAudioRawFormat* pFormat) override;
    ZEQRESULT ReservedOperation() override;

    // Called by the media engine before it releases the manager; changes
    // nothing.
    void Uninit();

private:
    // The devices a transport is open with in the engine.
    using DeviceRecords = std::map<AudioDeviceKey, TavAEdeviceID>;

    [[nodiscard]] static const TavAEdeviceID* getAEDeviceID(IZeqMediaDevice* pDevice);
    static void convAEFormat(const _tagAudioRawFormat* pFormat, TavWaveFormat& wave);
    [[nodiscard]] CZeqAudioDataExternalTransport* getExternalTransport(IZeqExternalRenderer* renderer);
    void AddDevice2Map(const TavAEdeviceID& device);
    void RemoveDeviceInMap(const TavAEdeviceID& device);
    [[nodiscard]] uint32_t GetNumberInMap(const TavAEdeviceID& device) const;

    [[nodiscard]] ZEQRESULT OpenCapture(IZeqMediaDevice* pDevice, const TavAEdeviceID& record,
                                        const TavWaveFormat& wave, const _tagAudioRawFormat& format,
                                        IZeqExtendHandler* pExtendHandler);
    [[nodiscard]] ZEQRESULT OpenPlayback(const TavAEdeviceID& record, const TavWaveFormat& wave,
                                         const _tagAudioRawFormat& format, IZeqExtendHandler* pExtendHandler);
    [[nodiscard]] ZEQRESULT CloseCapture(const TavAEdeviceID& record, IZeqExtendHandler* pExtendHandler);
    [[nodiscard]] ZEQRESULT ClosePlayback(const TavAEdeviceID& record, IZeqExtendHandler* pExtendHandler);
    // Unlinks and deletes a transport no device uses any more.
    void RemoveTransport(CZeqAudioDataExternalTransport* transport);

    std::shared_ptr<DeviceManagerInterface> m_pDeviceManager;
    std::list<CZeqAudioDataExternalTransport*> m_listExternalTransport;
    corekit::CRkMutexThreadRecursive m_mutexExternalTransport;
    std::map<AudioDeviceKey, uint32_t> m_mapDeviceOpenCount;
    std::map<CZeqAudioDataExternalTransport*, DeviceRecords> m_mapTransportDevices;
};

// A new manager over the engine's device manager with one reference for the
// caller; null (after an error line) when it cannot be made.
[[nodiscard]] IZeqAudioDeviceManager* CreateAudioDeviceMgr(std::shared_ptr<DeviceManagerInterface> deviceManager);

} // namespace zeq
