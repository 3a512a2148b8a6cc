#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "ZeqAudioDataPlaybackEngMgr.h"
#include "ZeqDtmfGenerator.h"
#include "ZeqDtmfInband.h"
#include "corekit/testing.h"
#include "fakes/DeviceManagerTestSupport.h"
#include "tavaudioengine/testing.h"

namespace {

using corekit::testing::Thread0Mode;
using tavaudioengine::testing::MakeDeviceRecord;
using zeqtest::ZeqRef;

// --- the generator ---------------------------------------------------------

TEST(DtmfInbandGenerator, KeyOneAt8000HzStartsWithTheKnownSamples)
{
    // The generator gets no buffer length, so the caller must size the buffer from rate and
    // duration: 8000 Hz × 100 ms is 800 samples.
    std::vector<int16_t> out(800, 0);
    zeq::DtmfOscillators state;
    ASSERT_EQ(zeq::DtmfFix_generate(out.data(), 1, 0, 8000, 100, true, state), 0);
    EXPECT_EQ(zeq::DtmfFix_sampleCount(8000, 100), 800u);
    // This is the raw first sample -19352 after the volume 0 scaling: (-19352 × 16141 + 8192) >>
    // 14 is -19065. The shift rounds towards minus infinity, which matters for negative samples.
    EXPECT_EQ(out[0], -19065);
    EXPECT_EQ(out[1], -25421);
}

TEST(DtmfInbandGenerator, SampleCountsFollowTheRate)
{
    struct Case {
        uint32_t rate;
        uint16_t ms;
        uint32_t samples;
    };
    // The expected counts show three rules. 44100 Hz counts as 44 samples per millisecond, so 100
    // ms gives 4400 and not 4410. A duration of 0 stands for 100 ms, and a rate without a table
    // entry, such as 22050, gives 0.
    for (const Case& c : {Case{44100, 100, 4400}, Case{48000, 100, 4800}, Case{16000, 0, 1600}, Case{8000, 0, 800},
                          Case{22050, 100, 0}}) {
        EXPECT_EQ(zeq::DtmfFix_sampleCount(c.rate, c.ms), c.samples) << c.rate << " " << c.ms;
    }
}

TEST(DtmfInbandGenerator, UnknownRateWritesNothing)
{
    // The fill value 7 makes a stray write visible, which a buffer of zeros could hide.
    std::vector<int16_t> out(100, 7);
    zeq::DtmfOscillators state;
    EXPECT_EQ(zeq::DtmfFix_generate(out.data(), 1, 0, 22050, 10, true, state), -1);
    for (int16_t s : out)
        ASSERT_EQ(s, 7);
}

// The first sample after a reset is the two start values, attenuated: the
// level table's 0 and 36 entries scale it.
TEST(DtmfInbandGenerator, VolumeAttenuatesByTheLevelTable)
{
    std::vector<int16_t> loud(800), quiet(800);
    // Two separate states, because the oscillators carry on from where the last call left them; a
    // shared one could start the second tone at another phase.
    zeq::DtmfOscillators a, b;
    ASSERT_EQ(zeq::DtmfFix_generate(loud.data(), 1, 0, 8000, 100, true, a), 0);
    ASSERT_EQ(zeq::DtmfFix_generate(quiet.data(), 1, 36, 8000, 100, true, b), 0);
    const int32_t tone = -19352; // (23171 × −8527 + 32768 × −13322 + 16384) >> 15
    EXPECT_EQ(loud[0], static_cast<int16_t>((tone * 16141 + 8192) >> 14));
    // With the level 256 the same start value shrinks to (-19352 × 256 + 8192) >> 14 = -302, about
    // 1/64 of the raw tone.
    EXPECT_EQ(quiet[0], static_cast<int16_t>((tone * 256 + 8192) >> 14));
    // Out-of-range volumes use the nearest end of the table.
    std::vector<int16_t> over(800), under(800);
    // New states again, so that whole buffers can be compared: 99 must give the same 800 samples
    // as 36, and -5 the same as 0.
    zeq::DtmfOscillators c, d;
    ASSERT_EQ(zeq::DtmfFix_generate(over.data(), 1, 99, 8000, 100, true, c), 0);
    ASSERT_EQ(zeq::DtmfFix_generate(under.data(), 1, -5, 8000, 100, true, d), 0);
    EXPECT_EQ(over, quiet);
    EXPECT_EQ(under, loud);
}

// The strength of `freq` in the samples, as a fraction of full scale.
double Strength(const std::vector<int16_t>& s, double freq, double rate)
{
    // Correlating with both a cosine and a sine makes the result independent of the tone's phase.
    // The factor 2 / size turns the sum back into an amplitude, so a sine of amplitude 16384
    // measures about 0.5.
    double re = 0, im = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        re += s[i] * std::cos(2 * M_PI * freq * i / rate);
        im += s[i] * std::sin(2 * M_PI * freq * i / rate);
    }
    return 2 * std::sqrt(re * re + im * im) / s.size() / 32768.0;
}

