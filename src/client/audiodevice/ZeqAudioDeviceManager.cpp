/*
 * Opens and closes devices in the engine and remembers, per device key, how far each one has got.
 * Each operation has three stages: it claims the device under m_mutexExternalTransport by setting
 * Opening or Closing, calls the engine with the mutex released, then takes the mutex again to
 * record the outcome. A thread that meets a claimed device is refused instead of waiting. Playback
 * opens are counted, so only the last Close reaches the engine, while a capture device has a
 * single opener and may own a transport that feeds an external renderer. Uninit closes playback
 * devices tied to a local playback engine and leaves their holders' counts in place.
 */
#include "ZeqAudioDeviceManager.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "ZeqAudioDataPlaybackEngMgr.h"
#include "ZeqAudioDevice.h"
#include "ZeqDefaultSlots.h"
#include "ZeqMutexGuard.h"
#include "ZeqTrace.h"

namespace zeq {

namespace {
// The handler kind of the local playback handlers.
constexpr int32_t kLocalPlaybackHandler = 1;

// The two flag bytes behind the capture source id, in memory order: the
// exclusive mode, then the device flag.
struct RawFormatFlags {
    uint8_t bExclusiveMode;
    uint8_t bDeviceFlag;
};
// Copies the bytes in memory order, so the result depends on byte order: on a little-endian
// machine a field value of 0x0100 gives bExclusiveMode 0 and bDeviceFlag 1. The assert stops the
// build if the field and the struct ever differ in size.
RawFormatFlags FlagsOf(const _tagAudioRawFormat& format)
{
    static_assert(sizeof(format.uReserved1) == sizeof(RawFormatFlags), "two flag bytes follow the CSI");
    RawFormatFlags flags{};
    std::memcpy(&flags, &format.uReserved1, sizeof flags);
    return flags;
}

// The query's result is ignored, so a device that doesn't report a direction counts as capture.
ZeqDeviceInOutType InOutTypeOf(IZeqMediaDevice* pDevice)
{
    ZeqDeviceInOutType eType = ZeqDeviceIn;
    static_cast<void>(pDevice->GetInOutType(eType));
    return eType;
}

// Null for a missing handler, for one of another kind, or for one that claims the kind but is of
// another class. Callers need only this one test.
CZeqAudioDataPlaybackEngMgr* PlaybackEngineManagerOf(IZeqExtendHandler* pExtendHandler)
{
    if (!pExtendHandler || pExtendHandler->GetHandlerType() != kLocalPlaybackHandler)
        return nullptr;
    return dynamic_cast<CZeqAudioDataPlaybackEngMgr*>(pExtendHandler);
}
} // namespace

CZeqAudioDeviceManager::CZeqAudioDeviceManager(std::shared_ptr<DeviceManagerInterface> deviceManager)
    : m_pDeviceManager(std::move(deviceManager))
{
    ZEQ_TRACE_INFO_LINE("CZeqAudioDeviceManager::CZeqAudioDeviceManager" << self(this));
}

CZeqAudioDeviceManager::~CZeqAudioDeviceManager()
{
    ZEQ_TRACE_INFO_LINE("CZeqAudioDeviceManager::~CZeqAudioDeviceManager" << self(this));
    std::list<CZeqAudioDataExternalTransport*> transports;
    // Local copies let the engine calls below run without the mutex; the members are left empty by
    // the swaps.
    std::map<AudioDeviceKey, DeviceState> devices;
    {
        CRkMutexGuard guard(m_mutexExternalTransport);
        transports.swap(m_listExternalTransport);
        devices.swap(m_mapDevices);
    }
    // The engine must stop delivering into a transport before it goes: the
    // devices still open with one are closed first. A transport the engine
    // would not let go of is left to it.
    for (const auto& device : devices) {
        const DeviceState& state = device.second;
        // Entries without a transport, or not open in the engine, have nothing that could still be
        // delivered into a transport deleted below.
        if (!state.transport || state.engine != EngineState::Open)
            continue;
        // A missing device manager counts as a failed close. The transport is then taken off the
        // local list and not deleted, because the engine may still call into it.
        if (!m_pDeviceManager || m_pDeviceManager->CloseDevice(state.record, state.transport) != 0) {
            ZEQ_TRACE_WARNING_LINE("CZeqAudioDeviceManager::~CZeqAudioDeviceManager, the engine keeps a device open, "
                                   "its transport is left to it: "
                                   << static_cast<const void*>(state.transport) << self(this));
            transports.remove(state.transport);
        }
    }
    for (CZeqAudioDataExternalTransport* transport : transports)
        DeleteTransport(transport);
    m_pDeviceManager.reset();
}

ZEQRESULT CZeqAudioDeviceManager::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    ZEQ_QI_OWN(IID_IZeqAudioDeviceManager, IZeqAudioDeviceManager)
    return QueryUnknown(static_cast<IZeqAudioDeviceManager*>(this), iid, ppInterface);
}

