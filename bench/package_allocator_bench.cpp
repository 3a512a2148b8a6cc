// The pooled package allocator against malloc/free of the same blocks in the
// same pattern: a burst of packages of mixed packet sizes is taken, touched
// and dropped again. The pool is warmed with one burst before timing, so the
// timed loop measures the steady state of a media path.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ZeqPackageAllocatorFactory.h"
#include "corekit/mutex.h"
#include "corekit/trace.h"
#include "zeq/IZeqMediaPackageAllocator.h"

namespace {

// RTP/RTCP-like sizes: audio frames, video fragments, RTCP reports.
constexpr uint32_t kSizes[] = {172, 1200, 60, 1184, 320, 96, 1500, 640, 88, 1024, 240, 1400};
constexpr size_t kSizeCount = sizeof kSizes / sizeof kSizes[0];

uint32_t SizeAt(size_t i) { return kSizes[i % kSizeCount]; }

// Args: packages per burst, format block bytes (0 for none), alignment.
void PoolBurst(benchmark::State& state)
{
    corekit::set_external_trace_mask(-1);
    const size_t burst = static_cast<size_t>(state.range(0));
    const uint32_t formatSize = static_cast<uint32_t>(state.range(1));
    const uint32_t alignment = static_cast<uint32_t>(state.range(2));
    zeq::IZeqMediaPackageAllocator* allocator = nullptr;
    if (zeq::CZeqPackageAllocatorFactory::instance()->CreatePackageAllocator(alignment, &allocator) != ZEQ_S_OK) {
        state.SkipWithError("no allocator");
        return;
    }
    std::vector<zeq::IZeqMediaPackage*> held(burst, nullptr);
    auto runBurst = [&](size_t round) {
        for (size_t i = 0; i < burst; ++i) {
            zeq::IZeqMediaPackage*& package = held[i];
            if (allocator->GetPackage(zeq::ZeqMediaFormatAudioRaw, formatSize, SizeAt(round + i), &package) != ZEQ_S_OK)
                return false;
            uint8_t* data = nullptr;
            (void)package->GetDataPointer(&data);
            data[0] = static_cast<uint8_t>(i);
            benchmark::DoNotOptimize(data);
        }
        for (zeq::IZeqMediaPackage* package : held)
            package->Release();
        return true;
    };
    for (size_t round = 0; round < kSizeCount; ++round)
        (void)runBurst(round); // warm-up: every size at every burst position
    size_t round = 0;
    for (auto _ : state) {
        if (!runBurst(round++)) {
            state.SkipWithError("GetPackage failed");
            break;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * burst));
    allocator->Release();
}

void MallocBurst(benchmark::State& state)
{
    const size_t burst = static_cast<size_t>(state.range(0));
    const uint32_t formatSize = static_cast<uint32_t>(state.range(1));
    std::vector<void*> data(burst, nullptr);
    std::vector<void*> format(burst, nullptr);
    auto runBurst = [&](size_t round) {
        for (size_t i = 0; i < burst; ++i) {
            if (formatSize)
                format[i] = std::malloc(formatSize);
            data[i] = std::malloc(SizeAt(round + i));
            static_cast<uint8_t*>(data[i])[0] = static_cast<uint8_t>(i);
            benchmark::DoNotOptimize(data[i]);
        }
        for (size_t i = 0; i < burst; ++i) {
            std::free(data[i]);
            std::free(format[i]);
            format[i] = nullptr;
        }
    };
    for (size_t round = 0; round < kSizeCount; ++round)
        runBurst(round);
    size_t round = 0;
    for (auto _ : state)
        runBurst(round++);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * burst));
}

// What a pooled package cannot do without: the locks and the count one
// get and one drop take (the allocator's lock for the request; the life
// lock, then the allocator's lock, for the hand-over of the dropped package;
// the caller's release, which for the only holder is a load of the count),
// around two stores, with no pool work.
void PoolLockFloor(benchmark::State& state)
{
    corekit::CRkMutexThreadRecursive allocatorLock;
    corekit::CRkMutexThreadRecursive lifeLock;
    std::atomic<int64_t> count{1};
    void* slots[16] = {};
    size_t i = 0;
    for (auto _ : state) {
        (void)allocatorLock.Lock();
        slots[i % 16] = &allocatorLock;
        (void)allocatorLock.UnLock();
        if (count.load(std::memory_order_acquire) != 1)
            count.fetch_sub(1);
        (void)lifeLock.Lock();
        (void)allocatorLock.Lock();
        slots[(i + 7) % 16] = &lifeLock;
        count.store(1, std::memory_order_relaxed);
        (void)allocatorLock.UnLock();
        (void)lifeLock.UnLock();
        ++i;
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(slots);
}
BENCHMARK(PoolLockFloor);

BENCHMARK(PoolBurst)->Args({1, 0, 0})->Args({16, 0, 0})->Args({64, 0, 0})->Args({16, 32, 0})->Args({16, 0, 64});
BENCHMARK(MallocBurst)->Args({1, 0, 0})->Args({16, 0, 0})->Args({64, 0, 0})->Args({16, 32, 0})->Args({16, 0, 64});

} // namespace
