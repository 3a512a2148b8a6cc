/*
 * Runs the control side of the file capturer: its thread, the status transitions, the frame timer
 * and the end-of-stream calls. Init makes the thread and the WAV reader and sets the status to
 * stopped, from which Start may be called. Start and Stop hand an event to the capture thread and
 * wait for it, so the timer is scheduled and cancelled there, and each tick goes through OnTimer
 * into CaptureOneFrameData. The end of the file is posted to that thread as a further event, so
 * that observers run after the capture has returned.
 */
#include "ZeqMediaFileCapturer.h"

#include <new>
#include <thread>

#include "ZeqMutexGuard.h"
#include "ZeqTrace.h"
#include "tavaudioengine/ITavWavFileIO.h"

namespace zeq {

// The events the capturer hands to its capture thread. Each keeps a plain
// pointer to the capturer: the capturer stops and joins the thread (events
// not yet run are disposed of unrun) before it goes, so it outlives them.
class CZeqMediaFileCapturer::CSetThreadPriorityEvent final : public corekit::IRkEvent {
public:
    explicit CSetThreadPriorityEvent(CZeqMediaFileCapturer* pOwner) : IRkEvent(0), m_pOwner(pOwner) {}
    int OnEventFire() override
    {
        // The first work of the thread: from now on the capturer knows it.
        m_pOwner->m_captureThreadId = std::this_thread::get_id();
        return m_pOwner->improveThreadPriority();
    }

private:
    CZeqMediaFileCapturer* const m_pOwner;
};

// Runs while Start waits, and schedules the frame timer on the thread that is to get its ticks.
class CZeqMediaFileCapturer::CStartEvent final : public corekit::IRkEvent {
public:
    explicit CStartEvent(CZeqMediaFileCapturer* pOwner) : IRkEvent(0), m_pOwner(pOwner) {}
    int OnEventFire() override
    {
        // Ticks and the ends they tell come after this event: a last Release
        // among them must know its thread even when the priority event was
        // never handed over.
        m_pOwner->m_captureThreadId = std::this_thread::get_id();
        return m_pOwner->StartTimer();
    }

private:
    CZeqMediaFileCapturer* const m_pOwner;
};

// Runs while Stop waits. A tick in progress on this thread is over before the event runs, unless
// that tick itself called Stop.
class CZeqMediaFileCapturer::CStopEvent final : public corekit::IRkEvent {
public:
    explicit CStopEvent(CZeqMediaFileCapturer* pOwner) : IRkEvent(0), m_pOwner(pOwner) {}
    int OnEventFire() override { return m_pOwner->StopTimer(); }

private:
    CZeqMediaFileCapturer* const m_pOwner;
};

// Posted once for each observer by NotifyEndOfStream. The observer pointer serves only as an
// identity to look up in the group, so one removed in the meantime is not dereferenced.
class CZeqMediaFileCapturer::CEndOfStreamEvent final : public corekit::IRkEvent {
public:
    CEndOfStreamEvent(CZeqMediaFileCapturer* pOwner, IZeqMediaFileCapturerObserver* pObserver)
        : IRkEvent(0), m_pOwner(pOwner), m_pObserver(pObserver)
    {}
    int OnEventFire() override
    {
        // A capture the application drives by hand tells its end here too.
        m_pOwner->m_captureThreadId = std::this_thread::get_id();
        if (m_pObserver)
            m_pOwner->NotifyEndOfStreamTo(m_pObserver);
        return 0;
    }

private:
    CZeqMediaFileCapturer* const m_pOwner;
    IZeqMediaFileCapturerObserver* const m_pObserver;
};

CZeqMediaFileCapturer::CZeqMediaFileCapturer() = default;

// Stop refuses a paused capturer, so Uninit closes the file in that case. Uninit is virtual, but
// called from a destructor it resolves to this class's own version.
CZeqMediaFileCapturer::~CZeqMediaFileCapturer()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqMediaFileCapturer destructor" << self(this));
    Stop();
    Uninit();
}

