// The local tone player with real audio: a key played on the default
// speaker of the stand-in engine, opened through the library's device
// manager and the local playback engines, thread 0 and the audio stepped by
// hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "AudioSignalChecks.h"
#include "ZeqAudioDataPlaybackEngMgr.h"
#include "ZeqAudioDataProvider.h"
#include "ZeqDtmfInband.h"
#include "corekit/testing.h"
#include "fakes/DeviceManagerTestSupport.h"
#include "tavaudioengine/ITavAudioEngine.h"
#include "tavaudioengine/device_io.h"
#include "tavaudioengine/testing.h"

namespace {

using corekit::testing::Thread0Mode;
using zeqtest::ZeqRef;

class DtmfInbandDevices : public ::testing::Test {
protected:
    static constexpr unsigned long long kStart = 1000000000ull;

    void SetUp() override
    {
        corekit::testing::SetThread0Mode(Thread0Mode::Manual);
        corekit::testing::SetMockTime(kStart);
        player = ZeqRef<zeq::CZeqDtmfInband>(
            static_cast<zeq::CZeqDtmfInband*>(zeq::CreateLocalAudioPlay(9, zeq::EnumRingToneType_Local)));
        ASSERT_EQ(player->Init(), ZEQ_S_OK);
        stand.manager->AddRef();
        player->SetAudioDeviceMgrSink(stand.manager.get());
        player->SetAudioDataMgrSink(&engines);
    }
    void TearDown() override
    {
        player.reset();
        corekit::testing::RunThread0Queue();
        corekit::testing::SetThread0Mode(Thread0Mode::Worker);
        corekit::testing::ClearMockTime();
    }
    void At(unsigned long long ms)
    {
        corekit::testing::SetMockTime(kStart + ms * 1000);
        corekit::testing::RunThread0Queue();
    }
    // A mono 48 kHz clip of `ms` milliseconds of one value, started to sound
    // for `playSeconds`.
    ZEQRESULT Ring(uint32_t ms, uint32_t playSeconds)
    {
        clip.assign(48 * ms, 8000);
        zeq::_tagAudioRawFormat format{1, 1, 48000, 16, 0, 0, 0, 0};
        return player->StartRingTone(reinterpret_cast<uint8_t*>(clip.data()), &format,
                                     static_cast<uint32_t>(clip.size() * 2), playSeconds, nullptr);
    }
    // A key played at the first tick, then the ticks up to the idle stop.
    void KeyUntilIdleStop()
    {
        ASSERT_EQ(player->StartDTMF(zeq::ZeqDTMFEvent_1, 0, 100), ZEQ_S_OK);
        for (unsigned long long ms = 150; ms <= 150 * (1 + zeq::CZeqDtmfInband::kIdleTicksBeforeStop); ms += 150)
            At(ms);
    }
    // Whether the speaker's playback engine has room for four providers of
    // others, that is lists none of the player's. The probes are made with
    // the fixture, so that none takes the address of a provider freed since.
    bool SpeakerEngineIsFree()
    {
        zeq::CZeqAudioDataPlaybackEng* engine = engines.GetZeqAudioPlayEng(defaultSpeaker, true);
        bool free = true;
        for (zeq::CZeqAudioDataProvider& probe : probes)
            free = free && engine->AddDataSink(&probe) == ZEQ_S_OK;
        for (zeq::CZeqAudioDataProvider& probe : probes)
            EXPECT_EQ(engine->RemoveDataSink(&probe), ZEQ_S_OK);
        return free;
    }
    std::vector<int16_t> Played()
    {
        tavaudioengine::WavAudio played;
        EXPECT_EQ(tavaudioengine::testing::TakeDevicePlayedAudio(*stand.engineDevices, defaultSpeaker, played), 0);
        EXPECT_EQ(played.sampleRate, 48000u);
        return played.samples;
    }

