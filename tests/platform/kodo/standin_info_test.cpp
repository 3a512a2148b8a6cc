#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <vector>

#include "ProcessDefaults.h"
#include "ZeqDkModule.h"
#include "corekit/primary_ip.h"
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
