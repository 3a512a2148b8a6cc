#pragma once
// A playback platform for tests of the audio engine stand-in: it keeps the
// engine's sink, answers its format and records the calls it gets.
#include <string>
#include <vector>

#include "tavaudioengine/ITavAeAudioPlayPlatform.h"

namespace zeqtest {

// A playback platform that keeps the engine's sink and answers a format.
class RecordingPlayPlatform : public ITavAeAudioPlayPlatform {
public:
    int32_t QueryPlatformKind() override { return -1; }
    int32_t IsFormatSupport(const TavWaveFormat&) override { return 0; }
    int32_t GetDefaultFormat(TavWaveFormat* out) override
    {
        *out = format;
        return 0;
    }
    int32_t OpenDevice(TavWaveFormat*) override { return Note("open"); }
    int32_t CloseDevice() override { return Note("close"); }
    int32_t StartPlayback() override { return Note("start"); }
    int32_t StopPlayback() override { return Note("stop"); }
    int32_t SetDevice(const TavAEdeviceID*) override { return 0; }
    int32_t IsDeviceSet(const TavAEdeviceID*) override { return 0; }
    int32_t SetSink(ITavAeAudioPlaybackDataSink* s) override
    {
        sink = s;
        return Note(s ? "sink" : "sink(null)");
    }
    int32_t QueryPlaybackLatency() override { return 0; }
    void AddCaptureTimer(IUnifiedTimer*) override {}
    void RmvCaptureTimer(IUnifiedTimer*) override {}
    int32_t QueryDeviceBufferSize() override { return -1; }
    int32_t QueryDeviceChannelMask() override { return -1; }
    void NotifyRouteChanged() override {}
    int32_t ReopenDevice() override { return -1; }
    void NotifyInterruptionBegin() override {}
    void NotifyInterruptionEnd() override {}
    int32_t GetDeviceSpecificInfo() override { return -1; }
    int32_t SetDeviceSpecificInfo() override { return -1; }

    int32_t Note(const char* call)
    {
        calls.push_back(call);
        return 0;
    }
    TavWaveFormat format{28, 1, 2, 48000, 192000, 4, 16, 0, 0, {0, 0, 0}};
    ITavAeAudioPlaybackDataSink* sink = nullptr;
    std::vector<std::string> calls;
};

} // namespace zeqtest
