#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <vector>

#include "ProcessDefaults.h"
#include "ZeqDkModule.h"
#include "corekit/primary_ip.h"
#include "kodo/IVyrVideoCapDevice.h"
#include "kodo/IVyrVideoSample.h"
#include "velo/VELOGlobalOptions.h"
#include "velo/network_testing.h"
#include "zeq/ZeqClientApi.h"

namespace {

TEST(VeloGlobalOptions, EachOptionKeepsItsSizeRule)
{
    struct Row {
        int32_t option;
        uint32_t size;
        int32_t result;
    };
    const Row rows[] = {{0, 4, 0}, {0, 8, -1}, {2, 1, 0},  {2, 300, 0}, {2, 0, -1}, {5, 4, -1},
                        {8, 8, 0}, {8, 4, -1}, {11, 1, 0}, {13, 16, 0}, {14, 2, 0}, {14, 4, -1}};
    uint8_t value[300] = {};
    for (const Row& row : rows)
        EXPECT_EQ(velo::VELOSetOption(row.option, value, row.size), row.result) << row.option << "/" << row.size;
    EXPECT_EQ(velo::VELOSetOption(0, nullptr, 4), -1);
}

TEST(VeloGlobalOptions, ValuesReadBackAndUnsetOnesReadZero)
{
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    velo::testing::ResetOptions();
    uint32_t value = 0xdeadbeef, size = 4;
    ASSERT_EQ(velo::VELOGetOption(4, &value, &size), 0);
    EXPECT_EQ(value, 0u);
    const uint8_t text[3] = {'a', 'b', 'c'};
    ASSERT_EQ(velo::VELOSetOption(2, text, 3), 0);
    uint8_t small[2];
    size = 2;
    EXPECT_EQ(velo::VELOGetOption(2, small, &size), -1); // no room
    uint8_t room[8] = {};
    size = 8;
    ASSERT_EQ(velo::VELOGetOption(2, room, &size), 0);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(std::memcmp(room, "abc", 3), 0);
    velo::testing::FailNextOption(-9);
    EXPECT_EQ(velo::VELOGetOption(2, room, &size), -9);
}

TEST(KodoSampleStandIn, PackedPicturesConvertRowByRow)
{
    kodo::IVyrVideoSampleAllocator* allocator = nullptr;
    ASSERT_EQ(kodo::CreateVideoSampleAllocator2(64, &allocator, 100, 100), kodo::VYR_OK);
    kodo::video_frame_stride_struct_ format{};
    format.eRawType = 11;
    format.iWidth = 3;
    format.iHeight = 2;
    format.iStride = 16; // padded rows
    kodo::IVyrVideoSample* sample = nullptr;
    ASSERT_EQ(allocator->GetVideoSampleWithStride(format, &sample, 0), kodo::VYR_OK);
    uint8_t* data = nullptr;
    ASSERT_EQ(sample->GetDataPointer(&data), kodo::VYR_OK);
    for (int i = 0; i < 32; ++i)
        data[i] = static_cast<uint8_t>(i);
    uint8_t flag = 9;
    uint32_t planes = 0;
    EXPECT_EQ(sample->GetPlaneFlag(&flag), kodo::VYR_OK);
    EXPECT_EQ(sample->GetPlaneCount(&planes), kodo::VYR_OK);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(planes, 1u);
    std::vector<uint8_t> out(24);
    uint32_t size = 24;
    ASSERT_EQ(sample->ConvertTo(11, out.data(), &size), kodo::VYR_OK);
    EXPECT_EQ(size, 24u);
    EXPECT_EQ(out[11], 11);
    EXPECT_EQ(out[12], 16); // second row starts at the stride
    EXPECT_EQ(sample->ConvertTo(12, out.data(), &size), kodo::VYR_E_NOTIMPL);
    EXPECT_FALSE(sample->HasMask());
    EXPECT_EQ(sample->ResampleMask(out.data(), 2, 2), kodo::VYR_E_NOTIMPL);
    uint32_t count = 7;
    EXPECT_EQ(sample->GetPeopleFocusRegions(nullptr, 0, &count), kodo::VYR_OK);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(sample->Release(), 0u);
    EXPECT_EQ(allocator->Release(), 0u);
}

TEST(KodoInterfaceIds, AreRecordsOfTwentyFourBytes)
{
    EXPECT_EQ(sizeof(kodo::VyrInterfaceId), 24u);
    // c404750e-cf15-434f-bf7e-b9eaac537fa7: the first group in 64 bits, the
    // two 16-bit groups, the eight bytes, four bytes of zero.
    const uint8_t position[24] = {0x0e, 0x75, 0x04, 0xc4, 0,    0,    0,    0,    0x15, 0xcf, 0x4f, 0x43,
                                  0xbf, 0x7e, 0xb9, 0xea, 0xac, 0x53, 0x7f, 0xa7, 0,    0,    0,    0};
    ASSERT_EQ(sizeof(kodo::VYRIID_IVyrVideoCapDevicePosition), sizeof(position));
    EXPECT_EQ(std::memcmp(&kodo::VYRIID_IVyrVideoCapDevicePosition, position, sizeof(position)), 0);
    const kodo::VyrInterfaceId* engineIds[] = {
        &kodo::VYRIID_IVyrVideoCapDeviceType, &kodo::VYRIID_IVyrVideoCapDeviceSuspended, &kodo::IID_IVyrVideoSample};
    for (const kodo::VyrInterfaceId* id : engineIds) {
        uint8_t bytes[sizeof(kodo::VyrInterfaceId)];
        std::memcpy(bytes, id, sizeof(bytes));
        EXPECT_EQ(bytes[4] | bytes[5] | bytes[6] | bytes[7], 0) << std::hex << id->Data1;
        EXPECT_EQ(bytes[20] | bytes[21] | bytes[22] | bytes[23], 0) << std::hex << id->Data1;
    }
}

TEST(KodoSampleStandIn, EveryPlaneLiesWithinTheSample)
{
    kodo::IVyrVideoSampleAllocator* allocator = nullptr;
    ASSERT_EQ(kodo::CreateVideoSampleAllocator2(64, &allocator, 8192, 8192), kodo::VYR_OK);
    const struct {
        uint32_t rawType;
        int64_t width;
        int64_t height;
        int64_t strides[3];
        uint64_t length;
    } rows[] = {
        {1, 64, 720, {64, 33, 32}, 64 * 720 + (33 + 32) * 360}, // chroma strides of an odd sum
        {1, 5, 5, {0, 0, 0}, 25 + 2 * 3 * 3},                   // odd sides: chroma of 3 x 3
        {2, 320, 180, {336, 176, 176}, 336 * 180 + 2 * 176 * 90},
        {3, 6, 4, {0, 0, 0}, 24 + 6 * 2}, // interleaved chroma: half the rows
        {3, 6, 5, {8, 8, 0}, 40 + 8 * 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "raw type " << row.rawType << ", " << row.width << "x" << row.height);
        kodo::video_frame_stride_struct_ format{};
        format.eRawType = row.rawType;
        format.iWidth = row.width;
        format.iHeight = row.height;
        for (int i = 0; i < 3; ++i)
            format.iPlaneStrides[i] = row.strides[i];
        kodo::IVyrVideoSample* sample = nullptr;
        ASSERT_EQ(allocator->GetVideoSampleWithStride(format, &sample, 0), kodo::VYR_OK);
        uint8_t* data = nullptr;
        uint64_t length = 0;
        uint32_t planes = 0;
        ASSERT_EQ(sample->GetDataPointer(&data), kodo::VYR_OK);
        ASSERT_EQ(sample->GetDataLength(&length), kodo::VYR_OK);
        ASSERT_EQ(sample->GetPlaneCount(&planes), kodo::VYR_OK);
        EXPECT_EQ(length, row.length);
        uint64_t end = 0;
        for (uint32_t plane = 0; plane < planes; ++plane) {
            uint8_t* start = nullptr;
            uint64_t stride = 0;
            ASSERT_EQ(sample->GetPlaneDataPointer(plane, &start), kodo::VYR_OK);
            ASSERT_EQ(sample->GetPlaneStride(plane, &stride), kodo::VYR_OK);
            const auto rows = static_cast<uint64_t>(plane ? (row.height + 1) / 2 : row.height);
            end = static_cast<uint64_t>(start - data) + stride * rows;
        }
        EXPECT_EQ(end, length) << "the last plane ends where the picture does";
        EXPECT_EQ(sample->Release(), 0u);
    }
    EXPECT_EQ(allocator->Release(), 0u);
}

template <class Fn>
Fn FrameworkEntry(const char* name)
{
    void* handle = dlopen(zeq::CZeqDkModule::GetModuleFileName().c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return nullptr;
    auto fn = reinterpret_cast<Fn>(dlsym(handle, name));
    dlclose(handle);
    return fn;
}

TEST(DeskcastStandIn, PickerAndDumpOptionsReachTheLoadedFramework)
{
    uint32_t flag = 0x10000001;
    ASSERT_EQ(ZeqSetMediaEngineOption(zeq::ZeqOption_DataDumpFlag, &flag, 4), ZEQ_S_OK);
    auto dump = FrameworkEntry<int (*)()>("DeskcastTesting_DumpEnabled");
    ASSERT_NE(dump, nullptr);
    EXPECT_EQ(dump(), 1);

    zeq::ZeqContentSharingPickerOption option{};
    option.iConfigure = 1;
    option.iRange = 6;
    option.bActivate = 1;
    option.eMode = static_cast<zeq::ShareContentPickingMode>(2);
    ASSERT_EQ(ZeqSetMediaEngineOption(zeq::ZeqOption_ConfigureContentSharingPicker, &option, sizeof(option)), 0);
    int enabled = 0;
    int32_t range = 0;
    EXPECT_EQ(FrameworkEntry<int (*)(int*, int32_t*)>("DeskcastTesting_PickerConfigured")(&enabled, &range), 1);
    EXPECT_EQ(enabled, 1);
    EXPECT_EQ(range, 6);
    EXPECT_EQ(FrameworkEntry<int (*)()>("DeskcastTesting_PickerActive")(), 1);
    EXPECT_EQ(FrameworkEntry<int32_t (*)()>("DeskcastTesting_PickerMode")(), 2);
    zeq::CZeqDkModule::Fini();
}

TEST(CorekitStandIn, DefaultServerForPrimaryIpFollowsTheOption)
{
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    EXPECT_FALSE(corekit::IsDefaultServer4PrimaryIpEnabled());
    uint8_t on = 1;
    ASSERT_EQ(ZeqSetMediaEngineOption(zeq::ZeqOption_EnableDefaultServer4PrimaryIp, &on, 1), ZEQ_S_OK);
    EXPECT_TRUE(corekit::IsDefaultServer4PrimaryIpEnabled());
}

} // namespace
