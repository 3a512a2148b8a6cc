#pragma once
#include <cstddef>
#include <cstdint>

#include "tavaudioengine/TavAEString.h"

// Records that ITavAudioEngine::GetEngineInfo fills, by information number.
// Fields are named after their byte offsets; blocks of 8 or 16 bytes hold
// several smaller values of the engine's own. Every field starts at 0.

// Information 1 (1180 bytes): a summary and up to ten per-stream entries.
#pragma pack(push, 4)
struct TavAEAudioStreamEntry {
    // The members add up without hidden padding: 16 + 4 + 4 + 4 + 8 + 4 + 36 + 16 + 4 + 4 = 100.
    // None needs more than 4-byte alignment, so the elements of an array follow each other without
    // gaps.
    uint8_t aBlock0[16] = {};
    float fValue16 = 0;
    uint32_t uValue20 = 0;
    float fValue24 = 0;
    uint8_t aBlock28[8] = {};
    float fValue36 = 0;
    // Holds the place of bytes 40 to 75. Resizing it would move aBlock76 and everything after it,
    // in the summary and in each array entry alike.
    uint8_t reserved40[36] = {};
    uint8_t aBlock76[16] = {};
    uint32_t uValue92 = 0;
    float fValue96 = 0;
};

// The 4-byte packing matters for the size: with the double at its usual 8-byte alignment the
// record would be rounded up from 1180 to 1184 bytes.
struct TavAEAudioStreamInfo {
    // A static constant, so it takes no room in the record.
    static constexpr uint32_t kMaxEntries = 10;
    TavAEAudioStreamEntry summary;
    // A loop over the entries has to stop at the smaller of this count and kMaxEntries. With a
    // count of 12, only entries[0] to entries[9] exist; an index of 10 would already lie in
    // aBlock1104.
    uint32_t uEntryCount = 0; // may claim more entries than the record holds
    // Entry k starts at 104 + 100 * k, so the last one starts at 1004 and ends at 1104, where the
    // next block begins.
    TavAEAudioStreamEntry entries[kMaxEntries];
    uint8_t aBlock1104[64] = {};
    double dValue1168 = 0;
    uint32_t uValue1176 = 0;
};
#pragma pack(pop)
// These asserts check the sizes and a selection of offsets. A member that grows or is dropped
// stops the build, but swapping two neighbours of equal size can go unnoticed, so keep the numbers
// in the names and the order of the members in step.
static_assert(sizeof(TavAEAudioStreamEntry) == 100, "stream entries are 100 bytes");
static_assert(offsetof(TavAEAudioStreamEntry, aBlock28) == 28, "entry block at 28");
static_assert(offsetof(TavAEAudioStreamEntry, aBlock76) == 76, "entry block at 76");
static_assert(offsetof(TavAEAudioStreamEntry, fValue96) == 96, "entry float at 96");
static_assert(sizeof(TavAEAudioStreamInfo) == 1180, "information 1 is 1180 bytes");
static_assert(offsetof(TavAEAudioStreamInfo, uEntryCount) == 100, "entry count at 100");
static_assert(offsetof(TavAEAudioStreamInfo, entries) == 104, "entries from 104");
static_assert(offsetof(TavAEAudioStreamInfo, aBlock1104) == 1104, "block at 1104");
static_assert(offsetof(TavAEAudioStreamInfo, dValue1168) == 1168, "double at 1168");
static_assert(offsetof(TavAEAudioStreamInfo, uValue1176) == 1176, "value at 1176");

