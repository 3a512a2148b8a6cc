// Re-entry rows of the camera area's track observers: the capture observer
// as the camera track tells it what the camera reports on its own thread,
// and the local-video-track observer as the camera and external-input
// tracks tell it what their source channel reports on its thread.
#include <gtest/gtest.h>

#include <functional>

#include "reentry/ReentryTable.h"
#include "reentry/ReentryVideoSendSupport.h"
#include "zeq/IZeqLocalVideoTrackObserver.h"
#include "zeq/IZeqMediaCaptureObserver.h"

namespace {

using zeqtest::reentry::Action;
using zeqtest::reentry::ActingCallback;
using zeqtest::reentry::ActOnSendTrack;
using zeqtest::reentry::CameraTrackCase;
using zeqtest::reentry::HeldSendTrack;
using zeqtest::reentry::Probe;
using zeqtest::reentry::VideoSendCall;

// The capture callbacks a camera start raises, in the order it raises them.
enum class CaptureCall { Started, VideoTypeChanged, ResolutionChanged, FPSChanged, StartTime };

// Takes the action from inside the first call of `which`; the others pass.
class ActingCaptureObserver : public zeq::IZeqMediaCaptureObserver {
public:
    // The observer keeps a reference to the held track, so the HeldSendTrack must outlive it.
    // RunCapture declares it first, and locals are destroyed in reverse order.
    ActingCaptureObserver(Action action, CaptureCall which, HeldSendTrack& held)
        : m_acting(action), m_which(which), m_held(held)
    {}
    ZEQRESULT OnStarted(zeq::IZeqMediaTrack*, int32_t, int64_t) override { return On(CaptureCall::Started); }
    ZEQRESULT OnCaptureResolutionChanged(zeq::IZeqMediaTrack*, unsigned long, unsigned long) override
    {
        return On(CaptureCall::ResolutionChanged);
    }
    ZEQRESULT OnCaptureFPSChanged(zeq::IZeqMediaTrack*, unsigned long) override { return On(CaptureCall::FPSChanged); }
    ZEQRESULT OnCaptureVideoTypeChanged(zeq::IZeqMediaTrack*, zeq::ZeqVideoRawType) override
    {
        return On(CaptureCall::VideoTypeChanged);
    }
    // The device events return without touching the probe, so one of them cannot satisfy a row
    // that waits for a start callback.
    ZEQRESULT OnCameraRuntimeDie(zeq::IZeqMediaTrack*, uint32_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnCameraErrorEvicted(zeq::IZeqMediaTrack*) override { return ZEQ_S_OK; }
    ZEQRESULT OnCaptureStartTime(uint64_t) override { return On(CaptureCall::StartTime); }
    ZEQRESULT OnCameraNoAuth(zeq::IZeqMediaTrack*) override { return ZEQ_S_OK; }
    ZEQRESULT OnCameraProperty(kodo::tagCameraProperty*) override { return ZEQ_S_OK; }
    ZEQRESULT OnCapturePhotoOutput(zeq::IZeqVideoSamplePackage*) override { return ZEQ_S_OK; }
    ZEQRESULT OnCameraResume(zeq::IZeqMediaTrack*) override { return ZEQ_S_OK; }
    ZEQRESULT OnSetCameraCapability(const char*, uint32_t, const char*, uint32_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnGetCameraCapablity(const char*, uint32_t, uint32_t) override { return ZEQ_S_OK; }
    Probe& probe() { return m_acting.probe(); }

private:
    // Lets one callback of the start through to the action. With FPSChanged chosen, the started,
    // video type and resolution calls return ZEQ_S_OK untouched, and the action runs inside the
    // fourth call.
    ZEQRESULT On(CaptureCall call)
    {
        if (call != m_which)
            return ZEQ_S_OK;
        m_acting.Deliver([this](Action action) {
            ActOnSendTrack(action, m_held, [this] {
                // The track is fetched when the removal runs, not when the observer is built, so
                // it is the one still held at that moment. The cast of this selects the capture
                // observer overload of RemoveObserver, matching the view RunCapture registered.
                auto* track = static_cast<zeq::IZeqLocalVideoTrack*>(m_held.Get());
                EXPECT_EQ(track->RemoveObserver(static_cast<zeq::IZeqMediaCaptureObserver*>(this)), ZEQ_S_OK);
            });
        });
        return ZEQ_S_OK;
    }

    ActingCallback m_acting;
    const CaptureCall m_which;
    HeldSendTrack& m_held;
};

// The start is asynchronous and held by the camera until Start returned, so
// that the camera's reports come while the application is in no call of the
// track's.
void RunCapture(Action action, CaptureCall which)
{
    // These locals depend on each other in order: the camera case is built on the call, the held
    // track on both, and the observer on the held track. Reordering them would let one outlive
    // what it refers to.
    VideoSendCall call(nullptr);
    CameraTrackCase camera(call);
    ASSERT_NE(camera.track, nullptr);
    HeldSendTrack held(call.session, camera.track);
    ActingCaptureObserver observer(action, which, held);
    EXPECT_EQ(camera.track->AddObserver(static_cast<zeq::IZeqMediaCaptureObserver*>(&observer)), ZEQ_S_OK);
    uint8_t async = 1;
    EXPECT_EQ(camera.track->SetOption(zeq::ZeqTrackOption_CaptureStartAsync, &async, 1), ZEQ_S_OK);
    // Armed before Start because it applies to the next start. The release follows once Start has
    // returned, and the row expects it to report true.
    kodo::testing::HoldNextStart();
    EXPECT_EQ(camera.track->Start(true), ZEQ_S_OK);
    EXPECT_TRUE(kodo::testing::ReleaseHeldStart(nullptr));
    // The held track is looked at only after this wait, so the row does not race with an action
    // that is still giving the track up on the camera's thread.
    EXPECT_TRUE(observer.probe().WaitActedAndReturned());
    // Null when the action left no track to clean up. After Stop or RemoveSelf the track is still
    // held, so the same call is simply made again here and its result dropped.
    if (auto* still = static_cast<zeq::IZeqLocalVideoTrack*>(held.Get())) {
        (void)still->Stop();
        (void)still->RemoveObserver(static_cast<zeq::IZeqMediaCaptureObserver*>(&observer));
    }
}

constexpr const char* kCaptureMissing = "";
// The text names the callback in the table while the enumerator decides which call acts, so the
// two must be kept in step by hand. The lambda needs no capture because the enumerator is pasted
// in as a constant.
#define ZEQ_CAPTURE_ROW(callback, which)                                                                               \
    ZEQ_REENTRY_ROW({"IZeqMediaCaptureObserver",                                                                       \
                     callback,                                                                                         \
                     "camera track",                                                                                   \
                     {Action::DropLastReference, Action::UnInit, Action::Stop, Action::RemoveSelf, Action::Getter,     \
                      Action::Setter},                                                                                 \
                     kCaptureMissing,                                                                                  \
                     [](Action action) { RunCapture(action, which); }})
ZEQ_CAPTURE_ROW("OnStarted", CaptureCall::Started);
ZEQ_CAPTURE_ROW("OnCaptureVideoTypeChanged", CaptureCall::VideoTypeChanged);
ZEQ_CAPTURE_ROW("OnCaptureResolutionChanged", CaptureCall::ResolutionChanged);
ZEQ_CAPTURE_ROW("OnCaptureFPSChanged", CaptureCall::FPSChanged);
ZEQ_CAPTURE_ROW("OnCaptureStartTime", CaptureCall::StartTime);

// ---- the local-video-track observer ----

enum class EncoderCall { ResolutionUpdate, FrameRateUpdate };

// Serves two track types, so unlike the capture observer it cannot name the type to cast the held
// pointer to. The row supplies that step through removeFrom.
class ActingVideoObserver : public zeq::IZeqLocalVideoTrackObserver {
public:
    ActingVideoObserver(Action action, EncoderCall which, HeldSendTrack& held)
        : m_acting(action), m_which(which), m_held(held)
    {}
    ZEQRESULT OnEncoderStateChanged(zeq::IZeqMediaTrack*, int32_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnEncodedResolutionUpdate(uint32_t, uint32_t) override { return On(EncoderCall::ResolutionUpdate); }
    ZEQRESULT OnEncodedFrameRateUpdate(uint32_t) override { return On(EncoderCall::FrameRateUpdate); }
    ZEQRESULT OnStreamBandwidthUpdate(zeq::ZeqStreamBandwidthInfo*) override { return ZEQ_S_OK; }
    ZEQRESULT OnEncoderError(zeq::IZeqMediaTrack*, int32_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnProcessingOutputChanged(kodo::tagVyrVideoSizeInfo*) override { return ZEQ_S_OK; }
    ZEQRESULT OnGestureDetectionResult(int32_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnBrbResult(bool) override { return ZEQ_S_OK; }
    Probe& probe() { return m_acting.probe(); }
    // Set by the row: how the observer takes itself off its track.
    std::function<void(zeq::IZeqMediaTrack*, zeq::IZeqLocalVideoTrackObserver*)> removeFrom;

private:
    // With FrameRateUpdate chosen, a resolution report returns ZEQ_S_OK without acting, and the
    // row goes on waiting for the frame rate.
    ZEQRESULT On(EncoderCall call)
    {
        if (call != m_which)
            return ZEQ_S_OK;
        // removeFrom must be set before the first report can arrive: RemoveSelf calls it on the
        // channel's thread, and calling an empty std::function throws.
        m_acting.Deliver(
            [this](Action action) { ActOnSendTrack(action, m_held, [this] { removeFrom(m_held.Get(), this); }); });
        return ZEQ_S_OK;
    }

    ActingCallback m_acting;
    const EncoderCall m_which;
    HeldSendTrack& m_held;
};

// An encoded size or frame rate report of the track's source channel, on
// the channel's own thread.
void RaiseEncoderReport(EncoderCall which)
{
    const auto channels = kodo::testing::SourceChannels();
    // A fatal assertion leaves only this function. The caller carries on to its own wait, which
    // then has no raised report to end it.
    ASSERT_FALSE(channels.empty());
    kodo::testing::SourceNotification report;
    report.a = which == EncoderCall::ResolutionUpdate ? 1 : 2;
    // A size travels in one value, width in the upper 16 bits and height in the lower: 320 and 180
    // give 0x014000B4. A frame rate is sent as it is, here 15.
    report.b = which == EncoderCall::ResolutionUpdate ? ((320u << 16) | 180u) : 15u;
    // The report goes to the channel listed last, so the track under test has to own that one.
    // Both callers start a single track just before.
    EXPECT_TRUE(kodo::testing::RaiseSourceNotification(channels.back().channel, report));
}

// Track is deduced from the pointer passed in, and held must contain that same object: the casts
// back from the held pointer are static and check nothing.
template <class Track>
void ObserveAndReport(Action action, EncoderCall which, Track* track, HeldSendTrack& held)
{
    ActingVideoObserver observer(action, which, held);
    // Captures nothing, so it stays valid on whichever thread runs it; the track type is fixed by
    // the template.
    observer.removeFrom = [](zeq::IZeqMediaTrack* t, zeq::IZeqLocalVideoTrackObserver* o) {
        EXPECT_EQ(static_cast<Track*>(t)->RemoveObserver(o), ZEQ_S_OK);
    };
    // The cast picks the overload for this observer interface, and the removals use the same view.
    // The observer is added before the report is raised, or the report would pass unseen.
    EXPECT_EQ(track->AddObserver(static_cast<zeq::IZeqLocalVideoTrackObserver*>(&observer)), ZEQ_S_OK);
    RaiseEncoderReport(which);
    EXPECT_TRUE(observer.probe().WaitActedAndReturned());
    // Null once the action has given the track up. Otherwise the local observer is taken off
    // before it is destroyed at the end of this function.
    if (auto* still = static_cast<Track*>(held.Get())) {
        (void)still->RemoveObserver(static_cast<zeq::IZeqLocalVideoTrackObserver*>(&observer));
        (void)still->Stop();
    }
    // A report still queued behind the one that acted is delivered or gone.
    kodo::testing::WaitForSourceNotifications(nullptr);
}

// The track is started before the observer is added, the reverse of RunCapture, because the
// callback here comes from the raised report and not from the start.
void RunCameraEncoder(Action action, EncoderCall which)
{
    VideoSendCall call(nullptr);
    CameraTrackCase camera(call);
    ASSERT_NE(camera.track, nullptr);
    HeldSendTrack held(call.session, camera.track);
    EXPECT_EQ(camera.track->Start(true), ZEQ_S_OK);
    ObserveAndReport(action, which, camera.track, held);
}

// Here the row creates the track and adds it to the session itself, where the camera rows leave
// the setup to CameraTrackCase. The rest is shared, with the external track's own interface used
// for adding and removing.
void RunExternalEncoder(Action action, EncoderCall which)
{
    VideoSendCall call(nullptr);
    zeq::IZeqLocalVideoExternalTrack* track = nullptr;
    ASSERT_EQ(call.engine->CreateLocalVideoExternalTrack(&track, zeq::Zeq_SourceType_Meeting_Camera), ZEQ_S_OK);
    HeldSendTrack held(call.session, track);
    EXPECT_EQ(call.session->AddTrack(track), ZEQ_S_OK);
    EXPECT_EQ(track->Start(false), ZEQ_S_OK);
    ObserveAndReport(action, which, track, held);
}

constexpr const char* kEncoderMissing = "";
// Taking the run function as a parameter lets both reports be paired with both tracks, which gives
// the four rows below. As with the capture rows, the callback text and the enumerator have to
// agree.
#define ZEQ_ENCODER_ROW(callback, caller, run, which)                                                                  \
    ZEQ_REENTRY_ROW({"IZeqLocalVideoTrackObserver",                                                                    \
                     callback,                                                                                         \
                     caller,                                                                                           \
                     {Action::DropLastReference, Action::UnInit, Action::Stop, Action::RemoveSelf, Action::Getter,     \
                      Action::Setter},                                                                                 \
                     kEncoderMissing,                                                                                  \
                     [](Action action) { run(action, which); }})
ZEQ_ENCODER_ROW("OnEncodedResolutionUpdate", "camera track", RunCameraEncoder, EncoderCall::ResolutionUpdate);
ZEQ_ENCODER_ROW("OnEncodedFrameRateUpdate", "camera track", RunCameraEncoder, EncoderCall::FrameRateUpdate);
ZEQ_ENCODER_ROW("OnEncodedResolutionUpdate", "external-input video track", RunExternalEncoder,
                EncoderCall::ResolutionUpdate);
ZEQ_ENCODER_ROW("OnEncodedFrameRateUpdate", "external-input video track", RunExternalEncoder,
                EncoderCall::FrameRateUpdate);

} // namespace
