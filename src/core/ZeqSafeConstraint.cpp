#include "ZeqSafeConstraint.h"

#include <atomic>
#include <cerrno>

#include "ZeqSafeLog.h"

namespace {

// Meant to be set once at start; atomic so that a late change is still safe
// to read from every thread.
std::atomic<constraint_handler_t> safe_constraint_handler{&dcdi_handler_s};

void InvokeConstraintHandler(const char* message, void* pointer, int error)
{
    errno = error;
    safe_constraint_handler.load(std::memory_order_relaxed)(message, pointer, error);
}

} // namespace

extern "C" {

constraint_handler_t set_constraint_handler_s(constraint_handler_t handler)
{
    return safe_constraint_handler.exchange(handler ? handler : &dcdi_handler_s, std::memory_order_relaxed);
}

void invoke_safe_mem_constraint_handler(const char* message, void* pointer, int error)
{
    InvokeConstraintHandler(message, pointer, error);
}

void invoke_safe_str_constraint_handler(const char* message, void* pointer, int error)
{
    InvokeConstraintHandler(message, pointer, error);
}

void dcdi_handler_s(const char* message, void* /*pointer*/, int error)
{
    safe_log(1, "DATA INCONSISTENCY/DATA CORRUPTION: (%u) %s\n", static_cast<unsigned>(error), message ? message : "");
}

} // extern "C"
