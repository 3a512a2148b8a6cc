#pragma once
#include <cstdint>

namespace zeq {
struct _tagSyncStatistics;
struct _tagVideoStatistics;
struct _tagScreenShareStatistics;
}

namespace zeqStore {

// Entity kinds the tracks use: main audio, video, share, audio slide, other.
constexpr int32_t kEntityMainAudio = 0;
constexpr int32_t kEntityVideo = 1;
constexpr int32_t kEntityShare = 2;
constexpr int32_t kEntityAudioSlide = 3;
constexpr int32_t kEntityOther = 17;

// The statistics a track keeps in the store for its call. Each creation makes
// an entity of its own; it keeps the last value of everything it is told. The
// operations may be called from any thread; each answers 0.
class ITrackvaultEntity {
public:
    // The call id the entity was created for.
    virtual uint32_t GetCallId() = 0;
    // Send bit rate in bits per second.
    virtual int32_t UpdateBitrate(uint32_t bitrate) = 0;
    virtual int32_t SetCaptureErrorCount(uint32_t count) = 0;
    // The sharing channel's statistic value of the audio engine.
    virtual int32_t SetSharingStatistic(uint32_t value) = 0;
    // Receive bit rate in bits per second of a playback channel.
    virtual int32_t UpdateRecvBitrate(int32_t channel, uint32_t bitrate) = 0;
    // The sync statistics of a playback channel, copied.
    virtual int32_t UpdateSyncStatistics(int32_t channel, const zeq::_tagSyncStatistics& statistics) = 0;
    // Fills a video track's statistics record (all zeros: the store keeps
    // no video figures yet) and, with `reset`, starts counting anew; 0
    // unless a test sets another answer.
    virtual int32_t GetStatistics(zeq::_tagVideoStatistics& statistics, bool reset) = 0;
    // Fills a share track's stream entries (at most 6) and their count
    // from the streams reported to the entity, writes nothing else and,
    // with `reset`, starts counting anew; 0 unless a test sets another
    // answer.
    virtual int32_t GetStatistics(zeq::_tagScreenShareStatistics& statistics, bool reset) = 0;

protected:
    virtual ~ITrackvaultEntity() = default;
};

// Makes an entity of `kind` for `callId` into `*entity`. 0 on success. A
// result with any bit of 0xF000 set is a failure (-1 for a null out-pointer);
// `*entity` is then null.
int32_t createTrackvaultEntity(int32_t kind, uint32_t callId, ITrackvaultEntity** entity);

// Gives an entity back and destroys it, whatever kind and call id are passed
// (they are recorded as given). 0; -1 for a null or unknown entity.
int32_t releaseTrackvaultEntity(int32_t kind, uint32_t callId, ITrackvaultEntity* entity);

} // namespace zeqStore
