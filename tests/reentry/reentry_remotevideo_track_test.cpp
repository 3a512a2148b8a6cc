// Re-entry rows of the remote video tracks: the application's remote video
// observer (the listen channel's notifications, on its decode thread), the
// screen-share track's text-recognition observer (on the same thread), the
// external renderer fed with decoded pictures (on the decode thread too) and
// the render observer that the window-less renderer asks for a device
// context. Each row runs against a remote video track and a remote
// screen-share track, bound to a video session and started.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

#include "ListenStreamFeeding.h"
#include "ProcessDefaults.h"
#include "corekit/trace.h"
#include "kodo/IVyrVideoListenChannel.h"
#include "kodo/listen_testing.h"
#include "kodo/testing.h"
#include "reentry/ReentryActing.h"
#include "reentry/ReentryTable.h"
#include "zeq/IZeqExternalRenderer.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqMediaSession.h"
#include "zeq/IZeqOcrOutputTrackObserver.h"
#include "zeq/IZeqRemoteVideoTrack.h"
#include "zeq/IZeqRemoteVideoTrackObserver.h"
#include "zeq/IZeqVideoRenderObserver.h"
#include "zeq/ZeqClientApi.h"
#include "zeq/ZeqSessionOption.h"

namespace {

using zeqtest::reentry::Action;
using zeqtest::reentry::Probe;

enum class TrackKind { Video, Share };
// Where the listen channel decodes: engine type 0 gives it a thread of its
// own, any other decodes on the thread that delivers the packets.
enum class Decoding { OwnThread = 0, ReceivingThread = 1 };

// The engine, a video session that knows H.264 as payload type 97, and a
// remote video or screen-share track bound to it and started. The test's
// one reference to the track is handed to the callback that drops it; the
// stream stops being fed once it is gone.
class ReceivingTrack {
public:
    explicit ReceivingTrack(TrackKind kind, Decoding decoding = Decoding::OwnThread)
    {
        m_iMask = corekit::get_external_trace_mask();
        corekit::set_external_trace_mask(4);
        EXPECT_EQ(ZeqInit(0), ZEQ_S_OK);
        EXPECT_EQ(ZeqCreateMediaEngineEx(&m_pEngine, false, 101, false), ZEQ_S_OK);
        if (!m_pEngine)
            return;
        EXPECT_EQ(m_pEngine->SetVideoEngineType(static_cast<zeq::ZeqEngineType>(decoding)), ZEQ_S_OK);
        EXPECT_EQ(m_pEngine->CreateMediaSession(zeq::ZeqSessionType_Video, &m_pSession), ZEQ_S_OK);
        zeq::ZeqCodecPayloadTypeMap map{zeq::ZeqCodecType_Video1, 97, 90000};
        EXPECT_EQ(m_pSession->SetOption(zeq::ZeqSessionOption_CodecPayloadTypeMap, &map, sizeof map), ZEQ_S_OK);
        const ZEQRESULT made = kind == TrackKind::Video ? m_pEngine->CreateRemoteVideoTrack(&m_pTrack)
                                                        : m_pEngine->CreateRemoteScreenShareTrack(&m_pTrack);
        EXPECT_EQ(made, ZEQ_S_OK);
        if (!m_pTrack)
            return;
        EXPECT_EQ(m_pSession->AddTrack(m_pTrack), ZEQ_S_OK);
        EXPECT_EQ(m_pTrack->Start(false), ZEQ_S_OK);
    }
    ~ReceivingTrack() { Close(); }
    ReceivingTrack(const ReceivingTrack&) = delete;
    ReceivingTrack& operator=(const ReceivingTrack&) = delete;

