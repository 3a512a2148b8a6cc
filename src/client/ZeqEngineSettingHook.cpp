#include "ZeqEngineSettingHook.h"

#include "ZeqInterfaceHookFactory.h"
#include "ZeqTrace.h"

namespace zeq {

namespace {
CZeqInjectionPoint<IZeqEngineSettingHook> g_engineSettingHookFactory;
} // namespace

ZeqEngineSettingHook::ZeqEngineSettingHook()
{
    ZEQ_TRACE_MODULE(ZEQ_TRACE_INFO, "COREKIT", "zeq::ZeqEngineSettingHook::ZeqEngineSettingHook" << self(this));
}

ZeqEngineSettingHook::~ZeqEngineSettingHook()
{
    ZEQ_TRACE_MODULE(ZEQ_TRACE_INFO, "COREKIT", "zeq::ZeqEngineSettingHook::~ZeqEngineSettingHook" << self(this));
}

// The process-wide option table is not part of the library yet.
ZEQRESULT ZeqEngineSettingHook::SetMediaEngineOption(ZeqMediaEngineOption option, void*, uint32_t)
{
    ZEQ_TRACE_ERROR_LINE("zeq::ZeqEngineSettingHook::SetMediaEngineOption, not implemented"
                         << kv("option", static_cast<int32_t>(option)) << self(this));
    return ZEQ_E_NOTIMPL;
}

ZEQRESULT ZeqEngineSettingHook::GetMediaEngineOption(ZeqMediaEngineOption option, void*, uint32_t*)
{
    ZEQ_TRACE_ERROR_LINE("zeq::ZeqEngineSettingHook::GetMediaEngineOption, not implemented"
                         << kv("option", static_cast<int32_t>(option)) << self(this));
    return ZEQ_E_NOTIMPL;
}

std::function<int32_t(IZeqEngineSettingHook*&)> setInjectHook(std::function<int32_t(IZeqEngineSettingHook*&)> factory)
{
    return g_engineSettingHookFactory.Install(std::move(factory));
}

int32_t newInterface(IZeqEngineSettingHook*& out) { return g_engineSettingHookFactory.Make<ZeqEngineSettingHook>(out); }

} // namespace zeq
