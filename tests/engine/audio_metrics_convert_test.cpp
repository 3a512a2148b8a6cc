#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ZeqAudioEngineMetrics.h"
#include "ZeqMediaEngine.h"

// Each conversion is checked field by field against an audio engine record
// whose every byte holds a pattern of its own offset, so that a field read
// from the wrong place, or with the wrong width, shows.
namespace {

using zeq::CZeqMediaEngine;

uint8_t Pattern(size_t offset) { return static_cast<uint8_t>(offset * 7 + 13); }

// Writes the pattern into every byte of the record outside the skipped
// ranges (offset, length), which hold objects of their own.
template <class Record>
void FillPattern(Record& record, const std::vector<std::pair<size_t, size_t>>& skip = {})
{
    auto* bytes = reinterpret_cast<uint8_t*>(&record);
    for (size_t i = 0; i < sizeof(Record); ++i) {
        bool skipped = false;
        for (const auto& range : skip)
            skipped = skipped || (i >= range.first && i < range.first + range.second);
        if (!skipped)
            bytes[i] = Pattern(i);
    }
}

// A field of the library's record and the audio engine's offset it comes
// from.
struct FieldRow {
    const char* name;
    const void* field;
    size_t size;
    size_t from;
};
#define ZEQ_FIELD(record, field, from)                                                                                 \
    FieldRow { #field, &(record).field, sizeof((record).field), (from) }

template <class Source>
void ExpectFields(const Source& source, const std::vector<FieldRow>& rows)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&source);
    for (const FieldRow& row : rows) {
        ASSERT_LE(row.from + row.size, sizeof(Source)) << row.name;
        EXPECT_EQ(std::memcmp(row.field, bytes + row.from, row.size), 0) << row.name << " from " << row.from;
    }
}

template <class Record, class Member>
std::pair<size_t, size_t> RangeOf(const Record& record, const Member& member)
{
    return {static_cast<size_t>(reinterpret_cast<const uint8_t*>(&member) - reinterpret_cast<const uint8_t*>(&record)),
            sizeof(Member)};
}

TEST(AudioMetricsConvert, NullDestinationsAreRefused)
{
    tagTAVAEAudioDataMetics data;
    _tagTAVAEAudioTXMQEDataMetrics tx;
    _tagTAVAEAudioRXMQEDataMetrics rx;
    EXPECT_EQ(CZeqMediaEngine::ConverAEAudioDataMetics2ZeqAudioDataMetics(data, nullptr), ZEQ_E_POINTER);
    EXPECT_EQ(CZeqMediaEngine::ConverAEAudioTXMQEMetics2ZeqAudioTXMetics(tx, nullptr), ZEQ_E_POINTER);
    EXPECT_EQ(CZeqMediaEngine::ConverAEAudioRXMQEMetics2ZeqAudioRXMetics(rx, nullptr), ZEQ_E_POINTER);
}

