// Hands the share track's frame path samples of any picture type, size,
// row stride and data length, with or without landscape forcing to any
// target, through DeliverImage into the stand-in's source processing
// object, behind which a deliverer counts and reads every byte of what it
// gets. A sample's memory is exactly its data length, so ASan catches any
// read of the centring copy or of the conversion beyond it.
//
// The fixture's track lives for the run. Each input sets everything it
// delivers with before every picture, empties the capture engine's record
// of calls (which would grow with every picture), and ends with thread 0
// (in Manual mode) and the notifications of the track's source channel run
// (Quiesce.h), so that no thread works on after it. The samples' bytes
// come from one block made once (SampleMemory), and the deliverer's read of
// every byte runs outside the coverage instrumentation (ASan still checks
// the bytes): fresh blocks of up to 4 MiB and byte loops under the
// instrumentation were where the target spent most of its time.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#endif
#endif

#include "FuzzInput.h"
#include "Quiesce.h"
#include "ZeqKodoHook.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/RecordingScreenCaptureEngine.h"
#include "fakes/ShareTrackHarness.h"
#include "kodo/IVyrVideoDeliverer.h"
#include "kodo/IVyrVideoProvider.h"
#include "kodo/IVyrVideoSample.h"
#include "zeq/ZeqClientApi.h"

namespace {

// Samples whose memory the fuzzer sizes; larger claims are cut to this.
constexpr uint32_t kMaxBytes = 1u << 22;

// Where a sample's bytes lie: the end of one block made once, so that a
// picture costs no fresh mapping of up to 4 MiB. The bytes start on an
// 8-byte boundary, as a heap block does; the block has a guard behind it,
// and everything of it outside the sample's bytes carries ASan's poison, so
// that a read before or past the data is reported as one outside a heap
// block of exactly that length would be. Without ASan the block is all
// there is. Byte i of a sample is i * 7 (mod 256).
class SampleMemory {
public:
    explicit SampleMemory(uint32_t length) : m_length(length)
    {
        uint8_t* block = Block();
        m_data = block + ((kMaxBytes - length) & ~uint32_t{7});
        Unpoison(m_data, length);
        for (uint32_t i = 0; i < length; i += kPatternBytes)
            std::memcpy(m_data + i, Pattern(), std::min(kPatternBytes, length - i));
    }
    ~SampleMemory() { Poison(m_data, m_length); }
    SampleMemory(const SampleMemory&) = delete;
    SampleMemory& operator=(const SampleMemory&) = delete;

    uint8_t* Data() const { return m_data; }
    uint32_t Length() const { return m_length; }

private:
    static constexpr uint32_t kGuardBytes = 4096;
    static constexpr uint32_t kPatternBytes = 256 * 64; // a multiple of the pattern's period, 256
    static uint8_t* Block()
    {
        static uint8_t* block = [] {
            auto* bytes = new uint8_t[kMaxBytes + kGuardBytes];
            Poison(bytes, kMaxBytes + kGuardBytes);
            return bytes;
        }();
        return block;
    }
    static const uint8_t* Pattern()
    {
        static const uint8_t* pattern = [] {
            auto* bytes = new uint8_t[kPatternBytes];
            for (uint32_t i = 0; i < kPatternBytes; ++i)
                bytes[i] = static_cast<uint8_t>(i * 7);
            return bytes;
        }();
        return pattern;
    }
    static void Poison(uint8_t* start, size_t size)
    {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
        __asan_poison_memory_region(start, size);
#endif
#endif
        (void)start;
        (void)size;
    }
    static void Unpoison(uint8_t* start, size_t size)
    {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
        __asan_unpoison_memory_region(start, size);
#endif
#endif
        (void)start;
        (void)size;
    }

