#pragma once
#include <cstdint>

#include "ZeqUnknown.h"
#include "zeq/IZeqVideoSamplePackage.h"

namespace kodo {
class IVyrVideoSample;
}

namespace zeq {

// One picture of the video engine seen as a media package. The pixels stay
// in the sample, on which the package holds one reference; its format,
// plane layout, mask size and people-focus regions are copied into the
// package's own records when the sample is attached.
class CZeqVideoSamplePackage : public IZeqVideoSamplePackage, public CZeqUnknown {
public:
    static constexpr uint32_t kMaxPeopleFocusRegions = 256;
    static constexpr uint32_t kMaxPlanes = 4;

    CZeqVideoSamplePackage();
    ~CZeqVideoSamplePackage() override;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    ZEQRESULT GetTimestamp(int64_t& timestamp) override;
    // Keeps the low 32 bits.
    ZEQRESULT SetTimestamp(int64_t timestamp) override;
    ZEQRESULT GetFormatType(ZeqMediaFormatType& type) override;
    ZEQRESULT GetFormatSize(uint32_t& size) override;
    ZEQRESULT GetPackageConstant(uint32_t& value) override;
    ZEQRESULT GetFormatPointer(uint8_t** ppFormat) override;
    ZEQRESULT GetDataSize(uint32_t& size) override;
    ZEQRESULT GetDataPointer(uint8_t** ppData) override;
    ZEQRESULT GetDataOffset(uint32_t& offset) override;
    ZEQRESULT GetDataLength(uint32_t& length) override;
    ZEQRESULT SetDataOffset(uint32_t offset) override;
    ZEQRESULT SetDataLength(uint32_t length) override;

    ZEQRESULT ReadPixel(ZeqVideoRawType eType, uint8_t* buffer, uint32_t& size) override;
    ZEQRESULT GetVideoMaskDataSize(uint32_t& size) override;
    ZEQRESULT GetVideoMaskDataPointer(uint8_t** ppMask) override;
    ZEQRESULT GetVideoResampleMaskData(uint8_t* buffer, uint32_t& size, uint32_t width, uint32_t height) override;
    ZEQRESULT GetPeopleFocusMetaDataCount(uint32_t& count) override;
    ZEQRESULT GetPeopleFocusMetaDataByIndex(uint32_t index, _tagVideoROI* pRegion) override;

    // Attaches `sample` (null detaches): ZEQ_S_FALSE for null, else 0.
    ZEQRESULT SetVideoSample(kodo::IVyrVideoSample* sample);

private:
    void Detach();
    void CopyFormat();
    void CopyPlanes(uint8_t* data);
    void CopySampleDetails();
    void CopyPeopleFocusRegions();

    kodo::IVyrVideoSample* m_pVideoSample = nullptr;
    ZeqMediaFormatType m_eFormatType = ZeqMediaFormatVideoRawWithStride;
    _tagVideoRawFormatWithStride m_stFormat{};
    uint8_t* const m_pFormat;
    const uint32_t m_uFormatSize = sizeof(_tagVideoRawFormatWithStride);
    uint32_t m_uTimestamp = 0;
    uint32_t m_uDataSize = 0;
    uint32_t m_uDataLength = 0;
    _tagVideoROI m_aPeopleFocusRegions[kMaxPeopleFocusRegions] = {};
    uint32_t m_uPeopleFocusRegionCount = 0;
};

} // namespace zeq
