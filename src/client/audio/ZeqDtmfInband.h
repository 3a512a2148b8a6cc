#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>

#include "ZeqDeviceOpening.h"
#include "ZeqDtmfGenerator.h"
#include "ZeqUnknown.h"
#include "corekit/mutex.h"
#include "corekit/timer.h"
#include "tavaudioengine/TavAEdeviceID.h"
#include "zeq/IZeqAudioDeviceManager.h"
#include "zeq/IZeqAudioTrackStatusSink.h"
#include "zeq/IZeqRingTone.h"

namespace zeq {

class CZeqAudioDataPlaybackEngMgr;
class CZeqAudioDataProvider;

// The tone player. An in-band player (type 1) is added to an audio track as
// external processing and replaces the track's audio by the keys' tones,
// each after 40 ms of silence. A local player (type 2) plays keys, one per
// 150 ms tick of its timer on thread 0, and ring clips on an output device
// through the local playback engines.
//
// The queue lock guards the key queue, the idle counter and the in-band
// state; the device lock guards the device, the managers and the stores
// into the providers. Order: queue lock, then device lock. Neither is held
// while the device manager opens or closes the device or the status sink is
// told: the close waits for a block in delivery, and the ring clip's play
// status sink is called from inside it and may call the player again. The
// device's open state goes through CZeqDeviceOpening; the providers stay on
// the playback engine the device was opened with until it is closed.
class CZeqDtmfInband : public IZeqRingTone, public CZeqUnknown, public corekit::CRkTimerWrapperIDSink {
public:
    CZeqDtmfInband(uint32_t callId, EnumRingToneType type);
    ~CZeqDtmfInband() override;

    CZeqDtmfInband(const CZeqDtmfInband&) = delete;
    CZeqDtmfInband& operator=(const CZeqDtmfInband&) = delete;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    ZEQRESULT Init() override;
    ZEQRESULT Open(IZeqMediaDevice* pDevice) override;
    ZEQRESULT Close() override;
    ZEQRESULT StartDTMF(ZeqDTMFEvent eKey, int16_t sVolume, uint16_t uDurationMs) override;
    ZEQRESULT StartRingTone(uint8_t* pData, _tagAudioRawFormat* pFormat, uint32_t uLength, uint32_t uPlaySeconds,
                            IZeqMediaDevice* pDevice) override;
    ZEQRESULT StopRingTone() override;
    float GetVoiceLevel() override;
    ZEQRESULT SetAudioPlayStatusSink(IZeqLocalPlayStatusSink* pSink) override;
    ZEQRESULT GetRingtoneDevice(IZeqMediaDevice** ppDevice) override;

    void OnTimer(corekit::CRkTimerWrapperID* aId) override;
    ZEQRESULT OnMediaProcessing(ZeqMediaFormatType type, _tagAudioRawFormat* format, uint8_t* data, uint32_t length,
                                const void* context, uint32_t contextValue) override;

    // Null detaches the playback engine manager (not owned).
    void SetAudioDataMgrSink(CZeqAudioDataPlaybackEngMgr* pMgr);
    // Takes over the reference passed; null is ignored.
    void SetAudioDeviceMgrSink(IZeqAudioDeviceManager* pMgr);
    // Not owned; told when the device opens and closes.
    void SetAudioTrackStatusSink(IZeqAudioTrackStatusSink* pSink);

    static constexpr uint32_t kMaxRingToneLength = 23040000;
    static constexpr uint32_t kTonePeriodMs = 150;
    static constexpr uint32_t kIdleTicksBeforeStop = 5;

private:
    struct DtmfKey {
        int16_t key;
        int16_t volume;
        uint16_t durationMs;
    };

