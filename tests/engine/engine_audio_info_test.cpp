/*
 * Drives the media engine's GetAudioEngineInfo and SetAudioEngineInfo, and a few neighbouring
 * calls, against a recording audio engine. A kind number decides which record the caller passes,
 * what exact size it must have and which question goes on to the audio engine. Tests script the
 * audio engine through hooks and forced results, then compare the returned code, the caller's
 * buffer and the journal of calls. The fixture starts each test with a live audio environment and
 * an empty journal, so a test that needs the environment absent has to take it down itself.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fakes/EngineAudioFixture.h"

namespace {

using Strings = std::vector<std::string>;
using zeq::ZeqMediaInfo_AudioEngine;

// A plain cast with no range check, so tests can also pass numbers such as -1 and 1000 that the
// engine has to refuse.
ZeqMediaInfo_AudioEngine Kind(int kind) { return static_cast<ZeqMediaInfo_AudioEngine>(kind); }

// A caller's buffer for every kind; the records that hold texts or lists are
// constructed objects.
struct InfoBuffers {
    // Serves the kinds without a record of their own. The largest of them is kind 25 with 12
    // bytes, so 16 is enough; a new plain kind above 16 bytes needs more room here.
    uint8_t raw[16] = {};
    zeq::tagZeqAEAudioStreamInfo stream{};
    zeq::tagZeqAEAudioReportInfo report{};
    zeq::tagZeqAudioConcealmentInfo concealment{};
    zeq::tagZeqAEAudioDataMetics data{};
    zeq::_ZEQAudioTXMQEDataMetricsInfo tx{};
    zeq::_ZEQAudioRXMQEDataMetricsInfo rx{};
    zeq::tagZeqAEAudioIdentifiers ids{};

    // The pointer refers to a member, so it is valid as long as this object is. Nothing is cleared
    // between calls, and kinds 15, 19 and 20 share one record, so what one of them writes is still
    // there for the next.
    void* For(int kind)
    {
        switch (kind) {
        case 4:
            return &stream;
        case 5:
            return &report;
        case 7:
        case 8:
            return &concealment;
        case 9:
            return &data;
        case 15:
        case 19:
        case 20:
            return &tx;
        case 16:
            return &rx;
        case 24:
            return &ids;
        // Unreadable kinds such as 11 or 26 land here too. They get a real buffer, so their
        // refusal can't be put down to a null pointer.
        default:
            return raw;
        }
    }
};

class AudioInfo : public zeqtest::EngineAudioTest {
protected:
    // The base set-up comes first because MakeEnvironment works on what it prepares. Clearing the
    // journal last drops the start-up calls, so a test sees just the calls it causes.
    void SetUp() override
    {
        EngineAudioTest::SetUp();
        MakeEnvironment();
        journal.Clear();
    }
    ZEQRESULT Get(int kind, int size) { return engine->GetAudioEngineInfo(buffers.For(kind), size, Kind(kind)); }
    // For tests that bring their own variable and look at its bytes afterwards; the shorter form
    // picks the record from buffers.
    ZEQRESULT Get(int kind, void* buffer, int size) { return engine->GetAudioEngineInfo(buffer, size, Kind(kind)); }

    InfoBuffers buffers;
};

// Each readable kind, its buffer size and what it asks of the audio engine.
struct KindRow {
    int kind;
    // The size the caller must state, which can differ from the size in the journal text: kind 5
    // wants 608 from the caller but asks the audio engine with 192.
    int size;
    // The full list of calls in order; empty when the media engine answers by itself, as for kind
    // 1.
    Strings calls;
};

// Kinds 11, 21 and 22 are left out because they can't be read. Adding a readable kind means adding
// a row here and, if it has a record of its own, a case in InfoBuffers::For.
std::vector<KindRow> KindRows()
{
    // In a GetEngineInfo text the first number is the size and the second the question number that
    // the engineInfo hook receives. Question numbers aren't kinds: kind 2 asks question 3, kind 3
    // asks 4 and kind 4 asks 1.
    return {
        {0, 4, {"engine.GetEngineInfo(4,0)"}},
        {1, 1, {}},
        {2, 4, {"engine.GetEngineInfo(4,3)"}},
        {3, 1, {"engine.GetEngineInfo(1,4)"}},
        {4, 1180, {"engine.GetEngineInfo(1180,1)"}},
        {5, 608, {"engine.GetEngineInfo(192,2)"}},
        {6, 1, {"engine.GetAudioEngineInfo6()"}},
        {7, 104, {"engine.GetConcealmentInfo(0)"}},
        {8, 104, {"engine.GetConcealmentInfo(1)"}},
        {9, 1616, {"engine.GetEngineInfo(1696,5)"}},
        {10, 1, {"engine.GetAudioEngineInfo10()"}},
        {12, 4, {"engine.GetAudioEngineInfo12()"}},
        {13, 1, {"engine.GetAGCEnable(2,0)"}},
        {14, 8, {"engine.GetEngineInfo(4,6)", "engine.GetEngineInfo(4,7)"}},
        {15, 464, {"engine.GetEngineInfo(536,8)"}},
        {16, 120, {"engine.GetEngineInfo(144,9)"}},
        {17, 4, {"engine.GetAudioEngineInfo17()"}},
        {18, 4, {"engine.GetAudioEngineInfo18()"}},
        {19, 464, {"engine.GetEngineInfo(536,10)"}},
        {20, 464, {"engine.GetEngineInfo(536,11)"}},
        {23, 2, {"engine.GetEngineInfo(2,12)"}},
        {24, 816, {"engine.GetEngineInfo(816,13)"}},
        {25, 12, {"engine.GetAudioEngineInfo25()"}},
    };
}

int SizeOf(int kind)
{
    // KindRows returns a temporary; the range-for keeps it alive for the whole loop.
    for (const KindRow& row : KindRows()) {
        if (row.kind == kind)
            return row.size;
    }
    // An unlisted kind gives 0, which is no row's size.
    return 0;
}

TEST_F(AudioInfo, EachKindHasItsSizeAndItsQuestion)
{
    for (const KindRow& row : KindRows()) {
        // Without this the exact comparison below would also see the calls of the earlier rows.
        journal.Clear();
        // One byte too few and one too many must both fail, so the size is matched exactly and not
        // treated as a minimum.
        EXPECT_EQ(Get(row.kind, row.size - 1), ZEQ_E_INVALIDARG) << row.kind;
        EXPECT_EQ(Get(row.kind, row.size + 1), ZEQ_E_INVALIDARG) << row.kind;
        EXPECT_TRUE(Calls().empty()) << row.kind << ": a wrong size asks nothing";
        EXPECT_EQ(Get(row.kind, row.size), ZEQ_S_OK) << row.kind;
        // Compares the whole list, so an extra call or a changed order fails as well: kind 14 must
        // ask question 6 and then 7, nothing else.
        EXPECT_EQ(Calls(), row.calls) << row.kind;
    }
}

TEST_F(AudioInfo, KindsThatCannotBeRead)
{
    // 11, 21 and 22 are gaps between readable kinds and 26 is one past the highest; the last two
    // are far outside.
    for (int kind : {11, 21, 22, 26, -1, 1000}) {
        // The kind is judged whatever the size: even 816, the right size for kind 24, doesn't turn
        // the answer into ZEQ_E_INVALIDARG.
        for (int size : {0, 1, 4, 816})
            EXPECT_EQ(Get(kind, size), ZEQ_E_NOINTERFACE) << kind << "/" << size;
    }
    // The journal isn't cleared in the loops, so this one check covers all 24 combinations.
    EXPECT_TRUE(Calls().empty());
}

TEST_F(AudioInfo, NoBufferNoEnvironmentOrAGoneAudioEngine)
{
    EXPECT_EQ(engine->GetAudioEngineInfo(nullptr, 4, Kind(0)), ZEQ_E_POINTER);
    engine->Uninit();
    // The buffer is valid this time, so ZEQ_E_POINTER now stands for the absent environment. A
    // caller can't tell it from a null buffer by the code.
    EXPECT_EQ(Get(0, 4), ZEQ_E_POINTER);
    EXPECT_FALSE(engine->IsAudioEnvironmentInited()) << "a query makes no environment";
    MakeEnvironment();
    // Only the audio engine goes; the wrapper around it stays. That state has its own answer,
    // ZEQ_E_FAIL, and its own trace line.
    hook.state.wrapper->engine.reset();
    EXPECT_EQ(Get(0, 4), ZEQ_E_FAIL);
    EXPECT_TRUE(HasLine("CZeqMediaEngine::GetAudioEngineInfo, audio engine is NULL", 1));
}

TEST_F(AudioInfo, PlainValues)
{
    // Answers with the question number in the low byte and 1 in the top byte. The top byte shows
    // that all four bytes arrived, the low one which question they came from.
    AudioEngine().engineInfo = [](void* buffer, int32_t size, int32_t number) {
        const uint32_t value = 0x01000000u + static_cast<uint32_t>(number);
        std::memcpy(buffer, &value, static_cast<size_t>(size));
        return 0;
    };
    uint8_t bytes[8];
    // Filler that matches no expected value, so bytes the engine failed to write would show.
    std::memset(bytes, 0xEE, sizeof bytes);
    ASSERT_EQ(Get(14, bytes, 8), ZEQ_S_OK);
    uint32_t values[2];
    // A byte array need not be aligned for uint32_t, so the values are copied out instead of read
    // through a cast pointer.
    std::memcpy(values, bytes, sizeof values);
    EXPECT_EQ(values[0], 0x01000006u);
    EXPECT_EQ(values[1], 0x01000007u);
    uint16_t small = 0;
    ASSERT_EQ(Get(23, &small, 2), ZEQ_S_OK);
    // On a little-endian machine the first two bytes of 0x0100000C are 0C 00, which read as 12,
    // the question number of kind 23.
    EXPECT_EQ(small, 12u);

    uint8_t flag = 0;
    ASSERT_EQ(Get(1, &flag, 1), ZEQ_S_OK);
    EXPECT_EQ(flag, 1u) << "the engine's start-up flag";

    (void)AudioEngine().Inner().SetAGCEnable(true, 2, 0);
    // The gain was switched on in the inner audio engine for the pair 2, 0, the same pair that
    // kind 13 asks about.
    ASSERT_EQ(Get(13, &flag, 1), ZEQ_S_OK);
    EXPECT_EQ(flag, 1u);
}

TEST_F(AudioInfo, ValuesTheEngineWasGivenComeBack)
{
    // 9 instead of 0 or 1, so a round trip that squeezed the byte into a bool would be noticed.
    uint8_t six = 9;
    EXPECT_EQ(engine->SetAudioEngineInfo(&six, 1, Kind(6)), ZEQ_S_OK);
    uint8_t read = 0;
    EXPECT_EQ(Get(6, &read, 1), ZEQ_S_OK);
    EXPECT_EQ(read, 9u);
    uint32_t twelve = 55;
    EXPECT_EQ(engine->SetAudioEngineInfo(&twelve, 4, Kind(12)), ZEQ_S_OK);
    uint32_t value = 0;
    EXPECT_EQ(Get(12, &value, 4), ZEQ_S_OK);
    EXPECT_EQ(value, 55u);
}

TEST_F(AudioInfo, ValuesAreCopiedOnlyWhenTheAudioEngineAnswersZero)
{
    for (const char* op : {"GetAudioEngineInfo12", "GetAudioEngineInfo17", "GetAudioEngineInfo18"}) {
        // Forces the result of the named operation, here to a failure.
        AudioEngine().results[op] = -1;
    }
    for (int kind : {12, 17, 18}) {
        uint32_t value = 0xABCD;
        // The failure doesn't reach the caller: the code is still ZEQ_S_OK, and only the untouched
        // 0xABCD shows that no value came.
        EXPECT_EQ(Get(kind, &value, 4), ZEQ_S_OK) << kind;
        EXPECT_EQ(value, 0xABCDu) << kind;
    }
    AudioEngine().results["GetAudioEngineInfo25"] = -4;
    // 13 bytes leave 12 after the one-byte offset, so kind 25 gets its exact size at an address
    // that need not suit a wider type.
    uint8_t unaligned[13] = {};
    EXPECT_EQ(Get(25, unaligned + 1, 12), -4) << "kind 25 answers the audio engine's result";
}

TEST_F(AudioInfo, RefusedRecordsLeaveTheCallersRecordAlone)
{
    // Refuses every question with the same -7, so the differences in the table below come from the
    // media engine.
    AudioEngine().engineInfo = [](void*, int32_t, int32_t) { return -7; };
    buffers.stream.uEntryCount = 99;
    buffers.report.uValue88 = 99;
    buffers.data.uValue20 = 99;
    buffers.tx.uValue16 = 99;
    buffers.rx.uValue48 = 99;
    buffers.ids.uId0Len = 99;
    struct Row {
        int kind;
        ZEQRESULT result;
    };
    // Kinds 4, 5 and 9 turn the refusal into ZEQ_S_FALSE, while the others hand -7 through
    // unchanged.
    for (const Row& row : {Row{4, ZEQ_S_FALSE}, Row{5, ZEQ_S_FALSE}, Row{9, ZEQ_S_FALSE}, Row{15, -7}, Row{16, -7},
                           Row{19, -7}, Row{20, -7}, Row{24, -7}}) {
        // SizeOf supplies the matching size; with a wrong one the size check would answer before
        // the audio engine was asked.
        EXPECT_EQ(Get(row.kind, SizeOf(row.kind)), row.result) << row.kind;
    }
    EXPECT_EQ(buffers.stream.uEntryCount, 99u);
    EXPECT_EQ(buffers.report.uValue88, 99u);
    EXPECT_EQ(buffers.data.uValue20, 99u);
    // Kinds 15, 19 and 20 share this record, so one check covers three refused calls.
    EXPECT_EQ(buffers.tx.uValue16, 99u);
    EXPECT_EQ(buffers.rx.uValue48, 99u);
    EXPECT_EQ(buffers.ids.uId0Len, 99u);
}

TEST_F(AudioInfo, AtMostTenStreamEntries)
{
    // One count above the limit of ten and one below it.
    for (uint32_t count : {15u, 3u}) {
        AudioEngine().engineInfo = [count](void* buffer, int32_t, int32_t) {
            auto* record = static_cast<TavAEAudioStreamInfo*>(buffer);
            record->uEntryCount = count;
            // Bounded by the array, not by count, so a count of 15 can't lead the hook past the
            // end. Entries beyond a small count are filled on purpose, to show that they aren't
            // passed on.
            for (uint32_t i = 0; i < TavAEAudioStreamInfo::kMaxEntries; ++i)
                record->entries[i].uValue20 = i + 1;
            record->summary.uValue92 = 77;
            record->dValue1168 = 2.5;
            return 0;
        };
        zeq::tagZeqAEAudioStreamInfo info{};
        // Marks every entry so that the ones the engine doesn't write can be recognised
        // afterwards.
        for (auto& entry : info.entries)
            entry.uValue20 = 0xEEEE;
        ASSERT_EQ(Get(4, &info, 1180), ZEQ_S_OK);
        // A count of 15 is reported as 10 with all ten entries copied. A count of 3 stays 3, and
        // entries 3 to 9 keep 0xEEEE.
        const uint32_t kept = count < 10 ? count : 10;
        EXPECT_EQ(info.uEntryCount, kept);
        for (uint32_t i = 0; i < 10; ++i)
            EXPECT_EQ(info.entries[i].uValue20, i < kept ? i + 1 : 0xEEEEu) << count << "/" << i;
        EXPECT_EQ(info.summary.uValue92, 77u);
        // EXPECT_EQ takes its arguments by reference, which doesn't go together with a packed
        // field.
        const double tail = info.dValue1168; // a packed field, read by value
        EXPECT_EQ(tail, 2.5);
    }
}

TEST_F(AudioInfo, TheReportTextIsCutTo512Bytes)
{
    for (size_t length : {size_t{40}, size_t{600}}) {
        std::string text;
        for (size_t i = 0; i < length; ++i)
            text += static_cast<char>('a' + i % 26);
        // Holds text by reference, so the hook is usable only within this turn of the loop; the
        // next turn installs a new one before it asks again.
        AudioEngine().engineInfo = [&](void* buffer, int32_t, int32_t) {
            static_cast<TavAEAudioReportInfo*>(buffer)->sReport = text;
            return 0;
        };
        zeq::tagZeqAEAudioReportInfo report{};
        std::memset(report.szReport, '#', sizeof report.szReport);
        ASSERT_EQ(Get(5, &report, 608), ZEQ_S_OK);
        const size_t copied = length < 512 ? length : 512;
        // Built with an explicit length, because the 600-byte text fills all 512 bytes and no
        // terminator is looked for there.
        EXPECT_EQ(std::string(report.szReport, copied), text.substr(0, copied)) << length;
        // With 40 bytes, index 40 must hold the terminator and index 41 still the '#' put there
        // before.
        if (copied < 512) {
            EXPECT_EQ(report.szReport[copied], '\0') << "a shorter text is terminated";
            EXPECT_EQ(report.szReport[copied + 1], '#') << "nothing beyond its end is written";
        }
    }
}

TEST_F(AudioInfo, AShorterReportLeavesNoTailOfTheLongerOneBeforeIt)
{
    std::string text(300, 'L');
    AudioEngine().engineInfo = [&](void* buffer, int32_t, int32_t) {
        static_cast<TavAEAudioReportInfo*>(buffer)->sReport = text;
        return 0;
    };
    // One record serves all three queries and isn't cleared between them, since leftovers are what
    // this test looks for.
    zeq::tagZeqAEAudioReportInfo report{};
    ASSERT_EQ(Get(5, &report, 608), ZEQ_S_OK);
    for (const char* later : {"short", ""}) {
        // The hook refers to text, so changing it here changes the next answer.
        text = later;
        ASSERT_EQ(Get(5, &report, 608), ZEQ_S_OK);
        // For the empty text the terminator must still be written at index 0, or the record would
        // go on reading "short".
        EXPECT_EQ(std::string(report.szReport), later) << "the report reads as the latest text alone";
    }
}

TEST_F(AudioInfo, ConcealmentRecordsTakeTheLatestBuckets)
{
    std::vector<uint32_t> buckets = {4, 5, 6};
    AudioEngine().concealment = [&](audio_jitter_buffer::AudioConcealmentInfo& info, int32_t selector) {
        info.SetConcealBuckets(buckets);
        info.SetBurstLossCount({9, 8});
        info.SetAbnormalConcealed(31);
        // Kind 8 asks with selector 1 and gets 101; kind 7 asks with 0 and gets 100.
        info.counters.uValue0 = 100 + static_cast<uint32_t>(selector);
        info.counters.uValue8 = 108;
        info.counters.uValue4 = 104;
        return 0;
    };
    zeq::tagZeqAudioConcealmentInfo record{};
    ASSERT_EQ(Get(8, &record, 104), ZEQ_S_OK);
    EXPECT_EQ(record.vecConcealBuckets, buckets);
    EXPECT_EQ(record.vecBurstLossCount, (std::vector<uint32_t>{9, 8}));
    EXPECT_EQ(record.uAbnormalConcealed, 31u);
    EXPECT_EQ(record.uValue48, 101u);
    // The counters change places on the way: uValue8 goes to uValue52 and uValue4 to uValue56.
    // Their distinct values would expose a straight copy.
    EXPECT_EQ(record.uValue52, 108u);
    EXPECT_EQ(record.uValue56, 104u);

    // The record still holds the three buckets of the first query, so {7} alone shows that the
    // list is replaced and not appended to.
    buckets = {7};
    ASSERT_EQ(Get(7, &record, 104), ZEQ_S_OK);
    EXPECT_EQ(record.vecConcealBuckets, std::vector<uint32_t>{7}) << "only the second query's counts";
    EXPECT_EQ(record.uValue48, 100u);

    // Changes a counter and then fails, so the record must keep the 100 of the query before and
    // not take the 1.
    AudioEngine().concealment = [](audio_jitter_buffer::AudioConcealmentInfo& info, int32_t) {
        info.counters.uValue0 = 1;
        return -2;
    };
    ASSERT_EQ(Get(7, &record, 104), ZEQ_S_OK) << "no information is no failure";
    EXPECT_EQ(record.vecConcealBuckets, std::vector<uint32_t>{7});
    EXPECT_EQ(record.uValue48, 100u);
}

TEST_F(AudioInfo, IdentifierTextsAreCopiedWhenTheyHaveALength)
{
    AudioEngine().engineInfo = [](void* buffer, int32_t, int32_t) {
        auto* record = static_cast<TavAEAudioIdentifiers*>(buffer);
        std::memcpy(record->sId0, "abc", 3);
        record->uId0Len = 3;
        std::memset(record->sId3, 'z', sizeof record->sId3); // no terminator
        // Claims more than the caller's text can hold: 255 letters and the terminator are kept,
        // and the length handed back is 255, not 300.
        record->uId3Len = 300;
        std::memcpy(record->sId5, "last", 4);
        record->uId5Len = 4;
        return 0;
    };
    zeq::tagZeqAEAudioIdentifiers ids{};
    // Five bytes, so the terminator goes along with "keep".
    std::memcpy(ids.szId1, "keep", 5);
    ids.uId1Len = 4;
    ASSERT_EQ(Get(24, &ids, 816), ZEQ_S_OK);
    EXPECT_STREQ(ids.szId0, "abc");
    EXPECT_EQ(ids.uId0Len, 3u);
    EXPECT_STREQ(ids.szId1, "keep") << "a text of length 0 leaves the caller's alone";
    EXPECT_EQ(ids.uId1Len, 4u);
    EXPECT_EQ(std::string(ids.szId3), std::string(255, 'z')) << "cut to the buffer and terminated";
    EXPECT_EQ(ids.uId3Len, 255u);
    EXPECT_STREQ(ids.szId5, "last");
}

// The kinds that can be set, with their sizes.
TEST_F(AudioInfo, SetKinds)
{
    // Unusual results that can only be seen in the rows of kinds 12 and 19 if the audio engine's
    // answer is passed on.
    AudioEngine().results["SetAudioEngineInfo12"] = 0x46000777;
    AudioEngine().results["SetAudioEngineInfo19"] = 0x46000778;
    struct Row {
        int kind;
        int size;
        ZEQRESULT result;
        const char* call; // "" when the audio engine is not asked
    };
    // Kind 11 accepts both sizes tried, and kind 21 is refused even with its right size. Kinds 0
    // and 25 can be read but not set.
    const Row rows[] = {
        {1, 1, ZEQ_S_OK, ""},
        {1, 4, ZEQ_E_INVALIDARG, ""},
        {6, 1, ZEQ_S_OK, "engine.SetAudioEngineInfo6(9)"},
        {6, 4, ZEQ_E_INVALIDARG, ""},
        {11, 0, ZEQ_S_OK, "engine.SetAudioEngineInfo11()"},
        {11, 7, ZEQ_S_OK, "engine.SetAudioEngineInfo11()"},
        {12, 4, 0x46000777, "engine.SetAudioEngineInfo12(9)"},
        {12, 1, ZEQ_E_INVALIDARG, ""},
        {19, 4, 0x46000778, "engine.SetAudioEngineInfo19(9)"},
        {19, 8, ZEQ_E_INVALIDARG, ""},
        {21, 1, ZEQ_E_POINTER, ""},
        {21, 4, ZEQ_E_INVALIDARG, ""},
        {22, 3, ZEQ_S_OK, "engine.SetAudioEngineInfo22(64,9)"},
        {22, 0, ZEQ_E_INVALIDARG, ""},
        {0, 4, ZEQ_E_NOINTERFACE, ""},
        {25, 12, ZEQ_E_NOINTERFACE, ""},
        {26, 1, ZEQ_E_NOINTERFACE, ""},
        {-1, 1, ZEQ_E_NOINTERFACE, ""},
    };
    for (const Row& row : rows) {
        // The 9 is followed by zeros, so it reads as 9 from one byte and, on a little-endian
        // machine, from four.
        uint8_t value[8] = {9, 0, 0, 0, 0, 0, 0, 0};
        journal.Clear();
        EXPECT_EQ(engine->SetAudioEngineInfo(value, row.size, Kind(row.kind)), row.result)
            << row.kind << "/" << row.size;
        EXPECT_EQ(zeqtest::CallsWith(journal.Calls(), {"engine.SetAudioEngineInfo"}),
                  *row.call ? Strings{row.call} : Strings{})
            << row.kind << "/" << row.size;
    }
    // Looked for after the loop, so the captured lines must not be cleared from row to row.
    EXPECT_TRUE(HasLine("CZeqMediaEngine::SetFixedAudioProcessingArch() had expired from zeq 8.5.0!!", 2));
    EXPECT_TRUE(HasLine("CZeqMediaEngine::SetAudioEngineInfo, no local audio track", 1));
}

TEST_F(AudioInfo, SettingMakesTheEnvironmentFirst)
{
    engine->Uninit();
    // Setting differs from reading here: the null value is refused, yet the environment has been
    // made by then, while a query never makes one.
    EXPECT_EQ(engine->SetAudioEngineInfo(nullptr, 1, Kind(6)), ZEQ_E_POINTER);
    EXPECT_TRUE(engine->IsAudioEnvironmentInited()) << "the environment comes before the argument check";
    engine->Uninit();
    // Keeps the environment from being made. The code is the one for a null value, although the
    // value is valid now.
    hook.state.noWrapper = true;
    uint8_t value = 1;
    EXPECT_EQ(engine->SetAudioEngineInfo(&value, 1, Kind(6)), ZEQ_E_POINTER);
    // Must be put back before MakeEnvironment, or there would be no wrapper whose engine can be
    // reset below.
    hook.state.noWrapper = false;
    MakeEnvironment();
    hook.state.wrapper->engine.reset();
    EXPECT_EQ(engine->SetAudioEngineInfo(&value, 1, Kind(6)), ZEQ_E_FAIL);
    EXPECT_TRUE(HasLine("CZeqMediaEngine::SetAudioEngineInfo, audio engine is NULL", 1));
}

TEST_F(AudioInfo, VoiceQualityAndReceiveMetricsReset)
{
    AudioEngine().voiceQuality = [](TavAEVoiceQualityIndicator* indicator) {
        indicator->uQuality = 3;
        indicator->uFlag = 1;
        indicator->uDetail = 99;
        return 0;
    };
    zeq::ZeqVoiceQualityIndicator indicator{7, 7};
    EXPECT_TRUE(engine->VoiceQualityIndicatorinZEQClient(indicator));
    EXPECT_EQ(indicator.uQuality, 3u);
    EXPECT_EQ(indicator.uFlag, 1u);
    AudioEngine().results["ResetAudioReceiveMetrics"] = -6;
    EXPECT_EQ(engine->ResetAudioReceiveMetrics(), -6);

    hook.state.wrapper->engine.reset();
    indicator = {7, 7};
    // The failed query must leave both sevens alone.
    EXPECT_FALSE(engine->VoiceQualityIndicatorinZEQClient(indicator));
    EXPECT_EQ(indicator.uQuality, 7u);
    EXPECT_EQ(engine->ResetAudioReceiveMetrics(), ZEQ_S_FALSE);
    engine->Uninit();
    // No audio engine and no environment give the same ZEQ_S_FALSE, unlike GetAudioEngineInfo,
    // which tells the two apart.
    EXPECT_EQ(engine->ResetAudioReceiveMetrics(), ZEQ_S_FALSE);
}

// The generic audio options.
TEST_F(AudioInfo, OptionsGoToTheAudioEngineWhenThereIsOne)
{
    // The media engine keeps its own copy of option 1001, which can be read without an audio
    // engine; option 7 is answered by the audio engine.
    const auto option1001 = static_cast<zeq::ZeqAudioOption>(1001);
    const auto option7 = static_cast<zeq::ZeqAudioOption>(7);
    uint32_t wide = 0x01020304;
    EXPECT_EQ(engine->SetOption(option7, &wide, 4), ZEQ_S_OK) << "the audio engine's answer";
    uint32_t back = 0;
    EXPECT_EQ(engine->GetOption(option7, &back, 4), ZEQ_S_OK);
    EXPECT_EQ(back, wide);
    // The text gives the option, the first byte of the value and the size: 0x01020304 starts with
    // 4 on a little-endian machine.
    EXPECT_TRUE(Called("engine.SetOption(7,4,4)"));
    uint8_t value = 9;
    EXPECT_EQ(engine->GetOption(option1001, &value, 1), ZEQ_S_OK);
    EXPECT_EQ(value, 1u) << "the start-up gave the engine's copy to the audio engine";

    AudioEngine().results["SetOption"] = -3;
    uint8_t off = 0;
    // The call reports failure, yet the 0 has been stored in the media engine, as the reads after
    // Uninit show.
    EXPECT_EQ(engine->SetOption(option1001, &off, 1), -3);
    EXPECT_TRUE(HasLine("CZeqMediaEngine::SetOption, option = 1001, res=-3", 2));
    engine->Uninit();
    value = 9;
    EXPECT_EQ(engine->GetOption(option1001, &value, 1), ZEQ_S_OK);
    EXPECT_EQ(value, 0u) << "the engine's copy was written before the audio engine answered";
    journal.Clear();
    MakeEnvironment();
    // The new audio engine is given the stored 0, not the start-up value 1.
    EXPECT_TRUE(Called("engine.SetOption(1001,0,1)"));
    EXPECT_EQ(engine->SetOption(option7, nullptr, 4), ZEQ_E_INVALIDARG);
    EXPECT_EQ(engine->GetOption(option7, &back, 0), ZEQ_E_INVALIDARG);
}

} // namespace
