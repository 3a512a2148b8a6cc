#pragma once
// The remote audio track's options, events and queries over a scripted
// engine: the playback tuning calls and the channel manager's are journaled
// ("play.<Op>(<args>)", "chanmgr.<Op>(<args>)") and answer what the test
// queued, then their defaults; the audio-module hook records its calls.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "RemoteAudioTrackSupport.h"
#include "fakes/RecordingAudioEngine.h"
#include "tavaudioengine/TavAECodecInst.h"
#include "tavaudioengine/TavAEPlayChannelJitter.h"

namespace zeqtest {

// Answers queued per operation name, one per call, then a fallback.
class QueuedAnswers {
public:
    // Appends behind answers still waiting for the operation, so two calls add up. The name is the
    // bare method name, such as "GetFrameSNR", without the "play." of the journal.
    void Queue(const std::string& op, std::vector<int32_t> answers)
    {
        // Held over the whole batch, so a Take on another thread finds none of these answers or
        // all of them.
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int32_t a : answers)
            m_next[op].push_back(a);
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_next.clear();
    }
    // After Queue("GetFrameSNR", {-1, 0}) the first call gets -1, the second 0, and later ones the
    // fallback.
    int32_t Take(const std::string& op, int32_t fallback = 0)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_next.find(op);
        // A used-up queue stays in the map, so a name can be found with nothing left; front() on
        // the empty deque would be undefined.
        if (it == m_next.end() || it->second.empty())
            return fallback;
        const int32_t answer = it->second.front();
        it->second.pop_front();
        return answer;
    }

private:
    std::mutex m_mutex;
    std::map<std::string, std::deque<int32_t>> m_next;
};

// Only the operations overridden here draw from `answers`. Those inherited from
// ScriptedPlaybackEngine, such as SetPlayChannelVolume, still take theirs from AnswerNext.
class OptionPlaybackEngine : public ScriptedPlaybackEngine {
public:
    int32_t GetPlayChannelVolume(uint32_t* volume, int32_t type, int32_t channel) override
    {
        // The answer is taken before the output is written: a queued failure leaves *volume as the
        // caller had it, which shows what the track does without a value.
        const int32_t answer = Played("GetPlayChannelVolume", Args(type, channel));
        if (answer == 0)
            *volume = channelVolume;
        return answer;
    }
    int32_t GetPlaybackVoiceDBLevel(float* level, int32_t channel) override
    {
        const int32_t answer = Played("GetPlaybackVoiceDBLevel", Args(channel));
        // Channel -1 reads mixedLevel, channel 1 reads channelLevel.
        if (answer == 0)
            *level = channel < 0 ? mixedLevel : channelLevel;
        return answer;
    }
    int32_t GetFrameSNR(int32_t channel, double* snr) override
    {
        const int32_t answer = Played("GetFrameSNR", Args(channel));
        if (answer == 0)
            *snr = frameSnr;
        return answer;
    }
    int32_t GetPlaybackEnergy(int32_t channel, uint32_t* energy) override
    {
        const int32_t answer = Played("GetPlaybackEnergy", Args(channel));
        if (answer == 0)
            *energy = playbackEnergy;
        return answer;
    }
    int32_t SetHRTFStatus(bool enable) override { return Played("SetHRTFStatus", Args(enable)); }
    int32_t GetHRTFStatus(bool* enable) override
    {
        const int32_t answer = Played("GetHRTFStatus", "");
        if (answer == 0)
            *enable = hrtf;
        return answer;
    }
    // `codec` must not be null. The copy is made before the answer is taken, so lastCodec is
    // filled even when a failure is queued, and it holds the fields the journal entry leaves out.
    int32_t SetPlaybackCodecInst(int32_t reserved, const TavAECodecInst* codec) override
    {
        lastCodec = *codec;
        return Played("SetPlaybackCodecInst", Args(reserved, codec->pltype) + "," + codec->plname.c_str());
    }
    int32_t SetPlaybackAngle(int32_t angle, uint32_t value) override
    {
        return Played("SetPlaybackAngle", Args(angle, value));
    }
    // Unlike the getters above, this one hands over its record with a failing answer too, so a
    // test can tell whether the track goes by the result or by the contents.
    int32_t GetPlayChannelJitter(int32_t channel, TavAEPlayChannelJitter* record) override
    {
        const int32_t answer = Played("GetPlayChannelJitter", Args(channel));
        *record = jitter;
        return answer;
    }
    // Fills the four outputs in the order of `delays`, whatever the answer; none of the pointers
    // may be null.
    int32_t GetPlayChannelE2EDelay(int32_t channel, uint32_t* a, uint32_t* b, uint32_t* c, uint32_t* d) override
    {
        const int32_t answer = Played("GetPlayChannelE2EDelay", Args(channel));
        *a = delays[0];
        *b = delays[1];
        *c = delays[2];
        *d = delays[3];
        return answer;
    }
    int32_t GetRxSpeechEnhancementsStats(int32_t channel, uint8_t* f1, uint8_t* f2, uint32_t* v1, uint32_t* v2,
                                         uint32_t* v3, uint32_t* v4) override
    {
        const int32_t answer = Played("GetRxSpeechEnhancementsStats", Args(channel));
        *f1 = enhancementFlags[0];
        *f2 = enhancementFlags[1];
        *v1 = enhancementValues[0];
        *v2 = enhancementValues[1];
        *v3 = enhancementValues[2];
        *v4 = enhancementValues[3];
        return answer;
    }
    int32_t SetPlaybackStreamMode(int32_t mode) override { return Played("SetPlaybackStreamMode", Args(mode)); }
    int32_t GetPlaybackStreamMode(int32_t* mode) override
    {
        const int32_t answer = Played("GetPlaybackStreamMode", "");
        if (answer == 0)
            *mode = streamMode;
        return answer;
    }
    int32_t EnableDumpFile(int32_t type, bool enable) override { return Played("EnableDumpFile", Args(type, enable)); }
    int32_t GetDAGCStatistics(int32_t side, void* value, uint32_t size) override
    {
        const int32_t answer = Played("GetDAGCStatistics", Args(side, size));
        // Marks exactly `size` bytes, so a test can see how far the buffer was written: a uint32_t
        // inside it reads 0xD5D5D5D5.
        std::memset(value, 0xD5, size);
        return answer;
    }

