/*
 * Tests the capture engine that is fed from outside: frames go in through its inputter interface
 * and come out at the owner and at the appended deliverers. A push passes the state check, the
 * argument checks and the sample allocation, plus a decoder for still images, before it is
 * delivered. Each test pushes one small 8 by 4 picture and compares the logged samples, the
 * observer's events, the statistics and the trace lines. Start has to come before the first push,
 * and the library has to be initialised before Start.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "ProcessDefaults.h"
#include "TraceLines.h"
#include "ZeqDkExternalScreenCaptureEngine.h"
#include "ZeqKodoHook.h"
#include "ZeqVideoSampleAllocator.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/ShareDeliveryFakes.h"
#include "fakes/ShareEngineObserver.h"
#include "kodo/IVyrImageDecoder.h"
#include "kodo/image_testing.h"
#include "kodo/IVyrVideoSample.h"
#include "zeq/IZeqMediaPackageAllocator.h"
#include "zeq/ZeqClientApi.h"
#include "zeq/ZeqInterfaceIds.h"

namespace {

using zeqtest::DeliveryLog;
using zeqtest::LoggingVideoDeliverer;
using zeqtest::SeenSample;

constexpr int32_t kBgra = 11;
constexpr int32_t kW = 8;
constexpr int32_t kH = 4;
// Four bytes per pixel: 8 * 4 * 4 = 128 bytes, the length a raw frame has to have.
constexpr uint32_t kBytes = kW * kH * 4;

// Start of the trace lines that a refused push writes.
const std::string kInput = "CZeqDkExternalScreenCaptureEngine::InputMediaData";

// A started external engine over a logging owner, with one observer.
class ScreenCaptureExternal : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        // Start fails without the library, as a test below shows, so each test of this fixture
        // begins with it.
        ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
        corekit::set_external_trace_mask(zeq::ZEQ_TRACE_INFO);
        m_pEngine = zeq::ZeqCreateScreenExternalCaptureEngine(&m_owner);
        ASSERT_NE(m_pEngine, nullptr);
        ASSERT_EQ(m_pEngine->AddObserver(&m_observer), ZEQ_S_OK);
        void* view = nullptr;
        // The query takes a reference of its own, which TearDown gives back separately from the
        // engine's.
        ASSERT_EQ(m_pEngine->QueryInterface(zeq::IID_IZeqExternalInputter, &view), ZEQ_S_OK);
        m_pInputter = static_cast<zeq::IZeqExternalInputter*>(view);
        m_pixels.assign(kBytes, 0);
        // 7 is odd, so the 128 byte values all differ (1, 8, 15 and so on, wrapping at 256). A
        // shifted or swapped byte in a delivered sample therefore shows up.
        for (uint32_t i = 0; i < kBytes; ++i)
            m_pixels[i] = static_cast<uint8_t>(i * 7 + 1);
    }
    void TearDown() override
    {
        // Both pointers are checked because SetUp may have stopped at a failed assertion before
        // setting them.
        if (m_pInputter)
            m_pInputter->Release();
        if (m_pEngine) {
            static_cast<void>(m_pEngine->RemoveObserver(&m_observer));
            // Comes before the members are destroyed: the engine uses the owner and may still hold
            // deliverers.
            m_pEngine->Release();
        }
        // The interval test sets a mock clock, which must not leak into later tests.
        corekit::testing::ClearMockTime();
    }

    zeq::CZeqDkExternalScreenCaptureEngine* Impl()
    {
        return static_cast<zeq::CZeqDkExternalScreenCaptureEngine*>(m_pEngine);
    }
    // Adds the tag and the address of the whole engine object, which is what the engine's trace
    // lines carry.
    std::string ThisLineOf(const std::string& text)
    {
        return zeqtest::ThisLine(text + ",[ScreenShare]", static_cast<const void*>(Impl()));
    }

    // Sends the pixels with a matching format record unless told otherwise. The time goes into the
    // record while the first argument stays 0, so a delivered 77 can't have come from the
    // argument.
    ZEQRESULT Push(int32_t rawType = kBgra, uint32_t length = kBytes, uint64_t timestamp = 77)
    {
        zeq::_tagVideoRawFormat raw{rawType, kW, kH, 15.0f, timestamp, {}};
        return m_pInputter->InputMediaData(0, zeq::ZeqMediaFormatVideoRaw, &raw, m_pixels.data(), length);
    }

    // The fixture keeps the reference the deliverer is born with, so a count of 2 means that the
    // engine holds exactly one.
    LoggingVideoDeliverer* NewDeliverer(const std::string& name)
    {
        auto* deliverer = new LoggingVideoDeliverer(m_log, name);
        m_deliverers.emplace_back(deliverer);
        return deliverer;
    }
    // Gives the reference back instead of deleting, because an engine may still hold another one.
    struct ReleaseDeliverer {
        void operator()(LoggingVideoDeliverer* d) const { d->Release(); }
    };

    std::vector<uint8_t> m_pixels;
    // Declared before the owner and the deliverers, which refer to it, so it is destroyed after
    // them.
    DeliveryLog m_log;
    zeqtest::LoggingShareOwner m_owner{m_log};
    zeqtest::RecordingCaptureEventObserver m_observer;
    std::vector<std::unique_ptr<LoggingVideoDeliverer, ReleaseDeliverer>> m_deliverers;
    zeq::IZeqScreenCaptureEngine* m_pEngine = nullptr;
    zeq::IZeqExternalInputter* m_pInputter = nullptr;
};

TEST_F(ScreenCaptureExternal, FramesAreTakenOnlyBetweenStartAndStop)
{
    LoggingVideoDeliverer* appended = NewDeliverer("appended");
    ASSERT_EQ(m_pEngine->AppendVideoDeliverer(appended), ZEQ_S_OK);
    {
        corekit::testing::TraceCapture trace;
        // The deliverer is already appended, so the missing Start is what refuses the frame.
        EXPECT_EQ(Push(), ZEQ_E_FAIL);
        EXPECT_TRUE(trace.Has(ThisLineOf(kInput + ", current status is not ready")));
    }
    ASSERT_EQ(m_pEngine->Start(), ZEQ_S_OK);
    m_log.keepBytes = true;
    EXPECT_EQ(Push(), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->Stop(), ZEQ_S_OK);
    {
        corekit::testing::TraceCapture trace;
        EXPECT_EQ(Push(), ZEQ_E_FAIL);
        EXPECT_TRUE(trace.Has(ThisLineOf(kInput + ", current status is not ready")));
    }
    const std::vector<SeenSample> seen = m_log.Seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].who, "owner") << "the owner first, then the appended deliverers";
    EXPECT_EQ(seen[1].who, "appended");
    // Both recipients get the same sample object, not a copy each.
    EXPECT_EQ(seen[0].sample, seen[1].sample);
    EXPECT_EQ(seen[0].width, kW);
    EXPECT_EQ(seen[0].height, kH);
    EXPECT_EQ(seen[0].timestamp, 77u) << "the format record's time";
    EXPECT_EQ(seen[0].bytes, m_pixels);
    const auto events = m_observer.Events();
    // One event from Start (100) and one from Stop (101). Neither the accepted push nor the two
    // refused ones add an event.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].event, 100);
    EXPECT_EQ(events[1].event, 101);
    for (const auto& e : events) {
        EXPECT_EQ(e.notifier, static_cast<zeq::IZeqMediaEventNotifier*>(m_pEngine));
        EXPECT_EQ(e.value, 0);
        EXPECT_EQ(e.detail, nullptr);
    }
}

// Doesn't use the fixture, whose SetUp would initialise the library.
TEST(ScreenCaptureExternalLibrary, StartNeedsTheLibrary)
{
    zeqtest::ProcessDefaultsGuard guard;
    DeliveryLog log;
    zeqtest::LoggingShareOwner owner{log};
    zeq::IZeqScreenCaptureEngine* engine = zeq::ZeqCreateScreenExternalCaptureEngine(&owner);
    // Creating the engine works without the library; the lack of it shows at Start.
    EXPECT_EQ(engine->Start(), ZEQ_E_OUTOFMEMORY);
    engine->Release();
}

TEST_F(ScreenCaptureExternal, ArgumentChecks)
{
    ASSERT_EQ(m_pEngine->Start(), ZEQ_S_OK);
    zeq::_tagVideoRawFormat raw{kBgra, kW, kH, 15.0f, 0, {}};
    // A push with one argument missing; the trace line must repeat all three values as they were
    // passed.
    struct Row {
        const char* name;
        void* format;
        uint8_t* data;
        uint32_t length;
    };
    const Row rows[] = {
        {"no format", nullptr, m_pixels.data(), kBytes},
        {"no data", &raw, nullptr, kBytes},
        {"no length", &raw, m_pixels.data(), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        corekit::testing::TraceCapture trace;
        EXPECT_EQ(m_pInputter->InputMediaData(0, zeq::ZeqMediaFormatVideoRaw, row.format, row.data, row.length),
                  ZEQ_E_INVALIDARG);
        EXPECT_TRUE(
            trace.Has(ThisLineOf(kInput + ", Invalid arguments, pFormat = " + zeqtest::Hex(row.format) +
                                 ", pData = " + zeqtest::Hex(row.data) + ", uLength = " + std::to_string(row.length))));
    }
    {
        corekit::testing::TraceCapture trace;
        EXPECT_EQ(m_pInputter->InputMediaData(nullptr), ZEQ_E_INVALIDARG);
        EXPECT_TRUE(trace.Has(ThisLineOf(kInput + ", Invalid arguments, pPackage = 0x0")));
    }
    {
        corekit::testing::TraceCapture trace;
        // The arguments are valid here but the format isn't handled. That is refused without a
        // trace line, unlike the other cases.
        EXPECT_EQ(m_pInputter->InputMediaData(0, zeq::ZeqMediaFormatVideoEncoded, &raw, m_pixels.data(), kBytes),
                  ZEQ_E_INVALIDARG)
            << "neither format 3 nor 4";
        EXPECT_TRUE(trace.Lines().empty());
    }
    {
        corekit::testing::TraceCapture trace;
        // 124 bytes for a picture whose sample takes 128. The line names both lengths, the
        // sample's first.
        EXPECT_EQ(Push(kBgra, kBytes - 4), ZEQ_E_INVALIDARG) << "a frame of another size than its sample";
        EXPECT_TRUE(trace.Has(ThisLineOf(kInput + ", Invalid argument, uDataLength=" + std::to_string(kBytes) +
                                         ", uLength=" + std::to_string(kBytes - 4))));
    }
    {
        // A picture its data cannot fill is refused before a sample is made.
        zeq::_tagVideoRawFormat huge{kBgra, 30000, 30000, 15.0f, 0, {}};
        // The picture would take 30000 * 30000 * 4 = 3600000000 bytes but comes with 128. The
        // refusal has to come before an allocation of that size is tried.
        EXPECT_EQ(m_pInputter->InputMediaData(0, zeq::ZeqMediaFormatVideoRaw, &huge, m_pixels.data(), kBytes),
                  ZEQ_E_INVALIDARG);
    }
    EXPECT_EQ(m_log.Seen().size(), 0u) << "the owner was never called";
    EXPECT_EQ(m_pInputter->InputMediaDataEx(0, zeq::ZeqMediaFormatVideoRaw, &raw, m_pixels.data(), kBytes, nullptr),
              ZEQ_E_NOTIMPL);
    zeq::_tagScreenShareCaptureStatistics stats{};
    ASSERT_EQ(m_pEngine->GetShareCapturerStatistics(stats), ZEQ_S_OK);
    // The three are the encoded format, the short frame and the huge picture. Frames are counted
    // before their format and size are judged, while missing arguments are refused earlier.
    EXPECT_EQ(stats.uCapturedFrames, 3u) << "frames past the argument checks";
    // The huge picture was the last one counted, so the statistics show its width although it was
    // refused.
    EXPECT_EQ(stats.iLastFrameWidth, 30000);
}

TEST_F(ScreenCaptureExternal, PackagesAreReadLikeRawFrames)
{
    ASSERT_EQ(m_pEngine->Start(), ZEQ_S_OK);
    zeq::IZeqMediaPackageAllocator* allocator = nullptr;
    ASSERT_EQ(ZeqCreateMediaPackageAllocator(0, &allocator), ZEQ_S_OK);
    zeq::IZeqMediaPackage* package = nullptr;
    ASSERT_EQ(
        allocator->GetPackage(zeq::ZeqMediaFormatVideoRaw, sizeof(zeq::_tagVideoRawFormat), kBytes + 16, &package),
        ZEQ_S_OK);
    uint8_t* format = nullptr;
    uint8_t* data = nullptr;
    ASSERT_EQ(package->GetFormatPointer(&format), ZEQ_S_OK);
    ASSERT_EQ(package->GetDataPointer(&data), ZEQ_S_OK);
    const zeq::_tagVideoRawFormat raw{kBgra, kW, kH, 15.0f, 4321, {}};
    // The package hands out its own memory, so the record and the pixels are written in place.
    std::memcpy(format, &raw, sizeof raw);
    // The pixels start 16 bytes into a block of 144. The offset set below has to be honoured, or
    // the sample would begin with those 16 bytes and the comparison at the end would fail.
    std::memcpy(data + 16, m_pixels.data(), kBytes);
    ASSERT_EQ(package->SetDataOffset(16), ZEQ_S_OK);
    ASSERT_EQ(package->SetDataLength(kBytes), ZEQ_S_OK);
    m_log.keepBytes = true;
    EXPECT_EQ(m_pInputter->InputMediaData(package), ZEQ_S_OK);
    package->Release();
    // A format block too small for its record is not read.
    ASSERT_EQ(
        allocator->GetPackage(zeq::ZeqMediaFormatVideoRawWithStride, sizeof(zeq::_tagVideoRawFormat), kBytes, &package),
        ZEQ_S_OK);
    ASSERT_EQ(package->SetDataLength(kBytes), ZEQ_S_OK);
    // The block has room for the plain record, but this format needs the larger one with strides.
    // Reading it would run past the block, so the package is refused.
    EXPECT_EQ(m_pInputter->InputMediaData(package), ZEQ_E_INVALIDARG);
    package->Release();
    allocator->Release();
    const std::vector<SeenSample> seen = m_log.Seen();
    // One sample for two packages: the refused one never reached the owner.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].timestamp, 4321u);
    EXPECT_EQ(seen[0].bytes, m_pixels);
}

// A decoder that paints the sample in one colour, or fails.
class FakeImageDecoder : public kodo::IVyrImageDecoder {
public:
    explicit FakeImageDecoder(int32_t answer) : m_answer(answer) {}
    uint32_t AddRef() override { return ++m_refs; }
    // Deletes itself with the last reference. The private destructor keeps others from deleting it
    // or placing it on the stack.
    uint32_t Release() override
    {
        const uint32_t left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    int32_t QueryInterface(const kodo::VyrInterfaceId&, void** out) override
    {
        if (out)
            *out = nullptr;
        return kodo::VYR_E_NOTIMPL;
    }
    // Paints the sample even when it is set to fail, so a test can tell whether the engine goes by
    // the answer or by the contents.
    int32_t Decode(uint32_t imageType, const uint8_t*, uint32_t length, kodo::IVyrVideoSample* sample) override
    {
        s_lastType = imageType;
        s_lastLength = length;
        uint8_t* data = nullptr;
        uint64_t size = 0;
        static_cast<void>(sample->GetDataPointer(&data));
        static_cast<void>(sample->GetDataLength(&size));
        if (data)
            std::memset(data, 0xC3, size);
        return m_answer;
    }
    // Static because the hook creates the decoder for the engine, and the test gets no pointer to
    // it.
    static uint32_t s_lastType;
    static uint32_t s_lastLength;

private:
    ~FakeImageDecoder() = default;
    const int32_t m_answer;
    // Starts at 1, the reference handed to whoever asked the hook for a decoder.
    std::atomic<uint32_t> m_refs{1};
};
uint32_t FakeImageDecoder::s_lastType = 0;
uint32_t FakeImageDecoder::s_lastLength = 0;

class DecoderHook : public zeq::CZeqKodoHook {
public:
    explicit DecoderHook(int32_t answer) : m_answer(answer) {}
    // Creation succeeds in both cases; the configured answer shows up later, in Decode.
    int32_t KodoVyrCreateImageDecoder(kodo::IVyrImageDecoder** decoder, uint32_t, uint32_t) override
    {
        *decoder = new FakeImageDecoder(m_answer);
        return 0;
    }

private:
    const int32_t m_answer;
};

TEST_F(ScreenCaptureExternal, StillImagesNeedADecoder)
{
    ASSERT_EQ(m_pEngine->Start(), ZEQ_S_OK);
    // Both image types take the path through the decoder.
    for (int32_t type : {19, 22}) {
        SCOPED_TRACE(type);
        // Makes the next creation fail, and is set anew for each type since one push uses it up.
        kodo::testing::FailNextImageDecoderCreations(1); // the engine without a decoder
        corekit::testing::TraceCapture trace;
        EXPECT_EQ(Push(type, 40), ZEQ_E_FAIL);
        EXPECT_TRUE(trace.Has(ThisLineOf(kInput + ", don't support PNG for this platform")));
    }
    EXPECT_TRUE(m_log.Seen().empty());

    zeq::setKodoHook(new DecoderHook(0));
    m_log.keepBytes = true;
    // 40 bytes are accepted for a picture of 128, because an encoded image isn't held to the
    // length of the decoded one.
    EXPECT_EQ(Push(19, 40), ZEQ_S_OK);
    EXPECT_EQ(FakeImageDecoder::s_lastType, 19u) << "the image type goes to the decoder";
    EXPECT_EQ(FakeImageDecoder::s_lastLength, 40u);
    std::vector<SeenSample> seen = m_log.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].width, kW);
    EXPECT_EQ(seen[0].length, kBytes) << "a picture of four bytes per pixel";
    EXPECT_EQ(seen[0].bytes, std::vector<uint8_t>(kBytes, 0xC3)) << "the decoded picture";

    zeq::setKodoHook(new DecoderHook(-1));
    corekit::testing::TraceCapture trace;
    // This decoder paints the sample and then answers -1. The count of delivered samples stays at
    // 1, so the answer decides.
    EXPECT_EQ(Push(22, 40), ZEQ_E_FAIL);
    EXPECT_EQ(m_log.Seen().size(), 1u) << "an undecoded image is not delivered";
    bool line = false;
    for (const auto& l : trace.Lines())
        line |= l.level == 0 && l.text.find(kInput) == 0;
    EXPECT_TRUE(line);
}

// Hands every request to the real allocator and keeps the full records.
class RecordingAllocator : public kodo::IVyrVideoSampleAllocator {
public:
    explicit RecordingAllocator(kodo::IVyrVideoSampleAllocator* real) : m_real(real) {}
    // Fixed counts, since the object lives on the test's stack and must not be deleted by a
    // release.
    uint32_t AddRef() override { return 2; }
    uint32_t Release() override { return 1; }
    int32_t GetVideoSample(const kodo::video_frame_struct_& f, kodo::IVyrVideoSample** s, int32_t flag) override
    {
        return m_real->GetVideoSample(f, s, flag);
    }
    int32_t GetVideoSampleWithStride(const kodo::video_frame_stride_struct_& f, kodo::IVyrVideoSample** s,
                                     int32_t flag) override
    {
        // Keeps a copy, as the caller's record need not outlive the call.
        records.push_back(f);
        return m_real->GetVideoSampleWithStride(f, s, flag);
    }
    std::vector<kodo::video_frame_stride_struct_> records;

private:
    // Borrowed; the test holds the reference that keeps the real allocator alive.
    kodo::IVyrVideoSampleAllocator* m_real;
};

TEST_F(ScreenCaptureExternal, AStrideRecordIsCopiedFieldByField)
{
    ASSERT_EQ(m_pEngine->Start(), ZEQ_S_OK);
    zeq::_tagVideoRawFormatWithStride raw;
    // Fills the bytes between the fields as well, so a copy of the whole block would carry 0xA5
    // into the allocator's record.
    std::memset(&raw, 0xA5, sizeof raw);
    raw.stVideoRawFormat = zeq::_tagVideoRawFormat{kBgra, kW, kH, 12.5f, 0x0102030405060708ull, {}};
    raw.iPlaneFirst = -7;
    raw.iStride = kW * 4;
    raw.bPlaneFlag = 0x5A;
    raw.uPlaneCount = 0xDEADBEEF;
    for (int i = 0; i < 4; ++i) {
        // Each value differs by index and by array, such as -102 and -202 for i = 2, so swapped
        // entries show up. Being negative, they also show a lost sign.
        raw.iPlaneOffset[i] = -100 - i;
        raw.iPlaneStride[i] = -200 - i;
    }
    RecordingAllocator allocator(zeq::VideoSampleAllocator().Get());
    // Puts the recorder in place for the whole process and keeps the real allocator, to which the
    // recorder forwards.
    zeq::VideoSampleAllocatorRef real = zeq::ExchangeVideoSampleAllocator(&allocator);
    const ZEQRESULT result =
        m_pInputter->InputMediaData(0, zeq::ZeqMediaFormatVideoRawWithStride, &raw, m_pixels.data(), kBytes);
    // Puts the real allocator back before the first check. A failed assertion would otherwise
    // leave the process with a pointer to an object on this stack.
    zeq::ExchangeVideoSampleAllocator(real.Detach()).Reset();
    EXPECT_EQ(result, ZEQ_S_OK);
    ASSERT_EQ(allocator.records.size(), 1u);
    kodo::video_frame_stride_struct_ expected;
    // The comparison below covers the gaps between the fields too, so the expected record has to
    // start from zeros.
    std::memset(&expected, 0, sizeof expected);
    expected.eRawType = kBgra;
    expected.iWidth = kW;
    expected.iHeight = kH;
    expected.fFrameRate = 12.5f;
    expected.uTimestamp = 0x0102030405060708ull;
    expected.iPlaneFirst = -7;
    expected.iStride = kW * 4;
    expected.bPlaneFlag = 0x5A;
    expected.uPlaneValue = 0xDEADBEEF;
    for (int i = 0; i < 4; ++i) {
        expected.iPlaneValues[i] = -100 - i;
        expected.iPlaneStrides[i] = -200 - i;
    }
    EXPECT_EQ(std::memcmp(&allocator.records[0], &expected, sizeof expected), 0)
        << "zeroed first, nothing of the 0xA5 filler, every int32 sign-extended";
    ASSERT_EQ(m_log.Seen().size(), 1u);
}

TEST_F(ScreenCaptureExternal, RateAndSizeChangesAreReported)
{
    EXPECT_EQ(m_pEngine->SetCaptureFps(0), ZEQ_E_FAIL);
    corekit::testing::TraceCapture trace;
    EXPECT_EQ(m_pEngine->SetCaptureFps(15), ZEQ_S_OK);
    // Setting the same rate again succeeds but is no change: one trace line and one event in
    // total.
    EXPECT_EQ(m_pEngine->SetCaptureFps(15), ZEQ_S_OK);
    EXPECT_EQ(m_pEngine->GetCaptureFps(), 15u);
    EXPECT_EQ(zeqtest::CountLines(trace, ThisLineOf("CZeqDkExternalScreenCaptureEngine::SetCaptureFps, "
                                                    "m_nMaxCaptureFps=15")),
              1);
    // A zero side is answered with success here, yet nothing is stored: the size read back is
    // still 0 by 0, and no event is sent.
    EXPECT_EQ(m_pEngine->SetCaptureMaxFrameSize(0, 1080), ZEQ_S_OK);
    // Preset to 1 so that the zeros below have to come from the call.
    uint32_t w = 1, h = 1;
    ASSERT_EQ(m_pEngine->GetCaptureMaxFrameSize(w, h), ZEQ_S_OK);
    EXPECT_EQ(w, 0u);
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(m_pEngine->SetCaptureMaxFrameSize(1920, 1080), ZEQ_S_OK);
    EXPECT_EQ(m_pEngine->SetCaptureMaxFrameSize(1920, 1080), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->GetCaptureMaxFrameSize(w, h), ZEQ_S_OK);
    EXPECT_EQ(w, 1920u);
    EXPECT_EQ(h, 1080u);
    EXPECT_TRUE(trace.Has(ThisLineOf("CZeqDkExternalScreenCaptureEngine::SetCaptureMaxFrameSize, m_nMaxWidth=1920,"
                                     "m_nMaxHeight=1080")));
    const auto events = m_observer.Events();
    // Seven setter calls, but just two of them changed something.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].event, 103);
    EXPECT_EQ(events[0].value, 15);
    EXPECT_EQ(events[1].event, 102);
    // The event packs the size into one number, width in the upper 16 bits: 1920 * 65536 + 1080 =
    // 125830200.
    EXPECT_EQ(events[1].value, (1920 << 16) | 1080);
}

TEST_F(ScreenCaptureExternal, AnIntervalHoldsBackTheAppendedDelivererNotTheOwner)
{
    ASSERT_EQ(m_pEngine->Start(), ZEQ_S_OK);
    LoggingVideoDeliverer* appended = NewDeliverer("appended");
    corekit::testing::TraceCapture trace;
    ASSERT_EQ(m_pEngine->AppendVideoDeliverer(appended), ZEQ_S_OK);
    // Appending the same deliverer again keeps its single entry. A second one would deliver each
    // frame twice and need two removals.
    ASSERT_EQ(m_pEngine->AppendVideoDeliverer(appended), ZEQ_S_OK);
    EXPECT_EQ(appended->References(), 2u) << "one entry, one reference";
    ASSERT_EQ(m_pEngine->ConfigVideoDeliverInterval(appended, 500), ZEQ_S_OK);
    EXPECT_TRUE(trace.Has(
        ThisLineOf("CZeqDkScreenCaptureEngineBase<Interface>::AppendVideoDeliverer, ptr=" + zeqtest::Hex(appended))));
    EXPECT_TRUE(trace.Has(ThisLineOf("CZeqDkScreenCaptureEngineBase::ConfigVideoDeliverInterval, pVideoDeliverer=" +
                                     zeqtest::Hex(appended) + ",interval=500")));
    unsigned long long now = 7000000;
    // The clock advances by 100 ms per push, so ten pushes span 900 ms. The appended deliverer
    // gets the first frame and one more after its 500 ms have passed.
    for (int i = 0; i < 10; ++i, now += 100000) {
        corekit::testing::SetMockTime(now);
        ASSERT_EQ(Push(), ZEQ_S_OK);
    }
    // The interval belongs to one deliverer; the owner still gets every frame.
    EXPECT_EQ(m_log.Count("owner"), 10u);
    EXPECT_EQ(m_log.Count("appended"), 2u) << "at most one frame per 500 ms";
    EXPECT_EQ(m_pEngine->RemoveVideoDeliverer(appended), ZEQ_S_OK);
    EXPECT_TRUE(trace.Has(
        ThisLineOf("CZeqDkScreenCaptureEngineBase<Interface>::RemoveVideoDeliverer, ptr=" + zeqtest::Hex(appended))));
    EXPECT_EQ(appended->References(), 1u);
    EXPECT_EQ(m_pEngine->RemoveVideoDeliverer(appended), ZEQ_S_OK) << "no longer appended";
    zeq::_tagScreenShareCaptureStatistics stats{};
    ASSERT_EQ(m_pEngine->GetShareCapturerStatistics(stats), ZEQ_S_OK);
    EXPECT_EQ(stats.uCapturedFrames, 10u);
    EXPECT_EQ(stats.iLastFrameWidth, kW);
    EXPECT_EQ(stats.iLastFrameHeight, kH);
    // The frames come from outside, so there is no captured display whose size could be reported.
    EXPECT_EQ(stats.iCaptureDisplayWidth, 0);
    // Start is accepted a second time without a Stop in between, and it resets the frame count.
    ASSERT_EQ(m_pEngine->Start(), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->GetShareCapturerStatistics(stats), ZEQ_S_OK);
    EXPECT_EQ(stats.uCapturedFrames, 0u) << "Start begins afresh";
}

TEST(ScreenCaptureExternalOwner, ANullOwnerIsSkipped)
{
    zeqtest::ProcessDefaultsGuard guard;
    ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
    zeq::IZeqScreenCaptureEngine* engine = zeq::ZeqCreateScreenExternalCaptureEngine(nullptr);
    DeliveryLog log;
    // The test holds the first reference itself and has to release it at the end.
    auto* appended = new LoggingVideoDeliverer(log, "appended");
    ASSERT_EQ(engine->AppendVideoDeliverer(appended), ZEQ_S_OK);
    ASSERT_EQ(engine->Start(), ZEQ_S_OK);
    std::vector<uint8_t> pixels(kBytes, 1);
    zeq::_tagVideoRawFormat raw{kBgra, kW, kH, 15.0f, 0, {}};
    // Reaches the inputter side by a cast, which takes no reference, so one Release of the engine
    // is enough.
    auto* inputter = static_cast<zeq::CZeqDkExternalScreenCaptureEngine*>(engine);
    // The missing owner must neither fail the push nor keep the frame from the appended deliverer.
    EXPECT_EQ(inputter->InputMediaData(0, zeq::ZeqMediaFormatVideoRaw, &raw, pixels.data(), kBytes), ZEQ_S_OK);
    EXPECT_EQ(log.Count("appended"), 1u);
    engine->Release();
    EXPECT_EQ(appended->References(), 1u) << "the engine gave its reference back";
    appended->Release();
}

TEST_F(ScreenCaptureExternal, InterfacesAndTheOtherOperations)
{
    // Holds the answer with a valid out-pointer and the one with null, which differ by id.
    struct Row {
        const _tagUUID* iid;
        ZEQRESULT answer;
        ZEQRESULT nullAnswer;
    };
    // The last two ids are ones the other capture engine does answer. This engine refuses them, so
    // callers can tell the two apart by asking.
    const Row rows[] = {
        {&zeq::IID_IZeqScreenCaptureEngine, ZEQ_S_OK, ZEQ_E_INVALIDARG},
        {&zeq::IID_IZeqExternalInputter, ZEQ_S_OK, ZEQ_E_INVALIDARG},
        {&zeq::IID_IZeqUnknown, ZEQ_S_OK, ZEQ_E_POINTER},
        {&zeq::IID_IZeqExternalCaptureEngine, ZEQ_E_NOINTERFACE, ZEQ_E_POINTER},
        {&zeq::IID_IZeqMediaEventNotifier, ZEQ_E_NOINTERFACE, ZEQ_E_POINTER},
    };
    for (const Row& row : rows) {
        // Non-null at first, so a refused query has to write null itself.
        void* view = reinterpret_cast<void*>(1);
        EXPECT_EQ(m_pEngine->QueryInterface(*row.iid, &view), row.answer);
        if (row.answer == ZEQ_S_OK) {
            ASSERT_NE(view, nullptr);
            // Gives back the query's reference. The cast relies on each returned interface
            // starting with its IZeqUnknown part.
            static_cast<zeq::IZeqUnknown*>(view)->Release();
        } else {
            EXPECT_EQ(view, nullptr);
        }
        EXPECT_EQ(m_pEngine->QueryInterface(*row.iid, nullptr), row.nullAnswer);
    }
    EXPECT_EQ(static_cast<void*>(static_cast<zeq::IZeqExternalInputter*>(Impl())), static_cast<void*>(m_pInputter));

    zeq::ZeqExternalCapturerStatus status{};
    // Setting an inputter and asking for the status are "not implemented", whereas the calls that
    // follow mostly answer ZEQ_S_FALSE, a success code for nothing done.
    EXPECT_EQ(m_pEngine->SetExternalInputter(zeq::ZeqMediaType_Video, nullptr), ZEQ_E_NOTIMPL);
    EXPECT_EQ(m_pEngine->GetCapturerStatus(status), ZEQ_E_NOTIMPL);
    EXPECT_EQ(m_pEngine->Pause(), ZEQ_S_FALSE);
    EXPECT_EQ(m_pEngine->Resume(), ZEQ_S_FALSE);
    EXPECT_EQ(m_pEngine->SelectSharedDisplay(1ul), ZEQ_S_FALSE);
    // Preset like the count and the type further down: callers can't expect these calls to fill
    // their out-parameters.
    bool shared = true;
    EXPECT_EQ(m_pEngine->IsDesktopSharing(shared), ZEQ_S_FALSE);
    EXPECT_TRUE(shared) << "no out-parameter written";
    uint32_t count = 9;
    EXPECT_EQ(m_pEngine->GetSharedAppCount(count), ZEQ_S_FALSE);
    EXPECT_EQ(count, 9u);
    EXPECT_EQ(m_pEngine->SetDeskCastBackgroundColor(1), ZEQ_S_FALSE);
    EXPECT_EQ(m_pEngine->Refresh(), ZEQ_S_FALSE);
    EXPECT_EQ(m_pEngine->EnableCaptureCheckDup(true), ZEQ_S_FALSE);
    EXPECT_EQ(m_pEngine->ListenOnMacContentSharingPicker(true), ZEQ_S_FALSE);
    EXPECT_EQ(m_pEngine->ForceKeyFrame(), ZEQ_S_FALSE);
    EXPECT_EQ(m_pEngine->CopySharedRegionForRemoteControl(nullptr), ZEQ_S_FALSE);
    char report[4] = {'a', 'b', 'c', 0};
    // Answers full success, unlike its neighbours, but leaves the buffer as it was.
    EXPECT_EQ(m_pEngine->GetShareHostCrashReport(report, sizeof report), ZEQ_S_OK);
    EXPECT_STREQ(report, "abc");
    int type = 5;
    EXPECT_EQ(m_pEngine->GetShareCaptureEngineType(type), ZEQ_S_FALSE);
    EXPECT_EQ(type, 5);
    EXPECT_EQ(m_pEngine->ShareEngineConfigOption(static_cast<zeq::ZeqShareConfigOption>(1), nullptr, 0), ZEQ_S_FALSE);

    corekit::testing::TraceCapture trace;
    EXPECT_EQ(
        m_pEngine->InitZeqConfig(42, static_cast<zeq::ZeqSessionType>(3), static_cast<zeq::ZeqDirection>(1)), ZEQ_S_OK);
    EXPECT_TRUE(trace.Has(ThisLineOf("zeq::CZeqDkExternalScreenCaptureEngine::InitZeqConfig, callId=42, "
                                     "sessionType=3, dir=1")));
    // The id isn't just traced but kept by the engine.
    EXPECT_EQ(Impl()->GetCallId(), 42u);
}

} // namespace