// Information 2 (192 bytes): values and a report text of any length.
struct TavAEAudioReportInfo {
    // This record lies outside the packed regions and uses natural alignment. It still has no
    // hidden gaps, because the reserved members fill them by name and are zeroed with the rest.
    uint8_t aBlock0[8] = {};
    uint8_t aBlock8[16] = {};
    uint8_t aBlock24[8] = {};
    uint8_t reserved32[4] = {};
    float fValue36 = 0;
    uint8_t reserved40[4] = {};
    uint8_t aBlock44[16] = {};
    uint8_t aBlock60[8] = {};
    uint8_t reserved68[48] = {};
    float fValue116 = 0;
    uint8_t reserved120[12] = {};
    float fValue132 = 0;
    float fValue136 = 0;
    uint8_t reserved140[4] = {};
    uint8_t aBlock144[16] = {};
    uint32_t uValue160 = 0;
    // Brings the offset from 164 to 168, the multiple of 8 that the 64-bit length in the following
    // text needs.
    uint8_t reserved164[4] = {};
    // Owns its memory, so the record is not trivially copyable: memcpy would leave two records
    // with the same data pointer, and memset would lose it. Copy, assign and destroy the record as
    // an object.
    TavAEString sReport;
};
static_assert(sizeof(TavAEAudioReportInfo) == 192, "information 2 is 192 bytes");
static_assert(offsetof(TavAEAudioReportInfo, fValue36) == 36, "float at 36");
static_assert(offsetof(TavAEAudioReportInfo, aBlock60) == 60, "block at 60");
static_assert(offsetof(TavAEAudioReportInfo, fValue116) == 116, "float at 116");
static_assert(offsetof(TavAEAudioReportInfo, aBlock144) == 144, "block at 144");
static_assert(offsetof(TavAEAudioReportInfo, uValue160) == 160, "value at 160");
static_assert(offsetof(TavAEAudioReportInfo, sReport) == 168, "report text at 168");

