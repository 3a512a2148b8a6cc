/*
 * Implements the media engine of one call: it hands out device objects, sessions and codec lists,
 * keeps settings, and passes track starts and stops to the call's audio engine. The audio side is
 * made on demand: CheckAudioEnvironment either finds m_pAudioEngineWrapper or runs
 * InitAudioEnvironment, which builds on InitAudioEngine. Many setters keep their value in a
 * member, so that an audio engine made later can be given it. m_EngineMutex guards the wrapper,
 * and LockAudioEngine gives callers a strong reference for as long as they use the audio engine.
 * The destructor ends the toggle subscription before it takes the environment down.
 */
#include "ZeqMediaEngine.h"

#include <chrono>
#include <cstring>
#include <thread>
#include <string_view>

#include "ZeqAudioCodecEnumerator.h"
#include <new>

#include "ZeqAudioEngineMetrics.h"
#include "ZeqAudioDeviceController.h"
#include "ZeqAudioDeviceEnumerator.h"
#include "ZeqAudioDeviceManager.h"
#include "ZeqAudioDeviceNotifier.h"
#include "ZeqAudioEngineStatusNotifier.h"
#include "ZeqAudioSysDefaultDevice.h"
#include "ZeqNetworkIndicatorImp.h"
#include "ZeqFuncTracer.h"
#include "ZeqInterfaceHookFactory.h"
#include "ZeqMediaSession.h"
#include "ZeqMediaSyncBox.h"
#include "ZeqMediaVocabulary.h"
#include "ZeqMutexGuard.h"
#include "ZeqSafeString.h"
#include "ZeqTrace.h"
#include "tavaudioengine/ITavAudioEngine.h"
#include "tavaudioengine/TavAudioEngineInst.h"

// The engine's entry/exit tracer for the enclosing operation.
#define ZEQ_ENGINE_TRACER(argsStream) ZEQ_FUNC_TRACER(TraceFunctionText(__PRETTY_FUNCTION__, __LINE__), argsStream)

namespace zeq {

namespace {
// Shared by every engine of the process; read when an audio environment is
// made.
std::atomic<bool> g_bEnableGlobalAudioDeviceEnum{true};

// SetOption and GetOption keep a copy of this one option themselves, as a single byte read as a
// bool. InitAudioEngine hands the copy to a new audio engine, so the option can be set before one
// exists.
constexpr int32_t kAudioOption1001 = 1001;
// Sample rates in Hz. m_bEnableHDAudio picks between the two when an audio engine is made;
// afterwards the flag is set again from the rate the audio engine reports, and exactly 48000
// counts as HD.
constexpr int32_t kHDSampleRate = 48000;
constexpr int32_t kSampleRate = 16000;
// Feature toggles: the audio engine counts the starts and stops of its paths
// itself (308); the newer audio unit path (314).
constexpr uint32_t kToggleAudioEngineCount = 308;
// The two toggles differ when they are absent: a missing 308 counts as on in InitAudioEnvironment,
// a missing 314 counts as off in InitAudioEngine.
constexpr uint32_t kToggleUseAAudioV4 = 314;
// Module options of the audio engine.
constexpr int32_t kModuleOptionIOSSessionControl = 1;
constexpr int32_t kModuleOptionAECType = 4;
constexpr int32_t kAECTypeYastel = 4;
// The capture side of the gain-control calls; side 2 is read for kind 13.
constexpr int32_t kGainSideMicrophone = 1;
constexpr int32_t kGainSideInfo = 2;

// A cached object whose class the library does not make yet: its pointer is
// never set, so its release step has nothing to release.
template <class T>
void ForgetUnmade(T*& object)
{
    // The parameter is a reference to the pointer, so the caller's member itself becomes null. No
    // Release is called, so a member that comes to hold a real object needs its own release step
    // in UninitAudioEnvironment.
    object = nullptr;
}

// A text and its length as the caller gave them, for a trace line; a null
// text is written as the empty text.
std::string_view TraceText(const char* text, unsigned length)
{
    // The scan stops at a zero byte or after length characters, whichever comes first, so the text
    // needs no terminator within its length. For the bytes 'a', 'b', 0, 'c' and a length of 4 the
    // trace shows "ab".
    return text ? std::string_view(text, strnlen_s(text, length)) : std::string_view("", 0);
}
} // namespace

// Construction stores the flags and the call id but makes no audio engine. That waits for the
// first request that goes through CheckAudioEnvironment, so settings given in between still count
// when the audio engine is made.
CZeqMediaEngine::CZeqMediaEngine(bool bSharedEngine, uint32_t callId)
    : zeqStore::ZeqConfigHelper(callId),
      m_bSharedEngine(bSharedEngine),
      m_callId(callId),
      m_eVideoEngineType(static_cast<ZeqEngineType>(0))
{
    ZEQ_ENGINE_TRACER("");
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::CZeqMediaEngine, end" << kv("m_bSharedEngine", m_bSharedEngine)
                                                                << kv("m_callId", m_callId) << self(this));
}

CZeqMediaEngine::~CZeqMediaEngine()
{
    ZEQ_ENGINE_TRACER("");
    // No toggle callback may reach the engine once its destruction starts.
    if (m_iAudioEngineCountSubscription > 0)
        Unsubscribe(m_iAudioEngineCountSubscription);
    // Comes after the unsubscription because UninitAudioEnvironment reads
    // m_bAudioEngineCountEnable, which the toggle callback writes, to decide whether running paths
    // have to be stopped here.
    Uninit();
}

// Builds the function text for ZEQ_ENGINE_TRACER from the compiler's function signature, the line,
// the call id and the object. Being a member function, it ties the macro to code that has an
// engine object at hand; DeleteAudioEngine, which uses no engine state, calls ZEQ_FUNC_TRACER
// directly.
std::string CZeqMediaEngine::TraceFunctionText(const char* signature, int line) const
{
    std::string text = ZEQ_TRACE_TEXT(ZeqQualifiedName(signature) << ",line=" << line);
    // A call id of 0 is left out of the trace, so a line without "[cid=...]" comes from an engine
    // that was made with id 0.
    if (m_callId != 0)
        text += ZEQ_TRACE_TEXT(" [cid=" << m_callId << "]");
    return text + ZEQ_TRACE_TEXT(self(this));
}

ZEQRESULT CZeqMediaEngine::NotImplemented(const char* operation) const
{
    ZEQ_TRACE_ERROR_LINE("CZeqMediaEngine::" << operation << ", not implemented" << self(this));
    return ZEQ_E_NOTIMPL;
}

// Keeps the value without passing it to a running audio engine. The flags stored this way are read
// in InitAudioEngine or InitAudioEnvironment, so a change takes effect with the next environment
// that is made. The text in line has to end where the value should follow, since the value is
// streamed straight after it.
ZEQRESULT CZeqMediaEngine::StoreFlag(const char* line, bool& member, bool value)
{
    member = value;
    ZEQ_TRACE_INFO_LINE(line << member << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaEngine::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    ZEQ_QI_OWN(IID_IZeqMediaEngine, IZeqMediaEngineInternal)
    return QueryUnknown(static_cast<IZeqMediaEngineInternal*>(this), iid, ppInterface);
}

// ---- devices, notifiers and controllers ----

ZEQRESULT CZeqMediaEngine::GetSystemDefaultDevice(ZeqMediaType eMediaType, ZeqDeviceInOutType eDirection,
                                                  IZeqMediaDevice** ppDevice)
{
    ZEQ_ENGINE_TRACER("");
    if (eMediaType != ZeqMediaType_Audio)
        return ZEQ_E_NOTIMPL;
    // May make the whole audio environment, audio engine included, so a plain device query can be
    // the call that starts it. The default-device object read below is set up there, hence the
    // order.
    const ZEQRESULT made = CheckAudioEnvironment();
    if (made != ZEQ_S_OK)
        return made;
    return m_pAudioSysDefaultDevice ? m_pAudioSysDefaultDevice->GetDefaultDevice(ppDevice, eDirection) : ZEQ_S_OK;
}

ZEQRESULT CZeqMediaEngine::GetSystemDefaultCommunicationDevice(ZeqMediaType eMediaType, ZeqDeviceInOutType eDirection,
                                                               IZeqMediaDevice** ppDevice)
{
    ZEQ_ENGINE_TRACER("");
    if (eMediaType != ZeqMediaType_Audio)
        return ZEQ_E_NOTIMPL;
    const ZEQRESULT made = CheckAudioEnvironment();
    if (made != ZEQ_S_OK)
        return made;
    return m_pAudioSysDefaultDevice ? m_pAudioSysDefaultDevice->GetDefaultCommunicationDevice(ppDevice, eDirection)
                                    : ZEQ_S_OK;
}

// Makes a new enumerator for each successful call, in contrast with the notifiers, which are
// cached for each direction. The engine keeps no pointer to it.
ZEQRESULT CZeqMediaEngine::CreateMediaDeviceEnumerator(ZeqMediaType eMediaType, ZeqDeviceInOutType eDirection,
                                                       IZeqMediaDeviceEnumerator** ppEnumerator)
{
    ZEQ_ENGINE_TRACER("");
    if (eMediaType != ZeqMediaType_Audio) {
        // Video with direction 0 goes through NotImplemented with the out-pointer; the other
        // combinations that are not audio get the bare ZEQ_E_NOTIMPL.
        if (eMediaType == ZeqMediaType_Video && static_cast<int32_t>(eDirection) == 0)
            return NotImplemented(__func__, ppEnumerator);
        return ZEQ_E_NOTIMPL;
    }
    if (!ppEnumerator)
        return ZEQ_E_POINTER;
    const ZEQRESULT made = CheckAudioEnvironment();
    if (made != ZEQ_S_OK)
        return made;
    // A successful environment check does not promise an enumerator: the audio engine may report
    // that it has none, and a failed GetDeviceEnumerator only leaves a warning in
    // InitAudioEnvironment. The null test is therefore a real case and not a leftover.
    if (!m_pAudioDeviceEnumerator)
        return ZEQ_E_FAIL;
    *ppEnumerator = CreateAudioEnumerator(m_pAudioDeviceEnumerator, eDirection);
    return ZEQ_S_OK;
}

// Gives out one shared notifier for each direction. The first request makes it and stores it in
// the engine; later requests get the same object with one more reference. The engine's own hold
// lasts until UninitAudioEnvironment, so the caller has to release what it was given.
ZEQRESULT CZeqMediaEngine::CreateMediaDevicesNotifier(ZeqMediaType eMediaType, ZeqDeviceInOutType eDirection,
                                                      IZeqMediaDeviceNotifier** ppNotifier)
{
    ZEQ_ENGINE_TRACER("");
    if (eMediaType != ZeqMediaType_Audio) {
        if (eMediaType == ZeqMediaType_Video && static_cast<int32_t>(eDirection) == 0)
            return NotImplemented(__func__, ppNotifier);
        return ZEQ_E_NOTIMPL;
    }
    if (!ppNotifier)
        return ZEQ_E_POINTER;
    const ZEQRESULT made = CheckAudioEnvironment();
    if (made != ZEQ_S_OK)
        return made;
    if (!m_pAudioDeviceEnumerator)
        return ZEQ_E_FAIL;
    *ppNotifier = nullptr;
    const int32_t direction = static_cast<int32_t>(eDirection);
    // Has to come before the cached object is chosen, because that choice treats whatever is not 0
    // as output. Without this test a direction of 2 or 3 would receive the output notifier.
    if (direction != 0 && direction != 1)
        return ZEQ_E_FAIL;
    // The engine mutex keeps two first requests from both making the cached object.
    CRkMutexGuard cacheGuard(m_EngineMutex);
    // A reference to the member pointer, so the assignment below fills the engine's cache and not
    // a local copy. That is what lets the next request with the same direction skip the creation.
    CZeqAudioDeviceNotifier*& notifier = direction == 0 ? m_pAudioDeviceNotifierIn : m_pAudioDeviceNotifierOut;
    if (!notifier) {
        notifier = static_cast<CZeqAudioDeviceNotifier*>(CreateAudiotDeviceNotifier(m_pAudioDeviceEnumerator, eDirection));
        ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::CreateMediaDevicesNotifier, create, "
                            << (direction == 0 ? "m_pAudioDeviceNotifierIn" : "m_pAudioDeviceNotifierOut") << " = "
                            << static_cast<const void*>(notifier) << self(this));
    }
    if (!notifier)
        return ZEQ_E_FAIL;
    IZeqMediaDeviceNotifier* view = notifier;
    view->AddRef();
    *ppNotifier = view;
    return ZEQ_S_OK;
}

// SharingDeviceReady polls this method, so its answer also decides whether an audio sharing start
// with m_bEnableSCKAudioSharingOnMac can succeed.
ZEQRESULT CZeqMediaEngine::CreateAudioVolumeController(IZeqAudioVolumeController** ppOut, ZeqDeviceInOutType eType)
{
    ZEQ_ENGINE_TRACER("" << kv("iType", static_cast<int32_t>(eType)));
    return NotImplemented(__func__, ppOut);
}

ZEQRESULT CZeqMediaEngine::CreateScreenSourceEnumerator(IZeqScreenSourceEnumerator** ppOut, ZeqScreenSourceType, bool)
{
    ZEQ_ENGINE_TRACER("");
    return NotImplemented(__func__, ppOut);
}

