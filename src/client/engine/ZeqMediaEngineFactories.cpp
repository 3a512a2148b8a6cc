#include "ZeqMediaEngine.h"

#include <chrono>
#include <cstring>
#include <thread>
#include <string_view>

#include "ZeqAudioCodecEnumerator.h"
#include <new>

#include "ZeqAudioEngineMetrics.h"
#include "ZeqAudioDataPlaybackEngMgr.h"
#include "ZeqDtmfInband.h"
#include "ZeqAudioRecordImp.h"
#include "ZeqAudioDeviceController.h"
#include "ZeqAudioDeviceEnumerator.h"
#include "ZeqAudioDeviceManager.h"
#include "ZeqAudioDeviceNotifier.h"
#include "ZeqAudioEngineStatusNotifier.h"
#include "ZeqAudioSysDefaultDevice.h"
#include "ZeqNetworkIndicatorImp.h"
#include "ZeqObjectRef.h"
#include "ZeqFuncTracer.h"
#include "ZeqLocalAudioExternalTrack.h"
#include "ZeqLocalAudioSharingTrack.h"
#include "ZeqLocalAudioTrack.h"
#include "ZeqRemoteAudioTrack.h"
#include "ZeqGamestateCodecEnumerator.h"
#include "ZeqInterfaceHookFactory.h"
#include "ZeqLocalGamestateTrack.h"
#include "ZeqMediaFileCapturer.h"
#include "ZeqMediaFileRenderer.h"
#include "ZeqLocalVideoExternalTrack.h"
#include "ZeqLocalVideoTrack.h"
#include "ZeqLocalScreenShareTrackNew.h"
// Share sources and windows.
#include "zeq/IZeqScreenSourceEnumerator.h"
#include "zeq/IZeqWindowEnumerator.h"
#include "ZeqRemoteGamestateTrack.h"
#include "ZeqRemoteScreenShareTrack.h"
#include "ZeqRemoteVideoTrack.h"
#include "ZeqMediaSession.h"
#include "ZeqMediaSyncBox.h"
#include "ZeqMediaVocabulary.h"
#include "ZeqMutexGuard.h"
#include "ZeqSafeString.h"
#include "ZeqTrace.h"
#include "ZeqVideoMediaInfoGetter.h"
#include "ZeqVideoPreviewTrack.h"
#include "ZeqAudioMediaInfoGetter.h"
#include "ZeqAudioVolumeController.h"
#include "tavaudioengine/ITavAudioEngine.h"
#include "tavaudioengine/TavAudioEngineInst.h"
#include "zeq/ZeqVideoDevices.h"

#include "ZeqMediaEngineShared.h"

