// The stand-in calls the application's transport with none of its locks
// held: a transport may, from inside its call, wait for another thread that
// sends on the same session (a report, media on the same channel), or let
// the session go, and nothing hangs; a transport taken off is still never
// called once SetTransport has returned.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <ostream>
#include <thread>
#include <vector>

#include "StandInSessions.h"
#include "TortureSupport.h"
#include "ZeqObjectRef.h"
#include "fakes/FakeMediaTrack.h"
#include "fakes/RtpTestSupport.h"
#include "velo/IRTPSessionClient.h"
#include "velo/VeloResult.h"
#include "velo/rtcp_testing.h"
#include "velo/testing.h"

namespace {

using zeq::CZeqMediaSession;
using ChannelRef = zeq::CZeqObjectRef<velo::IRTPChannel>;

constexpr uint32_t kCodec = 7;
constexpr uint8_t kPayloadType = 96;
constexpr uint32_t kClock = 8000;

int32_t SendAudio(velo::IRTPChannel& channel, uint32_t timestamp)
{
    std::vector<uint8_t> payload(40, 0x5A);
    velo::VELOMediaData media{};
    media.uMediaType = 1;
    media.uCodecType = kCodec;
    media.uRTPTimestamp = timestamp;
    media.pPayload = payload.data();
    media.uPayloadLength = static_cast<uint32_t>(payload.size());
    return channel.SendMediaData(&media);
}

// Takes `act` from inside its first call of the kind asked for, then
// counts what it is given.
class ActingTransport : public zeq::IZeqMediaTransport {
public:
    ZEQRESULT SendRTPPacket(zeq::IZeqMediaPackage*) override { return Take(false); }
    ZEQRESULT SendRTCPPacket(zeq::IZeqMediaPackage*) override { return Take(true); }

    bool actOnRtcp = false;
    std::function<void()> act;
    std::atomic<bool> acted{false};
    std::atomic<int> rtp{0};
    std::atomic<int> rtcp{0};

private:
    ZEQRESULT Take(bool isRtcp)
    {
        (isRtcp ? rtcp : rtp).fetch_add(1);
        if (isRtcp == actOnRtcp && act && !acted.exchange(true))
            act();
        return ZEQ_S_OK;
    }
};

enum class Inside { Media, Report };

struct WaitCase {
    const char* name;
    Inside first; // the send whose transport call waits
    Inside other; // what the thread waited for sends
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class StandInTransportThreads : public zeqtest::StandInFixture, public ::testing::WithParamInterface<WaitCase> {
protected:
    CZeqMediaSession* Session()
    {
        CZeqMediaSession* s = Make(zeq::ZeqSessionType_Audio);
        track = Bind(s, zeq::ZeqTrackType_Audio, 1, 1);
        EXPECT_EQ(s->GetRTPSessionClient()->SetCodecPayloadType(kCodec, kPayloadType, kClock, 3), velo::VELO_OK);
        EXPECT_EQ(s->SetTransport(&transport), ZEQ_S_OK);
        return s;
    }
    int32_t Send(Inside what, CZeqMediaSession* s, velo::IRTPChannel& channel, uint32_t timestamp)
    {
        return what == Inside::Media ? SendAudio(channel, timestamp)
                                     : velo::testing::SendRtcpReport(s->GetRTPSessionClient());
    }

    ActingTransport transport;
    zeqtest::FakeMediaTrack* track = nullptr;
};

TEST_P(StandInTransportThreads, ATransportCallWaitsForAThreadThatSendsOnTheSession)
{
    const WaitCase& c = GetParam();
    CZeqMediaSession* s = Session();
    const ChannelRef channel(zeqtest::HeldChannel(*track));
    ASSERT_TRUE(channel);
    ASSERT_EQ(SendAudio(*channel.Get(), 0), velo::VELO_OK); // something to report
    std::atomic<int32_t> otherResult{-1};
    transport.actOnRtcp = c.first == Inside::Report;
    transport.act = [&] {
        std::thread other([&] { otherResult.store(Send(c.other, s, *channel.Get(), 320)); });
        other.join();
    };
    zeqtest::Torture watchdog({});
    watchdog.Watched(c.name, [&] { EXPECT_EQ(Send(c.first, s, *channel.Get(), 160), velo::VELO_OK); });
    EXPECT_TRUE(transport.acted.load());
    EXPECT_EQ(otherResult.load(), velo::VELO_OK);
    EXPECT_EQ(s->SetTransport(nullptr), ZEQ_S_OK);
}

INSTANTIATE_TEST_SUITE_P(Cases, StandInTransportThreads,
                         ::testing::Values(WaitCase{"MediaWaitsForMediaOfTheSameChannel", Inside::Media, Inside::Media},
                                           WaitCase{"MediaWaitsForAReport", Inside::Media, Inside::Report},
                                           WaitCase{"ReportWaitsForMedia", Inside::Report, Inside::Media}),
                         [](const ::testing::TestParamInfo<WaitCase>& info) { return info.param.name; });

// A transport taken off while another thread is inside it: SetTransport
// returns only after that call did, and nothing calls it after.
TEST_F(StandInTransportThreads, SetTransportWaitsForACallInProgressOfAnotherThread)
{
    CZeqMediaSession* s = Session();
    const ChannelRef channel(zeqtest::HeldChannel(*track));
    ASSERT_TRUE(channel);
    std::atomic<bool> inside{false};
    std::atomic<bool> leave{false};
    transport.act = [&] {
        inside.store(true);
        while (!leave.load())
            std::this_thread::yield();
    };
    std::thread sender([&] { EXPECT_EQ(SendAudio(*channel.Get(), 0), velo::VELO_OK); });
    while (!inside.load())
        std::this_thread::yield();
    std::atomic<bool> replaced{false};
    std::thread replacing([&] {
        EXPECT_EQ(s->SetTransport(nullptr), ZEQ_S_OK);
        replaced.store(true);
    });
    // The call in progress has not returned: the replacement cannot have.
    for (int i = 0; i < 1000; ++i)
        std::this_thread::yield();
    EXPECT_FALSE(replaced.load());
    leave.store(true);
    sender.join();
    replacing.join();
    const int sent = transport.rtp.load();
    EXPECT_NE(SendAudio(*channel.Get(), 160), velo::VELO_OK);
    EXPECT_EQ(transport.rtp.load(), sent);
}

// The last reference of the session goes from inside the transport's call
// of a media send, while the session's report threads run.
TEST_F(StandInTransportThreads, ATransportLetsTheSessionGoFromInsideAMediaSend)
{
    ASSERT_FALSE(velo::testing::RtcpReportsHeld()) << "the suite runs with the report threads on";
    CZeqMediaSession* s = Session();
    sessions.clear(); // the transport releases it
    const ChannelRef channel(zeqtest::HeldChannel(*track));
    ASSERT_TRUE(channel);
    transport.act = [s] { s->Release(); };
    zeqtest::Torture watchdog({});
    watchdog.Watched("release inside the send", [&] {
        for (uint32_t timestamp = 0; !transport.acted.load(); timestamp += 160)
            (void)SendAudio(*channel.Get(), timestamp);
    });
    EXPECT_EQ(velo::testing::LiveSessionClients(), 0);
    EXPECT_NE(SendAudio(*channel.Get(), 0), velo::VELO_OK) << "a channel kept longer only refuses";
}

} // namespace
