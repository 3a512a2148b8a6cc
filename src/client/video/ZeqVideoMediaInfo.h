#pragma once
#include <cstdint>
#include <memory>

#include "ZeqUnknown.h"
#include "zeq/IZeqMediaInfo.h"
#include "zeq/ZeqVideoMediaCapability.h"

namespace zeq {

// What one video codec can send: one capability record per spatial layer
// (or one for the largest layer without simulcast), filled by the H.264
// layer calculation. Made, flagged and initialised by the video getter,
// then only read. The codec classes set the codec type and the temporal
// flag they compute with.
class CZeqVideoMediaInfo : public CZeqUnknown, public IZeqMediaInfo {
public:
    CZeqVideoMediaInfo();
    ~CZeqVideoMediaInfo() override;
    CZeqVideoMediaInfo(const CZeqVideoMediaInfo&) = delete;
    CZeqVideoMediaInfo& operator=(const CZeqVideoMediaInfo&) = delete;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    ZEQRESULT SetEnableSimulcast(bool bEnable) override;
    ZEQRESULT GetMediaType(ZeqMediaType& eMediaType) override;
    ZEQRESULT GetCapabilityNumber(int& iNumber) override;
    ZEQRESULT GetMediaCapabilities(int iIndex, ZeqMediaBaseCapability* pCapability, int iSize) override;

    // From single values: `iMaxLayerNumber` records (at most 6, none for 0
    // or less), each half the size of the next, the last one full size.
    // Always succeeds.
    virtual ZEQRESULT Init(int iMaxWidth, int iMaxHeight, float fMaxFrameRate, int iMaxLayerNumber);
    // From the application's maximum record; ZEQ_E_FAIL, with nothing
    // changed, for a layer count outside 1 to 6 or an empty largest layer.
    virtual ZEQRESULT Init(_ZeqMediaInfo_VideoMax stVideoMax);
    virtual ZEQRESULT Uninit();
    virtual void UpdateMediaCapabilities() = 0;

protected:
    // Codec type on every record, then the layer calculation over them.
    void ComputeCapabilities(int32_t iTemporalScalable);
    void ReleaseCapabilities();

    ZeqCodecType m_eCodecType = static_cast<ZeqCodecType>(0);
    bool m_bEnableSimulcast = false;
    int32_t m_iMaxWidth = 0;
    int32_t m_iMaxHeight = 0;
    float m_fMaxFrameRate = 0.0f;
    int32_t m_iMaxLayerNumber = 0;
    int32_t m_iCapabilityNumber = 0;
    std::unique_ptr<ZeqVideoMediaCapability[]> m_pCapabilities;

private:
    [[nodiscard]] bool MakeCapabilities(int32_t count);
    void TraceInitEnd();
};

} // namespace zeq
