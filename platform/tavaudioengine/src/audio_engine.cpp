/*
 * Keeps one engine wrapper per call id in a process-wide registry and turns the wrapper's start
 * and stop calls into runs of the engine's capture, playback and sharing paths. Wrapper Init has
 * to succeed first, since it makes the engine; until then the path calls answer -1. Playback and
 * sharing count their users and run through a driver, while capture goes straight to the send side
 * channel by channel. The device and channel managers are parts of the engine and are handed out
 * as pointers that keep the whole engine alive.
 */
#include "audio_engine.h"
#include "engine_calls_journal.h"

#include <map>
#include <mutex>
#include <utility>

#include "tavaudioengine/testing.h"

namespace tavaudioengine {
namespace detail {

namespace {
constexpr int32_t kFail = -1;

// The mutex guards the map, and both are reached through Registry() alone.
struct WrapperRegistry {
    std::mutex mutex;
    std::map<uint32_t, std::shared_ptr<ITavAudioEngineWrapper>> wrappers;
};

std::atomic<bool> g_bGatherAudioDriverInfo{false};

// Never destroyed, so that wrappers can be released at process exit.
WrapperRegistry& Registry()
{
    // A local static is initialised once even when several threads arrive together; holding a
    // pointer means no destructor runs at exit.
    static WrapperRegistry* registry = new WrapperRegistry();
    return *registry;
}
} // namespace

int32_t CDeviceManager::SetIOSVPIOEnable(bool enable)
{
    m_bIOSVPIO = enable;
    return 0;
}
int32_t CDeviceManager::SetCaptureRawDataEnable(bool enable)
{
    m_bCaptureRawData = enable;
    return 0;
}
int32_t CDeviceManager::SetPlaybackRawDataEnable(bool enable)
{
    m_bPlaybackRawData = enable;
    return 0;
}
int32_t CDeviceManager::SetTrainSolutionFlag(bool enable)
{
    m_bTrainSolution = enable;
    return 0;
}

int32_t CChannelManager::SetAECType(int32_t type, int32_t flag)
{
    // The flag goes to the journal only; the type alone is kept, and a negative one leaves the
    // previous type in place.
    return JournaledCall(
        "AudioChannelManagerInterface::", "SetAECType",
        [&] {
            if (type < 0)
                return kFail;
            m_iAECType = type;
            return 0;
        },
        type, flag);
}

int32_t CChannelManager::SetAudioSharingMode(int32_t mode)
{
    // The field starts at 0 and 0 is refused here, so 0 means that no mode was ever set.
    if (mode != 1 && mode != 2)
        return kFail;
    m_iSharingMode = mode;
    return 0;
}

int32_t CTavAudioEngine::Init()
{
    // When the call is claimed as a failure, its code is returned before the running flag is
    // touched.
    int32_t refused = 0;
    if (TakeEngineCallFailure("Init", refused))
        return refused;
    m_bRunning = true;
    return 0;
}

int32_t CTavAudioEngine::Terminate()
{
    m_bRunning = false;
    return 0;
}

int32_t CTavAudioEngineWrapper::Init(int32_t* sampleRate, int32_t /*reserved*/, bool /*communicationDeviceAsDefault*/,
                                     bool /*globalDeviceEnumeration*/, int32_t* status)
{
    // Refused before anything is made or written: on -1 the status is left as the caller had it.
    if (!sampleRate || !IsSupportedRate(*sampleRate))
        return kFail;
    // A repeated Init keeps the first engine: after 16000, a call with 48000 answers 0 and the
    // engine still runs at 16000.
    if (!m_pEngine)
        m_pEngine = std::make_shared<CTavAudioEngine>(*sampleRate);
    if (status)
        *status = 0;
    return 0;
}

std::weak_ptr<ITavAudioEngine> CTavAudioEngineWrapper::GetAudioEngine() { return m_pEngine; }

// Moves a user count by delta without a lock and never below 0. With the count at 1 and two stops
// racing, one swaps 1 for 0; the other's exchange fails, it sees 0, computes -1 and is refused.
int32_t CTavAudioEngineWrapper::Change(std::atomic<int>& count, int delta)
{
    if (!m_pEngine)
        return kFail;
    int current = count.load();
    while (true) {
        const int next = current + delta;
        if (next < 0)
            return kFail;
        // A failed exchange reloads current, so the next round checks the fresh value again; the
        // weak form may also fail for no reason, which the loop absorbs.
        if (count.compare_exchange_weak(current, next))
            return 0;
    }
}

int32_t CTavAudioEngineWrapper::StartCapture(long channelId)
{
    if (!m_pEngine)
        return kFail;
    // The channel starts first; the platform is opened only once that succeeded, otherwise the
    // channel's own code is returned.
    const int32_t result = m_pEngine->SendSide().StartCapture(static_cast<int32_t>(channelId));
    return result == 0 ? m_pEngine->OpenCapturePlatform() : result;
}

int32_t CTavAudioEngineWrapper::StopCapture(long channelId)
{
    if (!m_pEngine)
        return kFail;
    const int32_t result = m_pEngine->SendSide().StopCapture(static_cast<int32_t>(channelId));
    // A refused stop leaves the platform open.
    if (result == 0)
        m_pEngine->CloseCapturePlatform();
    return result;
}
int32_t CTavAudioEngineWrapper::StartPlayback()
{
    return ChangePath(m_playback, 1, &CTavAudioEngineWrapper::RunPlayback);
}
int32_t CTavAudioEngineWrapper::StopPlayback()
{
    return ChangePath(m_playback, -1, &CTavAudioEngineWrapper::RunPlayback);
}
int32_t CTavAudioEngineWrapper::StartAudioSharing()
{
    return ChangePath(m_sharing, 1, &CTavAudioEngineWrapper::RunSharing);
}
int32_t CTavAudioEngineWrapper::StopAudioSharing()
{
    return ChangePath(m_sharing, -1, &CTavAudioEngineWrapper::RunSharing);
}

// The engine is used unchecked here because a path's count cannot move before Init has made one.
void CTavAudioEngineWrapper::RunPlayback(bool running) { m_pEngine->ReceiveSide().SetPlaybackRunning(running); }
void CTavAudioEngineWrapper::RunSharing(bool running) { m_pEngine->SetSharingRunning(running); }

// The playback and the shared-audio capture are started and stopped with no
// lock held (see CRunDriver): a stop may come from inside one of their
// blocks.
int32_t CTavAudioEngineWrapper::ChangePath(CountedPath& path, int delta, void (CTavAudioEngineWrapper::*run)(bool))
{
    // Carries Change's answer out of the lambda, as Drive's own result is dropped. After two
    // starts and one stop the count is 1, so the path is still wanted running.
    int32_t result = 0;
    (void)path.driver.Drive([&] { return (result = Change(path.count, delta)) == 0; },
                            [&] { return path.count.load() > 0; }, [&](bool running) { (this->*run)(running); });
    return result;
}
// This and the next three calls only report whether an engine exists; they change nothing.
int32_t CTavAudioEngineWrapper::DisposeCaptureUnit() { return m_pEngine ? 0 : kFail; }
int32_t CTavAudioEngineWrapper::DisposePlaybackUnit() { return m_pEngine ? 0 : kFail; }
int32_t CTavAudioEngineWrapper::SpecialInitCapture() { return m_pEngine ? 0 : kFail; }
int32_t CTavAudioEngineWrapper::SpecialInitPlayback() { return m_pEngine ? 0 : kFail; }
int32_t CTavAudioEngineWrapper::MandatoryStartOrStopPlaybackUnit(bool start)
{
    // Shares the count of the ordinary calls, so a stop without an earlier start is refused with
    // -1.
    return start ? StartPlayback() : StopPlayback();
}
// The capture unit held on records without any channel taking its audio.
int32_t CTavAudioEngineWrapper::MandatoryStartOrStopCaptureUnit(bool start)
{
    if (!m_pEngine)
        return kFail;
    m_pEngine->SendSide().HoldCaptureUnit(start);
    return 0;
}

} // namespace detail

namespace testing {
bool GatherAudioDriverInfoEnabled() { return detail::g_bGatherAudioDriverInfo.load(); }

int WrapperCount()
{
    auto& registry = detail::Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    return static_cast<int>(registry.wrappers.size());
}
} // namespace testing
} // namespace tavaudioengine

