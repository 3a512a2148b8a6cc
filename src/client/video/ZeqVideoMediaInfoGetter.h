#pragma once
#include "ZeqUnknown.h"
#include "zeq/IZeqMediaInfoGetter.h"
#include "zeq/ZeqVideoMediaCapability.h"

namespace zeq {

// Hands out the video media information of the three codec kinds (index 0
// AVC, 1 SVC, 2 AV1), each made anew from the maximum record stored at that
// moment. The record is not guarded: SetConfig and GetMediaInfo on one
// getter do not run at the same time.
class CZeqVideoMediaInfoGetter : public IZeqMediaInfoGetter, public CZeqUnknown {
public:
    CZeqVideoMediaInfoGetter();
    ~CZeqVideoMediaInfoGetter() override;
    CZeqVideoMediaInfoGetter(const CZeqVideoMediaInfoGetter&) = delete;
    CZeqVideoMediaInfoGetter& operator=(const CZeqVideoMediaInfoGetter&) = delete;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    ZEQRESULT SetConfig(ZeqMediaInfoConfiguration eConfig, void* pValue, int iSize) override;
    ZEQRESULT GetInfoNumber(int& iNumber) override;
    ZEQRESULT GetMediaInfo(int iIndex, IZeqMediaInfo** ppMediaInfo) override;

private:
    _ZeqMediaInfo_VideoMax m_stVideoMax{};
};

// A new getter with one reference for the caller; null only when memory ran out.
IZeqMediaInfoGetter* CreateVideoMediaInfoGetter_();

} // namespace zeq