// Makes the device manager on the first request and shares it afterwards, adding one reference for
// the caller. The mutex is held from the cache test to the AddRef, so two first requests cannot
// make two managers and a teardown cannot release the manager in between.
ZEQRESULT CZeqMediaEngine::CreateAudioDeviceManager(IZeqAudioDeviceManager** ppManager)
{
    ZEQ_ENGINE_TRACER("");
    if (!ppManager)
        return ZEQ_E_FAIL;
    CRkMutexGuard cacheGuard(m_EngineMutex);
    if (!m_pAudioDeviceManager) {
        const ZEQRESULT made = CheckAudioEnvironment();
        if (made != ZEQ_S_OK)
            return made;
        if (!AudioEngineWrapper())
            return ZEQ_E_FAIL;
        // The strong reference keeps the audio engine alive while the hook asks it for its device
        // manager. If the hook or that device manager is missing, nothing is cached, the call
        // fails further down, and the next request tries again.
        if (auto engine = LockAudioEngine()) {
            std::shared_ptr<DeviceManagerInterface> deviceManager;
            if (auto hook = InterfaceHookFactory<IZeqAudioInterfaceHook>::Create())
                deviceManager = hook->GetInterfaceV11(engine);
            if (deviceManager)
                m_pAudioDeviceManager = static_cast<CZeqAudioDeviceManager*>(CreateAudioDeviceMgr(deviceManager));
        } else {
            ZEQ_TRACE(1, "CZeqMediaEngine:CreateAudioDeviceManager(), Audio Engine is NULL" << self(this));
        }
    }
    if (!m_pAudioDeviceManager)
        return ZEQ_E_FAIL;
    m_pAudioDeviceManager->AddRef();
    *ppManager = m_pAudioDeviceManager;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaEngine::CreateWindowEnumerator(IZeqWindowEnumerator** ppOut)
{
    ZEQ_ENGINE_TRACER("");
    return NotImplemented(__func__, ppOut);
}

// Makes a new controller for each successful call and keeps no pointer to it, unlike the device
// manager and the notifiers. The environment has to exist first, since the controller is built on
// its audio engine.
ZEQRESULT CZeqMediaEngine::CreateAudioDeviceController(IZeqAudioDeviceController** ppController)
{
    ZEQ_ENGINE_TRACER("");
    if (!ppController)
        return ZEQ_E_POINTER;
    const ZEQRESULT made = CheckAudioEnvironment();
    if (made != ZEQ_S_OK)
        return made;
    auto engine = LockAudioEngine();
    if (!engine) {
        ZEQ_TRACE(1, "CZeqMediaEngine:CreateAudioDeviceController(), Audio Engine is NULL" << self(this));
        return ZEQ_E_FAIL;
    }
    *ppController = CreateAudioDeviceContr(engine);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaEngine::CreateRingTone(IZeqRingTone** ppOut, EnumRingToneType)
{
    ZEQ_ENGINE_TRACER("");
    return NotImplemented(__func__, ppOut);
}

ZEQRESULT CZeqMediaEngine::CreateAudioRecord(IZeqAudioRecord** ppOut)
{
    ZEQ_ENGINE_TRACER("");
    return NotImplemented(__func__, ppOut);
}

ZEQRESULT CZeqMediaEngine::CreateAudioEngineStatusNotifier(IZeqAudioEngineStatusNotifier** ppNotifier)
{
    ZEQ_ENGINE_TRACER("");
    if (!ppNotifier)
        return ZEQ_E_POINTER;
    const ZEQRESULT made = CheckAudioEnvironment();
    if (made != ZEQ_S_OK)
        return made;
    // A copy of the shared pointer and not the member itself: the mutex is not held between here
    // and the creation below, and the copy keeps the wrapper valid if the environment is taken
    // down meanwhile.
    const auto wrapper = AudioEngineWrapper();
    if (!wrapper)
        return ZEQ_E_FAIL;
    *ppNotifier = nullptr;
    CRkMutexGuard cacheGuard(m_EngineMutex);
    // One status notifier serves the whole environment. After UninitAudioEnvironment has released
    // it and cleared the pointer, the next request makes a fresh one on the new audio engine.
    if (!m_pAudioEngineStatusNotifier) {
        m_pAudioEngineStatusNotifier =
            static_cast<CZeqAudioEngineStatusNotifier*>(CreateZeqAudioEngineStatusNotifier(wrapper->GetAudioEngine()));
        ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::CreateAudioEngineStatusNotifier, create, m_pAudioEngineStatusNotifier = "
                            << static_cast<const void*>(m_pAudioEngineStatusNotifier) << self(this));
    }
    if (!m_pAudioEngineStatusNotifier)
        return ZEQ_E_FAIL;
    IZeqAudioEngineStatusNotifier* view = m_pAudioEngineStatusNotifier;
    view->AddRef();
    *ppNotifier = view;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaEngine::CreateMediaFileCapturer(IZeqMediaFileCapturer** ppCapturer)
{
    ZEQ_ENGINE_TRACER("");
    return ppCapturer ? NotImplemented(__func__, ppCapturer) : ZEQ_E_POINTER;
}

ZEQRESULT CZeqMediaEngine::CreateMediaFileRenderer(IZeqMediaFileRenderer** ppRenderer)
{
    ZEQ_ENGINE_TRACER("");
    return ppRenderer ? NotImplemented(__func__, ppRenderer) : ZEQ_E_POINTER;
}

ZEQRESULT CZeqMediaEngine::CreateMediaInfoGetter(ZeqMediaType eMediaType, IZeqMediaInfoGetter** ppGetter)
{
    ZEQ_ENGINE_TRACER("");
    if (!ppGetter)
        return ZEQ_E_INVALIDARG;
    if (eMediaType != ZeqMediaType_Audio && eMediaType != ZeqMediaType_Video)
        return ZEQ_E_OUTOFMEMORY;
    return NotImplemented(__func__, ppGetter);
}

ZEQRESULT CZeqMediaEngine::CreateNetworkIndicator(IZeqNetworkIndicator** ppIndicator)
{
    ZEQ_ENGINE_TRACER("");
    if (!ppIndicator)
        return ZEQ_E_POINTER;
    // Needs no audio environment, so an indicator can be made before any audio engine exists. The
    // nothrow form turns a failed allocation into ZEQ_E_OUTOFMEMORY instead of an exception.
    auto* indicator = new (std::nothrow) CZeqNetworkIndicatorImp();
    if (!indicator)
        return ZEQ_E_OUTOFMEMORY;
    // This reference belongs to the caller; the engine keeps none and does not track the
    // indicator.
    indicator->AddRef();
    *ppIndicator = indicator;
    return ZEQ_S_OK;
}

// ---- sessions, tracks and codec lists ----

ZEQRESULT CZeqMediaEngine::CreateMediaSession(ZeqSessionType eType, IZeqMediaSession** ppSession)
{
    ZEQ_ENGINE_TRACER(" " << ZeqSessionTypeLabel(eType));
    if (!ppSession)
        return ZEQ_E_INVALIDARG;
    // The session gets the engine's call id. Like the network indicator it is made with nothrow
    // new and is not recorded in the engine, so its lifetime is in the hands of the callers that
    // hold references.
    auto* session = new (std::nothrow) CZeqMediaSession(eType, m_callId);
    if (!session)
        return ZEQ_E_OUTOFMEMORY;
    // Taken before Init so that the session is already held while it initialises, and so that a
    // failed Init can be undone with the matching Release below. On success the same reference
    // passes to the caller.
    session->AddRef();
    // The session's own error code is not passed on: whatever Init answers other than ZEQ_S_OK
    // becomes ZEQ_E_FAIL, and *ppSession is left as it was.
    if (session->Init() != ZEQ_S_OK) {
        session->Release();
        return ZEQ_E_FAIL;
    }
    *ppSession = session;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaEngine::CreateMediaSyncBox(IZeqMediaSyncBox** ppSyncBox)
{
    ZEQ_ENGINE_TRACER("");
    return CreateZeqMediaSyncBox(ppSyncBox);
}

ZEQRESULT CZeqMediaEngine::CreateLocalVideoTrack(IZeqLocalVideoTrack** ppTrack)
{
    ZEQ_ENGINE_TRACER("");
    return ppTrack ? NotImplemented(__func__, ppTrack) : ZEQ_E_POINTER;
}

ZEQRESULT CZeqMediaEngine::CreateLocalAudioTrack(IZeqLocalAudioTrack** ppOut)
{
    ZEQ_ENGINE_TRACER("");
    return NotImplemented(__func__, ppOut);
}

ZEQRESULT CZeqMediaEngine::CreateLocalVideoExternalTrack(IZeqLocalVideoExternalTrack** ppTrack, ZeqSourceType)
{
    ZEQ_ENGINE_TRACER("");
    return ppTrack ? NotImplemented(__func__, ppTrack) : ZEQ_E_POINTER;
}

ZEQRESULT CZeqMediaEngine::CreateLocalAudioExternalTrack(IZeqLocalAudioTrack** ppOut, bool)
{
    ZEQ_ENGINE_TRACER("");
    return NotImplemented(__func__, ppOut);
}

ZEQRESULT CZeqMediaEngine::CreateRemoteVideoTrack(IZeqRemoteVideoTrack** ppTrack)
{
    ZEQ_ENGINE_TRACER("");
    return ppTrack ? NotImplemented(__func__, ppTrack) : ZEQ_E_POINTER;
}

ZEQRESULT CZeqMediaEngine::CreateRemoteAudioTrack(IZeqRemoteAudioTrack** ppOut)
{
    ZEQ_ENGINE_TRACER("");
    return NotImplemented(__func__, ppOut);
}

ZEQRESULT CZeqMediaEngine::CreateVideoPreviewTrack(IZeqVideoPreviewTrack** ppTrack)
{
    ZEQ_ENGINE_TRACER("");
    return ppTrack ? NotImplemented(__func__, ppTrack) : ZEQ_E_POINTER;
}

ZEQRESULT CZeqMediaEngine::CreateLocalGamestateTrack(IZeqGamestateTrack** ppTrack)
{
    ZEQ_ENGINE_TRACER("");
    return ppTrack ? NotImplemented(__func__, ppTrack) : ZEQ_E_POINTER;
}

ZEQRESULT CZeqMediaEngine::CreateRemoteGamestateTrack(IZeqGamestateTrack** ppTrack)
{
    ZEQ_ENGINE_TRACER("");
    return ppTrack ? NotImplemented(__func__, ppTrack) : ZEQ_E_POINTER;
}

ZEQRESULT CZeqMediaEngine::CreateMediaCodecEnumerator(ZeqMediaType eMediaType, IZeqMediaCodecEnumerator** ppEnumerator)
{
    ZEQ_ENGINE_TRACER("" << kv("eMediaType", eMediaType));
    if (!ppEnumerator)
        return ZEQ_E_POINTER;
    if (eMediaType == ZeqMediaType_Video || eMediaType == ZeqMediaType_Gamestate)
        return NotImplemented(__func__, ppEnumerator);
    if (eMediaType != ZeqMediaType_Audio)
        return ZEQ_E_NOTIMPL;
    // The list works on the audio engine of the call's audio environment.
    std::weak_ptr<ITavAudioEngine> audioEngine;
    {
        // One lock covers the check and the read of the wrapper. If it were let go in between, a
        // teardown on another thread could empty m_pAudioEngineWrapper and the next access would
        // go through a null pointer. The check locks the same mutex again on this thread.
        CRkMutexGuard guard(m_EngineMutex);
        const ZEQRESULT made = CheckAudioEnvironment();
        if (made != ZEQ_S_OK)
            return made;
        audioEngine = m_pAudioEngineWrapper->GetAudioEngine();
    }
    // The mutex is free again by now. The list receives a weak reference, so an enumerator held by
    // a caller does not by itself keep the audio engine alive after the environment is gone.
    IZeqMediaCodecEnumerator* list = CreateAudioCodecEnumerator(std::move(audioEngine));
    if (!list)
        return ZEQ_E_FAIL;
    *ppEnumerator = list;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaEngine::CreateLocalScreenShareTrack(IZeqLocalScreenShareTrack** ppTrack)
{
    ZEQ_ENGINE_TRACER("");
    return ppTrack ? NotImplemented(__func__, ppTrack) : ZEQ_E_POINTER;
}

ZEQRESULT CZeqMediaEngine::CreateRemoteScreenShareTrack(IZeqRemoteVideoTrack** ppTrack)
{
    ZEQ_ENGINE_TRACER("");
    return ppTrack ? NotImplemented(__func__, ppTrack) : ZEQ_E_POINTER;
}

// There is no screen-share external track to make; the caller is told so
// rather than handed an untouched out-pointer as if one had been made.
ZEQRESULT CZeqMediaEngine::CreateLocalScreenExternalTrack(IZeqLocalScreenShareExternalTrack** ppTrack)
{
    return ppTrack ? NotImplemented(__func__, ppTrack) : ZEQ_E_POINTER;
}

ZEQRESULT CZeqMediaEngine::CreateLocalAudioSharingTrack(IZeqLocalAudioTrack** ppOut)
{
    ZEQ_ENGINE_TRACER("");
    return NotImplemented(__func__, ppOut);
}

ZEQRESULT CZeqMediaEngine::CreateLocalScreenShareDataTrack(IZeqDataTrack**) { return ZEQ_E_NOTIMPL; }

ZEQRESULT CZeqMediaEngine::CreateRemoteScreenShareDataTrack(IZeqDataTrack**) { return ZEQ_E_NOTIMPL; }

// ---- settings kept by the engine ----

bool CZeqMediaEngine::IsHDAudioEnabled() { return m_bEnableHDAudio; }

// InitAudioEngine hands this value to the audio engine and its device manager. While it is on, the
// echo-canceller choice that m_bEnableDRAVAEC would cause is skipped.
ZEQRESULT CZeqMediaEngine::SetIOSVPIOEnable(bool bEnable)
{
    return StoreFlag("CZeqMediaEngine::SetIOSVPIOEnable m_bEnableIOSVPIO=", m_bEnableIOSVPIO, bEnable);
}

// InitAudioEngine passes the address of the flag with a size of one byte as a module option
// through the interface hook, so the member has to stay a one-byte bool.
ZEQRESULT CZeqMediaEngine::SetIOSSessionControlDisable(bool bDisable)
{
    return StoreFlag("CZeqMediaEngine::SetIOSSessionControlDisable m_bDisableIOSAudioSessionCtrl=",
                     m_bDisableIOSAudioSessionCtrl, bDisable);
}

// Works together with SetIOSVPIOEnable: InitAudioEngine picks the echo-canceller type only if this
// flag is on and the other is off.
ZEQRESULT CZeqMediaEngine::SetDRAVAECEnable(bool bEnable)
{
    return StoreFlag("CZeqMediaEngine::SetDRAVAECEnable m_bEnableDRAVAEC=", m_bEnableDRAVAEC, bEnable);
}

// The stored value may be replaced when the environment is made: InitAudioEnvironment gives the
// audio engine a pointer to it before the device manager receives it.
ZEQRESULT CZeqMediaEngine::SetCaptureRawDataEnable(bool bEnable)
{
    return StoreFlag("CZeqMediaEngine::SetCaptureRawDataEnable m_bEnableRawDataforCapture=",
                     m_bEnableRawDataforCapture, bEnable);
}

ZEQRESULT CZeqMediaEngine::SetPlaybackRawDataEnable(bool bEnable)
{
    return StoreFlag("CZeqMediaEngine::SetPlaybackRawDataEnable m_bEnableRawDataforplayback=",
                     m_bEnableRawDataforplayback, bEnable);
}

ZEQRESULT CZeqMediaEngine::SetTrainSolutionFlag(bool bEnable)
{
    return StoreFlag("CZeqMediaEngine::SetTrainSolutionFlag m_bEnableTainSolution=", m_bEnableTainSolution, bEnable);
}

ZEQRESULT CZeqMediaEngine::SetVideoEngineType(ZeqEngineType eType)
{
    m_eVideoEngineType = eType;
    return ZEQ_S_OK;
}

// Although called on one engine, this changes a value shared by the whole process. InitAudioEngine
// reads it once for each audio engine it makes, so environments that already exist keep the
// behaviour they started with.
ZEQRESULT CZeqMediaEngine::EnableGlobalAudioDeviceEnumerator(bool bEnable)
{
    g_bEnableGlobalAudioDeviceEnum.store(bEnable);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaEngine::IsGlobalDeviceAudioEnumeratorEnabled(bool& bEnable)
{
    bEnable = g_bEnableGlobalAudioDeviceEnum.load();
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaEngine::IsSCKAudioSharingOnMacEnabled(bool& bEnable)
{
    bEnable = m_bEnableSCKAudioSharingOnMac;
    return ZEQ_S_OK;
}

// The value goes to the wrapper manager through a call that names no engine object, so it needs
// neither an environment nor the lock on this call's audio engine.
ZEQRESULT CZeqMediaEngine::EnableGatherAudioDriverInfo(const bool& bEnable)
{
    m_bEnableGatherAudioDriverInfo = bEnable;
    CTavAudioEngineWrapperManager::EnableGatherAudioDriverInfo(bEnable);
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::EnableGatherAudioDriverInfo() Enable = " << m_bEnableGatherAudioDriverInfo
                                                                                   << self(this));
    return ZEQ_S_OK;
}

// Settings of other platforms that this one does not have.
ZEQRESULT CZeqMediaEngine::SetAudioMode(int) { return ZEQ_E_NOTIMPL; }
ZEQRESULT CZeqMediaEngine::SetAudioCaptureMethod(int) { return ZEQ_E_NOTIMPL; }
ZEQRESULT CZeqMediaEngine::GetAudioCaptureMethod(int&) { return ZEQ_E_NOTIMPL; }
ZEQRESULT CZeqMediaEngine::SetAudioPlaybackMethod(int) { return ZEQ_E_NOTIMPL; }
ZEQRESULT CZeqMediaEngine::GetAudioPlaybackMethod(int&) { return ZEQ_E_NOTIMPL; }
ZEQRESULT CZeqMediaEngine::GetSoundEffectState4Device(const IZeqMediaDevice&, bool&, long) { return ZEQ_S_OK; }

// ---- settings that reach the call's audio engine ----

std::shared_ptr<ITavAudioEngine> CZeqMediaEngine::LockAudioEngine()
{
    // Copies the wrapper under the mutex and asks it for the audio engine after the mutex is free,
    // so the lock is not held while foreign code runs. The result is a strong reference: the audio
    // engine cannot go away while the caller holds it. An empty result means that there is no
    // environment or that the audio engine is already gone. No environment is made here; callers
    // that need one run CheckAudioEnvironment first.
    std::shared_ptr<ITavAudioEngineWrapper> wrapper;
    {
        CRkMutexGuard guard(m_EngineMutex);
        wrapper = m_pAudioEngineWrapper;
    }
    return wrapper ? wrapper->GetAudioEngine().lock() : std::shared_ptr<ITavAudioEngine>();
}

// Common body of the bool setters. The value is stored first, so it survives when there is no
// audio engine yet; then a present audio engine gets it through the member function given in set,
// and its answer is returned. The parameter absent is the answer without an audio engine, which
// differs between settings: some count storing as success, others report failure.
ZEQRESULT CZeqMediaEngine::ForwardFlag(const char* line, bool& member, bool value, ZEQRESULT absent,
                                       int32_t (ITavAudioEngine::*set)(bool))
{
    member = value;
    ZEQRESULT result = absent;
    if (auto engine = LockAudioEngine())
        result = ((*engine).*set)(member);
    // A null line switches the trace off. The pair for the communication device uses this.
    if (line)
        ZEQ_TRACE_INFO_LINE(line << kv("value", member) << kv("zeqResult", result) << self(this));
    return result;
}

// Counterpart of ForwardFlag for reading. The audio engine writes straight into the stored member,
// so a read also brings the engine's copy up to date. Without an audio engine the caller gets the
// stored copy together with the code in absent, so for some settings a usable value comes with a
// failure code.
ZEQRESULT CZeqMediaEngine::ForwardFlagGet(const char* line, bool& member, bool& out, ZEQRESULT absent,
                                          int32_t (ITavAudioEngine::*get)(bool*))
{
    ZEQRESULT result = absent;
    if (auto engine = LockAudioEngine())
        result = ((*engine).*get)(&member);
    // Filled in both cases, with or without an audio engine. If the audio engine answers an error
    // and writes nothing, the caller sees the value that was stored before.
    out = member;
    if (line)
        ZEQ_TRACE_INFO_LINE(line << kv("value", member) << kv("zeqResult", result) << self(this));
    return result;
}

ZEQRESULT CZeqMediaEngine::SetEnableMeasureSNR(bool bEnable)
{
    return ForwardFlag("CZeqMediaEngine::SetEnableMeasureSNR", m_bEnableMeasureSNR, bEnable, ZEQ_S_OK,
                       &ITavAudioEngine::SetEnableMeasureSNR);
}

ZEQRESULT CZeqMediaEngine::GetEnableMeasureSNR(bool& bEnable)
{
    return ForwardFlagGet("CZeqMediaEngine::GetEnableMeasureSNR", m_bEnableMeasureSNR, bEnable, ZEQ_S_OK,
                          &ITavAudioEngine::GetEnableMeasureSNR);
}

ZEQRESULT CZeqMediaEngine::SetEnableRxCallBNR(bool bEnable)
{
    return ForwardFlag("CZeqMediaEngine::SetEnableRxCallBNR", m_bEnableRxCallBNR, bEnable, ZEQ_S_OK,
                       &ITavAudioEngine::SetEnableRxCallBNR);
}

ZEQRESULT CZeqMediaEngine::GetEnableRxCallBNR(bool& bEnable)
{
    return ForwardFlagGet("CZeqMediaEngine::GetEnableRxCallBNR", m_bEnableRxCallBNR, bEnable, ZEQ_S_OK,
                          &ITavAudioEngine::GetEnableRxCallBNR);
}

ZEQRESULT CZeqMediaEngine::EnableStereoTSM(bool bEnable)
{
    return ForwardFlag("CZeqMediaEngine::EnableStereoTSM", m_bEnableStereoTSM, bEnable, ZEQ_S_OK,
                       &ITavAudioEngine::EnableStereoTSM);
}

ZEQRESULT CZeqMediaEngine::IsStereoTSMEnabled(bool& bEnable)
{
    return ForwardFlagGet("CZeqMediaEngine::IsStereoTSMEnabled", m_bEnableStereoTSM, bEnable, ZEQ_S_OK,
                          &ITavAudioEngine::IsStereoTSMEnabled);
}

ZEQRESULT CZeqMediaEngine::SetEnableStereoContentAudio(bool bEnable)
{
    return ForwardFlag("CZeqMediaEngine::SetEnableStereoContentAudio", m_bEnableStereoContentAudio, bEnable,
                       ZEQ_S_OK, &ITavAudioEngine::SetEnableStereoContentAudio);
}

ZEQRESULT CZeqMediaEngine::GetEnableStereoContentAudio(bool& bEnable)
{
    return ForwardFlagGet("CZeqMediaEngine::GetEnableStereoContentAudio", m_bEnableStereoContentAudio, bEnable,
                          ZEQ_S_OK, &ITavAudioEngine::GetEnableStereoContentAudio);
}

ZEQRESULT CZeqMediaEngine::EnableIntelSSTDriverSupport(bool bEnable)
{
    return ForwardFlag("CZeqMediaEngine::EnableIntelSSTDriverSupport", m_bEnableIntelSSTDriver, bEnable, ZEQ_S_OK,
                       &ITavAudioEngine::EnableIntelSSTDriverSupport);
}

ZEQRESULT CZeqMediaEngine::IsIntelSSTDriverSupport(bool& bEnable)
{
    return ForwardFlagGet("CZeqMediaEngine::IsIntelSSTDriverSupport", m_bEnableIntelSSTDriver, bEnable, ZEQ_S_OK,
                          &ITavAudioEngine::IsIntelSSTDriverSupport);
}

// ZEQ_E_FAIL without an audio engine does not mean that the value is lost.
// SetPlaybackCapabilityBNR(true) before the environment exists stores true and answers ZEQ_E_FAIL;
// when the audio engine is made later and its wrapper reports status 0, RestoreOptions hands it
// true.
ZEQRESULT CZeqMediaEngine::SetPlaybackCapabilityBNR(bool bEnable)
{
    return ForwardFlag("CZeqMediaEngine::SetPlaybackCapabilityBNR", m_bPlaybackCapabilityBNR, bEnable, ZEQ_E_FAIL,
                       &ITavAudioEngine::SetPlaybackCapabilityBNR);
}

ZEQRESULT CZeqMediaEngine::GetPlaybackCapabilityBNR(bool& bEnable)
{
    return ForwardFlagGet("CZeqMediaEngine::GetPlaybackCapabilityBNR", m_bPlaybackCapabilityBNR, bEnable,
                          ZEQ_E_FAIL, &ITavAudioEngine::GetPlaybackCapabilityBNR);
}

ZEQRESULT CZeqMediaEngine::SetPlaybackCapabilityBWE(bool bEnable)
{
    return ForwardFlag("CZeqMediaEngine::SetPlaybackCapabilityBWE", m_bPlaybackCapabilityBWE, bEnable, ZEQ_E_FAIL,
                       &ITavAudioEngine::SetPlaybackCapabilityBWE);
}

ZEQRESULT CZeqMediaEngine::GetPlaybackCapabilityBWE(bool& bEnable)
{
    return ForwardFlagGet("CZeqMediaEngine::GetPlaybackCapabilityBWE", m_bPlaybackCapabilityBWE, bEnable,
                          ZEQ_E_FAIL, &ITavAudioEngine::GetPlaybackCapabilityBWE);
}

ZEQRESULT CZeqMediaEngine::SetEnableRxSpeechEnhancements(bool bEnable)
{
    return ForwardFlag("CZeqMediaEngine::SetEnableRxSpeechEnhancements", m_bEnableRxSpeechEnhancements, bEnable,
                       ZEQ_E_FAIL, &ITavAudioEngine::SetEnableRxSpeechEnhancements);
}

ZEQRESULT CZeqMediaEngine::GetEnableRxSpeechEnhancements(bool& bEnable)
{
    return ForwardFlagGet("CZeqMediaEngine::GetEnableRxSpeechEnhancements", m_bEnableRxSpeechEnhancements, bEnable,
                          ZEQ_E_FAIL, &ITavAudioEngine::GetEnableRxSpeechEnhancements);
}

// These two answer 0 whatever the audio engine says, and write no line.
ZEQRESULT CZeqMediaEngine::SetCommunicationDeviceAsDefault(bool bEnable)
{
    (void)ForwardFlag(nullptr, m_bCommunicationDeviceAsDefault, bEnable, ZEQ_S_OK,
                      &ITavAudioEngine::SetCommunicationDeviceAsDefault);
    // The stored flag is also an argument of the wrapper's Init in InitAudioEngine, so a value
    // given before the environment exists reaches the audio engine that way and needs no replay in
    // RestoreOptions.
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaEngine::IsCommunicationDeviceAsDefault(bool& bEnable)
{
    (void)ForwardFlagGet(nullptr, m_bCommunicationDeviceAsDefault, bEnable, ZEQ_S_OK,
                         &ITavAudioEngine::IsCommunicationDeviceAsDefault);
    return ZEQ_S_OK;
}

// The value is kept for later: InitAudioEngine hands it to a new audio engine itself, next to its
// call of RestoreOptions and under the same condition that the wrapper reports status 0.
ZEQRESULT CZeqMediaEngine::EnableAutoAudioDucking(const bool& bEnable)
{
    m_bEnableAutoAudioDucking = bEnable;
    ZEQRESULT result = ZEQ_S_OK;
    if (auto engine = LockAudioEngine())
        result = engine->EnableAutoAudioDucking(m_bEnableAutoAudioDucking);
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::EnableAutoAudioDucking" << kv("value", m_bEnableAutoAudioDucking)
                                                                  << kv("zeqResult", result) << self(this));
    return result;
}

// No copy is kept in the engine, so the value reaches an audio engine that exists at the time of
// the call and is not replayed to one made afterwards.
ZEQRESULT CZeqMediaEngine::SetEnableBNRAGC(bool bEnable)
{
    ZEQRESULT result = ZEQ_S_OK;
    if (auto engine = LockAudioEngine())
        result = engine->SetEnableBNRAGC(bEnable);
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::SetEnableBNRAGC() EnableBNRAGC = " << bEnable << self(this));
    return result;
}

// Microphone and speaker gain control are remembered in two maps keyed by type, where a later
// value for the same type replaces the earlier one. Setting type 1 to true and then to false
// leaves one entry, false. RestoreGainControl replays both maps to a new audio engine. The audio
// engine's own answers are dropped and the result is ZEQ_S_OK in either case.
ZEQRESULT CZeqMediaEngine::SetEnableDAGC(bool bEnable, bool bIsMic, ZeqDAGCType eType)
{
    const auto type = static_cast<int32_t>(eType);
    (bIsMic ? m_mapMicDAGC : m_mapSpeakerDAGC)[type] = bEnable;
    if (auto engine = LockAudioEngine()) {
        if (bIsMic)
            (void)engine->SetAGCEnable(bEnable, kGainSideMicrophone, type);
        else
            (void)engine->SetSpeakerDAGCStatus(bEnable, type);
    }
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::SetEnableDAGC() EnableDAGC = " << bEnable << ", isMic =" << bIsMic
                                                                         << kv("type", type)
                                                                         << kv("zeqResult", ZEQ_S_OK) << self(this));
    return ZEQ_S_OK;
}

// Comfort noise and the playback noise-reduction bypass: the value is kept
// and, with an audio engine, handed on; without one the setter succeeds and
// the getter fails.
ZEQRESULT CZeqMediaEngine::SetPlaybackFlag(const char* operation, bool& member, bool value,
                                           int32_t (ITavAudioEngine::*set)(bool))
{
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::" << operation << " enable:" << value << self(this));
    // Stored before the audio engine is looked up, so the early return below still leaves the
    // value in place for RestoreOptions, which replays both settings that use this helper.
    member = value;
    auto engine = LockAudioEngine();
    if (!engine) {
        ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::" << operation << " audio engine not created yet" << self(this));
        return ZEQ_S_OK;
    }
    return ((*engine).*set)(member);
}

// The audio engine answers the caller directly; the engine's copy stays.
ZEQRESULT CZeqMediaEngine::GetPlaybackFlag(const char* operation, const bool& member, bool& out,
                                           int32_t (ITavAudioEngine::*get)(bool*))
{
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::" << operation << " enable:" << member << self(this));
    // The caller's variable gets the stored copy first. It therefore holds a defined value when
    // there is no audio engine, or when the audio engine answers an error without writing.
    out = member;
    auto engine = LockAudioEngine();
    return engine ? ((*engine).*get)(&out) : ZEQ_E_FAIL;
}

ZEQRESULT CZeqMediaEngine::SetPlaybackCNGFlag(bool bEnable)
{
    return SetPlaybackFlag("SetPlaybackCNGFlag", m_bPlaybackCNGFlag, bEnable, &ITavAudioEngine::SetPlaybackCNGFlag);
}

ZEQRESULT CZeqMediaEngine::GetPlaybackCNGFlag(bool& bEnable)
{
    return GetPlaybackFlag("GetPlaybackCNGFlag", m_bPlaybackCNGFlag, bEnable, &ITavAudioEngine::GetPlaybackCNGFlag);
}

ZEQRESULT CZeqMediaEngine::SetBypassPlaybackNR(bool bBypass)
{
    return SetPlaybackFlag("SetBypassPlaybackNR", m_bBypassPlaybackNR, bBypass, &ITavAudioEngine::SetBypassPlaybackNR);
}

ZEQRESULT CZeqMediaEngine::GetBypassPlaybackNR(bool& bBypass)
{
    return GetPlaybackFlag("GetBypassPlaybackNR", m_bBypassPlaybackNR, bBypass, &ITavAudioEngine::GetBypassPlaybackNR);
}

ZEQRESULT CZeqMediaEngine::SetAdaptiveAudioBandwidthConfig(const AdaptiveAudioBWConfig& config)
{
    // Keeps the whole record before looking for an audio engine, since RestoreOptions and
    // CreateAudioEngine hand it on later. The bytewise copy relies on the configuration being a
    // plain record; a member such as a string or a vector would need a real assignment here.
    std::memcpy(&m_adaptiveAudioBWConfig, &config, sizeof m_adaptiveAudioBWConfig);
    // Stays as the answer when no audio engine exists, although the configuration has been kept
    // and can still reach one made later.
    ZEQRESULT result = ZEQ_E_FAIL;
    if (auto engine = LockAudioEngine())
        result = engine->SetAdaptiveAudioBandwidthConfig(m_adaptiveAudioBWConfig);
    else
        ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::SetAdaptiveAudioBandwidthConfig audio engine not created yet"
                            << self(this));
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::SetAdaptiveAudioBandwidthConfig enable="
                        << m_adaptiveAudioBWConfig.enable << kv("minBW", m_adaptiveAudioBWConfig.minBW)
                        << kv("maxBW", m_adaptiveAudioBWConfig.maxBW) << self(this));
    return result;
}

ZEQRESULT CZeqMediaEngine::EnableWatermark(bool bEnable, const char* orgId, unsigned orgIdLen,
                                           const char* watermarkId, unsigned watermarkIdLen)
{
    // Both ids need a pointer and a length within limits: 2 to 37 for the first, 2 to 9 for the
    // second, ends included. A first id with a length of 38, or a second id with a length of 1,
    // makes an enabling call fail.
    const bool validOrgId = orgId && orgIdLen >= 2 && orgIdLen <= 37;
    const bool validWatermarkId = watermarkId && watermarkIdLen >= 2 && watermarkIdLen <= 9;
    // Only enabling needs valid ids. A call that switches the watermark off goes on to the audio
    // engine even with null ids and lengths of 0.
    if (bEnable && !(validOrgId && validWatermarkId)) {
        ZEQ_TRACE_WARNING_LINE("CZeqMediaEngine::EnableWatermark, Invalid argument" << self(this));
        return ZEQ_E_FAIL;
    }
    ZEQRESULT result = ZEQ_E_FAIL;
    // The ids are not kept, so a request without an audio engine answers ZEQ_E_FAIL and is not
    // repeated when one is made. In that case m_bWatermarkEnabled stays as it was, because it
    // follows what was handed to an audio engine.
    if (auto engine = LockAudioEngine()) {
        result = engine->EnableWatermark(bEnable, orgId, orgIdLen, watermarkId, watermarkIdLen);
        m_bWatermarkEnabled = bEnable;
    } else {
        ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::SetWatermark audio engine not created yet" << self(this));
    }
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::EnableWatermark, value = "
                        << bEnable << ", SetOrgId = " << TraceText(orgId, orgIdLen) << ", len = " << orgIdLen
                        << ", SetWatermarkId = " << TraceText(watermarkId, watermarkIdLen) << ", len = "
                        << watermarkIdLen << ", zeqResult = " << result << self(this));
    return result;
}

ZEQRESULT CZeqMediaEngine::IsWatermarkEnabled(bool& bEnable)
{
    // Set first because the address goes to the audio engine, which may leave it unwritten; the
    // value is then copied into m_bWatermarkEnabled.
    bEnable = false;
    ZEQRESULT result = ZEQ_E_FAIL;
    if (auto engine = LockAudioEngine()) {
        result = engine->IsWatermarkEnabled(&bEnable);
        m_bWatermarkEnabled = bEnable;
    } else {
        // Without an audio engine the caller gets the last known state, and the result stays
        // ZEQ_E_FAIL to show that no audio engine confirmed it.
        bEnable = m_bWatermarkEnabled;
    }
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::IsWatermarkEnabled, value = " << bEnable << self(this));
    return result;
}

ZEQRESULT CZeqMediaEngine::SetEnalbeHDAudio(bool bEnable)
{
    // The sample rate is chosen only when the audio engine is made; an audio
    // engine that runs answers its own.
    ZEQRESULT result = ZEQ_S_OK;
    // The requested value counts only while no audio engine exists. Asked for HD while an audio
    // engine runs at 16000, the method stores false and answers ZEQ_E_FAIL; with one at 48000 it
    // stores true and succeeds.
    if (auto engine = LockAudioEngine()) {
        m_bEnableHDAudio = engine->GetSampleRate() == kHDSampleRate;
        if (!m_bEnableHDAudio)
            result = ZEQ_E_FAIL;
    } else {
        m_bEnableHDAudio = bEnable;
    }
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::SetEnableHDAudio() EnableHDAudio = " << m_bEnableHDAudio
                                                                               << ", zeqResult = " << result
                                                                               << self(this));
    return result;
}

