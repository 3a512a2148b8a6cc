#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "tavaudioengine/AudioConcealmentInfo.h"
#include "tavaudioengine/ITAVDeviceEnumerator.h"
#include "tavaudioengine/TavAEMetrics.h"
#include "zeq/AdaptiveAudioBWConfig.h"
#include "tavaudioengine/TavAEdeviceID.h"
#include "tavaudioengine/DeviceHandler.h"
#include "tavaudioengine/TavWaveFormat.h"
#include "tavaudioengine/TavAEChannelStatistics.h"
#include "tavaudioengine/AudioSyncInterface.h"
#include "tavaudioengine/TavAECodecInst.h"
#include "tavaudioengine/TavAEPlayChannelInfo.h"
#include "tavaudioengine/TavAEPlayChannelJitter.h"
#include "tavaudioengine/TavAERecvPacket.h"

class ITavAudioEngineSink;
class ITavAeTransport;
class ITavAeAudioDataExternalTransport;
class ITavAeMediaExternalProcessing;
class ITavAeAudioPlayPlatform;
class ITavAeAudioCapturePlatform;
class ITAVVolumeControl;

// Results of a device selection besides 0 and -1.
constexpr int32_t kTavAEDeviceNotFound = 0x46014162;   // not in the system's device list
constexpr int32_t kTavAEDeviceWrongFlow = 0x46014163;  // a capture device for playback or the reverse
constexpr int32_t kTavAEDeviceOpenFailed = 0x46014167; // the device would not open
// A playback channel that cannot take a received packet.
constexpr int32_t kTavAEPacketRefused = -100;
// A playback channel that has had no packet yet has no statistics.
constexpr int32_t kTavAENoPlayStatistics = 0x46004124;

struct TavAECodecInst;

// The per-call audio engine. Results: 0 success, -1 failure unless told.
class ITavAudioEngine {
public:
    virtual ~ITavAudioEngine() = default;
    virtual int32_t Init() = 0;
    virtual int32_t Terminate() = 0;
    virtual int32_t GetSampleRate() = 0;
    // Hands out the engine's device enumerator with one reference for the
    // caller; on failure the pointer is left null.
    virtual int32_t GetDeviceEnumerator(ITAVDeviceEnumerator** ppEnumerator) = 0;
    // Selects the device the engine captures from or plays to.
    virtual int32_t SetCaptureDevice(const TavAEdeviceID* device) = 0;
    virtual int32_t SetPlayDevice(const TavAEdeviceID* device) = 0;
    // Fills the record of the device in use: the selected one, else the
    // system default of that direction.
    virtual int32_t GetCaptureDevice(TavAEdeviceID* device) = 0;
    virtual int32_t GetPlayDevice(TavAEdeviceID* device) = 0;
    // The application's word that the devices changed; the engine re-reads
    // them as the type says.
    virtual int32_t DeviceChanged(int32_t type, int32_t deviceValue, int32_t moreValue) = 0;
    // The codecs the engine offers: their number, and the record of one of
    // them (-1 when the engine has no record for the index).
    virtual int32_t GetCodecCount() = 0;
    virtual int32_t GetCodecByIndex(int32_t index, TavAECodecInst& codec) = 0;
    // The engine's events go to the sink until it is removed; the engine
    // holds it only while it calls it. -1 for a null sink, one already added
    // (Add) or one that is not (Remove).
    virtual int32_t AddAudioEngineSink(ITavAudioEngineSink* sink) = 0;
    virtual int32_t RemoveAudioEngineSink(ITavAudioEngineSink* sink) = 0;

    // Start-up values of a new engine. The engine keeps each value; the
    // getters below answer what was set.
    virtual int32_t SetStartupFlag(bool flag) = 0;
    virtual int32_t SetIOSVPIOEnable(bool enable) = 0;
    virtual int32_t EnableReserveDelayForRTX(int32_t value) = 0;
    virtual int32_t SetUseAAudioV4(bool use) = 0;
    virtual int32_t SetEngineMode(int32_t mode) = 0;
    // Whether the echo-canceller type is set through the channel manager.
    virtual bool IsChannelManagerEnabled() = 0;
    virtual bool HasNoDeviceEnumerator() = 0;
    // The engine reads the capture raw-data flag and may write its own
    // choice back, during this call only.
    virtual int32_t SyncCaptureRawDataEnable(bool* enable) = 0;
    // Digital gain control of the playback side and of one side of the
    // capture path (side 1 the microphone), per type.
    virtual int32_t GetSpeakerDAGCStatus(bool* enable, int32_t type) = 0;
    virtual int32_t SetSpeakerDAGCStatus(bool enable, int32_t type) = 0;
    virtual int32_t GetAGCEnable(bool* enable, int32_t side, int32_t type) = 0;
    virtual int32_t SetAGCEnable(bool enable, int32_t side, int32_t type) = 0;
    virtual int32_t EnableAutoAudioDucking(const bool& enable) = 0;
    // Engine options as raw bytes per option id; a get needs the size the
    // option was set with.
    virtual int32_t SetOption(int32_t option, void* value, uint32_t size) = 0;
    virtual int32_t GetOption(int32_t option, void* value, uint32_t size) = 0;

