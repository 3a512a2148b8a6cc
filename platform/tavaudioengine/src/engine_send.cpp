// The send side of the stand-in engine: record channels, their transports
// and codecs, capture levels, statistics and the call's send settings.
// Every call is journaled and can be made to fail by name.
#include <cstring>

#include "audio_engine.h"
#include "engine_calls_journal.h"
#include "tavaudioengine/TavAEPayloadType.h"

namespace tavaudioengine {
namespace detail {

namespace {
constexpr int32_t kFail = -1;

// Runs `body` on the channel, or answers -1 when the engine has none.
template <class Body>
int32_t OnChannel(CSendSide& send, int32_t channelId, Body&& body)
{
    auto channel = send.Channel(channelId);
    return channel ? body(*channel) : kFail;
}
} // namespace

int32_t CTavAudioEngine::CreateRecordChannel(int32_t reserved)
{
    // `reserved` is only listed with the call's values; CreateChannel gets no argument here, while
    // the sharing channel passes its manager.
    return EngineCall(
        "CreateRecordChannel", [&] { return m_sendSide.CreateChannel(); }, reserved);
}

int32_t CTavAudioEngine::DeleteRecordChannel(int32_t channelId)
{
    return EngineCall(
        "DeleteRecordChannel", [&] { return m_sendSide.DeleteChannel(channelId); }, channelId);
}

// The transport pointer is not listed with the values and is not tested for null here; the
// channel's Register decides what to accept. Unregister gets the same pointer back in the call
// below.
int32_t CTavAudioEngine::RegisterAudioTransport(int32_t channelId, ITavAeTransport* transport)
{
    return EngineCall(
        "RegisterAudioTransport",
        [&] { return OnChannel(m_sendSide, channelId, [&](CRecordChannel& c) { return c.Register(transport); }); },
        channelId);
}

int32_t CTavAudioEngine::UnregisterAudioTransport(int32_t channelId, ITavAeTransport* transport)
{
    return EngineCall(
        "UnregisterAudioTransport",
        [&] { return OnChannel(m_sendSide, channelId, [&](CRecordChannel& c) { return c.Unregister(transport); }); },
        channelId);
}

// The duration is passed on unconverted as milliseconds, in spite of the "Seconds" in the method's
// name: 2000 reaches SetDrop as 2000.
int32_t CTavAudioEngine::SetDropSeconds(int32_t channelId, uint32_t milliseconds, bool enable)
{
    return EngineCall(
        "SetDropSeconds",
        [&] {
            return OnChannel(m_sendSide, channelId, [&](CRecordChannel& c) {
                c.SetDrop(milliseconds, enable);
                return 0;
            });
        },
        channelId, milliseconds, enable);
}

// Answers for a payload type, not for a channel, so a codec set with SetSendCodec does not change
// the result. An unknown payload type answers -1 and leaves `bandwidth` as it was.
int32_t CTavAudioEngine::GetCodecBandwidth(int32_t payloadType, int32_t& bandwidth)
{
    return EngineCall(
        "GetCodecBandwidth",
        [&] {
            SendCodec codec;
            if (!DefaultSendCodec(payloadType, codec))
                return kFail;
            const uint32_t allocated = m_sendSide.State().uAllocatedBandwidth;
            // The allocation counts for Opus alone, and 0 means none was made. With 24000
            // allocated, Opus answers 24000 and any other known type its default bit rate; with 0,
            // Opus answers its default too.
            bandwidth = static_cast<int32_t>(payloadType == TAVAE_OPUS && allocated ? allocated : codec.uBitRate);
            return 0;
        },
        payloadType);
}

int32_t CTavAudioEngine::GetEncodeFrameSize(int32_t payloadType, int32_t& frameSize)
{
    return EngineCall(
        "GetEncodeFrameSize",
        [&] {
            SendCodec codec;
            if (!DefaultSendCodec(payloadType, codec))
                return kFail;
            // The size is a number of samples, not bytes or milliseconds.
            frameSize = static_cast<int32_t>(codec.uFrameSamples);
            return 0;
        },
        payloadType);
}

int32_t CTavAudioEngine::GetCodecVersion(int32_t payloadType, uint8_t& version)
{
    return EngineCall(
        "GetCodecVersion",
        [&] {
            SendCodec codec;
            if (!DefaultSendCodec(payloadType, codec))
                return kFail;
            // Taken from the default description of the payload type, like the bandwidth and the
            // frame size, so no channel needs to exist.
            version = codec.uVersion;
            return 0;
        },
        payloadType);
}

int32_t CTavAudioEngine::SetSendCodec(int32_t channelId, const TavAECodecInst& codec, bool delaySwitch)
{
    return EngineCall(
        "SetSendCodec",
        [&] {
            SendCodec send;
            // The codec is translated before the channel is looked up, so one that cannot be
            // described answers -1 and leaves the channel's present codec alone.
            if (!DescribeSendCodec(codec, send))
                return kFail;
            // `delaySwitch` goes to the channel unchanged. ApplySendCodec is the separate call
            // that applies a codec set here, and the sharing channel uses the two in that order.
            return OnChannel(
                m_sendSide, channelId, [&](CRecordChannel& c) { return c.SetSendCodec(send, delaySwitch); });
        },
        channelId, codec.pltype, delaySwitch);
}

int32_t CTavAudioEngine::ApplySendCodec(int32_t channelId, int32_t reserved)
{
    return EngineCall(
        "ApplySendCodec",
        [&] { return OnChannel(m_sendSide, channelId, [&](CRecordChannel& c) { return c.ApplySendCodec(); }); },
        channelId, reserved);
}

int32_t CTavAudioEngine::GetCaptureVoiceLevel(uint32_t& level)
{
    return EngineCall("GetCaptureVoiceLevel", [&] {
        // The capture levels come from the one device of the send side, which is why these three
        // calls take no channel id.
        level = m_sendSide.Device().PeakLevel();
        return 0;
    });
}

int32_t CTavAudioEngine::GetCaptureVoiceDBLevel(float& level)
{
    return EngineCall("GetCaptureVoiceDBLevel", [&] {
        level = m_sendSide.Device().PowerDb();
        return 0;
    });
}

int32_t CTavAudioEngine::GetNoiseLevel(float& level)
{
    return EngineCall("GetNoiseLevel", [&] {
        level = m_sendSide.Device().NoiseDb();
        return 0;
    });
}

// The stand-in cancels no echo, so it has no return loss to report.
int32_t CTavAudioEngine::GetAERL(float& /*aerl*/)
{
    // Fails on every call and never writes the output, so a caller has to test the result before
    // reading `aerl`.
    return EngineCall("GetAERL", [] { return kFail; });
}

int32_t CTavAudioEngine::SetSendTrackLabel(uint32_t label)
{
    return EngineCall(
        "SetSendTrackLabel",
        [&] {
            // The label belongs to the send side as a whole, whereas SetChannelIdentity below is
            // kept per channel.
            m_sendSide.SetTrackLabel(label);
            return 0;
        },
        label);
}

int32_t CTavAudioEngine::SetChannelIdentity(int32_t channelId, uint64_t identity)
{
    return EngineCall(
        "SetChannelIdentity",
        [&] {
            return OnChannel(m_sendSide, channelId, [&](CRecordChannel& c) {
                c.SetIdentity(identity);
                return 0;
            });
        },
        channelId, identity);
}

int32_t CTavAudioEngine::GetSendStatistics(int32_t channelId, TavAEChannelStatistics& stats)
{
    return EngineCall(
        "GetSendStatistics",
        [&] {
            return OnChannel(m_sendSide, channelId, [&](CRecordChannel& c) {
                // The record is copied only once the channel is found; on -1 the caller's earlier
                // figures remain.
                stats = c.Statistics();
                return 0;
            });
        },
        channelId);
}

int32_t CTavAudioEngine::GetAudioStatus(void* value, uint32_t size, int32_t kind)
{
    return EngineCall(
        "GetAudioStatus",
        [&] {
            // Only kind 0 is answered, and the size must be exactly the four bytes of a uint32_t:
            // a larger buffer given as 8 is refused as well, not partly filled.
            if (!value || kind != 0 || size != sizeof(uint32_t))
                return kFail;
            const uint32_t blocks = m_sendSide.Device().BlocksRecorded();
            // Copied bytewise because a void pointer promises no alignment for a uint32_t.
            std::memcpy(value, &blocks, sizeof(blocks));
            return 0;
        },
        size, kind);
}

int32_t CTavAudioEngine::GetAdaptiveAudioBandwidthConfig(AdaptiveAudioBWConfig& config)
{
    return EngineCall("GetAdaptiveAudioBandwidthConfig", [&] {
        // The settings start out with a default configuration, so without this flag a caller would
        // take the default for one that was really set.
        if (!m_bAdaptiveConfigSet.load())
            return kFail;
        config = m_settings.AdaptiveConfig();
        return 0;
    });
}

int32_t CTavAudioEngine::SetAllocatedBandwidth(uint32_t bitsPerSecond)
{
    return EngineCall(
        "SetAllocatedBandwidth",
        [&] {
            // Zero is refused because GetCodecBandwidth reads it as "nothing allocated". An
            // allocation therefore cannot be withdrawn through this call, only replaced.
            if (bitsPerSecond == 0)
                return kFail;
            m_sendSide.SetAllocatedBandwidth(bitsPerSecond);
            return 0;
        },
        bitsPerSecond);
}

int32_t CTavAudioEngine::InitCallConfig(uint32_t callId, int32_t sessionType, int32_t direction)
{
    return EngineCall(
        "InitCallConfig",
        [&] {
            // The three values are handed over in one call and the body accepts whatever they are.
            m_sendSide.SetCallConfig(callId, sessionType, direction);
            return 0;
        },
        callId, sessionType, direction);
}

int32_t CTavAudioEngine::SetQuenAEC(bool enable)
{
    return EngineCall(
        "SetQuenAEC",
        [&] {
            m_sendSide.SetQuenAEC(enable);
            return 0;
        },
        enable);
}

// Nothing is added to the pipeline yet, so there is nothing to take back.
} // namespace detail

namespace testing {

namespace {
// Null for a null or foreign engine; the helpers below turn that into -1, false, 0 or an empty
// list.
detail::CTavAudioEngine* Own(ITavAudioEngine* engine) { return dynamic_cast<detail::CTavAudioEngine*>(engine); }
} // namespace

// Goes straight to the channel, not through EngineCall. Event, volume and duration are not checked
// here; the channel's answer is returned as it is.
int32_t SendDTMFThroughChannel(ITavAudioEngine* engine, int32_t channelId, zeq::ZeqDTMFEvent event, int16_t volume,
                               int16_t durationMs)
{
    auto* own = Own(engine);
    auto channel = own ? own->SendSide().Channel(channelId) : nullptr;
    return channel ? channel->SendDTMF(event, volume, durationMs) : -1;
}

// `out` is written only when the answer is true, so a caller may reuse it after a miss.
bool FindRecordChannel(ITavAudioEngine* engine, int32_t channelId, RecordChannelState& out)
{
    auto* own = Own(engine);
    auto channel = own ? own->SendSide().Channel(channelId) : nullptr;
    if (!channel)
        return false;
    out = channel->State();
    return true;
}

int RecordChannelCount(ITavAudioEngine* engine)
{
    auto* own = Own(engine);
    return own ? own->SendSide().ChannelCount() : 0;
}

bool GetEngineSendState(ITavAudioEngine* engine, EngineSendState& out)
{
    auto* own = Own(engine);
    if (!own)
        return false;
    out = own->SendSide().State();
    return true;
}

// Returned by value, so the caller's list does not change when more metrics are pushed or
// ClearPushedMetrics runs. Empty may mean a foreign engine or no metrics yet.
std::vector<PushedMetric> PushedMetrics(ITavAudioEngine* engine)
{
    auto* own = Own(engine);
    return own ? own->SendSide().Metrics().Pushed() : std::vector<PushedMetric>{};
}

void ClearPushedMetrics(ITavAudioEngine* engine)
{
    if (auto* own = Own(engine))
        own->SendSide().Metrics().Clear();
}

} // namespace testing
} // namespace tavaudioengine

// The cast gives an empty pointer for a null or foreign engine, and the caller then gets null.
std::shared_ptr<CTavAudioMetricsDataSinkInterface>
CTavAudioMetricsDataSinkInterface::GetAudioMetricsDataSinkInterfaceV11(std::shared_ptr<ITavAudioEngine> engine)
{
    auto own = std::dynamic_pointer_cast<tavaudioengine::detail::CTavAudioEngine>(engine);
    if (!own)
        return nullptr;
    // Shares ownership of the engine but points at the metrics inside it. Whoever holds the sink
    // keeps the whole engine alive, so the sink cannot dangle, and releasing it never deletes the
    // metrics on their own.
    return std::shared_ptr<CTavAudioMetricsDataSinkInterface>(own, &own->SendSide().Metrics());
}
