// The audio engine stand-in's data taps, processing locations and playback
// platform: the order in which a block passes them on the send and
// playback sides, the registration rules, what processing changes, the
// playback levels, and a platform that reads the playback in its own
// format while the device rests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "StandInSendSupport.h"
#include "tavaudioengine/ITavAeAudioDataExternalTransport.h"
#include "StandInPlayPlatform.h"
#include "tavaudioengine/ITavAeAudioPlayPlatform.h"
#include "tavaudioengine/ITavAeMediaExternalProcessing.h"
#include "tavaudioengine/taps_testing.h"

namespace {

namespace tt = tavaudioengine::testing;

// Writes its name into a shared log for every block; a processing object
// may also set every sample to `value`.
struct TapLog {
    // Guards the entries while a tap or a processing object adds its name. Tests read the list
    // directly, between two advances.
    std::mutex mutex;
    std::vector<std::string> entries;
    void Add(const std::string& entry)
    {
        std::lock_guard<std::mutex> lock(mutex);
        entries.push_back(entry);
    }
};

// Records the tap's name, the format and the samples it is handed. The log is held by reference
// and has to outlive the object.
class LoggingTransport : public ITavAeAudioDataExternalTransport {
public:
    LoggingTransport(TapLog& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    int32_t SendData(const uint8_t* data, uint32_t length, const TavWaveFormat* format, uint32_t) override
    {
        m_log.Add(m_name);
        lastFormat = *format;
        // The length counts bytes and a sample takes two, hence the division. The samples are
        // copied so that they can be checked after the call.
        first.assign(reinterpret_cast<const int16_t*>(data), reinterpret_cast<const int16_t*>(data) + length / 2);
        return 0;
    }
    TavWaveFormat lastFormat{};
    // Replaced by each call, so it holds the latest block, not the very first.
    std::vector<int16_t> first;

private:
    TapLog& m_log;
    std::string m_name;
};

class LoggingProcessing : public ITavAeMediaExternalProcessing {
public:
    LoggingProcessing(TapLog& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    int32_t OnMediaProcessing(uint8_t* data, uint32_t length, const TavWaveFormat*, const void* context,
                              uint32_t contextValue) override
    {
        m_log.Add(m_name);
        lastContext = context;
        lastContextValue = contextValue;
        // Writes into the caller's buffer: processing works in place, so whatever comes after this
        // location gets the changed samples.
        if (set) {
            auto* samples = reinterpret_cast<int16_t*>(data);
            for (uint32_t i = 0; i < length / 2; ++i)
                samples[i] = value;
        }
        return 0;
    }
    bool set = false;
    int16_t value = 0;
    // Starts as a pointer that is not null, so that finding null later proves the engine made the
    // call and passed null.
    const void* lastContext = reinterpret_cast<const void*>(1);
    uint32_t lastContextValue = 0;

private:
    TapLog& m_log;
    std::string m_name;
};

using TestPlatform = zeqtest::RecordingPlayPlatform;

// Runs with manual pacing, so a test decides how many blocks pass: AdvanceAudio(10) moves exactly
// one.
class StandInAudioTaps : public zeqtest::StandInSendTest {
protected:
    void SetUp() override
    {
        tt::SetAudioPacing(tt::AudioPacing::Manual);
        StandInSendTest::SetUp();
    }
    // Playback is stopped whether or not the test started it, so the answer is ignored. The
    // wrapper must exist at this point.
    void TearDown() override
    {
        (void)wrapper->StopPlayback();
        StandInSendTest::TearDown();
    }
};

TEST_F(StandInAudioTaps, BlocksPassTheTapsAndLocationsInOrder)
{
    TapLog log;
    std::vector<std::unique_ptr<LoggingTransport>> taps;
    std::vector<std::unique_ptr<LoggingProcessing>> locations;
    // Taps are numbered 1 to 7 and processing locations 1 to 6. All are filled, so the log shows
    // the full path and also which places a block does not visit.
    for (int32_t tap = 1; tap <= 7; ++tap) {
        taps.push_back(std::make_unique<LoggingTransport>(log, "tap " + std::to_string(tap)));
        ASSERT_EQ(engine->AddAudioLocalDataTransport(taps.back().get(), tap), 0);
    }
    for (int32_t location = 1; location <= 6; ++location) {
        locations.push_back(std::make_unique<LoggingProcessing>(log, "processing " + std::to_string(location)));
        ASSERT_EQ(engine->AddAudioDataExternalProcessing(locations.back().get(), location), 0);
    }
    const int32_t channel = MakeChannel(0);
    ASSERT_EQ(wrapper->StartCapture(channel), 0);
    (void)tt::AdvanceAudio(10);
    // The path of one captured block: the raw tap, two processing locations, the processed tap and
    // then the encoder's input. Tap 5 and location 3 appear neither here nor in the playback path
    // below.
    EXPECT_EQ(log.entries, (std::vector<std::string>{"tap 1", "processing 1", "processing 2", "tap 2", "tap 4"}));
    EXPECT_EQ(taps[0]->lastFormat.nSamplesPerSec, 48000u);
    EXPECT_EQ(taps[3]->lastFormat.nSamplesPerSec, 8000u) << "the encoder's input at the codec's rate";
    EXPECT_EQ(locations[1]->lastContext, nullptr);
    // The context value carries the location number, here 2, which lets one object registered at
    // several places tell them apart.
    EXPECT_EQ(locations[1]->lastContextValue, 2u);
    ASSERT_EQ(wrapper->StopCapture(channel), 0);

    // Capture has stopped before playback starts, so the two paths cannot mix in the log.
    log.entries.clear();
    ASSERT_EQ(wrapper->StartPlayback(), 0);
    (void)tt::AdvanceAudio(10);
    EXPECT_EQ(log.entries,
              (std::vector<std::string>{"tap 7", "processing 4", "processing 5", "tap 3", "processing 6", "tap 6"}));
    for (int32_t tap = 1; tap <= 7; ++tap)
        EXPECT_EQ(engine->RemoveAudioLocalDataTransport(taps[static_cast<size_t>(tap - 1)].get(), tap), 0);
    for (int32_t location = 1; location <= 6; ++location)
        EXPECT_EQ(
            engine->RemoveAudioDataExternalProcessing(locations[static_cast<size_t>(location - 1)].get(), location), 0);
    // Playback is still running here; the empty log comes from the removals and not from a lack of
    // blocks.
    log.entries.clear();
    (void)tt::AdvanceAudio(10);
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(StandInAudioTaps, RegistrationRules)
{
    TapLog log;
    LoggingTransport transport(log, "t");
    LoggingProcessing processing(log, "p");
    // Probes both edges of the two ranges: 0 and 8 are refused for both kinds, 1 and 6 taken for
    // both, and 7 is a tap but not a processing location.
    const struct {
        const char* name;
        int32_t location;
        int32_t transportAnswer;
        int32_t processingAnswer;
    } cases[] = {{"below", 0, -1, -1},
                 {"first", 1, 0, 0},
                 {"last processing", 6, 0, 0},
                 {"last tap", 7, 0, -1},
                 {"beyond", 8, -1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine->AddAudioLocalDataTransport(&transport, c.location), c.transportAnswer);
        EXPECT_EQ(engine->AddAudioDataExternalProcessing(&processing, c.location), c.processingAnswer);
        if (c.transportAnswer == 0) {
            EXPECT_EQ(engine->AddAudioLocalDataTransport(&transport, c.location), -1) << "twice at one place";
            EXPECT_EQ(engine->RemoveAudioLocalDataTransport(&transport, c.location), 0);
        }
        if (c.processingAnswer == 0) {
            EXPECT_EQ(engine->AddAudioDataExternalProcessing(&processing, c.location), -1);
            EXPECT_EQ(engine->RemoveAudioDataExternalProcessing(&processing, c.location), 0);
        }
        // Applies to each row: the object has either just been removed or was never accepted, so a
        // further removal must be refused.
        EXPECT_EQ(engine->RemoveAudioLocalDataTransport(&transport, c.location), -1) << "not there";
        EXPECT_EQ(engine->RemoveAudioDataExternalProcessing(&processing, c.location), -1);
    }
    EXPECT_EQ(engine->AddAudioLocalDataTransport(nullptr, 1), -1);
    EXPECT_EQ(engine->AddAudioDataExternalProcessing(nullptr, 1), -1);
    tt::FailNextEngineCall("AddAudioLocalDataTransport", 5);
    EXPECT_EQ(engine->AddAudioLocalDataTransport(&transport, 1), 5);
    // The forced failure left nothing registered at tap 1.
    EXPECT_EQ(tt::RegisteredTransports(engine.get(), 1), 0u);
}

TEST_F(StandInAudioTaps, ProcessingChangesWhatIsPlayedAndItsLevel)
{
    TapLog log;
    LoggingProcessing last(log, "p");
    last.set = true;
    // Half of full scale: 16384 / 32768 = 0.5, which is 20 * log10(0.5) = about -6.02 dB. As all
    // samples are equal, peak and average level agree.
    last.value = 16384;
    LoggingTransport played(log, "t");
    // Location 6 is the last processing step of playback and tap 6 comes right after it, so this
    // tap sees exactly what the object wrote.
    ASSERT_EQ(engine->AddAudioDataExternalProcessing(&last, 6), 0);
    ASSERT_EQ(engine->AddAudioLocalDataTransport(&played, 6), 0);
    ASSERT_EQ(wrapper->StartPlayback(), 0);
    (void)tt::AdvanceAudio(10);
    ASSERT_FALSE(played.first.empty());
    EXPECT_EQ(played.first.front(), 16384);
    uint32_t peak = 0;
    float db = 0.0f;
    EXPECT_EQ(engine->GetPlaybackVoiceLevel(peak), 0);
    EXPECT_EQ(peak, 16384u);
    EXPECT_EQ(engine->GetPlaybackVoiceDBLevel(db, -1), 0);
    EXPECT_NEAR(db, 20.0 * std::log10(0.5), 0.1);
    // -1 above asks for the whole playback; asking for a channel by its id is refused.
    EXPECT_EQ(engine->GetPlaybackVoiceDBLevel(db, 1), -1) << "single channels are not measured";
    tavaudioengine::WavAudio audio;
    ASSERT_EQ(tavaudioengine::TakePlayedAudio(*engine, audio), 0);
    ASSERT_FALSE(audio.samples.empty());
    EXPECT_EQ(audio.samples.back(), 16384) << "the device plays the processed block";
    EXPECT_EQ(engine->RemoveAudioDataExternalProcessing(&last, 6), 0);
    EXPECT_EQ(engine->RemoveAudioLocalDataTransport(&played, 6), 0);
}

TEST_F(StandInAudioTaps, APlatformReadsThePlaybackInItsFormatWhileTheDeviceRests)
{
    corekit::testing::CallJournal journal;
    TapLog log;
    // A constant signal makes each read predictable, however many blocks have passed and whatever
    // format is asked for.
    LoggingProcessing constant(log, "p");
    constant.set = true;
    constant.value = 1000;
    ASSERT_EQ(engine->AddAudioDataExternalProcessing(&constant, 6), 0);
    ASSERT_EQ(wrapper->StartPlayback(), 0);
    TestPlatform platform;
    ASSERT_EQ(engine->SetPlaybackDataPlatform(&platform), 0);
    // The platform gets its sink before it is started, so it can read from the first moment on.
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"open", "sink", "start"}));
    EXPECT_EQ(tt::InstalledPlaybackPlatform(engine.get()), &platform);
    tt::EnginePlaybackState state;
    ASSERT_TRUE(tt::GetEnginePlaybackState(engine.get(), state));
    // The engine's own device rests while a platform is installed, since both would otherwise draw
    // on the same playback.
    EXPECT_FALSE(state.bDeviceRunning);
    ASSERT_NE(platform.sink, nullptr);