    [[nodiscard]] bool Ready() const { return m_pTrack != nullptr; }
    // The track while the test still holds it; null once a callback took it.
    zeq::IZeqRemoteVideoTrack* Track()
    {
        std::lock_guard<std::recursive_mutex> lock(m_trackMutex);
        return m_pTrack;
    }
    // The listen channel the track made (the last one made).
    static const void* Channel()
    {
        const auto channels = kodo::testing::ListenChannels();
        return channels.empty() ? nullptr : channels.back().channel;
    }
    // Every packet of a short stream of key frames, while the track is the
    // test's, then until the channel rendered what it could.
    void FeedOnce()
    {
        kodo::testing::TestStreamOptions options;
        options.frames = 4;
        options.idrPeriod = 1;
        EXPECT_TRUE(zeqtest::FeedListenStream(options, [this](std::vector<uint8_t>& bytes) {
            std::lock_guard<std::recursive_mutex> lock(m_trackMutex);
            if (!m_pTrack)
                return false;
            (void)m_pSession->ReceiveRTPPacket(m_pTrack, bytes.data(), static_cast<uint32_t>(bytes.size()), false);
            return true;
        }));
    }
    // The application unbinds the track and lets it go.
    void DropTrack()
    {
        zeq::IZeqRemoteVideoTrack* track = TakeTrack();
        if (!track)
            return;
        EXPECT_EQ(m_pSession->RemoveTrack(track), ZEQ_S_OK);
        track->Release();
    }
    // The actions every row of this file has on the track; RemoveSelf is
    // the callback's own.
    void ActOnTrack(Action action, const std::function<void(zeq::IZeqRemoteVideoTrack&)>& removeSelf)
    {
        zeq::IZeqRemoteVideoTrack* track = Track();
        ASSERT_NE(track, nullptr);
        zeqtest::reentry::Take(action, zeqtest::reentry::TrackActions(
                                           track, [this] { DropTrack(); }, [&] { removeSelf(*track); },
                                           [track] {
                                               uint32_t label = 0;
                                               EXPECT_EQ(track->GetTrackLabel(label), ZEQ_S_OK);
                                           },
                                           [track] { EXPECT_EQ(track->SetTrackLabel(25), ZEQ_S_OK); }));
    }
    // Everything made goes, and the process is as it was.
    void Close()
    {
        DropTrack();
        for (zeq::IZeqUnknown** object :
             {reinterpret_cast<zeq::IZeqUnknown**>(&m_pSession), reinterpret_cast<zeq::IZeqUnknown**>(&m_pEngine)}) {
            if (*object)
                (*object)->Release();
            *object = nullptr;
        }
        if (m_bClosed)
            return;
        m_bClosed = true;
        EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
        EXPECT_EQ(kodo::testing::LiveListenChannels(), 0);
        corekit::set_external_trace_mask(m_iMask);
    }

private:
    zeq::IZeqRemoteVideoTrack* TakeTrack()
    {
        std::lock_guard<std::recursive_mutex> lock(m_trackMutex);
        zeq::IZeqRemoteVideoTrack* track = m_pTrack;
        m_pTrack = nullptr;
        return track;
    }

    int m_iMask = 0;
    bool m_bClosed = false;
    zeq::IZeqMediaEngine* m_pEngine = nullptr;
    zeq::IZeqMediaSession* m_pSession = nullptr;
    // Recursive: decoding on the receiving thread, the callback that drops
    // the track runs inside the feeding.
    std::recursive_mutex m_trackMutex;
    zeq::IZeqRemoteVideoTrack* m_pTrack = nullptr;
};

constexpr const char* kTrackMissing = "";
const std::vector<Action> kTrackActions = {
    Action::DropLastReference, Action::UnInit, Action::Stop, Action::RemoveSelf, Action::Getter, Action::Setter};

const char* CallerName(TrackKind kind)
{
    return kind == TrackKind::Video ? "remote video track" : "remote screen-share track";
}

// ---- IZeqRemoteVideoTrackObserver ----

// Acts from inside whichever notification comes first.
class ActingRemoteVideoObserver : public zeq::IZeqRemoteVideoTrackObserver {
public:
    ActingRemoteVideoObserver(ReceivingTrack& call, Action action) : m_call(call), m_acting(action) {}

    ZEQRESULT OnKeyFrameLost(uint32_t, uint32_t, uint64_t, bool, bool&) override { return Acted(); }
    ZEQRESULT OnRenderBlocked(uint32_t, bool, uint32_t) override { return Acted(); }
    ZEQRESULT OnDecodeSizeChanged(uint32_t, uint32_t, uint32_t) override { return Acted(); }
    ZEQRESULT OnRenderSizeChanged(uint32_t, uint32_t, uint32_t) override { return Acted(); }
    ZEQRESULT OnVideoListenChannelError(uint32_t, uint32_t, uint32_t) override { return Acted(); }
    ZEQRESULT OnRenderIndication(uint32_t) override { return Acted(); }
    ZEQRESULT OnKeyFrameLostTimeout(uint32_t) override { return Acted(); }
    ZEQRESULT OnVideoOverlapShareFramePos(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                          int32_t&) override
    {
        return Acted();
    }
    ZEQRESULT OnDetectFlickering(bool, zeq::ZeqSessionType, uint64_t, uint32_t) override { return Acted(); }

