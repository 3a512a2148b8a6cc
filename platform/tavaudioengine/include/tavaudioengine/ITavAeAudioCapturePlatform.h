#pragma once
#include <cstdint>

#include "tavaudioengine/AudioDevicePropertyManager.h"
#include "tavaudioengine/ITavAeAudioDataSink.h"
#include "tavaudioengine/IUnifiedTimer.h"
#include "tavaudioengine/TavAEdeviceID.h"
#include "tavaudioengine/TavWaveFormat.h"

// A capture device that the application supplies in place of the engine's
// own (ITavAudioEngine::SetExternalCapturePlatform). When the engine starts
// recording it asks the platform for its format, opens it, gives it the
// engine's sink and starts it; the platform then writes into the sink. The
// operations after SetSink have no meaning here; they carry the stand-in's
// names and bodies every platform keeps.
class ITavAeAudioCapturePlatform : public AudioDevicePropertyManager {
public:
    ~ITavAeAudioCapturePlatform() override = default;
    virtual int32_t IsFormatSupport(const TavWaveFormat& format) = 0;
    virtual int32_t GetDefaultFormat(TavWaveFormat* format) = 0;
    virtual int32_t OpenDevice(TavWaveFormat* format) = 0;
    virtual int32_t CloseDevice() = 0;
    virtual int32_t StartCapture() = 0;
    virtual int32_t StopCapture() = 0;
    virtual int32_t SetDevice(const TavAEdeviceID* device) = 0;
    virtual int32_t IsDeviceSet(const TavAEdeviceID* device) = 0;
    // The engine's sink, null when the engine lets go of the platform.
    virtual int32_t SetSink(ITavAeAudioDataSink* sink) = 0;

    virtual int32_t QueryCaptureLatency() { return 0; }
    virtual void AddCaptureTimer(IUnifiedTimer* /*timer*/) {}
    virtual int32_t QueryDeviceBufferSize() { return 0; }
    virtual int32_t QueryDeviceChannelMask() { return -1; }
    virtual int32_t QueryDeviceFlowMask() { return -1; }
    virtual void NotifyRouteChanged() {}
    virtual int32_t ReopenDevice() { return kNotImplemented; }
    virtual int32_t ResetDevice() { return kNotImplemented; }
    virtual void NotifyInterruptionBegin() {}
    virtual void NotifyInterruptionEnd() {}
    virtual int32_t GetDeviceSpecificInfo() { return kNotImplemented; }
    virtual int32_t SetDeviceSpecificInfo() { return kNotImplemented; }

protected:
    static constexpr int32_t kNotImplemented = 0x46004004;
};
