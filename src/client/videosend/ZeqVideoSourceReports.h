#pragma once
#include <cstdint>

#include "ZeqObserverManager.h"
#include "ZeqTrace.h"
#include "kodo/IVyrVideoSourceChannelNotifySink.h"
#include "zeq/IZeqLocalVideoTrackObserver.h"
#include "zeq/ZeqLocalVideoRecords.h"

namespace zeq {

// What the video send tracks read from their source channel's reports.

// The largest layer of the engine's encoded-parameter record: a later layer
// that is wider, or else taller, replaces the one chosen so far (ties keep
// the earlier one). At most the record's six layers are read; the layer
// count is taken as given.
[[nodiscard]] _tagVideoEncodeConfiguration LargestEncodedLayer(const kodo::VyrEncodedParameter& p);

// The encoded picture size of a size report: width in bits 0-15, height in
// bits 16-31, higher bits ignored.
struct EncodedPictureSize {
    uint32_t width;
    uint32_t height;
};
[[nodiscard]] EncodedPictureSize UnpackEncodedPictureSize(unsigned long value);

// The application's record of the engine's streams: at most six entries
// (a null stream array is none), each entry's bytes 24 to 27 from the
// engine's bytes 28 to 31 only when `withReserved` (the camera track's
// layout; the external-input track leaves them zero).
void FillStreamBandwidthInfo(ZeqStreamBandwidthInfo& info, uint32_t label, unsigned int count,
                             const kodo::tagStreamInfo* streams, bool withReserved);

// Calls `fn` for every IZeqLocalVideoTrackObserver of `manager` in the
// order they were added. No manager: the level-0 line "<prefix>, Invalid
// pointer, m_pObserverManager = NULL" and ZEQ_E_POINTER; no group is
// nobody to tell (ZEQ_S_OK).
template <class F>
[[nodiscard]] ZEQRESULT NotifyLocalVideoObserversOf(CZeqObserverManager* manager, const char* prefix, const char* where,
                                                    const void* object, F&& fn)
{
    if (!manager) {
        ZEQ_TRACE_ERROR_LINE(prefix << ", Invalid pointer, m_pObserverManager = NULL" << self(object));
        return ZEQ_E_POINTER;
    }
    (void)manager->notifyObservers<IZeqLocalVideoTrackObserver>(where, fn);
    return ZEQ_S_OK;
}

// Sorts a source-parameter report by its kind: the encoded picture size,
// the encoded frame rate and the encoded-layer record go to the track's
// three handlers, whose result is the report's; any other kind is 0. A null
// layer record is refused with the level-0 line "<parameterWhere>, Invalid
// pointer, p = NULL" and 0x46004006.
template <class OnSize, class OnFps, class OnLayers>
[[nodiscard]] int32_t DispatchSourceParameter(const void* object, const char* parameterWhere, unsigned long kind,
                                              unsigned long value, OnSize&& onSize, OnFps&& onFps, OnLayers&& onLayers)
{
    switch (kind) {
    case kodo::VYR_SOURCE_CHANNEL_ENCODED_PIC_SIZE:
        return onSize(UnpackEncodedPictureSize(value));
    case kodo::VYR_SOURCE_CHANNEL_ENCODED_FPS:
        return onFps(static_cast<uint32_t>(value));
    case kodo::VYR_SOURCE_CHANNEL_ENCODED_PARAMETER: {
        const auto* layers = reinterpret_cast<const kodo::VyrEncodedParameter*>(value);
        if (!layers) {
            ZEQ_TRACE_ERROR_LINE(parameterWhere << ", Invalid pointer, p = NULL" << self(object));
            return ZEQ_E_POINTER;
        }
        return onLayers(*layers);
    }
    default:
        return ZEQ_S_OK;
    }
}

// Tells every IZeqLocalVideoTrackObserver of `manager` the streams'
// bandwidth, each in a record of its own (FillStreamBandwidthInfo), after
// the level-2 count line "<where>, uNumStreams = <count>"; each call has its
// line. Without a manager: NotifyLocalVideoObserversOf's refusal.
[[nodiscard]] ZEQRESULT NotifyStreamBandwidthOf(CZeqObserverManager* manager, const char* where, const void* object,
                                                uint32_t label, unsigned int count, const kodo::tagStreamInfo* streams,
                                                bool withReserved);

} // namespace zeq
