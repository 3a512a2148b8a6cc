#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ProcessDefaults.h"
#include "TraceLines.h"
#include "ZeqMediaEngine.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/RecordingAudioEngine.h"
#include "trackvault/testing.h"

namespace zeqtest {

// An engine of call 7 with the recording audio hook installed, the call
// journal and the trace captured.
class EngineAudioTest : public zeqtest::ProcessDefaultsTest {
protected:
    static constexpr uint32_t kCallId = 7;

    void SetUp() override
    {
        corekit::set_external_trace_mask(2);
        zeqStore::testing::ResetStore();
        engine = NewEngine();
    }
    void TearDown() override { DropEngine(); }

    static zeq::CZeqMediaEngine* NewEngine(uint32_t callId = kCallId)
    {
        auto* made = new zeq::CZeqMediaEngine(false, callId);
        made->AddRef();
        return made;
    }
    void DropEngine()
    {
        if (engine)
            engine->Release();
        engine = nullptr;
    }

    // The calls of the audio hook, wrapper, audio engine and managers.
    std::vector<std::string> Calls() const
    {
        return CallsWith(journal.Calls(), {"hook.", "wrapper.", "engine.", "devmgr.", "chanmgr."});
    }
    bool Called(const std::string& entry) const
    {
        const auto calls = journal.Calls();
        return std::find(calls.begin(), calls.end(), entry) != calls.end();
    }
    int CountCalls(const std::string& entry) const
    {
        const auto calls = journal.Calls();
        return static_cast<int>(std::count(calls.begin(), calls.end(), entry));
    }
    // A line of the engine's own.
    std::string Line(const std::string& text) const { return text + " [this=" + Hex(engine) + "]"; }
    bool HasLine(const std::string& text, unsigned long level) const
    {
        const auto lines = capture.Lines();
        return std::any_of(
            lines.begin(), lines.end(), [&](const auto& l) { return l.text == Line(text) && l.level == level; });
    }
    // The environment of the engine, made with the recording audio engine.
    void MakeEnvironment()
    {
        ASSERT_EQ(engine->InitAudioEnvironment(), ZEQ_S_OK);
        ASSERT_TRUE(hook.state.wrapper && hook.state.wrapper->engine);
    }
    RecordingAudioEngine& AudioEngine() { return *hook.state.wrapper->engine; }

    RecordingAudioHookScope hook;
    corekit::testing::CallJournal journal;
    corekit::testing::TraceCapture capture;
    zeq::CZeqMediaEngine* engine = nullptr;
};

} // namespace zeqtest
