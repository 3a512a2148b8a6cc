// Re-entry rows of the local screen-share track as a caller: the session's
// transport, which the track's frames reach through the encoder on the
// frame's own thread, on both roads of the share (the screen captured frame
// by frame, and pictures the application pushes through the external
// inputter), an external renderer, which gets each captured picture from
// the capture engine, and the capture-engine observer, to which the track
// passes on what its capture engine tells it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "Eventually.h"
#include "ScreenCaptureNotifySupport.h"
#include "ShareSessionSupport.h"
#include "fakes/FakeExternalRenderer.h"
#include "reentry/ReentryActing.h"
#include "reentry/ReentryTable.h"
#include "zeq/IZeqExternalInputter.h"
#include "zeq/ZeqTrackVocabulary.h"

namespace {

using zeqtest::reentry::Action;
using zeqtest::reentry::ActingCallback;
using zeqtest::reentry::Probe;

constexpr int kMostFrames = 200;
constexpr int32_t kBgra = 12;

enum class Road { Captured, Pushed };

// A share track of a screen-share session, sending, with the pictures of
// one road going in. The fixture of the share's session tests, driven from
// the row's run.
class ShareRoad : public zeqtest::ShareSessionTest {
public:
    explicit ShareRoad(Road road) : m_road(road) {}
    void TestBody() override {}
    using ShareSessionTest::session;
    using ShareSessionTest::track;
    using ShareSessionTest::transport;

    void Open()
    {
        SetUp();
        ASSERT_NE(track, nullptr);
        if (m_road == Road::Pushed) {
            ASSERT_EQ(track->GetExternalInputter(&m_inputter), ZEQ_S_OK);
            ASSERT_NE(m_inputter, nullptr);
        }
        ASSERT_EQ(track->Start(false), ZEQ_S_OK);
        ASSERT_NE(EncodeOneLayer(), nullptr);
    }
    // Frames go in until `done` holds; false when none made it.
    bool FeedUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < kMostFrames && !done(); ++i)
            Feed(static_cast<uint32_t>(i));
        return done();
    }
    void Close()
    {
        if (m_inputter) {
            // The one reference the track handed out.
            m_inputter->Release();
            m_inputter = nullptr;
        }
        TearDown();
    }

    // What the application does to the track from inside a callback. The
    // test's reference of the track is the application's last one.
    void Act(Action action, const std::function<void()>& removeSelf)
    {
        uint32_t words[3] = {};
        uint8_t sending = 1;
        switch (action) {
        case Action::DropLastReference:
            if (zeq::IZeqLocalScreenShareTrack* const held = std::exchange(track, nullptr))
                held->Release();
            break;
        case Action::UnInit:
            EXPECT_EQ(track->UnInit(), ZEQ_S_OK);
            break;
        case Action::Stop:
            (void)track->Stop();
            break;
        case Action::RemoveSelf:
            removeSelf();
            break;
        case Action::Getter:
            (void)track->GetOption(zeq::ZeqTrackOption_Bandwidth, words, sizeof words);
            break;
        case Action::Setter:
            (void)track->SetOption(zeq::ZeqTrackOption_SendingData, &sending, 1);
            break;
        }
    }

private:
    void Feed(uint32_t frame)
    {
        if (m_road == Road::Captured) {
            zeq::IShareCaptureEngine* const capturer = zeqtest::LiveCapturer();
            if (!capturer)
                return;
            clockMs += 40;
            setClock(clockMs);
            uint8_t whole = 1;
            (void)capturer->SetOption(3, &whole, 1);
            (void)capture(capturer, 0);
            return;
        }
        std::vector<uint8_t> pixels(
            size_t{zeqtest::kShareSessionWidth} * zeqtest::kShareSessionHeight * 4, static_cast<uint8_t>(frame * 13));
        zeq::_tagVideoRawFormat raw{
            kBgra, zeqtest::kShareSessionWidth, zeqtest::kShareSessionHeight, 25.0f, uint64_t{40} * frame, {}};
        (void)m_inputter->InputMediaData(
            0, zeq::ZeqMediaFormatVideoRaw, &raw, pixels.data(), static_cast<uint32_t>(pixels.size()));
    }

    const Road m_road;
    zeq::IZeqExternalInputter* m_inputter = nullptr;
};

