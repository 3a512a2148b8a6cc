// The media engine's teardown with a playback device that outlives it: the
// local tone player opens the speaker with the engine's playback engines,
// the application opens the same speaker through the device manager it
// keeps, and the engine is uninitialised. The speaker must pull nothing
// from the playback engines the engine frees.
#include <gtest/gtest.h>

#include <vector>

#include "corekit/testing.h"
#include "fakes/DeviceManagerTestSupport.h"
#include "tavaudioengine/testing.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqRingTone.h"
#include "zeq/ZeqClientApi.h"

namespace {

TEST(EnginePlaybackTeardown, ASpeakerHeldByTheApplicationStopsPullingBeforeThePlaybackEnginesGo)
{
    corekit::testing::SetThread0Mode(corekit::testing::Thread0Mode::Manual);
    tavaudioengine::testing::SetAudioPacing(tavaudioengine::testing::AudioPacing::Manual);
    ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
    zeq::IZeqMediaEngine* engine = nullptr;
    ASSERT_EQ(ZeqCreateMediaEngineEx(&engine, false, 101, false), ZEQ_S_OK);
    {
        const auto speaker = zeqtest::MakeAudioDevice(tavaudioengine::testing::AnnouncedPlaybackDevices().front());
        zeq::IZeqRingTone* tone = nullptr;
        ASSERT_EQ(engine->CreateRingTone(&tone, zeq::EnumRingToneType_Local), ZEQ_S_OK);
        zeq::IZeqAudioDeviceManager* manager = nullptr;
        ASSERT_EQ(engine->CreateAudioDeviceManager(&manager), ZEQ_S_OK);
        ASSERT_EQ(tone->Open(speaker.get()), ZEQ_S_OK);
        std::vector<int16_t> clip(48000, 8000);
        zeq::_tagAudioRawFormat format{1, 1, 48000, 16, 0, 0, 0, 0};
        ASSERT_EQ(tone->StartRingTone(reinterpret_cast<uint8_t*>(clip.data()), &format,
                                      static_cast<uint32_t>(clip.size() * 2), 10, nullptr),
                  ZEQ_S_OK);
        zeq::_tagAudioRawFormat appFormat = zeqtest::RawFormat(1, 48000, 16);
        ASSERT_EQ(manager->Open(speaker.get(), &appFormat, nullptr), ZEQ_S_OK);
        static_cast<void>(tavaudioengine::testing::AdvanceAudio(100));
        tone->Release();

        corekit::testing::TraceCapture capture;
        engine->Uninit();
        EXPECT_FALSE(capture.Has("CZeqMediaEngine::UninitAudioEnvironment, a playback device still pulls from the "
                                 "playback engines, they are left to it"));
        // The speaker no longer pulls: nothing reaches the freed engines.
        static_cast<void>(tavaudioengine::testing::AdvanceAudio(100));
        // The application's hold is counted down; the engine's device is
        // closed already.
        corekit::testing::CallJournal journal;
        EXPECT_EQ(manager->Close(speaker.get(), nullptr), ZEQ_S_OK);
        EXPECT_TRUE(zeqtest::ManagerCalls(journal).empty());
        zeq::_tagAudioRawFormat again = zeqtest::RawFormat(1, 48000, 16);
        EXPECT_EQ(manager->Open(speaker.get(), &again, nullptr), ZEQ_S_OK) << "the device opens afresh";
        EXPECT_EQ(manager->Close(speaker.get(), nullptr), ZEQ_S_OK);
        manager->Release();
    }
    engine->Release();
    static_cast<void>(corekit::testing::RunThread0Queue());
    EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
    tavaudioengine::testing::SetAudioPacing(tavaudioengine::testing::AudioPacing::RealTime);
    corekit::testing::SetThread0Mode(corekit::testing::Thread0Mode::Worker);
}

} // namespace
