/*
 * Compares the codec list an initialised engine reports with zeq::AudioCodecPayloadTable, field by
 * field, and tries the test controls that swap that list for another. Both tests get their engine
 * from RunningEngine, which creates and initialises the wrapper under kCallId, and TearDown
 * releases that same id. The controls take no engine argument, so what they set is not tied to one
 * engine and has to be undone before other tests read the list.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ProcessDefaults.h"
#include "ZeqAudioCodecPayloadTable.h"
#include "tavaudioengine/ITavAudioEngine.h"
#include "tavaudioengine/TavAECodecInst.h"
#include "tavaudioengine/testing.h"

namespace {

constexpr uint32_t kCallId = 3;

// The call's wrapper goes at the end, and the stand-in's records come back.
class StandInAudioCodecs : public zeqtest::ProcessDefaultsTest {
protected:
    void TearDown() override { (void)CTavAudioEngineWrapperManager::ReleaseInstance(kCallId); }
};

// The wrapper goes back through the parameter so that the caller holds it while using the engine,
// which is reached through a weak reference. A failed Init is recorded but does not end the
// helper, so callers check the result for null themselves.
std::shared_ptr<ITavAudioEngine> RunningEngine(std::shared_ptr<ITavAudioEngineWrapper>& wrapper)
{
    wrapper = CTavAudioEngineWrapperManager::CreateInstance(kCallId);
    int32_t rate = 48000;
    int32_t status = -1;
    EXPECT_EQ(wrapper->Init(&rate, 0, false, true, &status), 0);
    return wrapper->GetAudioEngine().lock();
}

// The audio engine offers the thirteen codecs of the vocabulary, in its
// order and with its values.
TEST_F(StandInAudioCodecs, TheEngineAnswersTheThirteenCodecsOfTheTable)
{
    std::shared_ptr<ITavAudioEngineWrapper> wrapper;
    auto engine = RunningEngine(wrapper);
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(engine->GetCodecCount(), static_cast<int32_t>(zeq::kAudioCodecPayloadRows));
    for (int32_t i = 0; i < engine->GetCodecCount(); ++i) {
        const TavAECodecInst& row = zeq::AudioCodecPayloadTable[static_cast<size_t>(i)];
        SCOPED_TRACE(row.plname.c_str());
        TavAECodecInst record{};
        ASSERT_EQ(engine->GetCodecByIndex(i, record), 0);
        EXPECT_EQ(record.pltype, row.pltype);
        EXPECT_STREQ(record.plname.c_str(), row.plname.c_str());
        EXPECT_STREQ(record.rtpName, row.rtpName);
        EXPECT_EQ(record.rtpNameLen, row.rtpNameLen);
        EXPECT_EQ(record.plfreq, row.plfreq);
        EXPECT_EQ(record.pacsize, row.pacsize);
        EXPECT_EQ(record.channels, row.channels);
        EXPECT_EQ(record.rate, row.rate);
        EXPECT_EQ(record.version, row.version);
        EXPECT_EQ(record.index, row.index);
    }
    TavAECodecInst record{};
    // Thirteen records have the indices 0 to 12, so 13 is the first one past the end.
    EXPECT_EQ(engine->GetCodecByIndex(13, record), -1);
    EXPECT_EQ(engine->GetCodecByIndex(-1, record), -1);
}

TEST_F(StandInAudioCodecs, TestControlsReplaceAndRestoreTheRecords)
{
    std::shared_ptr<ITavAudioEngineWrapper> wrapper;
    auto engine = RunningEngine(wrapper);
    ASSERT_NE(engine, nullptr);
    TavAECodecInst only{};
    only.pltype = 18;
    tavaudioengine::testing::SetCodecRecords({only});
    EXPECT_EQ(engine->GetCodecCount(), 1);
    // Only the reported count changes: index 0 still answers the record with payload type 18.
    tavaudioengine::testing::SetCodecCount(-2);
    EXPECT_EQ(engine->GetCodecCount(), -2);
    TavAECodecInst record{};
    EXPECT_EQ(engine->GetCodecByIndex(0, record), 0);
    EXPECT_EQ(record.pltype, 18);
    // One reset undoes both the replaced record and the forced count.
    tavaudioengine::testing::ResetCodecRecords();
    EXPECT_EQ(engine->GetCodecCount(), 13);
}

} // namespace
