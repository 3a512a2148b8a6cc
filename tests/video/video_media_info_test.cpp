#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "CaseTable.h"
#include "ProcessDefaults.h"
#include "QueryChecks.h"
#include "TraceLines.h"
#include "VideoCapabilityChecks.h"
#include "ZeqVideoCodecMediaInfo.h"
#include "corekit/testing.h"
#include "corekit/trace.h"

namespace {

using zeq::CZeqVideoMediaInfo;
using zeq::ZeqVideoMediaCapability;
using zeqtest::Hex;

constexpr uint32_t kBaseline = 0x420000;

// An object of one kind with the one reference the getter would hand out.
template <class Kind>
CZeqVideoMediaInfo* Make()
{
    CZeqVideoMediaInfo* info = new Kind();
    info->AddRef();
    return info;
}

zeq::_ZeqMediaInfo_VideoMax TwoLayers(float frameRate)
{
    zeq::_ZeqMediaInfo_VideoMax record{};
    record.stLayers[0] = {640, 360};
    record.stLayers[1] = {1280, 720};
    record.iLayerNumber = 2;
    record.fMaxFrameRate = frameRate;
    return record;
}

class VideoMediaInfo : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override { corekit::set_external_trace_mask(3); }
    static std::string Suffix(const void* object) { return " [this=" + Hex(object) + "]"; }

    corekit::testing::TraceCapture capture;
};

TEST_F(VideoMediaInfo, FreshObjectHasNoCapabilities)
{
    CZeqVideoMediaInfo* info = Make<zeq::CZeqVideoAVCMediaInfo>();
    int number = -1;
    EXPECT_EQ(info->GetCapabilityNumber(number), ZEQ_S_OK);
    EXPECT_EQ(number, 0);
    zeq::ZeqMediaType type = zeq::ZeqMediaType_Audio;
    EXPECT_EQ(info->GetMediaType(type), ZEQ_S_OK);
    EXPECT_EQ(type, zeq::ZeqMediaType_Video);
    ZeqVideoMediaCapability record{};
    record.stBase.eMediaType = 1;
    EXPECT_EQ(info->GetMediaCapabilities(0, &record.stBase, sizeof record), ZEQ_E_INVALIDARG);
    EXPECT_EQ(info->Release(), 0u);
}

TEST_F(VideoMediaInfo, AnswersOnlyTheRootInterface)
{
    CZeqVideoMediaInfo* info = Make<zeq::CZeqVideoSVCMediaInfo>();
    zeq::IZeqMediaInfo* view = info;
    zeqtest::ExpectAnswersOnlyUnknown(view, view);
    EXPECT_EQ(info->Release(), 0u);
}

struct LifeCase {
    std::string name;
    CZeqVideoMediaInfo* (*make)();
    std::string cls;
};

const LifeCase kLifeCases[] = {
    {"Avc", &Make<zeq::CZeqVideoAVCMediaInfo>, "CZeqVideoAVCMediaInfo"},
    {"Svc", &Make<zeq::CZeqVideoSVCMediaInfo>, "CZeqVideoSVCMediaInfo"},
    {"Av1", &Make<zeq::CZeqVideoAV1MediaInfo>, "CZeqVideoAV1MediaInfo"},
};

class VideoMediaInfoLife : public VideoMediaInfo, public ::testing::WithParamInterface<LifeCase> {};

// Base and kind trace their construction; destruction runs Uninit.
TEST_P(VideoMediaInfoLife, ConstructionAndDestructionAreTraced)
{
    const LifeCase& c = GetParam();
    CZeqVideoMediaInfo* info = c.make();
    const std::string suffix = Suffix(info);
    EXPECT_EQ(info->Release(), 0u);
    const std::vector<std::string> expected = {
        "CZeqVideoMediaInfo::CZeqVideoMediaInfo, begin",
        "CZeqVideoMediaInfo::CZeqVideoMediaInfo, end",
        c.cls + "::" + c.cls + ", begin",
        c.cls + "::" + c.cls + ", end",
        c.cls + "::~" + c.cls + ", begin",
        "CZeqVideoMediaInfo::Uninit, begin",
        "CZeqVideoMediaInfo::Uninit, end",
        c.cls + "::~" + c.cls + ", end",
        "CZeqVideoMediaInfo::~CZeqVideoMediaInfo, begin",
        "CZeqVideoMediaInfo::~CZeqVideoMediaInfo, end",
    };
    std::vector<std::string> lines;
    for (const auto& line : capture.Lines()) {
        EXPECT_EQ(line.level, 3u) << line.text;
        lines.push_back(line.text);
    }
    std::vector<std::string> want;
    for (const std::string& text : expected)
        want.push_back(text + suffix);
    EXPECT_EQ(lines, want);
}

