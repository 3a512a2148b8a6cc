/*
 * Checks how package allocators hand out, pool and reuse media packages, and how packages,
 * allocators and their factory may outlive one another. The factory shares one allocator per
 * alignment, so a test must release each reference it takes or a later test would find a used
 * pool. The last Release of a package returns it and its data block to the live allocator of its
 * alignment, or deletes it when there is none. Report gives the counts and bytes by which the
 * tests see what the pool did. Queued lock failures are used up by the lock attempts that follow,
 * so their number and place decide which step is refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "ProcessDefaults.h"
#include "QueryChecks.h"
#include "ZeqPackageAllocatorFactory.h"
#include "ZeqPackageAllocatorLite.h"
#include "ZeqWaitingMutexGuard.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "zeq/IZeqMediaPackageAllocator.h"

namespace {

using zeq::CZeqPackageAllocatorFactory;
using zeq::CZeqPackageAllocatorLite;
using zeq::IZeqMediaPackage;
using zeq::IZeqMediaPackageAllocator;

constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();

// The caller owns one reference to the result. A failed creation is recorded by the expectation
// and gives null, so callers that go on check for it.
IZeqMediaPackageAllocator* CreateAllocator(uint32_t alignment)
{
    IZeqMediaPackageAllocator* allocator = nullptr;
    EXPECT_EQ(CZeqPackageAllocatorFactory::instance()->CreatePackageAllocator(alignment, &allocator), ZEQ_S_OK);
    return allocator;
}

// Reaches the members the interface does not offer, such as Report and ReleasePackage. Takes no
// reference, so the result is good only as long as the caller's own.
CZeqPackageAllocatorLite* Lite(IZeqMediaPackageAllocator* allocator)
{
    return dynamic_cast<CZeqPackageAllocatorLite*>(allocator);
}

// The allocated figures cover blocks in use as well as free ones, and the free figures are the
// part waiting in the pool. One dropped package of 300 bytes therefore shows 300 in both.
zeq::_packagesGraph Graph(IZeqMediaPackageAllocator* allocator)
{
    zeq::_packagesGraph graph{};
    Lite(allocator)->Report(graph);
    return graph;
}

// " [this=0x...]" as the trace writes it for an object.
std::string SelfSuffix(const void* object)
{
    char text[64];
    std::snprintf(text, sizeof text, " [this=%p]", object);
    return text;
}

// The pointer belongs to the package and must not be used once the package is released, except to
// compare addresses.
uint8_t* DataOf(IZeqMediaPackage* package)
{
    uint8_t* data = nullptr;
    EXPECT_EQ(package->GetDataPointer(&data), ZEQ_S_OK);
    return data;
}

// This is the size that was requested. A request for 100 bytes served by a block of 108 still
// answers 100.
uint32_t DataSizeOf(IZeqMediaPackage* package)
{
    uint32_t size = 0;
    EXPECT_EQ(package->GetDataSize(size), ZEQ_S_OK);
    return size;
}

// One allocator of a given alignment, with helpers to fill its free list.
class PackageAllocatorTest : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        corekit::set_external_trace_mask(4);
        allocator = CreateAllocator(0);
        ASSERT_NE(allocator, nullptr);
    }
    void TearDown() override
    {
        // A failure left over from a test that stopped early would otherwise hit the locks taken
        // by the Release below.
        corekit::testing::FailNextLocks(0);
        // SetUp may have stopped with a null allocator, and TearDown runs all the same.
        if (allocator)
            allocator->Release();
    }

    // The package comes with one reference, which the test has to release.
    IZeqMediaPackage* Get(uint32_t dataSize, uint32_t formatSize = 0)
    {
        IZeqMediaPackage* package = nullptr;
        EXPECT_EQ(allocator->GetPackage(zeq::ZeqMediaFormatAudioRaw, formatSize, dataSize, &package), ZEQ_S_OK);
        return package;
    }
    IZeqMediaPackageAllocator* allocator = nullptr;
};

TEST(PackageAllocatorFactory, OneAllocatorPerAlignment)
{
    IZeqMediaPackageAllocator* out = reinterpret_cast<IZeqMediaPackageAllocator*>(1);
    // One above 128, which is accepted further down.
    EXPECT_EQ(CZeqPackageAllocatorFactory::instance()->CreatePackageAllocator(129, &out), ZEQ_E_INVALIDARG);
    EXPECT_EQ(CZeqPackageAllocatorFactory::instance()->CreatePackageAllocator(0, nullptr), ZEQ_E_INVALIDARG);

    IZeqMediaPackageAllocator* first = CreateAllocator(0);
    IZeqMediaPackageAllocator* second = CreateAllocator(0);
    IZeqMediaPackageAllocator* aligned = CreateAllocator(128);
    ASSERT_NE(first, nullptr);
    // The second request gets the same object with its count raised, not a second pool.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->GetRefCount(), 2u);
    EXPECT_NE(aligned, first);
    EXPECT_EQ(Lite(aligned)->GetAlignment(), 128u);
    EXPECT_EQ(aligned->GetRefCount(), 1u);

    // The exported function always hands out the unaligned allocator.
    IZeqMediaPackageAllocator* exported = nullptr;
    EXPECT_EQ(ZeqCreateMediaPackageAllocator(64, &exported), ZEQ_S_OK);
    EXPECT_EQ(exported, first);
    EXPECT_EQ(first->GetRefCount(), 3u);
    EXPECT_EQ(ZeqCreateMediaPackageAllocator(0, nullptr), ZEQ_E_INVALIDARG);

    // exported, second and first are one object holding three references, so the third Release is
    // the one that answers 0.
    exported->Release();
    second->Release();
    EXPECT_EQ(first->Release(), 0u);
    EXPECT_EQ(aligned->Release(), 0u);
}

TEST(PackageAllocatorFactory, AllocatorAnswersOnlyTheUnknownId)
{
    IZeqMediaPackageAllocator* allocator = CreateAllocator(0);
    zeqtest::ExpectAnswersOnlyUnknown(allocator, allocator);
    EXPECT_EQ(allocator->Release(), 0u);
}

TEST(PackageAllocatorFactory, ConstructionAndDestructionAreTraced)
{
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    corekit::set_external_trace_mask(3);
    corekit::testing::TraceCapture capture;
    IZeqMediaPackageAllocator* allocator = CreateAllocator(16);
    // Built from the concrete class's pointer, since that is the address the trace writes, and
    // before the release, since the object no longer exists when the last two lines are compared.
    const std::string self = SelfSuffix(Lite(allocator));
    allocator->Release();
    const auto lines = capture.Lines();
    // Stops the test on a wrong count, because the checks below index the lines directly.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].level, 3u);
    EXPECT_EQ(lines[0].text, std::string("CZeqPackageAllocatorLite::CZeqPackageAllocatorLite begin") + self);
    EXPECT_EQ(lines[1].level, 2u);
    EXPECT_EQ(
        lines[1].text, std::string("CZeqPackageAllocatorLite::CZeqPackageAllocatorLite end, uiAllignment=16") + self);
    EXPECT_EQ(lines[2].level, 3u);
    EXPECT_EQ(lines[2].text, std::string("CZeqPackageAllocatorLite::~CZeqPackageAllocatorLite begin") + self);
    EXPECT_EQ(lines[3].level, 2u);
    EXPECT_EQ(lines[3].text, std::string("CZeqPackageAllocatorLite::~CZeqPackageAllocatorLite end") + self);
}

TEST_F(PackageAllocatorTest, DroppedPackageComesBackWithItsDataBlock)
{
    IZeqMediaPackage* package = Get(300, 24);
    uint8_t* data = DataOf(package);
    uint8_t* format = nullptr;
    ASSERT_EQ(package->GetFormatPointer(&format), ZEQ_S_OK);
    // The length and timestamp are set so that the reuse below can show they were reset.
    ASSERT_EQ(package->SetDataLength(200), ZEQ_S_OK);
    ASSERT_EQ(package->SetTimestamp(77), ZEQ_S_OK);
    EXPECT_EQ(package->Release(), 0u);

    zeq::_packagesGraph graph = Graph(allocator);
    EXPECT_EQ(graph.uAllocatedBytes, 300u);
    EXPECT_EQ(graph.uAllocatedCount, 1u);
    EXPECT_EQ(graph.uFreeBytes, 300u);
    EXPECT_EQ(graph.uFreeCount, 1u);

    IZeqMediaPackage* again = nullptr;
    // Same sizes but another format type: the block and the format memory fit exactly, while the
    // type must come from the new request.
    ASSERT_EQ(allocator->GetPackage(zeq::ZeqMediaFormatRTCP, 24, 300, &again), ZEQ_S_OK);
    EXPECT_EQ(again, package);
    EXPECT_EQ(DataOf(again), data);
    uint8_t* formatAgain = nullptr;
    ASSERT_EQ(again->GetFormatPointer(&formatAgain), ZEQ_S_OK);
    EXPECT_EQ(formatAgain, format);
    EXPECT_EQ(again->GetRefCount(), 1u);
    // A new use starts clean.
    zeq::ZeqMediaFormatType type = zeq::ZeqMediaFormatAudioRaw;
    ASSERT_EQ(again->GetFormatType(type), ZEQ_S_OK);
    EXPECT_EQ(type, zeq::ZeqMediaFormatRTCP);
    // Starts as 1, so a getter that wrote nothing would be noticed.
    uint32_t length = 1;
    ASSERT_EQ(again->GetDataLength(length), ZEQ_S_OK);
    EXPECT_EQ(length, 0u);
    int64_t timestamp = 1;
    ASSERT_EQ(again->GetTimestamp(timestamp), ZEQ_S_OK);
    EXPECT_EQ(timestamp, 0);

    // Reuse moved the block out of the free figures and left the allocated ones at 300 bytes in
    // one block, so no new memory was taken.
    graph = Graph(allocator);
    EXPECT_EQ(graph.uAllocatedBytes, 300u);
    EXPECT_EQ(graph.uAllocatedCount, 1u);
    EXPECT_EQ(graph.uFreeBytes, 0u);
    EXPECT_EQ(graph.uFreeCount, 0u);
    again->Release();
}

// Which free data block a request of 100 bytes takes (alignment 0, so the
// spare of a block is its size minus 100), and what the pool holds then.
TEST_F(PackageAllocatorTest, BestFitOfFreedBlocks)
{
    constexpr int kResized = -1; // the block taken had to grow: new memory
    // taken is an index into freeSizes, or kResized. The remaining fields are the statistics while
    // the requested package is still held.
    struct Case {
        std::vector<uint32_t> freeSizes;
        int taken;
        uint32_t allocatedBytes, freeBytes, freeCount;
    };
    // For free blocks of 80 and 96 nothing fits 100, so the 96 grows to 100: 180 bytes are
    // allocated and the 80 stays free. With a single 50 the same step leaves 100 allocated and
    // nothing free.
    const Case cases[] = {
        {{80, 136, 108}, 2, 80 + 136 + 108, 80 + 136, 2},    // spares -20, 36, 8: smallest room
        {{130, 100, 101}, 1, 130 + 100 + 101, 130 + 101, 2}, // an exact fit wins at once
        {{120, 120}, 0, 240, 120, 1},                        // ties: the first
        {{80, 96}, kResized, 80 + 100, 80, 1},               // spares -20, -4: largest, resized
        {{50}, kResized, 100, 0, 0},
        {{}, kResized, 100, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case with " << c.freeSizes.size() << " free blocks, taken " << c.taken);
        // No package is held at this point, so the pool goes with its last reference and the next
        // case does not see the blocks of this one.
        allocator->Release();
        allocator = CreateAllocator(0); // a fresh pool
        std::vector<IZeqMediaPackage*> packages;
        std::vector<uint8_t*> starts;
        // All packages are requested before any is dropped; otherwise a later request would take
        // the block just freed instead of making its own.
        for (uint32_t size : c.freeSizes) {
            packages.push_back(Get(size));
            starts.push_back(DataOf(packages.back()));
        }
        // Dropping in this order makes the order of the free list match freeSizes, on which the
        // tie case depends.
        for (IZeqMediaPackage* package : packages)
            package->Release();

        IZeqMediaPackage* package = Get(100);
        EXPECT_EQ(DataSizeOf(package), 100u);
        // Writes the whole requested size, so a block that was not really enlarged is caught when
        // run under a memory checker.
        std::memset(DataOf(package), 0x5A, 100);
        // A block that had to grow may move, so its address is not compared.
        if (c.taken != kResized) {
            EXPECT_EQ(DataOf(package), starts[static_cast<size_t>(c.taken)]);
        }
        const zeq::_packagesGraph graph = Graph(allocator);
        EXPECT_EQ(graph.uAllocatedBytes, c.allocatedBytes);
        // A grown block replaces the one it came from, so the number of blocks stays that of
        // freeSizes; with no free block the request creates one.
        EXPECT_EQ(graph.uAllocatedCount, std::max<uint32_t>(1, static_cast<uint32_t>(c.freeSizes.size())));
        EXPECT_EQ(graph.uFreeBytes, c.freeBytes);
        EXPECT_EQ(graph.uFreeCount, c.freeCount);
        package->Release();
    }
}

// A long mixed run against a model of the free lists as plain lists in
// release order, searched front to back: every request gets the block and
// the package object the model picks, and the statistics agree throughout.
// Random requests of `sizes` and drops, at most `mostHeld` packages held,
// against a model of the free lists searched front to back. The first
// `fill` steps only request and the next `fill` only drop, so that the free
// list starts with blocks of many sizes.
static void RunMixedTraffic(IZeqMediaPackageAllocator* allocator, const std::vector<uint32_t>& sizes, size_t mostHeld,
                            int fill)
{
    // The model's view of a data block: its real size, which may exceed what was last requested,
    // and its address.
    struct Block {
        uint32_t allocated;
        uint8_t* start;
    };
    // Keeps the block with the package, so that a drop can put both back into the model's lists.
    struct Held {
        IZeqMediaPackage* package;
        Block block;
    };
    std::vector<Block> freeBlocks;               // the model's free data list
    std::vector<IZeqMediaPackage*> freePackages; // the model's free package list
    std::vector<Held> held;
    // A fixed seed repeats the same sequence on each run, so a failing step number can be reached
    // again.
    uint32_t seed = 12345;
    // A linear congruential generator that relies on unsigned wrap-around. The low 8 bits are
    // dropped because they repeat after short periods. range must not be 0.
    auto next = [&seed](uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % range;
    };
    for (int step = 0; step < 4000; ++step) {
        SCOPED_TRACE(step);
        // With fill 200, steps 0 to 199 request and steps 200 to 399 drop them all again. After
        // that a coin decides, except that an empty held list forces a request and a full one
        // forces a drop. mostHeld does not limit the fill steps.
        const bool request =
            step < fill || (step >= 2 * fill && (held.empty() || (held.size() < mostHeld && next(2) == 0)));
        if (request) {
            const uint32_t size = sizes[next(static_cast<uint32_t>(sizes.size()))];
            // Front to back: an exact fit at once, else the least spare room,
            // else the largest block that is too small; the first on ties.
            size_t pick = freeBlocks.size();
            for (size_t i = 0; i < freeBlocks.size(); ++i) {
                // Signed and wider than the sizes: an 80 byte block for a request of 100 must give
                // -20, not a huge unsigned number.
                const int64_t spare = static_cast<int64_t>(freeBlocks[i].allocated) - size;
                if (spare == 0) {
                    pick = i;
                    break;
                }
                if (pick == freeBlocks.size()) {
                    pick = i;
                    continue;
                }
                const int64_t best = static_cast<int64_t>(freeBlocks[pick].allocated) - size;
                // Any block with room beats one that is too small, then the smaller room wins, and
                // among too small ones the larger block. For spares -20, 36 and 8 the pick moves
                // from the first to the second to the third. The strict comparisons keep the
                // earlier block on a tie.
                if ((spare > 0 && (best < 0 || spare < best)) || (spare < 0 && best < 0 && spare > best))
                    pick = i;
            }
            IZeqMediaPackage* package = nullptr;
            EXPECT_EQ(allocator->GetPackage(zeq::ZeqMediaFormatAudioRaw, 0, size, &package), ZEQ_S_OK);
            ASSERT_NE(package, nullptr);
            // Package objects are reused oldest first, whichever data block the size picks, so an
            // object and a block that were dropped together may come back apart.
            if (!freePackages.empty()) {
                EXPECT_EQ(package, freePackages.front());
                freePackages.erase(freePackages.begin());
            }
            // Assumes new or grown memory of exactly the requested size; the branch below corrects
            // this when an existing block was large enough.
            Block block{size, DataOf(package)};
            if (pick != freeBlocks.size()) {
                // A block taken with room to spare keeps its address and its full size: 108 bytes
                // used for a request of 100 go back later as 108.
                if (freeBlocks[pick].allocated >= size) {
                    EXPECT_EQ(block.start, freeBlocks[pick].start);
                    block.allocated = freeBlocks[pick].allocated;
                }
                // Also taken off the list when it was too small, because the allocator then used
                // it up by growing it.
                freeBlocks.erase(freeBlocks.begin() + static_cast<std::ptrdiff_t>(pick));
            }
            held.push_back({package, block});
        } else {
            const size_t which = next(static_cast<uint32_t>(held.size()));
            const Held dropped = held[which];
            held.erase(held.begin() + static_cast<std::ptrdiff_t>(which));
            // The real drop and the two additions to the model append at the end of their lists,
            // which keeps both in release order.
            dropped.package->Release();
            freeBlocks.push_back(dropped.block);
            freePackages.push_back(dropped.package);
        }
        // Compared after each step and with assertions, so the run ends at the first difference
        // instead of reporting all that follow from it.
        const zeq::_packagesGraph graph = Graph(allocator);
        uint32_t freeBytes = 0;
        for (const Block& block : freeBlocks)
            freeBytes += block.allocated;
        ASSERT_EQ(graph.uFreeCount, freeBlocks.size());
        ASSERT_EQ(graph.uFreeBytes, freeBytes);
        ASSERT_EQ(graph.uAllocatedCount, freeBlocks.size() + held.size());
    }
    for (const Held& h : held)
        h.package->Release();
}

// Packet sizes; and many more sizes than one word of the free list's
// bookkeeping covers, with few or many packages held (few held makes the
// list forget sizes no block has any more).
TEST_F(PackageAllocatorTest, MixedTrafficFollowsTheListModel)
{
    // 150 distinct sizes from 40 to 1977 in steps of 13.
    std::vector<uint32_t> manySizes;
    for (uint32_t size = 40; manySizes.size() < 150; size += 13)
        manySizes.push_back(size);
    // 100 stands twice in the first list, so it is drawn twice as often as the others. The second
    // case fills the free list with 200 blocks before mixing, and the third keeps at most 6
    // packages in use.
    const struct {
        std::vector<uint32_t> sizes;
        size_t mostHeld;
        int fill;
    } cases[] = {
        {{60, 88, 96, 100, 100, 172, 240, 320, 640, 1024, 1184, 1200, 1400, 1500}, 40, 0},
        {manySizes, 200, 200},
        {manySizes, 6, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sizes.size());
        SCOPED_TRACE(c.mostHeld);
        // A new allocator, whose free lists start empty as the model's do.
        allocator->Release();
        allocator = CreateAllocator(0);
        ASSERT_NE(allocator, nullptr);
        RunMixedTraffic(allocator, c.sizes, c.mostHeld, c.fill);
    }
}

TEST(PackageAllocatorAligned, BlocksAreSizedAndAlignedForTheAlignment)
{
    IZeqMediaPackageAllocator* allocator = CreateAllocator(64);
    IZeqMediaPackage* package = nullptr;
    ASSERT_EQ(allocator->GetPackage(zeq::ZeqMediaFormatVideoRaw, 32, 100, &package), ZEQ_S_OK);
    uint8_t* data = DataOf(package);
    uint8_t* format = nullptr;
    ASSERT_EQ(package->GetFormatPointer(&format), ZEQ_S_OK);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % 64, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(format) % 64, 0u);
    // 100 bytes need two units of 64, which is 128, and one further unit makes 192.
    EXPECT_EQ(Graph(allocator).uAllocatedBytes, 192u);
    package->Release();

    // 128 bytes want the same 192 bytes: an exact fit.
    ASSERT_EQ(allocator->GetPackage(zeq::ZeqMediaFormatVideoRaw, 0, 128, &package), ZEQ_S_OK);
    EXPECT_EQ(DataOf(package), data);
    std::memset(DataOf(package), 0, 128);
    // Starts non-null, so the check below proves that the call itself wrote null.
    uint8_t* noFormat = reinterpret_cast<uint8_t*>(1);
    ASSERT_EQ(package->GetFormatPointer(&noFormat), ZEQ_S_OK);
    // A package without format data answers success and a null pointer, although this one was used
    // with a format before.
    EXPECT_EQ(noFormat, nullptr);
    package->Release();
    allocator->Release();
}

TEST_F(PackageAllocatorTest, RequestsWithoutDataOrOutPointerAreRefused)
{
    IZeqMediaPackage* package = reinterpret_cast<IZeqMediaPackage*>(1);
    // A data size of 0 is refused even when a format is asked for.
    EXPECT_EQ(allocator->GetPackage(zeq::ZeqMediaFormatAudioRaw, 16, 0, &package), ZEQ_E_INVALIDARG);
    EXPECT_EQ(allocator->GetPackage(zeq::ZeqMediaFormatAudioRaw, 0, 0, &package), ZEQ_E_INVALIDARG);
    EXPECT_EQ(allocator->GetPackage(zeq::ZeqMediaFormatAudioRaw, 0, 16, nullptr), ZEQ_E_INVALIDARG);
    // The refused requests left no block behind.
    EXPECT_EQ(Graph(allocator).uAllocatedCount, 0u);

    EXPECT_EQ(Lite(allocator)->ReleasePackage(nullptr), ZEQ_E_INVALIDARG);
}

// The largest size a block of each alignment can describe in 32 bits is
// the bound; a larger data or format size is out of memory, refused before
// the pool is touched, so that the free block it would have taken stays.
TEST(PackageAllocatorAligned, SizesAboveTheLargestBlockAreOutOfMemory)
{
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    // 256 times 1048576, which is 268435456 bytes, and the same for every alignment in the list,
    // including 100, which is not a power of two.
    constexpr uint32_t kBound = 256u << 20;
    for (const uint32_t alignment : {0u, 1u, 32u, 100u, 128u}) {
        SCOPED_TRACE(alignment);
        IZeqMediaPackageAllocator* allocator = CreateAllocator(alignment);
        ASSERT_NE(allocator, nullptr);
        EXPECT_EQ(Lite(allocator)->GetMaxPackageSize(), kBound);
        IZeqMediaPackage* package = nullptr;
        ASSERT_EQ(allocator->GetPackage(zeq::ZeqMediaFormatAudioRaw, 8, 40, &package), ZEQ_S_OK);
        package->Release();
        {
            corekit::testing::TraceCapture capture;
            IZeqMediaPackage* none = nullptr;
            EXPECT_EQ(allocator->GetPackage(zeq::ZeqMediaFormatAudioRaw, 0, kBound + 1, &none),
                      ZEQ_E_OUTOFMEMORY);
            // The format size has the same bound of its own, so this is refused although the data
            // size of 10 is harmless.
            EXPECT_EQ(allocator->GetPackage(zeq::ZeqMediaFormatAudioRaw, kBound + 1, 10, &none),
                      ZEQ_E_OUTOFMEMORY);
            EXPECT_EQ(allocator->GetPackage(zeq::ZeqMediaFormatAudioRaw, 0, kMax, &none), ZEQ_E_OUTOFMEMORY);
            EXPECT_EQ(none, nullptr);
            // The line looked for belongs to the first of the three requests, the one whose data
            // size is one byte above the bound.
            EXPECT_TRUE(capture.Has("CZeqPackageAllocatorLite::GetPackage, size too large, dataSize=" +
                                    std::to_string(kBound + 1) + ", formatSize=0, maxSize=" +
                                    std::to_string(kBound) + SelfSuffix(Lite(allocator))));
        }
        // The pooled blocks stayed and serve the next request.
        const zeq::_packagesGraph graph = Graph(allocator);
        EXPECT_EQ(graph.uFreeCount, 1u);
        EXPECT_EQ(graph.uAllocatedCount, 1u);
        // The same sizes as the pooled package, so this request empties the free list again.
        ASSERT_EQ(allocator->GetPackage(zeq::ZeqMediaFormatAudioRaw, 8, 40, &package), ZEQ_S_OK);
        EXPECT_EQ(Graph(allocator).uFreeCount, 0u);
        package->Release();
        EXPECT_EQ(allocator->Release(), 0u);
    }
}

TEST_F(PackageAllocatorTest, FailedLockRefusesTheRequest)
{
    corekit::testing::TraceCapture capture;
    corekit::testing::FailNextLocks(1);
    IZeqMediaPackage* package = nullptr;
    EXPECT_EQ(allocator->GetPackage(zeq::ZeqMediaFormatAudioRaw, 0, 10, &package), ZEQ_E_FAIL);
    EXPECT_EQ(package, nullptr);
    EXPECT_TRUE(capture.Contains("CZeqPackageAllocatorLite::GetPackage, lock fail"));

    package = Get(10);
    corekit::testing::FailNextLocks(1);
    // Called directly to reach the pool's own lock. When it is refused, the package stays with the
    // caller, its reference intact and the free list unchanged.
    EXPECT_EQ(Lite(allocator)->ReleasePackage(package), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Contains("CZeqPackageAllocatorLite::ReleasePackage, lock fail"));
    EXPECT_EQ(package->GetRefCount(), 1u);
    EXPECT_EQ(Graph(allocator).uFreeCount, 0u);

    // The lifetime lock waits out failed locks instead of skipping them, up
    // to its bound.
    corekit::testing::FailNextLocks(zeq::CZeqWaitingMutexGuard::kMaxTries - 1);
    package->Release();
    // One failure fewer than the limit means the last permitted try got the lock, so the package
    // reached the pool.
    EXPECT_EQ(Graph(allocator).uFreeCount, 1u);
}

TEST_F(PackageAllocatorTest, LifetimeLockFailedForGoodRefusesInsteadOfHanging)
{
    // As many failures as the waiting guard makes tries, so the guard gives up.
    constexpr int kForGood = zeq::CZeqWaitingMutexGuard::kMaxTries;
    corekit::testing::TraceCapture capture;

    // A dropped package that cannot reach the map is deleted, not pooled.
    IZeqMediaPackage* package = Get(10);
    corekit::testing::FailNextLocks(kForGood);
    // The holder sees an ordinary last release; only the free count and the trace show that the
    // package was not pooled.
    EXPECT_EQ(package->Release(), 0u);
    EXPECT_EQ(Graph(allocator).uFreeCount, 0u);
    EXPECT_TRUE(capture.Contains("CZeqPackageAllocatorFactory::HandOverDroppedPackage, lock fail, package deleted"));

    // No new allocator reference without the map's lock.
    IZeqMediaPackageAllocator* refused = nullptr;
    corekit::testing::FailNextLocks(kForGood);
    EXPECT_EQ(CZeqPackageAllocatorFactory::instance()->CreatePackageAllocator(0, &refused), ZEQ_E_FAIL);
    EXPECT_EQ(refused, nullptr);
    EXPECT_TRUE(capture.Contains("CZeqPackageAllocatorFactory::CreatePackageAllocator, lock fail"));

    // A holder's AddRef still counts; a last Release that cannot forget the
    // allocator keeps it in the map, where the next request takes it up.
    corekit::testing::FailNextLocks(kForGood);
    // The count rises to 2 in spite of the failed lock. Losing it would let the next Release end
    // the allocator under a holder who still uses it.
    EXPECT_EQ(allocator->AddRef(), 2u);
    EXPECT_TRUE(capture.Contains("CZeqPackageAllocatorLite::AddRef, lock fail"));
    EXPECT_EQ(allocator->Release(), 1u);
    corekit::testing::FailNextLocks(kForGood);
    // Answers 0 although the object stays alive, because it could not be taken out of the map.
    EXPECT_EQ(allocator->Release(), 0u);
    EXPECT_TRUE(capture.Contains("CZeqPackageAllocatorLite::Release, lock fail, allocator kept"));
    // Held just to compare addresses; it carries no reference.
    IZeqMediaPackageAllocator* kept = allocator;
    // Stored in the fixture's member, so TearDown releases the reference taken here.
    allocator = CreateAllocator(0);
    EXPECT_EQ(allocator, kept);
    EXPECT_EQ(allocator->GetRefCount(), 1u);
}

TEST(PackageAllocatorLife, LastReleaseForgetsTheAllocator)
{
    IZeqMediaPackageAllocator* allocator = CreateAllocator(8);
    IZeqMediaPackage* outliving = nullptr;
    ASSERT_EQ(allocator->GetPackage(zeq::ZeqMediaFormatAudioRaw, 4, 64, &outliving), ZEQ_S_OK);
    IZeqMediaPackage* pooled = nullptr;
    ASSERT_EQ(allocator->GetPackage(zeq::ZeqMediaFormatAudioRaw, 4, 64, &pooled), ZEQ_S_OK);
    pooled->Release(); // waits in the free list; deleted with the allocator
    // Reaches 0 while a package is still out, so packages hold no counted reference to their
    // allocator.
    EXPECT_EQ(allocator->Release(), 0u);

    // Dropped after its allocator is gone: deleted (ASan checks nothing is
    // touched twice or leaked).
    std::memset(DataOf(outliving), 1, 64);
    EXPECT_EQ(outliving->Release(), 0u);

    // Judged by its empty statistics, not by its address, which the heap may hand out again.
    IZeqMediaPackageAllocator* fresh = CreateAllocator(8);
    EXPECT_EQ(fresh->GetRefCount(), 1u);
    EXPECT_EQ(Graph(fresh).uAllocatedCount, 0u);
    EXPECT_EQ(Graph(fresh).uFreeCount, 0u);
    fresh->Release();
}

TEST(PackageAllocatorLife, PackageOfAGoneAllocatorJoinsItsSuccessor)
{
    IZeqMediaPackageAllocator* old = CreateAllocator(4);
    IZeqMediaPackage* package = nullptr;
    ASSERT_EQ(old->GetPackage(zeq::ZeqMediaFormatAudioRaw, 0, 50, &package), ZEQ_S_OK);
    uint8_t* data = DataOf(package);
    old->Release();

    // Created before the package is dropped. The drop looks for the allocator that serves the
    // alignment at that moment, so the package joins this pool although another one made it.
    IZeqMediaPackageAllocator* successor = CreateAllocator(4);
    package->Release();
    EXPECT_EQ(Graph(successor).uFreeCount, 1u);
    IZeqMediaPackage* again = nullptr;
    ASSERT_EQ(successor->GetPackage(zeq::ZeqMediaFormatAudioRaw, 0, 50, &again), ZEQ_S_OK);
    EXPECT_EQ(again, package);
    EXPECT_EQ(DataOf(again), data);
    again->Release();
    successor->Release();
}

TEST(PackageAllocatorLife, PackagesAndAllocatorsOutliveTheFactory)
{
    IZeqMediaPackageAllocator* allocator = nullptr;
    ASSERT_EQ(ZeqCreateMediaPackageAllocator(0, &allocator), ZEQ_S_OK);
    IZeqMediaPackage* package = nullptr;
    ASSERT_EQ(allocator->GetPackage(zeq::ZeqMediaFormatAudioRaw, 0, 32, &package), ZEQ_S_OK);
    // The second call finds no factory and still answers success.
    EXPECT_EQ(ZeqDestoryMediaPackageAllocator(), ZEQ_S_OK);
    EXPECT_EQ(ZeqDestoryMediaPackageAllocator(), ZEQ_S_OK);

    // Still the same pool: the package goes back to it.
    std::memset(DataOf(package), 3, 32);
    package->Release();
    EXPECT_EQ(Graph(allocator).uFreeCount, 1u);
    IZeqMediaPackage* again = nullptr;
    ASSERT_EQ(allocator->GetPackage(zeq::ZeqMediaFormatAudioRaw, 0, 32, &again), ZEQ_S_OK);
    EXPECT_EQ(again, package);

    // A new factory hands out the same allocator.
    IZeqMediaPackageAllocator* same = nullptr;
    // The allocator is found again although the factory that made it is gone, so its registration
    // does not end with a factory.
    ASSERT_EQ(ZeqCreateMediaPackageAllocator(0, &same), ZEQ_S_OK);
    EXPECT_EQ(same, allocator);
    // Gives back the second reference to the one allocator; the release that follows is its last.
    same->Release();
    allocator->Release();
    again->Release(); // after its allocator: deleted
}

TEST(PackageAllocatorThreads, ConcurrentGetAndDropKeepTheCounts)
{
    // This reference keeps the pool alive while threads come and go. Without it the pool could end
    // whenever no thread held one, and the final counts would cover only the last pool.
    IZeqMediaPackageAllocator* allocator = CreateAllocator(16);
    constexpr int kThreads = 6;
    constexpr int kRounds = 2000;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value, because the loop changes it while the thread is running.
        threads.emplace_back([&, t] {
            IZeqMediaPackageAllocator* mine = CreateAllocator(16);
            for (int i = 0; i < kRounds; ++i) {
                IZeqMediaPackage* package = nullptr;
                // Sizes run from 1 to 1500 and never reach 0, which would be refused. For i = 1
                // and t = 2 this gives 1 + 239 = 240.
                const uint32_t size = 1 + static_cast<uint32_t>((i * 37 + t * 101) % 1500);
                if (mine->GetPackage(zeq::ZeqMediaFormatAudioRaw, (i % 3) * 8, size, &package) != ZEQ_S_OK) {
                    // Counted instead of asserted, and the round is left at once because there is
                    // no package to write to or release.
                    ++failures;
                    continue;
                }
                // Each thread fills its blocks with its own number, writing the full size while
                // the others do the same to theirs.
                std::memset(DataOf(package), t, size);
                package->Release();
            }
            mine->Release();
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    // The six references taken by the threads have been given back.
    EXPECT_EQ(allocator->GetRefCount(), 1u);
    const zeq::_packagesGraph graph = Graph(allocator);
    // No package is held any more, so everything ever allocated must be waiting in the pool.
    EXPECT_EQ(graph.uFreeCount, graph.uAllocatedCount);
    EXPECT_EQ(graph.uFreeBytes, graph.uAllocatedBytes);
    // A thread holds at most one package at a time, and a new block is made only when no free one
    // is left, growing the block taken otherwise; so six threads never need more than six blocks.
    EXPECT_LE(graph.uAllocatedCount, static_cast<uint32_t>(kThreads));
    allocator->Release();
}

} // namespace
