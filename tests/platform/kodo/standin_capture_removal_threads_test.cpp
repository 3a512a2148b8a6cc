// The capture engine stand-in's deliverer removal against deliveries that
// follow one another without a pause: the removal waits for the delivery in
// progress when it was asked, and no later delivery reaches the deliverer.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "ProcessDefaults.h"
#include "TortureSupport.h"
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

} // namespace
