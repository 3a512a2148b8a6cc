#pragma once
#include <cstddef>
#include <cstdint>

namespace velo {

// One NAL unit of an access unit, without its start code.
struct NalUnit {
    const uint8_t* pData;
    size_t uSize;
};

// Calls `fn(nal, last)` for every NAL unit of an Annex B access unit; data
// without a start code is one NAL unit. Empty units are skipped. Returns the
// number of units seen.
template <class F>
size_t ForEachNalUnit(const uint8_t* data, size_t size, F&& fn);

// Where the next start code (00 00 01) begins at or after `from`; `size`
// when there is none.
[[nodiscard]] size_t FindStartCode(const uint8_t* data, size_t size, size_t from);

template <class F>
size_t ForEachNalUnit(const uint8_t* data, size_t size, F&& fn)
{
    // Collect the bounds first so that the last unit is known when it is
    // handed on.
    size_t begin = FindStartCode(data, size, 0);
    if (begin == size)
        begin = 0;
    else
        begin += 3;
    NalUnit pending{nullptr, 0};
    size_t count = 0;
    while (begin < size) {
        size_t next = FindStartCode(data, size, begin);
        size_t end = next;
        // Zero bytes before a start code (the four-byte form, trailing
        // zeros) belong to no unit.
        while (end > begin && data[end - 1] == 0 && next != size)
            --end;
        if (end > begin) {
            if (pending.pData)
                fn(pending, false);
            pending = NalUnit{data + begin, end - begin};
            ++count;
        }
        begin = next == size ? size : next + 3;
    }
    if (pending.pData)
        fn(pending, true);
    return count;
}

} // namespace velo
