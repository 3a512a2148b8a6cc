// The portrait filter's effects-status report comes on the capture thread
// while the application adds and removes the effect; the application adds
// and removes effects on several threads at once and lets the track go
// meanwhile.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "CameraTrackEffectsSupport.h"
#include "TortureSupport.h"
#include "kodo/filter_events_testing.h"

namespace {

using zeqtest::TestCameraTrack;

class CameraTrackThreads : public zeqtest::CameraTrackEffectsTest {
protected:
    void SetUp() override
    {
        CameraTrackEffectsTest::SetUp();
        corekit::set_external_trace_mask(0); // the lines are not what is tested here
    }
};

// Whatever the order, the camera ends without BGRA pictures once the effect
// is removed, and the filter no longer reports to the track.
TEST_F(CameraTrackThreads, EffectsStatusOnTheCaptureThreadRacesRemoveEffect)
{
    TestCameraTrack* track = MakeCamera();
    ASSERT_NE(AttachCamera(track), nullptr);
    zeq::IZeqVideoEffect* effect = MakeEffect(3);
    auto* filter = static_cast<kodo::IVyrPortraitFilter*>(const_cast<void*>(FilterOf(effect)));
    ASSERT_NE(filter, nullptr);
    std::atomic<bool> done{false};
    std::atomic<uint64_t> delivered{0};
    std::thread pictures([&] {
        while (!done.load())
            delivered.fetch_add(kodo::testing::StepFrames(nullptr, 1));
    });
    for (int round = 0; round < 60; ++round) {
        // Some pictures pass in each round.
        const uint64_t seen = delivered.load();
        while (delivered.load() == seen)
            std::this_thread::yield();
        EXPECT_EQ(track->AddEffect(effect), ZEQ_S_OK);
        int32_t mode = round % 2 == 0 ? kodo::kVyrPortraitModeBlur : kodo::kVyrPortraitModeNone;
        EXPECT_EQ(filter->SetParam(kodo::kVyrPortraitParamMode, &mode, sizeof mode), 0);
        std::this_thread::yield();
        EXPECT_EQ(track->RemoveEffect(effect), ZEQ_S_OK);
    }
    done.store(true);
    pictures.join();
    const std::vector<uint8_t> bgra = CameraOption(9);
    EXPECT_TRUE(bgra.empty() || bgra == std::vector<uint8_t>{0});
    EXPECT_FALSE(PortraitOf(filter).hasFilterSink);
    EXPECT_GT(delivered.load(), 0u);
    // A picture between the processor leaving the camera and joining the
    // filter reaches neither.
    EXPECT_LE(encoder.Frames(), delivered.load());
}

// Portrait effects and gesture filters are added and removed on several
// threads while pictures pass, and one of the threads uninitialises the
// track on the way: each change runs on its own, none is left half made,
// and what is left after UnInit reports to the track no more.
TEST_F(CameraTrackThreads, EffectsAddedAndRemovedOnSeveralThreadsBesideUnInit)
{
    TestCameraTrack* track = MakeCamera();
    ASSERT_NE(AttachCamera(track), nullptr);
    zeq::IZeqVideoEffect* portrait = MakeEffect(3);
    zeq::IZeqVideoEffect* gesture = MakeEffect(8);
    ASSERT_NE(portrait, nullptr);
    ASSERT_NE(gesture, nullptr);
    std::atomic<bool> done{false};
    std::thread pictures([&] {
        while (!done.load())
            (void)kodo::testing::StepFrames(nullptr, 1);
    });
    std::atomic<bool> uninitialised{false};
    zeqtest::Torture torture({
        {"AddEffect(portrait)", [&](uint32_t) { EXPECT_EQ(track->AddEffect(portrait), ZEQ_S_OK); }},
        {"RemoveEffect(portrait)", [&](uint32_t) { EXPECT_EQ(track->RemoveEffect(portrait), ZEQ_S_OK); }},
        {"AddEffect(gesture)", [&](uint32_t) { (void)track->AddEffect(gesture); }},
        {"RemoveEffect(gesture)", [&](uint32_t) { (void)track->RemoveEffect(gesture); }},
        {"UnInit (once)",
         [&](uint32_t round) {
             if (round > 8 && !uninitialised.exchange(true)) {
                 EXPECT_EQ(track->UnInit(), ZEQ_S_OK);
             }
         }},
    });
    torture.Run(4);
    done.store(true);
    pictures.join();
    EXPECT_TRUE(uninitialised.load());
    torture.Watched("UnInit", [&] { EXPECT_EQ(track->UnInit(), ZEQ_S_OK); });
    EXPECT_FALSE(PortraitOf(FilterOf(portrait)).hasFilterSink);
    for (const kodo::testing::GestureFilterReport& report : kodo::testing::GestureFilters())
        EXPECT_FALSE(report.hasSink);
}

} // namespace
