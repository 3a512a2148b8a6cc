/*
 * Checks the device side of a camera send track: choosing a camera, setting and reading the
 * capture format, switching the send codec, taking a photo and asking for the driver version. Most
 * tests run tables of cases against the track and compare the returned code, the exact trace line
 * and the state left behind, above all after a refusal. The fixture holds a reference on each of
 * two simulated cameras for the whole test, so reference counts can be compared before and after
 * the track has used them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "LocalVideoTrackSupport.h"
#include "VideoExternalTrackSupport.h"
#include "ZeqCameraAssistant.h"
#include "ZeqVideoCodec.h"
#include "fakes/CameraOwnerFakes.h"
#include "kodo/source_param_testing.h"

namespace {

using zeq::CZeqLocalVideoTrack;
using zeqtest::ThisLine;

// Turns a result into signed decimal, as the trace lines print it; 0x46024103, for example,
// becomes 1174552835.
std::string Code(ZEQRESULT code) { return std::to_string(static_cast<int32_t>(code)); }

// Compares all bytes, reserved fields included. This lets a test mark a reserved byte and prove
// that the track stores the whole record and not just the fields it checks.
bool SameFormat(const zeq::_tagVideoRawFormat& a, const zeq::_tagVideoRawFormat& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Owns the two camera references the tests compare against. Tracks are uninitialised before these
// are released, so the devices outlive their use by the tracks.
class CameraTrackDevice : public zeqtest::LocalVideoTrackTest {
protected:
    void SetUp() override
    {
        LocalVideoTrackTest::SetUp();
        for (int i = 0; i < 2; ++i) {
            cameras[i] = zeqtest::CameraDevice(i);
            ASSERT_NE(cameras[i], nullptr);
        }
    }
    void TearDown() override
    {
        for (CZeqLocalVideoTrack* t : tracks)
            (void)t->UnInit();
        // The loop variable is a reference to the pointer, so setting it to null clears the array
        // slot. The null check matters when SetUp stopped early, because TearDown runs even then.
        for (zeq::IZeqMediaDevice*& camera : cameras) {
            if (camera)
                camera->Release();
            camera = nullptr;
        }
        LocalVideoTrackTest::TearDown();
    }
    // Whether the track's device is `camera` (null: the track answers no device).
    static bool DeviceIs(CZeqLocalVideoTrack* track, zeq::IZeqMediaDevice* camera)
    {
        // Asking has a side effect: a track without a camera chooses the default one and attaches
        // an instance for it. Check for a missing instance before calling this.
        zeq::IZeqMediaDevice* device = nullptr;
        const ZEQRESULT ret = track->GetCaptureDevice(&device);
        if (ret != ZEQ_S_OK || !device)
            return camera == nullptr;
        const bool same = camera && device->IsSameDevice(camera) == 0;
        device->Release();
        return same;
    }
    static uint32_t References(zeq::IZeqMediaDevice* device)
    {
        // Release returns the count that remains, so the pair reads the current number of
        // references without changing it.
        device->AddRef();
        return device->Release();
    }
    static void RemoveAllCameras()
    {
        // ASSERT_EQ leaves just this helper on failure; the calling test goes on with its next
        // statement.
        for (const char* name : {"kodo-camera-0", "kodo-camera-1"})
            ASSERT_EQ(kodo::testing::RemoveCamera(name), kodo::VYR_OK);
    }

    // The caller receives one reference and releases it after SetCodec, so whatever the track
    // reads later depends on the reference it took for itself.
    static zeq::IZeqMediaCodec* Codec(int32_t type)
    {
        const zeq::ZeqVideoCodecStruct description = {static_cast<zeq::ZeqCodecType>(type), "codec", 5, 99, 90000};
        auto* codec = new zeq::CZeqVideoCodec(description);
        codec->AddRef();
        return codec;
    }
    static int32_t CodecTypeOf(CZeqLocalVideoTrack* track)
    {
        zeq::IZeqMediaCodec* codec = nullptr;
        // -1 means that the track has no codec to give, a value none of the tests use as a codec
        // type.
        if (track->GetCodec(&codec) != ZEQ_S_OK || !codec)
            return -1;
        zeq::ZeqCodecType type{};
        (void)codec->GetCodecType(type);
        codec->Release();
        return static_cast<int32_t>(type);
    }

    zeq::IZeqMediaDevice* cameras[2] = {nullptr, nullptr};
};

// ---- camera choice ----

TEST_F(CameraTrackDevice, SetCaptureDeviceOnAStoppedTrack)
{
    struct Case {
        const char* name;
        std::function<void(CZeqLocalVideoTrack*, zeq::IZeqMediaDevice**)> act; // what happens before
        int device;                                                            // index of the camera given; -1 null
        bool unplugFirst;                                                      // the camera given is unplugged before
        ZEQRESULT expected;
        const char* line; // after the class name
        bool attached;    // a capture instance afterwards
    };
    const Case cases[] = {
        {"null device", nullptr, -1, false, ZEQ_E_INVALIDARG, ", Invalid argument, pDevice = NULL", false},
        {"a camera", nullptr, 0, false, ZEQ_S_OK, " end", true},
        {"the same camera again",
         [](CZeqLocalVideoTrack* t, zeq::IZeqMediaDevice** c) { ASSERT_EQ(t->SetCaptureDevice(c[0]), ZEQ_S_OK); }, 0,
         false, ZEQ_S_OK, " end", true},
        {"another camera",
         [](CZeqLocalVideoTrack* t, zeq::IZeqMediaDevice** c) { ASSERT_EQ(t->SetCaptureDevice(c[0]), ZEQ_S_OK); }, 1,
         false, ZEQ_S_OK, " end", true},
        {"a camera that cannot be attached", nullptr, 1, true, ZEQ_E_POINTER,
         ", Invalid pointer, pCaptureSource = NULL", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case unplugs a camera, and this puts the cameras back so that a case does not
        // depend on those before it.
        kodo::testing::ResetCameras();
        CZeqLocalVideoTrack* track = Make();
        zeq::IZeqMediaDevice* given = c.device < 0 ? nullptr : cameras[c.device];
        // Read before the track sees the device and compared again after UnInit, so a reference
        // kept by any step in between shows up.
        const uint32_t baseline = given ? References(given) : 0;
        if (c.act)
            c.act(track, cameras);
        if (c.unplugFirst) {
            // Unplugging removes the camera but not the device object, which the fixture still
            // references. The track therefore gets a valid pointer whose camera can no longer be
            // attached.
            ASSERT_EQ(kodo::testing::RemoveCamera("kodo-camera-" + std::to_string(c.device)), kodo::VYR_OK);
        }
        // Drops the trace lines of the preparation, where an earlier SetCaptureDevice may already
        // have written the expected one.
        capture.Clear();
        EXPECT_EQ(track->SetCaptureDevice(given), c.expected);
        EXPECT_TRUE(capture.Has(ThisLine(std::string("CZeqLocalVideoTrack::SetCaptureDevice") + c.line, track)));
        EXPECT_EQ(InstanceOf(track) != nullptr, c.attached);
        if (given) {
            // The device is kept also when no instance could be attached.
            EXPECT_TRUE(DeviceIs(track, given));
            // A camera that could not be attached leaves the track stopped and not in the error
            // state, unlike a failed search for a default camera.
            EXPECT_EQ(State(track), zeq::ZeqTrackState_Stopped);
        }
        if (zeq::CCaptureInstance* instance = InstanceOf(track)) {
            EXPECT_EQ(instance->GetDevice()->IsSameDevice(given), 0);
        }
        // UnInit detaches the instance and gives the device back.
        ASSERT_EQ(track->UnInit(), ZEQ_S_OK);
        EXPECT_EQ(InstanceOf(track), nullptr);
        if (given) {
            EXPECT_EQ(References(given), baseline);
        }
        Drop(track);
    }
}

TEST_F(CameraTrackDevice, GetCaptureDeviceChoosesTheDefaultCamera)
{
    CZeqLocalVideoTrack* track = Make();
    EXPECT_EQ(track->GetCaptureDevice(nullptr), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(
        capture.Has(ThisLine("CZeqLocalVideoTrack::GetCaptureDevice, Invalid argument, ppDevice = NULL", track)));
    // The null argument is refused before any camera is chosen, so nothing has been attached.
    EXPECT_EQ(InstanceOf(track), nullptr);

    // The camera at the default position, with an instance attached for it.
    EXPECT_TRUE(DeviceIs(track, cameras[0]));
    ASSERT_NE(InstanceOf(track), nullptr);
    EXPECT_EQ(State(track), zeq::ZeqTrackState_Stopped);
    // Asked again, the same device comes back; the caller holds a reference.
    zeq::IZeqMediaDevice* device = nullptr;
    ASSERT_EQ(track->GetCaptureDevice(&device), ZEQ_S_OK);
    // The count includes the caller's reference. After Release it must be exactly one lower, and
    // the device can still be used because the fixture holds it too.
    const uint32_t held = References(device);
    device->Release();
    EXPECT_EQ(References(device), held - 1);
}

TEST_F(CameraTrackDevice, GetCaptureDeviceWithoutAnyCameraFails)
{
    RemoveAllCameras();
    CZeqLocalVideoTrack* track = Make();
    // A marker address that is never dereferenced. Finding it unchanged proves that the output is
    // not written when the call fails, not even with null.
    zeq::IZeqMediaDevice* device = reinterpret_cast<zeq::IZeqMediaDevice*>(0x1);
    const ZEQRESULT noCamera = static_cast<ZEQRESULT>(0x46024103);
    EXPECT_EQ(track->GetCaptureDevice(&device), noCamera);
    EXPECT_EQ(device, reinterpret_cast<zeq::IZeqMediaDevice*>(0x1));
    EXPECT_EQ(State(track), zeq::ZeqTrackState_Error);
    // Two lines are expected for one failure: GetDefaultCamera reports the search, and its caller
    // then reports the same code.
    EXPECT_TRUE(capture.Has(ThisLine(
        "CZeqLocalVideoTrack::GetDefaultCamera, Can't enumerate any camera devices, hr=" + Code(noCamera), track)));
    EXPECT_TRUE(capture.Has(
        ThisLine("CZeqLocalVideoTrack::GetCaptureDevice, GetDefaultCamera() return " + Code(noCamera), track)));
    EXPECT_EQ(InstanceOf(track), nullptr);
}

// ---- capture format ----

TEST_F(CameraTrackDevice, SetAndGetCaptureFormat)
{
    CZeqLocalVideoTrack* track = Make();
    // Unlikely values that no camera offers, so any write to the output on a failed read would be
    // noticed.
    zeq::_tagVideoRawFormat out = Format(1, 2, 3.0f, 4);
    const zeq::_tagVideoRawFormat untouched = out;

    // Without a camera.
    zeq::_tagVideoRawFormat listed = Format(640, 360, 30.0f);
    EXPECT_EQ(track->SetCaptureFormat(nullptr), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(
        capture.Has(ThisLine("CZeqLocalVideoTrack::SetCaptureFormat, Invalid argument, pFormat = NULL", track)));
    EXPECT_EQ(track->SetCaptureFormat(&listed), ZEQ_E_POINTER);
    EXPECT_TRUE(
        capture.Has(ThisLine("CZeqLocalVideoTrack::SetCaptureFormat, Invalid pointer, pCaptureSource = NULL", track)));
    EXPECT_EQ(track->GetCaptureFormat(out), ZEQ_E_POINTER);
    EXPECT_TRUE(
        capture.Has(ThisLine("CZeqLocalVideoTrack::GetCaptureFormat, Invalid pointer, pCaptureSource = NULL", track)));
    EXPECT_TRUE(SameFormat(out, untouched));

    // A format never set fails the camera's check; the output stays.
    ASSERT_EQ(track->SetCaptureDevice(cameras[0]), ZEQ_S_OK);
    // Attaching a camera does not choose a format for it. The stored one is still all zeros, as
    // the trace line shows, and does not pass the camera's check.
    EXPECT_EQ(track->GetCaptureFormat(out), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Has(ThisLine("CZeqLocalVideoTrack::GetCaptureFormat,get capture format fail because foramt is "
                                     "invalid, iWidth=0, iHeight=0, fFrameRate=0, eRawType=0",
                                     track)));
    EXPECT_TRUE(SameFormat(out, untouched));

    struct Case {
        zeq::_tagVideoRawFormat format;
        ZEQRESULT expected;
        const char* line; // after "CZeqLocalVideoTrack::SetCaptureFormat"
    };
    // Accepted and refused formats alternate around the camera's limits: 800x600 is not offered,
    // 30.5 is just above the highest rate, and raw type 2 does not fit although 1280x720 at 30
    // does.
    const Case cases[] = {
        {Format(640, 360, 30.0f), ZEQ_S_OK, ", iWidth=640, iHeight=360, fFrameRate=30, eRawType=1"},
        {Format(800, 600, 30.0f), ZEQ_E_FAIL,
         ",set capture format fail because foramt is invalid, iWidth=800, iHeight=600, fFrameRate=30, eRawType=1"},
        {Format(320, 180, 5.0f), ZEQ_S_OK, ", iWidth=320, iHeight=180, fFrameRate=5, eRawType=1"},
        {Format(1280, 720, 30.5f), ZEQ_E_FAIL,
         ",set capture format fail because foramt is invalid, iWidth=1280, iHeight=720, fFrameRate=30.5, eRawType=1"},
        {Format(1280, 720, 30.0f, 2), ZEQ_E_FAIL,
         ",set capture format fail because foramt is invalid, iWidth=1280, iHeight=720, fFrameRate=30, eRawType=2"},
    };
    // The last accepted format, which a refusal must leave in place. After 800x600 is refused,
    // 640x360 is read back; the two refusals at the end both read back 320x180.
    zeq::_tagVideoRawFormat stored{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        capture.Clear();
        zeq::_tagVideoRawFormat given = c.format;
        given.uReserved2[0] = 0x5a; // the whole record is kept
        EXPECT_EQ(track->SetCaptureFormat(&given), c.expected);
        EXPECT_TRUE(capture.Has(ThisLine(std::string("CZeqLocalVideoTrack::SetCaptureFormat") + c.line, track)));
        if (c.expected == ZEQ_S_OK)
            stored = given;
        ASSERT_EQ(track->GetCaptureFormat(out), ZEQ_S_OK);
        EXPECT_TRUE(SameFormat(out, stored));
    }
}

// ---- send codec ----

TEST_F(CameraTrackDevice, SetCodecConfiguresOneLayer)
{
    struct Case {
        int32_t type;
        uint32_t engineCodec;
        int32_t answer;
    };
    // The stand-in has no AV1 encoder: it refuses parameter 27 = 3, the
    // track passes that on and keeps the codec it sends with.
    for (const Case& c : {Case{100, 0, ZEQ_S_OK}, Case{101, 1, ZEQ_S_OK}, Case{104, 3, kodo::VYR_E_NOTIMPL}}) {
        SCOPED_TRACE(c.type);
        CZeqLocalVideoTrack* track = Make();
        // The configuration before the change serves as the base for the expected one, so a byte
        // that SetCodec should not touch is compared as well.
        const std::vector<uint8_t> before = zeqtest::ConfigBytes(Channel());
        zeq::IZeqMediaCodec* codec = Codec(c.type);
        EXPECT_EQ(track->SetCodec(codec), c.answer);
        codec->Release();
        const kodo::testing::SourceChannelReport report = Channel();
        // Written before the engine codec, so it already has the new type even if the engine then
        // refuses the codec.
        EXPECT_EQ(report.params.at(kodo::VYR_EXTERNAL_CODEC_TYPE).value, c.type);
        // Also holds for the refused codec: the configuration is written before the refusal and is
        // not rolled back. Type 104 thus leaves engine codec 3 in it while the track still names
        // 101.
        EXPECT_EQ(
            zeqtest::ConfigBytes(report), zeqtest::ConfigWith({{1280, 720, 30.0f, 1400000}}, c.engineCodec, before));
        if (c.answer == ZEQ_S_OK) {
            EXPECT_EQ(report.params.at(kodo::VYR_ENGINE_CODEC_TYPE).value, c.engineCodec);
            EXPECT_TRUE(report.params.at(kodo::VYR_ENGINE_CODEC_TYPE).data.empty());
            EXPECT_EQ(CodecTypeOf(track), c.type);
        } else {
            EXPECT_EQ(report.params.count(kodo::VYR_ENGINE_CODEC_TYPE), 0u) << "the refused codec is not kept";
            EXPECT_EQ(CodecTypeOf(track), 101) << "the codec the track sends with stays";
        }
        Drop(track);
    }
}

// The cases fail SetCodec at each of its four steps in turn: external type, configuration read,
// configuration write, engine codec. Whichever step fails, its code is returned unchanged and the
// track keeps its old codec.
TEST_F(CameraTrackDevice, SetCodecRefusalsKeepTheCodec)
{
    CZeqLocalVideoTrack* track = Make();
    EXPECT_EQ(track->SetCodec(nullptr), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(capture.Has(ThisLine("CZeqLocalVideoTrack::SetCodec, Invalid argument, pCodec = NULL", track)));
    EXPECT_EQ(CodecTypeOf(track), 101) << "the default codec stays";

    constexpr int32_t kRefused = -7;
    struct Case {
        // Called with a code to make one step fail and with 0 to let it work again.
        std::function<void(int32_t)> fail;
        const char* line;
        // Is 1 for the last step alone, because by then the configuration has already been
        // written.
        int configWritten; // before the refusal
    };
    const Case cases[] = {
        {[](int32_t code) { kodo::testing::FailSourceParam(kodo::VYR_EXTERNAL_CODEC_TYPE, code); },
         ", m_pVideoSourceChannel->SetParams(VYR_EXTERNAL_CODEC_TYPE, external_codec_type, NULL, 0) return ", 0},
        {kodo::testing::FailSourceConfigReads, ", m_pVideoSourceChannel->GetConfigParams(&config) return ", 0},
        {kodo::testing::FailSourceConfigWrites, ", m_pVideoSourceChannel->SetConfigParams(&config) return ", 0},
        {[](int32_t code) { kodo::testing::FailSourceParam(kodo::VYR_ENGINE_CODEC_TYPE, code); },
         ", m_pVideoSourceChannel->SetParams(VYR_ENGINE_CODEC_TYPE, engineCodec, NULL, 0) return ", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The track is shared by all cases, so the write count is compared with its value just
        // before the call.
        const int writes = Channel().configWrites;
        zeq::IZeqMediaCodec* codec = Codec(100);
        c.fail(kRefused);
        EXPECT_EQ(track->SetCodec(codec), kRefused);
        // Must be cleared before the next case; otherwise an earlier step would go on failing and
        // hide the one under test.
        c.fail(0);
        codec->Release();
        EXPECT_TRUE(capture.Has(
            ThisLine(std::string("CZeqLocalVideoTrack::SetCodec") + c.line + std::to_string(kRefused), track)));
        EXPECT_EQ(CodecTypeOf(track), 101) << "the codec the track sends with stays";
        EXPECT_EQ(Channel().configWrites, writes + c.configWritten);
        EXPECT_EQ(Channel().params.count(kodo::VYR_ENGINE_CODEC_TYPE), 0u);
        ASSERT_EQ(track->SetCodec(nullptr), ZEQ_E_INVALIDARG);
    }

    // Without a source channel the codec is kept and nothing else happens.
    CZeqLocalVideoTrack* bare = Make(false);
    zeq::IZeqMediaCodec* codec = Codec(104);
    EXPECT_EQ(bare->SetCodec(codec), ZEQ_E_POINTER);
    codec->Release();
    EXPECT_TRUE(
        capture.Has(ThisLine("CZeqLocalVideoTrack::SetCodec, Invalid pointer, m_pVideoSourceChannel = NULL", bare)));
    EXPECT_EQ(CodecTypeOf(bare), 104);
}

// ---- photo and driver version ----

TEST_F(CameraTrackDevice, DriverVersionAndPhotoNeedACamera)
{
    CZeqLocalVideoTrack* track = Make();
    // ZEQ_S_FALSE is the answer without a camera; once one is attached, the request gets as far as
    // ZEQ_E_NOTIMPL.
    EXPECT_EQ(track->GetDriverVersion(nullptr), ZEQ_S_FALSE);
    EXPECT_EQ(track->TakePhoto(), ZEQ_E_POINTER);
    EXPECT_TRUE(capture.Has(ThisLine("CZeqLocalVideoTrack::TakePhoto, Invalid pointer, pCaptureSource = NULL", track)));

    ASSERT_EQ(track->SetCaptureDevice(cameras[1]), ZEQ_S_OK);
    EXPECT_EQ(track->GetDriverVersion(nullptr), ZEQ_E_NOTIMPL);
    // A camera that is not capturing takes no picture and says nothing against it.
    capture.Clear();
    // The camera is attached but not started. Success here means that the request was accepted, so
    // a caller must not count on a picture.
    EXPECT_EQ(track->TakePhoto(), ZEQ_S_OK);
    EXPECT_FALSE(capture.Has(ThisLine("CZeqLocalVideoTrack::TakePhoto failed", track)));
}

} // namespace
