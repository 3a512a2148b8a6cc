/*
 * Answers three questions about a camera option, given its number: whether a value has the right
 * size, whether the value can be honoured, and what the option reads before it was set. The
 * functions keep no state and don't call each other, so a caller has to ask for the size check and
 * the value check separately.
 */
#include "capture_engine_options.h"

#include <cstring>

#include "kodo/VyrResult.h"

namespace kodo {

namespace {

struct SizedOption {
    int32_t id;
    size_t size;
};
constexpr SizedOption kSizedOptions[] = {{0, 1},  {2, 1},   {3, 1},   {4, 1},   {5, 1},  {24, 1},
                                         {14, 4}, {16, 4},  {17, 4},  {19, 4},  {25, 4}, {26, 4},
                                         {15, 8}, {18, 16}, {20, 24}, {21, 12}, {22, 12}};

template <class V>
void Put(std::vector<uint8_t>& bytes, size_t at, V value)
{
    // Copies bytes, so the offset needs no alignment; the vector must already reach at + sizeof
    // value.
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

} // namespace

bool CaptureOptionSizeFits(int32_t id, size_t size)
{
    for (const SizedOption& option : kSizedOptions)
        if (option.id == id)
            return option.size == size;
    return true;
}

int32_t CheckCaptureOptionValue(int32_t id, const void* value, size_t size)
{
    // A null value or another size passes here, as only the size check judges sizes.
    if (id == kCaptureOptionStabilization && value && size == 1 && *static_cast<const uint8_t*>(value) != 0)
        return VYR_E_NOTIMPL;
    return VYR_OK;
}

// When the answer is false, value is left as it was.
bool DefaultCaptureOption(int32_t id, std::vector<uint8_t>& value)
{
    switch (id) {
    case 14:
        value.assign(4, 0);
        Put(value, 0, 1.0f);
        return true;
    case 16:
    case 17:
        value.assign(4, 0);
        return true;
    case 20:
        value.assign(24, 0);
        // The explicit type fixes the field at eight bytes; a plain literal would be an int and
        // write fewer.
        Put<uint64_t>(value, 0, 33333);
        Put(value, 8, 100.0f);
        Put(value, 12, 0.0f);
        return true;
    case 21:
        value.assign(12, 0);
        Put<uint32_t>(value, 0, 1000);
        Put(value, 4, 50.0f);
        Put(value, 8, -2.0f);
        return true;
    case 22:
        value.assign(12, 0);
        Put<uint32_t>(value, 0, 100000);
        Put(value, 4, 1600.0f);
        Put(value, 8, 2.0f);
        return true;
    default:
        return false;
    }
}

} // namespace kodo
