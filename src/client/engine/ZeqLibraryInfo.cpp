// The exported information functions: version, build, machine-learning
// modules, network metrics, orientation support, the sharing host, window
// display affinity and the stand-alone video renderer factory.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <string>

#include "ZeqDkModule.h"
#include "ZeqFuncTracer.h"
#include "ZeqJson.h"
#include "ZeqLibraryState.h"
#include "ZeqSafeMem.h"
#include "ZeqSafeString.h"
#include "ZeqTrace.h"
#include "ZeqVersion.h"
#include "ZeqVideoRender.h"
#include "corekit/config_data.h"
#include "trackvault/ZeqConfigHelper.h"
#include "velo/VELONetworkMetrics.h"
#include "zeq/ZeqClientApi.h"

namespace zeq {

namespace {

// ZeqGetBuildInfo copies this many characters without measuring kZeqBuildText, so the two must
// change together: a longer text would be cut off, a shorter one read past its end. With the
// terminating zero a caller needs a buffer of at least 37 bytes.
constexpr uint32_t kBuildTextLength = 36;

// The machine-learning modules by number; numbers above 4 have no name.
const char* AIModuleName(uint32_t module)
{
    static const char* const kNames[] = {"hexel", "ferun", "orvik_engine", "selmo", "ZEQ_AI_Unknow"};
    // Null for 5 and above. AIModuleDescriptionText builds a std::string from the result, which
    // null does not allow, so each uModule in kAIModules must have a name here.
    return module < sizeof(kNames) / sizeof(kNames[0]) ? kNames[module] : nullptr;
}

struct AIModuleRequirement {
    uint32_t uModule;
    int iPriority;
};
// The order here is the order in the JSON array: hexel 1, orvik_engine 2, ferun 3, selmo 3.
// Priorities may repeat, as 3 does.
constexpr AIModuleRequirement kAIModules[] = {{0, 1}, {2, 2}, {1, 3}, {3, 3}};

std::string AIModuleDescriptionText()
{
    json::Array modules;
    for (const AIModuleRequirement& entry : kAIModules) {
        json::Object module;
        module["name"] = json::Value(std::string(AIModuleName(entry.uModule)));
        module["priority"] = json::Value(entry.iPriority);
        modules.push_back(json::Value(std::move(module)));
    }
    json::Object root;
    root["modules"] = json::Value(std::move(modules));
    return json::Serialize(json::Value(std::move(root)));
}

// The machine-learning SDK version the configuration store holds, empty
// without the process-wide configuration helper or the key.
std::string FerunSDKVersionText()
{
    constexpr uint32_t kFerunConfigGroup = 5;
    // The local pointer keeps the helper alive through both calls below, even if ZeqUninit clears
    // the global one in between.
    std::shared_ptr<zeqStore::ZeqConfigHelper> config = CurrentCallConfig();
    corekit::ConfigData value;
    if (!config || config->GetZeqConfigValue(config->GetSessionType(), "FerunSDKVersion", value, kFerunConfigGroup) != 0)
        return std::string();
    return value.ToString();
}

// Clears the caller's buffer and puts `text` into it with its terminating
// zero; the length becomes the text's length. ZEQ_E_OUTOFMEMORY, with the
// buffer cleared and the length unchanged, when they do not fit.
ZEQRESULT CopyTextOut(const char* where, char* buffer, uint32_t* length, const char* text, size_t size)
{
    if (!buffer || !length) {
        ZEQ_TRACE_ERROR_LINE(where << ", invalid argument");
        return ZEQ_E_INVALIDARG;
    }
    // On entry *length is the buffer's capacity, and all of it is cleared; on success it becomes
    // the text length without the zero. A caller that uses the same variable again must first set
    // it back to the capacity.
    std::memset(buffer, 0, *length);
    // The extra byte is the terminating zero: a text of 36 characters fits a length of 37 and is
    // refused at 36. A length of 0 is refused even for an empty text.
    if (size + 1 > *length) {
        ZEQ_TRACE_ERROR_LINE(where << ", buffer too small" << kv("length", *length) << kv("needed", size + 1));
        return ZEQ_E_OUTOFMEMORY;
    }
    (void)memcpy_s(buffer, *length, text, size);
    *length = static_cast<uint32_t>(size);
    return ZEQ_S_OK;
}

// The RTP stack's record and the caller's share their first 1165 bytes.
constexpr size_t kSharedMetricBytes = offsetof(ZeqNetworkMetrics, bFlag) + 1;
// Compares the flag's offset and nothing else. Fields before it that trade places in one record
// without moving the flag would pass, and the memcpy in ZeqGetNetworkMetrics would then mix them
// up.
static_assert(offsetof(velo::AggregateNetworkMetricStats, bFlag) == offsetof(ZeqNetworkMetrics, bFlag),
              "the metric records agree up to the flag");
// Serves twice in ZeqGetNetworkMetrics: as the state each entry starts with and as the upper limit
// for what the caller receives.
constexpr uint32_t kHighestMetricState = 3;

} // namespace

} // namespace zeq

