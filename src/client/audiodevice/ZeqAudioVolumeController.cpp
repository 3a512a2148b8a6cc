/*
 * Keeps a volume control of the audio engine bound to the device of one direction, with a cached
 * copy of its volumes and mute flags. Init obtains the enumerator, then CompAndCreateAEVolumeContr
 * decides whether the control is missing or belongs to another device, and
 * CreateAEVolumeController replaces it, registers as its sink and reloads the cache. The
 * enumerator, control and notify sink change under m_lock. Uninit gives all of this up, except
 * that the control of the device manager direction is not unregistered, as it never got this sink.
 */
#include "ZeqAudioVolumeController.h"

#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#include "ZeqAudioDevice.h"
#include "ZeqAudioEngineStatusNotifier.h"
#include "ZeqDeviceNameMask.h"
#include "ZeqFuncTracer.h"
#include "ZeqHeldReference.h"
#include "ZeqInterfaceHookFactory.h"
#include "ZeqTrace.h"
#include "tavaudioengine/ITAVDeviceEnumerator.h"
#include "tavaudioengine/ITavAudioEngine.h"
#include "zeq/ZeqHookInterfaces.h"
#include "zeq/ZeqInterfaceIds.h"

namespace zeq {

namespace {
// The direction whose control the engine device manager holds itself.
constexpr ZeqDeviceInOutType kDeviceManagerDirection = static_cast<ZeqDeviceInOutType>(3);

// Gives a view, not a copy, so use it only while the record lives and is unchanged.
std::string_view CoreIdOf(const TavAEdeviceID& device) { return CZeqAudioDevice::RecordText(device.sCoreID); }
} // namespace

std::string MaskedFriendlyName(const TavAEdeviceID& device)
{
    return MaskDeviceNameForLog(std::string(CZeqAudioDevice::RecordText(device.sFriendlyName)));
}

// The starting point for each engine query: when a query fills nothing in, the record still has -1
// for both modes, a rate of 44100 and no core id, which CreateAEVolumeController takes as a sign
// to ask for the system default.
TavAEdeviceID DefaultVolumeDeviceRecord()
{
    TavAEdeviceID device;
    device.eBluetoothMode = -1;
    device.transType = -1;
    device.dwDefaultSampleRate = 44100;
    return device;
}

CZeqAudioVolumeController::CZeqAudioVolumeController(std::weak_ptr<ITavAudioEngine> engine,
                                                     ZeqDeviceInOutType eInOutType)
    : m_TavAudioEngine(std::move(engine)),
      m_iInOutType(eInOutType),
      m_recordDevice(DefaultVolumeDeviceRecord()),
      m_playbackDevice(DefaultVolumeDeviceRecord())
{
    ZEQ_TRACE_INFO_LINE("CZeqAudioVolumeController::CZeqAudioVolumeController() end." << self(this));
}

CZeqAudioVolumeController::~CZeqAudioVolumeController()
{
    ZEQ_TRACE_INFO_LINE("CZeqAudioVolumeController::~CZeqAudioVolumeController() begin, m_TavAudioEngine:"
                        << (m_TavAudioEngine.expired() ? "expired" : "alive")
                        << " m_pTavVolumeControl:" << static_cast<const void*>(m_pTavVolumeControl) << self(this));
    // The observers go before the control is given up, so none of them is told anything during the
    // teardown.
    if (m_pObserverManager)
        static_cast<void>(m_pObserverManager->removeObserverGroup<IZeqAudioVolumeObserver>());
    Uninit();
    m_TavAudioEngine.reset();
    ZEQ_TRACE_INFO_LINE("CZeqAudioVolumeController::~CZeqAudioVolumeController() end" << self(this));
}

ZEQRESULT CZeqAudioVolumeController::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    ZEQ_QI_OWN(IID_IZeqAudioVolumeController, IZeqAudioVolumeController)
    ZEQ_QI_OWN(IID_IZeqAudioVolumeNotifier, IZeqAudioVolumeNotifier)
    return QueryUnknown(static_cast<IZeqAudioVolumeController*>(this), iid, ppInterface);
}

