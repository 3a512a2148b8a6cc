/*
 * Keeps volume and mute for each device and reports changes to the registered sinks from a single
 * notification thread. A setter swaps an atomic value and, if it differed, posts work to
 * CVolumeNotifier; that work copies the sink list when it runs and calls the sinks without the
 * control's mutex. CVolumeControls makes controls on request and does not free them, so their
 * queued work can hold a plain `this`. Application calls may then wait until the queue has
 * drained, while ChangeVolume and ChangeMute return without waiting.
 */
#include "volume_controls.h"

#include <algorithm>
#include <cstring>

#include "corekit/testing.h"
#include "system_devices.h"
#include "tavaudioengine/detail/engine_constants.h"
#include "tavaudioengine/testing.h"

namespace tavaudioengine {
namespace detail {

namespace {
constexpr int32_t kFail = -1;
constexpr uint32_t kUnknownVolume = 0xFFFFFFFFu;

bool SameCoreId(const TavAEdeviceID& a, const TavAEdeviceID& b)
{
    return std::strncmp(a.sCoreID, b.sCoreID, sizeof a.sCoreID) == 0;
}
int32_t FlowOf(const TavAEdeviceID& device) { return device.flow == 0 ? 0 : 1; }
} // namespace

CVolumeNotifier& CVolumeNotifier::Instance()
{
    static CVolumeNotifier* instance = new CVolumeNotifier();
    return *instance;
}

void CVolumeNotifier::Post(std::function<void()> work)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.push_back(std::move(work));
    // The thread starts with the first post. The flag is tested under the mutex, so two first
    // posts at once start just one.
    if (!m_bStarted) {
        m_bStarted = true;
        std::thread(&CVolumeNotifier::Run, this).detach();
    }
    m_wake.notify_one();
}

void CVolumeNotifier::Drain()
{
    // Work that waited here would wait for itself, since m_bRunning stays true until it returns.
    if (OnNotificationThread())
        return;
    std::unique_lock<std::mutex> lock(m_mutex);
    // An item leaves the queue before it runs, so an empty queue alone does not mean the last one
    // has finished.
    m_idle.wait(lock, [this] { return m_queue.empty() && !m_bRunning; });
}

void CVolumeNotifier::Run()
{
    m_threadId.store(std::this_thread::get_id());
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return !m_queue.empty(); });
        std::function<void()> work = std::move(m_queue.front());
        m_queue.pop_front();
        m_bRunning = true;
        lock.unlock();
        work();
        // Destroys what the item captured before m_bRunning clears, so nothing of it is left when
        // Drain returns. The item runs and is destroyed outside the lock, so it may post more
        // work.
        work = nullptr;
        lock.lock();
        m_bRunning = false;
        if (m_queue.empty())
            m_idle.notify_all();
    }
}

CVolumeControl::CVolumeControl(const TavAEdeviceID& device) : m_device(device) {}

int32_t CVolumeControl::AddSink(ITAVVolumeControlSink* sink)
{
    if (!sink)
        return kFail;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (std::find(m_sinks.begin(), m_sinks.end(), sink) != m_sinks.end())
        return kFail;
    m_sinks.push_back(sink);
    return 0;
}

int32_t CVolumeControl::RemoveSink(ITAVVolumeControlSink* sink)
{
    if (corekit::testing::JournalActive())
        corekit::testing::RecordCall("ITAVVolumeControl::RemoveSink(" + std::string(m_device.sCoreID) + ")");
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = std::find(m_sinks.begin(), m_sinks.end(), sink);
    if (!sink || found == m_sinks.end())
        return kFail;
    m_sinks.erase(found);
    return 0;
}

size_t CVolumeControl::SinkCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sinks.size();
}

void CVolumeControl::Notify(std::function<void(ITAVVolumeControlSink&)> call, bool bDropSinks)
{
    CVolumeNotifier::Instance().Post([this, call = std::move(call), bDropSinks] {
        std::vector<ITAVVolumeControlSink*> sinks;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The list is read when the work runs, not when it was posted: a sink added in between
            // is told and one removed in between is not. Clearing it before the calls keeps a
            // registration that a sink makes from inside its callback.
            sinks = m_sinks;
            if (bDropSinks)
                m_sinks.clear();
            // Taken under the lock, so that a sink removed meanwhile is
            // still alive when it is called.
            for (ITAVVolumeControlSink* sink : sinks)
                sink->LockSink();
        }
        for (ITAVVolumeControlSink* sink : sinks) {
            call(*sink);
            sink->UnLockSink();
        }
    });
}

int32_t CVolumeControl::ChangeVolume(uint32_t volume, TavAEVolumeCtrlType type)
{
    if (!ValidType(type) || volume > kFullVolume)
        return kFail;
    // exchange gives the old value in one step, so of two threads setting the same new volume only
    // one notifies. Setting 65535 on a new control succeeds without telling the sinks.
    if (m_uVolume[type].exchange(volume) != volume)
        Notify([this, volume, type](ITAVVolumeControlSink& sink) { sink.OnVolumeChange(m_device, volume, type); });
    return 0;
}

int32_t CVolumeControl::ChangeMute(bool mute, TavAEVolumeCtrlType type)
{
    if (!ValidType(type))
        return kFail;
    if (m_bMute[type].exchange(mute) != mute)
        Notify([this, mute, type](ITAVVolumeControlSink& sink) { sink.OnMuteChange(m_device, mute, type); });
    return 0;
}

