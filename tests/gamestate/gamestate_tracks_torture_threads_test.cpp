// The gamestate tracks driven from several application threads while real
// RTP goes from the local track through its session to the remote one, and
// the remote track's observers call back into their track on the receive
// path: no call may wait for good, nothing freed may be touched.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "Eventually.h"
#include "TortureSupport.h"
#include "fakes/GamestateTestSupport.h"
#include "fakes/RtpTestSupport.h"
#include "zeq/IZeqMediaPackage.h"
#include "zeq/IZeqMediaTransport.h"

namespace {

using zeqtest::Torture;

using zeqtest::CallingObserver;
using zeqtest::ForwardingTransport;

// The reference that QueryInterface adds is given back at once, so the caller gets a borrowed
// pointer. It stays good for as long as someone else holds the track, and it must not be released.
zeq::IZeqRTPPackObject* PackOf(zeq::IZeqGamestateTrack* track)
{
    void* out = nullptr;
    EXPECT_EQ(track->QueryInterface(zeq::IID_IZeqRTPPackObject, &out), ZEQ_S_OK);
    track->Release();
    return static_cast<zeq::IZeqRTPPackObject*>(out);
}

class GamestateTracksTortureThreads : public zeqtest::GamestateLoopbackTest {
protected:
    void ConnectForwarding()
    {
        Connect(true, &forwarding);
        ASSERT_EQ(remote->RemoveObserver(&first), ZEQ_S_OK);
        ASSERT_EQ(remote->RemoveObserver(&second), ZEQ_S_OK);
        // Packets the local side sends go straight into the receiving session on the sending
        // thread. The answer is dropped, because another thread may have unbound or uninitialised
        // the remote track at that moment.
        forwarding.forward = [this](uint8_t* data, uint32_t size) {
            static_cast<void>(sessionB->ReceiveRTPPacket(remote, data, size, false));
        };
        remotePack = PackOf(remote);
        channel = zeqtest::HeldChannel(*remotePack);
        ASSERT_NE(channel, nullptr);
        // The tests bind and unbind this raw pointer from several threads. Without a reference of
        // the fixture's own, an unbinding could drop the last one and the next binding would use a
        // freed channel.
        channel->AddRef();
    }
    void TearDown() override
    {
        // The channel is null when ConnectForwarding stopped before finding it. Otherwise this
        // gives back the reference taken there, before the base class takes the connection down.
        if (channel)
            channel->Release();
        GamestateLoopbackTest::TearDown();
    }
    // Sixteen equal bytes holding the low byte of the round, with the full round as timestamp:
    // round 257 sends bytes of 1 at timestamp 257.
    void Send(uint32_t round)
    {
        std::vector<uint8_t> payload(16, static_cast<uint8_t>(round));
        static_cast<void>(local->SendMediaData(payload.data(), static_cast<uint32_t>(payload.size()), round));
    }

