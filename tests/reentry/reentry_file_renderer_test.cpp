// Re-entry rows of the file renderer: it hands what it is given to the
// application's render sink (a push on the pusher's thread, a pull on its
// render thread "f-render") and asks the application's answerer for audio
// on that thread.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Eventually.h"
#include "MediaFileCapturerSupport.h"
#include "corekit/testing.h"
#include "reentry/ReentryActing.h"
#include "reentry/ReentryTable.h"
#include "zeq/IZeqExternalRenderAnswerer.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqMediaFileRenderer.h"
#include "zeq/ZeqClientApi.h"

namespace {

using zeq::IZeqMediaFileRenderer;
using zeqtest::Eventually;
using zeqtest::reentry::Action;
using zeqtest::reentry::Probe;

// What takes itself off the renderer in RemoveSelf.
enum class Role { Sink, Answerer };

// What an application may do to the renderer from inside one of its calls.
// DropLastReference lets the renderer go: nothing touches it afterwards.
void ActOnRenderer(Action action, Role role, IZeqMediaFileRenderer* renderer)
{
    bool supported = false;
    bool save = false;
    switch (action) {
    case Action::DropLastReference:
        renderer->Release();
        break;
    case Action::RemoveSelf:
        if (role == Role::Sink) {
            EXPECT_EQ(renderer->SetRenderSink(nullptr), ZEQ_S_OK);
        } else {
            EXPECT_EQ(renderer->UnregisterRequestAnswerer(), ZEQ_S_OK);
        }
        break;
    case Action::Getter:
        EXPECT_EQ(renderer->IsPullModeSupport(supported), ZEQ_S_OK);
        EXPECT_TRUE(supported);
        break;
    case Action::Setter:
        EXPECT_EQ(renderer->SetConfig(zeq::ZeqMediaFileConfig_SaveToFile, &save, 1), ZEQ_S_OK);
        break;
    default:
        ADD_FAILURE() << "not an action of the file renderer";
    }
}

class ActingSink final : public zeq::IZeqMediaFileRenderSink {
public:
    ZEQRESULT OnRenderData(int64_t, zeq::ZeqMediaFormatType, void*, uint8_t*, uint32_t) override
    {
        zeqtest::reentry::ActOnce(probe, [&] { ActOnRenderer(action, Role::Sink, renderer); });
        return ZEQ_S_OK;
    }
    Action action = Action::Getter;
    IZeqMediaFileRenderer* renderer = nullptr;
    Probe probe;
};

class ActingAnswerer final : public zeq::IZeqExternalRenderAnswerer {
public:
    ZEQRESULT OnRequestData(int64_t&, zeq::ZeqMediaFormatType&, void*, uint8_t* buffer, uint32_t& length) override
    {
        if (probe.Enter())
            ActOnRenderer(action, Role::Answerer, renderer);
        std::fill(buffer, buffer + length, uint8_t{0x11});
        probe.Leave();
        return ZEQ_S_OK;
    }
    Action action = Action::Getter;
    IZeqMediaFileRenderer* renderer = nullptr;
    Probe probe;
};

// A renderer of the engine writing 16 kHz mono audio into a file.
class RendererRun {
public:
    // Fails through gtest assertions, leaving `renderer` null.
    void Open()
    {
        m_threads = corekit::testing::LiveTaskThreadCount();
        ASSERT_EQ(ZeqCreateMediaEngineEx(&m_engine, true, 7, false), ZEQ_S_OK);
        ASSERT_EQ(m_engine->CreateMediaFileRenderer(&renderer), ZEQ_S_OK);
        std::string target = m_dir.File("pulled.raw");
        ASSERT_EQ(renderer->SetTargetFile(&target[0], static_cast<int>(target.size())), ZEQ_S_OK);
        ASSERT_EQ(renderer->SetConfig(zeq::ZeqMediaFileConfig_AudioRawFormat, &format, sizeof(format)), ZEQ_S_OK);
    }
    // Lets the renderer go unless the action did, and waits until its
    // thread has ended.
    void Finish(Action action)
    {
        if (renderer && action != Action::DropLastReference)
            renderer->Release();
        renderer = nullptr;
        EXPECT_TRUE(Eventually([&] { return corekit::testing::LiveTaskThreadCount() == m_threads; }));
        if (m_engine)
            m_engine->Release();
        m_engine = nullptr;
    }

