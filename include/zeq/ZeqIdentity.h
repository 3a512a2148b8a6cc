#pragma once
#include <cstddef>
#include <cstdint>

namespace zeq {

// The session type of an identity that has not been told one yet.
constexpr uint32_t kZeqIdentityNoSessionType = 15;

// Who a track (or an engine-side object working for one) is: the call whose
// statistics it reports under and its session type in four bits.
struct ZEQIdentity {
    ZEQIdentity() : m_uCallId(0), m_uSessionType(kZeqIdentityNoSessionType) {}

    uint32_t m_uCallId;
    uint32_t m_uSessionType : 4;
};

static_assert(sizeof(ZEQIdentity) == 8, "identity is two 32-bit words");
static_assert(offsetof(ZEQIdentity, m_uCallId) == 0, "call id first");

} // namespace zeq
