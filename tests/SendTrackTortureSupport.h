#pragma once
// What the torture cases of the two video send tracks (camera and external
// input) share: an observer that calls back into its track from the source
// channel's reports, and the control calls both kinds take.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ProcessDefaults.h"
#include "TortureSupport.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "kodo/testing.h"
#include "zeq/IZeqLocalVideoTrack.h"
#include "zeq/IZeqLocalVideoTrackObserver.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqMediaSession.h"
#include "zeq/IZeqMediaTransport.h"
#include "zeq/ZeqClientApi.h"
#include "zeq/ZeqLocalVideoRecords.h"
#include "zeq/ZeqTrackEventRecords.h"
#include "zeq/ZeqTrackVocabulary.h"

namespace zeqtest {

// Sets, reads and sends what reaches the source channel.
inline void SetEngineOptions(zeq::IZeqMediaTrack* track, uint32_t round)
{
    uint8_t flag = static_cast<uint8_t>(round & 1);
    (void)track->SetOption(zeq::ZeqTrackOption_EnableCVO, &flag, 1);
    uint8_t sending = 1;
    (void)track->SetOption(zeq::ZeqTrackOption_SendingData, &sending, 1);
    uint64_t identity = (uint64_t{2} << 32) | (40 + round % 3);
    (void)track->SetOption(zeq::ZeqTrackOption_ZEQIdentity, &identity, sizeof identity);
}

inline void GetEngineOptions(zeq::IZeqMediaTrack* track)
{
    uint32_t words[3] = {};
    (void)track->GetOption(zeq::ZeqTrackOption_Bandwidth, words, sizeof words);
    uint8_t perf[64] = {};
    (void)track->GetOption(zeq::ZeqTrackOption_DynamicPerf, perf, 4);
    zeq::_tagVideoEncodeConfiguration configuration{};
    (void)track->GetOption(zeq::ZeqTrackOption_VideoEncodeConfiguraion, &configuration, sizeof configuration);
}

inline void SendEngineEvents(zeq::IZeqMediaTrack* track)
{
    zeq::ZeqTrackUpLinkStat stat{1, 2, 3, 0, 500000, 0};
    (void)track->SendEvent(zeq::ZeqTrackEvent_UpLinkStat, &stat, sizeof stat);
    zeq::ZeqTrackForceKeyFrameInfo request{};
    request.bInstant = true;
    (void)track->SendEvent(zeq::ZeqTrackEvent_ForceKeyFrame, &request, sizeof request);
}

// An application's observer that, from inside each encoded-size and frame
// rate report, sets an option, reads one, sends an event or stops its
// track, by turns; and that may hold a reference of the track, which it
// gives up from inside the next report once told to (the last one, when
// nobody else holds the track any more).
class CallingBackVideoObserver : public zeq::IZeqLocalVideoTrackObserver {
public:
    void Watch(zeq::IZeqMediaTrack* track) { m_track.store(track); }
    // Takes a reference that the next report gives up.
    void HoldUntilNextReport(zeq::IZeqMediaTrack* track)
    {
        track->AddRef();
        if (zeq::IZeqMediaTrack* old = m_held.exchange(track))
            old->Release();
    }
    // For the end of a case: the reference no report gave up.
    void GiveUp()
    {
        if (zeq::IZeqMediaTrack* held = m_held.exchange(nullptr))
            held->Release();
    }
    [[nodiscard]] uint32_t Calls() const { return m_calls.load(); }

