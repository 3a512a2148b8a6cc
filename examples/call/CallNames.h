#pragma once
#include <cstdint>

namespace zeqcall {

// The CNAME each engine's sessions carry, the audio and the video alike:
// one per endpoint (RFC 3550 §6.5.1), so that a receiver can tell which
// streams come from one engine and play them in sync. user@host, the host
// being the address the engine sends from in the capture file.
inline constexpr char kCNameA[] = "engine-a@127.0.0.1";
inline constexpr char kCNameB[] = "engine-b@127.0.0.2";

// The payload type of the video's retransmissions (RFC 4588), after the
// video's own 97 and 98 and below every audio payload type of the call.
inline constexpr uint8_t kRetransmissionPayloadType = 99;

} // namespace zeqcall
