/*
 * Drives a screen capturer through its life: creation with a source, start, pause, resume, and
 * teardown on Stop. Start works only on a capturer that _CreateScreenCapturer has made, and since
 * Stop destroys it, another creation must come before the next Start. Setters write the engine's
 * own fields first, and creation replays those fields into the fresh capturer. The capturer
 * pointer is used under m_mutexCapturer; lifecycle calls block on that mutex, while the frame
 * rate, frame size and statistics calls poll it and give up once the capturer is marked gone.
 */
#include "ZeqDkScreenCaptureEngine.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <new>
#include <thread>
#include <utility>

#include "ZeqAdoptedLock.h"
#include "ZeqDkModule.h"
#include "ZeqDkScreenCaptureTrace.h"
#include "ZeqMutexGuard.h"
#include "corekit/os_version.h"
#include "kodo/IVyrVideoDeliverer.h"

namespace zeq {

namespace {

constexpr const char* kCallbackThreadName = "zeq_share_capturer_cb";
constexpr uint32_t kPollingRoundMs = 10;

const CZeqVideoDelivererSet::Texts kDelivererTexts = {
    "CZeqDkScreenCaptureEngine::AppendVideoDeliverer", "CZeqDkScreenCaptureEngine::RemoveVideoDeliverer",
    "CZeqDkScreenCaptureEngine::ConfigVideoDeliverInterval", "CZeqDkScreenCaptureEngine::DoDeliverImage",
    "CZeqDkScreenCaptureEngine::WaitForDeliverDone"};

void RealSleep(uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// One sleep function serves every engine in the process. It is atomic because a poller loads it
// afresh each round while SetPollingSleep may be replacing it.
std::atomic<CZeqDkScreenCaptureEngine::SleepFunction> g_pollingSleep{&RealSleep};

// Serves the creation trace only. Type 0 would read "Unknown", but _CreateScreenCapturer refuses
// it before tracing.
const char* ShareTypeName(ZeqShareType eType)
{
    switch (static_cast<int32_t>(eType)) {
    case 1:
        return "User";
    case 2:
        return "Desktop";
    case 3:
        return "Application";
    case 4:
        return "Window";
    default:
        return "Unknown";
    }
}

// Any status without a case of its own is reported as stopped, so a raw 2 gives
// ZeqExternalCapturerStatus_Stopped just as 0 does.
ZeqExternalCapturerStatus MapCapturerStatus(SHARE_CAPTURE_ENGINE_STATUS status)
{
    switch (static_cast<int32_t>(status)) {
    case 1:
        return ZeqExternalCapturerStatus_Capturing;
    case 3:
        return ZeqExternalCapturerStatus_Paused;
    case 4:
        return ZeqExternalCapturerStatus_Error;
    default:
        return ZeqExternalCapturerStatus_Stopped;
    }
}

// Gives back a lock that PollCapturerLock took.
using AdoptedLock = CZeqAdoptedLock;

} // namespace

IZeqScreenCaptureEngine* ZeqCreateScreenCaptureEngine(IZeqDkScreenCaptureEngineDeliverer* pDeliverer)
{
    auto* engine = new CZeqDkScreenCaptureEngine(pDeliverer);
    // This reference belongs to the caller, who has to release it to let the engine go.
    engine->AddRef();
    return engine;
}

// The deliverer is kept as a plain pointer; no reference is taken on it here.
CZeqDkScreenCaptureEngine::CZeqDkScreenCaptureEngine(IZeqDkScreenCaptureEngineDeliverer* pDeliverer)
    : CZeqUnknown(),
      CZeqMediaEventNotifier<IZeqScreenCaptureEngine>(),
      zeqStore::ZeqConfigHelper(zeqStore::kNoCallId),
      m_pDeliverer(pDeliverer),
      m_deliverers(kDelivererTexts, this)
{
    // The engine can be built without an observer manager, but Start then refuses to run.
    if (m_pObserverManager)
        static_cast<void>(m_pObserverManager->addObserverGroup<IZeqScreenCaptureEngineEventObserver>());
    // The destructor sets this sink back to null, so that the picker does not call an engine that
    // is gone.
    static_cast<void>(CZeqDkModule::SetContentSharingPickerSink(this));
}

CZeqDkScreenCaptureEngine::~CZeqDkScreenCaptureEngine()
{
    EndNotifications();
    // An exception leaving a destructor ends the process, so the teardown calls run inside this
    // try and a throw is only traced. The steps after the throwing one are then skipped, which is
    // why the inputter and the configuration values are released below the catch.
    try {
        static_cast<void>(CZeqDkModule::SetContentSharingPickerSink(nullptr));
        m_deliverers.Clear();
        static_cast<void>(_DestroyScreenCapturer());
        static_cast<void>(_ClearShareEngineConfig());
        if (m_pObserverManager)
            static_cast<void>(m_pObserverManager->removeObserverGroup<IZeqScreenCaptureEngineEventObserver>());
        DestroySourceEnumerator();
        // The thread was taken at most once by TakeCallbackThread, so it is given back once, under
        // the same name.
        if (m_pCallbackThread) {
            static_cast<void>(corekit::ARkThreadSingletonFactory::ResleseSingletonThread(
                kCallbackThreadName, m_pCallbackThread.load()));
            m_pCallbackThread = nullptr;
        }
    } catch (...) {
        ZEQ_SHARE_LINE(
            ZEQ_TRACE_ERROR, "CZeqDkScreenCaptureEngine::~CZeqDkScreenCaptureEngine, exception caught in destructor");
    }
    if (m_pExternalInputter) {
        m_pExternalInputter->Release();
        m_pExternalInputter = nullptr;
    }
    // Does nothing after a successful _ClearShareEngineConfig, which leaves the vector empty. It
    // frees the values when that call could not lock or was never reached because of an exception.
    for (ShareEngineConfigEntry& entry : m_vecShareEngineConfig)
        delete[] entry.pValue;
    m_vecShareEngineConfig.clear();
}

void CZeqDkScreenCaptureEngine::DestroySourceEnumerator()
{
    std::lock_guard<std::mutex> lock(m_mutexSourceEnumerator);
    if (m_pIShareSourceEnumerator) {
        static_cast<void>(CZeqDkModule::DestroyShareSourceEnumerator(m_pIShareSourceEnumerator));
        m_pIShareSourceEnumerator = nullptr;
    }
}

ZEQRESULT CZeqDkScreenCaptureEngine::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    ZEQ_QI_OWN(IID_IZeqScreenCaptureEngine, IZeqScreenCaptureEngine)
    ZEQ_QI_OWN(IID_IZeqExternalCaptureEngine, IZeqExternalCaptureEngine)
    ZEQ_QI_OWN(IID_IZeqMediaEventNotifier, IZeqMediaEventNotifier)
    return QueryUnknown(static_cast<IZeqScreenCaptureEngine*>(this), iid, ppInterface);
}

void CZeqDkScreenCaptureEngine::SetPollingSleep(SleepFunction sleep)
{
    g_pollingSleep.store(sleep ? sleep : &RealSleep);
}

bool CZeqDkScreenCaptureEngine::PollCapturerLock()
{
    // TryLock returns 0 when the lock was taken. With 10 ms rounds, a lock held elsewhere for 25
    // ms costs tries at about 0, 10, 20 and 30 ms, so three sleeps. The flag is looked at only
    // after a failed try: a free lock gives true even when there is no capturer, so callers still
    // have to check the pointer.
    while (m_mutexCapturer.TryLock() != 0) {
        if (!m_bCapturerValid.load())
            return false;
        g_pollingSleep.load()(kPollingRoundMs);
    }
    return true;
}

void CZeqDkScreenCaptureEngine::TakeCallbackThread()
{
    // If the factory gave no thread, null is stored and the next creation asks again.
    if (m_pCallbackThread.load())
        return;
    corekit::IRkThread* thread = nullptr;
    static_cast<void>(
        corekit::ARkThreadSingletonFactory::Instance()->GetSingletonThread(kCallbackThreadName, thread, -1));
    m_pCallbackThread.store(thread);
}

// The option travels as an address and a byte count, so `size` must match the field behind
// `value`: 1 for the bool settings, 4 for the 32-bit ones. Without a capturer nothing happens, and
// the stored field waits for the next creation.
void CZeqDkScreenCaptureEngine::SetCapturerOption(int32_t id, void* value, uint32_t size)
{
    if (m_pIShareCaptureEngine)
        static_cast<void>(m_pIShareCaptureEngine->SetOption(id, value, size));
}

ZEQRESULT CZeqDkScreenCaptureEngine::_CreateScreenCapturer(ZeqShareType eShareType, IShareSource* pSource)
{
    if (static_cast<int32_t>(eShareType) == 0)
        return ZEQ_E_INVALIDARG;
    // Held to the end of the method, including the nested _SetShareEngineConfig, which locks the
    // same mutex again. This works only because the mutex is recursive.
    CRkMutexGuard guard(m_mutexCapturer);
    if (!guard.IsLocked())
        return ZEQ_E_FAIL;
    TakeCallbackThread();
    if (!m_pIShareCaptureEngine) {
        m_pIShareCaptureEngine = CZeqDkModule::CreateShareCaptureEngine(eShareType);
        m_bCapturerValid.store(true);
        ZEQ_SHARE_LINE(ZEQ_TRACE_INFO,
                       "CZeqDkScreenCaptureEngine::_CreateScreenCapturer,eZeqShareType=" << ShareTypeName(eShareType));
        // The engine calls its own sink method here, with the share type as the event's data and
        // m_mutexCapturer still held. The pointer is tested again after this and the following
        // calls, because code they reach on this thread can pass the recursive lock and destroy
        // the capturer.
        OnCaptureEvent(static_cast<ZeqShareCaptureEvent>(5), static_cast<int32_t>(eShareType), nullptr);
        if (!m_pIShareCaptureEngine)
            return ZEQ_E_FAIL;
        static_cast<void>(m_pIShareCaptureEngine->SetSink(this));
        if (!m_pIShareCaptureEngine)
            return ZEQ_E_FAIL;
        static_cast<void>(
            m_pIShareCaptureEngine->InitConfig(GetCallId(), static_cast<ZeqSessionType>(GetSessionType()), 1));
        if (!m_pIShareCaptureEngine)
            return ZEQ_E_FAIL;
    }
    IShareCaptureEngine* capturer = m_pIShareCaptureEngine;
    // The content type is the one stored setting handed over before the source is added; the
    // others follow the addition.
    SetCapturerOption(8, &m_eShareContentType, 4);
    ZEQRESULT result = ZEQ_S_OK;
    // A failed addition does not undo the creation. The settings are still replayed, the capturer
    // stays, and the caller gets the failure code.
    if (pSource)
        result = capturer->AddShareSource(pSource);
    static_cast<void>(capturer->SetCaptureMode(static_cast<uint32_t>(m_eCaptureMode)));
    static_cast<void>(capturer->SetBackgroundColor(m_iBackgroundColor));
    static_cast<void>(capturer->SetCaptureFps(m_uCaptureFps.load()));
    const CZeqAtomicFrameSize::Size maxSize = m_maxCaptureSize.Load();
    static_cast<void>(capturer->SetCaptureMaxFrameSize(maxSize.width, maxSize.height));
    static_cast<void>(capturer->SetCaptureThreadCount(m_uCaptureThreadCount));
    SetCapturerOption(1, &m_bCaptureCheckDup, 1);
    SetCapturerOption(2, &m_bCapturerWindowBaseContent, 1);
    SetCapturerOption(4, &m_bCapturerExcludeMenuBar, 1);
    SetCapturerOption(5, &m_bDisableSystemAnimation, 1);
    SetCapturerOption(6, &m_bCatchMagAPIException, 1);
    SetCapturerOption(7, &m_iMagCapturerMaxExcludeWindowCount, 4);
    static_cast<void>(_SetShareEngineConfig());
    return result;
}

ZEQRESULT CZeqDkScreenCaptureEngine::_DestroyScreenCapturer()
{
    ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "CZeqDkScreenCaptureEngine::_DestroyScreenCapturer, Enter");
    IShareCaptureEngine* capturer = nullptr;
    {
        CRkMutexGuard guard(m_mutexCapturer);
        // Cleared even when the lock could not be taken, so that threads waiting in
        // PollCapturerLock stop waiting.
        m_bCapturerValid.store(false);
        if (!guard.IsLocked())
            return ZEQ_E_FAIL;
        // Taking the pointer out under the lock gives it to exactly one caller. A second
        // concurrent teardown gets null and skips the block below, so the capturer is not
        // destroyed twice.
        capturer = std::exchange(m_pIShareCaptureEngine, nullptr);
    }
    // With the lock free: stopping waits for the capturer's sink calls, and
    // a frame's deliverers or an observer of an event told on the capture
    // thread may be calling the engine.
    if (capturer) {
        // The sink is detached only after Stop has returned, and the capturer is destroyed last.
        static_cast<void>(capturer->Stop());
        static_cast<void>(capturer->SetSink(nullptr));
        static_cast<void>(CZeqDkModule::DestroyShareCaptureEngine(capturer));
    }
    ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "CZeqDkScreenCaptureEngine::_DestroyScreenCapturer, Leave");
    return ZEQ_S_OK;
}

