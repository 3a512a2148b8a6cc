/*
 * Drives CAudioDataTransport between a fake engine and a recording channel and checks what becomes
 * of each packet. A test describes an engine packet with Packet, passes it through Send, and then
 * reads the record the channel kept, the returned value, the transport's counters or the captured
 * trace lines. SampleEngine supplies the level samples that the transport collects while sending.
 * A channel has to be bound before a send can succeed, and the transport holds a reference to it
 * until it is given another channel, given null or destroyed.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "TraceLines.h"
#include "ZeqAudioDataTransport.h"
#include "corekit/clock.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/RecordingAudioEngine.h"
#include "fakes/RecordingRTPChannel.h"
#include "trackvault/testing.h"

namespace {

using zeq::CAudioDataTransport;
using zeqtest::RecordingRTPChannel;

// An engine whose three capture samples answer what the test queues (0 and
// the value, or a failure); an empty queue answers a failure.
class SampleEngine : public zeqtest::RecordingAudioEngine {
public:
    SampleEngine() : RecordingAudioEngine(48000) {}
    struct Sample {
        int32_t answer;
        float value;
    };
    int32_t GetAERL(float& value) override { return Next(aerl, value); }
    int32_t GetNoiseLevel(float& value) override { return Next(noise, value); }
    int32_t GetCaptureVoiceDBLevel(float& value) override { return Next(speech, value); }
    int32_t RegisterAudioTransport(int32_t channelId, ITavAeTransport* transport) override
    {
        registered.push_back({channelId, transport});
        return 0;
    }
    int32_t UnregisterAudioTransport(int32_t channelId, ITavAeTransport* transport) override
    {
        unregistered.push_back({channelId, transport});
        return 0;
    }

    // Each sent packet takes one sample from the front of each queue, so the n-th entry belongs to
    // the n-th packet.
    std::deque<Sample> aerl, noise, speech;
    std::vector<std::pair<int32_t, ITavAeTransport*>> registered, unregistered;

private:
    static int32_t Next(std::deque<Sample>& queue, float& value)
    {
        if (queue.empty())
            return -1;
        const Sample sample = queue.front();
        queue.pop_front();
        // A failure leaves the caller's value as it was, so the -99 queued with answer -1 in the
        // statistics test never reaches the transport.
        if (sample.answer == 0)
            value = sample.value;
        return sample.answer;
    }
};

class AudioDataTransport : public ::testing::Test {
protected:
    static constexpr int32_t kChannel = 3;

    void SetUp() override
    {
        // The trace mask is shared by the whole process, so the earlier value is kept here and put
        // back in TearDown.
        m_iPreviousMask = corekit::get_external_trace_mask();
        corekit::set_external_trace_mask(4);
        zeqStore::testing::ResetEntities();
        engine = std::make_shared<SampleEngine>();
        transport = std::make_unique<CAudioDataTransport>(kChannel, engine);
    }
    void TearDown() override
    {
        // The transport goes first because its destructor unregisters from the engine and releases
        // its entity. Resetting the entity store comes after that, so that this last release does
        // not show up in the next test.
        transport.reset();
        engine.reset();
        zeqStore::testing::ResetEntities();
        corekit::testing::ClearMockTime();
        corekit::set_external_trace_mask(m_iPreviousMask);
    }

    // A packet description with `length` payload bytes of engine payload
    // type `payloadType`.
    TAV_RtpMediaData Packet(uint8_t payloadType, uint32_t timeMs = 0, uint32_t rtpTimestamp = 0, uint32_t length = 160)
    {
        // The description points into this fixture member, not at a copy. The next call of Packet
        // overwrites the bytes and may move them, so a description is good only until then.
        payload.assign(length, 0x33);
        // Value initialisation zeroes the fields that are not set below; the byte layout test
        // relies on this for the bytes it expects to be zero.
        TAV_RtpMediaData data{};
        data.uPacketTimeMs = timeMs;
        data.uRtpTimestamp = rtpTimestamp;
        data.pPayload = payload.data();
        data.uPayloadLength = length;
        data.ePayloadType = payloadType;
        return data;
    }
    int32_t Send(TAV_RtpMediaData data) { return transport->SendPacket(kChannel, &data); }
    // The address ties the line to the current transport. After a test replaces the transport, the
    // text has to be built again.
    std::string Line(const std::string& text) const { return text + " [this=" + zeqtest::Hex(transport.get()) + "]"; }
    bool HasLine(const std::string& text, unsigned long level) const
    {
        for (const auto& l : capture.Lines())
            if (l.text == text && l.level == level)
                return true;
        return false;
    }

    corekit::testing::TraceCapture capture;
    std::shared_ptr<SampleEngine> engine;
    std::unique_ptr<CAudioDataTransport> transport;
    // Members are destroyed in reverse order, so this channel would go before the transport above
    // it. The reset in TearDown lets the transport drop its reference while the channel still
    // exists.
    RecordingRTPChannel channel;
    std::vector<uint8_t> payload;

private:
    int m_iPreviousMask = 0;
};

TEST_F(AudioDataTransport, RegistersForItsChannelForItsWholeLife)
{
    ASSERT_EQ(engine->registered.size(), 1u);
    EXPECT_EQ(engine->registered[0].first, kChannel);
    EXPECT_EQ(engine->registered[0].second, static_cast<ITavAeTransport*>(transport.get()));
    transport->SetRTPChnnel(&channel);
    EXPECT_EQ(channel.Refs(), 1u);
    // The address is kept because get() answers null after the reset; it is only compared
    // afterwards, not followed.
    ITavAeTransport* const registered = transport.get();
    transport.reset();
    ASSERT_EQ(engine->unregistered.size(), 1u);
    EXPECT_EQ(engine->unregistered[0].second, registered);
    EXPECT_EQ(channel.Refs(), 0u) << "the channel is let go";
}

TEST_F(AudioDataTransport, OneRecordFollowsTheSendLayoutByteByByte)
{
    transport->SetRTPChnnel(&channel);
    transport->m_iAudioCsi.store(0x0A0B0C0D);
    TAV_RtpMediaData data = Packet(8, 0x11223344, 0x55667788, 3);
    // The 7 is expected as 1 in byte 20, so this flag is normalised, while bVoiceActive below goes
    // into byte 115 unchanged as 0x5A. The payload type 0x88 arrives in byte 116 as 0x08, without
    // its top bit.
    data.bTalkSpurtStart = 7;
    data.uSsrc = 0xA1B2C3D4;
    data.bVoiceActive = 0x5A;
    data.uRtpPayloadType = 0x88;
    for (uint8_t i = 0; i < 16; ++i)
        data.engine.bytes[i] = static_cast<uint8_t>(0xE0 + i);
    data.uAudioLevel = 0x3C;
    ASSERT_EQ(Send(data), 0);
    const auto sent = channel.Sent();
    ASSERT_EQ(sent.size(), 1u);
    const velo::VELOMediaData& record = sent[0].record;

    // Bytes not filled in below must be zero in the record too, so a stray value in an unused
    // field or in padding fails the test.
    uint8_t expected[144] = {};
    const auto put32 = [&](size_t at, uint32_t v) { std::memcpy(expected + at, &v, 4); };
    put32(0, 1);
    put32(4, 0x11223344);
    put32(8, 0x55667788);
    put32(16, zeq::ZeqCodecType_PCMA);
    expected[20] = 1;
    put32(24, 3);
    put32(48, 0xA1B2C3D4);
    // The number starts from the wall clock and cannot be known here, so it is taken from the
    // record itself; the sequence test checks its value.
    const uint16_t sequence = record.uSequence;
    std::memcpy(expected + 104, &sequence, 2);
    expected[114] = 0x3C;
    expected[115] = 0x5A;
    expected[116] = 0x08;
    expected[117] = 1;
    expected[118] = 0;
    put32(120, 0x0A0B0C0D);
    for (int i = 0; i < 16; ++i)
        expected[124 + i] = static_cast<uint8_t>(0xE0 + i);
    uint8_t actual[144];
    std::memcpy(actual, &record, sizeof actual);
    // The payload pointer is the engine's; the record points at it.
    EXPECT_EQ(record.pPayload, payload.data());
    // Bytes 32 to 39 hold an address that differs from run to run. It was compared on its own
    // above, so it is blanked to match the zeros in expected.
    std::memset(actual + 32, 0, 8);
    for (size_t i = 0; i < sizeof actual; ++i)
        EXPECT_EQ(actual[i], expected[i]) << "byte " << i;
    EXPECT_EQ(sent[0].payload, std::vector<uint8_t>(3, 0x33));
}

TEST_F(AudioDataTransport, CodecTypesOfEnginePayloadTypes)
{
    // OPUS is the answer for 101 but also for 113 and -1, so a caller cannot tell from the result
    // that a number was out of the ordinary.
    const struct {
        int32_t payloadType;
        zeq::ZeqCodecType codec;
    } cases[] = {{0, zeq::ZeqCodecType_PCMU},      {8, zeq::ZeqCodecType_PCMA},       {102, zeq::ZeqCodecType_iLBC},
                 {101, zeq::ZeqCodecType_OPUS},    {9, zeq::ZeqCodecType_G722},       {13, zeq::ZeqCodecType_CN},
                 {18, zeq::ZeqCodecType_G729},     {103, zeq::ZeqCodecType_G7221_24}, {104, zeq::ZeqCodecType_G7221_32},
                 {105, zeq::ZeqCodecType_HexelHP}, {106, zeq::ZeqCodecType_HexelULP}, {107, zeq::ZeqCodecType_G7222},
                 {113, zeq::ZeqCodecType_OPUS},    {-1, zeq::ZeqCodecType_OPUS}};
    for (const auto& c : cases)
        EXPECT_EQ(zeq::GetZEQCodecType(c.payloadType), c.codec) << c.payloadType;
}

TEST_F(AudioDataTransport, ExternalTimestampsByPayloadType)
{
    // The RTP timestamp is the external time in ms multiplied by the factor, that is, the clock
    // rate in kHz. For 101 the three packets get 48000, 48960 and 49920. Type 9 has factor 8
    // because RTP gives G.722 an 8 kHz clock although it samples at 16 kHz.
    const struct {
        uint8_t payloadType;
        uint32_t factor; // 0: the engine's RTP timestamp is kept
    } cases[] = {{0, 8}, {8, 8}, {9, 8}, {101, 48}, {107, 16}, {18, 0}, {102, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.payloadType));
        transport = std::make_unique<CAudioDataTransport>(kChannel, engine);
        RecordingRTPChannel bound;
        transport->SetRTPChnnel(&bound);
        transport->SetExternalTimestamp(1000);
        for (uint32_t i = 0; i < 3; ++i)
            ASSERT_EQ(Send(Packet(c.payloadType, 5 + i, 777 + i)), 0);
        const auto sent = bound.Sent();
        ASSERT_EQ(sent.size(), 3u);
        for (uint32_t i = 0; i < 3; ++i) {
            // The first packet carries the base itself and the clock moves on by 20 ms after each
            // one, which is why it stands at 1060 after three. The engine's own times 5, 6 and 7
            // are replaced even for the types that keep the engine's RTP timestamp.
            const uint32_t time = 1000 + 20 * i;
            EXPECT_EQ(sent[i].record.uTimestampMs, time);
            EXPECT_EQ(sent[i].record.uRTPTimestamp, c.factor ? c.factor * time : 777 + i);
        }
        EXPECT_EQ(transport->GetExternalTimestamp(), 1060u);
        // The transport holds a reference to the channel of this round, so it has to go before
        // bound leaves its scope.
        transport.reset();
    }
    EXPECT_TRUE(capture.Contains("CAudioDataTransport::SetExternalTimestampBase,new timestamp base:1000"));
}

TEST_F(AudioDataTransport, WithoutExternalClockTheEngineTimesStand)
{
    transport->SetRTPChnnel(&channel);
    ASSERT_EQ(Send(Packet(101, 40, 1920)), 0);
    EXPECT_EQ(channel.Sent()[0].record.uTimestampMs, 40u);
    EXPECT_EQ(channel.Sent()[0].record.uRTPTimestamp, 1920u);
    // Zero stands for no external clock, and sending does not advance it; otherwise the second
    // packet would already switch to external times.
    EXPECT_EQ(transport->GetExternalTimestamp(), 0u);
}

TEST_F(AudioDataTransport, SequenceNumbersGoOnAcrossChannelsAndWrap)
{
    // The first number is the low 16 bits of the wall clock in ms.
    corekit::testing::SetMockTime(65534ULL * 1000ULL);
    // The first number is fixed in the constructor, so the transport from SetUp, built under the
    // real clock, cannot be used. The mock time is in microseconds, which makes this 65534 ms.
    transport = std::make_unique<CAudioDataTransport>(kChannel, engine);
    RecordingRTPChannel other;
    transport->SetRTPChnnel(&channel);
    ASSERT_EQ(Send(Packet(0)), 0);
    transport->SetRTPChnnel(&other);
    ASSERT_EQ(Send(Packet(0)), 0);
    ASSERT_EQ(Send(Packet(0)), 0);
    transport->SetRTPChnnel(nullptr);
    EXPECT_EQ(Send(Packet(0)), -1) << "no channel, yet the number is used";
    transport->SetRTPChnnel(&channel);
    ASSERT_EQ(Send(Packet(0)), 0);
    ASSERT_EQ(channel.Sent().size(), 2u);
    ASSERT_EQ(other.Sent().size(), 2u);
    // The five sends use 65534, 65535, 0, 1 and 2. The 1 went to the send without a channel, so
    // the receiver sees a gap there.
    EXPECT_EQ(channel.Sent()[0].record.uSequence, 65534);
    EXPECT_EQ(other.Sent()[0].record.uSequence, 65535);
    EXPECT_EQ(other.Sent()[1].record.uSequence, 0);
    EXPECT_EQ(channel.Sent()[1].record.uSequence, 2);
    transport->SetRTPChnnel(nullptr);
}

TEST_F(AudioDataTransport, AnUnreadableWallClockStartsAtZero)
{
    uint32_t ms = 5;
    corekit::testing::FailNextWallClockReads(1);
    // The call answers 0 even though the read failed, and it overwrites the 5 with 0; a caller can
    // notice the failure only by the time.
    EXPECT_EQ(CAudioDataTransport::GetClientCurrentTime(ms), 0);
    EXPECT_EQ(ms, 0u);
    corekit::testing::FailNextWallClockReads(1);
    // The constructor uses up the one failing read, which gives the first packet the number 0.
    transport = std::make_unique<CAudioDataTransport>(kChannel, engine);
    transport->SetRTPChnnel(&channel);
    ASSERT_EQ(Send(Packet(0)), 0);
    EXPECT_EQ(channel.Sent()[0].record.uSequence, 0);
    // This is 4294967297 whole ms, one more than 2 to the power of 32, with the remaining 400
    // microseconds dropped.
    corekit::testing::SetMockTime(4'294'967'297'400ULL); // 4294967.297400 s
    EXPECT_EQ(CAudioDataTransport::GetClientCurrentTime(ms), 0);
    EXPECT_EQ(ms, 1u) << "4294967297 ms cut to 32 bits";
    transport->SetRTPChnnel(nullptr);
}

TEST_F(AudioDataTransport, VidsAreCopiedForTheSendAndCanBeEmptied)
{
    transport->SetRTPChnnel(&channel);
    uint8_t vids[3] = {4, 5, 6};
    transport->SetVid(vids, 3);
    vids[0] = 99; // the list is the transport's own
    ASSERT_EQ(Send(Packet(0)), 0);
    EXPECT_EQ(transport->MediaData().uVIDCount, 0) << "cleared after the send";
    EXPECT_EQ(transport->MediaData().pVIDs, nullptr);
    transport->SetVid(vids, 0);
    ASSERT_EQ(Send(Packet(0)), 0);
    // A list of two is set first so that the null call has something to remove; otherwise the test
    // would pass even if null with a count were ignored.
    transport->SetVid(vids, 2);
    transport->SetVid(nullptr, 2);
    ASSERT_EQ(Send(Packet(0)), 0);
    const auto sent = channel.Sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].record.uVIDCount, 3);
    // These bytes are the recording channel's own copy, made during the send, since the transport
    // has cleared its pointer by now.
    EXPECT_EQ(sent[0].vids, (std::vector<uint8_t>{4, 5, 6}));
    for (size_t i : {size_t{1}, size_t{2}}) {
        EXPECT_EQ(sent[i].record.uVIDCount, 0) << i;
        EXPECT_EQ(sent[i].record.pVIDs, nullptr) << i;
    }
    transport->SetRTPChnnel(nullptr);
}

TEST_F(AudioDataTransport, DropFlagsDropEveryPacketUncounted)
{
    transport->SetRTPChnnel(&channel);
    transport->m_bStopSending.store(true);
    // A dropped packet answers 0, just like a sent one, so the engine does not see a failure; only
    // the counters and the channel show the difference.
    EXPECT_EQ(Send(Packet(0)), 0);
    transport->m_bStopSending.store(false);
    transport->m_bSendEnabled.store(false);
    EXPECT_EQ(Send(Packet(0)), 0);
    EXPECT_EQ(channel.SentCount(), 0u);
    EXPECT_EQ(transport->GetTotleByteSent(), 0u);
    EXPECT_FALSE(transport->m_bPacketSent.load());
    transport->m_bSendEnabled.store(true);
    EXPECT_EQ(Send(Packet(0, 0, 0, 160)), 0);
    EXPECT_EQ(transport->GetTotleByteSent(), 160u);
    EXPECT_TRUE(transport->m_bPacketSent.load());
    transport->SetTotleByteSent(0);
    EXPECT_EQ(transport->GetTotleByteSent(), 0u);
    transport->SetRTPChnnel(nullptr);
    EXPECT_FALSE(transport->m_bPacketSent.load()) << "clearing the channel clears it";
}

TEST_F(AudioDataTransport, RefusalsOfAPacket)
{
    // No channel: counted as arrived, not as sent.
    EXPECT_EQ(Send(Packet(0)), -1);
    EXPECT_TRUE(HasLine(Line("CAudioDataTransport::SendPacket, m_pRTPchanel is NULL!!!"), 2));
    // The flag is set before the channel is looked at, so it says that the engine delivered a
    // packet, while the byte count stays at 0 until a channel takes one.
    EXPECT_TRUE(transport->m_bPacketSent.load());
    EXPECT_EQ(transport->GetTotleByteSent(), 0u);
    // No description or no payload: nothing at all.
    transport->SetRTPChnnel(&channel);
    EXPECT_EQ(transport->SendPacket(kChannel, nullptr), -1);
    TAV_RtpMediaData empty = Packet(0);
    // The length stays at 160, so it is the null pointer alone that causes the refusal.
    empty.pPayload = nullptr;
    EXPECT_EQ(Send(empty), -1);
    EXPECT_EQ(channel.SentCount(), 0u);
    // The channel's answer comes back, and the bytes count all the same.
    channel.sendResult = 42;
    EXPECT_EQ(Send(Packet(0, 0, 0, 10)), 42);
    EXPECT_EQ(transport->GetTotleByteSent(), 10u);
    transport->SetRTPChnnel(nullptr);
}

TEST_F(AudioDataTransport, WithoutEngineNothingIsSent)
{
    transport->SetRTPChnnel(&channel);
    // The fixture holds the only owning pointer that counts here: the transport does not keep the
    // engine alive, finds it gone at the next call and must also cope with that in its destructor.
    engine.reset();
    EXPECT_EQ(Send(Packet(0)), -1);
    EXPECT_TRUE(HasLine(Line("CAudioDataTransport::SendPacket, audio engine is NULL"), 1));
    EXPECT_EQ(transport->SendDTMFPacket(zeq::ZeqDTMFEvent_5, 10, 160), -1);
    EXPECT_TRUE(HasLine(Line("CAudioDataTransport::SendDTMFPacket(), audio engine is NULL"), 1));
    EXPECT_EQ(channel.SentCount(), 0u);
    transport->SetRTPChnnel(nullptr);
}

// The line counts the packets of every transport of the process; the first
// of every 3000 writes it.
TEST_F(AudioDataTransport, QVFLineAndByte118)
{
    transport->SetRTPChnnel(&channel);
    const std::string zero = Line(" CAudioDataTransport::SendPacket Extension QVFID = 0");
    int sent = 0;
    // Earlier tests have moved the shared count to an unknown place, so packets are sent until the
    // line appears, which takes 3000 at most. From then on the position is known: the next 2999
    // packets write nothing and the one after them writes again.
    while (sent < 3000 && !HasLine(zero, 2)) {
        ASSERT_EQ(Send(Packet(0)), 0);
        ++sent;
    }
    ASSERT_TRUE(HasLine(zero, 2)) << "within 3000 packets";
    transport->m_uQVFID.store(7);
    const std::string seven = Line(" CAudioDataTransport::SendPacket Extension QVFID = 7");
    for (int i = 1; i < 3000; ++i)
        ASSERT_EQ(Send(Packet(0)), 0);
    EXPECT_EQ(zeqtest::CountLines(capture, seven), 0);
    ASSERT_EQ(Send(Packet(0)), 0);
    EXPECT_EQ(zeqtest::CountLines(capture, seven), 1) << "the 3000th packet after starts the count again";
    transport->m_uQVFID.store(300);
    capture.Clear();
    // More than one full cycle is sent, so a line would have been due in this stretch; that none
    // appears is down to the id 300 and not to the count.
    for (int i = 0; i < 3001; ++i)
        ASSERT_EQ(Send(Packet(0)), 0);
    EXPECT_FALSE(capture.Contains("Extension QVFID"));
    const auto records = channel.Sent();
    // Packet number sent wrote the line and still carried id 0; the one right after it is the
    // first with id 7. Indexes start at 0, hence the minus one.
    EXPECT_EQ(records[static_cast<size_t>(sent) - 1].record.uFlag76, 0);
    EXPECT_EQ(records[static_cast<size_t>(sent)].record.uFlag76, 7);
    EXPECT_EQ(records.back().record.uFlag76, 7) << "an id above 255 leaves the byte as it was";
    transport->SetRTPChnnel(nullptr);
}

TEST_F(AudioDataTransport, AnIntervalLineEveryFiveSeconds)
{
    transport->SetRTPChnnel(&channel);
    // These are 252 packets: 5020 ms divided by 20, plus the first. At 6000 exactly 5000 ms have
    // passed and no line is written yet; the packet at 6020 goes past the limit and its 5020 ms
    // are printed as 5. The time is the packets' own, so the test need not wait.
    for (uint32_t t = 1000; t <= 6020; t += 20)
        ASSERT_EQ(Send(Packet(0, t)), 0);
    EXPECT_TRUE(HasLine(Line("CAudioDataTransport::SendPacket, interval time(s):5sent packets:252"), 2));
    EXPECT_EQ(
        zeqtest::CountLines(capture, Line("CAudioDataTransport::SendPacket, interval time(s):5sent packets:252")), 1);
    transport->SetRTPChnnel(nullptr);
}

TEST_F(AudioDataTransport, StatisticsAreMeansSinceTheLastRead)
{
    float max = 0, min = 0, mean = 0;
    transport->GetNoiseStatistics(max, min, mean);
    // With no samples the maximum starts below the minimum, so that the first good sample replaces
    // both. A reader has to expect this reversed pair for a period without packets.
    EXPECT_FLOAT_EQ(max, -100.0f);
    EXPECT_FLOAT_EQ(min, 0.0f);
    EXPECT_FLOAT_EQ(mean, -100.0f);
    transport->GetAerlStatistics(max, min, mean);
    EXPECT_FLOAT_EQ(max, -1.0f);
    EXPECT_FLOAT_EQ(min, 1000.0f);
    EXPECT_FLOAT_EQ(mean, 0.0f);

    transport->SetRTPChnnel(&channel);
    engine->speech = {{0, -20.0f}, {0, -30.0f}, {-1, -99.0f}};
    engine->noise = {{0, -60.0f}, {0, -40.0f}, {0, -50.0f}};
    // The sum is divided by all three packets: (12 + 6) / 3 = 6, not 9. The failed sample stays
    // out of the extremes, so the minimum is 6 and not 0.
    engine->aerl = {{0, 12.0f}, {-1, 0.0f}, {0, 6.0f}};
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Send(Packet(0)), 0);
    transport->GetSpeechLevelStatistics(max, min, mean);
    EXPECT_FLOAT_EQ(max, -20.0f);
    EXPECT_FLOAT_EQ(min, -30.0f);
    EXPECT_FLOAT_EQ(mean, -50.0f / 3) << "a failed sample weighs 0";
    transport->GetNoiseStatistics(max, min, mean);
    EXPECT_FLOAT_EQ(max, -40.0f);
    EXPECT_FLOAT_EQ(min, -60.0f);
    EXPECT_FLOAT_EQ(mean, -50.0f);
    transport->GetAerlStatistics(max, min, mean);
    EXPECT_FLOAT_EQ(max, 12.0f);
    EXPECT_FLOAT_EQ(min, 6.0f);
    EXPECT_FLOAT_EQ(mean, 6.0f);
    // Each read starts the next period.
    transport->GetSpeechLevelStatistics(max, min, mean);
    EXPECT_FLOAT_EQ(max, -100.0f);
    EXPECT_FLOAT_EQ(min, 0.0f);
    EXPECT_FLOAT_EQ(mean, -100.0f);
    transport->SetRTPChnnel(nullptr);
}

TEST_F(AudioDataTransport, RTCPIsNotTheTransportsBusiness)
{
    transport->SetRTPChnnel(&channel);
    const uint8_t bytes[4] = {};
    // The answer 0 tells the engine that all went well, although nothing reaches the channel.
    EXPECT_EQ(transport->SendRTCPPacket(kChannel, bytes, sizeof bytes), 0);
    EXPECT_EQ(channel.SentCount(), 0u);
    EXPECT_TRUE(channel.Dtmf().empty());
    transport->SetRTPChnnel(nullptr);
}

TEST_F(AudioDataTransport, DTMFGoesToTheChannel)
{
    EXPECT_EQ(transport->SendDTMFPacket(zeq::ZeqDTMFEvent_Pound, 10, 160), -1);
    EXPECT_TRUE(HasLine(Line("CAudioDataTransport::SendDTMFPacket(), m_pRTPchanel is NULL!!!"), 1));
    transport->SetRTPChnnel(&channel);
    channel.sendResult = 3;
    // The arguments are event, volume and duration, in that order, whereas the trace line puts the
    // duration before the volume. The pound key is event 11, as in the RTP telephone events.
    EXPECT_EQ(transport->SendDTMFPacket(zeq::ZeqDTMFEvent_Pound, 10, 160), 3);
    ASSERT_EQ(channel.Dtmf().size(), 1u);
    EXPECT_EQ(channel.Dtmf()[0].event, 11);
    EXPECT_EQ(channel.Dtmf()[0].duration, 160);
    EXPECT_EQ(channel.Dtmf()[0].volume, 10);
    EXPECT_TRUE(HasLine(Line("CAudioDataTransport::SendDTMFPacket(), keyvalue = 11 durantion = 160 volume = 10"), 2));
    transport->SetRTPChnnel(nullptr);
}

TEST_F(AudioDataTransport, EntityByIdentity)
{
    const struct {
        uint32_t sessionType;
        int32_t kind;
    } cases[] = {{0, zeqStore::kEntityMainAudio}, {3, zeqStore::kEntityAudioSlide}, {1, zeqStore::kEntityOther}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sessionType);
        zeqStore::testing::ResetEntities();
        transport = std::make_unique<CAudioDataTransport>(kChannel, engine);
        // The upper 32 bits of the identity carry the session type and the lower 32 the call id:
        // type 3 with call 21 yields an audio slide entity for call 21.
        EXPECT_EQ(transport->setIdentityInDataTransport((uint64_t{c.sessionType} << 32) | 21u), 0);
        auto live = zeqStore::testing::LiveEntities();
        ASSERT_EQ(live.size(), 1u);
        zeqStore::testing::EntityRecord record;
        ASSERT_TRUE(zeqStore::testing::ReadEntity(live[0], record));
        EXPECT_EQ(record.kind, c.kind);
        EXPECT_EQ(record.callId, 21u);
        // Asking again for the same call keeps the existing entity and answers ZEQ_S_FALSE, which
        // is why only one release is counted after the transport has gone.
        EXPECT_EQ(transport->dtCreateTrackvaultEntity(), ZEQ_S_FALSE);
        transport.reset();
        const auto releases = zeqStore::testing::EntityReleases();
        ASSERT_EQ(releases.size(), 1u);
        EXPECT_EQ(releases[0].kind, c.kind);
        EXPECT_EQ(releases[0].callId, 21u);
    }
}

TEST_F(AudioDataTransport, AnotherCallRenewsTheEntityAndAFailureKeepsNone)
{
    ASSERT_EQ(transport->setIdentityInDataTransport(30), 0);
    zeqStore::ITrackvaultEntity* first = transport->GetTrackvaultEntity();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(transport->setIdentityInDataTransport(31), 0);
    EXPECT_NE(transport->GetTrackvaultEntity(), nullptr);
    const auto releases = zeqStore::testing::EntityReleases();
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_EQ(releases[0].entity, first);
    EXPECT_EQ(releases[0].callId, 30u) << "released under its own call";
    EXPECT_TRUE(HasLine(Line("CAudioDataTransport::dtCreateTrackvaultEntity, release old AudioStatInfo"), 2));

    zeqStore::testing::SetNextEntityCreationResult(0x4600F000);
    // The call id is changed directly so that the next creation sees another call than 31. The old
    // entity is released before the new one is requested, so when that fails neither is left, and
    // the store's error code comes back unchanged.
    transport->m_uCallId = 32;
    EXPECT_EQ(transport->dtCreateTrackvaultEntity(), static_cast<ZEQRESULT>(0x4600F000));
    EXPECT_EQ(transport->GetTrackvaultEntity(), nullptr);
    EXPECT_TRUE(zeqStore::testing::LiveEntities().empty());
    EXPECT_TRUE(
        HasLine(Line("CAudioDataTransport::dtCreateTrackvaultEntity, create TrackvaultEntity callId=32 failed!"), 2));
}

} // namespace