// Information 5 (1696 bytes): the audio data metrics.
#pragma pack(push, 4)
struct alignas(8) tagTAVAEAudioDataMetics {
    // Packing and alignas do different jobs here: the packing lets a double sit at a multiple of
    // 4, while alignas(8) brings the record as a whole back to 8 bytes, so that the texts inside
    // it are properly aligned.
    uint8_t aBlock0[16] = {};
    float fValue16 = 0;
    uint32_t uValue20 = 0;
    uint8_t reserved24[4] = {};
    // The layout repeats every 28 bytes from offset 0: a 16-byte block, a float at +16 and eight
    // more bytes. Here that gives 28, 44 and 48; the next groups start at 56, 84, 112, 140 and
    // 168.
    uint8_t aBlock28[16] = {};
    float fValue44 = 0;
    uint32_t uValue48 = 0;
    uint8_t reserved52[4] = {};
    uint8_t aBlock56[16] = {};
    float fValue72 = 0;
    uint32_t uValue76 = 0;
    uint8_t reserved80[4] = {};
    uint8_t aBlock84[16] = {};
    float fValue100 = 0;
    uint8_t reserved104[8] = {};
    uint8_t aBlock112[16] = {};
    float fValue128 = 0;
    uint8_t reserved132[8] = {};
    uint8_t aBlock140[16] = {};
    float fValue156 = 0;
    uint8_t reserved160[8] = {};
    uint8_t aBlock168[16] = {};
    float fValue184 = 0;
    // Spans the last 8 bytes of the group at 168 and two whole 28-byte groups, at 196 and 224, so
    // the pattern resumes at 252.
    uint8_t reserved188[64] = {};
    uint8_t aBlock252[16] = {};
    float fValue268 = 0;
    uint8_t reserved272[8] = {};
    uint8_t aBlock280[16] = {};
    uint8_t aBlock296[16] = {};
    uint8_t aBlock312[16] = {};
    uint8_t aBlock328[16] = {};
    uint8_t aBlock344[16] = {};
    uint8_t aBlock360[16] = {};
    uint8_t aBlock376[16] = {};
    // From here a double and a 16-byte block alternate every 24 bytes: 392, 416 and 440, the last
    // followed by reserved bytes.
    double dValue392 = 0;
    uint8_t aBlock400[16] = {};
    double dValue416 = 0;
    uint8_t aBlock424[16] = {};
    double dValue440 = 0;
    uint8_t reserved448[24] = {};
    float fValue472 = 0;
    uint8_t reserved476[8] = {};
    uint32_t uValue484 = 0;
    uint32_t uValue488 = 0;
    uint32_t uValue492 = 0;
    uint8_t aBlock496[8] = {};
    uint32_t uValue504 = 0;
    uint32_t uValue508 = 0;
    uint32_t uValue512 = 0;
    uint8_t reserved516[12] = {};
    uint32_t uValue528 = 0;
    uint32_t uValue532 = 0;
    uint32_t uValue536 = 0;
    uint8_t aBlock540[8] = {};
    uint32_t uValue548 = 0;
    uint32_t uValue552 = 0;
    uint32_t uValue556 = 0;
    uint32_t uValue560 = 0;
    uint32_t uValue564 = 0;
    uint16_t uValue568 = 0;
    uint16_t uValue570 = 0;
    uint16_t uValue572 = 0;
    // Completes three 16-bit values to 8 bytes, so aBlock576 starts at a multiple of 4.
    uint8_t reserved574[2] = {};
    uint8_t aBlock576[8] = {};
    float fValue584 = 0;
    uint8_t aBlock588[16] = {};
    uint8_t aBlock604[16] = {};
    uint8_t aBlock620[16] = {};
    uint8_t aBlock636[8] = {};
    uint8_t reserved644[4] = {};
    uint8_t aBlock648[8] = {};
    uint16_t uValue656 = 0;
    uint8_t reserved658[2] = {};
    uint32_t uValue660 = 0;
    float fValue664 = 0;
    uint8_t reserved668[4] = {};
    uint8_t aBlock672[16] = {};
    uint8_t aBlock688[8] = {};
    uint32_t uValue696 = 0;
    uint8_t reserved700[8] = {};
    uint8_t aBlock708[16] = {};
    uint32_t uValue724 = 0;
    uint8_t aBlock728[8] = {};
    uint8_t aBlock736[16] = {};
    uint32_t uValue752 = 0;
    uint8_t reserved756[4] = {};
    uint8_t aBlock760[8] = {};
    uint32_t uValue768 = 0;
    uint32_t uValue772 = 0;
    uint32_t uValue776 = 0;
    uint32_t uValue780 = 0;
    uint32_t uValue784 = 0;
    // Two runs of 16 floats, 64 bytes each: 788 + 64 = 852 and 852 + 64 = 916.
    float afValues788[16] = {};
    float afValues852[16] = {};
    uint8_t aBlock916[8] = {};
    uint8_t uValue924 = 0;
    uint8_t uValue925 = 0;
    uint8_t reserved926[2] = {};
    uint8_t aBlock928[8] = {};
    uint8_t uValue936 = 0;
    uint8_t uValue937 = 0;
    uint8_t uValue938 = 0;
    uint8_t uValue939 = 0;
    uint8_t uValue940 = 0;
    uint8_t reserved941[3] = {};
    double dValue944 = 0;
    uint8_t aBlock952[8] = {};
    uint32_t uValue960 = 0;
    uint8_t uValue964 = 0;
    uint8_t uValue965 = 0;
    uint8_t uValue966 = 0;
    uint8_t uValue967 = 0;
    uint8_t reserved968[32] = {};
    // The texts in this record start at multiples of 8 (1000 = 125 * 8), which together with
    // alignas(8) aligns their pointers and lengths.
    TavAEString sText1000;
    TavAEString sText1024;
    TavAEString sText1048;
    uint8_t reserved1072[24] = {};
    uint32_t uValue1096 = 0;
    uint8_t aBlock1100[16] = {};
    uint8_t aBlock1116[16] = {};
    // The double that needs the 4-byte packing: 1132 is no multiple of 8, and natural alignment
    // would push it to 1136. Read it by value, since a pointer to it may be less aligned than a
    // double expects.
    double dValue1132 = 0;
    uint8_t reserved1140[32] = {};
    uint8_t uValue1172 = 0;
    uint8_t uValue1173 = 0;
    uint8_t reserved1174[2] = {};
    uint32_t uValue1176 = 0;
    // Three groups of 108 bytes (80 + 16 + 8 + 4) start here, at 1180, 1288 and 1396, and end at
    // 1504.
    uint8_t reserved1180[80] = {};
    uint8_t aBlock1260[16] = {};
    uint8_t aBlock1276[8] = {};
    uint32_t uValue1284 = 0;
    uint8_t reserved1288[80] = {};
    uint8_t aBlock1368[16] = {};
    uint8_t aBlock1384[8] = {};
    uint32_t uValue1392 = 0;
    uint8_t reserved1396[80] = {};
    uint8_t aBlock1476[16] = {};
    uint8_t aBlock1492[8] = {};
    // In the third group these four bytes are reserved, where the first two have uValue1284 and
    // uValue1392.
    uint8_t reserved1500[4] = {};
    // Eight texts of 24 bytes fill the record to its end: 1504 + 8 * 24 = 1696.
    TavAEString sText1504;
    TavAEString sText1528;
    TavAEString sText1552;
    TavAEString sText1576;
    TavAEString sText1600;
    TavAEString sText1624;
    TavAEString sText1648;
    TavAEString sText1672;
};
#pragma pack(pop)
static_assert(sizeof(tagTAVAEAudioDataMetics) == 1696, "information 5 is 1696 bytes");
static_assert(offsetof(tagTAVAEAudioDataMetics, dValue392) == 392, "double at 392");
static_assert(offsetof(tagTAVAEAudioDataMetics, uValue484) == 484, "value at 484");
static_assert(offsetof(tagTAVAEAudioDataMetics, uValue568) == 568, "value at 568");
static_assert(offsetof(tagTAVAEAudioDataMetics, uValue656) == 656, "value at 656");
static_assert(offsetof(tagTAVAEAudioDataMetics, afValues788) == 788, "floats from 788");
static_assert(offsetof(tagTAVAEAudioDataMetics, afValues852) == 852, "floats from 852");
static_assert(offsetof(tagTAVAEAudioDataMetics, dValue944) == 944, "double at 944");
static_assert(offsetof(tagTAVAEAudioDataMetics, sText1000) == 1000, "text at 1000");
static_assert(offsetof(tagTAVAEAudioDataMetics, dValue1132) == 1132, "double at 1132");
static_assert(offsetof(tagTAVAEAudioDataMetics, uValue1392) == 1392, "value at 1392");
static_assert(offsetof(tagTAVAEAudioDataMetics, sText1504) == 1504, "text at 1504");
static_assert(offsetof(tagTAVAEAudioDataMetics, sText1672) == 1672, "text at 1672");

