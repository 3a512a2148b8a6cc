// The cameras of the video engine stand-in, as the library relies on them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ProcessDefaults.h"
#include "kodo/IVyrEnumVideoCapDevice.h"
#include "kodo/testing.h"
#include "kodo/vyrclient.h"

namespace {

using kodo::testing::CameraSpec;

class StandInCameras : public zeqtest::ProcessDefaultsTest {
protected:
    // The unique names an enumerator of `selector` hands out.
    static std::string Listed(int32_t selector)
    {
        kodo::IVyrEnumVideoCapDevice* enumerator = nullptr;
        if (KodoVyrCreateEnumVideoCapDevice(selector, &enumerator) != kodo::VYR_OK)
            return "<fail>";
        std::string names;
        kodo::IVyrVideoCapDevice* device = nullptr;
        while (enumerator->Next(&device) == kodo::VYR_OK) {
            char buffer[64];
            int length = sizeof buffer;
            if (device && device->GetUniqueName(buffer, length) == kodo::VYR_OK)
                names += std::string(buffer, static_cast<size_t>(length)) + ";";
            if (device)
                device->Release();
        }
        enumerator->Release();
        return names;
    }
};

TEST_F(StandInCameras, AFreshMachineHasTwoCamerasWithI420Formats)
{
    const auto cameras = kodo::testing::Cameras();
    ASSERT_EQ(cameras.size(), 2u);
    EXPECT_EQ(cameras[0].position, 2);
    for (const CameraSpec& camera : cameras) {
        ASSERT_FALSE(camera.capabilities.empty());
        for (const kodo::VyrCameraCapability& capability : camera.capabilities) {
            EXPECT_EQ(capability.eVideoType, 1);
            EXPECT_GE(capability.iWidth, 320);
            EXPECT_LE(capability.iWidth, 1280);
            EXPECT_FLOAT_EQ(capability.fMinFrameRate, 5.0f);
            EXPECT_FLOAT_EQ(capability.fMaxFrameRate, 30.0f);
        }
    }
    EXPECT_EQ(Listed(0), "kodo-camera-0;kodo-camera-1;");
}

TEST_F(StandInCameras, RegistryRefusesWhatItCannotHold)
{
    CameraSpec camera = kodo::testing::DefaultCameras()[0];
    EXPECT_EQ(kodo::testing::AddCamera(camera), kodo::VYR_E_INVALIDARG) << "the name is taken";
    camera.uniqueName.clear();
    EXPECT_EQ(kodo::testing::AddCamera(camera), kodo::VYR_E_INVALIDARG);
    camera.uniqueName = "nobody";
    EXPECT_EQ(kodo::testing::ChangeCamera(camera), kodo::VYR_E_FAIL);
    EXPECT_EQ(kodo::testing::RemoveCamera("nobody"), kodo::VYR_E_FAIL);
}

TEST_F(StandInCameras, EnumeratorsListTheirSelectorAndVirtualCamerasOnlyWhileEnabled)
{
    CameraSpec other = kodo::testing::DefaultCameras()[0];
    other.uniqueName = "selector-2";
    other.selector = 2;
    CameraSpec virtualCamera = kodo::testing::DefaultCameras()[0];
    virtualCamera.uniqueName = "virtual";
    virtualCamera.isVirtual = true;
    ASSERT_EQ(kodo::testing::AddCamera(other), kodo::VYR_OK);
    ASSERT_EQ(kodo::testing::AddCamera(virtualCamera), kodo::VYR_OK);
    EXPECT_EQ(Listed(2), "selector-2;");
    EXPECT_EQ(Listed(0), "kodo-camera-0;kodo-camera-1;virtual;");
    EXPECT_EQ(KodoVyrSetEnableVirtualCamera(0), kodo::VYR_OK);
    EXPECT_EQ(Listed(0), "kodo-camera-0;kodo-camera-1;");
    EXPECT_EQ(KodoVyrSetEnableVirtualCamera(1), kodo::VYR_OK);
    EXPECT_EQ(kodo::testing::VirtualCameraSwitchCalls(), 2);
}

TEST_F(StandInCameras, NamesAreTerminatedWhenThereIsRoomAndRefusedWhenTooLong)
{
    kodo::IVyrEnumVideoCapDevice* enumerator = nullptr;
    ASSERT_EQ(KodoVyrCreateEnumVideoCapDevice(0, &enumerator), kodo::VYR_OK);
    kodo::IVyrVideoCapDevice* device = nullptr;
    ASSERT_EQ(enumerator->Next(&device), kodo::VYR_OK);
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    int length = 14;
    EXPECT_EQ(device->GetUniqueName(buffer, length), kodo::VYR_OK);
    EXPECT_EQ(length, 13);
    EXPECT_EQ(std::string(buffer, 15), std::string("kodo-camera-0\0x", 15));
    std::memset(buffer, 'x', sizeof buffer);
    length = 12;
    EXPECT_NE(device->GetUniqueName(buffer, length), kodo::VYR_OK);
    EXPECT_EQ(length, 12);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(device->IsSameDevice("kodo-camera-0", 13), kodo::VYR_OK);
    EXPECT_NE(device->IsSameDevice("kodo-camera-0", 12), kodo::VYR_OK);
    kodo::VyrCameraCapability capability{};
    EXPECT_EQ(device->GetCapability(2, &capability), kodo::VYR_OK);
    EXPECT_NE(device->GetCapability(3, &capability), kodo::VYR_OK);
    device->Release();
    ASSERT_EQ(enumerator->Next(&device), kodo::VYR_OK);
    device->Release();
    EXPECT_NE(enumerator->Next(&device), kodo::VYR_OK) << "both cameras handed out";
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(enumerator->Reset(), kodo::VYR_OK);
    ASSERT_EQ(enumerator->Next(&device), kodo::VYR_OK);
    device->Release();
    enumerator->Release();
}

TEST_F(StandInCameras, AnUnpluggedCamerasDeviceKeepsAnswering)
{
    kodo::IVyrEnumVideoCapDevice* enumerator = nullptr;
    ASSERT_EQ(KodoVyrCreateEnumVideoCapDevice(0, &enumerator), kodo::VYR_OK);
    ASSERT_EQ(kodo::testing::RemoveCamera("kodo-camera-0"), kodo::VYR_OK);
    kodo::IVyrVideoCapDevice* device = nullptr;
    ASSERT_EQ(enumerator->Next(&device), kodo::VYR_OK) << "the enumerator's snapshot";
    EXPECT_EQ(device->IsSameDevice("kodo-camera-0", 13), kodo::VYR_OK);
    device->Release();
    enumerator->Release();
    EXPECT_EQ(Listed(0), "kodo-camera-1;");
}

} // namespace
