// The library's life: ZeqInit, ZeqUninit and the engine factories, with the
// process-wide state they keep.
#include <new>

#include "ZeqDkModule.h"
#include "ZeqFuncTracer.h"
#include "ZeqInterfaceHookFactory.h"
#include "ZeqLibraryState.h"
#include "ZeqMediaEngine.h"
#include "ZeqMutexGuard.h"
#include "ZeqTrace.h"
#include "ZeqVersion.h"
#include "corekit/mutex.h"
#include "corekit/rido.h"
#include "kodo/IVyrVideoSample.h"
#include "trackvault/ZeqConfigHelper.h"
#include "velo/velo.h"
#include "zeq/ZeqClientApi.h"

namespace zeq {

// Replaced through std::atomic_store in StartFrameworks and StopFrameworks; a reader has to use
// CurrentCallConfig, because a plain copy of the pointer would race with those stores.
std::shared_ptr<zeqStore::ZeqConfigHelper> gZEQCallConfig;

// VPIO starts on, the other two off. ZeqCreateMediaEngineEx turns each byte into a bool, so every
// nonzero value counts as on.
uint8_t g_uOptionIOSCaptureVPIO = 1;
uint8_t g_uOptionIOSSessionControlDisable = 0;
uint8_t g_uOptionDRAVAECMode = 0;

namespace {

// Serialises ZeqInit and ZeqUninit.
corekit::CRkMutexThreadRecursive g_initMutex;
// Successful ZeqInit calls not yet matched by ZeqUninit.
uint32_t g_uGlobalRef = 0;

constexpr uint32_t kSampleAlignment = 64;
constexpr uint32_t kSampleMaxWidth = 30000;
constexpr uint32_t kSampleMaxHeight = 30000;

void WriteBanner()
{
    // __DATE__ and __TIME__ give the moment this source was compiled, so a build that does not
    // recompile it keeps the older timestamp.
    ZEQ_TRACE_INFO_LINE("ZeqInit SDK version = [" << kZeqVersion[0] << "." << kZeqVersion[1] << "." << kZeqVersion[2]
                                                  << "." << kZeqVersion[3] << "], build number = [" << kZeqBuildText
                                                  << "]," << "ZEQ version:" << kZeqVersionText
                                                  << ", build timestamp:" << __DATE__ << " " << __TIME__
                                                  << checkpoint);
}

// Brings up the sibling frameworks of a first ZeqInit, in their fixed order.
ZEQRESULT StartFrameworks(uint32_t dwReserved)
{
    WriteBanner();
    // The one step here whose failure fails ZeqInit. It comes first, so none of the steps below
    // has to be undone, and g_uGlobalRef is still 0, which makes the next ZeqInit run the whole
    // sequence again.
    std::shared_ptr<IZeqKodoHookInterface> kodoHook = getKodoHook();
    if (!kodoHook || kodoHook->KodoVyrInit(dwReserved) != 0) {
        ZEQ_TRACE_WARNING_LINE("ZeqInit init vyrclient fail");
        return ZEQ_E_FAIL;
    }
    // An allocator already in place is kept. The result of the creation is ignored and `made` is
    // installed as it stands, null if the call did not set it.
    if (!VideoSampleAllocator()) {
        kodo::IVyrVideoSampleAllocator* made = nullptr;
        (void)kodo::CreateVideoSampleAllocator2(kSampleAlignment, &made, kSampleMaxWidth, kSampleMaxHeight);
        ExchangeVideoSampleAllocator(made).Reset();
    }
    corekit::RkRidoInit();
    if (velo::VELOInit() != 0)
        ZEQ_TRACE_WARNING_LINE("ZeqInit init velo fail");
    if (auto audioHook = InterfaceHookFactory<IZeqAudioInterfaceHook>::Create())
        (void)audioHook->InitAudioModule(0);
    // Set once the step that can fail is behind; a velo or audio failure does not keep the library
    // from counting as initialised.
    g_uGlobalRef = 1;
    std::atomic_store(&gZEQCallConfig, std::make_shared<zeqStore::ZeqConfigHelper>(0));
    ZEQ_TRACE_INFO_LINE("ZeqInit end");
    return ZEQ_S_OK;
}

// Takes the sibling frameworks down after the last ZeqUninit. The order is
// fixed and is not the reverse of StartFrameworks.
void StopFrameworks()
{
    // From here down a failed step is logged at most and the next one still runs: the count is
    // already 0, so no later ZeqUninit would come back to finish the work.
    if (velo::VELOUninit() != 0)
        ZEQ_TRACE_WARNING_LINE("ZeqUninit uninit velo fail");
    corekit::RkRidoCleanup();
    // Readers must not find the allocator any more once it is released.
    ExchangeVideoSampleAllocator(nullptr).Reset();
    std::shared_ptr<IZeqKodoHookInterface> kodoHook = getKodoHook();
    if (!kodoHook || kodoHook->KodoVyrUninit() != 0)
        ZEQ_TRACE_WARNING_LINE("ZeqUninit unint vyrclient fail");
    CZeqDkModule::Fini();
    if (auto audioHook = InterfaceHookFactory<IZeqAudioInterfaceHook>::Create())
        (void)audioHook->UninitAudioModule();
    // A reader that took its pointer from CurrentCallConfig before this store keeps the helper
    // alive until it drops that pointer; later readers get null.
    std::atomic_store(&gZEQCallConfig, std::shared_ptr<zeqStore::ZeqConfigHelper>());
}

} // namespace
} // namespace zeq