// Information 8, 10 and 11 (536 bytes): send-side quality metrics. The ten
// texts are 32-byte buffers, all of the length in uTextLen.
#pragma pack(push, 2)
struct _tagTAVAEAudioTXMQEDataMetrics {
    // The 2-byte packing also lowers the alignment of the whole record to 2, so even the doubles
    // at 40 and 48 may lie at addresses that are not multiples of 8.
    static constexpr uint32_t kTextCapacity = 32;
    uint8_t aBlock0[16] = {};
    uint8_t uValue16 = 0;
    uint8_t reserved17[7] = {};
    uint8_t aBlock24[16] = {};
    double dValue40 = 0;
    double dValue48 = 0;
    float fValue56 = 0;
    float fValue60 = 0;
    // Take the length from uTextLen and never read past kTextCapacity: a text that fills all 32
    // bytes leaves no room for a terminating zero.
    char sText64[kTextCapacity] = {};
    char sText96[kTextCapacity] = {};
    char sText128[kTextCapacity] = {};
    char sText160[kTextCapacity] = {};
    char sText192[kTextCapacity] = {};
    char sText224[kTextCapacity] = {};
    uint8_t uValue256 = 0;
    uint8_t uValue257 = 0;
    uint8_t reserved258[2] = {};
    uint32_t uValue260 = 0;
    uint8_t uValue264 = 0;
    uint8_t uValue265 = 0;
    // A 32-bit value at an offset that is only a multiple of 2. Packing of 4 would move it to 268
    // and shift what follows; uValue274 and uValue470 depend on the 2-byte packing in the same
    // way.
    uint32_t uValue266 = 0;
    uint8_t uValue270 = 0;
    uint8_t uValue271 = 0;
    uint8_t uValue272 = 0;
    uint8_t reserved273 = 0;
    uint32_t uValue274 = 0;
    uint8_t uValue278 = 0;
    // Character buffers need no alignment, so this one may start at an odd offset; three in a row
    // end at 279 + 3 * 32 = 375.
    char sText279[kTextCapacity] = {};
    char sText311[kTextCapacity] = {};
    char sText343[kTextCapacity] = {};
    uint8_t uValue375 = 0;
    uint8_t uValue376 = 0;
    uint8_t uValue377 = 0;
    uint8_t uValue378 = 0;
    uint8_t uValue379 = 0;
    uint8_t uValue380 = 0;
    uint8_t uValue381 = 0;
    uint16_t uValue382 = 0;
    float fValue384 = 0;
    uint8_t aBlock388[8] = {};
    uint8_t uValue396 = 0;
    uint8_t uValue397 = 0;
    uint8_t uValue398 = 0;
    uint8_t uValue399 = 0;
    uint8_t uValue400 = 0;
    char sText401[kTextCapacity] = {};
    uint8_t uValue433 = 0;
    uint8_t uValue434 = 0;
    uint8_t reserved435 = 0;
    uint8_t aBlock436[8] = {};
    uint8_t aBlock444[8] = {};
    uint8_t uValue452 = 0;
    uint8_t uValue453 = 0;
    uint16_t uValue454 = 0;
    uint32_t uValue456 = 0;
    uint8_t uValue460 = 0;
    uint8_t reserved461 = 0;
    uint8_t aBlock462[8] = {};
    uint32_t uValue470 = 0;
    uint16_t uValue474 = 0;
    double dValue476 = 0;
    uint8_t reserved484[4] = {};
    uint8_t aBlock488[16] = {};
    uint8_t aBlock504[16] = {};
    uint8_t aBlock520[8] = {};
    // One length serves all ten buffers, so texts of different lengths cannot be described.
    uint32_t uTextLen = 0;
    // Written out because 2-byte packing adds no tail padding here: 532 is already even, and the
    // record would end there instead of at 536.
    uint8_t reserved532[4] = {};
};