ZEQRESULT CZeqAudioDeviceManager::ReservedOperation() { return NotImplementedSlot(); }

// A null pDevice also ends as null, since dynamic_cast of a null pointer gives null. The callers'
// single test of the record therefore covers both a missing and a foreign device.
const TavAEdeviceID* CZeqAudioDeviceManager::getAEDeviceID(IZeqMediaDevice* pDevice)
{
    const auto* device = dynamic_cast<const CZeqAudioDevice*>(pDevice);
    return device ? &device->Record() : nullptr;
}

// Expects a non-null pFormat; both callers check it first. For 16 bits, 2 channels and 48000
// samples per second, bytesPerSample is 2, nBlockAlign 4 and nAvgBytesPerSec 192000. The division
// drops a remainder, so 20 bits count as 2 bytes.
void CZeqAudioDeviceManager::convAEFormat(const _tagAudioRawFormat* pFormat, TavWaveFormat& wave)
{
    // 32-bit arithmetic, each value cut to its field.
    const uint32_t bytesPerSample = static_cast<uint16_t>(pFormat->iBitsPerSample) / 8u;
    const uint32_t channels = static_cast<uint16_t>(pFormat->iChannels);
    const uint32_t rate = static_cast<uint32_t>(pFormat->iSampleRate);
    wave = TavWaveFormat{};
    wave.cbSize = sizeof(TavWaveFormat);
    wave.wFormatTag = static_cast<uint16_t>(pFormat->eRawType);
    wave.nChannels = static_cast<uint16_t>(channels);
    wave.nSamplesPerSec = rate;
    // Unsigned arithmetic, so a product too large for 32 bits wraps around and has no undefined
    // behaviour.
    wave.nAvgBytesPerSec = rate * channels * bytesPerSample;
    wave.nBlockAlign = static_cast<uint16_t>(bytesPerSample * channels);
    wave.wBitsPerSample = static_cast<uint16_t>(pFormat->iBitsPerSample);
    wave.CSI = 0;
}

// Matches by pointer identity and returns a pointer that the list still owns. OpenCapture calls
// this with the mutex already held, so the mutex must allow the same thread to lock it again.
CZeqAudioDataExternalTransport* CZeqAudioDeviceManager::getExternalTransport(IZeqExternalRenderer* renderer)
{
    CRkMutexGuard guard(m_mutexExternalTransport);
    for (CZeqAudioDataExternalTransport* transport : m_listExternalTransport) {
        if (transport->GetExternalRenderer() == renderer)
            return transport;
    }
    return nullptr;
}

// Checks the arguments and converts the format once, then splits by direction, because playback is
// counted and capture is not. An engine failure comes back as the engine's own number, unmapped.
ZEQRESULT CZeqAudioDeviceManager::Open(IZeqMediaDevice* pDevice, _tagAudioRawFormat* pFormat,
                                       IZeqExtendHandler* pExtendHandler)
{
    ZEQ_TRACE_INFO_LINE("CZeqAudioDeviceManager::Open ,pDevice = "
                        << static_cast<const void*>(pDevice) << " pFormat = " << static_cast<const void*>(pFormat)
                        << " pExtendHandler = " << static_cast<const void*>(pExtendHandler) << self(this));
    const TavAEdeviceID* record = getAEDeviceID(pDevice);
    if (!record || !pFormat || !m_pDeviceManager)
        return ZEQ_E_POINTER;
    TavWaveFormat wave;
    convAEFormat(pFormat, wave);
    ZEQ_TRACE_INFO_LINE("CZeqAudioDeviceManager::Open ,pDevice = "
                        << static_cast<const void*>(pDevice) << " pFormat = " << static_cast<const void*>(pFormat)
                        << "bExclusiveMode = " << FlagsOf(*pFormat).bExclusiveMode << self(this));
    if (InOutTypeOf(pDevice) == ZeqDeviceOut)
        return OpenPlayback(*record, wave, *pFormat, pExtendHandler);
    return OpenCapture(pDevice, *record, wave, *pFormat, pExtendHandler);
}

