#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "CaseTable.h"
#include "ProcessDefaults.h"
#include "kodo/IVyrGestureFilter.h"
#include "kodo/IVyrPortraitFilter.h"
#include "kodo/IVyrVideoProvider.h"
#include "kodo/filter_testing.h"
#include "kodo/vyrclient.h"

namespace {

using kodo::testing::FilterKind;

constexpr int64_t kWidth = 64;
constexpr int64_t kHeight = 48;
constexpr uint32_t kI420 = 1;
constexpr uint32_t kBgra = 11;

// Calls fn(data, stride, rows, row bytes, plane index) for each plane of a
// picture.
template <class F>
void ForEachPlane(kodo::IVyrVideoSample* sample, F&& fn)
{
    // Stays 0 if the call does not write it, and then no plane is visited.
    uint32_t count = 0;
    sample->GetPlaneCount(&count);
    kodo::video_frame_struct_ format{};
    sample->GetFormat(&format);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* data = nullptr;
        uint64_t stride = 0;
        sample->GetPlaneDataPointer(i, &data);
        sample->GetPlaneStride(i, &stride);
        // Planes after the first are taken as half size both ways. A 64x48 I420 picture gives 48
        // rows of 64 bytes, then twice 24 rows of 32. BGRA has four bytes to a pixel, so its rows
        // are 64 * 4 = 256 bytes.
        const int64_t scale = i == 0 ? 1 : 2;
        const int64_t rowBytes = format.eRawType == kBgra ? format.iWidth * 4 : format.iWidth / scale;
        fn(data, stride, format.iHeight / scale, rowBytes, static_cast<int64_t>(i));
    }
}

// Keeps a copy of the planes of the last picture delivered to it. Lives on
// the test's stack: references are only counted.
class CapturingDeliverer : public kodo::IVyrVideoDeliverer {
public:
    // Nothing is deleted at zero, because the object belongs to the stack frame or the fixture.
    // The count lets a test prove that a filter gave back what it took.
    uint32_t AddRef() override { return ++refs; }
    uint32_t Release() override { return --refs; }
    int32_t QueryInterface(const kodo::VyrInterfaceId&, void**) override { return kodo::VYR_E_NOTIMPL; }
    int32_t DeliverImage(kodo::IVyrVideoSample* sample) override
    {
        ++pictures;
        // Kept to compare identity and never dereferenced: a filter that passes a picture on hands
        // over the same pointer, one that paints hands over another. The pixels are copied below,
        // so the copy does not depend on how long the sample lives.
        last = sample;
        planes.clear();
        ForEachPlane(sample, [this](uint8_t* data, uint64_t stride, int64_t rows, int64_t rowBytes, int64_t) {
            std::vector<uint8_t> plane;
            // Copied row by row without the bytes between the row's end and the stride, so copies
            // of two samples compare equal even if their strides or padding differ.
            for (int64_t row = 0; row < rows; ++row)
                plane.insert(plane.end(), data + row * stride, data + row * stride + rowBytes);
            planes.push_back(plane);
        });
        return kodo::VYR_OK;
    }
    int32_t DeliverEnd() override
    {
        ++ends;
        return kodo::VYR_OK;
    }

    uint32_t refs = 0;
    int pictures = 0;
    int ends = 0;
    const kodo::IVyrVideoSample* last = nullptr;
    std::vector<std::vector<uint8_t>> planes;
};

// Records what the model announces and on which thread.
class RecordingSink : public kodo::IVyrMLEngineSink {
public:
    // Runs on the filter's thread while the test runs on its own, and the two vectors have no
    // lock. A test must therefore wait for the callbacks before it reads them. The text is copied
    // into a string, so the pointer need not outlive the call.
    void OnMLEngineReady(const char* version) override
    {
        texts.emplace_back(version);
        threads.push_back(std::this_thread::get_id());
    }
    std::vector<std::string> texts;
    std::vector<std::thread::id> threads;
};

