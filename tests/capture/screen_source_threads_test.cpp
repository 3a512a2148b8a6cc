#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Eventually.h"
#include "ScreenSourceTestSupport.h"

namespace {

using zeqtest::DeskcastControl;
using zeqtest::RecordingSourceObserver;

class ScreenSourceThreads : public zeqtest::ScreenCaptureEngineTest {};

TEST_F(ScreenSourceThreads, FrameworkEventsWhileTheApplicationReadsAndObservers)
{
    zeq::IZeqScreenSourceEnumerator* list =
        zeq::ZeqCreateScreenSourceEnumerator(zeq::ZeqScreenSourceType_Application, true);
    ASSERT_NE(list, nullptr);
    RecordingSourceObserver steady;
    steady.readList = true;
    ASSERT_EQ(list->AddObserver(&steady), ZEQ_S_OK);
    auto open = DeskcastControl<deskcast::testing::OpenWindowFn>("DeskcastTesting_OpenWindow");
    auto close = DeskcastControl<deskcast::testing::CloseWindowFn>("DeskcastTesting_CloseWindow");
    std::atomic<bool> done{false};
    std::thread scene([&] {
        for (uint32_t i = 0; i < 100; ++i) {
            const int64_t window = open(500 + i % 5, "busy", zeq::TAVRect{0, 0, 50, 50}, 0xFF000000u);
            close(window);
        }
        done.store(true);
    });
    std::vector<RecordingSourceObserver> observers(3);
    while (!done.load()) {
        for (auto& observer : observers)
            static_cast<void>(list->AddObserver(&observer));
        for (const std::string& name : zeqtest::ListedNames(list))
            EXPECT_FALSE(name.empty());
        for (auto& observer : observers)
            static_cast<void>(list->RemoveObserver(&observer));
    }
    scene.join();
    // The steady observer hears every window's process come and go (the
    // events reach it on the framework's thread, so they may still be on
    // their way here), and once told the list is back to where it began.
    EXPECT_TRUE(zeqtest::Eventually([&] { return steady.Calls().size() == 200; }));
    EXPECT_EQ(zeqtest::ListedNames(list).size(), 3u);
    list->Release();
}

} // namespace