TEST(DtmfInbandGenerator, EachKeyCarriesItsTwoFrequencies)
{
    const double low[] = {697, 770, 852, 941};
    const double high[] = {1209, 1336, 1477, 1633};
    // The columns are indexes into `low` and `high`, not frequencies.
    struct Key {
        int key;
        int lowColumn;
        int highColumn;
    };
    // Key 5 is {1, 1}, so it must carry 770 Hz and 1336 Hz. Keys 10 and 11 share the 941 Hz row
    // with key 0, and keys 12 to 15 are the ones using 1633 Hz.
    const Key keys[] = {{0, 3, 1}, {1, 0, 0}, {2, 0, 1},  {3, 0, 2},  {4, 1, 0},  {5, 1, 1},  {6, 1, 2},  {7, 2, 0},
                        {8, 2, 1}, {9, 2, 2}, {10, 3, 0}, {11, 3, 2}, {12, 0, 3}, {13, 1, 3}, {14, 2, 3}, {15, 3, 3}};
    for (const Key& k : keys) {
        std::vector<int16_t> out(4800);
        zeq::DtmfOscillators state;
        ASSERT_EQ(zeq::DtmfFix_generate(out.data(), k.key, 0, 48000, 100, true, state), 0);
        // All eight frequencies are measured for each key, so a tone with the right pair plus a
        // stray third one fails too. The absent ones get a limit of 0.05 rather than 0, since a
        // 100 ms window leaks a little between neighbours.
        for (int col = 0; col < 4; ++col) {
            const double lowStrength = Strength(out, low[col], 48000);
            const double highStrength = Strength(out, high[col], 48000);
            if (col == k.lowColumn)
                EXPECT_GT(lowStrength, 0.2) << "key " << k.key;
            else
                EXPECT_LT(lowStrength, 0.05) << "key " << k.key << " low " << col;
            if (col == k.highColumn)
                EXPECT_GT(highStrength, 0.3) << "key " << k.key;
            else
                EXPECT_LT(highStrength, 0.05) << "key " << k.key << " high " << col;
        }
    }
}

TEST(DtmfInbandGenerator, KeyAboveFifteenIsSilence)
{
    // Filled with 5 so that the zeros prove the buffer was written. An unknown key succeeds with
    // silence, unlike an unknown rate, which fails and leaves the buffer alone.
    std::vector<int16_t> out(800, 5);
    zeq::DtmfOscillators state;
    ASSERT_EQ(zeq::DtmfFix_generate(out.data(), 16, 0, 8000, 100, true, state), 0);
    for (int16_t s : out)
        ASSERT_EQ(s, 0);
}

// --- the in-band player ----------------------------------------------------

class DtmfInbandProcessing : public ::testing::Test {
protected:
    // The cast is unchecked, so it relies on the factory returning a CZeqDtmfInband for this ring
    // tone type. A failed assertion here keeps the test body from running on a null player.
    void SetUp() override
    {
        player = ZeqRef<zeq::CZeqDtmfInband>(
            static_cast<zeq::CZeqDtmfInband*>(zeq::CreateLocalAudioPlay(7, zeq::EnumRingToneType_InBand)));
        ASSERT_TRUE(player);
        ASSERT_EQ(player->Init(), ZEQ_S_OK);
    }

