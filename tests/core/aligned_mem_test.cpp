#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "ZeqAlignedMem.h"
#include "QueryChecks.h"
#include "ZeqHeapMem.h"

namespace {

using zeq::CZeqAlignedMem;
using zeq::CZeqHeapMem;

constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();

// Records what the block asks of the heap through the two raw slots.
class RecordingMem : public CZeqAlignedMem {
public:
    explicit RecordingMem(uint32_t alignment) : CZeqAlignedMem(alignment) {}
    ~RecordingMem() override { Free(); }

    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 0; }
    ZEQRESULT QueryInterface(const _tagUUID&, void**) override { return ZEQ_E_NOINTERFACE; }
    uint32_t GetRefCount() override { return 1; }

    void* DoAllocate(uint32_t size, uint32_t& allocated) override
    {
        asked.push_back(size);
        allocated = 0;
        if (size == 0 || failAllocations)
            return nullptr;
        allocated = size;
        return std::malloc(size);
    }
    void DoFree(void* raw) override
    {
        ++frees;
        std::free(raw);
    }

    std::vector<uint32_t> asked;
    int frees = 0;
    bool failAllocations = false;
};

TEST(AlignedMem, AlignedSizeRoundsUpToTheAlignment)
{
    struct Case {
        uint32_t size, alignment, expected;
    };
    const Case cases[] = {
        {100, 64, 128}, {128, 64, 128}, {5, 1, 5},       {5, 0, 5},       {0, 64, 0},
        {1, 3, 3},      {7, 3, 9},      {129, 128, 256}, {kMax, 0, kMax}, {kMax - 10, 64, kMax},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zeq::GetAlignedSize(c.size, c.alignment), c.expected) << c.size << " at " << c.alignment;
}

TEST(AlignedMem, WantedSizeAddsOneAlignmentOfRoom)
{
    struct Case {
        uint32_t alignment, size, wanted;
    };
    const Case cases[] = {
        {64, 100, 192},
        {64, 128, 192},
        {64, 0, 64},
        {0, 100, 100},
        {1, 100, 100},
        {16, 0, 16},
        {3, 7, 12},
        {128, 1, 256},
        {0, kMax, kMax},
        // Room that does not fit 32 bits saturates instead of wrapping to a small size.
        {64, kMax - 100, kMax},
        {2, kMax, kMax},
    };
    for (const Case& c : cases) {
        CZeqHeapMem mem(c.alignment);
        EXPECT_EQ(mem.GetWantedSize(c.size), c.wanted) << c.size << " at " << c.alignment;
    }
}

