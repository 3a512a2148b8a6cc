/*
 * Checks a caller's frame-rate table, copies its entries out as plain bytes, then parses and
 * searches that copy. FpsTableValid has to pass first, since FpsTableBytes reads the record and
 * follows its pointer unchecked.
 */
#include "source_fps_table.h"

#include <cmath>
#include <cstring>

namespace kodo {

namespace {

struct Record {
    uint32_t count;
    const uint8_t* entries;
};
// Holds with 8-byte pointers: 4 bytes of count, 4 of padding, 8 of pointer.
static_assert(sizeof(Record) == 16, "the table's record is 16 bytes");

Record RecordOf(const void* record)
{
    Record read{};
    std::memcpy(&read, record, sizeof read);
    return read;
}

// Copies field by field because `at` may be unaligned.
FpsTableEntry EntryAt(const uint8_t* at)
{
    FpsTableEntry entry;
    std::memcpy(&entry.width, at, 4);
    std::memcpy(&entry.height, at + 4, 4);
    std::memcpy(&entry.fps, at + 8, 4);
    return entry;
}

} // namespace

bool FpsTableValid(const void* record, uint32_t size)
{
    if (!record || size < sizeof(Record))
        return false;
    const Record table = RecordOf(record);
    if (table.count > kLargestFpsTable || (table.count != 0 && !table.entries))
        return false;
    for (uint32_t i = 0; i < table.count; ++i) {
        const float fps = EntryAt(table.entries + size_t{i} * kFpsTableEntrySize).fps;
        // NaN would slip through `fps <= 0` alone.
        if (!std::isfinite(fps) || fps <= 0)
            return false;
    }
    return true;
}

std::vector<uint8_t> FpsTableBytes(const void* record)
{
    const Record table = RecordOf(record);
    if (table.count == 0)
        return {};
    return std::vector<uint8_t>(table.entries, table.entries + size_t{table.count} * kFpsTableEntrySize);
}

std::vector<FpsTableEntry> FpsTableOf(const std::vector<uint8_t>& bytes)
{
    std::vector<FpsTableEntry> table;
    // An incomplete last entry is ignored: 50 bytes give two entries.
    for (size_t at = 0; at + kFpsTableEntrySize <= bytes.size(); at += kFpsTableEntrySize)
        table.push_back(EntryAt(bytes.data() + at));
    return table;
}

float FpsTableRate(const std::vector<FpsTableEntry>& table, uint32_t width, uint32_t height)
{
    // Order decides: with 640x360 at 15 before 1280x720 at 30, a 960x540 picture gets 30.
    for (const FpsTableEntry& entry : table)
        if (width <= entry.width && height <= entry.height)
            return entry.fps;
    return table.empty() ? 0 : table.back().fps;
}

} // namespace kodo