using namespace zeq;

extern "C" ZEQRESULT ZeqInit(uint32_t dwReserved)
{
    ZEQ_FUNC_TRACER("ZeqInit,line=165", "" << kv("dwReserved", dwReserved));
    CRkMutexGuard guard(g_initMutex);
    if (!guard.IsLocked()) {
        ZEQ_TRACE_ERROR_LINE("ZeqInit, lock failed");
        return ZEQ_E_FAIL;
    }
    (void)CZeqDkModule::Init();
    // After the first success only the count moves, and dwReserved is not used. Three ZeqInit
    // calls take it to 1, 2 and 3, and it needs three ZeqUninit calls to reach 0.
    if (g_uGlobalRef != 0) {
        ++g_uGlobalRef;
        ZEQ_TRACE_INFO_LINE("ZeqInit done already, g_uGlobalRef=" << g_uGlobalRef);
        return ZEQ_S_OK;
    }
    return StartFrameworks(dwReserved);
}

extern "C" ZEQRESULT ZeqUninit()
{
    ZEQ_FUNC_TRACER("ZeqUninit,line=218", "");
    CRkMutexGuard guard(g_initMutex);
    if (!guard.IsLocked()) {
        ZEQ_TRACE_ERROR_LINE("ZeqUninit, lock failed");
        return ZEQ_S_OK;
    }
    // Checked before the decrement, since the count is unsigned and one ZeqUninit too many would
    // wrap 0 to 4294967295, after which ZeqInit would take the library for initialised.
    if (g_uGlobalRef == 0) {
        ZEQ_TRACE_WARNING_LINE("ZeqUninit done already, g_uGlobalRef=" << g_uGlobalRef);
        return ZEQ_S_OK;
    }
    if (--g_uGlobalRef > 0) {
        ZEQ_TRACE_INFO_LINE("ZeqUninit still using, g_uGlobalRef=" << g_uGlobalRef);
        return ZEQ_S_OK;
    }
    StopFrameworks();
    return ZEQ_S_OK;
}

extern "C" ZEQRESULT ZeqCreateMediaEngineEx(IZeqMediaEngine** ppEngine, bool bSharedEngine, uint32_t callId,
                                            bool bTrainUse)
{
    ZEQ_FUNC_TRACER("ZeqCreateMediaEngineEx,line=298", "" << kv("bSharedEngine", bSharedEngine)
                                                          << kv("callId", callId) << kv("bTrainUse", bTrainUse));
    if (!ppEngine)
        return ZEQ_E_POINTER;
    auto* made = new (std::nothrow) CZeqMediaEngine(bSharedEngine, callId);
    // std::nothrow gives null when memory runs out, which becomes a result code here instead of an
    // exception crossing the C interface. *ppEngine has not been written at this point.
    if (!made) {
        ZEQ_TRACE_ERROR_LINE("ZeqCreateMediaEngineEx, out of memory");
        return ZEQ_E_OUTOFMEMORY;
    }
    IZeqMediaEngineInternal* engine = made;
    (void)engine->SetCaptureRawDataEnable(false);
    (void)engine->SetPlaybackRawDataEnable(false);
    (void)engine->SetTrainSolutionFlag(bTrainUse);
    *ppEngine = engine;
    // This reference belongs to the caller, who gives it up with Release.
    engine->AddRef();
    (void)engine->SetIOSVPIOEnable(g_uOptionIOSCaptureVPIO != 0);
    (void)engine->SetIOSSessionControlDisable(g_uOptionIOSSessionControlDisable != 0);
    (void)engine->SetDRAVAECEnable(g_uOptionDRAVAECMode != 0);
    ZEQ_TRACE_INFO_LINE("ZeqCreateMediaEngineEx, end. bSingleEngine=" << bSharedEngine << ", callId=" << callId
                                                                      << ", bTrainUse=" << bTrainUse
                                                                      << ",g_AndroidAudioMode= " << -1);
    return ZEQ_S_OK;
}

extern "C" ZEQRESULT ZeqCreateMediaEngine(IZeqMediaEngine** ppEngine)
{
    // Call id 0 is the one the process-wide configuration helper is made with as well.
    return ZeqCreateMediaEngineEx(ppEngine, false, 0, false);
}