ZEQRESULT CZeqDkScreenCaptureEngine::_SetShareEngineConfig()
{
    CRkMutexGuard guard(m_mutexCapturer);
    if (!guard.IsLocked() || !m_pIShareCaptureEngine)
        return ZEQ_E_FAIL;
    // The order is m_mutexCapturer first, then this mutex. Code that needs both must keep it, or
    // two threads can each wait for the other.
    CRkMutexGuard configGuard(m_mutexShareEngineConfig);
    if (!configGuard.IsLocked())
        return ZEQ_E_FAIL;
    for (const ShareEngineConfigEntry& entry : m_vecShareEngineConfig) {
        // Entries without bytes are passed over, and a refused option does not keep the rest from
        // being applied.
        if (entry.uSize != 0 && entry.pValue)
            static_cast<void>(m_pIShareCaptureEngine->ShareConfig(entry.eOption, entry.pValue, entry.uSize));
    }
    return ZEQ_S_OK;
}

ZEQRESULT CZeqDkScreenCaptureEngine::_ClearShareEngineConfig()
{
    CRkMutexGuard guard(m_mutexShareEngineConfig);
    if (!guard.IsLocked())
        return ZEQ_E_FAIL;
    // The entries own their values as new[] arrays, so they must be freed before the vector drops
    // them.
    for (ShareEngineConfigEntry& entry : m_vecShareEngineConfig) {
        entry.uSize = 0;
        delete[] entry.pValue;
        entry.pValue = nullptr;
    }
    m_vecShareEngineConfig.clear();
    return ZEQ_S_OK;
}

