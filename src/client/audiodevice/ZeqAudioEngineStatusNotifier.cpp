/*
 * Turns audio engine callbacks into observer notifications, translating error codes and event
 * types through two constant tables. OnError copies the device, moves to thread 0 and goes on
 * through OnDeviceErrNotification and SendNotification; PostDeviceStatusNotification goes the same
 * way to DeliverDeviceStatus. Init must run before anything is delivered, because the delivery
 * paths test m_bInitialized, which UnInit clears. The callbacks that deliver hold a reference on
 * the notifier while they or their posted work run, so an observer that gives up the last other
 * reference does not destroy it midway.
 */
#include "ZeqAudioEngineStatusNotifier.h"

#include <cstring>
#include <new>
#include <utility>

#include "ZeqAudioDeviceRecordCopy.h"
#include "ZeqHeldReference.h"
#include "ZeqThread0.h"
#include "ZeqTrace.h"
#include "tavaudioengine/ITavAudioEngine.h"

namespace zeq {

namespace {

// How an engine error code reaches the application: a playback device (flow
// 1) reports the first code, every other device, or none, the second.
struct ErrorTranslation {
    // Compared exactly with the code the engine passes; that code still reaches the observers as
    // lSubErrCode.
    long engineCode;
    long playbackCode;
    long otherCode;
};

// TranslateErrorCode takes the first match from the top. No engine code occurs twice, so the order
// of the rows has no effect, and a new row must keep it that way. Where the second and third codes
// are equal, the direction makes no difference: 0x46014143 gives 0x46014142 for any device.
constexpr ErrorTranslation kErrorTranslations[] = {
    {0x46014109, 0x4601411C, 0x4601411B},
    {0x46014193, 0x4601411C, 0x4601411B},
    {0x46014123, 0x46014313, 0x46014312},
    {0x46014124, 0x46014315, 0x46014314},
    {0x46014126, 0x46014122, 0x46014121},
    {0x46014143, 0x46014142, 0x46014142},
    {0x46014144, 0x46014141, 0x46014141},
    {0x46014149, 0x46014104, 0x46014103},
    {0x46014150, 0x46014104, 0x46014103},
    {0x46014158, 0x46014104, 0x46014103},
    {0x46014165, 0x46014104, 0x46014103},
    {0x46014173, 0x46014104, 0x46014103},
    {0x46014184, 0x46014104, 0x46014103},
    {0x46014162, 0x4601411A, 0x46014119},
    {0x46014163, 0x46014311, 0x46014310},
    {0x46014183, 0x46014311, 0x46014310},
    {0x46014164, 0x46014114, 0x46014113},
    {0x46014182, 0x46014114, 0x46014113},
    {0x46014166, 0x46014116, 0x46014115},
    // The one pair whose playback code is the lower one.
    {0x46014167, 0x46014117, 0x46014118},
    {0x46014170, 0x46014108, 0x46014107},
    {0x46014175, 0x46014108, 0x46014107},
    {0x46014176, 0x46014108, 0x46014107},
    {0x46014179, 0x46014108, 0x46014107},
    {0x46014180, 0x46014204, 0x46014204},
    {0x46014192, 0x46014204, 0x46014204},
    {0x46014185, 0x4601411E, 0x4601411E},
    {0x46014189, 0x46054104, 0x46054104},
    {0x46014190, 0x4601411F, 0x4601411F},
    {0x46014191, 0x46014140, 0x46014140},
    {0x46019108, 0x46014205, 0x46014205},
    {0x46019109, 0x46014206, 0x46014206},
    {0x46019110, 0x46014207, 0x46014207},
    {0x46019111, 0x46014208, 0x46014208},
    {0x46019112, 0x46014209, 0x46014209},
    {0x46019113, 0x46014210, 0x46014210},
};

// The engine code whose error also reports a raw code of its own.
constexpr long kDeviceNotFoundCode = 0x46014162;
constexpr long kDeviceNotFoundRawCode = 0x46014105;
// The reserved value of an error that concerns a device of kind 3.
constexpr long kReservedKind3 = 1001;
// The device kind told to observers: SendNotification picks 3 when lReserver is 1001, and 1 for
// any other value.
constexpr uint32_t kDeviceKindDefault = 1;
constexpr uint32_t kDeviceKindReserved = 3;

// A code without a row comes back unchanged, so it still reaches the application. 0x46014109
// becomes 0x4601411C for a device with flow 1, and 0x4601411B for one with flow 0 or for no device
// at all.
long TranslateErrorCode(long engineCode, const TavAEdeviceID* pDevice)
{
    const bool bPlayback = pDevice && pDevice->flow == 1;
    for (const ErrorTranslation& t : kErrorTranslations) {
        if (t.engineCode == engineCode)
            return bPlayback ? t.playbackCode : t.otherCode;
    }
    return engineCode;
}

// The in/out type of a device error: capture, playback, or 2 for the
// engine's sharing flows 2 and 6.
int32_t InOutTypeOf(const TavAEdeviceID* pDevice)
{
    // A null device and a flow other than 0, 1, 2 or 6 both give -1. SendNotification delivers
    // nothing for a null device, so an observer that sees -1 is dealing with an unlisted flow.
    if (!pDevice)
        return -1;
    switch (pDevice->flow) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 2:
    case 6:
        return 2;
    default:
        return -1;
    }
}

// The record's core id, whole and terminated within the field, with its
// length bounded by what the field can hold.
template <size_t N>
void CopyCoreId(char (&to)[N], uint32_t& toLength, const TavAEdeviceID& device)
{
    // The copy below reads N bytes from the record, so a target field of another size would read
    // or leave too much; the assertion stops such a change at compile time.
    static_assert(N == sizeof(device.sCoreID), "core id fields are alike");
    std::memcpy(to, device.sCoreID, N);
    // The last byte is given up for the terminator, which lets the field be streamed as text, as
    // the trace in DeliverDeviceStatus does.
    to[N - 1] = '\0';
    // At most N - 1, to agree with the terminator: in a field of 8 bytes a length of 5 stays 5,
    // while 8 or 20 becomes 7.
    toLength = device.uCoreIDLen < N - 1 ? device.uCoreIDLen : static_cast<uint32_t>(N - 1);
}

// Engine events and how they are delivered; those with a size check take
// one byte of data.
struct EngineEventRoute {
    int32_t engineType;
    int deliveredType;
    // Doubles as the switch for the check: with a text here, only data of exactly kFlagEventSize
    // bytes is delivered.
    const char* sizeError; // null: no size check
    // True appends the engine's event type to the size in that trace line.
    bool bSizeErrorNamesType;
};

// An engine type without a row here is accepted but not delivered, so a new event needs a row. The
// notice event is the one without a size text and goes out with data of any size.
constexpr EngineEventRoute kEngineEventRoutes[] = {
    {TAVAE_EVENT_NOTICE, ZeqMediaEngineEventType_EngineNotice, nullptr, false},
    {TAVAE_EVENT_UPDATEHEXELSTATUS, ZeqMediaEngineEventType_UpdateHExelStatus,
     "CZeqAudioEngineStatusNotifier::OnAudioEngineEvent(UpdateHExelStatus), Invalid paramters, uSize = ", false},
    {TAVAE_EVENT_NOTIFYHEXELSETFAILED, ZeqMediaEngineEventType_NotifyHExelSetFailed,
     "CZeqAudioEngineStatusNotifier::OnAudioEngineEvent(NotifyHExelSetFailed), Invalid paramters, uSize = ", false},
    {TAVAE_EVENT_NOTIFYPLAYBACKFIRSTSPEECH, ZeqMediaEngineEventType_NotifyPlaybackFirstSpeech,
     "CZeqAudioEngineStatusNotifier::OnAudioEngineEvent(NotifyPlaybackFirstSpeech), Invalid paramters, uSize = ", true},
    {TAVAE_EVENT_NOTIFYCAPTUREFIRSTSPEECH, ZeqMediaEngineEventType_NotifyCaptureFirstSpeech,
     "CZeqAudioEngineStatusNotifier::OnAudioEngineEvent(NotifyCaptureFirstSpeech), Invalid paramters, uSize = ", true},
    {TAVAE_EVENT_NOTIFYRXSEDISABLEDBYDPC, ZeqMediaEngineEventType_NotifyRxSEDisabledByDPC,
     "CZeqAudioEngineStatusNotifier::OnAudioEngineEvent(NotifyRxSEDisabledByDPC), Invalid paramters, uSize = ", true},
};
constexpr unsigned int kFlagEventSize = 1;

// Null means the event is not relayed. The pointer leads into the constant table, so it stays
// valid and nobody frees it.
const EngineEventRoute* RouteOf(int32_t engineType)
{
    for (const EngineEventRoute& route : kEngineEventRoutes) {
        if (route.engineType == engineType)
            return &route;
    }
    return nullptr;
}

// Runs posted work at once when there is no thread 0.
template <class F>
void PostOrRun(F& work)
{
    // The work is taken by reference so that it is still here to be called when no thread took it.
    // Only NoThread leads to a run on the calling thread.
    if (PostToThread0(work) == Thread0Post::NoThread)
        static_cast<void>(work());
}

} // namespace

