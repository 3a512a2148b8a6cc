#pragma once
#include <cstdint>

#include "kodo/IVyrVideoCapDevice.h"
#include "kodo/IVyrVideoSourceChannel.h"

namespace kodo {

// The camera capability a source channel prefers for `config`: the entry
// with the most pixels not above its top enabled layer (ties: the higher
// max_fps), else the smallest entry. `count` is above 0.
[[nodiscard]] VyrCameraCapability PreferredCapability(const st_VyrSourceConfigParams& config,
                                                      const VyrCameraCapability* list, uint32_t count);

} // namespace kodo