TEST(AlignedMem, EstimateIsTheSpareRoomOfTheAllocation)
{
    CZeqHeapMem plain(0);
    ASSERT_TRUE(plain.Allocate(300));
    CZeqHeapMem aligned(64);
    ASSERT_TRUE(aligned.Allocate(100)); // 192 bytes
    struct Case {
        const CZeqHeapMem* mem;
        uint32_t size;
        int32_t spare;
    };
    const Case cases[] = {
        {&plain, 300, 0},
        {&plain, 200, 100},
        {&plain, 400, -100},
        {&plain, 0, 300},
        {&aligned, 128, 0},
        {&aligned, 100, 0},
        {&aligned, 64, 64},
        {&aligned, 129, -64},
        // Far too small stays negative rather than wrapping to spare room.
        {&plain, kMax, std::numeric_limits<int32_t>::min()},
        {&aligned, kMax - 10, std::numeric_limits<int32_t>::min()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.mem->Estimate(c.size), c.spare) << c.size;
}

TEST(AlignedMem, ReallocateKeepsMemoryThatIsLargeEnough)
{
    RecordingMem mem(0);
    ASSERT_TRUE(mem.Allocate(300));
    uint8_t* start = mem.GetPointer();
    ASSERT_TRUE(mem.Reallocate(200));
    EXPECT_EQ(mem.GetPointer(), start);
    EXPECT_EQ(mem.GetSize(), 200u);
    EXPECT_EQ(mem.GetAllocatedSize(), 300u);
    EXPECT_EQ(mem.Estimate(200), 100);
    EXPECT_EQ(mem.asked, (std::vector<uint32_t>{300}));
    EXPECT_EQ(mem.frees, 0);

    ASSERT_TRUE(mem.Reallocate(400));
    EXPECT_EQ(mem.asked, (std::vector<uint32_t>{300, 400}));
    EXPECT_EQ(mem.frees, 1);
    EXPECT_EQ(mem.GetSize(), 400u);
    EXPECT_EQ(mem.GetAllocatedSize(), 400u);
}

TEST(AlignedMem, AllocateOfZero)
{
    RecordingMem plain(0);
    EXPECT_TRUE(plain.Allocate(0));
    EXPECT_EQ(plain.GetPointer(), nullptr);
    EXPECT_EQ(plain.GetAllocatedSize(), 0u);

    CZeqHeapMem aligned(16);
    EXPECT_TRUE(aligned.Allocate(0));
    EXPECT_EQ(aligned.GetAllocatedSize(), 16u);
    EXPECT_NE(aligned.GetPointer(), nullptr);
}

TEST(AlignedMem, FailedAllocationHoldsNoMemory)
{
    RecordingMem mem(8);
    ASSERT_TRUE(mem.Allocate(10));
    mem.failAllocations = true;
    EXPECT_FALSE(mem.Reallocate(100));
    EXPECT_EQ(mem.frees, 1);
    EXPECT_EQ(mem.GetPointer(), nullptr);
    EXPECT_EQ(mem.GetSize(), 0u);
    EXPECT_EQ(mem.GetAllocatedSize(), 0u);
}

// Rounding such a size would wrap around to a few bytes; the block refuses
// it without asking the heap.
TEST(AlignedMem, RequestBeyondThirtyTwoBitsIsRefused)
{
    RecordingMem mem(64);
    EXPECT_FALSE(mem.Allocate(kMax - 64));
    EXPECT_TRUE(mem.asked.empty());

    ASSERT_TRUE(mem.Allocate(100));
    EXPECT_FALSE(mem.Reallocate(kMax - 1));
    EXPECT_EQ(mem.asked, (std::vector<uint32_t>{192}));
    EXPECT_EQ(mem.frees, 1);
    EXPECT_EQ(mem.GetPointer(), nullptr);
    EXPECT_EQ(mem.GetSize(), 0u);
}

TEST(AlignedMem, AlignedStartLiesWithinOneAlignmentOfTheAllocation)
{
    for (uint32_t alignment : {2u, 3u, 16u, 32u, 100u, 128u}) {
        CZeqHeapMem mem(alignment);
        for (uint32_t size : {1u, 31u, 1000u}) {
            ASSERT_TRUE(mem.Reallocate(size));
            const auto start = reinterpret_cast<uintptr_t>(mem.GetPointer());
            EXPECT_EQ(start % alignment, 0u) << alignment;
            // The whole request fits behind the aligned start.
            std::memset(mem.GetPointer(), 0xA5, size);
        }
    }
    EXPECT_EQ(zeq::CorrectAlignedMemPointer(reinterpret_cast<void*>(33), 32), reinterpret_cast<void*>(64));
    EXPECT_EQ(zeq::CorrectAlignedMemPointer(reinterpret_cast<void*>(64), 32), reinterpret_cast<void*>(64));
    EXPECT_EQ(zeq::CorrectAlignedMemPointer(reinterpret_cast<void*>(63), 1), reinterpret_cast<void*>(63));
    EXPECT_EQ(zeq::CorrectAlignedMemPointer(nullptr, 32), nullptr);
}

TEST(AlignedMem, FreeClearsEverything)
{
    RecordingMem mem(32);
    ASSERT_TRUE(mem.Allocate(50));
    mem.Free();
    EXPECT_EQ(mem.frees, 1);
    EXPECT_EQ(mem.GetPointer(), nullptr);
    EXPECT_EQ(mem.GetSize(), 0u);
    EXPECT_EQ(mem.GetAllocatedSize(), 0u);
    mem.Free();
    EXPECT_EQ(mem.frees, 1);
    EXPECT_FALSE(mem.Check());
}

TEST(HeapMem, CountsFromZeroAndAnswersOnlyTheUnknownId)
{
    auto* mem = new CZeqHeapMem(0);
    EXPECT_EQ(mem->GetRefCount(), 0u);
    EXPECT_EQ(mem->AddRef(), 1u);

    zeqtest::ExpectAnswersOnlyUnknown(mem, static_cast<zeq::CZeqMem*>(mem));

    ASSERT_TRUE(mem->Allocate(64));
    EXPECT_EQ(mem->Release(), 0u); // deletes the block and its memory
}

} // namespace
