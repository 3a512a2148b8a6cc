#include "ZeqSafeMem.h"

#include <cstdint>
#include <cstring>

namespace {

int MemConstraint(const char* message)
{
    invoke_safe_mem_constraint_handler(message, nullptr, ZEQ_SAFE_EINVAL);
    return ZEQ_SAFE_EINVAL;
}

uintptr_t Addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

} // namespace

extern "C" {

// Overlap counts the whole destination size, not only the n bytes copied:
// a source anywhere inside [dest, dest + dmax) is refused.
int memcpy_s(void* dest, size_t dmax, const void* src, size_t n)
{
    if (!dest)
        return MemConstraint("memcpy_s: dest is NULL");
    if (dmax > ZEQ_SAFE_RSIZE_MAX)
        return MemConstraint("memcpy_s: dmax exceeds max");
    if (n > ZEQ_SAFE_RSIZE_MAX)
        return MemConstraint("memcpy_s: n exceeds max");
    if (n > dmax)
        return MemConstraint("memcpy_s: n exceeds dmax");
    if (!src)
        return MemConstraint("memcpy_s: src is NULL");
    const uintptr_t d = Addr(dest);
    const uintptr_t s = Addr(src);
    if ((s < d && d < s + n) || (d < s && s < d + dmax))
        return MemConstraint("memcpy_s: overlap undefined");
    if (d == s || n == 0)
        return 0;
    std::memcpy(dest, src, n);
    return 0;
}

// A count or source that cannot be used clears the whole destination, so
// that no stale bytes are taken for a result.
int memmove_s(void* dest, size_t dmax, const void* src, size_t n)
{
    if (!dest)
        return MemConstraint("memmove_s: dest is null");
    if (dmax > ZEQ_SAFE_RSIZE_MAX)
        return MemConstraint("memmove_s: dmax exceeds max");
    if (n > ZEQ_SAFE_RSIZE_MAX || n > dmax) {
        std::memset(dest, 0, dmax);
        return MemConstraint("memmove_s: n exceeds max");
    }
    if (!src) {
        std::memset(dest, 0, dmax);
        return MemConstraint("memmove_s: src is null");
    }
    if (dest == src || n == 0)
        return 0;
    std::memmove(dest, src, n);
    return 0;
}

// Fills as much as it may even when the count is refused.
int memset_s(void* dest, size_t smax, int value, size_t n)
{
    if (!dest)
        return MemConstraint("memset_s: s is null");
    if (smax > ZEQ_SAFE_RSIZE_MAX)
        return MemConstraint("memset_s: smax exceeds max");
    if (n > ZEQ_SAFE_RSIZE_MAX) {
        std::memset(dest, value, smax);
        return MemConstraint("memset_s: n exceeds max");
    }
    if (n <= smax) {
        std::memset(dest, value, n);
        return 0;
    }
    std::memset(dest, value, smax);
    return MemConstraint("memset_s: n exceeds smax");
}

} // extern "C"
