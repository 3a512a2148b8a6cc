// The volume controllers under torture: application threads loop over the
// controllers' calls while the system raises volume, mute, duck and device
// changes, an observer sets the volume from inside its callback on thread 0,
// and the engine's controls tell their sinks of a change before they return
// from it. A call that never returns fails the case through the watchdog.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "TortureSupport.h"
#include "fakes/VolumeControllerTestSupport.h"

namespace zeqtest {
namespace {

using zeq::CZeqAudioVolumeController;
namespace tav = tavaudioengine::testing;

constexpr auto kApp = zeq::ZeqAudioVolumeCtrlType_Application;
constexpr auto kSystem = zeq::ZeqAudioVolumeCtrlType_System;

// A playback controller with an observer that calls back into it; the last
// holder lets go of both, as the media engine does (Uninit, then Release).
struct ControllerBox {
    explicit ControllerBox(CZeqAudioVolumeController* made) : controller(made)
    {
        callingBack.action = [this] { (void)controller->SetVolume(30000 + calls.fetch_add(1) % 100, kApp); };
        (void)controller->AddObserver(&callingBack);
    }
    ~ControllerBox()
    {
        (void)controller->RemoveObserver(&callingBack);
        (void)controller->RemoveObserver(&visiting);
        controller->Uninit();
        controller->Release();
    }
    ControllerBox(const ControllerBox&) = delete;
    ControllerBox& operator=(const ControllerBox&) = delete;

    CZeqAudioVolumeController* const controller;
    std::atomic<uint32_t> calls{0};
    RecordingVolumeObserver callingBack;
    RecordingVolumeObserver visiting;
};
using Box = std::shared_ptr<ControllerBox>;

class AudioVolumeControllerTortureThreads : public VolumeControllerTest {
protected:
    static constexpr size_t kControllers = 3;

    void SetUp() override
    {
        VolumeControllerTest::SetUp();
        corekit::set_external_trace_mask(1);
        corekit::testing::SetThread0Mode(corekit::testing::Thread0Mode::Worker);
        tav::SetVolumeChangesWaitForSinks(true);
        for (auto& slot : slots)
            std::atomic_store(&slot, MakeBox());
    }
    void TearDown() override
    {
        Torture({}).Watched("release of the controllers", [this] {
            for (auto& slot : slots)
                std::atomic_store(&slot, Box());
            tav::WaitForVolumeNotifications();
            corekit::testing::WaitThread0Idle();
        });
        tav::ResetVolumeControls();
        VolumeControllerTest::TearDown();
    }

    Box MakeBox()
    {
        auto* made = static_cast<CZeqAudioVolumeController*>(zeq::CreateAudioVolumeContr(engine, zeq::ZeqDeviceOut));
        EXPECT_NE(made, nullptr);
        return std::make_shared<ControllerBox>(made);
    }
    Box Pick(uint32_t round) const { return std::atomic_load(&slots[round % kControllers]); }

    std::vector<TortureCall> Calls()
    {
        const std::string speaker = CoreId(speakers);
        auto on = [this](void (*call)(ControllerBox&, uint32_t)) {
            return [this, call](uint32_t round) { call(*Pick(round), round); };
        };
        return {
            {"SetVolume/GetVolume", on([](ControllerBox& b, uint32_t round) {
                 (void)b.controller->SetVolume(1000 + round % 50000, round % 2 ? kApp : kSystem);
                 (void)b.controller->GetVolume(kApp);
             })},
            {"Mute/UnMute/IsMute", on([](ControllerBox& b, uint32_t round) {
                 (void)(round % 2 ? b.controller->Mute(kSystem) : b.controller->UnMute(kSystem));
                 (void)b.controller->IsMute(kApp);
                 (void)b.controller->IsVolumeSettable(kApp);
             })},
            {"GetDevice", on([](ControllerBox& b, uint32_t) {
                 zeq::IZeqMediaDevice* device = nullptr;
                 b.controller->GetDevice(&device);
                 if (device)
                     device->Release();
             })},
            {"AddObserver/RemoveObserver", on([](ControllerBox& b, uint32_t) {
                 (void)b.controller->AddObserver(&b.visiting);
                 (void)b.controller->RemoveObserver(&b.visiting);
             })},
            {"the system's volume, mute and duck", [speaker](uint32_t round) {
                 (void)tav::RaiseVolumeChange(1, speaker, 2000 + round % 1000, static_cast<int32_t>(round % 2));
                 (void)tav::RaiseMuteChange(1, speaker, round % 3 == 0, 0);
                 tav::RaiseDuck(1, speaker, round % 2 == 0);
                 if (round % 40 == 39)
                     tav::RaiseDeviceState(1, speaker, 0);
             }},
            {"Uninit and Release", [this](uint32_t round) {
                 (void)std::atomic_exchange(&slots[round % kControllers], MakeBox());
             }},
        };
    }

    Box slots[kControllers];
};

TEST_F(AudioVolumeControllerTortureThreads, CallsBesideAnEngineThatTellsItsSinksFirst)
{
    Torture torture(Calls());
    torture.Run(4);
    EXPECT_GT(torture.CallsMade(), 0u);
}

// The lock order on its own: ducks keep the engine's thread in the
// controller while the application changes the volume of an engine that
// waits for that thread.
TEST_F(AudioVolumeControllerTortureThreads, VolumeChangesBesideDucks)
{
    const std::string speaker = CoreId(speakers);
    Torture torture({
        {"RaiseDuck", [speaker](uint32_t round) { tav::RaiseDuck(1, speaker, round % 2 == 0); }},
        {"SetVolume/Mute", [this](uint32_t round) {
             const Box box = Pick(round);
             (void)box->controller->SetVolume(round % 60000, kApp);
             (void)(round % 2 ? box->controller->Mute(kApp) : box->controller->UnMute(kApp));
         }},
    });
    torture.Run(2);
    EXPECT_GT(torture.CallsMade(), 0u);
}

} // namespace
} // namespace zeqtest
