// The tone player under torture: application threads loop over its calls
// while the stand-in's speaker plays in real time, thread 0 ticks the keys,
// and the ring clip's play status sink calls the player from inside the
// playback (stopping the ring, asking the level, queueing a key). A call
// that never returns fails the case through the watchdog.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "TortureSupport.h"
#include "ZeqAudioDataPlaybackEngMgr.h"
#include "ZeqDtmfInband.h"
#include "corekit/testing.h"
#include "fakes/DeviceManagerTestSupport.h"
#include "tavaudioengine/testing.h"
#include "zeq/IZeqAudioTrackStatusSink.h"
#include "zeq/IZeqLocalPlayStatusSink.h"

namespace zeqtest {
namespace {

// Calls the player from the playback thread when the ring clip runs out.
class CallingBackPlayStatusSink : public zeq::IZeqLocalPlayStatusSink {
public:
    void OnLocalPlayFinished() override
    {
        zeq::CZeqDtmfInband* player = m_pPlayer.load();
        if (!player)
            return;
        (void)player->StopRingTone();
        (void)player->GetVoiceLevel();
        (void)player->StartDTMF(zeq::ZeqDTMFEvent_3, 10, 40);
        m_finished.fetch_add(1);
    }
    std::atomic<zeq::CZeqDtmfInband*> m_pPlayer{nullptr};
    std::atomic<int> m_finished{0};
};

// A one-way signal between two threads.
class Signal {
public:
    void Raise()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bRaised = true;
        m_raised.notify_all();
    }
    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_raised.wait(lock, [this] { return m_bRaised; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_raised;
    bool m_bRaised = false;
};

// Raises a signal when the player tells it the keys' device stops.
class StopSignallingStatusSink : public zeq::IZeqAudioTrackStatusSink {
public:
    ZEQRESULT AudioTrackStatusChanged(zeq::AUDIOTRACKSTATUS status, uint32_t, long) override
    {
        if (status == zeq::AUDIO_DTMF_STOP)
            stopTold.Raise();
        return ZEQ_S_OK;
    }
    Signal stopTold;
};

// From inside the playback: waits until the player has told of the stop of
// its close, then stops the ring.
class StoppingPlayStatusSink : public zeq::IZeqLocalPlayStatusSink {
public:
    explicit StoppingPlayStatusSink(StopSignallingStatusSink& status) : m_status(status) {}
    void OnLocalPlayFinished() override
    {
        if (m_bDone.exchange(true))
            return;
        inside.Raise();
        m_status.stopTold.Wait();
        (void)player.load()->StopRingTone();
    }
    Signal inside;
    std::atomic<zeq::CZeqDtmfInband*> player{nullptr};

private:
    StopSignallingStatusSink& m_status;
    std::atomic<bool> m_bDone{false};
};

class TonePlayerTortureThreads : public ::testing::Test {
protected:
    void SetUp() override
    {
        tavaudioengine::testing::SetAudioPacing(tavaudioengine::testing::AudioPacing::RealTime);
        player = ZeqRef<zeq::CZeqDtmfInband>(
            static_cast<zeq::CZeqDtmfInband*>(zeq::CreateLocalAudioPlay(9, zeq::EnumRingToneType_Local)));
        ASSERT_EQ(player->Init(), ZEQ_S_OK);
        stand.manager->AddRef();
        player->SetAudioDeviceMgrSink(stand.manager.get());
        player->SetAudioDataMgrSink(&engines);
        ASSERT_EQ(player->Open(speaker.get()), ZEQ_S_OK);
        sink.m_pPlayer.store(player.get());
        clip.assign(48 * 20, 8000);
    }
    void TearDown() override
    {
        Torture({}).Watched("release of the player", [this] {
            (void)player->Close();
            sink.m_pPlayer.store(nullptr);
            player.reset();
        });
        tavaudioengine::testing::SetAudioPacing(tavaudioengine::testing::AudioPacing::RealTime);
    }

    void Ring(uint32_t seconds)
    {
        zeq::_tagAudioRawFormat format{1, 1, 48000, 16, 0, 0, 0, 0};
        (void)player->StartRingTone(reinterpret_cast<uint8_t*>(clip.data()), &format,
                                    static_cast<uint32_t>(clip.size() * 2), seconds, nullptr);
        (void)player->SetAudioPlayStatusSink(&sink);
    }

    // Made first so that it outlives the stand-in's devices.
    zeq::CZeqAudioDataPlaybackEngMgr engines;
    StandInDeviceManager stand;
    ZeqRef<zeq::IZeqMediaDevice> speaker =
        MakeAudioDevice(tavaudioengine::testing::AnnouncedPlaybackDevices().front());
    ZeqRef<zeq::CZeqDtmfInband> player;
    CallingBackPlayStatusSink sink;
    std::vector<int16_t> clip;
};

TEST_F(TonePlayerTortureThreads, CallsBesideARingThatCallsBackFromThePlayback)
{
    Torture torture({
        {"StartRingTone", [this](uint32_t round) { Ring(round % 2); }},
        {"StopRingTone", [this](uint32_t) { (void)player->StopRingTone(); }},
        {"Close/Open", [this](uint32_t) {
             (void)player->Close();
             (void)player->Open(speaker.get());
         }},
        {"StartDTMF", [this](uint32_t round) {
             (void)player->StartDTMF(static_cast<zeq::ZeqDTMFEvent>(round % 12), 10, 40);
         }},
        {"GetVoiceLevel/GetRingtoneDevice", [this](uint32_t) {
             (void)player->GetVoiceLevel();
             zeq::IZeqMediaDevice* device = nullptr;
             if (player->GetRingtoneDevice(&device) == ZEQ_S_OK)
                 device->Release();
         }},
    });
    torture.Run(4);
    EXPECT_GT(torture.CallsMade(), 0u);
}

// The player closes its device while the ring's play status sink, inside
// the delivery the close waits for, calls the player.
TEST_F(TonePlayerTortureThreads, CloseWhileThePlayStatusSinkCallsThePlayer)
{
    tavaudioengine::testing::SetAudioPacing(tavaudioengine::testing::AudioPacing::Manual);
    StopSignallingStatusSink status;
    StoppingPlayStatusSink stopping(status);
    stopping.player.store(player.get());
    player->SetAudioTrackStatusSink(&status);
    zeq::_tagAudioRawFormat format{1, 1, 48000, 16, 0, 0, 0, 0};
    ASSERT_EQ(player->StartRingTone(reinterpret_cast<uint8_t*>(clip.data()), &format,
                                    static_cast<uint32_t>(clip.size() * 2), 0, nullptr),
              ZEQ_S_OK);
    ASSERT_EQ(player->SetAudioPlayStatusSink(&stopping), ZEQ_S_OK);
    Torture torture({});
    std::thread closing;
    torture.Watched("AdvanceAudio with Close from another thread", [&] {
        closing = std::thread([&] {
            stopping.inside.Wait();
            (void)player->Close();
        });
        (void)tavaudioengine::testing::AdvanceAudio(60);
        closing.join();
    });
    player->SetAudioTrackStatusSink(nullptr);
}

} // namespace
} // namespace zeqtest
