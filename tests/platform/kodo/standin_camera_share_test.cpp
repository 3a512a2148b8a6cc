// The video engine stand-in's side of a camera shared as the screen: a
// camera asked for raw type 3 paints NV12, and a camera processing object
// hands NV12 pictures on as I420.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "ProcessDefaults.h"
#include "kodo/IVyrEnumVideoCapDevice.h"
#include "kodo/IVyrVideoCapDevice.h"
#include "kodo/IVyrVideoCapEngine.h"
#include "kodo/IVyrVideoDeliverer.h"
#include "kodo/IVyrVideoProcessing.h"
#include "kodo/IVyrVideoProvider.h"
#include "kodo/IVyrVideoSample.h"
#include "kodo/testing.h"
#include "kodo/vyrclient.h"

namespace {

using StandInCameraShare = zeqtest::ProcessDefaultsTest;

// Keeps the raw type, size and the three tight planes of what it gets.
class PlaneKeeper : public kodo::IVyrVideoDeliverer {
public:
    uint32_t AddRef() override { return ++refs; }
    uint32_t Release() override { return --refs; }
    int32_t QueryInterface(const kodo::VyrInterfaceId&, void** out) override
    {
        *out = nullptr;
        return -1;
    }
    int32_t DeliverImage(kodo::IVyrVideoSample* sample) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        kodo::video_frame_struct_ format{};
        (void)sample->GetFormat(&format);
        rawType = format.eRawType;
        width = format.iWidth;
        height = format.iHeight;
        for (uint32_t p = 0; p < 3; ++p) {
            planes[p].clear();
            uint8_t* data = nullptr;
            uint64_t stride = 0;
            if (sample->GetPlaneDataPointer(p, &data) != 0 || sample->GetPlaneStride(p, &stride) != 0 || !data)
                continue;
            const int64_t w = p == 0 ? width : width / 2;
            const int64_t h = p == 0 ? height : height / 2;
            for (int64_t row = 0; row < h; ++row)
                planes[p].insert(planes[p].end(), data + row * stride, data + row * stride + w);
        }
        ++pictures;
        return 0;
    }
    int32_t DeliverEnd() override { return 0; }

    std::mutex mutex;
    uint32_t refs = 0;
    uint32_t rawType = 0;
    int64_t width = 0;
    int64_t height = 0;
    std::vector<uint8_t> planes[3];
    int pictures = 0;
};

