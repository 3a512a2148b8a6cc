#pragma once
// Fixtures of the external-input audio track over the audio engine
// stand-in: the microphone track's fixture with the track replaced by an
// external-input track, a sink that records what the track writes, and
// pushes of PCM in a given format.
#include <cstring>
#include <mutex>
#include <vector>

#include "LocalAudioTrackSupport.h"
#include "ZeqLocalAudioExternalTrack.h"
#include "tavaudioengine/ITavAeAudioDataSink.h"

namespace zeqtest {

class RecordingCaptureSink : public ITavAeAudioDataSink {
public:
    int32_t WriteCaptureData(const void* data, uint32_t bytes) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto* first = static_cast<const uint8_t*>(data);
        writes.emplace_back(first, first + bytes);
        return 0;
    }
    std::vector<std::vector<uint8_t>> Writes()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return writes;
    }
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> writes;
};

inline zeq::_tagAudioRawFormat RawFormat(int32_t bits, int32_t channels = 1, int32_t rate = 48000, uint32_t csi = 0)
{
    zeq::_tagAudioRawFormat format{};
    format.eRawType = 1;
    format.iChannels = channels;
    format.iSampleRate = rate;
    format.iBitsPerSample = bits;
    format.iAudioCsi = csi;
    return format;
}

// Float samples as the bytes the application pushes.
inline std::vector<uint8_t> FloatBytes(const std::vector<float>& samples)
{
    std::vector<uint8_t> bytes(samples.size() * sizeof(float));
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

inline std::vector<int16_t> ShortsOf(const std::vector<uint8_t>& bytes)
{
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

class LocalAudioExternalTrackTest : public LocalAudioTrackTest {
public:
    void SetUp() override
    {
        LocalAudioTrackTest::SetUp();
        DropTrack();
        external = MakeExternal(true);
        track = external;
    }
    void TearDown() override
    {
        external = nullptr;
        LocalAudioTrackTest::TearDown();
    }
    zeq::CZeqLocalAudioExternalTrack* MakeExternal(bool acousticProcessing, ZEQRESULT expected = ZEQ_S_OK)
    {
        auto* made = new zeq::CZeqLocalAudioExternalTrack(engine);
        made->AddRef();
        EXPECT_EQ(made->Init(acousticProcessing), expected);
        return made;
    }
    ZEQRESULT Push(const zeq::_tagAudioRawFormat& format, std::vector<uint8_t> bytes, int64_t timestamp = 0)
    {
        auto raw = format;
        return external->InputMediaData(
            timestamp, zeq::ZeqMediaFormatAudioRaw, &raw, bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    // One push in the format so that the engine has restarted recording
    // with it, then the recording sink in place of the engine's.
    void PrimeWithSink(const zeq::_tagAudioRawFormat& format, uint32_t bytes)
    {
        ASSERT_EQ(Push(format, std::vector<uint8_t>(bytes, 0)), ZEQ_S_OK);
        ASSERT_EQ(external->SetSink(&recording), 0);
    }
    int FormatChanges() const { return CountCalls("ITavAudioEngine::StopRecord"); }

    RecordingCaptureSink recording;
    zeq::CZeqLocalAudioExternalTrack* external = nullptr;
};

} // namespace zeqtest