// Holds one Core ML filter, its two views, an allocator and the deliverer behind the filter. Each
// pointer got from QueryInterface carries a reference of its own, and samples made by Picture()
// stay referenced until teardown, so tests need not release them.
class StandInPortraitFilterTest : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        // A failed assertion leaves SetUp at once, but GoogleTest still runs TearDown. That is why
        // the pointers start as null and TearDown tests them before use.
        ASSERT_EQ(KodoVyrCreatePortraitFilterCoreML(&filter, 0), kodo::VYR_OK);
        ASSERT_NE(filter, nullptr);
        void* view = nullptr;
        ASSERT_EQ(filter->QueryInterface(kodo::VYRIID_IVyrVideoDeliverer, &view), kodo::VYR_OK);
        deliverer = static_cast<kodo::IVyrVideoDeliverer*>(view);
        ASSERT_EQ(filter->QueryInterface(kodo::VYRIID_IVyrVideoProvider, &view), kodo::VYR_OK);
        provider = static_cast<kodo::IVyrVideoProvider*>(view);
        ASSERT_EQ(provider->AppendDeliverer(&behind), kodo::VYR_OK);
        ASSERT_EQ(kodo::CreateVideoSampleAllocator2(64, &allocator, 4096, 4096), kodo::VYR_OK);
    }
    void TearDown() override
    {
        // Samples go back before the allocator they came from.
        for (kodo::IVyrVideoSample* sample : samples)
            sample->Release();
        if (allocator)
            allocator->Release();
        if (provider) {
            // The deliverer is taken off while the provider view is still held. Without this the
            // filter would keep its reference to `behind` longer than needed for the count checked
            // at the end.
            provider->RemoveDeliverer(&behind);
            provider->Release();
        }
        if (deliverer)
            deliverer->Release();
        if (filter) {
            filter->Shutdown();
            // Zero here proves that both views were released and that no test left a reference to
            // the filter behind.
            EXPECT_EQ(filter->Release(), 0u);
        }
        EXPECT_EQ(behind.refs, 0u);
    }

    // The 4 is the byte size of the int32_t. A failed assertion in this helper returns from the
    // helper only, so the calling test records the failure and goes on.
    void Mode(int32_t mode) { ASSERT_EQ(filter->SetParam(kodo::kVyrPortraitParamMode, &mode, 4), kodo::VYR_OK); }

    // A picture of 4-pixel checks, distinct in every plane.
    kodo::IVyrVideoSample* Picture(uint32_t rawType, int64_t width = kWidth, int64_t height = kHeight)
    {
        kodo::video_frame_struct_ format{};
        format.eRawType = rawType;
        format.iWidth = width;
        format.iHeight = height;
        kodo::IVyrVideoSample* sample = nullptr;
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(allocator->GetVideoSample(format, &sample, 0), kodo::VYR_OK);
        samples.push_back(sample);
        ForEachPlane(sample, [&](uint8_t* data, uint64_t stride, int64_t rows, int64_t rowBytes, int64_t i) {
            const int64_t scale = i == 0 ? 1 : 2;
            const int64_t bytes = rawType == kBgra ? 4 : 1;
            for (int64_t row = 0; row < rows; ++row)
                for (int64_t col = 0; col < rowBytes; ++col) {
                    // Plane positions are turned into picture pixels first, so the checks line up
                    // across planes: chroma column 2 is pixel 4, and 4 / 4 = 1 makes it light in
                    // row 0. For BGRA the column is a byte, so bytes 16 to 19 are pixel 4 and its
                    // four channels get the same value.
                    const bool light = ((row * scale / 4) + (col / bytes * scale / 4)) % 2 != 0;
                    // The plane index shifts the levels: light and dark are 200 and 40 in plane 0,
                    // 190 and 50 in plane 1, 180 and 60 in plane 2. Swapped planes would therefore
                    // show up in a comparison.
                    data[row * stride + col] = static_cast<uint8_t>(light ? 200 - 10 * i : 40 + 10 * i);
                }
        });
        return sample;
    }

    // Uses a throwaway deliverer directly, without the filter, so a copy taken before and one
    // taken behind the filter have the same packed layout.
    std::vector<std::vector<uint8_t>> Planes(kodo::IVyrVideoSample* sample)
    {
        CapturingDeliverer copy;
        copy.DeliverImage(sample);
        return copy.planes;
    }

    kodo::IVyrPortraitFilter* filter = nullptr;
    kodo::IVyrVideoDeliverer* deliverer = nullptr;
    kodo::IVyrVideoProvider* provider = nullptr;
    kodo::IVyrVideoSampleAllocator* allocator = nullptr;
    CapturingDeliverer behind;
    std::vector<kodo::IVyrVideoSample*> samples;
};

