#pragma once
#include <cstdint>

// The audio engine's codec numbers; each is also the RTP payload type the
// engine's codec table gives the codec.
enum TAVAE_AUDIO_PAYLOAD_TYPE : int32_t {
    TAVAE_G711_ULAW = 0,
    TAVAE_G711_ALAW = 8,
    TAVAE_G722 = 9,
    TAVAE_CN = 13,
    TAVAE_G729_AB = 18,
    TAVAE_OPUS = 101,
    TAVAE_iLBC = 102,
    TAVAE_G7221_24Kbps = 103,
    TAVAE_G7221_32Kbps = 104,
    TAVAE_HEXEL_HP = 105,
    TAVAE_HEXEL_ULP = 106,
    TAVAE_G7222 = 107,
    TAVAE_RED = 113,
};
