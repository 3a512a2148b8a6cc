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
#include "ZeqVideoMediaInfoGetter.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "zeq/ZeqClientApi.h"

namespace {

using zeq::IZeqMediaInfo;
using zeq::IZeqMediaInfoGetter;
using zeq::_ZeqMediaInfo_VideoMax;
using zeqtest::Hex;
using zeqtest::VideoCapability;

constexpr uint32_t kBaseline = 0x420000;
const auto kVideoMax = zeq::ZeqMediaInfoConfiguration_VideoMax;

_ZeqMediaInfo_VideoMax ThreeLayers(bool simulcastAVC = false, bool simulcastAV1 = false)
{
    _ZeqMediaInfo_VideoMax record{};
    record.stLayers[0] = {320, 180};
    record.stLayers[1] = {640, 360};
    record.stLayers[2] = {1280, 720};
    record.iLayerNumber = 3;
    record.fMaxFrameRate = 30.0f;
    record.bEnableSimulcastAVC = simulcastAVC ? 1 : 0;
    record.bEnableSimulcastAV1 = simulcastAV1 ? 1 : 0;
    return record;
}

const std::vector<uint32_t> kTwoTemporal = {1500, 3000};
const std::vector<uint32_t> kThreeTemporal = {750, 1500, 3000};

const VideoCapability kHd720 = {1280, 720, kBaseline + 20, 108000, 3600, kTwoTemporal, 639000};

// The three layers of ThreeLayers() with the given temporal frame rates.
std::vector<VideoCapability> PerLayer(const std::vector<uint32_t>& rates)
{
    return {{320, 180, kBaseline + 12, 7200, 396, rates, 127999},
            {640, 360, kBaseline + 20, 27600, 920, rates, 255999},
            {1280, 720, kBaseline + 20, 108000, 3600, rates, 639000}};
}

class VideoMediaInfoGetter : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        corekit::set_external_trace_mask(3);
        getter = zeq::CreateVideoMediaInfoGetter_();
        ASSERT_NE(getter, nullptr);
    }
    void TearDown() override
    {
        if (getter) {
            EXPECT_EQ(getter->Release(), 0u);
        }
    }
    std::string ConfigLine(const std::string& values) const
    {
        return "CZeqVideoMediaInfoGetter::SetConfig, video capability/parameter set MAX to " + values +
               " [this=" + Hex(getter) + "]";
    }

    corekit::testing::TraceCapture capture;
    IZeqMediaInfoGetter* getter = nullptr;
};

TEST_F(VideoMediaInfoGetter, OneReferenceAndOnlyTheRootInterface)
{
    EXPECT_EQ(getter->GetRefCount(), 1u);
    zeqtest::ExpectAnswersOnlyUnknown(getter, getter);
}

TEST_F(VideoMediaInfoGetter, ConstructionAndDestructionAreTraced)
{
    IZeqMediaInfoGetter* other = zeq::CreateVideoMediaInfoGetter_();
    ASSERT_NE(other, nullptr);
    const std::string suffix = " [this=" + Hex(other) + "]";
    EXPECT_EQ(other->Release(), 0u);
    EXPECT_TRUE(zeqtest::HasLine(capture, 3, "CZeqVideoMediaInfoGetter::CZeqVideoMediaInfoGetter, begin" + suffix));
    EXPECT_TRUE(zeqtest::HasLine(capture, 2, "CZeqVideoMediaInfoGetter::CZeqVideoMediaInfoGetter, end" + suffix));
    EXPECT_TRUE(zeqtest::HasLine(capture, 3, "CZeqVideoMediaInfoGetter::~CZeqVideoMediaInfoGetter, begin" + suffix));
    EXPECT_TRUE(zeqtest::HasLine(capture, 2, "CZeqVideoMediaInfoGetter::~CZeqVideoMediaInfoGetter, end" + suffix));
}

TEST_F(VideoMediaInfoGetter, AlwaysThreeKinds)
{
    int number = -1;
    EXPECT_EQ(getter->GetInfoNumber(number), ZEQ_S_OK);
    EXPECT_EQ(number, 3);
    _ZeqMediaInfo_VideoMax record = ThreeLayers();
    ASSERT_EQ(getter->SetConfig(kVideoMax, &record, sizeof record), ZEQ_S_OK);
    number = -1;
    EXPECT_EQ(getter->GetInfoNumber(number), ZEQ_S_OK);
    EXPECT_EQ(number, 3);
}

