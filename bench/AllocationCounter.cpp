#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<uint64_t> g_allocations{0};
// Called through a pointer, so that the compiler does not pair the
// replaced operators' malloc and free with new and delete expressions.
void (*volatile g_free)(void*) = std::free;
} // namespace

void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { g_free(p); }
void operator delete(void* p, std::size_t) noexcept { g_free(p); }

uint64_t zeqbench::Allocations() { return g_allocations.load(std::memory_order_relaxed); }
