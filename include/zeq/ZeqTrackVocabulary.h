#pragma once
#include <cstdint>

namespace zeq {

// Options a track takes through SetOption/GetOption. Each option fixes the
// type and size of its value.
enum ZeqTrackOption : int32_t {
    ZeqTrackOption_MaxPayloadSize = 90,           // uint32, size 4: largest RTP payload to send
    ZeqTrackOption_Bandwidth = 94,                // GetOption: three uint32, size 12
    ZeqTrackOption_AdaptiveBandwidthConfig = 217, // GetOption: 28-byte record
};

// Requests handed into a track through SendEvent.
enum ZeqTrackEvent : int32_t {
    ZeqTrackEvent_UpLinkStat = 0,           // 24-byte uplink statistics
    ZeqTrackEvent_SendingFilterInfo = 2,    // 24-byte sending-filter update
    ZeqTrackEvent_SendingStatusChanged = 3, // 16-byte send-buffer status
    ZeqTrackEvent_StreamInfo = 10,          // 32-byte stream description
};

} // namespace zeq
