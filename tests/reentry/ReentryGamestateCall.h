#pragma once
// The caller of the gamestate rows: an engine of the library with one
// gamestate session and one gamestate track of its own bound to it, the
// trace at its per-packet level while it is open.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "corekit/trace.h"
#include "reentry/ReentryActing.h"
#include "reentry/ReentryTable.h"
#include "velo/testing.h"
#include "zeq/IZeqGamestateTrack.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqMediaSession.h"
#include "zeq/ZeqClientApi.h"

namespace zeqtest::reentry {

// The row holds the only application reference of each object.
class GamestateCall {
public:
    zeq::IZeqMediaEngine* engine = nullptr;
    zeq::IZeqMediaSession* session = nullptr;
    std::atomic<zeq::IZeqGamestateTrack*> track{nullptr};

    // Call under ASSERT_NO_FATAL_FAILURE.
    void Open(bool remote)
    {
        m_iTraceMask = corekit::get_external_trace_mask();
        corekit::set_external_trace_mask(4);
        ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
        ASSERT_EQ(ZeqCreateMediaEngineEx(&engine, false, 101, false), ZEQ_S_OK);
        ASSERT_EQ(engine->CreateMediaSession(zeq::ZeqSessionType_Gamestate, &session), ZEQ_S_OK);
        zeq::IZeqGamestateTrack* made = nullptr;
        ASSERT_EQ(
            remote ? engine->CreateRemoteGamestateTrack(&made) : engine->CreateLocalGamestateTrack(&made), ZEQ_S_OK);
        track.store(made);
        ASSERT_EQ(made->SetTrackLabel(remote ? 20 : 10), ZEQ_S_OK);
        ASSERT_EQ(session->AddTrack(made), ZEQ_S_OK);
    }
    // The track's actions; RemoveSelf is the row's own.
    void Act(Action action, const std::function<void()>& removeSelf)
    {
        ActOnMediaTrack(action, track, [&](zeq::IZeqGamestateTrack&) { removeSelf(); });
    }
    void Close()
    {
        if (zeq::IZeqGamestateTrack* held = track.exchange(nullptr)) {
            if (session)
                (void)session->RemoveTrack(held);
            held->Release();
        }
        if (session)
            session->Release();
        if (engine)
            engine->Release();
        EXPECT_EQ(velo::testing::LiveChannels(), 0);
        EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
        corekit::set_external_trace_mask(m_iTraceMask);
    }

private:
    int m_iTraceMask = 0;
};

// What a callback of the rows does: the action once, from inside its first
// call; RemoveSelf is the callback's own way off.
class GamestateCallAction {
public:
    GamestateCallAction(GamestateCall& call, Action action) : m_call(call), m_acting(action) {}
    void Deliver(const std::function<void()>& removeSelf)
    {
        m_acting.Deliver([&](Action action) { m_call.Act(action, removeSelf); });
    }
    Probe& probe() { return m_acting.probe(); }
    GamestateCall& call() { return m_call; }

private:
    GamestateCall& m_call;
    ActingCallback m_acting;
};

} // namespace zeqtest::reentry