    // 960 samples are 480 frames of two channels, or 1920 bytes. The last index shows that the
    // buffer was filled to its end.
    std::vector<int16_t> stereo(960);
    EXPECT_EQ(platform.sink->ReadPlaybackData(reinterpret_cast<uint8_t*>(stereo.data()), 1920, 1), 1920);
    EXPECT_EQ(stereo[0], 1000);
    EXPECT_EQ(stereo[1], 1000) << "both channels";
    EXPECT_EQ(stereo[959], 1000);

    // Mono at 16000 Hz with 16 bits: 2 bytes per frame and 32000 bytes per second. Changing the
    // field alone is not enough; the engine reads the format when the platform is installed.
    platform.format = TavWaveFormat{28, 1, 1, 16000, 32000, 2, 16, 0, 0, {0, 0, 0}};
    ASSERT_EQ(engine->SetPlaybackDataPlatform(&platform), 0) << "installed again: the format is read again";
    std::vector<int16_t> mono(160);
    // An odd length is rounded down to whole samples: of 321 bytes asked for, 320 are delivered,
    // which is 160 samples or 10 ms.
    EXPECT_EQ(platform.sink->ReadPlaybackData(reinterpret_cast<uint8_t*>(mono.data()), 321, 1), 320);
    // Rate conversion need not return exactly 1000, so a sample well inside the block is compared
    // with a tolerance of 2.
    EXPECT_NEAR(mono[100], 1000, 2);
    platform.format.wBitsPerSample = 8;
    ASSERT_EQ(engine->SetPlaybackDataPlatform(&platform), 0);
    EXPECT_EQ(platform.sink->ReadPlaybackData(reinterpret_cast<uint8_t*>(mono.data()), 320, 1), 0) << "16-bit only";
    // A null buffer gives 0 bytes, the same answer as a format that cannot be served.
    EXPECT_EQ(platform.sink->ReadPlaybackData(nullptr, 320, 1), 0);