ZEQRESULT CZeqMediaEngine::EnableReserveDelayForRTX(int value)
{
    if (auto engine = LockAudioEngine())
        (void)engine->EnableReserveDelayForRTX(value);
    // Must be stored before the environment is checked. If the check makes a new audio engine,
    // InitAudioEngine reads this member, and storing it afterwards would start that audio engine
    // with the old value. An audio engine that already ran got the value directly above.
    m_enableReserveDelayForRTX = value;
    // A new environment hands the value to its audio engine itself.
    const ZEQRESULT made = CheckAudioEnvironment();
    if (made != ZEQ_S_OK) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaEngine::EnableReserveDelayForRTX fails" << self(this));
        return made;
    }
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::EnableReserveDelayForRTX m_enableReserveDelayForRTX="
                        << m_enableReserveDelayForRTX << self(this));
    return ZEQ_S_OK;
}

void CZeqMediaEngine::SetAudioStaticPerfLevel(int level)
{
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::SetAudioStaticPerfLevel level:" << level << self(this));
    // Kept for two later uses: RestoreOptions sends it to a new audio engine if it is at least -1,
    // and SetAudioSPCStatus sends it again when the status becomes 1.
    m_iAudioStaticPerfLevel = level;
    if (auto engine = LockAudioEngine())
        (void)engine->SetAudioStaticPerfLevel(level);
}