ZeqScreenCaptureMode CZeqDkScreenCaptureEngine::CorrectDefaultCaptureMode(ZeqScreenCaptureMode eMode)
{
    if (eMode != ZeqScreenCaptureMode_Default && eMode != ZeqScreenCaptureMode_Auto)
        return eMode;
    return static_cast<ZeqScreenCaptureMode>(corekit::IsMacOSVersionAtLeast(13, 1) ? 9 : 10);
}

ZEQRESULT CZeqDkScreenCaptureEngine::Start()
{
    ZEQ_SHARE_MILESTONE(ZEQ_TRACE_INFO, "CZeqDkScreenCaptureEngine::Start, Enter ");
    CRkMutexGuard guard(m_mutexCapturer);
    if (!guard.IsLocked())
        return ZEQ_E_FAIL;
    if (!m_pIShareCaptureEngine) {
        ZEQ_SHARE_LINE(ZEQ_TRACE_ERROR, "CZeqDkScreenCaptureEngine::Start >> m_pIShareCaptureEngine not init");
        return ZEQ_E_NOTINIT;
    }
    // A paused capturer also counts as started: Start leaves it paused and returns ZEQ_S_FALSE,
    // and Resume is the call that continues it.
    if (m_pIShareCaptureEngine->GetStatus() != SHARE_CAPTURE_ENGINE_STATUS_STOPPED) {
        ZEQ_SHARE_LINE(ZEQ_TRACE_ERROR, "CZeqDkScreenCaptureEngine::Start >> already started ");
        return ZEQ_S_FALSE;
    }
    if (!m_pObserverManager) {
        ZEQ_SHARE_LINE(ZEQ_TRACE_ERROR, "CZeqDkScreenCaptureEngine::Start >> m_pObserverManager is NULL");
        return ZEQ_E_FAIL;
    }
    const int32_t ret = m_pIShareCaptureEngine->Start();
    ZEQ_SHARE_MILESTONE(ZEQ_TRACE_INFO, "CZeqDkScreenCaptureEngine::Start, Leave " << kv("ret", ret));
    return ZEQRESULT2ZEQRESULT(ret);
}

