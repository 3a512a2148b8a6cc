// Two threads at one device of the audio device manager. Thread A stands
// inside a chosen call of the engine's device manager (held there by the
// stand-in's call hook) while thread B makes its whole Open or Close; then A
// goes on. After each interleaving the holders' count, the engine's state of
// the device and each caller's answer agree: a caller told "opened" holds
// an open device, and nobody waits for another thread's device call.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "CaseTable.h"
#include "ZeqAudioDataPlaybackEngMgr.h"
#include "ZeqAudioDeviceManager.h"
#include "ZeqAudioRecordImp.h"
#include "corekit/testing.h"
#include "fakes/DeviceManagerTestSupport.h"
#include "fakes/RecordingAudioRenderer.h"

namespace {

using tavaudioengine::testing::DeviceManagerCall;
using tavaudioengine::testing::MakeDeviceRecord;
using zeqtest::RawFormat;
using zeqtest::ZeqRef;

const TavAEdeviceID kSpeaker = MakeDeviceRecord(1, 3, "Built-in Speakers", "spk");
const TavAEdeviceID kMic = MakeDeviceRecord(0, 2, "Built-in Microphone", "mic");

enum class Op { Open, Close };

struct Interleaving {
    const char* name;
    const TavAEdeviceID* device;
    uint32_t heldBefore;       // opens made before A starts
    Op a;                      // A's operation
    DeviceManagerCall pauseAt; // the engine call A stands in while B runs
    int32_t refusal;           // what the engine answers A's call (0: it serves it)
    Op b;                      // B's operation, made while A stands
    ZEQRESULT aAnswer;
    ZEQRESULT bAnswer;
    bool bEngineOpen; // the engine's device afterwards
    uint32_t holders; // the closes it takes to close it again
};

constexpr ZEQRESULT kBusy = ZEQ_E_INVALIDSTATUS;

const Interleaving kInterleavings[] = {
    {"PlaybackOpenWhileTheFirstOpens", &kSpeaker, 0, Op::Open, DeviceManagerCall::OpenDevice, 0, Op::Open, 0, kBusy,
     true, 1},
    {"PlaybackOpenWhileTheFirstIsRefused", &kSpeaker, 0, Op::Open, DeviceManagerCall::OpenDevice, -6, Op::Open, -6,
     kBusy, false, 0},
    {"PlaybackOpenWhileANeverOpenedDeviceCloses", &kSpeaker, 0, Op::Close, DeviceManagerCall::CloseDevice, 0, Op::Open,
     -1, kBusy, false, 0},
    {"PlaybackOpenWhileTheLastHolderCloses", &kSpeaker, 1, Op::Close, DeviceManagerCall::CloseDevice, 0, Op::Open, 0,
     kBusy, false, 0},
    {"PlaybackOpenWhileTheLastHoldersCloseIsRefused", &kSpeaker, 1, Op::Close, DeviceManagerCall::CloseDevice, -4,
     Op::Open, -4, kBusy, true, 1},
    {"PlaybackCloseWhileTheFirstOpens", &kSpeaker, 0, Op::Open, DeviceManagerCall::InitDevice, 0, Op::Close, 0, kBusy,
     true, 1},
    {"PlaybackCloseWhileTheFirstIsRefused", &kSpeaker, 0, Op::Open, DeviceManagerCall::InitDevice, -5, Op::Close, -5,
     kBusy, false, 0},
    {"CaptureOpenWhileTheFirstOpens", &kMic, 0, Op::Open, DeviceManagerCall::OpenDevice, 0, Op::Open, 0, kBusy, true,
     1},
    {"CaptureOpenWhileARefusedOpenCleansUp", &kMic, 0, Op::Open, DeviceManagerCall::InitDevice, -9, Op::Open, -9, kBusy,
     false, 0},
    {"CaptureCloseWhileTheDeviceOpens", &kMic, 0, Op::Open, DeviceManagerCall::SetExclusiveMode, 0, Op::Close, 0, kBusy,
     true, 1},
    {"CaptureOpenWhileTheDeviceCloses", &kMic, 1, Op::Close, DeviceManagerCall::CloseDevice, 0, Op::Open, 0, kBusy,
     false, 0},
    {"CaptureOpenWhileARefusedCloseRuns", &kMic, 1, Op::Close, DeviceManagerCall::CloseDevice, -4, Op::Open, -4, kBusy,
     true, 1},
};

class AudioDeviceManagerThreads : public ::testing::TestWithParam<Interleaving> {
protected:
    void TearDown() override { tavaudioengine::testing::SetDeviceManagerCallHook(nullptr); }

