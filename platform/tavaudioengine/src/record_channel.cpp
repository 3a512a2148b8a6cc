/*
 * Turns captured blocks into encoded packets: OnBlock resamples a block and fills m_frame, and
 * EncodeFrame passes each full frame through the encoder to Send, which calls the transport.
 * Settings are stored under the same recursive mutex, so a change from another thread falls
 * between blocks, and UseCodec gives the stored options to each new encoder. The transport runs
 * with that mutex held and may call back into the channel, so OnBlock checks its state again after
 * each frame. Packets need both StartCapture and a codec, in either order.
 */
#include "record_channel.h"

#include <algorithm>
#include <cmath>

#include "tavaudioengine/AudioSampleHelpers.h"

namespace tavaudioengine {
namespace detail {

namespace {
constexpr int32_t kFail = -1;
constexpr size_t kMaxPayload = 1500;
// A frame at exactly this level is silence in both places that test it: EncodeFrame leaves it out
// under VAD, and Send marks voice only above it.
constexpr float kVoiceActivityDb = -50.0f;
constexpr uint32_t kFullbandRate = 48000;
} // namespace

CRecordChannel::CRecordChannel(int32_t id, uint32_t deviceRate, uint32_t ssrc, IPacketListener* sharedAudio,
                               uint32_t firstRtpTimestamp)
    : m_iId(id),
      m_uDeviceRate(deviceRate),
      m_uSsrc(ssrc),
      m_pPacketListener(sharedAudio),
      m_payload(kMaxPayload),
      m_uRtpTimestamp(firstRtpTimestamp)
{}

int32_t CRecordChannel::Register(ITavAeTransport* transport)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!transport || m_pTransport || m_bClosed)
        return kFail;
    m_pTransport = transport;
    return 0;
}

int32_t CRecordChannel::Unregister(ITavAeTransport* transport)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // A null or different pointer changes nothing. The lock makes another thread wait here until a
    // SendPacket in progress has returned.
    if (!transport || transport != m_pTransport)
        return kFail;
    m_pTransport = nullptr;
    return 0;
}

int32_t CRecordChannel::SetSendCodec(const SendCodec& codec, bool delaySwitch)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // A delayed codec is only stored, so 0 here does not mean that an encoder can be made for it;
    // ApplySendCodec gives that answer.
    if (delaySwitch) {
        m_pending = codec;
        m_bHasPending = true;
        return 0;
    }
    // An immediate switch cancels a waiting one, even if UseCodec then fails; otherwise a later
    // ApplySendCodec would bring back the older choice.
    m_bHasPending = false;
    return UseCodec(codec) ? 0 : kFail;
}

int32_t CRecordChannel::ApplySendCodec()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_bHasPending)
        return 0;
    m_bHasPending = false;
    return UseCodec(m_pending) ? 0 : kFail;
}

void CRecordChannel::SetDrop(uint32_t milliseconds, bool enable)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_uDropMs = milliseconds;
    m_bDropEnabled = enable;
}

void CRecordChannel::SetIdentity(uint64_t identity)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_uIdentity = identity;
}

void CRecordChannel::SetAllocatedBandwidth(uint32_t bitsPerSecond)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_uAllocatedBandwidth = bitsPerSecond;
    if (m_pEncoder && m_pEncoder->SetBitRate(bitsPerSecond) == 0)
        m_codec.uBitRate = bitsPerSecond;
}

void CRecordChannel::ApplyEncoderOptions()
{
    if (!m_pEncoder)
        return;
    (void)m_pEncoder->SetVBR(m_bVBR);
    // A codec without in-band FEC leaves it off, and says so when asked.
    if (m_bFEC && ApplyFEC(true) != 0)
        m_bFEC = false;
    (void)m_pEncoder->SetMusicSignal(m_bMusic);
    // With a 16000 Hz codec and no encoded bandwidth set, full-band speech gives 48000 here;
    // turning music on as well brings it back to 16000.
    const uint32_t bandwidthRate = m_bFullbandSpeech && !m_bMusic
                                       ? kFullbandRate
                                       : (m_uEncodedBandwidthRate ? m_uEncodedBandwidthRate : m_codec.uRate);
    (void)m_pEncoder->SetBandwidthForRate(bandwidthRate);
}