ZEQRESULT CZeqAudioVolumeController::AddObserver(IZeqAudioVolumeObserver* pObserver)
{
    return AddObserverOf(pObserver);
}

ZEQRESULT CZeqAudioVolumeController::RemoveObserver(IZeqAudioVolumeObserver* pObserver)
{
    return RemoveObserverOf(pObserver);
}

uint32_t CZeqAudioVolumeController::LockSink() { return InternalAddRef(); }
uint32_t CZeqAudioVolumeController::UnLockSink() { return InternalRelease(); }

ZEQRESULT CZeqAudioVolumeController::Init()
{
    ZEQ_FUNC_TRACER(ZEQ_TRACE_TEXT(ZeqQualifiedName(__PRETTY_FUNCTION__) << ",line=" << __LINE__), "");
    // A sharing controller is a success without content: no enumerator, no control and no observer
    // group.
    if (m_iInOutType == ZeqDeviceShare) {
        ZEQ_TRACE_INFO_LINE("CZeqAudioVolumeController::Init() end. Type = ZeqDeviceShare" << self(this));
        return ZEQ_S_OK;
    }
    if (auto engine = m_TavAudioEngine.lock()) {
        // This guard ends with the block, before CompAndCreateAEVolumeContr takes m_lock itself.
        // An enumerator that is already held is kept, so a second Init does not fetch another.
        CRkMutexGuard guard(m_lock);
        if (!m_pTavDeviceEnum)
            static_cast<void>(engine->GetDeviceEnumerator(&m_pTavDeviceEnum));
    }
    CompAndCreateAEVolumeContr();
    ZEQ_TRACE_INFO_LINE("CZeqAudioVolumeController::Init(), Application Volume :"
                        << m_uAppVolume.load() << ", System Volume :" << m_uSysVolume.load()
                        << ", Application Mute status :" << m_bAppMute.load()
                        << ", System Mute status :" << m_bSysMute.load() << self(this));
    if (m_pObserverManager)
        static_cast<void>(m_pObserverManager->addObserverGroup<IZeqAudioVolumeObserver>());
    return ZEQ_S_OK;
}

void CZeqAudioVolumeController::CompAndCreateAEVolumeContr()
{
    if (m_iInOutType == ZeqDeviceShare) {
        ZEQ_TRACE_INFO_LINE("CZeqAudioVolumeController::CompAndCreateAEVolumeContr() end, m_iInOutType = "
                            << m_iInOutType << self(this));
        return;
    }
    // Keeps the controller alive while the engine is called and the control is exchanged.
    CZeqHeldReference hold(this);
    const auto engine = m_TavAudioEngine.lock();
    if (!engine) {
        ZEQ_TRACE_ERROR_LINE("CZeqAudioVolumeController::CompAndCreateAEVolumeContr, Audio device enumerator "
                             "[m_pTavDeviceEnum] or m_TavAudioEngine is NULL"
                             << self(this));
        return;
    }
    CRkMutexGuard guard(m_lock);
    // The device manager direction has no device record to compare, so its control is fetched anew
    // each time. A missing enumerator also leads to CreateAEVolumeController, which only traces
    // the error and returns.
    if (m_iInOutType == kDeviceManagerDirection || !m_pTavDeviceEnum || !m_pTavVolumeControl) {
        CreateAEVolumeController();
        return;
    }
    if (m_iInOutType != ZeqDeviceIn && m_iInOutType != ZeqDeviceOut)
        return;
    TavAEdeviceID current = DefaultVolumeDeviceRecord();
    if (m_iInOutType == ZeqDeviceIn)
        static_cast<void>(engine->GetCaptureDevice(&current));
    else
        static_cast<void>(engine->GetPlayDevice(&current));
    // The core id decides whether the device changed. Suppose the engine has no capture device
    // set: the id here is empty, while the kept record holds that of the system default found
    // earlier. They differ, so the control is rebuilt and follows the default of the moment.
    if (CoreIdOf(current) != CoreIdOf(DirectionRecord()))
        CreateAEVolumeController();
}

