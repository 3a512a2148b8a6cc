// Re-entry rows of the gamestate tracks: the remote track hands what arrives
// to its observers on the receiving thread, and the local track's packets go
// through the application's transport from inside its SendMediaData.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "reentry/ReentryGamestateCall.h"
#include "reentry/ReentryTable.h"
#include "velo/RtpHeader.h"
#include "zeq/IZeqMediaTransport.h"

namespace {

using zeqtest::reentry::Action;
using zeqtest::reentry::GamestateCall;
using zeqtest::reentry::GamestateCallAction;
using zeqtest::reentry::Probe;

class ActingGamestateObserver : public zeq::IZeqRemoteGamestateTrackObserver {
public:
    ActingGamestateObserver(GamestateCall& call, Action action) : m_acting(call, action) {}
    ZEQRESULT OnRecvGamestateData(unsigned char*, uint32_t, uint32_t, uint32_t) override
    {
        m_acting.Deliver([this] { EXPECT_EQ(m_acting.call().track.load()->RemoveObserver(this), ZEQ_S_OK); });
        return ZEQ_S_OK;
    }
    Probe& probe() { return m_acting.probe(); }

private:
    GamestateCallAction m_acting;
};

// One gamestate packet arrives for the remote track, as the receiving
// thread hands it in.
void RunRemoteGamestateObserver(Action action)
{
    GamestateCall call;
    ASSERT_NO_FATAL_FAILURE(call.Open(true));
    ActingGamestateObserver observer(call, action);
    zeq::IZeqGamestateTrack* const track = call.track.load();
    ASSERT_EQ(track->AddObserver(&observer), ZEQ_S_OK);
    std::vector<uint8_t> packet(12 + 4, 0x5A);
    reinterpret_cast<velo::wire::RtpHeader*>(packet.data())->Set(0, false, 100, 1, 77, 0x4321);
    (void)call.session->ReceiveRTPPacket(track, packet.data(), static_cast<uint32_t>(packet.size()), false);
    ASSERT_TRUE(observer.probe().WaitActedAndReturned());
    if (zeq::IZeqGamestateTrack* held = call.track.load())
        (void)held->RemoveObserver(&observer);
    call.Close();
}

ZEQ_REENTRY_ROW({"IZeqRemoteGamestateTrackObserver",
                 "OnRecvGamestateData",
                 "remote gamestate track",
                 {Action::DropLastReference, Action::UnInit, Action::Stop, Action::RemoveSelf, Action::Getter,
                  Action::Setter},
                 "",
                 RunRemoteGamestateObserver});

class ActingGamestateTransport : public zeq::IZeqMediaTransport {
public:
    ActingGamestateTransport(GamestateCall& call, Action action) : m_acting(call, action) {}
    ZEQRESULT SendRTPPacket(zeq::IZeqMediaPackage*) override
    {
        m_acting.Deliver([this] { EXPECT_EQ(m_acting.call().session->SetTransport(nullptr), ZEQ_S_OK); });
        return ZEQ_S_OK;
    }
    ZEQRESULT SendRTCPPacket(zeq::IZeqMediaPackage*) override { return ZEQ_S_OK; }
    Probe& probe() { return m_acting.probe(); }

private:
    GamestateCallAction m_acting;
};

// The local track sends one payload; its packet goes through the
// application's transport on the caller's thread.
void RunGamestateSendTransport(Action action)
{
    GamestateCall call;
    ASSERT_NO_FATAL_FAILURE(call.Open(false));
    ActingGamestateTransport transport(call, action);
    ASSERT_EQ(call.session->SetTransport(&transport), ZEQ_S_OK);
    zeq::IZeqGamestateTrack* const track = call.track.load();
    ASSERT_EQ(track->Start(false), ZEQ_S_OK);
    unsigned char payload[4] = {1, 2, 3, 4};
    // The track may be gone once the call returns (DropLastReference).
    (void)track->SendMediaData(payload, sizeof payload, 5);
    ASSERT_TRUE(transport.probe().WaitActedAndReturned());
    EXPECT_EQ(call.session->SetTransport(nullptr), ZEQ_S_OK);
    call.Close();
}

ZEQ_REENTRY_ROW({"IZeqMediaTransport",
                 "SendRTPPacket",
                 "local gamestate track",
                 {Action::DropLastReference, Action::UnInit, Action::Stop, Action::RemoveSelf, Action::Getter,
                  Action::Setter},
                 "",
                 RunGamestateSendTransport});

} // namespace
