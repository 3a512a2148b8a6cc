#pragma once
#include <cstddef>
#include <cstdint>

// The constraint handlers shared by the bounds-checked memory and string
// functions: every violated constraint is reported to one replaceable
// handler and stored in errno.

// Error numbers of the bounds-checked functions. They are fixed on every
// system: 84 stands for a truncated string copy even where the C library's
// EOVERFLOW has another value.
constexpr int ZEQ_SAFE_EINVAL = 22;
constexpr int ZEQ_SAFE_EOVERFLOW = 84;

// The largest accepted size or count (2^63 - 1); anything with the top bit
// set "exceeds max".
constexpr size_t ZEQ_SAFE_RSIZE_MAX = SIZE_MAX >> 1;

extern "C" {

// (message, pointer, error number)
typedef void (*constraint_handler_t)(const char* message, void* pointer, int error);

// Installs `handler` and returns the previous one; null restores
// dcdi_handler_s.
constraint_handler_t set_constraint_handler_s(constraint_handler_t handler);

// Store `error` in errno, then call the current handler.
void invoke_safe_mem_constraint_handler(const char* message, void* pointer, int error);
void invoke_safe_str_constraint_handler(const char* message, void* pointer, int error);

// The default handler: one line through safe_log at level 1.
void dcdi_handler_s(const char* message, void* pointer, int error);

} // extern "C"
