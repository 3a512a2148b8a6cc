// Re-entry rows of the local screen-share track as a caller: the session's
// transport, which the track's frames reach through the encoder on the
// frame's own thread, on both roads of the share (the screen captured frame
// by frame, and pictures the application pushes through the external
// inputter), and an external renderer, which gets each captured picture
// from the capture engine.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "ShareSessionSupport.h"
#include "fakes/FakeExternalRenderer.h"
#include "reentry/ReentryTable.h"
#include "zeq/IZeqExternalInputter.h"
#include "zeq/ZeqTrackVocabulary.h"

namespace {

using zeqtest::reentry::Action;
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
        if (probe.Enter())
            share.Act(action, [&] { EXPECT_EQ(share.session->SetTransport(nullptr), ZEQ_S_OK); });
        probe.Leave();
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
        if (probe.Enter())
            m_act();
        probe.Leave();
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

} // namespace
