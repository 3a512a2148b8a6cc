#pragma once
#include <cstdint>

#include "zeq/IZeqMediaPackage.h"
#include "zeq/ZeqMediaTypes.h"

namespace zeq {

// A picture of the video engine seen as a media package (format type 4, a
// _tagVideoRawFormatWithStride format block), with its segmentation mask
// and the people-focus regions found in it.
class IZeqVideoSamplePackage : public IZeqMediaPackage {
public:
    // Converts the picture into `buffer`; `size` holds the room and receives
    // the bytes written. Only raw type 11 is served.
    virtual ZEQRESULT ReadPixel(ZeqVideoRawType eType, uint8_t* buffer, uint32_t& size) = 0;
    virtual ZEQRESULT GetVideoMaskDataSize(uint32_t& size) = 0;
    virtual ZEQRESULT GetVideoMaskDataPointer(uint8_t** ppMask) = 0;
    // The mask scaled to width x height into `buffer`.
    virtual ZEQRESULT GetVideoResampleMaskData(uint8_t* buffer, uint32_t& size, uint32_t width, uint32_t height) = 0;
    virtual ZEQRESULT GetPeopleFocusMetaDataCount(uint32_t& count) = 0;
    virtual ZEQRESULT GetPeopleFocusMetaDataByIndex(uint32_t index, _tagVideoROI* pRegion) = 0;
};

// Makes video sample packages over new samples of the process-wide video
// sample allocator.
class IZeqVideoPackageAllocator : public IZeqUnknown {
public:
    virtual ZEQRESULT GetPackage(_tagVideoRawFormatWithStride* pFormat, uint32_t size,
                                 IZeqVideoSamplePackage** ppPackage) = 0;
};

} // namespace zeq
