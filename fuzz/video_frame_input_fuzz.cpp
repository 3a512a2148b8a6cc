// Pushes arbitrary frames into a live external-input video track bound to a
// video session: both InputMediaData forms, any format kind, format records
// and data of any content and length (package format blocks of any size),
// encoded frames of any codec and bytes. Sides are kept below 512 pixels so
// that a sample stays small; everything else comes from the input. ASan
// catches a read beyond a format block, the data or a sample.
//
// The fixture lives for the run. Thread 0 runs in Manual mode and, with the
// notifications of the source channels, finishes before each input returns
// (Quiesce.h), so that no thread works on after it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzInput.h"
#include "Quiesce.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "zeq/IZeqExternalInputter.h"
#include "zeq/IZeqLocalVideoExternalTrack.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqMediaPackage.h"
#include "zeq/IZeqMediaPackageAllocator.h"
#include "zeq/IZeqMediaSession.h"
#include "zeq/IZeqMediaTransport.h"
#include "zeq/ZeqClientApi.h"

namespace {

class DroppingTransport final : public zeq::IZeqMediaTransport {
public:
    ZEQRESULT SendRTPPacket(zeq::IZeqMediaPackage*) override { return ZEQ_S_OK; }
    ZEQRESULT SendRTCPPacket(zeq::IZeqMediaPackage*) override { return ZEQ_S_OK; }
};

struct Rig {
    Rig()
    {
        corekit::set_external_trace_mask(4);
        corekit::testing::SetThread0Mode(corekit::testing::Thread0Mode::Manual);
        zeqfuzz::QuietFixture();
        zeqfuzz::Require(ZeqInit(0) == ZEQ_S_OK);
        zeqfuzz::Require(ZeqCreateMediaEngineEx(&engine, false, 101, false) == ZEQ_S_OK);
        zeqfuzz::Require(engine->CreateMediaSession(zeq::ZeqSessionType_Video, &session) == ZEQ_S_OK);
        zeqfuzz::Require(session->SetTransport(&transport) == ZEQ_S_OK);
        zeqfuzz::Require(engine->CreateLocalVideoExternalTrack(&track, static_cast<zeq::ZeqSourceType>(5)) == ZEQ_S_OK);
        zeqfuzz::Require(track->SetTrackLabel(10) == ZEQ_S_OK);
        zeqfuzz::Require(session->AddTrack(track) == ZEQ_S_OK);
        zeqfuzz::Require(track->Start(false) == ZEQ_S_OK);
        zeqfuzz::Require(track->GetExternalInputter(&inputter) == ZEQ_S_OK && inputter);
        zeqfuzz::Require(ZeqCreateMediaPackageAllocator(0, &packages) == ZEQ_S_OK);
    }
    DroppingTransport transport;
    zeq::IZeqMediaEngine* engine = nullptr;
    zeq::IZeqMediaSession* session = nullptr;
    zeq::IZeqLocalVideoExternalTrack* track = nullptr;
    zeq::IZeqExternalInputter* inputter = nullptr;
    zeq::IZeqMediaPackageAllocator* packages = nullptr;
};

constexpr size_t kRecordRoom = 176;

// The format record from the input; raw kinds get sides below 512.
void FillFormat(zeqfuzz::Reader& in, uint8_t (&record)[kRecordRoom], int32_t kind)
{
    std::memset(record, 0, sizeof record);
    const size_t take = in.size - in.pos < sizeof record ? in.size - in.pos : sizeof record;
    std::memcpy(record, in.data + in.pos, take);
    in.pos += take;
    if (kind == 3 || kind == 4) {
        int32_t side = 0;
        for (size_t at : {size_t{4}, size_t{8}}) {
            std::memcpy(&side, record + at, sizeof side);
            side = static_cast<int32_t>(static_cast<uint32_t>(side) % 512);
            std::memcpy(record + at, &side, sizeof side);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Rig& rig = zeqfuzz::TheHarness<Rig>();
    zeqfuzz::Reader in{data, size};
    while (in.More()) {
        const uint8_t op = in.Take8();
        const int32_t kind = static_cast<int32_t>(in.Take8() % 8);
        uint8_t record[kRecordRoom];
        FillFormat(in, record, kind);
        const uint32_t length = in.Take32() % 600000;
        std::vector<uint8_t> bytes(length);
        const size_t take = in.size - in.pos < length ? in.size - in.pos : length;
        if (take)
            std::memcpy(bytes.data(), in.data + in.pos, take);
        in.pos += take;
        if (op & 1) {
            (void)rig.inputter->InputMediaData(
                0, static_cast<zeq::ZeqMediaFormatType>(kind), record, bytes.empty() ? nullptr : bytes.data(), length);
            continue;
        }
        // The package form with a format block of any size up to the record.
        const uint32_t formatSize = in.Take8() % (kRecordRoom + 1);
        zeq::IZeqMediaPackage* package = nullptr;
        if (rig.packages->GetPackage(static_cast<zeq::ZeqMediaFormatType>(kind), formatSize, length + 1, &package) !=
                ZEQ_S_OK ||
            !package)
            continue;
        uint8_t* format = nullptr;
        uint8_t* block = nullptr;
        (void)package->GetFormatPointer(&format);
        (void)package->GetDataPointer(&block);
        if (format && formatSize)
            std::memcpy(format, record, formatSize);
        if (block && length)
            std::memcpy(block, bytes.data(), length);
        (void)package->SetDataLength(length);
        (void)rig.inputter->InputMediaData(package);
        package->Release();
    }
    zeqfuzz::Quiesce({true});
    return 0;
}
