#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ZeqLibraryState.h"
#include "ZeqVideoSamplePackage.h"
#include "ZeqVideoSamplePackageAllocator.h"
#include "fakes/FakeVideoSample.h"
#include "fakes/VideoSampleId.h"
#include "kodo/testing.h"
#include "zeq/ZeqClientApi.h"

namespace {

using zeq::CZeqVideoSamplePackage;
using zeqtest::FakeVideoSample;

class VideoSamplePackage : public ::testing::Test {
protected:
    // A new package starts with no references, so this one belongs to the fixture and is given
    // back in TearDown.
    void SetUp() override { package->AddRef(); }
    void TearDown() override
    {
        // Expects the fixture's reference to be the last, so a test must release whatever
        // QueryInterface gave it. This runs before the members are destroyed, so the sample is
        // still alive when the package lets go of it.
        EXPECT_EQ(package->Release(), 0u);
        EXPECT_EQ(sample.refs, 0u);
    }

    // Gives a view of the memory that GetFormatPointer hands out, not a copy. Tests call it again
    // after attaching a sample to read the new values.
    const zeq::_tagVideoRawFormatWithStride& Format()
    {
        uint8_t* p = nullptr;
        EXPECT_EQ(package->GetFormatPointer(&p), ZEQ_S_OK);
        return *reinterpret_cast<const zeq::_tagVideoRawFormatWithStride*>(p);
    }

