// The built-in video codec list, the codec description and the conversions
// between the library's video numbering and the video engine's.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CaseTable.h"
#include "ProcessDefaults.h"
#include "TraceLines.h"
#include "ZeqVideoCodec.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "kodo/IVyrVideoCapDevice.h"
#include "zeq/ZeqVideoDevices.h"

namespace {

using zeqtest::Hex;

struct CodecRow {
    const char* name;
    int index;
    zeq::ZeqCodecType type;
    const char* codecName;
    unsigned payload;
};
const CodecRow kCodecRows[] = {
    {"H264", 0, zeq::ZeqCodecType_H264, "H264", 97},
    {"AV1", 1, zeq::ZeqCodecType_AV1, "AV1", 96},
};

class VideoCodecEnumerator : public zeqtest::ProcessDefaultsTest, public ::testing::WithParamInterface<CodecRow> {
protected:
    void SetUp() override { list = zeq::CreateVideoCodecEnumerator(); }
    void TearDown() override
    {
        if (list) {
            EXPECT_EQ(list->Release(), 0u);
        }
    }
    zeq::IZeqMediaCodecEnumerator* list = nullptr;
};

TEST_P(VideoCodecEnumerator, ListsEachRowOfTheTable)
{
    const CodecRow& row = GetParam();
    ASSERT_NE(list, nullptr);
    int count = 0;
    EXPECT_EQ(list->GetNumber(count), ZEQ_S_OK);
    EXPECT_EQ(count, 2);
    zeq::IZeqMediaCodec* codec = nullptr;
    ASSERT_EQ(list->GetCodec(row.index, &codec), ZEQ_S_OK);
    EXPECT_EQ(codec->GetRefCount(), 2u) << "the list's reference and the caller's";
    zeq::ZeqMediaType media = zeq::ZeqMediaType_Audio;
    zeq::ZeqCodecType type = static_cast<zeq::ZeqCodecType>(0);
    unsigned payload = 0, clock = 0;
    char name[16] = {};
    int length = sizeof name;
    EXPECT_EQ(codec->GetMediaType(media), ZEQ_S_OK);
    EXPECT_EQ(codec->GetCodecType(type), ZEQ_S_OK);
    EXPECT_EQ(codec->GetPayloadType(payload), ZEQ_S_OK);
    EXPECT_EQ(codec->GetClockRate(clock), ZEQ_S_OK);
    EXPECT_EQ(codec->GetCodecName(name, length), ZEQ_S_OK);
    EXPECT_EQ(media, zeq::ZeqMediaType_Video);
    EXPECT_EQ(type, row.type);
    EXPECT_EQ(payload, row.payload);
    EXPECT_EQ(clock, 90000u);
    EXPECT_EQ(std::string(name, static_cast<size_t>(length)), row.codecName);
    EXPECT_EQ(codec->Release(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, VideoCodecEnumerator, ::testing::ValuesIn(kCodecRows), CaseName<CodecRow>);

TEST_F(VideoCodecEnumerator, RefusesIndicesOutsideTheListAndNullOutPointers)
{
    zeq::IZeqMediaCodec* const untouched = reinterpret_cast<zeq::IZeqMediaCodec*>(uintptr_t{0x51});
    for (int index : {2, -1, 1000}) {
        zeq::IZeqMediaCodec* codec = untouched;
        EXPECT_EQ(list->GetCodec(index, &codec), ZEQ_E_INVALIDARG) << index;
        EXPECT_EQ(codec, untouched) << index;
    }
    EXPECT_EQ(list->GetCodec(0, nullptr), ZEQ_E_INVALIDARG);
}

TEST_F(VideoCodecEnumerator, AnswersItsOwnInterfaceAndIZeqUnknown)
{
    void* out = nullptr;
    ASSERT_EQ(list->QueryInterface(zeq::IID_IZeqMediaCodecEnumerator, &out), ZEQ_S_OK);
    EXPECT_EQ(out, static_cast<void*>(list));
    EXPECT_EQ(list->GetRefCount(), 2u);
    list->Release();
    ASSERT_EQ(list->QueryInterface(zeq::IID_IZeqUnknown, &out), ZEQ_S_OK);
    EXPECT_EQ(list->GetRefCount(), 2u);
    static_cast<zeq::IZeqUnknown*>(out)->Release();
    EXPECT_EQ(list->QueryInterface(zeq::IID_IZeqMediaCodecEnumerator, nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(list->QueryInterface(zeq::IID_IZeqUnknown, nullptr), ZEQ_E_POINTER);
    out = &out;
    EXPECT_EQ(list->QueryInterface(zeq::IID_IZeqMediaCodec, &out), ZEQ_E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(list->GetRefCount(), 1u);
}

TEST_F(VideoCodecEnumerator, ACodecHeldByTheApplicationOutlivesTheList)
{
    corekit::set_external_trace_mask(3);
    corekit::testing::TraceCapture capture;
    zeq::IZeqMediaCodec* codec = nullptr;
    ASSERT_EQ(list->GetCodec(0, &codec), ZEQ_S_OK);
    const std::string listSuffix = " [this=" + Hex(list) + "]";
    EXPECT_EQ(list->Release(), 0u);
    list = nullptr;
    EXPECT_TRUE(capture.Has("CZeqVideoCodecEnumerator::~CZeqVideoCodecEnumerator, begin" + listSuffix));
    EXPECT_TRUE(capture.Has("CZeqVideoCodecEnumerator::~CZeqVideoCodecEnumerator, end" + listSuffix));
    EXPECT_EQ(codec->GetRefCount(), 1u);
    zeq::ZeqCodecType type = static_cast<zeq::ZeqCodecType>(0);
    EXPECT_EQ(codec->GetCodecType(type), ZEQ_S_OK);
    EXPECT_EQ(type, zeq::ZeqCodecType_H264);
    const std::string codecSuffix = " [this=" + Hex(codec) + "]";
    EXPECT_EQ(codec->Release(), 0u);
    EXPECT_TRUE(capture.Has("CZeqVideoCodec::~CZeqVideoCodec, begin" + codecSuffix));
    EXPECT_TRUE(capture.Has("CZeqVideoCodec::~CZeqVideoCodec, end, eCodecType = 100" + codecSuffix));
}

class VideoCodec : public zeqtest::ProcessDefaultsTest {
protected:
    static zeq::ZeqVideoCodecStruct Svc() { return {zeq::ZeqCodecType_Video1, "H264-SVC", 8, 98, 90000}; }
};

TEST_F(VideoCodec, BuiltFromARecordReportsItsValuesAndTracesItsConstruction)
{
    corekit::set_external_trace_mask(3);
    corekit::testing::TraceCapture capture;
    zeq::ZeqVideoCodecStruct record = Svc();
    auto* codec = new zeq::CZeqVideoCodec(record);
    EXPECT_EQ(codec->GetRefCount(), 0u) << "the creator takes the first reference";
    codec->AddRef();
    const std::string suffix = " [this=" + Hex(static_cast<zeq::IZeqMediaCodec*>(codec)) + "]";
    EXPECT_TRUE(capture.Has("CZeqVideoCodec::CZeqVideoCodec, begin" + suffix));
    EXPECT_TRUE(capture.Has("CZeqVideoCodec::CZeqVideoCodec, end, eCodecType = 101, uPayload = 98, uClockRate = 90000" +
                            suffix));
    zeq::ZeqMediaType media = zeq::ZeqMediaType_Audio;
    zeq::ZeqCodecType type = static_cast<zeq::ZeqCodecType>(0);
    unsigned payload = 0, clock = 0, bps = 7;
    EXPECT_EQ(codec->GetMediaType(media), ZEQ_S_OK);
    EXPECT_EQ(codec->GetCodecType(type), ZEQ_S_OK);
    EXPECT_EQ(codec->GetPayloadType(payload), ZEQ_S_OK);
    EXPECT_EQ(codec->GetClockRate(clock), ZEQ_S_OK);
    EXPECT_EQ(media, zeq::ZeqMediaType_Video);
    EXPECT_EQ(type, zeq::ZeqCodecType_Video1);
    EXPECT_EQ(payload, 98u);
    EXPECT_EQ(clock, 90000u);
    EXPECT_EQ(codec->SetCodecBandwidth(1000), ZEQ_E_NOTIMPL);
    EXPECT_EQ(codec->GetCodecBandwidth(bps), ZEQ_E_NOTIMPL);
    EXPECT_EQ(bps, 7u);
    EXPECT_EQ(codec->Release(), 0u);
}

TEST_F(VideoCodec, NameComesWithoutTerminatorAndNeedsRoomForAllOfIt)
{
    zeq::IZeqMediaCodecEnumerator* list = zeq::CreateVideoCodecEnumerator();
    zeq::IZeqMediaCodec* h264 = nullptr;
    ASSERT_EQ(list->GetCodec(0, &h264), ZEQ_S_OK);
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    int length = 4;
    EXPECT_EQ(h264->GetCodecName(buffer, length), ZEQ_S_OK);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(std::string(buffer, sizeof buffer), "H264xxxx");
    std::memset(buffer, 'x', sizeof buffer);
    length = 3;
    EXPECT_EQ(h264->GetCodecName(buffer, length), ZEQ_E_INVALIDARG);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(std::string(buffer, sizeof buffer), "xxxxxxxx");
    length = 4;
    EXPECT_EQ(h264->GetCodecName(nullptr, length), ZEQ_E_INVALIDARG);
    h264->Release();
    list->Release();
}

TEST_F(VideoCodec, AnswersIZeqMediaCodecAndIZeqUnknown)
{
    auto* codec = new zeq::CZeqVideoCodec(Svc());
    codec->AddRef();
    void* out = nullptr;
    ASSERT_EQ(codec->QueryInterface(zeq::IID_IZeqMediaCodec, &out), ZEQ_S_OK);
    EXPECT_EQ(out, static_cast<void*>(static_cast<zeq::IZeqMediaCodec*>(codec)));
    static_cast<zeq::IZeqUnknown*>(out)->Release();
    ASSERT_EQ(codec->QueryInterface(zeq::IID_IZeqUnknown, &out), ZEQ_S_OK);
    static_cast<zeq::IZeqUnknown*>(out)->Release();
    EXPECT_EQ(codec->QueryInterface(zeq::IID_IZeqMediaCodec, nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(codec->QueryInterface(zeq::IID_IZeqMediaCodecEnumerator, nullptr), ZEQ_E_POINTER);
    out = &out;
    EXPECT_EQ(codec->QueryInterface(zeq::IID_IZeqMediaCodecEnumerator, &out), ZEQ_E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(codec->Release(), 0u);
}

TEST(VideoCodecMappings, CodecTypesToTheEngineAndBack)
{
    EXPECT_EQ(zeq::mapToVyr(zeq::ZeqCodecType_H264), zeq::ZeqVideoCodecType_H264);
    EXPECT_EQ(zeq::mapToVyr(zeq::ZeqCodecType_AV1), zeq::ZeqVideoCodecType_AV1);
    EXPECT_EQ(zeq::mapToVyr(zeq::ZeqCodecType_Video1), zeq::ZeqVideoCodecType_H264SVC);
    EXPECT_EQ(zeq::mapToVyr(static_cast<zeq::ZeqCodecType>(0)), zeq::ZeqVideoCodecType_H264SVC);
    EXPECT_EQ(zeq::mapToVyr(zeq::ZeqCodecType_OPUS), zeq::ZeqVideoCodecType_H264SVC);
    const struct {
        int vyr;
        int zeq;
    } back[] = {{0, 100}, {1, 101}, {2, 0}, {3, 104}, {4, 0}, {7, 0}, {-1, 0}};
    for (const auto& row : back)
        EXPECT_EQ(zeq::mapToZeq(static_cast<zeq::ZeqVideoCodecType>(row.vyr)), row.zeq) << row.vyr;
}

TEST(VideoCodecMappings, EngineCameraTypesToTransportTypes)
{
    const int transport[] = {3, 18, 19, 1, 2, 20, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 16, 0, 0};
    for (int engine = 3; engine <= 21; ++engine)
        EXPECT_EQ(zeq::mapToZeqForDeviceType(static_cast<kodo::VyrCameraDeviceType>(engine)), transport[engine - 3])
            << engine;
    for (int engine : {-1, 0, 1, 2, 22, 1000})
        EXPECT_EQ(zeq::mapToZeqForDeviceType(static_cast<kodo::VyrCameraDeviceType>(engine)), 0) << engine;
}

struct QualityRow {
    const char* name;
    int level;
    ZEQRESULT result;
    unsigned width;
    unsigned height;
};
const QualityRow kQualityRows[] = {
    {"Level0", 0, ZEQ_S_OK, 160, 90},        {"Level1", 1, ZEQ_S_OK, 320, 180},
    {"Level2", 2, ZEQ_S_OK, 640, 360},       {"Level3", 3, ZEQ_E_INVALIDARG, 11, 22},
    {"Level4", 4, ZEQ_S_OK, 1280, 720},      {"Level5", 5, ZEQ_S_OK, 1920, 1080},
    {"Level6", 6, ZEQ_S_OK, 2560, 1440},     {"Level7", 7, ZEQ_S_OK, 4096, 2160},
    {"Level8", 8, ZEQ_E_INVALIDARG, 11, 22}, {"LevelMinus1", -1, ZEQ_E_INVALIDARG, 11, 22},
};

class VideoQualityResolution : public ::testing::TestWithParam<QualityRow> {};

TEST_P(VideoQualityResolution, DefaultSizeOfTheLevel)
{
    const QualityRow& row = GetParam();
    unsigned width = 11, height = 22;
    EXPECT_EQ(zeq::GetVideoQualityDefaultResolution(static_cast<zeq::ZeqVideoQualityType>(row.level), width, height),
              row.result);
    EXPECT_EQ(width, row.width);
    EXPECT_EQ(height, row.height);
}

INSTANTIATE_TEST_SUITE_P(Levels, VideoQualityResolution, ::testing::ValuesIn(kQualityRows), CaseName<QualityRow>);

} // namespace
