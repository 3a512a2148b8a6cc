#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>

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
// One mutex guards the transports, the devices using them and the open
// counts. It is never held while the engine's device manager is called: a
// close waits for a block in delivery, and the renderer that block is
// delivered into may call this manager from inside it. A device whose open
// or close is under way on one thread is marked busy meanwhile; another
// Open or Close of that device answers ZEQ_E_INVALIDSTATUS instead of
// waiting, so that no caller ever waits here for a device call. A transport
// comes off the lists under the mutex and is deleted outside it (its
// deletion waits for a delivery in progress). Lock order: this mutex, then
// a transport's own lock, then the playback engine manager's.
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
    // The engine calls of a first playback open; no lock held.
    [[nodiscard]] int32_t OpenPlaybackDevice(const TavAEdeviceID& record, const TavWaveFormat& wave,
                                             const _tagAudioRawFormat& format, IZeqExtendHandler* pExtendHandler);
    // Brings a playback device to its count: open while it is above 0.
    // The caller has marked the device busy; the mark ends here.
    [[nodiscard]] ZEQRESULT DrivePlayback(const TavAEdeviceID& record, bool bOpener);
    [[nodiscard]] ZEQRESULT ClosePlaybackDevice(const TavAEdeviceID& record, IZeqExtendHandler* pExtendHandler);
    [[nodiscard]] ZEQRESULT CloseCapture(const TavAEdeviceID& record, IZeqExtendHandler* pExtendHandler);
    [[nodiscard]] ZEQRESULT ClosePlayback(const TavAEdeviceID& record, IZeqExtendHandler* pExtendHandler);
    // Unlinks a transport no device uses any more, under the mutex; the
    // caller deletes what it hands back once the mutex is released.
    [[nodiscard]] CZeqAudioDataExternalTransport* UnlinkTransport(CZeqAudioDataExternalTransport* transport);
    // Marks the device busy, under the mutex; false (after a warning line)
    // when another thread's open or close of it is under way.
    [[nodiscard]] bool ClaimDevice(const TavAEdeviceID& record, const char* caller);
    void ReleaseDevice(const TavAEdeviceID& record);
    // Deletes a transport with no lock held: a delivery in progress ends first.
    static void DeleteTransport(CZeqAudioDataExternalTransport* transport);

    std::shared_ptr<DeviceManagerInterface> m_pDeviceManager;
    std::list<CZeqAudioDataExternalTransport*> m_listExternalTransport;
    corekit::CRkMutexThreadRecursive m_mutexExternalTransport;
    std::map<AudioDeviceKey, uint32_t> m_mapDeviceOpenCount;
    std::map<CZeqAudioDataExternalTransport*, DeviceRecords> m_mapTransportDevices;
    std::set<AudioDeviceKey> m_setBusyDevices;
    // Playback devices the engine has open, and what the last open of each
    // asked for (a thread that brings a device to its count opens it so).
    struct PlaybackArgs {
        TavWaveFormat wave;
        _tagAudioRawFormat format;
        IZeqExtendHandler* handler;
    };
    std::set<AudioDeviceKey> m_setOpenPlayback;
    std::map<AudioDeviceKey, PlaybackArgs> m_mapPlaybackArgs;
};

// A new manager over the engine's device manager with one reference for the
// caller; null (after an error line) when it cannot be made.
[[nodiscard]] IZeqAudioDeviceManager* CreateAudioDeviceMgr(std::shared_ptr<DeviceManagerInterface> deviceManager);

} // namespace zeq
