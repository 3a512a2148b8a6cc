#include "ZeqAudioDeviceNotifier.h"

#include <new>
#include <utility>

#include "ZeqAudioDevice.h"
#include "ZeqAudioSysDefaultDevice.h"
#include "ZeqHeldReference.h"
#include "ZeqThread0.h"
#include "ZeqTrace.h"
#include "tavaudioengine/ITAVDeviceEnumerator.h"

namespace zeq {

namespace {
// The change types of the records this notifier delivers.
constexpr uint32_t kPluggedIn = 0;
constexpr uint32_t kPluggedOut = 1;
constexpr uint32_t kDefaultDeviceChanged = 2;
constexpr uint32_t kFirstRouteEvent = 3;
constexpr uint32_t kSecondRouteEvent = 4;
constexpr uint32_t kAudioServiceRestarted = 7;
constexpr uint32_t kDataSourceChanged = 8;
constexpr uint32_t kDefaultCommunicationDeviceChanged = 9;

uint32_t DeliveredChangeType(int32_t engineType)
{
    switch (engineType) {
    case TAVAE_DEVICE_PLUGIN:
        return kPluggedIn;
    case TAVAE_DEVICE_PLUGOUT:
        return kPluggedOut;
    case TAVAE_DEVICE_DATASRCCHANGED:
        return kDataSourceChanged;
    default:
        return kAudioServiceRestarted;
    }
}

// The direction a record of the engine belongs to: any flow but 0 counts as
// playback.
int32_t DirectionOf(const TavAEdeviceID& device) { return device.flow == 0 ? ZeqDeviceIn : ZeqDeviceOut; }

// The device's unique name; empty when the device would not tell it.
std::string UniqueNameOf(IZeqMediaDevice* pDevice)
{
    char buffer[sizeof(TavAEdeviceID::sCoreID)] = {};
    int iLen = sizeof buffer;
    if (pDevice->GetUniqueName(buffer, iLen) != ZEQ_S_OK || iLen < 0 || iLen > static_cast<int>(sizeof buffer))
        return std::string();
    return std::string(buffer, static_cast<size_t>(iLen));
}
} // namespace

CZeqAudioDeviceNotifier::CZeqAudioDeviceNotifier(ITAVDeviceEnumerator* pEnum, ZeqDeviceInOutType eInOutType)
    : m_eInOutType(eInOutType), m_pEnum(pEnum)
{
    if (m_pEnum)
        m_pEnum->AddRef();
    ZEQ_TRACE_INFO_LINE("CZeqAudioDeviceNotifier::CZeqAudioDeviceNotifier end with ZeqDeviceInOutType:" << m_eInOutType
                                                                                                        << self(this));
}

CZeqAudioDeviceNotifier::~CZeqAudioDeviceNotifier()
{
    ZEQ_TRACE_INFO_LINE("CZeqAudioDeviceNotifier::~CZeqAudioDeviceNotifier() Begin" << self(this));
    UnInit();
    // Only a notifier that was never initialised still holds its enumerator.
    if (m_pEnum) {
        m_pEnum->Release();
        m_pEnum = nullptr;
    }
    ZEQ_TRACE_INFO_LINE("CZeqAudioDeviceNotifier::~CZeqAudioDeviceNotifier() end" << self(this));
}

ZEQRESULT CZeqAudioDeviceNotifier::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    ZEQ_QI_OWN(IID_IZeqMediaEventNotifier, IZeqMediaDeviceNotifier)
    return QueryUnknown(static_cast<IZeqMediaDeviceNotifier*>(this), iid, ppInterface);
}

ZEQRESULT CZeqAudioDeviceNotifier::AddObserver(IZeqMediaDeviceObserver* pObserver) { return AddObserverOf(pObserver); }

ZEQRESULT CZeqAudioDeviceNotifier::RemoveObserver(IZeqMediaDeviceObserver* pObserver)
{
    return RemoveObserverOf(pObserver);
}

void CZeqAudioDeviceNotifier::Init()
{
    if (!m_pEnum) {
        ZEQ_TRACE_ERROR_LINE("CZeqAudioDeviceNotifier::Init() m_pEnum is NULL" << self(this));
    } else {
        InternalAddRef();
        static_cast<void>(m_pEnum->RegisterNotification(this));
        if (m_pObserverManager)
            static_cast<void>(m_pObserverManager->addObserverGroup<IZeqMediaDeviceObserver>());
        {
            CRkMutexGuard guard(m_lock);
            if (!m_pSysDefaultDevice) {
                m_pSysDefaultDevice = new (std::nothrow) CZeqAudioSysDefaultDevice(m_pEnum);
                if (m_pSysDefaultDevice)
                    m_pSysDefaultDevice->AddRef();
            }
        }
        m_bInitialized.exchange(true);
    }
    ZEQ_TRACE_INFO_LINE("CZeqAudioDeviceNotifier::Init() end" << self(this));
}

