#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>

#include "ProcessDefaults.h"
#include "ThreadProgress.h"
#include "TortureSupport.h"
#include "ZeqMediaEngine.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/AudioNotifierTestSupport.h"
#include "tavaudioengine/event_testing.h"
#include "trackvault/testing.h"
#include "zeq/IZeqAudioVolumeController.h"
#include "zeq/IZeqMediaDeviceNotifier.h"

namespace {

using corekit::ConfigData;

// Toggle 308 changes on another thread while engines make their audio
// environment and go away: a callback either finishes before its engine's
// destruction goes on, or never starts.
TEST(EngineAudioThreads, NoToggleCallbackOutlivesItsEngine)
{
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    corekit::set_external_trace_mask(2);
    zeqStore::testing::ResetStore();
    std::atomic<bool> stop{false};
    std::thread flipper([&] {
        bool value = false;
        while (!stop.load()) {
            zeqStore::testing::SetFeatureToggle(308, ConfigData(value));
            value = !value;
        }
    });
    for (int i = 0; i < 200; ++i) {
        auto* engine = new zeq::CZeqMediaEngine(false, 11);
        engine->AddRef();
        ASSERT_EQ(engine->InitAudioEnvironment(), ZEQ_S_OK);
        if (i % 2)
            engine->Uninit();
        engine->Release();
    }
    stop.store(true);
    flipper.join();
    EXPECT_EQ(zeqStore::testing::SubscriptionCount(), 0);
}

// Two first audio requests at once make one environment.
TEST(EngineAudioThreads, ConcurrentFirstRequestsMakeOneEnvironment)
{
    auto* engine = new zeq::CZeqMediaEngine(false, 12);
    engine->AddRef();
    std::atomic<int> failures{0};
    auto request = [&] {
        uint8_t value = 1;
        if (engine->SetAudioEngineInfo(&value, 1, static_cast<zeq::ZeqMediaInfo_AudioEngine>(6)) != ZEQ_S_OK)
            failures.fetch_add(1);
    };
    std::thread first(request);
    std::thread second(request);
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_TRUE(engine->IsAudioEnvironmentInited());
    EXPECT_EQ(zeqStore::testing::SubscriptionCount(), 1);
    engine->Release();
}

// A device observer told on thread 0 asks the engine for an audio object
// while the application's thread releases the engine's audio environment,
// which waits for that delivery: both return, and the engine is whole.
TEST(EngineAudioThreads, DeviceObserverCallsAFactoryWhileTheEnvironmentIsReleased)
{
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    corekit::testing::SetThread0Mode(corekit::testing::Thread0Mode::Worker);
    auto* engine = new zeq::CZeqMediaEngine(false, 13);
    engine->AddRef();
    zeq::IZeqMediaDeviceNotifier* notifier = nullptr;
    ASSERT_EQ(engine->CreateMediaDevicesNotifier(zeq::ZeqMediaType_Audio, zeq::ZeqDeviceIn, &notifier), ZEQ_S_OK);

    zeqtest::ThreadProgress inCallback;
    zeqtest::ThreadProgress releasing;
    zeqtest::RecordingDeviceObserver observer;
    bool acted = false;
    observer.action = [&] {
        if (std::exchange(acted, true))
            return;
        inCallback.Tick();
        releasing.WaitFor(1);
        // Lets the release get as far as it can before the request; the
        // outcome does not depend on it.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        zeq::IZeqAudioVolumeController* controller = nullptr;
        if (engine->CreateAudioVolumeController(&controller, zeq::ZeqDeviceIn) == ZEQ_S_OK)
            controller->Release();
    };
    ASSERT_EQ(notifier->AddObserver(&observer), ZEQ_S_OK);
    const TavAEdeviceID mic = tavaudioengine::testing::MakeDeviceRecord(0, 1, "Mic", "Mic-1");
    zeqtest::Torture watch({});
    watch.Watched("Uninit", [&] {
        tavaudioengine::testing::RaiseDeviceChange(&mic, TAVAE_DEVICE_PLUGIN);
        inCallback.WaitFor(1);
        releasing.Tick();
        engine->Uninit();
        corekit::testing::WaitThread0Idle();
    });
    EXPECT_EQ(observer.Events().size(), 1u);
    EXPECT_EQ(notifier->AddObserver(&observer), ZEQ_E_NOTFOUND) << "the notifier was shut down";
    notifier->Release();

    // The environment can be made again once the release is over.
    zeq::IZeqAudioVolumeController* controller = nullptr;
    ASSERT_EQ(engine->CreateAudioVolumeController(&controller, zeq::ZeqDeviceIn), ZEQ_S_OK);
    controller->Release();
    engine->Release();
}

} // namespace
