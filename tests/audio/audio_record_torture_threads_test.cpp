// Recorders under torture: application threads open and close them with
// their sinks, start and stop the recording, set the device manager again,
// ask the level, and release recorders and make new ones, while the
// stand-in's microphones capture in real time and the recorder's render
// fans every block out to the sinks; the sinks call their recorder from
// inside the fan-out (the level, and an Open that adds a sink). A call that
// never returns fails the case through the watchdog.
//
// The sinks do not stop or close the recorder from inside the fan-out: the
// device manager's close, made on the capture thread inside the capture
// device's delivery, frees the device's transport while its delivery is
// still running and takes the stand-in's device table lock while the
// device's own lock is held (the reverse of an open's order).
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "TortureSupport.h"
#include "ZeqAudioRecordImp.h"
#include "fakes/DeviceManagerTestSupport.h"
#include "tavaudioengine/testing.h"

namespace zeqtest {
namespace {

// Calls its recorder from inside every block it is handed: the level, and
// an Open that adds or keeps its partner sink (the render's list changes
// under its own fan-out).
class CallingBackSink : public zeq::IZeqAudioRecordDataSink {
public:
    void Attach(zeq::CZeqAudioRecordImp* recorder, zeq::IZeqMediaDevice* mic, zeq::IZeqAudioRecordDataSink* partner,
                std::atomic<uint32_t>* delivered)
    {
        m_pRecorder = recorder;
        m_pMic = mic;
        m_pPartner = partner;
        m_pDelivered = delivered;
    }
    void OnRecordData(uint8_t*, uint32_t, zeq::_tagAudioRawFormat*) override
    {
        const uint32_t n = blocks.fetch_add(1);
        m_pDelivered->fetch_add(1);
        (void)m_pRecorder->GetVoiceLevel();
        if (n % 3 == 0)
            (void)m_pRecorder->Open(m_pMic, m_pPartner);
    }
    std::atomic<uint32_t> blocks{0};

private:
    zeq::CZeqAudioRecordImp* m_pRecorder = nullptr;
    zeq::IZeqMediaDevice* m_pMic = nullptr;
    zeq::IZeqAudioRecordDataSink* m_pPartner = nullptr;
    std::atomic<uint32_t>* m_pDelivered = nullptr;
};

// A recorder over the stand-in's device manager with the sinks the calls
// use; the last holder releases it.
struct RecorderBox {
    static constexpr uint32_t kSinks = 3;

    RecorderBox(zeq::IZeqAudioDeviceManager* manager, const TavAEdeviceID& record)
        : mic(MakeAudioDevice(record)), recorder(static_cast<zeq::CZeqAudioRecordImp*>(zeq::CreateLocalAudioRecord(5)))
    {
        for (uint32_t i = 0; i < kSinks; ++i)
            sinks[i].Attach(recorder, mic.get(), &sinks[(i + 1) % kSinks], &delivered);
        (void)recorder->Init();
        manager->AddRef();
        recorder->SetAudioDeviceMgrSink(manager);
    }
    ~RecorderBox() { recorder->Release(); }
    // Whether a block was fanned out since the last call that said so: the
    // calls that close the device wait for one, so that the device stays
    // open long enough to capture.
    bool DeliveredSinceAsked()
    {
        const uint32_t now = delivered.load();
        return now != m_uAsked.exchange(now);
    }
    RecorderBox(const RecorderBox&) = delete;
    RecorderBox& operator=(const RecorderBox&) = delete;

    // Made first, so that the recorder goes before its sinks.
    std::atomic<uint32_t> delivered{0};
    CallingBackSink sinks[kSinks];
    ZeqRef<zeq::IZeqMediaDevice> mic;
    zeq::CZeqAudioRecordImp* const recorder;

private:
    std::atomic<uint32_t> m_uAsked{0};
};
using Box = std::shared_ptr<RecorderBox>;

class AudioRecordTortureThreads : public ::testing::Test {
protected:
    static constexpr size_t kRecorders = 2;

    void SetUp() override
    {
        tavaudioengine::testing::SetAudioPacing(tavaudioengine::testing::AudioPacing::RealTime);
        for (auto& slot : slots)
            std::atomic_store(&slot, MakeBox(static_cast<size_t>(&slot - slots)));
    }
    void TearDown() override
    {
        Torture({}).Watched("release of the recorders", [this] {
            for (auto& slot : slots)
                std::atomic_store(&slot, Box());
        });
    }

    // Each slot records from a microphone of its own.
    Box MakeBox(size_t slot)
    {
        const auto mics = tavaudioengine::testing::AnnouncedCaptureDevices();
        return std::make_shared<RecorderBox>(stand.manager.get(), mics[slot % mics.size()]);
    }
    Box Pick(uint32_t round) const { return std::atomic_load(&slots[round % kRecorders]); }
    zeq::IZeqAudioRecordDataSink* SinkOf(RecorderBox& b, uint32_t round)
    {
        return &b.sinks[round % RecorderBox::kSinks];
    }

    std::vector<TortureCall> Calls()
    {
        return {
            {"Open",
             [this](uint32_t round) {
                 const Box b = Pick(round);
                 (void)b->recorder->Open(b->mic.get(), SinkOf(*b, round));
             }},
            {"Open/StartRecord",
             [this](uint32_t round) {
                 const Box b = Pick(round);
                 (void)b->recorder->Open(b->mic.get(), SinkOf(*b, round + 1));
                 (void)b->recorder->StartRecord();
             }},
            {"StopRecord",
             [this](uint32_t round) {
                 const Box b = Pick(round);
                 if (b->DeliveredSinceAsked())
                     (void)b->recorder->StopRecord();
             }},
            {"Close",
             [this](uint32_t round) {
                 const Box b = Pick(round);
                 if (b->DeliveredSinceAsked())
                     (void)b->recorder->Close(SinkOf(*b, round + 2));
             }},
            {"GetVoiceLevel", [this](uint32_t round) { (void)Pick(round)->recorder->GetVoiceLevel(); }},
            {"SetAudioDeviceMgrSink",
             [this](uint32_t round) {
                 stand.manager->AddRef();
                 Pick(round)->recorder->SetAudioDeviceMgrSink(stand.manager.get());
             }},
            {"Release and a new recorder",
             [this](uint32_t round) {
                 if (Pick(round)->DeliveredSinceAsked())
                     (void)std::atomic_exchange(&slots[round % kRecorders], MakeBox(round % kRecorders));
             }},
        };
    }

    StandInDeviceManager stand;
    Box slots[kRecorders];
};

TEST_F(AudioRecordTortureThreads, SinksThatCallTheRecorderFromTheFanOut)
{
    Torture torture(Calls());
    torture.Run(4);
    EXPECT_GT(torture.CallsMade(), 0u);
}

} // namespace
} // namespace zeqtest