    // Audio settings of the call.
    virtual int32_t SetPlaybackCNGFlag(bool enable) = 0;
    virtual int32_t GetPlaybackCNGFlag(bool* enable) = 0;
    virtual int32_t SetBypassPlaybackNR(bool bypass) = 0;
    virtual int32_t GetBypassPlaybackNR(bool* bypass) = 0;
    virtual int32_t EnableStereoTSM(bool enable) = 0;
    virtual int32_t IsStereoTSMEnabled(bool* enable) = 0;
    virtual int32_t SetAudioStaticPerfLevel(int32_t level) = 0;
    virtual int32_t GetAudioStaticPerfLevel() = 0;
    virtual int32_t SetEnableRxCallBNR(bool enable) = 0;
    virtual int32_t GetEnableRxCallBNR(bool* enable) = 0;
    virtual int32_t SetPlaybackCapabilityBNR(bool enable) = 0;
    virtual int32_t GetPlaybackCapabilityBNR(bool* enable) = 0;
    virtual int32_t SetPlaybackCapabilityBWE(bool enable) = 0;
    virtual int32_t GetPlaybackCapabilityBWE(bool* enable) = 0;
    virtual int32_t SetEnableRxSpeechEnhancements(bool enable) = 0;
    virtual int32_t GetEnableRxSpeechEnhancements(bool* enable) = 0;
    virtual int32_t SetAdaptiveAudioBandwidthConfig(const AdaptiveAudioBWConfig& config) = 0;
    virtual int32_t EnableIntelSSTDriverSupport(bool enable) = 0;
    virtual int32_t IsIntelSSTDriverSupport(bool* enable) = 0;
    virtual int32_t EnableBypassWindowsAPOAllowList(bool enable) = 0;
    virtual int32_t IsBypassWindowsAPOAllowListEnabled(bool* enable) = 0;
    virtual int32_t SetEnableStereoContentAudio(bool enable) = 0;
    virtual int32_t GetEnableStereoContentAudio(bool* enable) = 0;
    virtual int32_t SetEnableMeasureSNR(bool enable) = 0;
    virtual int32_t GetEnableMeasureSNR(bool* enable) = 0;
    virtual int32_t SetCommunicationDeviceAsDefault(bool enable) = 0;
    virtual int32_t IsCommunicationDeviceAsDefault(bool* enable) = 0;
    virtual int32_t SetEnableBNRAGC(bool enable) = 0;
    virtual int32_t EnableWatermark(bool enable, const char* orgId, uint32_t orgIdLen, const char* watermarkId,
                                    uint32_t watermarkIdLen) = 0;
    virtual int32_t IsWatermarkEnabled(bool* enable) = 0;
    virtual int32_t SetAudioSPCStatus(int32_t status) = 0;
    virtual int32_t GetAudioSPCStatus() = 0;
    virtual int32_t UpdateAudioDPC(int32_t module, bool upgrade) = 0;
    // Modes 0 (off), 1 and 2.
    virtual int32_t SetBypassWindowsAPO(int32_t mode, uint32_t value) = 0;
    virtual int32_t GetBypassWindowsAPO(int32_t* mode, uint32_t* value) = 0;
    virtual int32_t EnableSCKAudioSharingOnMac(bool enable) = 0;
    virtual int32_t SetAudioDeviceSettings(const std::string& settings) = 0;
    virtual int32_t SetMultiMicProximityGroup(uint8_t group, bool leader) = 0;
    virtual int32_t ProcessMultiMicLurnToken(uint64_t absDecodeTimeMs, uint8_t seqNumber) = 0;

    // Information by number: 0 (4 bytes, the sample rate), 1
    // (TavAEAudioStreamInfo), 2 (TavAEAudioReportInfo), 3 (4 bytes), 4 (1
    // byte, whether the engine runs), 5 (tagTAVAEAudioDataMetics), 6 and 7
    // (4 bytes each), 8, 10 and 11 (_tagTAVAEAudioTXMQEDataMetrics), 9
    // (_tagTAVAEAudioRXMQEDataMetrics), 12 (2 bytes), 13
    // (TavAEAudioIdentifiers). -1 for another number or size.
    virtual int32_t GetEngineInfo(void* buffer, int32_t size, int32_t number) = 0;
    virtual int32_t GetAudioEngineInfo6(uint8_t* value) = 0;
    virtual int32_t GetAudioEngineInfo10(uint8_t* value) = 0;
    virtual int32_t GetAudioEngineInfo12(uint32_t* value) = 0;
    virtual int32_t GetAudioEngineInfo17(uint32_t* value) = 0;
    virtual int32_t GetAudioEngineInfo18(uint32_t* value) = 0;
    virtual int32_t GetAudioEngineInfo25(uint32_t* first, uint32_t* second, uint32_t* third) = 0;
    // Selector 0 or 1: the two receive sides.
    virtual int32_t GetConcealmentInfo(audio_jitter_buffer::AudioConcealmentInfo& info, int32_t selector) = 0;
    virtual int32_t SetAudioEngineInfo6(uint8_t value) = 0;
    virtual int32_t SetAudioEngineInfo11() = 0;
    virtual int32_t SetAudioEngineInfo12(uint32_t value) = 0;
    virtual int32_t SetAudioEngineInfo19(uint32_t value) = 0;
    virtual int32_t SetAudioEngineInfo21(int32_t channelId, uint8_t value, int32_t reserved) = 0;
    virtual int32_t SetAudioEngineInfo22(int32_t count, uint8_t value) = 0;
    virtual int32_t GetVoiceQualityIndicator(TavAEVoiceQualityIndicator* indicator) = 0;
    virtual int32_t ResetAudioReceiveMetrics() = 0;

