#pragma once
#include <vector>

#include "ZeqUnknown.h"
#include "zeq/IZeqMediaInfo.h"

namespace zeq {

class CZeqAudioCodec;

// The media information of one audio codec of the call's engine: the codec
// is its one capability.
class CZeqAudioMediaInfo : public IZeqMediaInfo, public CZeqUnknown {
public:
    // Holds a reference on `pCodec`; without one the object stays empty.
    explicit CZeqAudioMediaInfo(CZeqAudioCodec* pCodec);
    ~CZeqAudioMediaInfo() override;
    CZeqAudioMediaInfo(const CZeqAudioMediaInfo&) = delete;
    CZeqAudioMediaInfo& operator=(const CZeqAudioMediaInfo&) = delete;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    ZEQRESULT SetEnableSimulcast(bool bEnable) override;
    ZEQRESULT GetMediaType(ZeqMediaType& eMediaType) override;
    ZEQRESULT GetCapabilityNumber(int& iNumber) override;
    ZEQRESULT GetMediaCapabilities(int iIndex, ZeqMediaBaseCapability* pCapability, int iSize) override;

    // Appends a codec of the object's own codec type (with a reference);
    // any other codec is ignored.
    void AddCapbility(CZeqAudioCodec* pCodec);

private:
    const ZeqMediaType m_eMediaType = ZeqMediaType_Audio;
    CZeqAudioCodec* m_pCodec = nullptr;
    std::vector<CZeqAudioCodec*> m_capabilities;
};

} // namespace zeq
