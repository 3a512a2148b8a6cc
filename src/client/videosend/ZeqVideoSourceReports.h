#pragma once
#include <cstdint>

#include "ZeqObserverManager.h"
#include "ZeqTrace.h"
#include "kodo/IVyrVideoSourceChannelNotifySink.h"
#include "zeq/IZeqLocalVideoTrackObserver.h"
#include "zeq/ZeqLocalVideoRecords.h"

namespace zeq {

// What both video send tracks read from their source channel's reports.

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
[[nodiscard]] ZEQRESULT NotifyLocalVideoObserversOf(CZeqObserverManager* manager, const char* prefix,
                                                    const char* where, const void* object, F&& fn)
{
    if (!manager) {
        ZEQ_TRACE_ERROR_LINE(prefix << ", Invalid pointer, m_pObserverManager = NULL" << self(object));
        return ZEQ_E_POINTER;
    }
    (void)manager->notifyObservers<IZeqLocalVideoTrackObserver>(where, fn);
    return ZEQ_S_OK;
}

} // namespace zeq