// Claims the device, runs the engine steps without the mutex, then either marks it open or undoes
// everything. While the entry says Opening, other opens and closes of this device are refused, so
// the engine steps can't interleave with theirs.
ZEQRESULT CZeqAudioDeviceManager::OpenCapture(IZeqMediaDevice* pDevice, const TavAEdeviceID& record,
                                              const TavWaveFormat& wave, const _tagAudioRawFormat& format,
                                              IZeqExtendHandler* pExtendHandler)
{
    const AudioDeviceKey key(record);
    CZeqAudioDataExternalTransport* sink = nullptr;
    {
        CRkMutexGuard guard(m_mutexExternalTransport);
        // Creates an entry when the key is new, so each way out of this function has to either use
        // that entry or remove it. The reference is not used after the mutex is released; later
        // blocks look the key up again.
        DeviceState& state = m_mapDevices[key];
        if (state.engine == EngineState::Open) {
            // The engine opens a device once; a second open and the close
            // that cleans it up would take the device from its opener.
            ZEQ_TRACE_WARNING_LINE("CZeqAudioDeviceManager::Open, the capture device is open already, refused"
                                   << self(this));
            return ZEQ_E_INVALIDSTATUS;
        }
        if (state.engine != EngineState::Closed)
            return Refuse("CZeqAudioDeviceManager::Open");
        // One transport per renderer: a further device opened with a
        // renderer that has one gets no sink.
        auto* renderer = dynamic_cast<IZeqExternalRenderer*>(pExtendHandler);
        if (renderer && !getExternalTransport(renderer)) {
            sink = NewTransport(renderer);
            if (!sink) {
                // Takes away the entry made by the lookup above, so a failed open leaves no trace
                // of the device.
                m_mapDevices.erase(key);
                return ZEQ_E_OUTOFMEMORY;
            }
        }
        // The sink is stored twice, as the handler to name when closing and as the transport to
        // delete afterwards. It is null when there is no external renderer or the renderer already
        // has a transport.
        state = DeviceState{EngineState::Opening, record, 0, sink, nullptr, sink};
    }
    const RawFormatFlags flags = FlagsOf(format);
    int32_t result = m_pDeviceManager->InitDevice(record, wave);
    // Each step runs only if the one before returned 0, so result ends up as the first failure and
    // the device is opened only after it is fully set up.
    if (result == 0)
        result = m_pDeviceManager->SetExclusiveMode(record, flags.bExclusiveMode != 0);
    if (result == 0)
        result = m_pDeviceManager->SetCaptureDeviceFlag(flags.bDeviceFlag != 0);
    if (result == 0)
        result = m_pDeviceManager->OpenDevice(record, wave, sink);
    if (result == 0) {
        CRkMutexGuard guard(m_mutexExternalTransport);
        DeviceState& state = m_mapDevices[key];
        state.engine = EngineState::Open;
        // Stays at 1 for capture, since a second open is refused and never counted.
        state.count = 1;
        return ZEQ_S_OK;
    }
    // Still this thread's device: the close of the refused open cannot meet
    // another thread's open of it. The engine never took the new transport,
    // so it goes whatever the engine answers to the close.
    ZEQ_TRACE_INFO_LINE("CZeqAudioDeviceManager::Close,pDevice = "
                        << static_cast<const void*>(pDevice)
                        << " pExtendHandler = " << static_cast<const void*>(pExtendHandler) << self(this));
    static_cast<void>(m_pDeviceManager->CloseDevice(record, sink));
    CZeqAudioDataExternalTransport* unused = nullptr;
    {
        CRkMutexGuard guard(m_mutexExternalTransport);
        // The entry and the list link go under the mutex, but the transport itself is deleted
        // after the mutex is released.
        unused = ForgetDevice(key);
    }
    DeleteTransport(unused);
    return result;
}