    uint8_t* m_data;
    uint32_t m_length;
};

// Reads every byte, as the encoder would, and so stops at the first one
// outside the block with ASan's report. Under ASan the shadow memory is
// read in place of the bytes (the first unaddressable byte, if any, is then
// read for the report); without it a loop reads them, with no coverage
// callback per byte.
__attribute__((no_sanitize("coverage"))) uint32_t ReadAll(const uint8_t* data, uint64_t length)
{
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    if (const void* bad = __asan_region_is_poisoned(const_cast<uint8_t*>(data), length))
        return *static_cast<const volatile uint8_t*>(bad);
    return 0;
#endif
#endif
    uint32_t sum = 0;
    for (uint64_t i = 0; i < length; ++i)
        sum += data[i];
    return sum;
}

// A picture with every answer from the input and memory of exactly its
// data length (SampleMemory). Plane pointers follow the stride, wherever that leads: the
// receiver has to check them against the data.
class FuzzSample final : public kodo::IVyrVideoSample {
public:
    FuzzSample(const kodo::video_frame_struct_& format, uint64_t stride, uint32_t length)
        : m_format(format), m_stride(stride), m_memory(length)
    {}
    uint32_t AddRef() override { return ++m_refs; }
    uint32_t Release() override { return --m_refs; }
    int32_t GetFormat(kodo::video_frame_struct_* format) override
    {
        *format = m_format;
        return 0;
    }
    int32_t SetFormat(const kodo::video_frame_struct_&) override { return kodo::VYR_E_NOTIMPL; }
    int32_t SetFormatWithStride(const kodo::video_frame_stride_struct_&) override { return kodo::VYR_E_NOTIMPL; }
    int32_t GetDataPointer(uint8_t** data) override
    {
        *data = m_memory.Length() == 0 ? nullptr : m_memory.Data();
        return 0;
    }
    int32_t GetStride(uint64_t* stride) override
    {
        *stride = m_stride;
        return 0;
    }
    int32_t GetDataLength(uint64_t* length) override
    {
        *length = m_memory.Length();
        return 0;
    }
    int32_t SetDataPointer(uint8_t*) override { return kodo::VYR_E_NOTIMPL; }
    int32_t SetDataLength(uint64_t) override { return kodo::VYR_E_NOTIMPL; }
    int32_t GetDataSize(uint64_t* size) override
    {
        *size = m_memory.Length();
        return 0;
    }
    int32_t GetPlaneFlag(uint8_t* planar) override
    {
        *planar = m_format.eRawType >= 1 && m_format.eRawType <= 4 ? 1 : 0;
        return 0;
    }
    int32_t GetPlaneCount(uint32_t* count) override
    {
        *count = m_format.eRawType >= 1 && m_format.eRawType <= 4 ? 3 : 1;
        return 0;
    }
    int32_t GetPlaneDataPointer(uint32_t plane, uint8_t** start) override
    {
        if (plane > 2 || m_memory.Length() == 0)
            return kodo::VYR_E_INVALIDARG;
        const uint64_t height = m_format.iHeight > 0 ? static_cast<uint64_t>(m_format.iHeight) : 0;
        uint64_t offset = plane == 0 ? 0 : m_stride * height;
        if (plane == 2)
            offset += (m_stride / 2) * (height / 2);
        // Never form a pointer past one beyond the end.
        *start = m_memory.Data() + (offset > m_memory.Length() ? m_memory.Length() : offset);
        return 0;
    }
    int32_t GetPlaneStride(uint32_t plane, uint64_t* stride) override
    {
        *stride = plane ? m_stride / 2 : m_stride;
        return 0;
    }
    int32_t GetPixelAspectRatio(uint32_t* n, uint32_t* d, uint8_t* m) override
    {
        *n = *d = 1;
        *m = 0;
        return 0;
    }
    int32_t GetUpdateRects(kodo::VyrRect*, uint32_t, uint32_t* count) override { return None(count); }
    bool HasMask() override { return false; }
    int32_t GetMaskSize(uint32_t* w, uint32_t* h) override
    {
        *w = *h = 0;
        return 0;
    }
    int32_t GetMaskDataPointer(uint8_t** mask) override
    {
        *mask = nullptr;
        return 0;
    }
    int32_t ResampleMask(uint8_t*, uint32_t, uint32_t) override { return kodo::VYR_E_NOTIMPL; }
    int32_t GetPeopleFocusRegions(kodo::VyrVideoROI*, uint32_t, uint32_t* count) override { return None(count); }
    int32_t ConvertTo(uint32_t, uint8_t*, uint32_t*) override { return kodo::VYR_E_NOTIMPL; }
    int32_t SetMaskData(const uint8_t*, uint32_t, uint32_t) override { return kodo::VYR_E_NOTIMPL; }
    int32_t GetMaskState(uint32_t* state) override { return None(state); }
    int32_t SetMaskState(uint32_t) override { return 0; }
    int32_t GetSideData(uint8_t*, uint32_t, uint32_t* size) override { return None(size); }
    int32_t SetSideData(const uint8_t*, uint32_t) override { return kodo::VYR_E_NOTIMPL; }

private:
    static int32_t None(uint32_t* count)
    {
        *count = 0;
        return 0;
    }
    kodo::video_frame_struct_ m_format;
    uint64_t m_stride;
    SampleMemory m_memory;
    uint32_t m_refs = 1;
};

// Reads every byte of every plane of what it gets, as the encoder would.
class CountingDeliverer final : public kodo::IVyrVideoDeliverer {
public:
    uint32_t AddRef() override { return 2; }
    uint32_t Release() override { return 1; }
    int32_t QueryInterface(const kodo::VyrInterfaceId&, void** out) override
    {
        if (out)
            *out = nullptr;
        return kodo::VYR_E_NOTIMPL;
    }
    int32_t DeliverImage(kodo::IVyrVideoSample* sample) override
    {
        ++pictures;
        uint8_t* data = nullptr;
        uint64_t length = 0;
        zeqfuzz::Require(sample->GetDataPointer(&data) == 0 && sample->GetDataLength(&length) == 0);
        if (data)
            sum = sum + ReadAll(data, static_cast<size_t>(length));
        return 0;
    }
    int32_t DeliverEnd() override { return 0; }
    uint64_t pictures = 0;
    volatile uint32_t sum = 0;
};

struct Harness {
    Harness()
    {
        corekit::set_external_trace_mask(4); // build every line
        corekit::testing::SetThread0Mode(corekit::testing::Thread0Mode::Manual);
        zeqfuzz::QuietFixture();
        zeqfuzz::Require(ZeqInit(0) == ZEQ_S_OK);
        zeq::setKodoHook(new zeq::CZeqKodoHook());
        track = new zeqtest::ShareTrackHarness();
        track->AddRef();
        zeqfuzz::Require(track->Init(7) == ZEQ_S_OK);
        track->SwapCaptureEngine(&engine);
        zeqfuzz::Require(track->Start(false) == ZEQ_S_OK);
        void* view = nullptr;
        zeqfuzz::Require(track->VideoProcessor()->QueryInterface(kodo::VYRIID_IVyrVideoProvider, &view) == 0);
        auto* provider = static_cast<kodo::IVyrVideoProvider*>(view);
        zeqfuzz::Require(provider->AppendDeliverer(&counter) == 0);
        provider->Release();
    }
    zeqtest::RecordingScreenCaptureEngine engine;
    CountingDeliverer counter;
    zeqtest::ShareTrackHarness* track = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Harness& harness = zeqfuzz::TheHarness<Harness>();
    zeqfuzz::Reader in{data, size};
    while (in.More()) {
        kodo::video_frame_struct_ format{};
        format.eRawType = in.Take8() % 21;
        format.iWidth = static_cast<int64_t>(in.Take32() % 2100) - 8;
        format.iHeight = static_cast<int64_t>(in.Take32() % 1200) - 8;
        format.uTimestamp = in.Take32();
        const uint64_t stride = in.Take32() % 9000;
        const uint32_t length = in.Take32() % kMaxBytes;
        const uint8_t landscape = in.Take8();
        const auto targetWidth = static_cast<int32_t>(in.Take32() % 2100) - 8;
        const auto targetHeight = static_cast<int32_t>(in.Take32() % 1200) - 8;
        harness.track->SetLandscapeForce((landscape & 1) != 0);
        harness.track->SetCaptureRequire(targetWidth, targetHeight);
        harness.track->SetEncodeMax(targetWidth, targetHeight);
        harness.track->SetOverVideoPipeline((landscape & 2) != 0);
        FuzzSample sample(format, stride, length);
        static_cast<void>(harness.track->DeliverImage(&sample));
    }
    // The capture engine's record of the track's calls would grow with
    // every picture of the run.
    harness.engine.Clear();
    zeqfuzz::Quiesce({true});
    return 0;
}
