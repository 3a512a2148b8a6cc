// Cameras of the video engine stand-in as media devices, and the camera
// list with its virtual-camera switch.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CaseTable.h"
#include "ProcessDefaults.h"
#include "TraceLines.h"
#include "ZeqDeviceNameMask.h"
#include "ZeqVideoCaptureDevice.h"
#include "ZeqVideoCaptureDeviceEnumerator.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/AudioDeviceTestSupport.h"
#include "kodo/testing.h"
#include "zeq/ZeqVideoDevices.h"

namespace {

using kodo::testing::CameraSpec;
using zeqtest::CountLines;
using zeqtest::This;
using zeqtest::ZeqRef;

// Gives the address of the complete object, which the traced lines are matched with, whichever
// interface the caller holds.
const void* Object(zeq::IZeqUnknown* view) { return dynamic_cast<const void*>(view); }

// The length goes in as the room in the buffer and comes back as the length of the name. The
// string is built from that length and needs no terminator, and a refusal turns into a text that
// no expected name matches.
std::string UniqueNameOf(zeq::IZeqMediaDevice* device)
{
    char buffer[256] = {};
    int length = sizeof buffer;
    if (device->GetUniqueName(buffer, length) != ZEQ_S_OK)
        return "<fail>";
    return std::string(buffer, static_cast<size_t>(length));
}

// Starts from the first default camera and derives the friendly name from the unique one, so that
// two added cameras differ in both.
CameraSpec Camera(const std::string& name, int32_t cameraType = 0)
{
    CameraSpec camera = kodo::testing::DefaultCameras()[0];
    camera.uniqueName = name;
    camera.friendlyName = name + " friendly";
    camera.cameraType = static_cast<kodo::VyrCameraDeviceType>(cameraType);
    return camera;
}

class CameraFixture : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override { corekit::set_external_trace_mask(3); }

    // Each call makes a separate list. Tests rely on this to compare a list built earlier with one
    // made after a change in the engine.
    ZeqRef<zeq::IZeqMediaDeviceEnumerator> NewList()
    {
        ZeqRef<zeq::IZeqMediaDeviceEnumerator> list;
        EXPECT_EQ(zeq::CreateVideoCaptureEnumerator(list.out()), ZEQ_S_OK);
        return list;
    }
    // The returned reference is the caller's own, so the camera may be kept after the list is
    // gone.
    ZeqRef<zeq::IZeqMediaDevice> Device(zeq::IZeqMediaDeviceEnumerator* list, int index)
    {
        ZeqRef<zeq::IZeqMediaDevice> device;
        EXPECT_EQ(list->GetDevice(index, device.out()), ZEQ_S_OK);
        return device;
    }
    std::vector<std::string> Names(zeq::IZeqMediaDeviceEnumerator* list)
    {
        // Starts at -1, so that after a failed count the loop does not run and the result is
        // empty.
        int count = -1;
        EXPECT_EQ(list->GetDeviceNumber(count), ZEQ_S_OK);
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i)
            names.push_back(UniqueNameOf(Device(list, i).get()));
        return names;
    }

    corekit::testing::TraceCapture capture;
    // The baselines are taken when the fixture is constructed, before a test has made a list.
    // Tests compare with them to see that engine objects were given back.
    const int liveDevices = kodo::testing::LiveCaptureDevices();
    const int liveLists = kodo::testing::LiveCaptureEnumerators();
};

// ---- the camera list ----

class VideoCaptureDeviceEnumerator : public CameraFixture {};

TEST_F(VideoCaptureDeviceEnumerator, KeepsTheEngineOrderAndLeavesMobileDevicesOut)
{
    // Type 1 is the one left out. Type 12, added next, is listed, so an unusual type is not enough
    // to drop a camera.
    ASSERT_EQ(kodo::testing::AddCamera(Camera("phone", 1)), 0);
    ASSERT_EQ(kodo::testing::AddCamera(Camera("desk", 12)), 0);
    {
        // The list lives in a block of its own, so it is released before the engine's objects are
        // counted.
        auto list = NewList();
        EXPECT_EQ(Names(list.get()), (std::vector<std::string>{"kodo-camera-0", "kodo-camera-1", "desk"}));
        // The -1 appears only in the trace. The call itself answered ZEQ_S_OK, which Names checks.
        EXPECT_TRUE(
            capture.Has("CZeqVideoCaptureDeviceEnumerator::GetDeviceNumber, DeviceNumber is 3, ZEQRESULT is -1" +
                        This(Object(list.get()))));
    }
    EXPECT_EQ(kodo::testing::LiveCaptureDevices(), liveDevices);
    EXPECT_EQ(kodo::testing::LiveCaptureEnumerators(), liveLists);
}