ZEQRESULT CZeqMediaFileCapturer::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    ZEQ_QI_OWN(IID_IZeqMediaEventNotifier, IZeqMediaEventNotifier)
    return QueryUnknown(static_cast<IZeqUnknown*>(this), iid, ppInterface);
}

ZEQRESULT CZeqMediaFileCapturer::Init()
{
    static_cast<void>(m_pObserverManager->addObserverGroup<IZeqMediaFileCapturerObserver>());
    // An Init that failed at the WAV reader can be tried again: the thread it made is still there
    // and is reused.
    if (!m_pCaptureThread) {
        corekit::ARkThread* thread = nullptr;
        if (corekit::CreateUserTaskThread("f-capture", &thread, 1, 1, 0xFFFFFFFF, 0xFFFFFFFF) != 0 || !thread) {
            ZEQ_TRACE_ERROR_LINE("CZeqMediaFileCapturer::Init, failed to create a user thread" << self(this));
            m_pCaptureThread = nullptr;
            return ZEQ_E_FAIL;
        }
        m_pCaptureThread = thread;
    }
    // Waits for the event, so m_captureThreadId is set once this succeeds. A failure is only
    // traced, since capturing works without the raised priority and CStartEvent sets the id as
    // well.
    if (!SendToCaptureThread(new (std::nothrow) CSetThreadPriorityEvent(this)))
        ZEQ_TRACE_ERROR_LINE("CZeqMediaFileCapturer::Init(): failed to set thread priority event to user thread"
                             << self(this));
    ITavWavFileIO* reader = nullptr;
    // The returned code is dropped because the null test on the pointer decides.
    static_cast<void>(CreateWavFileIOInst(&reader));
    if (!reader) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaFileCapturer::Init, failed to create a wavFileIO" << self(this));
        return ZEQ_E_FAIL;
    }
    {
        CRkMutexGuard data(m_dataMutex);
        m_pWavFileIO = reader;
    }
    // Comes last, once thread and reader exist. After a failed first Init the status stays Uninit,
    // and Start refuses it.
    m_eCapturerStatus = ZeqExternalCapturerStatus_Stopped;
    return ZEQ_S_OK;
}