    Probe& probe() { return m_acting.probe(); }

private:
    ZEQRESULT Acted()
    {
        m_acting.Deliver([this](Action action) {
            m_call.ActOnTrack(action, [this](zeq::IZeqRemoteVideoTrack& track) {
                EXPECT_EQ(track.RemoveObserver(static_cast<zeq::IZeqRemoteVideoTrackObserver*>(this)), ZEQ_S_OK);
            });
        });
        return ZEQ_S_OK;
    }

    ReceivingTrack& m_call;
    zeqtest::reentry::ActingCallback m_acting;
};

using Sink = kodo::IVyrVideoListenChannelNotifySink;
using Raise = int32_t (*)(Sink&);

// The listen channel raises `raise` on its decode thread; the observer acts
// inside it. A second observer behind it, which only counts its calls, makes
// the notification go on past the call that let the track go.
void RunNotification(TrackKind kind, Raise raise, Action action)
{
    ReceivingTrack call(kind);
    ASSERT_TRUE(call.Ready());
    ActingRemoteVideoObserver observer(call, action);
    ActingRemoteVideoObserver behind(call, Action::Getter);
    behind.probe().acted = true;
    ASSERT_EQ(call.Track()->AddObserver(static_cast<zeq::IZeqRemoteVideoTrackObserver*>(&observer)), ZEQ_S_OK);
    ASSERT_EQ(call.Track()->AddObserver(static_cast<zeq::IZeqRemoteVideoTrackObserver*>(&behind)), ZEQ_S_OK);
    const void* channel = ReceivingTrack::Channel();
    ASSERT_NE(channel, nullptr);
    (void)kodo::testing::RaiseOnListenChannel(
        channel, [raise](Sink* sink, IAVSyncListenController*) { return sink ? raise(*sink) : -1; });
    EXPECT_TRUE(observer.probe().WaitActedAndReturned());
    call.Close();
}

struct Notification {
    const char* callback;
    Raise raise;
};

const Notification kNotifications[] = {
    {"OnKeyFrameLost",
     [](Sink& s) {
         bool msync = false;
         return s.OnKeyFrameLost(9000, 0x1234, true, msync);
     }},
    {"OnRenderBlocked", [](Sink& s) { return s.OnRenderBlocked(1, true, 2); }},
    {"OnDecodeSizeChanged", [](Sink& s) { return s.OnListenParameterChanged(0, 4, (96u << 16) | 160u); }},
    {"OnRenderSizeChanged", [](Sink& s) { return s.OnListenParameterChanged(0, 5, (96u << 16) | 160u); }},
    {"OnRenderIndication", [](Sink& s) { return s.OnRenderIndication(1); }},
    {"OnKeyFrameLostTimeout", [](Sink& s) { return s.OnKeyFrameLostTimeout(); }},
    {"OnVideoOverlapShareFramePos",
     [](Sink& s) {
         int32_t out = 0;
         return s.OnVideoOverlapShareFramePos(1, 2, 3, 4, 5, 6, 7, out);
     }},
    {"OnDetectFlickering", [](Sink& s) { return s.OnDetectFlickering(true, zeq::ZeqSessionType_Video, 3, 4); }},
};

// The error a screen-share channel passes on to the observers.
constexpr uint32_t kShareChannelError = 0x46024123;

// Every notification, from either track kind.
const bool g_notificationRows = [] {
    for (const Notification& n : kNotifications) {
        for (TrackKind kind : {TrackKind::Video, TrackKind::Share}) {
            const Raise raise = n.raise;
            zeqtest::reentry::Register(
                zeqtest::reentry::Row{"IZeqRemoteVideoTrackObserver", n.callback, CallerName(kind), kTrackActions,
                                      kTrackMissing, [kind, raise](Action a) { RunNotification(kind, raise, a); }});
        }
    }
    return true;
}();

ZEQ_REENTRY_ROW({"IZeqRemoteVideoTrackObserver", "OnVideoListenChannelError", "remote screen-share track",
                 kTrackActions, kTrackMissing, [](Action a) {
                     RunNotification(
                         TrackKind::Share, [](Sink& s) { return s.OnVideoListenChannelError(kShareChannelError, 7); },
                         a);
                 }});

// ---- IZeqOcrOutputTrackObserver ----

// Takes the action inside the recognised text of a shared picture.
class ActingOcrObserver : public zeq::IZeqOcrOutputTrackObserver {
public:
    ActingOcrObserver(ReceivingTrack& call, Action action) : m_call(call), m_acting(action) {}
    ZEQRESULT OnOcrOutput(uint32_t, int32_t, int32_t, zeq::_tagOcrLine*) override
    {
        m_acting.Deliver([this](Action action) {
            m_call.ActOnTrack(action, [this](zeq::IZeqRemoteVideoTrack& track) {
                EXPECT_EQ(track.RemoveObserver(static_cast<zeq::IZeqOcrOutputTrackObserver*>(this)), ZEQ_S_OK);
            });
        });
        return ZEQ_S_OK;
    }
    zeqtest::reentry::Probe& probe() { return m_acting.probe(); }

private:
    ReceivingTrack& m_call;
    zeqtest::reentry::ActingCallback m_acting;
};

// The share track's listen channel reports recognised text on its decode
// thread; a second observer behind the acting one keeps the notification
// going past the call that let the track go.
void RunOcrOutput(Action action)
{
    ReceivingTrack call(TrackKind::Share);
    ASSERT_TRUE(call.Ready());
    ActingOcrObserver observer(call, action);
    ActingOcrObserver behind(call, Action::Getter);
    behind.probe().acted = true;
    ASSERT_EQ(call.Track()->AddObserver(static_cast<zeq::IZeqOcrOutputTrackObserver*>(&observer)), ZEQ_S_OK);
    ASSERT_EQ(call.Track()->AddObserver(static_cast<zeq::IZeqOcrOutputTrackObserver*>(&behind)), ZEQ_S_OK);
    const void* channel = ReceivingTrack::Channel();
    ASSERT_NE(channel, nullptr);
    (void)kodo::testing::RaiseOnListenChannel(
        channel, [](Sink* sink, IAVSyncListenController*) { return sink ? sink->OnOcrOutput(7, 0, 0, nullptr) : -1; });
    EXPECT_TRUE(observer.probe().WaitActedAndReturned());
    if (zeq::IZeqRemoteVideoTrack* track = call.Track()) {
        (void)track->RemoveObserver(static_cast<zeq::IZeqOcrOutputTrackObserver*>(&behind));
        if (action != Action::RemoveSelf)
            (void)track->RemoveObserver(static_cast<zeq::IZeqOcrOutputTrackObserver*>(&observer));
    }
    call.Close();
}

ZEQ_REENTRY_ROW({"IZeqOcrOutputTrackObserver", "OnOcrOutput", "remote screen-share track", kTrackActions, kTrackMissing,
                 RunOcrOutput});

// ---- IZeqExternalRenderer ----

// An external renderer of decoded pictures that acts from inside the first
// picture it gets.
class ActingPictureRenderer : public zeq::IZeqExternalRenderer {
public:
    ActingPictureRenderer(ReceivingTrack& call, Action action) : m_call(call), m_acting(action) {}

