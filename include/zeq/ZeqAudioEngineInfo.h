/*
 * Describes, as plain data with no functions, the memory that passes between the application and
 * the audio engine when an information kind is queried or set. A kind selects a record, and the
 * record's byte layout is the contract: the caller provides the buffer, and both sides find a
 * value by its offset. Explicit reserved bytes, a packing chosen to suit the record, and
 * compile-time checks of sizes and offsets hold the layouts in place, so the build stops when a
 * checked field moves. The concealment record is the exception: it holds standard vectors and has
 * no such checks.
 */
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "zeq/AdaptiveAudioBWConfig.h"
#include "zeq/ZeqRecordText.h"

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
    // Three padding bytes follow the flag: the fields end at 5, and the four-byte alignment of
    // uQuality rounds the size up to 8. Copying a whole record also copies these bytes, which
    // belong to no field.
    uint8_t uFlag;
};
static_assert(offsetof(ZeqVoiceQualityIndicator, uFlag) == 4, "the indicator's flag is at 4");

// Kind 4 (1180 bytes): a summary and up to ten per-stream entries.
#pragma pack(push, 4)
struct tagZeqAEAudioStreamEntry {
    // A block is declared as bytes, so it brings no alignment of its own and the next field starts
    // right behind it, here at 0 + 16 = 16. Copy values out of a block with memcpy instead of
    // casting its address, as the array is not an object of their type and may not be aligned for
    // it.
    uint8_t aBlock0[16];
    float fValue16;
    uint32_t uValue20;
    float fValue24;
    uint8_t aBlock28[8];
    float fValue36;
    // Holds the place from 40 to 76 so that aBlock76 keeps its offset (40 + 36 = 76). A different
    // length here would move the rest of the entry and every later entry in the array.
    uint8_t reserved40[36];
    uint8_t aBlock76[16];
    uint32_t uValue92;
    float fValue96;
};

// The four-byte packing decides this record's size. The double would otherwise give the struct an
// alignment of 8, and its 1176 + 4 = 1180 bytes of fields would be rounded up to 1184. The price
// is that the record itself is only 4-byte aligned, so dValue1168 may lie on an address that is no
// multiple of 8, although its offset is one (146 * 8).
struct tagZeqAEAudioStreamInfo {
    // A static constant takes no room in the record. It sets the array length and with it the
    // later offsets: one entry more would move aBlock1104 to 1204 and fail the checks below.
    static constexpr uint32_t kMaxEntries = 10;
    tagZeqAEAudioStreamEntry summary;
    // Bounds the reading of the array: with a count of 3, entries[0] to entries[2] are filled, at
    // offsets 104, 204 and 304. The array keeps its full length whatever the count, and slots past
    // the count can still hold what the caller's buffer held before.
    uint32_t uEntryCount; // at most kMaxEntries
    tagZeqAEAudioStreamEntry entries[kMaxEntries];
    // Its offset follows from the full array, not from the count: 104 + 10 * 100 = 1104. Its 64
    // bytes then lead to the double at 1168.
    uint8_t aBlock1104[64];
    double dValue1168;
    uint32_t uValue1176;
};
#pragma pack(pop)
// The entry size is also the stride of the array, so entry n starts at 104 + n * 100 in the
// enclosing record. An entry that grew by four bytes would shift entry 9 by 36.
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

// Kind 5 (608 bytes): values and a report text of at most 512 bytes,
// terminated when it is shorter and not when it fills the buffer.
struct tagZeqAEAudioReportInfo {
    // This is the size of the field and not the longest terminated text: a report of 511
    // characters still has its terminator, one of 512 has none. Bound each read by this value, for
    // example with strnlen, because strlen could run past the end of the record.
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
    // Moves the report text from 92 to 96. A char array needs no alignment, so the compiler would
    // add no gap by itself; without these bytes the text would start at 92 and the record would
    // shrink to 604 bytes.
    uint8_t reserved92[4];
    char szReport[kReportCapacity];
};
// No packing is needed here: the widest declared type has four bytes and each such field falls on
// a multiple of 4, so the size is simply 96 + 512 = 608.
static_assert(sizeof(tagZeqAEAudioReportInfo) == 608, "kind 5 is 608 bytes");
static_assert(offsetof(tagZeqAEAudioReportInfo, fValue32) == 32, "float at 32");
static_assert(offsetof(tagZeqAEAudioReportInfo, aBlock52) == 52, "block at 52");
static_assert(offsetof(tagZeqAEAudioReportInfo, aBlock72) == 72, "block at 72");
static_assert(offsetof(tagZeqAEAudioReportInfo, uValue88) == 88, "value at 88");
static_assert(offsetof(tagZeqAEAudioReportInfo, szReport) == 96, "report text at 96");

