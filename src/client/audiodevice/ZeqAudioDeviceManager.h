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

class CZeqAudioDataPlaybackEngMgr;

// Opens and closes audio devices of the call's audio engine for the tone
// player and the recorder. Playback devices are shared by counting their
// opens; a playback open with the playback engine manager as handler gives
// the device's playback engine to the audio engine. A capture open with an
// application renderer wraps it in one transport per renderer that the
// engine delivers captured audio into; the transport is deleted when the
// last device open with it closes.
//
// Each device has a small state: closed, opening, open (with its count of
// holders and the handler the engine has it open with), closing, or
// detached (its playback engine taken away by Uninit while holders remain).
// One thread at a time drives a device's engine calls: the one that moved
// it to opening or closing. Another Open or Close of a device in either
// state answers ZEQ_E_INVALIDSTATUS at once instead of waiting, so no
// caller ever waits here for a device call: a close waits for a block in
// delivery, and the renderer that block is delivered into may call this
// manager from inside it. Capture devices are not shared: an Open of an
// open one is refused. A device is always closed with the handler it was
// opened with, and a close the engine refuses leaves the device open and
// counted, so that a later Close can try again.
//
// One mutex guards the transports and the device states. It is never held
// while the engine's device manager is called. A transport comes off the
// list under the mutex and is deleted outside it (its deletion waits for a
// delivery in progress). Lock order: this mutex, then a transport's own
// lock, then the playback engine manager's.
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

    // Called by the media engine before it frees its playback engine
    // manager: every playback device the engine pulls from a playback
    // engine is closed in the engine, and its holders' later Closes only
    // count down. False (after a warning line) when the engine refused to
    // close one: its playback engine must then outlive the engine's device.
    [[nodiscard]] bool Uninit();

private:
    enum class EngineState { Closed, Opening, Open, Closing, Detached };
    struct DeviceState {
        EngineState engine = EngineState::Closed;
        TavAEdeviceID record{};
        // Playback: the holders told "opened". Capture devices are not
        // shared: 1 while open.
        uint32_t count = 0;
        // What the engine has the device open with.
        DeviceHandler* handler = nullptr;
        // Playback: the playback engine manager whose engine is the handler.
        CZeqAudioDataPlaybackEngMgr* engines = nullptr;
        // Capture: the renderer's transport given to the device, if any.
        CZeqAudioDataExternalTransport* transport = nullptr;
    };
    // How a caller may go on with a device, decided under the mutex.
    enum class Step { Drive, Done, Busy };

    [[nodiscard]] static const TavAEdeviceID* getAEDeviceID(IZeqMediaDevice* pDevice);
    static void convAEFormat(const _tagAudioRawFormat* pFormat, TavWaveFormat& wave);
    [[nodiscard]] CZeqAudioDataExternalTransport* getExternalTransport(IZeqExternalRenderer* renderer);

    [[nodiscard]] ZEQRESULT OpenCapture(IZeqMediaDevice* pDevice, const TavAEdeviceID& record,
                                        const TavWaveFormat& wave, const _tagAudioRawFormat& format,
                                        IZeqExtendHandler* pExtendHandler);
    [[nodiscard]] ZEQRESULT OpenPlayback(const TavAEdeviceID& record, const TavWaveFormat& wave,
                                         const _tagAudioRawFormat& format, IZeqExtendHandler* pExtendHandler);
    // The engine calls of a first playback open; no lock held.
    [[nodiscard]] int32_t OpenPlaybackDevice(const TavAEdeviceID& record, const TavWaveFormat& wave,
                                             const _tagAudioRawFormat& format, IZeqExtendHandler* pExtendHandler,
                                             DeviceState& opened);
    [[nodiscard]] ZEQRESULT CloseCapture(const TavAEdeviceID& record);
    [[nodiscard]] ZEQRESULT ClosePlayback(const TavAEdeviceID& record, IZeqExtendHandler* pExtendHandler);
    // Closes an open device in the engine with the handler it was opened
    // with; the caller drives it. A refusal puts the device back as open.
    [[nodiscard]] ZEQRESULT CloseOpenDevice(const TavAEdeviceID& record);
    // Makes the renderer's transport for a device being opened, when the
    // renderer has none yet; under the mutex.
    [[nodiscard]] CZeqAudioDataExternalTransport* NewTransport(IZeqExternalRenderer* renderer);
    // Forgets a device; the transport it used comes off the list when no
    // other device uses it, and is handed back for deletion once the mutex
    // is released. Under the mutex.
    [[nodiscard]] CZeqAudioDataExternalTransport* ForgetDevice(const AudioDeviceKey& key);
    [[nodiscard]] CZeqAudioDataExternalTransport* UnlinkTransport(CZeqAudioDataExternalTransport* transport);
    // The device's state for a caller that found it opening or closing:
    // a warning line, then the refusal.
    [[nodiscard]] ZEQRESULT Refuse(const char* caller) const;
    // Deletes a transport with no lock held: a delivery in progress ends first.
    static void DeleteTransport(CZeqAudioDataExternalTransport* transport);

    std::shared_ptr<DeviceManagerInterface> m_pDeviceManager;
    std::list<CZeqAudioDataExternalTransport*> m_listExternalTransport;
    corekit::CRkMutexThreadRecursive m_mutexExternalTransport;
    std::map<AudioDeviceKey, DeviceState> m_mapDevices;
};

// A new manager over the engine's device manager with one reference for the
// caller; null (after an error line) when it cannot be made.
[[nodiscard]] IZeqAudioDeviceManager* CreateAudioDeviceMgr(std::shared_ptr<DeviceManagerInterface> deviceManager);

} // namespace zeq
