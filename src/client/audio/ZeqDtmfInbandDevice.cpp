#include <algorithm>
#include <new>

#include "ZeqAudioDataPlaybackEngMgr.h"
#include "ZeqAudioDataProvider.h"
#include "ZeqAudioDevice.h"
#include "ZeqDtmfInband.h"
#include "ZeqMutexGuard.h"
#include "ZeqTrace.h"

namespace zeq {

const TavAEdeviceID* CZeqDtmfInband::DeviceRecord() const
{
    const auto* device = dynamic_cast<const CZeqAudioDevice*>(m_DTMFDevice);
    return device ? &device->Record() : nullptr;
}

void CZeqDtmfInband::AttachProvider(CZeqAudioDataProvider* provider)
{
    const TavAEdeviceID* record = DeviceRecord();
    if (!record || !m_pAudioDataMgrSink || !provider)
        return;
    TavAEdeviceID device = *record;
    const ZEQRESULT added = m_pAudioDataMgrSink->AddAudioLocalDataRequester(device, provider);
    if (added != ZEQ_S_OK)
        ZEQ_TRACE_WARNING_LINE("CZeqDtmfInband::AttachProvider(), add failed, ret=" << added << self(this));
}

void CZeqDtmfInband::DetachProvider(CZeqAudioDataProvider* provider)
{
    const TavAEdeviceID* record = DeviceRecord();
    if (!record || !m_pAudioDataMgrSink || !provider)
        return;
    TavAEdeviceID device = *record;
    (void)m_pAudioDataMgrSink->RemoveAudioLocalDataRequester(device, provider);
}

ZEQRESULT CZeqDtmfInband::Open(IZeqMediaDevice* pDevice)
{
    if (!pDevice)
        return ZEQ_E_POINTER;
    CRkMutexGuard guard(m_deviceMutex);
    if (!m_bCanBeOpen && pDevice != m_DTMFDevice) {
        // Nothing plays yet: the device is only remembered.
        pDevice->AddRef();
        if (m_DTMFDevice)
            m_DTMFDevice->Release();
        m_DTMFDevice = pDevice;
        return ZEQ_S_OK;
    }
    if (m_bStart)
        return ZEQ_S_OK;
    ZEQRESULT result = ZEQ_S_OK;
    if (DeviceRecord() && m_pAudioDeviceMgrSink && m_pAudioDataMgrSink && m_pDtmfProvider) {
        AttachProvider(m_pDtmfProvider.get());
        _tagAudioRawFormat format{};
        format.eRawType = 1;
        format.iChannels = 1;
        format.iSampleRate = m_uSampleRate;
        format.iBitsPerSample = 16;
        result = m_pAudioDeviceMgrSink->Open(m_DTMFDevice, &format, m_pAudioDataMgrSink);
    }
    TellSink(AUDIO_DTMF_START);
    m_bStart = true;
    return result;
}

ZEQRESULT CZeqDtmfInband::CloseDevice()
{
    TellSink(AUDIO_DTMF_STOP);
    ZEQRESULT result = ZEQ_S_OK;
    if (m_pAudioDeviceMgrSink && m_pAudioDataMgrSink && m_pDtmfProvider && m_DTMFDevice)
        result = m_pAudioDeviceMgrSink->Close(m_DTMFDevice, m_pAudioDataMgrSink);
    // Both providers leave the device's playback engine with the device,
    // whatever the device manager answered: the engine must never list a
    // provider the player frees later.
    DetachProvider(m_pDtmfProvider.get());
    DetachProvider(m_pRingProvider.get());
    m_bStart = false;
    return result;
}

ZEQRESULT CZeqDtmfInband::Close()
{
    CRkMutexGuard guard(m_deviceMutex);
    ZEQRESULT result = ZEQ_S_OK;
    if (m_bStart) {
        result = CloseDevice();
        m_pRingProvider.reset();
    }
    m_bCanBeOpen = false;
    if (m_DTMFDevice) {
        m_DTMFDevice->Release();
        m_DTMFDevice = nullptr;
    }
    return result;
}

ZEQRESULT CZeqDtmfInband::StartRingTone(uint8_t* pData, _tagAudioRawFormat* pFormat, uint32_t uLength,
                                        uint32_t uPlaySeconds, IZeqMediaDevice* /*pDevice*/)
{
    if (!pData || !pFormat || uLength == 0 || uLength > kMaxRingToneLength) {
        ZEQ_TRACE_WARNING_LINE("CZeqDtmfInband::StartRingTone() wrong param!" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    const bool b32Bit = pFormat->iBitsPerSample == 32;
    const uint32_t needed = (b32Bit ? uLength / 2 : uLength) & ~1u;
    CRkMutexGuard guard(m_deviceMutex);
    if (m_pRingProvider) {
        const uint32_t older = m_pRingProvider->GetProviderCapacity();
        if (older < needed) {
            DetachProvider(m_pRingProvider.get());
            m_pRingProvider->CleanData();
            m_pRingProvider.reset();
            ZEQ_TRACE_INFO_LINE("CZeqDtmfInband::StartRingTone, new capacity:"
                                << needed << " is bigger than older:" << older << ", so need delete data provider."
                                << self(this));
        }
    }
    m_bCanBeOpen = true;
    (void)Open(m_DTMFDevice);
    if (!m_pRingProvider) {
        const uint32_t capacity = (pFormat->iBitsPerSample == 16 ? uLength : uLength / 2) & ~1u;
        m_pRingProvider.reset(new (std::nothrow) CZeqAudioDataProvider(capacity));
        if (!m_pRingProvider)
            return ZEQ_E_OUTOFMEMORY;
    }
    if (!m_DTMFDevice || !m_pAudioDataMgrSink)
        return ZEQ_S_OK;
    (void)StopRingTone();
    AttachProvider(m_pRingProvider.get());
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
    const auto clipSeconds = static_cast<uint32_t>(std::max<uint64_t>(1, uLength / bytesPerSecond));
    if (clipSeconds < uPlaySeconds)
        (void)m_pRingProvider->SetLoopNum(static_cast<int>(uPlaySeconds / clipSeconds));
    return m_pRingProvider->StoreData(&wave, pData, uLength);
}

ZEQRESULT CZeqDtmfInband::StopRingTone()
{
    CRkMutexGuard guard(m_deviceMutex);
    if (m_pRingProvider)
        m_pRingProvider->CleanData();
    return ZEQ_S_OK;
}

float CZeqDtmfInband::GetVoiceLevel()
{
    CRkMutexGuard guard(m_deviceMutex);
    const TavAEdeviceID* record = DeviceRecord();
    if (!record || !m_pAudioDataMgrSink)
        return CZeqAudioDataPlaybackEng::kSilencePowerDb;
    CZeqAudioDataPlaybackEng* engine = m_pAudioDataMgrSink->GetZeqAudioPlayEng(*record, true);
    if (!engine)
        return CZeqAudioDataPlaybackEng::kSilencePowerDb;
    const float level = engine->m_fPowerDb.load();
    if (++m_uLevelQueries % 100 == 0)
        ZEQ_TRACE_INFO_LINE("CZeqDtmfInband:: GetVoiceLevel() level = " << level << self(this));
    return level;
}

ZEQRESULT CZeqDtmfInband::SetAudioPlayStatusSink(IZeqLocalPlayStatusSink* pSink)
{
    CRkMutexGuard guard(m_deviceMutex);
    if (m_pRingProvider)
        (void)m_pRingProvider->SetAudioPlayStatusSink(pSink);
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
    m_DTMFDevice->AddRef();
    *ppDevice = m_DTMFDevice;
    return ZEQ_S_OK;
}

} // namespace zeq