    QueuedAnswers answers;
    uint32_t channelVolume = 0;
    float mixedLevel = -127.0f;
    float channelLevel = -127.0f;
    double frameSnr = -127.0;
    uint32_t playbackEnergy = 0;
    bool hrtf = false;
    int32_t streamMode = 0;
    TavAECodecInst lastCodec{};
    TavAEPlayChannelJitter jitter{};
    uint32_t delays[4] = {};
    uint8_t enhancementFlags[2] = {};
    uint32_t enhancementValues[4] = {};

private:
    // Hides the private Played of the base class, whose own overrides keep calling theirs. The
    // call is journaled before the answer is taken, so failed calls appear as well.
    int32_t Played(const std::string& op, const std::string& args)
    {
        RecordCall("play." + op + "(" + args + ")");
        return answers.Take(op);
    }
};

class PlaybackChannelManager : public RecordingChannelManager {
public:
    int32_t SetPlaybackNREnable(bool enable) override { return Managed("SetPlaybackNREnable", Args(enable)); }
    // Writes only on success, while GetBNRVersion and GetSELMOStatus write even when they answer a
    // failure.
    int32_t GetPlaybackNREnable(bool* enable) override
    {
        const int32_t answer = Managed("GetPlaybackNREnable", "");
        if (answer == 0)
            *enable = nr;
        return answer;
    }
    int32_t UpdateBNRVersion(bool upgrade, int32_t side) override
    {
        return Managed("UpdateBNRVersion", Args(upgrade, side));
    }
    // Writes its value whatever it answers.
    int32_t GetBNRVersion(bool* upgrade, int32_t side) override
    {
        *upgrade = bnr;
        return Managed("GetBNRVersion", Args(side));
    }
    int32_t EnableSELMO(bool enable) override { return Managed("EnableSELMO", Args(enable)); }
    int32_t GetSELMOStatus(bool* enable) override
    {
        *enable = selmo;
        return Managed("GetSELMOStatus", "");
    }