int32_t CRecordChannel::SetEncoderSwitch(bool CRecordChannel::*flag, bool enable)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    this->*flag = enable;
    ApplyEncoderOptions();
    return 0;
}

int32_t CRecordChannel::SetMusic(bool enable) { return SetEncoderSwitch(&CRecordChannel::m_bMusic, enable); }
int32_t CRecordChannel::SetFullbandSpeech(bool enable)
{
    return SetEncoderSwitch(&CRecordChannel::m_bFullbandSpeech, enable);
}
int32_t CRecordChannel::SetVBR(bool enable) { return SetEncoderSwitch(&CRecordChannel::m_bVBR, enable); }

int32_t CRecordChannel::SetFEC(bool enable)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_pEncoder) {
        m_bFEC = enable;
        return 0;
    }
    return ApplyFEC(enable);
}

int32_t CRecordChannel::ApplyFEC(bool enable)
{
    // Callers make sure that m_pEncoder is set. The expected loss is passed on only after the
    // encoder has taken the FEC change, and is 0 when FEC goes off.
    if (m_pEncoder->SetInbandFEC(enable) != 0 || m_pEncoder->SetExpectedLoss(enable ? m_uExpectedLossPercent : 0) != 0)
        return kFail;
    m_bFEC = enable;
    return 0;
}

int32_t CRecordChannel::SetEncodedBandwidth(uint32_t sampleRate)
{
    // Zero is refused because a stored 0 stands for the codec's own rate.
    if (sampleRate == 0)
        return kFail;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_uEncodedBandwidthRate = sampleRate;
    ApplyEncoderOptions();
    return 0;
}

void CRecordChannel::SetVAD(bool enable)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_bVAD = enable;
}

bool CRecordChannel::VAD() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_bVAD;
}

bool CRecordChannel::FEC() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_bFEC;
}

bool CRecordChannel::SendCodecRecord(SendCodec& out) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_bHasCodec)
        return false;
    out = m_codec;
    return true;
}

void CRecordChannel::StartCapture()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_bCapturing || m_bClosed)
        return;
    m_bCapturing = true;
    m_bNewCapture = true;
    // The next block sets the capture clock afresh, since the pause between captures is not
    // counted in samples. The RTP timestamp is not reset and runs on from the last frame, while
    // the frame number starts again at 0.
    m_bFrameTimeKnown = false;
    m_uFrameNumber = 0;
    m_frame.clear();
    if (m_bHasCodec)
        RestartResampler();
}

// A new stream: the filter's memory of the last capture or codec is gone.
void CRecordChannel::RestartResampler()
{
    (void)m_resampler.init(static_cast<int>(m_uDeviceRate), static_cast<int>(m_codec.uRate));
    m_resampleIn.clear();
}

void CRecordChannel::StopCapture()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_bCapturing = false;
}

bool CRecordChannel::Capturing() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_bCapturing && !m_bClosed;
}

void CRecordChannel::Close()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_bClosed = true;
    m_bCapturing = false;
    m_pTransport = nullptr;
}

// A new codec starts with a new frame; the samples of the frame being
// filled are dropped.
bool CRecordChannel::UseCodec(const SendCodec& codec)
{
    auto encoder = MakeEncoder(codec);
    if (!encoder)
        return false; // the codec stays as it was
    m_codec = codec;
    m_pEncoder = std::move(encoder);
    // Lets OnBlock notice a switch made by the transport during Send, even one to an identical
    // codec.
    ++m_uCodecGeneration;
    m_bHasCodec = true;
    // An allotted rate outranks the codec's own; 0 leaves the codec's rate alone.
    if (m_uAllocatedBandwidth && m_pEncoder->SetBitRate(m_uAllocatedBandwidth) == 0)
        m_codec.uBitRate = m_uAllocatedBandwidth;
    ApplyEncoderOptions();
    RestartResampler();
    m_frame.clear();
    m_frame.reserve(m_codec.uFrameSamples);
    m_bFrameTimeKnown = false;
    return true;
}