namespace zeq {

using namespace engine_detail;

namespace {
// The steps of every factory that makes an object of its own: `fresh` is the
// new object, null when there was no memory for it (the factory answers
// `outOfMemory`); it takes one reference, and `init(object)` answers
// ZEQ_S_OK when the object stands, else the factory's failure result. A
// failed object goes again (its destructor uninitialises it) and `out` stays
// as it was; otherwise `out` owns the reference.
template <class Out, class Object, class Init>
[[nodiscard]] ZEQRESULT MakeInitialised(Out*& out, Object* fresh, ZEQRESULT outOfMemory, Init init)
{
    if (!fresh)
        return outOfMemory;
    CZeqObjectRef<Object> held(fresh);
    const ZEQRESULT result = init(*fresh);
    if (result == ZEQ_S_OK)
        out = held.Detach();
    return result;
}

// How the factories judge an initialiser's answer. A plain test fails every
// answer but 0, with the factory's own failure result; a mask test fails
// only an answer with bits under 0xF000 set (so that ZEQ_S_FALSE passes),
// with that answer.
[[nodiscard]] ZEQRESULT PlainTest(ZEQRESULT answer, ZEQRESULT failure)
{
    return answer == ZEQ_S_OK ? ZEQ_S_OK : failure;
}

[[nodiscard]] ZEQRESULT MaskTest(ZEQRESULT answer)
{
    return (answer & 0xF000) != 0 ? answer : ZEQ_S_OK;
}

// The initialiser of an object that has none.
constexpr auto NothingToInit = [](const auto&) { return ZEQ_S_OK; };

// Hands out an object the engine keeps, as the view `Out`, with one
// reference added for the caller; `none` when the engine keeps none.
template <class Out, class Object>
[[nodiscard]] ZEQRESULT HandOutKept(Out** ppOut, Object* kept, ZEQRESULT none = ZEQ_E_FAIL)
{
    if (!kept)
        return none;
    Out* const view = kept;
    view->AddRef();
    *ppOut = view;
    return ZEQ_S_OK;
}

// Stores what a creator made, null included: ZEQ_S_OK, or `none` when it
// made nothing.
template <class Out, class Made>
[[nodiscard]] ZEQRESULT StoreMade(Out** ppOut, Made* made, ZEQRESULT none)
{
    *ppOut = made;
    return made ? ZEQ_S_OK : none;
}

// The start of a factory that needs an out-pointer and the call's audio
// environment: ZEQ_E_POINTER for a null out-pointer, else what making sure
// of the environment answers.
[[nodiscard]] ZEQRESULT AudioRequestReady(CZeqMediaEngine& engine, const void* ppOut)
{
    return ppOut ? engine.CheckAudioEnvironment() : ZEQ_E_POINTER;
}
} // namespace

// ---- devices, notifiers and controllers ----

// Only audio has default devices; without a system default device object
// nothing is written and the answer is 0.
ZEQRESULT CZeqMediaEngine::AskDefaultDevice(ZeqMediaType eMediaType, ZeqDeviceInOutType eDirection,
                                            IZeqMediaDevice** ppDevice, DefaultDeviceQuery query)
{
    if (eMediaType != ZeqMediaType_Audio)
        return ZEQ_E_NOTIMPL;
    const ZEQRESULT made = CheckAudioEnvironment();
    if (made != ZEQ_S_OK)
        return made;
    return m_pAudioSysDefaultDevice ? (m_pAudioSysDefaultDevice->*query)(ppDevice, eDirection) : ZEQ_S_OK;
}

ZEQRESULT CZeqMediaEngine::GetSystemDefaultDevice(ZeqMediaType eMediaType, ZeqDeviceInOutType eDirection,
                                                  IZeqMediaDevice** ppDevice)
{
    ZEQ_ENGINE_TRACER("");
    return AskDefaultDevice(eMediaType, eDirection, ppDevice, &CZeqAudioSysDefaultDevice::GetDefaultDevice);
}

ZEQRESULT CZeqMediaEngine::GetSystemDefaultCommunicationDevice(ZeqMediaType eMediaType, ZeqDeviceInOutType eDirection,
                                                               IZeqMediaDevice** ppDevice)
{
    ZEQ_ENGINE_TRACER("");
    return AskDefaultDevice(eMediaType, eDirection, ppDevice,
                            &CZeqAudioSysDefaultDevice::GetDefaultCommunicationDevice);
}

// A camera request (video, direction 0) gets a new object of `makeVideo`
// per call; any other request but an audio one is not served. An audio
// request needs an out-pointer, the audio environment and its device
// enumerator.
template <class Out>
std::optional<ZEQRESULT> CZeqMediaEngine::StartDeviceRequest(ZeqMediaType eMediaType, ZeqDeviceInOutType eDirection,
                                                             Out** ppOut, ZEQRESULT (*makeVideo)(Out**))
{
    if (eMediaType != ZeqMediaType_Audio) {
        if (eMediaType == ZeqMediaType_Video && static_cast<int32_t>(eDirection) == 0)
            return makeVideo(ppOut);
        return ZEQ_E_NOTIMPL;
    }
    const ZEQRESULT ready = AudioRequestReady(*this, ppOut);
    if (ready != ZEQ_S_OK)
        return ready;
    if (!m_pAudioDeviceEnumerator)
        return ZEQ_E_FAIL;
    return std::nullopt;
}

ZEQRESULT CZeqMediaEngine::CreateMediaDeviceEnumerator(ZeqMediaType eMediaType, ZeqDeviceInOutType eDirection,
                                                       IZeqMediaDeviceEnumerator** ppEnumerator)
{
    ZEQ_ENGINE_TRACER("");
    if (const auto ended = StartDeviceRequest(eMediaType, eDirection, ppEnumerator, CreateVideoCaptureEnumerator))
        return *ended;
    *ppEnumerator = CreateAudioEnumerator(m_pAudioDeviceEnumerator, eDirection);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaEngine::CreateMediaDevicesNotifier(ZeqMediaType eMediaType, ZeqDeviceInOutType eDirection,
                                                      IZeqMediaDeviceNotifier** ppNotifier)
{
    ZEQ_ENGINE_TRACER("");
    if (const auto ended = StartDeviceRequest(eMediaType, eDirection, ppNotifier, CreateVideoInputDeviceNotifier))
        return *ended;
    *ppNotifier = nullptr;
    const int32_t direction = static_cast<int32_t>(eDirection);
    if (direction != 0 && direction != 1)
        return ZEQ_E_FAIL;
    // The engine mutex keeps two first requests from both making the cached object.
    CRkMutexGuard cacheGuard(m_EngineMutex);
    CZeqAudioDeviceNotifier*& notifier = direction == 0 ? m_pAudioDeviceNotifierIn : m_pAudioDeviceNotifierOut;
    if (!notifier) {
        notifier = static_cast<CZeqAudioDeviceNotifier*>(CreateAudiotDeviceNotifier(m_pAudioDeviceEnumerator, eDirection));
        ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::CreateMediaDevicesNotifier, create, "
                            << (direction == 0 ? "m_pAudioDeviceNotifierIn" : "m_pAudioDeviceNotifierOut") << " = "
                            << static_cast<const void*>(notifier) << self(this));
    }
    return HandOutKept(ppNotifier, notifier);
}

ZEQRESULT CZeqMediaEngine::CreateAudioVolumeController(IZeqAudioVolumeController** ppOut, ZeqDeviceInOutType eType)
{
    ZEQ_ENGINE_TRACER("" << kv("iType", static_cast<int32_t>(eType)));
    const ZEQRESULT made = CheckAudioEnvironment();
    if (made != ZEQ_S_OK)
        return made;
    const auto type = static_cast<int32_t>(eType);
    if (type < 0 || type > 3 || !ppOut)
        return ZEQ_E_FAIL;
    *ppOut = nullptr;
    CRkMutexGuard cacheGuard(m_EngineMutex);
    CZeqAudioVolumeController*& controller = m_pAudioVolumeControllers[type];
    if (controller) {
        controller->CompAndCreateAEVolumeContr();
        if (type == 0 || type == 1)
            controller->SetNotifySink(m_pAudioEngineStatusNotifier);
    } else {
        const auto wrapper = AudioEngineWrapper();
        // A controller that could not be made leaves nothing cached.
        controller = static_cast<CZeqAudioVolumeController*>(
            CreateAudioVolumeContr(wrapper ? wrapper->GetAudioEngine() : std::weak_ptr<ITavAudioEngine>(), eType));
    }
    return HandOutKept(ppOut, controller);
}

ZEQRESULT CZeqMediaEngine::CreateScreenSourceEnumerator(IZeqScreenSourceEnumerator** ppOut, ZeqScreenSourceType eType,
                                                        bool bAutoUpdate)
{
    ZEQ_ENGINE_TRACER("");
    if (!ppOut)
        return ZEQ_E_POINTER;
    return StoreMade(ppOut, ZeqCreateScreenSourceEnumerator(eType, bAutoUpdate), ZEQ_E_NOTIMPL);
}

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
    return HandOutKept(ppManager, m_pAudioDeviceManager);
}