    // Passes one block through the player, which changes it in place. The length is in bytes over
    // all channels: 160 mono samples are 320 bytes and 10 ms at 16000 Hz, while stereo needs 320
    // samples for the same time.
    ZEQRESULT Process(std::vector<int16_t>& block, int channels)
    {
        zeq::_tagAudioRawFormat format{};
        format.eRawType = 1;
        format.iChannels = channels;
        format.iSampleRate = 16000;
        format.iBitsPerSample = 16;
        return player->OnMediaProcessing(static_cast<zeq::ZeqMediaFormatType>(0), &format,
                                         reinterpret_cast<uint8_t*>(block.data()),
                                         static_cast<uint32_t>(block.size() * 2), nullptr, 0);
    }

    static bool AllZero(const std::vector<int16_t>& b)
    {
        for (int16_t s : b)
            if (s != 0)
                return false;
        return true;
    }

    ZeqRef<zeq::CZeqDtmfInband> player;
};

TEST_F(DtmfInbandProcessing, TheKeyFollows40MsOfSilenceThenTheAudioPasses)
{
    EXPECT_EQ(static_cast<int>(player->GetProcessingLocation()), 2);
    // The constant 1000 tells three outcomes apart: unchanged audio stays 1000, muted audio is 0,
    // and a tone is neither throughout.
    std::vector<int16_t> block(160, 1000);
    ASSERT_EQ(Process(block, 1), ZEQ_S_OK);
    EXPECT_EQ(block, std::vector<int16_t>(160, 1000)) << "no key: untouched";

    ASSERT_EQ(player->StartDTMF(zeq::ZeqDTMFEvent_5, 0, 100), ZEQ_S_OK);
    // Four blocks of 10 ms cover the 40 ms of silence, which replaces the caller's audio instead
    // of being added before it.
    for (int i = 0; i < 4; ++i) {
        std::vector<int16_t> b(160, 1000);
        ASSERT_EQ(Process(b, 1), ZEQ_S_OK);
        EXPECT_TRUE(AllZero(b)) << "block " << i << " is muted";
    }
    int toneBlocks = 0;
    bool passed = false;
    // Counts blocks until one comes back unchanged; the limit of 20 ends the loop if the tone does
    // not stop.
    for (int i = 0; i < 20 && !passed; ++i) {
        std::vector<int16_t> b(160, 1000);
        ASSERT_EQ(Process(b, 1), ZEQ_S_OK);
        if (b == std::vector<int16_t>(160, 1000))
            passed = true;
        else
            ++toneBlocks;
    }
    EXPECT_GE(toneBlocks, 9) << "100 ms of tone in 10 ms blocks";
    EXPECT_TRUE(passed) << "after the tone the audio passes untouched";
}

TEST_F(DtmfInbandProcessing, StereoBlocksCarryTheToneOnBothChannels)
{
    ASSERT_EQ(player->StartDTMF(zeq::ZeqDTMFEvent_1, 0, 100), ZEQ_S_OK);
    for (int i = 0; i < 4; ++i) {
        std::vector<int16_t> b(320, 1000);
        ASSERT_EQ(Process(b, 2), ZEQ_S_OK);
        ASSERT_TRUE(AllZero(b));
    }
    std::vector<int16_t> b(320, 1000);
    ASSERT_EQ(Process(b, 2), ZEQ_S_OK);
    bool any = false;
    // Samples are interleaved, so frame f lies at 2f and 2f + 1. Equal channels alone would also
    // hold for an untouched block, hence the extra search for a value other than 1000.
    for (size_t f = 0; f < 160; ++f) {
        EXPECT_EQ(b[2 * f], b[2 * f + 1]) << "frame " << f;
        any = any || b[2 * f] != 1000;
    }
    EXPECT_TRUE(any);
}

TEST_F(DtmfInbandProcessing, MissingArgumentsTouchNothing)
{
    std::vector<int16_t> block(160, 3);
    zeq::_tagAudioRawFormat format{1, 1, 16000, 16, 0, 0, 0, 0};
    auto* data = reinterpret_cast<uint8_t*>(block.data());
    const auto type = static_cast<zeq::ZeqMediaFormatType>(0);
    // Each call leaves out just one thing, the format, the data or the length, so one check cannot
    // hide the absence of another.
    EXPECT_EQ(player->OnMediaProcessing(type, nullptr, data, 320, nullptr, 0), ZEQRESULT(0x46000001));
    EXPECT_EQ(player->OnMediaProcessing(type, &format, nullptr, 320, nullptr, 0), ZEQRESULT(0x46000001));
    EXPECT_EQ(player->OnMediaProcessing(type, &format, data, 0, nullptr, 0), ZEQRESULT(0x46000001));
    EXPECT_EQ(block, std::vector<int16_t>(160, 3));
}