    // The send side. An engine that lacks one of these refuses it (-1).
    //
    // A record channel takes the capture device's audio, resamples it to its
    // send codec's rate and encodes it; every packet goes to the transport
    // registered for the channel. Capture of a channel is started and
    // stopped through the wrapper (StartCapture, StopCapture). The new
    // channel's id, or -1.
    virtual int32_t CreateRecordChannel(int32_t /*reserved*/) { return -1; }
    // Stops the channel's capture and forgets it and its transport.
    virtual int32_t DeleteRecordChannel(int32_t /*channelId*/) { return -1; }
    // One transport per channel; -1 for a null transport, a channel that
    // does not exist or one that has a transport (Register), or a transport
    // that is not the channel's (Unregister). Once Unregister returns the
    // engine no longer calls the transport.
    virtual int32_t RegisterAudioTransport(int32_t /*channelId*/, ITavAeTransport* /*transport*/) { return -1; }
    virtual int32_t UnregisterAudioTransport(int32_t /*channelId*/, ITavAeTransport* /*transport*/) { return -1; }
    // How much of the start of a capture the channel may drop, in ms (the
    // stand-in keeps the setting; its devices start without the noise an
    // engine drops).
    virtual int32_t SetDropSeconds(int32_t /*channelId*/, uint32_t /*milliseconds*/, bool /*enable*/) { return -1; }
    // What the engine's encoder of a codec runs with: bit rate in bits per
    // second, frame size in samples, the encoder's version.
    virtual int32_t GetCodecBandwidth(int32_t /*payloadType*/, int32_t& /*bandwidth*/) { return -1; }
    virtual int32_t GetEncodeFrameSize(int32_t /*payloadType*/, int32_t& /*frameSize*/) { return -1; }
    virtual int32_t GetCodecVersion(int32_t /*payloadType*/, uint8_t& /*version*/) { return -1; }
    // The codec a channel encodes with (a record as GetCodecByIndex gives
    // it: payload type, clock rate and frame size are read, and the bit rate
    // where the codec has one). -1 for a codec the engine cannot encode. A
    // delayed switch waits for ApplySendCodec; otherwise the codec applies
    // from the next frame.
    virtual int32_t SetSendCodec(int32_t /*channelId*/, const TavAECodecInst& /*codec*/, bool /*delaySwitch*/)
    {
        return -1;
    }
    virtual int32_t ApplySendCodec(int32_t /*channelId*/, int32_t /*reserved*/) { return -1; }
    // Levels of the audio last captured: the peak of the last 10 ms block
    // (0 to 32767), its power in dB of full scale (-127 for silence) and the
    // noise floor in dB of full scale.
    virtual int32_t GetCaptureVoiceLevel(uint32_t& /*level*/) { return -1; }
    virtual int32_t GetCaptureVoiceDBLevel(float& /*level*/) { return -1; }
    virtual int32_t GetNoiseLevel(float& /*level*/) { return -1; }
    // Acoustic echo return loss of the echo canceller.
    virtual int32_t GetAERL(float& /*aerl*/) { return -1; }
    virtual int32_t SetSendTrackLabel(uint32_t /*label*/) { return -1; }
    // Call id in the low 32 bits, session type in bits 32 to 35.
    virtual int32_t SetChannelIdentity(int32_t /*channelId*/, uint64_t /*identity*/) { return -1; }
    virtual int32_t GetSendStatistics(int32_t /*channelId*/, TavAEChannelStatistics& /*stats*/) { return -1; }
    // Status values by kind: 0 (4 bytes) the 10 ms blocks the capture
    // device recorded since the engine was made.
    virtual int32_t GetAudioStatus(void* /*value*/, uint32_t /*size*/, int32_t /*kind*/) { return -1; }
    // What SetAdaptiveAudioBandwidthConfig set; -1 (config untouched) when
    // nothing was set.
    virtual int32_t GetAdaptiveAudioBandwidthConfig(AdaptiveAudioBWConfig& /*config*/) { return -1; }
    // The bit rate the network allots to the call's audio, bits per second.
    virtual int32_t SetAllocatedBandwidth(uint32_t /*bitsPerSecond*/) { return -1; }
    virtual int32_t InitCallConfig(uint32_t /*callId*/, int32_t /*sessionType*/, int32_t /*direction*/) { return -1; }
    virtual int32_t SetQuenAEC(bool /*enable*/) { return -1; }
    virtual int32_t SetDREDEncPerf(int32_t /*channelId*/, bool /*enable*/) { return -1; }
    // Take back a transport or processing object from a point of the
    // pipeline; -1 when it is not there.
    virtual int32_t RemoveAudioLocalDataTransport(ITavAeAudioDataExternalTransport* /*transport*/, int32_t /*location*/)
    {
        return -1;
    }
    virtual int32_t RemoveAudioDataExternalProcessing(ITavAeMediaExternalProcessing* /*processing*/,
                                                      int32_t /*location*/)
    {
        return -1;
    }

