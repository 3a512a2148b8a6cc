/*
 * Keeps the stack's global options in one process-wide, mutex-guarded map from option number to
 * raw bytes. Set and get share a size table, so a value is stored only at a size its option takes.
 * A get for an option never set reads as zeros or, for the variable one, as empty. A test can make
 * the next call of either kind fail.
 */
#include "velo/VELOGlobalOptions.h"

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "corekit/testing.h"
#include "velo/network_testing.h"

namespace velo {

namespace {

constexpr int32_t kRefused = -1;
// The one option whose value is a run of bytes of any length.
constexpr int32_t kVariableOption = 2;

// The size each fixed-size option takes; 0 for the variable one.
const std::map<int32_t, uint32_t>& OptionSizes()
{
    static const std::map<int32_t, uint32_t> sizes = {
        {0, 4},   {1, 4},  {kVariableOption, 0}, {3, 4}, {4, 4}, {7, 4}, {8, 8}, {9, 4}, {11, 1}, {12, 8},
        {13, 16}, {14, 2},
    };
    return sizes;
}

struct OptionState {
    std::mutex mutex;
    std::map<int32_t, std::vector<uint8_t>> values;
};

OptionState& Options()
{
    // Allocated once and never destroyed, so the options stay usable while other static objects
    // are torn down at exit.
    static OptionState* state = new OptionState();
    return *state;
}

std::atomic<int32_t> g_failNext{0};

// The size rule of `option` for a value of `size`.
bool SizeFits(int32_t option, uint32_t size)
{
    auto it = OptionSizes().find(option);
    if (it == OptionSizes().end() || size == 0)
        return false;
    // Option 8 accepts 8 bytes and refuses 4; option 2 accepts any size but 0.
    return it->second == 0 || it->second == size;
}

} // namespace

int32_t VELOSetOption(int32_t option, const void* value, uint32_t size)
{
    corekit::testing::RecordCall("velo::VELOSetOption(" + std::to_string(option) + "," + std::to_string(size) + ")");
    // Taken and cleared in one step, so a single call fails, and before the argument check, so
    // even a call with bad arguments uses it up.
    if (const int32_t fail = g_failNext.exchange(0))
        return fail;
    if (!value || !SizeFits(option, size))
        return kRefused;
    const auto* bytes = static_cast<const uint8_t*>(value);
    OptionState& state = Options();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.values[option].assign(bytes, bytes + size);
    return 0;
}

int32_t VELOGetOption(int32_t option, void* value, uint32_t* size)
{
    corekit::testing::RecordCall("velo::VELOGetOption(" + std::to_string(option) + "," +
                                 std::to_string(size ? *size : 0) + ")");
    if (const int32_t fail = g_failNext.exchange(0))
        return fail;
    if (!value || !size || !SizeFits(option, *size))
        return kRefused;
    OptionState& state = Options();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto it = state.values.find(option);
    const std::vector<uint8_t> empty(option == kVariableOption ? 0 : *size, 0);
    const std::vector<uint8_t>& stored = it != state.values.end() ? it->second : empty;
    // Only the variable option can fail here: 10 stored bytes do not fit a 4-byte buffer, and
    // *size then stays as it was.
    if (stored.size() > *size)
        return kRefused;
    if (!stored.empty())
        std::memcpy(value, stored.data(), stored.size());
    *size = static_cast<uint32_t>(stored.size());
    return 0;
}

namespace testing {

void FailNextOption(int32_t result) { g_failNext.store(result); }

void ResetOptions()
{
    OptionState& state = Options();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.values.clear();
}

} // namespace testing
} // namespace velo