void CZeqAudioDeviceNotifier::UnInit()
{
    if (!m_bInitialized.exchange(false))
        return;
    if (m_pEnum) {
        ZEQ_TRACE_INFO_LINE("CZeqAudioDeviceNotifier::UnInit() UnregisterNotification" << self(this));
        static_cast<void>(m_pEnum->UnregisterNotification(this, 1));
    }
    if (m_pObserverManager)
        static_cast<void>(m_pObserverManager->removeObserverGroup<IZeqMediaDeviceObserver>());
    if (m_pEnum) {
        ZEQ_TRACE_INFO_LINE("CZeqAudioDeviceNotifier::UnInit() Release m_pEnum" << self(this));
        m_pEnum->Release();
        m_pEnum = nullptr;
    }
    {
        CRkMutexGuard guard(m_lock);
        for (IZeqMediaDevice** held : {&m_pDefaultDevice, &m_pDefaultCommunicationDevice}) {
            if (*held)
                (*held)->Release();
            *held = nullptr;
        }
        if (m_pSysDefaultDevice)
            m_pSysDefaultDevice->Release();
        m_pSysDefaultDevice = nullptr;
        ZEQ_TRACE_INFO_LINE("CZeqAudioDeviceNotifier::UnInit(), end()" << self(this));
    }
    // Last, outside the lock: when the caller held no reference of its own
    // this destroys the notifier.
    InternalRelease();
}

void CZeqAudioDeviceNotifier::OnDeviceChange(const TavAEdeviceID* pDevice, TavAEDeviceChangeType eType, bool /*bFlag*/)
{
    if (!m_bInitialized)
        return;
    CZeqHeldReference hold(this);
    if (!pDevice || DirectionOf(*pDevice) != m_eInOutType)
        return;
    auto work = [this, hold = std::move(hold), coreId = std::string(CZeqAudioDevice::RecordText(pDevice->sCoreID)),
                 engineType = static_cast<int32_t>(eType), inOut = DirectionOf(*pDevice)]() {
        return static_cast<int>(DeliverDeviceChange(coreId, engineType, inOut));
    };
    static_cast<void>(PostToThread0(work));
}

ZEQRESULT CZeqAudioDeviceNotifier::DeliverDeviceChange(const std::string& coreId, int32_t engineType, int32_t inOut)
{
    std::string guid(coreId);
    SendEvent(guid.data(), static_cast<uint32_t>(guid.size()), DeliveredChangeType(engineType));
    switch (engineType) {
    case TAVAE_DEVICE_PLUGIN:
        ZEQ_TRACE_INFO_LINE("CZeqAudioDeviceNotifier::OnDeviceChange(),a new audio device plugged-in,InOut:"
                            << inOut << ",GUID:" << coreId << self(this));
        break;
    case TAVAE_DEVICE_PLUGOUT:
        ZEQ_TRACE_INFO_LINE("CZeqAudioDeviceNotifier::OnDeviceChange(),a new audio device plugged-out,InOut:"
                            << inOut << ",GUID:" << coreId << self(this));
        break;
    case TAVAE_DEVICE_DATASRCCHANGED:
        ZEQ_TRACE_INFO_LINE("CZeqAudioDeviceNotifier::OnDeviceChange() TAVAE_DEVICE_DATASRCCHANGED Msg!" << self(this));
        break;
    default:
        ZEQ_TRACE_INFO_LINE("CZeqAudioDeviceNotifier::OnDeviceChange() AudioService Restart!!" << self(this));
        break;
    }
    return ZEQ_S_OK;
}

void CZeqAudioDeviceNotifier::OnDefaultDeviceChange(TavAEDeviceType eType)
{
    if (!m_bInitialized)
        return;
    if (eType == TAVAE_DEFAULT_COMM_CAPTURE || eType == TAVAE_DEFAULT_COMM_PLAYBACK) {
        OnDefaultCommunicationDeviceChange(eType);
        return;
    }
    PostDefaultDeviceCheck(eType == TAVAE_DEFAULT_CAPTURE    ? ZeqDeviceIn
                           : eType == TAVAE_DEFAULT_PLAYBACK ? ZeqDeviceOut
                                                             : -1,
                           false);
}

void CZeqAudioDeviceNotifier::OnDefaultCommunicationDeviceChange(TavAEDeviceType eType)
{
    if (!m_bInitialized)
        return;
    PostDefaultDeviceCheck(eType == TAVAE_DEFAULT_COMM_CAPTURE    ? ZeqDeviceIn
                           : eType == TAVAE_DEFAULT_COMM_PLAYBACK ? ZeqDeviceOut
                                                                  : -1,
                           true);
}

