// The impairing network's delivery: at once on the sender's thread when it
// impairs nothing, else on a thread of its own in the order packets fall
// due, and never after Stop. A watchdog turns a hang into a failure; no
// test asserts how long anything takes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "ImpairedLink.h"

namespace {

using zeqcall::ImpairedLink;
using zeqcall::ImpairmentFigures;

// Waits for `done` for at most 20 s; false when it never came.
template <class Done>
bool WaitFor(Done&& done)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// What reached the far end, from the link's thread.
struct FarEnd {
    std::mutex mutex;
    std::vector<uint32_t> sequences;
    std::vector<std::chrono::steady_clock::time_point> arrivals;
    std::vector<std::thread::id> threads;
    std::vector<const uint8_t*> buffers;

    ImpairedLink::Deliver Deliver()
    {
        return [this](uint8_t* data, uint32_t size, bool) {
            std::lock_guard<std::mutex> lock(mutex);
            sequences.push_back(
                size >= 4 ? uint32_t{data[0]} << 24 | uint32_t{data[1]} << 16 | uint32_t{data[2]} << 8 | data[3] : 0);
            arrivals.push_back(std::chrono::steady_clock::now());
            threads.push_back(std::this_thread::get_id());
            buffers.push_back(data);
        };
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return sequences.size();
    }
};

void SendSequence(ImpairedLink& link, uint32_t sequence)
{
    uint8_t data[4] = {static_cast<uint8_t>(sequence >> 24), static_cast<uint8_t>(sequence >> 16),
                       static_cast<uint8_t>(sequence >> 8), static_cast<uint8_t>(sequence)};
    link.Send(data, sizeof data, false);
}

TEST(ImpairedLink, ALinkThatImpairsNothingHandsEachPacketOverAtOnceOnTheSendersThread)
{
    FarEnd far;
    ImpairedLink link(ImpairmentFigures{}, far.Deliver());
    uint8_t packets[3][4] = {};
    for (auto& packet : packets)
        link.Send(packet, sizeof packet, false);
    ASSERT_EQ(far.Count(), 3u) << "handed over before Send returned";
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(far.threads[i], std::this_thread::get_id());
        EXPECT_EQ(far.buffers[i], packets[i]) << "the sender's own buffer, not a copy";
    }
    EXPECT_EQ(link.Counts().offered, 3u);
    EXPECT_EQ(link.Delivered(), 3u);
}

// With a delay and jitter, every packet arrives, on the link's thread, in
// the order sent and none before its delay.
TEST(ImpairedLink, DelayedPacketsArriveOnTheLinksThreadInOrderAndNoneEarly)
{
    FarEnd far;
    const auto delay = std::chrono::milliseconds(5);
    ImpairedLink link(ImpairmentFigures{0, 0, 0, 5, 5, 9}, far.Deliver());
    std::vector<std::chrono::steady_clock::time_point> sent;
    for (uint32_t i = 0; i < 200; ++i) {
        sent.push_back(std::chrono::steady_clock::now());
        SendSequence(link, i);
        if (i % 10 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(WaitFor([&] { return far.Count() == 200; })) << far.Count();
    link.Stop();
    for (uint32_t i = 0; i < 200; ++i) {
        EXPECT_EQ(far.sequences[i], i);
        EXPECT_NE(far.threads[i], std::this_thread::get_id());
        EXPECT_GE(far.arrivals[i] - sent[i], delay) << i;
    }
    EXPECT_EQ(link.Delivered(), 200u);
}

// Packets sent from another thread all along, Stop in the middle: nothing
// arrives once Stop has returned, whatever was still on its way.
TEST(ImpairedLink, NothingArrivesAfterStopReturns)
{
    for (const ImpairmentFigures figures :
         {ImpairmentFigures{}, ImpairmentFigures{10, 10, 10, 0, 2, 4}, ImpairmentFigures{0, 0, 0, 1, 0, 4}}) {
        std::atomic<bool> stopped{false};
        std::atomic<uint32_t> arrived{0};
        std::atomic<uint32_t> afterStop{0};
        ImpairedLink link(figures, [&](uint8_t*, uint32_t, bool) {
            arrived.fetch_add(1);
            if (stopped.load())
                afterStop.fetch_add(1);
        });
        std::atomic<bool> sending{true};
        std::atomic<uint32_t> sentAfterStop{0};
        std::thread sender([&] {
            for (uint32_t i = 0; sending.load(); ++i) {
                SendSequence(link, i);
                if (stopped.load())
                    sentAfterStop.fetch_add(1);
                std::this_thread::yield();
            }
        });
        EXPECT_TRUE(WaitFor([&] { return arrived.load() >= 100; }));
        link.Stop();
        stopped.store(true);
        const uint32_t atStop = link.Delivered();
        EXPECT_TRUE(WaitFor([&] { return sentAfterStop.load() >= 100; }));
        sending.store(false);
        sender.join();
        EXPECT_EQ(afterStop.load(), 0u) << figures.lossPercent << " % loss, " << figures.delayMs << " ms";
        EXPECT_EQ(link.Delivered(), atStop);
    }
}

// Stop drops what is still waiting rather than waiting for it.
TEST(ImpairedLink, StopDropsWhatIsStillOnItsWay)
{
    FarEnd far;
    ImpairedLink link(ImpairmentFigures{0, 0, 0, 10000, 0, 1}, far.Deliver());
    for (uint32_t i = 0; i < 10; ++i)
        SendSequence(link, i);
    link.Stop();
    link.Stop();
    SendSequence(link, 10);
    EXPECT_EQ(far.Count(), 0u);
    EXPECT_EQ(link.Counts().offered, 10u) << "nothing is taken after Stop";
}

// A sender records what the link takes (the capture file) through the
// link's `taken`: each packet the link counts is recorded once, and none
// sent after Stop, impairing or not.
TEST(ImpairedLink, WhatTheLinkTakesIsWhatItCountsAndNothingAfterStop)
{
    for (const ImpairmentFigures& figures : {ImpairmentFigures{}, ImpairmentFigures{0, 0, 0, 10000, 0, 1}}) {
        SCOPED_TRACE(figures.delayMs);
        FarEnd far;
        ImpairedLink link(figures, far.Deliver());
        uint32_t taken = 0;
        uint8_t packet[4] = {0, 0, 0, 1};
        for (int i = 0; i < 5; ++i)
            link.Send(packet, sizeof packet, false, [&] { ++taken; });
        link.Stop();
        link.Send(packet, sizeof packet, false, [&] { ++taken; });
        EXPECT_EQ(taken, 5u);
        EXPECT_EQ(link.Counts().offered, taken);
    }
}

} // namespace
