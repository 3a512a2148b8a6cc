// Camera sharing under concurrent owners: deliverers changing while the
// instance detaches and the engine calls back, an unplug racing the last
// detach, two owners starting and stopping at once, and owners and filters
// that call back into the sharing layer from the engine's threads while
// other owners come and go.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ProcessDefaults.h"
#include "ThreadProgress.h"
#include "TortureSupport.h"
#include "ZeqCameraAssistant.h"
#include "corekit/testing.h"
#include "fakes/CameraOwnerFakes.h"
#include "kodo/testing.h"

namespace {

using zeqtest::RecordingDeliverer;
using zeqtest::RecordingOwner;
using zeqtest::Torture;

// Looks its instance up from the callbacks an application's observer sees
// first, as the camera track does: that takes the assistant's lock on the
// engine's thread.
class CallingBackOwner : public RecordingOwner {
public:
    explicit CallingBackOwner(zeq::CZeqCameraAssistant* assistant) : m_assistant(assistant) {}
    int32_t OnStarted(kodo::IVyrVideoCapDevice* device, int result, long long value) override
    {
        CallBack();
        return RecordingOwner::OnStarted(device, result, value);
    }
    int32_t OnCameraResume(kodo::IVyrVideoCapDevice* device) override
    {
        CallBack();
        return RecordingOwner::OnCameraResume(device);
    }

private:
    void CallBack()
    {
        if (zeq::CCaptureInstance* instance = m_assistant->QueryCaptureInstance(this)) {
            static_cast<void>(instance->GetDeviceCapsTime());
            static_cast<void>(instance->GetOption(kodo::VyrCapEngineOption_BGRAOutput));
            instance->Release();
        }
    }
    zeq::CZeqCameraAssistant* const m_assistant;
};

// A filter that, from inside each delivery, asks the assistant for its
// owner's instance (as a chained filter reporting its status does).
class CallingBackDeliverer : public RecordingDeliverer {
public:
    CallingBackDeliverer(zeq::CZeqCameraAssistant* assistant, kodo::IVyrVideoCapEngineSink* owner)
        : m_assistant(assistant), m_owner(owner)
    {}
    int32_t DeliverImage(kodo::IVyrVideoSample* sample) override
    {
        if (zeq::CCaptureInstance* instance = m_assistant->QueryCaptureInstance(m_owner))
            instance->Release();
        return RecordingDeliverer::DeliverImage(sample);
    }

private:
    zeq::CZeqCameraAssistant* const m_assistant;
    kodo::IVyrVideoCapEngineSink* const m_owner;
};

class CameraSharingThreads : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        m_camera = zeqtest::CameraDevice(0);
        ASSERT_NE(m_camera, nullptr);
        m_assistant = zeq::CZeqCameraAssistant::Instance();
        ASSERT_NE(m_assistant, nullptr);
    }
    void TearDown() override
    {
        if (m_camera)
            m_camera->Release();
    }

    zeq::IZeqMediaDevice* m_camera = nullptr;
    zeq::CZeqCameraAssistant* m_assistant = nullptr;
};