    ZEQRESULT Run(Op op)
    {
        zeq::IZeqExtendHandler* handler = Handler();
        return op == Op::Open ? stand.manager->Open(device.get(), &format, handler)
                              : stand.manager->Close(device.get(), handler);
    }
    zeq::IZeqExtendHandler* Handler()
    {
        if (GetParam().device->flow == 0)
            return &renderer;
        return &engines;
    }
    // Holds A's chosen call until B has made its whole operation on its own
    // thread; then sets up the engine's answer to A's call. A watchdog turns
    // a B that waits for A (a hang) into a failure.
    void HoldAOnce(std::thread::id a, ZEQRESULT& bAnswer, std::thread& b)
    {
        tavaudioengine::testing::SetDeviceManagerCallHook(
            [this, a, &bAnswer, &b](DeviceManagerCall call, const TavAEdeviceID* named) {
                const Interleaving& c = GetParam();
                if (call != c.pauseAt || !named || named->flow != c.device->flow || std::this_thread::get_id() != a ||
                    held.exchange(true))
                    return;
                // Shared with B, which may set it after a watchdog gave up.
                auto done = std::make_shared<std::promise<void>>();
                std::future<void> finished = done->get_future();
                b = std::thread([this, &bAnswer, done, op = c.b] {
                    bAnswer = Run(op);
                    done->set_value();
                });
                if (finished.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
                    ADD_FAILURE() << "B waited for A's device call";
                if (c.refusal != 0)
                    tavaudioengine::testing::FailNextDeviceManagerCall(call, c.refusal);
            });
    }

    zeq::CZeqAudioDataPlaybackEngMgr engines;
    zeqtest::StandInDeviceManager stand;
    zeqtest::RecordingAudioRenderer renderer;
    ZeqRef<zeq::IZeqMediaDevice> device = zeqtest::MakeAudioDevice(*GetParam().device);
    zeq::_tagAudioRawFormat format = RawFormat(1, 48000, 16);
    std::atomic<bool> held{false};
};

TEST_P(AudioDeviceManagerThreads, CountEngineAndAnswersAgree)
{
    const Interleaving& c = GetParam();
    for (uint32_t i = 0; i < c.heldBefore; ++i)
        ASSERT_EQ(Run(Op::Open), ZEQ_S_OK);
    ZEQRESULT bAnswer = ZEQ_E_FAIL;
    std::thread b;
    HoldAOnce(std::this_thread::get_id(), bAnswer, b);
    const ZEQRESULT aAnswer = Run(c.a);
    tavaudioengine::testing::SetDeviceManagerCallHook(nullptr);
    ASSERT_TRUE(held) << "A reached the call it was to stand in";
    b.join();
    tavaudioengine::testing::ClearDeviceManagerFailures();
    EXPECT_EQ(aAnswer, c.aAnswer);
    EXPECT_EQ(bAnswer, c.bAnswer);
    EXPECT_EQ(stand.State(*c.device).bOpen, c.bEngineOpen);
    // The holders left: each Close of one answers 0, and the last closes the
    // engine's device.
    uint32_t holders = 0;
    while (stand.State(*c.device).bOpen && holders <= c.holders) {
        ASSERT_EQ(Run(Op::Close), ZEQ_S_OK);
        ++holders;
    }
    EXPECT_EQ(holders, c.holders);
    // And the device opens afresh.
    ASSERT_EQ(Run(Op::Open), ZEQ_S_OK);
    EXPECT_TRUE(stand.State(*c.device).bOpen);
    ASSERT_EQ(Run(Op::Close), ZEQ_S_OK);
}

INSTANTIATE_TEST_SUITE_P(Interleavings, AudioDeviceManagerThreads, ::testing::ValuesIn(kInterleavings),
                         CaseName<Interleaving>);

// One recorder started on two threads: A stands in the engine's open of the
// microphone while B's start finds A's open under way; then the engine
// answers A. Each caller is told what the one open came to, so that nobody
// told "started" holds a closed device.
struct RecorderStart {
    const char* name;
    int32_t refusal;  // what the engine answers A's open (0: it serves it)
    ZEQRESULT answer; // each caller's
    bool bEngineOpen; // the engine's device afterwards
};

const RecorderStart kRecorderStarts[] = {
    {"WhileTheFirstStartOpens", 0, ZEQ_S_OK, true},
    {"WhileTheFirstStartIsRefused", -6, -6, false},
};

constexpr const char* kWaitsForTheOpen =
    "CZeqDeviceOpening::Want, another thread opens the device, waiting for its answer";

class AudioRecorderStartThreads : public ::testing::TestWithParam<RecorderStart> {
protected:
    AudioRecorderStartThreads()
    {
        (void)recorder->Init();
        stand.manager->AddRef();
        recorder->SetAudioDeviceMgrSink(stand.manager.get());
        EXPECT_EQ(recorder->Open(mic.get(), nullptr), ZEQ_S_OK);
    }
    ~AudioRecorderStartThreads() override
    {
        tavaudioengine::testing::SetDeviceManagerCallHook(nullptr);
        recorder->Release();
    }
    AudioRecorderStartThreads(const AudioRecorderStartThreads&) = delete;
    AudioRecorderStartThreads& operator=(const AudioRecorderStartThreads&) = delete;

