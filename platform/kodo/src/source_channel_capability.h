#pragma once
#include <cstdint>
#include <vector>

#include "kodo/IVyrVideoCapDevice.h"
#include "kodo/IVyrVideoSourceChannel.h"

namespace kodo {

// The camera capability a source channel prefers for `config`: the entry
// with the most pixels not above its top enabled layer (ties: the higher
// max_fps), else the smallest entry. `count` is above 0.
[[nodiscard]] VyrCameraCapability PreferredCapability(const st_VyrSourceConfigParams& config,
                                                      const VyrCameraCapability* list, uint32_t count);

// While a channel sends, a configuration that makes it prefer another entry
// of its capability list tells its sink so: true, with `last` updated to
// the entry now preferred; false when the list is empty or nothing changed.
[[nodiscard]] bool PreferredCapabilityChanged(const st_VyrSourceConfigParams& config,
                                              const std::vector<VyrCameraCapability>& list, VyrCameraCapability& last);

} // namespace kodo
