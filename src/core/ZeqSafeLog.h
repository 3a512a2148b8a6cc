#pragma once
#include <cstdarg>

// A small level-filtered logger for the bounds-checked memory and string
// functions. By default it writes to the standard error stream; an
// application may route the lines elsewhere with safe_init_logger.

extern "C" {

// Receives the format text and its argument list of one log line.
typedef void (*safe_log_func_t)(const char* format, va_list args);

// Writes the line when the logger level is at least `level`: to the log
// function if one is set, otherwise to the standard error stream.
void safe_log(unsigned level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Stores the logger level and the log function (null means standard error).
// Always returns 0.
int safe_init_logger(unsigned level, safe_log_func_t func);

// Kept for callers that ask for back traces; this logger writes none.
void safe_log_backtrace(void);
void safe_enable_backtrace(void);

} // extern "C"