    // Holds A's open of the microphone until B's start waits for it (or,
    // wrongly, answered without waiting); then sets up the engine's answer.
    // A watchdog turns a B that never gets there into a failure.
    void HoldAOnce(std::thread::id a, ZEQRESULT& bAnswer, std::atomic<bool>& bDone, std::thread& b)
    {
        tavaudioengine::testing::SetDeviceManagerCallHook(
            [this, a, &bAnswer, &bDone, &b](DeviceManagerCall call, const TavAEdeviceID* named) {
                if (call != DeviceManagerCall::OpenDevice || !named || named->flow != kMic.flow ||
                    std::this_thread::get_id() != a || held.exchange(true))
                    return;
                b = std::thread([this, &bAnswer, &bDone] {
                    bAnswer = recorder->StartRecord();
                    bDone = true;
                });
                const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (!bDone && !trace.Has(kWaitsForTheOpen) && std::chrono::steady_clock::now() < giveUp)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                if (!bDone && !trace.Has(kWaitsForTheOpen))
                    ADD_FAILURE() << "B's start neither waited for A's open nor answered";
                if (GetParam().refusal != 0)
                    tavaudioengine::testing::FailNextDeviceManagerCall(call, GetParam().refusal);
            });
    }

    zeqtest::StandInDeviceManager stand;
    corekit::testing::TraceCapture trace;
    ZeqRef<zeq::IZeqMediaDevice> mic = zeqtest::MakeAudioDevice(kMic);
    zeq::CZeqAudioRecordImp* const recorder = static_cast<zeq::CZeqAudioRecordImp*>(zeq::CreateLocalAudioRecord(5));
    std::atomic<bool> held{false};
};

TEST_P(AudioRecorderStartThreads, EachCallerGetsTheAnswerOfTheOneOpen)
{
    const RecorderStart& c = GetParam();
    ZEQRESULT bAnswer = ZEQ_E_FAIL;
    std::atomic<bool> bDone{false};
    std::thread b;
    HoldAOnce(std::this_thread::get_id(), bAnswer, bDone, b);
    const ZEQRESULT aAnswer = recorder->StartRecord();
    tavaudioengine::testing::SetDeviceManagerCallHook(nullptr);
    ASSERT_TRUE(held) << "A reached the open it was to stand in";
    b.join();
    tavaudioengine::testing::ClearDeviceManagerFailures();
    EXPECT_EQ(aAnswer, c.answer);
    EXPECT_EQ(bAnswer, c.answer) << "B was told what the open came to";
    EXPECT_EQ(stand.State(kMic).bOpen, c.bEngineOpen);
    // One stop closes what the two starts opened, and the recorder starts
    // afresh.
    EXPECT_EQ(recorder->StopRecord(), ZEQ_S_OK);
    EXPECT_FALSE(stand.State(kMic).bOpen);
    ASSERT_EQ(recorder->StartRecord(), ZEQ_S_OK);
    EXPECT_TRUE(stand.State(kMic).bOpen);
    EXPECT_EQ(recorder->StopRecord(), ZEQ_S_OK);
}

INSTANTIATE_TEST_SUITE_P(Interleavings, AudioRecorderStartThreads, ::testing::ValuesIn(kRecorderStarts),
                         CaseName<RecorderStart>);

} // namespace