    zeq::_tagAudioRawFormat format = zeqtest::AudioFormat(16000, 1);
    IZeqMediaFileRenderer* renderer = nullptr;

private:
    zeqtest::TempDir m_dir;
    zeq::IZeqMediaEngine* m_engine = nullptr;
    int m_threads = 0;
};

// The application pushes one block; the sink acts inside it.
void RunPushedSink(Action action)
{
    ActingSink sink;
    sink.action = action;
    RendererRun run;
    run.Open();
    ASSERT_NE(run.renderer, nullptr);
    sink.renderer = run.renderer;
    ASSERT_EQ(run.renderer->SetRenderSink(&sink), ZEQ_S_OK);
    std::vector<uint8_t> block(320, 0x22);
    EXPECT_EQ(run.renderer->RenderMediaData(
                  0, zeq::ZeqMediaFormatAudioRaw, &run.format, block.data(), static_cast<uint32_t>(block.size())),
              ZEQ_S_OK);
    EXPECT_TRUE(sink.probe.WaitActedAndReturned());
    run.Finish(action);
}

// The render thread pulls from a quiet answerer and hands every buffer to
// the sink, which acts inside the first.
void RunPulledSink(Action action)
{
    ActingSink sink;
    sink.action = action;
    ActingAnswerer answerer; // takes no action: its probe acts once, on a getter
    answerer.probe.acted = true;
    RendererRun run;
    run.Open();
    ASSERT_NE(run.renderer, nullptr);
    sink.renderer = run.renderer;
    ASSERT_EQ(run.renderer->SetRenderSink(&sink), ZEQ_S_OK);
    ASSERT_EQ(run.renderer->RegisterRequestAnswerer(&answerer), ZEQ_S_OK);
    EXPECT_TRUE(sink.probe.WaitActedAndReturned());
    if (action != Action::DropLastReference) {
        EXPECT_EQ(run.renderer->UnregisterRequestAnswerer(), ZEQ_S_OK);
    }
    run.Finish(action);
    EXPECT_TRUE(answerer.probe.Quiet());
}

void RunAnswerer(Action action)
{
    ActingAnswerer answerer;
    answerer.action = action;
    RendererRun run;
    run.Open();
    ASSERT_NE(run.renderer, nullptr);
    answerer.renderer = run.renderer;
    ASSERT_EQ(run.renderer->RegisterRequestAnswerer(&answerer), ZEQ_S_OK);
    EXPECT_TRUE(answerer.probe.WaitActedAndReturned());
    if (action != Action::DropLastReference && action != Action::RemoveSelf) {
        EXPECT_EQ(run.renderer->UnregisterRequestAnswerer(), ZEQ_S_OK);
    }
    run.Finish(action);
    EXPECT_TRUE(answerer.probe.Quiet());
}

const std::vector<Action> kRendererActions = {
    Action::DropLastReference, Action::RemoveSelf, Action::Getter, Action::Setter};
const char* const kRendererMissing =
    "UnInit: the application has no UnInit of a file renderer; its teardown is the release of its last "
    "reference, which DropLastReference takes. "
    "Stop: a file renderer has no Stop; its pull ends when the answerer is unregistered.";

ZEQ_REENTRY_ROW({"IZeqMediaFileRenderSink", "OnRenderData", "file renderer push", kRendererActions, kRendererMissing,
                 RunPushedSink});
ZEQ_REENTRY_ROW({"IZeqMediaFileRenderSink", "OnRenderData", "file renderer pull", kRendererActions, kRendererMissing,
                 RunPulledSink});
ZEQ_REENTRY_ROW({"IZeqExternalRenderAnswerer", "OnRequestData", "file renderer", kRendererActions, kRendererMissing,
                 RunAnswerer});

} // namespace
