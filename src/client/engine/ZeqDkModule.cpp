#include "ZeqDkModule.h"

#include <cstring>
#include <utility>

#include "VideoSampleBufferFactory.h"
#include "ZeqMutexGuard.h"
#include "ZeqTrace.h"
#include "zeq/ZeqClientApi.h"

namespace zeq {

corekit::_ZEQ_HMODULE CZeqDkModule::m_hModule{0, nullptr};
corekit::CRkMutexThreadRecursive CZeqDkModule::m_Mutex;
std::atomic<void*> CZeqDkModule::m_pEntryPoints[CZeqDkModule::kSlotCount] = {};
void* CZeqDkModule::m_pMockFuncStru = nullptr;
std::set<void*> CZeqDkModule::m_excludedWindows;

namespace {

constexpr const char* kFrameworkFileName = "deskcast.framework";
constexpr uint32_t kModulePathSize = 2048;

constexpr const char* kEntryPointNames[CZeqDkModule::kSlotCount] = {
    "CreateShareCaptureEngine",
    "DestroyShareCaptureEngine",
    "EnableScreenShareHWEncode",
    "EnableScreenShareDump",
    "CreateShareSourceEnumerator",
    "DestroyShareSourceEnumerator",
    "ShareEngineInit",
    "ShareEngineUninit",
    "TavEnumWindows",
    "EnableChangeAeroMode",
    "ShareConfig",
    "LaunchPLXHost",
    "StopPLXHost",
    "DkGetWindowDisplayAffinity",
    "DkSetWindowDisplayAffinity",
    "GetGPUDetectorResult",
    "SetContentSharingPickerSink",
    "ActivateContentSharingPicker",
    "HandleShareCaptureEvent",
    "UpdateContentSharingPickerExcludedWindow",
    "UpdateContentSharingPickerExcludedApplication",
    "GetContentSharingPickerFilterType",
    "StartWaylandSharingSession",
    "StopWaylandSharingSession",
    "ConfigureContentSharingPicker",
};

// Where each position of a replacement table goes: positions 22 to 24 hold
// the picker configuration and the two Wayland calls in another order.
constexpr int kTableSlot[CZeqDkModule::kSlotCount] = {
    0,
    1,
    2,
    3,
    4,
    5,
    6,
    7,
    8,
    9,
    10,
    11,
    12,
    13,
    14,
    15,
    16,
    17,
    18,
    19,
    20,
    21,
    CZeqDkModule::kConfigureContentSharingPicker,
    CZeqDkModule::kStartWaylandSharingSession,
    CZeqDkModule::kStopWaylandSharingSession,
};
static_assert(sizeof(ZeqDkMockFuncStru) == sizeof(void*) * CZeqDkModule::kSlotCount, "one pointer per slot");

template <class Fn>
Fn EntryAs(void* entry)
{
    return reinterpret_cast<Fn>(entry);
}

} // namespace

bool CZeqDkModule::Init() { return true; }

std::string CZeqDkModule::GetModuleFileName()
{
    char path[kModulePathSize] = {};
    if (corekit::zeq_get_module_path(&m_hModule, path, kModulePathSize) != 0)
        return std::string();
    return std::string(path) + "/" + kFrameworkFileName;
}

void CZeqDkModule::ClearEntryPoints()
{
    for (auto& entry : m_pEntryPoints)
        entry.store(nullptr);
}

bool CZeqDkModule::LoadFramework()
{
    const std::string path = GetModuleFileName();
    if (path.empty())
        return false;
    m_hModule = corekit::zeq_load_library_s(path.c_str(), 0, true);
    if (!m_hModule.hModule) {
        ZEQ_TRACE_ERROR_LINE("CZeqDkModule::Init load deskcast module fail");
        return false;
    }
    for (int slot = 0; slot < kSlotCount; ++slot) {
        void* entry = corekit::zeq_get_proc_address(m_hModule, kEntryPointNames[slot]);
        if (!entry) {
            corekit::zeq_free_library_s(m_hModule);
            m_hModule = corekit::_ZEQ_HMODULE{0, nullptr};
            ClearEntryPoints();
            ZEQ_TRACE_ERROR_LINE("CZeqDkModule::Init fail get proc address of " << kEntryPointNames[slot]);
            return false;
        }
        m_pEntryPoints[slot].store(entry);
    }
    // The framework's answer changes nothing here: sharing calls report their own failures.
    static_cast<void>(
        EntryAs<PFN_ShareEngineInit>(m_pEntryPoints[kShareEngineInit].load())(GetVideoSampleBufferFactory()));
    GiveKeptDisplayAffinities();
    return true;
}

void CZeqDkModule::GiveKeptDisplayAffinities()
{
    void* entry = m_pEntryPoints[kDkSetWindowDisplayAffinity].load();
    if (!entry)
        return;
    for (void* window : m_excludedWindows) {
        const int32_t answer = EntryAs<PFN_DkSetWindowDisplayAffinity>(entry)(window, true);
        if (answer != 0)
            ZEQ_TRACE_WARNING_LINE("CZeqDkModule, the framework refused the kept display affinity of window "
                                   << window << ", return " << answer);
    }
}

void CZeqDkModule::ForgetWindowDisplayAffinities()
{
    CRkMutexGuard guard(m_Mutex);
    if (guard.IsLocked())
        m_excludedWindows.clear();
}

bool CZeqDkModule::_Init()
{
    CRkMutexGuard guard(m_Mutex);
    if (!guard.IsLocked())
        return false;
    if (m_pMockFuncStru)
        return Init_For_Mock(m_pMockFuncStru);
    ZEQ_TRACE_INFO_LINE("CZeqDkModule::init load library");
    if (m_hModule.hModule)
        return true;
    return LoadFramework();
}

bool CZeqDkModule::Init_For_Mock(void* table)
{
    if (!table)
        return false;
    if (m_pMockFuncStru && m_pEntryPoints[kCreateShareCaptureEngine].load()) {
        ZEQ_TRACE_INFO_LINE("CZeqDkModule::Init_For_Mock already inited");
        return true;
    }
    if (!m_pMockFuncStru)
        m_pMockFuncStru = table;

    CRkMutexGuard guard(m_Mutex);
    if (!guard.IsLocked())
        return false;
    ZEQ_TRACE_INFO_LINE("CZeqDkModule::Init_For_Mock ");
    void* positions[kSlotCount];
    std::memcpy(positions, table, sizeof(positions));
    for (int position = 0; position < kSlotCount; ++position)
        m_pEntryPoints[kTableSlot[position]].store(positions[position]);
    // A null entry of a table counts as a missing entry point.
    if (void* init = m_pEntryPoints[kShareEngineInit].load())
        static_cast<void>(EntryAs<PFN_ShareEngineInit>(init)(GetVideoSampleBufferFactory()));
    GiveKeptDisplayAffinities();
    return true;
}

void CZeqDkModule::Fini()
{
    CRkMutexGuard guard(m_Mutex);
    if (!guard.IsLocked()) {
        ZEQ_TRACE_ERROR_LINE("CZeqDkModule::Fini, lock failed");
        return;
    }
    if (void* uninit = m_pEntryPoints[kShareEngineUninit].load())
        EntryAs<PFN_ShareEngineUninit>(uninit)();
    if (m_hModule.hModule)
        corekit::zeq_free_library_s(m_hModule);
    m_hModule = corekit::_ZEQ_HMODULE{0, nullptr};
    ClearEntryPoints();
    ZEQ_TRACE_INFO_LINE("CZeqDkModule::Fini");
}

template <class Fn, class R, class... Args>
R CZeqDkModule::Forward(Slot slot, R missing, Args&&... args)
{
    CRkMutexGuard guard(m_Mutex);
    if (!guard.IsLocked())
        return missing;
    if (!m_pEntryPoints[slot].load())
        (void)_Init();
    void* entry = m_pEntryPoints[slot].load();
    if (!entry)
        return missing;
    return EntryAs<Fn>(entry)(std::forward<Args>(args)...);
}

// The display-affinity calls never load the framework: they work once some
// other call (or a replacement table) has made the entry points available.
template <class Fn, class R, class... Args>
R CZeqDkModule::ForwardLoaded(Slot slot, R missing, Args&&... args)
{
    CRkMutexGuard guard(m_Mutex);
    if (!guard.IsLocked())
        return missing;
    void* entry = m_pEntryPoints[slot].load();
    if (!entry)
        return missing;
    return EntryAs<Fn>(entry)(std::forward<Args>(args)...);
}

IShareCaptureEngine* CZeqDkModule::CreateShareCaptureEngine(ZeqShareType type)
{
    return Forward<PFN_CreateShareCaptureEngine>(
        kCreateShareCaptureEngine, static_cast<IShareCaptureEngine*>(nullptr), type);
}

int32_t CZeqDkModule::DestroyShareCaptureEngine(IShareCaptureEngine* engine)
{
    return Forward<PFN_DestroyShareCaptureEngine>(kDestroyShareCaptureEngine, ZEQ_E_NOTINIT, engine);
}

int32_t CZeqDkModule::EnableScreenShareHWEncode(bool enable)
{
    return Forward<PFN_EnableScreenShareHWEncode>(kEnableScreenShareHWEncode, ZEQ_E_NOTINIT, enable);
}

int32_t CZeqDkModule::EnableScreenShareDump(bool enable)
{
    return Forward<PFN_EnableScreenShareDump>(kEnableScreenShareDump, ZEQ_E_NOTINIT, enable);
}

IShareSourceEnumerator* CZeqDkModule::CreateShareSourceEnumerator(ShareSourceType type, bool flag)
{
    return Forward<PFN_CreateShareSourceEnumerator>(
        kCreateShareSourceEnumerator, static_cast<IShareSourceEnumerator*>(nullptr), type, flag);
}

int32_t CZeqDkModule::DestroyShareSourceEnumerator(IShareSourceEnumerator* enumerator)
{
    return Forward<PFN_DestroyShareSourceEnumerator>(kDestroyShareSourceEnumerator, ZEQ_E_NOTINIT, enumerator);
}

int32_t CZeqDkModule::EnumWindows(WindowCallback* callback, EnumWindowsOption option)
{
    return Forward<PFN_TavEnumWindows>(kTavEnumWindows, ZEQ_E_NOTINIT, callback, option);
}

int32_t CZeqDkModule::EnableChangeAeroMode(bool enable)
{
    return Forward<PFN_EnableChangeAeroMode>(kEnableChangeAeroMode, ZEQ_E_NOTINIT, enable);
}

int32_t CZeqDkModule::ShareConfig(ZeqShareConfigOption option, void* data, uint32_t size)
{
    return Forward<PFN_ShareConfig>(kShareConfig, ZEQ_E_NOTINIT, option, data, size);
}

int32_t CZeqDkModule::LaunchPLXHost() { return Forward<PFN_LaunchPLXHost>(kLaunchPLXHost, ZEQ_E_NOTINIT); }

int32_t CZeqDkModule::StopPLXHost() { return Forward<PFN_StopPLXHost>(kStopPLXHost, ZEQ_E_NOTINIT); }

int32_t CZeqDkModule::GetWindowDisplayAffinity(void* window)
{
    return ForwardLoaded<PFN_DkGetWindowDisplayAffinity>(kDkGetWindowDisplayAffinity, int32_t{0}, window);
}

// Without the framework no window's affinity changes: the caller is told
// so, rather than that the window is now kept out of its captures.
int32_t CZeqDkModule::SetWindowDisplayAffinity(void* window, bool enable)
{
    CRkMutexGuard guard(m_Mutex);
    if (!guard.IsLocked())
        return ZEQ_E_NOTINIT;
    const int32_t answer = ForwardLoaded<PFN_DkSetWindowDisplayAffinity>(
        kDkSetWindowDisplayAffinity, int32_t{ZEQ_E_NOTINIT}, window, enable);
    if (answer == 0) {
        if (enable)
            m_excludedWindows.insert(window);
        else
            m_excludedWindows.erase(window);
    }
    return answer;
}

int32_t CZeqDkModule::GetGPUDetectorResult()
{
    return Forward<PFN_GetGPUDetectorResult>(kGetGPUDetectorResult, ZEQ_E_NOTINIT);
}

int32_t CZeqDkModule::SetContentSharingPickerSink(IShareCaptureEngineSink* sink)
{
    return Forward<PFN_SetContentSharingPickerSink>(kSetContentSharingPickerSink, ZEQ_E_NOTINIT, sink);
}

int32_t CZeqDkModule::ActivateContentSharingPicker(bool activate, ShareContentPickingMode mode)
{
    return Forward<PFN_ActivateContentSharingPicker>(kActivateContentSharingPicker, ZEQ_E_NOTINIT, activate, mode);
}

int32_t CZeqDkModule::HandleShareCaptureEvent(ZeqShareCaptureEvent event, int value, void* data)
{
    return Forward<PFN_HandleShareCaptureEvent>(kHandleShareCaptureEvent, ZEQ_E_NOTINIT, event, value, data);
}

int32_t CZeqDkModule::UpdateContentSharingPickerExcludedWindow(int window, uint32_t flags)
{
    return Forward<PFN_UpdateContentSharingPickerExcludedWindow>(
        kUpdateContentSharingPickerExcludedWindow, ZEQ_E_NOTINIT, window, flags);
}

int32_t CZeqDkModule::UpdateContentSharingPickerExcludedApplication(int application, uint32_t flags)
{
    return Forward<PFN_UpdateContentSharingPickerExcludedApplication>(
        kUpdateContentSharingPickerExcludedApplication, ZEQ_E_NOTINIT, application, flags);
}

ZeqShareType CZeqDkModule::GetContentSharingPickerFilterType(uint64_t filter)
{
    return Forward<PFN_GetContentSharingPickerFilterType>(
        kGetContentSharingPickerFilterType, static_cast<ZeqShareType>(0), filter);
}

int32_t CZeqDkModule::StartWaylandSharingSession(const _tagZeqWaylandSharingSessionInfo& info)
{
    return Forward<PFN_StartWaylandSharingSession>(kStartWaylandSharingSession, ZEQ_E_NOTINIT, info);
}

int32_t CZeqDkModule::StopWaylandSharingSession(uint32_t session)
{
    return Forward<PFN_StopWaylandSharingSession>(kStopWaylandSharingSession, ZEQ_E_NOTINIT, session);
}

int32_t CZeqDkModule::ConfigureContentSharingPicker(bool enable, _ShareContentPickerConfigParam* config)
{
    return Forward<PFN_ConfigureContentSharingPicker>(kConfigureContentSharingPicker, ZEQ_E_NOTINIT, enable, config);
}

ZEQRESULT ZEQRESULT2ZEQRESULT(int result)
{
    switch (result) {
    case 0:
        return ZEQ_S_OK;
    case -305:
        return ZEQ_S_FALSE;
    case ZEQ_E_FAIL:
    case ZEQ_E_INVALIDARG:
    case ZEQ_E_NOTINIT:
    case ZEQ_E_NOTIMPL:
    case 0x46034105:
        return result;
    case 0x46004129:
        return ZEQ_E_NOTIMPL;
    default:
        return ZEQ_E_FAIL;
    }
}

} // namespace zeq

extern "C" ZEQRESULT ZeqSetDkModuleHook(void* table)
{
    zeq::CZeqDkModule::Fini();
    (void)zeq::CZeqDkModule::Init_For_Mock(table);
    return 0;
}
