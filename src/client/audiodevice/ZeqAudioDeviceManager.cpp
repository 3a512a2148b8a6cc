#include "ZeqAudioDeviceManager.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <thread>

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
RawFormatFlags FlagsOf(const _tagAudioRawFormat& format)
{
    static_assert(sizeof(format.uReserved1) == sizeof(RawFormatFlags), "two flag bytes follow the CSI");
    RawFormatFlags flags{};
    std::memcpy(&flags, &format.uReserved1, sizeof flags);
    return flags;
}

ZeqDeviceInOutType InOutTypeOf(IZeqMediaDevice* pDevice)
{
    ZeqDeviceInOutType eType = ZeqDeviceIn;
    static_cast<void>(pDevice->GetInOutType(eType));
    return eType;
}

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
    std::map<CZeqAudioDataExternalTransport*, DeviceRecords> devices;
    {
        CRkMutexGuard guard(m_mutexExternalTransport);
        transports.swap(m_listExternalTransport);
        devices.swap(m_mapTransportDevices);
        m_mapDeviceOpenCount.clear();
    }
    for (CZeqAudioDataExternalTransport* transport : transports) {
        // The engine must stop delivering into a transport before it goes:
        // the devices still open with it are closed first.
        if (m_pDeviceManager) {
            for (const auto& device : devices[transport])
                static_cast<void>(m_pDeviceManager->CloseDevice(device.second, transport));
        }
        DeleteTransport(transport);
    }
    m_pDeviceManager.reset();
}

ZEQRESULT CZeqAudioDeviceManager::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    ZEQ_QI_OWN(IID_IZeqAudioDeviceManager, IZeqAudioDeviceManager)
    return QueryUnknown(static_cast<IZeqAudioDeviceManager*>(this), iid, ppInterface);
}

void CZeqAudioDeviceManager::Uninit() { ZEQ_TRACE_INFO_LINE("CZeqAudioDeviceManager::Uninit" << self(this)); }

ZEQRESULT CZeqAudioDeviceManager::ReservedOperation() { return NotImplementedSlot(); }

const TavAEdeviceID* CZeqAudioDeviceManager::getAEDeviceID(IZeqMediaDevice* pDevice)
{
    const auto* device = dynamic_cast<const CZeqAudioDevice*>(pDevice);
    return device ? &device->Record() : nullptr;
}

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
    wave.nAvgBytesPerSec = rate * channels * bytesPerSample;
    wave.nBlockAlign = static_cast<uint16_t>(bytesPerSample * channels);
    wave.wBitsPerSample = static_cast<uint16_t>(pFormat->iBitsPerSample);
    wave.CSI = 0;
}

CZeqAudioDataExternalTransport* CZeqAudioDeviceManager::getExternalTransport(IZeqExternalRenderer* renderer)
{
    CRkMutexGuard guard(m_mutexExternalTransport);
    for (CZeqAudioDataExternalTransport* transport : m_listExternalTransport) {
        if (transport->GetExternalRenderer() == renderer)
            return transport;
    }
    return nullptr;
}

void CZeqAudioDeviceManager::AddDevice2Map(const TavAEdeviceID& device)
{
    ++m_mapDeviceOpenCount[AudioDeviceKey(device)];
}

void CZeqAudioDeviceManager::RemoveDeviceInMap(const TavAEdeviceID& device)
{
    auto it = m_mapDeviceOpenCount.find(AudioDeviceKey(device));
    if (it != m_mapDeviceOpenCount.end() && --it->second == 0)
        m_mapDeviceOpenCount.erase(it);
}

uint32_t CZeqAudioDeviceManager::GetNumberInMap(const TavAEdeviceID& device) const
{
    auto it = m_mapDeviceOpenCount.find(AudioDeviceKey(device));
    return it == m_mapDeviceOpenCount.end() ? 0 : it->second;
}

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