ZEQRESULT CZeqMediaEngine::CreateWindowEnumerator(IZeqWindowEnumerator** ppOut)
{
    ZEQ_ENGINE_TRACER("");
    if (!ppOut)
        return ZEQ_E_POINTER;
    return StoreMade(ppOut, ZeqCreateWindowEnumerator(), ZEQ_E_NOTIMPL);
}

ZEQRESULT CZeqMediaEngine::CreateAudioDeviceController(IZeqAudioDeviceController** ppController)
{
    ZEQ_ENGINE_TRACER("");
    const ZEQRESULT ready = AudioRequestReady(*this, ppController);
    if (ready != ZEQ_S_OK)
        return ready;
    auto engine = LockAudioEngine();
    if (!engine) {
        ZEQ_TRACE(1, "CZeqMediaEngine:CreateAudioDeviceController(), Audio Engine is NULL" << self(this));
        return ZEQ_E_FAIL;
    }
    *ppController = CreateAudioDeviceContr(engine);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaEngine::CreateRingTone(IZeqRingTone** ppOut, EnumRingToneType eType)
{
    ZEQ_ENGINE_TRACER("");
    const ZEQRESULT ready = AudioRequestReady(*this, ppOut);
    if (ready != ZEQ_S_OK)
        return ready;
    CRkMutexGuard guard(m_EngineMutex);
    CZeqDtmfInband* player = eType == EnumRingToneType_InBand ? MakeInbandRingTone() : MakeLocalRingTone();
    return HandOutKept(ppOut, player, ZEQ_E_OUTOFMEMORY);
}

CZeqDtmfInband* CZeqMediaEngine::MakeInbandRingTone()
{
    if (!m_pRingToneInband) {
        m_pRingToneInband = static_cast<CZeqDtmfInband*>(CreateLocalAudioPlay(m_callId, EnumRingToneType_InBand));
        if (m_pRingToneInband)
            (void)m_pRingToneInband->Init();
    }
    return m_pRingToneInband;
}

CZeqDtmfInband* CZeqMediaEngine::MakeLocalRingTone()
{
    if (m_pRingToneLocal)
        return m_pRingToneLocal;
    m_pRingToneLocal = static_cast<CZeqDtmfInband*>(CreateLocalAudioPlay(m_callId, EnumRingToneType_Local));
    if (!m_pRingToneLocal)
        return nullptr;
    (void)m_pRingToneLocal->Init();
    m_pRingToneLocal->SetAudioTrackStatusSink(static_cast<IZeqAudioTrackStatusSink*>(this));
    IZeqAudioDeviceManager* manager = nullptr;
    if (CreateAudioDeviceManager(&manager) == ZEQ_S_OK && manager)
        m_pRingToneLocal->SetAudioDeviceMgrSink(manager);
    if (m_pAudioDataPlaybackEngMgr)
        m_pRingToneLocal->SetAudioDataMgrSink(m_pAudioDataPlaybackEngMgr);
    return m_pRingToneLocal;
}

ZEQRESULT CZeqMediaEngine::CreateAudioRecord(IZeqAudioRecord** ppOut)
{
    ZEQ_ENGINE_TRACER("");
    const ZEQRESULT ready = AudioRequestReady(*this, ppOut);
    if (ready != ZEQ_S_OK)
        return ready;
    CRkMutexGuard guard(m_EngineMutex);
    if (!m_pAudioRecord) {
        // The recorder comes with the engine's reference.
        auto recorder = CZeqObjectRef<CZeqAudioRecordImp>::Adopt(
            static_cast<CZeqAudioRecordImp*>(CreateLocalAudioRecord(m_callId)));
        if (!recorder)
            return ZEQ_E_OUTOFMEMORY;
        if (recorder->Init() != ZEQ_S_OK)
            return ZEQ_E_FAIL;
        CZeqAudioRecordImp* const kept = recorder.Detach();
        m_pAudioRecord = kept;
        IZeqAudioDeviceManager* manager = nullptr;
        if (CreateAudioDeviceManager(&manager) == ZEQ_S_OK && manager)
            kept->SetAudioDeviceMgrSink(manager);
    }
    return HandOutKept(ppOut, m_pAudioRecord);
}

ZEQRESULT CZeqMediaEngine::CreateAudioEngineStatusNotifier(IZeqAudioEngineStatusNotifier** ppNotifier)
{
    ZEQ_ENGINE_TRACER("");
    const ZEQRESULT ready = AudioRequestReady(*this, ppNotifier);
    if (ready != ZEQ_S_OK)
        return ready;
    const auto wrapper = AudioEngineWrapper();
    if (!wrapper)
        return ZEQ_E_FAIL;
    *ppNotifier = nullptr;
    CRkMutexGuard cacheGuard(m_EngineMutex);
    if (!m_pAudioEngineStatusNotifier) {
        m_pAudioEngineStatusNotifier =
            static_cast<CZeqAudioEngineStatusNotifier*>(CreateZeqAudioEngineStatusNotifier(wrapper->GetAudioEngine()));
        ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::CreateAudioEngineStatusNotifier, create, m_pAudioEngineStatusNotifier = "
                            << static_cast<const void*>(m_pAudioEngineStatusNotifier) << self(this));
    }
    return HandOutKept(ppNotifier, m_pAudioEngineStatusNotifier);
}

