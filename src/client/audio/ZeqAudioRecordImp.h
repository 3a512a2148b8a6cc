#pragma once
#include <cstdint>
#include <memory>

#include "ZeqAudioRecordDataRender.h"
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
// The lock serialises StartRecord, StopRecord, Close, GetVoiceLevel and
// destruction; Open and SetAudioDeviceMgrSink take none.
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
    // Closes the device through the device manager when it runs; lock held.
    [[nodiscard]] ZEQRESULT CloseDevice(const char* caller);

    IZeqAudioDeviceManager* m_pDeviceMgr = nullptr;
    std::unique_ptr<CZeqAudioRecordDataRender> m_pDataRender;
    const uint32_t m_uCallID;
    corekit::CRkMutexThreadRecursive m_mutex;
    IZeqMediaDevice* m_pDevice = nullptr;
    bool m_bOpened = false;
    uint32_t m_uLevelQueries = 0;
};

// A new recorder for the call with one reference for the caller; no Init.
[[nodiscard]] IZeqAudioRecord* CreateLocalAudioRecord(const uint32_t& callId);

} // namespace zeq
