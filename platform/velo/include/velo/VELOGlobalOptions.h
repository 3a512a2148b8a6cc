#pragma once
#include <cstdint>

namespace velo {

// Process-wide options of the stack. Each option has a fixed size except
// option 2, which takes any non-empty size. 0 on success, -1 for an
// unknown option, a null value or a size the option does not take.
int32_t VELOSetOption(int32_t option, const void* value, uint32_t size);
// Writes the option's value (zero when never set); for option 2 `size`
// must leave room for the stored value and receives its length.
int32_t VELOGetOption(int32_t option, void* value, uint32_t* size);

} // namespace velo
