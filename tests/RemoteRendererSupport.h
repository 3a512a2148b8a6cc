/*
 * Gives a test a remote audio track made directly over the engine that the base fixture sets up,
 * and ways to read back what happened to it. SetUp saves the trace mask and makes the track once
 * the base has its engine; TearDown undoes this in reverse, so the track goes first and the mask
 * comes back last. Trace lines are matched through `capture` and calls through `journal`, each in
 * a copy taken at the time of the query.
 */
#pragma once
// A remote audio track over the audio engine stand-in, not initialised: the
// renderer, processing and clip faces need only the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "StandInSendSupport.h"
#include "TraceLines.h"
#include "ZeqRemoteAudioTrack.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "zeq/IZeqMediaExternalProcessing.h"

namespace zeqtest {

class RemoteRendererTest : public StandInSendTest {
protected:
    void SetUp() override
    {
        m_iPreviousMask = corekit::get_external_trace_mask();
        corekit::set_external_trace_mask(4);
        StandInSendTest::SetUp();
        track = MakeTrack(engine);
    }
    void TearDown() override
    {
        DropTrack();
        StandInSendTest::TearDown();
        corekit::set_external_trace_mask(m_iPreviousMask);
    }
    static zeq::CZeqRemoteAudioTrack* MakeTrack(std::weak_ptr<ITavAudioEngine> of)
    {
        auto* made = new zeq::CZeqRemoteAudioTrack(std::move(of), nullptr);
        // The caller owns this reference and gives it back with Release, as DropTrack does.
        made->AddRef();
        return made;
    }
    void DropTrack()
    {
        if (track)
            track->Release();
        // Nulling the pointer lets a test drop the track early: the DropTrack in TearDown then
        // finds nothing to release.
        track = nullptr;
    }
    std::string Line(const std::string& text) const { return ThisLine(text, track); }
    bool HasLine(const std::string& text, unsigned long level) const
    {
        const auto lines = capture.Lines();
        return std::any_of(
            lines.begin(), lines.end(), [&](const auto& l) { return l.text == text && l.level == level; });
    }
    int CountCalls(const std::string& entry) const
    {
        const auto calls = journal.Calls();
        return static_cast<int>(std::count(calls.begin(), calls.end(), entry));
    }
    int CountCallsStartingWith(const std::string& prefix) const
    {
        const auto calls = journal.Calls();
        // rfind from position 0 can match at the start alone, so "Set" counts "SetVolume" but not
        // "ReSet".
        return static_cast<int>(
            std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }
    static zeq::IZeqMediaExternalProcessing* AtLocation(zeq::IZeqMediaExternalProcessing& processing, int32_t location)
    {
        processing.SetProcessingLocation(static_cast<zeq::ZeqMediaExternalProcessingLocation>(location));
        return &processing;
    }

    corekit::testing::CallJournal journal;
    corekit::testing::TraceCapture capture;
    zeq::CZeqRemoteAudioTrack* track = nullptr;

private:
    int m_iPreviousMask = 0;
};

} // namespace zeqtest