int CZeqMediaEngine::GetAudioStaticPerfLevel()
{
    // A present audio engine's own answer wins over the stored level, so the two can differ if the
    // audio engine changed or refused the level.
    auto engine = LockAudioEngine();
    return engine ? engine->GetAudioStaticPerfLevel() : m_iAudioStaticPerfLevel;
}

ZEQRESULT CZeqMediaEngine::SetAudioSPCStatus(int status)
{
    // Makes the environment if needed, while GetAudioSPCStatus merely looks for an existing audio
    // engine. The status itself is not stored, so this call has to find an audio engine to have an
    // effect.
    const ZEQRESULT made = CheckAudioEnvironment();
    if (made != ZEQ_S_OK)
        return made;
    if (auto engine = LockAudioEngine()) {
        (void)engine->SetAudioSPCStatus(status);
        // Status 1 is followed by the stored performance level, in this order, so the level is
        // applied after the status has been switched.
        if (status == 1)
            SetAudioStaticPerfLevel(m_iAudioStaticPerfLevel);
    }
    return ZEQ_S_OK;
}

int CZeqMediaEngine::GetAudioSPCStatus()
{
    auto engine = LockAudioEngine();
    // The status and the failure code share one return type, so a caller has to compare with
    // ZEQ_E_FAIL before it treats the number as a status.
    return engine ? engine->GetAudioSPCStatus() : ZEQ_E_FAIL;
}

ZEQRESULT CZeqMediaEngine::UpdateAudioDPC(NEW_DPC_AUDIO_MODULE module, bool bIsUpgrade)
{
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::UpdateAudioDPC audioModule:" << module << ", isUpgrade:" << bIsUpgrade
                                                                       << self(this));
    auto engine = LockAudioEngine();
    return engine ? engine->UpdateAudioDPC(static_cast<int32_t>(module), bIsUpgrade) : ZEQ_E_FAIL;
}

ZEQRESULT CZeqMediaEngine::SetBypassWindowsAPO(EnmBypassWindowsAPOMode mode, unsigned value)
{
    // The mode and value are not stored, and no environment is made here. Without an audio engine
    // the call fails, and a caller has to repeat it once one exists.
    auto engine = LockAudioEngine();
    if (!engine)
        return ZEQ_E_FAIL;
    const int32_t requested = static_cast<int32_t>(mode);
    // Maps the request to what is passed on: 1 and 2 go through unchanged and other numbers become
    // 0. A mode of 5, for example, reaches the audio engine as 0.
    const int32_t engineMode = requested == 1 || requested == 2 ? requested : 0;
    return engine->SetBypassWindowsAPO(engineMode, value);
}

ZEQRESULT CZeqMediaEngine::GetBypassWindowsAPO(EnmBypassWindowsAPOMode& mode, unsigned& value)
{
    const ZEQRESULT made = CheckAudioEnvironment();
    if (made != ZEQ_S_OK)
        return made;
    auto engine = LockAudioEngine();
    if (!engine)
        return ZEQ_S_OK;
    // The audio engine writes plain integers, so locals stand in for the enum and the unsigned
    // reference. If it writes nothing, the caller's mode becomes 0, while value keeps its number
    // because the second local starts from it.
    int32_t engineMode = 0;
    uint32_t engineValue = value;
    const ZEQRESULT result = engine->GetBypassWindowsAPO(&engineMode, &engineValue);
    value = engineValue;
    mode = static_cast<EnmBypassWindowsAPOMode>(engineMode);
    return result;
}

ZEQRESULT CZeqMediaEngine::EnableBypassWindowsAPOAllowList(bool bEnable)
{
    // Stored before the environment is checked, so a RestoreOptions run during that check already
    // finds the new value.
    m_bEnableBypassWindowsAPOAllowList = bEnable;
    const ZEQRESULT made = CheckAudioEnvironment();
    if (made != ZEQ_S_OK)
        return made;
    // Handed on directly as well, since RestoreOptions runs only for a newly made audio engine
    // whose wrapper reports status 0. An audio engine that already existed would otherwise not
    // hear of the change.
    auto engine = LockAudioEngine();
    return engine ? engine->EnableBypassWindowsAPOAllowList(m_bEnableBypassWindowsAPOAllowList) : ZEQ_S_OK;
}