    ZEQRESULT OnEncoderStateChanged(zeq::IZeqMediaTrack*, int32_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnEncodedResolutionUpdate(uint32_t, uint32_t) override { return CallBack(); }
    ZEQRESULT OnEncodedFrameRateUpdate(uint32_t) override { return CallBack(); }
    ZEQRESULT OnStreamBandwidthUpdate(zeq::ZeqStreamBandwidthInfo*) override { return CallBack(); }
    ZEQRESULT OnEncoderError(zeq::IZeqMediaTrack*, int32_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnProcessingOutputChanged(kodo::tagVyrVideoSizeInfo*) override { return ZEQ_S_OK; }
    ZEQRESULT OnGestureDetectionResult(int32_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnBrbResult(bool) override { return ZEQ_S_OK; }

private:
    ZEQRESULT CallBack()
    {
        const uint32_t n = m_calls.fetch_add(1);
        if (zeq::IZeqMediaTrack* held = m_held.exchange(nullptr)) {
            held->Release();
            return ZEQ_S_OK;
        }
        zeq::IZeqMediaTrack* track = m_track.load();
        if (!track)
            return ZEQ_S_OK;
        switch (n % 4) {
        case 0:
            SetEngineOptions(track, n);
            break;
        case 1:
            GetEngineOptions(track);
            break;
        case 2:
            SendEngineEvents(track);
            break;
        default:
            (void)track->Stop();
            break;
        }
        return ZEQ_S_OK;
    }

    std::atomic<zeq::IZeqMediaTrack*> m_track{nullptr};
    std::atomic<zeq::IZeqMediaTrack*> m_held{nullptr};
    std::atomic<uint32_t> m_calls{0};
};

// An encoded size and a frame rate report on every live source channel, on
// the channel's own thread.
inline void RaiseSourceReports(uint32_t round)
{
    for (const kodo::testing::SourceChannelReport& channel : kodo::testing::SourceChannels()) {
        kodo::testing::SourceNotification size;
        size.a = 1;
        size.b = ((320u + round % 2 * 320u) << 16) | (180u + round % 2 * 180u);
        (void)kodo::testing::RaiseSourceNotification(channel.channel, size);
        kodo::testing::SourceNotification fps;
        fps.a = 2;
        fps.b = 15 + round % 16;
        (void)kodo::testing::RaiseSourceNotification(channel.channel, fps);
    }
}

// A transport that lets every packet go.
class DiscardingTransport : public zeq::IZeqMediaTransport {
public:
    ZEQRESULT SendRTPPacket(zeq::IZeqMediaPackage*) override { return ZEQ_S_OK; }
    ZEQRESULT SendRTCPPacket(zeq::IZeqMediaPackage*) override { return ZEQ_S_OK; }
};

// Several send tracks of one kind (`Track`), each started in a session of
// its own with a calling-back observer, in slots that a call may empty and
// refill, while a thread raises the source channels' reports. The
// observers live as long as the case, since a track that a report lets go
// may still be calling one.
template <class Track>
class SendTrackTorture : public ProcessDefaultsTest {
protected:
    static constexpr size_t kTracks = 3;

    struct TrackBox {
        TrackBox(zeq::IZeqMediaSession* in, Track* made, CallingBackVideoObserver& calling,
                 CallingBackVideoObserver& other)
            : session(in), track(made), callingBack(calling), passing(other)
        {}
        ~TrackBox()
        {
            track->Release();
            session->Release();
        }
        TrackBox(const TrackBox&) = delete;
        TrackBox& operator=(const TrackBox&) = delete;

        zeq::IZeqMediaSession* const session;
        Track* const track;
        CallingBackVideoObserver& callingBack;
        CallingBackVideoObserver& passing;
    };
    using Box = std::shared_ptr<TrackBox>;

    virtual ZEQRESULT CreateTrack(Track** track) = 0;
    // What a track of the kind is given before it starts.
    virtual void Prepare(Track*) {}

    void SetUp() override
    {
        corekit::set_external_trace_mask(0); // the lines are not what is tested here
        ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
        ASSERT_EQ(ZeqCreateMediaEngineEx(&engine, false, 101, false), ZEQ_S_OK);
        for (auto& slot : slots)
            std::atomic_store(&slot, MakeBox());
    }
    void TearDown() override
    {
        StopReports();
        Torture({}).Watched("release of the tracks", [this] {
            for (auto& slot : slots)
                std::atomic_store(&slot, Box());
            for (CallingBackVideoObserver& observer : observers)
                observer.GiveUp();
        });
        corekit::testing::WaitThread0Idle();
        engine->Release();
        EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
        EXPECT_EQ(kodo::testing::LiveSourceChannels(), 0);
    }

    CallingBackVideoObserver& NewObserver()
    {
        std::lock_guard<std::mutex> lock(observersMutex);
        return observers.emplace_back();
    }

    // A started track in a session, its observers added.
    Box MakeBox()
    {
        zeq::IZeqMediaSession* in = nullptr;
        EXPECT_EQ(engine->CreateMediaSession(zeq::ZeqSessionType_Video, &in), ZEQ_S_OK);
        EXPECT_EQ(in->SetTransport(&transport), ZEQ_S_OK);
        Track* made = nullptr;
        EXPECT_EQ(CreateTrack(&made), ZEQ_S_OK);
        auto box = std::make_shared<TrackBox>(in, made, NewObserver(), NewObserver());
        box->callingBack.Watch(made);
        EXPECT_EQ(made->AddObserver(static_cast<zeq::IZeqLocalVideoTrackObserver*>(&box->callingBack)), ZEQ_S_OK);
        EXPECT_EQ(in->AddTrack(made), ZEQ_S_OK);
        Prepare(made);
        // The observer may stop the track from a report before its start is
        // done: the Stop wins and the start answers so.
        const ZEQRESULT started = made->Start(true);
        EXPECT_TRUE(started == ZEQ_S_OK || started == ZEQ_E_INVALIDSTATUS) << started;
        return box;
    }
    Box Pick(uint32_t round) const { return std::atomic_load(&slots[round % kTracks]); }

    // Empties a slot for a new track and uninitialises the old one while
    // other threads may still be calling it; the last of them releases it.
    void Recycle(uint32_t round)
    {
        const Box old = std::atomic_exchange(&slots[round % kTracks], MakeBox());
        EXPECT_EQ(old->track->UnInit(), ZEQ_S_OK);
    }
    // Empties a slot and leaves the old track's last reference to its
    // observer, which gives it up from inside the next report.
    void LeaveToTheObserver(uint32_t round)
    {
        Box old = std::atomic_exchange(&slots[round % kTracks], MakeBox());
        old->callingBack.HoldUntilNextReport(old->track);
    }

    // The calls every send track takes, on a track picked by the round.
    std::vector<TortureCall> CommonCalls()
    {
        auto on = [this](void (*call)(TrackBox&, uint32_t)) {
            return [this, call](uint32_t round) { call(*Pick(round), round); };
        };
        return {
            {"Start", on([](TrackBox& b, uint32_t) { (void)b.track->Start(true); })},
            {"Stop", on([](TrackBox& b, uint32_t) { (void)b.track->Stop(); })},
            {"SetOption", on([](TrackBox& b, uint32_t round) { SetEngineOptions(b.track, round); })},
            {"GetOption", on([](TrackBox& b, uint32_t) { GetEngineOptions(b.track); })},
            {"SendEvent", on([](TrackBox& b, uint32_t) { SendEngineEvents(b.track); })},
            {"AddObserver/RemoveObserver", on([](TrackBox& b, uint32_t) {
                 auto* observer = static_cast<zeq::IZeqLocalVideoTrackObserver*>(&b.passing);
                 (void)b.track->AddObserver(observer);
                 (void)b.track->RemoveObserver(observer);
             })},
            {"RemoveTrack/AddTrack", on([](TrackBox& b, uint32_t) {
                 (void)b.session->RemoveTrack(b.track);
                 (void)b.session->AddTrack(b.track);
             })},
            {"UnInit and Release", [this](uint32_t round) { Recycle(round); }},
            {"Release from a report", [this](uint32_t round) { LeaveToTheObserver(round); }},
        };
    }

    // The teardown beside observers calling back.
    std::vector<TortureCall> TeardownCalls()
    {
        return {
            {"Stop/Start", [this](uint32_t round) {
                 const Box box = Pick(round);
                 (void)box->track->Stop();
                 (void)box->track->Start(true);
             }},
            {"UnInit and Release", [this](uint32_t round) { Recycle(round); }},
            {"Release from a report", [this](uint32_t round) { LeaveToTheObserver(round); }},
        };
    }

    void StartReports()
    {
        reporter = std::thread([this] {
            for (uint32_t round = 0; !stop.load(); ++round) {
                RaiseSourceReports(round);
                std::this_thread::yield();
            }
        });
    }
    void StopReports()
    {
        stop.store(true);
        if (reporter.joinable())
            reporter.join();
    }

    // The calls under the reports, with `extra` on a thread of its own
    // (the pictures of a track that takes them from the application).
    void RunUnderReports(std::vector<TortureCall> calls, int threads)
    {
        StartReports();
        Torture torture(std::move(calls));
        torture.Run(threads);
        StopReports();
        EXPECT_GT(torture.CallsMade(), 0u);
        uint32_t reported = 0;
        for (CallingBackVideoObserver& observer : observers)
            reported += observer.Calls();
        EXPECT_GT(reported, 0u);
    }

    DiscardingTransport transport;
    zeq::IZeqMediaEngine* engine = nullptr;
    Box slots[kTracks];
    std::mutex observersMutex;
    std::deque<CallingBackVideoObserver> observers;
    std::thread reporter;
    std::atomic<bool> stop{false};
};

} // namespace zeqtest
