#pragma once
#include "ZeqVideoMediaInfo.h"

namespace zeq {

// AV1 capabilities, announced with the H.264 layer parameters of the same sizes.
class CZeqVideoAV1MediaInfo : public CZeqVideoMediaInfo {
public:
    CZeqVideoAV1MediaInfo();
    ~CZeqVideoAV1MediaInfo() override;

    ZEQRESULT Uninit() override;
    void UpdateMediaCapabilities() override;
};

} // namespace zeq
