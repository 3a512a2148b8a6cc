#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "corekit/config_data.h"
#include "trackvault/TrackvaultEntity.h"
#include "zeq/IZeqMediaSyncController.h"

// Test controls of the trackvault stand-in. Not for production callers.
namespace zeqStore {
namespace testing {

// Stores a value for a call and session type and tells the key's
// subscribers of that call.
void SetConfigValue(uint32_t callId, int32_t sessionType, const std::string& key, const corekit::ConfigData& value,
                    uint32_t group = 0);
// Toggles hold for every call; setting one tells its subscribers.
void SetFeatureToggle(uint32_t toggleId, const corekit::ConfigData& value);
void RemoveFeatureToggle(uint32_t toggleId);
// Forgets every value, toggle and subscription.
void ResetStore();
// Number of live subscriptions.
int SubscriptionCount();

// What an entity was told (the last value of each operation) and how often.
struct EntityRecord {
    int32_t kind = 0;
    uint32_t callId = 0;
    uint32_t bitrate = 0;
    int bitrateUpdates = 0;
    uint32_t captureErrorCount = 0;
    int captureErrorUpdates = 0;
    uint32_t sharingStatistic = 0;
    int sharingStatisticUpdates = 0;
    std::map<int32_t, uint32_t> recvBitrate; // by channel
    int recvBitrateUpdates = 0;
    std::map<int32_t, zeq::_tagSyncStatistics> syncStatistics; // by channel
    int syncStatisticsUpdates = 0;
    std::vector<bool> statisticsResets; // the reset flag of each GetStatistics
    // The share streams reported to the entity, each as given (the entity
    // hands out at most 240 bytes of each, zero-filled behind).
    std::vector<std::vector<uint8_t>> shareStreams;
};

// The arguments of one releaseTrackvaultEntity call that gave an entity back.
struct EntityRelease {
    int32_t kind;
    uint32_t callId;
    ITrackvaultEntity* entity; // for comparison only; it is gone
};

// The live entities, in the order they were made.
std::vector<ITrackvaultEntity*> LiveEntities();
// What a live entity was told; false when it is not live.
bool ReadEntity(ITrackvaultEntity* entity, EntityRecord& record);
// The releases so far, in order (ResetEntities forgets them).
std::vector<EntityRelease> EntityReleases();
// The next creation answers `code`; one with any bit of 0xF000 set makes no
// entity, any other one makes the entity and answers that code.
void SetNextEntityCreationResult(int32_t code);
// What every entity's GetStatistics answers from now on (0 at first and
// after ResetEntities).
void SetStatisticsAnswer(int32_t code);
int32_t StatisticsAnswer();
// The live entities of `kind` made for `callId`, in the order they were made.
std::vector<ITrackvaultEntity*> LiveEntitiesOf(int32_t kind, uint32_t callId);
// Stands in for the engines' reports of a share's streams: the entity's
// share statistics hand these entries out from now on. False when the
// entity is not live.
bool ReportShareStreams(ITrackvaultEntity* entity, const std::vector<std::vector<uint8_t>>& streams);
// Stores `size` bytes as the value of `key` for a call and session type.
void SetConfigBytes(uint32_t callId, int32_t sessionType, const std::string& key, const void* bytes, size_t size,
                    uint32_t group = 0);

// Destroys every live entity, forgets the releases, the pending result and
// the statistics answer.
void ResetEntities();

} // namespace testing
} // namespace zeqStore
