// Re-entry rows of the platforms installed in the audio engine stand-in in
// place of its devices: the engine starts a capture platform from inside
// StartRecord and a playback platform from inside its installation, and the
// platform may call the engine back from there (the external-input track
// restarts recording from inside its pushes).
#include <gtest/gtest.h>

#include <memory>

#include "StandInSendSupport.h"
#include "ZeqExternalPlaybackDataPlatform.h"
#include "reentry/ReentryActing.h"
#include "reentry/ReentryTable.h"
#include "tavaudioengine/ITavAeAudioCapturePlatform.h"
#include "tavaudioengine/TavAEdeviceID.h"

namespace {

using zeqtest::reentry::Action;
using zeqtest::reentry::Probe;

constexpr uint32_t kCallId = 5151;

// A capture device without audio behind it: its other device methods simply report success, and
// StartCapture is where the chosen action runs. It holds the engine by reference only, so the
// engine has to stay alive for as long as StartCapture may be called.
class ActingCapturePlatform : public ITavAeAudioCapturePlatform {
public:
    ActingCapturePlatform(ITavAudioEngine& engine, Action action) : m_engine(engine), m_acting(action) {}

    int32_t IsFormatSupport(const TavWaveFormat&) override { return 0; }
    int32_t GetDefaultFormat(TavWaveFormat* format) override
    {
        *format = TavWaveFormat{};
        // The derived fields must follow the basic ones: one channel of 16 bits gives a block of 1
        // * 16 / 8 = 2 bytes, and 48000 blocks a second give 96000 bytes. A change of rate, width
        // or channels has to change both.
        format->cbSize = sizeof(TavWaveFormat);
        format->wFormatTag = 1;
        format->nChannels = 1;
        format->nSamplesPerSec = 48000;
        format->wBitsPerSample = 16;
        format->nBlockAlign = 2;
        format->nAvgBytesPerSec = 96000;
        return 0;
    }
    int32_t OpenDevice(TavWaveFormat*) override { return 0; }
    int32_t CloseDevice() override { return 0; }
    int32_t StartCapture() override
    {
        // The action runs to its end before this returns 0, so the engine carries on with its
        // start even when the action has just stopped recording or taken this platform off.
        m_acting.Deliver([this](Action action) { Act(action); });
        return 0;
    }
    int32_t StopCapture() override { return 0; }
    int32_t SetDevice(const TavAEdeviceID*) override { return 0; }
    int32_t IsDeviceSet(const TavAEdeviceID*) override { return 0; }
    int32_t SetSink(ITavAeAudioDataSink*) override { return 0; }

    Probe& probe() { return m_acting.probe(); }

private:
    void Act(Action action)
    {
        TavAEdeviceID device{};
        // These cases have to match the actions listed in the row below; an action without a case
        // lands in the default and fails the test.
        switch (action) {
        case Action::Stop:
            EXPECT_EQ(m_engine.StopRecord(), 0);
            break;
        // The engine lets the platform go while still inside its StartCapture. The object itself
        // lives on in RunCapturePlatform's frame, so the call can return through it.
        case Action::RemoveSelf:
            EXPECT_EQ(m_engine.SetExternalCapturePlatform(nullptr), 0);
            break;
        case Action::Getter:
            EXPECT_EQ(m_engine.GetExternalCaptureDevice(&device), 0);
            break;
        case Action::Setter:
            EXPECT_EQ(m_engine.SetAcousticProcessingForExternalCapture(true), 0);
            break;
        default:
            ADD_FAILURE() << "not an action of the engine";
        }
    }