    // The receive side. An engine that lacks one of these refuses it (-1);
    // the queries that answer a record answer one with nothing measured.
    //
    // A playback channel keeps a jitter buffer of received packets ordered
    // by sequence number and decodes them as the playback device plays; the
    // device runs while the playback path is started through the wrapper
    // (StartPlayback, StopPlayback). The new channel's id, or -1.
    virtual int32_t CreatePlaybackChannel() { return -1; }
    virtual int32_t DeletePlaybackChannel(int32_t /*channelId*/) { return -1; }
    // The smallest and largest time the channel buffers, in ms; -1 keeps
    // the engine's default of that bound.
    virtual int32_t SetPlayChannelBufferTime(int32_t /*channelId*/, int32_t /*minMs*/, int32_t /*maxMs*/) { return -1; }
    // Type 1 is the channel's playback volume, 0 to 65535 (unity gain).
    virtual int32_t SetPlayChannelVolume(uint32_t /*volume*/, int32_t /*type*/, int32_t /*channelId*/) { return -1; }
    // Call id in the low 32 bits, session type in bits 32 to 35.
    virtual int32_t SetPlayChannelIdentity(int32_t /*channelId*/, uint64_t /*identity*/) { return -1; }
    // Takes a received packet into the channel's buffer (the payload is
    // copied). kTavAEPacketRefused for a packet the channel cannot take: a payload type it cannot
    // decode, a duplicate, one after its playout time, or one the full buffer has no slot for (one
    // beyond the largest buffer time is taken: the oldest buffered go to catch up with it).
    virtual int32_t PushReceivedPacket(int32_t /*channelId*/, TavAERecvPacket& /*packet*/, uint8_t /*flag*/,
                                       const TavAERecvNetworkInfo& /*network*/)
    {
        return -1;
    }
    // The RTP timestamp of the audio being played; -1 while the channel
    // does not play (before it holds its target delay, and after its
    // stream paused for its largest buffer time).
    virtual int32_t GetPlayoutTimestamp(int32_t /*channelId*/, uint32_t& /*timestamp*/) { return -1; }
    // The lowest sequence number still missing that could arrive in time
    // for its playout (given the round trip), -1 when none, and the
    // stream's SSRC (0 before the first packet); 0 for any channel the
    // engine has.
    virtual int32_t GetRTXStartingSeq(int32_t /*channelId*/, uint32_t /*rttMs*/, int32_t& /*sequence*/,
                                      uint32_t& /*ssrc*/)
    {
        return -1;
    }
    // Synchronisation with video: action 0 clears; otherwise the channel's
    // delay becomes its target delay plus `value` ms, within its buffer
    // times (the direction is not needed for that: `value` carries the
    // sign). A playing channel fills a longer delay with silence in front
    // of the next audio and skips audio for a shorter one.
    virtual int32_t SetAvSyncAction(int32_t /*channelId*/, int8_t /*action*/, int8_t /*direction*/, int32_t /*value*/)
    {
        return -1;
    }
    // kTavAENoPlayStatistics before the channel's first packet.
    virtual int32_t GetPlayChannelStatistics(int32_t /*channelId*/, TavAEChannelStatistics& /*stats*/) { return -1; }
    virtual TavAEPlayChannelInfo GetPlayChannelInfo(int32_t /*channelId*/) { return TavAEPlayChannelInfo{}; }
    virtual TavAEPlayConcealmentStat GetPlayChannelConcealmentStat(int32_t /*channelId*/)
    {
        return TavAEPlayConcealmentStat{};
    }
    virtual int32_t GetConcealmentMetrics(int32_t /*channelId*/, TavAEConcealmentMetrics& /*metrics*/) { return -1; }
    // Playback tuning and what a channel measured while it played.
    // Type 1 is the channel's playback volume, read back as set.
    virtual int32_t GetPlayChannelVolume(uint32_t* /*volume*/, int32_t /*type*/, int32_t /*channelId*/) { return -1; }
    // The power of the audio last played in dB of full scale (-127 for
    // silence): of one channel, or of the whole mixed playback for -1.
    virtual int32_t GetPlaybackVoiceDBLevel(float* /*level*/, int32_t /*channelId*/) { return -1; }
    // From the channel's decoded frames: the ratio of its loudest to its
    // quietest frame in dB (-127 before the first frame), and the mean
    // square of the last frame's samples.
    virtual int32_t GetFrameSNR(int32_t /*channelId*/, double* /*snr*/) { return -1; }
    virtual int32_t GetPlaybackEnergy(int32_t /*channelId*/, uint32_t* /*energy*/) { return -1; }
    // Spatial playback (head-related transfer function) of the call.
    virtual int32_t SetHRTFStatus(bool /*enable*/) { return -1; }
    virtual int32_t GetHRTFStatus(bool* /*enable*/) { return -1; }
    // The codec the playback is told to expect; the record is read during
    // the call only.
    virtual int32_t SetPlaybackCodecInst(int32_t /*reserved*/, const TavAECodecInst* /*codec*/) { return -1; }
    // The direction the playback comes from, -180 to 180 degrees, for the
    // whole call; the value is the engine's own.
    virtual int32_t SetPlaybackAngle(int32_t /*angle*/, uint32_t /*value*/) { return -1; }
    // The channel's timing figures (the words are described with the
    // record).
    virtual int32_t GetPlayChannelJitter(int32_t /*channelId*/, TavAEPlayChannelJitter* /*jitter*/) { return -1; }
    // The delay in ms from the capture of a frame (as the sender's engine
    // carried it with the packet) to its playout: of the last frame played
    // (last), the mean, the smallest and the largest since the channel was
    // made; all 0 while no frame with a capture time has played.
    virtual int32_t GetPlayChannelE2EDelay(int32_t /*channelId*/, uint32_t* /*last*/, uint32_t* /*mean*/,
                                           uint32_t* /*smallest*/, uint32_t* /*largest*/)
    {
        return -1;
    }
    // Receive speech enhancement: two flags and four values.
    virtual int32_t GetRxSpeechEnhancementsStats(int32_t /*channelId*/, uint8_t* /*flag1*/, uint8_t* /*flag2*/,
                                                 uint32_t* /*value1*/, uint32_t* /*value2*/, uint32_t* /*value3*/,
                                                 uint32_t* /*value4*/)
    {
        return -1;
    }
    // Once a second: closes the channel's current second for the
    // per-second figures.
    virtual int32_t TickPlayChannel(int32_t /*channelId*/) { return -1; }
    // Paused, the playback device plays silence and the channels keep
    // their audio.
    virtual int32_t PausePlayback(bool /*pause*/) { return -1; }
    // The playback CSI filter: while one is set, only channels whose
    // packets carry a listed CSI are heard (`enable` false, or the reset,
    // lifts it). The stream form sets such a list for the stream of one
    // SSRC alone.
    virtual int32_t SetCsi4Playback(uint32_t* /*csi*/, uint32_t /*count*/, bool /*enable*/) { return -1; }
    virtual int32_t ResetCsiStatus4Playback() { return -1; }
    virtual int32_t SetCsi4Stream(uint32_t* /*csi*/, uint32_t /*count*/, bool /*enable*/, uint32_t /*ssrc*/)
    {
        return -1;
    }
    virtual int32_t ResetCsiStatus4Stream() { return -1; }
    // Processing and encoder switches of the capture path. Each setter keeps
    // its value; each getter answers what was set, or the engine's default.
    virtual int32_t SetMuteDetection(bool /*enable*/) { return -1; }
    virtual int32_t GetMuteDetection(bool* /*enable*/) { return -1; }
    virtual int32_t SetAGCStatus(bool /*enable*/, int32_t /*mode*/, int32_t /*reserved*/) { return -1; }
    virtual int32_t GetAGCStatus(bool* /*enable*/, int32_t /*mode*/, int32_t /*reserved*/) { return -1; }
    virtual int32_t SetECStatus(bool /*enable*/, int32_t /*mode*/) { return -1; }
    virtual int32_t GetECStatus(bool* /*enable*/, int32_t* /*mode*/) { return -1; }
    virtual int32_t SetNSStatus(bool /*enable*/, int32_t /*mode*/) { return -1; }
    virtual int32_t GetNSStatus(bool* /*enable*/, int32_t* /*mode*/) { return -1; }
    virtual int32_t SetBNRStatus(bool /*enable*/) { return -1; }
    virtual int32_t GetBNRStatus(bool* /*enable*/) { return -1; }
    virtual int32_t SetBNRProfileMode(int32_t /*mode*/) { return -1; }
    virtual int32_t GetBNRProfileMode(int32_t* /*mode*/) { return -1; }
    virtual int32_t SetBNRTalkerMode(int32_t /*mode*/) { return -1; }
    virtual int32_t GetBNRTalkerMode(int32_t* /*mode*/) { return -1; }
    virtual int32_t SetOnHoldStatus(bool /*onHold*/) { return -1; }
    virtual int32_t SetDRAVdevEnable(bool /*enable*/) { return -1; }
    virtual int32_t SetAcousticProcessingForExternalCapture(bool /*enable*/) { return -1; }
    virtual int32_t GetAcousticProcessingForExternalCapture(bool* /*enable*/) { return -1; }
    virtual int32_t SetPlaybackStreamMode(int32_t /*mode*/) { return -1; }
    virtual int32_t GetPlaybackStreamMode(int32_t* /*mode*/) { return -1; }
    virtual int32_t SetLessEchoMode(bool /*enable*/) { return -1; }
    virtual int32_t GetLessEchoMode(bool* /*enable*/) { return -1; }
    virtual int32_t SetDelayEstEx(bool /*enable*/) { return -1; }
    virtual int32_t GetDelayEstEx(bool* /*enable*/) { return -1; }
    virtual int32_t SetCaptureRawData(bool /*enable*/) { return -1; }
    virtual int32_t SetMultiChannelPreprocess(bool /*enable*/) { return -1; }
    virtual int32_t GetMultiChannelPreprocess(bool* /*enable*/) { return -1; }
    virtual int32_t SetJointNLP(bool /*enable*/) { return -1; }
    // The external digital mute silences what the record channels send; the
    // volume of kind 4 (0 to 65535) scales it.
    virtual int32_t SetExternalDigitalMute(bool /*mute*/) { return -1; }
    virtual int32_t SetDeviceVolume(int32_t /*volume*/, int32_t /*kind*/) { return -1; }
    virtual int32_t GetDeviceVolume(int32_t* /*volume*/, int32_t /*kind*/) { return -1; }
    virtual int32_t SetDesktopST2_0(bool /*enable*/) { return -1; }
    virtual int32_t GetDesktopST2_0(bool* /*enable*/) { return -1; }
    virtual int32_t GetDropSeconds(int32_t /*channelId*/, uint32_t* /*milliseconds*/, bool* /*enable*/) { return -1; }
    // Encoder behaviour of a record channel: variable bit rate, in-band FEC,
    // full-band speech, the encoder's audio bandwidth for a sample rate, and
    // VAD, with which the encoder leaves silent frames out.
    virtual int32_t SetOpusVBR(int32_t /*channelId*/, bool /*enable*/) { return -1; }
    virtual int32_t SetFECStatus(int32_t /*channelId*/, bool /*enable*/) { return -1; }
    // Whether content audio of shares is received in stereo.
    virtual int32_t SetContentAudioSubscribeStereo(bool /*enable*/) { return -1; }
    virtual int32_t GetFECStatus(int32_t /*channelId*/, bool* /*enable*/) { return -1; }
    virtual int32_t SetFullbandSpeechMode(int32_t /*channelId*/, bool /*enable*/) { return -1; }
    virtual int32_t SetEncodedBandwidth(int32_t /*channelId*/, uint32_t /*sampleRate*/) { return -1; }
    virtual int32_t SetVADStatus(int32_t /*channelId*/, bool /*enable*/, int32_t /*mode*/) { return -1; }
    virtual int32_t GetVADStatus(int32_t /*channelId*/, bool* /*enable*/, int32_t* /*mode*/) { return -1; }
    virtual int32_t SetMusicMode(bool /*enable*/) { return -1; }
    virtual int32_t GetMusicMode(bool* /*enable*/) { return -1; }
    virtual int32_t SetChannelMusicMode(int32_t /*channelId*/, bool /*enable*/) { return -1; }
    // The channel's send codec; the record's pltype is -1 before any.
    virtual int32_t GetSendCodec(int32_t /*channelId*/, TavAECodecInst& /*codec*/) { return -1; }
    virtual int32_t GetCapturePaused(bool* /*paused*/) { return -1; }
    // Paused, the capture device records silence.
    virtual int32_t PauseCapture(bool /*pause*/) { return -1; }
    virtual int32_t GetPlaybackPaused(bool* /*paused*/) { return -1; }
    // Switches dump types (one bit each, or a mask of them) on or off.
    virtual int32_t EnableDumpFile(int32_t /*type*/, bool /*enable*/) { return -1; }
    // Digital gain statistics of a side (0 capture, 1 playback) into the
    // caller's bytes.
    virtual int32_t GetDAGCStatistics(int32_t /*side*/, void* /*value*/, uint32_t /*size*/) { return -1; }
    // Read-only engine values by number: 1003 and 1005 the versions of the
    // hexel encoder and decoder as text.
    virtual int32_t GetEngineOption(int32_t /*option*/, void* /*value*/, uint32_t /*size*/) { return -1; }

