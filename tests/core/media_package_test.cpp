#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

#include "QueryChecks.h"
#include "ZeqHeapMem.h"
#include "ZeqPackage.h"
#include "ZeqPackageAllocatorFactory.h"
#include "zeq/IZeqMediaPackageAllocator.h"

namespace {

using zeq::IZeqMediaPackage;

constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();

// A package of `dataSize` data bytes (and `formatSize` format bytes) from
// the unaligned allocator.
class MediaPackageTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(ZeqCreateMediaPackageAllocator(0, &allocator), ZEQ_S_OK); }
    void TearDown() override
    {
        if (package)
            package->Release();
        allocator->Release();
    }
    void Make(uint32_t formatSize, uint32_t dataSize)
    {
        ASSERT_EQ(allocator->GetPackage(zeq::ZeqMediaFormatVideoRaw, formatSize, dataSize, &package), ZEQ_S_OK);
        ASSERT_NE(package, nullptr);
    }

    zeq::IZeqMediaPackageAllocator* allocator = nullptr;
    IZeqMediaPackage* package = nullptr;
};

TEST_F(MediaPackageTest, NewPackageDescribesItsBlocks)
{
    Make(32, 300);
    uint32_t value = 7;
    EXPECT_EQ(package->GetFormatSize(value), ZEQ_S_OK);
    EXPECT_EQ(value, 32u);
    EXPECT_EQ(package->GetDataSize(value), ZEQ_S_OK);
    EXPECT_EQ(value, 300u);
    EXPECT_EQ(package->GetDataOffset(value), ZEQ_S_OK);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(package->GetDataLength(value), ZEQ_S_OK);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(package->GetPackageConstant(value), ZEQ_S_OK);
    EXPECT_EQ(value, 2u);
    zeq::ZeqMediaFormatType type = zeq::ZeqMediaFormatRTCP;
    EXPECT_EQ(package->GetFormatType(type), ZEQ_S_OK);
    EXPECT_EQ(type, zeq::ZeqMediaFormatVideoRaw);
    int64_t timestamp = -1;
    EXPECT_EQ(package->GetTimestamp(timestamp), ZEQ_S_OK);
    EXPECT_EQ(timestamp, 0);

    uint8_t* data = nullptr;
    uint8_t* format = nullptr;
    ASSERT_EQ(package->GetDataPointer(&data), ZEQ_S_OK);
    ASSERT_EQ(package->GetFormatPointer(&format), ZEQ_S_OK);
    ASSERT_NE(data, nullptr);
    ASSERT_NE(format, nullptr);
    std::memset(data, 1, 300);
    std::memset(format, 2, 32);
    EXPECT_EQ(package->GetRefCount(), 1u);
}

