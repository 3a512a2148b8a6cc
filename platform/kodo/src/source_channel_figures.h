#pragma once
#include <cstdint>

namespace kodo {

// The encoder figures a source channel reads back: parameter 21, a
// 784-byte block whose 32-bit field at byte 772 counts the pictures the
// channel encoded (the rest zero), and the hardware encoding in use
// (VYR_HARDWARE_ACCELERATOR: always 0, as every picture is encoded by
// OpenH264 in software). True with `result` set when `param` is one of
// them; false otherwise.
[[nodiscard]] bool AnswerEncoderFigures(int32_t param, int64_t& value, void* data, uint32_t size,
                                        uint64_t encodedPictures, int32_t& result);

} // namespace kodo
