#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tavaudioengine/ITAVVolumeControl.h"

namespace tavaudioengine {
namespace detail {

// Runs the volume notifications of every engine, one after the other, on
// one thread of its own.
class CVolumeNotifier {
public:
    // Never destroyed: its thread waits for work until the process ends.
    static CVolumeNotifier& Instance();

    void Post(std::function<void()> work);
    // Returns once everything posted before has run; at once on the
    // notification thread itself.
    void Drain();
    bool OnNotificationThread() const { return std::this_thread::get_id() == m_threadId.load(); }

private:
    CVolumeNotifier() = default;
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_queue;
    bool m_bRunning = false; // a work item runs
    bool m_bStarted = false;
    std::atomic<std::thread::id> m_threadId{};
};

// The volume control of one device of the system. Application and system
// volume and mute act on the device's audio together: the gain is the
// product of both volumes, and either mute silences it.
class CVolumeControl final : public ITAVVolumeControl {
public:
    static constexpr uint32_t kFullVolume = 65535;

    explicit CVolumeControl(const TavAEdeviceID& device);

    int32_t AddSink(ITAVVolumeControlSink* sink) override;
    int32_t RemoveSink(ITAVVolumeControlSink* sink) override;
    int32_t SetVolume(uint32_t volume, TavAEVolumeCtrlType type) override;
    uint32_t GetVolume(TavAEVolumeCtrlType type) override;
    int32_t Mute(TavAEVolumeCtrlType type) override;
    int32_t UnMute(TavAEVolumeCtrlType type) override;
    bool IsMute(TavAEVolumeCtrlType type) override;
    bool IsVolumeSettable(TavAEVolumeCtrlType type) override;
    int32_t GetDevice(TavAEdeviceID* device) override;

    // The factor the device's samples are scaled with (0 when muted).
    float Gain() const;
    // What the system does from outside: changes told to every sink.
    [[nodiscard]] int32_t ChangeVolume(uint32_t volume, TavAEVolumeCtrlType type);
    [[nodiscard]] int32_t ChangeMute(bool mute, TavAEVolumeCtrlType type);
    void RaiseDuck(bool duck);
    void RaiseState(int state);
    void Reset();
    size_t SinkCount();
    const TavAEdeviceID& Record() const { return m_device; }

private:
    // Hands `call` to every sink on the notification thread, each sink
    // locked (LockSink) across its call and never under this control's lock.
    // `bDropSinks`: the sinks told are forgotten before they are told.
    void Notify(std::function<void(ITAVVolumeControlSink&)> call, bool bDropSinks = false);
    // The application's change: the system's, waited for when asked.
    [[nodiscard]] int32_t ApplicationChange(int32_t result);
    static bool ValidType(TavAEVolumeCtrlType type) { return type == 0 || type == 1; }

    const TavAEdeviceID m_device;
    std::atomic<uint32_t> m_uVolume[2] = {{kFullVolume}, {kFullVolume}};
    std::atomic<bool> m_bMute[2] = {{false}, {false}};
    std::mutex m_mutex; // the sinks
    std::vector<ITAVVolumeControlSink*> m_sinks;
};

// Every device's volume control, made on the first request and kept for the
// process's life, so that a pointer handed out never dangles.
class CVolumeControls {
public:
    static CVolumeControls& Instance();

    // The control of the device (by flow and core id); null for an empty
    // core id or a device a test left without one. `make` false: only an
    // existing one.
    CVolumeControl* Find(const TavAEdeviceID& device, bool make);
    // The gain of the device's control; 1 when it has none yet.
    float GainOf(const TavAEdeviceID& device);
    void SetMissing(int32_t flow, const std::string& coreId, bool missing);
    void Reset();

    // The shared-audio device's control and how the device manager hands it
    // out: after `delay` requests once the sharing capture runs; -1 never.
    CVolumeControl& SharedAudio();
    void SetSharedAudioDelay(int delay) { m_iSharedAudioDelay.store(delay); }
    // Whether the application's changes wait for their notifications.
    void SetChangesWait(bool wait) { m_bChangesWait.store(wait); }
    bool ChangesWait() const { return m_bChangesWait.load(); }
    int SharedAudioDelay() const { return m_iSharedAudioDelay.load(); }

private:
    CVolumeControls();
    std::mutex m_mutex;
    std::vector<std::unique_ptr<CVolumeControl>> m_controls;
    std::vector<std::pair<int32_t, std::string>> m_missing;
    std::unique_ptr<CVolumeControl> m_pSharedAudio;
    std::atomic<int> m_iSharedAudioDelay{0};
    std::atomic<bool> m_bChangesWait{false};
};

} // namespace detail
} // namespace tavaudioengine