    // The application's ways into the audio the engine carries. A data tap
    // hands each 10 ms block at its point to every transport registered
    // there (SendData, 16-bit PCM in the format given); a processing
    // location hands it in place to every processing object there
    // (OnMediaProcessing, context null, context value the location). The
    // engine calls them on its capture and playback threads, in this order
    // per block:
    //   send side (record channels): tap 1 the block as captured,
    //     processing 1, processing 2, tap 2 the block the encoders take,
    //     tap 4 an encoder's input at its codec's rate (per channel);
    //   shared audio: tap 5 the shared block as captured, processing 3;
    //   playback side: tap 7 the mix of the channels, processing 4,
    //     processing 5, tap 3 the mixed playback, processing 6, tap 6 what
    //     the device plays.
    // Taps are 1 to 7, processing locations 1 to 6. -1 for a null object, a
    // place outside those, the same object twice at one place (Add) or one
    // that is not there (Remove). Once a removal returns the engine no
    // longer calls the object.
    virtual int32_t AddAudioLocalDataTransport(ITavAeAudioDataExternalTransport* /*transport*/, int32_t /*location*/)
    {
        return -1;
    }
    virtual int32_t AddAudioDataExternalProcessing(ITavAeMediaExternalProcessing* /*processing*/, int32_t /*location*/)
    {
        return -1;
    }
    // With a platform installed the playback device stops and the engine
    // plays only what the platform reads from its sink; null closes the
    // platform and gives the playback back to the device.
    virtual int32_t SetPlaybackDataPlatform(ITavAeAudioPlayPlatform* /*platform*/) { return -1; }
    // Levels of the audio last played: the peak of the last block (0 to
    // 32767) and its power in dB of full scale (-127 for silence); channel
    // -1 is the mixed playback.
    virtual int32_t GetPlaybackVoiceLevel(uint32_t& /*level*/) { return -1; }
    virtual int32_t GetPlaybackVoiceDBLevel(float& /*level*/, int32_t /*channel*/) { return -1; }
    // With a capture platform installed the capture device stays off and the
    // send channels take what the platform writes into the engine's sink;
    // null lets go of the platform (its sink becomes null).
    virtual int32_t SetExternalCapturePlatform(ITavAeAudioCapturePlatform* /*platform*/) { return -1; }
    // Capture of every send channel: starting opens the installed platform
    // (GetDefaultFormat, OpenDevice, SetSink, StartCapture); stopping stops
    // it (StopCapture).
    virtual int32_t StopRecord() { return -1; }
    virtual int32_t StartRecord() { return -1; }
    // The device record that stands for the installed platform.
    virtual int32_t GetExternalCaptureDevice(TavAEdeviceID* /*device*/) { return -1; }
};

