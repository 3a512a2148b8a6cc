#pragma once
#include <atomic>
#include <memory>
#include <mutex>

#include "device_table.h"
#include "tavaudioengine/ITavAudioEngine.h"

namespace tavaudioengine {
namespace detail {

class CDeviceManager : public DeviceManagerInterface {
public:
    int32_t SetIOSVPIOEnable(bool enable) override;
    int32_t SetCaptureRawDataEnable(bool enable) override;
    int32_t SetPlaybackRawDataEnable(bool enable) override;
    int32_t SetTrainSolutionFlag(bool enable) override;

private:
    std::atomic<bool> m_bIOSVPIO{false};
    std::atomic<bool> m_bCaptureRawData{false};
    std::atomic<bool> m_bPlaybackRawData{false};
    std::atomic<bool> m_bTrainSolution{false};

public:
    int32_t InitDevice(const TavAEdeviceID& device, const TavWaveFormat& format) override;
    int32_t SetExclusiveMode(const TavAEdeviceID& device, bool exclusive) override;
    int32_t SetCaptureDeviceFlag(bool flag) override;
    int32_t SetPlaybackDeviceFlag(bool flag) override;
    int32_t OpenDevice(const TavAEdeviceID& device, const TavWaveFormat& format, DeviceHandler* handler) override;
    int32_t CloseDevice(const TavAEdeviceID& device, DeviceHandler* handler) override;
    int32_t SetDeviceFormat(const TavAEdeviceID& device, const TavWaveFormat& format) override;

    CDeviceTable& Devices() { return m_devices; }

private:
    // Journals a call and runs it unless a test made it fail.
    template <class Body>
    int32_t Journaled(testing::DeviceManagerCall call, const std::string& entry, Body&& body);

    CDeviceTable m_devices;
};

class CChannelManager : public AudioChannelManagerInterface {
public:
    int32_t SetAECType(int32_t type, int32_t flag) override;
    int32_t SetAudioSharingMode(int32_t mode) override;

private:
    std::atomic<int32_t> m_iAECType{0};
    std::atomic<int32_t> m_iSharingMode{0};
};

class CDeviceEnumerator;

class CTavAudioEngine : public ITavAudioEngine {
public:
    explicit CTavAudioEngine(int32_t sampleRate);
    ~CTavAudioEngine() override;
    CTavAudioEngine(const CTavAudioEngine&) = delete;
    CTavAudioEngine& operator=(const CTavAudioEngine&) = delete;

    int32_t Init() override;
    int32_t Terminate() override;
    int32_t GetSampleRate() override { return m_iSampleRate; }
    int32_t GetDeviceEnumerator(ITAVDeviceEnumerator** ppEnumerator) override;
    int32_t SetCaptureDevice(const TavAEdeviceID* device) override;
    int32_t SetPlayDevice(const TavAEdeviceID* device) override;
    int32_t GetCaptureDevice(TavAEdeviceID* device) override;
    int32_t GetPlayDevice(TavAEdeviceID* device) override;
    int32_t DeviceChanged(int32_t type, int32_t deviceValue, int32_t moreValue) override;
    int32_t GetCodecCount() override;
    int32_t GetCodecByIndex(int32_t index, TavAECodecInst& codec) override;
    int32_t AddAudioEngineSink(ITavAudioEngineSink* sink) override;
    int32_t RemoveAudioEngineSink(ITavAudioEngineSink* sink) override;

    CDeviceManager& DeviceManager() { return m_deviceManager; }
    CChannelManager& ChannelManager() { return m_channelManager; }

private:
    // The device of one direction the application chose, if any.
    struct SelectedDevice {
        bool bSet = false;
        TavAEdeviceID device;
    };
    int32_t Select(int32_t flow, const TavAEdeviceID* device);
    int32_t Current(int32_t flow, TavAEdeviceID* device);
    SelectedDevice& Selected(int32_t flow) { return flow == 0 ? m_capture : m_playback; }

    const int32_t m_iSampleRate;
    std::atomic<bool> m_bRunning{false};
    CDeviceEnumerator* m_pDeviceEnumerator;  // one reference, held for the engine's life
    std::mutex m_deviceMutex;
    SelectedDevice m_capture;
    SelectedDevice m_playback;
    CDeviceManager m_deviceManager;
    CChannelManager m_channelManager;
};

class CTavAudioEngineWrapper : public ITavAudioEngineWrapper {
public:
    int32_t Init(int32_t* sampleRate, int32_t reserved, bool communicationDeviceAsDefault,
                 bool globalDeviceEnumeration, int32_t* status) override;
    std::weak_ptr<ITavAudioEngine> GetAudioEngine() override;
    int32_t StartCapture(long channelId) override;
    int32_t StopCapture(long channelId) override;
    int32_t StartPlayback() override;
    int32_t StopPlayback() override;
    int32_t StartAudioSharing() override;
    int32_t StopAudioSharing() override;
    int32_t DisposeCaptureUnit() override;
    int32_t DisposePlaybackUnit() override;
    int32_t SpecialInitCapture() override;
    int32_t SpecialInitPlayback() override;
    int32_t MandatoryStartOrStopPlaybackUnit(bool start) override;
    int32_t MandatoryStartOrStopCaptureUnit(bool start) override;

private:
    // A path call needs an engine; the counts let several users start and
    // stop one path.
    int32_t Change(std::atomic<int>& count, int delta);

    std::shared_ptr<CTavAudioEngine> m_pEngine;
    std::atomic<int> m_nCapture{0};
    std::atomic<int> m_nPlayback{0};
    std::atomic<int> m_nSharing{0};
};

} // namespace detail
} // namespace tavaudioengine
