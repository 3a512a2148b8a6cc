// The share track's frame path: every captured frame, centred in a larger
// frame when it is too small, goes into the processing object; the captured
// resolution is told to the encoder, and while the track is the call's sync
// source each frame's time goes to the sync controller. The track's
// IZeqMediaSyncObject view lives here too.
//
// Threads: frames come on the capture thread (or the application's, for
// pushed frames) while the application may start, stop or release the
// track. The processing object is used on a reference of the frame's own
// and no lock is held while the frame goes through it, on to the encoder and
// the application's transport, which may stop or release the track.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "ZeqDkScreenCaptureTrace.h"
#include "ZeqLocalScreenShareTrackNew.h"
#include "ZeqTrace.h"
#include "ZeqVideoSampleAllocator.h"
#include "kodo/VyrShareSourceParams.h"

namespace zeq {

namespace {

constexpr int64_t kMinFrameSide = 64;
constexpr uint32_t kToggleNoResolutionReport1 = 225;
constexpr uint32_t kToggleNoResolutionReport2 = 275;
constexpr int32_t kAllocatorFlag = 1;

// Whether the sample's memory holds its picture: the row stride takes a
// row and the data length every row before the last plus the last row.
bool HoldsPicture(kodo::IVyrVideoSample* sample, const kodo::video_frame_struct_& format, uint32_t bytesPerPixel,
                  const uint8_t*& data, uint64_t& stride)
{
    uint8_t* pointer = nullptr;
    uint64_t length = 0;
    if (sample->GetDataPointer(&pointer) != 0 || sample->GetStride(&stride) != 0 ||
        sample->GetDataLength(&length) != 0 || !pointer || format.iWidth < 1 || format.iHeight < 1)
        return false;
    const auto width = static_cast<uint64_t>(format.iWidth);
    const auto height = static_cast<uint64_t>(format.iHeight);
    const uint64_t row = width * bytesPerPixel;
    if (stride < row || length < row || (height - 1) > (length - row) / stride)
        return false;
    data = pointer;
    return true;
}

} // namespace

ZEQRESULT CZeqLocalScreenShareTrackNew::DeliverImage(kodo::IVyrVideoSample* sample) { return _DeliverImage(sample); }

uint32_t CZeqLocalScreenShareTrackNew::_GetOnePointBytes(ZeqVideoRawType type)
{
    const auto value = static_cast<int32_t>(type);
    if (value >= 7 && value <= 10)
        return 3;
    if (value >= 11 && value <= 18)
        return 4;
    return 0;
}

ZEQRESULT CZeqLocalScreenShareTrackNew::_DeliverImage(kodo::IVyrVideoSample* sample)
{
    if (!sample) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalScreenShareTrackNew::DeliverImage, Invalid argument, pSample = NULL"
                             << self(this));
        return ZEQ_E_INVALIDARG;
    }
    const SourceChannelRef channel = SourceChannel();
    if (!channel)
        return ZEQ_S_OK;
    kodo::video_frame_struct_ format;
    std::memset(&format, 0, sizeof format);
    if (sample->GetFormat(&format) == 0) {
        ZEQ_SHARE_LINE(ZEQ_TRACE_DETAIL, "CZeqLocalScreenShareTrackNew::DeliverImage CaptureSize>>CaptureDeliver w="
                                             << format.iWidth << ",h=" << format.iHeight);
    } else {
        format.iWidth = 0;
        format.iHeight = 0;
    }
    const int64_t width = format.iWidth;
    const int64_t height = format.iHeight;

    kodo::IVyrVideoSample* replacement = nullptr;
    if (m_bLandscapeForce) {
        replacement = m_bShareOverVideoPipeline.load()
                          ? CropIVyrVideoSample2Landscape(sample, m_nEncodeMaxW.load(), m_nEncodeMaxH.load())
                          : CropIVyrVideoSample2Landscape(sample, m_nCaptureRequireW.load(), m_nCaptureRequireH.load());
    } else if (width < kMinFrameSide || height < kMinFrameSide) {
        replacement = CropIVyrVideoSample2Landscape(sample, static_cast<int32_t>(std::max(width, kMinFrameSide)),
                                                    static_cast<int32_t>(std::max(height, kMinFrameSide)));
    }

    if (!GetFeatureToggle(kToggleNoResolutionReport1).ToBool() &&
        !GetFeatureToggle(kToggleNoResolutionReport2).ToBool()) {
        int64_t keyWidth = width;
        int64_t keyHeight = height;
        kodo::video_frame_struct_ replaced{};
        if (replacement && replacement->GetFormat(&replaced) == 0) {
            keyWidth = replaced.iWidth;
            keyHeight = replaced.iHeight;
        }
        const uint32_t key = (static_cast<uint32_t>(keyWidth) << 16) | (static_cast<uint32_t>(keyHeight) & 0xFFFFu);
        if (key != m_uSourceResolution.load()) {
            m_uSourceResolution.store(key);
            uint32_t resolution = key;
            int64_t none = 0;
            if (channel->SetParams(kodo::VYR_SOURCE_CAPTURER_SOURCE_INFO, none, &resolution, sizeof resolution) == 0) {
                _UpdateMaxFrameSizeFpsToCapture(false, true);
                ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "CZeqLocalScreenShareTrackNew::VYR_SOURCE_CAPTURER_SOURCE_INFO w="
                                                   << keyWidth << ",h=" << keyHeight << ",resolution="
                                                   << (resolution >> 16) << "x" << (resolution & 0xFFFFu)
                                                   << ",pNewSample=" << static_cast<const void*>(replacement));
            }
        }
    }

    ZEQRESULT result = ZEQ_S_OK;
    if (const ProcessorRef processor = Processor())
        result = processor->DeliverImage(replacement ? replacement : sample) != 0 ? ZEQ_E_FAIL : ZEQ_S_OK;
    {
        std::lock_guard<std::recursive_mutex> lock(m_SyncMutex);
        if (m_pSyncController && m_bSyncSource.load())
            (void)m_pSyncController->SetCommonTimestamp(static_cast<uint32_t>(format.uTimestamp));
    }
    if (replacement)
        replacement->Release();
    return result;
}

