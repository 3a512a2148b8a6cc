#pragma once
#include <cstdint>

namespace kodo {

// GetParams of VYR_SHARE_SPC_FPS: the frame-rate limit the encode control
// puts on a share, 4 bytes of data; 0 is no limit. `tableLimit` is what the
// share's frame-rate table allows (0: none), answered unless a test set
// a limit of its own.
[[nodiscard]] int32_t AnswerShareSpcFps(int64_t& value, void* data, uint32_t size, int32_t tableLimit);

} // namespace kodo
