// Drives the external-input video track's two engine sinks with arbitrary
// notifications: any parameter kind and value, encoded-parameter records of
// any layer count, stream arrays of any length with a count that may claim
// more than they hold, and the processing sink's operations. Every bandwidth
// record an observer receives must hold no more than six entries and only
// what the streams gave; ASan catches a read beyond the engine's arrays or
// a write beyond the record.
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
#include "corekit/testing.h"
#include "corekit/trace.h"

namespace {

class CheckingObserver final : public zeq::IZeqLocalVideoTrackObserver {
public:
    ZEQRESULT OnEncoderStateChanged(zeq::IZeqMediaTrack*, int32_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnEncodedResolutionUpdate(uint32_t width, uint32_t height) override
    {
        zeqfuzz::Require(width <= 0xFFFF && height <= 0xFFFF);
        return ZEQ_S_OK;
    }
    ZEQRESULT OnEncodedFrameRateUpdate(uint32_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnStreamBandwidthUpdate(zeq::ZeqStreamBandwidthInfo* info) override
    {
        zeqfuzz::Require(info->uNumStreams <= zeq::kZeqMaxBandwidthStreams && info->uNumStreams <= told &&
                         info->uNumStreams <= given);
        for (uint32_t i = 0; i < info->uNumStreams; ++i)
            zeqfuzz::Require(info->stStreams[i].uDID == streams[i].uDID &&
                             info->stStreams[i].uBandwidth == streams[i].uBandwidth);
        return ZEQ_S_OK;
    }
    ZEQRESULT OnEncoderError(zeq::IZeqMediaTrack*, int32_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnProcessingOutputChanged(kodo::tagVyrVideoSizeInfo*) override { return ZEQ_S_OK; }
    ZEQRESULT OnGestureDetectionResult(int32_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnBrbResult(bool) override { return ZEQ_S_OK; }

    uint32_t told = 0;
    uint32_t given = 0;
    const kodo::tagStreamInfo* streams = nullptr;
};

struct Rig {
    zeq::CZeqLocalVideoExternalTrack* track = nullptr;
    CheckingObserver observer;
};

Rig& TheRig()
{
    static Rig* rig = [] {
        corekit::set_external_trace_mask(4); // build every line
        corekit::testing::SetThread0Mode(corekit::testing::Thread0Mode::Manual);
        zeqfuzz::QuietFixture();
        auto* r = new Rig();
        r->track = new zeq::CZeqLocalVideoExternalTrack();
        r->track->AddRef();
        zeqfuzz::Require(r->track->Init(static_cast<zeq::ZeqSourceType>(5)) == ZEQ_S_OK);
        zeqfuzz::Require(r->track->AddObserver(&r->observer) == ZEQ_S_OK);
        return r;
    }();
    return *rig;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Rig& rig = TheRig();
    zeq::CZeqLocalVideoExternalTrack* track = rig.track;
    kodo::IVyrVideoSourceChannelNotifySink* sink = track;
    kodo::IVyrVideoProcessingNotifySink* processing = track;
    zeqfuzz::Reader in{data, size};
    while (in.More()) {
        const uint8_t op = in.Take8() % 8;
        switch (op) {
        case 0: {
            // Kinds 1, 2 and 8 mostly, any other now and then.
            const uint32_t pick = in.Take32();
            const unsigned long kind = (pick & 3) == 3 ? pick >> 2 : (pick & 3) == 2 ? 8 : (pick & 3) + 1;
            const unsigned long value = (static_cast<unsigned long>(in.Take32()) << 32) | in.Take32();
            if (kind == 8)
                break; // a value is no record; case 1 passes real ones
            (void)sink->OnSourceParameterChanged(in.Take32(), kind, value);
            break;
        }
        case 1: {
            // An encoded-parameter record of exactly its size, filled from the
            // input; or a null one.
            kodo::VyrEncodedParameter record{};
            const size_t take = size - in.pos < sizeof record ? size - in.pos : sizeof record;
            std::memcpy(&record, data + in.pos, take);
            in.pos += take;
            const bool null = take == 0;
            (void)sink->OnSourceParameterChanged(0, 8, null ? 0ul : reinterpret_cast<unsigned long>(&record));
            break;
        }
        case 2: {
            const uint32_t given = in.Take8() % 12;
            const uint32_t told = (in.Take8() & 1) ? given : in.Take32() % 64;
            std::vector<kodo::tagStreamInfo> streams(given);
            for (kodo::tagStreamInfo& s : streams) {
                const size_t take = size - in.pos < sizeof s ? size - in.pos : sizeof s;
                std::memcpy(&s, data + in.pos, take);
                in.pos += take;
            }
            // A count beyond the records is only passed with no records at
            // all (a null array), as the engine never hands out less.
            kodo::tagStreamInfo* array = streams.empty() ? nullptr : streams.data();
            const uint32_t count = array ? (told < given ? told : given) : told;
            rig.observer.told = count;
            rig.observer.given = array ? given : 0;
            rig.observer.streams = array;
            (void)sink->OnNotifyStreamBandwidthChanged(count, array);
            break;
        }
        case 3:
            (void)sink->OnNotifySourceBitrateInfo(in.Take32(), in.Take32(), in.Take32());
            break;
        case 4:
            (void)sink->OnNotifyVideoEncoderBitrateInfo(in.Take32(), in.Take32());
            (void)sink->OnNotifyIDRInfo(in.Take32(), in.Take32(), static_cast<int>(in.Take32()));
            break;
        case 5:
            (void)sink->OnNotifyResDownChangeInfo(in.Take32(), in.Take32(), static_cast<int32_t>(in.Take32()));
            break;
        case 6: {
            kodo::tagVyrVideoSizeInfo info{
                in.Take32(), in.Take32(), in.Take32(), in.Take32(), in.Take32(), in.Take32()};
            (void)processing->OnProcessingOutputChanged(in.Take8() & 1 ? &info : nullptr);
            (void)processing->DisableDenoise(in.Take8() & 1);
            (void)processing->OnTransferSceneChangeType(static_cast<int32_t>(in.Take32()));
            break;
        }
        default:
            (void)sink->OnSourceChannelStateChanged(in.Take32(), in.Take32());
            (void)sink->OnVideoSourceChannelError(in.Take32(), in.Take32());
            (void)track->ReadEncodedParameter();
            (void)track->ReadSourceBandwidth();
            break;
        }
    }
    zeqfuzz::Quiesce({true});
    return 0;
}
