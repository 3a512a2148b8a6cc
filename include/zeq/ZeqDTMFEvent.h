#pragma once
#include <cstdint>

namespace zeq {

// The keys of a telephone keypad, as DTMF events carry them (RFC 4733
// event codes 0 to 15).
enum ZeqDTMFEvent : int32_t {
    ZeqDTMFEvent_0 = 0,
    ZeqDTMFEvent_1 = 1,
    ZeqDTMFEvent_2 = 2,
    ZeqDTMFEvent_3 = 3,
    ZeqDTMFEvent_4 = 4,
    ZeqDTMFEvent_5 = 5,
    ZeqDTMFEvent_6 = 6,
    ZeqDTMFEvent_7 = 7,
    ZeqDTMFEvent_8 = 8,
    ZeqDTMFEvent_9 = 9,
    ZeqDTMFEvent_Star = 10,
    ZeqDTMFEvent_Pound = 11,
    ZeqDTMFEvent_A = 12,
    ZeqDTMFEvent_B = 13,
    ZeqDTMFEvent_C = 14,
    ZeqDTMFEvent_D = 15,
};

} // namespace zeq
