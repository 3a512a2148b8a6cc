// The recorder with real audio: the default microphone of the stand-in
// engine, opened through the library's device manager, records the capture
// tone paced by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "AudioSignalChecks.h"
#include "ZeqAudioRecordImp.h"
#include "fakes/DeviceManagerTestSupport.h"
#include "tavaudioengine/device_io.h"
#include "tavaudioengine/testing.h"

namespace {

using zeqtest::ZeqRef;

// Keeps what it is handed as 16-bit units whatever the format says, so a test that records floats
// has to reinterpret the samples itself.
class CollectingSink : public zeq::IZeqAudioRecordDataSink {
public:
    void OnRecordData(uint8_t* pData, uint32_t uLength, zeq::_tagAudioRawFormat* pFormat) override
    {
        const size_t at = samples.size();
        samples.resize(at + uLength / 2);
        // Rounding down to whole samples keeps the copy inside the space just added: 961 bytes
        // would add 480 samples and copy 960 bytes.
        std::memcpy(samples.data() + at, pData, uLength / 2 * 2);
        lengths.push_back(uLength);
        formats.push_back(*pFormat);
    }
    std::vector<int16_t> samples;
    std::vector<uint32_t> lengths;
    std::vector<zeq::_tagAudioRawFormat> formats;
};

class AudioRecordDevices : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tone is set before any device is opened, so the first block delivered already
        // belongs to it.
        ASSERT_EQ(tavaudioengine::SetCaptureTone(440.0, 0.25), 0);
        recorder =
            ZeqRef<zeq::CZeqAudioRecordImp>(static_cast<zeq::CZeqAudioRecordImp*>(zeq::CreateLocalAudioRecord(5)));
        ASSERT_EQ(recorder->Init(), ZEQ_S_OK);
        // The recorder gives back one reference to the manager when it is destroyed, so that
        // reference is added here first.
        stand.manager->AddRef();
        recorder->SetAudioDeviceMgrSink(stand.manager.get());
    }
    void TearDown() override
    {
        // The sinks are declared after the recorder and would be destroyed before it. Releasing it
        // here ends the recorder while they still exist.
        recorder.reset();
        tavaudioengine::ResetCaptureSignal();
    }

    zeqtest::StandInDeviceManager stand;
    TavAEdeviceID defaultMic = tavaudioengine::testing::AnnouncedCaptureDevices().front();
    ZeqRef<zeq::IZeqMediaDevice> mic = zeqtest::MakeAudioDevice(defaultMic);
    ZeqRef<zeq::CZeqAudioRecordImp> recorder;
    CollectingSink first;
    CollectingSink second;
};

TEST_F(AudioRecordDevices, TheDefaultMicrophoneDeliversTheToneToBothSinks)
{
    ASSERT_EQ(recorder->Open(mic.get(), &first), ZEQ_S_OK);
    ASSERT_EQ(recorder->Open(mic.get(), &second), ZEQ_S_OK);
    ASSERT_EQ(recorder->StartRecord(), ZEQ_S_OK);
    EXPECT_EQ(tavaudioengine::testing::AdvanceAudio(500), 50);
    ASSERT_EQ(first.lengths.size(), 50u);
    EXPECT_EQ(second.samples, first.samples);
    for (size_t i = 0; i < first.lengths.size(); ++i) {
        ASSERT_EQ(first.lengths[i], 960u) << "10 ms of 48 kHz mono 16-bit";
        EXPECT_EQ(first.formats[i].eRawType, 1);
        EXPECT_EQ(first.formats[i].iSampleRate, 48000);
        EXPECT_EQ(first.formats[i].iChannels, 1);
        EXPECT_EQ(first.formats[i].iBitsPerSample, 16);
    }
    // The 50 blocks of 480 samples make 24000 samples, half a second of signal to search between
    // 300 and 600 Hz.
    EXPECT_NEAR(zeqtest::StrongestFrequency(first.samples, 48000, 300, 600), 440.0, 1.0);
    // A sine of a quarter of full scale: 10·log10(0.25² / 2).
    EXPECT_NEAR(recorder->GetVoiceLevel(), 10 * std::log10(0.25 * 0.25 / 2), 0.5);

    ASSERT_EQ(recorder->StopRecord(), ZEQ_S_OK);
    EXPECT_EQ(tavaudioengine::testing::AdvanceAudio(100), 0) << "a closed device records nothing";
    EXPECT_EQ(first.lengths.size(), 50u);
}

// A capture device opened by the stand-in with a 32-bit float stereo
// format delivers the signal on both channels.
TEST_F(AudioRecordDevices, OtherFormatsCarryTheSignalOnEveryChannel)
{
    zeq::_tagAudioRawFormat format = zeqtest::RawFormat(2, 16000, 32);
    struct FloatRenderer : zeq::CZeqAudioRecordDataRender {};
    FloatRenderer render;
    CollectingSink sink;
    render.AddDataSink(&sink);
    // Goes to the device manager directly, without the recorder. The render and its sink are
    // locals, so the device has to be closed before they leave scope.
    ASSERT_EQ(stand.manager->Open(mic.get(), &format, &render), ZEQ_S_OK);
    EXPECT_EQ(tavaudioengine::testing::AdvanceAudio(100), 10);
    ASSERT_EQ(stand.manager->Close(mic.get(), &render), ZEQ_S_OK);
    ASSERT_EQ(sink.lengths.size(), 10u);
    // 10 ms at 16000 Hz is 160 frames, each of two channels of 4 bytes: 1280 bytes.
    EXPECT_EQ(sink.lengths[0], 160u * 2 * 4);
    // Two 16-bit units make one float: 10 blocks of 640 units become 3200 floats, or 1600 stereo
    // frames.
    std::vector<float> floats(sink.samples.size() / 2);
    std::memcpy(floats.data(), sink.samples.data(), floats.size() * 4);
    for (size_t f = 0; f + 1 < floats.size(); f += 2)
        ASSERT_EQ(floats[f], floats[f + 1]) << f;
    // 0.25² / 2 is 0.03125, about -15.05 dB, the same level as for the mono 16-bit tone: a second
    // channel does not raise it.
    EXPECT_NEAR(render.Power(), 10 * std::log10(0.25 * 0.25 / 2), 0.5);
}

} // namespace
