// The capture engine stand-in's deliverer removal and sink change against
// deliveries and callbacks that follow one another without a pause: each
// waits for the one in progress when it was asked, and no later one reaches
// what was taken away.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ProcessDefaults.h"
#include "TortureSupport.h"
#include "fakes/CameraOwnerFakes.h"
#include "kodo/IVyrEnumVideoCapDevice.h"
#include "kodo/IVyrVideoCapDevice.h"
#include "kodo/IVyrVideoCapEngine.h"
#include "kodo/IVyrVideoDeliverer.h"
#include "kodo/testing.h"
#include "kodo/vyrclient.h"

namespace {

using StandInCaptureRemovalThreads = zeqtest::ProcessDefaultsTest;

// Counts its pictures; as the test asks, holds the first delivery until
// let go and every later one until the removal has returned.
class HoldingDeliverer : public kodo::IVyrVideoDeliverer {
public:
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    int32_t QueryInterface(const kodo::VyrInterfaceId&, void** out) override
    {
        *out = nullptr;
        return -1;
    }
    int32_t DeliverImage(kodo::IVyrVideoSample*) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_pictures;
        m_changed.notify_all();
        if (m_holds)
            m_changed.wait(lock, [&] { return m_pictures == 1 ? m_firstLetGo : m_removed; });
        return 0;
    }
    int32_t DeliverEnd() override { return 0; }

    void Hold() { m_holds = true; }
    void WaitForFirstPicture()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_pictures >= 1; });
    }
    void LetFirstGo() { Set(m_firstLetGo); }
    void RemovalReturned() { Set(m_removed); }
    int Pictures()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pictures;
    }

private:
    void Set(bool& flag)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        flag = true;
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_holds = false;
    bool m_firstLetGo = false;
    bool m_removed = false;
    int m_pictures = 0;
};

// As the old sink, holds its first callback until let go, after queueing a
// photo, whose callback then follows at once; as the new sink, holds that
// photo's callback until the sink change has returned.
class HoldingSink : public zeqtest::RecordingOwner {
public:
    explicit HoldingSink(kodo::IVyrVideoCapEngine* engine) : m_engine(engine) {}
    int32_t OnCameraResume(kodo::IVyrVideoCapDevice* device) override
    {
        EXPECT_EQ(m_engine->TakePhoto(), kodo::VYR_OK);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_entered = true;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_letGo; });
        lock.unlock();
        return RecordingOwner::OnCameraResume(device);
    }
    int32_t OnCapturePhotoOutput(kodo::IVyrVideoSample* sample) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_sinkChanged; });
        lock.unlock();
        return RecordingOwner::OnCapturePhotoOutput(sample);
    }
    void WaitUntilEntered()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_entered; });
    }
    void LetGo() { Set(m_letGo); }
    void SinkChanged() { Set(m_sinkChanged); }

private:
    void Set(bool& flag)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        flag = true;
        m_changed.notify_all();
    }

    kodo::IVyrVideoCapEngine* const m_engine;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_letGo = false;
    bool m_sinkChanged = false;
};

kodo::IVyrVideoCapEngine* MakeEngine(kodo::IVyrVideoCapDevice*& device)
{
    kodo::IVyrEnumVideoCapDevice* enumerator = nullptr;
    EXPECT_EQ(KodoVyrCreateEnumVideoCapDevice(0, &enumerator), 0);
    EXPECT_EQ(enumerator->Next(&device), 0);
    enumerator->Release();
    kodo::video_frame_struct_ wanted{};
    wanted.eRawType = 1;
    wanted.iWidth = 320;
    wanted.iHeight = 180;
    wanted.fFrameRate = 15.0f;
    kodo::IVyrVideoCapEngine* engine = nullptr;
    EXPECT_EQ(KodoVyrCreateVideoCapEngine(device, &wanted, nullptr, &engine), 0);
    return engine;
}

// Stepped pictures follow one another at once, and the second delivery
// lasts until the removal returns: a removal that waited for a pause
// between deliveries would never return.
TEST_F(StandInCaptureRemovalThreads, ARemovalWaitsOnlyForTheDeliveryInProgress)
{
    kodo::IVyrVideoCapDevice* device = nullptr;
    kodo::IVyrVideoCapEngine* engine = MakeEngine(device);
    ASSERT_NE(engine, nullptr);
    kodo::testing::SetManualPacing(engine, true);
    HoldingDeliverer slow;
    HoldingDeliverer removed;
    slow.Hold();
    ASSERT_EQ(engine->AppendVideoDeliverer(&slow), 0);
    ASSERT_EQ(engine->AppendVideoDeliverer(&removed), 0);
    ASSERT_EQ(engine->StartCapture(false), 0);
    std::thread stepper([engine] { EXPECT_EQ(kodo::testing::StepFrames(engine, 3), 3u); });
    slow.WaitForFirstPicture();
    zeqtest::Torture torture({});
    std::thread remover([&] {
        torture.Watched("RemoveVideoDeliverer", [&] { EXPECT_EQ(engine->RemoveVideoDeliverer(&removed), 0); });
        slow.RemovalReturned();
    });
    EXPECT_TRUE(kodo::testing::WaitForWaitingRemovals(engine, 1));
    slow.LetFirstGo();
    remover.join();
    stepper.join();
    EXPECT_EQ(slow.Pictures(), 3);
    EXPECT_EQ(removed.Pictures(), 1) << "only the delivery under way when it was removed";
    EXPECT_EQ(engine->StopCapture(), 0);
    EXPECT_EQ(engine->RemoveVideoDeliverer(&slow), 0);
    engine->Release();
    device->Release();
}

// A callback that another one queued follows it at once and lasts until
// the sink change returns: a change that waited for a pause between
// callbacks would never return. The later callback goes to the new sink.
TEST_F(StandInCaptureRemovalThreads, ASinkChangeWaitsOnlyForTheCallbackInProgress)
{
    kodo::IVyrVideoCapDevice* device = nullptr;
    kodo::IVyrVideoCapEngine* engine = MakeEngine(device);
    ASSERT_NE(engine, nullptr);
    kodo::testing::SetManualPacing(engine, true);
    ASSERT_EQ(engine->StartCapture(false), 0);
    HoldingSink oldSink(engine);
    HoldingSink newSink(engine);
    ASSERT_EQ(engine->SetSink(&oldSink), 0);
    std::thread raiser(
        [engine] { EXPECT_TRUE(kodo::testing::RaiseEngineCallback(engine, kodo::testing::EngineCallback::Resume)); });
    oldSink.WaitUntilEntered();
    zeqtest::Torture torture({});
    std::thread changer([&] {
        torture.Watched("SetSink", [&] { EXPECT_EQ(engine->SetSink(&newSink), 0); });
        newSink.SinkChanged();
    });
    EXPECT_TRUE(kodo::testing::WaitForWaitingSinkChanges(engine, 1));
    oldSink.LetGo();
    changer.join();
    raiser.join();
    EXPECT_EQ(engine->StopCapture(), 0);
    const std::vector<std::string> oldCalls = oldSink.Calls();
    ASSERT_FALSE(oldCalls.empty());
    EXPECT_EQ(oldCalls.back(), "OnCameraResume") << "the start's reports come before, the photo not at all";
    EXPECT_EQ(newSink.Calls(), std::vector<std::string>{"OnCapturePhotoOutput"});
    engine->Release();
    device->Release();
}

} // namespace
