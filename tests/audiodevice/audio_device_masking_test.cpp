// Device friendly names never reach a trace line in full.
#include <gtest/gtest.h>

#include <string>

#include "ProcessDefaults.h"
#include "ZeqAudioDeviceController.h"
#include "fakes/AudioDeviceTestSupport.h"

namespace {

using tavaudioengine::testing::MakeDeviceRecord;
using zeqtest::ZeqRef;

TEST(AudioDeviceMasking, EveryLineOfEveryDeviceClassMasksFriendlyNames)
{
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    zeqtest::StandInAudioEngine engine;
    // A name with an owner's "'s" and a seven-letter one; the core ids are
    // written as they are, so they share nothing with the names.
    tavaudioengine::testing::SetDevices(
        {MakeDeviceRecord(0, 0, "Jane's AirPods", "mic-1")}, {MakeDeviceRecord(1, 0, "Speaker", "out-1")});
    zeqtest::ResetDeviceTraceCounters();
    corekit::set_external_trace_mask(4);
    corekit::testing::TraceCapture capture;

    ZeqRef<zeq::IZeqMediaDevice> mic = zeqtest::ListedDevice(engine.enumerator(), 0, 0);
    ZeqRef<zeq::IZeqMediaDevice> speaker = zeqtest::ListedDevice(engine.enumerator(), 1, 0);
    ASSERT_TRUE(mic && speaker);
    char buffer[64];
    int iLen = sizeof buffer;
    ASSERT_EQ(mic->GetFriendlyName(buffer, iLen), ZEQ_S_OK);
    EXPECT_EQ(std::string(buffer, iLen), "Jane's AirPods") << "the application gets the name unmasked";
    iLen = sizeof buffer;
    ASSERT_EQ(speaker->GetFriendlyName(buffer, iLen), ZEQ_S_OK);
    ZeqRef<zeq::IZeqMediaDevice> twin = zeqtest::ListedDevice(engine.enumerator(), 0, 0);
    ASSERT_EQ(mic->IsSameDevice(twin.get()), ZEQ_S_OK);

    ZeqRef<zeq::IZeqSysDefaultDevice> defaults(zeq::CreateAudioDefaultDevice(engine.enumerator()));
    ZeqRef<zeq::IZeqMediaDevice> d;
    ASSERT_EQ(defaults->GetDefaultDevice(d.out(), zeq::ZeqDeviceIn), ZEQ_S_OK);
    ASSERT_EQ(defaults->GetDefaultDevice(d.out(), zeq::ZeqDeviceOut), ZEQ_S_OK);

    ZeqRef<zeq::IZeqAudioDeviceController> controller(zeq::CreateAudioDeviceContr(engine.weak()));
    ASSERT_EQ(controller->SetCaptureDevice(mic.get()), ZEQ_S_OK);
    ASSERT_EQ(controller->SetPlayDevice(speaker.get()), ZEQ_S_OK);
    ASSERT_EQ(controller->GetCaptureDevice(d.out()), ZEQ_S_OK);
    ASSERT_EQ(controller->GetPlayDevice(d.out()), ZEQ_S_OK);
    ASSERT_EQ(controller->GetDefaultDevice(d.out(), zeq::ZeqDeviceIn), ZEQ_S_OK);

    int owner = 0, seven = 0;
    for (const auto& line : capture.Lines()) {
        EXPECT_EQ(line.text.find("Jane"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("Speaker"), std::string::npos) << line.text;
        owner += line.text.find("******'s AirPods") != std::string::npos;
        seven += line.text.find("*pe*ker") != std::string::npos;
    }
    // The microphone: its first GetFriendlyName, IsSameDevice's detail line,
    // two list lines, two default-device lines, the controller's set and get.
    // The speaker: its list line, its default-device line, the controller's
    // set and get (its GetFriendlyName was the counter's second pass).
    EXPECT_EQ(owner, 8);
    EXPECT_EQ(seven, 4);
    const auto controllerThis = zeqtest::This(static_cast<zeq::CZeqAudioDeviceController*>(controller.get()));
    EXPECT_TRUE(
        capture.Has("CZeqAudioDeviceController::GetCaptureDevice end, Friend Name :******'s AirPods" + controllerThis));
    EXPECT_TRUE(capture.Has("CZeqAudioDeviceController::GetPlayDevice end, FriendName = *pe*ker" + controllerThis));
}

} // namespace
