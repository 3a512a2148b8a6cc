#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tavaudioengine/TavAECodecInst.h"
#include "tavaudioengine/TavAEChannelStatistics.h"
#include "tavaudioengine/TavAEdeviceID.h"
#include "tavaudioengine/detail/engine_constants.h"
#include "tavaudioengine/device_io.h"
#include "zeq/ZeqDTMFEvent.h"

class ITavAudioEngine;
class ITavAeTransport;
struct AGCOptimalParamData;

// Test controls of the tavaudioengine stand-in. Not for production callers.
namespace tavaudioengine {
namespace testing {

// InitAudioModule calls not yet matched by UninitAudioModule.
int ModuleInitDepth();
// Forgets every audio-module option that SetAudioEngineOption stored.
void ResetModuleOptions();
// Number of calls that currently have a wrapper.
int WrapperCount();

// The system's audio devices as every engine's enumerator reports them.
// Until a test sets its own, the stand-in announces: capture "Built-in
// Microphone" and the capture side of a USB headset; playback "Built-in
// Speakers", the playback side of that headset (both sides named "USB
// Headset", transport 5) and a Bluetooth headphone "Jane's AirPods". The
// first device of each direction is the system default.
void SetDevices(const std::vector<TavAEdeviceID>& capture, const std::vector<TavAEdeviceID>& playback);
// Back to the announced devices, defaults and full records.
void ResetDevices();
std::vector<TavAEdeviceID> AnnouncedCaptureDevices();
std::vector<TavAEdeviceID> AnnouncedPlaybackDevices();
// The default device of a direction (0 capture, 1 playback) by list index;
// an index outside the list leaves the direction without a default.
void SetDefaultDevice(int32_t flow, int index);
// When set, the enumerator writes only the flow, the device id, the
// transport type and the texts of a record, as an engine that knows no more.
void SetPartialRecordFill(bool partial);

// The engine operations whose next calls can be made to fail.
enum class DeviceCall {
    GetPlaybackDevice,
    GetCaptureDevice,
    GetDefaultSpeaker,
    GetDefaultMicrophone,
    EngineGetDeviceEnumerator,
    EngineSetCaptureDevice,
    EngineSetPlayDevice,
    EngineGetCaptureDevice,
    EngineGetPlayDevice,
    EngineDeviceChanged,
};
// The next `count` calls of `call` answer `result` and do nothing else.
void FailNextCall(DeviceCall call, int32_t result, int count = 1);
void ClearFailures();

// Every device call is written into corekit's call journal, for example
// "ITAVDeviceEnumerator::GetCaptureDevice(1)", "ITAVDeviceEnumerator::AddRef",
// "ITavAudioEngine::SetPlayDevice(<core id>)" or
// "ITavAudioEngine::DeviceChanged(2,7,9)".

// Writes a text and its length into a record field (cut to the field less
// its terminator).
template <size_t N>
void SetRecordText(char (&field)[N], uint32_t& length, std::string_view text)
{
    const size_t n = text.size() < N - 1 ? text.size() : N - 1;
    std::memset(field, 0, N);
    if (n)
        std::memcpy(field, text.data(), n);
    length = static_cast<uint32_t>(n);
}

// A record with the given flow, id, friendly name and core id; every other
// field keeps its default.
inline TavAEdeviceID MakeDeviceRecord(int32_t flow, int32_t id, std::string_view friendlyName, std::string_view coreId)
{
    TavAEdeviceID device;
    device.flow = flow;
    device.dwWaveID = id;
    SetRecordText(device.sFriendlyName, device.uFriendlyNameLen, friendlyName);
    SetRecordText(device.sCoreID, device.uCoreIDLen, coreId);
    return device;
}
// The codec records every engine answers in place of its built-in thirteen,
// and the count it reports (the number of records unless set); an index
// outside the records answers -1. ResetCodecRecords restores both.
void SetCodecRecords(const std::vector<TavAECodecInst>& records);
void SetCodecCount(int32_t count);
void ResetCodecRecords();

// What CTavAudioEngineWrapperManager::EnableGatherAudioDriverInfo set last
// (false at start).
bool GatherAudioDriverInfoEnabled();

// The send side: record channels, their transports and codecs, the capture
// device, levels, statistics and the metrics sink.
//
// Every call is written into corekit's call journal by its name and its
// values, channel ids and payload types in decimal, flags as 0 or 1, and no
// parentheses for a call that passes nothing but out-values:
// "ITavAudioEngine::CreateRecordChannel(0)", "...::DeleteRecordChannel(1)",
// "...::RegisterAudioTransport(1)", "...::UnregisterAudioTransport(1)",
// "...::SetDropSeconds(1,1000,1)", "...::GetCodecBandwidth(101)",
// "...::GetEncodeFrameSize(101)", "...::GetCodecVersion(101)",
// "...::SetSendCodec(1,101,0)", "...::ApplySendCodec(1,0)",
// "...::GetCaptureVoiceLevel", "...::GetCaptureVoiceDBLevel",
// "...::GetNoiseLevel", "...::GetAERL", "...::SetSendTrackLabel(7)",
// "...::SetChannelIdentity(1,<identity>)", "...::GetSendStatistics(1)",
// "...::GetAudioStatus(4,0)", "...::GetAdaptiveAudioBandwidthConfig",
// "...::SetAllocatedBandwidth(32000)", "...::InitCallConfig(<call>,0,1)",
// "...::SetQuenAEC(1)", "...::SetDREDEncPerf(1,1)",
// "...::RemoveAudioLocalDataTransport(<location>)",
// "...::RemoveAudioDataExternalProcessing(<location>)", and for the
// metrics sink "CTavAudioMetricsDataSinkInterface::PushMetricsData(14,16)"
// (metric id, size).
//
// The next `count` calls of the operation `name` (as journaled, without
// values: "SetSendCodec", "PushMetricsData") on any engine answer `result`
// and do nothing else; they are journaled all the same. Out-values stay as
// the caller set them. The engine's start, "Init" (not journaled), fails the
// same way and leaves the engine stopped.
void FailNextEngineCall(const std::string& name, int32_t result, int count = 1);
void ClearEngineCallFailures();
// The capture platform calls are journaled the same way and fail by name:
// "ITavAudioEngine::SetExternalCapturePlatform(1)" (0 for null),
// "...::StopRecord", "...::StartRecord", "...::GetExternalCaptureDevice",
// "AudioChannelManagerInterface::CreateCaptureChannel(0)",
// "...::SetCaptureChannelCodec(101)" (the payload type, -1 for null),
// "DeviceManagerInterface::SetFormat(48000,1,32)" (rate, channels, bits as
// handed), "...::SetCaptureMode(0)".

// The capture-path switches an engine keeps by name (0 or the default when
// never set, or for an engine of another framework): "BNR", "LessEcho",
// "DelayEstEx", "JointNLP", "DigitalVolume", "MusicMode", "Dump#<type>" and
// so on.
int64_t KeptEngineValue(ITavAudioEngine* engine, const std::string& name, int64_t defaultValue = 0);

// Every switch of the engine and its channel manager, by the name of its
// setter, and whether it acts on every value (true) or takes only the
// setting the engine runs with and refuses the others (false). The switch
// table of docs/platform.md and its test walk the same list.
struct EngineSwitch {
    const char* name;
    bool acts;
};
const std::vector<EngineSwitch>& EngineSwitches();
// The AGC tuning record the channel manager was last given.
bool LastAGCParamData(ITavAudioEngine* engine, AGCOptimalParamData& out);
// The texts GetEngineOption writes for the hexel encoder (1003) and decoder
// (1005) versions.
using detail::kHexelEncoderVersion;
using detail::kHexelDecoderVersion;

// The engine's capture device hears the engine's own playback, as a room
// gives it back: `delayMs` (up to 1000) after it was played, attenuated by
// `attenuationDb` (0 or below). The delay counts on the devices' clock, so
// under manual pacing it holds when the audio is advanced at most `delayMs`
// at a time. 0, or -1 (nothing changed) outside those or for an engine of
// another framework. Off again with CaptureDeviceEchoOff.
int32_t SetCaptureDeviceEcho(ITavAudioEngine* engine, uint32_t delayMs, double attenuationDb);
void CaptureDeviceEchoOff(ITavAudioEngine* engine);

// The capture path's processing of an engine's send side on its own, for
// benchmarks: the same object and far-end queue the send side runs, with
// echo cancelling, noise suppression and gain control switched as asked.
class CaptureProcessingProbe {
public:
    explicit CaptureProcessingProbe(uint32_t rate);
    ~CaptureProcessingProbe();
    CaptureProcessingProbe(const CaptureProcessingProbe&) = delete;
    CaptureProcessingProbe& operator=(const CaptureProcessingProbe&) = delete;

