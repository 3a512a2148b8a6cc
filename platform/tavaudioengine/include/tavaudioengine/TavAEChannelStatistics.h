#pragma once
#include <cstddef>
#include <cstdint>

// What the engine reports of one send or playback channel (32 bytes).
// Callers zero it and preset the payload type to -1. A playback channel
// reports what it received and played in the same fields: packets and
// payload bytes taken into its buffer, the seconds and 10 ms blocks it
// played, and whether its stream carries in-band FEC.
struct TavAEChannelStatistics {
    uint8_t bSending;   // 0   1 while the channel captures and encodes (plays)
    uint8_t bInBandFEC; // 1   playback: the stream carries in-band FEC
    uint8_t uReserved2[2];
    uint32_t uPacketsSent;    // 4   packets handed to the transport
    int32_t iPayloadType;     // 8   TAVAE_AUDIO_PAYLOAD_TYPE of the send codec, -1 none
    uint32_t uBytesSent;      // 12  payload bytes handed to the transport
    double dSecondsSent;      // 16  audio handed to the transport, in seconds
    uint32_t uBlocksCaptured; // 24  10 ms blocks the channel took from the device
    uint8_t uReserved28[4];
};
static_assert(sizeof(TavAEChannelStatistics) == 32, "channel statistics are 32 bytes");
static_assert(offsetof(TavAEChannelStatistics, bInBandFEC) == 1, "FEC flag at 1");
static_assert(offsetof(TavAEChannelStatistics, uPacketsSent) == 4, "second field at 4");
static_assert(offsetof(TavAEChannelStatistics, iPayloadType) == 8, "payload type at 8");
static_assert(offsetof(TavAEChannelStatistics, uBytesSent) == 12, "fourth field at 12");
static_assert(offsetof(TavAEChannelStatistics, dSecondsSent) == 16, "fifth field at 16");
static_assert(offsetof(TavAEChannelStatistics, uBlocksCaptured) == 24, "sixth field at 24");
