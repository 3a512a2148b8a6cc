// Camera sharing under concurrent owners: deliverers changing while the
// instance detaches and the engine calls back, an unplug racing the last
// detach, and two owners starting and stopping at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "ProcessDefaults.h"
#include "ZeqCameraAssistant.h"
#include "fakes/CameraOwnerFakes.h"
#include "kodo/testing.h"

namespace {

using zeqtest::RecordingDeliverer;
using zeqtest::RecordingOwner;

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
        std::thread deliverers([&] {
            while (!done.load()) {
                static_cast<void>(ia->AppendVideoDeliverer(&d1));
                static_cast<void>(ia->AppendVideoDeliverer(&d2));
                static_cast<void>(ia->RemoveVideoDeliverer(&d1));
                static_cast<void>(ia->RemoveVideoDeliverer(&d2));
            }
        });
        std::thread callbacks([&] {
            while (!done.load())
                static_cast<void>(
                    kodo::testing::RaiseEngineCallback(nullptr, kodo::testing::EngineCallback::Property, 1));
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(ia->Stop(), ZEQ_S_OK);
        EXPECT_EQ(m_assistant->DetachCaptureInstance(ia), ZEQ_S_OK);
        const size_t callsAtDetach = a.Calls().size();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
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

} // namespace