    ITavAudioEngine& m_engine;
    zeqtest::reentry::ActingCallback m_acting;
};

void RunCapturePlatform(Action action)
{
    std::shared_ptr<ITavAudioEngineWrapper> wrapper;
    std::shared_ptr<ITavAudioEngine> engine;
    zeqtest::MakeStandInEngine(kCallId, 48000, wrapper, engine);
    ASSERT_TRUE(engine);
    // Declared after the shared pointers and living on the stack: the engine gets a plain pointer
    // to it, which must be taken back before this function ends.
    ActingCapturePlatform platform(*engine, action);
    ASSERT_GE(engine->CreateRecordChannel(0), 0);
    ASSERT_EQ(engine->SetExternalCapturePlatform(&platform), 0);
    // The result is expected to be 0 for each action, also when the nested call was StopRecord or
    // the removal of the platform.
    EXPECT_EQ(engine->StartRecord(), 0);
    EXPECT_TRUE(platform.probe().WaitActedAndReturned());
    // Both calls run whatever the action was. After Stop or RemoveSelf one of them is a repeat, so
    // the row also requires that stopping or removing twice still answers 0.
    EXPECT_EQ(engine->StopRecord(), 0);
    EXPECT_EQ(engine->SetExternalCapturePlatform(nullptr), 0);
    // The local pointers go first, then the manager is told to release the instance under the same
    // call id that MakeStandInEngine was given.
    engine.reset();
    wrapper.reset();
    CTavAudioEngineWrapperManager::ReleaseInstance(kCallId);
}

ZEQ_REENTRY_ROW({"ITavAeAudioCapturePlatform",
                 "StartCapture",
                 "audio engine stand-in",
                 {Action::Stop, Action::RemoveSelf, Action::Getter, Action::Setter},
                 "DropLastReference: the engine is held by the library's wrapper manager for the call, never "
                 "by the platform's owner alone. UnInit: the engine has no UnInit; its wrapper's release is "
                 "the library's, at the end of the call.",
                 RunCapturePlatform});

// The library's playback platform (which an application may derive from),
// acting when the engine starts it.
class ActingPlayPlatform : public zeq::CZeqExternalPlaybackDataPlatform {
public:
    ActingPlayPlatform(ITavAudioEngineWrapper& wrapper, ITavAudioEngine& engine, Action action)
        : m_wrapper(wrapper), m_engine(engine), m_acting(action)
    {}
    int32_t StartPlayback() override
    {
        // The action comes before the base class starts, so after Stop or RemoveSelf the base
        // StartPlayback still runs, on a platform the engine has already been told to stop or
        // drop.
        m_acting.Deliver([this](Action action) { Act(action); });
        return CZeqExternalPlaybackDataPlatform::StartPlayback();
    }
    Probe& probe() { return m_acting.probe(); }

private:
    void Act(Action action)
    {
        uint32_t level = 0;
        switch (action) {
        // Stop goes through the wrapper, unlike the other actions, and its result is not checked;
        // the row only needs the call to come back.
        case Action::Stop:
            (void)m_wrapper.StopPlayback();
            break;
        case Action::RemoveSelf:
            EXPECT_EQ(m_engine.SetPlaybackDataPlatform(nullptr), 0);
            break;
        case Action::Getter:
            EXPECT_EQ(m_engine.GetPlaybackVoiceLevel(level), 0);
            break;
        case Action::Setter:
            EXPECT_EQ(m_engine.SetPlaybackCNGFlag(true), 0);
            break;
        default:
            ADD_FAILURE() << "not an action of the engine";
        }
    }

    ITavAudioEngineWrapper& m_wrapper;
    ITavAudioEngine& m_engine;
    zeqtest::reentry::ActingCallback m_acting;
};

void RunPlayPlatform(Action action)
{
    std::shared_ptr<ITavAudioEngineWrapper> wrapper;
    std::shared_ptr<ITavAudioEngine> engine;
    zeqtest::MakeStandInEngine(kCallId, 48000, wrapper, engine);
    ASSERT_TRUE(engine);
    ActingPlayPlatform platform(*wrapper, *engine, action);
    // No separate start is needed, as the action is taken inside this call. With RemoveSelf a
    // SetPlaybackDataPlatform(nullptr) is thus nested in the installation, and both are expected
    // to return 0.
    EXPECT_EQ(engine->SetPlaybackDataPlatform(&platform), 0);
    EXPECT_TRUE(platform.probe().WaitActedAndReturned());
    // Takes back the plain pointer before the platform leaves scope; after RemoveSelf this is a
    // second removal and must also answer 0.
    EXPECT_EQ(engine->SetPlaybackDataPlatform(nullptr), 0);
    engine.reset();
    wrapper.reset();
    CTavAudioEngineWrapperManager::ReleaseInstance(kCallId);
}

ZEQ_REENTRY_ROW({"ITavAeAudioPlayPlatform",
                 "StartPlayback",
                 "audio engine stand-in",
                 {Action::Stop, Action::RemoveSelf, Action::Getter, Action::Setter},
                 "DropLastReference: the engine is held by the library's wrapper manager for the call, never "
                 "by the platform's owner alone. UnInit: the engine has no UnInit; its wrapper's release is "
                 "the library's, at the end of the call.",
                 RunPlayPlatform});

} // namespace