// Owns the audio engine of one call and starts and stops its audio paths as
// a whole.
class ITavAudioEngineWrapper {
public:
    virtual ~ITavAudioEngineWrapper() = default;
    // Makes the call's audio engine at *sampleRate and writes 0 into *status
    // when it is ready.
    virtual int32_t Init(int32_t* sampleRate, int32_t reserved, bool communicationDeviceAsDefault,
                         bool globalDeviceEnumeration, int32_t* status) = 0;
    virtual std::weak_ptr<ITavAudioEngine> GetAudioEngine() = 0;
    // Starts or stops the capture of a record channel of the engine; the
    // capture device runs while some channel captures. -1 for a channel
    // that is not a record channel.
    virtual int32_t StartCapture(long channelId) = 0;
    virtual int32_t StopCapture(long channelId) = 0;
    virtual int32_t StartPlayback() = 0;
    virtual int32_t StopPlayback() = 0;
    virtual int32_t StartAudioSharing() = 0;
    virtual int32_t StopAudioSharing() = 0;
    virtual int32_t DisposeCaptureUnit() = 0;
    virtual int32_t DisposePlaybackUnit() = 0;
    virtual int32_t SpecialInitCapture() = 0;
    virtual int32_t SpecialInitPlayback() = 0;
    virtual int32_t MandatoryStartOrStopPlaybackUnit(bool start) = 0;
    virtual int32_t MandatoryStartOrStopCaptureUnit(bool start) = 0;
};