ZEQRESULT CZeqMediaEngine::CreateMediaFileCapturer(IZeqMediaFileCapturer** ppCapturer)
{
    ZEQ_ENGINE_TRACER("");
    if (!ppCapturer)
        return ZEQ_E_POINTER;
    // A failed capturer's destructor stops and uninitialises it.
    return MakeInitialised(*ppCapturer, new (std::nothrow) CZeqMediaFileCapturer(), ZEQ_E_FAIL,
                           [](CZeqMediaFileCapturer& capturer) { return PlainTest(capturer.Init(), ZEQ_E_FAIL); });
}

ZEQRESULT CZeqMediaEngine::CreateMediaFileRenderer(IZeqMediaFileRenderer** ppRenderer)
{
    ZEQ_ENGINE_TRACER("");
    if (!ppRenderer)
        return ZEQ_E_POINTER;
    return MakeInitialised(*ppRenderer, new (std::nothrow) CZeqMediaFileRenderer(), ZEQ_E_FAIL,
                           [](CZeqMediaFileRenderer& renderer) { return PlainTest(renderer.Init(), ZEQ_E_FAIL); });
}

ZEQRESULT CZeqMediaEngine::CreateMediaInfoGetter(ZeqMediaType eMediaType, IZeqMediaInfoGetter** ppGetter)
{
    ZEQ_ENGINE_TRACER("");
    if (!ppGetter)
        return ZEQ_E_INVALIDARG;
    if (eMediaType == ZeqMediaType_Video)
        return StoreMade(ppGetter, CreateVideoMediaInfoGetter_(), ZEQ_E_OUTOFMEMORY);
    if (eMediaType != ZeqMediaType_Audio)
        return ZEQ_E_OUTOFMEMORY;
    const ZEQRESULT made = CheckAudioEnvironment();
    if (made != ZEQ_S_OK)
        return made;
    const auto wrapper = AudioEngineWrapper();
    auto engine = wrapper ? wrapper->GetAudioEngine() : std::weak_ptr<ITavAudioEngine>();
    return StoreMade(ppGetter, CreateAudioMediaInfoGetter_(std::move(engine)), ZEQ_E_OUTOFMEMORY);
}