    void Switch(bool echoCancelling, bool noiseSuppression, bool gainControl);
    // A block the playback device played (the far end).
    void Played(const int16_t* block, size_t count);
    // A captured 10 ms block, processed in place; false when untouched.
    bool Process(int16_t* block, size_t count);

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

// How the devices of every engine are paced. RealTime: a thread per
// running capture device delivers a 10 ms block every 10 ms. Manual: no
// thread; blocks are delivered only by AdvanceAudio, on the caller's
// thread. Switching lets running devices go on in the new mode.
enum class AudioPacing { RealTime, Manual };
void SetAudioPacing(AudioPacing pacing);
AudioPacing GetAudioPacing();
// Manual pacing: lets `milliseconds` pass for every running paced device of
// every engine, the capture devices first, then the playback devices, a
// device at a time, block by block. Time below one block is kept for the
// next call. The number of 10 ms blocks recorded and played; 0 in
// RealTime.
int AdvanceAudio(uint32_t milliseconds);

// Makes the engine send an out-of-band DTMF event through the transport of
// a record channel, as an engine does when told to; the call does not
// overlap the channel's packets. The transport's answer, or -1 without
// stand-in engine, channel or transport.
int32_t SendDTMFThroughChannel(ITavAudioEngine* engine, int32_t channelId, zeq::ZeqDTMFEvent event, int16_t volume,
                               int16_t durationMs);

// What a record channel of an engine knows.
struct RecordChannelState {
    bool bCapturing = false;
    ITavAeTransport* transport = nullptr;
    int32_t iSendPayloadType = -1;    // the codec it encodes with
    int32_t iPendingPayloadType = -1; // a delayed switch waiting for ApplySendCodec
    uint32_t uDropMs = 0;
    bool bDropEnabled = false;
    uint64_t uIdentity = 0;
    uint32_t uBitRate = 0; // the encoder's bit rate (Opus), bits per second
    uint32_t uPacketsSent = 0;
    uint32_t uBytesSent = 0;
    bool bVBR = true; // the encoder's behaviour it was told
    bool bFEC = false;
    // The encoder's own in-band FEC switch and expected loss in percent;
    // -1 for a codec without (G.711).
    int iEncoderFEC = -1;
    int iEncoderExpectedLoss = -1;
    bool bVAD = false;                  // silent frames are left out
    uint32_t uEncodedBandwidthRate = 0; // 0: the codec's own bandwidth
};
// False for a channel the engine does not have or an engine of another
// framework.
bool FindRecordChannel(ITavAudioEngine* engine, int32_t channelId, RecordChannelState& out);
int RecordChannelCount(ITavAudioEngine* engine);

// What an engine keeps of its call's send side.
struct EngineSendState {
    uint32_t uTrackLabel = 0;
    uint32_t uAllocatedBandwidth = 0; // 0 until set
    bool bQuenAEC = false;
    bool bCallConfigured = false;
    uint32_t uCallId = 0;
    int32_t iSessionType = 0;
    int32_t iDirection = 0;
    bool bCaptureRunning = false; // the capture device records
};
bool GetEngineSendState(ITavAudioEngine* engine, EngineSendState& out);

// The records pushed to an engine's metrics sink, oldest first.
struct PushedMetric {
    int32_t metricId = 0;
    std::vector<uint8_t> record;
};
std::vector<PushedMetric> PushedMetrics(ITavAudioEngine* engine);
void ClearPushedMetrics(ITavAudioEngine* engine);

// The receive side: playback channels, their jitter buffers, and the
// playback device that mixes them.
//
// Every call is journaled like the send side's: "...::CreatePlaybackChannel",
// "...::DeletePlaybackChannel(1)", "...::SetPlayChannelBufferTime(1,20,200)",
// "...::SetPlayChannelVolume(65535,1,1)", "...::SetPlayChannelIdentity(1,<identity>)",
// "...::PushReceivedPacket(1,<sequence>,<payload type>,<flag>)",
// "...::GetPlayoutTimestamp(1)", "...::GetRTXStartingSeq(1,<rtt>)",
// "...::SetAvSyncAction(1,<action>,<direction>,<value>)",
// "...::GetPlayChannelStatistics(1)", "...::GetPlayChannelInfo(1)",
// "...::GetPlayChannelConcealmentStat(1)", "...::GetConcealmentMetrics(1)",
// "...::TickPlayChannel(1)", "...::PausePlayback(1)",
// "...::SetCsi4Playback(<count>,<enable>)", "...::ResetCsiStatus4Playback",
// "...::SetCsi4Stream(<count>,<enable>,<ssrc>)", "...::ResetCsiStatus4Stream",
// and the enumerator's "ITAVDeviceEnumerator::GetPlaybackDeviceCount".
// FailNextEngineCall applies to all of them but the two queries that
// answer a record (GetPlayChannelInfo, GetPlayChannelConcealmentStat).
//
// The playback tuning calls and the measurements are journaled the same
// way: "...::GetPlayChannelVolume(1,1)" (type, channel),
// "...::GetPlaybackVoiceDBLevel(-1)", "...::GetFrameSNR(1)",
// "...::GetPlaybackEnergy(1)", "...::SetHRTFStatus(1)", "...::GetHRTFStatus",
// "...::SetPlaybackCodecInst(0,101)" (reserved, payload type),
// "...::SetPlaybackAngle(45,3)", "...::GetPlayChannelJitter(1)",
// "...::GetPlayChannelE2EDelay(1)", "...::GetRxSpeechEnhancementsStats(1)",
// and the channel manager's "AudioChannelManagerInterface::SetPlaybackNREnable(1)",
// "...::GetPlaybackNREnable", "...::EnableSELMO(1)", "...::GetSELMOStatus";
// FailNextEngineCall applies to each of them by that name. The playback
// channels measure on the playout clock, the nominal time of the playback
// device's blocks (its start plus 10 ms a block, also under manual
// pacing): the words of TavAEPlayChannelJitter, and the delay from the
// capture time a packet carries (the sender's engine data at 0x40 of the
// received-packet record) to the playout of its first sample, the codec's
// look-ahead included (Opus: 312 samples, 6.5 ms). The interarrival jitter
// takes each packet's arrival when PushReceivedPacket is called: the
// utility framework's clock in real time, under manual pacing the playback
// device's start plus the time AdvanceAudio gave it.
//
// A packet that comes after its playout time makes the channel's target
// delay grow to what would have held it and a frame more: when nothing
// after it has played, the play position moves back to it and it plays
// (the audio concealed meanwhile is the longer delay); otherwise it is
// refused as late and the longer delay is concealed in before the next
// audio. After a second of playout without a late packet in which the
// buffer always held more than a frame, the grown delay goes as far as the
// buffer could spare it, and whatever the buffer held above the target all
// that second is taken out: decoded frames play up to 5 % faster (50 ms a second), and silent
// frames (comfort noise, or decoded audio within ±32 of zero) are cut short
// or dropped whole.
//
// A packet further ahead of the play position than the largest buffer time
// (and than what a starved playback device owes, see StallPlayback) means
// the playout lags the stream: the oldest buffered packets are discarded so
// that the newest plays after the target delay. A packet the full buffer
// has no slot for is refused as beyond the buffer. When a stream that ran
// dry resumes (the next sequence number of the same source, after voice),
// the silence played while the channel waited for it counts as concealed.

// The buffer times of a channel that SetPlayChannelBufferTime did not set
// (-1), and the delay it aims at (kept within the two).
using detail::kDefaultPlayBufferMinMs;
using detail::kDefaultPlayBufferMaxMs;
using detail::kDefaultPlayBufferTargetMs;
// Received packets one channel buffers at most, and the largest payload it
// takes.
using detail::kPlayBufferSlots;
using detail::kPlayBufferMaxPayload;
// Concealment of a second above this makes it severely concealed.
using detail::kSevereConcealmentMsPerSecond;

// What a playback channel of an engine knows.
struct PlaybackChannelState {
    int32_t iBufferMinMs = -1; // as set; -1 the default
    int32_t iBufferMaxMs = -1;
    uint32_t uTargetDelayMs = 0; // the delay it aims at, sync offset included
    int32_t iSyncOffsetMs = 0;   // from SetAvSyncAction
    uint32_t uVolume = 65535;
    uint64_t uIdentity = 0;
    int32_t iPayloadType = -1; // of the last packet taken
    uint32_t uSsrc = 0;
    uint32_t uCsi = 0;      // of the last packet taken
    bool bPlaying = false;  // buffering is done and audio plays out
    bool bHeard = true;     // passes the CSI filters
    uint32_t uBuffered = 0; // packets waiting in the buffer
    uint32_t uPacketsTaken = 0;
    uint32_t uPacketsRefused = 0;
    uint32_t uPacketsPlayed = 0;
    uint32_t uBlocksPlayed = 0; // 10 ms blocks the device took
};
// False for a channel the engine does not have or an engine of another
// framework.
bool FindPlaybackChannel(ITavAudioEngine* engine, int32_t channelId, PlaybackChannelState& out);
int PlaybackChannelCount(ITavAudioEngine* engine);

// What an engine keeps of its playback as a whole.
struct EnginePlaybackState {
    bool bDeviceRunning = false; // the playback device plays
    bool bPaused = false;
    bool bCsiFilter = false; // a playback CSI filter is set
    std::vector<uint32_t> csiFilter;
    std::vector<uint32_t> streamFilterSsrcs; // streams with a CSI list of their own
    uint32_t uBlocksPlayed = 0;              // 10 ms blocks since the engine was made
};
bool GetEnginePlaybackState(ITavAudioEngine* engine, EnginePlaybackState& out);

// Starves the engine's playback thread: its device delivers no block for
// the next `milliseconds` (up to kLongestPlaybackStallMs) of its time, then
// every block it owes at once, as a thread that gets the processor back.
// Under manual pacing the time is what AdvanceAudio gives; in real time the
// pacing thread sleeps. Meanwhile the channels know how far the device is
// behind and keep the packets it will play. 0, or -1 for an engine of
// another framework or a longer stall.
constexpr uint32_t kLongestPlaybackStallMs = 10000;
int32_t StallPlayback(ITavAudioEngine* engine, uint32_t milliseconds);

} // namespace testing
} // namespace tavaudioengine

// Devices opened through an engine's DeviceManagerInterface.
#include "tavaudioengine/ITavAudioEngine.h"

namespace tavaudioengine {
namespace testing {

// The device manager operations whose next calls can be made to fail.
enum class DeviceManagerCall {
    InitDevice,
    SetExclusiveMode,
    SetCaptureDeviceFlag,
    SetPlaybackDeviceFlag,
    OpenDevice,
    CloseDevice,
    SetDeviceFormat,
};
// The next `count` calls of `call` (on any engine) answer `result` and do
// nothing else; they are journaled all the same.
void FailNextDeviceManagerCall(DeviceManagerCall call, int32_t result, int count = 1);
void ClearDeviceManagerFailures();
// Called on the calling thread by every device manager call, after it is
// journaled and before it takes a failure set up above or does anything
// else, with the device it names (null for the flag calls). Lets a test
// run another thread's calls while this one stands at a chosen point.
// An empty hook, or ClearDeviceManagerFailures, removes it.
using DeviceManagerCallHook = std::function<void(DeviceManagerCall, const TavAEdeviceID*)>;
void SetDeviceManagerCallHook(DeviceManagerCallHook hook);

// Every device manager call is journaled, the device written as
// "<core id>,<dwWaveID>,<flow>" and a handler as "handler" or "null":
// "DeviceManagerInterface::InitDevice(mic,3,0)",
// "DeviceManagerInterface::SetExclusiveMode(mic,3,0,1)",
// "DeviceManagerInterface::SetCaptureDeviceFlag(0)",
// "DeviceManagerInterface::OpenDevice(mic,3,0,handler)",
// "DeviceManagerInterface::CloseDevice(mic,3,0,null)",
// "DeviceManagerInterface::SetDeviceFormat(mic,3,0)".
//
// Rules of the stand-in: a device opens only after InitDevice and only once
// until it is closed; a close needs the handler the device was opened with.
// A refused open or close answers -1 and changes nothing.

// What one engine's device manager knows of a device (keyed by core id,
// device id and flow).
struct OpenedDevice {
    bool bInitialised = false;
    bool bOpen = false;
    bool bExclusive = false;
    TavWaveFormat format{};           // the last format of InitDevice or SetDeviceFormat
    DeviceHandler* handler = nullptr; // while open
};
// False for a device the manager never saw or a manager of another engine.
bool FindOpenedDevice(DeviceManagerInterface& manager, const TavAEdeviceID& device, OpenedDevice& out);
// The last device flag of a direction (0 capture, 1 playback).
bool DeviceFlag(DeviceManagerInterface& manager, int32_t flow);
// One block of an open playback device as the engine's playback thread
// pulls it: the provider's GetData into `block` (its size is the length) in
// the device's format. -1 when the device is not open with a provider.
int PullPlayback(DeviceManagerInterface& manager, const TavAEdeviceID& device, std::vector<uint8_t>& block);
// One captured block handed to the sink of an open capture device; -1 when
// the device is not open with a sink.
int32_t PushCapture(DeviceManagerInterface& manager, const TavAEdeviceID& device, const uint8_t* data, uint32_t length,
                    uint32_t timestamp);
// A device opened with a handler runs as the call's devices do (paced by
// SetAudioPacing, stepped by AdvanceAudio under manual pacing): a capture
// device hands the capture signal to its sink's SendData every 10 ms in the
// format it was opened with (16-bit or 32-bit float, the mono signal on
// every channel, stamped in milliseconds of the utility framework's clock);
// a playback device pulls its provider's GetData every 10 ms. What an open
// playback device played since the last take, mono 16-bit (the first
// channel) at its rate; -1 (out left empty) when it does not run. Tests that
// step a device by hand with PullPlayback or PushCapture set manual pacing
// and leave the audio alone.
int32_t TakeDevicePlayedAudio(DeviceManagerInterface& manager, const TavAEdeviceID& device, WavAudio& out);

} // namespace testing
} // namespace tavaudioengine

namespace tavaudioengine {
namespace testing {
// The next `count` CreateWavFileIOInst calls make nothing (the out pointer
// stays null).
void FailNextWavFileIOCreations(int count = 1);

// Volume controls: one per device of the system (by flow and core id),
// kept for the process's life; application (type 0) and system (type 1)
// volume, 0 to 65535 (65535 at start), and mute. Both volumes scale what
// the device captures or plays, and either mute silences it. Every change
// reaches the control's sinks on the engine's volume notification thread.

// The shared-audio device: the control the device manager's
// GetVolumeControl hands out while an engine's sharing capture runs.
using detail::kSharedAudioCoreId;
using detail::kSharedAudioFriendlyName;

// Changes as the system makes them (sinks told when the value changes);
// -1 for a type other than 0 and 1, a volume above 65535 or a device left
// without a control.
int32_t RaiseVolumeChange(int32_t flow, const std::string& coreId, uint32_t volume, int32_t type);
int32_t RaiseMuteChange(int32_t flow, const std::string& coreId, bool mute, int32_t type);
// Duck (true) or unduck notifications, and device state changes (0 gone),
// to the sinks of the device's control. A device that goes leaves its
// control without sinks. The controls' RemoveSink calls are journaled
// ("ITAVVolumeControl::RemoveSink(<core id>)").
void RaiseDuck(int32_t flow, const std::string& coreId, bool duck);
void RaiseDeviceState(int32_t flow, const std::string& coreId, int state);
// A device whose control the enumerator does not hand out.
void SetNoVolumeControl(int32_t flow, const std::string& coreId, bool none);
uint32_t DeviceVolume(int32_t flow, const std::string& coreId, int32_t type);
bool DeviceMuted(int32_t flow, const std::string& coreId, int32_t type);
size_t VolumeSinkCount(int32_t flow, const std::string& coreId);
// Returns once every notification raised so far has been delivered.
void WaitForVolumeNotifications();
// The application's SetVolume, Mute and UnMute of a control return only
// once the sinks have been told (as an engine that calls back before it
// returns); off by default, and off again with ResetVolumeControls.
void SetVolumeChangesWaitForSinks(bool wait);
// Every control back to full volume and unmuted, every device with a
// control, no shared-audio delay (sinks stay).
void ResetVolumeControls();
// Requests of the shared-audio control, after the sharing capture started,
// that answer none first; -1: never one.
void SetSharedAudioControlDelay(int requests);
// Whether the channel manager of an engine mutes the shared-audio capture.
bool SharingMuted(ITavAudioEngine* engine);

// The channel manager's sharing channel (-1 before any); asking its
// registered sender for the time difference of a packet as the engine does
// (the sender's answer, -1 without one); what GetSharingStatistic answers;
// the record GetSharingSendStatistics writes in place of the channel's own
// figures; and what the manager keeps: "SharingEC", "SharingTransportMode",
// "ContentAudioSubscribeStereo".
int32_t SharingChannelId(ITavAudioEngine* engine);
int32_t AskSharingTimeDiff(ITavAudioEngine* engine, uint32_t timestamp, int32_t& diff);
void SetSharingStatisticValue(ITavAudioEngine* engine, uint32_t value);
void SetSharingSendStatistics(ITavAudioEngine* engine, const TavAEChannelStatistics& stats);
int64_t KeptSharingValue(ITavAudioEngine* engine, const std::string& name, int64_t defaultValue = 0);

// The shared-audio capture (started and stopped by the wrapper's
// StartAudioSharing and StopAudioSharing, as users count): a device of its
// own records the system-audio signal (device_io.h) in 10 ms blocks, paced
// as the capture devices are; each block goes through tap 5 and processing
// location 3, is silenced by the sharing mute and scaled by the shared-audio
// device's volume control, and the sharing channel encodes it with the
// sharing codec and hands every packet to its transport. Before each packet,
// while a sender is registered (SetAudioSyncInterface), the engine asks it
// DecideTimeDiff with the packet's capture time in ms and keeps the answer.
bool SharingCaptureRunning(ITavAudioEngine* engine);
struct SharingTimeDiffs {
    uint32_t uAsked = 0;
    uint32_t uLastTimestamp = 0;
    int32_t iLastAnswer = 0;
    int32_t iLastDiff = 0;               // as the sender left it (0 when it wrote none)
    std::map<int32_t, uint32_t> answers; // how often each answer came
};
// All zero for an engine of another framework.
SharingTimeDiffs SharingTimeDiffsOf(ITavAudioEngine* engine);

} // namespace testing
} // namespace tavaudioengine