ZEQRESULT CZeqMediaEngine::IsBypassWindowsAPOAllowListEnabled(bool& bEnable)
{
    const ZEQRESULT made = CheckAudioEnvironment();
    if (made != ZEQ_S_OK)
        return made;
    auto engine = LockAudioEngine();
    return engine ? engine->IsBypassWindowsAPOAllowListEnabled(&bEnable) : ZEQ_S_OK;
}

ZEQRESULT CZeqMediaEngine::EnableSCKAudioSharingOnMac(bool bEnable)
{
    const ZEQRESULT made = CheckAudioEnvironment();
    if (made != ZEQ_S_OK)
        return made;
    // The member follows only when there was an audio engine to tell. StartAudioSharing reads it
    // to choose the sharing mode and to decide whether the start has to wait for the shared-audio
    // device.
    if (auto engine = LockAudioEngine()) {
        (void)engine->EnableSCKAudioSharingOnMac(bEnable);
        m_bEnableSCKAudioSharingOnMac = bEnable;
    }
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaEngine::SetAudioDeviceSettings(const std::string& settings)
{
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::SetAudioDeviceSettings, str=" << settings << self(this));
    const ZEQRESULT made = CheckAudioEnvironment();
    if (made != ZEQ_S_OK)
        return made;
    // The settings text is not kept. It goes to the audio engine present at this moment and is not
    // replayed to one that is made after a teardown.
    auto engine = LockAudioEngine();
    if (!engine) {
        ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::SetAudioDeviceSettings, audio engine is null" << self(this));
        return ZEQ_S_OK;
    }
    return engine->SetAudioDeviceSettings(settings);
}

ZEQRESULT CZeqMediaEngine::SetFixedAudioProcessingArch(bool)
{
    // The argument is ignored; what remains is the side effect of making the audio environment,
    // whose result is the answer. WriteAudioEngineInfo still routes kind 1 here.
    const ZEQRESULT result = CheckAudioEnvironment();
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::SetFixedAudioProcessingArch() had expired from zeq 8.5.0!!" << self(this));
    return result;
}

ZEQRESULT CZeqMediaEngine::SetMultiMicProximityGroup(uint8_t group, bool bLeader)
{
    // Without an audio engine this answers ZEQ_S_FALSE, a success code in the usual COM sense that
    // says nothing was done, so callers that test only for errors will not notice it. The group is
    // not stored for later.
    auto engine = LockAudioEngine();
    if (!engine)
        return ZEQ_S_FALSE;
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::SetMultiMicProximityGroup() group= " << group << " leader = " << bLeader
                                                                               << self(this));
    return engine->SetMultiMicProximityGroup(group, bLeader);
}

ZEQRESULT CZeqMediaEngine::ProcessMultiMicLurnToken(uint64_t absDecodeTimeMs, uint8_t seqNumber)
{
    auto engine = LockAudioEngine();
    if (!engine)
        return ZEQ_S_FALSE;
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::ProcessMultiMicLurnToken() seq_number = "
                        << seqNumber << " abs_decode_time_ms = " << absDecodeTimeMs << self(this));
    return engine->ProcessMultiMicLurnToken(absDecodeTimeMs, seqNumber);
}

// ---- audio information, metrics and options ----

namespace {

// The buffer size of each readable information kind; 0 for the kinds that
// cannot be read.
constexpr int32_t kInfoKinds = 26;
// GetAudioEngineInfo compares the caller's length with this number, and ReadAudioEngineInfo then
// writes without checking again, so both must agree. Kind 14 is two 32-bit values, 2 * 4 = 8, and
// kind 25 is three, 3 * 4 = 12. A new kind needs a size here and a case there, and a higher
// kInfoKinds if its number is above 25.
int32_t InfoSize(int32_t kind)
{
    switch (kind) {
    case 0: case 2: case 12: case 17: case 18:
        return 4;
    case 1: case 3: case 6: case 10: case 13:
        return 1;
    case 4:
        return sizeof(tagZeqAEAudioStreamInfo);
    case 5:
        return sizeof(tagZeqAEAudioReportInfo);
    case 7: case 8:
        return sizeof(tagZeqAudioConcealmentInfo);
    case 9:
        return sizeof(tagZeqAEAudioDataMetics);
    case 14:
        return 8;
    case 15: case 19: case 20:
        return sizeof(_ZEQAudioTXMQEDataMetricsInfo);
    case 16:
        return sizeof(_ZEQAudioRXMQEDataMetricsInfo);
    case 23:
        return 2;
    case 24:
        return sizeof(tagZeqAEAudioIdentifiers);
    case 25:
        return 12;
    // Within the range, kinds 11, 21 and 22 end up here, and GetAudioEngineInfo answers them with
    // ZEQ_E_NOINTERFACE. WriteAudioEngineInfo does accept these three.
    default:
        return 0;
    }
}

// A plain value of the audio engine's information: zero unless the audio
// engine writes it; its answer is not looked at.
template <class Value>
void ReadEngineValue(ITavAudioEngine& engine, void* out, int32_t number)
{
    Value value = 0;
    (void)engine.GetEngineInfo(&value, sizeof value, number);
    // Copied as bytes because the caller's buffer comes as an untyped pointer and need not be
    // aligned for Value. Kind 14 also uses this to write its second half at an offset of 4.
    std::memcpy(out, &value, sizeof value);
}

// A value the audio engine answers through its own operation; copied only
// when the audio engine answers 0.
void ReadEngineUInt32(void* out, int32_t answer, uint32_t value)
{
    if (answer == 0)
        std::memcpy(out, &value, sizeof value);
}

// The audio engine's metric record of `number`, converted into the caller's
// record when the audio engine gives it; otherwise the audio engine's answer
// and the caller's record is left alone.
template <class EngineRecord, class Record>
ZEQRESULT ReadMetrics(ITavAudioEngine& engine, void* pInfo, int32_t number,
                      ZEQRESULT (*convert)(const EngineRecord&, Record*))
{
    // A local of the audio engine's own record type, which differs from the record the caller
    // passes. It is filled first and converted afterwards, so the caller's memory is not used as
    // scratch space for a foreign layout.
    EngineRecord record;
    const int32_t answer = engine.GetEngineInfo(&record, sizeof record, number);
    if (answer != 0)
        return answer;
    return convert(record, static_cast<Record*>(pInfo));
}

} // namespace

// ReadAudioEngineInfo passes this and the two functions below to ReadMetrics as plain function
// pointers. The compiler derives both record types from their parameters, so a changed signature
// also changes which record is requested from the audio engine.
ZEQRESULT CZeqMediaEngine::ConverAEAudioDataMetics2ZeqAudioDataMetics(const tagTAVAEAudioDataMetics& src,
                                                                      tagZeqAEAudioDataMetics* dst)
{
    return ConvertAudioDataMetrics(src, dst);
}

ZEQRESULT CZeqMediaEngine::ConverAEAudioTXMQEMetics2ZeqAudioTXMetics(const _tagTAVAEAudioTXMQEDataMetrics& src,
                                                                     _ZEQAudioTXMQEDataMetricsInfo* dst)
{
    return ConvertAudioTXMetrics(src, dst);
}

ZEQRESULT CZeqMediaEngine::ConverAEAudioRXMQEMetics2ZeqAudioRXMetics(const _tagTAVAEAudioRXMQEDataMetrics& src,
                                                                     _ZEQAudioRXMQEDataMetricsInfo* dst)
{
    return ConvertAudioRXMetrics(src, dst);
}

// Reads one kind of information into the caller's buffer and, unlike SetAudioEngineInfo, makes no
// environment: before one exists the answer is ZEQ_E_POINTER, the same as for a null buffer. The
// kind is checked before the length, so an unreadable kind such as 11 gives ZEQ_E_NOINTERFACE
// whatever its length, while kind 14 with a length of 4 instead of 8 gives ZEQ_E_INVALIDARG.
ZEQRESULT CZeqMediaEngine::GetAudioEngineInfo(void* pInfo, int nInfoLen, ZeqMediaInfo_AudioEngine eType)
{
    if (!pInfo || !IsAudioEnvironmentInited())
        return ZEQ_E_POINTER;
    auto engine = LockAudioEngine();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqMediaEngine::GetAudioEngineInfo, audio engine is NULL" << self(this));
        return ZEQ_E_FAIL;
    }
    const auto kind = static_cast<int32_t>(eType);
    // The range test covers negative and large numbers cast from the enum; size 0 then stands for
    // both out of range and not readable.
    const int32_t size = kind >= 0 && kind < kInfoKinds ? InfoSize(kind) : 0;
    if (size == 0)
        return ZEQ_E_NOINTERFACE;
    if (nInfoLen != size)
        return ZEQ_E_INVALIDARG;
    return ReadAudioEngineInfo(*engine, pInfo, kind);
}

// Relies on GetAudioEngineInfo having checked that pInfo is not null and has exactly the size for
// the kind. The kind is the caller's number, and the audio engine uses its own: kind 2 reads
// number 3, kind 3 reads 4 and kind 23 reads 12. Keep the two series apart when adding a case.
ZEQRESULT CZeqMediaEngine::ReadAudioEngineInfo(ITavAudioEngine& engine, void* pInfo, int32_t kind)
{
    auto* bytes = static_cast<uint8_t*>(pInfo);
    switch (kind) {
    case 0:
        ReadEngineValue<uint32_t>(engine, pInfo, 0);
        return ZEQ_S_OK;
    case 2:
        ReadEngineValue<uint32_t>(engine, pInfo, 3);
        return ZEQ_S_OK;
    case 3:
        ReadEngineValue<uint8_t>(engine, pInfo, 4);
        return ZEQ_S_OK;
    case 23:
        ReadEngineValue<uint16_t>(engine, pInfo, 12);
        return ZEQ_S_OK;
    // Two separate values packed into eight bytes: number 6 fills bytes 0 to 3 and number 7 fills
    // bytes 4 to 7. If the audio engine leaves one unwritten, that half becomes zero.
    case 14:
        ReadEngineValue<uint32_t>(engine, bytes, 6);
        ReadEngineValue<uint32_t>(engine, bytes + 4, 7);
        return ZEQ_S_OK;
    // Answered from the engine's own startup flag, which InitAudioEngine also hands to the audio
    // engine; no call is made for it here.
    case 1:
        bytes[0] = m_bEngineStartupFlag ? 1 : 0;
        return ZEQ_S_OK;
    case 6:
    case 10:
    case 13: {
        // Starts at 0 and the audio engine's answers are not looked at, so a failed read shows up
        // as 0 with ZEQ_S_OK. For kind 13 the bool goes through its own local and is written out
        // as exactly 0 or 1.
        uint8_t value = 0;
        if (kind == 6) {
            (void)engine.GetAudioEngineInfo6(&value);
        } else if (kind == 10) {
            (void)engine.GetAudioEngineInfo10(&value);
        } else {
            bool gain = false;
            (void)engine.GetAGCEnable(&gain, kGainSideInfo, 0);
            value = gain ? 1 : 0;
        }
        bytes[0] = value;
        return ZEQ_S_OK;
    }
    case 12:
    case 17:
    case 18: {
        // Here the audio engine's answer matters: the caller's four bytes are replaced only when
        // it is 0 and otherwise keep what they held, although the method still answers ZEQ_S_OK. A
        // caller that wants to notice this can preset the buffer.
        uint32_t value = 0;
        const int32_t answer = kind == 12   ? engine.GetAudioEngineInfo12(&value)
                               : kind == 17 ? engine.GetAudioEngineInfo17(&value)
                                            : engine.GetAudioEngineInfo18(&value);
        ReadEngineUInt32(pInfo, answer, value);
        return ZEQ_S_OK;
    }
    case 25: {
        // The caller's buffer need not be aligned: the values go through
        // aligned copies, and what the audio engine leaves stays as it was.
        uint32_t values[3];
        std::memcpy(values, pInfo, sizeof values);
        const int32_t answer = engine.GetAudioEngineInfo25(&values[0], &values[1], &values[2]);
        std::memcpy(pInfo, values, sizeof values);
        return answer;
    }
    case 4: {
        TavAEAudioStreamInfo record;
        // For kinds 4 and 5 a refusal becomes ZEQ_S_FALSE and the audio engine's code is dropped,
        // whereas kind 24 passes that code on. The caller's record is not touched in either case.
        if (engine.GetEngineInfo(&record, sizeof record, 1) != 0)
            return ZEQ_S_FALSE;
        ConvertAudioStreamInfo(record, *static_cast<tagZeqAEAudioStreamInfo*>(pInfo));
        return ZEQ_S_OK;
    }
    case 5: {
        TavAEAudioReportInfo record;
        if (engine.GetEngineInfo(&record, sizeof record, 2) != 0)
            return ZEQ_S_FALSE;
        ConvertAudioReportInfo(record, *static_cast<tagZeqAEAudioReportInfo*>(pInfo));
        return ZEQ_S_OK;
    }
    case 7:
    case 8: {
        audio_jitter_buffer::AudioConcealmentInfo info;
        // Kinds 7 and 8 share one call and differ in its second argument, 0 for kind 7 and 1 for
        // kind 8. The caller's record is written only after an answer of 0, while the method's
        // result is ZEQ_S_OK both ways.
        if (engine.GetConcealmentInfo(info, kind == 7 ? 0 : 1) == 0)
            ConvertConcealmentInfo(info, *static_cast<tagZeqAudioConcealmentInfo*>(pInfo));
        return ZEQ_S_OK;
    }
    case 9:
        // Folds both a refused read and a failed conversion into ZEQ_S_FALSE, unlike the kinds
        // below, which return the answer of ReadMetrics unchanged.
        return ReadMetrics(engine, pInfo, 5, &ConverAEAudioDataMetics2ZeqAudioDataMetics) == ZEQ_S_OK ? ZEQ_S_OK
                                                                                                      : ZEQ_S_FALSE;
    case 15:
    case 19:
    case 20:
        // The three kinds share one record type and one conversion and differ only in the number
        // asked for: kind 15 reads 8, kind 19 reads 10 and kind 20 reads 11.
        return ReadMetrics(engine, pInfo, kind == 15 ? 8 : kind == 19 ? 10 : 11,
                           &ConverAEAudioTXMQEMetics2ZeqAudioTXMetics);
    case 16:
        return ReadMetrics(engine, pInfo, 9, &ConverAEAudioRXMQEMetics2ZeqAudioRXMetics);
    case 24: {
        TavAEAudioIdentifiers record;
        const int32_t answer = engine.GetEngineInfo(&record, sizeof record, 13);
        if (answer != 0)
            return answer;
        ConvertAudioIdentifiers(record, *static_cast<tagZeqAEAudioIdentifiers*>(pInfo));
        return ZEQ_S_OK;
    }
    default:
        return ZEQ_E_NOINTERFACE;
    }
}