TEST_F(DtmfInbandProcessing, LongKeysAndOddVolumesAreClampedWithAWarning)
{
    // The capture must exist before the call, because the warnings are traced while StartDTMF
    // runs. The call itself still succeeds.
    corekit::testing::TraceCapture capture;
    EXPECT_EQ(player->StartDTMF(zeq::ZeqDTMFEvent_1, 40, 5000), ZEQ_S_OK);
    bool duration = false, volume = false;
    for (const auto& line : capture.Lines()) {
        duration = duration || line.text.find("duration 5000 ms clamped to 4095 ms") != std::string::npos;
        volume = volume || line.text.find("volume 40 clamped to 36") != std::string::npos;
    }
    EXPECT_TRUE(duration);
    EXPECT_TRUE(volume);
    // The clamped key plays: 40 ms of silence, then tone.
    for (int i = 0; i < 5; ++i) {
        std::vector<int16_t> b(160, 1000);
        ASSERT_EQ(Process(b, 1), ZEQ_S_OK);
        // Only the fifth block is checked, as the first four are the silence. Even at the weakest
        // volume the tone replaces the constant 1000.
        if (i == 4) {
            EXPECT_NE(b, std::vector<int16_t>(160, 1000));
        }
    }
}

// A key of 0 ms is generated as a tenth of a second but stored as nothing:
// after its 40 ms of silence the audio passes untouched.
TEST_F(DtmfInbandProcessing, AZeroLengthKeyIsOnlyItsSilence)
{
    ASSERT_EQ(player->StartDTMF(zeq::ZeqDTMFEvent_1, 0, 0), ZEQ_S_OK);
    for (int i = 0; i < 4; ++i) {
        std::vector<int16_t> b(160, 1000);
        ASSERT_EQ(Process(b, 1), ZEQ_S_OK);
        EXPECT_TRUE(AllZero(b)) << i;
    }
    // For a key with a length this fifth block would be the first one with tone.
    std::vector<int16_t> b(160, 1000);
    ASSERT_EQ(Process(b, 1), ZEQ_S_OK);
    EXPECT_EQ(b, std::vector<int16_t>(160, 1000));
}

TEST_F(DtmfInbandProcessing, QueryAndDeviceQueries)
{
    void* out = nullptr;
    EXPECT_EQ(player->QueryInterface(zeq::IID_IZeqUnknown, &out), ZEQ_S_OK);
    ASSERT_NE(out, nullptr);
    // A successful query hands out a reference that the caller must release.
    static_cast<zeq::IZeqUnknown*>(out)->Release();
    // `out` still holds the pointer from the successful query, so the null check below proves that
    // a failed query clears it.
    EXPECT_EQ(player->QueryInterface(zeq::IID_IZeqMediaDevice, &out), ZEQRESULT(0x46004005));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(player->QueryInterface(zeq::IID_IZeqUnknown, nullptr), ZEQRESULT(0x46004006));
    EXPECT_EQ(player->GetRingtoneDevice(nullptr), ZEQ_E_INVALIDARG);
    // A non-null dummy that is not dereferenced; it shows that the failing call resets the
    // pointer.
    zeq::IZeqMediaDevice* device = reinterpret_cast<zeq::IZeqMediaDevice*>(&out);
    EXPECT_EQ(player->GetRingtoneDevice(&device), ZEQRESULT(0x46004006));
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(player->Open(nullptr), ZEQRESULT(0x46004006));
    EXPECT_FLOAT_EQ(player->GetVoiceLevel(), -127.0f);
}

// --- the local player ------------------------------------------------------

class RecordingStatus : public zeq::IZeqAudioTrackStatusSink {
public:
    // Keeps the notices in order of arrival, so tests can compare the whole sequence and notice
    // repeats. The list has no lock, so notices must come on the test's own thread.
    ZEQRESULT AudioTrackStatusChanged(zeq::AUDIOTRACKSTATUS status, uint32_t, long) override
    {
        statuses.push_back(status);
        return ZEQ_S_OK;
    }
    std::vector<zeq::AUDIOTRACKSTATUS> statuses;
};

