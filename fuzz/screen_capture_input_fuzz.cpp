// Drives the screen-capture frame road with what a framework may hand it:
// buffer requests to the library's buffer factory (any format, size, stride
// and timestamp) and frames of any format, size, stride and data length,
// with or without such a buffer, with any update rectangle, handed to a
// capture engine's sink; and what an application may push into a started
// external capture engine (any format record with any data). Every sample the receivers get is read over its
// whole data length, so ASan catches a sample re-pointed or copied beyond
// the frame's memory.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzInput.h"
#include "VideoSampleBufferFactory.h"
#include "ZeqDkExternalScreenCaptureEngine.h"
#include "ZeqDkScreenCaptureEngine.h"
#include "corekit/trace.h"
#include "fakes/FakeShareFrame.h"
#include "kodo/IVyrVideoDeliverer.h"
#include "kodo/IVyrVideoSample.h"
#include "zeq/ZeqClientApi.h"

namespace {

// Reads every byte a sample claims to hold.
uint32_t TouchSample(kodo::IVyrVideoSample* sample)
{
    uint8_t* data = nullptr;
    uint64_t length = 0;
    zeqfuzz::Require(sample->GetDataPointer(&data) == 0 && sample->GetDataLength(&length) == 0);
    volatile uint32_t sum = 0;
    for (uint64_t i = 0; data && i < length; ++i)
        sum = sum + data[i];
    return sum;
}

class TouchingOwner final : public zeq::IZeqDkScreenCaptureEngineDeliverer {
public:
    ZEQRESULT DeliverImage(kodo::IVyrVideoSample* sample) override
    {
        static_cast<void>(TouchSample(sample));
        return ZEQ_S_OK;
    }
};

class TouchingDeliverer final : public kodo::IVyrVideoDeliverer {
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
        static_cast<void>(TouchSample(sample));
        return 0;
    }
    int32_t DeliverEnd() override { return 0; }
};

constexpr uint32_t kMaxBytes = 1u << 22;

int32_t Small(uint32_t v, uint32_t limit) { return static_cast<int32_t>(v % limit) - 8; }

struct Harness {
    Harness()
    {
        corekit::set_external_trace_mask(4); // build every line
        zeqfuzz::Require(ZeqInit(0) == ZEQ_S_OK);
        engine = static_cast<zeq::CZeqDkScreenCaptureEngine*>(zeq::ZeqCreateScreenCaptureEngine(&owner));
        zeqfuzz::Require(engine->AppendVideoDeliverer(&deliverer) == ZEQ_S_OK);
        external =
            static_cast<zeq::CZeqDkExternalScreenCaptureEngine*>(zeq::ZeqCreateScreenExternalCaptureEngine(&owner));
        zeqfuzz::Require(external->AppendVideoDeliverer(&deliverer) == ZEQ_S_OK);
        zeqfuzz::Require(external->Start() == ZEQ_S_OK);
    }
    TouchingOwner owner;
    TouchingDeliverer deliverer;
    zeq::CZeqDkScreenCaptureEngine* engine = nullptr;
    zeq::CZeqDkExternalScreenCaptureEngine* external = nullptr;
};

// A format record of any kind with data of any length, pushed into the
// started external engine.
void PushFrame(Harness& harness, zeqfuzz::Reader& in, uint8_t kind, int32_t width, int32_t height, int32_t stride,
               uint32_t timestamp)
{
    zeq::_tagVideoRawFormatWithStride record;
    std::memset(&record, 0, sizeof record);
    record.stVideoRawFormat.eRawType = static_cast<int32_t>(in.Take8() % 24);
    record.stVideoRawFormat.iWidth = width;
    record.stVideoRawFormat.iHeight = height;
    record.stVideoRawFormat.fFrameRate = 15.0f;
    record.stVideoRawFormat.uReserved1 = timestamp;
    record.iStride = stride;
    record.bPlaneFlag = in.Take8();
    for (int i = 0; i < 4; ++i)
        record.iPlaneStride[i] = Small(in.Take32(), 9000);
    const auto type = static_cast<zeq::ZeqMediaFormatType>(kind % 3 == 0 ? 3 : (kind % 3 == 1 ? 4 : kind));
    std::vector<uint8_t> pixels(in.Take32() % kMaxBytes, 0x3C);
    void* format = type == zeq::ZeqMediaFormatVideoRaw ? static_cast<void*>(&record.stVideoRawFormat)
                                                       : static_cast<void*>(&record);
    static_cast<void>(harness.external->InputMediaData(
        0, type, format, pixels.empty() ? nullptr : pixels.data(), static_cast<uint32_t>(pixels.size())));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Harness& harness = zeqfuzz::TheHarness<Harness>();
    zeqfuzz::Reader in{data, size};
    zeq::ShareFrameBufferFactory* factory = zeq::GetVideoSampleBufferFactory();
    std::vector<zeq::ShareFrameBuffer*> buffers;
    while (in.More()) {
        const uint8_t op = in.Take8() % 3;
        const uint8_t kind = in.Take8();
        const auto format = static_cast<zeq::SHARE_FRAME_FORMAT>(static_cast<int32_t>(kind % 9) - 1);
        const int32_t width = Small(in.Take32(), 2200);
        const int32_t height = Small(in.Take32(), 1300);
        const int32_t stride = Small(in.Take32(), 9000);
        const uint32_t timestamp = in.Take32();
        if (op == 0) {
            // A buffer request, as the framework makes one per frame.
            if (zeq::ShareFrameBuffer* buffer = factory->CreateBuffer(format, width, height, stride, timestamp))
                buffers.push_back(buffer);
            continue;
        }
        if (op == 2) {
            PushFrame(harness, in, kind, width, height, stride, timestamp);
            continue;
        }
        // A frame: its own pixel memory, or the latest buffer's.
        zeqtest::FakeShareFrame frame;
        frame.format = format;
        frame.width = width;
        frame.height = height;
        frame.stride = stride;
        frame.timestamp = timestamp;
        const uint32_t claimed = in.Take32() % kMaxBytes;
        const bool withBuffer = (in.Take8() & 1) && !buffers.empty();
        if (withBuffer) {
            zeq::ShareFrameBuffer* buffer = buffers.back();
            frame.buffer = buffer;
            frame.data = static_cast<uint8_t*>(buffer->GetData());
            // The framework fills at most what the buffer holds.
            frame.length = static_cast<int32_t>(std::min<uint64_t>(claimed, buffer->GetDataLength()));
        } else {
            frame.pixels.assign(claimed, 0x5A);
            frame.data = frame.pixels.empty() ? nullptr : frame.pixels.data();
            frame.length = static_cast<int32_t>(claimed);
        }
        zeq::TAVRect rect{
            Small(in.Take32(), 2400), Small(in.Take32(), 1400), Small(in.Take32(), 2400), Small(in.Take32(), 1400)};
        harness.engine->OnCaptureData(&frame, rect);
    }
    for (zeq::ShareFrameBuffer* buffer : buffers)
        buffer->Release();
    return 0;
}