// An empty optional means that there is no microphone track, which keeps that case apart from
// every possible channel number. WriteAudioEngineInfo turns it into ZEQ_E_POINTER for kind 21.
std::optional<int32_t> CZeqMediaEngine::LocalAudioTrackChannelId() const
{
    if (!m_pLocalAudioTrack)
        return std::nullopt;
    // The microphone track answers its GetChannelId here once its class is
    // part of the library; until then the engine never holds one.
    return std::nullopt;
}

// Unlike GetAudioEngineInfo, this makes the audio environment on demand, and does so before it
// looks at the buffer. There is no size table for writing, so the lengths are checked case by case
// in WriteAudioEngineInfo.
ZEQRESULT CZeqMediaEngine::SetAudioEngineInfo(void* pInfo, int nInfoLen, ZeqMediaInfo_AudioEngine eType)
{
    const ZEQRESULT made = CheckAudioEnvironment();
    if (made != ZEQ_S_OK)
        return made;
    if (!pInfo)
        return ZEQ_E_POINTER;
    auto engine = LockAudioEngine();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqMediaEngine::SetAudioEngineInfo, audio engine is NULL" << self(this));
        return ZEQ_E_FAIL;
    }
    return WriteAudioEngineInfo(*engine, pInfo, nInfoLen, static_cast<int32_t>(eType));
}

ZEQRESULT CZeqMediaEngine::WriteAudioEngineInfo(ITavAudioEngine& engine, void* pInfo, int nInfoLen, int32_t kind)
{
    const auto* bytes = static_cast<const uint8_t*>(pInfo);
    // Read up front for the kinds that take a 32-bit value, by memcpy because the buffer need not
    // be aligned. Those kinds reject a length other than 4, so the initial 0 does not reach the
    // audio engine.
    uint32_t value = 0;
    if (nInfoLen == 4)
        std::memcpy(&value, pInfo, sizeof value);
    switch (kind) {
    case 1:
        // Goes through SetFixedAudioProcessingArch, which ignores the value, so the answer says
        // whether the audio environment could be had.
        return nInfoLen == 1 ? SetFixedAudioProcessingArch(bytes[0] != 0) : ZEQ_E_INVALIDARG;
    case 6:
        if (nInfoLen != 1)
            return ZEQ_E_INVALIDARG;
        (void)engine.SetAudioEngineInfo6(bytes[0]);
        return ZEQ_S_OK;
    // This kind carries no value, so neither the bytes nor the length are looked at. The caller
    // still has to pass a non-null buffer to get past SetAudioEngineInfo.
    case 11:
        (void)engine.SetAudioEngineInfo11();
        return ZEQ_S_OK;
    case 12:
        return nInfoLen == 4 ? engine.SetAudioEngineInfo12(value) : ZEQ_E_INVALIDARG;
    case 19:
        return nInfoLen == 4 ? engine.SetAudioEngineInfo19(value) : ZEQ_E_INVALIDARG;
    case 21: {
        if (nInfoLen != 1)
            return ZEQ_E_INVALIDARG;
        const std::optional<int32_t> channelId = LocalAudioTrackChannelId();
        if (!channelId) {
            ZEQ_TRACE_WARNING_LINE("CZeqMediaEngine::SetAudioEngineInfo, no local audio track" << self(this));
            return ZEQ_E_POINTER;
        }
        (void)engine.SetAudioEngineInfo21(*channelId, bytes[0], 0);
        return ZEQ_S_OK;
    }
    case 22:
        // The value is the buffer's first byte, so an empty buffer has none.
        if (nInfoLen <= 0)
            return ZEQ_E_INVALIDARG;
        (void)engine.SetAudioEngineInfo22(64, bytes[0]);
        return ZEQ_S_OK;
    default:
        return ZEQ_E_NOINTERFACE;
    }
}

bool CZeqMediaEngine::VoiceQualityIndicatorinZEQClient(ZeqVoiceQualityIndicator& indicator)
{
    // False means that there was no audio engine and the caller's indicator is unchanged. With
    // one, both fields are overwritten from the audio engine's record and the result is true.
    auto engine = LockAudioEngine();
    if (!engine)
        return false;
    TavAEVoiceQualityIndicator record;
    (void)engine->GetVoiceQualityIndicator(&record);
    indicator.uQuality = record.uQuality;
    indicator.uFlag = record.uFlag;
    return true;
}

ZEQRESULT CZeqMediaEngine::ResetAudioReceiveMetrics()
{
    auto engine = LockAudioEngine();
    return engine ? engine->ResetAudioReceiveMetrics() : ZEQ_S_FALSE;
}

// Takes an option whether or not an audio engine exists, but without one only option 1001 with a
// size of one byte succeeds, because that is the one kept here. Option 1001 with a size of 4 and
// no audio engine answers ZEQ_E_INVALIDARG.
ZEQRESULT CZeqMediaEngine::SetOption(ZeqAudioOption eOption, void* pValue, unsigned int uSize)
{
    if (!pValue || uSize == 0)
        return ZEQ_E_INVALIDARG;
    ZEQRESULT result = ZEQ_E_INVALIDARG;
    if (static_cast<int32_t>(eOption) == kAudioOption1001 && uSize == 1) {
        m_bAudioOption1001 = *static_cast<const uint8_t*>(pValue) != 0;
        result = ZEQ_S_OK;
    }
    // The audio engine's answer replaces the one from the stored copy. Option 1001 therefore stays
    // stored even if the audio engine refuses it and the caller sees that refusal.
    if (auto engine = LockAudioEngine())
        result = engine->SetOption(static_cast<int32_t>(eOption), pValue, uSize);
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::SetOption, option = " << static_cast<int32_t>(eOption) << kv("res", result)
                                                                << self(this));
    return result;
}

ZEQRESULT CZeqMediaEngine::GetOption(ZeqAudioOption eOption, void* pValue, unsigned int uSize)
{
    if (!pValue || uSize == 0)
        return ZEQ_E_INVALIDARG;
    // Mirrors SetOption: the stored copy of option 1001 is written to the caller's byte first, and
    // a present audio engine is then asked with the same buffer and may overwrite it. Its answer
    // becomes the result.
    ZEQRESULT result = ZEQ_E_INVALIDARG;
    if (static_cast<int32_t>(eOption) == kAudioOption1001 && uSize == 1) {
        *static_cast<uint8_t*>(pValue) = m_bAudioOption1001 ? 1 : 0;
        result = ZEQ_S_OK;
    }
    if (auto engine = LockAudioEngine())
        result = engine->GetOption(static_cast<int32_t>(eOption), pValue, uSize);
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::GetOption, option = " << static_cast<int32_t>(eOption) << kv("res", result)
                                                                << self(this));
    return result;
}

// Entry point for the tracks' state events, which it translates into calls on the audio engine
// wrapper. What reserved means depends on the event: a channel id for the local track, an on/off
// value for the proximity event. The started flags hold what this engine believes to be running;
// StartPath and StopPath test them, and the stop cases clear them here. No environment is made for
// an event, so one that comes too early fails.
ZEQRESULT CZeqMediaEngine::AudioTrackStatusChanged(AUDIOTRACKSTATUS eStatus, uint32_t callId, long reserved)
{
    ZEQ_ENGINE_TRACER("" << kv("eStatus", eStatus) << ", Sender CallID = " << callId << ", reserver = " << reserved
                         << kv("m_bAudioLocalTrackStarted", m_bAudioLocalTrackStarted.load())
                         << kv("m_bAudioRemoteTrackStarted", m_bAudioRemoteTrackStarted.load())
                         << ", Receiver CallID = " << m_callId);
    // Holds the wrapper for the whole event. The mutex is already free again, so a teardown on
    // another thread may empty the member while the calls below are running; this copy keeps the
    // object valid.
    const auto wrapper = AudioEngineWrapper();
    if (!wrapper)
        return ZEQ_E_FAIL;
    // An event from a track of another call is not an error. It is answered with ZEQ_S_FALSE and
    // changes no flag.
    if (callId != m_callId)
        return ZEQ_S_FALSE;
    ITavAudioEngineWrapper& w = *wrapper;
    switch (eStatus) {
    case AUDIO_LOCALTRACK_START:
        // Remembered because UninitAudioEnvironment may have to stop the capture itself, without
        // an event that would bring the channel id.
        m_iRecordChannelId = static_cast<int32_t>(reserved);
        return StartPath(m_bAudioLocalTrackStarted, [&] { return w.StartCapture(reserved); });
    case AUDIO_LOCALTRACK_STOP: {
        // The channel id is reset inside the callable, so it goes back to -1 only when the stop is
        // really sent to the audio engine.
        const ZEQRESULT result = StopPath(m_bAudioLocalTrackStarted, [&] {
            m_iRecordChannelId = -1;
            return w.StopCapture(reserved);
        });
        // Cleared whatever the stop answered, so the next start is sent again. Clearing the other
        // two flags lets a later dispose or special init event run again, since PrepareUnit does
        // its work once until its flag is cleared.
        m_bAudioLocalTrackStarted.store(false);
        m_bLocalAudioUnitDisposed.store(false);
        m_bLocalAudioSpecialInited.store(false);
        return result;
    }
    case AUDIO_REMOTETRACK_START:
        return StartPath(m_bAudioRemoteTrackStarted, [&] { return w.StartPlayback(); });
    case AUDIO_REMOTETRACK_STOP: {
        const ZEQRESULT result = StopPath(m_bAudioRemoteTrackStarted, [&] { return w.StopPlayback(); });
        m_bAudioRemoteTrackStarted.store(false);
        m_bRemoteAudioUnitDisposed.store(false);
        m_bLocalAudioUnitDisposed.store(false);
        return result;
    }
    case AUDIO_SHARINGTRACK_START:
        return StartAudioSharing(w);
    case AUDIO_SHARINGTRACK_STOP: {
        const ZEQRESULT result = StopPath(m_bAudioSharingTrackStarted, [&] { return w.StopAudioSharing(); });
        m_bAudioSharingTrackStarted.store(false);
        return result;
    }
    // The tone uses the same StartPlayback and StopPlayback as the remote track but has its own
    // flag. With both running, playback was started twice and has to be stopped twice, which the
    // separate flags make possible here and in UninitAudioEnvironment.
    case AUDIO_DTMF_START:
        return StartPath(m_bAudioDTMFStarted, [&] { return w.StartPlayback(); });
    case AUDIO_DTMF_STOP: {
        const ZEQRESULT result = StopPath(m_bAudioDTMFStarted, [&] { return w.StopPlayback(); });
        m_bAudioDTMFStarted.store(false);
        return result;
    }
    case AUDIO_LOCALTRACK_DISPOSE:
        return PrepareUnit(m_bLocalAudioUnitDisposed, [&] { return w.DisposeCaptureUnit(); });
    case AUDIO_REMOTETRACK_DISPOSE:
        return PrepareUnit(m_bRemoteAudioUnitDisposed, [&] { return w.DisposePlaybackUnit(); });
    case AUDIO_LOCALTRACK_SPECIALINIT:
        return PrepareUnit(m_bLocalAudioSpecialInited, [&] { return w.SpecialInitCapture(); });
    case AUDIO_REMOTETRACK_SPECIALINIT:
        return PrepareUnit(m_bRemoteAudioSpecialInited, [&] { return w.SpecialInitPlayback(); });
    // The mandatory events go straight to the wrapper. They neither test nor change the started
    // flags, so an ordinary start or stop afterwards behaves as if they had not happened.
    case AUDIO_LOCALTRACK_MANDATORY_START:
    case AUDIO_LOCALTRACK_MANDATORY_STOP:
        return w.MandatoryStartOrStopCaptureUnit(eStatus == AUDIO_LOCALTRACK_MANDATORY_START);
    case AUDIO_REMOTETRACK_MANDATORY_START:
    case AUDIO_REMOTETRACK_MANDATORY_STOP:
        return w.MandatoryStartOrStopPlaybackUnit(eStatus == AUDIO_REMOTETRACK_MANDATORY_START);
    case AUDIO_PROXIMITY_DISABLE_AAGC:
        DisableProximityAGC(reserved);
        return ZEQ_S_OK;
    default:
        return ZEQ_S_OK;
    }
}

std::shared_ptr<ITavAudioEngineWrapper> CZeqMediaEngine::AudioEngineWrapper()
{
    // Returns a copy of the shared pointer taken under the mutex. Callers work on that copy, so
    // they do not hold the lock during long calls and do not depend on the member staying set.
    CRkMutexGuard guard(m_EngineMutex);
    return m_pAudioEngineWrapper;
}

// A start goes to the audio engine when the path is not running yet, or
// always when the audio engine counts the starts itself.
ZEQRESULT CZeqMediaEngine::StartPath(std::atomic<bool>& started, const std::function<int32_t()>& start)
{
    // With counting off, a second start of a running path is answered with ZEQ_S_OK and not passed
    // on. With counting on, two starts reach the audio engine as two, and two stops have to
    // follow.
    if (started.load() && !m_bAudioEngineCountEnable.load())
        return ZEQ_S_OK;
    const int32_t result = start();
    // The flag is set only after an answer of 0, so a failed start leaves the path marked as
    // stopped and the next start tries again.
    if (result == 0)
        started.store(true);
    return static_cast<ZEQRESULT>(result);
}