const TavAEdeviceID kSpeaker = MakeDeviceRecord(1, 3, "Built-in Speakers", "spk");
const TavAEdeviceID kOther = MakeDeviceRecord(1, 4, "USB Speakers", "usb");

class DtmfInbandLocal : public ::testing::Test {
protected:
    static constexpr unsigned long long kStart = 1000000000ull;

    void SetUp() override
    {
        // Set before the player is made, so that work it queues for thread 0 waits until the test
        // runs the queue.
        corekit::testing::SetThread0Mode(Thread0Mode::Manual);
        corekit::testing::SetMockTime(kStart);
        player = ZeqRef<zeq::CZeqDtmfInband>(
            static_cast<zeq::CZeqDtmfInband*>(zeq::CreateLocalAudioPlay(9, zeq::EnumRingToneType_Local)));
        ASSERT_TRUE(player);
        ASSERT_EQ(player->Init(), ZEQ_S_OK);
        player->SetAudioTrackStatusSink(&status);
        stand.manager->AddRef();
        player->SetAudioDeviceMgrSink(stand.manager.get());
        player->SetAudioDataMgrSink(&engines);
    }
    // The player goes first, then the queue is run so that work it left behind is done under
    // manual control. The mode and clock are global and must be put back for later tests.
    void TearDown() override
    {
        player.reset();
        corekit::testing::RunThread0Queue();
        corekit::testing::SetThread0Mode(Thread0Mode::Worker);
        corekit::testing::ClearMockTime();
    }
    // Moves the clock to `ms` after kStart and then runs what is due; the order matters, as the
    // queue would otherwise see the old time. Mock time is in microseconds, so At(150) sets
    // 1000150000.
    void At(unsigned long long ms)
    {
        corekit::testing::SetMockTime(kStart + ms * 1000);
        corekit::testing::RunThread0Queue();
    }

    // Made first so that it outlives the stand-in engine, whose devices may
    // still play from it until the engine is gone.
    zeq::CZeqAudioDataPlaybackEngMgr engines;
    zeqtest::StandInDeviceManager stand;
    RecordingStatus status;
    ZeqRef<zeq::IZeqMediaDevice> speaker = zeqtest::MakeAudioDevice(kSpeaker);
    // Declared last and so destroyed first: the player holds plain pointers to `status` and
    // `engines`.
    ZeqRef<zeq::CZeqDtmfInband> player;
};

TEST_F(DtmfInbandLocal, KeysPlayOnePerTickAndTheDeviceClosesWhenIdle)
{
    ASSERT_EQ(player->Open(speaker.get()), ZEQ_S_OK);
    EXPECT_FALSE(stand.State(kSpeaker).bOpen) << "remembered only";
    for (auto key : {zeq::ZeqDTMFEvent_1, zeq::ZeqDTMFEvent_2, zeq::ZeqDTMFEvent_3})
        ASSERT_EQ(player->StartDTMF(key, 0, 100), ZEQ_S_OK);
    // The first tick opens the device and plays the first key; the ticks at 300 and 450 take the
    // other two. One start notice covers all three.
    At(150);
    EXPECT_TRUE(stand.State(kSpeaker).bOpen);
    EXPECT_EQ(status.statuses, std::vector<zeq::AUDIOTRACKSTATUS>{zeq::AUDIO_DTMF_START});
    At(300);
    At(450);
    // Checks 600, 750, 900 and 1050. The last key was taken at 450, and the device closes only
    // after five idle ticks of 150 ms, at 1200.
    for (unsigned long long t = 600; t < 450 + 750; t += 150) {
        At(t);
        EXPECT_TRUE(stand.State(kSpeaker).bOpen) << t;
    }
    At(450 + 750);
    EXPECT_FALSE(stand.State(kSpeaker).bOpen);
    EXPECT_EQ(status.statuses, (std::vector<zeq::AUDIOTRACKSTATUS>{zeq::AUDIO_DTMF_START, zeq::AUDIO_DTMF_STOP}));
    At(2000);
    EXPECT_EQ(status.statuses.size(), 2u);
    zeq::IZeqMediaDevice* device = nullptr;
    ASSERT_EQ(player->GetRingtoneDevice(&device), ZEQ_S_OK) << "the idle stop keeps the device";
    EXPECT_EQ(device, speaker.get());
    device->Release();
}