TEST_F(CameraSharingThreads, DeliverersChangeWhileTheInstanceDetachesAndTheEngineCallsBack)
{
    for (int round = 0; round < 10; ++round) {
        RecordingOwner a, b;
        RecordingDeliverer d1, d2;
        zeq::CCaptureInstance* ia = m_assistant->AttachCaptureInstance(&a, m_camera);
        zeq::CCaptureInstance* ib = m_assistant->AttachCaptureInstance(&b, m_camera);
        ASSERT_NE(ia, nullptr);
        ASSERT_NE(ib, nullptr);
        ia->AddRef(); // the owner's own reference keeps the instance past its detach
        ASSERT_EQ(ia->Start(true), ZEQ_S_OK);
        ASSERT_EQ(ib->Start(true), ZEQ_S_OK);
        std::atomic<bool> done{false};
        zeqtest::ThreadProgress changes;
        zeqtest::ThreadProgress raised;
        std::thread deliverers([&] {
            while (!done.load()) {
                static_cast<void>(ia->AppendVideoDeliverer(&d1));
                static_cast<void>(ia->AppendVideoDeliverer(&d2));
                static_cast<void>(ia->RemoveVideoDeliverer(&d1));
                static_cast<void>(ia->RemoveVideoDeliverer(&d2));
                changes.Tick();
            }
        });
        std::thread callbacks([&] {
            while (!done.load()) {
                if (kodo::testing::RaiseEngineCallback(nullptr, kodo::testing::EngineCallback::Property, 1))
                    raised.Tick();
            }
        });
        // Both threads under way before the instance goes.
        changes.WaitFor(1);
        raised.WaitFor(1);
        EXPECT_EQ(ia->Stop(), ZEQ_S_OK);
        EXPECT_EQ(m_assistant->DetachCaptureInstance(ia), ZEQ_S_OK);
        const size_t callsAtDetach = a.Calls().size();
        // A round of deliverer changes, and a callback raised only after
        // the detach returned (the one after the next to end).
        changes.WaitFor(changes.Count() + 1);
        raised.WaitFor(raised.Count() + 2);
        done.store(true);
        deliverers.join();
        callbacks.join();
        ASSERT_EQ(ib->Stop(), ZEQ_S_OK);
        ASSERT_EQ(m_assistant->DetachCaptureInstance(ib), ZEQ_S_OK);
        EXPECT_EQ(a.Calls().size(), callsAtDetach) << "a callback after the detach";
        ia->Release();
        EXPECT_EQ(kodo::testing::LiveCaptureEngines(), 0);
        EXPECT_EQ(d1.References(), 1u);
        EXPECT_EQ(d2.References(), 1u);
    }
}

TEST_F(CameraSharingThreads, UnplugWhileTheLastOwnerDetaches)
{
    for (int round = 0; round < 10; ++round) {
        kodo::testing::ResetCameras();
        zeq::IZeqMediaDevice* camera = zeqtest::CameraDevice(0);
        ASSERT_NE(camera, nullptr);
        RecordingOwner a;
        RecordingDeliverer d;
        zeq::CCaptureInstance* ia = m_assistant->AttachCaptureInstance(&a, camera);
        ASSERT_NE(ia, nullptr);
        ASSERT_EQ(ia->AppendVideoDeliverer(&d), ZEQ_S_OK);
        ASSERT_EQ(ia->Start(true), ZEQ_S_OK);
        std::thread unplug([] { static_cast<void>(kodo::testing::RemoveCamera("kodo-camera-0")); });
        EXPECT_EQ(m_assistant->DetachCaptureInstance(ia), ZEQ_S_OK);
        const size_t callsAtDetach = a.Calls().size();
        unplug.join();
        kodo::testing::WaitForCameraNotifications();
        EXPECT_EQ(a.Calls().size(), callsAtDetach) << "a callback after the detach";
        EXPECT_EQ(kodo::testing::LiveCaptureEngines(), 0);
        EXPECT_EQ(d.References(), 1u);
        camera->Release();
    }
}