ZEQRESULT CZeqAudioDeviceManager::OpenCapture(IZeqMediaDevice* pDevice, const TavAEdeviceID& record, const TavWaveFormat& wave,
                                              const _tagAudioRawFormat& format, IZeqExtendHandler* pExtendHandler)
{
    if (!ClaimDevice(record, "CZeqAudioDeviceManager::Open"))
        return ZEQ_E_INVALIDSTATUS;
    CZeqAudioDataExternalTransport* sink = nullptr;
    auto* renderer = dynamic_cast<IZeqExternalRenderer*>(pExtendHandler);
    {
        CRkMutexGuard guard(m_mutexExternalTransport);
        // One transport per renderer: a further device opened with a
        // renderer that has one gets no sink.
        if (renderer && !getExternalTransport(renderer)) {
            sink = new (std::nothrow) CZeqAudioDataExternalTransport();
            if (!sink) {
                ZEQ_TRACE_ERROR_LINE("CZeqAudioDeviceManager::Open, out of memory" << self(this));
                m_setBusyDevices.erase(AudioDeviceKey(record));
                return ZEQ_E_OUTOFMEMORY;
            }
            sink->SetExternalRenderer(renderer);
            ZEQ_TRACE_INFO_LINE("CZeqAudioDeviceManager::Open, add External pTransport="
                                << static_cast<const void*>(sink) << self(this));
            m_listExternalTransport.push_back(sink);
            m_mapTransportDevices[sink].emplace(AudioDeviceKey(record), record);
        }
    }
    const RawFormatFlags flags = FlagsOf(format);
    int32_t result = m_pDeviceManager->InitDevice(record, wave);
    if (result == 0)
        result = m_pDeviceManager->SetExclusiveMode(record, flags.bExclusiveMode != 0);
    if (result == 0)
        result = m_pDeviceManager->SetCaptureDeviceFlag(flags.bDeviceFlag != 0);
    if (result == 0)
        result = m_pDeviceManager->OpenDevice(record, wave, sink);
    ReleaseDevice(record);
    if (result == 0)
        return ZEQ_S_OK;
    if (sink) {
        static_cast<void>(Close(pDevice, pExtendHandler));
        // The engine never took the new transport: it goes even when the
        // engine refused to close a device it did not open.
        {
            CRkMutexGuard guard(m_mutexExternalTransport);
            sink = UnlinkTransport(sink);
        }
        DeleteTransport(sink);
    } else {
        // Opened without a sink: a transport of the renderer serves another
        // open and stays.
        static_cast<void>(m_pDeviceManager->CloseDevice(record, nullptr));
    }
    return result;
}

// Playback opens are counted at once; the engine's device follows the count
// (open while it is above 0), brought there by the one thread that finds no
// other at it, which goes round until the device matches the count.
ZEQRESULT CZeqAudioDeviceManager::OpenPlayback(const TavAEdeviceID& record, const TavWaveFormat& wave,
                                               const _tagAudioRawFormat& format, IZeqExtendHandler* pExtendHandler)
{
    {
        CRkMutexGuard guard(m_mutexExternalTransport);
        const AudioDeviceKey key(record);
        AddDevice2Map(record);
        m_mapPlaybackArgs[key] = PlaybackArgs{wave, format, pExtendHandler};
        if (m_setBusyDevices.count(key) != 0 || m_setOpenPlayback.count(key) != 0)
            return ZEQ_S_OK;
        m_setBusyDevices.insert(key);
    }
    return DrivePlayback(record, true);
}

ZEQRESULT CZeqAudioDeviceManager::DrivePlayback(const TavAEdeviceID& record, bool bOpener)
{
    const AudioDeviceKey key(record);
    ZEQRESULT result = ZEQ_S_OK;
    for (;;) {
        PlaybackArgs args{};
        bool bWanted = false;
        {
            CRkMutexGuard guard(m_mutexExternalTransport);
            bWanted = GetNumberInMap(record) != 0;
            if (bWanted == (m_setOpenPlayback.count(key) != 0)) {
                m_setBusyDevices.erase(key);
                return result;
            }
            args = m_mapPlaybackArgs[key];
        }
        if (!bWanted) {
            result = ClosePlaybackDevice(record, args.handler);
            CRkMutexGuard guard(m_mutexExternalTransport);
            m_setOpenPlayback.erase(key);
            continue;
        }
        const int32_t opened = OpenPlaybackDevice(record, args.wave, args.format, args.handler);
        CRkMutexGuard guard(m_mutexExternalTransport);
        if (opened != 0) {
            // A refused open is not counted; the opens counted meanwhile
            // on other threads try again with their next call.
            if (bOpener)
                RemoveDeviceInMap(record);
            m_setBusyDevices.erase(key);
            return opened;
        }
        m_setOpenPlayback.insert(key);
    }
}

int32_t CZeqAudioDeviceManager::OpenPlaybackDevice(const TavAEdeviceID& record, const TavWaveFormat& wave,
                                                   const _tagAudioRawFormat& format, IZeqExtendHandler* pExtendHandler)
{
    const int32_t initResult = m_pDeviceManager->InitDevice(record, wave);
    if (initResult != 0) {
        ZEQ_TRACE_INFO_LINE("CZeqAudioDeviceManager::Open ,init fail = " << initResult << self(this));
        return initResult;
    }
    static_cast<void>(m_pDeviceManager->SetPlaybackDeviceFlag(FlagsOf(format).bDeviceFlag != 0));
    DeviceHandler* provider = nullptr;
    if (pExtendHandler && pExtendHandler->GetHandlerType() == kLocalPlaybackHandler) {
        if (auto* engines = dynamic_cast<CZeqAudioDataPlaybackEngMgr*>(pExtendHandler))
            provider = engines->GetZeqAudioPlayEng(record, true);
        else
            ZEQ_TRACE_INFO_LINE("CZeqAudioDeviceManager::Open Local play pDeviceHandle,init failed! " << self(this));
    }
    return m_pDeviceManager->OpenDevice(record, wave, provider);
}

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
    return CloseCapture(*record, pExtendHandler);
}

