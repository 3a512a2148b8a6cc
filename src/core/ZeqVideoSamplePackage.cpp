/*
 * Presents one engine picture through the package interface. SetVideoSample is the way in: it
 * drops the previous sample, takes a reference on the new one and fills the format record, the
 * timestamp and the region table through the Copy methods. Format, timestamp and region queries
 * are answered from those copies, while queries for the data's address and size, the mask and the
 * pixels go to the sample on each call and fail when none is attached. The class takes no lock, so
 * callers must keep an attach from overlapping other calls.
 */
#include "ZeqVideoSamplePackage.h"

#include <algorithm>
#include <cstring>

#include "ZeqTrace.h"
#include "kodo/IVyrVideoSample.h"

namespace zeq {

namespace {

// CopyPeopleFocusRegions and CopySampleDetails copy these records with memcpy from the engine's
// type into the public one. A change of size on either side must stop the build, or the entries
// after the first would land shifted.
static_assert(sizeof(kodo::VyrVideoROI) == sizeof(_tagVideoROI), "regions travel whole");
static_assert(sizeof(kodo::VyrRect) == sizeof(_tagVideoRawFormatWithStride::aSampleEntries[0]),
              "sample entries travel whole");

// The caller's 16-byte id against the engine's own record, which lays the
// same groups out otherwise: group by group.
bool IsVideoSampleId(const _tagUUID& iid)
{
    // Data4 is compared as raw bytes, the three groups before it as numbers, so a different layout
    // of the two records does not matter.
    const kodo::VyrInterfaceId& engine = kodo::IID_IVyrVideoSample;
    return iid.Data1 == engine.Data1 && iid.Data2 == engine.Data2 && iid.Data3 == engine.Data3 &&
           std::memcmp(iid.Data4, engine.Data4, sizeof(iid.Data4)) == 0;
}

// The package constant has no meaning the library relies on.
constexpr uint32_t kPackageConstant = 2;
// The one raw type ReadPixel converts to; it is also the value handed to the engine's ConvertTo.
constexpr uint32_t kPixelRawType = 11;
// One byte per mask pixel, which is why the mask stride equals its width and the mask size is
// simply width times height.
constexpr uint32_t kMaskBitsPerPixel = 8;

} // namespace

// m_pFormat points into this very object, so the address GetFormatPointer hands out stays the same
// for the package's whole life, whichever sample is attached.
CZeqVideoSamplePackage::CZeqVideoSamplePackage() : m_pFormat(reinterpret_cast<uint8_t*>(&m_stFormat)) {}

CZeqVideoSamplePackage::~CZeqVideoSamplePackage() { Detach(); }

ZEQRESULT CZeqVideoSamplePackage::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    // A null out-pointer gives ZEQ_E_INVALIDARG for this id and the sample's id, but ZEQ_E_POINTER
    // for others, which QueryUnknown answers.
    ZEQ_QI_OWN(IID_IZeqVideoSamplePackage, IZeqVideoSamplePackage)
    if (IsVideoSampleId(iid)) {
        if (!ppInterface)
            return ZEQ_E_INVALIDARG;
        *ppInterface = m_pVideoSample;
        // The out-pointer has already been set to null here, so a caller never reads a stale value
        // after the refusal.
        if (!m_pVideoSample)
            return ZEQ_E_NOINTERFACE;
        // The caller gets the sample itself, not a view of the package, so the reference is
        // counted on the sample and outlives a later Detach.
        m_pVideoSample->AddRef();
        return ZEQ_S_OK;
    }
    return QueryUnknown(static_cast<IZeqVideoSamplePackage*>(this), iid, ppInterface);
}