TEST(AudioMetricsConvert, AudioDataMetrics)
{
    tagTAVAEAudioDataMetics s;
    TavAEString* texts[] = {&s.sText1000, &s.sText1024, &s.sText1048, &s.sText1504, &s.sText1528, &s.sText1552,
                            &s.sText1576, &s.sText1600, &s.sText1624, &s.sText1648, &s.sText1672};
    std::vector<std::pair<size_t, size_t>> skip;
    for (TavAEString* text : texts)
        skip.push_back(RangeOf(s, *text));
    FillPattern(s, skip);
    for (size_t i = 0; i < std::size(texts); ++i)
        *texts[i] = "text " + std::to_string(i) + std::string(i * 5, 'x');

    zeq::tagZeqAEAudioDataMetics d{};
    ASSERT_EQ(CZeqMediaEngine::ConverAEAudioDataMetics2ZeqAudioDataMetics(s, &d), ZEQ_S_OK);
    ExpectFields(s, {
                        ZEQ_FIELD(d, aBlock0, 0),       ZEQ_FIELD(d, fValue16, 16),     ZEQ_FIELD(d, uValue20, 20),
                        ZEQ_FIELD(d, aBlock24, 56),     ZEQ_FIELD(d, fValue40, 72),     ZEQ_FIELD(d, uValue44, 76),
                        ZEQ_FIELD(d, aBlock48, 28),     ZEQ_FIELD(d, fValue64, 44),     ZEQ_FIELD(d, uValue68, 48),
                        ZEQ_FIELD(d, aBlock72, 84),     ZEQ_FIELD(d, fValue88, 100),    ZEQ_FIELD(d, aBlock96, 112),
                        ZEQ_FIELD(d, fValue112, 128),   ZEQ_FIELD(d, aBlock120, 140),   ZEQ_FIELD(d, fValue136, 156),
                        ZEQ_FIELD(d, aBlock144, 168),   ZEQ_FIELD(d, fValue160, 184),   ZEQ_FIELD(d, aBlock216, 252),
                        ZEQ_FIELD(d, fValue232, 268),   ZEQ_FIELD(d, aBlock240, 280),   ZEQ_FIELD(d, aBlock256, 296),
                        ZEQ_FIELD(d, aBlock272, 312),   ZEQ_FIELD(d, aBlock288, 328),   ZEQ_FIELD(d, aBlock304, 344),
                        ZEQ_FIELD(d, aBlock320, 360),   ZEQ_FIELD(d, aBlock336, 376),   ZEQ_FIELD(d, dValue352, 392),
                        ZEQ_FIELD(d, aBlock360, 400),   ZEQ_FIELD(d, dValue376, 416),   ZEQ_FIELD(d, aBlock408, 424),
                        ZEQ_FIELD(d, dValue424, 440),   ZEQ_FIELD(d, fValue432, 472),   ZEQ_FIELD(d, uValue444, 484),
                        ZEQ_FIELD(d, uValue452, 504),   ZEQ_FIELD(d, uValue456, 488),   ZEQ_FIELD(d, uValue464, 508),
                        ZEQ_FIELD(d, uValue468, 492),   ZEQ_FIELD(d, uValue476, 512),   ZEQ_FIELD(d, aBlock480, 496),
                        ZEQ_FIELD(d, uValue488, 528),   ZEQ_FIELD(d, uValue496, 536),   ZEQ_FIELD(d, uValue500, 532),
                        ZEQ_FIELD(d, aBlock508, 540),   ZEQ_FIELD(d, uValue516, 552),   ZEQ_FIELD(d, uValue520, 560),
                        ZEQ_FIELD(d, uValue524, 568),   ZEQ_FIELD(d, uValue526, 572),   ZEQ_FIELD(d, uValue528, 548),
                        ZEQ_FIELD(d, uValue532, 556),   ZEQ_FIELD(d, uValue536, 564),   ZEQ_FIELD(d, uValue540, 570),
                        ZEQ_FIELD(d, aBlock544, 576),   ZEQ_FIELD(d, fValue552, 584),   ZEQ_FIELD(d, aBlock556, 588),
                        ZEQ_FIELD(d, aBlock572, 604),   ZEQ_FIELD(d, aBlock588, 620),   ZEQ_FIELD(d, aBlock604, 636),
                        ZEQ_FIELD(d, aBlock616, 648),   ZEQ_FIELD(d, uValue624, 656),   ZEQ_FIELD(d, uValue628, 660),
                        ZEQ_FIELD(d, fValue632, 664),   ZEQ_FIELD(d, aBlock640, 672),   ZEQ_FIELD(d, aBlock656, 688),
                        ZEQ_FIELD(d, uValue664, 696),   ZEQ_FIELD(d, aBlock668, 708),   ZEQ_FIELD(d, uValue684, 724),
                        ZEQ_FIELD(d, aBlock688, 728),   ZEQ_FIELD(d, aBlock696, 736),   ZEQ_FIELD(d, uValue712, 752),
                        ZEQ_FIELD(d, aBlock720, 760),   ZEQ_FIELD(d, uValue728, 768),   ZEQ_FIELD(d, aBlock740, 916),
                        ZEQ_FIELD(d, uValue748, 924),   ZEQ_FIELD(d, uValue749, 925),   ZEQ_FIELD(d, aBlock752, 928),
                        ZEQ_FIELD(d, uValue760, 772),   ZEQ_FIELD(d, uValue764, 776),   ZEQ_FIELD(d, uValue768, 780),
                        ZEQ_FIELD(d, uValue772, 784),   ZEQ_FIELD(d, afValues776, 788), ZEQ_FIELD(d, afValues840, 852),
                        ZEQ_FIELD(d, uValue904, 936),   ZEQ_FIELD(d, uValue905, 937),   ZEQ_FIELD(d, uValue906, 938),
                        ZEQ_FIELD(d, uValue907, 967),   ZEQ_FIELD(d, uValue908, 939),   ZEQ_FIELD(d, uValue909, 940),
                        ZEQ_FIELD(d, dValue912, 944),   ZEQ_FIELD(d, aBlock921, 952),   ZEQ_FIELD(d, uValue929, 960),
                        ZEQ_FIELD(d, uValue933, 964),   ZEQ_FIELD(d, uValue934, 965),   ZEQ_FIELD(d, uValue935, 966),
                        ZEQ_FIELD(d, uValue1032, 1096), ZEQ_FIELD(d, aBlock1036, 1100), ZEQ_FIELD(d, aBlock1052, 1116),
                        ZEQ_FIELD(d, dValue1068, 1132), ZEQ_FIELD(d, uValue1100, 1172), ZEQ_FIELD(d, uValue1101, 1173),
                        ZEQ_FIELD(d, uValue1108, 1176), ZEQ_FIELD(d, aBlock1188, 1260), ZEQ_FIELD(d, aBlock1204, 1276),
                        ZEQ_FIELD(d, uValue1212, 1284), ZEQ_FIELD(d, aBlock1292, 1368), ZEQ_FIELD(d, aBlock1308, 1384),
                        ZEQ_FIELD(d, uValue1316, 1392), ZEQ_FIELD(d, aBlock1396, 1476), ZEQ_FIELD(d, aBlock1412, 1492),
                    });
    const zeq::ZeqRecordText* copies[] = {&d.strText936,  &d.strText960,  &d.strText1008, &d.strText1424,
                                          &d.strText1448, &d.strText1472, &d.strText1496, &d.strText1520,
                                          &d.strText1544, &d.strText1568, &d.strText1592};
    for (size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(copies[i]->view(), texts[i]->View()) << i;
}

TEST(AudioMetricsConvert, SendQualityMetrics)
{
    _tagTAVAEAudioTXMQEDataMetrics s;
    FillPattern(s);
    s.uTextLen = 5;
    zeq::_ZEQAudioTXMQEDataMetricsInfo d{};
    ASSERT_EQ(CZeqMediaEngine::ConverAEAudioTXMQEMetics2ZeqAudioTXMetics(s, &d), ZEQ_S_OK);
    ExpectFields(s, {
                        ZEQ_FIELD(d, aBlock0, 0),     ZEQ_FIELD(d, uValue16, 16),   ZEQ_FIELD(d, aBlock24, 24),
                        ZEQ_FIELD(d, dValue40, 40),   ZEQ_FIELD(d, dValue48, 48),   ZEQ_FIELD(d, fValue56, 56),
                        ZEQ_FIELD(d, aBlock60, 444),  ZEQ_FIELD(d, uValue168, 266), ZEQ_FIELD(d, uValue172, 270),
                        ZEQ_FIELD(d, uValue173, 271), ZEQ_FIELD(d, uValue174, 272), ZEQ_FIELD(d, uValue175, 256),
                        ZEQ_FIELD(d, uValue176, 257), ZEQ_FIELD(d, uValue180, 260), ZEQ_FIELD(d, aBlock184, 488),
                        ZEQ_FIELD(d, aBlock200, 504), ZEQ_FIELD(d, aBlock216, 520), ZEQ_FIELD(d, uValue224, 264),
                        ZEQ_FIELD(d, uValue225, 265), ZEQ_FIELD(d, uValue226, 274), ZEQ_FIELD(d, uValue230, 278),
                        ZEQ_FIELD(d, uValue352, 375), ZEQ_FIELD(d, uValue353, 376), ZEQ_FIELD(d, uValue354, 377),
                        ZEQ_FIELD(d, uValue355, 378), ZEQ_FIELD(d, uValue356, 379), ZEQ_FIELD(d, uValue357, 380),
                        ZEQ_FIELD(d, uValue358, 382), ZEQ_FIELD(d, fValue360, 384), ZEQ_FIELD(d, uValue364, 381),
                        ZEQ_FIELD(d, uValue365, 396), ZEQ_FIELD(d, uValue366, 397), ZEQ_FIELD(d, uValue367, 398),
                        ZEQ_FIELD(d, uValue368, 399), ZEQ_FIELD(d, aBlock372, 388), ZEQ_FIELD(d, uValue408, 433),
                        ZEQ_FIELD(d, uValue409, 434), ZEQ_FIELD(d, aBlock410, 436), ZEQ_FIELD(d, fValue420, 60),
                        ZEQ_FIELD(d, uValue424, 454), ZEQ_FIELD(d, uValue426, 456), ZEQ_FIELD(d, uValue430, 460),
                        ZEQ_FIELD(d, aBlock432, 462), ZEQ_FIELD(d, uValue440, 470), ZEQ_FIELD(d, uValue444, 474),
                        ZEQ_FIELD(d, dValue448, 476), ZEQ_FIELD(d, uValue456, 452), ZEQ_FIELD(d, uValue457, 453),
                    });
    // The engine keeps a single byte before the text at 401; the record
    // widens it to 16 bits.
    EXPECT_EQ(d.uValue446, Pattern(400));
    const std::pair<const zeq::ZeqRecordText*, size_t> texts[] = {
        {&d.strText72, 64},   {&d.strText96, 96},   {&d.strText120, 128}, {&d.strText144, 160}, {&d.strText232, 192},
        {&d.strText256, 224}, {&d.strText280, 279}, {&d.strText304, 311}, {&d.strText328, 343}, {&d.strText384, 401},
    };
    const auto* bytes = reinterpret_cast<const uint8_t*>(&s);
    for (const auto& text : texts)
        EXPECT_EQ(text.first->view(), std::string_view(reinterpret_cast<const char*>(bytes + text.second), 5))
            << text.second;
}

TEST(AudioMetricsConvert, ReceiveQualityMetrics)
{
    _tagTAVAEAudioRXMQEDataMetrics s;
    FillPattern(s);
    s.uTextLen = 32;
    zeq::_ZEQAudioRXMQEDataMetricsInfo d{};
    ASSERT_EQ(CZeqMediaEngine::ConverAEAudioRXMQEMetics2ZeqAudioRXMetics(s, &d), ZEQ_S_OK);
    ExpectFields(s, {
                        ZEQ_FIELD(d, uValue48, 68),   ZEQ_FIELD(d, uValue49, 69),   ZEQ_FIELD(d, uValue50, 70),
                        ZEQ_FIELD(d, uValue51, 96),   ZEQ_FIELD(d, uValue52, 74),   ZEQ_FIELD(d, fValue56, 80),
                        ZEQ_FIELD(d, aBlock60, 84),   ZEQ_FIELD(d, uValue68, 92),   ZEQ_FIELD(d, uValue72, 72),
                        ZEQ_FIELD(d, uValue74, 98),   ZEQ_FIELD(d, dValue76, 136),  ZEQ_FIELD(d, uValue84, 100),
                        ZEQ_FIELD(d, uValue88, 104),  ZEQ_FIELD(d, uValue92, 108),  ZEQ_FIELD(d, uValue96, 112),
                        ZEQ_FIELD(d, aBlock100, 116), ZEQ_FIELD(d, uValue108, 124), ZEQ_FIELD(d, uValue112, 128),
                        ZEQ_FIELD(d, uValue116, 132),
                    });
    EXPECT_EQ(d.strText0.view(), std::string_view(s.sText0, 32));
    EXPECT_EQ(d.strText24.view(), std::string_view(s.sText32, 32));
}

TEST(AudioMetricsConvert, TextLengthsOutsideOneToThirtyTwoLeaveTheTextsAlone)
{
    for (uint32_t length : {0u, 33u}) {
        _tagTAVAEAudioRXMQEDataMetrics rx;
        FillPattern(rx);
        rx.uTextLen = length;
        zeq::_ZEQAudioRXMQEDataMetricsInfo rxOut{};
        rxOut.strText0 = "keep";
        ASSERT_EQ(CZeqMediaEngine::ConverAEAudioRXMQEMetics2ZeqAudioRXMetics(rx, &rxOut), ZEQ_S_OK);
        EXPECT_EQ(rxOut.strText0.view(), "keep") << length;
        EXPECT_TRUE(rxOut.strText24.empty()) << length;
        const uint32_t rxValue = rx.uValue74; // a packed field, read by value
        EXPECT_EQ(rxOut.uValue52, rxValue) << length << ": the numbers are copied all the same";

        _tagTAVAEAudioTXMQEDataMetrics tx;
        FillPattern(tx);
        tx.uTextLen = length;
        zeq::_ZEQAudioTXMQEDataMetricsInfo txOut{};
        txOut.strText384 = "keep";
        ASSERT_EQ(CZeqMediaEngine::ConverAEAudioTXMQEMetics2ZeqAudioTXMetics(tx, &txOut), ZEQ_S_OK);
        EXPECT_EQ(txOut.strText384.view(), "keep") << length;
        EXPECT_TRUE(txOut.strText72.empty()) << length;
        const uint32_t txValue = tx.uValue274;
        const uint32_t txCopied = txOut.uValue226; // packed on both sides
        EXPECT_EQ(txCopied, txValue) << length;
    }
}

TEST(AudioMetricsConvert, StreamInfoEntries)
{
    TavAEAudioStreamInfo s;
    FillPattern(s);
    s.uEntryCount = 10;
    zeq::tagZeqAEAudioStreamInfo d;
    std::memset(&d, 0xEE, sizeof d);
    zeq::ConvertAudioStreamInfo(s, d);
    EXPECT_EQ(d.uEntryCount, 10u);
    auto entryRows = [](const zeq::tagZeqAEAudioStreamEntry& e, size_t at) {
        return std::vector<FieldRow>{
            ZEQ_FIELD(e, aBlock0, at + 0),   ZEQ_FIELD(e, fValue16, at + 16), ZEQ_FIELD(e, uValue20, at + 20),
            ZEQ_FIELD(e, fValue24, at + 24), ZEQ_FIELD(e, aBlock28, at + 28), ZEQ_FIELD(e, fValue36, at + 36),
            ZEQ_FIELD(e, aBlock76, at + 76), ZEQ_FIELD(e, uValue92, at + 92), ZEQ_FIELD(e, fValue96, at + 96),
        };
    };
    ExpectFields(s, entryRows(d.summary, 0));
    for (size_t i = 0; i < 10; ++i)
        ExpectFields(s, entryRows(d.entries[i], 104 + i * 100));
    ExpectFields(s, {ZEQ_FIELD(d, aBlock1104, 1104), ZEQ_FIELD(d, dValue1168, 1168), ZEQ_FIELD(d, uValue1176, 1176)});
    EXPECT_EQ(d.summary.reserved40[0], 0xEE) << "bytes the record does not list are not written";
    EXPECT_EQ(d.entries[9].reserved40[35], 0xEE);
}

TEST(AudioMetricsConvert, ReportInfo)
{
    TavAEAudioReportInfo s;
    FillPattern(s, {RangeOf(s, s.sReport)});
    s.sReport = "short report";
    zeq::tagZeqAEAudioReportInfo d;
    std::memset(&d, 0xEE, sizeof d);
    zeq::ConvertAudioReportInfo(s, d);
    ExpectFields(s, {
                        ZEQ_FIELD(d, aBlock0, 0),
                        ZEQ_FIELD(d, aBlock8, 8),
                        ZEQ_FIELD(d, aBlock24, 24),
                        ZEQ_FIELD(d, fValue32, 36),
                        ZEQ_FIELD(d, aBlock36, 44),
                        ZEQ_FIELD(d, aBlock52, 60),
                        ZEQ_FIELD(d, fValue60, 116),
                        ZEQ_FIELD(d, fValue64, 132),
                        ZEQ_FIELD(d, fValue68, 136),
                        ZEQ_FIELD(d, aBlock72, 144),
                        ZEQ_FIELD(d, uValue88, 160),
                    });
    EXPECT_EQ(std::string(d.szReport, 12), "short report");
    EXPECT_EQ(d.reserved92[0], 0xEE);
}

TEST(AudioMetricsConvert, ConcealmentCounters)
{
    audio_jitter_buffer::AudioConcealmentInfo s;
    FillPattern(s.counters);
    s.SetAbnormalConcealed(0x5151);
    zeq::tagZeqAudioConcealmentInfo d{};
    d.vecConcealBuckets = {1, 2, 3};
    zeq::ConvertConcealmentInfo(s, d);
    ExpectFields(s.counters, {
                                 ZEQ_FIELD(d, uValue48, 0),
                                 ZEQ_FIELD(d, uValue52, 8),
                                 ZEQ_FIELD(d, uValue56, 4),
                                 ZEQ_FIELD(d, uValue60, 16),
                                 ZEQ_FIELD(d, uValue64, 20),
                                 ZEQ_FIELD(d, uValue68, 64),
                                 ZEQ_FIELD(d, uValue72, 56),
                                 ZEQ_FIELD(d, uValue76, 52),
                                 ZEQ_FIELD(d, uValue80, 60),
                                 ZEQ_FIELD(d, uValue84, 68),
                                 ZEQ_FIELD(d, aBlock92, 136),
                             });
    EXPECT_EQ(d.uAbnormalConcealed, 0x5151u);
    EXPECT_TRUE(d.vecConcealBuckets.empty()) << "an engine without buckets replaces the old ones with none";
}

} // namespace