TEST_F(MediaPackageTest, PointerGettersCheckTheirArguments)
{
    Make(0, 8);
    EXPECT_EQ(package->GetDataPointer(nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(package->GetFormatPointer(nullptr), ZEQ_E_INVALIDARG);
    uint8_t* format = reinterpret_cast<uint8_t*>(1);
    EXPECT_EQ(package->GetFormatPointer(&format), ZEQ_S_OK);
    EXPECT_EQ(format, nullptr);
    uint32_t size = 9;
    EXPECT_EQ(package->GetFormatSize(size), ZEQ_S_OK);
    EXPECT_EQ(size, 0u);
}

TEST(MediaPackage, WithoutDataBlockTheDataPointerFails)
{
    auto* package = new zeq::CZeqPackage(nullptr, nullptr, 0);
    package->AddRef();
    uint8_t* data = reinterpret_cast<uint8_t*>(1);
    EXPECT_EQ(package->GetDataPointer(&data), ZEQ_E_FAIL);
    uint32_t size = 9;
    EXPECT_EQ(package->GetDataSize(size), ZEQ_S_OK);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(package->SetDataLength(1), ZEQ_E_INVALIDARG);
    EXPECT_EQ(package->SetDataLength(0), ZEQ_S_OK);
    package->Release(); // no allocator exists: deleted
}

TEST_F(MediaPackageTest, DataRangeStaysInsideTheDataBlock)
{
    Make(0, 8);
    struct Step {
        bool isOffset;
        uint32_t value;
        ZEQRESULT result;
    };
    // Applied in order; each step sees the offset and length left by the ones before.
    const Step steps[] = {
        {false, 10, ZEQ_E_INVALIDARG},
        {false, 8, ZEQ_S_OK},
        {true, 1, ZEQ_E_INVALIDARG},
        {false, 0, ZEQ_S_OK},
        {true, 4, ZEQ_S_OK},
        {false, 5, ZEQ_E_INVALIDARG},
        {false, 4, ZEQ_S_OK},
        {true, 8, ZEQ_E_INVALIDARG},
        // Sums that would wrap around in 32 bits.
        {true, kMax, ZEQ_E_INVALIDARG},
        {false, kMax - 2, ZEQ_E_INVALIDARG},
        {false, 0, ZEQ_S_OK},
        {true, 8, ZEQ_S_OK},
        {false, kMax, ZEQ_E_INVALIDARG},
    };
    uint32_t offset = 0, length = 0;
    for (const Step& s : steps) {
        const ZEQRESULT res = s.isOffset ? package->SetDataOffset(s.value) : package->SetDataLength(s.value);
        EXPECT_EQ(res, s.result) << (s.isOffset ? "offset " : "length ") << s.value;
        if (res == ZEQ_S_OK)
            (s.isOffset ? offset : length) = s.value;
        uint32_t got = 0;
        ASSERT_EQ(package->GetDataOffset(got), ZEQ_S_OK);
        EXPECT_EQ(got, offset);
        ASSERT_EQ(package->GetDataLength(got), ZEQ_S_OK);
        EXPECT_EQ(got, length);
    }
}

TEST_F(MediaPackageTest, TimestampKeepsItsLowThirtyTwoBits)
{
    Make(0, 4);
    const struct {
        int64_t in, out;
    } cases[] = {
        {0, 0}, {4294967295LL, 4294967295LL}, {4294967296LL + 5, 5}, {-1, 4294967295LL}, {0x123456789ALL, 0x3456789A},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(package->SetTimestamp(c.in), ZEQ_S_OK);
        int64_t out = 0;
        ASSERT_EQ(package->GetTimestamp(out), ZEQ_S_OK);
        EXPECT_EQ(out, c.out) << c.in;
    }
}

TEST_F(MediaPackageTest, AnswersOnlyTheUnknownId)
{
    Make(0, 4);
    zeqtest::ExpectAnswersOnlyUnknown(package, package);
}

TEST(MediaPackage, SwappingBlocksMovesTheReferences)
{
    auto* first = new zeq::CZeqHeapMem(0);
    auto* second = new zeq::CZeqHeapMem(0);
    first->AddRef();
    second->AddRef();
    ASSERT_TRUE(first->Allocate(16));
    ASSERT_TRUE(second->Allocate(4));

    auto* package = new zeq::CZeqPackage(first, nullptr, 0);
    package->AddRef();
    EXPECT_EQ(first->GetRefCount(), 2u);
    ASSERT_EQ(package->SetDataOffset(6), ZEQ_S_OK);
    ASSERT_EQ(package->SetDataLength(10), ZEQ_S_OK);

    package->SetDataMem(second);
    EXPECT_EQ(first->GetRefCount(), 1u);
    EXPECT_EQ(second->GetRefCount(), 2u);
    // A range the smaller block cannot hold does not survive the swap.
    uint32_t value = 1;
    ASSERT_EQ(package->GetDataOffset(value), ZEQ_S_OK);
    EXPECT_EQ(value, 0u);
    ASSERT_EQ(package->GetDataLength(value), ZEQ_S_OK);
    EXPECT_EQ(value, 0u);

    package->SetFormatMem(first);
    package->SetFormatMem(first);
    EXPECT_EQ(first->GetRefCount(), 2u);
    package->Release();
    EXPECT_EQ(first->GetRefCount(), 1u);
    EXPECT_EQ(second->GetRefCount(), 1u);
    first->Release();
    second->Release();
}

} // namespace