// Any direction but ZeqDeviceIn gets the playback record, so the caller sorts out the other
// directions first.
const TavAEdeviceID& CZeqAudioVolumeController::DirectionRecord() const
{
    return m_iInOutType == ZeqDeviceIn ? m_recordDevice : m_playbackDevice;
}

// Takes no lock itself; CompAndCreateAEVolumeContr calls it with m_lock held. When it returns
// early for lack of an engine or enumerator, the old control, record and cache stay as they were.
void CZeqAudioVolumeController::CreateAEVolumeController()
{
    const auto engine = m_TavAudioEngine.lock();
    if (!m_pTavDeviceEnum || !engine) {
        ZEQ_TRACE_ERROR_LINE("CZeqAudioVolumeController::CreateAEVolumeController, Audio device enumerator "
                             "[m_pTavDeviceEnum] or m_TavAudioEngine is NULL"
                             << self(this));
        return;
    }
    if (m_iInOutType == ZeqDeviceShare) {
        ZEQ_TRACE_INFO_LINE("CZeqAudioVolumeController::CreateAEVolumeController() end, m_pTavVolumeControl = "
                            << static_cast<const void*>(m_pTavVolumeControl) << ", m_iInOutType = " << m_iInOutType
                            << self(this));
        return;
    }
    if (m_iInOutType == ZeqDeviceIn || m_iInOutType == ZeqDeviceOut) {
        const bool capture = m_iInOutType == ZeqDeviceIn;
        TavAEdeviceID device = DefaultVolumeDeviceRecord();
        static_cast<void>(capture ? engine->GetCaptureDevice(&device) : engine->GetPlayDevice(&device));
        // An empty core id means the engine has not settled on a device, so the system default
        // stands in. The record kept below is the one after this step, and the next comparison is
        // made against it.
        if (CoreIdOf(device).empty()) {
            if (capture)
                static_cast<void>(m_pTavDeviceEnum->GetDefaultMicrophone(&device, 1));
            else
                static_cast<void>(m_pTavDeviceEnum->GetDefaultSpeaker(&device, 1));
        }
        (capture ? m_recordDevice : m_playbackDevice) = device;
        // The old control must lose this sink before its pointer is overwritten, or it would go on
        // calling the controller. Clearing the pointer also makes a failed GetVolumeControl show
        // up as null further down.
        if (m_pTavVolumeControl) {
            static_cast<void>(m_pTavVolumeControl->RemoveSink(this));
            m_pTavVolumeControl = nullptr;
        }
        static_cast<void>(m_pTavDeviceEnum->GetVolumeControl(device, &m_pTavVolumeControl, 1));
        if (capture) {
            ZEQ_TRACE_INFO_LINE("CZeqAudioVolumeController::createVolumeController(),GetVolumeControl deviceIn type = "
                                << m_iInOutType << ",m_recordDevice sGUID: "
                                << CZeqAudioDevice::RecordText(m_recordDevice.sGUID)
                                << ", sFriendlyName:" << MaskedFriendlyName(m_recordDevice) << self(this));
        } else {
            ZEQ_TRACE_INFO_LINE("CZeqAudioVolumeController::createVolumeController(),GetVolumeControl deviceOut type= "
                                << m_iInOutType << ", m_playbackDevice sGUID:"
                                << CZeqAudioDevice::RecordText(m_playbackDevice.sGUID)
                                << ", sFriendlyName:" << MaskedFriendlyName(m_playbackDevice) << self(this));
        }
    } else if (m_iInOutType == kDeviceManagerDirection) {
        // The manager's control is its own: nothing to unregister from.
        m_pTavVolumeControl = nullptr;
        // Without a hook or a device manager the control stays null, and the test below ends the
        // function.
        if (auto hook = InterfaceHookFactory<IZeqAudioInterfaceHook>::Create()) {
            if (auto deviceManager = hook->GetInterfaceV11(engine))
                static_cast<void>(deviceManager->GetVolumeControl(&m_pTavVolumeControl));
        }
        ZEQ_TRACE_INFO_LINE("CZeqAudioVolumeController::createVolumeController(),GetVolumeControl deviceOut type= "
                            << m_iInOutType << self(this));
    }
    // The cached volumes and mute flags keep their last values when no control could be had.
    if (!m_pTavVolumeControl)
        return;
    // Registering before the reload leaves no gap in which a change would be neither reported nor
    // read. The manager's control does not get this sink, so in this file its values are refreshed
    // only when CompAndCreateAEVolumeContr fetches it again.
    if (m_iInOutType != kDeviceManagerDirection)
        static_cast<void>(m_pTavVolumeControl->AddSink(this));
    ReloadCache();
}