    FakeVideoSample sample;
    // A raw pointer on purpose: the object's life is governed by AddRef and Release, so it must
    // not be deleted directly.
    CZeqVideoSamplePackage* package = new CZeqVideoSamplePackage();
};

// Without a sample, questions about the package itself (format type and size, constant, offset)
// still succeed, while those that need picture or mask data fail. The two setters are refused
// whether or not a sample is there.
TEST_F(VideoSamplePackage, EmptyPackageDescribesNothing)
{
    zeq::ZeqMediaFormatType type{};
    uint32_t value = 0;
    EXPECT_EQ(package->GetFormatType(type), ZEQ_S_OK);
    EXPECT_EQ(type, zeq::ZeqMediaFormatVideoRawWithStride);
    EXPECT_EQ(package->GetFormatSize(value), ZEQ_S_OK);
    // The same size is passed to the allocator's GetPackage in the last test, where 32 is refused.
    EXPECT_EQ(value, 176u);
    EXPECT_EQ(package->GetPackageConstant(value), ZEQ_S_OK);
    EXPECT_EQ(value, 2u);
    uint8_t* data = nullptr;
    EXPECT_EQ(package->GetDataPointer(&data), ZEQ_E_FAIL);
    EXPECT_EQ(package->GetDataPointer(nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(package->GetDataSize(value), ZEQ_E_FAIL);
    EXPECT_EQ(package->GetDataLength(value), ZEQ_E_FAIL);
    EXPECT_EQ(package->GetDataOffset(value), ZEQ_S_OK);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(package->SetDataOffset(1), ZEQ_E_NOTIMPL);
    EXPECT_EQ(package->SetDataLength(1), ZEQ_E_NOTIMPL);
    EXPECT_EQ(package->GetFormatPointer(nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(package->GetVideoMaskDataSize(value), ZEQ_E_FAIL);
    EXPECT_EQ(package->GetVideoMaskDataPointer(&data), ZEQ_E_FAIL);
    uint8_t pixels[4];
    // Buffer, size and raw type are all acceptable here, so the failure can come only from the
    // missing sample.
    value = 4;
    EXPECT_EQ(package->ReadPixel(static_cast<zeq::ZeqVideoRawType>(11), pixels, value), ZEQ_E_FAIL);
    // Detaching answers ZEQ_S_FALSE even when nothing was attached, the same answer as after a
    // real detach.
    EXPECT_EQ(package->SetVideoSample(nullptr), ZEQ_S_FALSE);
}

TEST_F(VideoSamplePackage, AttachingCopiesFormatAndDetails)
{
    sample.rects = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    ASSERT_EQ(package->SetVideoSample(&sample), ZEQ_S_OK);
    // The package takes one reference of its own, which keeps the sample alive for the data
    // queries.
    EXPECT_EQ(sample.refs, 1u);
    const auto& f = Format();
    EXPECT_EQ(f.stVideoRawFormat.eRawType, 11);
    EXPECT_EQ(f.stVideoRawFormat.iWidth, 64);
    EXPECT_EQ(f.stVideoRawFormat.iHeight, 48);
    EXPECT_FLOAT_EQ(f.stVideoRawFormat.fFrameRate, 30.0f);
    EXPECT_EQ(f.stVideoRawFormat.uReserved1, 0x23456789u); // 32 bits, zero-extended
    EXPECT_EQ(f.stVideoRawFormat.uReserved2[0], 0xab);
    EXPECT_EQ(f.iPlaneFirst, 0);
    EXPECT_EQ(f.iStride, 256);
    EXPECT_EQ(f.bPlaneFlag, 0);
    EXPECT_EQ(f.uPlaneCount, 1u);
    EXPECT_EQ(sample.planeQueries, 0); // packed: no plane layout
    EXPECT_EQ(f.uAspect[0], 4u);
    EXPECT_EQ(f.uAspect[1], 3u);
    EXPECT_EQ(f.bAspectFlag, 1);
    // Copied out with memcpy so that the entry is read as four 32-bit numbers whatever its
    // declared type. Index 3 of the second rectangle {5, 6, 7, 8} is 8.
    int32_t rect[4];
    std::memcpy(rect, f.aSampleEntries[1], sizeof(rect));
    EXPECT_EQ(rect[3], 8);
    EXPECT_EQ(f.uMaskBitsPerPixel, 8u);
    int64_t timestamp = 0;
    EXPECT_EQ(package->GetTimestamp(timestamp), ZEQ_S_OK);
    // The same 32-bit value as in uReserved1 above, widened without a sign change.
    EXPECT_EQ(timestamp, 0x23456789);
    uint32_t value = 0;
    EXPECT_EQ(package->GetDataSize(value), ZEQ_S_OK);
    // Size and length are separate answers: 4096 bytes of buffer against 3072 bytes in use.
    EXPECT_EQ(value, 4096u);
    EXPECT_EQ(package->GetDataLength(value), ZEQ_S_OK);
    EXPECT_EQ(value, 3072u);
    uint8_t* data = nullptr;
    EXPECT_EQ(package->GetDataPointer(&data), ZEQ_S_OK);
    // The pointer leads straight into the sample's own buffer, so it is good only as long as the
    // sample is.
    EXPECT_EQ(data, sample.data.data());
}

TEST_F(VideoSamplePackage, PlaneLimits)
{
    struct Row {
        uint8_t planar;
        uint32_t planes;
        uint32_t stored;
        int queries;
    };
    // At most four planes are kept: six reported planes give a count of 4 and four layout queries.
    // A packed format keeps its count of 3 but its planes are not queried.
    const Row rows[] = {{1, 3, 3, 3}, {1, 4, 4, 4}, {1, 6, 4, 4}, {0, 3, 3, 0}, {1, 0, 0, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.planes);
        sample.planar = row.planar;
        sample.planes = row.planes;
        // The fake goes on counting from row to row, so each row starts again from zero.
        sample.planeQueries = 0;
        ASSERT_EQ(package->SetVideoSample(&sample), ZEQ_S_OK);
        const auto& f = Format();
        EXPECT_EQ(f.uPlaneCount, row.stored);
        EXPECT_EQ(sample.planeQueries, row.queries);
        for (int plane = 0; plane < row.queries; ++plane) {
            // The fake gives plane 0 offset 100 and stride 10, plane 1 200 and 20, and so on, so a
            // mixed-up index or a swapped pair would show.
            EXPECT_EQ(f.iPlaneOffset[plane], 100 * (plane + 1));
            EXPECT_EQ(f.iPlaneStride[plane], 10 * (plane + 1));
        }
    }
    // Attaching the same sample five times must still leave one reference, so each new attach has
    // to balance the earlier one.
    EXPECT_EQ(sample.refs, 1u);
}

// One missing half replaces the whole ratio: 0:3 becomes 1:1, not 1:3, and 4:0 becomes 1:1 as
// well.
TEST_F(VideoSamplePackage, MissingAspectBecomesOneToOne)
{
    for (auto pair : {std::make_pair(0u, 3u), std::make_pair(4u, 0u)}) {
        sample.aspect[0] = pair.first;
        sample.aspect[1] = pair.second;
        ASSERT_EQ(package->SetVideoSample(&sample), ZEQ_S_OK);
        EXPECT_EQ(Format().uAspect[0], 1u);
        EXPECT_EQ(Format().uAspect[1], 1u);
    }
}

TEST_F(VideoSamplePackage, UpdateRectanglesAreCopiedAtMostFour)
{
    sample.rects = {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}, {4, 4, 4, 4}, {5, 5, 5, 5}};
    // The sample claims one rectangle more than the package has room for; the copy must stop at
    // index 3, the one filled with 4s.
    sample.rectCount = 5;
    ASSERT_EQ(package->SetVideoSample(&sample), ZEQ_S_OK);
    int32_t last[4];
    std::memcpy(last, Format().aSampleEntries[3], sizeof(last));
    EXPECT_EQ(last[0], 4);
    EXPECT_EQ(Format().uMaskWidth, 0u); // the field after the entries is untouched
}

TEST_F(VideoSamplePackage, PeopleFocusRegionLimits)
{
    struct Row {
        size_t reported;
        int32_t result;
        uint32_t kept;
    };
    // The limit is 256 regions, and going over it keeps none at all rather than the first 256. A
    // failing query also keeps none, even though the fake holds three regions.
    const Row rows[] = {{3, kodo::VYR_OK, 3},   {256, kodo::VYR_OK, 256}, {257, kodo::VYR_OK, 0},
                        {300, kodo::VYR_OK, 0}, {3, kodo::VYR_E_FAIL, 0}, {0, kodo::VYR_OK, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reported);
        sample.regions.clear();
        for (size_t i = 0; i < row.reported; ++i)
            sample.regions.push_back({static_cast<int32_t>(i), 1, 2, 3});
        sample.regionsResult = row.result;
        ASSERT_EQ(package->SetVideoSample(&sample), ZEQ_S_OK);
        // Preset to a value no row expects, so a count of 0 proves that the call wrote it.
        uint32_t count = 99;
        EXPECT_EQ(package->GetPeopleFocusMetaDataCount(count), ZEQ_S_OK);
        EXPECT_EQ(count, row.kept);
        zeq::_tagVideoROI region{};
        // With nothing kept, kept - 1 would wrap round to the largest unsigned value. Otherwise iX
        // equals the index, which shows that the last region is the right one.
        if (row.kept) {
            ASSERT_EQ(package->GetPeopleFocusMetaDataByIndex(row.kept - 1, &region), ZEQ_S_OK);
            EXPECT_EQ(region.iX, static_cast<int32_t>(row.kept - 1));
            EXPECT_EQ(region.iHeight, 3);
        }
        // The index just past the end; when nothing is kept this is index 0.
        EXPECT_EQ(package->GetPeopleFocusMetaDataByIndex(row.kept, &region), ZEQ_E_FAIL);
        EXPECT_EQ(package->GetPeopleFocusMetaDataByIndex(0, nullptr), ZEQ_E_FAIL);
    }
}

TEST_F(VideoSamplePackage, MaskQueriesAndLimits)
{
    sample.hasMask = true;
    sample.maskWidth = 10;
    sample.maskHeight = 10;
    ASSERT_EQ(package->SetVideoSample(&sample), ZEQ_S_OK);
    EXPECT_EQ(Format().uMaskWidth, 10u);
    EXPECT_EQ(Format().uMaskHeight, 10u);
    EXPECT_EQ(Format().uMaskStride, 10u);
    uint32_t size = 0;
    // The stored format keeps the width from attaching, but the mask size follows the sample: 12
    // times 10 gives 120.
    sample.maskWidth = 12; // read anew from the sample
    EXPECT_EQ(package->GetVideoMaskDataSize(size), ZEQ_S_OK);
    EXPECT_EQ(size, 120u);
    uint8_t* mask = nullptr;
    EXPECT_EQ(package->GetVideoMaskDataPointer(&mask), ZEQ_S_OK);
    EXPECT_EQ(mask, sample.mask.data());
    EXPECT_EQ(package->GetVideoMaskDataPointer(nullptr), ZEQ_E_FAIL);

    std::vector<uint8_t> buffer(200, 0);
    struct Row {
        uint32_t size;
        uint32_t width;
        uint32_t height;
        bool nullBuffer;
        ZEQRESULT result;
        uint32_t sizeAfter;
    };
    // The size goes in as the room available and comes out as the bytes needed, width times
    // height: 200 becomes 100 for a 10 by 10 mask. A refused call, such as 99 bytes for 100,
    // leaves the size as it was.
    const Row rows[] = {
        {100, 10, 10, false, ZEQ_S_OK, 100},        {99, 10, 10, false, ZEQ_E_INVALIDARG, 99},
        {200, 10, 10, false, ZEQ_S_OK, 100},        {0, 10, 10, false, ZEQ_E_INVALIDARG, 0},
        {100, 0, 10, false, ZEQ_E_INVALIDARG, 100}, {100, 10, 0, false, ZEQ_E_INVALIDARG, 100},
        {100, 10, 10, true, ZEQ_E_INVALIDARG, 100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.size << " " << row.width << "x" << row.height);
        size = row.size;
        EXPECT_EQ(
            package->GetVideoResampleMaskData(row.nullBuffer ? nullptr : buffer.data(), size, row.width, row.height),
            row.result);
        EXPECT_EQ(size, row.sizeAfter);
    }
    // A failing scale keeps the size and passes the sample's answer on.
    sample.resampleResult = kodo::VYR_E_FAIL;
    // Differs from the 100 bytes that a 10 by 10 mask needs, so an updated size would be noticed.
    size = 150;
    EXPECT_EQ(package->GetVideoResampleMaskData(buffer.data(), size, 10, 10), kodo::VYR_E_FAIL);
    EXPECT_EQ(size, 150u);
    // A sample without a mask is not an error for the plain queries, which succeed with size 0 and
    // a null pointer, but scaling a missing mask is refused.
    sample.hasMask = false;
    EXPECT_EQ(package->GetVideoResampleMaskData(buffer.data(), size, 10, 10), ZEQ_E_INVALIDARG);
    EXPECT_EQ(package->GetVideoMaskDataSize(size), ZEQ_S_OK);
    EXPECT_EQ(size, 0u);
    // Starts non-null so that the null afterwards must come from the call.
    mask = buffer.data();
    EXPECT_EQ(package->GetVideoMaskDataPointer(&mask), ZEQ_S_OK);
    EXPECT_EQ(mask, nullptr);
}

// Another raw type is refused as not implemented even with good arguments. For type 11 the buffer
// and size are checked first, and then the conversion is left to the sample.
TEST_F(VideoSamplePackage, ReadPixelServesOnlyRawType11)
{
    ASSERT_EQ(package->SetVideoSample(&sample), ZEQ_S_OK);
    std::vector<uint8_t> buffer(16);
    uint32_t size = 16;
    EXPECT_EQ(package->ReadPixel(static_cast<zeq::ZeqVideoRawType>(12), buffer.data(), size), ZEQ_E_NOTIMPL);
    EXPECT_EQ(package->ReadPixel(static_cast<zeq::ZeqVideoRawType>(11), nullptr, size), ZEQ_E_INVALIDARG);
    size = 0;
    EXPECT_EQ(package->ReadPixel(static_cast<zeq::ZeqVideoRawType>(11), buffer.data(), size), ZEQ_E_INVALIDARG);
    size = 16;
    // Both the sample's error code and the size it reports come back unchanged, although the
    // conversion failed.
    sample.convertResult = kodo::VYR_E_OUTOFMEMORY;
    sample.convertedSize = 5;
    EXPECT_EQ(package->ReadPixel(static_cast<zeq::ZeqVideoRawType>(11), buffer.data(), size), kodo::VYR_E_OUTOFMEMORY);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(sample.convertedTo, 11u);
}

TEST_F(VideoSamplePackage, DetachingDropsTheSampleAndClearsTheFormat)
{
    sample.regions = {{1, 1, 1, 1}};
    ASSERT_EQ(package->SetVideoSample(&sample), ZEQ_S_OK);
    EXPECT_EQ(package->SetVideoSample(nullptr), ZEQ_S_FALSE);
    EXPECT_EQ(sample.refs, 0u);
    // Detaching clears the whole format block, so the raw type, the sizes and the rectangles of
    // the old sample do not linger.
    const auto& f = Format();
    const auto* bytes = reinterpret_cast<const uint8_t*>(&f);
    EXPECT_TRUE(std::all_of(bytes, bytes + sizeof(f), [](uint8_t b) { return b == 0; }));
    uint32_t count = 9;
    EXPECT_EQ(package->GetPeopleFocusMetaDataCount(count), ZEQ_S_OK);
    EXPECT_EQ(count, 0u);
    // A second sample replaces the first.
    FakeVideoSample other;
    ASSERT_EQ(package->SetVideoSample(&sample), ZEQ_S_OK);
    // Replacing a sample releases the old one and takes one reference on the new one.
    ASSERT_EQ(package->SetVideoSample(&other), ZEQ_S_OK);
    EXPECT_EQ(sample.refs, 0u);
    EXPECT_EQ(other.refs, 1u);
    // This sample is a local and ends before TearDown releases the package, so it has to be
    // detached here.
    EXPECT_EQ(package->SetVideoSample(nullptr), ZEQ_S_FALSE);
}

TEST_F(VideoSamplePackage, QueryInterfaceHandsOutPackageOrSample)
{
    void* out = nullptr;
    ASSERT_EQ(package->QueryInterface(zeq::IID_IZeqVideoSamplePackage, &out), ZEQ_S_OK);
    EXPECT_EQ(out, static_cast<zeq::IZeqVideoSamplePackage*>(package));
    package->Release();
    EXPECT_EQ(package->QueryInterface(zeq::IID_IZeqVideoSamplePackage, nullptr), ZEQ_E_INVALIDARG);

    const _tagUUID sampleId = zeqtest::VideoSampleId();
    EXPECT_EQ(package->QueryInterface(sampleId, nullptr), ZEQ_E_INVALIDARG);
    // The id of the sample is answered by the sample, so it is unknown until one is attached. The
    // pointer left over from the earlier query must be cleared.
    EXPECT_EQ(package->QueryInterface(sampleId, &out), ZEQ_E_NOINTERFACE); // no sample yet
    EXPECT_EQ(out, nullptr);
    ASSERT_EQ(package->SetVideoSample(&sample), ZEQ_S_OK);
    ASSERT_EQ(package->QueryInterface(sampleId, &out), ZEQ_S_OK);
    EXPECT_EQ(out, static_cast<kodo::IVyrVideoSample*>(&sample));
    // One reference is held by the package and one by the caller of QueryInterface, who gives it
    // back on the next line.
    EXPECT_EQ(sample.refs, 2u);
    sample.Release();

    // A null output gives ZEQ_E_POINTER for this id, while the package and sample ids above answer
    // ZEQ_E_INVALIDARG.
    EXPECT_EQ(package->QueryInterface(zeq::IID_IZeqMediaEngine, nullptr), ZEQ_E_POINTER);
    ASSERT_EQ(package->QueryInterface(zeq::IID_IZeqUnknown, &out), ZEQ_S_OK);
    EXPECT_EQ(package->GetRefCount(), 2u);
    package->Release();
    // A non-null start shows that a failed query clears the output.
    out = &sample;
    EXPECT_EQ(package->QueryInterface(zeq::IID_IZeqMediaEngine, &out), ZEQ_E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(package->SetVideoSample(nullptr), ZEQ_S_FALSE);
}

zeq::_tagVideoRawFormatWithStride I420(int32_t width, int32_t height)
{
    zeq::_tagVideoRawFormatWithStride f{};
    f.stVideoRawFormat.eRawType = 1;
    f.stVideoRawFormat.iWidth = width;
    f.stVideoRawFormat.iHeight = height;
    f.stVideoRawFormat.fFrameRate = 15.0f;
    // The package built from this format returns 1234 as its timestamp.
    f.stVideoRawFormat.uReserved1 = 1234;
    return f;
}

TEST(VideoSamplePackageAllocator, RefusesBadArgumentsAndWorksOnlyWhileTheLibraryRuns)
{
    zeq::CZeqVideoSamplePackageAllocator allocator;
    // The allocator lives on the stack, so this reference is not given back: the count must not
    // reach zero while the object is in use.
    allocator.AddRef();
    auto format = I420(64, 48);
    zeq::IZeqVideoSamplePackage* package = nullptr;
    // These three calls run before ZeqInit and still report bad arguments, so the arguments are
    // checked before the library state.
    EXPECT_EQ(allocator.GetPackage(nullptr, 176, &package), ZEQ_E_INVALIDARG);
    EXPECT_EQ(allocator.GetPackage(&format, 32, &package), ZEQ_E_INVALIDARG);
    EXPECT_EQ(allocator.GetPackage(&format, 176, nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(allocator.GetPackage(&format, 176, &package), ZEQ_E_OUTOFMEMORY); // before ZeqInit
    EXPECT_EQ(package, nullptr);

    ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
    auto tooWide = I420(40000, 48);
    // A width of 40000 cannot be served, and the answer is the same code as when the library is
    // not running.
    EXPECT_EQ(allocator.GetPackage(&tooWide, 176, &package), ZEQ_E_OUTOFMEMORY);
    ASSERT_EQ(allocator.GetPackage(&format, 176, &package), ZEQ_S_OK);
    ASSERT_NE(package, nullptr);
    // The one reference belongs to the caller; the Release near the end is expected to free the
    // package and its sample.
    EXPECT_EQ(package->GetRefCount(), 1u);
    EXPECT_EQ(kodo::testing::LiveSamples(), 1);
    int64_t timestamp = 0;
    EXPECT_EQ(package->GetTimestamp(timestamp), ZEQ_S_OK);
    EXPECT_EQ(timestamp, 1234);
    // The stand-in engine's planar layout: Y, then U and V at half height.
    uint8_t* p = nullptr;
    ASSERT_EQ(package->GetFormatPointer(&p), ZEQ_S_OK);
    const auto& f = *reinterpret_cast<const zeq::_tagVideoRawFormatWithStride*>(p);
    EXPECT_EQ(f.bPlaneFlag, 1);
    EXPECT_EQ(f.uPlaneCount, 3u);
    // U starts after 64 * 48 = 3072 bytes of Y, and V a further 32 * 24 = 768 bytes on, at 3840.
    // With V the picture takes 4608 bytes, the length checked below.
    EXPECT_EQ(f.iPlaneOffset[1], 64 * 48);
    EXPECT_EQ(f.iPlaneOffset[2], 64 * 48 + 32 * 24);
    EXPECT_EQ(f.iPlaneStride[1], 32);
    uint32_t length = 0;
    EXPECT_EQ(package->GetDataLength(length), ZEQ_S_OK);
    EXPECT_EQ(length, 64u * 48 * 3 / 2);

    // Black I420 reads back as opaque black pixels of raw type 11.
    uint8_t* data = nullptr;
    ASSERT_EQ(package->GetDataPointer(&data), ZEQ_S_OK);
    // In video-range YUV, luma 16 is black and chroma 128 is neutral. The second fill covers U and
    // V together, 1536 bytes.
    std::memset(data, 16, 64 * 48);
    std::memset(data + 64 * 48, 128, 64 * 48 / 2);
    // Raw type 11 takes four bytes a pixel, here 12288 in all; the fourth byte is the opacity,
    // expected to be 255.
    std::vector<uint8_t> pixels(64 * 48 * 4);
    uint32_t size = static_cast<uint32_t>(pixels.size());
    ASSERT_EQ(package->ReadPixel(static_cast<zeq::ZeqVideoRawType>(11), pixels.data(), size), ZEQ_S_OK);
    EXPECT_EQ(size, pixels.size());
    EXPECT_EQ(pixels[0], 0);
    EXPECT_EQ(pixels[3], 255);
    size = 16; // too small for the picture
    EXPECT_NE(package->ReadPixel(static_cast<zeq::ZeqVideoRawType>(11), pixels.data(), size), ZEQ_S_OK);

    // Released while the library is still running, in the reverse order of the set-up; the live
    // count then shows that the sample went with its package.
    EXPECT_EQ(package->Release(), 0u);
    EXPECT_EQ(kodo::testing::LiveSamples(), 0);
    EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
}

} // namespace
