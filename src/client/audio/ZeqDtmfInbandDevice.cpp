/*
 * Opens and closes the player's output device, registers its providers with the playback engine of
 * that device, and plays ring clips. Open merely remembers a new device until a key or clip has
 * been started; after that, opening and closing run through WantOpen, which hands OpenCall and
 * CloseCall to m_opening. OpenCall records the device and engine manager it used, and CloseCall
 * works on that recorded pair, even if the remembered ones have changed since. The device lock
 * guards these fields and is released before the device manager or the status sink is called.
 */
#include <algorithm>
#include <new>

#include "ZeqAudioDataPlaybackEngMgr.h"
#include "ZeqAudioDataProvider.h"
#include "ZeqAudioDevice.h"
#include "ZeqDtmfInband.h"
#include "ZeqMutexGuard.h"
#include "ZeqObjectRef.h"
#include "ZeqTrace.h"

namespace zeq {

const TavAEdeviceID* CZeqDtmfInband::DeviceRecord() const
{
    const auto* device = dynamic_cast<const CZeqAudioDevice*>(m_pOpenedDevice ? m_pOpenedDevice : m_DTMFDevice);
    return device ? &device->Record() : nullptr;
}

void CZeqDtmfInband::AttachProvider(CZeqAudioDataProvider* provider)
{
    const TavAEdeviceID* record = DeviceRecord();
    CZeqAudioDataPlaybackEngMgr* manager = PlaybackManager();
    if (!record || !manager || !provider)
        return;
    // Leaving the old place first keeps a provider registered in one place at most, also when it
    // is attached twice in a row.
    DetachProvider(provider);
    // The place keeps its own copy of the record, since the device may be replaced or released
    // before the provider is detached.
    TavAEdeviceID device = *record;
    const ZEQRESULT added = manager->AddAudioLocalDataRequester(device, provider);
    if (added != ZEQ_S_OK) {
        ZEQ_TRACE_WARNING_LINE("CZeqDtmfInband::AttachProvider(), add failed, ret=" << added << self(this));
        return;
    }
    // Written only after a successful add, so a refused provider has no place and a later detach
    // does nothing.
    PlaceOf(provider) = ProviderPlace{device, manager};
}

void CZeqDtmfInband::DetachProvider(CZeqAudioDataProvider* provider)
{
    if (!provider)
        return;
    ProviderPlace& place = PlaceOf(provider);
    // A null manager marks a provider as not registered. ForgetOpenedDevice, Close and the
    // destructor can therefore each detach without knowing whether another did so already.
    if (!place.manager)
        return;
    (void)place.manager->RemoveAudioLocalDataRequester(place.device, provider);
    place = ProviderPlace{};
}

ZEQRESULT CZeqDtmfInband::Open(IZeqMediaDevice* pDevice)
{
    if (!pDevice)
        return ZEQ_E_POINTER;
    {
        CRkMutexGuard guard(m_deviceMutex);
        // Nothing plays yet: the device is only remembered. Something plays
        // but no device is open: the device given is the one to open, also
        // when a tone was started before any device was named.
        const bool bClosed = !m_pOpenedDevice && !m_opening.IsOpenOrWanted();
        // While a device is open and playing has started, a different one given here is not taken
        // over: the remembered device stays.
        if (pDevice != m_DTMFDevice && (!m_bCanBeOpen || bClosed)) {
            // The remembered device holds its own reference, which goes when it is replaced, in
            // Close or in the destructor.
            pDevice->AddRef();
            if (m_DTMFDevice)
                m_DTMFDevice->Release();
            m_DTMFDevice = pDevice;
            if (!m_bCanBeOpen)
                return ZEQ_S_OK;
        }
    }
    return WantOpen(true);
}

ZEQRESULT CZeqDtmfInband::WantOpen(bool bOpen)
{
    // One callable serves both directions. The answer of the device manager travels in result; the
    // returned bool is true for either call.
    return m_opening.Want(
        bOpen, [this](bool bTarget, ZEQRESULT& result) { return bTarget ? OpenCall(result) : CloseCall(result); });
}

bool CZeqDtmfInband::OpenCall(ZEQRESULT& result)
{
    CZeqObjectRef<IZeqAudioDeviceManager> manager;
    CZeqObjectRef<IZeqMediaDevice> device;
    CZeqAudioDataPlaybackEngMgr* engines = nullptr;
    {
        CRkMutexGuard guard(m_deviceMutex);
        // If any of these is missing, manager stays empty: no device is opened and the result is
        // ZEQ_S_OK.
        if (DeviceRecord() && m_pAudioDeviceMgrSink && m_pAudioDataMgrSink && m_pDtmfProvider) {
            manager = CZeqObjectRef<IZeqAudioDeviceManager>(m_pAudioDeviceMgrSink);
            device = CZeqObjectRef<IZeqMediaDevice>(m_DTMFDevice);
            engines = m_pAudioDataMgrSink;
            // This reference belongs to m_pOpenedDevice and is separate from that of m_DTMFDevice,
            // so either can be dropped without the other. ForgetOpenedDevice releases it.
            m_DTMFDevice->AddRef();
            m_pOpenedDevice = m_DTMFDevice;
            // Has to be set before AttachProvider: once m_pOpenedDevice is set, PlaybackManager
            // returns this member, and a null would leave the provider unregistered.
            m_pOpenedDataMgr = engines;
            AttachProvider(m_pDtmfProvider.get());
        }
    }
    result = ZEQ_S_OK;
    if (manager) {
        // 16-bit mono at m_uSampleRate, the format in which PlayDTMF stores a local player's keys.
        _tagAudioRawFormat format{};
        format.eRawType = 1;
        format.iChannels = 1;
        format.iSampleRate = m_uSampleRate;
        format.iBitsPerSample = 16;
        result = manager->Open(device.Get(), &format, engines);
    }
    // A refused open holds nothing: the close that follows must not count
    // down another user's hold of the device.
    if (result != ZEQ_S_OK)
        ForgetOpenedDevice();
    // Reported whatever the manager answered; CloseCall reports the stop just as unconditionally.
    TellSink(AUDIO_DTMF_START);
    return true;
}

bool CZeqDtmfInband::CloseCall(ZEQRESULT& result)
{
    TellSink(AUDIO_DTMF_STOP);
    CZeqObjectRef<IZeqAudioDeviceManager> manager;
    CZeqObjectRef<IZeqMediaDevice> device;
    CZeqAudioDataPlaybackEngMgr* engines = nullptr;
    {
        CRkMutexGuard guard(m_deviceMutex);
        // After a refused open m_pOpenedDevice is null, so the device manager is not asked to
        // close anything.
        if (m_pAudioDeviceMgrSink && m_pOpenedDataMgr && m_pDtmfProvider && m_pOpenedDevice) {
            manager = CZeqObjectRef<IZeqAudioDeviceManager>(m_pAudioDeviceMgrSink);
            device = CZeqObjectRef<IZeqMediaDevice>(m_pOpenedDevice);
            engines = m_pOpenedDataMgr;
        }
    }
    result = manager ? manager->Close(device.Get(), engines) : ZEQ_S_OK;
    ForgetOpenedDevice();
    return true;
}

void CZeqDtmfInband::ForgetOpenedDevice()
{
    IZeqMediaDevice* opened = nullptr;
    {
        CRkMutexGuard guard(m_deviceMutex);
        // Both providers leave the device's playback engine with the device,
        // whatever the device manager answered: the engine must never list a
        // provider the player frees later.
        DetachProvider(m_pDtmfProvider.get());
        DetachProvider(m_pRingProvider.get());
        // Taken out under the lock and released after it, so that the device's release code never
        // runs with the lock held by this method.
        opened = m_pOpenedDevice;
        m_pOpenedDevice = nullptr;
        m_pOpenedDataMgr = nullptr;
    }
    if (opened)
        opened->Release();
}

ZEQRESULT CZeqDtmfInband::Close()
{
    // Read before WantOpen changes the state, because it also decides below whether the ring
    // provider is dropped.
    const bool bOpen = m_opening.IsOpenOrWanted();
    const ZEQRESULT result = bOpen ? WantOpen(false) : ZEQ_S_OK;
    IZeqMediaDevice* remembered = nullptr;
    // Declared outside the locked block, so the provider is freed after the lock is gone.
    std::shared_ptr<CZeqAudioDataProvider> dropped;
    {
        CRkMutexGuard guard(m_deviceMutex);
        DetachProvider(m_pRingProvider.get());
        if (bOpen)
            dropped = std::move(m_pRingProvider);
        // From here a newly named device is only remembered again, until the next key or clip.
        m_bCanBeOpen = false;
        remembered = m_DTMFDevice;
        m_DTMFDevice = nullptr;
    }
    if (remembered)
        remembered->Release();
    return result;
}

// The device argument is ignored; the clip plays on the device remembered by Open. Samples of 32
// bits are counted at half their size.
ZEQRESULT CZeqDtmfInband::StartRingTone(uint8_t* pData, _tagAudioRawFormat* pFormat, uint32_t uLength,
                                        uint32_t uPlaySeconds, IZeqMediaDevice* /*pDevice*/)
{
    if (!pData || !pFormat || uLength == 0 || uLength > kMaxRingToneLength) {
        ZEQ_TRACE_WARNING_LINE("CZeqDtmfInband::StartRingTone() wrong param!" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    const bool b32Bit = pFormat->iBitsPerSample == 32;
    // The mask keeps the size a whole number of 16-bit samples: 9601 bytes at 16 bits give 9600,
    // and 19200 bytes at 32 bits also give 9600.
    const uint32_t needed = (b32Bit ? uLength / 2 : uLength) & ~1u;
    bool bDevice = false;
    std::shared_ptr<CZeqAudioDataProvider> dropped;
    {
        CRkMutexGuard guard(m_deviceMutex);
        if (m_pRingProvider) {
            const uint32_t older = m_pRingProvider->GetProviderCapacity();
            if (older < needed) {
                DetachProvider(m_pRingProvider.get());
                m_pRingProvider->CleanData();
                dropped = std::move(m_pRingProvider);
                ZEQ_TRACE_INFO_LINE("CZeqDtmfInband::StartRingTone, new capacity:"
                                    << needed << " is bigger than older:" << older << ", so need delete data provider."
                                    << self(this));
            }
        }
        m_bCanBeOpen = true;
        bDevice = m_DTMFDevice != nullptr;
    }
    if (bDevice)
        (void)WantOpen(true);
    CRkMutexGuard guard(m_deviceMutex);
    if (!m_pRingProvider) {
        const uint32_t capacity = (pFormat->iBitsPerSample == 16 ? uLength : uLength / 2) & ~1u;
        m_pRingProvider = std::shared_ptr<CZeqAudioDataProvider>(new (std::nothrow) CZeqAudioDataProvider(capacity));
        if (!m_pRingProvider)
            return ZEQ_E_OUTOFMEMORY;
    }
    // Returns before the clip is stored, so naming a device later does not start this clip.
    if (!m_DTMFDevice || !m_pAudioDataMgrSink)
        return ZEQ_S_OK;
    (void)StopRingTone();
    AttachProvider(m_pRingProvider.get());
    // The fields are signed; they are checked before the casts, and a zero rate or channel count
    // would make the division below fail.
    if (pFormat->iChannels <= 0 || pFormat->iSampleRate <= 0 || pFormat->iBitsPerSample <= 0)
        return ZEQ_S_OK;
    const auto channels = static_cast<uint32_t>(pFormat->iChannels);
    const auto rate = static_cast<uint32_t>(pFormat->iSampleRate);
    const auto bits = static_cast<uint32_t>(pFormat->iBitsPerSample);
    TavWaveFormat wave{};
    wave.cbSize = sizeof(TavWaveFormat);
    wave.wFormatTag = 1;
    wave.nChannels = static_cast<uint16_t>(channels);
    wave.nSamplesPerSec = rate;
    wave.nAvgBytesPerSec = rate * channels * bits / 8;
    wave.nBlockAlign = static_cast<uint16_t>(channels * bits / 8);
    wave.wBitsPerSample = static_cast<uint16_t>(bits);
    // 64-bit: a large channel count times the rate must not wrap to 0.
    const uint64_t bytesPerSecond = uint64_t{channels} * 2u * rate;
    // For 16-bit stereo at 48000 Hz a second takes 192000 bytes, so a clip of 576000 bytes lasts 3
    // seconds; asked to play for 10, it gets loop number 10 / 3 = 3. A clip shorter than a second
    // counts as one, which keeps the divisor above 0.
    const auto clipSeconds = static_cast<uint32_t>(std::max<uint64_t>(1, uLength / bytesPerSecond));
    if (clipSeconds < uPlaySeconds)
        (void)m_pRingProvider->SetLoopNum(static_cast<int>(uPlaySeconds / clipSeconds));
    return m_pRingProvider->StoreData(&wave, pData, uLength);
}

ZEQRESULT CZeqDtmfInband::StopRingTone()
{
    // StartRingTone calls this with the lock already held, which the recursive mutex allows. The
    // provider stays registered and the device stays open.
    CRkMutexGuard guard(m_deviceMutex);
    if (m_pRingProvider)
        m_pRingProvider->CleanData();
    return ZEQ_S_OK;
}

float CZeqDtmfInband::GetVoiceLevel()
{
    CRkMutexGuard guard(m_deviceMutex);
    const TavAEdeviceID* record = DeviceRecord();
    // Without a device record, manager or engine the level reads as silence rather than as an
    // error.
    if (!record || !m_pAudioDataMgrSink)
        return CZeqAudioDataPlaybackEng::kSilencePowerDb;
    CZeqAudioDataPlaybackEng* engine = m_pAudioDataMgrSink->GetZeqAudioPlayEng(*record, true);
    if (!engine)
        return CZeqAudioDataPlaybackEng::kSilencePowerDb;
    const float level = engine->m_fPowerDb.load();
    // Logs every hundredth answered query, so that polling does not flood the trace.
    if (++m_uLevelQueries % 100 == 0)
        ZEQ_TRACE_INFO_LINE("CZeqDtmfInband:: GetVoiceLevel() level = " << level << self(this));
    return level;
}

ZEQRESULT CZeqDtmfInband::SetAudioPlayStatusSink(IZeqLocalPlayStatusSink* pSink)
{
    // The sink goes to the ring provider that exists now and the player keeps no copy, so
    // StartRingTone has to come first. The shared pointer keeps that provider alive during the
    // call, even if Close drops it meanwhile.
    std::shared_ptr<CZeqAudioDataProvider> provider;
    {
        CRkMutexGuard guard(m_deviceMutex);
        provider = m_pRingProvider;
    }
    // A sink being replaced may be in its call, which may call the player.
    if (provider)
        (void)provider->SetAudioPlayStatusSink(pSink);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqDtmfInband::GetRingtoneDevice(IZeqMediaDevice** ppDevice)
{
    if (!ppDevice)
        return ZEQ_E_INVALIDARG;
    CRkMutexGuard guard(m_deviceMutex);
    if (!m_DTMFDevice) {
        *ppDevice = nullptr;
        ZEQ_TRACE_WARNING_LINE("CZeqDtmfInband::GetRingtoneDevice(), no device!" << self(this));
        return ZEQ_E_POINTER;
    }
    // The caller receives its own reference and must release it. This is the remembered device,
    // whether or not it is open.
    m_DTMFDevice->AddRef();
    *ppDevice = m_DTMFDevice;
    return ZEQ_S_OK;
}

} // namespace zeq
