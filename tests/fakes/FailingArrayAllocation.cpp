#include "FailingArrayAllocation.h"

#include <atomic>
#include <new>

namespace {

// 0: nothing armed.
std::atomic<std::size_t> g_failSize{0};

} // namespace

namespace zeqtest {

void FailNextArrayAllocationOf(std::size_t bytes) { g_failSize.store(bytes); }

bool ArrayAllocationFailureArmed() { return g_failSize.load() != 0; }

void DisarmArrayAllocationFailure() { g_failSize.store(0); }

} // namespace zeqtest

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    std::size_t armed = size;
    if (size != 0 && g_failSize.compare_exchange_strong(armed, 0))
        return nullptr;
    try {
        return ::operator new[](size);
    } catch (...) {
        return nullptr;
    }
}
