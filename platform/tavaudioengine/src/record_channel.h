#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "audio_taps.h"
#include "send_codec.h"
#include "tavaudioengine/CtavResample.h"
#include "tavaudioengine/ITavAeTransport.h"
#include "tavaudioengine/TavAEChannelStatistics.h"
#include "tavaudioengine/testing.h"

namespace tavaudioengine {
namespace detail {

// Told of every packet of a shared-audio channel before its transport gets
// it, on the thread that encodes, under the channel's lock.
class IPacketListener {
public:
    virtual void OnPacket(int32_t channelId, uint32_t packetTimeMs) = 0;

protected:
    ~IPacketListener() = default;
};

// One record channel: takes the capture device's blocks while it captures,
// resamples them to its send codec's rate, encodes frames and hands every
// packet to its transport. One recursive mutex guards the channel and is
// held while the transport is called, so that a transport taken back is
// never called again and the calls of one channel never overlap.
class CRecordChannel {
public:
    static constexpr uint32_t kDefaultExpectedLossPercent = 10;
    // A channel of the shared audio has a listener; the microphone never
    // feeds it.
    // `firstRtpTimestamp`: the RTP timestamp of the stream's first frame
    // (random in an engine, RFC 3550 §5.1).
    CRecordChannel(int32_t id, uint32_t deviceRate, uint32_t ssrc, IPacketListener* sharedAudio = nullptr,
                   uint32_t firstRtpTimestamp = 0);
    CRecordChannel(const CRecordChannel&) = delete;
    CRecordChannel& operator=(const CRecordChannel&) = delete;

    int32_t Id() const { return m_iId; }
    bool SharedAudio() const { return m_pPacketListener != nullptr; }

    [[nodiscard]] int32_t Register(ITavAeTransport* transport);
    [[nodiscard]] int32_t Unregister(ITavAeTransport* transport);
    [[nodiscard]] int32_t SetSendCodec(const SendCodec& codec, bool delaySwitch);
    [[nodiscard]] int32_t ApplySendCodec();
    void SetDrop(uint32_t milliseconds, bool enable);
    void SetIdentity(uint64_t identity);
    // The bit rate the network allots; the Opus encoder follows it.
    void SetAllocatedBandwidth(uint32_t bitsPerSecond);
    // Encoder behaviour; each applies to the running encoder and to every
    // codec taken into use later. With VAD on, silent frames are left out.
    [[nodiscard]] int32_t SetVBR(bool enable);
    // In-band FEC: the encoder's answer (G.711 has none and refuses it on);
    // on, it covers kDefaultExpectedLossPercent of loss. Before any codec
    // the wish is kept, and a codec that cannot do it turns it off.
    [[nodiscard]] int32_t SetFEC(bool enable);
    [[nodiscard]] int32_t SetEncodedBandwidth(uint32_t sampleRate);
    void SetVAD(bool enable);
    // Music mode (the encoder codes music) and full-band speech (outside
    // music mode, speech is coded at full band whatever the encoded
    // bandwidth); both apply to every codec taken into use later as well.
    [[nodiscard]] int32_t SetMusic(bool enable);
    [[nodiscard]] int32_t SetFullbandSpeech(bool enable);
    [[nodiscard]] bool VAD() const;
    [[nodiscard]] bool FEC() const;
    // The record of the codec in use; false before any.
    [[nodiscard]] bool SendCodecRecord(SendCodec& out) const;

    void StartCapture();
    void StopCapture();
    bool Capturing() const;
    // The engine is gone: no block is taken and no transport called any more.
    void Close();

    // One 10 ms block of the device, mono at the device rate, captured at
    // `captureUs` (utility framework clock).
    void OnBlock(const int16_t* block, size_t count, uint64_t captureUs);

    // The engine's taps; set once before the channel takes a block.
    void SetTaps(CAudioTaps* taps) { m_pTaps = taps; }

    TavAEChannelStatistics Statistics() const;
    testing::RecordChannelState State() const;
    [[nodiscard]] int32_t SendDTMF(zeq::ZeqDTMFEvent event, int16_t volume, int16_t duration);

private:
    [[nodiscard]] bool UseCodec(const SendCodec& codec);
    void RestartResampler();
    void Resample(const int16_t* block, size_t count);
    void EncodeFrame();
    void Send(size_t payloadLength, uint32_t frameUs, float frameDb);

    const int32_t m_iId;
    const uint32_t m_uDeviceRate;
    const uint32_t m_uSsrc;
    IPacketListener* const m_pPacketListener;
    mutable std::recursive_mutex m_mutex;
    ITavAeTransport* m_pTransport = nullptr;
    bool m_bClosed = false;
    bool m_bCapturing = false;
    // The next packet starts a talk spurt: the first of a capture, and the
    // first after frames left out as silence (RFC 3551 §4.1).
    bool m_bNewCapture = false;
    bool m_bHasCodec = false;
    SendCodec m_codec;
    uint32_t m_uCodecGeneration = 0; // counts the codecs taken into use
    bool m_bHasPending = false;
    SendCodec m_pending;
    std::unique_ptr<CAudioEncoder> m_pEncoder;
    uint32_t m_uAllocatedBandwidth = 0;
    uint32_t m_uDropMs = 0;
    bool m_bDropEnabled = false;
    uint64_t m_uIdentity = 0;
    bool m_bVBR = true;
    bool m_bFEC = false;
    bool m_bVAD = false;
    uint32_t m_uEncodedBandwidthRate = 0; // 0: the codec's own
    bool m_bMusic = false;
    bool m_bFullbandSpeech = false;
    // The loss in-band FEC is told to cover; a fixed figure until receiver
    // reports give a measured one.
    uint32_t m_uExpectedLossPercent = kDefaultExpectedLossPercent;
    void ApplyEncoderOptions();
    // One of the encoder's switches set, and the encoder told.
    [[nodiscard]] int32_t SetEncoderSwitch(bool CRecordChannel::*flag, bool enable);
    // FEC on or off in the encoder with its expected loss; the encoder's
    // answer, and m_bFEC follows only a change it took.
    [[nodiscard]] int32_t ApplyFEC(bool enable);

    CtavResample m_resampler;
    std::vector<float> m_resampleIn; // samples the resampler kept, then the new block
    std::vector<float> m_resampleOut;
    std::vector<int16_t> m_frame; // samples of the frame being filled, at the codec rate
    std::vector<uint8_t> m_payload;
    uint64_t m_uNextFrameUs = 0; // capture time of the frame being filled
    uint64_t m_uFilterUs = 0;    // the rate converter's delay, taken off the capture time
    bool m_bFrameTimeKnown = false;
    uint32_t m_uRtpTimestamp = 0;
    uint32_t m_uFrameNumber = 0;

    uint32_t m_uPacketsSent = 0;
    uint32_t m_uBytesSent = 0;
    uint64_t m_uUsSent = 0;
    uint32_t m_uBlocksCaptured = 0;

    // Tap 4: the encoder's input of a block, at the codec's rate.
    void DeliverEncoderInput(uint64_t captureUs);
    CAudioTaps* m_pTaps = nullptr;
    std::vector<int16_t> m_encoderInput;
};

} // namespace detail
} // namespace tavaudioengine