    ForwardingTransport forwarding;
    // The application serialises Init and UnInit of one track.
    std::mutex lifecycle;
    zeq::IZeqRTPPackObject* remotePack = nullptr;
    velo::IRTPChannel* channel = nullptr;
};

TEST_F(GamestateTracksTortureThreads, AnObserverBindsItsTrackWhileTheApplicationUnbindsIt)
{
    ConnectForwarding();
    std::vector<uint8_t> packet;
    // From here on packets are kept instead of delivered, so the test chooses when, and on which
    // thread, the one packet arrives. The bytes are copied out during the call.
    forwarding.forward = [&packet](uint8_t* data, uint32_t size) { packet.assign(data, data + size); };
    Send(1);
    ASSERT_FALSE(packet.empty());
    // Connecting may already have traced a SetRTPChannel line, which would satisfy the observer's
    // wait below at once. After clearing, the line has to come from the unbinding.
    capture.Clear();
    std::promise<void> entered;
    std::atomic<bool> first{true};
    CallingObserver binding([&] {
        // The promise can be fulfilled once; a second set_value would throw. Later deliveries
        // therefore return here.
        if (!first.exchange(false))
            return;
        entered.set_value();
        // The application's unbinding is under way before this binding.
        EXPECT_TRUE(zeqtest::Eventually(
            [&] { return capture.Contains("CZeqRemoteGamestateTrack::SetRTPChannel, pRTPChannel = "); }));
        static_cast<void>(remotePack->SetRTPChannel(channel));
    });
    ASSERT_EQ(remote->AddObserver(&binding), ZEQ_S_OK);
    // Straight into the channel, as the RTP stack's receive thread does.
    std::thread receiver([&] {
        std::vector<uint8_t> bytes = packet;
        static_cast<void>(channel->ReceiveRTPPacket(bytes.data(), static_cast<uint32_t>(bytes.size()), false));
    });
    // The unbinding starts when the receiver is known to be inside the observer. This makes the
    // two calls overlap on every run instead of by luck of scheduling.
    entered.get_future().wait();
    Torture torture({});
    torture.Watched("SetRTPChannel(nullptr)", [&] { EXPECT_EQ(remotePack->SetRTPChannel(nullptr), ZEQ_S_OK); });
    torture.Watched("join the receiver", [&] { receiver.join(); });
    EXPECT_EQ(binding.calls.load(), 1);
    EXPECT_EQ(remote->RemoveObserver(&binding), ZEQ_S_OK);
}

TEST_F(GamestateTracksTortureThreads, ObserversRebindAndUninitialiseTheirTrackWhileTheApplicationDoesToo)
{
    ConnectForwarding();
    auto* concrete = static_cast<zeq::CZeqRemoteGamestateTrack*>(remote);
    std::atomic<uint32_t> received{0};
    // From inside a delivery: unbind or bind the track again, read and
    // change it.
    CallingObserver rebinding([&] {
        const uint32_t n = received.fetch_add(1);
        // Delivery 0 unbinds, delivery 1 binds, and so on. An unbound track gets no further
        // deliveries from the channel, so the SetRTPChannel and UnInitInit workers are what bring
        // it back.
        static_cast<void>(remotePack->SetRTPChannel(n % 2 ? channel : nullptr));
        zeq::ZeqTrackState state{};
        static_cast<void>(remote->GetTrackState(state));
        uint8_t cid[4] = {1, 2, 3, 4};
        static_cast<void>(remote->SetOption(zeq::ZeqTrackOption_Cid, cid, sizeof cid));
    });
    CallingObserver counting([] {});
    ASSERT_EQ(remote->AddObserver(&rebinding), ZEQ_S_OK);
    Torture torture({
        {"SendMediaData", [&](uint32_t round) { Send(round); }},
        {"SendMediaData", [&](uint32_t round) { Send(round + 1); }},
        {"SetRTPChannel",
         [&](uint32_t round) { static_cast<void>(remotePack->SetRTPChannel(round % 2 ? nullptr : channel)); }},
        {"AddRemoveObserver",
         [&](uint32_t) {
             // UnInit drops the observers, so this one has to be added again and again. While it
             // is still registered the call is refused as a duplicate, which does no harm here.
             static_cast<void>(remote->AddObserver(&rebinding));
             static_cast<void>(remote->AddObserver(&counting));
             static_cast<void>(remote->RemoveObserver(&counting));
         }},
        {"StartStop",
         [&](uint32_t) {
             static_cast<void>(remote->Start(false));
             static_cast<void>(remote->Stop());
             static_cast<void>(local->Start(false));
             static_cast<void>(local->Stop());
         }},
        {"SetVID",
         [&](uint32_t round) {
             uint8_t vids[1] = {static_cast<uint8_t>(round)};
             // Laid out like the track's VID list: a count at offset 0, seven bytes of padding,
             // and a pointer at offset 8. That makes 16 bytes on a 64-bit build, the one size the
             // option accepts.
             struct {
                 uint8_t count;
                 uint8_t pad[7];
                 uint8_t* pVids;
             } option{1, {}, vids};
             static_cast<void>(local->SetOption(zeq::ZeqTrackOption_VID, &option, sizeof option));
         }},
        {"UnInitInit",
         [&](uint32_t) {
             // UnInit, Init and the calls that restore the binding run as one unit under the lock.
             // The order matters: Init has an effect after UnInit, and UnInit has by then taken
             // both the observers and the channel away.
             const std::lock_guard<std::mutex> serialised(lifecycle);
             static_cast<void>(remote->UnInit());
             static_cast<void>(concrete->Init(102));
             static_cast<void>(remote->AddObserver(&rebinding));
             static_cast<void>(remotePack->SetRTPChannel(channel));
         }},
    });
    torture.Run(4);
    torture.Watched("UnInit", [&] { EXPECT_EQ(remote->UnInit(), ZEQ_S_OK); });
    EXPECT_GT(torture.CallsMade(), 0u);
}

// Lets the remote track go from inside a delivery; the session then holds
// the only other reference.
class ReleasingObserver final : public zeq::IZeqRemoteGamestateTrackObserver {
public:
    ZEQRESULT OnRecvGamestateData(unsigned char*, uint32_t, uint32_t, uint32_t) override
    {
        // The exchange hands the pointer to one caller alone. A delivery and the worker below may
        // race for it, yet the reference in the slot is released once.
        if (zeq::IZeqGamestateTrack* held = track.exchange(nullptr))
            held->Release();
        return ZEQ_S_OK;
    }
    std::atomic<zeq::IZeqGamestateTrack*> track{nullptr};
};

TEST_F(GamestateTracksTortureThreads, TracksRemovedRebindedAndReleasedFromTheirObservers)
{
    ConnectForwarding();
    std::atomic<uint32_t> made{0};
    ReleasingObserver releasing;
    Torture torture({
        {"SendMediaData", [&](uint32_t round) { Send(round); }},
        {"RebindToTheSession",
         [&](uint32_t) {
             static_cast<void>(sessionB->RemoveTrack(remote));
             static_cast<void>(sessionB->AddTrack(remote));
         }},
        {"ReleaseOneOfSeveral",
         [&](uint32_t) {
             // A second remote track on the label of the first: it shares
             // its channel, and lets itself go from a delivery or here.
             zeq::IZeqGamestateTrack* other = nullptr;
             if (engineB->CreateRemoteGamestateTrack(&other) != ZEQ_S_OK)
                 return;
             made.fetch_add(1);
             static_cast<void>(other->SetTrackLabel(20));
             static_cast<void>(other->AddObserver(&releasing));
             zeq::IZeqRTPPackObject* pack = PackOf(other);
             // Two references are in play: the one from creation, kept by this worker until its
             // last line, and this one, which passes to the slot. A delivery may empty the slot
             // right after the exchange, and the worker's own reference keeps the object alive
             // until then.
             other->AddRef();
             static_cast<void>(pack->SetRTPChannel(channel));
             zeq::IZeqGamestateTrack* previous = releasing.track.exchange(other);
             if (previous)
                 previous->Release();
             other->Release();
         }},
        {"UnInitOfTheRemote",
         [&](uint32_t) {
             const std::lock_guard<std::mutex> serialised(lifecycle);
             static_cast<void>(remote->UnInit());
             static_cast<void>(static_cast<zeq::CZeqRemoteGamestateTrack*>(remote)->Init(102));
             static_cast<void>(remotePack->SetRTPChannel(channel));
         }},
    });
    torture.Run(4);
    // The track left in the slot by the last round still carries the slot's reference. It is
    // dropped under watch too, since this release may be the one that tears the track down.
    torture.Watched("Release", [&] {
        if (zeq::IZeqGamestateTrack* held = releasing.track.exchange(nullptr))
            held->Release();
    });
    // Creation failures make the worker return early, so without this check the test could pass
    // without a single track having been released from its observer.
    EXPECT_GT(made.load(), 0u);
}

} // namespace