// Kinds 7 and 8: concealment statistics of the two receive sides.
struct tagZeqAudioConcealmentInfo {
    // The two vectors make this a live C++ object. It has to be constructed before use and must
    // not be cleared with memset or copied with memcpy, which would damage the vectors' pointers
    // to their storage. Code that fills it and code that reads it must also agree on the standard
    // library's vector type.
    std::vector<uint32_t> vecConcealBuckets;
    std::vector<uint32_t> vecBurstLossCount;
    // The numbers in the names from here on hold where a vector has 24 bytes (2 * 24 = 48). Where
    // it is larger, as in Microsoft's debug library with 32 bytes, this field lies at 64 and the
    // later ones move with it, so reach them by name and not by a computed offset.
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
    // With 24-byte vectors the block ends at 100, and the vectors' 8-byte alignment adds four
    // bytes of padding, which gives a size of 104.
    uint8_t aBlock92[8];
};

// Kinds 16 (receive side) and 15, 19, 20 (send side): quality metrics,
// and kind 9: the audio data metrics. Their texts are ZeqRecordText, 24
// bytes with every standard library, so these records have one size and
// layout wherever they are built; each is packed just enough for its
// offsets, and 8-byte aligned so that the texts and doubles placed on
// multiples of 8 are aligned too. The reserved bytes are never written.
#define ZEQ_RECORD_AT(record, field, offset)                                                                           \
    static_assert(offsetof(record, field) == (offset), #record "::" #field " is at " #offset)

// Kind 16 (120 bytes).
#pragma pack(push, 4)
struct alignas(8) _ZEQAudioRXMQEDataMetricsInfo {
    ZeqRecordText strText0;
    ZeqRecordText strText24;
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
    // This field is why the record is packed to 4: 76 is no multiple of 8, and with default
    // packing the double would go to 80 and push back what follows. Copy the value out rather than
    // pass on a pointer or reference to it, since its address is aligned to 4 only.
    double dValue76;
    uint32_t uValue84;
    uint8_t uValue88;
    // Spells out the gap that a four-byte field needs after a single byte: 88 + 1 + 3 = 92. Named
    // bytes keep the offset visible in the declaration instead of leaving it to the compiler.
    uint8_t reserved89[3];
    uint32_t uValue92;
    uint16_t uValue96;
    uint8_t reserved98[2];
    uint8_t aBlock100[8];
    uint32_t uValue108;
    uint16_t uValue112;
    uint8_t reserved114[2];
    uint32_t uValue116;
};
#pragma pack(pop)
// The packing lowers the alignment of the members, while alignas(8) raises that of the whole
// record, so its size must be a multiple of 8. The fields end at 116 + 4 = 120 = 15 * 8, and no
// padding is added at the end.
static_assert(sizeof(_ZEQAudioRXMQEDataMetricsInfo) == 120, "kind 16 is 120 bytes");
// Reserved fields have no check of their own; a wrong length shows at the next named field. If
// reserved98 had one byte, aBlock100 would land at 99 and its check would stop the build.
ZEQ_RECORD_AT(_ZEQAudioRXMQEDataMetricsInfo, strText0, 0);
ZEQ_RECORD_AT(_ZEQAudioRXMQEDataMetricsInfo, strText24, 24);
ZEQ_RECORD_AT(_ZEQAudioRXMQEDataMetricsInfo, uValue48, 48);
ZEQ_RECORD_AT(_ZEQAudioRXMQEDataMetricsInfo, uValue49, 49);
ZEQ_RECORD_AT(_ZEQAudioRXMQEDataMetricsInfo, uValue50, 50);
ZEQ_RECORD_AT(_ZEQAudioRXMQEDataMetricsInfo, uValue51, 51);
ZEQ_RECORD_AT(_ZEQAudioRXMQEDataMetricsInfo, uValue52, 52);
ZEQ_RECORD_AT(_ZEQAudioRXMQEDataMetricsInfo, fValue56, 56);
ZEQ_RECORD_AT(_ZEQAudioRXMQEDataMetricsInfo, aBlock60, 60);
ZEQ_RECORD_AT(_ZEQAudioRXMQEDataMetricsInfo, uValue68, 68);
ZEQ_RECORD_AT(_ZEQAudioRXMQEDataMetricsInfo, uValue72, 72);
ZEQ_RECORD_AT(_ZEQAudioRXMQEDataMetricsInfo, uValue74, 74);
ZEQ_RECORD_AT(_ZEQAudioRXMQEDataMetricsInfo, dValue76, 76);
ZEQ_RECORD_AT(_ZEQAudioRXMQEDataMetricsInfo, uValue84, 84);
ZEQ_RECORD_AT(_ZEQAudioRXMQEDataMetricsInfo, uValue88, 88);
ZEQ_RECORD_AT(_ZEQAudioRXMQEDataMetricsInfo, uValue92, 92);
ZEQ_RECORD_AT(_ZEQAudioRXMQEDataMetricsInfo, uValue96, 96);
ZEQ_RECORD_AT(_ZEQAudioRXMQEDataMetricsInfo, aBlock100, 100);
ZEQ_RECORD_AT(_ZEQAudioRXMQEDataMetricsInfo, uValue108, 108);
ZEQ_RECORD_AT(_ZEQAudioRXMQEDataMetricsInfo, uValue112, 112);
ZEQ_RECORD_AT(_ZEQAudioRXMQEDataMetricsInfo, uValue116, 116);

// Kinds 15, 19 and 20 (464 bytes).
#pragma pack(push, 2)
struct alignas(8) _ZEQAudioTXMQEDataMetricsInfo {
    uint8_t aBlock0[16];
    uint8_t uValue16;
    // A byte block is not aligned by the compiler, so without this filler aBlock24 would begin at
    // 17.
    uint8_t reserved17[7];
    uint8_t aBlock24[16];
    double dValue40;
    double dValue48;
    float fValue56;
    uint8_t aBlock60[8];
    // Brings the first text from 68 to 72, a multiple of 8. Under a packing of 2 the compiler is
    // content with 68 and would leave no gap.
    uint8_t reserved68[4];
    ZeqRecordText strText72;
    ZeqRecordText strText96;
    ZeqRecordText strText120;
    ZeqRecordText strText144;
    uint32_t uValue168;
    uint8_t uValue172;
    uint8_t uValue173;
    uint8_t uValue174;
    uint8_t uValue175;
    uint8_t uValue176;
    uint8_t reserved177[3];
    uint32_t uValue180;
    uint8_t aBlock184[16];
    uint8_t aBlock200[16];
    uint8_t aBlock216[8];
    uint8_t uValue224;
    uint8_t uValue225;
    // A four-byte value at an offset that is even but no multiple of 4 (56 * 4 + 2). This field
    // and uValue426 are the reason for the packing of 2: with 4 it would move to 228 and the
    // checks would fail.
    uint32_t uValue226;
    uint8_t uValue230;
    // One byte that lets the next texts start at 232 = 29 * 8. Five texts of 24 bytes follow
    // without a gap and end at 232 + 5 * 24 = 352.
    uint8_t reserved231[1];
    ZeqRecordText strText232;
    ZeqRecordText strText256;
    ZeqRecordText strText280;
    ZeqRecordText strText304;
    ZeqRecordText strText328;
    uint8_t uValue352;
    uint8_t uValue353;
    uint8_t uValue354;
    uint8_t uValue355;
    uint8_t uValue356;
    uint8_t uValue357;
    // Six single bytes from 352 end at 358, which is even, so this 16-bit value needs no filler
    // before it.
    uint16_t uValue358;
    float fValue360;
    uint8_t uValue364;
    uint8_t uValue365;
    uint8_t uValue366;
    uint8_t uValue367;
    uint8_t uValue368;
    uint8_t reserved369[3];
    uint8_t aBlock372[8];
    // The block before it ends at 372 + 8 = 380; four more bytes put the text at 384 = 48 * 8.
    uint8_t reserved380[4];
    ZeqRecordText strText384;
    uint8_t uValue408;
    uint8_t uValue409;
    uint8_t aBlock410[8];
    uint8_t reserved418[2];
    float fValue420;
    uint16_t uValue424;
    // Directly follows a 16-bit value, 424 + 2 = 426, and so is aligned to 2 only. Read it by
    // value, as with uValue226.
    uint32_t uValue426;
    uint8_t uValue430;
    uint8_t reserved431[1];
    uint8_t aBlock432[8];
    uint32_t uValue440;
    uint16_t uValue444;
    uint16_t uValue446;
    double dValue448;
    uint8_t uValue456;
    uint8_t uValue457;
    // Completes the record to 464 = 58 * 8. The 8-byte alignment would round the size up by the
    // same six bytes anyway; declaring them makes them part of the layout.
    uint8_t reserved458[6];
};
#pragma pack(pop)
static_assert(sizeof(_ZEQAudioTXMQEDataMetricsInfo) == 464, "kinds 15, 19 and 20 are 464 bytes");
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, aBlock0, 0);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, uValue16, 16);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, aBlock24, 24);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, dValue40, 40);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, dValue48, 48);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, fValue56, 56);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, aBlock60, 60);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, strText72, 72);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, strText96, 96);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, strText120, 120);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, strText144, 144);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, uValue168, 168);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, uValue172, 172);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, uValue173, 173);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, uValue174, 174);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, uValue175, 175);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, uValue176, 176);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, uValue180, 180);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, aBlock184, 184);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, aBlock200, 200);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, aBlock216, 216);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, uValue224, 224);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, uValue225, 225);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, uValue226, 226);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, uValue230, 230);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, strText232, 232);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, strText256, 256);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, strText280, 280);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, strText304, 304);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, strText328, 328);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, uValue352, 352);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, uValue353, 353);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, uValue354, 354);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, uValue355, 355);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, uValue356, 356);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, uValue357, 357);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, uValue358, 358);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, fValue360, 360);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, uValue364, 364);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, uValue365, 365);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, uValue366, 366);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, uValue367, 367);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, uValue368, 368);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, aBlock372, 372);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, strText384, 384);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, uValue408, 408);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, uValue409, 409);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, aBlock410, 410);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, fValue420, 420);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, uValue424, 424);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, uValue426, 426);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, uValue430, 430);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, aBlock432, 432);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, uValue440, 440);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, uValue444, 444);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, uValue446, 446);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, dValue448, 448);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, uValue456, 456);
ZEQ_RECORD_AT(_ZEQAudioTXMQEDataMetricsInfo, uValue457, 457);