const std::vector<Action> kTrackActions = {
    Action::DropLastReference, Action::UnInit, Action::Stop, Action::RemoveSelf, Action::Getter, Action::Setter};

// The first packet of the share takes the action inside the transport.
void RunTransport(Road road, Action action)
{
    ShareRoad share(road);
    ASSERT_NO_FATAL_FAILURE(share.Open());
    Probe probe;
    share.transport.onRTP = [&](uint8_t*, uint32_t) {
        zeqtest::reentry::ActOnce(
            probe, [&] { share.Act(action, [&] { EXPECT_EQ(share.session->SetTransport(nullptr), ZEQ_S_OK); }); });
    };
    EXPECT_TRUE(share.FeedUntil([&] { return probe.acted.load(); }));
    EXPECT_TRUE(probe.WaitActedAndReturned());
    share.Close();
}

ZEQ_REENTRY_ROW({"IZeqMediaTransport", "SendRTPPacket", "local screen-share track (captured screen)", kTrackActions, "",
                 [](Action action) { RunTransport(Road::Captured, action); }});
ZEQ_REENTRY_ROW({"IZeqMediaTransport", "SendRTPPacket", "local screen-share track (external input)", kTrackActions, "",
                 [](Action action) { RunTransport(Road::Pushed, action); }});

class ActingRenderer : public zeqtest::FakeExternalRenderer {
public:
    explicit ActingRenderer(std::function<void()> act) : FakeExternalRenderer(0), m_act(std::move(act)) {}
    ZEQRESULT RenderMediaData(zeq::IZeqMediaPackage*) override { return Render(); }
    ZEQRESULT RenderMediaData(int64_t, zeq::ZeqMediaFormatType, void*, uint8_t*, uint32_t) override { return Render(); }
    Probe probe;

private:
    ZEQRESULT Render()
    {
        zeqtest::reentry::ActOnce(probe, [&] { m_act(); });
        return ZEQ_S_OK;
    }
    std::function<void()> m_act;
};

// The first captured picture takes the action inside the renderer.
void RunRenderer(Road road, Action action)
{
    ShareRoad share(road);
    ASSERT_NO_FATAL_FAILURE(share.Open());
    ActingRenderer* self = nullptr;
    ActingRenderer renderer(
        [&] { share.Act(action, [&] { EXPECT_EQ(share.track->RemoveExternalRenderer(self), ZEQ_S_OK); }); });
    self = &renderer;
    ASSERT_EQ(share.track->AddExternalRenderer(&renderer, nullptr), ZEQ_S_OK);
    EXPECT_TRUE(share.FeedUntil([&] { return renderer.probe.acted.load(); }));
    EXPECT_TRUE(renderer.probe.WaitActedAndReturned());
    if (share.track && action != Action::RemoveSelf)
        (void)share.track->RemoveExternalRenderer(&renderer);
    share.Close();
}

ZEQ_REENTRY_ROW({"IZeqExternalRenderer", "RenderMediaData", "local screen-share track (captured screen)", kTrackActions,
                 "", [](Action action) { RunRenderer(Road::Captured, action); }});

// ---- the capture-engine observer, with the track as its caller ----

// The reports of the capture engine that the track passes on.
enum class Report { Status, Event, DisplaySize, Position };