    platform.calls.clear();
    ASSERT_EQ(engine->SetPlaybackDataPlatform(nullptr), 0);
    // The reverse of installing: the platform is stopped and closed before it loses its sink, so
    // it does not run without one.
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"stop", "close", "sink(null)"}));
    ASSERT_TRUE(tt::GetEnginePlaybackState(engine.get(), state));
    EXPECT_TRUE(state.bDeviceRunning) << "the device plays again";
    // A copy of the journal up to here: three installs, counting the two repeats, and one removal.
    // The install below comes too late to be counted.
    const auto calls = journal.Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ITavAudioEngine::SetPlaybackDataPlatform(platform)"), 3);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ITavAudioEngine::SetPlaybackDataPlatform(null)"), 1);

    ASSERT_EQ(engine->SetPlaybackDataPlatform(&platform), 0);
    platform.calls.clear();
    // The engine goes away once its holders have let go: the test's own two pointers and the
    // instance kept for the call id. The platform and the processing object are locals and outlive
    // it, so it can still call them.
    engine.reset();
    wrapper.reset();
    CTavAudioEngineWrapperManager::ReleaseInstance(kCallId);
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"stop", "close", "sink(null)"}))
        << "an engine that goes closes its platform";
    EXPECT_EQ(platform.sink, nullptr);
    // Builds a fresh engine and wrapper, because TearDown calls the wrapper that was just reset.
    MakeEngine(48000);
}

} // namespace
