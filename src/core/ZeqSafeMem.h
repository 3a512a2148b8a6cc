#pragma once
#include <cstddef>

#include "ZeqSafeConstraint.h"

// Bounds-checked memory functions: they never write outside the `dmax`
// (or `smax`) bytes that start at `dest`, report every violated constraint
// to the memory constraint handler and return 0 or the error number
// (ZEQ_SAFE_EINVAL).

extern "C" {

int memcpy_s(void* dest, size_t dmax, const void* src, size_t n);
int memmove_s(void* dest, size_t dmax, const void* src, size_t n);
int memset_s(void* dest, size_t smax, int value, size_t n);

} // extern "C"