// Information 9 (144 bytes): receive-side quality metrics; the two texts
// are 32-byte buffers of the length in uTextLen.
struct _tagTAVAEAudioRXMQEDataMetrics {
    // Shares the 2-byte packing of the send-side record, up to the pop below.
    static constexpr uint32_t kTextCapacity = 32;
    char sText0[kTextCapacity] = {};
    char sText32[kTextCapacity] = {};
    uint32_t uTextLen = 0;
    uint8_t uValue68 = 0;
    uint8_t uValue69 = 0;
    uint8_t uValue70 = 0;
    uint8_t reserved71 = 0;
    uint16_t uValue72 = 0;
    // The one member here that needs the packing: at 4-byte alignment it would move from 74 to 76.
    uint32_t uValue74 = 0;
    uint8_t reserved78[2] = {};
    float fValue80 = 0;
    uint8_t aBlock84[8] = {};
    uint32_t uValue92 = 0;
    uint8_t uValue96 = 0;
    uint8_t reserved97 = 0;
    uint16_t uValue98 = 0;
    uint32_t uValue100 = 0;
    uint8_t uValue104 = 0;
    uint8_t reserved105[3] = {};
    uint32_t uValue108 = 0;
    uint16_t uValue112 = 0;
    uint8_t reserved114[2] = {};
    uint8_t aBlock116[8] = {};
    uint32_t uValue124 = 0;
    uint16_t uValue128 = 0;
    uint8_t reserved130[2] = {};
    uint32_t uValue132 = 0;
    double dValue136 = 0;
};
#pragma pack(pop)
static_assert(sizeof(_tagTAVAEAudioTXMQEDataMetrics) == 536, "information 8 is 536 bytes");
static_assert(offsetof(_tagTAVAEAudioTXMQEDataMetrics, sText64) == 64, "texts from 64");
static_assert(offsetof(_tagTAVAEAudioTXMQEDataMetrics, uValue266) == 266, "value at 266");
static_assert(offsetof(_tagTAVAEAudioTXMQEDataMetrics, sText279) == 279, "text at 279");
static_assert(offsetof(_tagTAVAEAudioTXMQEDataMetrics, uValue382) == 382, "value at 382");
static_assert(offsetof(_tagTAVAEAudioTXMQEDataMetrics, sText401) == 401, "text at 401");
static_assert(offsetof(_tagTAVAEAudioTXMQEDataMetrics, uValue470) == 470, "value at 470");
static_assert(offsetof(_tagTAVAEAudioTXMQEDataMetrics, dValue476) == 476, "double at 476");
static_assert(offsetof(_tagTAVAEAudioTXMQEDataMetrics, uTextLen) == 528, "text length at 528");
static_assert(sizeof(_tagTAVAEAudioRXMQEDataMetrics) == 144, "information 9 is 144 bytes");
static_assert(offsetof(_tagTAVAEAudioRXMQEDataMetrics, uTextLen) == 64, "text length at 64");
static_assert(offsetof(_tagTAVAEAudioRXMQEDataMetrics, uValue74) == 74, "value at 74");
static_assert(offsetof(_tagTAVAEAudioRXMQEDataMetrics, uValue100) == 100, "value at 100");
static_assert(offsetof(_tagTAVAEAudioRXMQEDataMetrics, aBlock116) == 116, "block at 116");
static_assert(offsetof(_tagTAVAEAudioRXMQEDataMetrics, dValue136) == 136, "double at 136");

