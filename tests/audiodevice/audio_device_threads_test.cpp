// Device objects are called from the application's threads and from
// thread 0 at once. These tests give ThreadSanitizer something to look at:
// the shared trace counters, the engine enumerator's holds and the engine's
// device selection.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ZeqAudioDeviceController.h"
#include "fakes/AudioDeviceTestSupport.h"

namespace {

using zeqtest::ZeqRef;

// Rounds and threads are told apart by parity below, so both counts need to take in odd and even
// values; 4 threads of 300 rounds give 1200 passes.
constexpr int kThreads = 4;
constexpr int kRounds = 300;

TEST(AudioDeviceThreads, ListsDevicesAndControllerSharedByThreads)
{
    zeqtest::StandInAudioEngine engine;
    corekit::set_external_trace_mask(2);
    corekit::testing::TraceCapture capture;
    ZeqRef<zeq::IZeqMediaDeviceEnumerator> shared(zeq::CreateAudioEnumerator(engine.enumerator(), zeq::ZeqDeviceIn));
    ZeqRef<zeq::IZeqMediaDevice> headset = zeqtest::ListedDevice(engine.enumerator(), 1, 1);
    ZeqRef<zeq::IZeqAudioDeviceController> controller(zeq::CreateAudioDeviceContr(engine.weak()));
    // The baseline is read once the three shared objects exist, so their own holds are in it and a
    // later difference comes from the rounds.
    const uint32_t refs = engine.EnumeratorRefs();
    std::atomic<int> failures{0};

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                int count = 0;
                ZeqRef<zeq::IZeqMediaDevice> d;
                char name[64];
                int iLen = sizeof name;
                // The chain stops at its first failing step, so a round adds at most one failure.
                // Odd rounds take device 1, which has to match the headset, and even rounds device
                // 0, which must not; threads 0 and 2 also ask for the default device.
                const bool ok = shared->GetDeviceNumber(count) == ZEQ_S_OK && count == 2 &&
                                shared->GetDevice(i % 2, d.out()) == ZEQ_S_OK &&
                                d->GetFriendlyName(name, iLen) == ZEQ_S_OK && d->IsSameDevice(d.get()) == ZEQ_S_OK &&
                                shared->IsSameUSBDevice(d.get(), headset.get()) == (i % 2 == 1) &&
                                controller->SetCaptureDevice(d.get()) == ZEQ_S_OK &&
                                controller->GetCaptureDevice(d.out()) == ZEQ_S_OK &&
                                (t % 2 || controller->GetDefaultDevice(d.out(), zeq::ZeqDeviceOut) == ZEQ_S_OK);
                if (!ok)
                    failures.fetch_add(1);
            }
        });
    }
    // Joining first ends every use of the shared objects and destroys each round's device
    // reference, so both checks below read settled values.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(engine.EnumeratorRefs(), refs) << "every hold given back";
}

} // namespace
