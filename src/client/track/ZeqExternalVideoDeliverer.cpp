#include "ZeqExternalVideoDeliverer.h"

#include <cstring>
#include <new>

#include "ZeqMutexGuard.h"
#include "ZeqTrace.h"
#include "ZeqVideoSampleAllocator.h"
#include "ZeqVideoSamplePackage.h"
#include "kodo/IVyrColorspaceConverter.h"
#include "kodo/IVyrVideoSample.h"
#include "zeq/IZeqKodoHookInterface.h"

namespace zeq {

namespace {

constexpr uint32_t kEncodedFlagBit2 = 1u << 2;
constexpr uint32_t kEncodedFlagBit4 = 1u << 4;
constexpr uint32_t kRtpVideoClockPerMs = 90;
// The allocator's flag for a sample that the caller fills itself.
constexpr int32_t kNewSampleFlag = 1;

} // namespace

ZEQRESULT CreateExternalVideoDeliverer(IZeqExternalRenderer* render, _tagVideoRawFormat* format,
                                       kodo::IVyrVideoDeliverer** ppDeliverer)
{
    if (!ppDeliverer) {
        ZEQ_TRACE_ERROR_LINE("CreateExternalVideoDeliverer, Invalid argument, ppDeliverer = NULL");
        return ZEQ_E_INVALIDARG;
    }
    *ppDeliverer = nullptr;
    auto* deliverer = new (std::nothrow) CZeqExternalVideoDeliverer();
    if (!deliverer) {
        ZEQ_TRACE_ERROR_LINE("CreateExternalVideoDeliverer, out of memory");
        return ZEQ_E_OUTOFMEMORY;
    }
    deliverer->AddRef();
    (void)deliverer->Init(render, format);
    *ppDeliverer = deliverer;
    return ZEQ_S_OK;
}

_tagVideoEncodedFormat ZeqEncodedFrameFormat(const kodo::video_frame_struct_& frame, int flags)
{
    // The engine's width, height and timestamp are wider than the record's;
    // their low 32 bits are the values. The 90 kHz value wraps at 32 bits,
    // as the RTP clock does, and the application reads it that way.
    const auto timestamp = static_cast<uint32_t>(frame.uTimestamp);
    const auto bits = static_cast<uint32_t>(flags);
    _tagVideoEncodedFormat format{};
    format.eCodecType = ZeqCodecType_H264;
    format.uTimestamp = timestamp;
    format.uTimestamp90k = static_cast<uint32_t>(timestamp * kRtpVideoClockPerMs);
    format.uFlagBit2 = (bits & kEncodedFlagBit2) ? 1 : 0;
    format.uWidth = static_cast<uint32_t>(frame.iWidth);
    format.uHeight = static_cast<uint32_t>(frame.iHeight);
    format.uEncoded = 1;
    format.uFlagBit4 = (bits & kEncodedFlagBit4) ? 1 : 0;
    format.uFrameTag = frame.uFrameTag;
    return format;
}

CZeqExternalVideoDeliverer::CZeqExternalVideoDeliverer()
{
    // Without a converter pictures go to the renderer as they come.
    if (std::shared_ptr<IZeqKodoHookInterface> hook = getKodoHook()) {
        if (hook->KodoVyrCreateColorspaceConverter(&m_pConverter) != 0 && m_pConverter) {
            m_pConverter->Release();
            m_pConverter = nullptr;
        }
    }
}

CZeqExternalVideoDeliverer::~CZeqExternalVideoDeliverer()
{
    Uninit();
    if (m_pConverter) {
        m_pConverter->Release();
        m_pConverter = nullptr;
    }
}

int32_t CZeqExternalVideoDeliverer::Init(IZeqExternalRenderer* render, _tagVideoRawFormat* /*format*/)
{
    ZEQ_TRACE_INFO_LINE("CZeqExternalVideoDeliverer::Init, exrender=" << static_cast<const void*>(render)
                                                                      << self(this));
    CRkMutexGuard guard(m_mutexRender);
    m_pRender = render;
    return 1;
}

void CZeqExternalVideoDeliverer::Uninit()
{
    ZEQ_TRACE_INFO_LINE("CZeqExternalVideoDeliverer::Uninit, m_pRender=" << static_cast<const void*>(m_pRender)
                                                                         << self(this));
    CRkMutexGuard guard(m_mutexRender);
    m_pRender = nullptr;
}

// The count changes even when the mutex cannot be taken: a reference that
// is not counted would free the object under its holder.
uint32_t CZeqExternalVideoDeliverer::AddRef()
{
    CRkMutexGuard guard(m_mutexRefCount);
    return static_cast<uint32_t>(++m_uRefCount);
}

uint32_t CZeqExternalVideoDeliverer::Release()
{
    bool last = false;
    uint64_t count = 0;
    {
        CRkMutexGuard guard(m_mutexRefCount);
        count = --m_uRefCount;
        if (count == 0) {
            m_uRefCount = 1;
            last = true;
        }
    }
    if (last) {
        delete this;
        return 0;
    }
    return static_cast<uint32_t>(count);
}

int32_t CZeqExternalVideoDeliverer::QueryInterface(const kodo::VyrInterfaceId& iid, void** ppInterface)
{
    if (!ppInterface)
        return ZEQ_E_POINTER;
    if (iid == kodo::VYRIID_IVyrVideoTransport) {
        *ppInterface = static_cast<kodo::IVyrVideoTransport*>(this);
    } else if (iid == kodo::VYRIID_IVyrVideoDeliverer) {
        *ppInterface = static_cast<kodo::IVyrVideoDeliverer*>(this);
    } else {
        *ppInterface = nullptr;
        return ZEQ_E_NOINTERFACE;
    }
    AddRef();
    return ZEQ_S_OK;
}

int32_t CZeqExternalVideoDeliverer::DeliverImage(kodo::IVyrVideoSample* pSample)
{
    if (!pSample) {
        ZEQ_TRACE_ERROR_LINE("CZeqExternalVideoDeliverer::DeliverImage"
                             << ", Invalid argument, pSample = NULL" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    CRkMutexGuard guard(m_mutexRender);
    if (!guard.IsLocked())
        return ZEQ_E_FAIL;
    if (!m_pRender)
        return ZEQ_E_POINTER;

    kodo::video_frame_struct_ format{};
    (void)pSample->GetFormat(&format);
    const int32_t requested = m_pRender->GetRequestedVideoRawType();

    CZeqVideoSamplePackage* package = nullptr;
    try {
        package = new CZeqVideoSamplePackage();
    } catch (const std::bad_alloc& ba) {
        ZEQ_TRACE_INFO_LINE("CZeqExternalVideoDeliverer::DeliverImage, new CZeqVideoSamplePackage failed"
                            << ",ba=" << ba.what() << self(this));
        return ZEQ_E_OUTOFMEMORY;
    }
    package->AddRef();

    kodo::IVyrVideoSample* converted = ConvertedSample(pSample, format, requested);
    (void)package->SetVideoSample(converted ? converted : pSample);
    if (converted)
        converted->Release();

    (void)m_pRender->RenderMediaData(static_cast<IZeqMediaPackage*>(package));
    package->Release();
    return ZEQ_S_OK;
}

kodo::IVyrVideoSample* CZeqExternalVideoDeliverer::ConvertedSample(kodo::IVyrVideoSample* pSample,
                                                                   const kodo::video_frame_struct_& format,
                                                                   int32_t requested)
{
    const VideoSampleAllocatorRef allocator = VideoSampleAllocator();
    if (!allocator || !m_pConverter || requested == 0 || static_cast<uint32_t>(requested) == format.eRawType)
        return nullptr;
    kodo::video_frame_struct_ wanted = format;
    wanted.eRawType = static_cast<uint32_t>(requested);
    kodo::IVyrVideoSample* target = nullptr;
    (void)allocator->GetVideoSample(wanted, &target, kNewSampleFlag);
    if (!target)
        return nullptr;
    if (m_pConverter->Convert(pSample, target, 0) != 0) {
        target->Release();
        return nullptr;
    }
    uint8_t* mask = nullptr;
    uint32_t maskWidth = 0;
    uint32_t maskHeight = 0;
    (void)pSample->GetMaskDataPointer(&mask);
    (void)pSample->GetMaskSize(&maskWidth, &maskHeight);
    if (mask && maskWidth > 0 && maskHeight > 0)
        (void)target->SetMaskData(mask, maskWidth, maskHeight);
    uint32_t maskState = 0;
    (void)pSample->GetMaskState(&maskState);
    (void)target->SetMaskState(maskState);
    uint8_t sideData[kodo::kMaxSampleSideData];
    uint32_t sideSize = 0;
    if (pSample->GetSideData(sideData, sizeof sideData, &sideSize) == 0 && sideSize <= sizeof sideData)
        (void)target->SetSideData(sideData, sideSize);
    return target;
}

int32_t CZeqExternalVideoDeliverer::SendData(kodo::video_frame_struct_ frame, uint8_t* data, int length, int flags)
{
    CRkMutexGuard guard(m_mutexRender);
    if (!guard.IsLocked())
        return ZEQ_E_FAIL;
    if (!m_pRender)
        return ZEQ_E_POINTER;
    // The length goes to the renderer unsigned: a negative one, or bytes
    // without a pointer, would be read past what the engine gave.
    if (length < 0 || (!data && length > 0)) {
        ZEQ_TRACE_ERROR_LINE("CZeqExternalVideoDeliverer::SendData, Invalid argument" << kv("length", length)
                                                                                      << self(this));
        return ZEQ_E_INVALIDARG;
    }
    _tagVideoEncodedFormat format = ZeqEncodedFrameFormat(frame, flags);
    (void)m_pRender->RenderMediaData(static_cast<int64_t>(static_cast<uint32_t>(frame.uTimestamp)),
                                     ZeqMediaFormatVideoEncoded, &format, data, static_cast<uint32_t>(length));
    return ZEQ_S_OK;
}

int32_t CZeqExternalVideoDeliverer::SetRenderSize(uint32_t width, uint32_t height)
{
    m_uRenderWidth = width;
    m_uRenderHeight = height;
    return ZEQ_S_OK;
}

int32_t CZeqExternalVideoDeliverer::GetRenderSize(uint32_t* width, uint32_t* height)
{
    if (width)
        *width = m_uRenderWidth;
    if (height)
        *height = m_uRenderHeight;
    return ZEQ_S_OK;
}

} // namespace zeq
