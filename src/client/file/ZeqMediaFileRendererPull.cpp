// Pull mode of the file renderer: a timer on the render thread "f-render"
// asks the registered answerer for one buffer of raw audio per period and
// writes what it supplies as the push path writes audio.
#include <new>
#include <optional>
#include <thread>

#include "ZeqMediaFileRenderer.h"
#include "ZeqMutexGuard.h"
#include "ZeqTrace.h"
#include "tavaudioengine/ITavWavFileIO.h"

namespace zeq {

class CZeqMediaFileRenderer::CStartEvent final : public corekit::IRkEvent {
public:
    explicit CStartEvent(CZeqMediaFileRenderer* pOwner) : IRkEvent(0), m_pOwner(pOwner) {}
    int OnEventFire() override
    {
        m_pOwner->m_renderThreadId = std::this_thread::get_id();
        static_cast<void>(m_pOwner->StartTimer());
        return 0;
    }

private:
    CZeqMediaFileRenderer* const m_pOwner;
};

class CZeqMediaFileRenderer::CStopEvent final : public corekit::IRkEvent {
public:
    explicit CStopEvent(CZeqMediaFileRenderer* pOwner) : IRkEvent(0), m_pOwner(pOwner) {}
    int OnEventFire() override
    {
        static_cast<void>(m_pOwner->StopTimer());
        return 0;
    }

private:
    CZeqMediaFileRenderer* const m_pOwner;
};

bool CZeqMediaFileRenderer::SendToRenderThread(corekit::IRkEvent* pEvent)
{
    if (!pEvent)
        return false;
    corekit::IRkEventQueue* queue = m_pThread ? m_pThread->GetEventQueue() : nullptr;
    if (!queue) {
        pEvent->OnDestorySelf();
        return false;
    }
    return queue->SendEvent(pEvent, 0) == 0;
}

ZEQRESULT CZeqMediaFileRenderer::RegisterRequestAnswerer(IZeqExternalRenderAnswerer* pAnswerer)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqMediaFileRenderer::RegisterRequestAnswerer begin" << self(this));
    {
        CRkMutexGuard guard(m_mutex);
        if (m_pRequestAnswerer) {
            ZEQ_TRACE_ERROR_LINE("CZeqMediaFileRenderer::RegisterRequestAnswerer error, please unregister first"
                                 << self(this));
            return ZEQ_E_FAIL;
        }
    }
    if (!m_pThread)
        return ZEQ_E_FAIL;
    if (!SendToRenderThread(new (std::nothrow) CStartEvent(this))) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaFileRenderer::RegisterRequestAnswerer, failed to send start event to user thread"
                             << self(this));
        return ZEQ_E_FAIL;
    }
    {
        CRkMutexGuard guard(m_mutex);
        m_pRequestAnswerer = pAnswerer;
    }
    ZEQ_TRACE_DETAIL_LINE("CZeqMediaFileRenderer::RegisterRequestAnswerer end" << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaFileRenderer::UnregisterRequestAnswerer()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqMediaFileRenderer::UnregisterRequestAnswerer begin" << self(this));
    if (!m_pThread)
        return ZEQ_E_FAIL;
    {
        CRkMutexGuard guard(m_mutex);
        m_pRequestAnswerer = nullptr;
    }
    // A pull asks without the lock: one that has read the answerer may
    // still be asking on the render thread, and is waited for (unless this
    // is that call, the answerer taking itself off).
    m_answererCalls.WaitForEarlierCalls();
    if (!SendToRenderThread(new (std::nothrow) CStopEvent(this)))
        ZEQ_TRACE_ERROR_LINE(
            "CZeqMediaFileRenderer::UnregisterRequestAnswerer, failed to send stop event to user thread" << self(this));
    ZEQ_TRACE_DETAIL_LINE("CZeqMediaFileRenderer::UnregisterRequestAnswerer end" << self(this));
    return ZEQ_S_OK;
}

int CZeqMediaFileRenderer::StartTimer()
{
    uint32_t interval = 0;
    {
        CRkMutexGuard guard(m_mutex);
        interval = m_uTimerInterval;
    }
    const int result = m_Timer.Schedule(this, corekit::CRkTimeValue(0, static_cast<long long>(interval) * 1000), 0);
    if (result != 0)
        ZEQ_TRACE_ERROR_LINE("CZeqMediaFileRenderer::StartTimer, failed to schedule timer" << self(this));
    ZEQ_TRACE_DETAIL_LINE("CZeqMediaFileRenderer::StartTimer" << kv("m_uTimerInterval", interval) << self(this));
    return result;
}

