/*
 * Turns the engine's source channel reports into the application's records: an encode
 * configuration for the largest layer, a width and height from one packed value, and a bandwidth
 * record for the streams. For a bandwidth report, NotifyStreamBandwidthOf passes
 * NotifyLocalVideoObserversOf a callback that fills a record and hands it to one observer. No
 * state is kept between calls.
 */
#include "ZeqVideoSourceReports.h"

#include <algorithm>
#include <cstring>

namespace zeq {

_tagVideoEncodeConfiguration LargestEncodedLayer(const kodo::VyrEncodedParameter& p)
{
    _tagVideoEncodeConfiguration chosen{};
    uint64_t width = 0;
    uint64_t height = 0;
    const int32_t count = p.iLayerCount;
    // Bounds only the reading: a count of 8 reads six layers, yet iMaxSpacialLayer still becomes
    // 8. A count of zero or less reads none and leaves the size 0x0.
    const int32_t readable = std::min<int32_t>(count, kodo::kVyrEncodedParameterLayers);
    for (int32_t i = 0; i < readable; ++i) {
        // For 640x360, 1280x720, 1280x720 the second layer wins; the third is neither wider nor
        // taller, so the second's frame rate stays.
        if (p.uWidth[i] > width || p.uHeight[i] > height) {
            width = p.uWidth[i];
            height = p.uHeight[i];
            chosen.iMaxFrameRate = p.fFrameRate[i];
        }
    }
    chosen.iMaxWidth = static_cast<uint32_t>(width);
    chosen.iMaxHeight = static_cast<uint32_t>(height);
    chosen.iMaxSpacialLayer = static_cast<uint32_t>(count);
    return chosen;
}

EncodedPictureSize UnpackEncodedPictureSize(unsigned long value)
{
    // For example, 0x02D00500 gives width 0x0500 = 1280 and height 0x02D0 = 720.
    return {static_cast<uint32_t>(value & 0xFFFFu), static_cast<uint32_t>((value >> 16) & 0xFFFFu)};
}

void FillStreamBandwidthInfo(ZeqStreamBandwidthInfo& info, uint32_t label, unsigned int count,
                             const kodo::tagStreamInfo* streams, bool withReserved)
{
    std::memset(&info, 0, sizeof info);
    info.uTrackLabel = label;
    const uint32_t written = streams ? std::min<uint32_t>(count, kZeqMaxBandwidthStreams) : 0;
    info.uNumStreams = written;
    for (uint32_t i = 0; i < written; ++i) {
        const kodo::tagStreamInfo& from = streams[i];
        ZeqStreamBandwidthEntry& to = info.stStreams[i];
        to.uDID = from.uDID;
        to.uStreamValue = from.uStreamValue;
        to.uStreamValue2 = from.uStreamValue2;
        to.uVIDCount = from.uVIDCount;
        // Only the pointer is copied, so the entry refers to the same VID list as the engine's
        // record.
        to.pVIDs = from.pVIDs;
        to.uReserved3 = withReserved ? from.uReserved3 : 0;
        to.uBandwidth = from.uBandwidth;
    }
}

ZEQRESULT NotifyStreamBandwidthOf(CZeqObserverManager* manager, const char* where, const void* object, uint32_t label,
                                  unsigned int count, const kodo::tagStreamInfo* streams, bool withReserved)
{
    ZEQ_TRACE_INFO_LINE(where << ", uNumStreams = " << count << self(object));
    return NotifyLocalVideoObserversOf(manager, where, where, object, [=](IZeqLocalVideoTrackObserver* observer) {
        // Built anew in each call, so what one observer writes into its record does not reach the
        // next.
        ZeqStreamBandwidthInfo info;
        FillStreamBandwidthInfo(info, label, count, streams, withReserved);
        (void)observer->OnStreamBandwidthUpdate(&info);
        ZEQ_TRACE_INFO_LINE(where << ", OnStreamBandwidthUpdate called, pLocalObs = "
                                  << static_cast<const void*>(observer) << self(object));
    });
}

} // namespace zeq