// Plane pixel (col, row) of plane `plane` in a copy.
uint8_t At(const std::vector<std::vector<uint8_t>>& planes, uint32_t rawType, size_t plane, int64_t col, int64_t row,
           int channel = 0)
{
    // The index relies on packed rows and on a picture kWidth wide. I420 plane 1 at column 3, row
    // 2 is byte 2 * 32 + 3 = 67; BGRA pixel 1, channel 2 is byte 1 * 4 + 2 = 6.
    const int64_t scale = plane == 0 ? 1 : 2;
    const int64_t bytes = rawType == kBgra ? 4 : 1;
    return planes[plane][static_cast<size_t>((row * (kWidth / scale) + col) * bytes + channel)];
}

// Well inside the person (the centred ellipse), and well outside it.
bool Inside(int64_t x, int64_t y)
{
    // A box around the centre, measured from pixel centres by the added half. With 64x48 the limit
    // is 9.6 both ways, which gives x from 22 to 41 and y from 14 to 33.
    return std::abs(x + 0.5 - kWidth / 2.0) < 0.15 * kWidth && std::abs(y + 0.5 - kHeight / 2.0) < 0.2 * kHeight;
}
// The four 8x8 squares in the picture's corners. Pixels in neither region are not judged, which
// leaves room for the person's edge.
bool Corner(int64_t x, int64_t y) { return (x < 8 || x >= kWidth - 8) && (y < 8 || y >= kHeight - 8); }

class StandInPortraitPictureTable : public StandInPortraitFilterTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(StandInPortraitPictureTable, BlurChangesTheOutsideOfThePersonOnly)
{
    const uint32_t rawType = GetParam();
    // The mode must be set first: a new filter is in mode none and would pass the picture on
    // unpainted.
    Mode(kodo::kVyrPortraitModeBlur);
    ASSERT_EQ(filter->SetBlurSigma(4.0f, 0.5f), kodo::VYR_OK);
    kodo::IVyrVideoSample* picture = Picture(rawType);
    const auto before = Planes(picture);
    ASSERT_EQ(deliverer->DeliverImage(picture), kodo::VYR_OK);
    ASSERT_EQ(behind.pictures, 1);
    // A painted picture goes out in a sample of its own, which fits the check at the end that the
    // input still has its old pixels.
    EXPECT_NE(behind.last, picture);
    const auto& after = behind.planes;
    ASSERT_EQ(after.size(), before.size());
    for (size_t plane = 0; plane < before.size(); ++plane) {
        const int64_t scale = plane == 0 ? 1 : 2;
        int inside = 0, changedInside = 0, corner = 0, changedCorner = 0;
        for (int64_t row = 0; row < kHeight / scale; ++row)
            for (int64_t col = 0; col < kWidth / scale; ++col) {
                const int64_t x = col * scale, y = row * scale;
                // At() reads channel 0 unless told otherwise, so for BGRA the first byte of the
                // pixel stands for the whole pixel.
                const bool changed = At(before, rawType, plane, col, row) != At(after, rawType, plane, col, row);
                if (Inside(x, y)) {
                    ++inside;
                    changedInside += changed ? 1 : 0;
                } else if (Corner(x, y)) {
                    ++corner;
                    changedCorner += changed ? 1 : 0;
                }
            }
        SCOPED_TRACE(plane);
        // Guards the next check, which would pass without looking at anything if no pixel counted
        // as inside.
        EXPECT_GT(inside, 0);
        EXPECT_EQ(changedInside, 0);
        // A few corner pixels may keep their value by chance, so nine tenths must change. Plane 0
        // has 4 * 64 = 256 corner pixels and needs more than 230 changed; a chroma plane has 64
        // and needs more than 57.
        EXPECT_GT(changedCorner, corner * 9 / 10);
    }
    // The picture given is left as it was.
    EXPECT_EQ(Planes(picture), before);
}