// Holds the engine weakly, so the notifier never keeps it alive. Construction does not register
// the sink; that is left to Init.
CZeqAudioEngineStatusNotifier::CZeqAudioEngineStatusNotifier(std::weak_ptr<ITavAudioEngine> engine)
    : m_pAudioEngine(std::move(engine))
{
    ZEQ_TRACE_INFO_LINE("CZeqAudioEngineStatusNotifier::CZeqAudioEngineStatusNotifier end" << self(this));
}

CZeqAudioEngineStatusNotifier::~CZeqAudioEngineStatusNotifier()
{
    ZEQ_TRACE_INFO_LINE("CZeqAudioEngineStatusNotifier::~CZeqAudioEngineStatusNotifier() begin" << self(this));
    // Does nothing when Init never succeeded or UnInit has already run. An initialised notifier
    // holds a reference on itself, so its count does not reach zero before UnInit.
    UnInit();
    ZEQ_TRACE_INFO_LINE("CZeqAudioEngineStatusNotifier::~CZeqAudioEngineStatusNotifier() end" << self(this));
    m_pAudioEngine.reset();
}

ZEQRESULT CZeqAudioEngineStatusNotifier::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    ZEQ_QI_OWN(IID_IZeqMediaEventNotifier, IZeqAudioEngineStatusNotifier)
    return QueryUnknown(static_cast<IZeqAudioEngineStatusNotifier*>(this), iid, ppInterface);
}

