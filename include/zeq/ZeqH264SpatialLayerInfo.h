#pragma once
#include <cstddef>
#include <cstdint>

#include "zeq/ZeqResult.h"
#include "zeq/ZeqVideoMediaCapability.h"

namespace zeq {

// What ZeqGetH264SpatialLayerInfo computes the layers for.
struct ZeqH264SpatialLayerRequest {
    int32_t iTemporalScalable; // 1 allows three temporal layers above 18 frames per second
    int32_t iWidth;            // not read
    int32_t iHeight;           // not read
    float fFrameRate;          // frames per second of the full-rate stream
    int32_t iScaleFrameRate;   // 1 lowers the frame rate of the lower spatial layers
};
static_assert(sizeof(ZeqH264SpatialLayerRequest) == 20, "the layer request is five 32-bit fields");
static_assert(offsetof(ZeqH264SpatialLayerRequest, fFrameRate) == 12, "frame rate at 12");
static_assert(offsetof(ZeqH264SpatialLayerRequest, iScaleFrameRate) == 16, "scaling flag at 16");

} // namespace zeq

extern "C" {

// Fills, for each of `*pLayerCount` spatial layers (lowest first, at most 6),
// the H.264 profile-level-id, macroblock rate, frame size, bit rate and
// temporal frame rates from the layer's width and height. Reads and writes
// nothing else of the records. A count above 6 is set to 6. ZEQ_E_INVALIDARG
// for a null pointer or a count of 0 or less, with nothing written.
ZEQRESULT ZeqGetH264SpatialLayerInfo(const zeq::ZeqH264SpatialLayerRequest* pRequest,
                                     zeq::ZeqVideoMediaCapability* pLayers, int32_t* pLayerCount);

} // extern "C"
