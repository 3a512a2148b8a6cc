#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "ZeqRemoteGamestateTrack.h"
#include "fakes/GamestateTestSupport.h"
#include "fakes/RtpTestSupport.h"
#include "zeq/IZeqMediaPackage.h"
#include "zeq/IZeqMediaTransport.h"

namespace {

// An observer that counts the calls it gets while it is not registered.
class GuardedObserver : public zeq::IZeqRemoteGamestateTrackObserver {
public:
    explicit GuardedObserver(std::vector<uint8_t> expected) : m_expected(std::move(expected)) {}
    ZEQRESULT OnRecvGamestateData(unsigned char* data, uint32_t length, uint32_t, uint32_t) override
    {
        calls.fetch_add(1);
        if (!registered.load())
            lateCalls.fetch_add(1);
        if (length != m_expected.size() || !std::equal(m_expected.begin(), m_expected.end(), data))
            wrongPayloads.fetch_add(1);
        return ZEQ_S_OK;
    }

    std::atomic<bool> registered{false};
    std::atomic<int> calls{0};
    std::atomic<int> lateCalls{0};
    std::atomic<int> wrongPayloads{0};

private:
    const std::vector<uint8_t> m_expected;
};

// Counts the RTP packets the stack hands to the application.
class CountingTransport : public zeq::IZeqMediaTransport {
public:
    ZEQRESULT SendRTPPacket(zeq::IZeqMediaPackage*) override
    {
        packets.fetch_add(1);
        return ZEQ_S_OK;
    }
    ZEQRESULT SendRTCPPacket(zeq::IZeqMediaPackage*) override { return ZEQ_S_OK; }
    std::atomic<int> packets{0};
};

zeq::IZeqRTPPackObject* PacketPart(zeq::IZeqGamestateTrack* track)
{
    void* out = nullptr;
    EXPECT_EQ(track->QueryInterface(zeq::IID_IZeqRTPPackObject, &out), ZEQ_S_OK);
    track->Release();
    return static_cast<zeq::IZeqRTPPackObject*>(out);
}

using GamestateTracksThreads = zeqtest::GamestateLoopbackTest;

TEST_F(GamestateTracksThreads, DeliveryRacesObserversRebindingAndUnInit)
{
    Connect(true);
    ASSERT_EQ(remote->RemoveObserver(&first), ZEQ_S_OK);
    ASSERT_EQ(remote->RemoveObserver(&second), ZEQ_S_OK);
    std::vector<uint8_t> payload = {9, 8, 7, 6, 5};
    ASSERT_EQ(local->SendMediaData(payload.data(), static_cast<uint32_t>(payload.size()), 1), ZEQ_S_OK);
    ASSERT_EQ(transport.rtp.size(), 1u);
    const std::vector<uint8_t> packet = transport.rtp[0];
    zeq::IZeqRTPPackObject* pack = PacketPart(remote);
    velo::IRTPChannel* channel = zeqtest::HeldChannel(*pack);
    ASSERT_NE(channel, nullptr);
    channel->AddRef();
    auto* concrete = static_cast<zeq::CZeqRemoteGamestateTrack*>(remote);

    GuardedObserver observer(payload);
    std::atomic<bool> done{false};
    std::thread receiver([&] {
        std::vector<uint8_t> bytes = packet;
        for (int i = 0; !done.load() || i < 200; ++i) {
            bytes = packet;
            // Through the session and the track, and straight into the
            // channel, which reaches the sink while the track is unbound.
            (void)sessionB->ReceiveRTPPacket(remote, bytes.data(), static_cast<uint32_t>(bytes.size()), false);
            bytes = packet;
            (void)channel->ReceiveRTPPacket(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
        }
    });
    for (int i = 0; i < 300; ++i) {
        observer.registered.store(true);
        if (remote->AddObserver(&observer) != ZEQ_S_OK)
            observer.registered.store(false);
        std::this_thread::yield();
        (void)pack->SetRTPChannel(nullptr);
        (void)pack->SetRTPChannel(channel);
        (void)remote->RemoveObserver(&observer);
        observer.registered.store(false);
        if (i % 10 == 9) {
            EXPECT_EQ(remote->UnInit(), ZEQ_S_OK);
            EXPECT_EQ(concrete->Init(102), ZEQ_S_OK);
            (void)pack->SetRTPChannel(channel);
        }
    }
    done.store(true);
    receiver.join();
    EXPECT_EQ(observer.lateCalls.load(), 0);
    EXPECT_EQ(observer.wrongPayloads.load(), 0);
    (void)pack->SetRTPChannel(nullptr);
    channel->Release();
}

TEST_F(GamestateTracksThreads, SendsRaceUnbindingAndRebinding)
{
    CountingTransport counting;
    Connect(true, &counting);
    zeq::IZeqRTPPackObject* pack = PacketPart(local);
    velo::IRTPChannel* channel = zeqtest::HeldChannel(*pack);
    ASSERT_NE(channel, nullptr);
    channel->AddRef();

    std::atomic<int> sent{0};
    std::atomic<int> unexpected{0};
    std::atomic<int> sendersLeft{2};
    auto send = [&] {
        uint8_t payload[200] = {1};
        for (int i = 0; i < 2000; ++i) {
            const ZEQRESULT result = local->SendMediaData(payload, sizeof payload, static_cast<uint32_t>(i));
            if (result == ZEQ_S_OK)
                sent.fetch_add(1);
            else if (result != ZEQ_E_POINTER)
                unexpected.fetch_add(1);
        }
        sendersLeft.fetch_sub(1);
    };
    std::thread a(send);
    std::thread b(send);
    std::thread binder([&] {
        while (sendersLeft.load() > 0) {
            (void)pack->SetRTPChannel(nullptr);
            std::this_thread::yield();
            (void)pack->SetRTPChannel(channel);
        }
    });
    a.join();
    b.join();
    binder.join();
    EXPECT_EQ(unexpected.load(), 0);
    EXPECT_EQ(counting.packets.load(), sent.load());
    channel->Release();
}

} // namespace
