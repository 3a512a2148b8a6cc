#include "ZeqAudioInterfaceHook.h"

#include "tavaudioengine/ITavAudioEngine.h"
#include "tavaudioengine/module.h"

namespace zeq {

std::shared_ptr<ITavAudioEngineWrapper> CZeqAudioInterfaceHook::CreateInstance(const uint32_t& callId)
{
    return CTavAudioEngineWrapperManager::CreateInstance(callId);
}

int32_t CZeqAudioInterfaceHook::ReleaseInstance(const uint32_t& callId)
{
    return CTavAudioEngineWrapperManager::ReleaseInstance(callId);
}

std::shared_ptr<DeviceManagerInterface> CZeqAudioInterfaceHook::GetInterfaceV11(std::shared_ptr<ITavAudioEngine> engine)
{
    return DeviceManagerInterface::GetInterfaceV11(engine);
}

std::shared_ptr<AudioChannelManagerInterface>
CZeqAudioInterfaceHook::GetChannelManagerInterfaceV11(std::shared_ptr<ITavAudioEngine> engine)
{
    return AudioChannelManagerInterface::GetChannelManagerInterfaceV11(engine);
}

int32_t CZeqAudioInterfaceHook::SetAudioEngineOption(int32_t option, void* value, uint32_t size)
{
    return ::SetAudioEngineOption(option, value, size);
}

int32_t CZeqAudioInterfaceHook::GetAudioEngineOption(int32_t option, void* value, uint32_t size)
{
    return ::GetAudioEngineOption(option, value, size);
}

int32_t CZeqAudioInterfaceHook::InitAudioModule(int32_t reserved) { return ::InitAudioModule(reserved); }

int32_t CZeqAudioInterfaceHook::UninitAudioModule() { return ::UninitAudioModule(); }

} // namespace zeq
