/*
 * Answers the picture interface from plain public members, so a test sets them before handing the
 * sample over and reads them back afterwards. SetFormat, SetDataLength, SetMaskData, SetMaskState
 * and SetSideData write the members that the matching getters read, so a change made by the code
 * under test shows in the next query. Three result codes can be set to a failure, and they are
 * returned after the outputs have been filled in. Nothing is locked.
 */
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kodo/IVyrVideoSample.h"

namespace zeqtest {

// A picture whose every answer the test sets. It lives on the test's stack:
// the reference count is only counted.
class FakeVideoSample : public kodo::IVyrVideoSample {
public:
    FakeVideoSample() : data(4096, 0) {}
    ~FakeVideoSample() override = default;

    uint32_t AddRef() override { return ++refs; }
    // The count starts at 0, so a user that balances its references brings it back to 0. A Release
    // without an AddRef wraps it to 4294967295.
    uint32_t Release() override { return --refs; }
    int32_t GetFormat(kodo::video_frame_struct_* out) override
    {
        *out = format;
        return kodo::VYR_OK;
    }
    int32_t SetFormat(const kodo::video_frame_struct_& in) override
    {
        format = in;
        return kodo::VYR_OK;
    }
    int32_t SetFormatWithStride(const kodo::video_frame_stride_struct_&) override { return kodo::VYR_E_NOTIMPL; }
    int32_t GetDataPointer(uint8_t** out) override
    {
        *out = data.data();
        return kodo::VYR_OK;
    }
    int32_t GetStride(uint64_t* out) override
    {
        *out = stride;
        return kodo::VYR_OK;
    }
    int32_t GetDataLength(uint64_t* out) override
    {
        *out = length;
        return kodo::VYR_OK;
    }
    int32_t SetDataPointer(uint8_t*) override { return kodo::VYR_E_NOTIMPL; }
    int32_t SetDataLength(uint64_t in) override
    {
        length = in;
        return kodo::VYR_OK;
    }
    int32_t GetDataSize(uint64_t* out) override
    {
        *out = data.size();
        return kodo::VYR_OK;
    }
    int32_t GetPlaneFlag(uint8_t* out) override
    {
        *out = planar;
        return kodo::VYR_OK;
    }
    int32_t GetPlaneCount(uint32_t* out) override
    {
        *out = planes;
        return kodo::VYR_OK;
    }
    // The address is made up from the index: plane 0 starts at byte 100, plane 1 at byte 200. The
    // planes member is not checked, and the address stays inside the 4096-byte buffer up to plane
    // 39.
    int32_t GetPlaneDataPointer(uint32_t plane, uint8_t** out) override
    {
        ++planeQueries;
        *out = data.data() + 100 * (plane + 1);
        return kodo::VYR_OK;
    }
    int32_t GetPlaneStride(uint32_t plane, uint64_t* out) override
    {
        *out = 10 * (plane + 1);
        return kodo::VYR_OK;
    }
    int32_t GetPixelAspectRatio(uint32_t* num, uint32_t* den, uint8_t* flag) override
    {
        *num = aspect[0];
        *den = aspect[1];
        *flag = aspectFlag;
        return kodo::VYR_OK;
    }
    int32_t GetUpdateRects(kodo::VyrRect* out, uint32_t room, uint32_t* count) override
    {
        // Copies at most room entries but reports the full number: with 3 rects and room 2 the
        // caller gets 2 entries and a count of 3. A nonzero rectCount changes just the reported
        // number.
        std::copy_n(rects.begin(), std::min<size_t>(room, rects.size()), out);
        *count = rectCount ? rectCount : static_cast<uint32_t>(rects.size());
        return kodo::VYR_OK;
    }
    bool HasMask() override { return hasMask; }
    int32_t GetMaskSize(uint32_t* w, uint32_t* h) override
    {
        *w = maskWidth;
        *h = maskHeight;
        return kodo::VYR_OK;
    }
    int32_t GetMaskDataPointer(uint8_t** out) override
    {
        *out = mask.data();
        return kodo::VYR_OK;
    }
    int32_t ResampleMask(uint8_t* buffer, uint32_t w, uint32_t h) override
    {
        std::memset(buffer, 0x7f, size_t{w} * h);
        return resampleResult;
    }
    int32_t GetPeopleFocusRegions(kodo::VyrVideoROI* out, uint32_t room, uint32_t* count) override
    {
        std::copy_n(regions.begin(), std::min<size_t>(room, regions.size()), out);
        *count = static_cast<uint32_t>(regions.size());
        return regionsResult;
    }
    int32_t ConvertTo(uint32_t rawType, uint8_t* buffer, uint32_t* size) override
    {
        // The marker byte and the size are written even when convertResult is a failure, so buffer
        // needs room for one byte in either case.
        convertedTo = rawType;
        buffer[0] = 0x5a;
        *size = convertedSize;
        return convertResult;
    }
    int32_t SetMaskData(const uint8_t* in, uint32_t w, uint32_t h) override
    {
        // Widening w first keeps the product from wrapping at 32 bits where size_t is wider. The
        // assign may move the storage, which invalidates a pointer got earlier from
        // GetMaskDataPointer.
        mask.assign(in, in + size_t{w} * h);
        maskWidth = w;
        maskHeight = h;
        hasMask = true;
        return kodo::VYR_OK;
    }
    int32_t GetMaskState(uint32_t* out) override
    {
        *out = maskState;
        return kodo::VYR_OK;
    }
    int32_t SetMaskState(uint32_t in) override
    {
        maskState = in;
        return kodo::VYR_OK;
    }
    int32_t GetSideData(uint8_t* buffer, uint32_t room, uint32_t* size) override
    {
        // Having no data and having too much both fail, with buffer and size left untouched: 10
        // bytes fail for room 8 and fit room 10.
        if (sideData.empty() || sideData.size() > room)
            return kodo::VYR_E_FAIL;
        std::copy(sideData.begin(), sideData.end(), buffer);
        *size = static_cast<uint32_t>(sideData.size());
        return kodo::VYR_OK;
    }
    int32_t SetSideData(const uint8_t* in, uint32_t size) override
    {
        sideData.assign(in, in + size);
        return kodo::VYR_OK;
    }

    uint32_t refs = 0;
    // The fifth value does not fit in 32 bits, so a copy through a narrower type would show up as
    // 0x23456789.
    kodo::video_frame_struct_ format{11, 64, 48, 30.0f, 0x1'2345'6789ull, 0x1ab, 0, {}};
    std::vector<uint8_t> data;
    uint64_t stride = 256;
    uint64_t length = 3072;
    uint8_t planar = 0;
    uint32_t planes = 1;
    int planeQueries = 0;
    uint32_t aspect[2] = {4, 3};
    uint8_t aspectFlag = 1;
    std::vector<kodo::VyrRect> rects;
    uint32_t rectCount = 0; // 0: the number of rects
    bool hasMask = false;
    uint32_t maskWidth = 0;
    uint32_t maskHeight = 0;
    std::vector<uint8_t> mask = std::vector<uint8_t>(16, 1);
    int32_t resampleResult = kodo::VYR_OK;
    std::vector<kodo::VyrVideoROI> regions;
    int32_t regionsResult = kodo::VYR_OK;
    uint32_t convertedTo = 0;
    uint32_t convertedSize = 12288;
    int32_t convertResult = kodo::VYR_OK;
    uint32_t maskState = 0;
    std::vector<uint8_t> sideData;
};

} // namespace zeqtest