    ZEQRESULT IsPushModeSupport(bool& supported) override
    {
        supported = true;
        return ZEQ_S_OK;
    }
    ZEQRESULT RenderMediaData(zeq::IZeqMediaPackage*) override
    {
        m_acting.Deliver([this](Action action) {
            m_call.ActOnTrack(action, [this](zeq::IZeqRemoteVideoTrack& track) {
                EXPECT_EQ(track.RemoveExternalRenderer(this), ZEQ_S_OK);
            });
        });
        return ZEQ_S_OK;
    }
    ZEQRESULT RenderMediaData(int64_t, zeq::ZeqMediaFormatType, void*, uint8_t*, uint32_t) override { return ZEQ_S_OK; }
    ZEQRESULT IsPullModeSupport(bool& supported) override
    {
        supported = false;
        return ZEQ_S_OK;
    }
    ZEQRESULT RegisterRequestAnswerer(zeq::IZeqExternalRenderAnswerer*) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT UnregisterRequestAnswerer() override { return ZEQ_E_NOTIMPL; }
    zeq::ZeqMediaExternalRenderTypeConfig GetExternalRenderType() override
    {
        return static_cast<zeq::ZeqMediaExternalRenderTypeConfig>(0);
    }
    int32_t GetRequestedVideoRawType() override { return 1; }

