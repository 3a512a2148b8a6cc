// Sends arbitrary events into both video send tracks (the camera track and
// the external-input track, chosen by the first byte): any event
// value, any record size and bytes, the filter data and VID pointers aimed at
// input bytes of the count the record claims (cut to what the input holds).
// The record is allocated at exactly the size given, so ASan catches a read
// beyond it, and the track must never write it.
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
#include "ZeqLocalVideoExternalTrack.h"
#include "ZeqLocalVideoTrack.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "zeq/ZeqTrackEventRecords.h"

namespace {

struct Rig {
    Rig()
    {
        corekit::set_external_trace_mask(4); // build every line
        corekit::testing::SetThread0Mode(corekit::testing::Thread0Mode::Manual);
        zeqfuzz::QuietFixture();
        track = new zeq::CZeqLocalVideoExternalTrack();
        track->AddRef();
        zeqfuzz::Require(track->Init(zeq::Zeq_SourceType_Meeting_Camera) == ZEQ_S_OK);
        camera = new zeq::CZeqLocalVideoTrack();
        camera->AddRef();
        zeqfuzz::Require(camera->Init(1) == ZEQ_S_OK);
    }
    zeq::CZeqLocalVideoExternalTrack* track = nullptr;
    zeq::CZeqLocalVideoTrack* camera = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Rig& rig = zeqfuzz::TheHarness<Rig>();
    zeqfuzz::Reader in{data, size};
    const bool toCamera = (in.Take8() & 1) != 0;
    const auto event = static_cast<zeq::ZeqTrackEvent>(in.Take8() % 16);
    const uint32_t recordSize = in.Take8() % 40;
    const bool nullRecord = (in.Take8() & 1) != 0;
    std::vector<uint8_t> record(recordSize);
    for (uint8_t& b : record)
        b = in.Take8();
    // What is left of the input is the data the record's pointers reach.
    uint8_t* rest = const_cast<uint8_t*>(data) + in.pos;
    const size_t left = size - in.pos;
    if (event == zeq::ZeqTrackEvent_SendingFilterInfo && recordSize == sizeof(zeq::ZeqTrackSendingFilterInfo)) {
        zeq::ZeqTrackSendingFilterInfo info;
        std::memcpy(&info, record.data(), sizeof info);
        info.infoDataLen = static_cast<uint32_t>(info.infoDataLen % (left + 1));
        info.infoData = (info.totalLen & 1) ? nullptr : rest;
        if (!info.infoData)
            info.infoDataLen = 0;
        std::memcpy(record.data(), &info, sizeof info);
    }
    if (event == zeq::ZeqTrackEvent_StreamInfo && recordSize == sizeof(zeq::ZeqTrackStreamInfo)) {
        zeq::ZeqTrackStreamInfo info;
        std::memcpy(&info, record.data(), sizeof info);
        info.vidCount = static_cast<uint8_t>(info.vidCount % (left < 255 ? left + 1 : 256));
        info.vidArray = (info.did & 1) ? nullptr : rest;
        std::memcpy(record.data(), &info, sizeof info);
    }
    const std::vector<uint8_t> before = record;
    void* value = nullRecord ? nullptr : (record.empty() ? static_cast<void*>(rest) : record.data());
    if (toCamera)
        (void)rig.camera->SendEvent(event, value, recordSize);
    else
        (void)rig.track->SendEvent(event, value, recordSize);
    zeqfuzz::Require(record == before);
    zeqfuzz::Quiesce({true});
    return 0;
}