int CZeqMediaFileRenderer::StopTimer()
{
    const int result = m_Timer.Cancel(false);
    if (result != 0)
        ZEQ_TRACE_ERROR_LINE("CZeqMediaFileRenderer::StopTimer, failed to cancel timer" << self(this));
    ZEQ_TRACE_DETAIL_LINE("CZeqMediaFileRenderer::StopTimer" << self(this));
    return result;
}

void CZeqMediaFileRenderer::OnTimer(corekit::CRkTimerWrapperID* /*aId*/)
{
    m_renderThreadId = std::this_thread::get_id();
    // The answerer or the sink may let the renderer go from its call: the
    // tick holds it until it returns. A tick that comes while the last
    // Release runs does nothing.
    const CZeqObjectRef<CZeqMediaFileRenderer> held = HoldUnlessDestroying(this);
    if (!held)
        return;
    IZeqExternalRenderAnswerer* answerer = nullptr;
    std::shared_ptr<uint8_t[]> buffer;
    std::shared_ptr<_tagAudioRawFormat> format;
    ZeqMediaFormatType type = ZeqMediaFormatAudioRaw;
    uint32_t room = 0;
    std::optional<CZeqAppCallGate::Pass> asking;
    {
        CRkMutexGuard guard(m_mutex);
        if (!m_pRequestAnswerer || !m_pPullingBuffer || !m_pMFormat)
            return;
        asking.emplace(m_answererCalls);
        answerer = m_pRequestAnswerer;
        buffer = m_pPullingBuffer;
        format = m_pMFormat;
        type = m_eFormatType;
        room = m_nPullingBufferLen;
    }
    // Asked without the lock (see the class comment).
    int64_t timestamp = 0;
    uint32_t length = room;
    const ZEQRESULT asked = answerer->OnRequestData(timestamp, type, format.get(), buffer.get(), length);
    asking.reset();
    // A failed answer is written all the same, as much as it says it gave.
    if (asked != ZEQ_S_OK)
        ZEQ_TRACE_ERROR_LINE("CZeqMediaFileRenderer::OnTimer, OnRequestData fail, res=" << asked << self(this));
    if (length != room) {
        ZEQ_TRACE_WARNING_LINE(
            "CZeqMediaFileRenderer::OnTimer, OnRequestData abnormal, data len is short. m_nPullingBufferLen="
            << room << ",uLen=" << length << self(this));
        // No more than the buffer holds.
        if (length > room)
            length = room;
    }
    std::optional<CZeqAppCallGate::Pass> pass;
    IZeqMediaFileRenderSink* sink = nullptr;
    {
        CRkMutexGuard guard(m_mutex);
        // What the answerer left there stays for later ticks.
        m_eFormatType = type;
        sink = m_pRenderSink;
        if (sink)
            pass.emplace(m_sinkCalls);
    }
    // The sink is shown the whole buffer, however much was supplied.
    if (sink)
        static_cast<void>(sink->OnRenderData(0, ZeqMediaFormatAudioRaw, format.get(), buffer.get(), room));
    pass.reset();
    CRkMutexGuard guard(m_mutex);
    WritePulled(buffer.get(), length);
}

void CZeqMediaFileRenderer::WritePulled(const uint8_t* pPulled, uint32_t uLength)
{
    bool written = false;
    if (m_bWavTarget) {
        m_eFormatType = ZeqMediaFormatAudioWav;
        if (!m_bSaveToFile)
            return;
        written = WriteWav(pPulled, uLength) == ZEQ_S_OK;
    } else if (m_eFormatType == ZeqMediaFormatAudioRaw && m_bDumpWithFormat) {
        // A headed record, as pushed audio is, so that the dump stays a
        // sequence of records.
        written = RenderDump(ZeqMediaFormatAudioRaw, m_pMFormat.get(), pPulled, uLength, kPullOpenFailure) == ZEQ_S_OK;
    } else {
        FILE* file = nullptr;
        if (m_eFormatType == ZeqMediaFormatAudioRaw) {
            ZEQRESULT opened = ZEQ_S_OK;
            if (const _tagExternalRenderFileInfo* info =
                    FileFor(m_eFormatType, m_pMFormat.get(), kPullOpenFailure, opened))
                file = info->pFile;
        }
        if (!m_bSaveToFile)
            return;
        // Without a file (another format type, or a target that could not
        // be opened) the write says so, every tick.
        const ZEQRESULT wrote = writeFile(file, pPulled, uLength);
        if (!file)
            return;
        written = wrote == static_cast<ZEQRESULT>(uLength);
    }
    // Nobody receives a tick's result: a failed write is told once, until a
    // write succeeds again.
    if (!written && !m_bPullWriteFailed)
        ZEQ_TRACE_ERROR_LINE("CZeqMediaFileRenderer::OnTimer, write fail, uLen=" << uLength << self(this));
    m_bPullWriteFailed = !written;
}

} // namespace zeq
