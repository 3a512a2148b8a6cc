#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProcessDefaults.h"
#include "ScreenCaptureTestSupport.h"
#include "ZeqDkModule.h"
#include "zeq/IZeqWindowEnumerator.h"
#include "zeq/ZeqClientApi.h"

namespace {

// Keeps what the framework listed: "handle pid title" per window.
class ListingCallback : public zeq::IZeqWindowCallback {
public:
    bool OnEnumWindow(const zeq::TavWindowInfo& window) override
    {
        windows.push_back(std::to_string(window.handle) + " " + std::to_string(window.processId) + " " + window.title);
        displays.push_back(window.displayId);
        return windows.size() < stopAfter;
    }
    std::vector<std::string> windows;
    std::vector<uint32_t> displays;
    size_t stopAfter = 1000;
};

using Names = std::vector<std::string>;

class WindowEnumeratorTest : public zeqtest::ProcessDefaultsTest {
protected:
    void TearDown() override
    {
        m_pEnumerator->Destroy();
        ProcessDefaultsTest::TearDown();
    }
    zeq::IZeqWindowEnumerator* m_pEnumerator = zeq::ZeqCreateWindowEnumerator();
};

TEST_F(WindowEnumeratorTest, EveryWindowReachesTheCallbackFrontToBack)
{
    EXPECT_FALSE(m_pEnumerator->EnumWindows(nullptr, zeq::IZeqWindowEnumerator::Option_All));
    EXPECT_EQ(zeqtest::DeskcastControl<deskcast::testing::ResetSceneFn>("DeskcastTesting_ResetScene"), nullptr)
        << "a null callback does not touch the framework";
    ListingCallback all;
    ASSERT_TRUE(m_pEnumerator->EnumWindows(&all, zeq::IZeqWindowEnumerator::Option_All));
    EXPECT_EQ(all.windows, (Names{"4100 101 Settings - Editor", "4099 103 Terminal", "4098 102 Search - Browser",
                                  "4097 101 notes.txt - Editor"}));
    EXPECT_EQ(all.displays, (std::vector<uint32_t>{2, 2, 1, 1}));
    ListingCallback first;
    first.stopAfter = 1;
    ASSERT_TRUE(m_pEnumerator->EnumWindows(&first, zeq::IZeqWindowEnumerator::Option_All));
    EXPECT_EQ(first.windows.size(), 1u) << "false ends the listing";
}

TEST_F(WindowEnumeratorTest, OptionsChooseVisibleOrShareableWindows)
{
    ListingCallback warmUp;
    ASSERT_TRUE(m_pEnumerator->EnumWindows(&warmUp, zeq::IZeqWindowEnumerator::Option_All));
    auto hide = zeqtest::DeskcastControl<deskcast::testing::SetWindowVisibleFn>("DeskcastTesting_SetWindowVisible");
    ASSERT_EQ(hide(0x1003, 0), 0);
    ASSERT_EQ(zeq::CZeqDkModule::UpdateContentSharingPickerExcludedWindow(1, 0x1002), 0);
    struct Row {
        int32_t option;
        Names windows;
    };
    const Row rows[] = {
        {0,
         {"4100 101 Settings - Editor", "4099 103 Terminal", "4098 102 Search - Browser",
          "4097 101 notes.txt - Editor"}},
        {1, {"4100 101 Settings - Editor", "4098 102 Search - Browser", "4097 101 notes.txt - Editor"}},
        {2, {"4100 101 Settings - Editor", "4099 103 Terminal", "4097 101 notes.txt - Editor"}},
        {7, {"4100 101 Settings - Editor", "4099 103 Terminal", "4097 101 notes.txt - Editor"}},
        {-1, {"4100 101 Settings - Editor", "4099 103 Terminal", "4097 101 notes.txt - Editor"}},
    };
    for (const Row& row : rows) {
        ListingCallback listing;
        EXPECT_TRUE(m_pEnumerator->EnumWindows(&listing, static_cast<zeq::IZeqWindowEnumerator::Option>(row.option)));
        EXPECT_EQ(listing.windows, row.windows) << "option " << row.option;
    }
}

TEST_F(WindowEnumeratorTest, WithoutTheFrameworksListingItAnswersFalse)
{
    ZeqDkMockFuncStru table{};
    ASSERT_EQ(ZeqSetDkModuleHook(&table), 0);
    ListingCallback listing;
    EXPECT_FALSE(m_pEnumerator->EnumWindows(&listing, zeq::IZeqWindowEnumerator::Option_All));
    EXPECT_TRUE(listing.windows.empty());
    zeq::CZeqDkModule::Fini();
    zeq::CZeqDkModule::m_pMockFuncStru = nullptr;
}

} // namespace