using tavaudioengine::detail::CTavAudioEngine;

std::shared_ptr<ITavAudioEngineWrapper> CTavAudioEngineWrapperManager::CreateInstance(uint32_t callId)
{
    auto& registry = tavaudioengine::detail::Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // A new id gets an empty pointer that is filled under the same lock, so concurrent callers
    // with one id receive the same wrapper.
    auto& wrapper = registry.wrappers[callId];
    if (!wrapper)
        wrapper = std::make_shared<tavaudioengine::detail::CTavAudioEngineWrapper>();
    return wrapper;
}

int32_t CTavAudioEngineWrapperManager::ReleaseInstance(uint32_t callId)
{
    auto& registry = tavaudioengine::detail::Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // Drops the registry's reference only; a wrapper a caller still holds lives on. If it was the
    // last one, the wrapper is destroyed with the lock held, so its teardown must not enter the
    // registry.
    return registry.wrappers.erase(callId) ? 0 : -1;
}

void CTavAudioEngineWrapperManager::EnableGatherAudioDriverInfo(bool enable)
{
    tavaudioengine::detail::g_bGatherAudioDriverInfo.store(enable);
}

std::shared_ptr<DeviceManagerInterface> DeviceManagerInterface::GetInterfaceV11(std::shared_ptr<ITavAudioEngine> engine)
{
    // Null for a null engine and for any other implementation of the interface.
    auto own = std::dynamic_pointer_cast<CTavAudioEngine>(engine);
    if (!own)
        return nullptr;
    // Points at the member but shares ownership of the engine, so the manager cannot outlive the
    // object it is part of.
    return std::shared_ptr<DeviceManagerInterface>(own, &own->DeviceManager());
}

std::shared_ptr<AudioChannelManagerInterface>
AudioChannelManagerInterface::GetChannelManagerInterfaceV11(std::shared_ptr<ITavAudioEngine> engine)
{
    auto own = std::dynamic_pointer_cast<CTavAudioEngine>(engine);
    if (!own)
        return nullptr;
    return std::shared_ptr<AudioChannelManagerInterface>(own, &own->ChannelManager());
}
