/*
 * Drives the deliverer that sits between the video engine and an application's renderer.
 * DeliverImage takes a picture, may swap it for a converted copy, and hands it to the renderer in
 * a package; SendData takes an encoded frame and hands on its bytes with a 64-byte record
 * describing it. The allocator is process-wide and the converter comes from the engine hook, so
 * the fixture installs both before the deliverer is created and puts the earlier allocator back
 * afterwards. Counts of 0 on the converter and both samples at the end show that the deliverer
 * gave back what it took.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "CaseTable.h"
#include "TraceLines.h"
#include "ZeqExternalVideoDeliverer.h"
#include "ZeqTrace.h"
#include "ZeqVideoSampleAllocator.h"
#include "corekit/testing.h"
#include "fakes/FakeExternalRenderer.h"
#include "fakes/FakeVideoEngine.h"
#include "fakes/FakeVideoSample.h"
#include "fakes/VideoSampleId.h"
#include "kodo/IVyrVideoSample.h"
#include "zeq/ZeqVideoEncodedFormat.h"

namespace {

using zeqtest::FakeVideoSample;

// An application renderer that keeps what reaches it: the sample behind a
// picture package, and the format block, bytes and length of a frame.
class RecordingRenderer : public zeqtest::FakeExternalRenderer {
public:
    RecordingRenderer() : FakeExternalRenderer(0) {}

    // Asks the package for the sample inside and gives the reference straight back, so delivered
    // is an address to compare and keeps nothing alive. A package without a sample leaves
    // delivered as it was.
    ZEQRESULT RenderMediaData(zeq::IZeqMediaPackage* package) override
    {
        ++pictures;
        void* sample = nullptr;
        if (package->QueryInterface(zeqtest::VideoSampleId(), &sample) ==
            ZEQ_S_OK) {
            delivered = static_cast<kodo::IVyrVideoSample*>(sample);
            delivered->Release();
        }
        if (action)
            action();
        return answer;
    }
    ZEQRESULT RenderMediaData(int64_t timestamp, zeq::ZeqMediaFormatType type, void* format, uint8_t* data,
                              uint32_t length) override
    {
        ++frames;
        lastTimestamp = timestamp;
        lastType = type;
        // Copies sizeof record, 64 bytes, whatever the type says, so format must point to at least
        // that many. The data pointer below is kept as an address alone and its bytes are not
        // read.
        std::memcpy(record, format, sizeof record);
        lastData = data;
        lastLength = length;
        return answer;
    }
    int32_t GetRequestedVideoRawType() override { return requested; }

    int32_t requested = 0;
    ZEQRESULT answer = ZEQ_S_OK;
    int pictures = 0;
    int frames = 0;
    kodo::IVyrVideoSample* delivered = nullptr;
    int64_t lastTimestamp = -1;
    zeq::ZeqMediaFormatType lastType{};
    uint8_t record[64] = {};
    uint8_t* lastData = nullptr;
    uint32_t lastLength = 0;
    std::function<void()> action;
};

// Hands out `target` (or nothing) and records what it was asked for.
class FakeSampleAllocator : public kodo::IVyrVideoSampleAllocator {
public:
    uint32_t AddRef() override { return ++refs; }
    uint32_t Release() override { return --refs; }
    // With a target set, the caller gets it with one reference added and must release it. With
    // none, the out pointer is null and the answer is VYR_E_OUTOFMEMORY.
    int32_t GetVideoSample(const kodo::video_frame_struct_& format, kodo::IVyrVideoSample** sample,
                           int32_t flag) override
    {
        ++requests;
        asked = format;
        lastFlag = flag;
        if (target)
            target->AddRef();
        *sample = target;
        return target ? kodo::VYR_OK : kodo::VYR_E_OUTOFMEMORY;
    }
    int32_t GetVideoSampleWithStride(const kodo::video_frame_stride_struct_&, kodo::IVyrVideoSample** sample,
                                     int32_t) override
    {
        *sample = nullptr;
        return kodo::VYR_E_NOTIMPL;
    }

    uint32_t refs = 0;
    kodo::IVyrVideoSample* target = nullptr;
    int requests = 0;
    kodo::video_frame_struct_ asked{};
    int32_t lastFlag = -1;
};

class Deliverer : public ::testing::Test {
protected:
    void SetUp() override
    {
        zeq::setKodoHook(hook);
        hook->converter = &converter;
        saved = zeq::ExchangeVideoSampleAllocator(&allocator);
    }
    // The deliverer goes first because it holds the converter, whose count would still be 1 if
    // checked earlier. A test that does not call Make leaves deliverer null and skips the release.
    void TearDown() override
    {
        if (deliverer) {
            EXPECT_EQ(deliverer->Release(), 0u);
        }
        // Puts back the allocator found by SetUp, so the process-wide slot does not keep pointing
        // at a member that is about to end.
        zeq::ExchangeVideoSampleAllocator(saved.Detach()).Reset();
        EXPECT_EQ(converter.refs, 0u) << "the deliverer releases its converter";
        EXPECT_EQ(source.refs, 0u);
        EXPECT_EQ(target.refs, 0u);
        zeq::setKodoHook(nullptr);
    }
    // Kept out of SetUp because the converter is fetched at creation: a test has to change the
    // hook's converter or converterResult before calling this.
    void Make()
    {
        ASSERT_EQ(zeq::CreateExternalVideoDeliverer(&renderer, nullptr, &deliverer), ZEQ_S_OK);
        ASSERT_NE(deliverer, nullptr);
    }
    kodo::IVyrVideoTransport* Transport() { return dynamic_cast<kodo::IVyrVideoTransport*>(deliverer); }
    std::string Line(const std::string& text) const
    {
        return text + ZEQ_TRACE_TEXT(zeq::self(static_cast<zeq::CZeqExternalVideoDeliverer*>(deliverer)));
    }

    zeqtest::VideoEngineHook* hook = new zeqtest::VideoEngineHook();
    zeqtest::FakeColorspaceConverter converter;
    FakeSampleAllocator allocator;
    zeq::VideoSampleAllocatorRef saved;
    RecordingRenderer renderer;
    FakeVideoSample source;
    FakeVideoSample target;
    kodo::IVyrVideoDeliverer* deliverer = nullptr;
    corekit::testing::TraceCapture capture;
};

// converted says which sample the renderer must see, conversions how often the converter must be
// called. They part in ConversionFails: the converter is called once, fails, and the source is
// delivered.
struct ConversionCase {
    std::string name;
    bool allocator;
    bool converter;
    int32_t requested;
    bool allocatorGives;
    int32_t convertAnswer;
    bool converted;
    int conversions;
};
void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

class Conversion : public Deliverer, public ::testing::WithParamInterface<ConversionCase> {};

// A picture is converted only when an allocator and a converter exist and
// the renderer asks for a raw type other than the picture's; whatever fails
// on the way, the picture is delivered as it came.
TEST_P(Conversion, DecisionTable)
{
    const ConversionCase& c = GetParam();
    if (!c.converter)
        hook->converter = nullptr;
    if (!c.allocator)
        zeq::ExchangeVideoSampleAllocator(nullptr).Reset();
    if (c.allocatorGives)
        allocator.target = &target;
    converter.answer = c.convertAnswer;
    renderer.requested = c.requested;
    source.format.eRawType = 1;
    source.format.iWidth = 320;
    source.format.iHeight = 180;
    target.format = source.format;
    Make();

    EXPECT_EQ(deliverer->DeliverImage(&source), ZEQ_S_OK);
    EXPECT_EQ(renderer.pictures, 1);
    kodo::IVyrVideoSample* const expected = c.converted ? &target : &source;
    EXPECT_EQ(renderer.delivered, expected);
    EXPECT_EQ(converter.conversions, c.conversions);
    // The allocator is asked only when a converter is there too. With a source of type 1, a
    // request for 11 asks it once, while 0 (no wish) and 1 (already that type) do not.
    const bool asked = c.allocator && c.converter && c.requested != 0 && c.requested != 1;
    EXPECT_EQ(allocator.requests, asked ? 1 : 0);
    if (asked) {
        EXPECT_EQ(allocator.asked.eRawType, static_cast<uint32_t>(c.requested));
        EXPECT_EQ(allocator.asked.iWidth, 320);
        EXPECT_EQ(allocator.asked.iHeight, 180);
        EXPECT_EQ(allocator.asked.uTimestamp, source.format.uTimestamp);
        EXPECT_EQ(allocator.lastFlag, 1);
    }
    if (c.conversions) {
        EXPECT_EQ(converter.lastSource, static_cast<kodo::IVyrVideoSample*>(&source));
        EXPECT_EQ(converter.lastTarget, static_cast<kodo::IVyrVideoSample*>(&target));
        EXPECT_EQ(converter.lastFlags, 0);
    }
}

// Each row after the first changes one input of Converts, so a failing row points to the condition
// it is named after.
INSTANTIATE_TEST_SUITE_P(
    Cases, Conversion,
    ::testing::Values(ConversionCase{"Converts", true, true, 11, true, kodo::VYR_OK, true, 1},
                      ConversionCase{"NoAllocator", false, true, 11, true, kodo::VYR_OK, false, 0},
                      ConversionCase{"NoConverter", true, false, 11, true, kodo::VYR_OK, false, 0},
                      ConversionCase{"RequestsNothing", true, true, 0, true, kodo::VYR_OK, false, 0},
                      ConversionCase{"RequestsThePicturesType", true, true, 1, true, kodo::VYR_OK, false, 0},
                      ConversionCase{"AllocatorGivesNone", true, true, 11, false, kodo::VYR_OK, false, 0},
                      ConversionCase{"ConversionFails", true, true, 11, true, kodo::VYR_E_FAIL, false, 1}),
    CaseName<ConversionCase>);

// Conversion puts a second sample in the source's place, so what hangs on the source besides its
// pixels has to be copied over. The 4 by 2 mask is 8 bytes, one for each point.
TEST_F(Deliverer, AConvertedPictureCarriesMaskStateAndSideData)
{
    allocator.target = &target;
    renderer.requested = 11;
    source.format.eRawType = 2;
    source.hasMask = true;
    source.maskWidth = 4;
    source.maskHeight = 2;
    source.mask = {1, 2, 3, 4, 5, 6, 7, 8};
    source.maskState = 0xbeef;
    source.sideData = {9, 8, 7};
    Make();
    ASSERT_EQ(deliverer->DeliverImage(&source), ZEQ_S_OK);
    EXPECT_EQ(renderer.delivered, static_cast<kodo::IVyrVideoSample*>(&target));
    EXPECT_EQ(target.mask, source.mask);
    EXPECT_EQ(target.maskWidth, 4u);
    EXPECT_EQ(target.maskHeight, 2u);
    EXPECT_EQ(target.maskState, 0xbeefu);
    EXPECT_EQ(target.sideData, source.sideData);
}

// The three extras are copied apart from one another: a mask 0 wide and 5 high is skipped, as is
// the side data, and the state 3 still arrives.
TEST_F(Deliverer, AMaskWithoutSizeOrSideDataThatCannotBeReadIsNotCopied)
{
    allocator.target = &target;
    renderer.requested = 11;
    source.format.eRawType = 2;
    source.maskWidth = 0;
    source.maskHeight = 5;
    source.maskState = 3;
    target.mask.clear();
    Make();
    ASSERT_EQ(deliverer->DeliverImage(&source), ZEQ_S_OK);
    EXPECT_FALSE(target.hasMask);
    EXPECT_TRUE(target.sideData.empty());
    EXPECT_EQ(target.maskState, 3u) << "the state is copied in any case";
}

// The renderer fails with ZEQ_E_FAIL on both roads and the engine still hears ZEQ_S_OK. The
// SendData call also shows that null data is accepted when the length is 0.
TEST_F(Deliverer, TheRenderersAnswerIsNotTheEngines)
{
    Make();
    renderer.answer = ZEQ_E_FAIL;
    EXPECT_EQ(deliverer->DeliverImage(&source), ZEQ_S_OK);
    kodo::video_frame_struct_ frame{};
    EXPECT_EQ(Transport()->SendData(frame, nullptr, 0, 0), ZEQ_S_OK);
}

TEST_F(Deliverer, ARendererMayKeepThePicture)
{
    Make();
    zeq::IZeqMediaPackage* kept = nullptr;
    class Keeper : public RecordingRenderer {
    public:
        ZEQRESULT RenderMediaData(zeq::IZeqMediaPackage* package) override
        {
            package->AddRef();
            *kept = package;
            return ZEQ_S_OK;
        }
        zeq::IZeqMediaPackage** kept = nullptr;
    } keeper;
    keeper.kept = &kept;
    kodo::IVyrVideoDeliverer* own = nullptr;
    ASSERT_EQ(zeq::CreateExternalVideoDeliverer(&keeper, nullptr, &own), ZEQ_S_OK);
    ASSERT_EQ(own->DeliverImage(&source), ZEQ_S_OK);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(source.refs, 1u) << "the kept package holds the picture";
    kept->Release();
    // Back to 0 while own is still alive, so the deliverer itself holds no reference on a picture
    // it has delivered.
    EXPECT_EQ(source.refs, 0u);
    EXPECT_EQ(own->Release(), 0u);
}

// A null sample is the caller's error, ZEQ_E_INVALIDARG. After Uninit the deliverer has no
// renderer, and both roads answer ZEQ_E_POINTER without calling it.
TEST_F(Deliverer, NullSampleAndUninit)
{
    Make();
    capture.Clear();
    EXPECT_EQ(deliverer->DeliverImage(nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(capture.Lines().size(), 1u);
    EXPECT_TRUE(capture.Has(Line("CZeqExternalVideoDeliverer::DeliverImage, Invalid argument, pSample = NULL")));

    auto* object = static_cast<zeq::CZeqExternalVideoDeliverer*>(deliverer);
    capture.Clear();
    object->Uninit();
    EXPECT_TRUE(capture.Has(Line("CZeqExternalVideoDeliverer::Uninit, m_pRender=" + zeqtest::Hex(&renderer))));
    EXPECT_EQ(deliverer->DeliverImage(&source), ZEQ_E_POINTER);
    kodo::video_frame_struct_ frame{};
    EXPECT_EQ(Transport()->SendData(frame, nullptr, 0, 0), ZEQ_E_POINTER);
    EXPECT_EQ(renderer.pictures + renderer.frames, 0);
}

TEST_F(Deliverer, MadeWithOneReferenceAndTheRenderer)
{
    // With no place to return the object, the call fails before anything is created; the single
    // converter creation counted after Make shows it.
    EXPECT_EQ(zeq::CreateExternalVideoDeliverer(&renderer, nullptr, nullptr), ZEQ_E_INVALIDARG);
    Make();
    EXPECT_EQ(hook->converterCreations, 1) << "the refused call made no deliverer";
    EXPECT_TRUE(capture.Has(Line("CZeqExternalVideoDeliverer::Init, exrender=" + zeqtest::Hex(&renderer))));
    EXPECT_EQ(converter.refs, 1u);
    EXPECT_EQ(deliverer->AddRef(), 2u);
    EXPECT_EQ(deliverer->Release(), 1u);
}

TEST_F(Deliverer, WithoutAConverterPicturesComeAsTheyAre)
{
    hook->converterResult = kodo::VYR_E_NOTIMPL; // the engine fails, yet hands one out
    renderer.requested = 11;
    allocator.target = &target;
    Make();
    // The result decides and not the pointer: a converter handed out along with a failure ends
    // with no reference and is not used, so the allocator is not asked either.
    EXPECT_EQ(converter.refs, 0u);
    ASSERT_EQ(deliverer->DeliverImage(&source), ZEQ_S_OK);
    EXPECT_EQ(renderer.delivered, static_cast<kodo::IVyrVideoSample*>(&source));
    EXPECT_EQ(allocator.requests, 0);
}

TEST_F(Deliverer, ViewsAndReferences)
{
    Make();
    void* view = nullptr;
    ASSERT_EQ(deliverer->QueryInterface(kodo::VYRIID_IVyrVideoTransport, &view), ZEQ_S_OK);
    EXPECT_EQ(view, static_cast<void*>(Transport()));
    ASSERT_EQ(Transport()->QueryInterface(kodo::VYRIID_IVyrVideoDeliverer, &view), ZEQ_S_OK);
    EXPECT_EQ(view, static_cast<void*>(deliverer));
    // Creation leaves one reference and the two queries add one each, so this AddRef makes 4. The
    // three releases below, each through another interface, count down 3, 2, 1 and leave the last
    // for TearDown.
    EXPECT_EQ(deliverer->AddRef(), 4u) << "each view took one";
    view = reinterpret_cast<void*>(1);
    EXPECT_EQ(deliverer->QueryInterface(kodo::VYRIID_IVyrVideoRenderer, &view), ZEQ_E_NOINTERFACE);
    EXPECT_EQ(view, nullptr);
    EXPECT_EQ(deliverer->QueryInterface(kodo::VYRIID_IVyrVideoTransport, nullptr), ZEQ_E_POINTER);
    auto* sink = dynamic_cast<kodo::IVyrExternalRenderInfoSink*>(deliverer);
    ASSERT_NE(sink, nullptr);
    // Every view counts on the one object.
    EXPECT_EQ(sink->Release(), 3u);
    EXPECT_EQ(Transport()->Release(), 2u);
    EXPECT_EQ(deliverer->Release(), 1u);

    // Both start at 9, so the zeros read back were written by the call: no size is known until
    // SetRenderSize.
    uint32_t width = 9, height = 9;
    ASSERT_EQ(sink->GetRenderSize(&width, &height), 0);
    EXPECT_EQ(width, 0u);
    EXPECT_EQ(height, 0u);
    ASSERT_EQ(sink->SetRenderSize(1280, 720), 0);
    ASSERT_EQ(sink->GetRenderSize(&width, &height), 0);
    EXPECT_EQ(width, 1280u);
    EXPECT_EQ(height, 720u);
    EXPECT_EQ(deliverer->DeliverEnd(), 0);
}

// The 64-byte record of an encoded frame for each combination of the two
// flag bits the record carries.
struct RecordCase {
    std::string name;
    // Bits are counted from 0: bit 2 has the value 4 and bit 4 the value 16, so 20 sets both, ~20
    // sets all the others and -1 sets every one. The record holds each of the two as a byte of 0
    // or 1.
    int flags;
    uint8_t bit2;
    uint8_t bit4;
};
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class EncodedRecord : public Deliverer, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(EncodedRecord, Fields)
{
    const RecordCase& c = GetParam();
    Make();
    kodo::video_frame_struct_ frame{};
    // Bits above the low 32 are set in the size and the timestamp to show that they are dropped:
    // 0x280 is 640, 0x168 is 360, and the timestamp arrives as 0x12345678.
    frame.iWidth = int64_t{0x7'0000'0280}; // the low 32 bits are the width
    frame.iHeight = int64_t{0x1'0000'0168};
    frame.uTimestamp = 0xffff'0000'1234'5678ull;
    frame.uFrameTag = 0xa5;
    frame.uReserved = 0xffffffff;
    uint8_t bytes[5] = {1, 2, 3, 4, 5};
    ASSERT_EQ(Transport()->SendData(frame, bytes, 5, c.flags), ZEQ_S_OK);
    ASSERT_EQ(renderer.frames, 1);
    EXPECT_EQ(renderer.lastTimestamp, 0x12345678);
    EXPECT_EQ(renderer.lastType, zeq::ZeqMediaFormatVideoEncoded);
    EXPECT_EQ(renderer.lastData, bytes);
    EXPECT_EQ(renderer.lastLength, 5u);

    // Starts as zeros and is compared whole, so bytes not put below must be 0 in the record, gaps
    // between fields included.
    uint8_t expected[64] = {};
    auto put = [&](size_t offset, auto value) { std::memcpy(expected + offset, &value, sizeof value); };
    put(0, int32_t{100});
    put(8, uint64_t{0x12345678});
    // 0x12345678 * 90 needs 37 bits: the record keeps the low 32.
    put(16, uint64_t{static_cast<uint32_t>(0x12345678u * 90u)});
    // Makes sure the chosen timestamp really overflows: the full product is 27487790640, and the
    // 1717986864 kept is what remains after taking off 6 times 4294967296.
    EXPECT_NE(uint64_t{0x12345678} * 90, uint64_t{static_cast<uint32_t>(0x12345678u * 90u)});
    expected[24] = c.bit2;
    put(36, uint32_t{640});
    put(40, uint32_t{360});
    expected[44] = 1;
    expected[45] = c.bit4;
    expected[59] = 0xa5;
    EXPECT_EQ(
        std::vector<uint8_t>(renderer.record, renderer.record + 64), std::vector<uint8_t>(expected, expected + 64));

    zeq::_tagVideoEncodedFormat record;
    std::memcpy(&record, renderer.record, sizeof record);
    EXPECT_EQ(record.eCodecType, zeq::ZeqCodecType_H264);
    EXPECT_EQ(record.uWidth, 640u);
    EXPECT_EQ(record.uHeight, 360u);
    EXPECT_EQ(record.uFlagBit2, c.bit2);
    EXPECT_EQ(record.uFlagBit4, c.bit4);
}

INSTANTIATE_TEST_SUITE_P(Flags, EncodedRecord,
                         ::testing::Values(RecordCase{"None", 0, 0, 0}, RecordCase{"Bit2", 4, 1, 0},
                                           RecordCase{"Bit4", 16, 0, 1}, RecordCase{"Both", 20, 1, 1},
                                           RecordCase{"AllOthers", ~20, 0, 0}, RecordCase{"All", -1, 1, 1}),
                         CaseName<RecordCase>);

// Calls the record builder directly, so no deliverer is made. 1000 times 90 is 90000 and fits in
// 32 bits; 0xffffffff times 90 wraps to 4294967206.
TEST_F(Deliverer, ASmallTimestampKeepsItsFullProduct)
{
    kodo::video_frame_struct_ frame{};
    frame.uTimestamp = 1000;
    const zeq::_tagVideoEncodedFormat record = zeq::ZeqEncodedFrameFormat(frame, 0);
    EXPECT_EQ(record.uTimestamp, 1000u);
    EXPECT_EQ(record.uTimestamp90k, 90000u);
    frame.uTimestamp = 0xffffffffu;
    EXPECT_EQ(zeq::ZeqEncodedFrameFormat(frame, 0).uTimestamp90k, uint64_t{static_cast<uint32_t>(0xffffffffu * 90u)});
}

// Cast to the renderer's unsigned length, -1 would read as 4294967295 bytes, so it is stopped
// before the renderer. Four bytes at a null address are refused as well.
TEST_F(Deliverer, ANegativeLengthIsRefused)
{
    Make();
    kodo::video_frame_struct_ frame{};
    uint8_t bytes[1] = {};
    EXPECT_EQ(Transport()->SendData(frame, bytes, -1, 0), ZEQ_E_INVALIDARG);
    EXPECT_EQ(Transport()->SendData(frame, nullptr, 4, 0), ZEQ_E_INVALIDARG);
    EXPECT_EQ(renderer.frames, 0);
}

} // namespace