TEST_F(VideoCaptureDeviceEnumerator, IsBuiltOnceAndANewListSeesANewCamera)
{
    auto list = NewList();
    int count = 0;
    ASSERT_EQ(list->GetDeviceNumber(count), ZEQ_S_OK);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(kodo::testing::AddCamera(Camera("late")), 0);
    // The first count wrote its lines already. Clearing them lets the empty capture show that the
    // second count wrote nothing.
    capture.Clear();
    EXPECT_EQ(list->GetDeviceNumber(count), ZEQ_S_OK);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(capture.Lines().empty()) << "answered from the list, without the engine";
    EXPECT_EQ(list->SetEnableVirtualCamera(true), ZEQ_S_OK);
    EXPECT_EQ(list->GetDeviceNumber(count), ZEQ_S_OK);
    EXPECT_EQ(count, 2) << "the switch leaves a built list alone";
    // The camera missing from the old list comes last in a new one, so it was the old list that
    // stood still and not the engine.
    EXPECT_EQ(Names(NewList().get()).back(), "late");
}

TEST_F(VideoCaptureDeviceEnumerator, GetDeviceBoundsAndNullOutPointer)
{
    auto list = NewList();
    const std::string self = This(Object(list.get()));
    zeq::IZeqMediaDevice* const untouched = reinterpret_cast<zeq::IZeqMediaDevice*>(uintptr_t{0x61});
    // 2 is the first index past the two cameras and -1 lies before them. Nobody has asked for the
    // number yet, but the line says num=2, so GetDevice builds the list itself.
    for (int index : {2, -1}) {
        zeq::IZeqMediaDevice* device = untouched;
        EXPECT_EQ(list->GetDevice(index, &device), ZEQ_E_FAIL) << index;
        EXPECT_EQ(device, untouched);
        EXPECT_TRUE(capture.Has("CZeqVideoCaptureDeviceEnumerator::GetDevice FAILED, index is invalid, index=" +
                                std::to_string(index) + ",num=2" + self));
    }
    EXPECT_EQ(list->GetDevice(0, nullptr), ZEQ_E_INVALIDARG);
}

TEST_F(VideoCaptureDeviceEnumerator, HandsOutTheSameCameraWithOneMoreReferenceEachTime)
{
    auto list = NewList();
    auto first = Device(list.get(), 0);
    const uint32_t held = first->GetRefCount();
    // The count of 2 holds only because the engine's camera is wrapped once and that wrapper is
    // kept in the list.
    EXPECT_EQ(held, 2u) << "the list's reference and ours";
    auto second = Device(list.get(), 0);
    EXPECT_EQ(second.get(), first.get());
    EXPECT_EQ(first->GetRefCount(), held + 1);
}

TEST_F(VideoCaptureDeviceEnumerator, TracesTheFirstAndTheTwentyFirstSuccess)
{
    auto list = NewList();
    const std::string line =
        "CZeqVideoCaptureDeviceEnumerator::GetDevice Success, iIndex is 1" + This(Object(list.get()));
    // Call 1 writes the line, calls 2 to 20 are silent and call 21 writes it again. The returned
    // reference is dropped at once and plays no part in the counting.
    for (int call = 1; call <= 21; ++call) {
        Device(list.get(), 1);
        EXPECT_EQ(CountLines(capture, line), call < 21 ? 1 : 2) << call;
    }
}

TEST_F(VideoCaptureDeviceEnumerator, ANullEngineDeviceEndsTheWalkAndKeepsWhatWasListed)
{
    // The walk gets the first camera and then null. The count fails and leaves -5 in place, but
    // the camera already listed stays, so the next call answers 1 without failing.
    kodo::testing::HandOutNullDeviceAt(1);
    auto list = NewList();
    const std::string self = This(Object(list.get()));
    int count = -5;
    EXPECT_EQ(list->GetDeviceNumber(count), ZEQ_E_FAIL);
    EXPECT_EQ(count, -5);
    EXPECT_TRUE(capture.Has("CZeqVideoCaptureDeviceEnumerator::GetDeviceNumber fail, pCapDevice = NULL" + self));
    EXPECT_EQ(list->GetDeviceNumber(count), ZEQ_S_OK);
    EXPECT_EQ(count, 1);

    // With null in the first place nothing is listed. GetDevice, which has to build the list
    // first, then fails because the count failed.
    kodo::testing::HandOutNullDeviceAt(0);
    auto empty = NewList();
    zeq::IZeqMediaDevice* device = nullptr;
    EXPECT_EQ(empty->GetDevice(0, &device), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Has("CZeqVideoCaptureDeviceEnumerator::GetDevice FAILED, GetDeviceNumber fail" +
                            This(Object(empty.get()))));
}

