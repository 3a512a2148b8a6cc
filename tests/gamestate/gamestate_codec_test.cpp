#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "ProcessDefaults.h"
#include "QueryChecks.h"
#include "TraceLines.h"
#include "ZeqGamestateCodecEnumerator.h"
#include "corekit/testing.h"
#include "corekit/trace.h"

namespace {

using zeq::CZeqGamestateCodecEnumerator;
using zeq::IZeqMediaCodec;
using zeq::IZeqMediaCodecEnumerator;

// A new list, with the trace captured at every level.
class GamestateCodecTest : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        corekit::set_external_trace_mask(4);
        list = zeq::CreateGamestateCodecEnumerator();
        ASSERT_NE(list, nullptr);
    }
    void TearDown() override
    {
        if (list) {
            EXPECT_EQ(list->Release(), 0u);
        }
    }
    IZeqMediaCodec* Codec(CZeqGamestateCodecEnumerator* from)
    {
        IZeqMediaCodec* codec = nullptr;
        EXPECT_EQ(from->GetCodec(0, &codec), ZEQ_S_OK);
        return codec;
    }

    corekit::testing::TraceCapture capture;
    CZeqGamestateCodecEnumerator* list = nullptr;
};

using GamestateCodecEnumerator = GamestateCodecTest;
using GamestateCodec = GamestateCodecTest;

TEST(GamestateCodecTable, HoldsTheOneGamestateRow)
{
    const zeq::ZeqGamestateCodecStruct& row = zeq::g_gamestateCodecTable[0];
    EXPECT_EQ(row.eCodecType, zeq::ZeqCodecType_Gamestate);
    EXPECT_STREQ(row.szCodecName, "gamestate");
    EXPECT_EQ(row.uCodecNameLen, 9u);
    EXPECT_EQ(row.uPayload, 100u);
    EXPECT_EQ(row.uClockRate, 90000u);
}

TEST_F(GamestateCodecEnumerator, ListsOneCodecAndRefusesOtherIndexes)
{
    EXPECT_EQ(list->GetRefCount(), 1u);
    int count = 0;
    EXPECT_EQ(list->GetNumber(count), ZEQ_S_OK);
    EXPECT_EQ(count, 1);
    auto* const untouched = reinterpret_cast<IZeqMediaCodec*>(uintptr_t{0x51});
    for (int index : {1, -1, 2}) {
        IZeqMediaCodec* codec = untouched;
        EXPECT_EQ(list->GetCodec(index, &codec), ZEQ_E_INVALIDARG) << index;
        EXPECT_EQ(codec, untouched) << index;
    }
    EXPECT_EQ(list->GetCodec(0, nullptr), ZEQ_E_INVALIDARG);
    IZeqMediaCodec* codec = Codec(list);
    ASSERT_NE(codec, nullptr);
    EXPECT_EQ(codec->GetRefCount(), 2u) << "the list's reference and the caller's";
    EXPECT_EQ(codec->Release(), 1u);
}

TEST_F(GamestateCodecEnumerator, TracesItsBuildingAndRelease)
{
    list->Release();
    list = nullptr;
    EXPECT_TRUE(capture.Contains("CZeqGamestateCodecEnumerator::CZeqGamestateCodecEnumerator, begin"));
    EXPECT_TRUE(capture.Contains("CZeqGamestateCodecEnumerator::CZeqGamestateCodecEnumerator, end"));
    EXPECT_TRUE(capture.Contains("CZeqGamestateCodec::CZeqGamestateCodec, end, eCodecType = 256, uPayload = 100, "
                                 "uClockRate = 90000"));
    EXPECT_TRUE(capture.Contains("CZeqGamestateCodecEnumerator::~CZeqGamestateCodecEnumerator, begin"));
    EXPECT_TRUE(capture.Contains("CZeqGamestateCodec::~CZeqGamestateCodec, end, eCodecType = 256"));
    EXPECT_TRUE(capture.Contains("CZeqGamestateCodecEnumerator::~CZeqGamestateCodecEnumerator, end"));
}

TEST_F(GamestateCodecEnumerator, TwoListsHoldDifferentCodecsOfEqualValues)
{
    CZeqGamestateCodecEnumerator* other = zeq::CreateGamestateCodecEnumerator();
    ASSERT_NE(other, nullptr);
    IZeqMediaCodec* a = Codec(list);
    IZeqMediaCodec* b = Codec(other);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    for (IZeqMediaCodec* codec : {a, b}) {
        zeq::ZeqCodecType type{};
        unsigned int payload = 0;
        unsigned int clock = 0;
        EXPECT_EQ(codec->GetCodecType(type), ZEQ_S_OK);
        EXPECT_EQ(codec->GetPayloadType(payload), ZEQ_S_OK);
        EXPECT_EQ(codec->GetClockRate(clock), ZEQ_S_OK);
        EXPECT_EQ(type, zeq::ZeqCodecType_Gamestate);
        EXPECT_EQ(payload, 100u);
        EXPECT_EQ(clock, 90000u);
    }
    EXPECT_EQ(a->Release(), 1u);
    EXPECT_EQ(b->Release(), 1u);
    EXPECT_EQ(other->Release(), 0u);
}

