/*
 * Builds and tears down the tone player, queues its keys and, for a local player, plays them from
 * a timer. StartDTMF brings a key into range and queues it; OnTimer takes one key per tick and
 * hands it to PlayDTMF, which opens the remembered device, generates the samples into m_pSamples
 * and stores them in the DTMF provider. When the queue stays empty, StopTimerIdle closes the
 * device and stops the timer until StartDTMF schedules it again. Init has to run before the first
 * key, because it creates the provider that PlayDTMF requires.
 */
#include "ZeqDtmfInband.h"

#include <algorithm>
#include <new>

#include "ZeqAudioDataPlaybackEngMgr.h"
#include "ZeqAudioDataProvider.h"
#include "ZeqMutexGuard.h"
#include "ZeqTrace.h"
#include "corekit/time_value.h"

namespace zeq {

namespace {

// In bytes: room for the 9600 16-bit samples m_pSamples starts with, which is 200 ms at 48000 Hz.
// PlayDTMF replaces buffer and provider together when a key needs more.
constexpr uint32_t kDtmfProviderCapacity = 19200;
constexpr uint32_t kInbandToneRate = 8000;
constexpr ZeqMediaExternalProcessingLocation kInbandLocation = static_cast<ZeqMediaExternalProcessingLocation>(2);

} // namespace

CZeqDtmfInband::CZeqDtmfInband(uint32_t callId, EnumRingToneType type)
    : m_uCallId(callId), m_pSamples(new (std::nothrow) int16_t[9600]()), m_eType(type)
{
    // Keeps the capacity true to the buffer. Without a buffer PlayDTMF returns ZEQ_E_POINTER
    // before it looks at the capacity.
    if (!m_pSamples)
        m_sSampleCapacity = 0;
    if (m_eType == EnumRingToneType_InBand)
        SetProcessingLocation(kInbandLocation);
    ZEQ_TRACE_INFO_LINE("CZeqDtmfInband::CZeqDtmfInband, Call Id = " << m_uCallId << ", type:"
                                                                     << static_cast<int>(m_eType) << self(this));
}

CZeqDtmfInband::~CZeqDtmfInband()
{
    if (m_eType != EnumRingToneType_InBand) {
        // A tick inside its idle stop cancels the timer before this lock is
        // had; a later tick does nothing. The cancel waits for a running tick.
        {
            CRkMutexGuard guard(m_queueMutex);
            m_bDestroying = true;
        }
        (void)m_timer.Cancel(false);
    }
    if (m_opening.IsOpenOrWanted())
        (void)Close();
    {
        CRkMutexGuard guard(m_deviceMutex);
        DetachProvider(m_pDtmfProvider.get());
        DetachProvider(m_pRingProvider.get());
        if (m_DTMFDevice) {
            m_DTMFDevice->Release();
            m_DTMFDevice = nullptr;
        }
    }
    // Released last, since the Close above still goes through this manager.
    if (m_pAudioDeviceMgrSink) {
        m_pAudioDeviceMgrSink->Release();
        m_pAudioDeviceMgrSink = nullptr;
    }
    ZEQ_TRACE_INFO_LINE("CZeqDtmfInband::~CZeqDtmfInband" << self(this));
}

ZEQRESULT CZeqDtmfInband::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    return QueryUnknown(static_cast<IZeqRingTone*>(this), iid, ppInterface);
}

ZEQRESULT CZeqDtmfInband::Init()
{
    ZEQ_TRACE_INFO_LINE("CZeqDtmfInband::Init(), m_bInit = " << m_bInit << self(this));
    CRkMutexGuard guard(m_deviceMutex);
    // A repeated Init keeps the provider, which an engine may have registered.
    if (!m_pDtmfProvider)
        m_pDtmfProvider.reset(new (std::nothrow) CZeqAudioDataProvider(kDtmfProviderCapacity));
    // PlayDTMF passes this as the generator's reset flag: while it is true, each key starts its
    // oscillators afresh instead of continuing the previous key's state.
    m_bInit = true;
    m_bCanBeOpen = false;
    return ZEQ_S_OK;
}

void CZeqDtmfInband::SetAudioDataMgrSink(CZeqAudioDataPlaybackEngMgr* pMgr)
{
    ZEQ_TRACE_INFO_LINE("CZeqDtmfInband::SetAudioDataMgrSink(), pMgr = " << static_cast<const void*>(pMgr)
                                                                         << self(this));
    // An open device plays from the engines of the manager it was opened
    // with: it closes, and the providers leave those engines, before that
    // manager is let go.
    bool bOther = false;
    {
        // Compared under the lock, but closed after it is released, because no lock may be held
        // while the device closes. The comparison is therefore made again below.
        CRkMutexGuard guard(m_deviceMutex);
        bOther = pMgr != m_pAudioDataMgrSink;
    }
    if (bOther && m_opening.IsOpenOrWanted())
        (void)WantOpen(false);
    CRkMutexGuard guard(m_deviceMutex);
    if (pMgr != m_pAudioDataMgrSink) {
        DetachProvider(m_pDtmfProvider.get());
        DetachProvider(m_pRingProvider.get());
    }
    m_pAudioDataMgrSink = pMgr;
}

