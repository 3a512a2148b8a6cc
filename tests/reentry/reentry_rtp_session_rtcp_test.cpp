// Re-entry rows of a session's RTCP: the RTP stack's report thread sends the
// session's reports through the application's transport.
#include <gtest/gtest.h>

#include <atomic>

#include "reentry/ReentryGamestateCall.h"
#include "reentry/ReentrySessionAction.h"
#include "reentry/ReentryActing.h"
#include "reentry/ReentryTable.h"
#include "velo/rtcp_testing.h"
#include "velo/testing.h"
#include "zeq/IZeqGamestateTrack.h"
#include "zeq/IZeqMediaSession.h"
#include "zeq/IZeqMediaTransport.h"

namespace {

using zeqtest::reentry::Action;
using zeqtest::reentry::ActOnSession;
using zeqtest::reentry::kSessionMissing;
using zeqtest::reentry::GamestateCall;
using zeqtest::reentry::Probe;

// Takes the action from inside the first report; the media before it only
// passes.
class ActingReportTransport : public zeq::IZeqMediaTransport {
public:
    explicit ActingReportTransport(Action action) : m_acting(action) {}
    ZEQRESULT SendRTPPacket(zeq::IZeqMediaPackage*) override { return ZEQ_S_OK; }
    ZEQRESULT SendRTCPPacket(zeq::IZeqMediaPackage*) override
    {
        m_acting.Deliver([this](Action action) { Act(action); });
        return ZEQ_S_OK;
    }
    Probe& probe() { return m_acting.probe(); }
    std::atomic<zeq::IZeqMediaSession*> session{nullptr};

private:
    void Act(Action action)
    {
        ActOnSession(
            action, session, [this](zeq::IZeqMediaSession& held) { EXPECT_EQ(held.SetTransport(nullptr), ZEQ_S_OK); });
    }

    zeqtest::reentry::ActingCallback m_acting;
};

// A gamestate session that sent one packet, so that its report thread has
// something to report, with the report threads let go for the row.
void RunSessionReportTransport(Action action)
{
    GamestateCall call;
    ASSERT_NO_FATAL_FAILURE(call.Open(false));
    ActingReportTransport transport(action);
    transport.session.store(call.session);
    ASSERT_EQ(call.session->SetTransport(&transport), ZEQ_S_OK);
    zeq::IZeqGamestateTrack* const track = call.track.load();
    ASSERT_EQ(track->Start(false), ZEQ_S_OK);
    unsigned char payload[4] = {1, 2, 3, 4};
    ASSERT_EQ(track->SendMediaData(payload, sizeof payload, 5), ZEQ_S_OK);
    // The suite runs with the report threads on, as a call has them.
    ASSERT_FALSE(velo::testing::RtcpReportsHeld());
    EXPECT_TRUE(transport.probe().WaitActedAndReturned());
    if (!transport.session.exchange(nullptr)) {
        // The transport let the session go: its track goes with the call.
        call.session = nullptr;
    } else {
        EXPECT_EQ(call.session->SetTransport(nullptr), ZEQ_S_OK);
    }
    call.Close();
    EXPECT_EQ(velo::testing::LiveSessionClients(), 0);
}

ZEQ_REENTRY_ROW({"IZeqMediaTransport",
                 "SendRTCPPacket",
                 "session RTCP report thread",
                 {Action::DropLastReference, Action::RemoveSelf, Action::Getter, Action::Setter},
                 kSessionMissing,
                 RunSessionReportTransport});

} // namespace