TEST_F(GamestateCodecEnumerator, AnswersItsInterfaceAndUnknown)
{
    void* out = nullptr;
    ASSERT_EQ(list->QueryInterface(zeq::IID_IZeqMediaCodecEnumerator, &out), ZEQ_S_OK);
    EXPECT_EQ(out, static_cast<IZeqMediaCodecEnumerator*>(list));
    EXPECT_EQ(list->GetRefCount(), 2u);
    list->Release();
    EXPECT_EQ(list->QueryInterface(zeq::IID_IZeqMediaCodecEnumerator, nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(list->QueryInterface(zeq::IID_IZeqMediaCodec, nullptr), ZEQ_E_POINTER);
    zeqtest::ExpectAnswersOnlyUnknown(list, static_cast<IZeqMediaCodecEnumerator*>(list));
}

TEST_F(GamestateCodec, DescribesTheGamestateStream)
{
    IZeqMediaCodec* codec = Codec(list);
    ASSERT_NE(codec, nullptr);
    zeq::ZeqMediaType media = zeq::ZeqMediaType_Audio;
    zeq::ZeqCodecType type = zeq::ZeqCodecType_PCMU;
    unsigned int payload = 0;
    unsigned int clock = 0;
    EXPECT_EQ(codec->GetMediaType(media), ZEQ_S_OK);
    EXPECT_EQ(codec->GetCodecType(type), ZEQ_S_OK);
    EXPECT_EQ(codec->GetPayloadType(payload), ZEQ_S_OK);
    EXPECT_EQ(codec->GetClockRate(clock), ZEQ_S_OK);
    EXPECT_EQ(media, zeq::ZeqMediaType_Gamestate);
    EXPECT_EQ(type, zeq::ZeqCodecType_Gamestate);
    EXPECT_EQ(payload, 100u);
    EXPECT_EQ(clock, 90000u);
    unsigned int bandwidth = 77;
    EXPECT_EQ(codec->SetCodecBandwidth(64000), ZEQ_E_NOTIMPL);
    EXPECT_EQ(codec->GetCodecBandwidth(bandwidth), ZEQ_E_NOTIMPL);
    EXPECT_EQ(bandwidth, 77u);
    codec->Release();
}

TEST_F(GamestateCodec, NameIsCopiedWithoutATerminator)
{
    IZeqMediaCodec* codec = Codec(list);
    ASSERT_NE(codec, nullptr);
    struct Case {
        int length;
        ZEQRESULT result;
        int lengthAfter;
    };
    for (const Case& c : {Case{8, ZEQ_E_INVALIDARG, 8}, Case{9, ZEQ_S_OK, 9}, Case{16, ZEQ_S_OK, 9}}) {
        char buffer[16];
        std::memset(buffer, '#', sizeof buffer);
        int length = c.length;
        EXPECT_EQ(codec->GetCodecName(buffer, length), c.result) << c.length;
        EXPECT_EQ(length, c.lengthAfter) << c.length;
        const std::string expected =
            c.result == ZEQ_S_OK ? std::string("gamestate") + std::string(7, '#') : std::string(16, '#');
        EXPECT_EQ(std::string(buffer, sizeof buffer), expected) << c.length;
    }
    int length = 16;
    EXPECT_EQ(codec->GetCodecName(nullptr, length), ZEQ_E_INVALIDARG);
    EXPECT_EQ(length, 16);
    codec->Release();
}

TEST_F(GamestateCodec, OutlivesItsList)
{
    IZeqMediaCodec* codec = Codec(list);
    ASSERT_NE(codec, nullptr);
    EXPECT_EQ(list->Release(), 0u);
    list = nullptr;
    EXPECT_EQ(codec->GetRefCount(), 1u);
    unsigned int payload = 0;
    EXPECT_EQ(codec->GetPayloadType(payload), ZEQ_S_OK);
    EXPECT_EQ(payload, 100u);
    EXPECT_EQ(codec->Release(), 0u);
}

TEST_F(GamestateCodec, AnswersItsInterfaceAndUnknown)
{
    IZeqMediaCodec* codec = Codec(list);
    ASSERT_NE(codec, nullptr);
    void* out = nullptr;
    ASSERT_EQ(codec->QueryInterface(zeq::IID_IZeqMediaCodec, &out), ZEQ_S_OK);
    EXPECT_EQ(out, codec);
    EXPECT_EQ(codec->GetRefCount(), 3u);
    codec->Release();
    EXPECT_EQ(codec->QueryInterface(zeq::IID_IZeqMediaCodec, nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(codec->QueryInterface(zeq::IID_IZeqMediaCodecEnumerator, nullptr), ZEQ_E_POINTER);
    zeqtest::ExpectAnswersOnlyUnknown(codec, codec);
    codec->Release();
}

} // namespace
