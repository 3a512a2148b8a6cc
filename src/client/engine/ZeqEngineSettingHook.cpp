/*
 * Passes the exported set and get option calls through a hook object, so that an application can
 * put its own in between. ZeqEngineSettingHook, the default, forwards to _ZeqSetMediaEngineOption
 * and _ZeqGetMediaEngineOption and has no fields of its own. A factory given to setInjectHook goes
 * into g_engineSettingHookFactory, the injection point through which newInterface makes the
 * object.
 */
#include "ZeqEngineSettingHook.h"

#include "ZeqInterfaceHookFactory.h"
#include "ZeqMediaEngineOptionTable.h"
#include "ZeqTrace.h"
#include "zeq/ZeqClientApi.h"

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

ZEQRESULT ZeqEngineSettingHook::SetMediaEngineOption(ZeqMediaEngineOption option, void* value, uint32_t size)
{
    return _ZeqSetMediaEngineOption(option, value, size);
}

ZEQRESULT ZeqEngineSettingHook::GetMediaEngineOption(ZeqMediaEngineOption option, void* value, uint32_t* size)
{
    return _ZeqGetMediaEngineOption(option, value, size);
}

std::function<int32_t(IZeqEngineSettingHook*&)> setInjectHook(std::function<int32_t(IZeqEngineSettingHook*&)> factory)
{
    return g_engineSettingHookFactory.Install(std::move(factory));
}

int32_t newInterface(IZeqEngineSettingHook*& out) { return g_engineSettingHookFactory.Make<ZeqEngineSettingHook>(out); }

} // namespace zeq

// Each call works through a hook object of its own, made and dropped here.
extern "C" ZEQRESULT ZeqSetMediaEngineOption(zeq::ZeqMediaEngineOption option, void* value, uint32_t size)
{
    std::shared_ptr<zeq::IZeqEngineSettingHook> hook = zeq::InterfaceHookFactory<zeq::IZeqEngineSettingHook>::Create();
    // Without a hook object nothing is set and the caller gets ZEQ_S_FALSE, not ZEQ_S_OK.
    return hook ? hook->SetMediaEngineOption(option, value, size) : ZEQ_S_FALSE;
}

extern "C" ZEQRESULT ZeqGetMediaEngineOption(zeq::ZeqMediaEngineOption option, void* value, uint32_t* size)
{
    std::shared_ptr<zeq::IZeqEngineSettingHook> hook = zeq::InterfaceHookFactory<zeq::IZeqEngineSettingHook>::Create();
    // With no hook object, `value` and `size` keep what the caller put there, so they mean
    // something only after ZEQ_S_FALSE is ruled out.
    return hook ? hook->GetMediaEngineOption(option, value, size) : ZEQ_S_FALSE;
}
