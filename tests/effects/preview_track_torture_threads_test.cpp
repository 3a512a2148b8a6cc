// Preview tracks under torture: application threads loop over the control
// calls while the stand-in's capture engines make real pictures on their
// threads, which reach a render window, the window-less renderer and an
// external renderer through the track's processing object. The external
// renderer calls back into its track from every picture, and a capture
// observer does from every notification. The track takes one
// state-changing call at a time (start, stop, camera, format, the options
// that change what a start does, UnInit), so the application threads make
// those under a lock of the track's box, as an application must; queries,
// the call id, observers and renderers run beside them. A call that never
// returns fails the case through the watchdog.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "PreviewTrackSupport.h"
#include "TortureSupport.h"
#include "zeq/IZeqExternalRenderer.h"
#include "zeq/ZeqTrackVocabulary.h"

namespace zeqtest {
namespace {

// The calls a callback makes on its track: the call id, two queries and
// a render window's size report.
void QueryFromCallback(zeq::CZeqVideoPreviewTrack* track, uint32_t n)
{
    char cid[] = "cb-0";
    cid[3] = static_cast<char>('0' + n % 3);
    (void)track->SetOption(zeq::ZeqTrackOption_Cid, cid, sizeof cid);
    zeq::ZeqTrackState state{};
    (void)track->GetTrackState(state);
    uint8_t windowLess = 0;
    (void)track->GetOption(zeq::ZeqTrackOption_VideoWindowLessRender, &windowLess, 1);
}

// An external renderer that, from inside every picture, calls its track.
class CallingBackRenderer : public zeq::IZeqExternalRenderer {
public:
    void Watch(zeq::CZeqVideoPreviewTrack* track) { m_track.store(track); }
    [[nodiscard]] uint32_t Calls() const { return m_calls.load(); }

    ZEQRESULT IsPushModeSupport(bool& supported) override
    {
        supported = true;
        return ZEQ_S_OK;
    }
    ZEQRESULT RenderMediaData(zeq::IZeqMediaPackage*) override
    {
        const uint32_t n = m_calls.fetch_add(1);
        zeq::CZeqVideoPreviewTrack* track = m_track.load();
        if (!track)
            return ZEQ_S_OK;
        QueryFromCallback(track, n);
        zeq::_tagRenderWindowInfo info{320 + n % 2 * 320, 180 + n % 2 * 180, 1.0f};
        (void)track->SetRenderWindowInfo(this, &info);
        return ZEQ_S_OK;
    }
    ZEQRESULT RenderMediaData(int64_t, zeq::ZeqMediaFormatType, void*, uint8_t*, uint32_t) override
    {
        return ZEQ_S_OK;
    }
    ZEQRESULT IsPullModeSupport(bool& supported) override
    {
        supported = false;
        return ZEQ_S_OK;
    }
    ZEQRESULT RegisterRequestAnswerer(zeq::IZeqExternalRenderAnswerer*) override { return ZEQ_S_OK; }
    ZEQRESULT UnregisterRequestAnswerer() override { return ZEQ_S_OK; }

private:
    std::atomic<zeq::CZeqVideoPreviewTrack*> m_track{nullptr};
    std::atomic<uint32_t> m_calls{0};
};

// A capture observer that, from inside every notification, calls its track
// and adds and removes another observer.
class CallingBackObserver : public RecordingCaptureObserver {
public:
    explicit CallingBackObserver(Log& log) : RecordingCaptureObserver("calling", log), m_passing("passing", log) {}
    void Watch(zeq::CZeqVideoPreviewTrack* track) { m_track.store(track); }
    [[nodiscard]] uint32_t Calls() const { return m_calls.load(); }

    ZEQRESULT OnStarted(zeq::IZeqMediaTrack*, int32_t, int64_t) override { return CallBack(); }
    ZEQRESULT OnCaptureResolutionChanged(zeq::IZeqMediaTrack*, unsigned long, unsigned long) override
    {
        return CallBack();
    }
    ZEQRESULT OnCaptureFPSChanged(zeq::IZeqMediaTrack*, unsigned long) override { return CallBack(); }
    ZEQRESULT OnCameraRuntimeDie(zeq::IZeqMediaTrack*, uint32_t) override { return CallBack(); }
    ZEQRESULT OnCameraNoAuth(zeq::IZeqMediaTrack*) override { return CallBack(); }
    ZEQRESULT OnCameraResume(zeq::IZeqMediaTrack*) override { return CallBack(); }

private:
    ZEQRESULT CallBack()
    {
        const uint32_t n = m_calls.fetch_add(1);
        zeq::CZeqVideoPreviewTrack* track = m_track.load();
        if (!track)
            return ZEQ_S_OK;
        QueryFromCallback(track, n);
        (void)track->AddObserver(static_cast<zeq::IZeqMediaCaptureObserver*>(&m_passing));
        (void)track->RemoveObserver(static_cast<zeq::IZeqMediaCaptureObserver*>(&m_passing));
        return ZEQ_S_OK;
    }