// Information 13 (816 bytes): six identifier texts, each zero-padded in its
// buffer and followed by its length.
struct TavAEAudioIdentifiers {
    // Every buffer size is a multiple of 8, so each 64-bit length follows its text directly
    // without padding: 256 + 8 = 264 for sId1, then 336 for sId2 and 408 for sId3. An identifier
    // that fills its buffer has no terminating zero, so read it by its length.
    char sId0[256] = {};
    uint64_t uId0Len = 0;
    char sId1[64] = {};
    uint64_t uId1Len = 0;
    char sId2[64] = {};
    uint64_t uId2Len = 0;
    // Buffer sizes differ: sId0 and sId3 have 256 bytes, the other four 64. Code that handles them
    // in a loop needs the size of each.
    char sId3[256] = {};
    uint64_t uId3Len = 0;
    char sId4[64] = {};
    uint64_t uId4Len = 0;
    char sId5[64] = {};
    uint64_t uId5Len = 0;
};
static_assert(sizeof(TavAEAudioIdentifiers) == 816, "information 13 is 816 bytes");
static_assert(offsetof(TavAEAudioIdentifiers, uId0Len) == 256, "first length at 256");
static_assert(offsetof(TavAEAudioIdentifiers, sId1) == 264, "second text at 264");
static_assert(offsetof(TavAEAudioIdentifiers, sId3) == 408, "fourth text at 408");
static_assert(offsetof(TavAEAudioIdentifiers, uId3Len) == 664, "fourth length at 664");
static_assert(offsetof(TavAEAudioIdentifiers, sId5) == 744, "sixth text at 744");
static_assert(offsetof(TavAEAudioIdentifiers, uId5Len) == 808, "sixth length at 808");

// The engine's voice quality indicator.
struct TavAEVoiceQualityIndicator {
    uint32_t uQuality = 0;
    uint8_t uFlag = 0;
    // Names the three bytes the compiler would otherwise insert before uDetail, so they are zeroed
    // as well.
    uint8_t reserved5[3] = {};
    uint32_t uDetail = 0;
};
static_assert(sizeof(TavAEVoiceQualityIndicator) == 12, "the indicator is 12 bytes");
static_assert(offsetof(TavAEVoiceQualityIndicator, uFlag) == 4, "flag at 4");
