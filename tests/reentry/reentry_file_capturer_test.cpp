// Re-entry rows of the file capturer: it hands every frame to the
// application's inputter and tells its observers of the end of the file,
// both on its capture thread "f-capture".
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "Eventually.h"
#include "MediaFileCapturerSupport.h"
#include "ZeqMediaFileCapturer.h"
#include "corekit/testing.h"
#include "reentry/ReentryActing.h"
#include "reentry/ReentryTable.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqMediaFileCapturer.h"
#include "zeq/ZeqClientApi.h"

namespace {

using zeq::IZeqMediaFileCapturer;
using zeqtest::Eventually;
using zeqtest::reentry::Action;
using zeqtest::reentry::Probe;

// What an application may do to the capturer from inside one of its calls.
// DropLastReference lets the capturer go: nothing touches it afterwards.
void ActOnCapturer(Action action, IZeqMediaFileCapturer* capturer, zeq::IZeqMediaFileCapturerObserver* observer)
{
    zeq::ZeqExternalCapturerStatus status = zeq::ZeqExternalCapturerStatus_Uninit;
    uint32_t fps = 50;
    switch (action) {
    case Action::DropLastReference:
        capturer->Release();
        break;
    case Action::Stop:
        EXPECT_EQ(capturer->Stop(), ZEQ_S_OK);
        break;
    case Action::RemoveSelf:
        if (observer) {
            EXPECT_EQ(capturer->RemoveObserver(observer), ZEQ_S_OK);
        } else {
            EXPECT_EQ(capturer->SetExternalInputter(zeq::ZeqMediaType_Audio, nullptr), ZEQ_S_OK);
        }
        break;
    case Action::Getter:
        EXPECT_EQ(capturer->GetCapturerStatus(status), ZEQ_S_OK);
        EXPECT_EQ(status, zeq::ZeqExternalCapturerStatus_Capturing);
        break;
    case Action::Setter:
        // A new pace stops and starts the capture again, from its own thread.
        EXPECT_EQ(capturer->SetConfig(zeq::ZeqMediaFileConfig_SetFPS, &fps, sizeof(fps)), ZEQ_S_OK);
        break;
    default:
        ADD_FAILURE() << "not an action of the file capturer";
    }
}

// An inputter that takes the action inside its first call.
class ActingInputter final : public zeq::IZeqExternalInputter {
public:
    uint32_t AddRef() override { return ++m_refs; }
    uint32_t Release() override { return --m_refs; }
    uint32_t GetRefCount() override { return m_refs; }
    ZEQRESULT QueryInterface(const _tagUUID&, void** out) override
    {
        if (out)
            *out = nullptr;
        return ZEQ_E_NOINTERFACE;
    }
    ZEQRESULT InputMediaData(zeq::IZeqMediaPackage*) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT InputMediaData(int64_t, zeq::ZeqMediaFormatType, void*, uint8_t*, uint32_t) override
    {
        zeqtest::reentry::ActOnce(probe, [&] { ActOnCapturer(action, capturer, nullptr); });
        return ZEQ_S_OK;
    }
    ZEQRESULT InputMediaDataEx(int64_t, zeq::ZeqMediaFormatType, void*, uint8_t*, uint32_t,
                               const zeq::_tagInputMediaDataConfig*) override
    {
        return ZEQ_E_NOTIMPL;
    }

    Action action = Action::Getter;
    IZeqMediaFileCapturer* capturer = nullptr;
    Probe probe;

private:
    std::atomic<uint32_t> m_refs{0};
};

// An observer that takes the action inside its first end of stream.
class ActingObserver final : public zeq::IZeqMediaFileCapturerObserver {
public:
    void OnEndOfStream(zeq::IZeqMediaEventNotifier*) override
    {
        zeqtest::reentry::ActOnce(probe, [&] { ActOnCapturer(action, capturer, this); });
    }

