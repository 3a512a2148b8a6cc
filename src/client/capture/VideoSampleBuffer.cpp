/*
 * Lets the capture framework write into and describe a video-engine sample through its own buffer
 * interface. The calls go to the one sample taken over at construction, and each copes with a null
 * sample. The setters read the sample's current format, change some fields and write it back, so
 * what the framework does not set is carried over. SetFormat also checks that the new frame fits
 * the sample's memory.
 */
#include "VideoSampleBuffer.h"

#include <cstring>

#include "ShareFrameFormat.h"
#include "kodo/IVyrVideoSample.h"
#include "zeq/ZeqResult.h"

namespace zeq {

VideoSampleBuffer::VideoSampleBuffer(kodo::IVyrVideoSample* sample) : m_pSample(sample) {}

VideoSampleBuffer::~VideoSampleBuffer()
{
    if (m_pSample) {
        m_pSample->Release();
        m_pSample = nullptr;
    }
}

namespace {

// True when the sample's memory holds `height` rows of the described frame.
[[nodiscard]] bool FitsSample(kodo::IVyrVideoSample* sample, const kodo::video_frame_stride_struct_& format)
{
    uint64_t size = 0;
    uint64_t needed = 0;
    // A row of 0 means an unknown raw type or an overflow, and neither can be shown to fit. The
    // height must already be positive, as SetFormat ensures, or the cast below would make it huge.
    const uint64_t row = GetVideoDataStride(format);
    return row != 0 && sample->GetDataSize(&size) == 0 &&
           !__builtin_mul_overflow(row, static_cast<uint64_t>(format.iHeight), &needed) && needed <= size;
}

} // namespace

int32_t VideoSampleBuffer::SetFormat(int32_t width, int32_t height, int32_t stride)
{
    if (!m_pSample)
        return ZEQ_E_FAIL;
    // No frame has sides or strides below one; a frame larger than the
    // sample's memory would be read past its end by whoever takes it on.
    if (width <= 0 || height <= 0 || stride < 0)
        return ZEQ_E_INVALIDARG;
    // The format query fills the leading short record; the rest stays zero.
    kodo::video_frame_struct_ shortFormat{};
    if (m_pSample->GetFormat(&shortFormat) != 0)
        return ZEQ_E_FAIL;
    kodo::video_frame_stride_struct_ format{};
    static_assert(sizeof(shortFormat) == offsetof(kodo::video_frame_stride_struct_, iPlaneFirst),
                  "the short record is the leading part of the full one");
    // The raw type and timestamp come over with the short record. The assertion compares sizes
    // only, so the leading fields must also keep the same order in both records.
    std::memcpy(&format, &shortFormat, sizeof(shortFormat));
    format.iWidth = width;
    format.iHeight = height;
    format.iPlaneFirst = 0;
    format.iStride = stride;
    format.bPlaneFlag = 0;
    format.uPlaneValue = 0;
    // A stride of 0 is accepted: the row size then comes from the width, so 100 by 50 at raw type
    // 12 needs 400 * 50 = 20000 bytes.
    if (!FitsSample(m_pSample, format))
        return ZEQ_E_INVALIDARG;
    return m_pSample->SetFormatWithStride(format) != 0 ? ZEQ_E_FAIL : ZEQ_S_OK;
}

int32_t VideoSampleBuffer::SetTimestamp(uint32_t timestamp)
{
    if (!m_pSample)
        return ZEQ_E_FAIL;
    kodo::video_frame_struct_ format{};
    if (m_pSample->GetFormat(&format) != 0)
        return ZEQ_E_FAIL;
    format.uTimestamp = timestamp;
    return m_pSample->SetFormat(format) != 0 ? ZEQ_E_FAIL : ZEQ_S_OK;
}

uint8_t* VideoSampleBuffer::GetData()
{
    uint8_t* data = nullptr;
    if (!m_pSample || m_pSample->GetDataPointer(&data) != 0)
        return nullptr;
    return data;
}

uint32_t VideoSampleBuffer::GetDataLength()
{
    uint64_t length = 0;
    // A failed query also answers 0, so callers cannot tell it from an empty sample.
    if (!m_pSample || m_pSample->GetDataLength(&length) != 0)
        return 0;
    return static_cast<uint32_t>(length);
}

uint32_t VideoSampleBuffer::GetStride()
{
    uint64_t stride = 0;
    if (!m_pSample || m_pSample->GetStride(&stride) != 0)
        return 0;
    return static_cast<uint32_t>(stride);
}

int32_t VideoSampleBuffer::ForwardToSample(void* first, void* second)
{
    if (!m_pSample)
        return 0;
    // Both pointers must point to uint32_t values, since the casts check nothing.
    return m_pSample->GetMaskSize(static_cast<uint32_t*>(first), static_cast<uint32_t*>(second));
}

// The buffer must have been made with new, as CreateBuffer does, and must not be touched after
// this call.
void VideoSampleBuffer::Release() { delete this; }

} // namespace zeq
