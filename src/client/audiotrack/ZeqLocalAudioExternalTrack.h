#pragma once
#include <cstdint>
#include <memory>

#include "ZeqLocalAudioTrack.h"
#include "corekit/mutex.h"
#include "tavaudioengine/ITavAeAudioCapturePlatform.h"

namespace zeq {

// A send track whose capture device is the application. The track is the
// audio engine's capture platform: the application pushes PCM (8-bit
// unsigned, 16-bit signed or 32-bit float scaled to the 16-bit range)
// through its IZeqExternalInputter, and the track converts it to 16-bit,
// keeps the engine's capture format in step with what arrives, hands the
// application's timestamps to the transport and writes the samples into
// the engine's capture sink, from where they are processed, encoded and
// sent like microphone audio. Everything else is the microphone track's.
//
// Threads: the application serialises the life-cycle calls; pushes run on
// the pushing thread, which also restarts recording in the engine on a
// format change; the engine calls the platform operations on its threads.
// One mutex guards the format, the sink and the timing. It is held across
// no call into the engine: a push restarts recording and writes into the
// engine's sink (which runs the send side: renderers, processing, the
// transport, any of which may push again from inside) without it, and the
// engine calls the platform operations, which take it, on its own threads
// or from inside those calls. The codec's payload type is read from the
// codec record.
class CZeqLocalAudioExternalTrack : public CZeqLocalAudioTrack, public ITavAeAudioCapturePlatform {
public:
    explicit CZeqLocalAudioExternalTrack(std::weak_ptr<ITavAudioEngine> engine);
    ~CZeqLocalAudioExternalTrack() override;

    // IZeqMediaTrack
    ZEQRESULT SetCodec(IZeqMediaCodec* codec) override;
    ZEQRESULT SwitchCodec(IZeqMediaCodec* codec) override;
    ZEQRESULT Start(bool bStartDevice) override;
    ZEQRESULT StartCaptureEngine() override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT StopCaptureEngine() override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT DisposeAudioUnit4IOS() override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT MandatoryStartOrStopAudioUnit(bool) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT Stop() override;
    ZEQRESULT UnInit() override;
    ZEQRESULT GetExternalInputter(IZeqExternalInputter** ppInputter) override;
    ZEQRESULT CloseMediaDevice() override;

    // IZeqExternalInputter: raw PCM only, packages are not accepted.
    ZEQRESULT InputMediaData(IZeqMediaPackage*) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT InputMediaData(int64_t timestamp, ZeqMediaFormatType formatType, void* format, uint8_t* data,
                             uint32_t length) override;

    // Lets the transport send again.
    virtual ZEQRESULT OpenMediaDevice();
    // With acoustic processing the engine's record channel, without it a
    // capture channel of the channel manager.
    virtual ZEQRESULT Init(bool bAcousticProcessing);

    // ITavAeAudioCapturePlatform
    int32_t IsFormatSupport(const TavWaveFormat& format) override;
    int32_t GetDefaultFormat(TavWaveFormat* format) override;
    int32_t OpenDevice(TavWaveFormat* format) override;
    int32_t CloseDevice() override;
    int32_t StartCapture() override;
    int32_t StopCapture() override;
    int32_t SetDevice(const TavAEdeviceID* device) override;
    int32_t IsDeviceSet(const TavAEdeviceID* device) override;
    int32_t SetSink(ITavAeAudioDataSink* sink) override;

private:
    using CZeqLocalAudioTrack::Init;

    // The parts of a push, under m_mutexInput but the restart.
    [[nodiscard]] ZEQRESULT TakeFormat(const _tagAudioRawFormat& raw, const TavWaveFormat& pushed, uint32_t stamp,
                                       bool canRestart, bool& restart);
    void RestartRecording(const std::shared_ptr<ITavAudioEngine>& engine, const TavWaveFormat& pushed);
    void StoreFormat(const TavWaveFormat& pushed);
    void TraceUnsupportedWidth(uint16_t bits);
    [[nodiscard]] bool SameFormat(const TavWaveFormat& pushed) const;
    void TakeTiming(uint32_t timestamp, uint32_t length, uint32_t bytesPerSecond);
    void HandTimestamp(uint32_t timestamp);
    [[nodiscard]] bool ConvertSamples(const TavWaveFormat& pushed, const uint8_t* data, uint32_t length,
                                      const void*& samples, uint32_t& bytes) const;
    void ApplyCsi(uint32_t csi);

    TavWaveFormat m_format{};
    ITavAeAudioDataSink* m_pSink = nullptr;
    uint32_t m_uBaseTimestamp = 0;
    bool m_bTimestampBase = false;
    uint32_t m_uAccumulatedMs = 0;
    bool m_bNeedChangeDataType = false;
    uint32_t m_uInputCount = 0;
    corekit::CRkMutexThreadRecursive m_mutexInput;
};

} // namespace zeq
