#pragma once
#include <cstddef>

#include "ZeqSafeConstraint.h"

// Bounds-checked string functions: they never write outside the `dmax`
// bytes that start at `dest`, report every violated constraint to the string
// constraint handler and return 0 or an error number (ZEQ_SAFE_EINVAL, or
// ZEQ_SAFE_EOVERFLOW for a copy that had to be cut).

extern "C" {

// Copies at most n characters and always terminates the copy. A source that
// does not fit is cut to dmax - 1 characters and ZEQ_SAFE_EOVERFLOW returned.
int strncpy_s(char* dest, size_t dmax, const char* src, size_t n);

// *indicator receives the sign of strcmp(s1, s2); s1 must be terminated
// within its first s1max bytes.
int strcmp_s(const char* s1, size_t s1max, const char* s2, int* indicator);

// 0 for a null string, otherwise strnlen(s, maxlen).
size_t strnlen_s(const char* s, size_t maxlen);

} // extern "C"