    // Made first so that it outlives the stand-in engine, whose devices may
    // still play from it until the engine is gone.
    zeq::CZeqAudioDataPlaybackEngMgr engines;
    zeq::CZeqAudioDataProvider probes[zeq::CZeqAudioDataPlaybackEng::kMaxProviders] = {
        zeq::CZeqAudioDataProvider(9600), zeq::CZeqAudioDataProvider(9600), zeq::CZeqAudioDataProvider(9600),
        zeq::CZeqAudioDataProvider(9600)};
    zeqtest::StandInDeviceManager stand;
    TavAEdeviceID defaultSpeaker = tavaudioengine::testing::AnnouncedPlaybackDevices().front();
    ZeqRef<zeq::IZeqMediaDevice> speaker = zeqtest::MakeAudioDevice(defaultSpeaker);
    ZeqRef<zeq::CZeqDtmfInband> player;
    std::vector<int16_t> clip;
};

TEST_F(DtmfInbandDevices, AKeyIsHeardOnTheDefaultSpeakerWithBothFrequencies)
{
    ASSERT_EQ(player->Open(speaker.get()), ZEQ_S_OK);
    ASSERT_EQ(player->StartDTMF(zeq::ZeqDTMFEvent_5, 0, 200), ZEQ_S_OK);
    At(150);
    EXPECT_EQ(tavaudioengine::testing::AdvanceAudio(100), 10);
    EXPECT_NEAR(player->GetVoiceLevel(), -8.0, 3.0) << "the level of the last block played";
    EXPECT_EQ(tavaudioengine::testing::AdvanceAudio(200), 20);
    const std::vector<int16_t> played = Played();
    ASSERT_EQ(played.size(), 30u * 480);
    // 770 Hz and 1336 Hz, nothing of the other keys' frequencies.
    const std::vector<int16_t> tone(played.begin(), played.begin() + 9600);
    const double low = zeqtest::Magnitude(tone, 48000, 770);
    const double high = zeqtest::Magnitude(tone, 48000, 1336);
    EXPECT_GT(low, 0.0);
    EXPECT_GT(high, low) << "the low tone 3 dB under the high one";
    for (double other : {697.0, 852.0, 941.0, 1209.0, 1477.0, 1633.0})
        EXPECT_LT(zeqtest::Magnitude(tone, 48000, other), low / 10) << other;
    EXPECT_FLOAT_EQ(player->GetVoiceLevel(), -127.0f) << "silence at the end";
    // After the key: silence.
    for (auto it = played.end() - 4800; it != played.end(); ++it)
        ASSERT_EQ(*it, 0);
}

// The engine's call plays to the default speaker as well: what the player
// plays there is summed into the call's playback.
TEST_F(DtmfInbandDevices, TheKeyIsSummedIntoTheCallsPlaybackOnTheSameDevice)
{
    const auto wrapper = CTavAudioEngineWrapperManager::CreateInstance(1);
    ASSERT_EQ(wrapper->StartPlayback(), 0);
    ASSERT_EQ(player->Open(speaker.get()), ZEQ_S_OK);
    ASSERT_EQ(player->StartDTMF(zeq::ZeqDTMFEvent_5, 0, 200), ZEQ_S_OK);
    At(150);
    tavaudioengine::WavAudio call;
    ASSERT_EQ(tavaudioengine::TakePlayedAudio(*stand.engine.engine(), call), 0);
    // A block at a time: each device advances by whole steps.
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(tavaudioengine::testing::AdvanceAudio(10), 2) << "the call's block and the player's";
    ASSERT_EQ(tavaudioengine::TakePlayedAudio(*stand.engine.engine(), call), 0);
    ASSERT_EQ(call.sampleRate, 48000u);
    ASSERT_EQ(call.samples.size(), 30u * 480);
    const std::vector<int16_t> own = Played();
    const std::vector<int16_t> tone(call.samples.begin() + 480, call.samples.begin() + 480 + 9600);
    const double low = zeqtest::Magnitude(tone, 48000, 770);
    EXPECT_GT(low, 0.0);
    EXPECT_GT(zeqtest::Magnitude(tone, 48000, 1336), low);
    // The call plays nothing of its own: its blocks are the player's, a
    // block later.
    EXPECT_TRUE(std::equal(own.begin(), own.end() - 480, call.samples.begin() + 480));
    ASSERT_EQ(wrapper->StopPlayback(), 0);
}

class FinishedSink : public zeq::IZeqLocalPlayStatusSink {
public:
    void OnLocalPlayFinished() override { ++finished; }
    int finished = 0;
};

// A clip of 2 s asked to play for 10 s loops five times; asked for 2 s it
// plays once. The play-status sink hears of the end.
TEST_F(DtmfInbandDevices, RingClipsLoopForThePlayTimeAndTellTheirEnd)
{
    struct Case {
        uint32_t playSeconds;
        size_t heardSeconds;
    };
    for (const Case& c : {Case{10, 10}, Case{2, 2}}) {
        SCOPED_TRACE(c.playSeconds);
        std::vector<int16_t> clip(2 * 48000, 8000);
        zeq::_tagAudioRawFormat format{1, 1, 48000, 16, 0, 0, 0, 0};
        ASSERT_EQ(player->Open(speaker.get()), ZEQ_S_OK);
        ASSERT_EQ(player->StartRingTone(reinterpret_cast<uint8_t*>(clip.data()), &format,
                                        static_cast<uint32_t>(clip.size() * 2), c.playSeconds, nullptr),
                  ZEQ_S_OK);
        FinishedSink sink;
        ASSERT_EQ(player->SetAudioPlayStatusSink(&sink), ZEQ_S_OK);
        (void)tavaudioengine::testing::AdvanceAudio(12000);
        const std::vector<int16_t> played = Played();
        size_t heard = 0;
        for (int16_t s : played)
            heard += s != 0;
        EXPECT_EQ(heard, c.heardSeconds * 48000);
        EXPECT_EQ(sink.finished, 1);
        ASSERT_EQ(player->SetAudioPlayStatusSink(nullptr), ZEQ_S_OK);
        ASSERT_EQ(player->Close(), ZEQ_S_OK);
    }
}

// A ring tone started before any device was named leaves the device to the
// first Open: that Open opens it, and the next clip is heard on it.
TEST_F(DtmfInbandDevices, TheDeviceNamedAfterARingToneStartedIsOpened)
{
    ASSERT_EQ(Ring(1000, 0), ZEQ_S_OK);
    ASSERT_EQ(player->Open(speaker.get()), ZEQ_S_OK);
    tavaudioengine::testing::OpenedDevice opened;
    ASSERT_TRUE(tavaudioengine::testing::FindOpenedDevice(*stand.engineDevices, defaultSpeaker, opened));
    EXPECT_TRUE(opened.bOpen);
    ASSERT_EQ(Ring(1000, 0), ZEQ_S_OK);
    (void)tavaudioengine::testing::AdvanceAudio(1500);
    const std::vector<int16_t> played = Played();
    EXPECT_EQ(std::count(played.begin(), played.end(), int16_t{8000}), 48000);
    ASSERT_EQ(player->Close(), ZEQ_S_OK);
}

// A refused open holds nothing: the player's close leaves alone the hold
// another user took of the device since.
TEST_F(DtmfInbandDevices, ARefusedOpenLeavesAnotherUsersHoldAlone)
{
    ASSERT_EQ(player->Open(speaker.get()), ZEQ_S_OK);
    tavaudioengine::testing::FailNextDeviceManagerCall(tavaudioengine::testing::DeviceManagerCall::InitDevice, -5);
    ASSERT_EQ(Ring(100, 0), ZEQ_S_OK);
    zeq::_tagAudioRawFormat format = zeqtest::RawFormat(1, 48000, 16);
    ASSERT_EQ(stand.manager->Open(speaker.get(), &format, nullptr), ZEQ_S_OK);
    ASSERT_EQ(player->Close(), ZEQ_S_OK);
    tavaudioengine::testing::OpenedDevice opened;
    ASSERT_TRUE(tavaudioengine::testing::FindOpenedDevice(*stand.engineDevices, defaultSpeaker, opened));
    EXPECT_TRUE(opened.bOpen) << "the other user's hold stands";
    ASSERT_EQ(stand.manager->Close(speaker.get(), nullptr), ZEQ_S_OK);
}

// A ring tone asked to sound for 10 s keeps the device open when the keys
// played meanwhile end: the keys' idle stop does not cut it.
TEST_F(DtmfInbandDevices, ARingToneOutlastsTheIdleStopOfTheKeys)
{
    ASSERT_EQ(player->Open(speaker.get()), ZEQ_S_OK);
    ASSERT_EQ(Ring(2000, 10), ZEQ_S_OK);
    KeyUntilIdleStop();
    (void)tavaudioengine::testing::AdvanceAudio(12000);
    const std::vector<int16_t> played = Played();
    ASSERT_GE(played.size(), 10u * 48000);
    // After the key's 100 ms, the clip alone to the end of its 10 s.
    size_t heard = 0;
    for (size_t i = 4800; i < played.size(); ++i)
        heard += played[i] != 0;
    EXPECT_EQ(heard, 10u * 48000 - 4800);
    ASSERT_EQ(player->Close(), ZEQ_S_OK);
}

// However the device closes, the player's providers leave the speaker's
// playback engine before they go with the player.
TEST_F(DtmfInbandDevices, NoProviderStaysWithThePlaybackEngineWhenThePlayerGoes)
{
    struct Case {
        const char* name;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"idle stop after the ring tone ended",
         [this] {
             ASSERT_EQ(Ring(100, 0), ZEQ_S_OK);
             (void)tavaudioengine::testing::AdvanceAudio(200);
             KeyUntilIdleStop();
         }},
        {"playback manager detached while the ring tone sounds",
         [this] {
             ASSERT_EQ(Ring(2000, 10), ZEQ_S_OK);
             player->SetAudioDataMgrSink(nullptr);
         }},
        {"closed",
         [this] {
             ASSERT_EQ(Ring(2000, 10), ZEQ_S_OK);
             KeyUntilIdleStop();
             ASSERT_EQ(player->Close(), ZEQ_S_OK);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        ASSERT_EQ(player->Open(speaker.get()), ZEQ_S_OK);
        c.close();
        player.reset();
        EXPECT_TRUE(SpeakerEngineIsFree());
        TearDown();
    }
}

} // namespace