// Kind 9 (1616 bytes).
#pragma pack(push, 1)
struct alignas(8) tagZeqAEAudioDataMetics {
    // The record opens with groups of 24 bytes: a 16-byte block, a float, and four bytes that are
    // a value in the first three groups and reserved in the next ones. Counted from 0, group n
    // starts at n * 24, so group 3 is at 72.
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
    uint8_t reserved92[4];
    uint8_t aBlock96[16];
    float fValue112;
    uint8_t reserved116[4];
    uint8_t aBlock120[16];
    float fValue136;
    uint8_t reserved140[4];
    uint8_t aBlock144[16];
    float fValue160;
    // Four bytes close the group at 144, and 48 more pass over the places of two further groups,
    // at 168 and 192. The pattern resumes at 164 + 4 + 2 * 24 = 216.
    uint8_t reserved164[52];
    uint8_t aBlock216[16];
    float fValue232;
    uint8_t reserved236[4];
    uint8_t aBlock240[16];
    uint8_t aBlock256[16];
    uint8_t aBlock272[16];
    uint8_t aBlock288[16];
    uint8_t aBlock304[16];
    uint8_t aBlock320[16];
    uint8_t aBlock336[16];
    // Together with aBlock336 this makes a 24-byte group of a block and a double. The same form
    // returns at 360 and 408, while the group between them, at 384, is reserved as a whole.
    double dValue352;
    uint8_t aBlock360[16];
    double dValue376;
    uint8_t reserved384[24];
    uint8_t aBlock408[16];
    double dValue424;
    float fValue432;
    uint8_t reserved436[8];
    // Three runs of three words start at 444, 456 and 468, 12 bytes apart, and the middle word of
    // each run is reserved. The pattern stops at 480, where a block begins.
    uint32_t uValue444;
    uint8_t reserved448[4];
    uint32_t uValue452;
    uint32_t uValue456;
    uint8_t reserved460[4];
    uint32_t uValue464;
    uint32_t uValue468;
    uint8_t reserved472[4];
    uint32_t uValue476;
    uint8_t aBlock480[8];
    uint32_t uValue488;
    uint8_t reserved492[4];
    uint32_t uValue496;
    uint32_t uValue500;
    uint8_t reserved504[4];
    uint8_t aBlock508[8];
    uint32_t uValue516;
    uint32_t uValue520;
    uint16_t uValue524;
    uint16_t uValue526;
    uint32_t uValue528;
    uint32_t uValue532;
    uint32_t uValue536;
    uint16_t uValue540;
    uint8_t reserved542[2];
    uint8_t aBlock544[8];
    float fValue552;
    uint8_t aBlock556[16];
    uint8_t aBlock572[16];
    uint8_t aBlock588[16];
    uint8_t aBlock604[8];
    uint8_t reserved612[4];
    uint8_t aBlock616[8];
    uint16_t uValue624;
    uint8_t reserved626[2];
    uint32_t uValue628;
    float fValue632;
    uint8_t reserved636[4];
    uint8_t aBlock640[16];
    uint8_t aBlock656[8];
    uint32_t uValue664;
    uint8_t aBlock668[16];
    uint32_t uValue684;
    uint8_t aBlock688[8];
    uint8_t aBlock696[16];
    uint32_t uValue712;
    uint8_t reserved716[4];
    uint8_t aBlock720[8];
    uint32_t uValue728;
    uint8_t reserved732[8];
    uint8_t aBlock740[8];
    uint8_t uValue748;
    uint8_t uValue749;
    uint8_t reserved750[2];
    uint8_t aBlock752[8];
    uint32_t uValue760;
    uint32_t uValue764;
    uint32_t uValue768;
    uint32_t uValue772;
    // Sixteen floats take 64 bytes, so the two arrays fill 776 to 840 and 840 to 904 with nothing
    // between them. An index of 16 in the first would already name the second's first bytes, so
    // keep each index below 16.
    float afValues776[16];
    float afValues840[16];
    uint8_t uValue904;
    uint8_t uValue905;
    uint8_t uValue906;
    uint8_t uValue907;
    uint8_t uValue908;
    uint8_t uValue909;
    uint8_t reserved910[2];
    double dValue912;
    uint8_t reserved920[1];
    // The single reserved byte before it puts this block at the odd offset 921, and its eight
    // bytes lead to 929.
    uint8_t aBlock921[8];
    // A four-byte value at an odd offset is what requires the packing of 1; a packing of 2 would
    // move it to 930. Its address suits no type wider than a byte, so copy the value out and do
    // not take a pointer to it.
    uint32_t uValue929;
    uint8_t uValue933;
    uint8_t uValue934;
    // The third of three single bytes that lead from 933 back to 936 = 117 * 8, where the texts
    // can start without a filler.
    uint8_t uValue935;
    ZeqRecordText strText936;
    ZeqRecordText strText960;
    // Leaves exactly the room of one 24-byte text, so the next text at 1008 is still on a multiple
    // of 8.
    uint8_t reserved984[24];
    ZeqRecordText strText1008;
    uint32_t uValue1032;
    uint8_t aBlock1036[16];
    uint8_t aBlock1052[16];
    // Lies at 133 * 8 + 4, so unlike the record's other doubles it is aligned to 4 only.
    double dValue1068;
    uint8_t reserved1076[24];
    uint8_t uValue1100;
    uint8_t uValue1101;
    uint8_t reserved1102[6];
    // Here begins a layout that occurs three times, 104 bytes apart: a value, 76 reserved bytes, a
    // 16-byte block and an 8-byte block (4 + 76 + 16 + 8 = 104). The value is at 1108, 1212 and
    // 1316, and its blocks lie 80 and 96 bytes behind it.
    uint32_t uValue1108;
    uint8_t reserved1112[76];
    uint8_t aBlock1188[16];
    uint8_t aBlock1204[8];
    uint32_t uValue1212;
    uint8_t reserved1216[76];
    uint8_t aBlock1292[16];
    uint8_t aBlock1308[8];
    uint32_t uValue1316;
    uint8_t reserved1320[76];
    uint8_t aBlock1396[16];
    uint8_t aBlock1412[8];
    // The third repetition ends at 1316 + 104 = 1420; four bytes more reach 1424 = 178 * 8 for the
    // texts.
    uint8_t reserved1420[4];
    // Eight texts in a row close the record: 1424 + 8 * 24 = 1616, already a multiple of 8, so no
    // padding follows.
    ZeqRecordText strText1424;
    ZeqRecordText strText1448;
    ZeqRecordText strText1472;
    ZeqRecordText strText1496;
    ZeqRecordText strText1520;
    ZeqRecordText strText1544;
    ZeqRecordText strText1568;
    ZeqRecordText strText1592;
};
#pragma pack(pop)
static_assert(sizeof(tagZeqAEAudioDataMetics) == 1616, "kind 9 is 1616 bytes");
// With a packing of 1 the compiler adds no gaps between fields, so each offset is the plain sum of
// the lengths before it. A changed length moves all later fields; the first check to fail
// therefore points just behind the change.
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, aBlock0, 0);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, fValue16, 16);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue20, 20);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, aBlock24, 24);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, fValue40, 40);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue44, 44);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, aBlock48, 48);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, fValue64, 64);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue68, 68);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, aBlock72, 72);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, fValue88, 88);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, aBlock96, 96);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, fValue112, 112);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, aBlock120, 120);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, fValue136, 136);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, aBlock144, 144);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, fValue160, 160);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, aBlock216, 216);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, fValue232, 232);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, aBlock240, 240);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, aBlock256, 256);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, aBlock272, 272);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, aBlock288, 288);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, aBlock304, 304);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, aBlock320, 320);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, aBlock336, 336);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, dValue352, 352);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, aBlock360, 360);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, dValue376, 376);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, aBlock408, 408);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, dValue424, 424);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, fValue432, 432);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue444, 444);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue452, 452);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue456, 456);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue464, 464);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue468, 468);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue476, 476);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, aBlock480, 480);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue488, 488);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue496, 496);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue500, 500);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, aBlock508, 508);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue516, 516);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue520, 520);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue524, 524);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue526, 526);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue528, 528);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue532, 532);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue536, 536);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue540, 540);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, aBlock544, 544);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, fValue552, 552);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, aBlock556, 556);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, aBlock572, 572);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, aBlock588, 588);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, aBlock604, 604);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, aBlock616, 616);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue624, 624);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue628, 628);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, fValue632, 632);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, aBlock640, 640);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, aBlock656, 656);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue664, 664);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, aBlock668, 668);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue684, 684);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, aBlock688, 688);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, aBlock696, 696);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue712, 712);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, aBlock720, 720);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue728, 728);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, aBlock740, 740);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue748, 748);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue749, 749);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, aBlock752, 752);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue760, 760);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue764, 764);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue768, 768);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue772, 772);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, afValues776, 776);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, afValues840, 840);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue904, 904);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue905, 905);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue906, 906);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue907, 907);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue908, 908);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue909, 909);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, dValue912, 912);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, aBlock921, 921);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue929, 929);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue933, 933);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue934, 934);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue935, 935);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, strText936, 936);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, strText960, 960);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, strText1008, 1008);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue1032, 1032);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, aBlock1036, 1036);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, aBlock1052, 1052);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, dValue1068, 1068);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue1100, 1100);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue1101, 1101);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue1108, 1108);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, aBlock1188, 1188);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, aBlock1204, 1204);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue1212, 1212);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, aBlock1292, 1292);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, aBlock1308, 1308);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, uValue1316, 1316);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, aBlock1396, 1396);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, aBlock1412, 1412);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, strText1424, 1424);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, strText1448, 1448);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, strText1472, 1472);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, strText1496, 1496);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, strText1520, 1520);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, strText1544, 1544);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, strText1568, 1568);
ZEQ_RECORD_AT(tagZeqAEAudioDataMetics, strText1592, 1592);
#undef ZEQ_RECORD_AT