void CZeqDtmfInband::SetAudioDeviceMgrSink(IZeqAudioDeviceManager* pMgr)
{
    ZEQ_TRACE_INFO_LINE("CZeqDtmfInband::SetAudioDeviceMgrSink(), pMgr = " << static_cast<const void*>(pMgr)
                                                                           << self(this));
    if (!pMgr)
        return;
    // The player owns one reference per call. Passing the same manager again stays balanced: the
    // earlier reference goes and the new one is kept.
    CRkMutexGuard guard(m_deviceMutex);
    if (m_pAudioDeviceMgrSink)
        m_pAudioDeviceMgrSink->Release();
    m_pAudioDeviceMgrSink = pMgr;
}

void CZeqDtmfInband::SetAudioTrackStatusSink(IZeqAudioTrackStatusSink* pSink)
{
    ZEQ_TRACE_INFO_LINE("CZeqDtmfInband::SetAudioTrackStatusSink(), pSink = " << static_cast<const void*>(pSink)
                                                                              << self(this));
    CRkMutexGuard guard(m_deviceMutex);
    m_pSink = pSink;
}

uint32_t CZeqDtmfInband::ToneRate() const
{
    return m_eType == EnumRingToneType_InBand ? kInbandToneRate : m_uSampleRate;
}

ZEQRESULT CZeqDtmfInband::StartDTMF(ZeqDTMFEvent eKey, int16_t sVolume, uint16_t uDurationMs)
{
    // The sample buffer counts in signed 16 bits and the level table has an
    // entry per decibel: longer keys and other volumes are brought into range.
    const uint32_t perMs = ToneRate() / 1000;
    // At 48 samples per ms the limit is 32767 / 48 = 682 ms, or 32736 samples; at the in-band 8
    // per ms it is 4095 ms. PlayDTMF relies on this when it narrows the count to int16_t.
    const auto longest = static_cast<uint16_t>(INT16_MAX / perMs);
    if (uDurationMs > longest) {
        ZEQ_TRACE_WARNING_LINE("CZeqDtmfInband::StartDTMF(), duration " << uDurationMs << " ms clamped to " << longest
                                                                        << " ms" << self(this));
        uDurationMs = longest;
    }
    if (sVolume < 0 || sVolume > kDtmfMaxVolume) {
        const int16_t clamped = std::clamp<int16_t>(sVolume, 0, kDtmfMaxVolume);
        ZEQ_TRACE_WARNING_LINE("CZeqDtmfInband::StartDTMF(), volume " << sVolume << " clamped to " << clamped
                                                                      << self(this));
        sVolume = clamped;
    }
    {
        CRkMutexGuard guard(m_queueMutex);
        m_keys.push_back({static_cast<int16_t>(eKey), sVolume, uDurationMs});
    }
    // The exchange lets just one of several concurrent callers schedule the timer. If scheduling
    // fails the flag is cleared, so the next key tries again while this one stays queued.
    if (m_eType != EnumRingToneType_InBand && !m_bTimerRunning.exchange(true)) {
        if (m_timer.Schedule(this, corekit::CRkTimeValue(kTonePeriodMs / 1000.0), 0) != 0) {
            ZEQ_TRACE_ERROR_LINE("CZeqDtmfInband::StartDTMF(), timer schedule failed" << self(this));
            m_bTimerRunning = false;
        }
    }
    return ZEQ_S_OK;
}

