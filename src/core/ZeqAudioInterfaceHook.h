#pragma once
#include "zeq/ZeqHookInterfaces.h"

namespace zeq {

// The default audio-module hook: every operation forwards to the audio
// engine's function of the same name.
class CZeqAudioInterfaceHook : public IZeqAudioInterfaceHook {
public:
    int32_t init() override { return 0; }
    std::shared_ptr<ITavAudioEngineWrapper> CreateInstance(const uint32_t& callId) override;
    int32_t ReleaseInstance(const uint32_t& callId) override;
    std::shared_ptr<DeviceManagerInterface> GetInterfaceV11(std::shared_ptr<ITavAudioEngine> engine) override;
    std::shared_ptr<AudioChannelManagerInterface>
    GetChannelManagerInterfaceV11(std::shared_ptr<ITavAudioEngine> engine) override;
    int32_t SetAudioEngineOption(int32_t option, void* value, uint32_t size) override;
    int32_t GetAudioEngineOption(int32_t option, void* value, uint32_t size) override;
    int32_t InitAudioModule(int32_t reserved) override;
    int32_t UninitAudioModule() override;
};

} // namespace zeq
