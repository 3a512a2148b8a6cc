// Re-entry rows of a session's message observers: a picture-loss request of
// the remote side about a stream the session sends reaches them on the
// thread that hands the RTCP in.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "fakes/RtpTestSupport.h"
#include "reentry/ReentryGamestateCall.h"
#include "reentry/ReentrySessionAction.h"
#include "reentry/ReentryActing.h"
#include "reentry/ReentryTable.h"
#include "velo/RtcpWire.h"
#include "zeq/IZeqMediaSession.h"

namespace {

using zeqtest::reentry::Action;
using zeqtest::reentry::ActOnSession;
using zeqtest::reentry::kSessionMissing;
using zeqtest::reentry::GamestateCall;
using zeqtest::reentry::Probe;

// Puts an application observer's action inside the callback for a lost picture and checks that the
// callback still returns. RunSessionPictureLoss sends one packet through a capturing transport,
// reads the stream's SSRC out of it and feeds the session a feedback packet naming that SSRC. The
// session then calls the observer, which passes the action to ActOnSession. Row and observer share
// the atomic session pointer: once the wait is over, null there means the session was let go
// inside the callback and must not be used again.
class ActingMessageObserver : public zeq::IZeqMediaMessageTransmitterObserver {
public:
    explicit ActingMessageObserver(Action action) : m_acting(action) {}
    ZEQRESULT OnPictureLossIndication(zeq::IZeqMediaSession*, uint32_t, uint32_t, zeq::ZeqPictureLossInfo*) override
    {
        m_acting.Deliver([this](Action action) { Act(action); });
        return ZEQ_S_OK;
    }
    // The other callbacks answer success without touching m_acting, so they cannot satisfy the
    // probe in place of a picture loss.
    ZEQRESULT OnActiveSpeakerIndication(const std::vector<uint32_t>&) override { return ZEQ_S_OK; }
    ZEQRESULT OnReceiverBandwidthUpdate(uint32_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnPeloDredRecommended(uint32_t) override { return ZEQ_S_OK; }

    Probe& probe() { return m_acting.probe(); }
    std::atomic<zeq::IZeqMediaSession*> session{nullptr};

private:
    void Act(Action action)
    {
        ActOnSession(action, session, [this](zeq::IZeqMediaSession& held) {
            // The cast names the interface the row registered the observer under.
            EXPECT_EQ(held.RemoveObserver(static_cast<zeq::IZeqMediaMessageTransmitterObserver*>(this)), ZEQ_S_OK);
        });
    }

    zeqtest::reentry::ActingCallback m_acting;
};

// A picture-loss indication (RFC 4585 §6.3.1) about `ssrc`.
std::vector<uint8_t> PictureLoss(uint32_t ssrc)
{
    std::vector<uint8_t> bytes(12, 0);
    bytes[0] = 0x80 | velo::wire::kPictureLossFormat;
    bytes[1] = 206;
    // RTCP counts its length in 32-bit words minus one: 12 bytes are 3 words, so 2. The high byte
    // at index 2 stays zero.
    bytes[3] = 2;
    velo::wire::Store32(&bytes[4], 0x0A0B0C0D);
    velo::wire::Store32(&bytes[8], ssrc);
    return bytes;
}

// The session's gamestate track sent one packet; the remote side asks for
// a key frame of its stream.
void RunSessionPictureLoss(Action action)
{
    GamestateCall call;
    ASSERT_NO_FATAL_FAILURE(call.Open(false));
    zeqtest::CapturingTransport transport;
    ASSERT_EQ(call.session->SetTransport(&transport), ZEQ_S_OK);
    zeq::IZeqGamestateTrack* const track = call.track.load();
    ASSERT_EQ(track->Start(false), ZEQ_S_OK);
    unsigned char payload[4] = {1, 2, 3, 4};
    ASSERT_EQ(track->SendMediaData(payload, sizeof payload, 5), ZEQ_S_OK);
    ASSERT_EQ(transport.rtp.size(), 1u);
    ActingMessageObserver observer(action);
    // Stored before AddObserver, so that a callback finds the session from the first moment it can
    // come.
    observer.session.store(call.session);
    ASSERT_EQ(call.session->AddObserver(static_cast<zeq::IZeqMediaMessageTransmitterObserver*>(&observer)), ZEQ_S_OK);
    // The SSRC sits at byte 8 of the RTP header; a request about another SSRC would not concern
    // this session's stream.
    std::vector<uint8_t> request = PictureLoss(velo::wire::Load32(&transport.rtp[0][8]));
    zeq::IZeqMediaSession* const receiving = call.session;
    (void)receiving->ReceiveRTCPPacket(request.data(), static_cast<uint32_t>(request.size()));
    ASSERT_TRUE(observer.probe().WaitActedAndReturned());
    if (zeq::IZeqMediaSession* held = observer.session.exchange(nullptr)) {
        (void)held->RemoveObserver(static_cast<zeq::IZeqMediaMessageTransmitterObserver*>(&observer));
        // The transport is a local of this row, so the session gives it up while it still exists.
        EXPECT_EQ(held->SetTransport(nullptr), ZEQ_S_OK);
    } else {
        // The reference went inside the callback, so the row drops its own stale pointer before
        // Close.
        call.session = nullptr;
    }
    call.Close();
}

ZEQ_REENTRY_ROW({"IZeqMediaMessageTransmitterObserver",
                 "OnPictureLossIndication",
                 "session RTCP receive",
                 {Action::DropLastReference, Action::RemoveSelf, Action::Getter, Action::Setter},
                 kSessionMissing,
                 RunSessionPictureLoss});

} // namespace
