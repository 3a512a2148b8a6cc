#pragma once
#include <cstdint>

#include "zeq/IZeqMediaInfo.h"
#include "zeq/IZeqUnknown.h"

namespace zeq {

// What a getter's SetConfig is given.
enum ZeqMediaInfoConfiguration : int32_t {
    // A _ZeqMediaInfo_VideoMax record: the largest video the application sends.
    ZeqMediaInfoConfiguration_VideoMax = 0,
};

// Hands out one media information object per codec of a media kind.
class IZeqMediaInfoGetter : public IZeqUnknown {
public:
    virtual ZEQRESULT SetConfig(ZeqMediaInfoConfiguration eConfig, void* pValue, int iSize) = 0;
    virtual ZEQRESULT GetInfoNumber(int& iNumber) = 0;
    // A new object with one reference for the caller.
    virtual ZEQRESULT GetMediaInfo(int iIndex, IZeqMediaInfo** ppMediaInfo) = 0;
};

} // namespace zeq