TEST_P(StandInPortraitPictureTable, ReplacementFillsTheOutsideFromTheScaledBackground)
{
    const uint32_t rawType = GetParam();
    Mode(kodo::kVyrPortraitModeReplace);
    ASSERT_EQ(filter->SetBlurSigma(15.0f, 0.0f), kodo::VYR_OK);
    // Two pixels, red on the left and blue on the right, in the picture's
    // own layout.
    std::vector<uint8_t> background;
    kodo::video_frame_stride_struct_ format{};
    format.eRawType = rawType;
    format.iWidth = 2;
    format.iHeight = 2;
    if (rawType == kBgra) {
        // Bytes run blue, green, red, alpha, so 0, 0, 255, 255 is red and 255, 0, 0, 255 is blue.
        // Two pixels make a row of 8 bytes, and both rows are the same.
        background = {0, 0, 255, 255, 255, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0, 255};
        format.iStride = 8;
    } else {
        // A 2x2 I420 picture has a single U and a single V sample, so left and right differ in
        // luma alone and the chroma is the same across the whole background.
        background = {81, 41, 81, 41, 90, 240}; // Y Y / Y Y, U, V
        format.iStride = 2;
    }
    ASSERT_EQ(filter->SetBackground(background.data(), background.size(), 0, format), kodo::VYR_OK);
    kodo::IVyrVideoSample* picture = Picture(rawType);
    const auto before = Planes(picture);
    ASSERT_EQ(deliverer->DeliverImage(picture), kodo::VYR_OK);
    const auto& after = behind.planes;
    ASSERT_EQ(after.size(), before.size());
    if (rawType == kBgra) {
        for (int ch = 0; ch < 4; ++ch) {
            // Scaled to 64x48, the left background pixel reaches the top left corner and the right
            // one the bottom right. The right pixel starts at byte 4, hence the offset.
            EXPECT_EQ(At(after, rawType, 0, 0, 0, ch), background[static_cast<size_t>(ch)]);
            EXPECT_EQ(At(after, rawType, 0, kWidth - 1, kHeight - 1, ch), background[static_cast<size_t>(4 + ch)]);
        }
    } else {
        EXPECT_EQ(At(after, rawType, 0, 0, 0), 81);
        EXPECT_EQ(At(after, rawType, 0, kWidth - 1, 0), 41);
        EXPECT_EQ(At(after, rawType, 1, 0, 0), 90);
        EXPECT_EQ(At(after, rawType, 2, kWidth / 2 - 1, kHeight / 2 - 1), 240);
    }
    for (size_t plane = 0; plane < before.size(); ++plane) {
        const int64_t scale = plane == 0 ? 1 : 2;
        for (int64_t row = 0; row < kHeight / scale; ++row)
            for (int64_t col = 0; col < kWidth / scale; ++col) {
                // Chroma positions are scaled up to picture pixels before the test. Inside pixels
                // must be equal exactly, so no background may be mixed in there; between this box
                // and the corners nothing is checked.
                if (Inside(col * scale, row * scale)) {
                    ASSERT_EQ(At(before, rawType, plane, col, row), At(after, rawType, plane, col, row));
                }
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, StandInPortraitPictureTable, ::testing::Values(kI420, kBgra),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                             // GoogleTest adds this to the test's name and accepts letters, digits
                             // and underscores there.
                             return std::string(info.param == kI420 ? "I420" : "BGRA");
                         });

TEST_F(StandInPortraitFilterTest, ReplacementConvertsTheBackgroundAndAppliesTheGamma)
{
    Mode(kodo::kVyrPortraitModeReplaceRaw);
    // Without a background the outside is flat grey.
    ASSERT_EQ(deliverer->DeliverImage(Picture(kI420)), kodo::VYR_OK);
    // 128 in luma and chroma is a mid grey without colour.
    EXPECT_EQ(At(behind.planes, kI420, 0, 0, 0), 128);
    EXPECT_EQ(At(behind.planes, kI420, 1, 0, 0), 128);

    // A white BGRA background into an I420 picture.
    const uint8_t white[4] = {255, 255, 255, 255};
    // The stride stays 0 for this single-pixel background, and the filter still accepts it and
    // draws white.
    kodo::video_frame_stride_struct_ format{};
    format.eRawType = kBgra;
    format.iWidth = 1;
    format.iHeight = 1;
    ASSERT_EQ(filter->SetBackground(white, 4, 0, format), kodo::VYR_OK);
    ASSERT_EQ(deliverer->DeliverImage(Picture(kI420)), kodo::VYR_OK);
    // White becomes 235 and not 255, because the conversion uses video range: 16 + 219 = 235.
    // Chroma 128 means no colour.
    EXPECT_EQ(At(behind.planes, kI420, 0, 0, 0), 235);
    EXPECT_EQ(At(behind.planes, kI420, 1, 0, 0), 128);

    // An I420 background with gamma 2: luma 64 becomes 128.
    const uint8_t dark[6] = {64, 64, 64, 64, 100, 150};
    format.eRawType = kI420;
    format.iWidth = 2;
    format.iHeight = 2;
    format.iStride = 2;
    ASSERT_EQ(filter->SetBackground(dark, 6, 0, format), kodo::VYR_OK);
    ASSERT_EQ(filter->SetGamma(2.0f), kodo::VYR_OK);
    ASSERT_EQ(deliverer->DeliverImage(Picture(kI420)), kodo::VYR_OK);
    // Gamma 2 acts as the exponent 1/2: 255 * sqrt(64 / 255) is about 127.7, which rounds to 128.
    // The two chroma values below come through as given, so gamma touches luma alone.
    EXPECT_EQ(At(behind.planes, kI420, 0, 0, 0), 128);
    EXPECT_EQ(At(behind.planes, kI420, 1, 0, 0), 100);
    EXPECT_EQ(At(behind.planes, kI420, 2, 0, 0), 150);

    // A background shorter than its layout is not drawn from.
    ASSERT_EQ(filter->SetBackground(dark, 5, 0, format), kodo::VYR_OK);
    ASSERT_EQ(deliverer->DeliverImage(Picture(kI420)), kodo::VYR_OK);
    EXPECT_EQ(At(behind.planes, kI420, 0, 0, 0), 128);
}

TEST_F(StandInPortraitFilterTest, PicturesItDoesNotPaintGoOnUnchanged)
{
    // Mode none, the initial mode.
    kodo::IVyrVideoSample* picture = Picture(kI420);
    ASSERT_EQ(deliverer->DeliverImage(picture), kodo::VYR_OK);
    // The same sample pointer comes out, so the filter hands the picture on without making a copy.
    EXPECT_EQ(behind.last, picture);
    // A layout it does not paint (NV12).
    Mode(kodo::kVyrPortraitModeBlur);
    kodo::IVyrVideoSample* nv12 = Picture(3);
    ASSERT_EQ(deliverer->DeliverImage(nv12), kodo::VYR_OK);
    EXPECT_EQ(behind.last, nv12);
    Mode(kodo::kVyrPortraitModeNone);
    ASSERT_EQ(deliverer->DeliverImage(picture), kodo::VYR_OK);
    EXPECT_EQ(behind.last, picture);
    // A null picture is refused and does not enter the count checked below.
    EXPECT_EQ(deliverer->DeliverImage(nullptr), kodo::VYR_E_INVALIDARG);
    EXPECT_EQ(deliverer->DeliverEnd(), kodo::VYR_OK);
    EXPECT_EQ(behind.ends, 1);
    // Counts the pictures the filter was given, painted or not: `picture` twice and `nv12` once.
    EXPECT_EQ(kodo::testing::PortraitFilters().at(0).pictures, 3u);
}

TEST_F(StandInPortraitFilterTest, KeepsParametersAndNeverReadsANullBuffer)
{
    // A null buffer is refused when the size says there are bytes to read, but accepted with size
    // 0, as the next call shows. For the mode a size other than its four bytes is refused as well.
    EXPECT_EQ(filter->SetParam(40, nullptr, 4), kodo::VYR_E_INVALIDARG);
    EXPECT_EQ(filter->SetParam(36, nullptr, 0), kodo::VYR_OK);
    const uint8_t bytes[3] = {1, 2, 3};
    EXPECT_EQ(filter->SetParam(40, bytes, 3), kodo::VYR_OK);
    EXPECT_EQ(filter->SetParam(40, bytes, -1), kodo::VYR_E_INVALIDARG);
    EXPECT_EQ(filter->SetParam(kodo::kVyrPortraitParamMode, bytes, 2), kodo::VYR_E_INVALIDARG);
    uint8_t back[3] = {};
    EXPECT_EQ(filter->GetParam(40, back, 3), kodo::VYR_OK);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 3), std::vector<uint8_t>({1, 2, 3}));
    // Parameter 41 was never set, which is a plain failure; a null destination is an invalid
    // argument instead.
    EXPECT_EQ(filter->GetParam(41, back, 3), kodo::VYR_E_FAIL);
    EXPECT_EQ(filter->GetParam(40, nullptr, 3), kodo::VYR_E_INVALIDARG);

    const auto report = kodo::testing::PortraitFilters().at(0);
    // The report lists the five SetParam calls in order, the refused ones included. GetParam calls
    // are not in it.
    ASSERT_EQ(report.params.size(), 5u);
    EXPECT_TRUE(report.params[0].nullBuffer);
    EXPECT_EQ(report.params[0].size, 4);
    EXPECT_TRUE(report.params[0].bytes.empty());
    EXPECT_EQ(report.params[0].result, kodo::VYR_E_INVALIDARG);
    EXPECT_EQ(report.params[1].result, kodo::VYR_OK);
    EXPECT_EQ(report.params[2].bytes, std::vector<uint8_t>({1, 2, 3}));
    // The two-byte attempt to set the mode was recorded but did not change it.
    EXPECT_EQ(report.mode, kodo::kVyrPortraitModeNone);

    EXPECT_EQ(filter->SetBackground(nullptr, 4, 0, kodo::video_frame_stride_struct_{}), kodo::VYR_E_INVALIDARG);
    EXPECT_EQ(kodo::testing::PortraitFilters().at(0).backgroundCalls, 0);
}

