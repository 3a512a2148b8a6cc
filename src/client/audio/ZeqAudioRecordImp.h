#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "ZeqAudioRecordDataRender.h"
#include "ZeqDeviceOpening.h"
#include "ZeqUnknown.h"
#include "corekit/mutex.h"
#include "zeq/IZeqAudioDeviceManager.h"
#include "zeq/IZeqAudioRecordInternal.h"

namespace zeq {

// The call's audio recorder. It does not capture itself: StartRecord opens
// the remembered capture device through the media engine's audio device
// manager with its data render as handler, and the audio engine delivers
// every captured block to that render, which fans it out to the sinks.
//
// The lock guards the remembered device, the device manager and the sinks'
// hand-over; it is never held while the device manager opens or closes the
// device, since a close waits for a block in delivery and the data sinks
// may call the recorder from inside it (GetVoiceLevel, StopRecord, Close).
// The device's open state goes through CZeqDeviceOpening. The data render
// is made with the recorder and lives as long as the device manager may
// deliver into it: when a close is refused the device stays open and
// remembered, and a recorder that goes with its device still open leaves
// its render behind, emptied of sinks, rather than free it under a delivery.
class CZeqAudioRecordImp : public IZeqAudioRecordInternal, public CZeqUnknown {
public:
    explicit CZeqAudioRecordImp(uint32_t callId);
    ~CZeqAudioRecordImp() override;

    CZeqAudioRecordImp(const CZeqAudioRecordImp&) = delete;
    CZeqAudioRecordImp& operator=(const CZeqAudioRecordImp&) = delete;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    ZEQRESULT Init() override;
    ZEQRESULT Open(IZeqMediaDevice* pDevice, IZeqAudioRecordDataSink* pSink) override;
    ZEQRESULT Close(IZeqAudioRecordDataSink* pSink) override;
    ZEQRESULT StartRecord() override;
    ZEQRESULT StopRecord() override;
    float GetVoiceLevel() override;

    // Takes over the reference passed; null leaves the stored manager.
    void SetAudioDeviceMgrSink(IZeqAudioDeviceManager* pMgr);

private:
    // Closes the device through the device manager when it runs; no lock
    // held.
    [[nodiscard]] ZEQRESULT CloseDevice(const char* caller);
    // The data render once Init has run, or null.
    [[nodiscard]] CZeqAudioRecordDataRender* Render() const { return m_bInited.load() ? m_pDataRender.get() : nullptr; }
    // The device manager's open or close of the remembered device.
    [[nodiscard]] bool CallDeviceManager(bool bOpen, ZEQRESULT& result, const char* caller);

    IZeqAudioDeviceManager* m_pDeviceMgr = nullptr;
    std::unique_ptr<CZeqAudioRecordDataRender> m_pDataRender;
    const uint32_t m_uCallID;
    corekit::CRkMutexThreadRecursive m_mutex;
    IZeqMediaDevice* m_pDevice = nullptr;
    // The device the device manager holds open, with a reference.
    IZeqMediaDevice* m_pOpenedDevice = nullptr;
    CZeqDeviceOpening m_opening;
    // Set by Init: the render is taken for use from then on.
    std::atomic<bool> m_bInited{false};
    std::atomic<uint32_t> m_uLevelQueries{0};
};

// A new recorder for the call with one reference for the caller; no Init.
[[nodiscard]] IZeqAudioRecord* CreateLocalAudioRecord(const uint32_t& callId);

} // namespace zeq
