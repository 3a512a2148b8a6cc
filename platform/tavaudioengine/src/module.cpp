/*
 * Keeps the process-wide state of the audio module: a count of initialisations not yet undone, and
 * a table of option values stored as raw bytes. The exported C functions record their call first
 * and then act on that state. The count is atomic and needs no lock, while the option table is
 * reached through Options() and used under its own mutex. The testing functions read the count and
 * empty the table.
 */
#include "tavaudioengine/module.h"

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "corekit/testing.h"
#include "engine_calls_journal.h"
#include "tavaudioengine/testing.h"

namespace {
std::atomic<int> g_moduleDepth{0};

struct ModuleOptions {
    std::mutex mutex;
    std::map<int32_t, std::vector<uint8_t>> values;
};

ModuleOptions& Options()
{
    // Built on first use, so a caller that runs during static initialisation still finds it
    // constructed.
    static ModuleOptions options;
    return options;
}
} // namespace

extern "C" int32_t InitAudioModule(int32_t reserved)
{
    corekit::testing::RecordCall("tavaudioengine::InitAudioModule(" + std::to_string(reserved) + ")");
    g_moduleDepth.fetch_add(1);
    return 0;
}

extern "C" int32_t UninitAudioModule()
{
    corekit::testing::RecordCall("tavaudioengine::UninitAudioModule");
    int depth = g_moduleDepth.load();
    // A failed exchange reloads depth, so the test runs on the current value and the count cannot
    // fall below zero. From 1, two racing calls give one 0 and one -1.
    while (depth > 0) {
        if (g_moduleDepth.compare_exchange_weak(depth, depth - 1))
            return 0;
    }
    return -1;
}

extern "C" int32_t SetAudioEngineOption(int32_t option, void* value, uint32_t size)
{
    corekit::testing::RecordCall("tavaudioengine::" +
                                 tavaudioengine::detail::CallText("SetAudioEngineOption", option, size));
    int32_t refused = 0;
    // A prepared failure comes before the argument checks and leaves the table untouched.
    if (tavaudioengine::detail::TakeEngineCallFailure("SetAudioEngineOption", refused))
        return refused;
    if (!value || size == 0)
        return -1;
    const auto* bytes = static_cast<const uint8_t*>(value);
    ModuleOptions& options = Options();
    std::lock_guard<std::mutex> lock(options.mutex);
    // Replaces the whole former value, so a shorter one leaves no old bytes behind.
    options.values[option].assign(bytes, bytes + size);
    return 0;
}

extern "C" int32_t GetAudioEngineOption(int32_t option, void* value, uint32_t size)
{
    corekit::testing::RecordCall("tavaudioengine::" +
                                 tavaudioengine::detail::CallText("GetAudioEngineOption", option, size));
    int32_t refused = 0;
    if (tavaudioengine::detail::TakeEngineCallFailure("GetAudioEngineOption", refused))
        return refused;
    if (!value || size == 0)
        return -1;
    ModuleOptions& options = Options();
    std::lock_guard<std::mutex> lock(options.mutex);
    auto it = options.values.find(option);
    // The size must match the stored one exactly: a 4-byte option read with size 8 fails and value
    // is not written.
    if (it == options.values.end() || it->second.size() != size)
        return -1;
    std::memcpy(value, it->second.data(), size);
    return 0;
}

namespace tavaudioengine {
namespace testing {
int ModuleInitDepth() { return g_moduleDepth.load(); }
void ResetModuleOptions()
{
    ModuleOptions& options = Options();
    std::lock_guard<std::mutex> lock(options.mutex);
    options.values.clear();
}
} // namespace testing
} // namespace tavaudioengine