// The first open drives the engine and later ones only raise the count. With two successful opens
// the count is 2, and two closes are needed before the engine is told.
ZEQRESULT CZeqAudioDeviceManager::OpenPlayback(const TavAEdeviceID& record, const TavWaveFormat& wave,
                                               const _tagAudioRawFormat& format, IZeqExtendHandler* pExtendHandler)
{
    const AudioDeviceKey key(record);
    {
        CRkMutexGuard guard(m_mutexExternalTransport);
        DeviceState& state = m_mapDevices[key];
        switch (state.engine) {
        case EngineState::Open:
            // Already open: the format and handler of this call are not used.
            ++state.count;
            return ZEQ_S_OK;
        case EngineState::Closed:
            // Starts from a cleared state so that no handler or playback engine manager of an
            // earlier use stays behind.
            state = DeviceState{};
            state.engine = EngineState::Opening;
            state.record = record;
            break;
        // Uninit has closed this device in the engine, but earlier openers still owe their Close.
        // A new open is refused until their count has run down and the entry is gone.
        case EngineState::Detached:
            ZEQ_TRACE_WARNING_LINE("CZeqAudioDeviceManager::Open, the device lost its playback engine, refused"
                                   << self(this));
            return ZEQ_E_INVALIDSTATUS;
        default:
            return Refuse("CZeqAudioDeviceManager::Open");
        }
    }
    // A local that OpenPlaybackDevice can fill without the mutex; its contents move to the shared
    // entry only after the engine has accepted the open.
    DeviceState opened{};
    const int32_t result = OpenPlaybackDevice(record, wave, format, pExtendHandler, opened);
    CRkMutexGuard guard(m_mutexExternalTransport);
    if (result != 0) {
        // A refused open is not counted.
        static_cast<void>(ForgetDevice(key));
        return result;
    }
    // The claim kept other threads from changing this entry, but it is looked up again since the
    // mutex was free in between.
    DeviceState& state = m_mapDevices[key];
    state.engine = EngineState::Open;
    state.count = 1;
    state.handler = opened.handler;
    state.engines = opened.engines;
    return ZEQ_S_OK;
}

// Runs without the mutex, on a device claimed by OpenPlayback. It writes only to opened, which
// holds the handler that a later close must name again. Setting the device flag may fail without
// stopping the open.
int32_t CZeqAudioDeviceManager::OpenPlaybackDevice(const TavAEdeviceID& record, const TavWaveFormat& wave,
                                                   const _tagAudioRawFormat& format, IZeqExtendHandler* pExtendHandler,
                                                   DeviceState& opened)
{
    const int32_t initResult = m_pDeviceManager->InitDevice(record, wave);
    if (initResult != 0) {
        ZEQ_TRACE_INFO_LINE("CZeqAudioDeviceManager::Open ,init fail = " << initResult << self(this));
        return initResult;
    }
    static_cast<void>(m_pDeviceManager->SetPlaybackDeviceFlag(FlagsOf(format).bDeviceFlag != 0));
    if (pExtendHandler && pExtendHandler->GetHandlerType() == kLocalPlaybackHandler) {
        opened.engines = dynamic_cast<CZeqAudioDataPlaybackEngMgr*>(pExtendHandler);
        if (opened.engines)
            opened.handler = opened.engines->GetZeqAudioPlayEng(record, true);
        else
            ZEQ_TRACE_INFO_LINE("CZeqAudioDeviceManager::Open Local play pDeviceHandle,init failed! " << self(this));
    }
    // Keeps the two fields in step: engines is set only together with a handler. Uninit picks
    // devices by engines, so one opened without a local playback handler is left alone there.
    if (!opened.handler)
        opened.engines = nullptr;
    return m_pDeviceManager->OpenDevice(record, wave, opened.handler);
}

