#include <gtest/gtest.h>

#include <vector>

#include "ProcessDefaults.h"
#include "kodo/IVyrEngine.h"
#include "kodo/source_events_testing.h"
#include "kodo/testing.h"
#include "kodo/vyrclient.h"

namespace {

using kodo::testing::SourceEvent;
using kodo::testing::SourceEventReport;

// One engine with one source channel of the stand-in.
class StandInSourceEvents : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(KodoVyrCreateEngine(&engine), kodo::VYR_OK);
        ASSERT_EQ(engine->CreateVideoSourceChannel(7, 0, 1, nullptr, &channel), kodo::VYR_OK);
    }
    void TearDown() override
    {
        // A test that stops early could leave its armed answer to the next test, so every event
        // kind is set back to 0.
        for (int i = 0; i < static_cast<int>(SourceEvent::Count); ++i)
            kodo::testing::AnswerNextSourceEvent(static_cast<SourceEvent>(i), 0);
        // The channel is not deleted first: the engine's last Release must take it along, which
        // the count of live channels then confirms.
        EXPECT_EQ(engine->Release(), 0u);
        EXPECT_EQ(kodo::testing::LiveSourceChannels(), 0);
    }
    SourceEventReport Report()
    {
        SourceEventReport report;
        // EXPECT, not ASSERT: a fatal assertion cannot be used in a function that returns a value.
        EXPECT_TRUE(kodo::testing::SourceEvents(channel, report));
        return report;
    }

    kodo::IVyrEngine* engine = nullptr;
    kodo::IVyrVideoSourceChannel* channel = nullptr;
};

TEST_F(StandInSourceEvents, AnArmedAnswerIsGivenOnceAndKeepsNothing)
{
    kodo::testing::AnswerNextSourceEvent(SourceEvent::SendingBufferStatus, 0x46004001);
    EXPECT_EQ(channel->UpdateSendingBufferStatus(1, 2, 3, 4), 0x46004001);
    EXPECT_EQ(Report().uUsedBufferSize, 0u);
    EXPECT_EQ(channel->UpdateSendingBufferStatus(1, 2, 3, 4), kodo::VYR_OK);
    const SourceEventReport r = Report();
    // Both calls count, the one given the armed answer too, although its 1, 2, 3, 4 were not kept.
    EXPECT_EQ(r.calls[static_cast<int>(SourceEvent::SendingBufferStatus)], 2);
    EXPECT_EQ(r.uUsedBufferSize, 1u);
    EXPECT_EQ(r.uCurrentBufferFrames, 2u);
    EXPECT_EQ(r.uTotalBufferSize, 3u);
    EXPECT_EQ(r.uDid, 4u);
}

TEST_F(StandInSourceEvents, StreamInfoAndFilterDataAreCopied)
{
    std::vector<uint8_t> vids = {4, 5, 6};
    kodo::tagStreamInfo info{};
    info.uDID = 2;
    info.pVIDs = vids.data();
    info.uVIDCount = 3;
    info.uStreamValue = 900;
    ASSERT_EQ(channel->UpdateStreamInfo(&info), kodo::VYR_OK);
    // Overwrites the caller's memory after the call: a channel that had kept only the pointer
    // would now report 0, 0, 0.
    vids.assign(3, 0);
    SourceEventReport r = Report();
    EXPECT_EQ(r.vids, (std::vector<uint8_t>{4, 5, 6}));
    EXPECT_EQ(r.streamInfo.uDID, 2u);
    EXPECT_EQ(r.streamInfo.uStreamValue, 900u);
    EXPECT_EQ(r.streamInfo.pVIDs, nullptr);
    info.uVIDCount = 0;
    ASSERT_EQ(channel->UpdateStreamInfo(&info), kodo::VYR_OK);
    EXPECT_TRUE(Report().vids.empty());
    // A null list is refused only because one entry is counted; the count of 0 above was taken and
    // emptied the kept list.
    info.pVIDs = nullptr;
    info.uVIDCount = 1;
    EXPECT_EQ(channel->UpdateStreamInfo(&info), kodo::VYR_E_INVALIDARG);
    EXPECT_EQ(channel->UpdateStreamInfo(nullptr), kodo::VYR_E_INVALIDARG);

    uint8_t data[2] = {9, 8};
    ASSERT_EQ(channel->UpdateSendingFilterInfo(1, 40, data, 2), kodo::VYR_OK);
    data[0] = 0;
    r = Report();
    EXPECT_EQ(r.filterData, (std::vector<uint8_t>{9, 8}));
    EXPECT_EQ(r.filterType, 1);
    EXPECT_EQ(r.filterTotalLen, 40u);
    EXPECT_EQ(channel->UpdateSendingFilterInfo(1, 40, nullptr, 2), kodo::VYR_E_INVALIDARG);
    EXPECT_EQ(channel->UpdateUpLinkStat(nullptr, 0), kodo::VYR_E_INVALIDARG);
}

TEST_F(StandInSourceEvents, AKeyFrameRequestIsTakenOnce)
{
    ASSERT_EQ(channel->ForceKeyFrame(true, 0x05000200, 77, 3), kodo::VYR_OK);
    // No picture comes between the two requests, so both are counted and the later one's values
    // stand: not instant, timestamp 78.
    ASSERT_EQ(channel->ForceKeyFrame(false, 0x05000200, 78, 3), kodo::VYR_OK);
    const SourceEventReport r = Report();
    EXPECT_TRUE(r.keyFramePending);
    EXPECT_EQ(r.idrRequests, 2u);
    EXPECT_FALSE(r.bInstant);
    EXPECT_EQ(r.uTimestamp, 78u);
    EXPECT_EQ(r.uResolutionIndex, 0x05000200u);
    EXPECT_EQ(r.reason, 3);
    // The address of this local serves as a channel that was never created, so the lookup must
    // fail.
    kodo::testing::SourceEventReport missing;
    EXPECT_FALSE(kodo::testing::SourceEvents(&missing, missing));
}

} // namespace