using namespace zeq;

extern "C" ZEQRESULT ZeqGetVersion(uint32_t* version)
{
    if (!version) {
        ZEQ_TRACE_ERROR_LINE("ZeqGetVersion, invalid argument");
        return ZEQ_E_INVALIDARG;
    }
    // Writes every element of kZeqVersion, of which WriteBanner prints four. The function is not
    // told the size of the caller's array, so the array must have room for them all.
    std::copy(std::begin(kZeqVersion), std::end(kZeqVersion), version);
    return ZEQ_S_OK;
}

extern "C" ZEQRESULT ZeqGetBuildInfo(char* buffer, uint32_t* length)
{
    return CopyTextOut("ZeqGetBuildInfo", buffer, length, kZeqBuildText, kBuildTextLength);
}

extern "C" ZEQRESULT ZeqGetAIModuleDescription(char* buffer, uint32_t* length)
{
    // Unlike CopyTextOut, this function treats a length of 0 as an invalid argument and leaves
    // *length unchanged on success, so the caller finds the end of the text by its terminating
    // zero.
    if (!buffer || !length || *length < 1) {
        ZEQ_TRACE_ERROR_LINE("ZeqGetAIModuleDescription, invalid argument");
        return ZEQ_E_INVALIDARG;
    }
    std::memset(buffer, 0, *length);
    const std::string text = AIModuleDescriptionText();
    if (text.size() + 1 > *length) {
        ZEQ_TRACE_ERROR_LINE("ZeqGetAIModuleDescription, buffer too small" << kv("length", *length)
                                                                             << kv("needed", text.size() + 1));
        return ZEQ_E_OUTOFMEMORY;
    }
    (void)strncpy_s(buffer, *length, text.c_str(), *length - 1);
    ZEQ_TRACE_INFO_LINE("ZeqGetAIModuleRequiredVersion, version:" << static_cast<const char*>(buffer));
    return ZEQ_S_OK;
}

// Fails whatever is passed and touches neither argument; the version that can be read comes from
// ZeqGetFerunSDKVersion.
extern "C" ZEQRESULT ZeqGetFerunVersion(char*, uint32_t*) { return ZEQ_E_FAIL; }

extern "C" ZEQRESULT ZeqGetFerunSDKVersion(char* buffer, uint32_t* length)
{
    // An unknown version is no error: the empty text is copied like any other, giving ZEQ_S_OK and
    // a length of 0 when the buffer has at least one byte.
    const std::string text = FerunSDKVersionText();
    return CopyTextOut("ZeqGetFerunSDKVersion", buffer, length, text.data(), text.size());
}

extern "C" ZEQRESULT ZeqSetFerunSDKSetUnrecoverableErrorCallback(kodo::FerunUnrecoverableErrorCallback callback)
{
    std::shared_ptr<IZeqKodoHookInterface> hook = getKodoHook();
    if (!hook)
        return ZEQ_E_FAIL;
    return hook->KodoVyrSetFerunSDKUnrecoverableErrorCallback(callback);
}

