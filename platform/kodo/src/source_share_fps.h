#pragma once
#include <cstdint>

namespace kodo {

// GetParams of VYR_SHARE_SPC_FPS: the frame-rate limit the encode control
// puts on a share, 4 bytes of data; 0 is no limit.
[[nodiscard]] int32_t AnswerShareSpcFps(int64_t& value, void* data, uint32_t size);

} // namespace kodo
