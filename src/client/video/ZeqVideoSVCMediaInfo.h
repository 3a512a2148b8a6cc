#pragma once
#include "ZeqVideoMediaInfo.h"

namespace zeq {

// H.264 SVC capabilities: three temporal layers above 18 frames per
// second; the getter always asks for one record per spatial layer.
class CZeqVideoSVCMediaInfo : public CZeqVideoMediaInfo {
public:
    CZeqVideoSVCMediaInfo();
    ~CZeqVideoSVCMediaInfo() override;

    ZEQRESULT Uninit() override;
    void UpdateMediaCapabilities() override;
};

} // namespace zeq
