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
#include "zeq/IZeqAudioVolumeController.h"

#include "ZeqMediaEngineShared.h"

namespace zeq {

using namespace engine_detail;
ZEQRESULT CZeqMediaEngine::AudioTrackStatusChanged(AUDIOTRACKSTATUS eStatus, uint32_t callId, long reserved)
{
    ZEQ_ENGINE_TRACER("" << kv("eStatus", eStatus) << ", Sender CallID = " << callId << ", reserver = " << reserved
                         << kv("m_bAudioLocalTrackStarted", m_bAudioLocalTrackStarted.load())
                         << kv("m_bAudioRemoteTrackStarted", m_bAudioRemoteTrackStarted.load())
                         << ", Receiver CallID = " << m_callId);
    const auto wrapper = AudioEngineWrapper();
    if (!wrapper)
        return ZEQ_E_FAIL;
    if (callId != m_callId)
        return ZEQ_S_FALSE;
    ITavAudioEngineWrapper& w = *wrapper;
    switch (eStatus) {
    case AUDIO_LOCALTRACK_START:
        m_iRecordChannelId.store(static_cast<int32_t>(reserved));
        return StartPath(m_bAudioLocalTrackStarted, [&] { return w.StartCapture(reserved); });
    case AUDIO_LOCALTRACK_STOP: {
        const ZEQRESULT result = StopPath(m_bAudioLocalTrackStarted, [&] {
            m_iRecordChannelId.store(-1);
            return w.StopCapture(reserved);
        });
        m_bAudioLocalTrackStarted.store(false);
        m_bLocalAudioUnitDisposed.store(false);
        m_bLocalAudioSpecialInited.store(false);
        return result;
    }
    case AUDIO_REMOTETRACK_START:
        return StartRemotePlayback(w);
    case AUDIO_REMOTETRACK_STOP:
        return StopRemotePlayback(w);
    case AUDIO_SHARINGTRACK_START:
        return StartAudioSharing(w);
    case AUDIO_SHARINGTRACK_STOP: {
        const ZEQRESULT result = StopPath(m_bAudioSharingTrackStarted, [&] { return w.StopAudioSharing(); });
        m_bAudioSharingTrackStarted.store(false);
        return result;
    }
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
    CRkMutexGuard guard(m_EngineMutex);
    return m_pAudioEngineWrapper;
}

// A start goes to the audio engine when the path is not running yet, or
// always when the audio engine counts the starts itself.
ZEQRESULT CZeqMediaEngine::StartPath(std::atomic<bool>& started, const std::function<int32_t()>& start)
{
    if (started.load() && !m_bAudioEngineCountEnable.load())
        return ZEQ_S_OK;
    const int32_t result = start();
    if (result == 0)
        started.store(true);
    return static_cast<ZEQRESULT>(result);
}

// A stop goes to the audio engine when the path runs, or always when the
// audio engine counts the stops itself; the caller clears the flags.
ZEQRESULT CZeqMediaEngine::StopPath(const std::atomic<bool>& started, const std::function<int32_t()>& stop)
{
    if (!started.load() && !m_bAudioEngineCountEnable.load())
        return ZEQ_S_OK;
    return static_cast<ZEQRESULT>(stop());
}

// The remote tracks play through one playback: it stops with the last of
// the tracks that count in the external reference, not with the first that
// stops. No lock is held across the audio engine's start or stop, which may
// wait for the playback thread while a block delivered on it starts or stops
// a track. The flag is claimed before each call, so that every start the
// audio engine gets is paired with one stop whatever runs at once; a track
// that counted itself while the playback stopped found it still started and
// asked for nothing, so the stop starts it again for that track. An audio
// engine that counts starts and stops itself gets every stop, each answering
// one start.
ZEQRESULT CZeqMediaEngine::StartRemotePlayback(ITavAudioEngineWrapper& wrapper)
{
    if (m_bAudioEngineCountEnable.load())
        return static_cast<ZEQRESULT>(wrapper.StartPlayback());
    if (m_bAudioRemoteTrackStarted.exchange(true))
        return ZEQ_S_OK;
    const int32_t result = wrapper.StartPlayback();
    if (result != 0)
        m_bAudioRemoteTrackStarted.store(false);
    return static_cast<ZEQRESULT>(result);
}

ZEQRESULT CZeqMediaEngine::StopRemotePlayback(ITavAudioEngineWrapper& wrapper)
{
    const bool counting = m_bAudioEngineCountEnable.load();
    if (!counting) {
        const unsigned int playing = ExternalRefCount();
        if (playing > 0) {
            ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::AudioTrackStatusChanged() AUDIO_REMOTETRACK_STOP kept, remote "
                                "tracks still playing = "
                                << playing << self(this));
            return ZEQ_S_OK;
        }
    }
    const bool started = m_bAudioRemoteTrackStarted.exchange(false);
    const ZEQRESULT result = started || counting ? static_cast<ZEQRESULT>(wrapper.StopPlayback()) : ZEQ_S_OK;
    m_bRemoteAudioUnitDisposed.store(false);
    m_bLocalAudioUnitDisposed.store(false);
    if (!counting && ExternalRefCount() > 0)
        (void)StartRemotePlayback(wrapper);
    return result;
}

// Done once until the flag is cleared, whatever the audio engine counts.
ZEQRESULT CZeqMediaEngine::PrepareUnit(std::atomic<bool>& done, const std::function<int32_t()>& prepare)
{
    if (done.load())
        return ZEQ_S_OK;
    const int32_t result = prepare();
    if (result == 0)
        done.store(true);
    return static_cast<ZEQRESULT>(result);
}

void CZeqMediaEngine::DisableProximityAGC(long reserved)
{
    auto engine = LockAudioEngine();
    if (!engine)
        return;
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::AudioTrackStatusChanged() Disable AAGC for proximity" << self(this));
    (void)engine->SetAGCEnable(reserved != 0, 2, 0);
}

ZEQRESULT CZeqMediaEngine::StartAudioSharing(ITavAudioEngineWrapper& wrapper)
{
    const bool newerCapture = m_bEnableSCKAudioSharingOnMac.load();
    if (!m_bAudioSharingTrackStarted.load() || m_bAudioEngineCountEnable.load()) {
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
    m_bAudioSharingTrackStarted.store(true);
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::AudioTrackStatusChanged() AUDIO_SHARINGTRACK_START with "
                        "m_bEnableSCKAudioSharingOnMac = "
                        << newerCapture << self(this));
    return newerCapture ? WaitForSharingDevice(wrapper) : ZEQ_S_OK;
}

namespace {
constexpr int kSharingDeviceAttempts = 50;
constexpr uint32_t kSharingDeviceAttemptMs = 30;
constexpr ZeqDeviceInOutType kSharedAudioDevice = static_cast<ZeqDeviceInOutType>(3);

void SleepOnThisThread(uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
std::atomic<CZeqMediaEngine::SleepFunction> g_sharingWaitSleep{&SleepOnThisThread};
} // namespace

void CZeqMediaEngine::SetSharingWaitSleep(SleepFunction sleep)
{
    g_sharingWaitSleep.store(sleep ? sleep : &SleepOnThisThread);
}

// The shared-audio device is there once the volume controller of type 3
// hands out a device; a controller without a device means not yet. Both
// references are given back at once.
bool CZeqMediaEngine::SharingDeviceReady()
{
    IZeqAudioVolumeController* controller = nullptr;
    if (CreateAudioVolumeController(&controller, kSharedAudioDevice) != ZEQ_S_OK || !controller)
        return false;
    IZeqMediaDevice* device = nullptr;
    controller->GetDevice(&device);
    const bool ready = device != nullptr;
    if (device)
        device->Release();
    controller->Release();
    return ready;
}

// The newer system capture makes its shared-audio device some time after
// the start; the volume controller of that device says when it is there.
ZEQRESULT CZeqMediaEngine::WaitForSharingDevice(ITavAudioEngineWrapper& wrapper)
{
    for (int attempt = 0; attempt < kSharingDeviceAttempts; ++attempt) {
        g_sharingWaitSleep.load()(kSharingDeviceAttemptMs);
        if (SharingDeviceReady()) {
            ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::AudioTrackStatusChanged(), start mac sharing success in 1.5s! "
                                "result = "
                                << 1 << " , spend " << kSharingDeviceAttemptMs * attempt << " ms!" << self(this));
            return ZEQ_S_OK;
        }
    }
    m_bAudioSharingTrackStarted.store(false);
    (void)wrapper.StopAudioSharing();
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::AudioTrackStatusChanged(), start mac sharing success in 1.5s! result = "
                        << 0 << " , spend " << kSharingDeviceAttemptMs * kSharingDeviceAttempts << " ms!"
                        << self(this));
    return ZEQ_E_FAIL;
}

} // namespace zeq
