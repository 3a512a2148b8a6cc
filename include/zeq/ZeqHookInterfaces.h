#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "zeq/ZeqResult.h"

// Objects of the sibling frameworks that the hooks pass through.
class ITavAudioEngine;
class ITavAudioEngineWrapper;
class DeviceManagerInterface;
class AudioChannelManagerInterface;
namespace velo {
struct VELOSessionParams;
class IRTPSessionClient;
} // namespace velo

namespace zeq {

// The root of every hook interface. A hook object may be used only when its
// init answers 0.
template <class... Unused>
class Iinit {
public:
    virtual ~Iinit() {}
    virtual int32_t init() = 0;
};

// Entry points of the audio engine.
class IZeqAudioInterfaceHook : public Iinit<> {
public:
    virtual std::shared_ptr<ITavAudioEngineWrapper> CreateInstance(const uint32_t& callId) = 0;
    virtual int32_t ReleaseInstance(const uint32_t& callId) = 0;
    virtual std::shared_ptr<DeviceManagerInterface> GetInterfaceV11(std::shared_ptr<ITavAudioEngine> engine) = 0;
    virtual std::shared_ptr<AudioChannelManagerInterface>
    GetChannelManagerInterfaceV11(std::shared_ptr<ITavAudioEngine> engine) = 0;
    virtual int32_t SetAudioEngineOption(int32_t option, void* value, uint32_t size) = 0;
    virtual int32_t GetAudioEngineOption(int32_t option, void* value, uint32_t size) = 0;
    virtual int32_t InitAudioModule(int32_t reserved) = 0;
    virtual int32_t UninitAudioModule() = 0;
};

// The creation of RTP session clients.
class IVeloHook : public Iinit<> {
public:
    virtual velo::IRTPSessionClient* CreateRTPSessionClient(velo::VELOSessionParams& params, bool flag) = 0;
};

// A process-wide option of the library.
enum ZeqMediaEngineOption : int32_t;

// The process-wide option table behind ZeqSetMediaEngineOption and
// ZeqGetMediaEngineOption.
class IZeqEngineSettingHook : public Iinit<> {
public:
    virtual ZEQRESULT SetMediaEngineOption(ZeqMediaEngineOption option, void* value, uint32_t size) = 0;
    virtual ZEQRESULT GetMediaEngineOption(ZeqMediaEngineOption option, void* value, uint32_t* size) = 0;
};

// Installs the factory through which the library makes its hook objects of
// one interface, and returns the factory installed before (empty if none).
// An empty function restores the library's default class. Install before
// ZeqInit: the factories are not guarded by a lock.
std::function<int32_t(IZeqAudioInterfaceHook*&)>
setInjectHook(std::function<int32_t(IZeqAudioInterfaceHook*&)> factory);
std::function<int32_t(IVeloHook*&)> setInjectHook(std::function<int32_t(IVeloHook*&)> factory);
std::function<int32_t(IZeqEngineSettingHook*&)> setInjectHook(std::function<int32_t(IZeqEngineSettingHook*&)> factory);

} // namespace zeq
