// The engine's factories of the camera list and the camera notifier.
#include <gtest/gtest.h>

#include "ProcessDefaults.h"
#include "fakes/AudioDeviceTestSupport.h"
#include "kodo/testing.h"
#include "zeq/ZeqClientApi.h"
#include "zeq/ZeqVideoDevices.h"

namespace {

using zeqtest::ZeqRef;

// Creates the engine through the exported function instead of the audio fixture, so no audio
// environment is set up beforehand. The tests rely on that when they check that video requests do
// not start one.
class EngineVideoDevices : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override { ASSERT_EQ(ZeqCreateMediaEngineEx(engine.out(), true, 9, false), ZEQ_S_OK); }

    ZeqRef<zeq::IZeqMediaEngine> engine;
    const zeq::ZeqDeviceInOutType capture = zeq::ZeqDeviceIn;
};

// Each request gives a list that the caller alone holds. A null out pointer is refused with
// ZEQ_E_INVALIDARG.
TEST_F(EngineVideoDevices, CameraListHoldsTheVideoEngineCameras)
{
    ZeqRef<zeq::IZeqMediaDeviceEnumerator> list;
    ASSERT_EQ(engine->CreateMediaDeviceEnumerator(zeq::ZeqMediaType_Video, capture, list.out()), ZEQ_S_OK);
    int count = 0;
    EXPECT_EQ(list->GetDeviceNumber(count), ZEQ_S_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(list->GetRefCount(), 1u);
    EXPECT_EQ(engine->CreateMediaDeviceEnumerator(zeq::ZeqMediaType_Video, capture, nullptr), ZEQ_E_INVALIDARG);
    // Makes the next creation fail with -6. The enumerator factory hands that code through
    // unchanged.
    kodo::testing::FailNextEnumeratorCreations(1, -6);
    ZeqRef<zeq::IZeqMediaDeviceEnumerator> refused;
    EXPECT_EQ(engine->CreateMediaDeviceEnumerator(zeq::ZeqMediaType_Video, capture, refused.out()), -6);
    EXPECT_FALSE(engine->IsAudioEnvironmentInited());
}

// Camera notifiers are not cached, unlike the audio ones: two requests give two objects, and the
// number of live notifiers grows by two.
TEST_F(EngineVideoDevices, EachNotifierRequestMakesANewCameraNotifier)
{
    // Taken as a baseline, so the check does not depend on notifiers that already exist.
    const int live = kodo::testing::LiveCaptureNotifiers();
    ZeqRef<zeq::IZeqMediaDeviceNotifier> first, second;
    ASSERT_EQ(engine->CreateMediaDevicesNotifier(zeq::ZeqMediaType_Video, capture, first.out()), ZEQ_S_OK);
    ASSERT_EQ(engine->CreateMediaDevicesNotifier(zeq::ZeqMediaType_Video, capture, second.out()), ZEQ_S_OK);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->GetRefCount(), 1u);
    EXPECT_EQ(kodo::testing::LiveCaptureNotifiers(), live + 2);
    EXPECT_EQ(engine->CreateMediaDevicesNotifier(zeq::ZeqMediaType_Video, capture, nullptr), ZEQ_E_INVALIDARG);
    kodo::testing::FailNextNotifierCreations(1, -6);
    ZeqRef<zeq::IZeqMediaDeviceNotifier> refused;
    // Here the video engine's -6 is replaced by ZEQ_E_FAIL, while the enumerator factory passes it
    // on.
    EXPECT_EQ(engine->CreateMediaDevicesNotifier(zeq::ZeqMediaType_Video, capture, refused.out()), ZEQ_E_FAIL);
    EXPECT_FALSE(engine->IsAudioEnvironmentInited());
}

} // namespace
