// Drives a playback channel of the audio engine stand-in with the bytes:
// packets of any payload type, sequence number, timestamp and content,
// played in 10 ms blocks between them, with sync moves, buffer times,
// ticks and the queries in between. A packet is taken or refused, never
// anything else; the device plays whole blocks; the figures stay
// consistent; ASan and UBSan catch the rest.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "FuzzInput.h"
#include "tavaudioengine/ITavAudioEngine.h"
#include "tavaudioengine/TavAEPayloadType.h"
#include "tavaudioengine/device_io.h"
#include "tavaudioengine/testing.h"

namespace {
namespace tt = tavaudioengine::testing;
using zeqfuzz::Require;

// Push picks an entry with head % 6, so the divisor must change together with the number of
// entries.
constexpr int32_t kPayloadTypes[] = {TAVAE_G711_ULAW, TAVAE_G711_ALAW, TAVAE_OPUS, TAVAE_CN, TAVAE_G729_AB, 0xFF};

struct Engine {
    std::shared_ptr<ITavAudioEngineWrapper> wrapper;
    std::shared_ptr<ITavAudioEngine> engine;

    Engine()
    {
        // Pacing is set before the wrapper exists, so that playback started below moves only when
        // AdvanceAudio is called and a given input plays the same way each time.
        tt::SetAudioPacing(tt::AudioPacing::Manual);
        wrapper = CTavAudioEngineWrapperManager::CreateInstance(1);
        int32_t rate = 16000;
        int32_t status = -1;
        Require(wrapper->Init(&rate, 0, false, false, &status) == 0);
        engine = wrapper->GetAudioEngine().lock();
        Require(engine && wrapper->StartPlayback() == 0);
    }
};

// sequence and timestamp belong to the caller and carry over from packet to packet, so each packet
// is placed relative to the one before. A head of 0x31 picks TAVAE_G711_ALAW (49 % 6 is 1),
// multiplies the length by 8, passes 1 as the flag and sets uCsi to 1.
void Push(ITavAudioEngine& engine, int32_t channel, zeqfuzz::Reader& in, uint16_t& sequence, uint32_t& timestamp)
{
    const uint8_t head = in.Take8();
    // The step is signed, -128 to 127, and wraps at 16 bits: from 0, the byte 0xFF gives 65535.
    // Late, repeated and wrapped packets all arise this way.
    sequence = static_cast<uint16_t>(sequence + static_cast<int8_t>(in.Take8()));
    timestamp += static_cast<uint32_t>(static_cast<int16_t>(in.Take32() & 0xFFFF)) * 8;
    const size_t length = in.Take8() * (head & 0x10 ? 8u : 1u);
    std::vector<uint8_t> payload;
    for (size_t i = 0; i < length && in.More(); ++i)
        payload.push_back(in.Take8());
    TavAERecvPacket record{};
    record.uPayloadType = static_cast<uint8_t>(kPayloadTypes[head % 6]);
    record.uSequence = sequence;
    record.uRtpTimestamp = timestamp;
    record.uPayloadLength = static_cast<uint32_t>(payload.size());
    // Points into a local vector that is freed on return, so the engine cannot rely on this
    // pointer after the call.
    record.pPayload = payload.data();
    record.uCsi = head >> 5;
    const int32_t result = engine.PushReceivedPacket(channel, record, head & 1, TavAERecvNetworkInfo{});
    Require(result == 0 || result == kTavAEPacketRefused);
    Require(record.engine.pObject == nullptr && record.engine.pControl == nullptr);
}

void Query(ITavAudioEngine& engine, int32_t channel)
{
    uint32_t ts = 0;
    int32_t sequence = 0;
    uint32_t ssrc = 0;
    (void)engine.GetPlayoutTimestamp(channel, ts);
    // The answer has to be -1 or a value that fits a 16-bit sequence number.
    Require(engine.GetRTXStartingSeq(channel, 40, sequence, ssrc) == 0);
    Require(sequence >= -1 && sequence <= 0xFFFF);
    TavAEConcealmentMetrics m;
    m.concealRuns.assign(11, 0);
    Require(engine.GetConcealmentMetrics(channel, m) == 0);
    Require(m.uPacketsPlayed <= m.uPacketsReceived);
    Require(m.uPacketsLate + m.uPacketsDuplicate <= m.uPacketsRefused);
    Require(m.uMaxConcealedMs <= m.uConcealedMs);
    // The total may differ from the sum of its parts by one either way: 50 passes with 20 + 29 or
    // 20 + 31, but not with 20 + 32. Adding on either side avoids an unsigned subtraction that
    // could wrap.
    Require(m.uConcealedMs == m.uLossConcealedMs + m.uBufferConcealedMs ||
            m.uConcealedMs + 1 == m.uLossConcealedMs + m.uBufferConcealedMs ||
            m.uConcealedMs == m.uLossConcealedMs + m.uBufferConcealedMs + 1);
    const TavAEPlayChannelInfo info = engine.GetPlayChannelInfo(channel);
    Require(info.uJbNominalMs <= info.uJbAbsMaximumMs);
    TavAEChannelStatistics stats{};
    const int32_t r = engine.GetPlayChannelStatistics(channel, stats);
    Require(r == 0 || r == kTavAENoPlayStatistics);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Engine* e = new Engine(); // one engine for the process, as a call has
    ITavAudioEngine& engine = *e->engine;
    // The engine lives on between inputs, but each input gets a channel of its own and deletes it
    // at the end.
    const int32_t channel = engine.CreatePlaybackChannel();
    Require(channel >= 0);
    zeqfuzz::Reader in{data, size};
    uint16_t sequence = 0;
    uint32_t timestamp = 0;
    while (in.More()) {
        const uint8_t op = in.Take8();
        switch (op % 8) {
        case 0:
        case 1:
        case 2:
            Push(engine, channel, in, sequence, timestamp);
            break;
        case 3: {
            // From 10 to 80 ms, always whole blocks: the byte 9 gives 20 ms.
            const uint32_t ms = 10u * (1 + in.Take8() % 8);
            tt::AdvanceAudio(ms);
            tavaudioengine::WavAudio played;
            Require(tavaudioengine::TakePlayedAudio(engine, played) == 0);
            // 160 samples are 10 ms at the 16000 Hz passed to Init; having played nothing passes
            // too.
            Require(played.samples.size() % 160 == 0);
            break;
        }
        case 4:
            (void)engine.SetAvSyncAction(
                channel, static_cast<int8_t>(in.Take8() % 3), 1, static_cast<int16_t>(in.Take32() & 0xFFFF));
            break;
        // Both values span the whole signed 16-bit range, negative ones included, so the call may
        // refuse them and its result is not checked.
        case 5:
            (void)engine.SetPlayChannelBufferTime(
                channel, static_cast<int16_t>(in.Take32() & 0xFFFF), static_cast<int16_t>(in.Take32() & 0xFFFF));
            break;
        case 6:
            Require(engine.TickPlayChannel(channel) == 0);
            break;
        default:
            Query(engine, channel);
            break;
        }
    }
    // Checks the figures at least once for every input, even if no operation asked for it, and has
    // to come before the channel is deleted.
    Query(engine, channel);
    Require(engine.DeletePlaybackChannel(channel) == 0);
    return 0;
}