void CRecordChannel::OnBlock(const int16_t* block, size_t count, uint64_t captureUs)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_bClosed || !m_bCapturing || !block)
        return;
    ++m_uBlocksCaptured;
    if (!m_bHasCodec)
        return; // nothing to encode with
    if (!m_bFrameTimeKnown) {
        // Only the first block sets the clock; EncodeFrame then moves it on by whole frames. The
        // filter's delay is in output samples: 40 of them at 16000 Hz would be 2500 microseconds.
        // Limiting it to captureUs keeps the unsigned subtraction in Send from wrapping below
        // zero.
        m_uNextFrameUs = captureUs;
        // What leaves the rate converter was captured its filter's delay
        // earlier than the block it came out with: the capture time the
        // packet carries says so, so that the delay to playout counts it.
        m_uFilterUs = std::min<uint64_t>(captureUs, uint64_t(m_resampler.delayFrames()) * 1000000ull / m_codec.uRate);
        m_bFrameTimeKnown = true;
    }
    Resample(block, count);
    DeliverEncoderInput(captureUs);
    const uint32_t codecGeneration = m_uCodecGeneration;
    size_t used = 0;
    const size_t available = m_resampleOut.size();
    while (used < available) {
        // Blocks and frames need not match in size: with 480 samples from a block and 960 in a
        // frame, the first block leaves m_frame half full and the second completes it.
        const size_t take = std::min<size_t>(m_codec.uFrameSamples - m_frame.size(), available - used);
        const size_t before = m_frame.size();
        m_frame.resize(before + take);
        FloatToShort(m_resampleOut.data() + used, m_frame.data() + before, static_cast<unsigned>(take));
        used += take;
        if (m_frame.size() == m_codec.uFrameSamples) {
            EncodeFrame();
            // After a switch the rest of m_resampleOut is still at the old codec's rate and must
            // not enter the new frame.
            if (m_bClosed || !m_bCapturing || m_uCodecGeneration != codecGeneration)
                return; // the transport stopped the channel or changed its codec
        }
    }
}

void CRecordChannel::Resample(const int16_t* block, size_t count)
{
    const size_t kept = m_resampleIn.size();
    m_resampleIn.resize(kept + count);
    ShortToFloat(block, m_resampleIn.data() + kept, static_cast<unsigned>(count));
    if (m_uDeviceRate == m_codec.uRate) {
        m_resampleOut.assign(m_resampleIn.begin(), m_resampleIn.end());
        m_resampleIn.clear();
        return;
    }
    // Room for the rate ratio, plus two samples because the division rounds down: 480 samples from
    // 48000 to 16000 Hz give 160 + 2 = 162.
    const size_t capacity = m_resampleIn.size() * m_codec.uRate / m_uDeviceRate + 2;
    m_resampleOut.resize(capacity);
    // Goes in as the number of samples offered and comes back as the number not consumed; those
    // stay at the front of m_resampleIn for the next block.
    unsigned left = static_cast<unsigned>(m_resampleIn.size());
    const int produced =
        m_resampler.resample2(m_resampleIn.data(), &left, m_resampleOut.data(), static_cast<unsigned>(capacity), 0);
    m_resampleOut.resize(produced > 0 ? static_cast<size_t>(produced) : 0);
    m_resampleIn.erase(m_resampleIn.begin(), m_resampleIn.end() - left);
}

void CRecordChannel::EncodeFrame()
{
    // Taken first: the transport may switch the codec while it is called.
    const uint32_t frameUs = m_codec.FrameDurationUs();
    const uint32_t frameSamples = m_codec.uFrameSamples;
    const float frameDb = GetPowerdBShort(m_frame.data(), static_cast<unsigned>(m_frame.size()), 32768.0f);
    // Silent frames are encoded too, so the encoder's state follows the whole signal; VAD decides
    // only whether the result is sent.
    const int written = m_pEncoder->Encode(m_frame.data(), m_frame.size(), m_payload.data(), m_payload.size());
    m_frame.clear();
    // VAD leaves silent frames out; the timeline goes on without them, and
    // the next frame sent starts a talk spurt.
    if (written > 0 && !(m_bVAD && frameDb <= kVoiceActivityDb))
        Send(static_cast<size_t>(written), frameUs, frameDb);
    else
        m_bNewCapture = true;
    // A frame of 960 samples at 48000 Hz moves the capture clock by 20000 microseconds and the RTP
    // timestamp by 960, sent or not. The timestamp is unsigned and wraps at 2^32, as RTP expects.
    m_uNextFrameUs += frameUs;
    m_uRtpTimestamp += frameSamples;
    ++m_uFrameNumber;
}