TEST_F(CameraSharingThreads, TwoOwnersStartAndStopAtOnce)
{
    RecordingOwner a, b;
    RecordingDeliverer da, db;
    zeq::CCaptureInstance* ia = m_assistant->AttachCaptureInstance(&a, m_camera);
    zeq::CCaptureInstance* ib = m_assistant->AttachCaptureInstance(&b, m_camera);
    ASSERT_EQ(ia->AppendVideoDeliverer(&da), ZEQ_S_OK);
    ASSERT_EQ(ib->AppendVideoDeliverer(&db), ZEQ_S_OK);
    auto run = [](zeq::CCaptureInstance* instance) {
        for (int i = 0; i < 30; ++i) {
            static_cast<void>(instance->Start(i % 2 == 0));
            static_cast<void>(instance->Stop());
        }
    };
    std::thread first(run, ia);
    std::thread second(run, ib);
    first.join();
    second.join();
    EXPECT_FALSE(ia->IsStarted());
    EXPECT_FALSE(ib->IsStarted());
    // Both stopped: a start after that captures again for its owner.
    ASSERT_EQ(ia->Start(true), ZEQ_S_OK);
    ASSERT_EQ(ia->Stop(), ZEQ_S_OK);
    EXPECT_EQ(m_assistant->DetachCaptureInstance(ia), ZEQ_S_OK);
    EXPECT_EQ(m_assistant->DetachCaptureInstance(ib), ZEQ_S_OK);
    EXPECT_EQ(kodo::testing::LiveCaptureEngines(), 0);
    EXPECT_EQ(da.References(), 1u);
    EXPECT_EQ(db.References(), 1u);
}

// Each owner's set replaces its stored value while the other owner's merge
// compares against it.
TEST_F(CameraSharingThreads, TwoOwnersSetTheSameOptionAtOnce)
{
    RecordingOwner a, b;
    zeq::CCaptureInstance* ia = m_assistant->AttachCaptureInstance(&a, m_camera);
    zeq::CCaptureInstance* ib = m_assistant->AttachCaptureInstance(&b, m_camera);
    ASSERT_NE(ia, nullptr);
    ASSERT_NE(ib, nullptr);
    ASSERT_EQ(ia->Start(true), ZEQ_S_OK);
    auto toggle = [](zeq::CCaptureInstance* instance) {
        for (int i = 0; i < 400; ++i) {
            uint8_t on = static_cast<uint8_t>(i % 2);
            static_cast<void>(instance->SetOption(kodo::VyrCapEngineOption_BGRAOutput, &on, sizeof on));
        }
    };
    std::thread first(toggle, ia);
    std::thread second(toggle, ib);
    first.join();
    second.join();
    EXPECT_EQ(ia->GetOption(kodo::VyrCapEngineOption_BGRAOutput)->value[0], 1);
    EXPECT_EQ(ib->GetOption(kodo::VyrCapEngineOption_BGRAOutput)->value[0], 1);
    ASSERT_EQ(ia->Stop(), ZEQ_S_OK);
    EXPECT_EQ(m_assistant->DetachCaptureInstance(ia), ZEQ_S_OK);
    EXPECT_EQ(m_assistant->DetachCaptureInstance(ib), ZEQ_S_OK);
    EXPECT_EQ(kodo::testing::LiveCaptureEngines(), 0);
}

// Owner A looks its instance up from OnCameraResume (assistant lock on the
// engine's thread) while owner B attaches and detaches (assistant lock, then
// the camera's): the camera must not hold its lock while it calls A.
TEST_F(CameraSharingThreads, AnOwnerCallingBackFromItsCallbackWhileAnotherAttaches)
{
    CallingBackOwner a(m_assistant);
    RecordingOwner b;
    zeq::CCaptureInstance* ia = m_assistant->AttachCaptureInstance(&a, m_camera);
    ASSERT_NE(ia, nullptr);
    ASSERT_EQ(ia->Start(true), ZEQ_S_OK);
    Torture torture({
        {"resume", [](uint32_t) {
             static_cast<void>(kodo::testing::RaiseEngineCallback(nullptr, kodo::testing::EngineCallback::Resume));
         }},
        {"b attaches and detaches", [&](uint32_t) {
             if (zeq::CCaptureInstance* ib = m_assistant->AttachCaptureInstance(&b, m_camera))
                 static_cast<void>(m_assistant->DetachCaptureInstance(ib));
         }},
    });
    torture.Run(4);
    torture.Watched("a leaves", [&] {
        EXPECT_EQ(ia->Stop(), ZEQ_S_OK);
        EXPECT_EQ(m_assistant->DetachCaptureInstance(ia), ZEQ_S_OK);
    });
    EXPECT_EQ(kodo::testing::LiveCaptureEngines(), 0);
}