INSTANTIATE_TEST_SUITE_P(Table, VideoMediaInfoLife, ::testing::ValuesIn(kLifeCases), CaseName<LifeCase>);

TEST_F(VideoMediaInfo, InitFromTheRecordIsTraced)
{
    CZeqVideoMediaInfo* info = Make<zeq::CZeqVideoAV1MediaInfo>();
    zeq::_ZeqMediaInfo_VideoMax record = TwoLayers(29.97f);
    capture.Clear();
    ASSERT_EQ(info->Init(record), ZEQ_S_OK);
    EXPECT_TRUE(zeqtest::HasLine(capture, 3, "CZeqVideoMediaInfo::Init, begin" + Suffix(info)));
    EXPECT_TRUE(zeqtest::HasLine(capture, 2,
                                 "CZeqVideoMediaInfo::Init, end, eCodecType = 104, iMaxWidth = 1280, iMaxHeight = 720, "
                                 "fMaxFrameRate = 29.97, iMaxLayerNumber = 2" +
                                     Suffix(info)));
    capture.Clear();
    record.iLayerNumber = 0;
    EXPECT_EQ(info->Init(record), ZEQ_E_FAIL);
    EXPECT_FALSE(capture.Contains("CZeqVideoMediaInfo::Init, end"));
    // The refused record changed nothing.
    zeqtest::ExpectCapabilities(info, 104, {{1280, 720, kBaseline + 20, 107892, 3600, {1498, 2997}, 639000}});
    EXPECT_EQ(info->Release(), 0u);
}

struct SingleValueCase {
    std::string name;
    int width;
    int height;
    int layers;
    std::vector<std::pair<uint32_t, uint32_t>> sizes;
};

const SingleValueCase kSingleValueCases[] = {
    {"OneLayer", 1280, 720, 1, {{1280, 720}}},
    {"ThreeLayersHalveDownwards", 1280, 720, 3, {{320, 180}, {640, 360}, {1280, 720}}},
    {"SixLayers", 1920, 1088, 6, {{60, 34}, {120, 68}, {240, 136}, {480, 272}, {960, 544}, {1920, 1088}}},
    {"AboveSixMakesSix", 1920, 1088, 9, {{60, 34}, {120, 68}, {240, 136}, {480, 272}, {960, 544}, {1920, 1088}}},
    {"NoLayers", 1280, 720, 0, {}},
    {"NegativeLayerNumber", 1280, 720, -3, {}},
};

class VideoMediaInfoSingleValues : public VideoMediaInfo, public ::testing::WithParamInterface<SingleValueCase> {};