ZEQRESULT CZeqAudioEngineStatusNotifier::AddObserver(IZeqAudioEngineStatusObserver* pObserver)
{
    return AddObserverOf(pObserver);
}

ZEQRESULT CZeqAudioEngineStatusNotifier::RemoveObserver(IZeqAudioEngineStatusObserver* pObserver)
{
    return RemoveObserverOf(pObserver);
}

void CZeqAudioEngineStatusNotifier::Init()
{
    // The strong pointer lives to the end of the function, so the engine cannot go away between
    // the test and the registration.
    std::shared_ptr<ITavAudioEngine> engine = m_pAudioEngine.lock();
    if (!engine) {
        ZEQ_TRACE_ERROR_LINE("CZeqAudioEngineStatusNotifier::Init() m_pEnum is NULL" << self(this));
    } else {
        // Taken before the registration, since the engine may call the sink as soon as it has it.
        InternalAddRef();
        static_cast<void>(engine->AddAudioEngineSink(this));
        if (m_pObserverManager)
            static_cast<void>(m_pObserverManager->addObserverGroup<IZeqAudioEngineStatusObserver>());
        // Set last, so a callback that arrives while the sink and observer group are being set up
        // finds false and delivers nothing. UnInit also reads the flag as proof that the
        // self-reference was taken.
        m_bInitialized.exchange(true);
    }
    ZEQ_TRACE_INFO_LINE("CZeqAudioEngineStatusNotifier::Init() end" << self(this));
}

