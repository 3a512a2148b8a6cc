#pragma once
#include "zeq/IZeqUnknown.h"
#include "zeq/ZeqMediaBaseCapability.h"
#include "zeq/ZeqMediaTypes.h"

namespace zeq {

// What one codec of a media kind can do, as a list of capability records.
class IZeqMediaInfo : public IZeqUnknown {
public:
    virtual ZEQRESULT SetEnableSimulcast(bool bEnable) = 0;
    virtual ZEQRESULT GetMediaType(ZeqMediaType& eMediaType) = 0;
    virtual ZEQRESULT GetCapabilityNumber(int& iNumber) = 0;
    // Copies record `iIndex` over `pCapability`, whose head the caller fills
    // with the media type; `iSize` is the size of the media kind's record.
    virtual ZEQRESULT GetMediaCapabilities(int iIndex, ZeqMediaBaseCapability* pCapability, int iSize) = 0;
};

} // namespace zeq
