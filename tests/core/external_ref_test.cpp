#include <gtest/gtest.h>

#include <vector>

#include "ProcessDefaults.h"
#include "ZeqExternalRef.h"
#include "corekit/testing.h"

namespace {

class RecordingSink : public zeq::IZeqExternalRefSink {
public:
    ZEQRESULT OnRefAdded(unsigned int count) override
    {
        added.push_back(count);
        return ZEQ_S_OK;
    }
    ZEQRESULT OnRefReleased(unsigned int count) override
    {
        released.push_back(count);
        return ZEQ_E_FAIL; // the counter ignores what a sink answers
    }
    std::vector<unsigned int> added;
    std::vector<unsigned int> released;
};

TEST(ExternalRef, EachSinkHearsTheCountItsChangeProduced)
{
    zeq::CZeqExternalRef ref;
    RecordingSink first;
    RecordingSink second;
    EXPECT_EQ(ref.AddExternalRef(&first), 1u);
    EXPECT_EQ(ref.AddExternalRef(&second), 2u);
    EXPECT_EQ(ref.ReleaseExternalRef(&first), 1u);
    EXPECT_EQ(ref.ReleaseExternalRef(&second), 0u);
    EXPECT_EQ(first.added, (std::vector<unsigned int>{1}));
    EXPECT_EQ(second.added, (std::vector<unsigned int>{2}));
    EXPECT_EQ(first.released, (std::vector<unsigned int>{1}));
    EXPECT_EQ(second.released, (std::vector<unsigned int>{0}));
}

TEST(ExternalRef, NullSinkStillCounts)
{
    zeq::CZeqExternalRef ref;
    EXPECT_EQ(ref.AddExternalRef(nullptr), 1u);
    EXPECT_EQ(ref.AddExternalRef(nullptr), 2u);
    EXPECT_EQ(ref.ReleaseExternalRef(nullptr), 1u);
}

TEST(ExternalRef, SinkMayChangeTheCountFromItsCallback)
{
    zeq::CZeqExternalRef ref;
    struct Reentrant : zeq::IZeqExternalRefSink {
        zeq::CZeqExternalRef* ref = nullptr;
        ZEQRESULT OnRefAdded(unsigned int count) override
        {
            if (count == 1)
                ref->AddExternalRef(nullptr);
            return ZEQ_S_OK;
        }
        ZEQRESULT OnRefReleased(unsigned int) override { return ZEQ_S_OK; }
    } sink;
    sink.ref = &ref;
    EXPECT_EQ(ref.AddExternalRef(&sink), 2u);
}

TEST(ExternalRef, ReleaseWithoutAddStaysAtZero)
{
    zeq::CZeqExternalRef ref;
    RecordingSink sink;
    EXPECT_EQ(ref.ReleaseExternalRef(&sink), 0u);
    EXPECT_EQ(ref.AddExternalRef(&sink), 1u);
}

TEST(ExternalRef, FailedLockStillCounts)
{
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    zeq::CZeqExternalRef ref;
    corekit::testing::FailNextLocks(1);
    EXPECT_EQ(ref.AddExternalRef(nullptr), 1u);
    EXPECT_EQ(ref.AddExternalRef(nullptr), 2u);
}

} // namespace