    Probe& probe() { return m_acting.probe(); }

private:
    ReceivingTrack& m_call;
    zeqtest::reentry::ActingCallback m_acting;
};

// The stream goes through the session into the listen channel, which
// decodes it on its thread and hands the pictures to the renderer.
void RunPictureRenderer(TrackKind kind, Decoding decoding, Action action)
{
    ReceivingTrack call(kind, decoding);
    ASSERT_TRUE(call.Ready());
    ActingPictureRenderer renderer(call, action);
    zeq::_tagVideoRawFormat format{};
    format.eRawType = 1;
    ASSERT_EQ(call.Track()->AddExternalRenderer(&renderer, &format), ZEQ_S_OK);
    call.FeedOnce();
    EXPECT_TRUE(renderer.probe().WaitActedAndReturned());
    zeq::IZeqRemoteVideoTrack* track = call.Track();
    if (track && action != Action::RemoveSelf) {
        // A stopped track has taken the renderer off its channel already:
        // the renderer goes all the same, and the removal says so.
        const ZEQRESULT removed = track->RemoveExternalRenderer(&renderer);
        if (action != Action::Stop) {
            EXPECT_EQ(removed, ZEQ_S_OK);
        }
    }
    call.Close();
}

ZEQ_REENTRY_ROW({"IZeqExternalRenderer", "RenderMediaData", "remote video track", kTrackActions, kTrackMissing,
                 [](Action a) { RunPictureRenderer(TrackKind::Video, Decoding::OwnThread, a); }});
ZEQ_REENTRY_ROW({"IZeqExternalRenderer", "RenderMediaData", "remote video track decoding where packets arrive",
                 kTrackActions, kTrackMissing,
                 [](Action a) { RunPictureRenderer(TrackKind::Video, Decoding::ReceivingThread, a); }});
// The screen-share track always decodes on the channel's own thread.
ZEQ_REENTRY_ROW({"IZeqExternalRenderer", "RenderMediaData", "remote screen-share track", kTrackActions, kTrackMissing,
                 [](Action a) { RunPictureRenderer(TrackKind::Share, Decoding::OwnThread, a); }});

// ---- IZeqVideoRenderObserver ----

class ActingRenderObserver : public zeq::IZeqVideoRenderObserver {
public:
    ActingRenderObserver(ReceivingTrack& call, Action action) : m_call(call), m_acting(action) {}

    ZEQRESULT OnRequestDC(zeq::IZeqMediaTrack*, uint32_t) override
    {
        m_acting.Deliver([this](Action action) {
            m_call.ActOnTrack(action, [this](zeq::IZeqRemoteVideoTrack& track) {
                EXPECT_EQ(track.RemoveObserver(static_cast<zeq::IZeqVideoRenderObserver*>(this)), ZEQ_S_OK);
            });
        });
        return ZEQ_S_OK;
    }

    Probe& probe() { return m_acting.probe(); }

private:
    ReceivingTrack& m_call;
    zeqtest::reentry::ActingCallback m_acting;
};

// The track's window-less renderer asks for a device context.
void RunRequestDC(TrackKind kind, Action action)
{
    ReceivingTrack call(kind);
    ASSERT_TRUE(call.Ready());
    ActingRenderObserver observer(call, action);
    bool windowLess = true;
    ASSERT_EQ(call.Track()->SetOption(zeq::ZeqTrackOption_VideoWindowLessRender, &windowLess, 1), ZEQ_S_OK);
    ASSERT_EQ(call.Track()->AddObserver(static_cast<zeq::IZeqVideoRenderObserver*>(&observer)), ZEQ_S_OK);
    const void* renderer = nullptr;
    for (const kodo::testing::RendererReport& r : kodo::testing::LiveRenderers())
        if (r.windowLess)
            renderer = r.renderer;
    ASSERT_NE(renderer, nullptr);
    (void)kodo::testing::RequestDCFrom(renderer);
    EXPECT_TRUE(observer.probe().WaitActedAndReturned());
    call.Close();
}

ZEQ_REENTRY_ROW({"IZeqVideoRenderObserver", "OnRequestDC", "remote video track", kTrackActions, kTrackMissing,
                 [](Action a) { RunRequestDC(TrackKind::Video, a); }});
ZEQ_REENTRY_ROW({"IZeqVideoRenderObserver", "OnRequestDC", "remote screen-share track", kTrackActions, kTrackMissing,
                 [](Action a) { RunRequestDC(TrackKind::Share, a); }});

} // namespace
