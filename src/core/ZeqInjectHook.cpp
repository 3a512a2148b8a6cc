// The injection points of the audio-module and RTP-stack hooks.
#include "ZeqAudioInterfaceHook.h"
#include "ZeqInterfaceHookFactory.h"
#include "ZeqVeloHook.h"

namespace zeq {

namespace {
CZeqInjectionPoint<IZeqAudioInterfaceHook> g_audioInterfaceHookFactory;
CZeqInjectionPoint<IVeloHook> g_veloHookFactory;
} // namespace

std::function<int32_t(IZeqAudioInterfaceHook*&)> setInjectHook(std::function<int32_t(IZeqAudioInterfaceHook*&)> factory)
{
    return g_audioInterfaceHookFactory.Install(std::move(factory));
}

std::function<int32_t(IVeloHook*&)> setInjectHook(std::function<int32_t(IVeloHook*&)> factory)
{
    return g_veloHookFactory.Install(std::move(factory));
}

int32_t newInterface(IZeqAudioInterfaceHook*& out)
{
    return g_audioInterfaceHookFactory.Make<CZeqAudioInterfaceHook>(out);
}

int32_t newInterface(IVeloHook*& out) { return g_veloHookFactory.Make<VeloHook>(out); }

} // namespace zeq