// Only a device object of this library can be closed, and its own direction picks the path.
// pExtendHandler matters only for a playback device that isn't recorded here.
ZEQRESULT CZeqAudioDeviceManager::Close(IZeqMediaDevice* pDevice, IZeqExtendHandler* pExtendHandler)
{
    ZEQ_TRACE_INFO_LINE("CZeqAudioDeviceManager::Close,pDevice = "
                        << static_cast<const void*>(pDevice)
                        << " pExtendHandler = " << static_cast<const void*>(pExtendHandler) << self(this));
    if (!pDevice || !m_pDeviceManager)
        return ZEQ_E_POINTER;
    const TavAEdeviceID* record = getAEDeviceID(pDevice);
    if (!record)
        return ZEQ_E_POINTER;
    if (InOutTypeOf(pDevice) == ZeqDeviceOut)
        return ClosePlayback(*record, pExtendHandler);
    return CloseCapture(*record);
}

// Decides under the mutex what is to be done and acts after releasing it. Done means the count was
// all that had to change, Drive means the engine must be called, and Busy means another thread has
// the device claimed.
ZEQRESULT CZeqAudioDeviceManager::ClosePlayback(const TavAEdeviceID& record, IZeqExtendHandler* pExtendHandler)
{
    const AudioDeviceKey key(record);
    Step step = Step::Done;
    uint32_t remaining = 0;
    bool bNeverOpened = false;
    {
        CRkMutexGuard guard(m_mutexExternalTransport);
        DeviceState& state = m_mapDevices[key];
        switch (state.engine) {
        case EngineState::Closed:
            // Never opened here: the engine answers for it.
            state.engine = EngineState::Closing;
            state.record = record;
            bNeverOpened = true;
            step = Step::Drive;
            break;
        case EngineState::Open:
            // From a count of 2 the first close leaves 1 and returns success without an engine
            // call; the second reaches 0 and drives the engine. The stored count isn't lowered in
            // that last case, as CloseOpenDevice settles it.
            remaining = state.count - 1;
            if (remaining > 0) {
                state.count = remaining;
            } else {
                state.engine = EngineState::Closing;
                step = Step::Drive;
            }
            break;
        case EngineState::Detached:
            // Closed in the engine already; only the holders are counted.
            remaining = --state.count;
            // The last holder has left, so the entry goes and the device can be opened again.
            if (remaining == 0)
                static_cast<void>(ForgetDevice(key));
            break;
        default:
            step = Step::Busy;
            break;
        }
    }
    if (step == Step::Busy)
        return Refuse("CZeqAudioDeviceManager::Close");
    ZEQ_TRACE_INFO_LINE("CZeqAudioDeviceManager::Close  number= " << remaining << self(this));
    if (step == Step::Done)
        return ZEQ_S_OK;
    if (!bNeverOpened)
        return CloseOpenDevice(record);
    // There is no recorded handler for a device not opened here, so it is looked up through the
    // caller's handler and stays null if that isn't a local playback one.
    DeviceHandler* provider = nullptr;
    if (CZeqAudioDataPlaybackEngMgr* engines = PlaybackEngineManagerOf(pExtendHandler))
        provider = engines->GetZeqAudioPlayEng(record, false);
    const ZEQRESULT result = m_pDeviceManager->CloseDevice(record, provider);
    CRkMutexGuard guard(m_mutexExternalTransport);
    // Whatever the engine answered, the entry existed only as a claim and is dropped.
    static_cast<void>(ForgetDevice(key));
    return result;
}

// Capture has no count, so the first Close of an open device goes to the engine. A device in
// another state than Closed or Open is refused.
ZEQRESULT CZeqAudioDeviceManager::CloseCapture(const TavAEdeviceID& record)
{
    const AudioDeviceKey key(record);
    bool bNeverOpened = false;
    {
        CRkMutexGuard guard(m_mutexExternalTransport);
        DeviceState& state = m_mapDevices[key];
        if (state.engine == EngineState::Closed) {
            state.engine = EngineState::Closing;
            state.record = record;
            bNeverOpened = true;
        } else if (state.engine == EngineState::Open) {
            state.engine = EngineState::Closing;
        } else {
            return Refuse("CZeqAudioDeviceManager::Close");
        }
    }
    if (!bNeverOpened)
        return CloseOpenDevice(record);
    // Not open here: no transport of ours was given to it.
    const ZEQRESULT result = m_pDeviceManager->CloseDevice(record, nullptr);
    CRkMutexGuard guard(m_mutexExternalTransport);
    static_cast<void>(ForgetDevice(key));
    return result;
}

