#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kodo {

// The camera options a capture engine keeps with a size of its own: 0, 2,
// 3, 4, 5 and 24 (one byte), 14, 16, 17, 19, 25 and 26 (4 bytes), 15 (8),
// 18 (16), 20 (24), 21 and 22 (12). False for a value of another size;
// true for every other option.
[[nodiscard]] bool CaptureOptionSizeFits(int32_t id, size_t size);

// The stabilisation switch (option 3, one byte): the stand-in's cameras
// have no stabiliser, so switching it on answers VYR_E_NOTIMPL; off is
// what they are. VYR_OK for every other option and value.
constexpr int32_t kCaptureOptionStabilization = 3;
[[nodiscard]] int32_t CheckCaptureOptionValue(int32_t id, const void* value, size_t size);

// What an engine answers for option `id` before anything was set: zoom
// 1.0, flash and torch off, the exposure of the stand-in's cameras (20: a
// 64-bit duration of 1/30 s in microseconds, an ISO of 100.0 and a bias of
// 0.0, then 8 zero bytes; 21 and 22: the smallest and largest of
// duration, ISO and bias). False when the option has no such value.
[[nodiscard]] bool DefaultCaptureOption(int32_t id, std::vector<uint8_t>& value);

} // namespace kodo
