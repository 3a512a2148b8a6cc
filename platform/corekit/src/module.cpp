/*
 * Loads and frees shared libraries through the dynamic loader, looks up their symbols and finds
 * the directory of the module that holds an address. Test controls sit in front: a hidden name
 * makes a lookup fail, an overridden path replaces the real one, and a counter tells how many
 * libraries were freed. One mutex guards the names and the path; it is not held across calls into
 * the loader.
 */
#include "corekit/module.h"

#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "corekit/testing.h"

namespace corekit {

namespace {
struct ModuleControls {
    std::mutex mutex;
    std::set<std::string> hidden;
    bool pathOverridden = false;
    std::string path;
    std::atomic<int> freed{0};
};

ModuleControls& Controls()
{
    static ModuleControls controls;
    return controls;
}

int CopyPath(const std::string& path, char* buffer, uint32_t size)
{
    // The ending zero must fit too: a path of 10 characters needs a size of 11. Otherwise nothing
    // is written, so a path is never cut short.
    if (path.empty() || path.size() + 1 > size)
        return -1;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return 0;
}
} // namespace

int zeq_get_module_path(const void* address, char* buffer, uint32_t size)
{
    if (!buffer || size == 0)
        return -1;
    {
        ModuleControls& controls = Controls();
        std::lock_guard<std::mutex> lock(controls.mutex);
        // Comes before the address check, so an override also answers for a null address.
        if (controls.pathOverridden)
            return CopyPath(controls.path, buffer, size);
    }
    Dl_info info{};
    if (!address || dladdr(address, &info) == 0 || !info.dli_fname)
        return -1;
    std::string file = info.dli_fname;
    const size_t slash = file.rfind('/');
    // "/opt/app/libx.so" gives "/opt/app"; a name without a slash gives ".".
    const std::string directory = slash == std::string::npos ? std::string(".") : file.substr(0, slash);
    return CopyPath(directory, buffer, size);
}

_ZEQ_HMODULE zeq_load_library_s(const char* path, int flags, bool bLocal)
{
    _ZEQ_HMODULE module{static_cast<uint8_t>(bLocal ? 1 : 0), nullptr};
    if (!path || !*path)
        return module;
    // With flags 0 all symbols are resolved at load, so a missing one fails the load; other values
    // put off function lookups until first use.
    const int mode = (flags == 0 ? RTLD_NOW : RTLD_LAZY) | (bLocal ? RTLD_LOCAL : RTLD_GLOBAL);
    module.hModule = dlopen(path, mode);
    return module;
}

void* zeq_get_proc_address(const _ZEQ_HMODULE& module, const char* name)
{
    if (!module.hModule || !name)
        return nullptr;
    {
        ModuleControls& controls = Controls();
        std::lock_guard<std::mutex> lock(controls.mutex);
        if (controls.hidden.count(name))
            return nullptr;
    }
    return dlsym(module.hModule, name);
}

void zeq_free_library_s(_ZEQ_HMODULE& module)
{
    if (!module.hModule)
        return;
    dlclose(module.hModule);
    // Cleared so that a second call with the same handle neither closes nor counts again.
    module.hModule = nullptr;
    Controls().freed.fetch_add(1);
}

namespace testing {

void HideProcAddress(const std::string& name)
{
    ModuleControls& controls = Controls();
    std::lock_guard<std::mutex> lock(controls.mutex);
    controls.hidden.insert(name);
}

void OverrideModulePath(const std::string& directory)
{
    ModuleControls& controls = Controls();
    std::lock_guard<std::mutex> lock(controls.mutex);
    controls.pathOverridden = true;
    controls.path = directory;
}

void ClearModuleControls()
{
    ModuleControls& controls = Controls();
    std::lock_guard<std::mutex> lock(controls.mutex);
    controls.hidden.clear();
    controls.pathOverridden = false;
    controls.path.clear();
}

int FreedLibraryCount() { return Controls().freed.load(); }

} // namespace testing
} // namespace corekit
