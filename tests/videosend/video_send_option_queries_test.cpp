// What the send layer's option queries hand back when the engine's answer
// does not fit the caller's record.
#include <gtest/gtest.h>

#include <cstdint>

#include "ShareTrackSupport.h"
#include "zeq/ZeqVideoEncoderRecords.h"

namespace {

using VideoSendOptionQueries = zeqtest::ShareTrackTest;

// An engine that counts more streams than the record holds: the count handed
// back is that of the six entries filled, so that a caller reading by the
// count stays inside its record.
TEST_F(VideoSendOptionQueries, TheSubscriptionCountIsThatOfTheEntriesFilled)
{
    zeqtest::ShareTrackHarness* t = Make();
    ASSERT_TRUE(t->MakeEngineAndSourceChannel());
    t->SetSimulcast(true);
    zeq::_tagVideoSubscribeMultiStream held{};
    held.uNumbStreams = 9;
    for (uint32_t i = 0; i < zeq::kZeqMaxSubscribedStreams; ++i)
        held.stStreams[i].MaxFS = 100 + i;
    int64_t none = 0;
    ASSERT_EQ(t->SourceChannel()->SetParams(22, none, &held, sizeof held), kodo::VYR_OK);
    zeq::_tagVideoSubscribeMultiStream read{};
    ASSERT_EQ(t->GetOption(zeq::ZeqTrackOption_VideoMultiStreamSubscribe, &read, sizeof read), ZEQ_S_OK);
    EXPECT_EQ(read.uNumbStreams, zeq::kZeqMaxSubscribedStreams);
    EXPECT_EQ(read.stStreams[5].MaxFS, 105u);
}

} // namespace