ZEQRESULT CZeqMediaEngine::CreateNetworkIndicator(IZeqNetworkIndicator** ppIndicator)
{
    ZEQ_ENGINE_TRACER("");
    if (!ppIndicator)
        return ZEQ_E_POINTER;
    return MakeInitialised(*ppIndicator, new (std::nothrow) CZeqNetworkIndicatorImp(), ZEQ_E_OUTOFMEMORY,
                           NothingToInit);
}

// ---- sessions, tracks and codec lists ----

ZEQRESULT CZeqMediaEngine::CreateMediaSession(ZeqSessionType eType, IZeqMediaSession** ppSession)
{
    ZEQ_ENGINE_TRACER(" " << ZeqSessionTypeLabel(eType));
    if (!ppSession)
        return ZEQ_E_INVALIDARG;
    return MakeInitialised(*ppSession, new (std::nothrow) CZeqMediaSession(eType, m_callId), ZEQ_E_OUTOFMEMORY,
                           [](CZeqMediaSession& session) { return PlainTest(session.Init(), ZEQ_E_FAIL); });
}

ZEQRESULT CZeqMediaEngine::CreateMediaSyncBox(IZeqMediaSyncBox** ppSyncBox)
{
    ZEQ_ENGINE_TRACER("");
    return CreateZeqMediaSyncBox(ppSyncBox);
}

