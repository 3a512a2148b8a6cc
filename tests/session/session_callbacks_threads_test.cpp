/*
 * Runs the session's callbacks on several threads against changes made by the application, to show
 * that events stay whole and references balance. The first test copies the callback pointers out,
 * starts three threads that loop until a stop flag is set, and meanwhile binds and unbinds tracks
 * on the main thread; the results are examined after all threads are joined. The second test lets
 * four threads ask a fresh session for its packet queriers at the same moment.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "SessionTestSupport.h"
#include "fakes/EventRecordingTrack.h"
#include "fakes/FakeRTPChannel.h"

namespace {

using zeqtest::EventRecordingTrack;

// The tracks, the channel and the observer are members, so they are still alive when the session
// drops its last references to them.
class SessionCallbackThreads : public zeqtest::RecordingSessionTest {
protected:
    zeqtest::FakeRTPChannel channel;
    zeqtest::RecordingTransmitterObserver observer;
    std::vector<std::unique_ptr<EventRecordingTrack>> tracks;
};

// The stack calls every callback on threads of its own while the
// application binds and unbinds sending tracks and changes its observers:
// every event reaches a live track whole, and every reference the session
// took is given back.
TEST_F(SessionCallbackThreads, CallbacksWhileTracksComeAndGo)
{
    Make();
    client.channel = &channel;
    // Labels run 0, 1, 2, 0, 1, 2. The reference taken here is the one that must remain when the
    // session is gone.
    for (uint32_t i = 0; i < 6; ++i) {
        tracks.push_back(std::make_unique<EventRecordingTrack>(zeq::ZeqTrackType_Video, 1, i % 3));
        tracks.back()->AddRef();
    }
    zeq::ZeqQosConfig on{3, 1, 0, 0, 0};
    ASSERT_EQ(session->SetOption(zeq::ZeqSessionOption_EnableQOS, &on, sizeof(on)), ZEQ_S_OK);
    // Setting the QoS option has filled in the filter, so it can be read now. The pointers are
    // copied before any thread starts, so the threads need not read the fields of the shared
    // client and request.
    velo::IMediaSessionFilter* filter = client.qos.pFilter;
    velo::INetworkStatusObserver* network = request.params.pNetworkStatusObserver;
    velo::ISendingFilterSink* sending = client.sendingFilterSink;
    velo::IRTPSessionConfigObserver* config = client.configObserver;
    velo::IRTPPayloadSpecificIndicationSink* indications = client.indicationSink;
    velo::IRTPSimulcastResponseCallback* responses = client.simulcastResponse;

    std::atomic<bool> stop{false};
    std::vector<std::thread> stack;
    stack.emplace_back([&] {
        const uint8_t vids[2] = {1, 2};
        for (uint32_t i = 0; !stop; ++i) {
            network->OnAdjustment(velo::NetworkStatus{1, 100, 0, 2, 3, 0.1f});
            network->NotifyStreamBandwidth(velo::StreamIdInfo_{i % 3, 1, vids, 2}, 500);
            network->OnReceiverBandwidthUpdate(i);
        }
    });
    stack.emplace_back([&] {
        alignas(8) uint8_t record[28] = {};
        for (uint32_t i = 0; !stop; ++i) {
            uint32_t value = 0;
            (void)filter->QueryRequirement(velo::IMediaSessionFilter::QUERY_MAX_BANDWIDTH, value,
                                           *reinterpret_cast<AdaptiveAudioBWConfig*>(record));
            sending->OnSendingFiltered(
                velo::StreamIdInfo_{i % 3, 0, nullptr, 0}, velo::FilterResult_Filtered, 1, nullptr, 0);
            sending->OnSendingStatusChanged(velo::StreamIdInfo_{i % 3, 2, nullptr, 0}, 1, 2, 3);
            // Alternates between 1000 and 1001, so that each call brings a changed size.
            config->OnMaxRTPPayloadSizeUpdated(1000 + i % 2);
        }
    });
    stack.emplace_back([&] {
        for (uint32_t i = 0; !stop; ++i) {
            velo::PLIInfo info{0, 1, 0, i, {}};
            (void)indications->OnPictureLossIndication(1, 2, &info);
            (void)indications->OnActiveSpeakerIndication({i});
            (void)config->OnPeloDredRecommended(i % 2 == 0);
            (void)responses->OnSubscribe(nullptr, 0);
        }
    });

    // An even round binds a track and the next round unbinds the same one: round 8 takes index 8 %
    // 6 = 2 and round 9 takes (9 - 1) % 6 = 2. Even rounds land on tracks 0, 2 and 4, which carry
    // labels 0, 2 and 1. Round 299 is odd, so the loop ends on an unbind.
    for (int round = 0; round < 300; ++round) {
        EventRecordingTrack& track = *tracks[round % tracks.size()];
        if (round % 2 == 0)
            EXPECT_EQ(session->AddTrack(&track), ZEQ_S_OK);
        else
            (void)session->RemoveTrack(tracks[(round - 1) % tracks.size()].get());
        // The steps of 7 and 11 do not line up with each other, so an add may meet an observer
        // already there and a remove one that is absent; the results are therefore not checked.
        if (round % 7 == 0)
            (void)Interface()->AddObserver(&observer);
        if (round % 11 == 0)
            (void)Interface()->RemoveObserver(&observer);
    }
    stop = true;
    for (std::thread& t : stack)
        t.join();

    for (auto& track : tracks) {
        for (const EventRecordingTrack::Event& event : track->Events()) {
            // Stream info takes 32 bytes and a status change 16; the two other kinds sent here,
            // uplink statistics and filter results, both take 24.
            const uint32_t size = event.event == zeq::ZeqTrackEvent_StreamInfo             ? 32
                                  : event.event == zeq::ZeqTrackEvent_SendingStatusChanged ? 16
                                                                                           : 24;
            EXPECT_EQ(event.size, size) << event.event;
            EXPECT_EQ(event.data.size(), size);
        }
    }
    session->Release();
    // Cleared so that nothing uses the session after the test has given up its reference.
    session = nullptr;
    for (auto& track : tracks)
        EXPECT_EQ(track->GetRefCount(), 1u) << "the session gave back every reference";
}

// Two first requests for a direction's querier at once make one querier.
TEST_F(SessionCallbackThreads, ConcurrentFirstQuerierRequestsShareOne)
{
    Make();
    // The race exists just once in a session's life, at the first request, so each attempt needs a
    // new session.
    for (int attempt = 0; attempt < 20; ++attempt) {
        auto* s = new zeq::CZeqMediaSession(zeq::ZeqSessionType_Video, 7);
        s->AddRef();
        ASSERT_EQ(s->Init(), ZEQ_S_OK);
        std::atomic<bool> go{false};
        zeq::IZeqRTPPacketQuerier* got[4] = {};
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i)
            threads.emplace_back([&, i] {
                // The threads spin until all four exist, which brings their calls close together.
                while (!go) {
                }
                EXPECT_EQ(
                    s->GetRTPPacketQuerier(i % 2 ? zeq::eStreamDirection_Receive : zeq::eStreamDirection_Send, &got[i]),
                    ZEQ_S_OK);
            });
        go = true;
        for (std::thread& t : threads)
            t.join();
        // Even slots asked for the send direction and odd ones for receive: equal within a
        // direction, different across the two. Each thread wrote its own slot, and the joins make
        // the slots readable here.
        EXPECT_EQ(got[0], got[2]);
        EXPECT_EQ(got[1], got[3]);
        EXPECT_NE(got[0], got[1]);
        s->Release();
    }
}

} // namespace
