// Hands the H.264 layer calculation arbitrary requests, layer sizes and
// counts, and a video media information getter arbitrary maximum records.
// The calculation must keep to its fields and its six records and give the
// three levels it can reach; every media information object must hold at
// most six video records of its codec. ASan and UBSan (float conversions
// included) catch the rest.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzInput.h"
#include "ZeqVideoMediaInfoGetter.h"
#include "corekit/trace.h"
#include "zeq/ZeqH264SpatialLayerInfo.h"

using zeqfuzz::Reader;
using zeqfuzz::Require;

namespace {

constexpr int32_t kRecords = 6;

// Reinterprets the bits instead of converting the number, so that NaN, infinities and negative
// rates turn up too: 0x7FC00000 gives a NaN.
float TakeFloat(Reader& in)
{
    const uint32_t bits = in.Take32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Runs one calculation on records with known contents and compares them with a copy taken before
// the call, so that a write to a field or record that should stay untouched shows.
void CalculateLayers(Reader& in)
{
    zeq::ZeqH264SpatialLayerRequest request{};
    request.iTemporalScalable = static_cast<int32_t>(in.Take8() & 1);
    request.iWidth = static_cast<int32_t>(in.Take32());
    request.iHeight = static_cast<int32_t>(in.Take32());
    request.fFrameRate = TakeFloat(in);
    request.iScaleFrameRate = static_cast<int32_t>(in.Take8() & 1);
    const int32_t asked = static_cast<int32_t>(in.Take32());

    zeq::ZeqVideoMediaCapability records[kRecords];
    // A fill other than zero makes a stray write of zeros visible in the comparisons below.
    std::memset(records, 0xA5, sizeof records);
    for (auto& record : records) {
        record.uWidth = in.Take32();
        record.uHeight = in.Take32();
    }
    zeq::ZeqVideoMediaCapability before[kRecords];
    std::memcpy(before, records, sizeof records);

    int32_t count = asked;
    const ZEQRESULT result = ZeqGetH264SpatialLayerInfo(&request, records, &count);
    // A refused call must leave both the count and the records as they were.
    if (asked <= 0) {
        Require(result == ZEQ_E_INVALIDARG && count == asked);
        Require(std::memcmp(records, before, sizeof records) == 0);
        return;
    }
    Require(result == ZEQ_S_OK);
    // Asking for 9 gives 6; asking for 2 gives 2, and records 2 to 5 must then be unchanged.
    Require(count == (asked < kRecords ? asked : kRecords));
    for (int32_t i = 0; i < kRecords; ++i) {
        const auto& got = records[i];
        const auto& was = before[i];
        if (i >= count) {
            Require(std::memcmp(&got, &was, sizeof got) == 0);
            continue;
        }
        Require(std::memcmp(&got, &was, 16) == 0);
        Require(std::memcmp(got.uReserved, was.uReserved, sizeof got.uReserved) == 0);
        // Checked first because the loop below starts at this number: with 1 rate given, slots 1
        // and 2 must still hold the fill.
        Require(got.uFrameRateNumber <= 3);
        for (uint32_t k = got.uFrameRateNumber; k < 3; ++k)
            Require(got.uFrameRates[k] == was.uFrameRates[k]);
        Require(got.uProfileLevelId == 0x42000B || got.uProfileLevelId == 0x42000C || got.uProfileLevelId == 0x420014);
    }
}

// Goes on to ask for media information even when the record was refused, so the getter is also
// tried without an accepted one.
void ReadKinds(Reader& in)
{
    zeq::IZeqMediaInfoGetter* getter = zeq::CreateVideoMediaInfoGetter_();
    Require(getter != nullptr);
    uint8_t record[sizeof(zeq::_ZeqMediaInfo_VideoMax)];
    for (auto& byte : record)
        byte = in.Take8();
    // Mostly the record's own size, now and then another one.
    const uint8_t sizeChoice = in.Take8();
    // Choices from 0xF0 to 0xFF give sizes 48 to 63; any other choice gives the record's real
    // size.
    const int size = sizeChoice < 0xF0 ? static_cast<int>(sizeof record) : static_cast<int>(sizeChoice) - 0xC0;
    const ZEQRESULT set = getter->SetConfig(zeq::ZeqMediaInfoConfiguration_VideoMax, record, size);
    Require(set == (size == static_cast<int>(sizeof record) ? ZEQ_S_OK : ZEQ_E_INVALIDARG));

    // The codec expected at each index, in the order the getter must keep.
    const uint32_t codecs[] = {100, 101, 104};
    for (int index = 0; index < 3; ++index) {
        zeq::IZeqMediaInfo* info = nullptr;
        const ZEQRESULT made = getter->GetMediaInfo(index, &info);
        // Failure is an allowed answer for an index, but it must leave the pointer null; success
        // must bring at least one record.
        Require(made == ZEQ_S_OK || made == ZEQ_E_FAIL);
        if (made != ZEQ_S_OK) {
            Require(info == nullptr);
            continue;
        }
        int number = -1;
        Require(info->GetCapabilityNumber(number) == ZEQ_S_OK);
        Require(number >= 1 && number <= kRecords);
        for (int i = 0; i < number; ++i) {
            zeq::ZeqVideoMediaCapability capability{};
            // The media type is set before the call and must still be 1 after it.
            capability.stBase.eMediaType = 1;
            Require(info->GetMediaCapabilities(i, &capability.stBase, sizeof capability) == ZEQ_S_OK);
            Require(capability.stBase.eMediaType == 1 && capability.eCodecType == codecs[index]);
        }
        zeq::ZeqVideoMediaCapability past{};
        past.stBase.eMediaType = 1;
        // The index just past the last record must be refused.
        Require(info->GetMediaCapabilities(number, &past.stBase, sizeof past) == ZEQ_E_INVALIDARG);
        // A count of 0 shows that the getter kept no reference of its own to the object.
        Require(info->Release() == 0);
    }
    Require(getter->Release() == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    corekit::set_external_trace_mask(-1);
    Reader in{data, size};
    // The lowest bit of the first byte picks one of the two checks, and the bytes after it feed
    // that check alone.
    if (in.Take8() & 1)
        ReadKinds(in);
    else
        CalculateLayers(in);
    return 0;
}