// A stop goes to the audio engine when the path runs, or always when the
// audio engine counts the stops itself; the caller clears the flags.
ZEQRESULT CZeqMediaEngine::StopPath(const std::atomic<bool>& started, const std::function<int32_t()>& stop)
{
    // With counting off, a stop for a path that was not started is answered with ZEQ_S_OK and
    // makes no call. With counting on it is passed on, so the audio engine can keep its own
    // balance.
    if (!started.load() && !m_bAudioEngineCountEnable.load())
        return ZEQ_S_OK;
    return static_cast<ZEQRESULT>(stop());
}

// Done once until the flag is cleared, whatever the audio engine counts.
ZEQRESULT CZeqMediaEngine::PrepareUnit(std::atomic<bool>& done, const std::function<int32_t()>& prepare)
{
    if (done.load())
        return ZEQ_S_OK;
    // A failed preparation leaves the flag clear, so the next event of the same kind repeats the
    // work. A successful one is skipped until a stop case clears its flag.
    const int32_t result = prepare();
    if (result == 0)
        done.store(true);
    return static_cast<ZEQRESULT>(result);
}

void CZeqMediaEngine::DisableProximityAGC(long reserved)
{
    // The event's value decides the direction: 0 switches gain control off and another value
    // switches it on. The change goes to a running audio engine and is not recorded in
    // m_mapMicDAGC, so it is not replayed later.
    auto engine = LockAudioEngine();
    if (!engine)
        return;
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::AudioTrackStatusChanged() Disable AAGC for proximity" << self(this));
    (void)engine->SetAGCEnable(reserved != 0, 2, 0);
}

ZEQRESULT CZeqMediaEngine::StartAudioSharing(ITavAudioEngineWrapper& wrapper)
{
    // Read once, so the sharing mode, the trace line and the decision to wait agree even if
    // EnableSCKAudioSharingOnMac changes the member during the start.
    const bool newerCapture = m_bEnableSCKAudioSharingOnMac;
    if (!m_bAudioSharingTrackStarted.load() || m_bAudioEngineCountEnable.load()) {
        // The mode has to be set before the start below: 2 for the newer capture, 1 otherwise. It
        // is a best effort, since a missing audio engine, hook or channel manager does not keep
        // the wrapper from being asked to start.
        if (auto engine = LockAudioEngine()) {
            if (auto hook = InterfaceHookFactory<IZeqAudioInterfaceHook>::Create()) {
                if (auto channelManager = hook->GetChannelManagerInterfaceV11(engine))
                    (void)channelManager->SetAudioSharingMode(newerCapture ? 2 : 1);
            }
        }
        const int32_t started = wrapper.StartAudioSharing();
        if (started != 0)
            return static_cast<ZEQRESULT>(started);
    }
    // Set before the wait, because WaitForSharingDevice clears the flag again if the device does
    // not appear. A start that was skipped because sharing already runs also passes here and, with
    // the newer capture, waits for the device again.
    m_bAudioSharingTrackStarted.store(true);
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::AudioTrackStatusChanged() AUDIO_SHARINGTRACK_START with "
                        "m_bEnableSCKAudioSharingOnMac = "
                        << newerCapture << self(this));
    return newerCapture ? WaitForSharingDevice(wrapper) : ZEQ_S_OK;
}

namespace {
// 50 attempts of 30 ms each bound the wait at 1500 ms, the "1.5s" of the trace lines. Change the
// two numbers and those texts together.
constexpr int kSharingDeviceAttempts = 50;
constexpr uint32_t kSharingDeviceAttemptMs = 30;
constexpr ZeqDeviceInOutType kSharedAudioDevice = static_cast<ZeqDeviceInOutType>(3);

void SleepOnThisThread(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
// Replaceable through SetSharingWaitSleep, so the wait can run without real time passing. The
// pointer is shared by the whole process and atomic, because one thread may replace it while
// another is waiting.
std::atomic<CZeqMediaEngine::SleepFunction> g_sharingWaitSleep{&SleepOnThisThread};
} // namespace

void CZeqMediaEngine::SetSharingWaitSleep(SleepFunction sleep)
{
    // A null argument puts the real sleep back, so the stored pointer is never null and the wait
    // loop can call it without a test.
    g_sharingWaitSleep.store(sleep ? sleep : &SleepOnThisThread);
}

// The shared-audio device is there once the volume controller of type 3
// yields one. While the library makes no volume controllers, none comes back
// and the device is never seen.
bool CZeqMediaEngine::SharingDeviceReady()
{
    IZeqAudioVolumeController* controller = nullptr;
    return CreateAudioVolumeController(&controller, kSharedAudioDevice) == ZEQ_S_OK && controller;
}

// The newer system capture makes its shared-audio device some time after
// the start; the volume controller of that device says when it is there.
ZEQRESULT CZeqMediaEngine::WaitForSharingDevice(ITavAudioEngineWrapper& wrapper)
{
    // Sleeps first and looks afterwards, so even a device that is there at once costs 30 ms. The
    // calling thread is blocked for the whole wait; m_EngineMutex is not taken for it here, so
    // other requests on the engine can go on.
    for (int attempt = 0; attempt < kSharingDeviceAttempts; ++attempt) {
        g_sharingWaitSleep.load()(kSharingDeviceAttemptMs);
        if (SharingDeviceReady()) {
            ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::AudioTrackStatusChanged(), start mac sharing success in 1.5s! "
                                "result = "
                                << 1 << " , spend " << kSharingDeviceAttemptMs * attempt << " ms!" << self(this));
            return ZEQ_S_OK;
        }
    }
    // Undoes the start after the last attempt: the flag is cleared and sharing is stopped, which
    // also balances the start when the audio engine counts. The caller gets ZEQ_E_FAIL and a later
    // start event begins afresh.
    m_bAudioSharingTrackStarted.store(false);
    (void)wrapper.StopAudioSharing();
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::AudioTrackStatusChanged(), start mac sharing success in 1.5s! result = "
                        << 0 << " , spend " << kSharingDeviceAttemptMs * kSharingDeviceAttempts << " ms!"
                        << self(this));
    return ZEQ_E_FAIL;
}

// ---- the audio environment ----

bool CZeqMediaEngine::IsAudioEnvironmentInited()
{
    CRkMutexGuard guard(m_EngineMutex);
    // The wrapper pointer is the sign that the environment exists. The failure exits of
    // InitAudioEngine after its creation empty it again, so an audio engine that did not start
    // does not pass for a ready one.
    return static_cast<bool>(m_pAudioEngineWrapper);
}

// Gate for the methods that need the audio side. It is cheap once the environment exists and
// otherwise makes it while holding the mutex, so one thread builds and the others wait and then
// find the result. A failure is returned to the caller, and a later call may try again.
ZEQRESULT CZeqMediaEngine::CheckAudioEnvironment()
{
    CRkMutexGuard guard(m_EngineMutex);
    return m_pAudioEngineWrapper ? ZEQ_S_OK : InitAudioEnvironment();
}

ZEQRESULT CZeqMediaEngine::InitAudioEnvironment()
{
    ZEQ_ENGINE_TRACER("");
    // CheckAudioEnvironment already holds this mutex on the same thread when it calls here, so the
    // mutex has to allow nested locking. Replacing it with a plain one would hang the first
    // request.
    CRkMutexGuard guard(m_EngineMutex);
    // A second first request finds the environment the first one made.
    if (m_pAudioEngineWrapper)
        return ZEQ_S_OK;

    // The cached audio objects are empty while there is no environment.
    m_nRemoteAudioTrackCount = 0;
    m_pLocalAudioTrack = nullptr;
    m_pLocalAudioSharingTrack = nullptr;
    for (auto*& track : m_pRemoteAudioTracks)
        track = nullptr;
    // Old references are given back before new ones are fetched. GetDeviceEnumerator writes over
    // the member further down, and a reference still in it would be lost.
    if (m_pAudioDeviceEnumerator) {
        m_pAudioDeviceEnumerator->Release();
        m_pAudioDeviceEnumerator = nullptr;
    }
    if (m_pAudioSysDefaultDevice) {
        m_pAudioSysDefaultDevice->Release();
        m_pAudioSysDefaultDevice = nullptr;
    }

    const ZEQRESULT made = InitAudioEngine();
    // Failures of InitAudioEngine come out as ZEQ_E_POINTER, including its ZEQ_E_FAIL for an audio
    // engine that did not start; the trace lines tell the cases apart.
    if (!m_pAudioEngineWrapper || made != ZEQ_S_OK) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaEngine::InitAudioEnvironment() Failed to create audio engine wrapper!"
                             << self(this));
        return ZEQ_E_POINTER;
    }
    auto engine = m_pAudioEngineWrapper->GetAudioEngine().lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqMediaEngine::InitAudioEnvironment() audio engine has been deleted!" << self(this));
        return ZEQ_E_POINTER;
    }

    if (!engine->HasNoDeviceEnumerator()) {
        // A failure here is only a warning: the environment still counts as made, and playback and
        // capture can work. The methods that need the enumerator test the member and fail on their
        // own.
        const int32_t result = engine->GetDeviceEnumerator(&m_pAudioDeviceEnumerator);
        if (result != 0)
            ZEQ_TRACE_WARNING_LINE("CZeqMediaEngine::InitAudioEnvironment, Get audio device enumerator fail, result = "
                                   << result << ", pAudioDeviceEnumerator = "
                                   << static_cast<const void*>(m_pAudioDeviceEnumerator) << self(this));
    }
    // The default-device object is built on the enumerator, so it can be made only after it and is
    // left out when there is none.
    if (m_pAudioDeviceEnumerator)
        m_pAudioSysDefaultDevice =
            static_cast<CZeqAudioSysDefaultDevice*>(CreateAudioDefaultDevice(m_pAudioDeviceEnumerator));

    std::shared_ptr<DeviceManagerInterface> deviceManager;
    if (auto hook = InterfaceHookFactory<IZeqAudioInterfaceHook>::Create())
        deviceManager = hook->GetInterfaceV11(engine);
    // The first call takes the address of the capture flag, so the audio engine may change it
    // before the next line passes it to the device manager. The order of these two matters.
    if (deviceManager) {
        (void)engine->SyncCaptureRawDataEnable(&m_bEnableRawDataforCapture);
        (void)deviceManager->SetCaptureRawDataEnable(m_bEnableRawDataforCapture);
        (void)deviceManager->SetPlaybackRawDataEnable(m_bEnableRawDataforplayback);
        (void)deviceManager->SetTrainSolutionFlag(m_bEnableTainSolution);
    }

    // From here on the flag tells what the audio engine really runs at and no longer what was
    // asked for. If 48000 was requested but the audio engine reports 16000, IsHDAudioEnabled
    // answers false.
    m_bEnableHDAudio = engine->GetSampleRate() == kHDSampleRate;
    // The playback data manager (made once, with new) joins the environment
    // here once its class is part of the library.

    m_bAudioEngineCountEnable.store(HaveFeatureToggle(kToggleAudioEngineCount)
                                        ? GetFeatureToggle(kToggleAudioEngineCount).ToBool()
                                        : true);
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::InitAudioEnvironment(), m_bAudioEngineCountEnable = "
                        << m_bAudioEngineCountEnable.load() << "." << self(this));
    // Comes after the first value is stored. The other way round, a change delivered by the
    // callback could be overwritten by the older value read above.
    SubscribeAudioEngineCount();
    return ZEQ_S_OK;
}

void CZeqMediaEngine::SubscribeAudioEngineCount()
{
    // One subscription serves the life of the engine. UninitAudioEnvironment leaves it in place
    // and the destructor ends it, so an environment made again must not subscribe a second time. A
    // number of 0 or less means that there is none.
    if (m_iAudioEngineCountSubscription > 0)
        return;
    m_iAudioEngineCountSubscription = SubscribeFeatureToggle(
        kToggleAudioEngineCount,
        [this](const zeqStore::ZeqConfigEvent& event) {
            // Touches only the atomic flag and writes a trace, so it needs no engine mutex
            // whatever thread it runs on. It captures the bare engine pointer, which is why the
            // destructor has to unsubscribe.
            m_bAudioEngineCountEnable.store(event.value.ToBool());
            ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::InitAudioEnvironment() subscribe toggle. m_bAudioEngineCountEnable = "
                                << m_bAudioEngineCountEnable.load() << "." << self(this));
        },
        nullptr, true);
}

