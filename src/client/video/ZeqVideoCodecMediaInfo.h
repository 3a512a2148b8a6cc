#pragma once
#include <cstdint>

#include "ZeqVideoMediaInfo.h"
#include "zeq/ZeqMediaTypes.h"

namespace zeq {

// The codec kinds of the video media information: the codec type of their
// records, the temporal flag of their layer calculation and the class name
// their trace lines carry.

// H.264 capabilities: two temporal layers.
struct ZeqVideoAVCKind {
    static constexpr const char* kClassName = "CZeqVideoAVCMediaInfo";
    static constexpr ZeqCodecType kCodecType = ZeqCodecType_H264;
    static constexpr int32_t kTemporalScalable = 0;
};

// H.264 SVC capabilities: three temporal layers above 18 frames per
// second; the getter always asks for one record per spatial layer.
struct ZeqVideoSVCKind {
    static constexpr const char* kClassName = "CZeqVideoSVCMediaInfo";
    static constexpr ZeqCodecType kCodecType = ZeqCodecType_Video1;
    static constexpr int32_t kTemporalScalable = 1;
};

// AV1 capabilities, announced with the H.264 layer parameters of the same sizes.
struct ZeqVideoAV1Kind {
    static constexpr const char* kClassName = "CZeqVideoAV1MediaInfo";
    static constexpr ZeqCodecType kCodecType = ZeqCodecType_AV1;
    static constexpr int32_t kTemporalScalable = 0;
};

// The media information of one codec kind. Made for the three kinds above
// only (ZeqVideoCodecMediaInfo.cpp).
template <class Kind>
class CZeqVideoCodecMediaInfo final : public CZeqVideoMediaInfo {
public:
    CZeqVideoCodecMediaInfo();
    ~CZeqVideoCodecMediaInfo() override;

    ZEQRESULT Uninit() override;
    void UpdateMediaCapabilities() override;
};

extern template class CZeqVideoCodecMediaInfo<ZeqVideoAVCKind>;
extern template class CZeqVideoCodecMediaInfo<ZeqVideoSVCKind>;
extern template class CZeqVideoCodecMediaInfo<ZeqVideoAV1Kind>;

using CZeqVideoAVCMediaInfo = CZeqVideoCodecMediaInfo<ZeqVideoAVCKind>;
using CZeqVideoSVCMediaInfo = CZeqVideoCodecMediaInfo<ZeqVideoSVCKind>;
using CZeqVideoAV1MediaInfo = CZeqVideoCodecMediaInfo<ZeqVideoAV1Kind>;

} // namespace zeq
