// The microphone track of an engine sends over the RTP stack stand-in into a
// second session; what arrives decodes to the capture device's tone.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "AudioSignalChecks.h"
#include "LocalAudioTrackSupport.h"
#include "StandInSessions.h"
#include "ZeqMediaEngine.h"
#include "fakes/RtpTestSupport.h"
#include "tavaudioengine/device_io.h"
#include "tavaudioengine/testing.h"
#include "velo/RtpHeader.h"
#include "velo/RtpPacket.h"
#include "velo/VeloRecords.h"
#include "velo/VeloResult.h"
#include "zeq/ZeqSessionOption.h"

namespace {

namespace tt = tavaudioengine::testing;
using zeq::CZeqMediaSession;

// The G.711 decoding tables, built from the companding rules rather than
// taken from the engine that encoded the payloads.
std::array<int16_t, 256> MuLawTable()
{
    // Inverts the code, then unpacks sign (0x80), segment (0x70) and step (0x0F). 0x84 is the bias
    // of the companding curve, added before the segment shift and taken off after it. Code 0xFF
    // becomes u = 0 and decodes to 0x84 - 0x84 = 0; code 0x00 becomes u = 0xFF, (120 + 132) << 7 =
    // 32256, and decodes to -32124.
    std::array<int16_t, 256> table{};
    for (int code = 0; code < 256; ++code) {
        const int u = ~code & 0xFF;
        // The magnitude stays within 32256, so after the bias is removed it fits int16_t with
        // either sign.
        int magnitude = (((u & 0x0F) << 3) + 0x84) << ((u & 0x70) >> 4);
        table[code] = static_cast<int16_t>((u & 0x80) ? 0x84 - magnitude : magnitude - 0x84);
    }
    return table;
}

std::array<int16_t, 256> ALawTable()
{
    // XOR with 0x55 undoes the alternate-bit inversion of A-law, and a set sign bit means positive
    // here, the reverse of the inverted u-law code above. Code 0xD5 becomes 0x80 and decodes to 8;
    // code 0xAA becomes 0xFF, (240 + 264) << 6, and decodes to 32256.
    std::array<int16_t, 256> table{};
    for (int code = 0; code < 256; ++code) {
        const int a = code ^ 0x55;
        const int segment = (a & 0x70) >> 4;
        int magnitude = (a & 0x0F) << 4;
        // Segment 0 is linear and gets just the half step of 8. Higher segments also add the
        // implied leading bit, 0x100 + 8 = 0x108. No code decodes to 0: the smallest outputs are 8
        // and -8.
        if (segment == 0)
            magnitude += 8;
        else
            magnitude = (magnitude + 0x108) << (segment - 1);
        table[code] = static_cast<int16_t>((a & 0x80) ? magnitude : -magnitude);
    }
    return table;
}

double Rms(const std::vector<int16_t>& samples)
{
    // Summed in double, because a second of squared 16-bit samples would overflow a 32-bit
    // integer.
    double sum = 0.0;
    for (int16_t s : samples)
        sum += static_cast<double>(s) * s;
    // An empty input gives 0.0 instead of dividing by zero, so a test that expects a loud signal
    // fails on a stream that never arrived.
    return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

// An engine of call 7 over the stand-ins, its microphone track in a sending
// session whose transport feeds a receiving one.
class MicrophoneLoopback : public zeqtest::StandInFixture {
protected:
    // Names the statistics thread that SetUp puts in manual mode; its queued work then runs when a
    // test calls RunSingletonThreadQueue with the same name.
    static constexpr const char* kStatThread = "low-pri-stat";

    void SetUp() override
    {
        // The trace mask, thread mode, audio pacing and capture tone are process-wide and are set
        // before the engine is created. TearDown puts them back so that later tests do not inherit
        // them.
        m_iPreviousMask = corekit::get_external_trace_mask();
        corekit::set_external_trace_mask(1);
        corekit::testing::SetSingletonThreadMode(kStatThread, corekit::testing::Thread0Mode::Manual);
        tt::SetAudioPacing(tt::AudioPacing::Manual);
        // Frequency and amplitude that the tests look for at the far end. A sine of amplitude 0.25
        // has an RMS of 0.25 * 32767 / sqrt(2), about 5792.
        ASSERT_EQ(tavaudioengine::SetCaptureTone(440.0, 0.25), 0);
        StandInFixture::SetUp();
        engine = new zeq::CZeqMediaEngine(false, 7);
        engine->AddRef();
        ASSERT_EQ(engine->CreateLocalAudioTrack(&track), ZEQ_S_OK);
        sender = Make(zeq::ZeqSessionType_Audio);
        receiver = Make(zeq::ZeqSessionType_Audio);
        in = Bind(receiver, zeq::ZeqTrackType_Audio, 2, 20);
        // Hands the sender's packets straight to the receiving session on the channel of the track
        // bound above. The receive result is dropped on purpose: the tests judge by what reaches
        // the sink.
        transport.onRTP = [this](uint8_t* data, uint32_t size) {
            (void)receiver->ReceiveRTPPacket(in, data, size, false);
        };
        ASSERT_EQ(sender->SetTransport(&transport), ZEQ_S_OK);
        // The sink is a member of this fixture, so TearDown detaches it from the channel before
        // the sessions go away.
        ASSERT_EQ(zeqtest::HeldChannel(*in)->SetMediaDataRecvSink(&sink), 0);
        ASSERT_EQ(sender->AddTrack(track), ZEQ_S_OK);
    }
    void TearDown() override
    {
        // TearDown also runs when an ASSERT ends SetUp early, hence the null checks. The track is
        // stopped and taken out of the session before its reference is released, and the engine
        // that created it is released after it.
        if (track) {
            (void)track->Stop();
            (void)sender->RemoveTrack(track);
            track->Release();
        }
        if (in)
            (void)zeqtest::HeldChannel(*in)->SetMediaDataRecvSink(nullptr);
        if (engine)
            engine->Release();
        // The base teardown comes after the track, sink and engine are let go, since the steps
        // above still use its sessions.
        StandInFixture::TearDown();
        tavaudioengine::ResetCaptureSignal();
        tt::SetAudioPacing(tt::AudioPacing::RealTime);
        corekit::testing::SetSingletonThreadMode(kStatThread, corekit::testing::Thread0Mode::Worker);
        corekit::set_external_trace_mask(m_iPreviousMask);
    }

    // Both sessions map the codec to a payload type; the track sends it.
    void Codec(zeq::ZeqCodecType type, uint8_t payloadType, uint32_t clock)
    {
        // The map is filled in the order codec type, payload type, clock rate. A failed ASSERT in
        // this helper returns from the helper alone; the test body carries on.
        zeq::ZeqCodecPayloadTypeMap map{static_cast<uint32_t>(type), payloadType, clock};
        for (CZeqMediaSession* s : {sender, receiver})
            ASSERT_EQ(s->SetOption(zeq::ZeqSessionOption_CodecPayloadTypeMap, &map, sizeof map), ZEQ_S_OK);
        // The reference taken here covers the SetCodec call. After the Release the codec lives on
        // through whatever reference the track holds.
        auto* codec = new zeqtest::TypedCodec(type);
        codec->AddRef();
        ASSERT_EQ(track->SetCodec(codec), ZEQ_S_OK);
        codec->Release();
    }
    // One second of capture; the packets on the wire.
    std::vector<velo::RtpPacketView> SendOneSecond()
    {
        // Audio advances in blocks of 10 ms, so 1000 ms must report 100 blocks; two blocks make
        // one 20 ms packet. The transport's list is not cleared here, so a caller that sends twice
        // has to clear it first.
        EXPECT_EQ(track->Start(true), ZEQ_S_OK);
        EXPECT_EQ(tt::AdvanceAudio(1000), 100);
        std::vector<velo::RtpPacketView> packets;
        for (const auto& bytes : transport.rtp) {
            // The view carries a payload pointer rather than bytes of its own, so leave
            // transport.rtp unchanged while the views are in use.
            velo::RtpPacketView view{};
            EXPECT_EQ(velo::ParseRtpPacket(bytes.data(), bytes.size(), view), velo::RtpParseError::None);
            packets.push_back(view);
        }
        return packets;
    }
    static void ExpectOneStream(const std::vector<velo::RtpPacketView>& packets, uint8_t payloadType,
                                uint32_t frameSamples)
    {
        // Stops here on a wrong count, because the checks below compare with packets[0] and with
        // the previous packet.
        ASSERT_EQ(packets.size(), 50u) << "a 20 ms frame per packet";
        for (size_t i = 0; i < packets.size(); ++i) {
            EXPECT_EQ(packets[i].uPayloadType, payloadType) << i;
            EXPECT_EQ(packets[i].uSsrc, packets[0].uSsrc) << i;
            if (i == 0)
                continue;
            // The cast keeps the check valid when the 16-bit sequence number wraps: from 65535 to
            // 0 the difference is -65535, which becomes 1.
            EXPECT_EQ(static_cast<uint16_t>(packets[i].uSequence - packets[i - 1].uSequence), 1) << i;
            EXPECT_EQ(packets[i].uTimestamp - packets[i - 1].uTimestamp, frameSamples) << i;
        }
    }

    zeq::CZeqMediaEngine* engine = nullptr;
    zeq::IZeqLocalAudioTrack* track = nullptr;
    CZeqMediaSession* sender = nullptr;
    CZeqMediaSession* receiver = nullptr;
    zeqtest::FakeMediaTrack* in = nullptr;
    zeqtest::CapturingTransport transport;
    zeqtest::CollectingSink sink;

private:
    int m_iPreviousMask = 0;
};

TEST_F(MicrophoneLoopback, G711PayloadsDecodeToTheCaptureTone)
{
    const struct {
        const char* name;
        zeq::ZeqCodecType codec;
        uint8_t payloadType;
        std::array<int16_t, 256> table;
    } cases[] = {{"u-law", zeq::ZeqCodecType_PCMU, 0, MuLawTable()}, {"A-law", zeq::ZeqCodecType_PCMA, 8, ALawTable()}};
    // Both codecs run through the same track and sessions. The lists are cleared at the start of a
    // pass and the track is stopped at its end, so the second pass counts its own 50 packets and
    // sets its codec on a stopped track.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        transport.rtp.clear();
        sink.received.clear();
        Codec(c.codec, c.payloadType, 8000);
        const auto packets = SendOneSecond();
        // 20 ms at 8000 Hz is 160 samples, and G.711 uses one byte per sample, so the timestamp
        // step and the payload size are both 160.
        ExpectOneStream(packets, c.payloadType, 160);
        ASSERT_EQ(sink.received.size(), 50u);
        std::vector<int16_t> pcm;
        for (const zeqtest::ReceivedMedia& media : sink.received) {
            EXPECT_EQ(media.payload.size(), 160u);
            EXPECT_EQ(media.record.uCodecType, static_cast<uint32_t>(c.codec));
            for (uint8_t code : media.payload)
                pcm.push_back(c.table[code]);
        }
        EXPECT_NEAR(zeqtest::StrongestFrequency(pcm, 8000.0, 400.0, 480.0), 440.0, 3.0);
        // Expects about 5792 with a margin of about 819, a tenth of the peak amplitude. This
        // catches a wrong gain or table, which the frequency check alone could miss.
        EXPECT_NEAR(Rms(pcm), 0.25 * 32767.0 / std::sqrt(2.0), 0.25 * 32767.0 * 0.1);
        ASSERT_EQ(track->Stop(), ZEQ_S_OK);
    }
}

TEST_F(MicrophoneLoopback, OpusPayloadsDecodeToTheCaptureTone)
{
    Codec(zeq::ZeqCodecType_OPUS, 111, 48000);
    const auto packets = SendOneSecond();
    // The timestamp step is 20 ms at the 48000 Hz clock, 960 samples, which is also the length of
    // a decoded frame below.
    ExpectOneStream(packets, 111, 960);
    ASSERT_EQ(sink.received.size(), 50u);
    // One decoder serves the whole stream, since Opus decoding carries state from one frame to the
    // next.
    zeqtest::OpusFrames decoder;
    std::vector<int16_t> pcm;
    for (const zeqtest::ReceivedMedia& media : sink.received) {
        const std::vector<int16_t> frame = decoder.Decode(media.payload);
        ASSERT_EQ(frame.size(), 960u);
        pcm.insert(pcm.end(), frame.begin(), frame.end());
    }
    // The decoder's first frames are its delay; the rest carries the tone.
    const std::vector<int16_t> settled(pcm.begin() + 4800, pcm.end());
    // Dropping 4800 samples removes the first 100 ms, five frames, and leaves 43200 of the 48000
    // to measure.
    EXPECT_NEAR(zeqtest::StrongestFrequency(settled, 48000.0, 400.0, 480.0), 440.0, 3.0);
    // A lower bound of about 2896, half the source RMS, as a lossy codec need not keep the exact
    // level.
    EXPECT_GT(Rms(settled), 0.25 * 32767.0 / std::sqrt(2.0) * 0.5);
}

TEST_F(MicrophoneLoopback, AnOutOfBandDTMFEventReachesTheWireAsTelephoneEvents)
{
    Codec(zeq::ZeqCodecType_PCMU, 0, 8000);
    ASSERT_EQ(track->Start(true), ZEQ_S_OK);
    // Runs the stream for four 10 ms blocks, then drops its voice packets so that the counts below
    // cover telephone events alone.
    ASSERT_EQ(tt::AdvanceAudio(40), 4);
    transport.rtp.clear();
    // Uses the same call number, 7, as the engine made in SetUp, to reach the audio engine that
    // carries the track's channel.
    auto audio = CTavAudioEngineWrapperManager::CreateInstance(7)->GetAudioEngine().lock();
    ASSERT_TRUE(audio);
    // Telephone events leave only with a negotiated payload type.
    EXPECT_EQ(tt::SendDTMFThroughChannel(audio.get(), track->GetChannelId(), zeq::ZeqDTMFEvent_5, 10, 100),
              velo::VELO_ERR_NOT_READY);
    EXPECT_TRUE(transport.rtp.empty());
    zeq::ZeqCodecPayloadTypeMap events{velo::kVeloCodecTypeTelephoneEvent, 101, 8000};
    ASSERT_EQ(sender->SetOption(zeq::ZeqSessionOption_CodecPayloadTypeMap, &events, sizeof events), ZEQ_S_OK);
    // The arguments after the event are volume 10 and duration 100 ms. Audio is not advanced
    // afterwards, so the four packets must already be sent when the call returns.
    EXPECT_EQ(tt::SendDTMFThroughChannel(audio.get(), track->GetChannelId(), zeq::ZeqDTMFEvent_5, 10, 100), 0);
    ASSERT_EQ(transport.rtp.size(), 4u) << "a start packet and three end packets";
    for (size_t i = 0; i < transport.rtp.size(); ++i) {
        velo::RtpPacketView view{};
        ASSERT_EQ(
            velo::ParseRtpPacket(transport.rtp[i].data(), transport.rtp[i].size(), view), velo::RtpParseError::None);
        EXPECT_EQ(view.uPayloadType, 101) << i;
        // The marker belongs to the start packet and the end flag to the three that follow. All
        // four already carry the full duration, 100 ms * 8 samples = 800.
        EXPECT_EQ(view.bMarker, i == 0) << i;
        // The size must be checked before the cast below, which reads the payload in place as a
        // four-byte event.
        ASSERT_EQ(view.uPayloadBytes, 4u) << i;
        const auto* event = reinterpret_cast<const velo::wire::TelephoneEvent*>(view.pPayload);
        EXPECT_EQ(event->Event(), 5) << i;
        EXPECT_EQ(event->End(), i > 0) << i;
        EXPECT_EQ(event->Volume(), 10) << i;
        EXPECT_EQ(event->Duration(), 800) << "100 ms at 8 kHz";
    }
}

// The microphone track's options with real audio on the loopback.
class LocalAudioTrackLoopback : public MicrophoneLoopback {
protected:
    void TearDown() override
    {
        // The mock clock is cleared last, after the track and engine have been shut down.
        MicrophoneLoopback::TearDown();
        corekit::testing::ClearMockTime();
    }
    ZEQRESULT SetByte(zeq::ZeqTrackOption option, uint8_t value) { return track->SetOption(option, &value, 1); }
    // One second of capture and one statistics tick; the u-law samples that
    // arrived.
    std::vector<int16_t> OneSecond()
    {
        // Clears what the sink received but not transport.rtp; a test that looks at the wire
        // clears that list itself. The decoding assumes u-law, so the caller must have chosen
        // PCMU.
        sink.received.clear();
        EXPECT_EQ(tt::AdvanceAudio(1000), 100);
        // The mock clock counts microseconds. It moves by the same second as the audio before the
        // statistics queue runs, so that bytes and elapsed time match in the bit rate.
        corekit::testing::SetMockTime(corekit::get_mock_time() + 1000000ULL);
        (void)corekit::testing::RunSingletonThreadQueue(kStatThread);
        std::vector<int16_t> pcm;
        const auto table = MuLawTable();
        for (const zeqtest::ReceivedMedia& media : sink.received) {
            for (uint8_t code : media.payload)
                pcm.push_back(table[code]);
        }
        return pcm;
    }
    uint32_t BitRate()
    {
        zeq::_tagAudioStatistics stats{};
        EXPECT_EQ(track->GetStatistics(stats), ZEQ_S_OK);
        return stats.uBitRate;
    }
};

TEST_F(LocalAudioTrackLoopback, SendingDataSilencesTheFarEndAndBringsTheToneBack)
{
    // The clock is set before Start, and the queue is run once before any audio, so the ticks that
    // follow lie exactly one second apart.
    corekit::testing::SetMockTime(5000000000ULL);
    Codec(zeq::ZeqCodecType_PCMU, 0, 8000);
    ASSERT_EQ(track->Start(true), ZEQ_S_OK);
    (void)corekit::testing::RunSingletonThreadQueue(kStatThread);
    EXPECT_EQ(OneSecond().size(), 8000u);
    // 8000 one-byte samples in one second give 64000 bits per second.
    EXPECT_EQ(BitRate(), 64000u);

    // The track stays started while sending is off, so the tone must return later without another
    // Start.
    ASSERT_EQ(SetByte(zeq::ZeqTrackOption_SendingData, 0), ZEQ_S_OK);
    EXPECT_TRUE(OneSecond().empty()) << "nothing reaches the far end";
    EXPECT_EQ(BitRate(), 0u);

    ASSERT_EQ(SetByte(zeq::ZeqTrackOption_SendingData, 1), ZEQ_S_OK);
    const std::vector<int16_t> pcm = OneSecond();
    ASSERT_EQ(pcm.size(), 8000u);
    EXPECT_NEAR(zeqtest::StrongestFrequency(pcm, 8000.0, 400.0, 480.0), 440.0, 3.0);
    EXPECT_EQ(BitRate(), 64000u);
}

TEST_F(LocalAudioTrackLoopback, ExternalDigitalMuteAndVolumeReachTheFarEnd)
{
    Codec(zeq::ZeqCodecType_PCMU, 0, 8000);
    ASSERT_EQ(track->Start(true), ZEQ_S_OK);
    // The level is measured rather than calculated, so the comparisons below do not depend on the
    // loss in the codec and resampler.
    const double full = Rms(OneSecond());
    // Full volume is 65535, as the end of the test shows, so 32767 should halve the RMS. The
    // option takes a four-byte integer, unlike the one-byte mute.
    int32_t half = 32767;
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_EXTERNAL_DIGITAL_VOLUME, &half, 4), 0);
    EXPECT_NEAR(Rms(OneSecond()), full / 2, full * 0.05);
    ASSERT_EQ(SetByte(zeq::ZeqTrackOption_EXTERNAL_DIGITAL_MUTE, 1), 0);
    // The resampling filter's delay (5 ms from 48 kHz to 8 kHz) still
    // carries the last of the tone into the first frame after the mute.
    const std::vector<int16_t> muted = OneSecond();
    // Skips one 20 ms frame of 160 samples; the size check keeps begin() + 160 inside the vector.
    ASSERT_GT(muted.size(), 160u);
    EXPECT_LT(Rms(std::vector<int16_t>(muted.begin() + 160, muted.end())), 10.0);
    // Both settings have to be undone: after the unmute alone the volume would still be at half.
    ASSERT_EQ(SetByte(zeq::ZeqTrackOption_EXTERNAL_DIGITAL_MUTE, 0), 0);
    int32_t fullVolume = 65535;
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_EXTERNAL_DIGITAL_VOLUME, &fullVolume, 4), 0);
    EXPECT_NEAR(Rms(OneSecond()), full, full * 0.05);
}

TEST_F(LocalAudioTrackLoopback, VADOnASilentCaptureStopsPackets)
{
    // Replaces the tone set by SetUp before the track starts, so not one block of it is captured.
    tavaudioengine::SetCaptureSilence();
    Codec(zeq::ZeqCodecType_PCMU, 0, 8000);
    ASSERT_EQ(track->Start(true), ZEQ_S_OK);
    EXPECT_EQ(OneSecond().size(), 8000u) << "silence is sent while VAD is off";
    ASSERT_EQ(SetByte(zeq::ZeqTrackOption_EnableVAD, 1), ZEQ_S_OK);
    // The wire is checked as well as the sink, which shows that packets are held back by the
    // sender and not dropped by the receiver.
    transport.rtp.clear();
    EXPECT_TRUE(OneSecond().empty());
    EXPECT_TRUE(transport.rtp.empty());
    // Voice is sent again.
    ASSERT_EQ(tavaudioengine::SetCaptureTone(440.0, 0.25), 0);
    // A full 8000 samples means that no frame is lost at the change from silence to voice.
    EXPECT_EQ(OneSecond().size(), 8000u);
}

} // namespace
