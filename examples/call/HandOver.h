#pragma once
#include <cstdint>

namespace zeqcall {

// With the capture's tap at the receiver, one way of a call: the RTP
// packets handed to the receiving track and the longest time from a
// packet's stamp in the capture to the return of the receiving session's
// call, rounded up to whole microseconds. The receiver stamps each
// packet's arrival within that time after the capture does.
struct HandOverFigures {
    uint32_t packets = 0;
    uint32_t longestUs = 0;
};

} // namespace zeqcall
