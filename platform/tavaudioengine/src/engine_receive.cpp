// The receive side of the stand-in engine: playback channels, their
// packets and answers, the pause and the CSI filters of the playback.
// Every call is journaled and can be made to fail by name.
#include "audio_engine.h"
#include "engine_calls_journal.h"
#include "tavaudioengine/device_io.h"

namespace tavaudioengine {
namespace detail {

namespace {
// Also the answer for an unknown channel, so a caller cannot tell it from a channel whose own
// method answers -1.
constexpr int32_t kFail = -1;
// The one volume type SetPlayChannelVolume accepts.
constexpr int32_t kChannelVolume = 1;

// Looks the channel up and runs `body` on it before returning, so bodies may capture the caller's
// locals and output parameters by reference. With an unknown id the body does not run and outputs
// keep their old contents.
template <class Body>
int32_t OnChannel(CReceiveSide& receive, int32_t channelId, Body&& body)
{
    auto channel = receive.Channel(channelId);
    return channel ? body(*channel) : kFail;
}

// A query that answers a record has no result to fail with: it is
// journaled and answers the record of the channel, or one with nothing
// measured.
template <class Record, class Body>
Record RecordQuery(CReceiveSide& receive, const char* name, int32_t channelId, const Record& none, Body&& body)
{
    // The text is built only while a journal is active. These queries do not go through
    // EngineCall, so they have to record themselves.
    if (corekit::testing::JournalActive())
        corekit::testing::RecordCall("ITavAudioEngine::" + CallText(name, channelId));
    auto channel = receive.Channel(channelId);
    // `none` is copied out for an unknown id, so each query chooses what "not measured" looks like
    // for its record.
    return channel ? body(*channel) : none;
}
} // namespace

int32_t CTavAudioEngine::CreatePlaybackChannel()
{
    return EngineCall("CreatePlaybackChannel", [&] { return m_receiveSide.CreateChannel(); });
}

int32_t CTavAudioEngine::DeletePlaybackChannel(int32_t channelId)
{
    // The id appears twice: captured for the work, and handed to EngineCall as one of the call's
    // values.
    return EngineCall(
        "DeletePlaybackChannel", [&] { return m_receiveSide.DeleteChannel(channelId); }, channelId);
}

int32_t CTavAudioEngine::SetPlayChannelBufferTime(int32_t channelId, int32_t minMs, int32_t maxMs)
{
    return EngineCall(
        "SetPlayChannelBufferTime",
        [&] {
            return OnChannel(
                m_receiveSide, channelId, [&](CPlaybackChannel& c) { return c.SetBufferTime(minMs, maxMs); });
        },
        channelId, minMs, maxMs);
}

// Unlike its neighbours this call takes the volume first and the channel last, and the values
// given to EngineCall keep that order.
int32_t CTavAudioEngine::SetPlayChannelVolume(uint32_t volume, int32_t type, int32_t channelId)
{
    return EngineCall(
        "SetPlayChannelVolume",
        [&] {
            // Tested before the lookup, so type 0 answers -1 even when the channel exists, and the
            // volume stays as it was.
            if (type != kChannelVolume)
                return kFail;
            return OnChannel(m_receiveSide, channelId, [&](CPlaybackChannel& c) { return c.SetVolume(volume); });
        },
        volume, type, channelId);
}

int32_t CTavAudioEngine::SetPlayChannelIdentity(int32_t channelId, uint64_t identity)
{
    return EngineCall(
        "SetPlayChannelIdentity",
        [&] {
            return OnChannel(m_receiveSide, channelId, [&](CPlaybackChannel& c) {
                // SetIdentity gives nothing to pass on, so the 0 below means only that the channel
                // was found.
                c.SetIdentity(identity);
                return 0;
            });
        },
        channelId, identity);
}

// The stand-in ties nothing to a packet: the engine's slot stays empty, and
// the network figures are not used.
int32_t CTavAudioEngine::PushReceivedPacket(int32_t channelId, TavAERecvPacket& packet, uint8_t flag,
                                            const TavAERecvNetworkInfo& /*network*/)
{
    // The sequence and payload type listed at the end come out of the packet itself. The flag is
    // listed there too, but is not handed to Push.
    return EngineCall(
        "PushReceivedPacket",
        [&] {
            // The packet's arrival, taken as it reaches the receive side, and
            // how far a starved playback device is behind it.
            CPlaybackDevice& device = m_receiveSide.Device();
            // Both device readings are taken before the channel lookup, so the time spent finding
            // the channel does not shift the arrival. They are taken even if the id turns out to
            // be unknown.
            const uint64_t arrivalUs = device.MediaNowUs();
            const uint64_t owedUs = device.OwedUs();
            return OnChannel(
                m_receiveSide, channelId, [&](CPlaybackChannel& c) { return c.Push(packet, arrivalUs, owedUs); });
        },
        channelId, packet.uSequence, packet.uPayloadType, flag);
}

// The channel's own result is returned, so -1 may mean an unknown id or whatever PlayoutTimestamp
// refuses. With an unknown id `timestamp` is not written.
int32_t CTavAudioEngine::GetPlayoutTimestamp(int32_t channelId, uint32_t& timestamp)
{
    return EngineCall(
        "GetPlayoutTimestamp",
        [&] {
            return OnChannel(
                m_receiveSide, channelId, [&](CPlaybackChannel& c) { return c.PlayoutTimestamp(timestamp); });
        },
        channelId);
}

int32_t CTavAudioEngine::GetRTXStartingSeq(int32_t channelId, uint32_t rttMs, int32_t& sequence, uint32_t& ssrc)
{
    return EngineCall(
        "GetRTXStartingSeq",
        [&] {
            return OnChannel(m_receiveSide, channelId, [&](CPlaybackChannel& c) {
                // Fills both outputs in one call. The 0 that follows confirms the channel, not
                // that a usable sequence was found.
                c.RTXStartingSeq(rttMs, sequence, ssrc);
                return 0;
            });
        },
        channelId, rttMs);
}

int32_t CTavAudioEngine::SetAvSyncAction(int32_t channelId, int8_t action, int8_t direction, int32_t value)
{
    return EngineCall(
        "SetAvSyncAction",
        [&] {
            return OnChannel(m_receiveSide, channelId, [&](CPlaybackChannel& c) {
                // Only the action and the value reach the channel; the direction is just listed
                // among the call's values.
                c.SetAvSync(action, value);
                return 0;
            });
        },
        channelId, action, direction, value);
}

int32_t CTavAudioEngine::GetPlayChannelStatistics(int32_t channelId, TavAEChannelStatistics& stats)
{
    return EngineCall(
        "GetPlayChannelStatistics",
        [&] { return OnChannel(m_receiveSide, channelId, [&](CPlaybackChannel& c) { return c.Statistics(stats); }); },
        channelId);
}

TavAEPlayChannelInfo CTavAudioEngine::GetPlayChannelInfo(int32_t channelId)
{
    TavAEPlayChannelInfo none{};
    // A zeroed record would read as measured zeros. These seven fields are therefore marked
    // unavailable, while the other fields keep their initial values. An existing channel does not
    // use this record and answers its own Info().
    none.uSignalLevel = none.uNoiseLevel = none.uResidualEchoLoss = kTavAEMetricUnavailable;
    none.uRFactor = none.uExtRFactor = none.uMosLq = none.uMosCq = kTavAEMetricUnavailable;
    return RecordQuery(
        m_receiveSide, "GetPlayChannelInfo", channelId, none, [](CPlaybackChannel& c) { return c.Info(); });
}

// An unknown channel answers a default record without any unavailable marks, so the caller cannot
// tell it from a channel that reports the same contents.
TavAEPlayConcealmentStat CTavAudioEngine::GetPlayChannelConcealmentStat(int32_t channelId)
{
    return RecordQuery(m_receiveSide, "GetPlayChannelConcealmentStat", channelId, TavAEPlayConcealmentStat{},
                       [](CPlaybackChannel& c) { return c.ConcealmentStat(); });
}

int32_t CTavAudioEngine::GetConcealmentMetrics(int32_t channelId, TavAEConcealmentMetrics& metrics)
{
    return EngineCall(
        "GetConcealmentMetrics",
        [&] {
            return OnChannel(m_receiveSide, channelId, [&](CPlaybackChannel& c) {
                c.ConcealmentMetrics(metrics);
                return 0;
            });
        },
        channelId);
}

int32_t CTavAudioEngine::TickPlayChannel(int32_t channelId)
{
    return EngineCall(
        "TickPlayChannel",
        [&] {
            return OnChannel(m_receiveSide, channelId, [&](CPlaybackChannel& c) {
                // Runs one tick on this channel only; a caller with several channels has to call
                // once for each id.
                c.Tick();
                return 0;
            });
        },
        channelId);
}

int32_t CTavAudioEngine::PausePlayback(bool pause)
{
    return EngineCall(
        "PausePlayback",
        [&] {
            // Acts on the whole receive side, not on one channel, and the body has no path that
            // fails.
            m_receiveSide.Pause(pause);
            return 0;
        },
        pause);
}

int32_t CTavAudioEngine::SetCsi4Playback(uint32_t* csi, uint32_t count, bool enable)
{
    // The CSI array is not listed with the values, only its count and the switch. Pointer and
    // count go on unchanged, and the receive side decides the answer.
    return EngineCall(
        "SetCsi4Playback", [&] { return m_receiveSide.SetPlaybackCsi(csi, count, enable); }, count, enable);
}

int32_t CTavAudioEngine::ResetCsiStatus4Playback()
{
    return EngineCall("ResetCsiStatus4Playback", [&] {
        m_receiveSide.ResetPlaybackCsi();
        return 0;
    });
}

// Same shape as SetCsi4Playback, with the stream's ssrc added to say which stream the list belongs
// to.
int32_t CTavAudioEngine::SetCsi4Stream(uint32_t* csi, uint32_t count, bool enable, uint32_t ssrc)
{
    return EngineCall(
        "SetCsi4Stream", [&] { return m_receiveSide.SetStreamCsi(csi, count, enable, ssrc); }, count, enable, ssrc);
}

int32_t CTavAudioEngine::ResetCsiStatus4Stream()
{
    return EngineCall("ResetCsiStatus4Stream", [&] {
        // No ssrc is passed, so a caller cannot limit the reset to one stream.
        m_receiveSide.ResetStreamCsi();
        return 0;
    });
}

} // namespace detail

namespace {
// Gives null for a null pointer and for another implementation of the interface. Each helper below
// tests for that before using the result.
detail::CTavAudioEngine* Own(ITavAudioEngine* engine) { return dynamic_cast<detail::CTavAudioEngine*>(engine); }
} // namespace

namespace testing {

bool FindPlaybackChannel(ITavAudioEngine* engine, int32_t channelId, PlaybackChannelState& out)
{
    auto* own = Own(engine);
    auto channel = own ? own->ReceiveSide().Channel(channelId) : nullptr;
    if (!channel)
        return false;
    out = channel->State();
    // Set after the copy, because the assignment above overwrites the whole record. The receive
    // side is asked, not the channel's own state.
    out.bHeard = own->ReceiveSide().IsHeard(*channel);
    return true;
}

// A foreign engine counts as 0, the same as an engine without channels.
int PlaybackChannelCount(ITavAudioEngine* engine)
{
    auto* own = Own(engine);
    return own ? own->ReceiveSide().ChannelCount() : 0;
}

bool GetEnginePlaybackState(ITavAudioEngine* engine, EnginePlaybackState& out)
{
    auto* own = Own(engine);
    if (!own)
        return false;
    out = own->ReceiveSide().State();
    return true;
}

int32_t StallPlayback(ITavAudioEngine* engine, uint32_t milliseconds)
{
    auto* own = Own(engine);
    // The limit is inclusive: exactly kLongestPlaybackStallMs is accepted, one millisecond more
    // answers -1 and nothing stalls.
    if (!own || milliseconds > kLongestPlaybackStallMs)
        return -1;
    own->ReceiveSide().Device().Stall(milliseconds);
    return 0;
}

} // namespace testing

int32_t TakePlayedAudio(ITavAudioEngine& engine, WavAudio& out)
{
    // Cleared before the engine is checked, so a failure leaves an empty record and not an earlier
    // take.
    out = WavAudio{};
    auto* own = Own(&engine);
    if (!own)
        return -1;
    out.sampleRate = static_cast<uint32_t>(own->GetSampleRate());
    out.channels = 1;
    own->ReceiveSide().Device().TakePlayed(out.samples);
    return 0;
}

// The address is passed to Own because a pointer cast answers null for a foreign engine, where a
// reference cast would throw.
size_t PlayedAudioPending(ITavAudioEngine& engine)
{
    auto* own = Own(&engine);
    return own ? own->ReceiveSide().Device().PlayedPending() : 0;
}

// The audio is taken before the file is written and lives only in this local, so a failed write
// reports its error after the take has already happened.
int32_t TakePlayedAudioToWavFile(ITavAudioEngine& engine, const std::string& path)
{
    WavAudio audio;
    if (TakePlayedAudio(engine, audio) != 0)
        return -1;
    return WriteWavFile(path, audio);
}

} // namespace tavaudioengine