// The thread is stopped before anything is released, so that a tick does not meet a deleted reader
// or a released inputter. Each pointer is set to null as it is taken, so the destructor's call
// after an earlier Uninit releases nothing twice.
ZEQRESULT CZeqMediaFileCapturer::Uninit()
{
    if (corekit::ARkThread* thread = m_pCaptureThread) {
        // Events not yet run are disposed of: none outlives the capturer.
        static_cast<void>(thread->Stop(0));
        // Released from one of its own calls (an observer's end of stream),
        // the thread cannot wait for itself: it ends by itself once that
        // call has returned.
        if (!OnCaptureThread() && thread->Join() != 0)
            ZEQ_TRACE_ERROR_LINE("CZeqMediaFileCapturer::Uninit, failed to join the thread" << self(this));
        {
            // NotifyEndOfStream reads this pointer with m_dataMutex held, so it is cleared under
            // the same mutex.
            CRkMutexGuard data(m_dataMutex);
            m_pCaptureThread = nullptr;
        }
        thread->Destory(0);
    }
    IZeqExternalInputter* inputter = nullptr;
    ITavWavFileIO* reader = nullptr;
    {
        CRkMutexGuard data(m_dataMutex);
        inputter = m_pExternalInputter;
        m_pExternalInputter = nullptr;
        m_pMFormat.reset();
        m_uMFormatSize = 0;
        m_pReadingBuffer.reset();
        reader = m_pWavFileIO;
        m_pWavFileIO = nullptr;
        m_bWavFileOpen = false;
        // A capturer released while paused never passed through Stop.
        closeFile();
    }
    // Released after m_dataMutex is let go, since a last Release can run the application's own
    // clean-up, which may wait for a thread that needs the mutex.
    if (inputter)
        inputter->Release();
    delete reader;
    static_cast<void>(m_pObserverManager->removeObserverGroup<IZeqMediaFileCapturerObserver>());
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaFileCapturer::SetExternalInputter(ZeqMediaType /*eMediaType*/, IZeqExternalInputter* pInputter)
{
    // The new reference is taken before the old one is dropped, so that setting the same inputter
    // again cannot bring its count to zero. Null takes the inputter off: ticks then end early in
    // OnTimer, and a direct capture returns ZEQ_E_POINTER.
    if (pInputter)
        pInputter->AddRef();
    IZeqExternalInputter* previous = nullptr;
    {
        CRkMutexGuard data(m_dataMutex);
        previous = m_pExternalInputter;
        m_pExternalInputter = pInputter;
    }
    if (previous)
        previous->Release();
    return ZEQ_S_OK;
}

// Until an event has stored the id, the member holds the default thread id, which equals that of
// no running thread, so the answer is false.
bool CZeqMediaFileCapturer::OnCaptureThread() const { return m_captureThreadId == std::this_thread::get_id(); }

bool CZeqMediaFileCapturer::SendToCaptureThread(corekit::IRkEvent* pEvent)
{
    // Callers pass the result of a non-throwing new straight in, so null here means that the
    // allocation failed.
    if (!pEvent)
        return false;
    corekit::IRkEventQueue* queue = m_pCaptureThread ? m_pCaptureThread->GetEventQueue() : nullptr;
    if (!queue) {
        // Without a queue nobody would take the event over, so it is disposed of here. Once given
        // to SendEvent it is not touched again, even when that fails.
        pEvent->OnDestorySelf();
        return false;
    }
    return queue->SendEvent(pEvent, 0) == 0;
}

// Works in three steps: claim the status Starting under m_mutex, do the work in StartFromStarting
// without it, then take it again to set Capturing or to undo the start.
ZEQRESULT CZeqMediaFileCapturer::Start()
{
    {
        CRkMutexGuard guard(m_mutex);
        ZEQ_TRACE_INFO_LINE("CZeqMediaFileCapturer::Start begin" << self(this));
        const ZeqExternalCapturerStatus status = m_eCapturerStatus;
        if (status != ZeqExternalCapturerStatus_Stopped) {
            ZEQ_TRACE_ERROR_LINE("CZeqMediaFileCapturer::Start, invalid status, " << status << self(this));
            return ZEQ_E_FAIL;
        }
        // Starting is this call's claim: every other control call refuses
        // it, so the capture thread is waited for without m_mutex.
        m_eCapturerStatus = ZeqExternalCapturerStatus_Starting;
    }
    const ZEQRESULT result = StartFromStarting();
    CRkMutexGuard guard(m_mutex);
    if (result != ZEQ_S_OK) {
        // Back to stopped, so that the capturer can be started again.
        CRkMutexGuard data(m_dataMutex);
        // StartFromStarting may have opened the file before it failed, for example when the first
        // frame was short, so the file is closed here.
        closeFile();
        m_eCapturerStatus = ZeqExternalCapturerStatus_Stopped;
        return result;
    }
    ZEQ_TRACE_INFO_LINE("CZeqMediaFileCapturer::Start OK" << self(this));
    // The timer may already be ticking. OnTimer drops the ticks that come before this line,
    // because the status is still Starting.
    m_eCapturerStatus = ZeqExternalCapturerStatus_Capturing;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaFileCapturer::StartFromStarting()
{
    {
        CRkMutexGuard data(m_dataMutex);
        if (m_bWavFile) {
            // Start does not open a WAV file itself: SetCaptureFile must have done so with
            // success.
            if (!m_pWavFileIO || !m_bWavFileOpen) {
                ZEQ_TRACE_ERROR_LINE("CZeqMediaFileCapturer::Start, wav file not open" << self(this));
                return ZEQ_E_POINTER;
            }
            // The first tick goes out before the file's first block: silence.
            if (m_pReadingBuffer) {
                // A hand-over left from the previous run may still be reading the buffer, so it
                // must not be zeroed in place.
                if (!OwnReadingBuffer())
                    return ZEQ_E_POINTER;
                std::fill(m_pReadingBuffer.get(), m_pReadingBuffer.get() + m_nReadingBufferLen, uint8_t{0});
            }
        } else {
            // openFile also reads the first frame into the buffer, so the first tick has something
            // to send.
            const ZEQRESULT opened = openFile(m_strCaptureFile);
            if (opened != ZEQ_S_OK) {
                ZEQ_TRACE_ERROR_LINE("CZeqMediaFileCapturer::Start, openFile failed, result=" << opened << self(this));
                return opened;
            }
        }
    }
    // Sent with m_dataMutex released: a tick queued ahead of the event takes that mutex in
    // OnTimer, and holding it here would block both threads. With automatic capture off there is
    // no timer to start, and the application calls CaptureOneFrameData itself.
    if (m_bAutoCapture && m_pCaptureThread && !SendToCaptureThread(new (std::nothrow) CStartEvent(this))) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaFileCapturer::Start(): failed to send start event to user thread" << self(this));
        return ZEQ_E_FAIL;
    }
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaFileCapturer::Stop()
{
    {
        CRkMutexGuard guard(m_mutex);
        ZEQ_TRACE_INFO_LINE("CZeqMediaFileCapturer::Stop begin" << self(this));
        const ZeqExternalCapturerStatus status = m_eCapturerStatus;
        // Stopping a stopped capturer succeeds, while one that is paused, starting, stopping or
        // not initialised gets ZEQ_E_FAIL.
        if (status == ZeqExternalCapturerStatus_Stopped) {
            ZEQ_TRACE_INFO_LINE("CZeqMediaFileCapturer::Stop, already stopped, " << status << self(this));
            return ZEQ_S_OK;
        }
        if (status != ZeqExternalCapturerStatus_Capturing) {
            ZEQ_TRACE_ERROR_LINE("CZeqMediaFileCapturer::Stop, invalid status, " << status << self(this));
            return ZEQ_E_FAIL;
        }
        // Stopping is this call's claim, as Starting is Start's.
        m_eCapturerStatus = ZeqExternalCapturerStatus_Stopping;
    }
    // Failures here are only traced and the stop goes on, because OnTimer drops every tick once
    // the status is no longer Capturing.
    if (m_bAutoCapture && m_pCaptureThread) {
        auto* event = new (std::nothrow) CStopEvent(this);
        if (!event)
            ZEQ_TRACE_ERROR_LINE("CZeqMediaFileCapturer::Stop(), failed to allocate stop event" << self(this));
        else if (!SendToCaptureThread(event))
            ZEQ_TRACE_ERROR_LINE("CZeqMediaFileCapturer::Stop(): failed to send stop event to user thread"
                                 << self(this));
    }
    CRkMutexGuard guard(m_mutex);
    {
        // The timer is cancelled on the capture thread by now; a capture
        // that still runs ends before the file closes.
        CRkMutexGuard data(m_dataMutex);
        // This also raises m_uRun, so a hand-over still in progress reads nothing ahead when it
        // returns.
        closeFile();
        // Without this, a capture that had reached its end would go on returning ZEQ_S_FALSE after
        // the next Start.
        m_bEndOfStream = false;
    }
    ZEQ_TRACE_INFO_LINE("CZeqMediaFileCapturer::Stop OK" << self(this));
    m_eCapturerStatus = ZeqExternalCapturerStatus_Stopped;
    return ZEQ_S_OK;
}

// Changes the status and nothing else. The timer keeps running, the file stays open, and OnTimer
// drops the ticks until Resume. CaptureOneFrameData does not look at the status, so direct calls
// still send frames.
ZEQRESULT CZeqMediaFileCapturer::Pause()
{
    CRkMutexGuard guard(m_mutex);
    const ZeqExternalCapturerStatus status = m_eCapturerStatus;
    if (status != ZeqExternalCapturerStatus_Capturing) {
        ZEQ_TRACE_WARNING_LINE("CZeqMediaFileCapturer::Pause, invalid status, " << status << self(this));
        return ZEQ_E_FAIL;
    }
    m_eCapturerStatus = ZeqExternalCapturerStatus_Paused;
    ZEQ_TRACE_INFO_LINE("CZeqMediaFileCapturer::Pause OK" << self(this));
    return ZEQ_S_OK;
}

// Goes on with the frame that was already read ahead into the buffer when Pause came.
ZEQRESULT CZeqMediaFileCapturer::Resume()
{
    CRkMutexGuard guard(m_mutex);
    const ZeqExternalCapturerStatus status = m_eCapturerStatus;
    if (status != ZeqExternalCapturerStatus_Paused) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaFileCapturer::Resume, invalid status, " << status << self(this));
        return ZEQ_E_FAIL;
    }
    m_eCapturerStatus = ZeqExternalCapturerStatus_Capturing;
    ZEQ_TRACE_INFO_LINE("CZeqMediaFileCapturer::Resume OK" << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaFileCapturer::GetCapturerStatus(ZeqExternalCapturerStatus& eStatus)
{
    // Read without m_mutex, so a caller can see Starting or Stopping while another thread is
    // inside Start or Stop.
    eStatus = m_eCapturerStatus;
    return ZEQ_S_OK;
}

// OnTimer reads the flag on every tick, so a change counts from the next one. The timer itself is
// scheduled only as part of Start.
void CZeqMediaFileCapturer::EnableAutoCapture(bool bEnable) { m_bAutoCapture = bEnable; }

void CZeqMediaFileCapturer::SetCaptureIntervalTime(unsigned int uMilliSeconds)
{
    // A timer already scheduled keeps its old interval; StartTimer picks up the new value.
    m_uMilliSeconds_OneFrame = uMilliSeconds;
    ZEQ_TRACE_INFO_LINE("CZeqMediaFileCapturer::SetCaptureIntervalTime, m_uMilliSeconds_OneFrame=" << uMilliSeconds
                                                                                                   << self(this));
}

void CZeqMediaFileCapturer::SetReadingBufferLen(unsigned int uLength)
{
    CRkMutexGuard data(m_dataMutex);
    if (uLength > m_nReadingBufferLen && !GrowReadingBuffer(uLength))
        ZEQ_TRACE_ERROR_LINE("CZeqMediaFileCapturer::SetReadingBufferLen, Invalid pointer, m_pReadingBuffer = NULL"
                             << self(this));
}

ZEQRESULT CZeqMediaFileCapturer::AddObserver(IZeqMediaFileCapturerObserver* pObserver)
{
    return AddObserverOf(pObserver);
}

ZEQRESULT CZeqMediaFileCapturer::RemoveObserver(IZeqMediaFileCapturerObserver* pObserver)
{
    return RemoveObserverOf(pObserver);
}

int CZeqMediaFileCapturer::improveThreadPriority()
{
    ZEQ_TRACE_INFO_LINE("CZeqMediaFileCapturer::improveThreadPriority" << self(this));
    // Acts on the calling thread, which is why this runs as an event on the capture thread instead
    // of directly in Init.
    const int result = corekit::SetCurrentThreadPriority(5);
    if (result != 0)
        ZEQ_TRACE_WARNING_LINE("CZeqMediaFileCapturer::improveThreadPriority, not raised, result=" << result
                                                                                                   << self(this));
    return result;
}

int CZeqMediaFileCapturer::StartTimer()
{
    const uint32_t interval = m_uMilliSeconds_OneFrame;
    ZEQ_TRACE_INFO_LINE("CZeqMediaFileCapturer::StartTimer,m_uMilliSeconds_OneFrame=" << interval << self(this));
    // The interval is given as 0 seconds and a number of microseconds: 40 ms becomes 40000. It is
    // widened before the multiplication, because above 4294967 ms the product no longer fits in 32
    // bits.
    const int result =
        m_CaptureTimer.Schedule(this, corekit::CRkTimeValue(0, static_cast<long long>(interval) * 1000), 0);
    if (result != 0)
        ZEQ_TRACE_ERROR_LINE("CZeqMediaFileCapturer::StartTimer, failed to schedule timer" << self(this));
    return result;
}

int CZeqMediaFileCapturer::StopTimer()
{
    const int result = m_CaptureTimer.Cancel(false);
    if (result != 0)
        ZEQ_TRACE_ERROR_LINE("CZeqMediaFileCapturer::StopTimer, failed to cancel timer" << self(this));
    ZEQ_TRACE_INFO_LINE("CZeqMediaFileCapturer::StopTimer" << self(this));
    return result;
}

// Ticks of a paused, starting or stopping capturer end quietly here, as do those without a buffer
// or inputter, which CaptureOneFrameData would answer with an error line each time.
void CZeqMediaFileCapturer::OnTimer(corekit::CRkTimerWrapperID* /*aId*/)
{
    {
        CRkMutexGuard data(m_dataMutex);
        if (m_eCapturerStatus != ZeqExternalCapturerStatus_Capturing || !m_bAutoCapture || !m_pReadingBuffer ||
            !m_pExternalInputter)
            return;
    }
    // Without the data lock: the capture takes it only around the frame's
    // hand-over, never across it. A Stop waits for this tick to end.
    static_cast<void>(CaptureOneFrameData());
}

// Called from ReadAhead with m_dataMutex held, so with a capture thread each observer gets a
// posted event instead of a call under the lock.
void CZeqMediaFileCapturer::NotifyEndOfStream()
{
    ZEQ_TRACE_WARNING_LINE("CZeqMediaFileCapturer::CaptureOneFrameData, EOS" << self(this));
    static_cast<void>(NotifyObservers<IZeqMediaFileCapturerObserver>(
        "CZeqMediaFileCapturer::CaptureOneFrameData", [this](IZeqMediaFileCapturerObserver* observer) {
            // With no capture thread there is no queue to post to, so the observer is called at
            // once on the current thread.
            if (!m_pCaptureThread) {
                observer->OnEndOfStream(this);
                return;
            }
            // Runs after the current capture has returned.
            auto* event = new (std::nothrow) CEndOfStreamEvent(this, observer);
            // When the allocation fails, this observer misses the notice and the walk goes on to
            // the next one.
            if (event)
                static_cast<void>(m_pCaptureThread->PostEvent(event, 128, 0));
        }));
    // ReadAhead tests this flag so that the end is told only once, and CaptureOneFrameData sends
    // nothing more while it is set.
    m_bEndOfStream = true;
}

void CZeqMediaFileCapturer::NotifyEndOfStreamTo(IZeqMediaFileCapturerObserver* pObserver)
{
    // An observer removed since the event was posted is not called; the
    // manager is held, so that an observer that lets the capturer go from
    // its call finds the walk intact.
    CZeqObserverManager* manager = m_pObserverManager;
    if (!manager)
        return;
    manager->AddRef();
    static_cast<void>(manager->notifyObservers<IZeqMediaFileCapturerObserver>(
        "CZeqMediaFileCapturer::CEndOfStreamEvent", [this, pObserver](IZeqMediaFileCapturerObserver* observer) {
            if (observer == pObserver)
                observer->OnEndOfStream(this);
        }));
    manager->Release();
}

} // namespace zeq
