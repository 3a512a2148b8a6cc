#pragma once
#include <cstdint>
#include <cstring>

namespace kodo {

// The id under which the engine's objects answer QueryInterface.
struct VyrInterfaceId {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
static_assert(sizeof(VyrInterfaceId) == 16, "interface ids are 16 bytes");

inline bool operator==(const VyrInterfaceId& a, const VyrInterfaceId& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }
inline bool operator!=(const VyrInterfaceId& a, const VyrInterfaceId& b) { return !(a == b); }

} // namespace kodo
