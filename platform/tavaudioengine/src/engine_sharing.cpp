// The channel manager's sharing channel: a record channel of the engine's
// send side made for the shared audio, its codec, statistics and echo
// canceller, and the sender the engine asks for the time difference of its
// every packet; the start and stop of the shared-audio capture. Every call
// is journaled and can be made to answer otherwise by name.
#include <string>

#include "audio_engine.h"
#include "engine_calls_journal.h"
#include "send_codec.h"
#include "tavaudioengine/testing.h"
#include "volume_controls.h"

namespace tavaudioengine {
namespace detail {

namespace {
constexpr int32_t kFail = -1;

template <class Body, class... Values>
int32_t ManagerCall(const char* name, Body&& body, const Values&... values)
{
    // Same journaling as the engine's calls, but under the manager interface's name, so a test
    // must use this prefix to find or steer these calls.
    return JournaledCall("AudioChannelManagerInterface::", name, std::forward<Body>(body), values...);
}
} // namespace

int32_t CChannelManager::CreateSharingChannel(int32_t reserved)
{
    return ManagerCall(
        "CreateSharingChannel",
        [&] {
            if (!m_pEngine)
                return kFail;
            // Passes this manager along with the creation, which the engine's ordinary record
            // channels do not get.
            const int32_t channel = m_pEngine->SendSide().CreateChannel(this);
            // A failed creation keeps the earlier id. A later success replaces it, and the codec
            // and statistics calls then follow the newer channel.
            if (channel != kFail)
                m_iSharingChannel.store(channel);
            return channel;
        },
        reserved);
}

int32_t CChannelManager::SetAudioSyncInterface(AudioSyncInterface* sync)
{
    return ManagerCall("SetAudioSyncInterface", [&] {
        std::lock_guard<std::mutex> lock(m_syncMutex);
        // Null is allowed and ends the questions: OnPacket then returns early and
        // AskSharingTimeDiff answers -1.
        m_pSync = sync;
        return 0;
    });
}

int32_t CChannelManager::AskSharingTimeDiff(uint32_t timestamp, int32_t& diff)
{
    // The lock is held during DecideTimeDiff, so once SetAudioSyncInterface returns, the previous
    // object is no longer being called from here. An implementation must not call back into
    // methods that take this mutex, which is not recursive.
    std::lock_guard<std::mutex> lock(m_syncMutex);
    return m_pSync ? m_pSync->DecideTimeDiff(timestamp, diff) : kFail;
}

void CChannelManager::OnPacket(int32_t /*channelId*/, uint32_t packetTimeMs)
{
    std::lock_guard<std::mutex> lock(m_syncMutex);
    // A packet without a sync object is not counted, so uAsked is the number of questions, not of
    // packets.
    if (!m_pSync)
        return;
    // Starts at 0 so that an answer which sets no difference is recorded as 0.
    int32_t diff = 0;
    const int32_t answer = m_pSync->DecideTimeDiff(packetTimeMs, diff);
    ++m_timeDiffs.uAsked;
    m_timeDiffs.uLastTimestamp = packetTimeMs;
    m_timeDiffs.iLastAnswer = answer;
    m_timeDiffs.iLastDiff = diff;
    // Counts by answer: three packets answered 0, 0 and -1 leave 2 under 0, 1 under -1 and uAsked
    // at 3. Direct questions through AskSharingTimeDiff are not counted.
    ++m_timeDiffs.answers[answer];
}

testing::SharingTimeDiffs CChannelManager::TimeDiffs()
{
    std::lock_guard<std::mutex> lock(m_syncMutex);
    // Copied under the lock, so the counters and the last values belong to the same packet.
    return m_timeDiffs;
}

int32_t CChannelManager::SetSharingCodec(const TavAECodecInst& codec)
{
    return ManagerCall(
        "SetSharingCodec",
        [&] {
            SendCodec send;
            auto channel = m_pEngine ? m_pEngine->SendSide().Channel(m_iSharingChannel.load()) : nullptr;
            if (!channel || !DescribeSendCodec(codec, send))
                return kFail;
            // Set without delay and then applied at once, so one call completes the switch. If
            // setting fails, its error is returned and nothing is applied.
            const int32_t set = channel->SetSendCodec(send, false);
            return set == 0 ? channel->ApplySendCodec() : set;
        },
        codec.pltype, codec.rate);
}

int32_t CChannelManager::GetSharingSendStatistics(TavAEChannelStatistics& stats)
{
    return ManagerCall("GetSharingSendStatistics", [&] {
        {
            // A record set by a test wins, even when there is no sharing channel. The inner block
            // releases the lock before the channel is looked up.
            std::lock_guard<std::mutex> lock(m_sharingMutex);
            if (m_bSharingStatsSet) {
                stats = m_sharingStats;
                return 0;
            }
        }
        auto channel = m_pEngine ? m_pEngine->SendSide().Channel(m_iSharingChannel.load()) : nullptr;
        if (!channel)
            return kFail;
        stats = channel->Statistics();
        return 0;
    });
}

uint32_t CChannelManager::GetSharingStatistic()
{
    if (corekit::testing::JournalActive())
        corekit::testing::RecordCall("AudioChannelManagerInterface::GetSharingStatistic");
    // The result has no room for an error: 0 also means that no value was kept.
    return static_cast<uint32_t>(m_kept.Load("SharingStatistic", 0));
}

int32_t CChannelManager::SetSharingECStatus(bool enable)
{
    return ManagerCall(
        "SetSharingECStatus",
        [&] {
            // Only kept, under the same key GetSharingECStatus reads; the two strings must stay
            // equal or the getter falls back to off.
            m_kept.Store("SharingEC", enable);
            return 0;
        },
        enable);
}

bool CChannelManager::GetSharingECStatus()
{
    if (corekit::testing::JournalActive())
        corekit::testing::RecordCall("AudioChannelManagerInterface::GetSharingECStatus");
    return m_kept.Load("SharingEC", 0) != 0;
}

int32_t CChannelManager::SetAudioSharingTransportMode(int32_t mode)
{
    return ManagerCall(
        "SetAudioSharingTransportMode",
        [&] {
            m_kept.Store("SharingTransportMode", mode);
            return 0;
        },
        mode);
}

void CTavAudioEngine::SetSharingRunning(bool running)
{
    // The flag and the shared audio are switched together here, so changing just one would let
    // them disagree.
    m_bSharingRunning.store(running);
    m_sharedAudio.SetRunning(running);
}

// Comes from the process-wide volume controls, so engines in one process share this gain.
float CTavAudioEngine::SharedAudioGain() { return CVolumeControls::Instance().SharedAudio().Gain(); }

int32_t CTavAudioEngine::SetContentAudioSubscribeStereo(bool enable)
{
    return EngineCall(
        "SetContentAudioSubscribeStereo",
        [&] {
            // The shared audio is encoded mono: a stereo subscription would
            // get no second channel.
            if (enable)
                return -1;
            // Reached only for `false`; a refused `true` leaves the kept value alone.
            m_channelManager.Kept().Store("ContentAudioSubscribeStereo", 0);
            return 0;
        },
        enable);
}

} // namespace detail

namespace testing {

namespace {
detail::CTavAudioEngine* Own(ITavAudioEngine* engine) { return dynamic_cast<detail::CTavAudioEngine*>(engine); }
} // namespace

int32_t SharingChannelId(ITavAudioEngine* engine)
{
    auto* own = Own(engine);
    return own ? own->ChannelManager().SharingChannel() : -1;
}

int32_t AskSharingTimeDiff(ITavAudioEngine* engine, uint32_t timestamp, int32_t& diff)
{
    auto* own = Own(engine);
    return own ? own->ChannelManager().AskSharingTimeDiff(timestamp, diff) : -1;
}

void SetSharingStatisticValue(ITavAudioEngine* engine, uint32_t value)
{
    // Must use the key GetSharingStatistic loads. A foreign engine is ignored silently.
    if (auto* own = Own(engine))
        own->ChannelManager().Kept().Store("SharingStatistic", value);
}

void SetSharingSendStatistics(ITavAudioEngine* engine, const TavAEChannelStatistics& stats)
{
    if (auto* own = Own(engine)) {
        // Locked here by the caller, so that a statistics query does not copy a half-written
        // record.
        std::lock_guard<std::mutex> lock(own->ChannelManager().SharingMutex());
        own->ChannelManager().SetSharingStatisticsOverride(stats);
    }
}

SharingTimeDiffs SharingTimeDiffsOf(ITavAudioEngine* engine)
{
    auto* own = Own(engine);
    return own ? own->ChannelManager().TimeDiffs() : SharingTimeDiffs{};
}

bool SharingCaptureRunning(ITavAudioEngine* engine)
{
    auto* own = Own(engine);
    return own && own->SharingRunning();
}

int64_t KeptSharingValue(ITavAudioEngine* engine, const std::string& name, int64_t defaultValue)
{
    auto* own = Own(engine);
    // The default is returned for a foreign engine as well as for a name with nothing kept, so
    // choose one that cannot be a real value.
    return own ? own->ChannelManager().Kept().Load(name, defaultValue) : defaultValue;
}

} // namespace testing
} // namespace tavaudioengine