TEST_F(VideoCaptureDeviceEnumerator, FactoryPassesTheEnginesRefusalOn)
{
    kodo::testing::FailNextEnumeratorCreations(1, -7);
    zeq::IZeqMediaDeviceEnumerator* const untouched =
        reinterpret_cast<zeq::IZeqMediaDeviceEnumerator*>(uintptr_t{0x62});
    zeq::IZeqMediaDeviceEnumerator* list = untouched;
    // The engine's -7 reaches the caller unchanged, unlike in the notifier's factory, which turns
    // a refusal into ZEQ_E_FAIL.
    EXPECT_EQ(zeq::CreateVideoCaptureEnumerator(&list), -7);
    EXPECT_EQ(list, untouched);
    EXPECT_TRUE(capture.Has("CreateVideoCaptureEnumerator"));
    EXPECT_TRUE(capture.Has("CreateVideoCaptureEnumerator, Android. Init() fail, ret=-7"));
    EXPECT_TRUE(capture.Contains("CZeqVideoCaptureDeviceEnumerator::Init(), KodoVyrCreateEnumVideoCapDevice fail"));
    EXPECT_EQ(zeq::CreateVideoCaptureEnumerator(nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(kodo::testing::LiveCaptureEnumerators(), liveLists);
}

TEST_F(VideoCaptureDeviceEnumerator, VirtualCamerasComeAndGoWithTheSwitch)
{
    CameraSpec virtualCamera = Camera("virtual");
    virtualCamera.isVirtual = true;
    ASSERT_EQ(kodo::testing::AddCamera(virtualCamera), 0);
    auto list = NewList();
    const std::string self = This(Object(list.get()));
    EXPECT_EQ(list->SetEnableVirtualCamera(false), ZEQ_S_OK);
    EXPECT_FALSE(kodo::testing::VirtualCamerasEnabled());
    EXPECT_EQ(kodo::testing::VirtualCameraSwitchCalls(), 1);
    EXPECT_EQ(kodo::testing::ExitVirtualCameraCalls(), 1);
    EXPECT_TRUE(capture.Has("CZeqVideoCaptureDeviceEnumerator::SetEnableVirtualCamera  start" + self));
    EXPECT_TRUE(capture.Has("CZeqVideoCaptureDeviceEnumerator::SetEnableVirtualCamera  end" + self));
    EXPECT_EQ(Names(list.get()).size(), 3u) << "the engine list was made before the switch";
    // The two default cameras are left, because the engine list behind this one was made after
    // virtual cameras were switched off.
    EXPECT_EQ(Names(NewList().get()).size(), 2u);

    // Made while virtual cameras are still off, so its first engine list lacks the virtual one.
    // The switch must come before the first count, since a built list no longer changes.
    auto fresh = NewList();
    EXPECT_EQ(fresh->SetEnableVirtualCamera(true), ZEQ_S_OK);
    EXPECT_TRUE(kodo::testing::VirtualCamerasEnabled());
    // Enabling calls the engine's exit as well, so the count goes from 1 to 2.
    EXPECT_EQ(kodo::testing::ExitVirtualCameraCalls(), 2);
    EXPECT_EQ(Names(fresh.get()).back(), "virtual") << "a new engine list was made after enabling";
}

TEST_F(VideoCaptureDeviceEnumerator, VirtualCameraSwitchFailures)
{
    auto list = NewList();
    const std::string self = This(Object(list.get()));
    kodo::testing::FailNextExitVirtualCamera(1, -4);
    // The engine's code is passed on, and the missing end line shows that the switch stopped at
    // this step.
    EXPECT_EQ(list->SetEnableVirtualCamera(false), -4);
    EXPECT_TRUE(
        capture.Has("CZeqVideoCaptureDeviceEnumerator::SetEnableVirtualCamera(), ExitVirtualCamera fail" + self));
    EXPECT_FALSE(capture.Has("CZeqVideoCaptureDeviceEnumerator::SetEnableVirtualCamera  end" + self));

    // Cleared so that the checks below see only what the second failing switch writes.
    capture.Clear();
    // Enabling makes a new engine list. When that fails, the object is left without one, and the
    // steps below depend on this state.
    kodo::testing::FailNextEnumeratorCreations(1, -9);
    EXPECT_EQ(list->SetEnableVirtualCamera(true), -9);
    EXPECT_TRUE(capture.Has(
        "CZeqVideoCaptureDeviceEnumerator::SetEnableVirtualCamera(), KodoVyrCreateEnumVideoCapDevice fail" + self));
    EXPECT_FALSE(capture.Has("CZeqVideoCaptureDeviceEnumerator::SetEnableVirtualCamera  end" + self));
    // Remembered so that the next switch can be shown not to reach the engine's exit call.
    const int exits = kodo::testing::ExitVirtualCameraCalls();

    // Without an engine list nothing is left to let go.
    EXPECT_EQ(list->SetEnableVirtualCamera(false), ZEQ_S_OK);
    EXPECT_EQ(kodo::testing::ExitVirtualCameraCalls(), exits);
    int count = -1;
    // A missing engine list counts as an empty one: the call succeeds with 0 instead of failing.
    EXPECT_EQ(list->GetDeviceNumber(count), ZEQ_S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(
        capture.Has("CZeqVideoCaptureDeviceEnumerator::GetDeviceNumber, DeviceNumber is 0, ZEQRESULT is 0" + self));
}

TEST_F(VideoCaptureDeviceEnumerator, QueryInterfaceAndTheOperationsCamerasDoNotHave)
{
    auto list = NewList();
    void* out = nullptr;
    ASSERT_EQ(list->QueryInterface(zeq::IID_IZeqMediaDeviceEnumerator, &out), ZEQ_S_OK);
    EXPECT_EQ(out, static_cast<void*>(list.get()));
    EXPECT_EQ(list->GetRefCount(), 2u);
    // Gives back the reference that QueryInterface added, so that the count can be compared with 1
    // further down.
    list->Release();
    ASSERT_EQ(list->QueryInterface(zeq::IID_IZeqUnknown, &out), ZEQ_S_OK);
    static_cast<zeq::IZeqUnknown*>(out)->Release();
    // A null out pointer is answered differently depending on the id: ZEQ_E_INVALIDARG for the
    // list's own interface, ZEQ_E_POINTER for one it does not have.
    EXPECT_EQ(list->QueryInterface(zeq::IID_IZeqMediaDeviceEnumerator, nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(list->QueryInterface(zeq::IID_IZeqMediaDevice, nullptr), ZEQ_E_POINTER);
    // Any non-null value will do. It shows that a refused query sets the pointer to null and does
    // not merely leave it alone.
    out = &out;
    EXPECT_EQ(list->QueryInterface(zeq::IID_IZeqMediaDevice, &out), ZEQ_E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(list->GetRefCount(), 1u);
    auto a = Device(list.get(), 0);
    auto b = Device(list.get(), 1);
    EXPECT_FALSE(list->IsSameUSBDevice(a.get(), b.get()));
    // Even a camera compared with itself gives false, so the answer says nothing about cameras.
    EXPECT_FALSE(list->IsSameUSBDevice(a.get(), a.get()));
    list->SetDuckingPreference(true);
}

TEST_F(VideoCaptureDeviceEnumerator, ReleasingTheListTracesEachCameraItReleases)
{
    auto list = NewList();
    int count = 0;
    ASSERT_EQ(list->GetDeviceNumber(count), ZEQ_S_OK);
    // The suffix has to be taken while the list exists, because the lines it is matched with are
    // written during the release.
    const std::string self = This(Object(list.get()));
    list.reset();
    EXPECT_EQ(CountLines(capture, "CZeqVideoCaptureDeviceEnumerator::Uninit, release camera device" + self), 2);
    EXPECT_TRUE(capture.Has("CZeqVideoCaptureDeviceEnumerator::Uninit end" + self));
    EXPECT_EQ(kodo::testing::LiveCaptureDevices(), liveDevices);
}

// ---- one camera ----

class VideoCaptureDevice : public CameraFixture {
protected:
    // Camera 0 of a new list, after `change` was applied to it in the engine.
    template <class Change>
    ZeqRef<zeq::IZeqMediaDevice> FirstCamera(Change&& change)
    {
        CameraSpec camera = kodo::testing::Cameras()[0];
        change(camera);
        EXPECT_EQ(kodo::testing::ChangeCamera(camera), 0);
        // The list is a temporary and is released when this statement ends. The camera lives on
        // through the reference Device returned.
        return Device(NewList().get(), 0);
    }
    ZeqRef<zeq::IZeqMediaDevice> FirstCamera()
    {
        return FirstCamera([](CameraSpec&) {});
    }
};

TEST_F(VideoCaptureDevice, AnswersItsFiveViewsOnOneCount)
{
    auto device = FirstCamera();
    zeq::IZeqMediaDevice* view = device.get();
    const uint32_t held = view->GetRefCount();
    // The ids are in the same order as the expected pointers below, and the loop pairs them by
    // index.
    const _tagUUID* ids[] = {&zeq::IID_IZeqMediaDevice, &zeq::IID_IZeqVideoCapDevicePosition,
                             &zeq::IID_IZeqVideoCapDeviceType, &zeq::IID_IZeqMediaDeviceProperty,
                             &zeq::IID_IZeqMediaDeviceSuspended};
    auto* object = static_cast<zeq::CZeqVideoCaptureDevice*>(view);
    // Each cast gives the address of that base inside the one object. The addresses can differ, so
    // a query that returned the object's plain address for every id would be caught.
    const void* expected[] = {
        static_cast<zeq::IZeqMediaDevice*>(object), static_cast<zeq::IZeqVideoCapDevicePosition*>(object),
        static_cast<zeq::IZeqVideoCapDeviceType*>(object), static_cast<zeq::IZeqMediaDeviceProperty*>(object),
        static_cast<zeq::IZeqMediaDeviceSuspended*>(object)};
    for (size_t i = 0; i < 5; ++i) {
        void* out = nullptr;
        ASSERT_EQ(view->QueryInterface(*ids[i], &out), ZEQ_S_OK) << i;
        EXPECT_EQ(out, expected[i]) << i;
        EXPECT_EQ(view->GetRefCount(), held + 1) << i;
        // The count is read through the returned view too. Equal numbers show that the views share
        // one counter and do not each keep their own.
        EXPECT_EQ(static_cast<zeq::IZeqUnknown*>(out)->GetRefCount(), held + 1) << i;
        EXPECT_EQ(static_cast<zeq::IZeqUnknown*>(out)->Release(), held) << i;
        EXPECT_EQ(view->QueryInterface(*ids[i], nullptr), ZEQ_E_INVALIDARG) << i;
    }
    void* out = nullptr;
    ASSERT_EQ(view->QueryInterface(zeq::IID_IZeqUnknown, &out), ZEQ_S_OK);
    static_cast<zeq::IZeqUnknown*>(out)->Release();
    // IZeqUnknown with a null out pointer gives ZEQ_E_POINTER, while the five views above give
    // ZEQ_E_INVALIDARG.
    EXPECT_EQ(view->QueryInterface(zeq::IID_IZeqUnknown, nullptr), ZEQ_E_POINTER);
    out = &out;
    EXPECT_EQ(view->QueryInterface(zeq::IID_IZeqMediaDeviceEnumerator, &out), ZEQ_E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(view->QueryInterface(zeq::IID_IZeqMediaDeviceEnumerator, nullptr), ZEQ_E_POINTER);
    EXPECT_EQ(view->GetRefCount(), held);

    // The last reference may go through any view.
    ASSERT_EQ(view->QueryInterface(zeq::IID_IZeqMediaDeviceSuspended, &out), ZEQ_S_OK);
    // The reference held by the suspended view keeps the object and its engine device alive, so
    // the live count is still one above its start.
    device.reset();
    EXPECT_EQ(kodo::testing::LiveCaptureDevices(), liveDevices + 1);
    // The result 0 means this was the last reference. The object is destroyed through a view other
    // than the one it was first handed out as.
    EXPECT_EQ(static_cast<zeq::IZeqMediaDeviceSuspended*>(out)->Release(), 0u);
    EXPECT_EQ(kodo::testing::LiveCaptureDevices(), liveDevices);
}

TEST_F(VideoCaptureDevice, KindAndTheOperationsCamerasDoNotHave)
{
    auto device = FirstCamera();
    // Both values start as the opposite of what a camera answers, so the checks fail if a call
    // succeeds without writing.
    zeq::ZeqMediaType media = zeq::ZeqMediaType_Audio;
    zeq::ZeqDeviceInOutType direction = zeq::ZeqDeviceOut;
    EXPECT_EQ(device->GetMediaType(media), ZEQ_S_OK);
    EXPECT_EQ(device->GetInOutType(direction), ZEQ_S_OK);
    EXPECT_EQ(media, zeq::ZeqMediaType_Video);
    EXPECT_EQ(direction, zeq::ZeqDeviceIn);
    char text[8] = {};
    int length = sizeof text, id = 0, size = 0;
    unsigned rate = 0;
    zeq::ZeqBlueToothMode mode = zeq::ZeqBlueToothMode_None;
    EXPECT_EQ(device->GetShortName(text, length), ZEQ_E_NOTIMPL);
    EXPECT_EQ(device->GetInterfaceID(text, length), ZEQ_E_NOTIMPL);
    EXPECT_EQ(device->GetDeviceID(id), ZEQ_E_NOTIMPL);
    EXPECT_EQ(device->GetDeviceDefaultSampleRate(rate), ZEQ_E_NOTIMPL);
    EXPECT_EQ(device->GetUSBSerialNumber(text, length), ZEQ_E_NOTIMPL);
    EXPECT_EQ(device->GetBluetoothMode(mode), ZEQ_E_NOTIMPL);
    EXPECT_EQ(device->GetBluetoothAdapterID(text, length), ZEQ_E_NOTIMPL);
    EXPECT_EQ(device->GetExtendedProperty(0, nullptr, size), ZEQ_E_NOTIMPL);
}

TEST_F(VideoCaptureDevice, UniqueNameGoesIntoTheCallersBuffer)
{
    auto device = FirstCamera();
    const std::string self = This(Object(device.get()));
    // The buffer is larger than the name and filled with x, so a write past the 13 letters would
    // show. Afterwards it holds the name and seven x.
    char buffer[20];
    std::memset(buffer, 'x', sizeof buffer);
    int length = 13; // exactly the name: the engine writes no terminator
    EXPECT_EQ(device->GetUniqueName(buffer, length), ZEQ_S_OK);
    EXPECT_EQ(length, 13);
    EXPECT_EQ(std::string(buffer, sizeof buffer), "kodo-camera-0xxxxxxx");
    EXPECT_TRUE(capture.Has("CZeqVideoCaptureDevice::GetUniqueName, UniqueName is kodo-camera-0,Len is 13" + self));

    std::memset(buffer, 'x', sizeof buffer);
    // One less than the name needs. The call fails as a whole and writes nothing, instead of
    // cutting the name short.
    length = 12;
    EXPECT_EQ(device->GetUniqueName(buffer, length), ZEQ_E_FAIL);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_TRUE(capture.Has("CZeqVideoCaptureDevice::GetUniqueName, fail." + self));
    EXPECT_EQ(device->GetUniqueName(nullptr, length), ZEQ_E_INVALIDARG);
}

TEST_F(VideoCaptureDevice, FriendlyNameIsMaskedInTheTrace)
{
    auto device = FirstCamera();
    const std::string self = This(Object(device.get()));
    char buffer[64] = {};
    int length = sizeof buffer;
    EXPECT_EQ(device->GetFriendlyName(buffer, length), ZEQ_S_OK);
    EXPECT_EQ(std::string(buffer), "Integrated Camera");
    EXPECT_EQ(length, 17);
    // The expected line is built with the masking function itself, so this checks that masking is
    // applied and not what the masked text looks like.
    EXPECT_TRUE(capture.Has("CZeqVideoCaptureDevice::GetFriendlyName, FriendName is " +
                            zeq::MaskDeviceNameForLog("Integrated Camera") + " Len is 17" + self));
    length = 3;
    EXPECT_EQ(device->GetFriendlyName(buffer, length), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Has("CZeqVideoCaptureDevice::GetFriendlyName, fail." + self));
    EXPECT_EQ(device->GetFriendlyName(nullptr, length), ZEQ_E_INVALIDARG);
}

TEST_F(VideoCaptureDevice, NameLinesAreWrittenOnceInTwentySuccesses)
{
    auto device = FirstCamera();
    const std::string self = This(Object(device.get()));
    char buffer[64];
    // The calls alternate, yet each method writes two lines, on its calls 1 and 21. The methods
    // therefore count separately: a shared count would reach 1, 21 and 41 on GetUniqueName each
    // time.
    for (int call = 1; call <= 21; ++call) {
        // The previous call left 13 or 17 here, so the room has to be set again before each call.
        int length = sizeof buffer;
        ASSERT_EQ(device->GetUniqueName(buffer, length), ZEQ_S_OK);
        length = sizeof buffer;
        ASSERT_EQ(device->GetFriendlyName(buffer, length), ZEQ_S_OK);
    }
    EXPECT_EQ(
        CountLines(capture, "CZeqVideoCaptureDevice::GetUniqueName, UniqueName is kodo-camera-0,Len is 13" + self), 2);
    EXPECT_EQ(CountLines(capture, "CZeqVideoCaptureDevice::GetFriendlyName, FriendName is " +
                                      zeq::MaskDeviceNameForLog("Integrated Camera") + " Len is 17" + self),
              2);
}

TEST_F(VideoCaptureDevice, CapabilitiesAreCopiedFieldByField)
{
    auto device = FirstCamera([](CameraSpec& c) {
        // The reserved bytes get values of their own, so that copying the whole record would be
        // noticed in the caller's block.
        c.capabilities = {kodo::VyrCameraCapability{7, {1, 2, 3, 4}, 1920, 1080, 7.5f, 29.97f}};
    });
    const std::string self = This(Object(device.get()));
    uint8_t block[32];
    std::memset(block, 0xAB, sizeof block);
    // Type 1 with size 32 is the accepted form. The refusal table further down changes one part of
    // it at a time.
    zeq::_tagDeviceCapability query{1, 32, block};
    ASSERT_EQ(device->GetCapabilities(0, &query), ZEQ_S_OK);
    kodo::VyrCameraCapability copy;
    // The block is a plain byte array, so the record is copied out of it instead of being read
    // through a cast pointer.
    std::memcpy(&copy, block, sizeof copy);
    EXPECT_EQ(copy.eVideoType, 7);
    EXPECT_EQ(copy.iWidth, 1920);
    EXPECT_EQ(copy.iHeight, 1080);
    EXPECT_FLOAT_EQ(copy.fMinFrameRate, 7.5f);
    EXPECT_FLOAT_EQ(copy.fMaxFrameRate, 29.97f);
    // Bytes 4 to 7 still hold the fill value and not the engine's 1, 2, 3, 4, so the reserved
    // bytes were left out of the copy.
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(block[i], 0xAB) << "the caller's reserved byte " << i;

    // The camera was given a single capability, so index 1 is the first one past the end. This
    // refusal comes with a traced line.
    EXPECT_EQ(device->GetCapabilities(1, &query), ZEQ_E_FAIL);
    EXPECT_EQ(CountLines(capture, "CZeqVideoCaptureDevice::GetCapabilities, fail, index=1" + self), 1);
}

struct CapabilityArgs {
    const char* name;
    int index;
    // False passes a null query, so the type, size and data of that row are not used.
    bool record;
    uint32_t type;
    uint32_t size;
    bool data;
};
// Each row differs from the accepted call, index 0 with type 1 and size 32, in exactly one
// respect, so a wrongly accepted row points at the check that failed.
const CapabilityArgs kBadCapabilityArgs[] = {
    {"NegativeIndex", -1, true, 1, 32, true}, {"NoRecord", 0, false, 1, 32, true},  {"OtherType", 0, true, 2, 32, true},
    {"DataSize16", 0, true, 1, 16, true},     {"DataSize33", 0, true, 1, 33, true}, {"NoData", 0, true, 1, 32, false},
};

class VideoCaptureDeviceCapabilityArgs : public VideoCaptureDevice,
                                         public ::testing::WithParamInterface<CapabilityArgs> {};

TEST_P(VideoCaptureDeviceCapabilityArgs, AreRefusedBeforeTheEngineIsAsked)
{
    const CapabilityArgs& args = GetParam();
    auto device = FirstCamera();
    // 40 bytes cover even the row that claims 33, so no row's size exceeds the memory behind it.
    uint8_t block[40] = {};
    zeq::_tagDeviceCapability query{args.type, args.size, args.data ? block : nullptr};
    EXPECT_EQ(device->GetCapabilities(args.index, args.record ? &query : nullptr), ZEQ_E_INVALIDARG);
    // A refusal met while reading the capability leaves a line containing this text. Without it,
    // the arguments were turned down earlier.
    EXPECT_FALSE(capture.Contains("GetCapabilities, fail"));
}

INSTANTIATE_TEST_SUITE_P(Bad, VideoCaptureDeviceCapabilityArgs, ::testing::ValuesIn(kBadCapabilityArgs),
                         CaseName<CapabilityArgs>);

TEST_F(VideoCaptureDevice, PositionTypeSuspendedAndPropertiesComeFromTheEngine)
{
    auto device = FirstCamera([](CameraSpec& c) {
        c.position = 5;
        c.type = 9;
        c.suspended = true;
        c.propertyDialog = true;
    });
    auto* object = static_cast<zeq::CZeqVideoCaptureDevice*>(device.get());
    const std::string self = This(Object(device.get()));
    // Starting at -1 makes sure that the 5 and 9 checked below were really written by the calls.
    zeq::ZeqVideoCapDevicePosition position = -1;
    zeq::ZeqVideoCapDeviceType type = -1;
    bool suspended = false;
    EXPECT_EQ(object->GetPosition(&position), ZEQ_S_OK);
    EXPECT_EQ(object->GetType(&type), ZEQ_S_OK);
    EXPECT_EQ(object->GetSuspended(suspended), ZEQ_S_OK);
    EXPECT_EQ(position, 5);
    EXPECT_EQ(type, 9);
    EXPECT_TRUE(suspended);
    EXPECT_TRUE(capture.Has("CZeqVideoCaptureDevice::GetPosition, pos=5" + self));
    EXPECT_TRUE(capture.Has("CZeqVideoCaptureDevice::GetType, type=9" + self));
    EXPECT_TRUE(capture.Has("CZeqVideoCaptureDevice::GetSuspended, bSuspended = 1" + self));
    EXPECT_EQ(object->CanShowProperties(), ZEQ_S_OK);
    char title[] = "Camera";
    EXPECT_EQ(object->ShowProperties(title, 6, nullptr), ZEQ_S_OK);
    EXPECT_EQ(object->GetPosition(nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(object->GetType(nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(kodo::testing::LiveCaptureDevices(), liveDevices + 1) << "the engine views were given back";
}

TEST_F(VideoCaptureDevice, AnEngineCameraWithoutTheViewsOrADialog)
{
    auto device = FirstCamera([](CameraSpec& c) {
        c.positionView = c.typeView = c.suspendedView = false;
        c.propertyDialog = false;
    });
    auto* object = static_cast<zeq::CZeqVideoCaptureDevice*>(device.get());
    // The three values start as something a failed call must not change, and they are compared
    // again after the refusals.
    zeq::ZeqVideoCapDevicePosition position = 77;
    zeq::ZeqVideoCapDeviceType type = 78;
    bool suspended = true;
    EXPECT_EQ(object->GetPosition(&position), ZEQ_E_NOINTERFACE);
    EXPECT_EQ(object->GetType(&type), ZEQ_E_NOINTERFACE);
    EXPECT_EQ(object->GetSuspended(suspended), ZEQ_E_NOINTERFACE);
    EXPECT_EQ(position, 77);
    EXPECT_EQ(type, 78);
    EXPECT_TRUE(suspended);
    EXPECT_EQ(object->CanShowProperties(), ZEQ_E_FAIL);
    EXPECT_EQ(object->ShowProperties(nullptr, 0, nullptr), ZEQ_E_FAIL);
}

TEST_F(VideoCaptureDevice, TransportTypeComesFromTheEngineCameraType)
{
    auto list = NewList();
    // Starts outside the expected values, so that the first comparison cannot pass unless the call
    // writes.
    zeq::ZeqDeviceTransType transport = static_cast<zeq::ZeqDeviceTransType>(-1);
    EXPECT_EQ(Device(list.get(), 0)->GetDeviceTransType(transport), ZEQ_S_OK);
    EXPECT_EQ(transport, 3);
    EXPECT_EQ(Device(list.get(), 1)->GetDeviceTransType(transport), ZEQ_S_OK);
    EXPECT_EQ(transport, zeq::ZeqDeviceTransType_USB);
    // The changed type is seen only through a new list, which FirstCamera makes after telling the
    // engine.
    auto seventh = FirstCamera([](CameraSpec& c) { c.cameraType = static_cast<kodo::VyrCameraDeviceType>(7); });
    EXPECT_EQ(seventh->GetDeviceTransType(transport), ZEQ_S_OK);
    EXPECT_EQ(transport, 2);
}

TEST_F(VideoCaptureDevice, IsSameDeviceByObjectAndByName)
{
    auto list = NewList();
    auto first = Device(list.get(), 0);
    auto second = Device(list.get(), 1);
    // The same camera from another list is a different object, so equality here cannot come from
    // comparing pointers.
    auto again = Device(NewList().get(), 0);
    EXPECT_EQ(first->IsSameDevice(first.get()), ZEQ_S_OK);
    EXPECT_EQ(first->IsSameDevice(again.get()), ZEQ_S_OK);
    EXPECT_EQ(first->IsSameDevice(second.get()), kodo::VYR_E_FAIL) << "the engine's answer, unchanged";
    EXPECT_EQ(first->IsSameDevice(static_cast<zeq::IZeqMediaDevice*>(nullptr)), ZEQ_E_INVALIDARG);
    char name[] = "kodo-camera-0";
    EXPECT_EQ(first->IsSameDevice(name, 13), ZEQ_S_OK);
    // The first five letters, kodo-, are not enough: the name has to match over its whole length.
    EXPECT_EQ(first->IsSameDevice(name, 5), kodo::VYR_E_FAIL);
    // An empty or null name is refused with ZEQ_E_FAIL, not with the engine's VYR_E_FAIL. A null
    // device, in contrast, gives ZEQ_E_INVALIDARG.
    EXPECT_EQ(first->IsSameDevice(name, 0), ZEQ_E_FAIL);
    EXPECT_EQ(first->IsSameDevice(static_cast<char*>(nullptr), 13), ZEQ_E_FAIL);
}

// A camera that writes its name into the buffer and claims a length far
// beyond it.
class OverlongNameDevice : public zeq::CZeqVideoCaptureDevice {
public:
    OverlongNameDevice() : CZeqVideoCaptureDevice(nullptr) {}
    // Ignores the room passed in and writes 13 bytes without a terminator, so the caller's buffer
    // has to hold at least those.
    ZEQRESULT GetUniqueName(char* buffer, int& length) override
    {
        std::memcpy(buffer, "kodo-camera-0", 13);
        length = 5000;
        return ZEQ_S_OK;
    }
};

TEST_F(VideoCaptureDevice, AnOtherDevicesNameIsComparedWithinTheBufferItWasFetchedInto)
{
    auto first = FirstCamera();
    auto* other = new OverlongNameDevice();
    other->AddRef();
    // The 13 bytes match the first camera's name, but the claimed 5000 must not be followed past
    // the buffer. The comparison ends in the engine's ordinary answer for a different name.
    EXPECT_EQ(first->IsSameDevice(static_cast<zeq::IZeqMediaDevice*>(other)), kodo::VYR_E_FAIL);
    // Has no engine device, so it cannot give its name. The comparison ends there with the code
    // its GetUniqueName returned.
    auto* empty = new zeq::CZeqVideoCaptureDevice(nullptr);
    empty->AddRef();
    EXPECT_EQ(first->IsSameDevice(static_cast<zeq::IZeqMediaDevice*>(empty)), ZEQ_E_FAIL)
        << "the other device's refusal, unchanged";
    other->Release();
    empty->Release();
}

TEST_F(VideoCaptureDevice, WithoutAnEngineDeviceEveryEngineQueryIsRefused)
{
    auto* object = new zeq::CZeqVideoCaptureDevice(nullptr);
    // The new object has no reference yet. This takes the one that the final Release gives back,
    // which is why that call returns 0.
    object->AddRef();
    zeq::IZeqMediaDevice* device = object;
    char buffer[16];
    int length = sizeof buffer;
    uint8_t block[32];
    zeq::_tagDeviceCapability query{1, 32, block};
    zeq::ZeqDeviceTransType transport = zeq::ZeqDeviceTransType_USB;
    zeq::ZeqVideoCapDevicePosition position = 0;
    zeq::ZeqVideoCapDeviceType type = 0;
    bool suspended = false;
    EXPECT_EQ(device->GetUniqueName(buffer, length), ZEQ_E_FAIL);
    EXPECT_EQ(device->GetFriendlyName(buffer, length), ZEQ_E_FAIL);
    EXPECT_EQ(device->GetCapabilities(0, &query), ZEQ_E_FAIL);
    EXPECT_EQ(device->IsSameDevice(buffer, 3), ZEQ_E_FAIL);
    EXPECT_EQ(device->IsSameDevice(device), ZEQ_S_OK) << "its own view, without the engine";
    // The missing engine device gives ZEQ_E_POINTER here and for position, type and suspended, but
    // ZEQ_E_FAIL for names, capabilities and the property dialog. The transport value stays as it
    // was.
    EXPECT_EQ(device->GetDeviceTransType(transport), ZEQ_E_POINTER);
    EXPECT_EQ(transport, zeq::ZeqDeviceTransType_USB);
    EXPECT_EQ(object->GetPosition(&position), ZEQ_E_POINTER);
    EXPECT_EQ(object->GetType(&type), ZEQ_E_POINTER);
    EXPECT_EQ(object->GetSuspended(suspended), ZEQ_E_POINTER);
    EXPECT_EQ(object->CanShowProperties(), ZEQ_E_FAIL);
    EXPECT_EQ(object->ShowProperties(buffer, 3, nullptr), ZEQ_E_FAIL);
    EXPECT_EQ(device->Release(), 0u);
}

} // namespace