// Makes the wrapper for the call id, gives it and its audio engine the settings that must be known
// before the start, starts the audio engine, and then replays what the application set earlier. It
// expects m_EngineMutex to be held by InitAudioEnvironment. The failure exits leave
// m_pAudioEngineWrapper empty, so a later request can try again.
ZEQRESULT CZeqMediaEngine::InitAudioEngine()
{
    const bool globalEnumeration = g_bEnableGlobalAudioDeviceEnum.load();
    ZEQ_ENGINE_TRACER("" << kv("g_bEnableGlobalAudioDeviceEnum", globalEnumeration));
    auto hook = InterfaceHookFactory<IZeqAudioInterfaceHook>::Create();
    if (hook)
        m_pAudioEngineWrapper = hook->CreateInstance(m_callId);
    if (!m_pAudioEngineWrapper) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaEngine::InitAudioEngine() Failed to create audio engine wrapper!" << self(this));
        return ZEQ_E_POINTER;
    }
    // Passed by pointer, so the wrapper is free to change it. The local is not read again;
    // InitAudioEnvironment asks the audio engine for the rate it really uses.
    int32_t sampleRate = m_bEnableHDAudio ? kHDSampleRate : kSampleRate;
    // Starts at -1 so that a wrapper that does not write it counts as one whose audio engine does
    // not take the earlier settings, and the replay below is skipped.
    int32_t status = -1;
    (void)m_pAudioEngineWrapper->Init(&sampleRate, 0, m_bCommunicationDeviceAsDefault, globalEnumeration, &status);
    auto engine = m_pAudioEngineWrapper->GetAudioEngine().lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqMediaEngine::InitAudioEngine() audio engine has been deleted!" << self(this));
        m_pAudioEngineWrapper.reset();
        return ZEQ_E_POINTER;
    }

    (void)engine->SetStartupFlag(m_bEngineStartupFlag);
    (void)engine->SetIOSVPIOEnable(m_bEnableIOSVPIO);
    if (hook) {
        if (auto deviceManager = hook->GetInterfaceV11(engine))
            (void)deviceManager->SetIOSVPIOEnable(m_bEnableIOSVPIO);
        (void)hook->SetAudioEngineOption(kModuleOptionIOSSessionControl, &m_bDisableIOSAudioSessionCtrl, 1);
    }
    // The echo-canceller type is chosen only while m_bEnableIOSVPIO is off. A failure to set it is
    // traced as a warning and does not stop the audio engine from starting.
    if (m_bEnableDRAVAEC && !m_bEnableIOSVPIO) {
        ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::InitAudioEngine Set default YastelAEC in IOS" << self(this));
        int32_t aecType = kAECTypeYastel;
        int32_t result = 0;
        // There are two ways to set the type: through the channel manager of this audio engine if
        // it has one enabled, otherwise as a module option through the hook. If the channel
        // manager cannot be had, result stays 0 and no warning is written.
        if (engine->IsChannelManagerEnabled()) {
            if (auto channelManager = hook ? hook->GetChannelManagerInterfaceV11(engine) : nullptr)
                result = channelManager->SetAECType(aecType, 1);
        } else if (hook) {
            result = hook->SetAudioEngineOption(kModuleOptionAECType, &aecType, sizeof aecType);
        }
        if (result != 0)
            ZEQ_TRACE_WARNING_LINE("CZeqMediaEngine::InitAudioEngine, Set AEC type fail, result = " << result << "."
                                                                                                    << self(this));
    }
    (void)engine->EnableReserveDelayForRTX(m_enableReserveDelayForRTX);
    // The toggle must be present and on. It is read before the audio engine starts, so a later
    // change of the toggle has no effect on a running one.
    const bool useAAudioV4 = HaveFeatureToggle(kToggleUseAAudioV4) && GetFeatureToggle(kToggleUseAAudioV4).ToBool();
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::InitAudioEngine(), bUseAAudioV4 = " << useAAudioV4 << "." << self(this));
    (void)engine->SetUseAAudioV4(useAAudioV4);
    (void)engine->SetEngineMode(0);

    // Divides the settings in two groups: those above are given before the start, those in the
    // replay after it. Keep a new setting on the side that the audio engine needs it.
    const int32_t started = engine->Init();
    if (started != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaEngine::InitAudioEngine, Init audio engine fail, result = " << started
                                                                                                   << self(this));
        (void)engine->Terminate();
        // Drops the wrapper after Terminate, so CheckAudioEnvironment does not take the failed
        // audio engine for a working one and the next request starts over.
        m_pAudioEngineWrapper.reset();
        return ZEQ_E_FAIL;
    }
    // The wrapper says whether this call's audio engine takes the settings
    // the application gave before it existed.
    if (status == 0) {
        RestoreGainControl(*engine);
        (void)RestoreOptions();
        (void)engine->EnableAutoAudioDucking(m_bEnableAutoAudioDucking);
        (void)engine->SetOption(kAudioOption1001, &m_bAudioOption1001, 1);
    }
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::InitAudioEngine, end" << self(this));
    return ZEQ_S_OK;
}

// Replays the remembered gain-control switches, reading the current state first and writing only
// where it differs. With type 1 remembered as true and the audio engine at false, one set call is
// made; with both true, none. Types that were not set by the application have no entry and keep
// the audio engine's own state.
void CZeqMediaEngine::RestoreGainControl(ITavAudioEngine& engine)
{
    for (const auto& entry : m_mapSpeakerDAGC) {
        bool current = false;
        (void)engine.GetSpeakerDAGCStatus(&current, entry.first);
        if (current != entry.second)
            (void)engine.SetSpeakerDAGCStatus(entry.second, entry.first);
        ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::InitAudioEngine SetSpeakerDAGCStatus status = "
                            << entry.second << ", type = " << entry.first << self(this));
    }
    for (const auto& entry : m_mapMicDAGC) {
        // Starts at false for each entry, so if the audio engine does not answer, a remembered
        // true is sent and a remembered false is taken as already in place.
        bool current = false;
        (void)engine.GetAGCEnable(&current, kGainSideMicrophone, entry.first);
        if (current != entry.second)
            (void)engine.SetAGCEnable(entry.second, kGainSideMicrophone, entry.first);
        ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::InitAudioEngine SetMicDAGCStatus status = " << entry.second << ", type = "
                                                                                         << entry.first << self(this));
    }
}

// Hands the stored settings to a newly started audio engine. The single answers are ignored, so
// one refused setting does not keep the others from being applied. A new setting that should
// survive from before the audio engine exists belongs here as well as in its setter.
ZEQRESULT CZeqMediaEngine::RestoreOptions()
{
    ZEQ_ENGINE_TRACER("");
    auto engine = m_pAudioEngineWrapper ? m_pAudioEngineWrapper->GetAudioEngine().lock()
                                        : std::shared_ptr<ITavAudioEngine>();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqMediaEngine::RestoreOptions() audio engine has been deleted!" << self(this));
        return ZEQ_E_POINTER;
    }
    (void)engine->SetPlaybackCNGFlag(m_bPlaybackCNGFlag);
    (void)engine->SetBypassPlaybackNR(m_bBypassPlaybackNR);
    (void)engine->EnableStereoTSM(m_bEnableStereoTSM);
    // Levels from -1 upwards are handed on; a lower one, such as -2, is left out and the audio
    // engine keeps its own level.
    if (m_iAudioStaticPerfLevel >= -1)
        (void)engine->SetAudioStaticPerfLevel(m_iAudioStaticPerfLevel);
    (void)engine->SetEnableRxCallBNR(m_bEnableRxCallBNR);
    (void)engine->SetPlaybackCapabilityBNR(m_bPlaybackCapabilityBNR);
    (void)engine->SetPlaybackCapabilityBWE(m_bPlaybackCapabilityBWE);
    (void)engine->SetEnableRxSpeechEnhancements(m_bEnableRxSpeechEnhancements);
    (void)engine->SetAdaptiveAudioBandwidthConfig(m_adaptiveAudioBWConfig);
    (void)engine->EnableIntelSSTDriverSupport(m_bEnableIntelSSTDriver);
    (void)engine->EnableBypassWindowsAPOAllowList(m_bEnableBypassWindowsAPOAllowList);
    (void)engine->SetEnableStereoContentAudio(m_bEnableStereoContentAudio);
    return ZEQ_S_OK;
}

void CZeqMediaEngine::Uninit()
{
    ZEQ_ENGINE_TRACER("");
    (void)UninitAudioEnvironment();
}

// Takes the environment down in steps and clears each pointer after its release, so a second call
// finds nothing left to do. The device objects go before the wrapper. The engine stays usable: the
// next request that checks the environment builds a new one.
ZEQRESULT CZeqMediaEngine::UninitAudioEnvironment()
{
    ZEQ_ENGINE_TRACER("");
    CRkMutexGuard guard(m_EngineMutex);
    if (!guard.IsLocked()) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaEngine::UninitAudioEnvironment, lock failed" << self(this));
        return ZEQ_S_OK;
    }
    // The objects made with the environment, in their order. Those whose
    // classes the library does not make yet are never set: the status
    // notifier (UnInit, Release), the local tone player (its playback data
    // sink cleared, Release), the in-band tone player (taken out of the
    // microphone track's external processing, Release), the record object and
    // the audio tracks (Release), the volume controllers of types 0, 2, 3
    // and 1 (Uninit, Release), the device manager (Uninit here, Release at
    // the end), the playback data manager (deleted) and the device notifiers
    // (UnInit, Release).
    if (m_pAudioEngineStatusNotifier) {
        m_pAudioEngineStatusNotifier->UnInit();
        m_pAudioEngineStatusNotifier->Release();
        m_pAudioEngineStatusNotifier = nullptr;
    }
    ForgetUnmade(m_pRingToneLocal);
    ForgetUnmade(m_pRingToneInband);
    ForgetUnmade(m_pAudioRecord);
    ForgetUnmade(m_pLocalAudioTrack);
    ForgetUnmade(m_pLocalAudioSharingTrack);
    for (auto*& track : m_pRemoteAudioTracks)
        ForgetUnmade(track);
    m_nRemoteAudioTrackCount = 0;
    for (int type : {0, 2, 3, 1})
        ForgetUnmade(m_pAudioVolumeControllers[type]);
    if (m_pAudioDeviceManager)
        m_pAudioDeviceManager->Uninit();
    ForgetUnmade(m_pAudioDataPlaybackEngMgr);
    // Released before the enumerator it was made from, the reverse of the order in which
    // InitAudioEnvironment makes the two.
    if (m_pAudioSysDefaultDevice) {
        m_pAudioSysDefaultDevice->Release();
        m_pAudioSysDefaultDevice = nullptr;
    }
    if (m_pAudioDeviceEnumerator) {
        m_pAudioDeviceEnumerator->Release();
        m_pAudioDeviceEnumerator = nullptr;
    }
    // Goes over the addresses of the two members and not over their values, so the members
    // themselves are set to null and a later request makes new notifiers.
    for (auto* notifier : {&m_pAudioDeviceNotifierIn, &m_pAudioDeviceNotifierOut}) {
        if (*notifier) {
            (*notifier)->UnInit();
            (*notifier)->Release();
            *notifier = nullptr;
        }
    }

    if (m_pAudioEngineWrapper) {
        ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::UninitAudioEnvironment,m_bAudioDTMFStarted = "
                            << m_bAudioDTMFStarted.load() << ", m_bAudioLocalTrackStarted = "
                            << m_bAudioLocalTrackStarted.load() << ", m_bAudioRemoteTrackStarted = "
                            << m_bAudioRemoteTrackStarted.load() << ", m_bAudioSharingTrackStarted = "
                            << m_bAudioSharingTrackStarted.load() << self(this));
        // With counting off, the flags are the record of what still runs, so each path marked as
        // started gets its own stop. If both the tone and the remote track are marked,
        // StopPlayback is called twice, matching their two starts. With counting on, no stops are
        // sent from here.
        if (!m_bAudioEngineCountEnable.load()) {
            if (m_bAudioDTMFStarted.load())
                (void)m_pAudioEngineWrapper->StopPlayback();
            if (m_bAudioLocalTrackStarted.load())
                (void)m_pAudioEngineWrapper->StopCapture(m_iRecordChannelId);
            if (m_bAudioRemoteTrackStarted.load())
                (void)m_pAudioEngineWrapper->StopPlayback();
            if (m_bAudioSharingTrackStarted.load())
                (void)m_pAudioEngineWrapper->StopAudioSharing();
        }
        // The engine's reference goes first, and then the hook is told to release the instance of
        // this call id, the counterpart of CreateInstance in InitAudioEngine. A method that copied
        // the shared pointer earlier can still hold the wrapper for the rest of its call.
        m_pAudioEngineWrapper.reset();
        if (auto hook = InterfaceHookFactory<IZeqAudioInterfaceHook>::Create())
            (void)hook->ReleaseInstance(m_callId);
    }
    if (m_pAudioDeviceManager) {
        m_pAudioDeviceManager->Release();
        m_pAudioDeviceManager = nullptr;
    }
    return ZEQ_S_OK;
}

// ---- free-standing audio engines ----

ZEQRESULT CZeqMediaEngine::CreateAudioEngine(ITavAudioEngine*& engine)
{
    ZEQ_ENGINE_TRACER("");
    // Makes an audio engine outside the call's environment: it is not stored in the engine and
    // gets neither a wrapper nor the replayed options, only the three settings below. It is not
    // started here either. The caller owns it and gives it back through DeleteAudioEngine.
    const int32_t result = CreateAudioEngineInst(&engine, m_bEnableHDAudio ? kHDSampleRate : kSampleRate, 0, -1);
    if (result != 0 || !engine) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaEngine::CreateAudioEngine, Create audio engine fail, result = "
                             << result << ", TavAudioEngine = " << static_cast<const void*>(engine) << self(this));
        return ZEQ_E_FAIL;
    }
    (void)engine->SetStartupFlag(m_bEngineStartupFlag);
    (void)engine->EnableReserveDelayForRTX(m_enableReserveDelayForRTX);
    (void)engine->SetAdaptiveAudioBandwidthConfig(m_adaptiveAudioBWConfig);
    return ZEQ_S_OK;
}

// Ends an audio engine from CreateAudioEngine. It terminates first and deletes afterwards, and the
// deletion goes ahead even if terminating failed. A null pointer counts as already deleted. The
// result is the answer of the deletion; a failed Terminate shows up only in the trace.
ZEQRESULT CZeqMediaEngine::DeleteAudioEngine(ITavAudioEngine*& engine)
{
    ZEQ_FUNC_TRACER(ZEQ_TRACE_TEXT(ZeqQualifiedName(__PRETTY_FUNCTION__) << ",line=" << __LINE__), "");
    if (!engine)
        return ZEQ_S_OK;
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::DeleteAudioEngine" << kv("engine", static_cast<const void*>(engine)));
    const int32_t terminated = engine->Terminate();
    if (terminated != 0)
        ZEQ_TRACE_WARNING_LINE("CZeqMediaEngine::DeleteAudioEngine, Terminate audio engine fail, result = "
                               << terminated);
    const int32_t deleted = DeleteAudioEngineInst(engine);
    if (deleted != 0)
        ZEQ_TRACE_WARNING_LINE("CZeqMediaEngine::DeleteAudioEngine, Delete audio engine fail, result = " << deleted);
    // The parameter is a reference, so the caller's own pointer becomes null, also after a failed
    // deletion. A second call with it then does nothing and succeeds.
    engine = nullptr;
    return deleted;
}

} // namespace zeq