void CZeqAudioEngineStatusNotifier::UnInit()
{
    // The exchange lets one caller through even when two threads arrive together, so the
    // self-reference is released once. Because the flag falls before the engine is told, callbacks
    // that start from here on stop early, and work already posted finds it false when it runs.
    if (!m_bInitialized.exchange(false))
        return;
    // With the engine already gone there is no sink to remove, but the observer group and the
    // self-reference below must still be given up.
    if (std::shared_ptr<ITavAudioEngine> engine = m_pAudioEngine.lock()) {
        ZEQ_TRACE_INFO_LINE("CZeqAudioEngineStatusNotifier::UnInit() RemoveAudioEngineSink" << self(this));
        static_cast<void>(engine->RemoveAudioEngineSink(this));
    }
    if (m_pObserverManager)
        static_cast<void>(m_pObserverManager->removeObserverGroup<IZeqAudioEngineStatusObserver>());
    ZEQ_TRACE_INFO_LINE("CZeqAudioEngineStatusNotifier::UnInit(), end()" << self(this));
    // Last: when the caller held no reference of its own this destroys the
    // notifier.
    InternalRelease();
}

// Observers get the translated code and the engine's own side by side. For a playback device and
// 0x46014162 they see lErrCode 0x4601411A, lSubErrCode 0x46014162 and lRawErrCode 0x46014105,
// whatever rawCode was passed.
void CZeqAudioEngineStatusNotifier::OnDeviceErrNotification(const TavAEdeviceID* pDevice, long errorCode, long rawCode,
                                                            long reserved, int policy)
{
    if (!m_bInitialized)
        return;
    // Keeps the notifier alive for the trace after SendNotification, even when an observer calls
    // UnInit or releases it during the notification.
    CZeqHeldReference hold(this);
    _tagEventAudioEngineStatus status{};
    status.iType = InOutTypeOf(pDevice);
    status.lErrCode = TranslateErrorCode(errorCode, pDevice);
    status.lSubErrCode = errorCode;
    status.lRawErrCode = errorCode == kDeviceNotFoundCode ? kDeviceNotFoundRawCode : rawCode;
    status.lReserver = reserved;
    status.iErrNotifyPolicy = policy;
    SendNotification(status, pDevice);
    ZEQ_TRACE_INFO_LINE("CZeqAudioEngineStatusNotifier::OnDeviceErrNotification, end!"
                        << ", errCode:" << status.lErrCode << self(this));
}

void CZeqAudioEngineStatusNotifier::SendNotification(const _tagEventAudioEngineStatus& status,
                                                     const TavAEdeviceID* pDevice)
{
    NotifyObservers<IZeqAudioEngineStatusObserver>(
        "CZeqAudioEngineStatusNotifier::SendNotification", [&](IZeqAudioEngineStatusObserver* pObserver) {
            // Tested for each observer rather than once up front, so when one of them calls
            // UnInit, those after it are no longer told.
            if (!pDevice || !m_bInitialized)
                return;
            // Built anew for each observer, so nothing one of them does to it reaches the next. It
            // lives on the stack: an observer that needs it later has to copy it.
            _tagAudioDeviceErrorInfo info{};
            // OnError passes -1 as the reserved value, for example, so its errors go out with kind
            // 1.
            info.uDeviceKind = status.lReserver == kReservedKind3 ? kDeviceKindReserved : kDeviceKindDefault;
            info.uFlow = static_cast<uint32_t>(pDevice->flow);
            info.uDeviceID = static_cast<uint32_t>(pDevice->dwWaveID);
            CopyCoreId(info.sCoreID, info.uCoreIDLen, *pDevice);
            info.lRawErrCode = status.lRawErrCode;
            ZEQ_TRACE_INFO_LINE("CZeqAudioEngineStatusNotifier::SendNotification pDeviceObs Ptr is:"
                                << static_cast<const void*>(pObserver) << ", Type:" << status.iType
                                << ", Err Code:" << status.lErrCode << ", Sub Err Code:" << status.lSubErrCode
                                << ", Raw Err Code:" << status.lRawErrCode << ", Reserver:" << status.lReserver
                                << ", Err Notify Policy:" << status.iErrNotifyPolicy
                                << ", Device Kind:" << info.uDeviceKind << ", Device Flow:" << info.uFlow
                                << ", Device ID:" << info.uDeviceID << self(this));
            static_cast<void>(pObserver->OnAudioEngineStatus(status, &info));
        });
}

