/*
 * Copies, compares and measures C strings within given bounds. In the copy and the compare,
 * pointers and sizes are checked before either string is read, and the first failure goes through
 * StrConstraint, which reports it and supplies the return value. A cut copy is reported as well,
 * but still made.
 */
#include "ZeqSafeString.h"

#include <cstdint>
#include <cstring>

namespace {

int StrConstraint(const char* message)
{
    invoke_safe_str_constraint_handler(message, nullptr, ZEQ_SAFE_EINVAL);
    return ZEQ_SAFE_EINVAL;
}

// The copy would read bytes it has already written, or write over the
// source before reading it.
bool CopyOverlaps(const char* dest, const char* src, size_t len)
{
    const uintptr_t d = reinterpret_cast<uintptr_t>(dest);
    const uintptr_t s = reinterpret_cast<uintptr_t>(src);
    if (d == s)
        return true;
    // Writing ends at dest + len, the terminator's place, so a source that starts exactly there
    // overlaps too.
    if (d < s && s <= d + len)
        return true;
    // A source below dest is read only up to its own terminator: with s = 100, d = 110 and len =
    // 20, a text of 9 characters passes and one of 10 is refused.
    return s < d && d <= s + len && s + strnlen(src, len) >= d;
}

} // namespace

extern "C" {

int strncpy_s(char* dest, size_t dmax, const char* src, size_t n)
{
    if (!dest)
        return StrConstraint("strncpy_s: dest is null");
    if (dmax == 0)
        return StrConstraint("strncpy_s: dmax is 0");
    if (dmax > ZEQ_SAFE_RSIZE_MAX)
        return StrConstraint("strncpy_s: dmax exceeds max");
    if (!src)
        return StrConstraint("strncpy_s: src is null");
    if (n > ZEQ_SAFE_RSIZE_MAX)
        return StrConstraint("strncpy_s: n exceeds max");

    size_t len = n;
    bool truncated = false;
    // With dmax 4, "abc" fits whole, while "abcdef" is cut to 3 characters to leave room for the
    // terminator. A smaller n needs no scan.
    if (n >= dmax) {
        len = strnlen(src, dmax);
        if (len >= dmax) {
            len = dmax - 1;
            truncated = true;
        }
    }
    if (CopyOverlaps(dest, src, len))
        return StrConstraint("strncpy_s: overlap undefined");
    if (truncated)
        invoke_safe_str_constraint_handler(
            "strncpy_s: copy was truncated (not enough space in dest)", nullptr, ZEQ_SAFE_EOVERFLOW);
    // strncpy pads with zero bytes up to len when the source is shorter.
    std::strncpy(dest, src, len);
    dest[len] = '\0';
    return truncated ? ZEQ_SAFE_EOVERFLOW : 0;
}

int strcmp_s(const char* s1, size_t s1max, const char* s2, int* indicator)
{
    if (!indicator)
        return StrConstraint("strcmp_s: indicator is null");
    *indicator = -1;
    if (!s1)
        return StrConstraint("strcmp_s: s1 is null");
    if (!s2)
        return StrConstraint("strcmp_s: s2 is null");
    if (s1max == 0)
        return StrConstraint("strcmp_s: s1max is 0");
    if (s1max > ZEQ_SAFE_RSIZE_MAX)
        return StrConstraint("strcmp_s: s1max exceeds max");
    // Once s1 is known to end within s1max, strcmp stops there at the latest, which bounds the
    // reading of s2 as well.
    if (strnlen(s1, s1max) == s1max)
        return StrConstraint("strcmp_s: s1 is unterminated");
    *indicator = std::strcmp(s1, s2);
    return 0;
}

size_t strnlen_s(const char* s, size_t maxlen) { return s ? strnlen(s, maxlen) : 0; }

} // extern "C"