// One wrapper per call id, made on the first request.
class CTavAudioEngineWrapperManager {
public:
    static std::shared_ptr<ITavAudioEngineWrapper> CreateInstance(uint32_t callId);
    // 0 when the call had a wrapper, -1 otherwise.
    static int32_t ReleaseInstance(uint32_t callId);
    // Whether the engines gather audio driver information (process-wide).
    static void EnableGatherAudioDriverInfo(bool enable);
};

// The device settings of one audio engine.
class DeviceManagerInterface {
public:
    virtual ~DeviceManagerInterface() = default;
    virtual int32_t SetIOSVPIOEnable(bool enable) = 0;
    virtual int32_t SetCaptureRawDataEnable(bool enable) = 0;
    virtual int32_t SetPlaybackRawDataEnable(bool enable) = 0;
    virtual int32_t SetTrainSolutionFlag(bool enable) = 0;

    // The device manager of an engine made by this framework; empty for any
    // other engine or none.
    static std::shared_ptr<DeviceManagerInterface> GetInterfaceV11(std::shared_ptr<ITavAudioEngine> engine);

    // Opening devices for the library's own players and recorder. A device
    // is initialised with a format, then opened with the handler the engine
    // delivers captured audio into or pulls playback audio from (null: none),
    // and closed with that same handler. 0 success; an engine that cannot
    // open devices answers -1.
    virtual int32_t InitDevice(const TavAEdeviceID& /*device*/, const TavWaveFormat& /*format*/) { return -1; }
    virtual int32_t SetExclusiveMode(const TavAEdeviceID& /*device*/, bool /*exclusive*/) { return -1; }
    virtual int32_t SetCaptureDeviceFlag(bool /*flag*/) { return -1; }
    virtual int32_t SetPlaybackDeviceFlag(bool /*flag*/) { return -1; }
    virtual int32_t OpenDevice(const TavAEdeviceID& /*device*/, const TavWaveFormat& /*format*/,
                               DeviceHandler* /*handler*/)
    {
        return -1;
    }
    virtual int32_t CloseDevice(const TavAEdeviceID& /*device*/, DeviceHandler* /*handler*/) { return -1; }
    virtual int32_t SetDeviceFormat(const TavAEdeviceID& /*device*/, const TavWaveFormat& /*format*/) { return -1; }
    // The format a capture platform now delivers in, and the capture mode
    // of the engine (kept; the platform's own answer decides what the engine
    // reads).
    virtual int32_t SetFormat(const TavAEdeviceID* /*device*/, const TavWaveFormat* /*format*/) { return -1; }
    virtual int32_t SetCaptureMode(int32_t /*mode*/) { return -1; }
    // The manager's own volume control (the shared-audio device's) into
    // *control, or null while there is none.
    virtual int32_t GetVolumeControl(ITAVVolumeControl** control)
    {
        if (control)
            *control = nullptr;
        return -1;
    }
};