TEST_F(StandInPortraitFilterTest, AnswersTheModelVersionAndItsConfiguration)
{
    char text[256] = {};
    ASSERT_EQ(filter->GetParam(kodo::kVyrPortraitParamModelVersion, text, 255), kodo::VYR_OK);
    EXPECT_EQ(std::string(text), kodo::testing::PortraitModelVersion());
    // Filled with letters so that the terminator must come from the call. Six bytes hold five
    // characters and the terminator, hence substr(0, 5).
    char cut[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
    ASSERT_EQ(filter->GetParam(kodo::kVyrPortraitParamModelVersion, cut, 6), kodo::VYR_OK);
    EXPECT_EQ(std::string(cut), kodo::testing::PortraitModelVersion().substr(0, 5));

    uint8_t config[32] = {};
    ASSERT_EQ(filter->GetParam(kodo::kVyrPortraitParamConfig, config, 32), kodo::VYR_OK);
    EXPECT_EQ(config[8], 0); // made on the system's machine-learning framework
    EXPECT_EQ(config[1], 0);
    EXPECT_EQ(filter->GetParam(kodo::kVyrPortraitParamConfig, config, 31), kodo::VYR_E_INVALIDARG);

    kodo::IVyrPortraitFilter* other = nullptr;
    ASSERT_EQ(KodoVyrCreatePortraitFilter(&other, 1), kodo::VYR_OK);
    ASSERT_EQ(other->GetParam(kodo::kVyrPortraitParamConfig, config, 32), kodo::VYR_OK);
    EXPECT_EQ(config[8], 1);
    EXPECT_EQ(config[1], 1);
    // After 7 is stored, the local byte is cleared again, so the 7 read back can only have come
    // from the filter.
    config[8] = 7;
    ASSERT_EQ(other->SetParam(kodo::kVyrPortraitParamConfig, config, 32), kodo::VYR_OK);
    config[8] = 0;
    ASSERT_EQ(other->GetParam(kodo::kVyrPortraitParamConfig, config, 32), kodo::VYR_OK);
    EXPECT_EQ(config[8], 7);
    // The fixture's own filter is of the Core ML kind and is not counted here, while the reports
    // below hold both, in order of creation.
    EXPECT_EQ(kodo::testing::LiveFilters(FilterKind::Portrait), 1);
    const auto reports = kodo::testing::PortraitFilters();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].kind, FilterKind::Portrait);
    EXPECT_EQ(reports[1].createValue, 1u);
    EXPECT_EQ(other->Release(), 0u);
    EXPECT_EQ(kodo::testing::LiveFilters(FilterKind::Portrait), 0);
}