namespace {
// A new track per call, initialised with the call id; `test` judges Init's
// answer.
template <class Track, class Interface, class Test>
[[nodiscard]] ZEQRESULT MakeCallTrack(uint32_t callId, Interface** ppTrack, ZEQRESULT outOfMemory, Test test)
{
    if (!ppTrack)
        return ZEQ_E_POINTER;
    return MakeInitialised(*ppTrack, new (std::nothrow) Track(), outOfMemory,
                           [callId, test](Track& track) { return test(track.Init(callId)); });
}

// Any of the bits 0xF000 in Init's answer is a failure, answered as it is.
template <class Track, class Interface>
[[nodiscard]] ZEQRESULT MakeMaskTestedTrack(uint32_t callId, Interface** ppTrack)
{
    return MakeCallTrack<Track>(callId, ppTrack, ZEQ_E_OUTOFMEMORY, MaskTest);
}

// What a factory answers when the track's Init fails.
enum class InitFailure { Fail, InitAnswer };

// Any Init answer but 0 is a failure: the factory answers ZEQ_E_FAIL or
// Init's own answer.
template <class Track, class Interface>
[[nodiscard]] ZEQRESULT MakePlainTestedTrack(uint32_t callId, Interface** ppTrack, InitFailure failure)
{
    return MakeCallTrack<Track>(callId, ppTrack, ZEQ_E_FAIL, [failure](ZEQRESULT answer) {
        return PlainTest(answer, failure == InitFailure::Fail ? ZEQ_E_FAIL : answer);
    });
}
} // namespace

ZEQRESULT CZeqMediaEngine::CreateLocalVideoTrack(IZeqLocalVideoTrack** ppTrack)
{
    ZEQ_ENGINE_TRACER("");
    return MakeMaskTestedTrack<CZeqLocalVideoTrack>(m_callId, ppTrack);
}

// The send tracks the audio environment keeps, one of each kind: made with
// the audio engine and initialised with the call id on the first request
// (any answer but 0 fails with ZEQ_E_FAIL), handed out again afterwards.
// Every request gives the track the engine's status sink, then `everyRequest`.
template <class Track, class EveryRequest>
ZEQRESULT CZeqMediaEngine::HandOutAudioSendTrack(Track*& kept, IZeqLocalAudioTrack** ppOut, EveryRequest everyRequest)
{
    if (!ppOut)
        return ZEQ_E_POINTER;
    CRkMutexGuard cacheGuard(m_EngineMutex);
    const ZEQRESULT made = CheckAudioEnvironment();
    if (made != ZEQ_S_OK)
        return made;
    if (!kept) {
        const ZEQRESULT result =
            MakeInitialised(kept, new (std::nothrow) Track(m_pAudioEngineWrapper->GetAudioEngine()), ZEQ_E_FAIL,
                            [this](Track& track) { return PlainTest(track.Init(m_callId), ZEQ_E_FAIL); });
        if (result != ZEQ_S_OK)
            return result;
    }
    (void)kept->SetAudioTrackStatusSink(static_cast<IZeqAudioTrackStatusSink*>(this));
    everyRequest(*kept);
    return HandOutKept(ppOut, kept);
}

// The microphone track gets its special initialisation on every request.
ZEQRESULT CZeqMediaEngine::CreateLocalAudioTrack(IZeqLocalAudioTrack** ppOut)
{
    ZEQ_ENGINE_TRACER("");
    return HandOutAudioSendTrack(m_pLocalAudioTrack, ppOut,
                                 [](CZeqLocalAudioTrack& track) { (void)track.SpecialInit4LocalAudioTrack(); });
}

// Init takes no call id; any answer but 0 lets the track go again.
ZEQRESULT CZeqMediaEngine::CreateLocalVideoExternalTrack(IZeqLocalVideoExternalTrack** ppTrack, ZeqSourceType eType)
{
    ZEQ_ENGINE_TRACER("");
    if (!ppTrack)
        return ZEQ_E_POINTER;
    return MakeInitialised(*ppTrack, new (std::nothrow) CZeqLocalVideoExternalTrack(), ZEQ_E_FAIL,
                           [eType](CZeqLocalVideoExternalTrack& track) {
                               return PlainTest(track.Init(eType), ZEQ_E_FAIL);
                           });
}