    // Generates one key and stores it into the DTMF provider.
    [[nodiscard]] ZEQRESULT PlayDTMF(int16_t key, int16_t volume, uint16_t durationMs);
    // The rate keys are generated at: 8000 Hz in-band, the player's own
    // rate otherwise.
    [[nodiscard]] uint32_t ToneRate() const;
    // The engine record of the device the providers play on (the opened
    // one while open, the remembered one otherwise), or null when it is no
    // audio device of the engine; device lock held.
    [[nodiscard]] const TavAEdeviceID* DeviceRecord() const;
    // The manager of the playback engines the providers play on; device
    // lock held.
    [[nodiscard]] CZeqAudioDataPlaybackEngMgr* PlaybackManager() const
    {
        return m_pOpenedDevice ? m_pOpenedDataMgr : m_pAudioDataMgrSink;
    }
    // Registers a provider with that playback engine (nothing without device
    // or manager), or unregisters it from the engine it was registered with,
    // which is remembered: the device or the manager may have changed since,
    // and a provider must never be freed while an engine lists it. Device
    // lock held.
    void AttachProvider(CZeqAudioDataProvider* provider);
    void DetachProvider(CZeqAudioDataProvider* provider);
    struct ProviderPlace {
        TavAEdeviceID device{};
        CZeqAudioDataPlaybackEngMgr* manager = nullptr;
    };
    [[nodiscard]] ProviderPlace& PlaceOf(const CZeqAudioDataProvider* provider)
    {
        return provider == m_pDtmfProvider.get() ? m_dtmfPlace : m_ringPlace;
    }
    // The idle stop of the timer; no lock held.
    void StopTimerIdle();
    // Opens the remembered device, or tells the sink, closes the open
    // device through the device manager and takes both providers off its
    // playback engine; no lock held.
    [[nodiscard]] ZEQRESULT WantOpen(bool bOpen);
    // The open or the close itself, for CZeqDeviceOpening.
    [[nodiscard]] bool OpenCall(ZEQRESULT& result);
    [[nodiscard]] bool CloseCall(ZEQRESULT& result);
    // Lets go of the opened device: the providers leave its playback
    // engine and its reference goes.
    void ForgetOpenedDevice();
    // Writes k tone samples into the block (every channel of a frame).
    static void WriteTone(uint8_t* data, const float* tone, uint32_t frames, uint32_t channels, int32_t bits);
    // No lock held.
    void TellSink(AUDIOTRACKSTATUS status);

    IZeqAudioTrackStatusSink* m_pSink = nullptr;
    CZeqAudioDataPlaybackEngMgr* m_pAudioDataMgrSink = nullptr;
    IZeqAudioDeviceManager* m_pAudioDeviceMgrSink = nullptr;
    IZeqMediaDevice* m_DTMFDevice = nullptr;
    std::unique_ptr<CZeqAudioDataProvider> m_pDtmfProvider;
    // Shared so that it is called, and freed, outside the device lock: its
    // play status sink is called under the provider's notice lock, and a
    // sink that calls the player takes the device lock.
    std::shared_ptr<CZeqAudioDataProvider> m_pRingProvider;
    const uint32_t m_uCallId;
    bool m_bInit = false;
    DtmfOscillators m_oscillators;
    std::deque<DtmfKey> m_keys;
    CZeqDeviceOpening m_opening;
    // While open: the device (with a reference) and the playback engine
    // manager it was opened with.
    IZeqMediaDevice* m_pOpenedDevice = nullptr;
    CZeqAudioDataPlaybackEngMgr* m_pOpenedDataMgr = nullptr;
    // Where each provider is registered; under the device lock.
    ProviderPlace m_dtmfPlace;
    ProviderPlace m_ringPlace;
    std::atomic<bool> m_bTimerRunning{false};
    std::unique_ptr<int16_t[]> m_pSamples;
    int16_t m_sSampleCapacity = 9600;
    const uint16_t m_uSampleRate = 48000;
    bool m_bCanBeOpen = false;
    corekit::CRkMutexThreadRecursive m_deviceMutex;
    corekit::CRkMutexThreadRecursive m_queueMutex;
    uint32_t m_uLevelQueries = 0;
    uint32_t m_uIdleTicks = 0;
    corekit::CRkTimerWrapperID m_timer;
    const EnumRingToneType m_eType;
    std::unique_ptr<float[]> m_pToneFloats;
    uint32_t m_uToneFloatCapacity = 0;
    bool m_bInbandPlaying = false;
    uint32_t m_uMutedBytes = 0;
    uint32_t m_uMuteLength = 0;
    // Set by the destructor under the queue lock: a tick that comes later
    // leaves the timer alone, so that only one thread cancels it at a time.
    bool m_bDestroying = false;
};

// A new player of `type` with one reference for the caller; no Init.
[[nodiscard]] IZeqRingTone* CreateLocalAudioPlay(uint32_t callId, EnumRingToneType type);

} // namespace zeq
