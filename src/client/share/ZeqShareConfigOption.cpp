/*
 * Checks the size of a share option's value against a constant table with one row per accepted id.
 * The lookup is a binary search, so a new row must go in at its place in unsigned id order, or ids
 * may no longer be found. The value's bytes are not read here.
 */
#include "ZeqShareConfigOption.h"

#include <algorithm>
#include <iterator>

namespace zeq {

namespace {

// What an option's value must be: exactly `size` bytes, or, for a block,
// anything up to `size` bytes.
struct ShareConfigRule {
    uint32_t id;
    uint32_t size;
    bool block;
};

constexpr uint32_t kMaxBlock = 1024;

// Sorted by id (as unsigned numbers) for the lookup.
constexpr ShareConfigRule kRules[] = {
    {1, 4, false},           {2, 4, false},           {3, 4, false},
    {4, 1, false},           {5, 4, false},           {6, 1, false},
    {7, 1, false},           {8, 4, false},           {9, 4, false},
    {10, 1, false},          {11, 4, false},          {12, 4, false},
    {13, 4, false},          {14, 1, false},          {15, 4, false},
    {16, 1, false},          {17, 4, false},          {18, 1, false},
    {201, 1, false},         {202, 1, false},         {203, 4, false},
    {204, 1, false},         {205, 1, false},         {206, 1, false},
    {207, 1, false},         {208, 4, false},         {209, 1, false},
    {210, 1, false},         {211, 1, false},         {212, 4, false},
    {213, 1, false},         {214, 1, false},         {216, 1, false},
    {220, 1, false},         {1001, 8, false},        {1002, kMaxBlock, true},
    {1003, 8, false},        {1004, kMaxBlock, true}, {1005, 8, false},
    {1006, kMaxBlock, true}, {1007, 8, false},        {1008, kMaxBlock, true},
    {1009, 4, false},        {1010, 4, false},        {0x40000001u, kMaxBlock, true},
    {0x80000001u, 1, false}, {0x80000002u, 1, false}, {0x80000010u, 1, false},
    {0x80000020u, 4, false},
};

} // namespace

bool IsValidShareConfigOption(ZeqShareConfigOption eOption, const void* pValue, uint32_t uSize)
{
    if (!pValue)
        return false;
    // As signed numbers the ids with the top bit set are negative and would sort before 1;
    // unsigned, they compare as the last rows.
    const uint32_t id = static_cast<uint32_t>(eOption);
    const auto* rule = std::lower_bound(
        std::begin(kRules), std::end(kRules), id, [](const ShareConfigRule& r, uint32_t key) { return r.id < key; });
    // For an id in a gap the search stops at the next larger row: 215 lands on 216 and is refused.
    // The end test comes first because an id above the last row has no row to read.
    if (rule == std::end(kRules) || rule->id != id)
        return false;
    // An empty block passes, and so does one of 1024 bytes, but not 1025.
    return rule->block ? uSize <= rule->size : uSize == rule->size;
}

} // namespace zeq