// A filter of owner A asks the assistant for A's instance from inside each
// delivery while owner B, with a filter of its own on the same engine,
// joins and leaves: B's detach waits for the delivery in progress, so it
// must not hold the assistant's lock (nor the camera's) while it waits.
TEST_F(CameraSharingThreads, AFilterCallingTheAssistantFromADeliveryWhileAnOwnerLeaves)
{
    kodo::testing::SetManualPacing(nullptr, true);
    RecordingOwner a, b;
    CallingBackDeliverer fa(m_assistant, &a);
    CallingBackDeliverer fb(m_assistant, &b);
    zeq::CCaptureInstance* ia = m_assistant->AttachCaptureInstance(&a, m_camera);
    ASSERT_NE(ia, nullptr);
    ASSERT_EQ(ia->AppendVideoDeliverer(&fa), ZEQ_S_OK);
    ASSERT_EQ(ia->Start(true), ZEQ_S_OK);
    std::mutex leaving; // one B at a time: an owner holds one instance
    Torture torture({
        {"frames", [](uint32_t) { static_cast<void>(kodo::testing::StepFrames(nullptr, 2)); }},
        {"b joins and leaves", [&](uint32_t) {
             std::lock_guard<std::mutex> one(leaving);
             zeq::CCaptureInstance* ib = m_assistant->AttachCaptureInstance(&b, m_camera);
             if (!ib)
                 return;
             static_cast<void>(ib->AppendVideoDeliverer(&fb));
             static_cast<void>(ib->Start(true));
             static_cast<void>(m_assistant->DetachCaptureInstance(ib));
         }},
    });
    torture.Run(4);
    torture.Watched("a leaves", [&] {
        EXPECT_EQ(ia->Stop(), ZEQ_S_OK);
        EXPECT_EQ(m_assistant->DetachCaptureInstance(ia), ZEQ_S_OK);
    });
    EXPECT_EQ(kodo::testing::LiveCaptureEngines(), 0);
    EXPECT_EQ(fa.References(), 1u);
    EXPECT_EQ(fb.References(), 1u);
    EXPECT_GT(fa.Frames(), 0u);
}

// Two owners starting at once on a camera without an engine make one
// engine between them.
TEST_F(CameraSharingThreads, TwoFirstStartsMakeOneEngine)
{
    for (int round = 0; round < 100; ++round) {
        RecordingOwner a, b;
        zeq::CCaptureInstance* ia = m_assistant->AttachCaptureInstance(&a, m_camera);
        zeq::CCaptureInstance* ib = m_assistant->AttachCaptureInstance(&b, m_camera);
        ASSERT_NE(ia, nullptr);
        ASSERT_NE(ib, nullptr);
        std::atomic<int> ready{0};
        auto start = [&ready](zeq::CCaptureInstance* instance) {
            ready.fetch_add(1);
            while (ready.load() < 2) {
            }
            static_cast<void>(instance->Start(false));
        };
        {
            corekit::testing::CallJournal journal;
            std::thread first(start, ia);
            std::thread second(start, ib);
            first.join();
            second.join();
            const std::vector<std::string> calls = journal.Calls();
            const auto made = std::count_if(calls.begin(), calls.end(), [](const std::string& call) {
                return call.rfind("kodo::KodoVyrCreateVideoCapEngine(", 0) == 0;
            });
            ASSERT_EQ(made, 1) << "round " << round;
        }
        EXPECT_EQ(ia->Stop(), ZEQ_S_OK);
        EXPECT_EQ(ib->Stop(), ZEQ_S_OK);
        EXPECT_EQ(m_assistant->DetachCaptureInstance(ia), ZEQ_S_OK);
        EXPECT_EQ(m_assistant->DetachCaptureInstance(ib), ZEQ_S_OK);
        ASSERT_EQ(kodo::testing::LiveCaptureEngines(), 0);
    }
}

} // namespace
