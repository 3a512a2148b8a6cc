#pragma once
#include "ZeqVideoMediaInfo.h"

namespace zeq {

// H.264 capabilities: two temporal layers.
class CZeqVideoAVCMediaInfo : public CZeqVideoMediaInfo {
public:
    CZeqVideoAVCMediaInfo();
    ~CZeqVideoAVCMediaInfo() override;

    ZEQRESULT Uninit() override;
    void UpdateMediaCapabilities() override;
};

} // namespace zeq
