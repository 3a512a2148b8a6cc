#pragma once
#include <cstdint>
#include <vector>

namespace kodo {

// The share's frame-rate table (VYR_SHARE_SPC_FPS_INFO): a 16-byte record
// {uint32 count, 4 bytes, pointer to count entries of 20 bytes}. Each entry
// is {uint32 width, uint32 height, float32 frames per second, 8 bytes
// reserved}: a picture coded at no more than width x height is coded at no
// more than that rate. The first entry that holds the picture applies; a
// picture larger than every entry takes the last one's rate. No entries: no
// limit.
struct FpsTableEntry {
    uint32_t width = 0;
    uint32_t height = 0;
    float fps = 0;
};
constexpr uint32_t kFpsTableEntrySize = 20;
constexpr uint32_t kLargestFpsTable = 64;

// Whether the record is one the channel takes: 16 bytes, at most
// kLargestFpsTable entries, entries given when counted, and every rate
// above 0.
[[nodiscard]] bool FpsTableValid(const void* record, uint32_t size);
// The entries' bytes, copied: the channel keeps no pointer of the caller's.
[[nodiscard]] std::vector<uint8_t> FpsTableBytes(const void* record);
[[nodiscard]] std::vector<FpsTableEntry> FpsTableOf(const std::vector<uint8_t>& bytes);
// The rate the table allows a picture of `width` x `height`; 0 for none.
[[nodiscard]] float FpsTableRate(const std::vector<FpsTableEntry>& table, uint32_t width, uint32_t height);

} // namespace kodo
