// Arbitrary parameter calls on every kind of video effect: parameter types,
// sizes (within the record the call passes) and record bytes from the
// input, null records and null sizes included. The portrait effects' filters
// paint a small picture after each call, with whatever background the
// record described. Only the background pointer is chosen by the harness:
// it points at memory of the length the record claims, or is null.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzInput.h"
#include "ZeqVideoPortraitEffect.h"
#include "corekit/trace.h"
#include "kodo/IVyrVideoDeliverer.h"
#include "kodo/IVyrVideoSample.h"
#include "zeq/IZeqVideoEffect.h"

namespace {

constexpr int kTypes[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 11};
constexpr size_t kEffects = sizeof(kTypes) / sizeof(kTypes[0]);
constexpr size_t kRecordRoom = 512;
constexpr size_t kBackgroundRoom = 2048;

struct Harness {
    Harness()
    {
        corekit::set_external_trace_mask(-1);
        zeqfuzz::Require(kodo::CreateVideoSampleAllocator2(64, &allocator, 64, 64) == kodo::VYR_OK);
        for (uint8_t& b : background)
            b = static_cast<uint8_t>(&b - background);
    }
    kodo::IVyrVideoSampleAllocator* allocator = nullptr;
    uint8_t background[kBackgroundRoom];
};

// One picture through the filter of a portrait effect, if it has one.
void Paint(Harness& harness, zeq::IZeqVideoEffect* effect, uint8_t layout)
{
    auto* portrait = dynamic_cast<zeq::CZeqVideoPortraitEffect*>(effect);
    if (!portrait || !portrait->m_pFilter)
        return;
    void* view = nullptr;
    if (portrait->m_pFilter->QueryInterface(kodo::VYRIID_IVyrVideoDeliverer, &view) != kodo::VYR_OK)
        return;
    auto* deliverer = static_cast<kodo::IVyrVideoDeliverer*>(view);
    kodo::video_frame_struct_ format{};
    format.eRawType = layout % 2 ? 11 : 1;
    format.iWidth = 16 + (layout & 6);
    format.iHeight = 12;
    kodo::IVyrVideoSample* picture = nullptr;
    if (harness.allocator->GetVideoSample(format, &picture, 0) == kodo::VYR_OK) {
        uint8_t* data = nullptr;
        uint64_t length = 0;
        picture->GetDataPointer(&data);
        picture->GetDataLength(&length);
        std::memset(data, layout, length);
        deliverer->DeliverImage(picture);
        picture->Release();
    }
    deliverer->Release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Harness& harness = zeqfuzz::TheHarness<Harness>();
    zeq::IZeqVideoEffect* effects[kEffects] = {};
    for (size_t i = 0; i < kEffects; ++i)
        static_cast<void>(ZeqCreateVideoEffect(static_cast<zeq::ZeqVideoEffectType>(kTypes[i]), &effects[i]));

    zeqfuzz::Reader in{data, size};
    alignas(8) uint8_t record[kRecordRoom];
    for (int calls = 0; in.More() && calls < 64; ++calls) {
        zeq::IZeqVideoEffect* effect = effects[in.Take8() % kEffects];
        const uint8_t flags = in.Take8();
        const auto type = static_cast<zeq::ZeqVideoEffectType>(static_cast<int32_t>(in.Take8()) - 8);
        int recordSize = static_cast<int>(in.Take32() % (kRecordRoom + 17)) - 16;
        std::memset(record, 0, sizeof(record));
        const size_t filled = static_cast<size_t>(in.Take8()) * 2;
        for (size_t i = 0; i < filled && in.More(); ++i)
            record[i] = in.Take8();
        // The background the record points at: null or room of its length.
        zeq::ZeqPortraitEffectParam fields;
        std::memcpy(&fields, record, sizeof(fields));
        fields.pBackgroundData = (flags & 8) ? nullptr : harness.background;
        fields.uBackgroundLength = (flags & 8) ? 0 : fields.uBackgroundLength % (kBackgroundRoom + 1);
        std::memcpy(record, &fields, sizeof(fields));
        void* param = (flags & 1) ? nullptr : record;
        int* sizePointer = (flags & 2) ? nullptr : &recordSize;
        if (!effect)
            continue;
        if (flags & 4)
            static_cast<void>(effect->GetEffectParam(type, param, sizePointer));
        else
            static_cast<void>(effect->SetEffectParam(type, param, sizePointer));
        Paint(harness, effect, flags >> 4);
    }

    for (zeq::IZeqVideoEffect* effect : effects) {
        if (!effect)
            continue;
        // Whatever happened, the stored record reads back whole.
        zeq::ZeqPortraitEffectParam stored{};
        int storedSize = static_cast<int>(sizeof(stored));
        if (dynamic_cast<zeq::CZeqVideoPortraitEffect*>(effect)) {
            zeqfuzz::Require(effect->GetEffectParam(static_cast<zeq::ZeqVideoEffectType>(3), &stored, &storedSize) ==
                             ZEQ_S_OK);
            zeqfuzz::Require(std::memchr(stored.szModelVersion, 0, sizeof(stored.szModelVersion)) != nullptr);
        }
        zeqfuzz::Require(effect->Release() == 0);
    }
    return 0;
}
