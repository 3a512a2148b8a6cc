#pragma once
// The actions an application takes on a session from inside one of its
// callbacks, for the rows whose caller is a session.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "reentry/ReentryTable.h"
#include "zeq/IZeqMediaSession.h"

namespace zeqtest::reentry {

// `session` holds the application's only reference; DropLastReference lets
// it go and leaves null. RemoveSelf is the callback's own way off.
inline void ActOnSession(Action action, std::atomic<zeq::IZeqMediaSession*>& session,
                         const std::function<void(zeq::IZeqMediaSession&)>& removeSelf)
{
    zeq::IZeqMediaSession* const held = session.load();
    switch (action) {
    case Action::DropLastReference:
        session.exchange(nullptr)->Release();
        break;
    case Action::RemoveSelf:
        removeSelf(*held);
        break;
    case Action::Getter:
        (void)held->GetRTCPPacketCnt(200, true);
        break;
    case Action::Setter:
        EXPECT_EQ(held->SetLocalCName("reentry"), ZEQ_S_OK);
        break;
    default:
        ADD_FAILURE() << "not an action of the session";
    }
}

// Why a session's rows miss two actions.
inline constexpr const char* kSessionMissing = "UnInit: a session has no UnInit of its own; it ends with its last "
                                               "reference. Stop: a session has no Stop.";

} // namespace zeqtest::reentry