TEST_F(VideoMediaInfoGetter, BadIndexOrOutPointerIsRefused)
{
    _ZeqMediaInfo_VideoMax record = ThreeLayers();
    ASSERT_EQ(getter->SetConfig(kVideoMax, &record, sizeof record), ZEQ_S_OK);
    IZeqMediaInfo* const untouched = reinterpret_cast<IZeqMediaInfo*>(uintptr_t{0x42});
    for (int index : {3, -1, 4, 1000}) {
        IZeqMediaInfo* info = untouched;
        EXPECT_EQ(getter->GetMediaInfo(index, &info), ZEQ_E_INVALIDARG) << index;
        EXPECT_EQ(info, untouched) << index;
    }
    EXPECT_EQ(getter->GetMediaInfo(0, nullptr), ZEQ_E_INVALIDARG);
}

// Records Init refuses, so that no kind is made: the fresh getter's zeros,
// a layer count outside 1 to 6, an empty largest layer.
struct RefusedRecordCase {
    std::string name;
    int32_t layers;
    int32_t largestWidth;
    int32_t largestHeight;
};

const RefusedRecordCase kRefusedRecords[] = {
    {"NoLayers", 0, 1280, 720},
    {"NegativeLayerCount", -2, 1280, 720},
    {"SevenLayers", 7, 1280, 720},
    {"HugeLayerCount", 0x7FFFFFFF, 1280, 720},
    {"LowestLayerCount", INT32_MIN, 1280, 720},
    {"LargestWidthZero", 3, 0, 720},
    {"LargestHeightZero", 3, 1280, 0},
};

class VideoMediaInfoGetterRefusedRecord : public VideoMediaInfoGetter,
                                          public ::testing::WithParamInterface<RefusedRecordCase> {};