// Needs a non-null control. The four values are stored one by one, so a reader that does not hold
// m_lock can meet a new volume together with an old mute flag.
void CZeqAudioVolumeController::ReloadCache()
{
    m_uAppVolume.store(m_pTavVolumeControl->GetVolume(TAVAE_VOLUME_APPLICATION));
    m_uSysVolume.store(m_pTavVolumeControl->GetVolume(TAVAE_VOLUME_SYSTEM));
    m_bAppMute.store(m_pTavVolumeControl->IsMute(TAVAE_VOLUME_APPLICATION));
    m_bSysMute.store(m_pTavVolumeControl->IsMute(TAVAE_VOLUME_SYSTEM));
}

void CZeqAudioVolumeController::SetNotifySink(IZeqAudioEngineStatusNotifier* pSink)
{
    // The controller keeps the concrete class, not the interface. A null pointer or another
    // implementation of the interface gives null here and so clears the sink set before.
    auto* sink = pSink ? dynamic_cast<CZeqAudioEngineStatusNotifier*>(pSink) : nullptr;
    CZeqObjectRef<CZeqAudioEngineStatusNotifier> held(sink);
    {
        CRkMutexGuard guard(m_lock);
        // After the swap, held carries the previous sink. It is declared outside the locked block,
        // so that reference is released only once m_lock is free.
        std::swap(m_pNotifySink, held);
    }
    ZEQ_TRACE_INFO_LINE("CZeqAudioVolumeController::SetNotifySink():" << static_cast<const void*>(sink)
                                                                        << self(this));
}

void CZeqAudioVolumeController::Uninit()
{
    // Let go after the lock: the last reference may go with it.
    CZeqObjectRef<CZeqAudioEngineStatusNotifier> dropped;
    {
        CRkMutexGuard guard(m_lock);
        // Each pointer is cleared as it is given up, so a second call, such as the one from the
        // destructor, does not release anything twice.
        if (m_pTavDeviceEnum) {
            static_cast<void>(m_pTavDeviceEnum->ReleaseEnumerator());
            m_pTavDeviceEnum = nullptr;
        }
        if (m_pTavVolumeControl && m_iInOutType != kDeviceManagerDirection) {
            static_cast<void>(m_pTavVolumeControl->RemoveSink(this));
            m_pTavVolumeControl = nullptr;
        }
        dropped = std::move(m_pNotifySink);
    }
    ZEQ_TRACE_INFO_LINE("CZeqAudioVolumeController::Uninit()" << self(this));
}

IZeqAudioVolumeController* CreateAudioVolumeContr(std::weak_ptr<ITavAudioEngine> engine, ZeqDeviceInOutType eType)
{
    auto* controller = new (std::nothrow) CZeqAudioVolumeController(std::move(engine), eType);
    if (!controller)
        return nullptr;
    controller->AddRef();
    // Init also succeeds when the engine is already gone, so the caller may get a controller that
    // has no volume control yet.
    if (controller->Init() != ZEQ_S_OK) {
        controller->Release();
        return nullptr;
    }
    return controller;
}

} // namespace zeq
