#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "zeq/AdaptiveAudioBWConfig.h"

// The audio engine's settings, information kinds and the records the engine
// hands out about the call's audio (IZeqMediaEngine::GetAudioEngineInfo).
// Fields are named after their byte offsets in each record's reference
// layout; blocks of 8 or 16 bytes hold several smaller values of the audio
// engine's own. The engine writes the fields it fills and leaves every
// other byte as the caller had it.
namespace zeq {

// The kinds of GetAudioEngineInfo and SetAudioEngineInfo, 0 to 25; each
// kind has a buffer of a fixed size (see the records below).
enum ZeqMediaInfo_AudioEngine : int32_t {};
// The type of a digital gain control (0 is the main one).
enum ZeqDAGCType : int32_t {};
// An audio module whose dynamic performance level changes.
enum NEW_DPC_AUDIO_MODULE : int32_t {};
// How the audio processing of the Windows driver is bypassed: modes 1 and
// 2; every other value turns the bypass off.
enum EnmBypassWindowsAPOMode : int32_t {};
// Options of SetOption/GetOption; the engine itself keeps option 1001 (one
// byte, a flag) and hands every option to the audio engine.
enum ZeqAudioOption : int32_t {};

// The audio engine's voice quality indicator.
struct ZeqVoiceQualityIndicator {
    uint32_t uQuality;
    uint8_t uFlag;
};
static_assert(offsetof(ZeqVoiceQualityIndicator, uFlag) == 4, "the indicator's flag is at 4");

// Kind 4 (1180 bytes): a summary and up to ten per-stream entries.
#pragma pack(push, 4)
struct tagZeqAEAudioStreamEntry {
    uint8_t aBlock0[16];
    float fValue16;
    uint32_t uValue20;
    float fValue24;
    uint8_t aBlock28[8];
    float fValue36;
    uint8_t reserved40[36];
    uint8_t aBlock76[16];
    uint32_t uValue92;
    float fValue96;
};

struct tagZeqAEAudioStreamInfo {
    static constexpr uint32_t kMaxEntries = 10;
    tagZeqAEAudioStreamEntry summary;
    uint32_t uEntryCount; // at most kMaxEntries
    tagZeqAEAudioStreamEntry entries[kMaxEntries];
    uint8_t aBlock1104[64];
    double dValue1168;
    uint32_t uValue1176;
};
#pragma pack(pop)
static_assert(sizeof(tagZeqAEAudioStreamEntry) == 100, "stream entries are 100 bytes");
static_assert(offsetof(tagZeqAEAudioStreamEntry, aBlock28) == 28, "entry block at 28");
static_assert(offsetof(tagZeqAEAudioStreamEntry, fValue36) == 36, "entry float at 36");
static_assert(offsetof(tagZeqAEAudioStreamEntry, aBlock76) == 76, "entry block at 76");
static_assert(offsetof(tagZeqAEAudioStreamEntry, fValue96) == 96, "entry float at 96");
static_assert(sizeof(tagZeqAEAudioStreamInfo) == 1180, "kind 4 is 1180 bytes");
static_assert(offsetof(tagZeqAEAudioStreamInfo, uEntryCount) == 100, "entry count at 100");
static_assert(offsetof(tagZeqAEAudioStreamInfo, entries) == 104, "entries from 104");
static_assert(offsetof(tagZeqAEAudioStreamInfo, aBlock1104) == 1104, "block at 1104");
static_assert(offsetof(tagZeqAEAudioStreamInfo, dValue1168) == 1168, "double at 1168");
static_assert(offsetof(tagZeqAEAudioStreamInfo, uValue1176) == 1176, "value at 1176");

// Kind 5 (608 bytes): values and a report text of at most 512 bytes, not
// terminated when it fills the buffer.
struct tagZeqAEAudioReportInfo {
    static constexpr size_t kReportCapacity = 512;
    uint8_t aBlock0[8];
    uint8_t aBlock8[16];
    uint8_t aBlock24[8];
    float fValue32;
    uint8_t aBlock36[16];
    uint8_t aBlock52[8];
    float fValue60;
    float fValue64;
    float fValue68;
    uint8_t aBlock72[16];
    uint32_t uValue88;
    uint8_t reserved92[4];
    char szReport[kReportCapacity];
};
static_assert(sizeof(tagZeqAEAudioReportInfo) == 608, "kind 5 is 608 bytes");
static_assert(offsetof(tagZeqAEAudioReportInfo, fValue32) == 32, "float at 32");
static_assert(offsetof(tagZeqAEAudioReportInfo, aBlock52) == 52, "block at 52");
static_assert(offsetof(tagZeqAEAudioReportInfo, aBlock72) == 72, "block at 72");
static_assert(offsetof(tagZeqAEAudioReportInfo, uValue88) == 88, "value at 88");
static_assert(offsetof(tagZeqAEAudioReportInfo, szReport) == 96, "report text at 96");

// Kinds 7 and 8: concealment statistics of the two receive sides.
struct tagZeqAudioConcealmentInfo {
    std::vector<uint32_t> vecConcealBuckets;
    std::vector<uint32_t> vecBurstLossCount;
    uint32_t uValue48;
    uint32_t uValue52;
    uint32_t uValue56;
    uint32_t uValue60;
    uint32_t uValue64;
    uint32_t uValue68;
    uint32_t uValue72;
    uint32_t uValue76;
    uint32_t uValue80;
    uint32_t uValue84;
    uint32_t uAbnormalConcealed; // 88
    uint8_t aBlock92[8];
};

// Kinds 16 (receive side) and 15, 19, 20 (send side): quality metrics.
struct _ZEQAudioRXMQEDataMetricsInfo {
    std::string strText0;
    std::string strText24;
    uint8_t uValue48;
    uint8_t uValue49;
    uint8_t uValue50;
    uint8_t uValue51;
    uint32_t uValue52;
    float fValue56;
    uint8_t aBlock60[8];
    uint32_t uValue68;
    uint16_t uValue72;
    uint16_t uValue74;
    double dValue76;
    uint32_t uValue84;
    uint8_t uValue88;
    uint32_t uValue92;
    uint16_t uValue96;
    uint8_t aBlock100[8];
    uint32_t uValue108;
    uint16_t uValue112;
    uint32_t uValue116;
};

struct _ZEQAudioTXMQEDataMetricsInfo {
    uint8_t aBlock0[16];
    uint8_t uValue16;
    uint8_t aBlock24[16];
    double dValue40;
    double dValue48;
    float fValue56;
    uint8_t aBlock60[8];
    std::string strText72;
    std::string strText96;
    std::string strText120;
    std::string strText144;
    uint32_t uValue168;
    uint8_t uValue172;
    uint8_t uValue173;
    uint8_t uValue174;
    uint8_t uValue175;
    uint8_t uValue176;
    uint32_t uValue180;
    uint8_t aBlock184[16];
    uint8_t aBlock200[16];
    uint8_t aBlock216[8];
    uint8_t uValue224;
    uint8_t uValue225;
    uint32_t uValue226;
    uint8_t uValue230;
    std::string strText232;
    std::string strText256;
    std::string strText280;
    std::string strText304;
    std::string strText328;
    uint8_t uValue352;
    uint8_t uValue353;
    uint8_t uValue354;
    uint8_t uValue355;
    uint8_t uValue356;
    uint8_t uValue357;
    uint16_t uValue358;
    float fValue360;
    uint8_t uValue364;
    uint8_t uValue365;
    uint8_t uValue366;
    uint8_t uValue367;
    uint8_t uValue368;
    uint8_t aBlock372[8];
    std::string strText384;
    uint8_t uValue408;
    uint8_t uValue409;
    uint8_t aBlock410[8];
    float fValue420;
    uint16_t uValue424;
    uint32_t uValue426;
    uint8_t uValue430;
    uint8_t aBlock432[8];
    uint32_t uValue440;
    uint16_t uValue444;
    uint16_t uValue446;
    double dValue448;
    uint8_t uValue456;
    uint8_t uValue457;
};

// Kind 9: the audio data metrics.
struct tagZeqAEAudioDataMetics {
    uint8_t aBlock0[16];
    float fValue16;
    uint32_t uValue20;
    uint8_t aBlock24[16];
    float fValue40;
    uint32_t uValue44;
    uint8_t aBlock48[16];
    float fValue64;
    uint32_t uValue68;
    uint8_t aBlock72[16];
    float fValue88;
    uint8_t aBlock96[16];
    float fValue112;
    uint8_t aBlock120[16];
    float fValue136;
    uint8_t aBlock144[16];
    float fValue160;
    uint8_t aBlock216[16];
    float fValue232;
    uint8_t aBlock240[16];
    uint8_t aBlock256[16];
    uint8_t aBlock272[16];
    uint8_t aBlock288[16];
    uint8_t aBlock304[16];
    uint8_t aBlock320[16];
    uint8_t aBlock336[16];
    double dValue352;
    uint8_t aBlock360[16];
    double dValue376;
    uint8_t aBlock408[16];
    double dValue424;
    float fValue432;
    uint32_t uValue444;
    uint32_t uValue452;
    uint32_t uValue456;
    uint32_t uValue464;
    uint32_t uValue468;
    uint32_t uValue476;
    uint8_t aBlock480[8];
    uint32_t uValue488;
    uint32_t uValue496;
    uint32_t uValue500;
    uint8_t aBlock508[8];
    uint32_t uValue516;
    uint32_t uValue520;
    uint16_t uValue524;
    uint16_t uValue526;
    uint32_t uValue528;
    uint32_t uValue532;
    uint32_t uValue536;
    uint16_t uValue540;
    uint8_t aBlock544[8];
    float fValue552;
    uint8_t aBlock556[16];
    uint8_t aBlock572[16];
    uint8_t aBlock588[16];
    uint8_t aBlock604[8];
    uint8_t aBlock616[8];
    uint16_t uValue624;
    uint32_t uValue628;
    float fValue632;
    uint8_t aBlock640[16];
    uint8_t aBlock656[8];
    uint32_t uValue664;
    uint8_t aBlock668[16];
    uint32_t uValue684;
    uint8_t aBlock688[8];
    uint8_t aBlock696[16];
    uint32_t uValue712;
    uint8_t aBlock720[8];
    uint32_t uValue728;
    uint8_t aBlock740[8];
    uint8_t uValue748;
    uint8_t uValue749;
    uint8_t aBlock752[8];
    uint32_t uValue760;
    uint32_t uValue764;
    uint32_t uValue768;
    uint32_t uValue772;
    float afValues776[16];
    float afValues840[16];
    uint8_t uValue904;
    uint8_t uValue905;
    uint8_t uValue906;
    uint8_t uValue907;
    uint8_t uValue908;
    uint8_t uValue909;
    double dValue912;
    uint8_t aBlock921[8];
    uint32_t uValue929;
    uint8_t uValue933;
    uint8_t uValue934;
    uint8_t uValue935;
    std::string strText936;
    std::string strText960;
    std::string strText1008;
    uint32_t uValue1032;
    uint8_t aBlock1036[16];
    uint8_t aBlock1052[16];
    double dValue1068;
    uint8_t uValue1100;
    uint8_t uValue1101;
    uint32_t uValue1108;
    uint8_t aBlock1188[16];
    uint8_t aBlock1204[8];
    uint32_t uValue1212;
    uint8_t aBlock1292[16];
    uint8_t aBlock1308[8];
    uint32_t uValue1316;
    uint8_t aBlock1396[16];
    uint8_t aBlock1412[8];
    std::string strText1424;
    std::string strText1448;
    std::string strText1472;
    std::string strText1496;
    std::string strText1520;
    std::string strText1544;
    std::string strText1568;
    std::string strText1592;
};

// Kind 24 (816 bytes): six identifier texts, each followed by its length.
struct tagZeqAEAudioIdentifiers {
    char szId0[256];
    uint64_t uId0Len;
    char szId1[64];
    uint64_t uId1Len;
    char szId2[64];
    uint64_t uId2Len;
    char szId3[256];
    uint64_t uId3Len;
    char szId4[64];
    uint64_t uId4Len;
    char szId5[64];
    uint64_t uId5Len;
};
static_assert(sizeof(tagZeqAEAudioIdentifiers) == 816, "kind 24 is 816 bytes");
static_assert(offsetof(tagZeqAEAudioIdentifiers, uId0Len) == 256, "first length at 256");
static_assert(offsetof(tagZeqAEAudioIdentifiers, szId1) == 264, "second text at 264");
static_assert(offsetof(tagZeqAEAudioIdentifiers, szId2) == 336, "third text at 336");
static_assert(offsetof(tagZeqAEAudioIdentifiers, szId3) == 408, "fourth text at 408");
static_assert(offsetof(tagZeqAEAudioIdentifiers, szId4) == 672, "fifth text at 672");
static_assert(offsetof(tagZeqAEAudioIdentifiers, uId5Len) == 808, "sixth length at 808");

} // namespace zeq
