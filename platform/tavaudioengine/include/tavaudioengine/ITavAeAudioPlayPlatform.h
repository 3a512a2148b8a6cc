#pragma once
#include <cstdint>

#include "tavaudioengine/AudioDevicePropertyManager.h"
#include "tavaudioengine/ITAVVolumeControlProtocol.h"
#include "tavaudioengine/ITavAeAudioPlaybackDataSink.h"
#include "tavaudioengine/IUnifiedTimer.h"
#include "tavaudioengine/TavAEdeviceID.h"
#include "tavaudioengine/TavWaveFormat.h"

// A playback device that the application supplies in place of the engine's
// own (ITavAudioEngine::SetPlaybackDataPlatform). The engine calls it on its
// own threads; the operations without a meaning of their own here carry the
// stand-in's names and are never called by it.
class ITavAeAudioPlayPlatform : public ITAVVolumeControlProtocol, public AudioDevicePropertyManager {
public:
    ~ITavAeAudioPlayPlatform() override = default;
    virtual int32_t QueryPlatformKind() = 0;
    virtual int32_t IsFormatSupport(const TavWaveFormat& format) = 0;
    virtual int32_t GetDefaultFormat(TavWaveFormat* format) = 0;
    virtual int32_t OpenDevice(TavWaveFormat* format) = 0;
    virtual int32_t CloseDevice() = 0;
    virtual int32_t StartPlayback() = 0;
    virtual int32_t StopPlayback() = 0;
    virtual int32_t SetDevice(const TavAEdeviceID* device) = 0;
    virtual int32_t IsDeviceSet(const TavAEdeviceID* device) = 0;
    // The engine's sink, null when the engine lets go of the platform.
    virtual int32_t SetSink(ITavAeAudioPlaybackDataSink* sink) = 0;
    virtual int32_t QueryPlaybackLatency() = 0;
    virtual void AddCaptureTimer(IUnifiedTimer* timer) = 0;
    virtual void RmvCaptureTimer(IUnifiedTimer* timer) = 0;
    virtual int32_t QueryDeviceBufferSize() = 0;
    virtual int32_t QueryDeviceChannelMask() = 0;
    virtual void NotifyRouteChanged() = 0;
    virtual int32_t ReopenDevice() = 0;
    virtual void NotifyInterruptionBegin() = 0;
    virtual void NotifyInterruptionEnd() = 0;
    virtual int32_t GetDeviceSpecificInfo() = 0;
    virtual int32_t SetDeviceSpecificInfo() = 0;
};
