/*
 * Checks how the network indicator turns the stack's grades and the caller's directions into its
 * own values, with testing hooks that set the grade and tell which direction was asked for. The
 * fixture holds one reference and expects its release to be the last, so a test must give back any
 * it gains.
 */
#include <gtest/gtest.h>

#include "ProcessDefaults.h"
#include "QueryChecks.h"
#include "ZeqNetworkIndicatorImp.h"
#include "velo/network_testing.h"

namespace {

class NetworkIndicator : public zeqtest::ProcessDefaultsTest {
protected:
    // A new indicator starts with a count of 0; this reference is the one that TearDown brings
    // back to 0.
    void SetUp() override { indicator->AddRef(); }
    void TearDown() override { EXPECT_EQ(indicator->Release(), 0u); }

    zeq::CZeqNetworkIndicatorImp* indicator = new zeq::CZeqNetworkIndicatorImp();
};

TEST_F(NetworkIndicator, StackGradesMapToLevels)
{
    struct Row {
        int32_t grade;
        int32_t level;
    };
    // Grades between the known ones are not rounded: 35 gives 4, but 25 and 11 give 0.
    const Row rows[] = {{10, 1}, {20, 2}, {30, 3}, {35, 4},  {40, 5}, {45, 6}, {50, 7},
                        {0, 0},  {25, 0}, {55, 0}, {-10, 0}, {11, 0}, {100, 0}};
    for (const Row& row : rows) {
        velo::testing::SetNetworkGrade(row.grade);
        EXPECT_EQ(indicator->GetNetworkIndex(zeq::NetworkDirection_Send), row.level) << row.grade;
    }
}

TEST_F(NetworkIndicator, DirectionsAboveOneAreAskedAsTwo)
{
    struct Row {
        int32_t direction;
        int32_t asked;
    };
    // Negative directions are also asked as 2, as the -1 row shows.
    const Row rows[] = {{0, 0}, {1, 1}, {2, 2}, {5, 2}, {-1, 2}};
    for (const Row& row : rows) {
        (void)indicator->GetNetworkIndex(static_cast<zeq::_tagNetworkDirection>(row.direction));
        EXPECT_EQ(velo::testing::LastGradedDirection(), row.asked) << row.direction;
    }
}

TEST_F(NetworkIndicator, AnswersItsOwnInterfaceAndTheRoot)
{
    void* out = nullptr;
    ASSERT_EQ(indicator->QueryInterface(zeq::IID_IZeqNetworkIndicator, &out), ZEQ_S_OK);
    EXPECT_EQ(out, static_cast<zeq::IZeqNetworkIndicator*>(indicator));
    EXPECT_EQ(indicator->GetRefCount(), 2u);
    indicator->Release();
    EXPECT_EQ(indicator->QueryInterface(zeq::IID_IZeqNetworkIndicator, nullptr), ZEQ_E_INVALIDARG);
    zeqtest::ExpectAnswersOnlyUnknown(indicator, static_cast<zeq::IZeqNetworkIndicator*>(indicator));
}

} // namespace
