/*
 * Checks how captured frames turn into video samples and reach the appended deliverers and the
 * engine's owner. Most tests pass a fake frame to OnCaptureData, which wraps, crops or copies it
 * and delivers it on the calling thread; the others let a capturer or pushing threads supply the
 * frames. The receivers write into one shared log, which the tests read back for pointers,
 * geometry, bytes and counts. The threaded tests at the end swap the wait sleep for one that
 * returns at once, so removals overlap with running deliveries.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "ProcessDefaults.h"
#include "ScreenCaptureTestSupport.h"
#include "ShareFrameFormat.h"
#include "TraceLines.h"
#include "VideoSampleBufferFactory.h"
#include "ZeqDkScreenCaptureEngine.h"
#include "ZeqKodoHook.h"
#include "ZeqVideoSampleAllocator.h"
#include "ZeqVideoDelivererSet.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/FakeShareFrame.h"
#include "fakes/FakeVideoSample.h"
#include "fakes/ShareDeliveryFakes.h"
#include "kodo/IVyrVideoSample.h"
#include "zeq/ZeqClientApi.h"
#include "zeq/ZeqInterfaceIds.h"

namespace {

using zeq::TAVRect;
using zeqtest::DeliveryLog;
using zeqtest::FakeShareFrame;
using zeqtest::LoggingVideoDeliverer;
using zeqtest::SeenSample;

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr int32_t kStride = kWidth * 4;

// An engine over a logging owner, with the library started so that the
// buffer factory and the sample allocator work.
class ScreenCaptureDelivery : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
        // Every level, down to the packet lines of dropped frames.
        corekit::set_external_trace_mask(zeq::ZEQ_TRACE_PACKET);
        m_pEngine = zeq::ZeqCreateScreenCaptureEngine(&m_owner);
        ASSERT_NE(m_pEngine, nullptr);
    }
    // The wait sleep and the mock time are process-wide and would carry over into later tests if
    // they were not put back. The engine is released here, before the fixture's members are
    // destroyed, so it drops its references while the deliverers and the log still exist.
    void TearDown() override
    {
        for (zeq::ShareFrameBuffer* buffer : m_buffers)
            buffer->Release();
        if (m_pEngine)
            m_pEngine->Release();
        zeq::CZeqVideoDelivererSet::SetWaitSleep(nullptr);
        corekit::testing::ClearMockTime();
    }

    // Gives access to OnCaptureData and to the address the trace lines carry; with several base
    // classes an interface pointer can differ from the object's own address.
    zeq::CZeqDkScreenCaptureEngine* Engine() { return static_cast<zeq::CZeqDkScreenCaptureEngine*>(m_pEngine); }

    // A line of the engine as the trace writes it.
    std::string ThisLineOf(const std::string& text)
    {
        return zeqtest::ThisLine(text + ",[ScreenShare]", static_cast<const void*>(Engine()));
    }

    void Frame(FakeShareFrame& frame, TAVRect rect) { Engine()->OnCaptureData(&frame, rect); }

    // A full-size format-1 frame captured into a library buffer.
    void BufferFrame(FakeShareFrame& frame, int32_t width = kWidth)
    {
        // The stride stays at 7680 bytes whatever the width, so a frame 1919 pixels wide has 4
        // unused bytes at the end of each row.
        zeq::ShareFrameBuffer* buffer = zeq::GetVideoSampleBufferFactory()->CreateBuffer(
            zeq::SHARE_FRAME_FORMAT_BGRA, width, kHeight, kStride, 500);
        ASSERT_NE(buffer, nullptr);
        m_buffers.push_back(buffer);
        frame.buffer = buffer;
        frame.data = static_cast<uint8_t*>(buffer->GetData());
        frame.width = width;
        frame.height = kHeight;
        frame.stride = kStride;
        frame.length = kStride * kHeight;
        frame.timestamp = 500;
    }

    // The sample of the frame's buffer, without a kept reference.
    static kodo::IVyrVideoSample* BufferSample(FakeShareFrame& frame)
    {
        kodo::IVyrVideoSample* sample = zeq::GetVideoSample(frame.buffer);
        if (sample)
            sample->Release();
        return sample;
    }

    // The reference from new belongs to m_deliverers, and the caller gets a plain pointer.
    // References() therefore reads 1 while the engine holds none and 2 once the deliverer is
    // appended.
    LoggingVideoDeliverer* NewDeliverer(const std::string& name)
    {
        auto* deliverer = new LoggingVideoDeliverer(m_log, name);
        m_deliverers.emplace_back(deliverer);
        return deliverer;
    }

    struct ReleaseDeliverer {
        void operator()(LoggingVideoDeliverer* d) const { d->Release(); }
    };

    // Declared first, so it is built before the owner that takes it and destroyed after the
    // deliverers that write to it.
    DeliveryLog m_log;
    zeqtest::LoggingShareOwner m_owner{m_log};
    // Released after the engine, which holds references of its own.
    std::vector<std::unique_ptr<LoggingVideoDeliverer, ReleaseDeliverer>> m_deliverers;
    zeq::IZeqScreenCaptureEngine* m_pEngine = nullptr;
    std::vector<zeq::ShareFrameBuffer*> m_buffers;
};

const std::string kIntersectText =
    "CZeqDkScreenCaptureEngine::ConvertIShareFrame2IVyrVideoSample, rcIntersect Exception!!";

// The update is clipped to the frame, and its width and height are rounded down to even. For {10,
// 20, 111, 61} that turns 101 x 41 into 100 x 40; the data starts at 20 * 7680 + 10 * 4 = 153640
// bytes and covers 40 * 7680 = 307200. The buffer's own sample is narrowed to this view, so each
// row of the table takes a new buffer.
TEST_F(ScreenCaptureDelivery, BufferFramesBecomeTheirOwnSampleCroppedToTheUpdate)
{
    struct Row {
        const char* name;
        int32_t frameWidth;
        TAVRect rect;
        bool delivered;
        int64_t offset;  // of the delivered data from the frame's first pixel
        uint64_t length; // 0: the buffer's own, unchanged
        int64_t width, height;
        std::string line; // the level-4 line's tail after the fixed text; empty: no line
    };
    // The update from 1905 to 1930 is clipped at 1920, which leaves 15 columns, too few to
    // deliver. An empty update is dropped without a trace line, unlike one that lies wholly
    // outside the frame.
    const Row rows[] = {
        {"whole frame", kWidth, {0, 0, kWidth, kHeight}, true, 0, 0, kWidth, kHeight, ""},
        {"partial update", kWidth, {10, 20, 111, 61}, true, 20 * kStride + 40, 40 * kStride, 100, 40, ""},
        {"odd frame width", 1919, {0, 0, 1919, kHeight}, true, 0, kHeight * kStride, 1918, kHeight, ""},
        {"15 wide after clipping",
         kWidth,
         {1905, 0, 1930, 100},
         false,
         0,
         0,
         0,
         0,
         ",szFrame{w:1920,h:1080},rcUpdate{x:1905,y:0,w:25,h:100},rcIntersect{x:1905,y:0,w:15,h:100}"},
        {"wholly outside",
         kWidth,
         {0, 2000, 100, 2100},
         false,
         0,
         0,
         0,
         0,
         ",szFrame{w:1920,h:1080},rcUpdate{x:0,y:2000,w:100,h:100},rcIntersect{x:0,y:0,w:0,h:0}"},
        {"zero width", kWidth, {30, 30, 30, 90}, false, 0, 0, 0, 0, ""},
    };
    LoggingVideoDeliverer* appended = NewDeliverer("appended");
    ASSERT_EQ(m_pEngine->AppendVideoDeliverer(appended), ZEQ_S_OK);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeShareFrame frame;
        BufferFrame(frame, row.frameWidth);
        kodo::IVyrVideoSample* own = BufferSample(frame);
        const size_t seenBefore = m_log.Seen().size();
        corekit::testing::TraceCapture trace;
        Frame(frame, row.rect);
        // The log grows from row to row, so the entries of earlier rows are cut off first.
        std::vector<SeenSample> seen = m_log.Seen();
        seen.erase(seen.begin(), seen.begin() + static_cast<long>(seenBefore));
        if (!row.delivered) {
            EXPECT_TRUE(seen.empty());
            if (row.line.empty()) {
                EXPECT_FALSE(trace.Contains(kIntersectText)) << "no line";
            } else {
                EXPECT_EQ(zeqtest::CountLines(trace, ThisLineOf(kIntersectText + row.line)), 1);
            }
            continue;
        }
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].who, "appended") << "appended deliverers come before the owner";
        EXPECT_EQ(seen[1].who, "owner");
        for (const SeenSample& s : seen) {
            EXPECT_EQ(s.sample, own) << "the buffer's own sample, no copy";
            EXPECT_EQ(s.data, frame.data + row.offset);
            EXPECT_EQ(s.length, row.length ? row.length : frame.buffer->GetDataLength());
            EXPECT_EQ(s.width, row.width);
            EXPECT_EQ(s.height, row.height);
            EXPECT_EQ(s.timestamp, 500u);
        }
    }
}

// The stride of 272 bytes has 16 beyond the 64 pixels, so a copy that mixed up width and stride
// would differ. The span ends with the last pixel of the last row, not with its stride: 34 * 4 +
// 35 * 272 = 9656 bytes from offset 3 * 272 + 2 * 4 = 824. The log has to keep the bytes, as they
// are compared after the delivery is over.
TEST_F(ScreenCaptureDelivery, FramesWithoutABufferAreCopied)
{
    m_log.keepBytes = true;
    FakeShareFrame frame;
    frame.OwnPixels(64, 48, 64 * 4 + 16);
    frame.timestamp = 321;
    // {2, 3, 37, 40}: 34 x 36 after evening; N = 34 * 4 + 35 * S.
    Frame(frame, TAVRect{2, 3, 37, 40});
    std::vector<SeenSample> seen = m_log.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].width, 34);
    EXPECT_EQ(seen[0].height, 36);
    EXPECT_EQ(seen[0].timestamp, 321u);
    const uint8_t* origin = frame.data + 3 * frame.stride + 2 * 4;
    const size_t span = 34 * 4 + 35 * static_cast<size_t>(frame.stride);
    EXPECT_NE(seen[0].data, origin) << "a sample of its own";
    ASSERT_GE(seen[0].bytes.size(), span);
    EXPECT_EQ(std::memcmp(seen[0].bytes.data(), origin, span), 0) << "the span is copied in one piece";
}

// A sample of a fixed stride and memory that takes any description.
class RowSample : public zeqtest::FakeVideoSample {
public:
    int32_t SetFormatWithStride(const kodo::video_frame_stride_struct_&) override { return kodo::VYR_OK; }
};

// An allocator that hands out one prepared sample.
class OneSampleAllocator : public kodo::IVyrVideoSampleAllocator {
public:
    explicit OneSampleAllocator(kodo::IVyrVideoSample* sample) : m_sample(sample) {}
    // The counts are constants because the allocator is a local of the test and must not delete
    // itself.
    uint32_t AddRef() override { return 2; }
    uint32_t Release() override { return 1; }
    // Fails on purpose, so that a sample can come only from the call that names a stride.
    int32_t GetVideoSample(const kodo::video_frame_struct_&, kodo::IVyrVideoSample**, int32_t) override
    {
        return kodo::VYR_E_FAIL;
    }
    int32_t GetVideoSampleWithStride(const kodo::video_frame_stride_struct_&, kodo::IVyrVideoSample** out,
                                     int32_t) override
    {
        // The receiver gets a reference of its own to give back; the test checks that the sample's
        // count has returned to 0.
        m_sample->AddRef();
        *out = m_sample;
        return kodo::VYR_OK;
    }

private:
    kodo::IVyrVideoSample* m_sample;
};

// With a stride of 256 on both sides the copy needs 19 * 256 + 160 = 5024 bytes; exactly that much
// memory is enough, and 5023 is not. A sample stride of 320 spreads the rows out. One of 192 is
// below the source's, so the frame is dropped with a level-0 line, although the 160 bytes of
// pixels in a row would fit. No stride and too little memory lead to a drop without such a line.
TEST_F(ScreenCaptureDelivery, CopiedRowsFollowTheSampleStride)
{
    constexpr uint64_t S = 256;
    // The frame's {0, 0, 40, 20}: 40 x 20 of 64 x 48, N = 160 + 19 * S.
    constexpr uint64_t N = 160 + 19 * S;
    struct Row {
        const char* name;
        uint64_t stride, memory;
        bool delivered;
        bool line;
    };
    const Row rows[] = {
        {"equal strides", S, N, true, false},
        {"larger sample stride", S + 64, 20 * (S + 64), true, false},
        {"smaller sample stride", S - 64, 20 * S, false, true},
        {"no stride", 0, 20 * S, false, false},
        {"too little memory", S, N - 1, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RowSample sample;
        sample.stride = row.stride;
        sample.length = row.memory;
        sample.data.assign(row.memory, 0);
        OneSampleAllocator allocator(&sample);
        // The local allocator has to be out of the library before it leaves scope, hence the swap
        // back right after the frame. Detach hands the kept reference over again, and Reset drops
        // the one to the local allocator.
        zeq::VideoSampleAllocatorRef real = zeq::ExchangeVideoSampleAllocator(&allocator);
        FakeShareFrame frame;
        frame.OwnPixels(64, 48, static_cast<int32_t>(S));
        const size_t before = m_log.Seen().size();
        corekit::testing::TraceCapture trace;
        Frame(frame, TAVRect{0, 0, 40, 20});
        zeq::ExchangeVideoSampleAllocator(real.Detach()).Reset();
        EXPECT_EQ(sample.refs, 0u) << "the sample is released";
        EXPECT_EQ(m_log.Seen().size() - before, row.delivered ? 1u : 0u);
        bool refused = false;
        for (const auto& line : trace.Lines())
            refused |= line.level == 0 && line.text.find(std::to_string(row.stride)) != std::string::npos;
        EXPECT_EQ(refused, row.line);
        if (!row.delivered)
            continue;
        for (uint64_t r = 0; r < 20; ++r) {
            // The first 19 rows are compared over the full source stride, including pixels right
            // of the update; the last one ends after 160 bytes. With a sample stride of 320, the
            // byte at 19 * 320 + 160 = 6240 must still be 0. Equal strides skip that check, as the
            // position would lie just past the 5024 bytes.
            const uint64_t bytes = r < 19 ? S : 160;
            EXPECT_EQ(std::memcmp(sample.data.data() + r * row.stride, frame.data + r * S, bytes), 0) << "row " << r;
            if (row.stride > S && r == 19) {
                EXPECT_EQ(sample.data[r * row.stride + bytes], 0) << "nothing past the span";
            }
        }
    }
}

// Taking one stride off the length leaves 1079 of 1080 rows in the buffer and 47 of 48 in the
// copied frame, and the updates reach down to the missing row. Since no row of the table delivers,
// the log can be expected empty without a count taken before.
TEST_F(ScreenCaptureDelivery, FrameGeometryBeyondItsDataIsDropped)
{
    struct Row {
        const char* name;
        bool buffer;
        TAVRect rect;
    };
    const Row rows[] = {
        {"buffer, bottom rows", true, {0, 100, 200, 1080}},
        {"buffer, odd width", true, {0, 0, 1919, 1080}},
        {"copy, bottom rows", false, {0, 10, 32, 48}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeShareFrame frame;
        if (row.buffer)
            BufferFrame(frame);
        else
            frame.OwnPixels(64, 48, 256);
        // The frame claims rows its data does not hold.
        frame.length -= frame.stride;
        corekit::testing::TraceCapture trace;
        Frame(frame, row.rect);
        EXPECT_TRUE(m_log.Seen().empty());
        bool warned = false;
        for (const auto& line : trace.Lines())
            warned |= line.level == 1 && line.text.find("ConvertIShareFrame2IVyrVideoSample") != std::string::npos;
        EXPECT_TRUE(warned);
    }
}

// A hook whose pixel-buffer wrapping hands out a sample of the allocator.
class PixelBufferHook : public zeq::CZeqKodoHook {
public:
    // The 32 x 32 sample matches neither the 64 x 48 frame nor the 30 x 30 update of the test, so
    // its width shows where a delivered sample came from. The caller receives the reference; made
    // serves to compare the pointer.
    int32_t KodoVyrCreatePixelBufferSample(void* pixelBuffer, kodo::IVyrVideoSample** sample) override
    {
        image = pixelBuffer;
        made = zeq::GetVyrVideoSample(zeq::SHARE_FRAME_FORMAT_BGRA, 32, 32, 128, 1);
        *sample = made;
        return made ? 0 : -1;
    }
    void* image = nullptr;
    kodo::IVyrVideoSample* made = nullptr;
};

// The frame carries ordinary pixels as well, so the test also shows that a native image takes
// precedence over them.
TEST_F(ScreenCaptureDelivery, NativeImagesAreWrappedByTheVideoEngine)
{
    auto* hook = new PixelBufferHook;
    zeq::setKodoHook(hook);
    FakeShareFrame frame;
    frame.OwnPixels(64, 48, 256);
    int image = 0;
    frame.nativeImage = &image;
    frame.timestamp = 9876;
    Frame(frame, TAVRect{10, 10, 40, 40});
    EXPECT_EQ(hook->image, &image);
    std::vector<SeenSample> seen = m_log.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].sample, hook->made);
    EXPECT_EQ(seen[0].timestamp, 9876u);
    EXPECT_EQ(seen[0].width, 32) << "the whole image, the update is not applied";
}

// A failed wrap does not fall back to copying, even though the frame has 64 x 48 pixels of its
// own.
TEST_F(ScreenCaptureDelivery, WithoutANativeImageWrapperTheFrameIsDropped)
{
    FakeShareFrame frame;
    frame.OwnPixels(64, 48, 256);
    int image = 0;
    frame.nativeImage = &image;
    Frame(frame, TAVRect{0, 0, 64, 48});
    EXPECT_TRUE(m_log.Seen().empty()) << "the stand-in cannot wrap a system pixel buffer";
}

// A step of 100000 on the mock clock equals 100 in interval units. With an interval of 200, the
// frames at 0, 200 and 400 pass out of the first five. After the change to 1000 the frame at 500
// passes at once, those from 600 to 1400 are held back, and the one at 1500 passes because exactly
// 1000 has gone by.
TEST_F(ScreenCaptureDelivery, EachDelivererIsThrottledByItsInterval)
{
    LoggingVideoDeliverer* slow = NewDeliverer("slow");
    LoggingVideoDeliverer* every = NewDeliverer("every");
    ASSERT_EQ(m_pEngine->AppendVideoDeliverer(slow), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->AppendVideoDeliverer(every), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->ConfigVideoDeliverInterval(slow, 200), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->ConfigVideoDeliverInterval(every, 0), ZEQ_S_OK);
    FakeShareFrame frame;
    frame.OwnPixels(32, 32, 128);
    unsigned long long now = 5000000;
    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i, now += 100000) {
            corekit::testing::SetMockTime(now);
            Frame(frame, TAVRect{0, 0, 32, 32});
        }
    };
    frames(5);
    EXPECT_EQ(m_log.Count("slow"), 3u) << "the first and then every second frame";
    EXPECT_EQ(m_log.Count("every"), 5u);
    EXPECT_EQ(m_log.Count("owner"), 5u);
    // A new interval starts afresh: the next frame goes through at once.
    ASSERT_EQ(m_pEngine->ConfigVideoDeliverInterval(slow, 1000), ZEQ_S_OK);
    frames(1);
    EXPECT_EQ(m_log.Count("slow"), 4u);
    frames(9);
    EXPECT_EQ(m_log.Count("slow"), 4u);
    frames(1);
    EXPECT_EQ(m_log.Count("slow"), 5u);
}

// Setting an interval for a deliverer that is not listed, or removing it, succeeds without effect
// and takes no reference. A second append also adds nothing but is still traced, so one entry
// leaves two lines. The owner is not part of the list and goes on receiving after the removal.
TEST_F(ScreenCaptureDelivery, DelivererListOperations)
{
    EXPECT_EQ(m_pEngine->AppendVideoDeliverer(nullptr), 0x46004003);
    EXPECT_EQ(m_pEngine->RemoveVideoDeliverer(nullptr), 0x46004003);
    EXPECT_EQ(m_pEngine->ConfigVideoDeliverInterval(nullptr, 10), 0x46004003);

    LoggingVideoDeliverer* d = NewDeliverer("d");
    LoggingVideoDeliverer* never = NewDeliverer("never");
    corekit::testing::TraceCapture trace;
    EXPECT_EQ(m_pEngine->AppendVideoDeliverer(d), ZEQ_S_OK);
    EXPECT_EQ(m_pEngine->AppendVideoDeliverer(d), ZEQ_S_OK);
    EXPECT_EQ(d->References(), 2u) << "one entry, one reference";
    EXPECT_EQ(zeqtest::CountLines(
                  trace, ThisLineOf("CZeqDkScreenCaptureEngine::AppendVideoDeliverer, ptr=" + zeqtest::Hex(d))),
              2);
    EXPECT_EQ(m_pEngine->ConfigVideoDeliverInterval(never, 10), ZEQ_S_OK) << "not appended: nothing stored";
    EXPECT_TRUE(trace.Has(ThisLineOf("CZeqDkScreenCaptureEngine::ConfigVideoDeliverInterval, pVideoDeliverer=" +
                                     zeqtest::Hex(never) + ",interval=10")));
    EXPECT_EQ(m_pEngine->RemoveVideoDeliverer(never), ZEQ_S_OK);
    EXPECT_EQ(never->References(), 1u);

    FakeShareFrame frame;
    frame.OwnPixels(32, 32, 128);
    Frame(frame, TAVRect{0, 0, 32, 32});
    EXPECT_EQ(m_log.Count("d"), 1u);
    EXPECT_EQ(m_pEngine->RemoveVideoDeliverer(d), ZEQ_S_OK);
    EXPECT_TRUE(trace.Has(ThisLineOf("CZeqDkScreenCaptureEngine::RemoveVideoDeliverer, ptr=" + zeqtest::Hex(d))));
    EXPECT_EQ(d->References(), 1u);
    Frame(frame, TAVRect{0, 0, 32, 32});
    EXPECT_EQ(m_log.Count("d"), 1u);
    EXPECT_EQ(m_log.Count("owner"), 2u);
}

// Reads the log's copy of the bytes, so keepBytes must have been on when the sample was delivered.
// The coordinates are in pixels of 4 bytes and are not checked against the size of the copy.
uint32_t PixelAt(const SeenSample& seen, int64_t x, int64_t y, int64_t stride)
{
    uint32_t pixel = 0;
    std::memcpy(&pixel, seen.bytes.data() + y * stride + x * 4, sizeof pixel);
    return pixel;
}

// Two captures reach two receivers each, so the entries run appended, owner, appended, owner, and
// index 2 is the first delivery of the second frame.
TEST_F(ScreenCaptureDelivery, ADesktopCaptureDeliversTheWholeSceneEveryFrame)
{
    m_log.keepBytes = true;
    LoggingVideoDeliverer* appended = NewDeliverer("appended");
    ASSERT_EQ(m_pEngine->AppendVideoDeliverer(appended), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->SelectSharedDisplay(1ul), ZEQ_S_OK);
    auto capture = zeqtest::DeskcastControl<deskcast::testing::CaptureFrameFn>("DeskcastTesting_CaptureFrame");
    ASSERT_NE(capture, nullptr);
    zeq::IShareCaptureEngine* capturer = zeqtest::LiveCapturer();
    ASSERT_NE(capturer, nullptr);
    ASSERT_EQ(capture(capturer, 0), 0);
    ASSERT_EQ(capture(capturer, 0), 0);
    std::vector<SeenSample> seen = m_log.Seen();
    ASSERT_EQ(seen.size(), 4u);
    const SeenSample& first = seen[0];
    EXPECT_EQ(first.who, "appended");
    EXPECT_EQ(first.width, 1920);
    EXPECT_EQ(first.height, 1080);
    EXPECT_EQ(PixelAt(first, 300, 400, kStride), 0xFF3366CCu) << "the editor's window";
    EXPECT_EQ(PixelAt(first, 1000, 800, kStride), 0xFF22AA44u) << "the browser's window";
    EXPECT_EQ(PixelAt(first, 50, 50, kStride), 40606u) << "the engine's background colour";
    // Only the two windows' tickers changed; the frame is the whole display
    // again.
    const SeenSample& second = seen[2];
    EXPECT_EQ(second.width, 1920);
    EXPECT_EQ(second.height, 1080);
    EXPECT_EQ(second.length, first.length) << "the buffer's own sample, uncropped";
    // 2 * 0x00010203 is 0x00020406, so the tickers have to read 0xFF3162CA here and 0xFF20AE42 in
    // the browser's window.
    EXPECT_EQ(PixelAt(second, 116, 116, kStride), 0xFF3366CCu ^ (2 * 0x00010203u)) << "the editor's ticker";
    EXPECT_EQ(PixelAt(second, 616, 216, kStride), 0xFF22AA44u ^ (2 * 0x00010203u)) << "the browser's ticker";
    EXPECT_EQ(PixelAt(second, 50, 50, kStride), 40606u) << "the background";
    EXPECT_EQ(seen[3].who, "owner");
}

// Global because the sleep is a plain function with no context argument, and atomic because it may
// run on a thread other than the one that reads it.
std::atomic<int> g_waitRounds{0};
// Returns at once, so a wait for a running delivery uses up its rounds in almost no time. A
// removal can then return while the callback is still in progress.
void CountingSleep(uint32_t) { ++g_waitRounds; }

using ScreenCaptureDeliveryThreads = ScreenCaptureDelivery;

// After Release the engine's list holds the one reference, and the removal drops it while the
// capture thread is inside the callback. The running pass keeps the object alive, which is what
// allows Unblock afterwards. Once the thread is joined that reference may be gone too, so the
// pointer is not used again and the log is asked by name.
TEST_F(ScreenCaptureDeliveryThreads, ARemovalOutlastsABlockedDeliverer)
{
    g_waitRounds = 0;
    zeq::CZeqVideoDelivererSet::SetWaitSleep(&CountingSleep);
    // Held only by the engine once appended: the blocked pass keeps it.
    auto* blocked = new LoggingVideoDeliverer(m_log, "blocked");
    blocked->Block();
    ASSERT_EQ(m_pEngine->AppendVideoDeliverer(blocked), ZEQ_S_OK);
    blocked->Release();
    FakeShareFrame frame;
    frame.OwnPixels(32, 32, 128);
    std::thread capture([&] { Frame(frame, TAVRect{0, 0, 32, 32}); });
    // Without this wait the removal could run before the callback was entered and would find
    // nothing to wait for.
    blocked->WaitEntered(1);
    {
        corekit::testing::TraceCapture trace;
        EXPECT_EQ(m_pEngine->RemoveVideoDeliverer(blocked), ZEQ_S_OK);
        EXPECT_EQ(zeqtest::CountLines(trace, ThisLineOf("CZeqDkScreenCaptureEngine::WaitForDeliverDone, deliver "
                                                        "callback blocked for more than 1.2 seconds.")),
                  1);
        // The 40 rounds stand for the 1.2 seconds in the trace line, after which the removal
        // reports success although the callback is still blocked.
        EXPECT_EQ(g_waitRounds.load(), 40);
    }
    // Has to come before the join, which would otherwise wait forever for the blocked callback.
    blocked->Unblock();
    capture.join();
    EXPECT_EQ(m_log.Count("blocked"), 1u) << "the blocked call returned safely";
    EXPECT_EQ(m_log.Count("owner"), 1u);
    Frame(frame, TAVRect{0, 0, 32, 32});
    EXPECT_EQ(m_log.Count("blocked"), 1u) << "nothing after the removal";
    EXPECT_EQ(m_log.Count("owner"), 2u);
}

TEST_F(ScreenCaptureDeliveryThreads, FramesWhileDeliverersComeAndGo)
{
    zeq::CZeqVideoDelivererSet::SetWaitSleep(&CountingSleep);
    LoggingVideoDeliverer* a = NewDeliverer("a");
    LoggingVideoDeliverer* b = NewDeliverer("b");
    std::atomic<bool> done{false};
    std::thread capture([&] {
        FakeShareFrame frame;
        frame.OwnPixels(32, 32, 128);
        while (!done)
            Frame(frame, TAVRect{0, 0, 32, 32});
    });
    // Runs at least 200 rounds and goes on until 50 frames have reached the owner, so that list
    // changes and deliveries do overlap. b is removed in odd rounds, so the append after an even
    // round finds it still listed.
    for (int i = 0; i < 200 || m_log.Count("owner") < 50; ++i) {
        EXPECT_EQ(m_pEngine->AppendVideoDeliverer(a), ZEQ_S_OK);
        EXPECT_EQ(m_pEngine->AppendVideoDeliverer(b), ZEQ_S_OK);
        EXPECT_EQ(m_pEngine->ConfigVideoDeliverInterval(a, static_cast<uint32_t>(i % 3)), ZEQ_S_OK);
        EXPECT_EQ(m_pEngine->RemoveVideoDeliverer(a), ZEQ_S_OK);
        if (i % 2) {
            EXPECT_EQ(m_pEngine->RemoveVideoDeliverer(b), ZEQ_S_OK);
        }
    }
    done = true;
    capture.join();
    // b may or may not be listed after the last round, and the removal succeeds either way. The
    // references are read after the join, since a running pass can hold one of its own.
    EXPECT_EQ(m_pEngine->RemoveVideoDeliverer(b), ZEQ_S_OK);
    EXPECT_EQ(a->References(), 1u);
    EXPECT_EQ(b->References(), 1u);
    EXPECT_GT(m_log.Count("owner"), 0u);
}

// Both threads push into one external engine, each from its own pixel block, so deliveries can run
// at the same time. The captured count must equal the owner's log, and it is read after the joins
// and the stop, when neither can move any more. The fixture's own engine shares the owner but gets
// no frames here, so it adds nothing to that log.
TEST_F(ScreenCaptureDeliveryThreads, PushedFramesOnTwoThreadsWhileADelivererIsRemoved)
{
    zeq::CZeqVideoDelivererSet::SetWaitSleep(&CountingSleep);
    zeq::IZeqScreenCaptureEngine* external = zeq::ZeqCreateScreenExternalCaptureEngine(&m_owner);
    ASSERT_EQ(external->Start(), ZEQ_S_OK);
    void* view = nullptr;
    ASSERT_EQ(external->QueryInterface(zeq::IID_IZeqExternalInputter, &view), ZEQ_S_OK);
    auto* inputter = static_cast<zeq::IZeqExternalInputter*>(view);
    LoggingVideoDeliverer* a = NewDeliverer("a");
    std::atomic<bool> done{false};
    auto push = [&] {
        std::vector<uint8_t> pixels(16 * 16 * 4, 3);
        zeq::_tagVideoRawFormat raw{11, 16, 16, 15.0f, 0, {}};
        while (!done)
            EXPECT_EQ(inputter->InputMediaData(
                          0, zeq::ZeqMediaFormatVideoRaw, &raw, pixels.data(), static_cast<uint32_t>(pixels.size())),
                      ZEQ_S_OK);
    };
    std::thread first(push);
    std::thread second(push);
    for (int i = 0; i < 200 || m_log.Count("owner") < 50; ++i) {
        EXPECT_EQ(external->AppendVideoDeliverer(a), ZEQ_S_OK);
        EXPECT_EQ(external->ConfigVideoDeliverInterval(a, static_cast<uint32_t>(i % 2)), ZEQ_S_OK);
        EXPECT_EQ(external->RemoveVideoDeliverer(a), ZEQ_S_OK);
    }
    done = true;
    first.join();
    second.join();
    EXPECT_EQ(external->Stop(), ZEQ_S_OK);
    zeq::_tagScreenShareCaptureStatistics stats{};
    ASSERT_EQ(external->GetShareCapturerStatistics(stats), ZEQ_S_OK);
    EXPECT_EQ(stats.uCapturedFrames, m_log.Count("owner"));
    inputter->Release();
    external->Release();
    EXPECT_EQ(a->References(), 1u);
}

// The frames come from the running capturer, not from a thread of the test. b is appended in each
// round without being removed, so it stays listed until after Stop. The log size taken right after
// Stop is compared again at the end to show that deliveries are over.
TEST_F(ScreenCaptureDeliveryThreads, CapturedFramesWhileDeliverersComeAndGoAndTheEngineStops)
{
    zeq::CZeqVideoDelivererSet::SetWaitSleep(&CountingSleep);
    LoggingVideoDeliverer* a = NewDeliverer("a");
    LoggingVideoDeliverer* b = NewDeliverer("b");
    ASSERT_EQ(m_pEngine->SelectSharedPortion(zeq::_tagRect{80, 80, 256, 192}), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->SetCaptureFps(60), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->Start(), ZEQ_S_OK);
    for (int i = 0; i < 200 || m_log.Count("owner") < 10; ++i) {
        EXPECT_EQ(m_pEngine->AppendVideoDeliverer(a), ZEQ_S_OK);
        EXPECT_EQ(m_pEngine->AppendVideoDeliverer(b), ZEQ_S_OK);
        EXPECT_EQ(m_pEngine->ConfigVideoDeliverInterval(b, static_cast<uint32_t>(i % 3)), ZEQ_S_OK);
        EXPECT_EQ(m_pEngine->RemoveVideoDeliverer(a), ZEQ_S_OK);
        // Makes the final check for 10 frames fail, instead of the loop running on, if frames do
        // not arrive. By then 2000 sleeps of at least 1 ms have passed, while 10 frames at 60 per
        // second need about a sixth of a second. The exit comes after the removal of a, so a is
        // not left in the list.
        if (i > 100000)
            break;
        if (i % 50 == 49)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(m_pEngine->Stop(), ZEQ_S_OK);
    const size_t after = m_log.Seen().size();
    EXPECT_EQ(m_pEngine->RemoveVideoDeliverer(b), ZEQ_S_OK);
    EXPECT_EQ(a->References(), 1u);
    EXPECT_EQ(b->References(), 1u);
    EXPECT_EQ(m_log.Seen().size(), after) << "no frame once Stop returned";
    EXPECT_GE(m_log.Count("owner"), 10u);
}

} // namespace