ZEQRESULT CZeqAudioDeviceManager::ClosePlayback(const TavAEdeviceID& record, IZeqExtendHandler* pExtendHandler)
{
    const AudioDeviceKey key(record);
    uint32_t remaining = 0;
    bool bLeftToAnother = false;
    bool bOpen = false;
    {
        CRkMutexGuard guard(m_mutexExternalTransport);
        RemoveDeviceInMap(record);
        remaining = GetNumberInMap(record);
        // A thread bringing the device to its count closes it if need be.
        bLeftToAnother = m_setBusyDevices.count(key) != 0;
        if (!bLeftToAnother && remaining == 0) {
            m_setBusyDevices.insert(key);
            bOpen = m_setOpenPlayback.count(key) != 0;
            m_mapPlaybackArgs[key].handler = pExtendHandler;
        }
    }
    ZEQ_TRACE_INFO_LINE("CZeqAudioDeviceManager::Close  number= " << remaining << self(this));
    if (bLeftToAnother || remaining > 0)
        return ZEQ_S_OK;
    if (bOpen)
        return DrivePlayback(record, false);
    // Never opened: the engine answers for it.
    const ZEQRESULT result = ClosePlaybackDevice(record, pExtendHandler);
    ReleaseDevice(record);
    return result;
}

ZEQRESULT CZeqAudioDeviceManager::ClosePlaybackDevice(const TavAEdeviceID& record, IZeqExtendHandler* pExtendHandler)
{
    DeviceHandler* provider = nullptr;
    if (CZeqAudioDataPlaybackEngMgr* engines = PlaybackEngineManagerOf(pExtendHandler))
        provider = engines->GetZeqAudioPlayEng(record, false);
    return m_pDeviceManager->CloseDevice(record, provider);
}

ZEQRESULT CZeqAudioDeviceManager::CloseCapture(const TavAEdeviceID& record, IZeqExtendHandler* pExtendHandler)
{
    if (!ClaimDevice(record, "CZeqAudioDeviceManager::Close"))
        return ZEQ_E_INVALIDSTATUS;
    auto* renderer = dynamic_cast<IZeqExternalRenderer*>(pExtendHandler);
    const AudioDeviceKey key(record);
    // The device is closed with the handler it was opened with: the
    // renderer's transport only when the transport was given to it. The
    // transport stays listed while the device is busy, as the device is one
    // of its users.
    CZeqAudioDataExternalTransport* transport = nullptr;
    if (renderer) {
        CRkMutexGuard guard(m_mutexExternalTransport);
        transport = getExternalTransport(renderer);
        if (transport && m_mapTransportDevices[transport].count(key) == 0)
            transport = nullptr;
    }
    const int32_t result = m_pDeviceManager->CloseDevice(record, transport);
    CZeqAudioDataExternalTransport* unused = nullptr;
    // A device the engine would not close may still be delivered into.
    if (transport && result == 0) {
        CRkMutexGuard guard(m_mutexExternalTransport);
        DeviceRecords& users = m_mapTransportDevices[transport];
        users.erase(key);
        if (users.empty())
            unused = UnlinkTransport(transport);
    }
    DeleteTransport(unused);
    ReleaseDevice(record);
    return result;
}

CZeqAudioDataExternalTransport* CZeqAudioDeviceManager::UnlinkTransport(CZeqAudioDataExternalTransport* transport)
{
    auto it = std::find(m_listExternalTransport.begin(), m_listExternalTransport.end(), transport);
    if (it == m_listExternalTransport.end())
        return nullptr;
    ZEQ_TRACE_INFO_LINE("CZeqAudioDeviceManager::Close, remove External pTransport="
                        << static_cast<const void*>(transport) << self(this));
    m_listExternalTransport.erase(it);
    m_mapTransportDevices.erase(transport);
    return transport;
}

void CZeqAudioDeviceManager::DeleteTransport(CZeqAudioDataExternalTransport* transport)
{
    CZeqAudioDataExternalTransport::Delete(transport);
}

bool CZeqAudioDeviceManager::ClaimDevice(const TavAEdeviceID& record, const char* caller)
{
    // The device call under way on another thread waits for no caller of
    // this manager, so a caller waits for it to end; but not from inside a
    // delivery, which that call (a close) may be waiting for.
    for (;;) {
        {
            CRkMutexGuard guard(m_mutexExternalTransport);
            if (m_setBusyDevices.insert(AudioDeviceKey(record)).second)
                return true;
        }
        if (CZeqAudioDataExternalTransport::InAnyDelivery())
            break;
        std::this_thread::yield();
    }
    ZEQ_TRACE_WARNING_LINE(caller << ", the device is being opened or closed on another thread, refused" << self(this));
    return false;
}

void CZeqAudioDeviceManager::ReleaseDevice(const TavAEdeviceID& record)
{
    CRkMutexGuard guard(m_mutexExternalTransport);
    m_setBusyDevices.erase(AudioDeviceKey(record));
}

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
    try {
        manager = new (std::nothrow) CZeqAudioDeviceManager(std::move(deviceManager));
    } catch (...) {
        manager = nullptr;
    }
    if (!manager) {
        ZEQ_TRACE_ERROR_LINE("CreateAudioDeviceMgr, failed to allocate CZeqAudioDeviceManager");
        return nullptr;
    }
    manager->AddRef();
    return manager;
}

} // namespace zeq