    RecordingCaptureObserver m_passing;
    std::atomic<zeq::CZeqVideoPreviewTrack*> m_track{nullptr};
    std::atomic<uint32_t> m_calls{0};
};

// A started track with its renderers and observers; `app` serialises the
// state-changing calls. The last holder releases the track, before the
// renderers and observers it may still name go.
struct TrackBox {
    TrackBox() : callingBack(log) {}
    ~TrackBox()
    {
        if (track) {
            EXPECT_EQ(track->Release(), 0u);
        }
    }
    TrackBox(const TrackBox&) = delete;
    TrackBox& operator=(const TrackBox&) = delete;

    RecordingCaptureObserver::Log log;
    CallingBackObserver callingBack;
    RecordingCaptureObserver passing{"passing", log};
    CallingBackRenderer renderer;
    CallingBackRenderer moving;
    int window = 0;
    int movingWindow = 0;
    std::mutex app;
    zeq::CZeqVideoPreviewTrack* track = nullptr;
};
using Box = std::shared_ptr<TrackBox>;

class PreviewTrackTortureThreads : public PreviewTrackTest {
protected:
    static constexpr size_t kTracks = 2;

    void SetUp() override
    {
        PreviewTrackTest::SetUp();
        corekit::set_external_trace_mask(0); // the lines are not what is tested here
        kodo::testing::SetManualPacing(nullptr, false);
        cameras[0] = CameraDevice(0);
        cameras[1] = CameraDevice(1);
        ASSERT_NE(cameras[0], nullptr);
        ASSERT_NE(cameras[1], nullptr);
        for (auto& slot : slots)
            std::atomic_store(&slot, MakeBox(7));
    }
    void TearDown() override
    {
        StopRaising();
        Torture({}).Watched("release of the tracks", [this] {
            for (auto& slot : slots)
                std::atomic_store(&slot, Box());
        });
        for (zeq::IZeqMediaDevice* camera : cameras)
            if (camera)
                camera->Release();
        PreviewTrackTest::TearDown();
    }

    // A started track at the smallest, slowest pictures, with a window, the
    // window-less renderer, the calling-back renderer and observer.
    Box MakeBox(uint32_t callId)
    {
        auto box = std::make_shared<TrackBox>();
        box->track = new zeq::CZeqVideoPreviewTrack();
        box->track->AddRef();
        EXPECT_EQ(box->track->init(callId), ZEQ_S_OK);
        box->callingBack.Watch(box->track);
        box->renderer.Watch(box->track);
        box->moving.Watch(box->track);
        EXPECT_EQ(box->track->AddObserver(static_cast<zeq::IZeqMediaCaptureObserver*>(&box->callingBack)),
                  ZEQ_S_OK);
        zeq::_tagVideoRawFormat small{};
        small.eRawType = 1;
        small.iWidth = 320;
        small.iHeight = 180;
        small.fFrameRate = 30.0f;
        EXPECT_EQ(box->track->SetCaptureFormat(&small), ZEQ_S_OK);
        EXPECT_EQ(box->track->AddRenderWindow(&box->window), ZEQ_S_OK);
        uint8_t on = 1;
        EXPECT_EQ(box->track->SetOption(zeq::ZeqTrackOption_VideoWindowLessRender, &on, 1), ZEQ_S_OK);
        zeq::_tagVideoRawFormat format{};
        format.eRawType = 1;
        EXPECT_EQ(box->track->AddExternalRenderer(&box->renderer, &format), ZEQ_S_OK);
        EXPECT_EQ(box->track->Start(true), ZEQ_S_OK);
        return box;
    }
    Box Pick(uint32_t round) const { return std::atomic_load(&slots[round % kTracks]); }

    // A state-changing call, one at a time per track.
    template <class F>
    void Serialised(uint32_t round, F&& fn)
    {
        const Box box = Pick(round);
        std::lock_guard<std::mutex> lock(box->app);
        fn(*box);
    }

    // Empties a slot for a new track and uninitialises the old one while
    // other threads may still be calling it; the last of them releases it.
    void Recycle(uint32_t round)
    {
        const Box old = std::atomic_exchange(&slots[round % kTracks], MakeBox(20 + round % 5));
        std::lock_guard<std::mutex> lock(old->app);
        EXPECT_EQ(old->track->UnInit(), ZEQ_S_OK);
    }