ZEQRESULT CZeqDtmfInband::PlayDTMF(int16_t key, int16_t volume, uint16_t durationMs)
{
    bool bDevice = false;
    {
        CRkMutexGuard guard(m_deviceMutex);
        m_bCanBeOpen = true;
        bDevice = m_DTMFDevice != nullptr;
    }
    // The device lock is released before this, as opening may call out to the device manager and
    // the sink. The members are checked again once it is retaken. A failed open does not stop the
    // key from being generated and stored.
    if (m_eType != EnumRingToneType_InBand && bDevice)
        (void)WantOpen(true);
    CRkMutexGuard guard(m_deviceMutex);
    if (!m_pSamples || !m_pDtmfProvider)
        return ZEQ_E_POINTER;
    const uint32_t rate = ToneRate();
    const auto samples = static_cast<int16_t>(rate * durationMs / 1000);
    // A 300 ms key at 48000 Hz needs 14400 samples, above the initial 9600, so it gets a new
    // buffer and a provider of 28800 bytes. Both are allocated before either member changes; a
    // failure leaves the old pair in use.
    if (samples > m_sSampleCapacity) {
        std::unique_ptr<int16_t[]> buffer(new (std::nothrow) int16_t[samples]());
        std::unique_ptr<CZeqAudioDataProvider> provider(new (std::nothrow)
                                                            CZeqAudioDataProvider(2u * static_cast<uint32_t>(samples)));
        if (!buffer || !provider)
            return ZEQ_E_OUTOFMEMORY;
        // The old provider must leave its engine before the assignment below frees it. The new one
        // is attached only after it is in m_pDtmfProvider, because PlaceOf compares against that
        // member and would otherwise record it as the ring provider's place.
        DetachProvider(m_pDtmfProvider.get());
        m_pSamples = std::move(buffer);
        m_sSampleCapacity = samples;
        m_pDtmfProvider = std::move(provider);
        AttachProvider(m_pDtmfProvider.get());
    }
    (void)DtmfFix_generate(m_pSamples.get(), key, volume, rate, durationMs, m_bInit, m_oscillators);
    if (m_eType == EnumRingToneType_InBand)
        (void)m_pDtmfProvider->SetLoopNum(0);
    TavWaveFormat wave{};
    wave.cbSize = sizeof(TavWaveFormat);
    wave.wFormatTag = 1;
    wave.nChannels = 1;
    wave.nSamplesPerSec = rate;
    wave.nAvgBytesPerSec = rate * 2;
    wave.nBlockAlign = 2;
    wave.wBitsPerSample = 16;
    const ZEQRESULT stored = m_pDtmfProvider->StoreData(
        &wave, reinterpret_cast<unsigned char*>(m_pSamples.get()), static_cast<unsigned>(samples) * 2u);
    if (stored != ZEQ_S_OK) {
        ZEQ_TRACE_ERROR_LINE("CZeqDtmfInband::PlayDTMF(), StoreData error and"
                             << ", ret=" << stored << self(this));
        return stored;
    }
    return ZEQ_S_OK;
}

void CZeqDtmfInband::OnTimer(corekit::CRkTimerWrapperID* aId)
{
    if (aId != &m_timer)
        return;
    DtmfKey key{};
    bool bIdle = false;
    {
        CRkMutexGuard guard(m_queueMutex);
        if (m_bDestroying)
            return;
        if (m_keys.empty()) {
            // Four empty ticks pass without effect and the fifth stops the timer, about 750 ms
            // after the last key at 150 ms per tick. A key in between resets the count.
            if (++m_uIdleTicks < kIdleTicksBeforeStop)
                return;
            bIdle = true;
        } else {
            key = m_keys.front();
            m_keys.pop_front();
            m_uIdleTicks = 0;
        }
    }
    // Outside the queue lock: opening or closing the device may wait for
    // the device manager, whose deliveries may queue keys.
    if (bIdle) {
        StopTimerIdle();
        return;
    }
    // The key has already left the queue, so a failure is logged and the key is not tried again.
    const ZEQRESULT played = PlayDTMF(key.key, key.volume, key.durationMs);
    if (played != ZEQ_S_OK)
        ZEQ_TRACE_WARNING_LINE("CZeqDtmfInband:: OnTimer(), PlayDTMF and" << played << self(this));
}

// The device closes before the timer is cancelled: while the close runs,
// the timer is still there, so the destructor's cancel waits for this tick.
// A key queued meanwhile keeps the timer going.
void CZeqDtmfInband::StopTimerIdle()
{
    ZEQ_TRACE_INFO_LINE("CZeqDtmfInband:: OnTimer(), No DTMF in cache, stop timer!" << self(this));
    bool bClose = false;
    {
        CRkMutexGuard guard(m_deviceMutex);
        // A ring tone that still sounds keeps the device open until Close.
        bClose = m_opening.IsOpenOrWanted() && !(m_pRingProvider && m_pRingProvider->HasData());
    }
    if (bClose)
        (void)WantOpen(false);
    // Checking the queue and clearing m_bTimerRunning under one lock keeps keys from being
    // stranded. A key queued before this point keeps the timer; one queued later finds the flag
    // false and schedules it anew.
    CRkMutexGuard guard(m_queueMutex);
    if (m_bDestroying || !m_keys.empty())
        return;
    (void)m_timer.Cancel(false);
    m_uIdleTicks = 0;
    m_bTimerRunning = false;
}

void CZeqDtmfInband::TellSink(AUDIOTRACKSTATUS status)
{
    IZeqAudioTrackStatusSink* sink = nullptr;
    {
        // The pointer is copied under the lock and called without it, so the sink may call back
        // into the player.
        CRkMutexGuard guard(m_deviceMutex);
        sink = m_pSink;
    }
    if (sink)
        (void)sink->AudioTrackStatusChanged(status, m_uCallId, 0);
}

IZeqRingTone* CreateLocalAudioPlay(uint32_t callId, EnumRingToneType type)
{
    auto* player = new (std::nothrow) CZeqDtmfInband(callId, type);
    if (!player)
        return nullptr;
    // This reference is the caller's to release.
    player->AddRef();
    return player;
}

} // namespace zeq