void CZeqAudioDeviceNotifier::PostDefaultDeviceCheck(int32_t inOut, bool bCommunication)
{
    CZeqHeldReference hold(this);
    if (inOut != m_eInOutType)
        return;
    auto work = [this, hold = std::move(hold), inOut, bCommunication]() {
        return static_cast<int>(CheckDefaultDevice(inOut, bCommunication));
    };
    static_cast<void>(PostToThread0(work));
}

// On thread 0, which keeps the events in order. The lock guards the cached
// devices only: the observers are told with no lock held, since one may
// wait for a thread that uninitialises the notifier.
ZEQRESULT CZeqAudioDeviceNotifier::CheckDefaultDevice(int32_t inOut, bool bCommunication)
{
    if (!m_bInitialized)
        return ZEQ_S_FALSE;
    std::string guid;
    ZEQRESULT result = ZEQ_S_OK;
    {
        CRkMutexGuard guard(m_lock);
        if (!m_pSysDefaultDevice)
            return ZEQ_S_FALSE;
        const auto eType = static_cast<ZeqDeviceInOutType>(inOut);
        IZeqMediaDevice* pDevice = nullptr;
        result = bCommunication ? m_pSysDefaultDevice->GetDefaultCommunicationDevice(&pDevice, eType)
                                : m_pSysDefaultDevice->GetDefaultDevice(&pDevice, eType);
        if (result != ZEQ_S_OK || !pDevice) {
            if (pDevice)
                pDevice->Release();
            return result;
        }
        IZeqMediaDevice*& cached = bCommunication ? m_pDefaultCommunicationDevice : m_pDefaultDevice;
        if (cached) {
            if (cached->IsSameDevice(pDevice) == ZEQ_S_OK) {
                pDevice->Release();
                return ZEQ_S_OK;
            }
            cached->Release();
        }
        cached = pDevice;
        // The name is read before delivery: an observer may uninitialise
        // the notifier, which releases the cached device.
        guid = UniqueNameOf(pDevice);
    }
    const std::string name = guid;
    SendEvent(guid.data(), static_cast<uint32_t>(guid.size()),
              bCommunication ? kDefaultCommunicationDeviceChanged : kDefaultDeviceChanged);
    if (bCommunication)
        ZEQ_TRACE_INFO_LINE("CZeqAudioDeviceNotifier::OnDefaultCommunicationDeviceChange(),system audio default "
                            "communcation device is changed, current device's CoredID ="
                            << name << self(this));
    return result;
}

void CZeqAudioDeviceNotifier::OnMacIOSEvent(TAV_MACIOS_EVENT eEvent, MACIOS_RouteType /*eRoute*/)
{
    if (!m_bInitialized)
        return;
    switch (eEvent) {
    case TAV_MACIOS_EVENT_ROUTE_CHANGED:
        // Each direction's notifier checks its own default device.
        OnDefaultDeviceChange(TAVAE_DEFAULT_PLAYBACK);
        OnDefaultDeviceChange(TAVAE_DEFAULT_CAPTURE);
        break;
    case TAV_MACIOS_EVENT_ROUTE_FIRST:
    case TAV_MACIOS_EVENT_ROUTE_SECOND: {
        CZeqHeldReference hold(this);
        SendEvent(nullptr, 0, eEvent == TAV_MACIOS_EVENT_ROUTE_FIRST ? kFirstRouteEvent : kSecondRouteEvent);
        break;
    }
    default:
        break;
    }
}

uint32_t CZeqAudioDeviceNotifier::LockSink() { return InternalAddRef(); }

uint32_t CZeqAudioDeviceNotifier::UnLockSink() { return InternalRelease(); }

void CZeqAudioDeviceNotifier::SendEvent(char* pGUID, uint32_t uLength, uint32_t uChangeType)
{
    _tagEventDataDeviceChanged event{pGUID, uLength, uChangeType};
    IZeqMediaEventNotifier* pNotifier = static_cast<IZeqMediaDeviceNotifier*>(this);
    const auto deliver = [&](IZeqMediaDeviceObserver* pObserver) {
        if (!m_bInitialized)
            return;
        ZEQ_TRACE_INFO_LINE("CZeqAudioDeviceNotifier::SendEvent pDeviceObs ptr is:"
                            << static_cast<const void*>(pObserver) << self(this));
        static_cast<void>(pObserver->OnDeviceChanged(pNotifier, event));
    };
    NotifyObservers<IZeqMediaDeviceObserver>("CZeqAudioDeviceNotifier::SendEvent", deliver);
}

IZeqMediaDeviceNotifier* CreateAudiotDeviceNotifier(ITAVDeviceEnumerator* pEnum, ZeqDeviceInOutType eDirection)
{
    auto* notifier = new (std::nothrow) CZeqAudioDeviceNotifier(pEnum, eDirection);
    if (!notifier) {
        ZEQ_TRACE_ERROR_LINE("CreateAudiotDeviceNotifier, out of memory");
        return nullptr;
    }
    notifier->AddRef();
    notifier->Init();
    return notifier;
}

} // namespace zeq
