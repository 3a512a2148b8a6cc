#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kodo {

// The id under which the engine's objects answer QueryInterface: the first
// group of the id held in 64 bits, the two 16-bit groups, the eight
// remaining bytes, then four bytes of zero.
struct VyrInterfaceId {
    uint64_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
    uint32_t Reserved;
};
static_assert(sizeof(VyrInterfaceId) == 24, "interface ids are 24 bytes");
static_assert(offsetof(VyrInterfaceId, Data2) == 8 && offsetof(VyrInterfaceId, Data4) == 12 &&
                  offsetof(VyrInterfaceId, Reserved) == 20,
              "no padding between the groups");

inline bool operator==(const VyrInterfaceId& a, const VyrInterfaceId& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }
inline bool operator!=(const VyrInterfaceId& a, const VyrInterfaceId& b) { return !(a == b); }

} // namespace kodo