void CRecordChannel::Send(size_t payloadLength, uint32_t frameUs, float frameDb)
{
    // Without a transport the frame is not counted, and m_bNewCapture keeps its value, so a
    // waiting talk spurt mark goes to the first packet handed over.
    if (!m_pTransport)
        return;
    TAV_RtpMediaData data{};
    data.iChannelId = m_iId;
    data.uPacketTimeMs = static_cast<uint32_t>(m_uNextFrameUs / 1000);
    data.uRtpTimestamp = m_uRtpTimestamp;
    data.bTalkSpurtStart = m_bNewCapture ? 1 : 0;
    data.uPayloadLength = static_cast<uint32_t>(payloadLength);
    data.pPayload = m_payload.data();
    data.uFrameSamples = m_codec.uFrameSamples;
    data.ePayloadType = static_cast<uint8_t>(m_codec.iPayloadType);
    data.uEncodeRate = m_codec.uRate;
    data.uSsrc = m_uSsrc;
    data.bVoiceActive = frameDb > kVoiceActivityDb ? 1 : 0;
    data.uRtpPayloadType = m_codec.uRtpPayloadType;
    data.engine.SetCaptureTimeUs(m_uNextFrameUs - m_uFilterUs);
    data.engine.SetFrameNumber(m_uFrameNumber);
    data.engine.SetFrameDurationMs(frameUs / 1000);
    // The level is sent as decibels below full scale: -30.4 dB gives 30, a value above 0 dB gives
    // 0, and very quiet frames stop at 127.
    data.uAudioLevel = static_cast<uint8_t>(std::clamp(std::lround(-frameDb), 0L, 127L));
    // Cleared before the transport is called: a StartCapture from inside SendPacket sets it again,
    // and clearing it afterwards would lose that mark.
    m_bNewCapture = false;
    ++m_uPacketsSent;
    m_uBytesSent += static_cast<uint32_t>(payloadLength);
    m_uUsSent += frameUs;
    if (m_pPacketListener)
        m_pPacketListener->OnPacket(m_iId, data.uPacketTimeMs);
    (void)m_pTransport->SendPacket(m_iId, &data);
}

TavAEChannelStatistics CRecordChannel::Statistics() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    TavAEChannelStatistics stats{};
    stats.bSending = m_bCapturing && m_bHasCodec ? 1 : 0;
    stats.uPacketsSent = m_uPacketsSent;
    stats.iPayloadType = m_bHasCodec ? m_codec.iPayloadType : -1;
    stats.uBytesSent = m_uBytesSent;
    stats.dSecondsSent = static_cast<double>(m_uUsSent) / 1e6;
    stats.uBlocksCaptured = m_uBlocksCaptured;
    return stats;
}

testing::RecordChannelState CRecordChannel::State() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    testing::RecordChannelState state;
    state.bCapturing = m_bCapturing && !m_bClosed;
    state.transport = m_pTransport;
    state.iSendPayloadType = m_bHasCodec ? m_codec.iPayloadType : -1;
    state.iPendingPayloadType = m_bHasPending ? m_pending.iPayloadType : -1;
    state.uDropMs = m_uDropMs;
    state.bDropEnabled = m_bDropEnabled;
    state.uIdentity = m_uIdentity;
    state.uBitRate = m_bHasCodec ? m_codec.uBitRate : 0;
    state.uPacketsSent = m_uPacketsSent;
    state.uBytesSent = m_uBytesSent;
    state.bVBR = m_bVBR;
    state.bFEC = m_bFEC;
    if (m_pEncoder)
        (void)m_pEncoder->ReadFEC(state.iEncoderFEC, state.iEncoderExpectedLoss);
    state.bVAD = m_bVAD;
    state.uEncodedBandwidthRate = m_uEncodedBandwidthRate;
    return state;
}

int32_t CRecordChannel::SendDTMF(zeq::ZeqDTMFEvent event, int16_t volume, int16_t duration)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Needs neither a codec nor a running capture; the transport's own answer is returned.
    if (!m_pTransport)
        return kFail;
    return m_pTransport->SendDTMFPacket(event, volume, duration);
}

} // namespace detail
} // namespace tavaudioengine
