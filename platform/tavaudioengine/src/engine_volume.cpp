// The volume half of the stand-in engine: every device's volume control,
// the device-level volumes and pauses, the shared-audio device that the
// device manager hands out while sharing runs, and the sharing mute.
#include <string>

#include "audio_engine.h"
#include "corekit/testing.h"
#include "device_enumerator.h"
#include "engine_calls_journal.h"
#include "system_devices.h"
#include "volume_controls.h"

namespace tavaudioengine {
namespace detail {

namespace {
constexpr int32_t kFail = -1;
// Tested before anything else in DeviceLevelControl; other kinds are passed to Current() as a
// flow.
constexpr int32_t kSharedAudioKind = 2;

// T is deduced from both arguments, so pointer and value must agree exactly in type;
// GetDeviceLevelVolume casts its unsigned volume for that reason. A null `out` fails with nothing
// written.
template <class T>
int32_t WriteOut(T* out, T value)
{
    if (!out)
        return kFail;
    *out = value;
    return 0;
}
} // namespace

int32_t CDeviceEnumerator::GetVolumeControl(const TavAEdeviceID& device, ITAVVolumeControl** control, int32_t flag)
{
    // Recorded ahead of the null check, so a call that fails on its arguments still shows in the
    // journal. Asking JournalActive first saves building the text when no one is recording.
    if (corekit::testing::JournalActive())
        corekit::testing::RecordCall("ITAVDeviceEnumerator::GetVolumeControl(" + FieldText(device.sCoreID) + "," +
                                     std::to_string(flag) + ")");
    // A flag of exactly 1 becomes true for Find; 0, 2 or a negative flag becomes false. When Find
    // gives null, the caller's pointer is set to null as well as the call failing.
    if (!control)
        return kFail;
    *control = CVolumeControls::Instance().Find(device, flag == 1);
    return *control ? 0 : kFail;
}

uint32_t CDeviceEnumerator::ReleaseEnumerator()
{
    if (corekit::testing::JournalActive())
        corekit::testing::RecordCall("ITAVDeviceEnumerator::ReleaseEnumerator");
    // Comes last because it may end this object; no member is touched afterwards.
    return Release();
}

// Hands out the shared-audio control while sharing runs, after a settable number of failed
// requests. With a delay of 2, fetch_add returns 0 and 1 for the first two requests, which fail,
// and 2 for the third, which succeeds. A delay of 0 succeeds at once.
int32_t CDeviceManager::GetVolumeControl(ITAVVolumeControl** control)
{
    if (corekit::testing::JournalActive())
        corekit::testing::RecordCall("DeviceManagerInterface::GetVolumeControl");
    if (!control)
        return kFail;
    *control = nullptr;
    CVolumeControls& controls = CVolumeControls::Instance();
    // The count restarts when a request arrives while sharing is off, not at the moment sharing
    // stops.
    if (!m_pEngine || !m_pEngine->SharingRunning()) {
        m_nSharedAudioAsks.store(0);
        return kFail;
    }
    const int delay = controls.SharedAudioDelay();
    // A negative delay refuses each request, and the short circuit then leaves the count as it
    // was.
    if (delay < 0 || m_nSharedAudioAsks.fetch_add(1) < delay)
        return kFail;
    *control = &controls.SharedAudio();
    return 0;
}

int32_t CChannelManager::SetSharingMute(bool mute)
{
    return JournaledCall(
        "AudioChannelManagerInterface::", "SetSharingMute",
        [&] {
            m_bSharingMute.store(mute);
            return 0;
        },
        mute);
}

bool CChannelManager::GetSharingMute()
{
    if (corekit::testing::JournalActive())
        corekit::testing::RecordCall("AudioChannelManagerInterface::GetSharingMute");
    return m_bSharingMute.load();
}

// Sets a flag and leaves the device's volume and mute alone. DeviceGain answers 0 for flow 0 while
// it is set, so resuming brings back whatever gain the control holds by then.
int32_t CTavAudioEngine::PauseCapture(bool pause)
{
    return EngineCall(
        "PauseCapture",
        [&] {
            m_bCapturePaused.store(pause);
            return 0;
        },
        pause);
}

int32_t CTavAudioEngine::GetPlaybackPaused(bool* paused)
{
    return EngineCall("GetPlaybackPaused", [&] { return WriteOut(paused, m_receiveSide.State().bPaused); });
}

// Null when Current() finds no device for the kind or Find has no control for it; both callers
// turn that into kFail.
CVolumeControl* CTavAudioEngine::DeviceLevelControl(int32_t kind)
{
    if (kind == kSharedAudioKind)
        return &CVolumeControls::Instance().SharedAudio();
    TavAEdeviceID device;
    if (Current(kind, &device) != 0)
        return nullptr;
    return CVolumeControls::Instance().Find(device, true);
}

int32_t CTavAudioEngine::SetDeviceLevelVolume(int32_t volume, int32_t kind)
{
    // Checked while still signed: a volume of -1 cast to uint32_t would turn into 4294967295.
    if (volume < 0 || volume > static_cast<int32_t>(CVolumeControl::kFullVolume))
        return kFail;
    CVolumeControl* control = DeviceLevelControl(kind);
    // Set and get both use TAVAE_VOLUME_SYSTEM, so they must change together for a volume to read
    // back as it was set.
    return control ? control->ChangeVolume(static_cast<uint32_t>(volume), TAVAE_VOLUME_SYSTEM) : kFail;
}

int32_t CTavAudioEngine::GetDeviceLevelVolume(int32_t* volume, int32_t kind)
{
    CVolumeControl* control = DeviceLevelControl(kind);
    return control ? WriteOut(volume, static_cast<int32_t>(control->GetVolume(TAVAE_VOLUME_SYSTEM))) : kFail;
}

float CTavAudioEngine::DeviceGain(int32_t flow)
{
    // Asked before the device is looked up, so a paused capture has gain 0 even when there is no
    // current device.
    if (flow == 0 && m_bCapturePaused.load())
        return 0.0f;
    TavAEdeviceID device;
    // Without a current device the signal keeps its level, since a gain of 1 changes nothing.
    if (Current(flow, &device) != 0)
        return 1.0f;
    return CVolumeControls::Instance().GainOf(device);
}

} // namespace detail

namespace testing {

namespace {
// The control of a device the system lists (by its full record), else of a
// record with only flow and core id.
detail::CVolumeControl* ControlOf(int32_t flow, const std::string& coreId)
{
    // Looked up afresh on each call, so the answer follows the system's list as it stands. A
    // listed device is preferred even over the shared-audio id, and an entry that cannot be read
    // is passed over.
    detail::CSystemDevices& devices = detail::CSystemDevices::Instance();
    const int32_t count = devices.Count(flow);
    for (int32_t index = 0; index < count; ++index) {
        TavAEdeviceID device;
        if (devices.Device(flow, index, &device) == 0 && detail::FieldText(device.sCoreID) == coreId)
            return detail::CVolumeControls::Instance().Find(device, true);
    }
    if (coreId == kSharedAudioCoreId)
        return &detail::CVolumeControls::Instance().SharedAudio();
    return detail::CVolumeControls::Instance().Find(MakeDeviceRecord(flow, 0, coreId, coreId), true);
}
} // namespace

// Takes the type as a plain integer and passes the volume on without the range check of
// SetDeviceLevelVolume. -1 means no control was found; otherwise the result is that of
// ChangeVolume.
int32_t RaiseVolumeChange(int32_t flow, const std::string& coreId, uint32_t volume, int32_t type)
{
    detail::CVolumeControl* control = ControlOf(flow, coreId);
    return control ? control->ChangeVolume(volume, static_cast<TavAEVolumeCtrlType>(type)) : -1;
}

int32_t RaiseMuteChange(int32_t flow, const std::string& coreId, bool mute, int32_t type)
{
    detail::CVolumeControl* control = ControlOf(flow, coreId);
    return control ? control->ChangeMute(mute, static_cast<TavAEVolumeCtrlType>(type)) : -1;
}

void RaiseDuck(int32_t flow, const std::string& coreId, bool duck)
{
    if (detail::CVolumeControl* control = ControlOf(flow, coreId))
        control->RaiseDuck(duck);
}

void RaiseDeviceState(int32_t flow, const std::string& coreId, int state)
{
    if (detail::CVolumeControl* control = ControlOf(flow, coreId))
        control->RaiseState(state);
}

void SetNoVolumeControl(int32_t flow, const std::string& coreId, bool none)
{
    detail::CVolumeControls::Instance().SetMissing(flow, coreId, none);
}

uint32_t DeviceVolume(int32_t flow, const std::string& coreId, int32_t type)
{
    detail::CVolumeControl* control = ControlOf(flow, coreId);
    // All bits set stands for "no control", so that it cannot be confused with a volume of 0.
    return control ? control->GetVolume(static_cast<TavAEVolumeCtrlType>(type)) : 0xFFFFFFFFu;
}

bool DeviceMuted(int32_t flow, const std::string& coreId, int32_t type)
{
    detail::CVolumeControl* control = ControlOf(flow, coreId);
    // A device without a control reads the same as one that is not muted.
    return control && control->IsMute(static_cast<TavAEVolumeCtrlType>(type));
}

size_t VolumeSinkCount(int32_t flow, const std::string& coreId)
{
    detail::CVolumeControl* control = ControlOf(flow, coreId);
    return control ? control->SinkCount() : 0;
}

void WaitForVolumeNotifications() { detail::CVolumeNotifier::Instance().Drain(); }

void SetVolumeChangesWaitForSinks(bool wait) { detail::CVolumeControls::Instance().SetChangesWait(wait); }

void ResetVolumeControls()
{
    // Waiting is switched off and the notifier drained before Reset, so that notifications already
    // queued are dealt with while the old controls are still in place.
    SetVolumeChangesWaitForSinks(false);
    WaitForVolumeNotifications();
    detail::CVolumeControls::Instance().Reset();
}

void SetSharedAudioControlDelay(int requests) { detail::CVolumeControls::Instance().SetSharedAudioDelay(requests); }

// False for a null engine or one of another class. It asks through GetSharingMute, so the question
// itself enters the journal when one is active.
bool SharingMuted(ITavAudioEngine* engine)
{
    auto* own = dynamic_cast<detail::CTavAudioEngine*>(engine);
    return own && own->ChannelManager().GetSharingMute();
}

} // namespace testing
} // namespace tavaudioengine
