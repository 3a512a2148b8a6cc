/*
 * Drives the portrait effect, types 3 and 11, and compares what it answers and stores with what
 * its filter received. A record goes in through SetEffectParam, the effect keeps a copy and turns
 * it into filter calls, and the kodo test layer reports those calls back. The opposite path, the
 * filter announcing its model, runs through the effect to the observers. An announcement holds a
 * reference to the effect while it runs, so tests that depend on the last release wait for the
 * callbacks first. The fixture's portrait pointer is a second view of the same effect and is valid
 * only as long as that effect is.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "CaseTable.h"
#include "ProcessDefaults.h"
#include "TraceLines.h"
#include "VideoEffectSupport.h"
#include "ZeqVideoPortraitEffect.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "kodo/filter_testing.h"
#include "zeq/IZeqKodoHookInterface.h"

namespace {

using kodo::testing::FilterKind;
using kodo::testing::PortraitFilterReport;
using zeq::ZeqPortraitEffectParam;
using zeq::ZeqVideoEffectType;
using zeqtest::EffectRef;

ZeqVideoEffectType Type(int value) { return static_cast<ZeqVideoEffectType>(value); }

// The size of a whole ZeqPortraitEffectParam in bytes. The effect compares the caller's size with
// it exactly, and observers are told the same number.
constexpr int kRecordSize = 496;

class PortraitEffectTest : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override { corekit::set_external_trace_mask(2); }

    // Makes the effect and sets both views of it. A test that calls this more than once resets the
    // old effect first.
    void Make(int type)
    {
        ASSERT_EQ(ZeqCreateVideoEffect(Type(type), effect.Out()), ZEQ_S_OK);
        portrait = dynamic_cast<zeq::CZeqVideoPortraitEffect*>(effect.get());
        ASSERT_NE(portrait, nullptr);
        ASSERT_NE(portrait->m_pFilter, nullptr);
        // The filter announces its model once on its own thread, and that
        // callback holds the effect while it runs: let it finish, so that
        // the test's last release is the effect's end.
        kodo::testing::WaitForMLEngineCallbacks();
    }

    // What the effect's present filter received.
    PortraitFilterReport Filter() const
    {
        // Finds the report by the address in m_pFilter, so after a change of filter it follows the
        // new one. The result is a copy: calls the filter receives later do not show in it, and a
        // test has to ask again.
        for (const PortraitFilterReport& report : kodo::testing::PortraitFilters()) {
            if (report.filter == portrait->m_pFilter)
                return report;
        }
        ADD_FAILURE() << "the effect's filter is not alive";
        return {};
    }

    // The ids in the order the filter received them since it was made; a replaced filter takes its
    // list with it.
    std::vector<int32_t> ParamIds() const
    {
        std::vector<int32_t> ids;
        for (const auto& call : Filter().params)
            ids.push_back(call.id);
        return ids;
    }

    // Reads the effect's own copy back through the public call. The model version in the result
    // comes from the present filter, and is empty when there is none.
    ZeqPortraitEffectParam Stored()
    {
        ZeqPortraitEffectParam stored{};
        int size = kRecordSize;
        EXPECT_EQ(effect->GetEffectParam(Type(3), &stored, &size), ZEQ_S_OK);
        return stored;
    }

    // The record is taken by non-const reference because the effect writes to it: applying a
    // record may fill in missing sigmas and gamma or change the mode.
    ZEQRESULT Set(int type, ZeqPortraitEffectParam& record)
    {
        int size = kRecordSize;
        return effect->SetEffectParam(Type(type), &record, &size);
    }

    // Uses the live effect's address. Tests that look for a line after the effect is gone save the
    // address first and call ThisLine themselves.
    std::string Line(const std::string& text) const { return zeqtest::ThisLine(text, effect.get()); }

    // Counts the lines of level 0 captured since the last Clear, so tests clear the capture after
    // Make when they want the lines of one call.
    int ErrorLines() const
    {
        int n = 0;
        for (const auto& line : capture.Lines())
            n += line.level == 0 ? 1 : 0;
        return n;
    }

    // Declared before the effect and so destroyed after it: the capture is open for the effect's
    // whole life, from its constructor's lines to its destructor's.
    corekit::testing::TraceCapture capture;
    EffectRef effect;
    // Holds no reference. It dangles once the effect is released, so a test that lets go of the
    // effect must not use it afterwards.
    zeq::CZeqVideoPortraitEffect* portrait = nullptr;
};

// A record of `mode` that asks for the filter the effect starts with.
ZeqPortraitEffectParam Record(int32_t mode)
{
    // Zeroes the rest on purpose. A uFilterSelector of 0 keeps the CoreML filter the effect was
    // made with, and zero sigmas and gamma are what make the effect fill in its defaults.
    ZeqPortraitEffectParam record{};
    record.iMode = mode;
    record.stFilterConfig.bFirstFlag = 1;
    record.stFilterConfig.uField16 = 1;
    record.stFilterConfig.uField20 = 1;
    record.stFilterConfig.bField24 = 1;
    record.stFilterConfig.uField28 = 2;
    return record;
}

// ---- SetEffectParam ----

struct SetCase {
    const char* name;
    // The type the effect is made with, 3 or 11; the next field is the type passed to
    // SetEffectParam, and the two need not match.
    int effectType;
    int type;
    bool nullParam;
    bool nullSize;
    int size;
    ZEQRESULT result;
    const char* line;            // the error line after the head, "" for none
    std::vector<int32_t> params; // the filter's SetParam ids
};

class PortraitSetTable : public PortraitEffectTest, public ::testing::WithParamInterface<SetCase> {};

TEST_P(PortraitSetTable, ChecksItsArgumentsAndSendsTheParametersOfTheType)
{
    const SetCase& row = GetParam();
    Make(row.effectType);
    // Drops the lines traced while the effect was made, so the count of error lines below belongs
    // to this one call.
    capture.Clear();
    // Larger than the 496-byte record, so the sizes in the table never reach past the end, and
    // aligned because the effect may read it as a record.
    alignas(8) uint8_t buffer[512];
    std::memset(buffer, 0x5A, sizeof(buffer));
    ZeqPortraitEffectParam none = Record(zeq::ZeqPortraitMode_None);
    // Types 3 and 10 take the buffer as a record, so it needs a valid mode. For the other types
    // the 0x5A filler goes in as it is.
    if (row.type == 3 || row.type == 10)
        std::memcpy(buffer, &none, sizeof(none));
    int size = row.size;
    EXPECT_EQ(effect->SetEffectParam(Type(row.type), row.nullParam ? nullptr : buffer, row.nullSize ? nullptr : &size),
              row.result);
    if (*row.line) {
        EXPECT_TRUE(capture.Has(Line(std::string("CZeqVideoPortraitEffect::SetEffectParam") + row.line))) << row.line;
        EXPECT_EQ(ErrorLines(), 1);
    } else {
        EXPECT_EQ(ErrorLines(), 0);
    }
    // Checked after failures as well: a refused argument must not have reached the filter, while a
    // refusal by the filter itself leaves its id in the list.
    EXPECT_EQ(ParamIds(), row.params);
}

const std::vector<int32_t> kNone;

// A type-3 effect takes types 3 and 10 and refuses the others here without a trace line. A type-11
// effect sends the configuration, id 15, and then the type's own id, such as 35 for type 13. Its
// record types behave differently: a null record, size 0 or a negative size goes straight to the
// filter as id 19, whose answer is passed back, while size 100 is refused before that. Types 11,
// 12, 14, 15 and 20 succeed and send nothing.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PortraitSetTable,
    ::testing::Values(
        SetCase{"Type3NullSize", 3, 3, false, true, 0, ZEQ_E_INVALIDARG, ", Invalid argument, size = NULL", kNone},
        SetCase{"Type3NullParam", 3, 3, true, false, kRecordSize, ZEQ_E_INVALIDARG, ", Invalid argument, pParam = NULL",
                kNone},
        SetCase{"Type3Size100", 3, 3, false, false, 100, ZEQ_E_INVALIDARG, ", Invalid argument, *size = 496", kNone},
        SetCase{"Type3Gesture", 3, 8, false, false, kRecordSize, ZEQ_E_INVALIDARG, "", kNone},
        SetCase{"Type3Ferun", 3, 11, false, false, kRecordSize, ZEQ_E_INVALIDARG, "", kNone},
        SetCase{"Type3Type12", 3, 12, false, false, kRecordSize, ZEQ_E_INVALIDARG, "", kNone},
        SetCase{"Type3Type13", 3, 13, false, false, kRecordSize, ZEQ_E_INVALIDARG, "", kNone},
        SetCase{"Type3Type14", 3, 14, false, false, kRecordSize, ZEQ_E_INVALIDARG, "", kNone},
        SetCase{"Type3Type15", 3, 15, false, false, kRecordSize, ZEQ_E_INVALIDARG, "", kNone},
        SetCase{"Type3Relighting", 3, 16, false, false, kRecordSize, ZEQ_E_INVALIDARG, "", kNone},
        SetCase{"Type3Touchup", 3, 17, false, false, kRecordSize, ZEQ_E_INVALIDARG, "", kNone},
        SetCase{"Type3Type10NullParam", 3, 10, true, false, kRecordSize, ZEQ_E_INVALIDARG,
                ", Invalid argument, pParam = NULL", kNone},
        SetCase{"Type3NoneRecord", 3, 3, false, false, kRecordSize, ZEQ_S_OK, "", kNone},
        SetCase{"Type3NoneRecordAsType10", 3, 10, false, false, kRecordSize, ZEQ_S_OK, "", kNone},
        SetCase{"FerunNullSize", 11, 3, false, true, 0, ZEQ_E_INVALIDARG, ", Invalid argument, size = NULL", kNone},
        SetCase{"FerunNullRecord", 11, 3, true, false, kRecordSize, kodo::VYR_E_INVALIDARG, "", {19}},
        SetCase{"FerunEmptyRecord", 11, 10, false, false, 0, ZEQ_S_OK, "", {19}},
        SetCase{"FerunNoneRecordAsType10", 11, 10, false, false, kRecordSize, ZEQ_S_OK, "", kNone},
        SetCase{"FerunNegativeSize", 11, 3, false, false, -4, kodo::VYR_E_INVALIDARG, "", {19}},
        SetCase{"FerunSize100", 11, 3, false, false, 100, ZEQ_E_INVALIDARG, ", Invalid argument, *size = 496", kNone},
        SetCase{"FerunGesture", 11, 8, false, false, 12, ZEQ_S_OK, "", {15, 18}},
        SetCase{"FerunGestureNull", 11, 8, true, false, 12, ZEQ_S_OK, "", {15, 18}},
        SetCase{"FerunAvailability", 11, 11, false, false, 8, ZEQ_S_OK, "", kNone},
        SetCase{"FerunType12", 11, 12, false, false, 8, ZEQ_S_OK, "", kNone},
        SetCase{"FerunType13", 11, 13, false, false, 20, ZEQ_S_OK, "", {15, 35}},
        SetCase{"FerunType13Null", 11, 13, true, false, 20, kodo::VYR_E_INVALIDARG, "", {15, 35}},
        SetCase{"FerunType14", 11, 14, false, false, 8, ZEQ_S_OK, "", kNone},
        SetCase{"FerunType15", 11, 15, false, false, 8, ZEQ_S_OK, "", kNone},
        SetCase{"FerunRelighting", 11, 16, false, false, 1, ZEQ_S_OK, "", {15, 38}},
        SetCase{"FerunTouchup", 11, 17, false, false, 8, ZEQ_S_OK, "", {15, 39}},
        SetCase{"FerunType20", 11, 20, false, false, 8, ZEQ_S_OK, "", kNone}),
    CaseName<SetCase>);

TEST_F(PortraitEffectTest, FerunParametersComeBackAsSetAndTheFilterGetsTheirBytes)
{
    Make(11);
    // Two bytes so that the same buffer serves for both sizes; with size 1 the 7 alone is sent and
    // kept.
    uint8_t relight[2] = {7, 0};
    int size = 1;
    ASSERT_EQ(effect->SetEffectParam(zeq::ZeqVideoEffect_Relighting, relight, &size), ZEQ_S_OK);
    uint8_t byte = 0;
    EXPECT_EQ(effect->GetEffectParam(zeq::ZeqVideoEffect_Relighting, &byte, &size), ZEQ_S_OK);
    EXPECT_EQ(byte, 7);
    // Another size clears the flag, whatever the byte.
    size = 2;
    ASSERT_EQ(effect->SetEffectParam(zeq::ZeqVideoEffect_Relighting, relight, &size), ZEQ_S_OK);
    // Reading takes exactly one byte; a size of 2 would be refused, although setting with 2
    // succeeded.
    size = 1;
    EXPECT_EQ(effect->GetEffectParam(zeq::ZeqVideoEffect_Relighting, &byte, &size), ZEQ_S_OK);
    EXPECT_EQ(byte, 0);

    uint64_t touchup = 0x0102030405060708ull;
    size = 8;
    ASSERT_EQ(effect->SetEffectParam(zeq::ZeqVideoEffect_Touchup, &touchup, &size), ZEQ_S_OK);
    uint64_t back = 0;
    EXPECT_EQ(effect->GetEffectParam(zeq::ZeqVideoEffect_Touchup, &back, &size), ZEQ_S_OK);
    EXPECT_EQ(back, touchup);

    const PortraitFilterReport filter = Filter();
    // Three sets, each sending the configuration and then its own parameter, make six. The values
    // are therefore at 1, 3 and 5 and the configurations at 0, 2 and 4.
    ASSERT_EQ(filter.params.size(), 6u);
    EXPECT_EQ(filter.params[1].bytes, std::vector<uint8_t>({7}));
    // Both bytes reached the filter even though the effect cleared its own flag for this size:
    // what is sent and what is kept are separate.
    EXPECT_EQ(filter.params[3].bytes, std::vector<uint8_t>({7, 0}));
    // The 64-bit value in little-endian order, lowest byte first.
    EXPECT_EQ(filter.params[5].bytes, std::vector<uint8_t>({8, 7, 6, 5, 4, 3, 2, 1}));
    // The configuration goes first, 32 bytes as the effect holds it: a
    // type-11 effect starts with both flags set.
    const std::vector<uint8_t> config = {
        1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0};
    EXPECT_EQ(filter.params[0].id, 15);
    EXPECT_EQ(filter.params[0].bytes, config);
}

TEST_F(PortraitEffectTest, TheAvailabilityRecordKeepsTheValueAndAnswersTheFilter)
{
    Make(11);
    zeq::ZeqPortraitAvailability set{};
    set.iValue = 0x11223344;
    // Set to false so that the true read back can be seen not to be the caller's own flag: the
    // effect answers it from its filter, which is present here.
    set.bFilterAvailable = false;
    int size = 8;
    ASSERT_EQ(effect->SetEffectParam(zeq::ZeqVideoEffect_Ferun, &set, &size), ZEQ_S_OK);
    zeq::ZeqPortraitAvailability got{};
    EXPECT_EQ(effect->GetEffectParam(zeq::ZeqVideoEffect_Ferun, &got, &size), ZEQ_S_OK);
    EXPECT_EQ(got.iValue, 0x11223344);
    EXPECT_TRUE(got.bFilterAvailable);

    // A short record: only its bytes are read.
    const uint8_t shortRecord[2] = {0xAA, 0xBB};
    size = 2;
    ASSERT_EQ(effect->SetEffectParam(zeq::ZeqVideoEffect_Ferun, const_cast<uint8_t*>(shortRecord), &size), ZEQ_S_OK);
    size = 8;
    EXPECT_EQ(effect->GetEffectParam(zeq::ZeqVideoEffect_Ferun, &got, &size), ZEQ_S_OK);
    // The stored bytes were 44 33 22 11 in memory. The two short bytes replace the first two,
    // giving AA BB 22 11, which reads as 0x1122BBAA. The upper half keeps its earlier value.
    EXPECT_EQ(static_cast<uint32_t>(got.iValue), 0x1122BBAAu);
}

// ---- GetEffectParam ----

struct GetCase {
    const char* name;
    int type;
    bool nullParam;
    bool nullSize;
    int size;
    ZEQRESULT result;
    const char* line; // the whole error line, "" for none
    // Whether the buffer must change. It is separate from the result because types 12 to 15 and 20
    // answer success and write nothing.
    bool writes;
};

// Paired with both effect types, since reading gives the same answers for 3 and 11, unlike
// setting.
class PortraitGetTable : public PortraitEffectTest, public ::testing::WithParamInterface<std::tuple<int, GetCase>> {};

TEST_P(PortraitGetTable, AnswersEachTypeAndRefusesWhatItCannotFill)
{
    const GetCase& row = std::get<1>(GetParam());
    Make(std::get<0>(GetParam()));
    capture.Clear();
    alignas(8) uint8_t buffer[512];
    // Filler that the checks at the end look for. A call that fails after writing part of its
    // answer would show up as a change.
    std::memset(buffer, 0x5A, sizeof(buffer));
    int size = row.size;
    EXPECT_EQ(effect->GetEffectParam(Type(row.type), row.nullParam ? nullptr : buffer, row.nullSize ? nullptr : &size),
              row.result);
    if (*row.line) {
        EXPECT_TRUE(capture.Has(Line(row.line))) << row.line;
    }
    EXPECT_EQ(ErrorLines(), *row.line ? 1 : 0);
    // Bytes 0 and 4 stand for the whole buffer. For the one-byte flag byte 0 has to change, and it
    // does, because the flag of a new effect is not 0x5A.
    EXPECT_EQ(buffer[0] != 0x5A || buffer[4] != 0x5A, row.writes);
}

// Two effect types by sixteen rows make 32 tests. Sizes must match exactly: 495 of 496, 7 of 8, 2
// instead of 1 and 4 of 8 are refused. Type 10 can be set but not read; its record is read as type
// 3.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PortraitGetTable,
    ::testing::Combine(
        ::testing::Values(3, 11),
        ::testing::Values(GetCase{"NullParam", 3, true, false, kRecordSize, ZEQ_E_INVALIDARG,
                                  "CZeqVideoPortraitEffect::GetEffectParam, Invalid argument, pParam = NULL", false},
                          GetCase{"NullSize", 3, false, true, 0, ZEQ_E_INVALIDARG,
                                  "CZeqVideoPortraitEffect::GetEffectParam, Invalid argument, size = NULL", false},
                          GetCase{"Type10", 10, false, false, kRecordSize, ZEQ_E_INVALIDARG,
                                  "CZeqVideoPortraitEffect::GetEffectParam, Invalid argument, type = 3", false},
                          GetCase{"Type3", 3, false, false, kRecordSize, ZEQ_S_OK, "", true},
                          GetCase{"Type3Size495", 3, false, false, 495, ZEQ_E_INVALIDARG,
                                  "CZeqVideoPortraitEffect::GetEffectParam, Invalid argument, *size = 496", false},
                          GetCase{"Ferun", 11, false, false, 8, ZEQ_S_OK, "", true},
                          GetCase{"FerunSize7", 11, false, false, 7, ZEQ_E_INVALIDARG,
                                  "ZeqVideoEffect_Ferun, Invalid argument, *size = 8", false},
                          GetCase{"Type12", 12, false, false, 8, ZEQ_S_OK, "", false},
                          GetCase{"Type13", 13, false, false, 8, ZEQ_S_OK, "", false},
                          GetCase{"Type14", 14, false, false, 8, ZEQ_S_OK, "", false},
                          GetCase{"Type15", 15, false, false, 8, ZEQ_S_OK, "", false},
                          GetCase{"Relighting", 16, false, false, 1, ZEQ_S_OK, "", true},
                          GetCase{"RelightingSize2", 16, false, false, 2, ZEQ_E_INVALIDARG,
                                  "ZeqVideoEffect_Relighting, Invalid argument, *size = 1", false},
                          GetCase{"Touchup", 17, false, false, 8, ZEQ_S_OK, "", true},
                          GetCase{"TouchupSize4", 17, false, false, 4, ZEQ_E_INVALIDARG,
                                  "ZeqVideoEffect_Touchup, Invalid argument, *size = 8", false},
                          GetCase{"Type20", 20, false, false, 8, ZEQ_S_OK, "", false})),
    [](const ::testing::TestParamInfo<std::tuple<int, GetCase>>& info) {
        // The row names repeat for both effect types and gtest needs unique test names, so the
        // effect type goes in front.
        return std::string(std::get<0>(info.param) == 3 ? "Portrait_" : "Ferun_") + std::get<1>(info.param).name;
    });

TEST_F(PortraitEffectTest, TheStoredRecordComesBackWithTheModelVersion)
{
    Make(3);
    ZeqPortraitEffectParam record = Record(zeq::ZeqPortraitMode_None);
    // Bytes the test gives no meaning to: they have to come back unchanged, which shows that the
    // record is kept whole.
    std::memset(record.aReserved1, 0x77, sizeof(record.aReserved1));
    // Six bytes are the five letters and the terminator. A version supplied by the caller must not
    // come back, as the filter's own replaces it on reading.
    std::memcpy(record.szModelVersion, "stale", 6);
    ASSERT_EQ(Set(3, record), ZEQ_S_OK);
    const ZeqPortraitEffectParam stored = Stored();
    EXPECT_EQ(std::string(stored.szModelVersion), kodo::testing::PortraitModelVersion());
    EXPECT_EQ(std::memcmp(stored.aReserved1, record.aReserved1, sizeof(record.aReserved1)), 0);
    EXPECT_EQ(stored.iMode, zeq::ZeqPortraitMode_None);
}

// ---- applying records ----

TEST_F(PortraitEffectTest, ABlurRecordWithoutSigmaGetsTheDefaultsWhileTheStoredCopyKeepsZero)
{
    Make(3);
    ZeqPortraitEffectParam record = Record(zeq::ZeqPortraitMode_Blur);
    // The gamma shows in the trace line but must not reach the filter: blur makes no gamma call,
    // as gammaCalls checks below.
    record.fGamma = 1.5f;
    ASSERT_EQ(Set(3, record), ZEQ_S_OK);
    // The defaults, 15 and 0.5, are written into the caller's record. The stored copy keeps the
    // zeros, so reading the record back tells what was asked for and not what was used.
    EXPECT_EQ(record.fBlurSigma, 15.0f);
    EXPECT_EQ(record.fEdgeSigma, 0.5f);
    EXPECT_EQ(Stored().fBlurSigma, 0.0f);
    EXPECT_EQ(Stored().fEdgeSigma, 0.0f);
    EXPECT_TRUE(capture.Has(
        Line("CZeqVideoPortraitEffect::SetEffectParam BLUR blur sigma = 15, edge sigma = 0.5, gamma = 1.5")));

    const PortraitFilterReport filter = Filter();
    // The configuration goes first and parameter 26 second; its four bytes are zero for a blur.
    EXPECT_EQ(ParamIds(), std::vector<int32_t>({15, 26}));
    EXPECT_EQ(filter.params[1].bytes, std::vector<uint8_t>({0, 0, 0, 0}));
    EXPECT_EQ(filter.mode, 0);
    EXPECT_EQ(filter.sigmaCalls, 1);
    EXPECT_EQ(filter.blurSigma, 15.0f);
    EXPECT_EQ(filter.edgeSigma, 0.5f);
    EXPECT_EQ(filter.gammaCalls, 0);
    // Blur also makes one background call, with null data, length 0 and an empty format. The
    // strategy is 0 as well.
    EXPECT_EQ(filter.backgroundCalls, 1);
    EXPECT_TRUE(filter.backgroundNullData);
    EXPECT_EQ(filter.backgroundLength, 0u);
    EXPECT_EQ(filter.strategy, 0u);
    EXPECT_EQ(filter.backgroundFormat.eRawType, 0u);
    EXPECT_EQ(filter.backgroundFormat.iWidth, 0);

    // Sigmas given are sent as they are.
    record = Record(zeq::ZeqPortraitMode_Blur);
    record.fBlurSigma = 3.0f;
    record.fEdgeSigma = 1.0f;
    ASSERT_EQ(Set(3, record), ZEQ_S_OK);
    // Read from a new report, because the one above was copied before this second record was set.
    EXPECT_EQ(Filter().blurSigma, 3.0f);
    EXPECT_EQ(Filter().edgeSigma, 1.0f);
}

TEST_F(PortraitEffectTest, TheConfigurationIsSentWithItsFixedFields)
{
    Make(3);
    ZeqPortraitEffectParam record = Record(zeq::ZeqPortraitMode_Blur);
    zeq::ZeqPortraitFilterConfig& asked = record.stFilterConfig;
    // The values are chosen to differ from what the effect sends. The 9 in uField4 is not passed
    // on, the 7 in bField24 goes out as 1, the 9 in uField28 as 2, and the padding as zeros. The
    // strategy 5 and the values 3 and 4 pass unchanged.
    asked.bFirstFlag = 0;
    asked.bSecondFlag = 1;
    asked.uField4 = 9;
    asked.bTrackFlag = 1;
    asked.uStrategy = 5;
    asked.uField16 = 3;
    asked.uField20 = 4;
    asked.bField24 = 7;
    asked.uField28 = 9;
    std::memset(asked.aPadding0, 0xEE, sizeof(asked.aPadding0));
    ASSERT_EQ(Set(3, record), ZEQ_S_OK);
    const std::vector<uint8_t> sent = {
        0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 5, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0};
    const PortraitFilterReport filter = Filter();
    ASSERT_FALSE(filter.params.empty());
    EXPECT_EQ(filter.params[0].id, 15);
    EXPECT_EQ(filter.params[0].bytes, sent);
    // The stored record keeps what the application asked for.
    EXPECT_EQ(Stored().stFilterConfig.uField28, 9u);
}

struct ReplaceCase {
    const char* name;
    // Decides whether the size limit applies: the rows with 1 and 11 are held to 16384 a side,
    // those with 23 and 24 are not.
    int32_t rawType;
    int32_t width;
    int32_t height;
    ZEQRESULT result;
    int32_t mode; // in both records afterwards; -1: nothing stored
};

class PortraitReplaceTable : public PortraitEffectTest, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(PortraitReplaceTable, ReachesSetBackgroundUnlessTheBackgroundIsTooLarge)
{
    const ReplaceCase& row = GetParam();
    Make(3);
    // Sixteen bytes whatever width and height the row claims. The effect forwards pointer and
    // length as given, so even the 16384 by 16384 row needs no real picture.
    uint8_t pixels[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    ZeqPortraitEffectParam record = Record(zeq::ZeqPortraitMode_BgReplace);
    record.eBackgroundRawType = row.rawType;
    record.iBackgroundWidth = row.width;
    record.iBackgroundHeight = row.height;
    record.iBackgroundStride = row.width * 4;
    record.pBackgroundData = pixels;
    record.uBackgroundLength = sizeof(pixels);
    record.stFilterConfig.uStrategy = 6;
    capture.Clear();
    ASSERT_EQ(Set(3, record), row.result);
    const PortraitFilterReport filter = Filter();
    // The part of the trace line that the accepted and the refused case share; they differ in what
    // follows the height.
    const std::string values =
        "CZeqVideoPortraitEffect::SetEffectParam BGREPLACE format = " + std::to_string(row.rawType) +
        ", width = " + std::to_string(row.width) + ", height = " + std::to_string(row.height);
    const std::string rest = std::to_string(row.width * 4) + ", pData = " + zeqtest::Hex(pixels) + ", len = 16";
    if (row.mode < 0) {
        EXPECT_TRUE(capture.Has(Line(values + " greater than the maximun allowed size of 16384, stride = " + rest)));
        // A refused record leaves no mark: the stored mode is still None, the filter got no call,
        // and the caller's sigma was not filled in. The size check therefore comes before storing
        // and before the defaults.
        EXPECT_EQ(Stored().iMode, zeq::ZeqPortraitMode_None);
        EXPECT_TRUE(filter.params.empty());
        EXPECT_EQ(filter.backgroundCalls, 0);
        EXPECT_EQ(filter.sigmaCalls, 0);
        EXPECT_EQ(filter.gammaCalls, 0);
        EXPECT_EQ(record.fBlurSigma, 0.0f);
        return;
    }
    EXPECT_TRUE(capture.Has(Line(values + ", stride = " + rest + ", strategy = 6")));
    EXPECT_TRUE(capture.Has(Line("CZeqVideoPortraitEffect::SetEffectParam BGREPLACE edge sigma = 0.5, gamma = 2")));
    // The effect may rewrite the mode, and does so in the caller's record and the stored one
    // alike: raw types 23 and 24 end as mode 2, the others in the table as 1.
    EXPECT_EQ(record.iMode, row.mode);
    EXPECT_EQ(Stored().iMode, row.mode);
    // The blur sigma gets its default here too, although the trace line names just edge sigma and
    // gamma. Unlike with blur, the gamma is sent on to the filter, 2 when none was given.
    EXPECT_EQ(record.fBlurSigma, 15.0f);
    EXPECT_EQ(record.fGamma, 2.0f);
    EXPECT_EQ(ParamIds(), std::vector<int32_t>({15, 26}));
    EXPECT_EQ(filter.mode, row.mode);
    EXPECT_EQ(filter.gamma, 2.0f);
    EXPECT_EQ(filter.backgroundCalls, 1);
    EXPECT_EQ(filter.background, std::vector<uint8_t>(pixels, pixels + 16));
    // The strategy comes from the record's filter configuration and is handed over with the
    // background.
    EXPECT_EQ(filter.strategy, 6u);
    EXPECT_EQ(filter.backgroundFormat.eRawType, static_cast<uint32_t>(row.rawType));
    EXPECT_EQ(filter.backgroundFormat.iWidth, row.width);
    EXPECT_EQ(filter.backgroundFormat.iHeight, row.height);
    EXPECT_EQ(filter.backgroundFormat.iStride, row.width * 4);
}

// The limit itself passes on both sides and one more on either side is refused. A width of -1 is
// refused with the same "greater than" line. The last two rows exceed the limit with raw types
// that are exempt from it.
INSTANTIATE_TEST_SUITE_P(Sizes, PortraitReplaceTable,
                         ::testing::Values(ReplaceCase{"Width16385", 1, 16385, 100, ZEQ_E_INVALIDARG, -1},
                                           ReplaceCase{"Height16385", 11, 100, 16385, ZEQ_E_INVALIDARG, -1},
                                           ReplaceCase{"NegativeWidth", 1, -1, 100, ZEQ_E_INVALIDARG, -1},
                                           ReplaceCase{"Side16384", 1, 16384, 16384, ZEQ_S_OK, 1},
                                           ReplaceCase{"Small", 11, 2, 2, ZEQ_S_OK, 1},
                                           ReplaceCase{"Raw23Width20000", 23, 20000, 100, ZEQ_S_OK, 2},
                                           ReplaceCase{"Raw24Height20000", 24, 100, 20000, ZEQ_S_OK, 2}),
                         CaseName<ReplaceCase>);

TEST_F(PortraitEffectTest, AType10ReplacementOnlySetsTheBackground)
{
    Make(3);
    uint8_t pixels[4] = {9, 9, 9, 9};
    ZeqPortraitEffectParam record = Record(zeq::ZeqPortraitMode_BgReplace);
    record.eBackgroundRawType = 11;
    record.iBackgroundWidth = 1;
    record.iBackgroundHeight = 1;
    record.pBackgroundData = pixels;
    record.uBackgroundLength = 4;
    // Set so that its absence can be seen: under type 10 the strategy reaches the filter as 0, and
    // no configuration is sent.
    record.stFilterConfig.uStrategy = 6;
    ASSERT_EQ(Set(10, record), ZEQ_S_OK);
    const PortraitFilterReport filter = Filter();
    EXPECT_TRUE(filter.params.empty());
    EXPECT_EQ(filter.sigmaCalls, 0);
    EXPECT_EQ(filter.backgroundCalls, 1);
    EXPECT_EQ(filter.strategy, 0u);
    // The record is stored although it was only partly applied, so a later read as type 3 returns
    // it.
    EXPECT_EQ(Stored().iMode, zeq::ZeqPortraitMode_BgReplace);
    EXPECT_EQ(record.fBlurSigma, 0.0f);
}

// ---- the filter's kind ----

TEST_F(PortraitEffectTest, AChangedSelectorMakesTheOtherKindOfFilter)
{
    for (int type : {3, 11}) {
        SCOPED_TRACE(type);
        // The effect of the previous round has to go before the journal is opened and the live
        // filters are counted, or its filter would be mixed in.
        effect.Reset();
        // Installed before Make, since the effect's first filter is already created through the
        // hook and must appear in the journal.
        zeq::setKodoHook(new zeqtest::FilterRecordingKodoHook());
        corekit::testing::CallJournal journal;
        Make(type);
        // The number passed when a filter is created follows the effect's type, 1 for type 11 and
        // 0 for type 3, and stays the same for both kinds of filter.
        const std::string value = type == 11 ? "1)" : "0)";
        EXPECT_EQ(journal.Calls(), std::vector<std::string>({"kodo.CreatePortraitFilterCoreML(" + value}));
        EXPECT_EQ(Filter().kind, FilterKind::PortraitCoreML);
        EXPECT_EQ(Filter().createValue, type == 11 ? 1u : 0u);

        ZeqPortraitEffectParam record = Record(zeq::ZeqPortraitMode_Blur);
        record.stFilterConfig.uFilterSelector = 1;
        ASSERT_EQ(Set(3, record), ZEQ_S_OK);
        EXPECT_EQ(Filter().kind, FilterKind::Portrait);
        // The old filter is gone once the new one is in place, so the effect never ends a call
        // with two.
        EXPECT_EQ(kodo::testing::LiveFilters(FilterKind::PortraitCoreML), 0);
        EXPECT_EQ(kodo::testing::LiveFilters(FilterKind::Portrait), 1);
        // The same selector again keeps the filter.
        ASSERT_EQ(Set(3, record), ZEQ_S_OK);
        record.stFilterConfig.uFilterSelector = 0;
        ASSERT_EQ(Set(3, record), ZEQ_S_OK);
        EXPECT_EQ(Filter().kind, FilterKind::PortraitCoreML);
        // Three creations: the first filter, selector 1, and back to 0. Setting selector 1 a
        // second time added none.
        EXPECT_EQ(journal.Calls(), std::vector<std::string>({"kodo.CreatePortraitFilterCoreML(" + value,
                                                             "kodo.CreatePortraitFilter(" + value,
                                                             "kodo.CreatePortraitFilterCoreML(" + value}));
        effect.Reset();
        EXPECT_EQ(kodo::testing::LiveFilters(FilterKind::PortraitCoreML), 0);
    }
}

TEST_F(PortraitEffectTest, AFilterThatCannotBeRemadeLeavesTheRecordApplied)
{
    Make(3);
    // The failure is arranged for the other kind and after Make, so the effect starts with a
    // working CoreML filter and loses it in the change.
    kodo::testing::FailNextFilterCreations(FilterKind::Portrait, 1);
    ZeqPortraitEffectParam record = Record(zeq::ZeqPortraitMode_Blur);
    record.stFilterConfig.uFilterSelector = 1;
    capture.Clear();
    EXPECT_EQ(Set(3, record), ZEQ_E_POINTER);
    EXPECT_TRUE(capture.Has(Line("CZeqVideoPortraitEffect::SetEffectParam, Invalid pointer, m_pFilter = NULL")));
    EXPECT_EQ(portrait->m_pFilter, nullptr);
    // The old filter is not kept as a fallback: it is released even though the new one could not
    // be made.
    EXPECT_EQ(kodo::testing::LiveFilters(FilterKind::PortraitCoreML), 0);
    // The record was stored before the failure was reported, so an error from SetEffectParam does
    // not mean that the stored record is the old one.
    EXPECT_EQ(Stored().iMode, zeq::ZeqPortraitMode_Blur);
    EXPECT_EQ(Stored().szModelVersion[0], '\0');
    // The forced failure covered a single creation, so a new attempt would have succeeded. That
    // this call fails as well shows that the same selector does not start another one.
    EXPECT_EQ(Set(3, record), ZEQ_E_POINTER);
}

// ---- the model's readiness ----

TEST_F(PortraitEffectTest, TheModelVersionReachesTheObserversInOrderWithACopyOfTheRecord)
{
    Make(3);
    ZeqPortraitEffectParam record = Record(zeq::ZeqPortraitMode_None);
    // A value to recognise the record by: it must turn up in the copies the observers receive.
    record.fGamma = 0.75f;
    ASSERT_EQ(Set(3, record), ZEQ_S_OK);
    // Shared by both observers, which add their names to it; a vector per observer could not show
    // who was called first.
    std::vector<std::string> order;
    zeqtest::RecordingEffectObserver first("first", &order), second("second", &order);
    ASSERT_EQ(effect->AddObserver(&first), ZEQ_S_OK);
    ASSERT_EQ(effect->AddObserver(&second), ZEQ_S_OK);
    EXPECT_TRUE(Filter().hasSink);
    // The filter's own announcement may have come before the observers.
    kodo::testing::WaitForMLEngineCallbacks();
    // An earlier announcement may have been recorded, so the counts from here on start at zero.
    // The wait above is needed first, or a late one could still arrive after the clearing.
    first.changes.clear();
    second.changes.clear();
    order.clear();

    ASSERT_EQ(kodo::testing::RaiseMLEngineReady(portrait->m_pFilter, "model 9.9"), kodo::VYR_OK);
    EXPECT_EQ(order, std::vector<std::string>({"first", "second"}));
    for (const auto* observer : {&first, &second}) {
        ASSERT_EQ(observer->changes.size(), 1u);
        const auto& change = observer->changes[0];
        EXPECT_EQ(change.type, 3);
        EXPECT_EQ(change.size, kRecordSize);
        EXPECT_EQ(std::string(change.record.szModelVersion), "model 9.9");
        EXPECT_EQ(change.record.fGamma, 0.75f);
    }
    // Both observers get the same address: one copy is made per announcement, not one per
    // observer.
    EXPECT_EQ(first.changes[0].pointer, second.changes[0].pointer);

    // A text longer than the field leaves it empty; the stored record is
    // not changed.
    ASSERT_EQ(kodo::testing::RaiseMLEngineReady(portrait->m_pFilter, std::string(300, 'v')), kodo::VYR_OK);
    ASSERT_EQ(first.changes.size(), 2u);
    EXPECT_EQ(first.changes[1].record.szModelVersion[0], '\0');
    ASSERT_EQ(kodo::testing::RaiseMLEngineReady(portrait->m_pFilter, std::string(255, 'w')), kodo::VYR_OK);
    // 255 characters and the terminator take 256 bytes and arrive whole, where the 300 above gave
    // an empty text. A version that does not fit is dropped, not cut short.
    EXPECT_EQ(std::string(first.changes[2].record.szModelVersion), std::string(255, 'w'));
    EXPECT_EQ(Stored().fGamma, 0.75f);

    ASSERT_EQ(effect->RemoveObserver(&first), ZEQ_S_OK);
    ASSERT_EQ(kodo::testing::RaiseMLEngineReady(portrait->m_pFilter, "again"), kodo::VYR_OK);
    // Three announcements reached the first observer before its removal; the fourth went to the
    // second alone.
    EXPECT_EQ(first.changes.size(), 3u);
    EXPECT_EQ(second.changes.size(), 4u);
}

// An observer that is handed the effect's last reference and drops it when
// the model's readiness reaches it.
class ReleasingEffectObserver : public zeqtest::RecordingEffectObserver {
public:
    void OnEffectParamChange(zeq::ZeqVideoEffectType type, void* pParam, int size) override
    {
        RecordingEffectObserver::OnEffectParamChange(type, pParam, size);
        // The pointer is emptied before Release, so a further announcement finds null and cannot
        // release the effect twice.
        if (zeq::IZeqVideoEffect* effect = std::exchange(held, nullptr))
            leftAfterRelease = effect->Release();
    }
    zeq::IZeqVideoEffect* held = nullptr;
    // Starts at a count the test cannot produce, so a release that never happened is not mistaken
    // for a result.
    uint32_t leftAfterRelease = 99;
};

TEST_F(PortraitEffectTest, AnObserverMayDropTheLastReferenceWhileTheModelIsAnnounced)
{
    Make(3);
    ReleasingEffectObserver releasing;
    zeqtest::RecordingEffectObserver later;
    ASSERT_EQ(effect->AddObserver(&releasing), ZEQ_S_OK);
    ASSERT_EQ(effect->AddObserver(&later), ZEQ_S_OK);
    kodo::testing::WaitForMLEngineCallbacks();
    // Both addresses are saved while the effect is alive; after the raise they serve for
    // comparison and tracing only.
    const void* filter = portrait->m_pFilter;
    const void* object = effect.get();
    // Moves the reference out without releasing it: the count does not change, and the observer's
    // Release now stands for the test's. The holder must be emptied afterwards, or the fixture
    // would release the effect again.
    releasing.held = *effect.Out();
    *effect.Out() = nullptr;
    portrait = nullptr;

    // The filter is shut down while its callback runs, so the raise itself
    // answers a failure.
    static_cast<void>(kodo::testing::RaiseMLEngineReady(filter, "model 2"));
    // Two references exist during the announcement, the observer's and the one the walk took.
    // Dropping the first leaves 1, so the effect outlives the observer's call.
    EXPECT_EQ(releasing.leftAfterRelease, 1u) << "the walk holds the effect";
    // This observer was added second, so it is called after the drop and would be missed if the
    // walk ended with the release.
    ASSERT_FALSE(later.changes.empty()) << "the walk went on after the drop";
    EXPECT_EQ(std::string(later.changes.back().record.szModelVersion), "model 2");
    EXPECT_TRUE(capture.Has(zeqtest::ThisLine("CZeqVideoPortraitEffect::~CZeqVideoPortraitEffect end", object)))
        << "the effect went once the walk was done";
    EXPECT_EQ(kodo::testing::LiveFilters(FilterKind::PortraitCoreML), 0);
}

TEST_F(PortraitEffectTest, ReleasingTheEffectClearsTheSinkAndShutsTheFilterDown)
{
    Make(3);
    zeqtest::RecordingEffectObserver observer;
    ASSERT_EQ(effect->AddObserver(&observer), ZEQ_S_OK);
    // The first observer's sink brings the model announcement, whose call
    // holds the effect: let it finish, so that the release is the effect's end.
    kodo::testing::WaitForMLEngineCallbacks();
    // A holder of its own, as the camera send track keeps one.
    kodo::IVyrPortraitFilter* held = portrait->m_pFilter;
    // Keeps the filter alive past the effect, so that its report can still be read after Reset.
    held->AddRef();
    const void* object = effect.get();
    effect.Reset();
    EXPECT_TRUE(capture.Has(zeqtest::ThisLine("CZeqVideoPortraitEffect::~CZeqVideoPortraitEffect end", object)));
    const std::vector<PortraitFilterReport> filters = kodo::testing::PortraitFilters();
    ASSERT_EQ(filters.size(), 1u);
    // A filter that outlives the effect must have nothing left to call: the sink is cleared and
    // the filter shut down exactly once, and the late announcement below is answered with a
    // failure.
    EXPECT_FALSE(filters[0].hasSink);
    EXPECT_EQ(filters[0].shutdowns, 1);
    EXPECT_EQ(kodo::testing::RaiseMLEngineReady(held, "late"), kodo::VYR_E_FAIL);
    // Answers 0 because the effect gave back its own reference; the test's was the last.
    EXPECT_EQ(held->Release(), 0u);
    EXPECT_EQ(kodo::testing::LiveFilters(FilterKind::PortraitCoreML), 0);
}

} // namespace