// The local player makes its keys at 48000 Hz: the longest key that fits
// the sample count is 682 ms.
TEST_F(DtmfInbandLocal, LongKeysAreClampedAtItsRate)
{
    corekit::testing::TraceCapture capture;
    // At 48 samples per millisecond, 682 ms is 32736 samples, while 683 ms would be 32784 and pass
    // 32767.
    EXPECT_EQ(player->StartDTMF(zeq::ZeqDTMFEvent_1, -3, 700), ZEQ_S_OK);
    EXPECT_TRUE(capture.Contains("duration 700 ms clamped to 682 ms"));
    EXPECT_TRUE(capture.Contains("volume -3 clamped to 0"));
    // Cleared so that the earlier warnings cannot match; the limits 36 and 682 themselves must
    // pass without one.
    capture.Clear();
    EXPECT_EQ(player->StartDTMF(zeq::ZeqDTMFEvent_1, 36, 682), ZEQ_S_OK);
    EXPECT_FALSE(capture.Contains("clamped"));
}

TEST_F(DtmfInbandLocal, OpenTwiceBeforeAnythingPlaysKeepsTheSecond)
{
    ZeqRef<zeq::IZeqMediaDevice> other = zeqtest::MakeAudioDevice(kOther);
    ASSERT_EQ(player->Open(speaker.get()), ZEQ_S_OK);
    ASSERT_EQ(player->Open(other.get()), ZEQ_S_OK);
    zeq::IZeqMediaDevice* device = nullptr;
    ASSERT_EQ(player->GetRingtoneDevice(&device), ZEQ_S_OK);
    EXPECT_EQ(device, other.get());
    device->Release();
    EXPECT_TRUE(status.statuses.empty());
    // The remembered one again: opened at once.
    ASSERT_EQ(player->Open(other.get()), ZEQ_S_OK);
    EXPECT_TRUE(stand.State(kOther).bOpen);
    EXPECT_EQ(status.statuses, std::vector<zeq::AUDIOTRACKSTATUS>{zeq::AUDIO_DTMF_START});
    ASSERT_EQ(player->Close(), ZEQ_S_OK);
    EXPECT_FALSE(stand.State(kOther).bOpen);
    // An explicit Close forgets the device, unlike the idle stop, which keeps it for the next key.
    EXPECT_EQ(player->GetRingtoneDevice(&device), ZEQRESULT(0x46004006));
}

TEST_F(DtmfInbandLocal, RingClipsAreChecked)
{
    // Two seconds of silence in 16-bit mono at 8000 Hz, 32000 bytes.
    std::vector<uint8_t> clip(2 * 2 * 8000, 0);
    zeq::_tagAudioRawFormat format{1, 1, 8000, 16, 0, 0, 0, 0};
    EXPECT_EQ(player->StartRingTone(clip.data(), &format, 0, 1, nullptr), ZEQ_E_INVALIDARG);
    // The claimed size is far beyond the real buffer, so it has to be refused before the clip is
    // read.
    EXPECT_EQ(player->StartRingTone(clip.data(), &format, 23040001, 1, nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(player->StartRingTone(nullptr, &format, 16, 1, nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(player->StartRingTone(clip.data(), nullptr, 16, 1, nullptr), ZEQ_E_INVALIDARG);
    ASSERT_EQ(player->Open(speaker.get()), ZEQ_S_OK);
    // Open only remembered the speaker; starting the ring is what opens it.
    EXPECT_EQ(player->StartRingTone(clip.data(), &format, static_cast<uint32_t>(clip.size()), 10, nullptr), ZEQ_S_OK);
    EXPECT_TRUE(stand.State(kSpeaker).bOpen);
    EXPECT_EQ(player->StopRingTone(), ZEQ_S_OK);
    // A channel count whose bytes per second do not fit 32 bits: the clip
    // is measured without dividing by a wrapped 0.
    zeq::_tagAudioRawFormat wide{1, 65536, 32768, 16, 0, 0, 0, 0};
    // 65536 channels × 32768 Hz × 2 bytes is exactly 2^32, which wraps to 0 in 32 bits.
    EXPECT_EQ(player->StartRingTone(clip.data(), &wide, static_cast<uint32_t>(clip.size()), 10, nullptr), ZEQ_S_OK);
    EXPECT_EQ(player->Close(), ZEQ_S_OK);
    EXPECT_FALSE(stand.State(kSpeaker).bOpen);
}

} // namespace
