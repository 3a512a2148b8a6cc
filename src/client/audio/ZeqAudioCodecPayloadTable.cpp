#include "ZeqAudioCodecPayloadTable.h"

#include <cstring>

namespace zeq {

namespace {

TavAECodecInst Row(int32_t payloadType, const char* engineName, const char* rtpName, int32_t clockRate,
                   int32_t frameSize, int32_t bitRate, int32_t index)
{
    TavAECodecInst row{};
    row.pltype = payloadType;
    row.plname.Assign(engineName);
    row.rtpName = rtpName;
    row.rtpNameLen = static_cast<int32_t>(std::strlen(rtpName));
    row.plfreq = clockRate;
    row.pacsize = frameSize;
    row.channels = 1;
    row.rate = bitRate;
    row.version = 0;
    row.index = index;
    return row;
}

} // namespace

const std::array<TavAECodecInst, kAudioCodecPayloadRows> AudioCodecPayloadTable = {{
    Row(0, "TAVAE_G711_ULAW", "PCMU", 8000, 160, 64000, 0),
    Row(8, "TAVAE_G711_ALAW", "PCMA", 8000, 160, 64000, 1),
    Row(9, "TAVAE_G722", "ITU_G722", 8000, 160, 64000, 2),
    Row(102, "TAVAE_iLBC", "iLBC", 8000, 240, 13300, 3),
    Row(101, "TAVAE_OPUS", "OPUS", 48000, 960, 60000, 4),
    Row(13, "WebRTC_CNG_RFC3389", "CN", 8000, 240, 32000, 5),
    Row(113, "WebRTC_Redundancy", "red", 8000, 0, 2000, 6),
    Row(18, "TAVAE_G729_AB", "ITU_G729", 8000, 160, 8000, 7),
    Row(103, "TAVAE_G7221_24Kbps", "ITU_G722.1", 16000, 320, 24000, 8),
    Row(104, "TAVAE_G7221_32Kbps", "ITU_G722.1", 16000, 320, 32000, 9),
    Row(105, "TAVAE_HEXEL_HP", "HEXEL_HP", 48000, 960, 6000, 10),
    Row(106, "TAVAE_HEXEL_ULP", "HEXEL_ULP", 48000, 960, 6000, 11),
    Row(107, "TAVAE_G7222", "ITU_G722.2", 16000, 320, 6600, 12),
}};

} // namespace zeq
