/*
 * Checks a share option's value before use by looking its id up in four tables, one for each size
 * rule. The tables share no id, so the order of the lookups does not affect the answer; a new id
 * belongs in exactly one.
 */
#include "ZeqShareConfigOptionValidity.h"

#include <algorithm>
#include <iterator>

namespace zeq {

namespace {

// Ids whose values have a fixed size, and those of any size up to 1024.
constexpr uint32_t kFourByteIds[] = {1,  2,  3,   5,   8,   9,    11,   12,         13,
                                     15, 17, 203, 208, 212, 1009, 1010, 0x80000020u};
constexpr uint32_t kOneByteIds[] = {4,   6,   7,   10,  14,  16,  18,  201, 202, 204,         205,        206,
                                    207, 209, 210, 211, 213, 214, 216, 220, 0x80000001u, 0x80000002u, 0x80000010u};
constexpr uint32_t kEightByteIds[] = {1001, 1003, 1005, 1007};
constexpr uint32_t kAnySizeIds[] = {1002, 1004, 1006, 1008, 0x40000001u};
constexpr uint32_t kAnySizeLimit = 1024;

template <size_t N>
bool Holds(const uint32_t (&ids)[N], uint32_t id)
{
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

} // namespace

bool IsValidShareConfigOption(ZeqShareConfigOption eOption, const void* pValue, uint32_t uSize)
{
    if (!pValue)
        return false;
    const auto id = static_cast<uint32_t>(eOption);
    // For example, id 203 passes with size 4 and fails with size 1.
    if (Holds(kFourByteIds, id))
        return uSize == 4;
    if (Holds(kOneByteIds, id))
        return uSize == 1;
    if (Holds(kEightByteIds, id))
        return uSize == 8;
    // Here the size is only an upper bound: 0 and 1024 pass, 1025 fails.
    if (Holds(kAnySizeIds, id))
        return uSize <= kAnySizeLimit;
    return false;
}

} // namespace zeq