TEST_P(VideoMediaInfoSingleValues, OneRecordPerLayerEachHalfTheNext)
{
    const SingleValueCase& c = GetParam();
    CZeqVideoMediaInfo* info = Make<zeq::CZeqVideoSVCMediaInfo>();
    ASSERT_EQ(info->Init(c.width, c.height, 30.0f, c.layers), ZEQ_S_OK);
    const std::vector<ZeqVideoMediaCapability> records = zeqtest::ReadCapabilities(info);
    ASSERT_EQ(records.size(), c.sizes.size());
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].eCodecType, 101u) << i;
        EXPECT_EQ(records[i].uWidth, c.sizes[i].first) << i;
        EXPECT_EQ(records[i].uHeight, c.sizes[i].second) << i;
        EXPECT_EQ(records[i].uFrameRateNumber, 3u) << i;
        EXPECT_NE(records[i].uProfileLevelId, 0u) << i;
    }
    EXPECT_TRUE(
        zeqtest::HasLine(capture, 2,
                         "CZeqVideoMediaInfo::Init, end, eCodecType = 101, iMaxWidth = " + std::to_string(c.width) +
                             ", iMaxHeight = " + std::to_string(c.height) +
                             ", fMaxFrameRate = 30, iMaxLayerNumber = " + std::to_string(c.layers) + Suffix(info)));
    EXPECT_EQ(info->Release(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, VideoMediaInfoSingleValues, ::testing::ValuesIn(kSingleValueCases),
                         CaseName<SingleValueCase>);

// Bad requests for a record of a three-record object.
struct CapabilityCase {
    std::string name;
    bool nullRecord;
    int size;
    int index;
    uint32_t mediaType;
};

const CapabilityCase kCapabilityCases[] = {
    {"NullRecord", true, 80, 0, 1},        {"SizeBelow", false, 79, 0, 1},       {"SizeAbove", false, 81, 0, 1},
    {"NegativeIndex", false, 80, -1, 1},   {"IndexAtTheCount", false, 80, 3, 1}, {"AudioRecord", false, 80, 0, 0},
    {"UnknownMediaType", false, 80, 0, 2},
};

class VideoMediaInfoCapabilities : public VideoMediaInfo, public ::testing::WithParamInterface<CapabilityCase> {};

TEST_P(VideoMediaInfoCapabilities, BadRequestIsRefusedAndWritesNothing)
{
    const CapabilityCase& c = GetParam();
    CZeqVideoMediaInfo* info = Make<zeq::CZeqVideoSVCMediaInfo>();
    ASSERT_EQ(info->Init(1280, 720, 30.0f, 3), ZEQ_S_OK);
    ZeqVideoMediaCapability record;
    std::memset(&record, 0x5A, sizeof record);
    record.stBase.eMediaType = c.mediaType;
    const ZeqVideoMediaCapability before = record;
    capture.Clear();
    EXPECT_EQ(info->GetMediaCapabilities(c.index, c.nullRecord ? nullptr : &record.stBase, c.size), ZEQ_E_INVALIDARG);
    EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_EQ(info->Release(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, VideoMediaInfoCapabilities, ::testing::ValuesIn(kCapabilityCases),
                         CaseName<CapabilityCase>);

TEST_F(VideoMediaInfo, RecordIsCopiedWhole)
{
    CZeqVideoMediaInfo* info = Make<zeq::CZeqVideoAVCMediaInfo>();
    ASSERT_EQ(info->Init(1280, 720, 30.0f, 3), ZEQ_S_OK);
    zeqtest::ExpectCapabilities(info, 100,
                                {{320, 180, kBaseline + 12, 7200, 396, {1500, 3000}, 127999},
                                 {640, 360, kBaseline + 20, 27600, 920, {1500, 3000}, 255999},
                                 {1280, 720, kBaseline + 20, 108000, 3600, {1500, 3000}, 639000}});
    EXPECT_EQ(info->Release(), 0u);
}

// The flag is read by the next Init from the record alone.
TEST_F(VideoMediaInfo, SimulcastTakesEffectAtTheNextInit)
{
    CZeqVideoMediaInfo* info = Make<zeq::CZeqVideoAVCMediaInfo>();
    zeq::_ZeqMediaInfo_VideoMax record = TwoLayers(30.0f);
    ASSERT_EQ(info->Init(record), ZEQ_S_OK);
    int number = 0;
    EXPECT_EQ(info->GetCapabilityNumber(number), ZEQ_S_OK);
    EXPECT_EQ(number, 1);
    EXPECT_EQ(info->SetEnableSimulcast(true), ZEQ_S_OK);
    EXPECT_EQ(info->GetCapabilityNumber(number), ZEQ_S_OK);
    EXPECT_EQ(number, 1);
    ASSERT_EQ(info->Init(record), ZEQ_S_OK);
    EXPECT_EQ(info->GetCapabilityNumber(number), ZEQ_S_OK);
    EXPECT_EQ(number, 2);
    // Single values make one record per layer whatever the flag.
    EXPECT_EQ(info->SetEnableSimulcast(false), ZEQ_S_OK);
    ASSERT_EQ(info->Init(1280, 720, 30.0f, 2), ZEQ_S_OK);
    EXPECT_EQ(info->GetCapabilityNumber(number), ZEQ_S_OK);
    EXPECT_EQ(number, 2);
    EXPECT_EQ(info->Release(), 0u);
}

} // namespace
