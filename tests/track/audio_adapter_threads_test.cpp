/*
 * Calls SendData from a second thread standing in for the engine while the main thread deletes the
 * transport or changes a track's renderers. Two tests use a bare transport; the last takes one
 * from a track and keeps its raw pointer in use throughout. A lock left held would show as a hang,
 * not as a failed check.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ZeqAudioDataExternalTransport.h"
#include "fakes/FakeMediaProcessing.h"
#include "fakes/RecordingAudioRenderer.h"
#include "fakes/TestTracks.h"

namespace {

using zeqtest::RecordingAudioRenderer;

// One 16-bit channel makes a 2-byte frame, so the 2-byte blocks here hold exactly one sample;
// 16000 frames of 2 bytes give 32000 bytes per second.
TavWaveFormat MonoWave() { return TavWaveFormat{28, 1, 1, 16000, 32000, 2, 16, 0, 0, {}}; }

// A renderer that raises is left behind with the transport free again: a
// block from another engine thread goes through.
TEST(AudioAdapterThreads, AThrowingRendererLeavesTheTransportUnlocked)
{
    RecordingAudioRenderer renderer;
    zeq::CZeqAudioDataExternalTransport transport;
    transport.SetExternalRenderer(&renderer);
    const TavWaveFormat wave = MonoWave();
    uint8_t block[2] = {};
    renderer.action = []() -> ZEQRESULT { throw 1; };
    ASSERT_EQ(transport.SendData(block, sizeof block, &wave, 0), ZEQ_E_FAIL);
    renderer.action = nullptr;
    ZEQRESULT other = ZEQ_E_FAIL;
    // Sent from another thread because a lock that its owner may enter again would hide a hold
    // left by the first call.
    std::thread engine([&] { other = transport.SendData(block, sizeof block, &wave, 0); });
    engine.join();
    EXPECT_EQ(other, ZEQ_S_OK);
}

// Deleting a transport waits for a block that is still being rendered.
TEST(AudioAdapterThreads, DeletionWaitsForTheRunningBlock)
{
    RecordingAudioRenderer renderer;
    auto* transport = new zeq::CZeqAudioDataExternalTransport();
    transport->SetExternalRenderer(&renderer);
    std::atomic<bool> rendering{false};
    std::atomic<bool> deleting{false};
    std::atomic<bool> rendered{false};
    renderer.action = [&]() -> ZEQRESULT {
        rendering = true;
        while (!deleting)
            std::this_thread::yield();
        // Gives a delete that did not wait the time to return early; rendered would then still be
        // false at the check.
        for (int i = 0; i < 10000; ++i)
            std::this_thread::yield();
        rendered = true;
        return ZEQ_S_OK;
    };
    const TavWaveFormat wave = MonoWave();
    uint8_t block[2] = {};
    std::thread engine([&] { (void)transport->SendData(block, sizeof block, &wave, 0); });
    while (!rendering)
        std::this_thread::yield();
    deleting = true;
    delete transport;
    // Read before the join, since after it the flag is true in either case.
    EXPECT_TRUE(rendered);
    engine.join();
}

// The application adds and removes renderers while the engine pushes
// blocks into a transport of the same track.
TEST(AudioAdapterThreads, TheListChangesWhileTheEngineDelivers)
{
    auto* track = new zeqtest::TestAudioTrack();
    track->AddRef();
    RecordingAudioRenderer steady;
    zeq::CZeqAudioDataExternalTransport* transport = track->AddExternalAudioDataRender(&steady, 4);
    ASSERT_NE(transport, nullptr);
    std::atomic<bool> stop{false};
    std::thread engine([&] {
        const TavWaveFormat wave = MonoWave();
        uint8_t block[2] = {};
        while (!stop)
            (void)transport->SendData(block, sizeof block, &wave, 0);
    });
    std::vector<RecordingAudioRenderer> others(8);
    zeqtest::FakeMediaProcessing processing;
    for (int round = 0; round < 50; ++round) {
        for (auto& other : others)
            EXPECT_NE(track->AddExternalAudioDataRender(&other, 5), nullptr);
        EXPECT_EQ(track->GetAudioExternalAudioDataTransport(&steady), transport);
        EXPECT_NE(track->GetMediaExternalProcessing(&processing), nullptr);
        for (auto& other : others)
            EXPECT_EQ(track->RemoveExternalAudioDataRender(&other), ZEQ_S_OK);
        EXPECT_EQ(track->DeleteMediaExternalProcessing(&processing), ZEQ_S_OK);
    }
    // Makes sure at least one block reached the renderer, even if the rounds ended before the
    // engine thread got going.
    while (steady.calls == 0)
        std::this_thread::yield();
    // The engine thread must end before Release, because it still uses the transport obtained from
    // the track.
    stop = true;
    engine.join();
    EXPECT_EQ(track->Release(), 0u);
}

} // namespace
