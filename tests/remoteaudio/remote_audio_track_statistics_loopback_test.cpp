// Real audio from a microphone track of one engine into a remote audio
// track of another over the RTP stack stand-in, on the mock clock: the far
// track's statistics report what its playback channel measured (bit rate,
// frame duration, jitter, capture-to-playout delay), and the engine data
// that carries the capture time travels in its header-extension element.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "AudioLoopbackSupport.h"
#include "corekit/clock.h"
#include "corekit/testing.h"
#include "tavaudioengine/TAV_RtpMediaData.h"
#include "tavaudioengine/TavAEPlayChannelJitter.h"
#include "velo/RtpPacket.h"
#include "zeq/ZeqAudioStatistics.h"

namespace {

namespace tt = tavaudioengine::testing;

constexpr unsigned long long kStartUs = 5'000'000'000ULL;
constexpr uint8_t kCarriedElementId = 14;

uint32_t JitterWord(const zeq::_tagAudioStatistics& stats, size_t word)
{
    uint32_t value = 0;
    std::memcpy(&value, stats.jitter + 4 * (word - 1), sizeof value);
    return value;
}

// The capture time an RTP packet carries in its element; 0 without one.
uint64_t CarriedCaptureUs(const std::vector<uint8_t>& packet)
{
    velo::RtpPacketView view{};
    if (velo::ParseRtpPacket(packet.data(), packet.size(), view) != velo::RtpParseError::None)
        return 0;
    uint64_t captureUs = 0;
    (void)velo::ForEachExtensionElement(view, [&](uint8_t id, const uint8_t* data, size_t length) {
        if (id != kCarriedElementId || length != 16)
            return;
        TavAERtpEngineData carried;
        std::memcpy(carried.bytes, data, 16);
        captureUs = carried.CaptureTimeUs();
    });
    return captureUs;
}

class RemoteAudioTrackStatisticsLoopback : public zeqtest::AudioLoopbackTest {
protected:
    void SetUp() override
    {
        corekit::testing::SetMockTime(kStartUs);
        AudioLoopbackTest::SetUp();
        // Every fifth packet arrives one step (10 ms) late.
        transport.onRTP = [this](uint8_t* data, uint32_t size) {
            if (++m_uSent % 5 == 0) {
                m_held.emplace_back(data, data + size);
                return;
            }
            (void)receiver->ReceiveRTPPacket(remote, data, size, false);
        };
    }
    void TearDown() override
    {
        AudioLoopbackTest::TearDown();
        corekit::testing::ClearMockTime();
    }
    // The clock, the audio and "low-pri-stat" run on together, a block a
    // step.
    void RunTimed(uint32_t milliseconds)
    {
        for (uint32_t done = 0; done < milliseconds; done += 10) {
            for (auto& packet : m_held)
                (void)receiver->ReceiveRTPPacket(remote, packet.data(), static_cast<uint32_t>(packet.size()), false);
            m_held.clear();
            (void)tt::AdvanceAudio(10);
            corekit::testing::SetMockTime(corekit::get_mock_time() + 10'000ULL);
            (void)corekit::testing::RunSingletonThreadQueue(kStatThread);
        }
    }
    // Manual pacing runs a step's capture block before its playback block,
    // so a step hands over audio that a real device would finish capturing
    // only at its end, while its playback block starts at its beginning.
    // The playback device starts one frame (20 ms) of the clock after the
    // capture device, as real devices would have played on meanwhile.
    void StartOneStepApart()
    {
        ASSERT_EQ(microphone->Start(true), ZEQ_S_OK);
        corekit::testing::SetMockTime(corekit::get_mock_time() + 20'000ULL);
        ASSERT_EQ(remote->Start(true), ZEQ_S_OK);
        (void)corekit::testing::RunSingletonThreadQueue(kStatThread);
    }
    uint32_t BytesSent()
    {
        tt::RecordChannelState state;
        EXPECT_TRUE(tt::FindRecordChannel(senderPlayback().get(), microphone->GetChannelId(), state));
        return state.uBytesSent;
    }
    std::shared_ptr<ITavAudioEngine> senderPlayback()
    {
        return CTavAudioEngineWrapperManager::CreateInstance(kSenderCall)->GetAudioEngine().lock();
    }

    uint32_t m_uSent = 0;
    std::vector<std::vector<uint8_t>> m_held;
};

TEST_F(RemoteAudioTrackStatisticsLoopback, TheFarTrackReportsRateFrameJitterAndCaptureToPlayoutDelay)
{
    const struct {
        const char* name;
        zeq::ZeqCodecType codec;
        uint8_t payloadType;
        uint32_t clock;
        uint32_t codecType;
    } cases[] = {{"u-law", zeq::ZeqCodecType_PCMU, 0, 8000, 1}, {"Opus", zeq::ZeqCodecType_OPUS, 111, 48000, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Codec(c.codec, c.payloadType, c.clock);
        StartOneStepApart();
        RunTimed(2000);
        // The bit rate of the last whole tick against what the microphone
        // sent in that second.
        const uint32_t sentBefore = BytesSent();
        RunTimed(1000);
        const uint32_t sentInSecond = BytesSent() - sentBefore;

        zeq::_tagAudioStatistics stats{};
        ASSERT_EQ(remote->GetStatistics(stats), ZEQ_S_OK);
        EXPECT_NEAR(static_cast<double>(stats.uBitRate), sentInSecond * 8.0, sentInSecond * 8.0 * 0.05);
        if (c.codec == zeq::ZeqCodecType_PCMU) {
            EXPECT_NEAR(static_cast<double>(stats.uBitRate), 64000.0, 1280.0) << "160 bytes every 20 ms";
        }
        EXPECT_EQ(stats.eCodecType, c.codecType);
        EXPECT_EQ(stats.uFrameDurationMs, 20u);
        EXPECT_GT(JitterWord(stats, kTavAEJitterInterarrivalMs), 0u) << "one packet in five comes 10 ms late";
        EXPECT_LT(JitterWord(stats, kTavAEJitterInterarrivalMs), 20u);
        EXPECT_GT(JitterWord(stats, kTavAEJitterPacketsReceived), 100u);
        EXPECT_EQ(JitterWord(stats, kTavAEJitterPacketsLate), 0u) << "the late ones still come before their playout";
        EXPECT_EQ(JitterWord(stats, kTavAEJitterPacketsLost), 0u);
        const uint32_t target = JitterWord(stats, kTavAEJitterTargetDelayMs);
        EXPECT_EQ(target, static_cast<uint32_t>(tt::kDefaultPlayBufferTargetMs));
        // Smallest, mean, last, largest: the buffer's target plus the frame
        // being filled and the blocks of the devices.
        for (size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_GE(stats.uEndToEndDelay[i], target);
            EXPECT_LE(stats.uEndToEndDelay[i], target + 50u);
        }
        EXPECT_LE(stats.uEndToEndDelay[0], stats.uEndToEndDelay[1]);
        EXPECT_LE(stats.uEndToEndDelay[1], stats.uEndToEndDelay[3]);

        // The capture times travel in the element, 20 ms apart.
        ASSERT_GE(transport.rtp.size(), 2u);
        const uint64_t first = CarriedCaptureUs(transport.rtp[transport.rtp.size() - 2]);
        const uint64_t second = CarriedCaptureUs(transport.rtp.back());
        EXPECT_GE(first, kStartUs);
        EXPECT_EQ(second - first, 20'000u);

        ASSERT_EQ(microphone->Stop(), ZEQ_S_OK);
        ASSERT_EQ(remote->Stop(), ZEQ_S_OK);
        (void)corekit::testing::RunSingletonThreadQueue(kStatThread);
        transport.rtp.clear();
        m_held.clear();
    }
}

// Damaged audio is reported as such: of a u-law stream, packets 60 to 69
// never arrive and packet 80 comes 200 ms late, after the packets behind
// it have played, which makes the delay grow. The jitter block of the statistics carries the packets
// discarded late (its word 4) and the concealed time (its word 7).
TEST_F(RemoteAudioTrackStatisticsLoopback, LateAndConcealedAudioReachTheStatistics)
{
    std::vector<uint8_t> late;
    uint32_t lateDue = 0;
    transport.onRTP = [&](uint8_t* data, uint32_t size) {
        ++m_uSent;
        if (m_uSent > 60 && m_uSent <= 70)
            return;
        if (m_uSent == 80) {
            late.assign(data, data + size);
            lateDue = m_uSent + 10;
            return;
        }
        (void)receiver->ReceiveRTPPacket(remote, data, size, false);
        if (m_uSent == lateDue)
            (void)receiver->ReceiveRTPPacket(remote, late.data(), static_cast<uint32_t>(late.size()), false);
    };
    Codec(zeq::ZeqCodecType_PCMU, 0, 8000);
    StartOneStepApart();
    RunTimed(3000);
    zeq::_tagAudioStatistics stats{};
    ASSERT_EQ(remote->GetStatistics(stats), ZEQ_S_OK);
    EXPECT_EQ(JitterWord(stats, kTavAEJitterPacketsLate), 1u);
    EXPECT_EQ(JitterWord(stats, kTavAEJitterPacketsLost), 10u) << "the late one is not lost as well";
    const uint32_t concealedMs = JitterWord(stats, 7);
    // Ten frames and the late one, then the longer delay that would have
    // held it, put in before the next audio.
    EXPECT_GE(concealedMs, 220u + 150u);
    EXPECT_LE(concealedMs, 220u + 220u);
    ASSERT_EQ(microphone->Stop(), ZEQ_S_OK);
    ASSERT_EQ(remote->Stop(), ZEQ_S_OK);
    (void)corekit::testing::RunSingletonThreadQueue(kStatThread);
}

} // namespace