void CZeqAudioEngineStatusNotifier::OnError(int errorCode, const char* message, int /*reserved*/,
                                            const TavAEdeviceID* pDevice, int subCode, int policy)
{
    if (!pDevice) {
        ZEQ_TRACE_INFO_LINE("CZeqAudioEngineStatusNotifier::OnError, no deviceID is set!" << self(this));
        return;
    }
    ZEQ_TRACE_INFO_LINE("CZeqAudioEngineStatusNotifier::OnError end!"
                        << "with errCode:" << errorCode << ",errorMessage:" << message << self(this));
    // Posted work can run after this call has returned, when pDevice may no longer be valid, so
    // the work carries its own record. The message is used for the trace alone and is not carried
    // along.
    TavAEdeviceID device;
    CopyAudioDeviceRecord(&device, pDevice);
    CZeqHeldReference hold(this);
    // The reference moves into the work, so this stays valid until the work has run or is
    // discarded.
    auto work = [this, hold = std::move(hold), device, errorCode, subCode, policy]() {
        // A subCode of -1 means there is none, and errorCode then serves as the raw code. With
        // errorCode 0x46014109, a subCode of 5 gives raw code 5, and -1 gives 0x46014109.
        // Initialisation is tested inside the call, at the time the work runs.
        OnDeviceErrNotification(&device, errorCode, subCode != -1 ? subCode : errorCode, -1, policy);
        return 0;
    };
    PostOrRun(work);
}

int32_t CZeqAudioEngineStatusNotifier::OnAudioEngineEvent(TAVAEEventType eType, const void* pData, unsigned int uSize)
{
    if (!m_bInitialized)
        return ZEQ_E_NOTINIT;
    // Comes before the route lookup and so holds for every event type: even an event whose size is
    // not checked needs a non-null pointer.
    if (!pData)
        return ZEQ_E_POINTER;
    CZeqHeldReference hold(this);
    ZEQ_TRACE_INFO_LINE("CZeqAudioEngineStatusNotifier::OnAudioEngineEvent, eventType = "
                        << eType << kv("nEventDataLen", uSize) << self(this));
    const EngineEventRoute* route = RouteOf(eType);
    // An event without a route and one with a wrong size both answer ZEQ_S_OK, so the result does
    // not tell the engine whether anything was delivered.
    if (!route)
        return ZEQ_S_OK;
    // A size of 4, for example, is traced and dropped for UpdateHExelStatus but passes for the
    // notice event, which has no size text.
    if (route->sizeError && uSize != kFlagEventSize) {
        if (route->bSizeErrorNamesType)
            ZEQ_TRACE_ERROR_LINE(route->sizeError << uSize << "eventType = " << eType << self(this));
        else
            ZEQ_TRACE_ERROR_LINE(route->sizeError << uSize << self(this));
        return ZEQ_S_OK;
    }
    const int delivered = route->deliveredType;
    NotifyObservers<IZeqAudioEngineStatusObserver>(
        "CZeqAudioEngineStatusNotifier::OnAudioEngineEvent", [&](IZeqAudioEngineStatusObserver* pObserver) {
            ZEQ_TRACE_INFO_LINE("CZeqAudioEngineStatusNotifier::OnAudioEngineEvent pAudioEventObs ptr is:"
                                << static_cast<const void*>(pObserver) << "Type :" << delivered
                                << ", Data len :" << uSize << self(this));
            // The engine's data goes on uncopied, under the application's event type instead of
            // the engine's. An observer that needs it after the call must copy it.
            static_cast<void>(pObserver->OnAudioEngineEvent(delivered, pData, uSize));
        });
    return ZEQ_S_OK;
}

int32_t CZeqAudioEngineStatusNotifier::GetAudioConfigData(TAVAEEventType eType, void* pBuffer, unsigned int& uSize,
                                                          unsigned long threadId)
{
    if (!m_bInitialized)
        return ZEQ_E_NOTINIT;
    CZeqHeldReference hold(this);
    // Other types count as success, with the buffer and size left untouched.
    if (eType != TAVAE_EVENT_GETAUDIOCONFIGDATA)
        return ZEQ_S_OK;
    NotifyObservers<IZeqAudioEngineStatusObserver>(
        "CZeqAudioEngineStatusNotifier::GetAudioConfigData", [&](IZeqAudioEngineStatusObserver* pObserver) {
            // The observers are asked in turn with the same buffer and size variable, so where
            // several of them write, the last one decides what the engine reads. The trace follows
            // the call in order to show the size after the observer has answered.
            static_cast<void>(pObserver->GetAudioConfigData(kZeqAudioConfigDataType, pBuffer, uSize, threadId));
            ZEQ_TRACE_INFO_LINE("CZeqAudioEngineStatusNotifier::GetAudioConfigData pAudioEventObs ptr is:"
                                << static_cast<const void*>(pObserver) << ", Type :" << eType << ", Data len :" << uSize
                                << ", notifyThreadId: " << threadId << self(this));
        });
    return ZEQ_S_OK;
}

