// Re-entry rows of what the camera reports of itself after the start, as
// the camera track (and, for the device events it passes on, the preview
// track) tells it on the capture engine's thread: the capture observer's
// device events (the camera died, lost its rights, was taken by another,
// came back, a property, a capability) and the render-thread observer's GL
// render error.
//
// The preview track registers render-thread observers too but tells them
// nothing: a GL render error of its camera only writes its line, so it has
// no row here.
#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

#include "reentry/ReentryActing.h"
#include "reentry/ReentryTable.h"
#include "reentry/ReentryVideoSendSupport.h"
#include "zeq/IZeqMediaCaptureObserver.h"
#include "zeq/IZeqRenderThreadObserver.h"
#include "zeq/IZeqVideoPreviewTrack.h"

namespace {

using zeqtest::reentry::Action;
using zeqtest::reentry::ActingCallback;
using zeqtest::reentry::ActOnSendTrack;
using zeqtest::reentry::CameraTrackCase;
using zeqtest::reentry::HeldSendTrack;
using zeqtest::reentry::VideoSendCall;
using Told = kodo::testing::EngineCallback;

// Takes the action inside whichever device event or render error comes
// first: the row raises one. `Track` is the camera or the preview track.
template <class Track>
class ActingCameraObserver : public zeq::IZeqMediaCaptureObserver, public zeq::IZeqRenderThreadObserver {
public:
    ActingCameraObserver(Action action, HeldSendTrack& held) : m_acting(action), m_held(held) {}
    ZEQRESULT OnStarted(zeq::IZeqMediaTrack*, int32_t, int64_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnCaptureResolutionChanged(zeq::IZeqMediaTrack*, unsigned long, unsigned long) override
    {
        return ZEQ_S_OK;
    }
    ZEQRESULT OnCaptureFPSChanged(zeq::IZeqMediaTrack*, unsigned long) override { return ZEQ_S_OK; }
    ZEQRESULT OnCaptureVideoTypeChanged(zeq::IZeqMediaTrack*, zeq::ZeqVideoRawType) override { return ZEQ_S_OK; }
    ZEQRESULT OnCaptureStartTime(uint64_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnCapturePhotoOutput(zeq::IZeqVideoSamplePackage*) override { return ZEQ_S_OK; }
    ZEQRESULT OnCameraRuntimeDie(zeq::IZeqMediaTrack*, uint32_t) override { return Acted(); }
    ZEQRESULT OnCameraErrorEvicted(zeq::IZeqMediaTrack*) override { return Acted(); }
    ZEQRESULT OnCameraNoAuth(zeq::IZeqMediaTrack*) override { return Acted(); }
    ZEQRESULT OnCameraProperty(kodo::tagCameraProperty*) override { return Acted(); }
    ZEQRESULT OnCameraResume(zeq::IZeqMediaTrack*) override { return Acted(); }
    ZEQRESULT OnSetCameraCapability(const char*, uint32_t, const char*, uint32_t) override { return Acted(); }
    ZEQRESULT OnGetCameraCapablity(const char*, uint32_t, uint32_t) override { return Acted(); }
    ZEQRESULT OnNotifyGLRenderError(zeq::IZeqMediaTrack*) override { return Acted(); }

    zeqtest::reentry::Probe& probe() { return m_acting.probe(); }
    // Registers (or takes off) the observer in the view the row walks.
    bool renderThread = false;
    ZEQRESULT AddTo(Track& track)
    {
        return renderThread ? track.AddObserver(static_cast<zeq::IZeqRenderThreadObserver*>(this))
                            : track.AddObserver(static_cast<zeq::IZeqMediaCaptureObserver*>(this));
    }
    ZEQRESULT RemoveFrom(Track& track)
    {
        return renderThread ? track.RemoveObserver(static_cast<zeq::IZeqRenderThreadObserver*>(this))
                            : track.RemoveObserver(static_cast<zeq::IZeqMediaCaptureObserver*>(this));
    }

private:
    ZEQRESULT Acted()
    {
        m_acting.Deliver([this](Action action) {
            auto removeSelf = [this] { EXPECT_EQ(RemoveFrom(*static_cast<Track*>(m_held.Get())), ZEQ_S_OK); };
            zeqtest::reentry::ActOnVideoTrack(std::is_same_v<Track, zeq::IZeqVideoPreviewTrack>, action, m_held,
                                              removeSelf);
        });
        return ZEQ_S_OK;
    }

    ActingCallback m_acting;
    HeldSendTrack& m_held;
};

// A started camera track; its camera raises `told` on the engine's thread.
void RunCameraEvent(Told told, bool renderThread, Action action)
{
    VideoSendCall call(nullptr);
    CameraTrackCase camera(call);
    ASSERT_NE(camera.track, nullptr);
    HeldSendTrack held(call.session, camera.track);
    ActingCameraObserver<zeq::IZeqLocalVideoTrack> observer(action, held);
    observer.renderThread = renderThread;
    ASSERT_EQ(observer.AddTo(*camera.track), ZEQ_S_OK);
    ASSERT_EQ(camera.track->Start(true), ZEQ_S_OK);
    // The stand-in answers false when the action stopped its engine inside
    // the call; the probe tells whether the call came.
    (void)kodo::testing::RaiseEngineCallback(nullptr, told, 1);
    EXPECT_TRUE(observer.probe().WaitActedAndReturned());
    if (auto* still = static_cast<zeq::IZeqLocalVideoTrack*>(held.Get())) {
        (void)observer.RemoveFrom(*still);
        (void)still->Stop();
    }
}

// A started preview track of the stand-in's first camera, bound to no
// session; its camera raises `told` on the engine's thread.
void RunPreviewEvent(Told told, Action action)
{
    VideoSendCall call(nullptr);
    kodo::testing::SetManualPacing(nullptr, true);
    zeq::IZeqVideoPreviewTrack* track = nullptr;
    ASSERT_EQ(call.engine->CreateVideoPreviewTrack(&track), ZEQ_S_OK);
    HeldSendTrack held(nullptr, track);
    zeq::IZeqMediaDevice* const device = zeqtest::CameraDevice(0);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(track->SetCaptureDevice(device), ZEQ_S_OK);
    device->Release();
    ActingCameraObserver<zeq::IZeqVideoPreviewTrack> observer(action, held);
    ASSERT_EQ(observer.AddTo(*track), ZEQ_S_OK);
    ASSERT_EQ(track->Start(true), ZEQ_S_OK);
    (void)kodo::testing::RaiseEngineCallback(nullptr, told, 1);
    EXPECT_TRUE(observer.probe().WaitActedAndReturned());
    if (auto* still = static_cast<zeq::IZeqVideoPreviewTrack*>(held.Get())) {
        (void)observer.RemoveFrom(*still);
        (void)still->Stop();
    }
    kodo::testing::SetManualPacing(nullptr, false);
}

const std::vector<Action> kCameraActions = {
    Action::DropLastReference, Action::UnInit, Action::Stop, Action::RemoveSelf, Action::Getter, Action::Setter};

struct CameraEvent {
    const char* callback;
    Told told;
    bool preview; // the preview track tells it too
};

const CameraEvent kCameraEvents[] = {
    {"OnCameraRuntimeDie", Told::RuntimeDie, true},       {"OnCameraNoAuth", Told::NoAuth, true},
    {"OnCameraErrorEvicted", Told::ErrorEvicted, false},  {"OnCameraResume", Told::Resume, true},
    {"OnCameraProperty", Told::Property, false},          {"OnSetCameraCapability", Told::SetCapability, false},
    {"OnGetCameraCapablity", Told::GetCapability, false},
};

const bool g_cameraEventRows = [] {
    for (const CameraEvent& event : kCameraEvents) {
        const Told told = event.told;
        zeqtest::reentry::Register({"IZeqMediaCaptureObserver", event.callback, "camera track", kCameraActions, "",
                                    [told](Action action) { RunCameraEvent(told, false, action); }});
        if (event.preview)
            zeqtest::reentry::Register({"IZeqMediaCaptureObserver", event.callback, "preview track", kCameraActions, "",
                                        [told](Action action) { RunPreviewEvent(told, action); }});
    }
    return true;
}();

ZEQ_REENTRY_ROW({"IZeqRenderThreadObserver", "OnNotifyGLRenderError", "camera track", kCameraActions, "",
                 [](Action action) { RunCameraEvent(Told::GLRenderError, true, action); }});

} // namespace