// Takes the action in the first report of the row's kind the track passes
// on; the others pass.
class ActingShareObserver : public zeqtest::ScreenCaptureEventRecorder {
public:
    ActingShareObserver(ShareRoad& share, Report which, Action action)
        : m_share(share), m_which(which), m_acting(action)
    {}
    ZEQRESULT OnCaptureStatusChanged(zeq::IZeqMediaEventNotifier*, zeq::ZeqExternalCapturerStatus) override
    {
        return On(Report::Status);
    }
    ZEQRESULT OnCaptureEvent(zeq::IZeqMediaEventNotifier*, zeq::ZeqShareCaptureEvent event, int32_t, void*) override
    {
        return static_cast<int32_t>(event) == kRaisedEvent ? On(Report::Event) : ZEQ_S_OK;
    }
    ZEQRESULT OnCaptureDisplaySizeChanged(zeq::IZeqMediaEventNotifier*, zeq::_tagSize&) override
    {
        return On(Report::DisplaySize);
    }
    ZEQRESULT OnCapturePositionChanged(zeq::IZeqMediaEventNotifier*, int32_t, int32_t, int32_t, int32_t) override
    {
        return On(Report::Position);
    }
    Probe& probe() { return m_acting.probe(); }
    // An event the track passes on as it comes (neither size nor
    // user-interface state, which it keeps for itself).
    static constexpr int32_t kRaisedEvent = 4;

private:
    ZEQRESULT On(Report report)
    {
        if (report != m_which)
            return ZEQ_S_OK;
        m_acting.Deliver([this](Action action) {
            m_share.Act(action, [this] {
                EXPECT_EQ(m_share.track->RemoveObserver(static_cast<zeq::IZeqScreenCaptureEngineEventObserver*>(this)),
                          ZEQ_S_OK);
            });
        });
        return ZEQ_S_OK;
    }
    ShareRoad& m_share;
    const Report m_which;
    ActingCallback m_acting;
};

// The track's capture engine hears one notice of its capturer and passes
// it on to the observer.
void RunShareObserver(Report which, const deskcast::testing::NoticeRequest& notice, bool onCaptureThread, Action action)
{
    ShareRoad share(Road::Captured);
    ASSERT_NO_FATAL_FAILURE(share.Open());
    ActingShareObserver observer(share, which, action);
    // The start's own reports are told before the observer comes.
    corekit::testing::WaitSingletonThreadIdle(zeqtest::kShareCallbackThread);
    ASSERT_EQ(share.track->AddObserver(static_cast<zeq::IZeqScreenCaptureEngineEventObserver*>(&observer)), ZEQ_S_OK);
    // The capturer of an earlier case may still be on its way out.
    ASSERT_TRUE(zeqtest::Eventually([] { return zeqtest::LiveCapturer() != nullptr; }));
    zeq::IShareCaptureEngine* const capturer = zeqtest::LiveCapturer();
    ASSERT_NE(capturer, nullptr);
    // The stand-in answers -1 when the action took the capturer down before
    // it could answer; the probe tells whether the notice came.
    (void)zeqtest::RaiseNotice(capturer, notice, onCaptureThread);
    EXPECT_TRUE(observer.probe().WaitActedAndReturned());
    corekit::testing::WaitSingletonThreadIdle(zeqtest::kShareCallbackThread);
    if (share.track && action != Action::RemoveSelf)
        (void)share.track->RemoveObserver(static_cast<zeq::IZeqScreenCaptureEngineEventObserver*>(&observer));
    share.Close();
}

const std::vector<Action> kObserverActions = {
    Action::DropLastReference, Action::UnInit, Action::Stop, Action::RemoveSelf, Action::Getter, Action::Setter};
// No row for the status reports: the track's own capture start reports its
// status on the same thread at a time the row cannot tell from the report
// it raises, so the action could come inside the start's report.
ZEQ_REENTRY_ROW({"IZeqScreenCaptureEngineEventObserver", "OnCaptureEvent",
                 "local screen-share track (framework thread)", kObserverActions, "", [](Action action) {
                     RunShareObserver(Report::Event,
                                      zeqtest::Notice(zeqtest::kEvent, ActingShareObserver::kRaisedEvent, 1), true,
                                      action);
                 }});
ZEQ_REENTRY_ROW({"IZeqScreenCaptureEngineEventObserver", "OnCaptureDisplaySizeChanged",
                 "local screen-share track (callback thread)", kObserverActions, "",
                 [](Action action) {
                     RunShareObserver(
                         Report::DisplaySize, zeqtest::Notice(zeqtest::kDisplaySize, 640, 360), false, action);
                 }});
ZEQ_REENTRY_ROW({"IZeqScreenCaptureEngineEventObserver", "OnCapturePositionChanged",
                 "local screen-share track (callback thread)", kObserverActions, "",
                 [](Action action) {
                     RunShareObserver(
                         Report::Position, zeqtest::Notice(zeqtest::kPosition, 1, 2, 30, 40), false, action);
                 }});

} // namespace
