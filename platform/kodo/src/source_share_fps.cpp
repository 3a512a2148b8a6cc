// The encode control's frame-rate limit of a share. The stand-in's encoder
// keeps up with any rate, so it sets none of its own: the share's
// frame-rate table's, or one a test asks for.
#include "source_share_fps.h"

#include <atomic>
#include <cstring>

#include "kodo/VyrResult.h"
#include "kodo/share_fps_testing.h"

namespace kodo {

namespace {

std::atomic<int32_t> g_shareSpcFps{0};

} // namespace

int32_t AnswerShareSpcFps(int64_t& value, void* data, uint32_t size, int32_t tableLimit)
{
    const int32_t set = g_shareSpcFps.load();
    const int32_t fps = set != 0 ? set : tableLimit;
    if (!data || size < sizeof fps)
        return VYR_E_INVALIDARG;
    std::memcpy(data, &fps, sizeof fps);
    value = fps;
    return VYR_OK;
}

namespace testing {

void SetShareSpcFps(int32_t fps) { g_shareSpcFps.store(fps); }

} // namespace testing

} // namespace kodo
