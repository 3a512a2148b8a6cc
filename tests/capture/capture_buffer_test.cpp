/*
 * Follows a captured frame from its share format to a raw type, a row size, a filled format record
 * and finally a sample wrapped in a buffer. Tests that allocate depend on process-wide state:
 * ZeqInit supplies the allocator, and a guard object puts the defaults back afterwards. The later
 * tests check the limits of the allocated memory and who owns the sample, including buffers that
 * have none.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ProcessDefaults.h"
#include "ShareFrameFormat.h"
#include "VideoSampleBuffer.h"
#include "VideoSampleBufferFactory.h"
#include "corekit/testing.h"
#include "fakes/FakeVideoSample.h"
#include "kodo/IVyrVideoSample.h"
#include "zeq/ZeqClientApi.h"

namespace {

using zeq::SHARE_FRAME_FORMAT;

// Lets the tables name formats as plain numbers, also ones outside the mapped range such as 0, 7
// and -1.
SHARE_FRAME_FORMAT Format(int32_t f) { return static_cast<SHARE_FRAME_FORMAT>(f); }

TEST(CaptureFrameFormats, EachFormatMapsToItsRawType)
{
    const struct {
        // Formats 1 to 6 have a raw type. Anything else gives 0, which the later steps treat as a
        // failure.
        int32_t format;
        uint32_t rawType;
    } rows[] = {{1, 11}, {2, 13}, {3, 7}, {4, 12}, {5, 14}, {6, 8}, {0, 0}, {7, 0}, {-1, 0}};
    for (const auto& row : rows)
        EXPECT_EQ(zeq::ShareFrameFormat2VyrVideoType(Format(row.format)), row.rawType) << row.format;
}

TEST(CaptureFrameFormats, RowSizesFollowTheRawType)
{
    // A stride of 0 asks for the row size to be worked out from the width, and a plane stride of 0
    // does the same for its plane.
    struct Row {
        uint32_t rawType;
        int64_t width;
        int64_t stride;
        int64_t planeStrides[3];
        uint64_t bytes;
    };
    // Raw type 4 adds its two planes, 112 + 120 = 232. Raw types 19 and 0 give 0 bytes even though
    // a stride of 400 is set, so a given stride does not help an unsupported type.
    const Row rows[] = {
        {11, 1920, 7680, {0, 0, 0}, 7680}, {7, 1366, 0, {0, 0, 0}, 4100}, // (1366 * 24 + 31) / 8 = 4102, down to 4100
        {12, 100, 512, {0, 0, 0}, 512},                                   // the given stride wins
        {12, 100, 0, {0, 0, 0}, 400},      {5, 101, 0, {0, 0, 0}, 204},   // (101 * 16 + 31) / 8 = 205, down to 204
        {1, 100, 0, {0, 0, 0}, 150},                                      // 100 + (50 + 50) / 2
        {2, 100, 0, {128, 64, 64}, 192},                                  // 128 + (64 + 64) / 2
        {3, 100, 0, {0, 0, 0}, 200},       {4, 100, 0, {112, 120, 0}, 232},
        {19, 100, 400, {0, 0, 0}, 0},      {0, 100, 400, {0, 0, 0}, 0},
    };
    for (const Row& row : rows) {
        kodo::video_frame_stride_struct_ record{};
        record.eRawType = row.rawType;
        record.iWidth = row.width;
        record.iStride = row.stride;
        for (int i = 0; i < 3; ++i)
            record.iPlaneStrides[i] = row.planeStrides[i];
        EXPECT_EQ(zeq::GetVideoDataStride(record), row.bytes) << "raw type " << row.rawType << " width " << row.width;
    }
}

TEST(CaptureFrameFormats, FillingTheRecordWritesEachFieldAndTakesTheClockForTimestampZero)
{
    zeqtest::ProcessDefaultsGuard restore;
    // The record counts in milliseconds, so 123456789 microseconds become 123456 and the rest is
    // cut off.
    corekit::testing::SetMockTime(123456789ull); // microseconds
    kodo::video_frame_stride_struct_ expected{};
    expected.eRawType = 12;
    expected.iWidth = -5; // sign-extended
    expected.iHeight = 720;
    expected.uTimestamp = 123456;
    expected.iStride = 5120;

    kodo::video_frame_stride_struct_ record{};
    ASSERT_EQ(zeq::FillVyrVideoFormatWithStride(Format(4), -5, 720, 5120, 0, record), ZEQ_S_OK);
    // All bytes are compared, so a write to a field not set in the expected record fails as well.
    EXPECT_EQ(std::memcmp(&record, &expected, sizeof record), 0);

    // Zeroed again, so nothing read below can be left over from the first call.
    record = {};
    // The unknown format fails the call, yet the other fields are filled in. A caller has to look
    // at the result and not at the record.
    EXPECT_EQ(zeq::FillVyrVideoFormatWithStride(Format(7), 10, 20, 40, 99, record), ZEQ_E_FAIL);
    EXPECT_EQ(record.eRawType, 0u);
    EXPECT_EQ(record.uTimestamp, 99u) << "a timestamp other than 0 is kept";
    EXPECT_EQ(record.iWidth, 10);
    EXPECT_EQ(record.iStride, 40);
}

TEST(CaptureFrameFormats, SamplesAreRefusedForBadSizesAndWithoutAllocator)
{
    zeqtest::ProcessDefaultsGuard restore;
    // The arguments are good ones, so the missing allocator is the only reason for null. This has
    // to run before ZeqInit below.
    EXPECT_EQ(zeq::GetVyrVideoSample(Format(1), 64, 64, 256, 1), nullptr) << "no allocator before ZeqInit";
    EXPECT_EQ(zeq::GetVideoSampleBufferFactory()->CreateBuffer(Format(1), 64, 64, 256, 1), nullptr);

    ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
    const struct {
        // Each row spoils one value of an otherwise usable frame of format 1, 64x64, stride 256.
        int32_t format, width, height, stride;
    } refused[] = {{0, 64, 64, 256}, {7, 64, 64, 256}, {1, 0, 64, 256}, {1, 64, 0, 256},
                   {1, -4, 64, 256}, {1, 64, -1, 256}, {1, 64, 64, -1}};
    for (const auto& row : refused) {
        EXPECT_EQ(
            zeq::GetVideoSampleBufferFactory()->CreateBuffer(Format(row.format), row.width, row.height, row.stride, 1),
            nullptr)
            << row.format << " " << row.width << "x" << row.height << " stride " << row.stride;
    }
    kodo::video_frame_stride_struct_ huge{};
    huge.eRawType = 11;
    // This is 2^62 - 1 pixels, so a row counted in bits at 32 bits per pixel no longer fits in 64
    // bits.
    huge.iWidth = INT64_MAX / 2;
    huge.iHeight = 4;
    EXPECT_EQ(zeq::GetVyrVideoSample(huge), nullptr) << "a row size beyond 64 bits";
    huge.iWidth = 16;
    // Now the row size itself fits. Four rows of 2^62 - 1 bytes make 2^64 - 4, and the two spare
    // rows take the total past 64 bits.
    huge.iStride = INT64_MAX / 2;
    EXPECT_EQ(zeq::GetVyrVideoSample(huge), nullptr) << "an allocation beyond 64 bits";
}

TEST(CaptureBuffers, ABufferIsASampleWithTwoRowsToSpare)
{
    zeqtest::ProcessDefaultsGuard restore;
    ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
    zeq::ShareFrameBuffer* buffer = zeq::GetVideoSampleBufferFactory()->CreateBuffer(Format(1), 1920, 1080, 7680, 77);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->GetStride(), 7680u) << "the sample keeps the frame's own stride";
    // ceil(1082 * 7680 / 1080) = 7695 bytes per row were allocated.
    EXPECT_EQ(buffer->GetDataLength(), 7695u * 1080u);
    EXPECT_NE(buffer->GetData(), nullptr);

    // Adds a reference for the caller, which is why the sample can still be read after the buffer
    // is released.
    kodo::IVyrVideoSample* sample = zeq::GetVideoSample(buffer);
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample, static_cast<zeq::VideoSampleBuffer*>(buffer)->Sample()) << "the buffer's own sample";
    kodo::video_frame_struct_ format{};
    ASSERT_EQ(sample->GetFormat(&format), kodo::VYR_OK);
    EXPECT_EQ(format.eRawType, 11u);
    EXPECT_EQ(format.uTimestamp, 77u);

    // The timestamp is set before the format, so reading 4000 afterwards also shows that SetFormat
    // keeps it.
    EXPECT_EQ(buffer->SetTimestamp(4000), ZEQ_S_OK);
    EXPECT_EQ(buffer->SetFormat(1280, 720, 5120), ZEQ_S_OK);
    ASSERT_EQ(sample->GetFormat(&format), kodo::VYR_OK);
    EXPECT_EQ(format.uTimestamp, 4000u);
    EXPECT_EQ(format.iWidth, 1280);
    EXPECT_EQ(format.iHeight, 720);
    EXPECT_EQ(format.eRawType, 11u) << "the raw type is kept";
    EXPECT_EQ(buffer->GetStride(), 5120u);

    buffer->Release();
    // The sample outlives the buffer on the reference the test took.
    EXPECT_EQ(sample->GetFormat(&format), kodo::VYR_OK);
    sample->Release();
}

TEST(CaptureBuffers, AFormatTheSamplesMemoryCannotHoldIsRefused)
{
    zeqtest::ProcessDefaultsGuard restore;
    ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
    // 1080 rows of 7695 bytes were allocated: two rows to spare at 7680.
    zeq::ShareFrameBuffer* buffer = zeq::GetVideoSampleBufferFactory()->CreateBuffer(Format(1), 1920, 1080, 7680, 77);
    ASSERT_NE(buffer, nullptr);
    // The limit is 8310600 bytes. At stride 7680, 1082 rows take 8309760 and fit, while 1083 take
    // 8317440 and do not. With stride 0 the row size comes from the width, so 3840x1080 needs
    // 16588800 bytes and is refused, but 1280x720 needs 3686400 and passes.
    const struct {
        int32_t width;
        int32_t height;
        int32_t stride;
        int32_t result;
    } rows[] = {
        {1920, 1082, 7680, ZEQ_S_OK},          {1920, 1083, 7680, ZEQ_E_INVALIDARG},
        {3840, 1080, 0, ZEQ_E_INVALIDARG},     {1280, 720, 40000, ZEQ_E_INVALIDARG},
        {INT32_MAX, INT32_MAX, 0, ZEQ_E_INVALIDARG}, {-1, 10, 40, ZEQ_E_INVALIDARG},
        {10, -1, 40, ZEQ_E_INVALIDARG},        {10, 10, -40, ZEQ_E_INVALIDARG},
        {0, 10, 40, ZEQ_E_INVALIDARG},         {10, 0, 40, ZEQ_E_INVALIDARG},
        {1280, 720, 0, ZEQ_S_OK},
    };
    // Borrowed from the buffer without a reference, so it is not released here and must not be
    // used after the buffer's Release.
    kodo::IVyrVideoSample* sample = static_cast<zeq::VideoSampleBuffer*>(buffer)->Sample();
    // The width of the last accepted format. It stays 1920 through the refused rows and becomes
    // 1280 with the last one, which also shows that refusals leave the buffer usable.
    int64_t width = 1920;
    for (const auto& row : rows) {
        EXPECT_EQ(buffer->SetFormat(row.width, row.height, row.stride), row.result)
            << row.width << "x" << row.height << " stride " << row.stride;
        if (row.result == ZEQ_S_OK)
            width = row.width;
        kodo::video_frame_struct_ format{};
        ASSERT_EQ(sample->GetFormat(&format), kodo::VYR_OK);
        EXPECT_EQ(format.iWidth, width) << "a refused format leaves the sample as it was";
    }
    buffer->Release();
}

// A sample whose format query fails.
class RefusingSample : public zeqtest::FakeVideoSample {
public:
    int32_t GetFormat(kodo::video_frame_struct_*) override { return kodo::VYR_E_FAIL; }
    // Would succeed if it were called, so an error from the buffer can only stem from the failed
    // query.
    int32_t SetFormatWithStride(const kodo::video_frame_stride_struct_&) override
    {
        ++formatWrites;
        return kodo::VYR_OK;
    }
    // Stays 0 as long as the buffer gives up after the failed query instead of writing a
    // half-known format.
    int formatWrites = 0;
};

TEST(CaptureBuffers, BufferOperationsFailWithoutSampleOrFormat)
{
    RefusingSample refusing;
    refusing.format.uTimestamp = 5;
    // Stands for the reference that the buffer takes over. Its constructor adds none, so one
    // Release of the buffer brings the count to 0.
    refusing.refs = 1;
    auto* buffer = new zeq::VideoSampleBuffer(&refusing);
    EXPECT_EQ(buffer->SetFormat(10, 10, 40), ZEQ_E_FAIL);
    EXPECT_EQ(buffer->SetTimestamp(9), ZEQ_E_FAIL);
    EXPECT_EQ(refusing.formatWrites, 0);
    EXPECT_EQ(refusing.format.uTimestamp, 5u) << "the sample is left as it was";
    buffer->Release();
    EXPECT_EQ(refusing.refs, 0u) << "the buffer gave back its reference";

    // Without a sample the setters fail and the getters fall back to null or 0, so none of them
    // may go through the null pointer.
    auto* empty = new zeq::VideoSampleBuffer(nullptr);
    EXPECT_EQ(empty->SetFormat(10, 10, 40), ZEQ_E_FAIL);
    EXPECT_EQ(empty->SetTimestamp(1), ZEQ_E_FAIL);
    EXPECT_EQ(empty->GetData(), nullptr);
    EXPECT_EQ(empty->GetDataLength(), 0u);
    EXPECT_EQ(empty->GetStride(), 0u);
    // Answers 0 here, unlike the setters, which report ZEQ_E_FAIL.
    EXPECT_EQ(empty->ForwardToSample(nullptr, nullptr), 0);
    EXPECT_EQ(zeq::GetVideoSample(empty), nullptr);
    empty->Release();
}

// A frame buffer of someone else.
class ForeignBuffer : public zeq::ShareFrameBuffer {
public:
    int32_t SetFormat(int32_t, int32_t, int32_t) override { return 0; }
    int32_t SetTimestamp(uint32_t) override { return 0; }
    uint8_t* GetData() override { return nullptr; }
    uint32_t GetDataLength() override { return 0; }
    uint32_t GetStride() override { return 0; }
    int32_t ForwardToSample(void*, void*) override { return 0; }
    // Does nothing, since the test keeps this object on the stack.
    void Release() override {}
};

TEST(CaptureBuffers, OnlyTheFactorysBuffersGiveTheirSample)
{
    zeqtest::FakeVideoSample sample;
    sample.refs = 1;
    auto* buffer = new zeq::VideoSampleBuffer(&sample);
    EXPECT_EQ(zeq::GetVideoSample(buffer), &sample);
    // One reference belongs to the buffer and one to the caller of GetVideoSample, who has to give
    // it back as the next line does.
    EXPECT_EQ(sample.refs, 2u);
    sample.Release();
    EXPECT_EQ(zeq::GetVideoSample(nullptr), nullptr);
    ForeignBuffer foreign;
    // A foreign buffer has no sample inside, so GetVideoSample has to recognise its own kind
    // before it reaches for one.
    EXPECT_EQ(zeq::GetVideoSample(&foreign), nullptr);
    buffer->Release();
}

} // namespace