// Kind 24 (816 bytes): six identifier texts, each followed by its length.
struct tagZeqAEAudioIdentifiers {
    // The capacities, 256 and 64, are multiples of 8, so each 64-bit length lands on a multiple of
    // 8 without packing or reserved bytes. A capacity such as 60 would bring in hidden padding
    // before the length.
    char szId0[256];
    // Take the extent of the text from this length and not from a terminator, which the record
    // does not promise, and keep it within the array's 256 bytes. The other five pairs work alike
    // with their own capacities.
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
// Two texts of 256 and four of 64, each with an eight-byte length: 2 * 264 + 4 * 72 = 816.
static_assert(sizeof(tagZeqAEAudioIdentifiers) == 816, "kind 24 is 816 bytes");
static_assert(offsetof(tagZeqAEAudioIdentifiers, uId0Len) == 256, "first length at 256");
static_assert(offsetof(tagZeqAEAudioIdentifiers, szId1) == 264, "second text at 264");
static_assert(offsetof(tagZeqAEAudioIdentifiers, szId2) == 336, "third text at 336");
static_assert(offsetof(tagZeqAEAudioIdentifiers, szId3) == 408, "fourth text at 408");
static_assert(offsetof(tagZeqAEAudioIdentifiers, szId4) == 672, "fifth text at 672");
// Also pins szId5, whose 64 bytes lie directly before this length, from 808 - 64 = 744.
static_assert(offsetof(tagZeqAEAudioIdentifiers, uId5Len) == 808, "sixth length at 808");

} // namespace zeq