// Never cuts: the picture is only centred in a larger frame.
kodo::IVyrVideoSample* CZeqLocalScreenShareTrackNew::CropIVyrVideoSample2Landscape(kodo::IVyrVideoSample* sample,
                                                                                   int32_t width, int32_t height)
{
    if (!sample || width < 1 || height < 1)
        return nullptr;
    kodo::video_frame_struct_ format{};
    if (sample->GetFormat(&format) != 0) {
        ZEQ_SHARE_LINE(ZEQ_TRACE_WARNING, "fail get IVyrVideoSample format");
        return nullptr;
    }
    if (format.iWidth == width && format.iHeight == height)
        return nullptr;
    const uint32_t bytes = _GetOnePointBytes(static_cast<ZeqVideoRawType>(format.eRawType));
    if (bytes == 0) {
        ZEQ_SHARE_LINE(ZEQ_TRACE_WARNING, "capturer generate frame with unsupport format");
        return nullptr;
    }
    if (format.iWidth > width || format.iHeight > height) {
        ZEQ_SHARE_LINE(ZEQ_TRACE_WARNING, "capturer generate frame size is bigger than setting");
        return nullptr;
    }
    // Frames may come from the application: a source whose memory does not
    // hold its picture is not read.
    const uint8_t* source = nullptr;
    uint64_t sourceStride = 0;
    if (!HoldsPicture(sample, format, bytes, source, sourceStride)) {
        ZEQ_SHARE_LINE(ZEQ_TRACE_WARNING, "capturer generate frame with invalid layout");
        return nullptr;
    }
    const VideoSampleAllocatorRef allocator = VideoSampleAllocator();
    if (!allocator)
        return nullptr;
    kodo::video_frame_struct_ target = format;
    target.iWidth = width;
    target.iHeight = height;
    kodo::IVyrVideoSample* made = nullptr;
    if (allocator->GetVideoSample(target, &made, kAllocatorFlag) != 0 || !made)
        return nullptr;
    uint8_t* data = nullptr;
    uint64_t length = 0;
    uint64_t stride = 0;
    const uint64_t row = static_cast<uint64_t>(format.iWidth) * bytes;
    if (made->GetDataPointer(&data) != 0 || made->GetDataLength(&length) != 0 || made->GetStride(&stride) != 0 ||
        !data || stride < static_cast<uint64_t>(width) * bytes ||
        length < (static_cast<uint64_t>(height) - 1) * stride + static_cast<uint64_t>(width) * bytes) {
        made->Release();
        return nullptr;
    }
    std::memset(data, 0, length);
    uint64_t offset = static_cast<uint64_t>((height - format.iHeight) / 2) * stride +
                      static_cast<uint64_t>((width - format.iWidth) / 2) * bytes;
    for (int64_t y = 0; y < format.iHeight; ++y) {
        std::memcpy(data + offset, source + static_cast<uint64_t>(y) * sourceStride, row);
        offset += stride;
    }
    return made;
}

// ---- IZeqMediaSyncObject ----

ZEQRESULT CZeqLocalScreenShareTrackNew::GetSyncPriority(int32_t& priority)
{
    priority = 0;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalScreenShareTrackNew::SetSyncSource(bool bSyncSource)
{
    m_bSyncSource.store(bSyncSource);
    if (!bSyncSource)
        ZEQ_TRACE_WARNING_LINE("CZeqLocalScreenShareTrackNew::SetSyncSource,m_bSyncSource is false" << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalScreenShareTrackNew::SetSyncController(IZeqMediaSyncController* pController)
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalScreenShareTrackNew::SetSyncController, pSyncController = "
                        << static_cast<const void*>(pController) << self(this));
    IZeqMediaSyncController* old = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_SyncMutex);
        if (pController == m_pSyncController)
            return ZEQ_S_OK;
        old = m_pSyncController;
        if (pController)
            pController->AddRef();
        m_pSyncController = pController;
    }
    if (old)
        old->Release();
    return ZEQ_S_OK;
}

} // namespace zeq
