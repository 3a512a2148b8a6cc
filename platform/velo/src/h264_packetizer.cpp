/*
 * Finds 00 00 01 start codes, jumping three bytes when the third exceeds 1, as no code can contain
 * it.
 */
#include "h264_packetizer.h"

namespace velo {

size_t FindStartCode(const uint8_t* data, size_t size, size_t from)
{
    for (size_t i = from; i + 2 < size; ++i) {
        if (data[i + 2] > 1) {
            i += 2;
            continue;
        }
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1)
            return i;
    }
    return size;
}

} // namespace velo