void CZeqAudioEngineStatusNotifier::PostDeviceStatusNotification(const TavAEdeviceID* pDevice,
                                                                 ZeqMediaEngineEventType eType, int reason,
                                                                 unsigned int value)
{
    if (!pDevice) {
        ZEQ_TRACE_INFO_LINE("CZeqAudioEngineStatusNotifier::PostDeviceStatusNotification, no deviceID is set!"
                            << self(this));
        return;
    }
    TavAEdeviceID device;
    CopyAudioDeviceRecord(&device, pDevice);
    // Taken on the calling thread and moved into the work, as in OnError. Initialisation is not
    // tested here but in DeliverDeviceStatus, because what counts is the state when the work runs.
    CZeqHeldReference hold(this);
    auto work = [this, hold = std::move(hold), device, eType, reason, value]() {
        DeliverDeviceStatus(device, eType, reason, value);
        return 0;
    };
    PostOrRun(work);
}

void CZeqAudioEngineStatusNotifier::DeliverDeviceStatus(const TavAEdeviceID& device, ZeqMediaEngineEventType eType,
                                                        int reason, unsigned int value)
{
    NotifyObservers<IZeqAudioEngineStatusObserver>(
        "CZeqAudioEngineStatusNotifier::PostDeviceStatusNotification", [&](IZeqAudioEngineStatusObserver* pObserver) {
            // UnInit may have run between the post and this moment, or an observer served earlier
            // in this round may have called it.
            if (!m_bInitialized)
                return;
            _tagAudioDeviceStatusInfo info{};
            info.uFlow = static_cast<uint32_t>(device.flow);
            info.uDeviceID = static_cast<uint32_t>(device.dwWaveID);
            CopyCoreId(info.sCoreID, info.uCoreIDLen, device);
            info.iReason = reason;
            info.uValue = value;
            ZEQ_TRACE_INFO_LINE("CZeqAudioEngineStatusNotifier::PostDeviceStatusNotification pDeviceObs Ptr is:"
                                << static_cast<const void*>(pObserver) << ", status = " << eType
                                << ", reason = " << reason << ",deviec flow:" << info.uFlow
                                << ", device ID:" << info.uDeviceID << ", device name:" << info.sCoreID
                                << ", device name length:" << info.uCoreIDLen << self(this));
            // The event type goes out as it came, without the route table that OnAudioEngineEvent
            // uses. The info is gone after the call, so an observer copies what it wants to keep.
            static_cast<void>(pObserver->OnAudioEngineEvent(eType, &info, sizeof info));
        });
}

// The engine's lock on its sink is a reference on the notifier, so each LockSink needs one
// UnLockSink, and the latter destroys the notifier when no other reference is left.
uint32_t CZeqAudioEngineStatusNotifier::LockSink() { return InternalAddRef(); }

uint32_t CZeqAudioEngineStatusNotifier::UnLockSink() { return InternalRelease(); }

IZeqAudioEngineStatusNotifier* CreateZeqAudioEngineStatusNotifier(std::weak_ptr<ITavAudioEngine> engine)
{
    auto* notifier = new (std::nothrow) CZeqAudioEngineStatusNotifier(std::move(engine));
    if (!notifier) {
        ZEQ_TRACE_ERROR_LINE("CreateZeqAudioEngineStatusNotifier, out of memory");
        return nullptr;
    }
    // The caller's reference exists before Init adds the notifier's own. Releasing the caller's
    // alone therefore does not destroy an initialised notifier; UnInit has to run as well.
    notifier->AddRef();
    // Init reports no result: with the engine already gone the caller still gets a notifier, but
    // one that relays nothing.
    notifier->Init();
    return notifier;
}

} // namespace zeq
