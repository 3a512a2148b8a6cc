// Statistics entities of the configuration store stand-in.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "CaseTable.h"
#include "trackvault/TrackvaultEntity.h"
#include "trackvault/testing.h"
#include "zeq/IZeqMediaSyncController.h"

namespace {

using zeqStore::ITrackvaultEntity;
using zeqStore::testing::EntityRecord;

class StandInTrackvaultEntity : public ::testing::Test {
protected:
    void TearDown() override { zeqStore::testing::ResetEntities(); }

    static EntityRecord Read(ITrackvaultEntity* entity)
    {
        EntityRecord record;
        EXPECT_TRUE(zeqStore::testing::ReadEntity(entity, record));
        return record;
    }
};

TEST_F(StandInTrackvaultEntity, EachCreationMakesAnEntityThatKeepsWhatItIsTold)
{
    ITrackvaultEntity* audio = nullptr;
    ITrackvaultEntity* transport = nullptr;
    ASSERT_EQ(zeqStore::createTrackvaultEntity(zeqStore::kEntityMainAudio, 7, &audio), 0);
    ASSERT_EQ(zeqStore::createTrackvaultEntity(zeqStore::kEntityMainAudio, 7, &transport), 0);
    ASSERT_NE(audio, nullptr);
    EXPECT_NE(audio, transport) << "the same kind and call id still make an entity each";
    EXPECT_EQ(audio->GetCallId(), 7u);
    EXPECT_EQ(zeqStore::testing::LiveEntities(), (std::vector<ITrackvaultEntity*>{audio, transport}));

    EXPECT_EQ(audio->UpdateBitrate(64000), 0);
    EXPECT_EQ(audio->UpdateBitrate(32000), 0);
    EXPECT_EQ(audio->SetCaptureErrorCount(3), 0);
    EXPECT_EQ(audio->SetSharingStatistic(11), 0);
    EXPECT_EQ(audio->UpdateRecvBitrate(2, 16000), 0);
    EXPECT_EQ(audio->UpdateRecvBitrate(4, 8000), 0);
    zeq::_tagSyncStatistics sync{};
    sync.uCommonTimestamp = 1234;
    sync.uCountedDecisionCount = 9;
    EXPECT_EQ(audio->UpdateSyncStatistics(2, sync), 0);

    const EntityRecord record = Read(audio);
    EXPECT_EQ(record.kind, 0);
    EXPECT_EQ(record.callId, 7u);
    EXPECT_EQ(record.bitrate, 32000u);
    EXPECT_EQ(record.bitrateUpdates, 2);
    EXPECT_EQ(record.captureErrorCount, 3u);
    EXPECT_EQ(record.captureErrorUpdates, 1);
    EXPECT_EQ(record.sharingStatistic, 11u);
    EXPECT_EQ(record.sharingStatisticUpdates, 1);
    EXPECT_EQ(record.recvBitrate, (std::map<int32_t, uint32_t>{{2, 16000}, {4, 8000}}));
    EXPECT_EQ(record.recvBitrateUpdates, 2);
    ASSERT_EQ(record.syncStatistics.count(2), 1u);
    EXPECT_EQ(std::memcmp(&record.syncStatistics.at(2), &sync, sizeof sync), 0);
    EXPECT_EQ(record.syncStatisticsUpdates, 1);

    const EntityRecord untouched = Read(transport);
    EXPECT_EQ(untouched.bitrateUpdates, 0) << "entities keep their own values";
}

TEST_F(StandInTrackvaultEntity, ReleaseGoesByTheEntityAndRecordsWhatWasPassed)
{
    ITrackvaultEntity* entity = nullptr;
    ASSERT_EQ(zeqStore::createTrackvaultEntity(zeqStore::kEntityAudioSlide, 5, &entity), 0);
    EXPECT_EQ(zeqStore::releaseTrackvaultEntity(zeqStore::kEntityAudioSlide, 6, entity), 0)
        << "a track may pass its new call id";
    EXPECT_TRUE(zeqStore::testing::LiveEntities().empty());
    EntityRecord record;
    EXPECT_FALSE(zeqStore::testing::ReadEntity(entity, record));
    const auto releases = zeqStore::testing::EntityReleases();
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_EQ(releases[0].kind, 3);
    EXPECT_EQ(releases[0].callId, 6u);
    EXPECT_EQ(releases[0].entity, entity);

    EXPECT_EQ(zeqStore::releaseTrackvaultEntity(3, 5, entity), -1) << "already given back";
    EXPECT_EQ(zeqStore::releaseTrackvaultEntity(3, 5, nullptr), -1);
    EXPECT_EQ(zeqStore::createTrackvaultEntity(0, 5, nullptr), -1);
    EXPECT_EQ(zeqStore::testing::EntityReleases().size(), 1u);
}

struct CreationCase {
    const char* name;
    int32_t code;
    bool made;
};

class StandInTrackvaultEntityCreation : public StandInTrackvaultEntity,
                                        public ::testing::WithParamInterface<CreationCase> {};

TEST_P(StandInTrackvaultEntityCreation, AnswersTheGivenCodeOnce)
{
    const CreationCase& c = GetParam();
    zeqStore::testing::SetNextEntityCreationResult(c.code);
    ITrackvaultEntity* entity = reinterpret_cast<ITrackvaultEntity*>(this);
    EXPECT_EQ(zeqStore::createTrackvaultEntity(zeqStore::kEntityOther, 9, &entity), c.code);
    EXPECT_EQ(entity != nullptr, c.made);
    EXPECT_EQ(zeqStore::testing::LiveEntities().size(), c.made ? 1u : 0u);

    ITrackvaultEntity* next = nullptr;
    EXPECT_EQ(zeqStore::createTrackvaultEntity(zeqStore::kEntityOther, 9, &next), 0) << "only the next creation";
    EXPECT_NE(next, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Codes, StandInTrackvaultEntityCreation,
                         ::testing::Values(CreationCase{"Failure", static_cast<int32_t>(0x46004001), false},
                                           CreationCase{"FailureBitOnly", 0x1000, false},
                                           CreationCase{"MinusOne", -1, false},
                                           CreationCase{"NothingDoneIsNoFailure", 0x46000001, true},
                                           CreationCase{"Zero", 0, true}),
                         CaseName<CreationCase>);

using StandInTrackvaultEntityThreads = StandInTrackvaultEntity;

TEST_F(StandInTrackvaultEntityThreads, TimerAndCallerThreadsTellOneEntity)
{
    ITrackvaultEntity* entity = nullptr;
    ASSERT_EQ(zeqStore::createTrackvaultEntity(0, 1, &entity), 0);
    constexpr int kEach = 500;
    std::thread timer([&] {
        for (int i = 1; i <= kEach; ++i)
            entity->UpdateBitrate(static_cast<uint32_t>(i));
    });
    std::thread caller([&] {
        for (int i = 1; i <= kEach; ++i)
            entity->SetCaptureErrorCount(static_cast<uint32_t>(i));
    });
    std::thread reader([&] {
        for (int i = 0; i < kEach; ++i) {
            EntityRecord record;
            zeqStore::testing::ReadEntity(entity, record);
        }
    });
    timer.join();
    caller.join();
    reader.join();
    const EntityRecord record = Read(entity);
    EXPECT_EQ(record.bitrate, static_cast<uint32_t>(kEach));
    EXPECT_EQ(record.captureErrorCount, static_cast<uint32_t>(kEach));
    EXPECT_EQ(record.bitrateUpdates + record.captureErrorUpdates, 2 * kEach);
}

} // namespace
