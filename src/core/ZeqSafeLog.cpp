#include "ZeqSafeLog.h"

#include <atomic>
#include <cstdio>

namespace {

// Set once at start by the application, read from any thread.
std::atomic<unsigned> g_uLogLevel{1};
std::atomic<safe_log_func_t> g_pfnLog{nullptr};

} // namespace

extern "C" {

void safe_log(unsigned level, const char* format, ...)
{
    if (g_uLogLevel.load(std::memory_order_relaxed) < level)
        return;
    va_list args;
    va_start(args, format);
    if (safe_log_func_t func = g_pfnLog.load(std::memory_order_relaxed)) {
        func(format, args);
    } else {
        // One lock around write and flush, so that lines of two threads never
        // interleave and a line is out before the next one starts.
        flockfile(stderr);
        std::vfprintf(stderr, format, args);
        std::fflush(stderr);
        funlockfile(stderr);
    }
    va_end(args);
}

int safe_init_logger(unsigned level, safe_log_func_t func)
{
    g_uLogLevel.store(level, std::memory_order_relaxed);
    g_pfnLog.store(func, std::memory_order_relaxed);
    return 0;
}

void safe_log_backtrace(void) {}

void safe_enable_backtrace(void) {}

} // extern "C"
