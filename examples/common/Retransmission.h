#pragma once
#include <cstdint>

#include "zeq/IZeqMediaSession.h"

namespace zeqcall {

// Turns on retransmission (RFC 4585 NACKs, RFC 4588 retransmissions of
// payload type `payloadType`) in a video or screen-share session, both
// ways: the receiving engine asks for the packets it misses and the sending
// one re-sends what it still holds, so that most losses are mended before
// the picture is due and the rest end in a key frame asked for. The first
// failing session result, or ZEQ_S_OK.
[[nodiscard]] ZEQRESULT TurnOnRetransmission(zeq::IZeqMediaSession& session, uint8_t payloadType);

} // namespace zeqcall