ZEQRESULT CZeqDkScreenCaptureEngine::Stop()
{
    ZEQ_SHARE_MILESTONE(ZEQ_TRACE_INFO, "CZeqDkScreenCaptureEngine::Stop, Enter ");
    // Statistics read after a new capturer is made thus do not begin with the previous session's
    // display size.
    m_szCaptureDisplaySize.store(CaptureDisplaySize{TAVSize{0, 0}});
    // The result is dropped: Stop returns ZEQ_S_OK even when there was no capturer or its lock
    // failed.
    static_cast<void>(_DestroyScreenCapturer());
    static_cast<void>(CZeqDkModule::UpdateContentSharingPickerExcludedWindow(0, 0));
    static_cast<void>(CZeqDkModule::UpdateContentSharingPickerExcludedApplication(0, 0));
    ZEQ_SHARE_MILESTONE(ZEQ_TRACE_INFO, "CZeqDkScreenCaptureEngine::Stop, Leave " << kv("ret", 0));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqDkScreenCaptureEngine::Pause()
{
    CRkMutexGuard guard(m_mutexCapturer);
    // A missing capturer and a failed lock both give ZEQ_E_FAIL, which then goes through the same
    // result mapping as the framework's own codes.
    const int32_t ret = guard.IsLocked() && m_pIShareCaptureEngine ? m_pIShareCaptureEngine->Pause() : ZEQ_E_FAIL;
    ZEQ_SHARE_MILESTONE(ZEQ_TRACE_INFO, "CZeqDkScreenCaptureEngine::Pause " << kv("ret", ret));
    return ZEQRESULT2ZEQRESULT(ret);
}

ZEQRESULT CZeqDkScreenCaptureEngine::Resume()
{
    CRkMutexGuard guard(m_mutexCapturer);
    const int32_t ret = guard.IsLocked() && m_pIShareCaptureEngine ? m_pIShareCaptureEngine->Resume() : ZEQ_E_FAIL;
    ZEQ_SHARE_MILESTONE(ZEQ_TRACE_INFO, "CZeqDkScreenCaptureEngine::Resume " << kv("ret", ret));
    return ZEQRESULT2ZEQRESULT(ret);
}

ZEQRESULT CZeqDkScreenCaptureEngine::GetCapturerStatus(ZeqExternalCapturerStatus& status)
{
    CRkMutexGuard guard(m_mutexCapturer);
    // Set before the check so that the caller gets a defined value in every case. No capturer is
    // no error here: the status is stopped and the call succeeds.
    status = ZeqExternalCapturerStatus_Stopped;
    if (guard.IsLocked() && m_pIShareCaptureEngine)
        status = MapCapturerStatus(m_pIShareCaptureEngine->GetStatus());
    ZEQ_SHARE_LINE(
        ZEQ_TRACE_INFO, "CZeqDkScreenCaptureEngine::GetCapturerStatus eZeqExternalCapturerStatus=" << status);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqDkScreenCaptureEngine::GetShareCapturerStatistics(_tagScreenShareCaptureStatistics& stats)
{
    if (!PollCapturerLock())
        return ZEQ_E_FAIL;
    // Takes over the lock that PollCapturerLock left held and frees it on each return below.
    AdoptedLock held(m_mutexCapturer);
    if (!m_pIShareCaptureEngine || m_pIShareCaptureEngine->GetStatistics(stats) != 0)
        return ZEQ_E_FAIL;
    // The display size comes from the engine's own atomic, not from the capturer, and is written
    // after GetStatistics so that it has the last word on these two fields.
    const TAVSize size = m_szCaptureDisplaySize.load().size;
    stats.iCaptureDisplayWidth = size.width;
    stats.iCaptureDisplayHeight = size.height;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqDkScreenCaptureEngine::SetCaptureFps(uint32_t fps)
{
    if (fps == 0)
        return ZEQ_E_FAIL;
    // Stored before the lock is tried, so the value survives a failure below. With no capturer and
    // a free lock, SetCaptureFps(15) returns ZEQ_S_OK and the next _CreateScreenCapturer passes 15
    // on.
    m_uCaptureFps.store(fps);
    if (!PollCapturerLock())
        return ZEQ_E_FAIL;
    AdoptedLock held(m_mutexCapturer);
    if (m_pIShareCaptureEngine)
        static_cast<void>(m_pIShareCaptureEngine->SetCaptureFps(fps));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqDkScreenCaptureEngine::SetCaptureMaxFrameSize(uint32_t width, uint32_t height)
{
    if (width == 0 || height == 0)
        return ZEQ_E_FAIL;
    // Both numbers go in as one pair, because GetCaptureMaxFrameSize reads them without a lock and
    // must not mix an old width with a new height.
    static_cast<void>(m_maxCaptureSize.Exchange({width, height}));
    if (!PollCapturerLock())
        return ZEQ_E_FAIL;
    AdoptedLock held(m_mutexCapturer);
    if (m_pIShareCaptureEngine)
        static_cast<void>(m_pIShareCaptureEngine->SetCaptureMaxFrameSize(width, height));
    return ZEQ_S_OK;
}

uint32_t CZeqDkScreenCaptureEngine::GetCaptureFps() { return m_uCaptureFps.load(); }

ZEQRESULT CZeqDkScreenCaptureEngine::GetCaptureMaxFrameSize(uint32_t& width, uint32_t& height)
{
    const CZeqAtomicFrameSize::Size size = m_maxCaptureSize.Load();
    width = size.width;
    height = size.height;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqDkScreenCaptureEngine::SetCaptureMode(ZeqScreenCaptureMode eMode)
{
    // Blocks instead of polling, and the mode is written under the lock: m_eCaptureMode is a plain
    // field, unlike the atomic frame rate.
    CRkMutexGuard guard(m_mutexCapturer);
    if (!guard.IsLocked())
        return ZEQ_E_FAIL;
    ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "CZeqDkScreenCaptureEngine::SetCaptureMode"
                                       << ",eZeqScreenCaptureMode=" << eMode);
    // The corrected mode is what gets stored, so a later creation replays 9 or 10 rather than
    // Default or Auto.
    m_eCaptureMode = CorrectDefaultCaptureMode(eMode);
    if (!m_pIShareCaptureEngine)
        return ZEQ_S_OK;
    return ZEQRESULT2ZEQRESULT(m_pIShareCaptureEngine->SetCaptureMode(static_cast<uint32_t>(m_eCaptureMode)));
}

ZEQRESULT CZeqDkScreenCaptureEngine::SetExternalInputter(ZeqMediaType eMediaType, IZeqExternalInputter* pInputter)
{
    if (eMediaType != ZeqMediaType_Video) {
        ZEQ_SHARE_LINE(
            ZEQ_TRACE_ERROR, "CZeqDkScreenCaptureEngine::SetExternalInputter wrong media type: " << eMediaType);
        return ZEQ_E_FAIL;
    }
    // The new reference is taken before the old one is released. If the same inputter is set again
    // and the engine holds its last reference, the reverse order would destroy it and leave a dead
    // pointer. Passing null just drops the current inputter.
    if (pInputter)
        pInputter->AddRef();
    if (m_pExternalInputter)
        m_pExternalInputter->Release();
    m_pExternalInputter = pInputter;
    return ZEQ_S_OK;
}

} // namespace zeq
