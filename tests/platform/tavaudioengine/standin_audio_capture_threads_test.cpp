#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Eventually.h"
#include "StandInSendSupport.h"
#include "tavaudioengine/TavAEPayloadType.h"

namespace {

namespace tt = tavaudioengine::testing;
using namespace std::chrono_literals;

using zeqtest::Eventually;

// Counts the packets it gets and notes any that come while it is not
// registered.
class GuardedTransport : public zeqtest::RecordingTransport {
public:
    int32_t SendPacket(int32_t channelId, TAV_RtpMediaData* data) override
    {
        // The flag is read on entry, on the engine's thread, before anything is recorded, so a
        // call that arrives after the test has taken the transport back counts as a stray even if
        // recording it takes a while.
        if (!registered.load())
            ++strays;
        ++sent;
        return zeqtest::RecordingTransport::SendPacket(channelId, data);
    }
    std::atomic<bool> registered{false};
    std::atomic<int> strays{0};
    std::atomic<int> sent{0};
};

class StandInAudioCaptureThreads : public zeqtest::StandInSendTest {};

TEST_F(StandInAudioCaptureThreads, TheCaptureThreadSendsUntilCaptureStops)
{
    const int32_t ch = MakeChannel(TAVAE_OPUS);
    ASSERT_EQ(wrapper->StartCapture(ch), 0);
    tt::EngineSendState state;
    ASSERT_TRUE(tt::GetEngineSendState(engine.get(), state));
    EXPECT_TRUE(state.bCaptureRunning);
    ASSERT_TRUE(Eventually([&] { return transport.Count() >= 10; }));
    ASSERT_EQ(wrapper->StopCapture(ch), 0);
    const size_t stopped = transport.Count();
    // 50 ms is more than two packet intervals of 20 ms, so a thread still running would raise the
    // count.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(transport.Count(), stopped) << "no packet once StopCapture returned";
    ASSERT_TRUE(tt::GetEngineSendState(engine.get(), state));
    EXPECT_FALSE(state.bCaptureRunning);
    const auto packets = transport.Packets();
    for (size_t i = 1; i < packets.size(); ++i) {
        // At 48 kHz 960 samples are 20 ms, the same step as the 20000 microseconds of capture
        // time; a dropped or repeated block would break one or both.
        EXPECT_EQ(packets[i].data.uRtpTimestamp, packets[i - 1].data.uRtpTimestamp + 960);
        EXPECT_EQ(packets[i].data.engine.CaptureTimeUs(), packets[i - 1].data.engine.CaptureTimeUs() + 20000);
    }
}

TEST_F(StandInAudioCaptureThreads, TransportsComeAndGoWhileTheEngineSends)
{
    GuardedTransport guarded;
    // This channel is created directly instead of with MakeChannel, so it has no transport until
    // the loop registers one, and capture runs with nothing to send to in between.
    const int32_t ch = engine->CreateRecordChannel(0);
    ASSERT_EQ(engine->SetSendCodec(ch, zeqtest::EngineCodec(*engine, TAVAE_G711_ULAW), false), 0);
    ASSERT_EQ(wrapper->StartCapture(ch), 0);
    for (int round = 0; round < 40; ++round) {
        // The flag goes up before the registration and comes down only once
        // UnregisterAudioTransport has returned. In any other order a packet sent quite properly
        // could be counted as a stray.
        guarded.registered.store(true);
        ASSERT_EQ(engine->RegisterAudioTransport(ch, &guarded), 0);
        const int before = guarded.sent.load();
        // Rounds 0, 8, 16, 24 and 32 wait for a packet; the others take the transport back at
        // once, possibly in the middle of a send. The five waits also guarantee that the final
        // count of sent packets is above zero.
        if (round % 8 == 0) {
            ASSERT_TRUE(Eventually([&] { return guarded.sent.load() > before; }));
        }
        ASSERT_EQ(engine->UnregisterAudioTransport(ch, &guarded), 0);
        guarded.registered.store(false);
        if (round % 5 == 0) {
            ASSERT_EQ(wrapper->StopCapture(ch), 0);
            ASSERT_EQ(wrapper->StartCapture(ch), 0);
        }
    }
    ASSERT_EQ(wrapper->StopCapture(ch), 0);
    EXPECT_EQ(guarded.strays.load(), 0) << "a transport taken back is never called";
    EXPECT_GT(guarded.sent.load(), 0);
}

TEST_F(StandInAudioCaptureThreads, ChannelsStartAndStopFromSeveralThreads)
{
    const int32_t a = MakeChannel(TAVAE_G711_ALAW);
    zeqtest::RecordingTransport other;
    const int32_t b = engine->CreateRecordChannel(0);
    ASSERT_EQ(engine->RegisterAudioTransport(b, &other), 0);
    ASSERT_EQ(engine->SetSendCodec(b, zeqtest::EngineCodec(*engine, TAVAE_OPUS), false), 0);
    // EXPECT lets the loop go on after a failure, so a start is still followed by its stop. The
    // two threads run this at the same time on channels of one engine.
    auto churn = [&](int32_t ch) {
        for (int i = 0; i < 30; ++i) {
            EXPECT_EQ(wrapper->StartCapture(ch), 0);
            std::this_thread::sleep_for(2ms);
            EXPECT_EQ(wrapper->StopCapture(ch), 0);
        }
    };
    std::thread first(churn, a);
    std::thread second(churn, b);
    std::thread pacing([] {
        for (int i = 0; i < 10; ++i) {
            // Even passes set Manual and odd ones RealTime, so audio is driven by AdvanceAudio and
            // by the clock in turn while the channels start and stop.
            tt::SetAudioPacing(i % 2 ? tt::AudioPacing::RealTime : tt::AudioPacing::Manual);
            tt::AdvanceAudio(30);
            std::this_thread::sleep_for(3ms);
        }
        tt::SetAudioPacing(tt::AudioPacing::RealTime);
    });
    // All three threads use locals of this test or shared pacing, so they are joined before the
    // state is read and before the locals go.
    first.join();
    second.join();
    pacing.join();
    tt::EngineSendState state;
    ASSERT_TRUE(tt::GetEngineSendState(engine.get(), state));
    EXPECT_FALSE(state.bCaptureRunning) << "the device ends with the last channel";
}

// Holds the engine and lets go of it from inside a packet, as a transport
// whose track outlived its call does.
class ReleasingTransport : public zeqtest::RecordingTransport {
public:
    int32_t SendPacket(int32_t channelId, TAV_RtpMediaData* data) override
    {
        zeqtest::RecordingTransport::SendPacket(channelId, data);
        // Declared outside the locked block: the reference moves out under the mutex, but is
        // dropped after the lock is released, so the engine's destructor does not run with
        // holdMutex held.
        std::shared_ptr<ITavAudioEngine> last;
        {
            std::lock_guard<std::mutex> lock(holdMutex);
            if (++calls == 3)
                last = std::move(held);
        }
        last.reset(); // the engine ends here, on its capture thread
        return 0;
    }
    std::mutex holdMutex;
    std::shared_ptr<ITavAudioEngine> held;
    int calls = 0;
};

TEST_F(StandInAudioCaptureThreads, TheEngineMayEndInsideAPacket)
{
    ReleasingTransport releasing;
    const int32_t ch = engine->CreateRecordChannel(0);
    ASSERT_EQ(engine->RegisterAudioTransport(ch, &releasing), 0);
    ASSERT_EQ(engine->SetSendCodec(ch, zeqtest::EngineCodec(*engine, TAVAE_G711_ULAW), false), 0);
    ASSERT_EQ(wrapper->StartCapture(ch), 0);
    std::weak_ptr<ITavAudioEngine> watch = engine;
    {
        // Capture already runs, so SendPacket may be looking at held on the other thread.
        std::lock_guard<std::mutex> lock(releasing.holdMutex);
        releasing.held = engine;
    }
    // The fixture's engine and wrapper and the manager's instance are let go, so that the
    // transport's reference can be the last one. The weak pointer watches the end without putting
    // it off.
    engine.reset();
    wrapper.reset();
    ASSERT_EQ(CTavAudioEngineWrapperManager::ReleaseInstance(kCallId), 0);
    ASSERT_TRUE(Eventually([&] { return watch.expired(); }));
    const size_t last = releasing.Count();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(releasing.Count(), last);
    // The packet is recorded before the reference is dropped, so the third one, inside which the
    // engine ends, is counted too.
    EXPECT_EQ(last, 3u);
}

// The processing switches are turned while the capture thread runs the
// canceller and the preprocessor on its blocks and the playback thread
// hands them its own (and the device's echo takes them): packets keep
// coming, every 20 ms.
TEST_F(StandInAudioCaptureThreads, ProcessingSwitchesTurnWhileTheCaptureThreadRuns)
{
    const int32_t ch = MakeChannel(TAVAE_G711_ULAW);
    ASSERT_EQ(wrapper->StartPlayback(), 0);
    ASSERT_EQ(wrapper->StartCapture(ch), 0);
    for (int round = 0; round < 40; ++round) {
        // The switches turn with periods of 2, 3, 4, 5 and 7 rounds, so they meet in many
        // combinations; echo comes on at rounds 0, 6, 12 and goes off at 3, 9, 15 and so on.
        ASSERT_EQ(engine->SetNSStatus(round % 2 == 0, 1), 0);
        ASSERT_EQ(engine->SetAGCStatus(round % 3 == 0, 2, 0), 0);
        ASSERT_EQ(engine->SetECStatus(round % 4 < 2, 0), 0);
        ASSERT_EQ(engine->SetDelayEstEx(round % 5 == 0), 0);
        ASSERT_EQ(engine->SetLessEchoMode(round % 3 == 1), 0);
        ASSERT_EQ(engine->SetMusicMode(round % 7 == 3), 0);
        if (round % 6 == 0)
            ASSERT_EQ(tavaudioengine::testing::SetCaptureDeviceEcho(engine.get(), 60, -6.0), 0);
        else if (round % 6 == 3)
            tavaudioengine::testing::CaptureDeviceEchoOff(engine.get());
        const size_t before = transport.Count();
        if (round % 8 == 0) {
            ASSERT_TRUE(Eventually([&] { return transport.Count() > before; }));
        }
    }
    ASSERT_EQ(wrapper->StopCapture(ch), 0);
    ASSERT_EQ(wrapper->StopPlayback(), 0);
    // For G.711 20 ms are 160 samples at 8 kHz. The step must hold across every switch, so a block
    // lost or sent twice while one was turned would show here.
    const auto packets = transport.Packets();
    ASSERT_FALSE(packets.empty());
    for (size_t i = 1; i < packets.size(); ++i)
        EXPECT_EQ(packets[i].data.uRtpTimestamp, packets[i - 1].data.uRtpTimestamp + 160);
}

} // namespace