    QueuedAnswers answers;
    bool nr = false;
    bool bnr = false;
    bool selmo = false;

private:
    // Takes from the manager's own queue; answers queued on the engine are not used here.
    int32_t Managed(const std::string& op, const std::string& args)
    {
        RecordCall("chanmgr." + op + "(" + args + ")");
        return answers.Take(op);
    }
};

// The remote track of RemoteAudioTrackTest over OptionPlaybackEngine, the
// recording audio hook with PlaybackChannelManager, and the helpers to give
// the track a playback channel and to set and read options.
class RemoteAudioTrackOptionTest : public RemoteAudioTrackTest {
public:
    // The base SetUp makes the track from `engine`, so the engine must be swapped before that
    // call; afterwards the track would keep the plain scripted one.
    void SetUp() override
    {
        engine = playback;
        hookScope.state.channelManager = manager;
        RemoteAudioTrackTest::SetUp();
    }
    // The track goes first because it may still call the engine while it is released; only then is
    // the fixture's remaining share of the engine dropped.
    void TearDown() override
    {
        RemoteAudioTrackTest::TearDown();
        playback.reset();
    }
    // Starts the track and hands it a packet, which makes its channel.
    void GiveChannel()
    {
        // A failed ASSERT leaves this helper only, and the test body goes on.
        ASSERT_EQ(track->Start(false), ZEQ_S_OK);
        // Sequence 1, RTP timestamp 160 and receive time 1000 ms; Packet derives a media timestamp
        // of 160 / 8 = 20 ms.
        auto data = Packet(zeq::ZeqCodecType_PCMU, 1, 160, 1000);
        ASSERT_EQ(Receive(data), ZEQ_S_OK);
        // The engine numbers channels from 1, so a smaller id means that none was made.
        ASSERT_GE(track->GetChannelId(), 1);
    }
    // "%c" in an entry stands for the track's channel.
    std::vector<std::string> WithChannel(std::vector<std::string> entries) const
    {
        for (std::string& entry : entries) {
            // Replaces the first "%c" of an entry only. The id is read now, so call this while the
            // track has its channel: with channel 1, "play.GetFrameSNR(%c)" becomes
            // "play.GetFrameSNR(1)".
            const auto at = entry.find("%c");
            if (at != std::string::npos)
                entry.replace(at, 2, std::to_string(track->GetChannelId()));
        }
        return entries;
    }
    std::vector<std::string> Calls(const std::vector<std::string>& prefixes) const
    {
        return CallsWith(journal.Calls(), prefixes);
    }
    // "play." also covers the base engine's calls, such as those GiveChannel causes; clear the
    // journal before the step under test.
    std::vector<std::string> OptionCalls() const { return Calls({"play.", "chanmgr.", "hook.SetAudioEngineOption"}); }
    void ClearJournal() { journal.Clear(); }
    // `size` is passed on as given so that tests can offer wrong lengths, but it must not exceed
    // the 8 bytes of the buffer. The bytes after the value are zero: -1 with size 8 reads as
    // 0x00000000FFFFFFFF on a little-endian machine.
    ZEQRESULT SetBytes(zeq::ZeqTrackOption option, int32_t value, uint32_t size)
    {
        uint8_t bytes[8] = {};
        std::memcpy(bytes, &value, sizeof value);
        return track->SetOption(option, bytes, size);
    }
    // Needs the whole line to match at level 0, including the track's address that Line appends.
    bool HasError(const std::string& text) const { return HasLine(Line(text), 0); }

    // Declared before the engine and manager, so it is destroyed after them, yet still before the
    // base fixture restores the process defaults.
    RecordingAudioHookScope hookScope;
    std::shared_ptr<OptionPlaybackEngine> playback = std::make_shared<OptionPlaybackEngine>();
    std::shared_ptr<PlaybackChannelManager> manager = std::make_shared<PlaybackChannelManager>();
};

} // namespace zeqtest