void CVolumeControl::RaiseDuck(bool duck)
{
    if (duck)
        Notify([this](ITAVVolumeControlSink& sink) { sink.OnVolumeDuckNotification(&m_device, 0); });
    else
        Notify([this](ITAVVolumeControlSink& sink) { sink.OnVolumeUnduckNotification(&m_device); });
}

void CVolumeControl::RaiseState(int state)
{
    // A device that goes (state 0) takes its control's registrations with
    // it, as a system's control goes with its device: the sinks are told
    // once, and a sink that wants news of the device registers again.
    Notify([this, state](ITAVVolumeControlSink& sink) { sink.OnStateChange(&m_device, state); }, state == 0);
}

int32_t CVolumeControl::ApplicationChange(int32_t result)
{
    // The change is already made and posted here, because it was made to compute the argument. A
    // caller must not hold a lock that a sink's callback takes, or the wait does not end; inside a
    // callback Drain returns at once.
    if (CVolumeControls::Instance().ChangesWait())
        CVolumeNotifier::Instance().Drain();
    return result;
}

int32_t CVolumeControl::SetVolume(uint32_t volume, TavAEVolumeCtrlType type)
{
    return ApplicationChange(ChangeVolume(volume, type));
}

uint32_t CVolumeControl::GetVolume(TavAEVolumeCtrlType type)
{
    return ValidType(type) ? m_uVolume[type].load() : kUnknownVolume;
}

int32_t CVolumeControl::Mute(TavAEVolumeCtrlType type) { return ApplicationChange(ChangeMute(true, type)); }
int32_t CVolumeControl::UnMute(TavAEVolumeCtrlType type) { return ApplicationChange(ChangeMute(false, type)); }
bool CVolumeControl::IsMute(TavAEVolumeCtrlType type) { return ValidType(type) && m_bMute[type].load(); }
bool CVolumeControl::IsVolumeSettable(TavAEVolumeCtrlType type) { return ValidType(type); }

int32_t CVolumeControl::GetDevice(TavAEdeviceID* device)
{
    if (!device)
        return kFail;
    *device = m_device;
    return 0;
}

float CVolumeControl::Gain() const
{
    if (m_bMute[0].load() || m_bMute[1].load())
        return 0.0f;
    // Converted to float before dividing, as whole numbers would give 0 below full volume. Both
    // volumes at 32768 give about 0.5 * 0.5 = 0.25.
    return static_cast<float>(m_uVolume[0].load()) / kFullVolume * static_cast<float>(m_uVolume[1].load()) /
           kFullVolume;
}

void CVolumeControl::Reset()
{
    // The values are stored directly, so sinks stay registered but are not told.
    for (int type : {0, 1}) {
        m_uVolume[type].store(kFullVolume);
        m_bMute[type].store(false);
    }
}

CVolumeControls::CVolumeControls()
    : m_pSharedAudio(std::make_unique<CVolumeControl>(
          testing::MakeDeviceRecord(0, 0, kSharedAudioFriendlyName, kSharedAudioCoreId)))
{}

CVolumeControls& CVolumeControls::Instance()
{
    static CVolumeControls* instance = new CVolumeControls();
    return *instance;
}

CVolumeControl* CVolumeControls::Find(const TavAEdeviceID& device, bool make)
{
    if (device.sCoreID[0] == '\0')
        return nullptr;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Looked up first, so a device marked missing yields null even if it already has a control.
    for (const auto& missing : m_missing) {
        if (missing.first == FlowOf(device) && missing.second == FieldText(device.sCoreID))
            return nullptr;
    }
    for (const auto& control : m_controls) {
        if (FlowOf(control->Record()) == FlowOf(device) && SameCoreId(control->Record(), device))
            return control.get();
    }
    if (!make)
        return nullptr;
    // The vector holds pointers, so its growth does not move the controls handed out. The record
    // of the first request is the one kept.
    m_controls.push_back(std::make_unique<CVolumeControl>(device));
    return m_controls.back().get();
}

float CVolumeControls::GainOf(const TavAEdeviceID& device)
{
    if (device.sCoreID[0] == '\0')
        return 1.0f;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& control : m_controls) {
        if (FlowOf(control->Record()) == FlowOf(device) && SameCoreId(control->Record(), device))
            return control->Gain();
    }
    return 1.0f;
}

void CVolumeControls::SetMissing(int32_t flow, const std::string& coreId, bool missing)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto entry = std::make_pair(flow == 0 ? 0 : 1, coreId);
    // Removing first keeps at most one entry however often a device is marked, so one call with
    // false clears it.
    m_missing.erase(std::remove(m_missing.begin(), m_missing.end(), entry), m_missing.end());
    if (missing)
        m_missing.push_back(entry);
}

void CVolumeControls::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The controls are reset, not freed, as callers may hold pointers to them. ChangesWait keeps
    // its setting.
    m_missing.clear();
    for (const auto& control : m_controls)
        control->Reset();
    m_pSharedAudio->Reset();
    m_iSharedAudioDelay.store(0);
}

CVolumeControl& CVolumeControls::SharedAudio() { return *m_pSharedAudio; }

} // namespace detail
} // namespace tavaudioengine