// The caller must have moved the entry from Open to Closing first; that claim keeps the entry in
// place while the mutex is free. It closes with the handler recorded at open, not with one passed
// to Close, so the engine sees the same pointer both times.
ZEQRESULT CZeqAudioDeviceManager::CloseOpenDevice(const TavAEdeviceID& record)
{
    const AudioDeviceKey key(record);
    DeviceHandler* handler = nullptr;
    {
        CRkMutexGuard guard(m_mutexExternalTransport);
        handler = m_mapDevices[key].handler;
    }
    const ZEQRESULT result = m_pDeviceManager->CloseDevice(record, handler);
    CZeqAudioDataExternalTransport* unused = nullptr;
    {
        CRkMutexGuard guard(m_mutexExternalTransport);
        if (result == 0) {
            unused = ForgetDevice(key);
        } else {
            // The engine keeps the device, and may still deliver into its
            // transport: it stays open and held.
            DeviceState& state = m_mapDevices[key];
            state.engine = EngineState::Open;
            // Puts back one holder, so a later Close finds the device open and tries the engine
            // again.
            state.count = 1;
        }
    }
    // Only after a successful close is there something to delete, and then the engine no longer
    // delivers into it. The mutex is free by now.
    DeleteTransport(unused);
    return result;
}

// Takes one device per pass and searches from the start each time, because the map may change
// while the mutex is free for the engine call. Devices without a playback engine manager and those
// claimed by another thread are not touched. The result is false if the engine refused at least
// one of the closes tried.
bool CZeqAudioDeviceManager::Uninit()
{
    ZEQ_TRACE_INFO_LINE("CZeqAudioDeviceManager::Uninit" << self(this));
    bool bAllClosed = true;
    for (;;) {
        DeviceState device{};
        {
            CRkMutexGuard guard(m_mutexExternalTransport);
            auto it = std::find_if(m_mapDevices.begin(), m_mapDevices.end(), [](const auto& entry) {
                return entry.second.engines && entry.second.engine == EngineState::Open;
            });
            if (it == m_mapDevices.end())
                break;
            it->second.engine = EngineState::Closing;
            // A copy, since the engine call needs the record and handler after the mutex is
            // released.
            device = it->second;
        }
        // Without a device manager the close counts as failed.
        const int32_t result = m_pDeviceManager ? m_pDeviceManager->CloseDevice(device.record, device.handler) : -1;
        CRkMutexGuard guard(m_mutexExternalTransport);
        DeviceState& state = m_mapDevices[AudioDeviceKey(device.record)];
        // Cleared on success and on failure alike. The search above picks only entries with
        // engines set, so a device that won't close isn't tried again and the loop comes to an
        // end.
        state.engines = nullptr;
        if (result == 0) {
            // The count is left as it is: with two holders, their two Close calls lower it to 0 in
            // ClosePlayback without another engine call, and the second one removes the entry.
            state.engine = EngineState::Detached;
            state.handler = nullptr;
            continue;
        }
        ZEQ_TRACE_WARNING_LINE(
            "CZeqAudioDeviceManager::Uninit, the engine keeps a playback device open, ret=" << result << self(this));
        // Still open in the engine with its count and handler kept, so the last holder's Close
        // will try again.
        state.engine = EngineState::Open;
        bAllClosed = false;
    }
    return bAllClosed;
}

// Call with the mutex held, as it adds to the shared list. The renderer is set before the
// transport is listed, so getExternalTransport can find it from then on.
CZeqAudioDataExternalTransport* CZeqAudioDeviceManager::NewTransport(IZeqExternalRenderer* renderer)
{
    auto* transport = new (std::nothrow) CZeqAudioDataExternalTransport();
    if (!transport) {
        ZEQ_TRACE_ERROR_LINE("CZeqAudioDeviceManager::Open, out of memory" << self(this));
        return nullptr;
    }
    transport->SetExternalRenderer(renderer);
    ZEQ_TRACE_INFO_LINE("CZeqAudioDeviceManager::Open, add External pTransport=" << static_cast<const void*>(transport)
                                                                                 << self(this));
    m_listExternalTransport.push_back(transport);
    return transport;
}