TEST_F(StandInPortraitFilterTest, TheModelAnnouncesItselfOnceOnTheFiltersThread)
{
    RecordingSink sink;
    EXPECT_EQ(kodo::testing::RaiseMLEngineReady(filter, "early"), kodo::VYR_E_FAIL);
    ASSERT_EQ(filter->SetMLEngineSink(&sink), kodo::VYR_OK);
    // Set a second time on purpose: one announcement must come of it, not two.
    ASSERT_EQ(filter->SetMLEngineSink(&sink), kodo::VYR_OK);
    // Needed before the sink's vectors are read, since the filter's thread fills them.
    kodo::testing::WaitForMLEngineCallbacks();
    ASSERT_EQ(sink.texts, std::vector<std::string>({kodo::testing::PortraitModelVersion()}));
    EXPECT_NE(sink.threads[0], std::this_thread::get_id());
    EXPECT_TRUE(kodo::testing::PortraitFilters().at(0).hasSink);

    // The text is checked right after this call without a wait, so the test counts on the sink
    // having been called by the time it returns.
    ASSERT_EQ(kodo::testing::RaiseMLEngineReady(filter, std::string(300, 'm')), kodo::VYR_OK);
    ASSERT_EQ(sink.texts.size(), 2u);
    EXPECT_EQ(sink.texts[1], std::string(300, 'm'));
    EXPECT_EQ(sink.threads[1], sink.threads[0]);

    ASSERT_EQ(filter->SetMLEngineSink(nullptr), kodo::VYR_OK);
    EXPECT_FALSE(kodo::testing::PortraitFilters().at(0).hasSink);
    EXPECT_EQ(kodo::testing::RaiseMLEngineReady(filter, "gone"), kodo::VYR_E_FAIL);
    // A sink set again is not told of the model a second time.
    ASSERT_EQ(filter->SetMLEngineSink(&sink), kodo::VYR_OK);
    kodo::testing::WaitForMLEngineCallbacks();
    EXPECT_EQ(sink.texts.size(), 2u);

    ASSERT_EQ(filter->Shutdown(), kodo::VYR_OK);
    // The sink is still set here, so it is the shutdown that makes this fail.
    EXPECT_EQ(kodo::testing::RaiseMLEngineReady(filter, "after"), kodo::VYR_E_FAIL);
    EXPECT_EQ(kodo::testing::PortraitFilters().at(0).shutdowns, 1);
    // The sink is a local of this test and is gone before TearDown runs, so the filter must let go
    // of it here.
    ASSERT_EQ(filter->SetMLEngineSink(nullptr), kodo::VYR_OK);
    EXPECT_EQ(kodo::testing::RaiseMLEngineReady(nullptr, "none"), kodo::VYR_E_FAIL);
}