extern "C" ZEQRESULT ZeqGetNetworkMetrics(ZeqNetworkMetrics* metrics, const uint8_t* data, uint32_t length)
{
    if (!metrics) {
        ZEQ_TRACE_ERROR_LINE("ZeqGetNetworkMetrics, invalid argument");
        return ZEQ_E_INVALIDARG;
    }
    // The result of VELOGetNetworkMetrics is ignored, so these starting values are what the caller
    // sees for whatever it does not fill in: a ratio of 1, state 3 in each entry and zeros
    // elsewhere.
    velo::AggregateNetworkMetricStats stats{};
    stats.fRatio = 1.0f;
    for (velo::NetworkMetricEntry& entry : stats.aEntries)
        entry.uState = kHighestMetricState;
    (void)velo::VELOGetNetworkMetrics(stats, data, length);
    // The bulk copy ends with the flag, because the two layouts are known to agree only that far.
    // The entries are converted field by field below.
    std::memcpy(metrics, &stats, kSharedMetricBytes);
    for (uint32_t i = 0; i < kZeqNetworkMetricEntries; ++i) {
        const velo::NetworkMetricEntry& from = stats.aEntries[i];
        ZeqNetworkMetricEntry& to = metrics->aEntries[i];
        // States above the limit are brought down to it: 7 arrives as 3, while 2 stays 2.
        to.uState = std::min(from.uState, kHighestMetricState);
        to.iValue = from.iValue;
        std::memcpy(to.aDetail, from.aDetail, sizeof(to.aDetail));
        to.dValue = from.dValue;
    }
    return ZEQ_S_OK;
}

extern "C" int32_t ZeqDeviceSupportCVOSend()
{
    std::shared_ptr<IZeqKodoHookInterface> hook = getKodoHook();
    // No hook counts as no support, so 0 does not tell the two cases apart.
    return hook ? hook->KodoVyrDeviceSupportCVOSend() : 0;
}

extern "C" int32_t ZeqDeviceSupportCVORecv()
{
    std::shared_ptr<IZeqKodoHookInterface> hook = getKodoHook();
    return hook ? hook->KodoVyrDeviceSupportCVORecv() : 0;
}

extern "C" ZEQRESULT ZeqLaunchPLXHost() { return ZEQRESULT2ZEQRESULT(CZeqDkModule::LaunchPLXHost()); }

extern "C" ZEQRESULT ZeqStopPLXHost() { return ZEQRESULT2ZEQRESULT(CZeqDkModule::StopPLXHost()); }

// The value of CZeqDkModule is passed on as it is, here and in the setter below, while the two PLX
// host calls convert theirs to a library result.
extern "C" int32_t ZeqGetWindowDisplayAffinity(void* window) { return CZeqDkModule::GetWindowDisplayAffinity(window); }

extern "C" int32_t ZeqSetWindowDisplayAffinity(void* window, bool enable)
{
    return CZeqDkModule::SetWindowDisplayAffinity(window, enable);
}

extern "C" ZEQRESULT ZeqCreateVideoRender(void* window, IZeqVideoRender** ppRender)
{
    ZEQ_FUNC_TRACER("ZeqCreateVideoRender,line=341", "");
    if (!window || !ppRender)
        return ZEQ_E_POINTER;
    auto* render = new (std::nothrow) CZeqVideoRender();
    if (!render) {
        ZEQ_TRACE_ERROR_LINE("ZeqCreateVideoRender, out of memory");
        return ZEQ_E_OUTOFMEMORY;
    }
    // Taken before Init so that the failure path has a reference to give up. On success the same
    // reference passes to the caller; on failure *ppRender is not written.
    render->AddRef();
    const ZEQRESULT result = render->Init(window);
    if (ZEQ_MASK_FAILED(result)) {
        render->Release();
        return result;
    }
    *ppRender = render;
    return ZEQ_S_OK;
}
