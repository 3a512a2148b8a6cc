#pragma once
#include <cstdint>
#include <cstring>

#include "zeq/ZeqResult.h"

// A 16-byte interface id: a 32-bit, two 16-bit and eight single-byte fields,
// compared as one 128-bit value.
struct _tagUUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
static_assert(sizeof(_tagUUID) == 16, "interface ids are 16 bytes");

inline bool operator==(const _tagUUID& a, const _tagUUID& b) { return std::memcmp(&a, &b, sizeof(_tagUUID)) == 0; }
inline bool operator!=(const _tagUUID& a, const _tagUUID& b) { return !(a == b); }

namespace zeq {

// The root of every interface of the library. All views of one object share
// one reference count.
class IZeqUnknown {
public:
    virtual ~IZeqUnknown() {}
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) = 0;
    virtual uint32_t GetRefCount() = 0;
};

} // namespace zeq

#include "zeq/ZeqInterfaceIds.h"