TEST_F(StandInPortraitFilterTest, CreationsFailAsTheControlSays)
{
    for (FilterKind kind : {FilterKind::Portrait, FilterKind::PortraitCoreML}) {
        kodo::testing::FailNextFilterCreations(kind, 1);
        // Starts non-null so that the check after the failed creation shows the pointer was
        // cleared.
        kodo::IVyrPortraitFilter* made = filter;
        const auto create =
            kind == FilterKind::Portrait ? &KodoVyrCreatePortraitFilter : &KodoVyrCreatePortraitFilterCoreML;
        EXPECT_EQ(create(&made, 0), kodo::VYR_E_FAIL);
        EXPECT_EQ(made, nullptr);
        ASSERT_EQ(create(&made, 0), kodo::VYR_OK);
        ASSERT_NE(made, nullptr);
        made->Shutdown();
        EXPECT_EQ(made->Release(), 0u);
    }
    EXPECT_EQ(KodoVyrCreatePortraitFilter(nullptr, 0), kodo::VYR_E_INVALIDARG);
    // What remains is the fixture's own filter.
    EXPECT_EQ(kodo::testing::LiveFilters(FilterKind::PortraitCoreML), 1);
}

// ---- the gesture filter ----

TEST(StandInGestureFilterTest, HandsPicturesOnUnchangedToTheDeliverersBehindIt)
{
    // This test has no fixture, so the guard takes its place. Declared first, it is destroyed
    // last, after the other locals.
    zeqtest::ProcessDefaultsGuard restore;
    kodo::testing::FailNextFilterCreations(FilterKind::Gesture, 1);
    kodo::IVyrGestureFilter* gesture = nullptr;
    EXPECT_EQ(KodoVyrCreateGestureFilter(&gesture), kodo::VYR_E_FAIL);
    ASSERT_EQ(KodoVyrCreateGestureFilter(&gesture), kodo::VYR_OK);
    EXPECT_EQ(kodo::testing::LiveFilters(FilterKind::Gesture), 1);
    void* view = nullptr;
    ASSERT_EQ(gesture->QueryInterface(kodo::VYRIID_IVyrVideoDeliverer, &view), kodo::VYR_OK);
    auto* deliverer = static_cast<kodo::IVyrVideoDeliverer*>(view);
    ASSERT_EQ(gesture->QueryInterface(kodo::VYRIID_IVyrVideoProvider, &view), kodo::VYR_OK);
    auto* provider = static_cast<kodo::IVyrVideoProvider*>(view);
    EXPECT_EQ(gesture->QueryInterface(kodo::IID_IVyrVideoSample, &view), kodo::VYR_E_NOTIMPL);
    // `view` held the provider before the refused query, so null here means the refusal cleared
    // it.
    EXPECT_EQ(view, nullptr);

    CapturingDeliverer first, second;
    EXPECT_EQ(provider->AppendDeliverer(&first), kodo::VYR_OK);
    // The repeated append adds no second entry: one removal below is enough to end the deliveries
    // and bring the count to 0.
    EXPECT_EQ(provider->AppendDeliverer(&first), kodo::VYR_S_ALREADY);
    EXPECT_EQ(provider->AppendDeliverer(&second), kodo::VYR_OK);
    EXPECT_EQ(provider->AppendDeliverer(nullptr), kodo::VYR_E_INVALIDARG);
    kodo::IVyrVideoSampleAllocator* allocator = nullptr;
    ASSERT_EQ(kodo::CreateVideoSampleAllocator2(64, &allocator, 640, 480), kodo::VYR_OK);
    kodo::video_frame_struct_ format{kI420, 32, 16, 30.0f, 0, 0, 0, {}};
    kodo::IVyrVideoSample* picture = nullptr;
    ASSERT_EQ(allocator->GetVideoSample(format, &picture, 0), kodo::VYR_OK);
    ASSERT_EQ(deliverer->DeliverImage(picture), kodo::VYR_OK);
    EXPECT_EQ(first.last, picture);
    EXPECT_EQ(second.last, picture);
    EXPECT_EQ(provider->RemoveDeliverer(&first), kodo::VYR_OK);
    EXPECT_EQ(provider->RemoveDeliverer(&first), kodo::VYR_E_FAIL);
    ASSERT_EQ(deliverer->DeliverImage(picture), kodo::VYR_OK);
    EXPECT_EQ(first.pictures, 1);
    EXPECT_EQ(second.pictures, 2);
    EXPECT_EQ(first.refs, 0u);

    picture->Release();
    allocator->Release();
    provider->Release();
    deliverer->Release();
    EXPECT_EQ(gesture->Release(), 0u);
    // `second` was never removed. Its reference came back when the filter's last reference went,
    // which matters because `second` lives on the stack.
    EXPECT_EQ(second.refs, 0u);
    EXPECT_EQ(kodo::testing::LiveFilters(FilterKind::Gesture), 0);
}

} // namespace