    Action action = Action::Getter;
    IZeqMediaFileCapturer* capturer = nullptr;
    Probe probe;
};

// A capturer of the engine playing `blocks` blocks of 10 ms of PCM from a
// file into `inputter`, started.
class CapturerRun {
public:
    // Fails through gtest assertions, leaving `capturer` null.
    void Open(zeq::IZeqExternalInputter& inputter, int blocks, bool loop)
    {
        m_threads = corekit::testing::LiveTaskThreadCount();
        ASSERT_EQ(ZeqCreateMediaEngineEx(&m_engine, true, 7, false), ZEQ_S_OK);
        ASSERT_EQ(m_engine->CreateMediaFileCapturer(&capturer), ZEQ_S_OK);
        ASSERT_EQ(capturer->SetExternalInputter(zeq::ZeqMediaType_Audio, &inputter), ZEQ_S_OK);
        zeq::_tagAudioRawFormat format = zeqtest::AudioFormat(16000, 1);
        ASSERT_EQ(capturer->SetConfig(zeq::ZeqMediaFileConfig_AudioRawFormat, &format, sizeof(format)), ZEQ_S_OK);
        ASSERT_EQ(capturer->SetConfig(zeq::ZeqMediaFileConfig_GoLoop, &loop, 1), ZEQ_S_OK);
        const std::string path = m_dir.File("blocks.pcm");
        const auto bytes = static_cast<size_t>(zeq::CZeqMediaFileCapturer::calcAudioFrameSize(format, 10));
        ASSERT_TRUE(zeqtest::WriteBytes(path, zeqtest::NumberedFrames(bytes, blocks)));
        ASSERT_EQ(capturer->SetCaptureFile(path.c_str(), static_cast<int>(path.size())), ZEQ_S_OK);
    }
    // Lets the capturer go unless the action did, and waits until its
    // thread has ended.
    void Finish(Action action)
    {
        if (capturer && action != Action::DropLastReference)
            capturer->Release();
        capturer = nullptr;
        EXPECT_TRUE(Eventually([&] { return corekit::testing::LiveTaskThreadCount() == m_threads; }));
        if (m_engine)
            m_engine->Release();
        m_engine = nullptr;
    }

    IZeqMediaFileCapturer* capturer = nullptr;

private:
    zeqtest::TempDir m_dir;
    zeq::IZeqMediaEngine* m_engine = nullptr;
    int m_threads = 0;
};

void RunInputter(Action action)
{
    ActingInputter inputter;
    inputter.action = action;
    {
        CapturerRun run;
        run.Open(inputter, 4, true);
        ASSERT_NE(run.capturer, nullptr);
        inputter.capturer = run.capturer;
        ASSERT_EQ(run.capturer->Start(), ZEQ_S_OK);
        EXPECT_TRUE(inputter.probe.WaitActedAndReturned());
        run.Finish(action);
    }
    // The capturer gave back its reference to the inputter when it went.
    EXPECT_TRUE(Eventually([&] { return inputter.GetRefCount() == 0u && inputter.probe.Quiet(); }));
}

void RunObserver(Action action)
{
    zeqtest::RecordingInputter inputter;
    ActingObserver observer;
    observer.action = action;
    {
        CapturerRun run;
        run.Open(inputter, 3, false);
        ASSERT_NE(run.capturer, nullptr);
        observer.capturer = run.capturer;
        ASSERT_EQ(run.capturer->AddObserver(&observer), ZEQ_S_OK);
        ASSERT_EQ(run.capturer->Start(), ZEQ_S_OK);
        EXPECT_TRUE(observer.probe.WaitActedAndReturned());
        if (action != Action::DropLastReference && action != Action::RemoveSelf) {
            EXPECT_EQ(run.capturer->RemoveObserver(&observer), ZEQ_S_OK);
        }
        run.Finish(action);
    }
    EXPECT_TRUE(Eventually([&] { return inputter.GetRefCount() == 0u; }));
    EXPECT_TRUE(observer.probe.Quiet());
}

const char* const kNoUnInit = "UnInit: the application has no UnInit of a file capturer; its teardown is the "
                              "release of its last reference, which DropLastReference takes.";

ZEQ_REENTRY_ROW({"IZeqExternalInputter",
                 "InputMediaData",
                 "file capturer",
                 {Action::DropLastReference, Action::Stop, Action::RemoveSelf, Action::Getter, Action::Setter},
                 kNoUnInit,
                 RunInputter});

ZEQ_REENTRY_ROW({"IZeqMediaFileCapturerObserver",
                 "OnEndOfStream",
                 "file capturer",
                 {Action::DropLastReference, Action::Stop, Action::RemoveSelf, Action::Getter, Action::Setter},
                 kNoUnInit,
                 RunObserver});

} // namespace