// A new track per call, not cached and without a status sink: the
// application's pushes drive its capture, not the engine's status.
ZEQRESULT CZeqMediaEngine::CreateLocalAudioExternalTrack(IZeqLocalAudioTrack** ppOut, bool bFlag)
{
    ZEQ_ENGINE_TRACER("");
    std::weak_ptr<ITavAudioEngine> engine;
    {
        CRkMutexGuard cacheGuard(m_EngineMutex);
        const ZEQRESULT made = CheckAudioEnvironment();
        if (made != ZEQ_S_OK)
            return made;
        engine = m_pAudioEngineWrapper->GetAudioEngine();
    }
    if (!ppOut)
        return ZEQ_E_INVALIDARG;
    return MakeInitialised(*ppOut, new (std::nothrow) CZeqLocalAudioExternalTrack(std::move(engine)), ZEQ_E_FAIL,
                           [bFlag](CZeqLocalAudioExternalTrack& track) {
                               return PlainTest(track.Init(bFlag), ZEQ_E_FAIL);
                           });
}

// A new track per call; the engine keeps no pointer to it.
ZEQRESULT CZeqMediaEngine::CreateRemoteVideoTrack(IZeqRemoteVideoTrack** ppTrack)
{
    ZEQ_ENGINE_TRACER("");
    if (!ppTrack)
        return ZEQ_E_POINTER;
    return MakeInitialised(*ppTrack, new (std::nothrow) CZeqRemoteVideoTrack(), ZEQ_E_FAIL,
                           [this](CZeqRemoteVideoTrack& track) { return track.Init(m_eVideoEngineType, m_callId); });
}

// The pool of ten: a free slot while fewer than ten tracks were made, then
// the slot of the first track that only the engine still holds. That track
// is not handed out again: its observers, renderers, processing objects,
// options and state are its last user's, so the slot gets a new track, and
// the old one goes once the engine mutex is free (its teardown reaches the
// audio engine and this engine's status sink). The count only grows until
// the audio environment is released.
ZEQRESULT CZeqMediaEngine::CreateRemoteAudioTrack(IZeqRemoteAudioTrack** ppOut)
{
    ZEQ_ENGINE_TRACER("");
    if (!ppOut)
        return ZEQ_E_POINTER;
    CZeqObjectRef<CZeqRemoteAudioTrack> retired; // released after the guard
    CRkMutexGuard cacheGuard(m_EngineMutex);
    const ZEQRESULT made = CheckAudioEnvironment();
    if (made != ZEQ_S_OK)
        return made;
    CZeqRemoteAudioTrack** slot =
        m_nRemoteAudioTrackCount < kRemoteAudioTrackPoolSize ? FreeRemoteAudioSlot() : ReusableRemoteAudioSlot();
    if (!slot)
        return ZEQ_E_FAIL;
    auto* const fresh = new (std::nothrow)
        CZeqRemoteAudioTrack(m_pAudioEngineWrapper->GetAudioEngine(), static_cast<IZeqExternalRef*>(this));
    if (!fresh)
        return ZEQ_E_FAIL;
    if (*slot)
        retired = CZeqObjectRef<CZeqRemoteAudioTrack>::Adopt(std::exchange(*slot, nullptr));
    else
        ++m_nRemoteAudioTrackCount;
    // The pool holds the engine's reference once the track stands; a track
    // whose Init fails leaves the pool with it.
    const ZEQRESULT added = MakeInitialised(*slot, fresh, ZEQ_E_FAIL, [this](CZeqRemoteAudioTrack& track) {
        (void)track.SetAudioTrackStatusSink(static_cast<IZeqAudioTrackStatusSink*>(this));
        return PlainTest(track.Init(m_callId), ZEQ_E_FAIL);
    });
    if (added != ZEQ_S_OK)
        return added;
    CZeqRemoteAudioTrack* const track = *slot;
    (void)track->SpecialInit4RemoteAudioTrack();
    return HandOutKept(ppOut, track);
}

// Under the engine mutex: the empty slot of lowest index, or null.
CZeqRemoteAudioTrack** CZeqMediaEngine::FreeRemoteAudioSlot()
{
    for (auto& pooled : m_pRemoteAudioTracks) {
        if (!pooled)
            return &pooled;
    }
    return nullptr;
}

// Under the engine mutex: the slot of lowest index whose track only the
// engine holds, or null.
CZeqRemoteAudioTrack** CZeqMediaEngine::ReusableRemoteAudioSlot()
{
    for (auto& pooled : m_pRemoteAudioTracks) {
        if (pooled && pooled->GetRefCount() == 1)
            return &pooled;
    }
    return nullptr;
}

