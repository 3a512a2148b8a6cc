#pragma once
#include <cstdint>
#include <memory>

#include "tavaudioengine/ITAVDeviceEnumerator.h"
#include "tavaudioengine/TavAEdeviceID.h"
#include "tavaudioengine/DeviceHandler.h"
#include "tavaudioengine/TavWaveFormat.h"

class ITavAudioEngineSink;

// Results of a device selection besides 0 and -1.
constexpr int32_t kTavAEDeviceNotFound = 0x46014162;    // not in the system's device list
constexpr int32_t kTavAEDeviceWrongFlow = 0x46014163;   // a capture device for playback or the reverse
constexpr int32_t kTavAEDeviceOpenFailed = 0x46014167;  // the device would not open

struct TavAECodecInst;

// The per-call audio engine. Results: 0 success, -1 failure unless told.
class ITavAudioEngine {
public:
    virtual ~ITavAudioEngine() = default;
    virtual int32_t Init() = 0;
    virtual int32_t Terminate() = 0;
    virtual int32_t GetSampleRate() = 0;
    // Hands out the engine's device enumerator with one reference for the
    // caller; on failure the pointer is left null.
    virtual int32_t GetDeviceEnumerator(ITAVDeviceEnumerator** ppEnumerator) = 0;
    // Selects the device the engine captures from or plays to.
    virtual int32_t SetCaptureDevice(const TavAEdeviceID* device) = 0;
    virtual int32_t SetPlayDevice(const TavAEdeviceID* device) = 0;
    // Fills the record of the device in use: the selected one, else the
    // system default of that direction.
    virtual int32_t GetCaptureDevice(TavAEdeviceID* device) = 0;
    virtual int32_t GetPlayDevice(TavAEdeviceID* device) = 0;
    // The application's word that the devices changed; the engine re-reads
    // them as the type says.
    virtual int32_t DeviceChanged(int32_t type, int32_t deviceValue, int32_t moreValue) = 0;
    // The codecs the engine offers: their number, and the record of one of
    // them (-1 when the engine has no record for the index).
    virtual int32_t GetCodecCount() = 0;
    virtual int32_t GetCodecByIndex(int32_t index, TavAECodecInst& codec) = 0;
    // The engine's events go to the sink until it is removed; the engine
    // holds it only while it calls it. -1 for a null sink, one already added
    // (Add) or one that is not (Remove).
    virtual int32_t AddAudioEngineSink(ITavAudioEngineSink* sink) = 0;
    virtual int32_t RemoveAudioEngineSink(ITavAudioEngineSink* sink) = 0;
};

// Owns the audio engine of one call and starts and stops its audio paths as
// a whole.
class ITavAudioEngineWrapper {
public:
    virtual ~ITavAudioEngineWrapper() = default;
    // Makes the call's audio engine at *sampleRate and writes 0 into *status
    // when it is ready.
    virtual int32_t Init(int32_t* sampleRate, int32_t reserved, bool communicationDeviceAsDefault,
                         bool globalDeviceEnumeration, int32_t* status) = 0;
    virtual std::weak_ptr<ITavAudioEngine> GetAudioEngine() = 0;
    virtual int32_t StartCapture(long channelId) = 0;
    virtual int32_t StopCapture(long channelId) = 0;
    virtual int32_t StartPlayback() = 0;
    virtual int32_t StopPlayback() = 0;
    virtual int32_t StartAudioSharing() = 0;
    virtual int32_t StopAudioSharing() = 0;
    virtual int32_t DisposeCaptureUnit() = 0;
    virtual int32_t DisposePlaybackUnit() = 0;
    virtual int32_t SpecialInitCapture() = 0;
    virtual int32_t SpecialInitPlayback() = 0;
    virtual int32_t MandatoryStartOrStopPlaybackUnit(bool start) = 0;
    virtual int32_t MandatoryStartOrStopCaptureUnit(bool start) = 0;
};

// One wrapper per call id, made on the first request.
class CTavAudioEngineWrapperManager {
public:
    static std::shared_ptr<ITavAudioEngineWrapper> CreateInstance(uint32_t callId);
    // 0 when the call had a wrapper, -1 otherwise.
    static int32_t ReleaseInstance(uint32_t callId);
};

// The device settings of one audio engine.
class DeviceManagerInterface {
public:
    virtual ~DeviceManagerInterface() = default;
    virtual int32_t SetIOSVPIOEnable(bool enable) = 0;
    virtual int32_t SetCaptureRawDataEnable(bool enable) = 0;
    virtual int32_t SetPlaybackRawDataEnable(bool enable) = 0;
    virtual int32_t SetTrainSolutionFlag(bool enable) = 0;

    // The device manager of an engine made by this framework; empty for any
    // other engine or none.
    static std::shared_ptr<DeviceManagerInterface> GetInterfaceV11(std::shared_ptr<ITavAudioEngine> engine);

    // Opening devices for the library's own players and recorder. A device
    // is initialised with a format, then opened with the handler the engine
    // delivers captured audio into or pulls playback audio from (null: none),
    // and closed with that same handler. 0 success; an engine that cannot
    // open devices answers -1.
    virtual int32_t InitDevice(const TavAEdeviceID& /*device*/, const TavWaveFormat& /*format*/) { return -1; }
    virtual int32_t SetExclusiveMode(const TavAEdeviceID& /*device*/, bool /*exclusive*/) { return -1; }
    virtual int32_t SetCaptureDeviceFlag(bool /*flag*/) { return -1; }
    virtual int32_t SetPlaybackDeviceFlag(bool /*flag*/) { return -1; }
    virtual int32_t OpenDevice(const TavAEdeviceID& /*device*/, const TavWaveFormat& /*format*/,
                               DeviceHandler* /*handler*/) { return -1; }
    virtual int32_t CloseDevice(const TavAEdeviceID& /*device*/, DeviceHandler* /*handler*/) { return -1; }
    virtual int32_t SetDeviceFormat(const TavAEdeviceID& /*device*/, const TavWaveFormat& /*format*/) { return -1; }
};

// The channel settings of one audio engine.
class AudioChannelManagerInterface {
public:
    virtual ~AudioChannelManagerInterface() = default;
    virtual int32_t SetAECType(int32_t type, int32_t flag) = 0;
    virtual int32_t SetAudioSharingMode(int32_t mode) = 0;

    static std::shared_ptr<AudioChannelManagerInterface> GetChannelManagerInterfaceV11(
        std::shared_ptr<ITavAudioEngine> engine);
};