TEST_P(VideoMediaInfoGetterRefusedRecord, NoKindIsMade)
{
    const RefusedRecordCase& c = GetParam();
    _ZeqMediaInfo_VideoMax record = ThreeLayers();
    record.iLayerNumber = c.layers;
    record.stLayers[2] = {c.largestWidth, c.largestHeight};
    ASSERT_EQ(getter->SetConfig(kVideoMax, &record, sizeof record), ZEQ_S_OK);
    for (int index = 0; index < 3; ++index) {
        IZeqMediaInfo* info = nullptr;
        EXPECT_EQ(getter->GetMediaInfo(index, &info), ZEQ_E_FAIL) << index;
        EXPECT_EQ(info, nullptr) << index;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, VideoMediaInfoGetterRefusedRecord, ::testing::ValuesIn(kRefusedRecords),
                         CaseName<RefusedRecordCase>);

TEST_F(VideoMediaInfoGetter, FreshGetterHasNoRecordToMakeKindsFrom)
{
    for (int index = 0; index < 3; ++index) {
        IZeqMediaInfo* info = nullptr;
        EXPECT_EQ(getter->GetMediaInfo(index, &info), ZEQ_E_FAIL) << index;
        EXPECT_EQ(info, nullptr);
    }
}

struct KindCase {
    std::string name;
    bool simulcastAVC;
    bool simulcastAV1;
    int index;
    uint32_t codecType;
    std::vector<VideoCapability> expected;
};

const KindCase kKindCases[] = {
    {"AvcLargestLayer", false, false, 0, 100, {kHd720}},
    {"SvcEveryLayer", false, false, 1, 101, PerLayer(kThreeTemporal)},
    {"Av1LargestLayer", false, false, 2, 104, {kHd720}},
    {"AvcSimulcast", true, false, 0, 100, PerLayer(kTwoTemporal)},
    {"AvcSimulcastLeavesAv1", true, false, 2, 104, {kHd720}},
    {"Av1Simulcast", false, true, 2, 104, PerLayer(kTwoTemporal)},
    {"Av1SimulcastLeavesAvc", false, true, 0, 100, {kHd720}},
    {"SvcWithBothFlags", true, true, 1, 101, PerLayer(kThreeTemporal)},
};

class VideoMediaInfoGetterKind : public VideoMediaInfoGetter, public ::testing::WithParamInterface<KindCase> {};

TEST_P(VideoMediaInfoGetterKind, CapabilitiesOfTheKind)
{
    const KindCase& c = GetParam();
    _ZeqMediaInfo_VideoMax record = ThreeLayers(c.simulcastAVC, c.simulcastAV1);
    ASSERT_EQ(getter->SetConfig(kVideoMax, &record, 60), ZEQ_S_OK);
    IZeqMediaInfo* info = nullptr;
    ASSERT_EQ(getter->GetMediaInfo(c.index, &info), ZEQ_S_OK);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetRefCount(), 1u);
    zeq::ZeqMediaType type = zeq::ZeqMediaType_Audio;
    EXPECT_EQ(info->GetMediaType(type), ZEQ_S_OK);
    EXPECT_EQ(type, zeq::ZeqMediaType_Video);
    zeqtest::ExpectCapabilities(info, c.codecType, c.expected);
    EXPECT_EQ(info->Release(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, VideoMediaInfoGetterKind, ::testing::ValuesIn(kKindCases), CaseName<KindCase>);

TEST_F(VideoMediaInfoGetter, EveryRequestMakesANewObjectFromTheRecordOfTheMoment)
{
    _ZeqMediaInfo_VideoMax record = ThreeLayers();
    ASSERT_EQ(getter->SetConfig(kVideoMax, &record, sizeof record), ZEQ_S_OK);
    IZeqMediaInfo* first = nullptr;
    ASSERT_EQ(getter->GetMediaInfo(0, &first), ZEQ_S_OK);
    record.stLayers[2] = {1920, 1080};
    ASSERT_EQ(getter->SetConfig(kVideoMax, &record, sizeof record), ZEQ_S_OK);
    IZeqMediaInfo* second = nullptr;
    ASSERT_EQ(getter->GetMediaInfo(0, &second), ZEQ_S_OK);
    EXPECT_NE(first, second);
    zeqtest::ExpectCapabilities(first, 100, {kHd720});
    zeqtest::ExpectCapabilities(second, 100, {{1920, 1080, kBaseline + 20, 244800, 8160, kTwoTemporal, 639000}});
    EXPECT_EQ(first->Release(), 0u);
    EXPECT_EQ(second->Release(), 0u);
    EXPECT_EQ(getter->GetRefCount(), 1u);
}

TEST_F(VideoMediaInfoGetter, SetConfigStoresTheRecordAndTracesIt)
{
    _ZeqMediaInfo_VideoMax record = ThreeLayers(true);
    EXPECT_EQ(getter->SetConfig(kVideoMax, &record, sizeof record), ZEQ_S_OK);
    EXPECT_TRUE(zeqtest::HasLine(capture, 2, ConfigLine("w:1280,h:720,layer:3,fps:30, enableSimulcastAVC:1")));
    capture.Clear();
    // Nothing to store: the stored record is traced again.
    EXPECT_EQ(getter->SetConfig(kVideoMax, nullptr, 0), ZEQ_S_OK);
    EXPECT_TRUE(zeqtest::HasLine(capture, 2, ConfigLine("w:1280,h:720,layer:3,fps:30, enableSimulcastAVC:1")));
}

TEST_F(VideoMediaInfoGetter, SetConfigWithTheWrongSizeKeepsTheRecord)
{
    _ZeqMediaInfo_VideoMax record = ThreeLayers();
    ASSERT_EQ(getter->SetConfig(kVideoMax, &record, sizeof record), ZEQ_S_OK);
    _ZeqMediaInfo_VideoMax other = ThreeLayers();
    other.stLayers[2] = {1920, 1080};
    capture.Clear();
    for (int size : {59, 61, 0, -60}) {
        EXPECT_EQ(getter->SetConfig(kVideoMax, &other, size), ZEQ_E_INVALIDARG) << size;
    }
    EXPECT_TRUE(capture.Lines().empty());
    IZeqMediaInfo* info = nullptr;
    ASSERT_EQ(getter->GetMediaInfo(0, &info), ZEQ_S_OK);
    zeqtest::ExpectCapabilities(info, 100, {kHd720});
    info->Release();
}

TEST_F(VideoMediaInfoGetter, OnlyTheMaximumRecordIsAConfiguration)
{
    _ZeqMediaInfo_VideoMax record = ThreeLayers();
    for (int config : {1, 2, -1}) {
        capture.Clear();
        EXPECT_EQ(getter->SetConfig(static_cast<zeq::ZeqMediaInfoConfiguration>(config), &record, sizeof record),
                  ZEQ_E_NOTIMPL);
        EXPECT_TRUE(zeqtest::HasLine(capture, 1,
                                     "CZeqVideoMediaInfoGetter::SetConfig not supported type, config = " +
                                         std::to_string(config) + " [this=" + Hex(getter) + "]"));
    }
    EXPECT_EQ(getter->GetMediaInfo(0, nullptr), ZEQ_E_INVALIDARG);
    IZeqMediaInfo* info = nullptr;
    EXPECT_EQ(getter->GetMediaInfo(0, &info), ZEQ_E_FAIL) << "nothing was stored";
}

// The traced largest layer stays within the record's six entries.
TEST_F(VideoMediaInfoGetter, TracedLargestLayerStaysInsideTheRecord)
{
    _ZeqMediaInfo_VideoMax record{};
    for (int32_t i = 0; i < 6; ++i)
        record.stLayers[i] = {100 + i, 200 + i};
    record.fMaxFrameRate = 15.5f;
    struct Row {
        int32_t layers;
        std::string values;
    };
    const Row rows[] = {
        {7, "w:105,h:205,layer:7,fps:15.5, enableSimulcastAVC:0"},
        {0x7FFFFFFF, "w:105,h:205,layer:2147483647,fps:15.5, enableSimulcastAVC:0"},
        {6, "w:105,h:205,layer:6,fps:15.5, enableSimulcastAVC:0"},
        {1, "w:100,h:200,layer:1,fps:15.5, enableSimulcastAVC:0"},
        {0, "w:100,h:200,layer:0,fps:15.5, enableSimulcastAVC:0"},
        {-5, "w:100,h:200,layer:-5,fps:15.5, enableSimulcastAVC:0"},
        {INT32_MIN, "w:100,h:200,layer:-2147483648,fps:15.5, enableSimulcastAVC:0"},
    };
    for (const Row& row : rows) {
        record.iLayerNumber = row.layers;
        capture.Clear();
        EXPECT_EQ(getter->SetConfig(kVideoMax, &record, sizeof record), ZEQ_S_OK);
        EXPECT_TRUE(zeqtest::HasLine(capture, 2, ConfigLine(row.values))) << row.layers;
    }
}

class VideoMediaInfoGetterEngine : public zeqtest::ProcessDefaultsTest {};

TEST_F(VideoMediaInfoGetterEngine, EngineHandsOutANewGetterForVideo)
{
    zeq::IZeqMediaEngine* engine = nullptr;
    ASSERT_EQ(ZeqCreateMediaEngineEx(&engine, true, 7, false), ZEQ_S_OK);
    IZeqMediaInfoGetter* first = nullptr;
    IZeqMediaInfoGetter* second = nullptr;
    EXPECT_EQ(engine->CreateMediaInfoGetter(zeq::ZeqMediaType_Video, &first), ZEQ_S_OK);
    EXPECT_EQ(engine->CreateMediaInfoGetter(zeq::ZeqMediaType_Video, &second), ZEQ_S_OK);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->GetRefCount(), 1u);
    int number = 0;
    EXPECT_EQ(first->GetInfoNumber(number), ZEQ_S_OK);
    EXPECT_EQ(number, 3);
    _ZeqMediaInfo_VideoMax record = ThreeLayers();
    ASSERT_EQ(first->SetConfig(kVideoMax, &record, sizeof record), ZEQ_S_OK);
    IZeqMediaInfo* info = nullptr;
    ASSERT_EQ(first->GetMediaInfo(1, &info), ZEQ_S_OK);
    zeqtest::ExpectCapabilities(info, 101, PerLayer(kThreeTemporal));
    info->Release();
    EXPECT_EQ(first->Release(), 0u);
    EXPECT_EQ(second->Release(), 0u);
    EXPECT_EQ(engine->CreateMediaInfoGetter(zeq::ZeqMediaType_Video, nullptr), ZEQ_E_INVALIDARG);
    engine->Release();
}

} // namespace