TEST_F(StandInCameraShare, CameraProcessingHandsNV12OnAsI420)
{
    kodo::IVyrVideoSampleAllocator* allocator = nullptr;
    ASSERT_EQ(kodo::CreateVideoSampleAllocator2(64, &allocator, 4096, 4096), 0);
    kodo::video_frame_struct_ format{};
    format.eRawType = 3;
    format.iWidth = 4;
    format.iHeight = 2;
    format.uTimestamp = 1234;
    kodo::IVyrVideoSample* sample = nullptr;
    ASSERT_EQ(allocator->GetVideoSample(format, &sample, 0), 0);
    allocator->Release();
    uint8_t* luma = nullptr;
    uint8_t* chroma = nullptr;
    uint64_t lumaStride = 0;
    uint64_t chromaStride = 0;
    ASSERT_EQ(sample->GetPlaneDataPointer(0, &luma), 0);
    ASSERT_EQ(sample->GetPlaneDataPointer(1, &chroma), 0);
    ASSERT_EQ(sample->GetPlaneStride(0, &lumaStride), 0);
    ASSERT_EQ(sample->GetPlaneStride(1, &chromaStride), 0);
    const uint8_t y[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::memcpy(luma, y, 4);
    std::memcpy(luma + lumaStride, y + 4, 4);
    const uint8_t uv[4] = {10, 20, 11, 21};
    std::memcpy(chroma, uv, 4);

    PlaneKeeper keeper;
    for (const int32_t kind : {7, 1}) {
        SCOPED_TRACE(kind);
        kodo::IVyrVideoProcessing* processing = nullptr;
        ASSERT_EQ(KodoVyrCreateVideoProcessing(kind, nullptr, &processing, 0), 0);
        void* view = nullptr;
        ASSERT_EQ(processing->QueryInterface(kodo::VYRIID_IVyrVideoProvider, &view), 0);
        auto* provider = static_cast<kodo::IVyrVideoProvider*>(view);
        ASSERT_EQ(provider->AppendDeliverer(&keeper), 0);
        keeper.pictures = 0;
        EXPECT_EQ(processing->DeliverImage(sample), 0);
        EXPECT_EQ(keeper.pictures, 1);
        if (kind == 7) {
            EXPECT_EQ(keeper.rawType, 1u);
            EXPECT_EQ(keeper.width, 4);
            EXPECT_EQ(keeper.height, 2);
            EXPECT_EQ(keeper.planes[0], std::vector<uint8_t>(y, y + 8));
            EXPECT_EQ(keeper.planes[1], (std::vector<uint8_t>{10, 11}));
            EXPECT_EQ(keeper.planes[2], (std::vector<uint8_t>{20, 21}));
        } else {
            EXPECT_EQ(keeper.rawType, 3u) << "only the camera processing object converts";
        }
        EXPECT_EQ(provider->RemoveDeliverer(&keeper), 0);
        provider->Release();
        processing->Release();
    }
    sample->Release();
    EXPECT_EQ(keeper.refs, 0u);
}

TEST_F(StandInCameraShare, CameraAskedForRawTypeThreePaintsNV12)
{
    kodo::IVyrEnumVideoCapDevice* enumerator = nullptr;
    ASSERT_EQ(KodoVyrCreateEnumVideoCapDevice(0, &enumerator), 0);
    kodo::IVyrVideoCapDevice* device = nullptr;
    ASSERT_EQ(enumerator->Next(&device), 0);
    enumerator->Release();
    kodo::video_frame_struct_ wanted{};
    wanted.eRawType = 3;
    wanted.iWidth = 320;
    wanted.iHeight = 180;
    wanted.fFrameRate = 15.0f;
    kodo::IVyrVideoCapEngine* engine = nullptr;
    ASSERT_EQ(KodoVyrCreateVideoCapEngine(device, &wanted, nullptr, &engine), 0);
    kodo::testing::SetManualPacing(engine, true);
    PlaneKeeper keeper;
    ASSERT_EQ(engine->AppendVideoDeliverer(&keeper), 0);
    ASSERT_EQ(engine->StartCapture(false), 0);
    EXPECT_EQ(kodo::testing::StepFrames(engine, 2), 2u);
    {
        std::lock_guard<std::mutex> lock(keeper.mutex);
        EXPECT_EQ(keeper.rawType, 3u);
        EXPECT_EQ(keeper.width, 320);
        ASSERT_EQ(keeper.planes[0].size(), 320u * 180u);
        EXPECT_EQ(keeper.planes[0][0], 1) << "the second picture's counter block";
        EXPECT_EQ(keeper.planes[0][100], static_cast<uint8_t>(100 + 1)) << "the moving ramp";
        EXPECT_TRUE(keeper.planes[2].empty()) << "two planes";
    }
    EXPECT_EQ(engine->StopCapture(), 0);
    EXPECT_EQ(engine->RemoveVideoDeliverer(&keeper), 0);
    engine->Release();
    device->Release();
}

// The stand-in's cameras have no stabiliser: switching it on is refused,
// off is taken.
TEST_F(StandInCameraShare, StabilisationIsRefusedOn)
{
    kodo::IVyrEnumVideoCapDevice* enumerator = nullptr;
    ASSERT_EQ(KodoVyrCreateEnumVideoCapDevice(0, &enumerator), 0);
    kodo::IVyrVideoCapDevice* device = nullptr;
    ASSERT_EQ(enumerator->Next(&device), 0);
    enumerator->Release();
    kodo::IVyrVideoCapEngine* engine = nullptr;
    ASSERT_EQ(KodoVyrCreateVideoCapEngine(device, nullptr, nullptr, &engine), 0);
    const auto stabilisation = static_cast<kodo::VyrCapEngineOption>(3);
    uint8_t on = 1;
    uint8_t off = 0;
    EXPECT_EQ(engine->SetOption(stabilisation, &on, 1), kodo::VYR_E_NOTIMPL);
    EXPECT_EQ(engine->SetOption(stabilisation, &off, 1), kodo::VYR_OK);
    uint8_t read = 9;
    EXPECT_EQ(engine->GetOption(stabilisation, &read, 1), kodo::VYR_OK);
    EXPECT_EQ(read, 0);
    engine->Release();
    device->Release();
}

} // namespace