// Call with the mutex held. Removes the entry and returns a transport only when no other entry
// uses it; the caller must then delete it after releasing the mutex. An unknown key or an entry
// without a transport gives null, which is the normal case for playback.
CZeqAudioDataExternalTransport* CZeqAudioDeviceManager::ForgetDevice(const AudioDeviceKey& key)
{
    auto it = m_mapDevices.find(key);
    if (it == m_mapDevices.end())
        return nullptr;
    CZeqAudioDataExternalTransport* transport = it->second.transport;
    // The transport pointer is read before this, since the erase destroys the entry that holds it.
    m_mapDevices.erase(it);
    if (!transport)
        return nullptr;
    const bool bUsed = std::any_of(m_mapDevices.begin(), m_mapDevices.end(),
                                   [&](const auto& entry) { return entry.second.transport == transport; });
    return bUsed ? nullptr : UnlinkTransport(transport);
}

// Being on the list means being owned here. Null for a transport that isn't listed keeps one from
// being handed out for deletion twice.
CZeqAudioDataExternalTransport* CZeqAudioDeviceManager::UnlinkTransport(CZeqAudioDataExternalTransport* transport)
{
    auto it = std::find(m_listExternalTransport.begin(), m_listExternalTransport.end(), transport);
    if (it == m_listExternalTransport.end())
        return nullptr;
    ZEQ_TRACE_INFO_LINE("CZeqAudioDeviceManager::Close, remove External pTransport="
                        << static_cast<const void*>(transport) << self(this));
    m_listExternalTransport.erase(it);
    return transport;
}

// All callers release the mutex first, so the teardown of a transport never runs under it.
void CZeqAudioDeviceManager::DeleteTransport(CZeqAudioDataExternalTransport* transport)
{
    CZeqAudioDataExternalTransport::Delete(transport);
}

// Shared answer for a device that is claimed by another operation. Nothing is queued; the caller
// has to try again itself.
ZEQRESULT CZeqAudioDeviceManager::Refuse(const char* caller) const
{
    ZEQ_TRACE_WARNING_LINE(caller << ", the device is being opened or closed on another thread, refused" << self(this));
    return ZEQ_E_INVALIDSTATUS;
}

// Goes straight to the engine without looking at the device map, so the open state and a claim by
// another thread play no part. Bad arguments give ZEQ_E_FAIL here, where Open gives ZEQ_E_POINTER.
ZEQRESULT CZeqAudioDeviceManager::SetFormat(IZeqMediaDevice* pDevice, _tagAudioRawFormat* pFormat)
{
    ZEQ_TRACE_INFO_LINE("CZeqAudioDeviceManager::SetFormat,pDevice = "
                        << static_cast<const void*>(pDevice) << " pFormat = " << static_cast<const void*>(pFormat)
                        << self(this));
    const TavAEdeviceID* record = getAEDeviceID(pDevice);
    if (!record || !pFormat || !m_pDeviceManager)
        return ZEQ_E_FAIL;
    TavWaveFormat wave;
    convAEFormat(pFormat, wave);
    return m_pDeviceManager->SetDeviceFormat(*record, wave);
}

IZeqAudioDeviceManager* CreateAudioDeviceMgr(std::shared_ptr<DeviceManagerInterface> deviceManager)
{
    CZeqAudioDeviceManager* manager = nullptr;
    // The nothrow form covers only a failed allocation; an exception from the constructor or a
    // member would still get out. Both cases end as a null manager.
    try {
        manager = new (std::nothrow) CZeqAudioDeviceManager(std::move(deviceManager));
    } catch (...) {
        manager = nullptr;
    }
    if (!manager) {
        ZEQ_TRACE_ERROR_LINE("CreateAudioDeviceMgr, failed to allocate CZeqAudioDeviceManager");
        return nullptr;
    }
    // Gives the caller its reference, which it has to release.
    manager->AddRef();
    return manager;
}

} // namespace zeq