// Tuning data of the capture AGC: up to 1024 opaque bytes, zero-filled
// behind the data, and their number.
struct AGCOptimalParamData {
    uint8_t data[1024];
    uint32_t size;
};
static_assert(sizeof(AGCOptimalParamData) == 1028, "the AGC parameter record is 1028 bytes");

// The channel settings of one audio engine.
class AudioChannelManagerInterface {
public:
    virtual ~AudioChannelManagerInterface() = default;
    virtual int32_t SetAECType(int32_t type, int32_t flag) = 0;
    virtual int32_t SetAudioSharingMode(int32_t mode) = 0;

    // Echo-canceller and processing versions of the call.
    virtual int32_t GetAECType(int32_t* /*type*/) { return -1; }
    virtual int32_t SetQuenAECOpt(bool /*enable*/) { return -1; }
    virtual int32_t GetQuenAECOpt(bool* /*enable*/) { return -1; }
    virtual int32_t SetDesktopQuenAECOpt(bool /*enable*/) { return -1; }
    virtual int32_t GetDesktopQuenAECOpt(bool* /*enable*/) { return -1; }
    virtual int32_t SetStereoAEC(bool /*enable*/) { return -1; }
    virtual int32_t GetStereoAEC(bool* /*enable*/) { return -1; }
    virtual int32_t UpdateBNRVersion(bool /*upgrade*/, int32_t /*side*/) { return -1; }
    virtual int32_t GetBNRVersion(bool* /*upgrade*/, int32_t /*side*/) { return -1; }
    virtual int32_t UpdateMobileSTVersion(bool /*upgrade*/) { return -1; }
    virtual int32_t GetMobileSTVersion(bool* /*upgrade*/) { return -1; }
    virtual int32_t SetAGCOptimalParamData(const AGCOptimalParamData* /*record*/) { return -1; }
    // The mute of the shared-audio capture.
    virtual int32_t SetSharingMute(bool /*mute*/) { return -1; }
    virtual bool GetSharingMute() { return false; }
    // Noise reduction of the playback and the SELMO processing of the call.
    virtual int32_t SetPlaybackNREnable(bool /*enable*/) { return -1; }
    virtual int32_t GetPlaybackNREnable(bool* /*enable*/) { return -1; }
    virtual int32_t EnableSELMO(bool /*enable*/) { return -1; }
    virtual int32_t GetSELMOStatus(bool* /*enable*/) { return -1; }
    // A send channel for a capture platform, without the engine's acoustic
    // processing (its id, or -1), and the codec of such channels (a pointer
    // to the engine payload type).
    virtual int32_t CreateCaptureChannel(int32_t /*reserved*/) { return -1; }
    virtual int32_t SetCaptureChannelCodec(const int32_t* /*payloadType*/) { return -1; }
    // The sharing channel: the shared audio's own record channel (its id,
    // or -1), the sender asked for the time difference of its packets
    // (null: none), its codec, statistics and echo canceller, and the
    // transport mode beside the sharing mode.
    virtual int32_t CreateSharingChannel(int32_t /*reserved*/) { return -1; }
    virtual int32_t SetAudioSyncInterface(AudioSyncInterface* /*sync*/) { return -1; }
    virtual int32_t SetSharingCodec(const TavAECodecInst& /*codec*/) { return -1; }
    virtual int32_t GetSharingSendStatistics(TavAEChannelStatistics& /*stats*/) { return -1; }
    virtual uint32_t GetSharingStatistic() { return 0; }
    virtual int32_t SetSharingECStatus(bool /*enable*/) { return -1; }
    virtual bool GetSharingECStatus() { return false; }
    virtual int32_t SetAudioSharingTransportMode(int32_t /*mode*/) { return -1; }

    static std::shared_ptr<AudioChannelManagerInterface>
    GetChannelManagerInterfaceV11(std::shared_ptr<ITavAudioEngine> engine);
};