ZEQRESULT CZeqVideoSamplePackage::GetTimestamp(int64_t& timestamp)
{
    timestamp = static_cast<int64_t>(m_uTimestamp);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoSamplePackage::SetTimestamp(int64_t timestamp)
{
    // Going through uint64_t makes the cut to the low 32 bits well defined for negative input too.
    // For example, 0x100000005 reads back as 5, and -1 reads back as 4294967295.
    m_uTimestamp = static_cast<uint32_t>(static_cast<uint64_t>(timestamp));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoSamplePackage::GetFormatType(ZeqMediaFormatType& type)
{
    type = m_eFormatType;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoSamplePackage::GetFormatSize(uint32_t& size)
{
    size = m_uFormatSize;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoSamplePackage::GetPackageConstant(uint32_t& value)
{
    value = kPackageConstant;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoSamplePackage::GetFormatPointer(uint8_t** ppFormat)
{
    // What is handed out is the live record, not a copy: the next attach overwrites it and Detach
    // zeroes it.
    if (!ppFormat)
        return ZEQ_E_INVALIDARG;
    *ppFormat = m_pFormat;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoSamplePackage::GetDataSize(uint32_t& size)
{
    uint64_t dataSize = 0;
    // Asked anew on each call; on failure neither the cached value nor the caller's `size`
    // changes.
    if (!m_pVideoSample || m_pVideoSample->GetDataSize(&dataSize) != kodo::VYR_OK)
        return ZEQ_E_FAIL;
    m_uDataSize = static_cast<uint32_t>(dataSize);
    size = m_uDataSize;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoSamplePackage::GetDataPointer(uint8_t** ppData)
{
    if (!ppData)
        return ZEQ_E_INVALIDARG;
    if (!m_pVideoSample || m_pVideoSample->GetDataPointer(ppData) != kodo::VYR_OK)
        return ZEQ_E_FAIL;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoSamplePackage::GetDataOffset(uint32_t& offset)
{
    offset = 0;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoSamplePackage::GetDataLength(uint32_t& length)
{
    uint64_t dataLength = 0;
    if (!m_pVideoSample || m_pVideoSample->GetDataLength(&dataLength) != kodo::VYR_OK)
        return ZEQ_E_FAIL;
    m_uDataLength = static_cast<uint32_t>(dataLength);
    length = m_uDataLength;
    return ZEQ_S_OK;
}

// The data window is fixed by the sample: the offset is reported as 0 and the length is the
// engine's, so neither can be set.
ZEQRESULT CZeqVideoSamplePackage::SetDataOffset(uint32_t) { return ZEQ_E_NOTIMPL; }

ZEQRESULT CZeqVideoSamplePackage::SetDataLength(uint32_t) { return ZEQ_E_NOTIMPL; }

ZEQRESULT CZeqVideoSamplePackage::ReadPixel(ZeqVideoRawType eType, uint8_t* buffer, uint32_t& size)
{
    if (!buffer || size == 0)
        return ZEQ_E_INVALIDARG;
    if (!m_pVideoSample)
        return ZEQ_E_FAIL;
    if (static_cast<uint32_t>(eType) != kPixelRawType)
        return ZEQ_E_NOTIMPL;
    // `size` is the buffer's capacity on the way in and the engine's count on the way out. It is
    // written back even when ConvertTo fails, so the result code must be checked before `size` is
    // used.
    uint32_t written = size;
    const int32_t result = m_pVideoSample->ConvertTo(kPixelRawType, buffer, &written);
    size = written;
    return result;
}

ZEQRESULT CZeqVideoSamplePackage::GetVideoMaskDataSize(uint32_t& size)
{
    if (!m_pVideoSample)
        return ZEQ_E_FAIL;
    uint32_t width = 0;
    uint32_t height = 0;
    // Without a mask both sides stay 0, so the caller gets size 0 with ZEQ_S_OK rather than an
    // error. A 640 by 360 mask gives 230400.
    if (m_pVideoSample->HasMask())
        (void)m_pVideoSample->GetMaskSize(&width, &height);
    size = width * height;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoSamplePackage::GetVideoMaskDataPointer(uint8_t** ppMask)
{
    if (!ppMask || !m_pVideoSample)
        return ZEQ_E_FAIL;
    *ppMask = nullptr;
    // A sample without a mask is no failure: the caller gets ZEQ_S_OK and a null pointer, and must
    // test the pointer.
    if (m_pVideoSample->HasMask())
        (void)m_pVideoSample->GetMaskDataPointer(ppMask);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoSamplePackage::GetVideoResampleMaskData(uint8_t* buffer, uint32_t& size, uint32_t width,
                                                           uint32_t height)
{
    const int32_t bitsPerPixel = static_cast<int32_t>(m_stFormat.uMaskBitsPerPixel);
    // Worked out in 64 bits so that large sides cannot wrap and slip past the size check. At 8
    // bits per pixel, 320 by 180 needs 57600 bytes, and a buffer of 57599 is refused.
    const uint64_t needed = uint64_t{width} * height * static_cast<uint64_t>(bitsPerPixel > 0 ? bitsPerPixel / 8 : 0);
    if (!buffer || !m_pVideoSample || width == 0 || height == 0 || size == 0 || bitsPerPixel <= 0 || size < needed ||
        !m_pVideoSample->HasMask())
        return ZEQ_E_INVALIDARG;
    const int32_t result = m_pVideoSample->ResampleMask(buffer, width, height);
    // `size` shrinks to the bytes really needed only on success; after a failure it still holds
    // the caller's capacity.
    if (ZEQ_MASK_SUCCEEDED(result))
        size = static_cast<uint32_t>(needed);
    return result;
}

ZEQRESULT CZeqVideoSamplePackage::GetPeopleFocusMetaDataCount(uint32_t& count)
{
    count = m_uPeopleFocusRegionCount;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoSamplePackage::GetPeopleFocusMetaDataByIndex(uint32_t index, _tagVideoROI* pRegion)
{
    if (!pRegion || !m_pVideoSample || index >= m_uPeopleFocusRegionCount)
        return ZEQ_E_FAIL;
    *pRegion = m_aPeopleFocusRegions[index];
    return ZEQ_S_OK;
}

void CZeqVideoSamplePackage::Detach()
{
    // With no sample attached there is nothing to undo, so the destructor and repeated detaching
    // may both come through here.
    if (!m_pVideoSample)
        return;
    m_pVideoSample->Release();
    m_pVideoSample = nullptr;
    std::memset(&m_stFormat, 0, sizeof(m_stFormat));
    // Regions belong to the picture that is gone.
    m_uPeopleFocusRegionCount = 0;
}

ZEQRESULT CZeqVideoSamplePackage::SetVideoSample(kodo::IVyrVideoSample* sample)
{
    Detach();
    m_pVideoSample = sample;
    if (!sample)
        return ZEQ_S_FALSE;
    sample->AddRef();
    CopyFormat();
    CopySampleDetails();
    // Must follow CopyFormat, which has just put the picture's timestamp into uReserved1. A later
    // SetTimestamp changes m_uTimestamp only, not the format record.
    m_uTimestamp = static_cast<uint32_t>(m_stFormat.stVideoRawFormat.uReserved1);
    uint32_t maskWidth = 0;
    uint32_t maskHeight = 0;
    (void)sample->GetMaskSize(&maskWidth, &maskHeight);
    m_stFormat.uMaskWidth = maskWidth;
    m_stFormat.uMaskHeight = maskHeight;
    m_stFormat.uMaskStride = maskWidth;
    m_stFormat.uMaskBitsPerPixel = kMaskBitsPerPixel;
    CopyPeopleFocusRegions();
    return ZEQ_S_OK;
}

// The first 32 bytes: the picture's raw format, its timestamp (32 bits,
// zero-extended) and the byte that follows it.
void CZeqVideoSamplePackage::CopyFormat()
{
    kodo::video_frame_struct_ format{};
    (void)m_pVideoSample->GetFormat(&format);
    _tagVideoRawFormat& raw = m_stFormat.stVideoRawFormat;
    raw.eRawType = static_cast<int32_t>(format.eRawType);
    raw.iWidth = static_cast<int32_t>(format.iWidth);
    raw.iHeight = static_cast<int32_t>(format.iHeight);
    raw.fFrameRate = format.fFrameRate;
    raw.uReserved1 = static_cast<uint32_t>(format.uTimestamp);
    raw.uReserved2[0] = static_cast<uint8_t>(format.uReserved);
}

void CZeqVideoSamplePackage::CopySampleDetails()
{
    kodo::IVyrVideoSample* sample = m_pVideoSample;
    // The results of the getters below are dropped, so these starting zeros are what goes into the
    // record when a getter fails without writing.
    uint8_t* data = nullptr;
    uint64_t length = 0;
    uint64_t stride = 0;
    uint8_t planar = 0;
    uint32_t planes = 0;
    uint32_t aspect[2] = {};
    uint8_t aspectFlag = 0;
    kodo::VyrRect rects[kodo::kMaxSampleRects] = {};
    uint32_t rectCount = 0;
    (void)sample->GetDataPointer(&data);
    (void)sample->GetDataLength(&length);
    m_uDataLength = static_cast<uint32_t>(length);
    (void)sample->GetStride(&stride);
    (void)sample->GetPlaneFlag(&planar);
    (void)sample->GetPlaneCount(&planes);
    (void)sample->GetPixelAspectRatio(&aspect[0], &aspect[1], &aspectFlag);
    (void)sample->GetUpdateRects(rects, kodo::kMaxSampleRects, &rectCount);

    m_stFormat.iPlaneFirst = 0;
    m_stFormat.iStride = static_cast<int32_t>(stride);
    m_stFormat.bPlaneFlag = planar;
    // Held to the size of the per-plane arrays, since CopyPlanes loops up to this count: 6
    // reported planes become 4.
    m_stFormat.uPlaneCount = std::min(planes, kMaxPlanes);
    if (planar && m_stFormat.uPlaneCount)
        CopyPlanes(data);
    // A ratio with a zero on either side is unusable, so both sides become 1. Thus 0:9 turns into
    // 1:1, not 1:9.
    const bool noAspect = aspect[0] == 0 || aspect[1] == 0;
    m_stFormat.uAspect[0] = noAspect ? 1 : aspect[0];
    m_stFormat.uAspect[1] = noAspect ? 1 : aspect[1];
    m_stFormat.bAspectFlag = aspectFlag;
    std::memcpy(m_stFormat.aSampleEntries, rects, std::min(rectCount, kodo::kMaxSampleRects) * sizeof(rects[0]));
}

// Each plane's start as an offset from the start of the data, and its stride.
void CZeqVideoSamplePackage::CopyPlanes(uint8_t* data)
{
    for (uint32_t plane = 0; plane < m_stFormat.uPlaneCount; ++plane) {
        uint8_t* start = nullptr;
        uint64_t stride = 0;
        (void)m_pVideoSample->GetPlaneDataPointer(plane, &start);
        (void)m_pVideoSample->GetPlaneStride(plane, &stride);
        // Integers are subtracted because the planes need not lie in one array. A plane starting
        // 921600 bytes after `data` gets offset 921600, and one lying before it gets a negative
        // offset.
        m_stFormat.iPlaneOffset[plane] =
            static_cast<int32_t>(reinterpret_cast<uintptr_t>(start) - reinterpret_cast<uintptr_t>(data));
        m_stFormat.iPlaneStride[plane] = static_cast<int32_t>(stride);
    }
}

void CZeqVideoSamplePackage::CopyPeopleFocusRegions()
{
    // Cleared first, so any early return leaves no regions instead of those of an earlier picture.
    m_uPeopleFocusRegionCount = 0;
    kodo::VyrVideoROI regions[kMaxPeopleFocusRegions];
    uint32_t count = 0;
    // A count above the table's size drops the whole list rather than cutting it: 256 regions are
    // kept, 257 give none.
    if (m_pVideoSample->GetPeopleFocusRegions(regions, kMaxPeopleFocusRegions, &count) != kodo::VYR_OK ||
        count > kMaxPeopleFocusRegions)
        return;
    std::memcpy(m_aPeopleFocusRegions, regions, count * sizeof(regions[0]));
    m_uPeopleFocusRegionCount = count;
}

} // namespace zeq
