#pragma once
#include <cstdint>

// Test control of the source channel's frame-rate limit of a share
// (GetParams of VYR_SHARE_SPC_FPS). Not for production callers.
namespace kodo {
namespace testing {

// What every source channel answers for VYR_SHARE_SPC_FPS from now on; 0
// (no limit) at first and to switch it back.
void SetShareSpcFps(int32_t fps);

} // namespace testing
} // namespace kodo
