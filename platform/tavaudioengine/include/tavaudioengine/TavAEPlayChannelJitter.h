#pragma once
#include <cstddef>
#include <cstdint>

// What a playback channel measured of its stream's timing, as
// ITavAudioEngine::GetPlayChannelJitter fills it: 25 uint32 words (100
// bytes), numbered from 1 as below. Times are in ms; a word the engine
// does not measure is 0.
//
//   1   interarrival jitter (RFC 3550, section 6.4.1), from the arrival of
//       each packet at the receive side against its RTP timestamp, at the
//       codec's clock: every packet but copies, late ones included
//   2   packets received (taken into the buffer)
//   3   packets lost (sequence numbers never played)
//   4   packets discarded because they came after their playout time
//       (not counted in word 3)
//   5   current buffer delay: audio held from the play position to the end
//       of the last buffered packet
//   6   target buffer delay: what the buffer aims at, sync offset and what
//       late packets made it grow by included
//   7   to 11  not measured (0)
//   12  frame duration of the stream
//   13  concealed time: audio played in place of missing packets and
//       while the buffer ran empty or grew, and the silence played while
//       a stream that ran dry was waited for, once it resumes
//   14  copies of packets already received, dropped
//   15  packets taken into the buffer and dropped unplayed: the oldest,
//       when the stream ran further ahead of the playout than the largest
//       buffer time (a starved sender's backlog), or all of them at a new
//       stream clock
//   16  packets refused beyond the buffer: no slot left for them
//   17  audio of the packets of words 15 and 16, and decoded audio skipped
//       to shorten the delay for sync
//   18  audio of the late packets (word 4)
//   19 to 25  not measured (0)
// Every packet that reaches the channel, can be decoded and is no copy is
// played or counted in words 4, 15 or 16; the
// damage a listener hears, played audio that is not the stream's and the
// stream's audio not played, is words 13 + 17 + 18.
struct TavAEPlayChannelJitter {
    static constexpr size_t kWords = 25;
    uint32_t words[kWords];

    // Word n, numbered from 1.
    uint32_t Word(size_t n) const { return words[n - 1]; }
    void SetWord(size_t n, uint32_t value) { words[n - 1] = value; }
};
static_assert(sizeof(TavAEPlayChannelJitter) == 100, "the jitter record is 100 bytes");

// The word numbers the engine measures.
constexpr size_t kTavAEJitterInterarrivalMs = 1;
constexpr size_t kTavAEJitterPacketsReceived = 2;
constexpr size_t kTavAEJitterPacketsLost = 3;
constexpr size_t kTavAEJitterPacketsLate = 4;
constexpr size_t kTavAEJitterCurrentDelayMs = 5;
constexpr size_t kTavAEJitterTargetDelayMs = 6;
constexpr size_t kTavAEJitterFrameMs = 12;
constexpr size_t kTavAEJitterConcealedMs = 13;
constexpr size_t kTavAEJitterPacketsDuplicate = 14;
constexpr size_t kTavAEJitterPacketsDiscarded = 15;
constexpr size_t kTavAEJitterPacketsBeyond = 16;
constexpr size_t kTavAEJitterDiscardedMs = 17;
constexpr size_t kTavAEJitterLateMs = 18;