// A new preview on every request; the engine keeps no pointer to it. An
// init answer with any of the bits 0xF000 set is a failure: the track goes
// again and that answer is returned.
ZEQRESULT CZeqMediaEngine::CreateVideoPreviewTrack(IZeqVideoPreviewTrack** ppTrack)
{
    ZEQ_ENGINE_TRACER("");
    if (!ppTrack)
        return ZEQ_E_POINTER;
    return MakeInitialised(*ppTrack, new (std::nothrow) CZeqVideoPreviewTrack(), ZEQ_E_OUTOFMEMORY,
                           [this](CZeqVideoPreviewTrack& track) { return MaskTest(track.init(m_callId)); });
}

ZEQRESULT CZeqMediaEngine::CreateLocalGamestateTrack(IZeqGamestateTrack** ppTrack)
{
    ZEQ_ENGINE_TRACER("");
    return MakeMaskTestedTrack<CZeqLocalGamestateTrack>(m_callId, ppTrack);
}

ZEQRESULT CZeqMediaEngine::CreateRemoteGamestateTrack(IZeqGamestateTrack** ppTrack)
{
    ZEQ_ENGINE_TRACER("");
    return MakeMaskTestedTrack<CZeqRemoteGamestateTrack>(m_callId, ppTrack);
}

ZEQRESULT CZeqMediaEngine::CreateMediaCodecEnumerator(ZeqMediaType eMediaType, IZeqMediaCodecEnumerator** ppEnumerator)
{
    ZEQ_ENGINE_TRACER("" << kv("eMediaType", eMediaType));
    if (!ppEnumerator)
        return ZEQ_E_POINTER;
    IZeqMediaCodecEnumerator* list = nullptr;
    if (eMediaType == ZeqMediaType_Video) {
        list = CreateVideoCodecEnumerator();
    } else if (eMediaType == ZeqMediaType_Gamestate) {
        list = CreateGamestateCodecEnumerator();
    } else if (eMediaType == ZeqMediaType_Audio) {
        // The list works on the audio engine of the call's audio environment.
        std::weak_ptr<ITavAudioEngine> audioEngine;
        {
            CRkMutexGuard guard(m_EngineMutex);
            const ZEQRESULT made = CheckAudioEnvironment();
            if (made != ZEQ_S_OK)
                return made;
            audioEngine = m_pAudioEngineWrapper->GetAudioEngine();
        }
        list = CreateAudioCodecEnumerator(std::move(audioEngine));
    } else {
        return ZEQ_E_NOTIMPL;
    }
    // A list that could not be made leaves the out-pointer as it was.
    if (!list)
        return ZEQ_E_FAIL;
    *ppEnumerator = list;
    return ZEQ_S_OK;
}

// A new track per call, made with the engine's call id; one whose Init
// fails is let go again.
ZEQRESULT CZeqMediaEngine::CreateLocalScreenShareTrack(IZeqLocalScreenShareTrack** ppTrack)
{
    ZEQ_ENGINE_TRACER("");
    return MakePlainTestedTrack<CZeqLocalScreenShareTrackNew>(m_callId, ppTrack, InitFailure::Fail);
}

// A new track per call, made with only the engine's call id.
ZEQRESULT CZeqMediaEngine::CreateRemoteScreenShareTrack(IZeqRemoteVideoTrack** ppTrack)
{
    ZEQ_ENGINE_TRACER("");
    return MakePlainTestedTrack<CZeqRemoteScreenShareTrack>(m_callId, ppTrack, InitFailure::InitAnswer);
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
    return HandOutAudioSendTrack(m_pLocalAudioSharingTrack, ppOut, [](const CZeqLocalAudioSharingTrack&) {});
}

ZEQRESULT CZeqMediaEngine::CreateLocalScreenShareDataTrack(IZeqDataTrack**) { return ZEQ_E_NOTIMPL; }

ZEQRESULT CZeqMediaEngine::CreateRemoteScreenShareDataTrack(IZeqDataTrack**) { return ZEQ_E_NOTIMPL; }

} // namespace zeq