    // Engine callbacks on the running engines' threads, beside the pictures.
    void StartRaising()
    {
        raiser = std::thread([this] {
            for (uint32_t round = 0; !stop.load(); ++round) {
                (void)kodo::testing::RaiseEngineCallback(nullptr, kodo::testing::EngineCallback::RuntimeDie, round);
                (void)kodo::testing::RaiseEngineCallback(nullptr, kodo::testing::EngineCallback::NoAuth);
                (void)kodo::testing::RaiseEngineCallback(nullptr, kodo::testing::EngineCallback::Resume);
                std::this_thread::yield();
            }
        });
    }
    void StopRaising()
    {
        stop.store(true);
        if (raiser.joinable())
            raiser.join();
    }

    std::vector<TortureCall> Calls()
    {
        auto beside = [this](void (*call)(TrackBox&, uint32_t)) {
            return [this, call](uint32_t round) { call(*Pick(round), round); };
        };
        return {
            {"Start", [this](uint32_t round) { Serialised(round, [](TrackBox& b) { (void)b.track->Start(true); }); }},
            // The calls that end the capture come on one round in eight,
            // so that the pictures have time to flow between them.
            {"Stop", [this](uint32_t round) {
                 if (round % 8 == 0)
                     Serialised(round, [](TrackBox& b) { (void)b.track->Stop(); });
             }},
            {"Stop/SetCaptureDevice/SetCaptureFormat/Start", [this](uint32_t round) {
                 if (round % 8 != 1)
                     return;
                 Serialised(round, [this, round](TrackBox& b) {
                     (void)b.track->Stop();
                     (void)b.track->SetCaptureDevice(cameras[round % 2]);
                     int64_t quality[1] = {static_cast<int64_t>(round % 3)};
                     (void)b.track->SetOption(zeq::ZeqTrackOption_VideoQuality, quality, sizeof quality);
                     uint8_t async = static_cast<uint8_t>(round & 1);
                     (void)b.track->SetOption(zeq::ZeqTrackOption_CaptureStartAsync, &async, 1);
                     zeq::_tagVideoRawFormat small{};
                     small.eRawType = 1;
                     small.iWidth = 320;
                     small.iHeight = 180;
                     small.fFrameRate = 15.0f;
                     (void)b.track->SetCaptureFormat(&small);
                     (void)b.track->Start(true);
                 });
             }},
            {"UnInit and Release", [this](uint32_t round) {
                 if (round % 8 == 2)
                     Recycle(round);
             }},
            {"SetOption(Cid)/queries", beside([](TrackBox& b, uint32_t round) { QueryFromCallback(b.track, round); })},
            {"AddObserver/RemoveObserver", beside([](TrackBox& b, uint32_t) {
                 auto* observer = static_cast<zeq::IZeqMediaCaptureObserver*>(&b.passing);
                 (void)b.track->AddObserver(observer);
                 (void)b.track->RemoveObserver(observer);
             })},
            {"AddRenderWindow/RemoveRenderWindow", beside([](TrackBox& b, uint32_t) {
                 (void)b.track->AddRenderWindow(&b.movingWindow);
                 (void)b.track->RemoveRenderWindow(&b.movingWindow);
             })},
            {"AddExternalRenderer/RemoveExternalRenderer", beside([](TrackBox& b, uint32_t) {
                 zeq::_tagVideoRawFormat format{};
                 format.eRawType = 1;
                 (void)b.track->AddExternalRenderer(&b.moving, &format);
                 (void)b.track->RemoveExternalRenderer(&b.moving);
             })},
            {"VideoWindowLessRender off/on", beside([](TrackBox& b, uint32_t) {
                 uint8_t flag = 0;
                 (void)b.track->SetOption(zeq::ZeqTrackOption_VideoWindowLessRender, &flag, 1);
                 flag = 1;
                 (void)b.track->SetOption(zeq::ZeqTrackOption_VideoWindowLessRender, &flag, 1);
             })},
        };
    }

    zeq::IZeqMediaDevice* cameras[2] = {};
    Box slots[kTracks];
    std::thread raiser;
    std::atomic<bool> stop{false};
};

TEST_F(PreviewTrackTortureThreads, ControlCallsWhileTheEnginesCaptureAndCallbacksCallBack)
{
    StartRaising();
    Torture torture(Calls());
    torture.Run(4);
    StopRaising();
    EXPECT_GT(torture.CallsMade(), 0u);
    uint32_t pictures = 0;
    uint32_t notifications = 0;
    for (size_t i = 0; i < kTracks; ++i) {
        pictures += Pick(static_cast<uint32_t>(i))->renderer.Calls();
        notifications += Pick(static_cast<uint32_t>(i))->callingBack.Calls();
    }
    RecordProperty("pictures", static_cast<int>(pictures));
    RecordProperty("notifications", static_cast<int>(notifications));
    RecordProperty("calls", static_cast<int>(torture.CallsMade()));
}

} // namespace
} // namespace zeqtest
