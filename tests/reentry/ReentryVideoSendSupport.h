#pragma once
// What the re-entry rows of the video send tracks share: a started library
// with an engine and a video session whose transport is the row's, the
// actions an application takes on a send track from inside a callback, and
// the pictures that make the tracks send.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/CameraOwnerFakes.h"
#include "kodo/testing.h"
#include "reentry/ReentryActing.h"
#include "reentry/ReentryTable.h"
#include "zeq/IZeqExternalInputter.h"
#include "zeq/IZeqLocalVideoExternalTrack.h"
#include "zeq/IZeqLocalVideoTrack.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqMediaSession.h"
#include "zeq/IZeqMediaTransport.h"
#include "zeq/ZeqClientApi.h"
#include "zeq/ZeqLocalVideoRecords.h"
#include "zeq/ZeqTrackVocabulary.h"

namespace zeqtest::reentry {

// The library, an engine and one video session sending through `transport`
// (which may be null); the trace silenced. Close gives everything back and
// waits until thread 0 ran what was posted.
class VideoSendCall {
public:
    explicit VideoSendCall(zeq::IZeqMediaTransport* transport)
    {
        m_mask = corekit::get_external_trace_mask();
        corekit::set_external_trace_mask(-1);
        EXPECT_EQ(ZeqInit(0), ZEQ_S_OK);
        EXPECT_EQ(ZeqCreateMediaEngineEx(&engine, false, 101, false), ZEQ_S_OK);
        if (engine) {
            EXPECT_EQ(engine->CreateMediaSession(zeq::ZeqSessionType_Video, &session), ZEQ_S_OK);
        }
        if (session && transport) {
            EXPECT_EQ(session->SetTransport(transport), ZEQ_S_OK);
        }
    }
    ~VideoSendCall()
    {
        if (session)
            session->Release();
        corekit::testing::WaitThread0Idle();
        if (engine)
            engine->Release();
        EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
        corekit::testing::WaitThread0Idle();
        corekit::set_external_trace_mask(m_mask);
    }
    VideoSendCall(const VideoSendCall&) = delete;
    VideoSendCall& operator=(const VideoSendCall&) = delete;

    zeq::IZeqMediaEngine* engine = nullptr;
    zeq::IZeqMediaSession* session = nullptr;

private:
    int m_mask = 0;
};

// The application's references of a send track, given up once: by the test
// at the end, or by a callback (DropLastReference) that also takes the
// track out of its session first, so that nothing but the track's own hold
// keeps it.
class HeldSendTrack {
public:
    HeldSendTrack(zeq::IZeqMediaSession* session, zeq::IZeqMediaTrack* track, zeq::IZeqUnknown* extra = nullptr)
        : m_session(session), m_track(track), m_extra(extra)
    {}
    ~HeldSendTrack() { Drop(); }
    HeldSendTrack(const HeldSendTrack&) = delete;
    HeldSendTrack& operator=(const HeldSendTrack&) = delete;

    // Null once dropped.
    zeq::IZeqMediaTrack* Get() const { return m_track.load(); }
    void Drop()
    {
        zeq::IZeqMediaTrack* track = m_track.exchange(nullptr);
        if (!track)
            return;
        if (m_session)
            (void)m_session->RemoveTrack(track);
        if (zeq::IZeqUnknown* extra = m_extra.exchange(nullptr))
            extra->Release();
        track->Release();
    }

private:
    zeq::IZeqMediaSession* const m_session;
    std::atomic<zeq::IZeqMediaTrack*> m_track;
    std::atomic<zeq::IZeqUnknown*> m_extra;
};

// One of the actions every video track has, on `held`'s track; RemoveSelf
// is the row's own and is left to `removeSelf`. A preview track has none of
// a send track's options: its getter is the track's state, its setter
// disables it.
template <class RemoveSelf>
void ActOnVideoTrack(bool preview, Action action, HeldSendTrack& held, RemoveSelf&& removeSelf)
{
    zeq::IZeqMediaTrack* const track = held.Get();
    if (!track) {
        ADD_FAILURE() << "the track went before the action";
        return;
    }
    Take(action, TrackActions(
                     track, [&held] { held.Drop(); }, [&] { std::forward<RemoveSelf>(removeSelf)(); },
                     [track, preview] {
                         if (preview) {
                             zeq::ZeqTrackState state{};
                             EXPECT_EQ(track->GetTrackState(state), ZEQ_S_OK);
                             return;
                         }
                         uint32_t words[3] = {};
                         EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_Bandwidth, words, sizeof words), ZEQ_S_OK);
                     },
                     [track, preview] {
                         if (preview) {
                             EXPECT_EQ(track->SetTrackEnabled(false), ZEQ_S_OK);
                             return;
                         }
                         uint8_t flag = 1;
                         EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_Enable1080P, &flag, 1), ZEQ_S_OK);
                     }));
}

template <class RemoveSelf>
void ActOnSendTrack(Action action, HeldSendTrack& held, RemoveSelf&& removeSelf)
{
    ActOnVideoTrack(false, action, held, std::forward<RemoveSelf>(removeSelf));
}

// A grey I420 picture of 160x90 for an external-input track.
inline ZEQRESULT PushRawPicture(zeq::IZeqExternalInputter* inputter, uint64_t ms)
{
    static std::vector<uint8_t> picture(160 * 90 * 3 / 2, 0x80);
    zeq::_tagVideoRawFormat format{};
    format.eRawType = 1;
    format.iWidth = 160;
    format.iHeight = 90;
    format.fFrameRate = 15.0f;
    format.uReserved1 = ms;
    return inputter->InputMediaData(
        0, zeq::ZeqMediaFormatVideoRaw, &format, picture.data(), static_cast<uint32_t>(picture.size()));
}

// A camera track of `call`'s engine on the stand-in's first camera, at its
// smallest pictures, bound to the session; manual pacing of the cameras is
// on until the case is over.
class CameraTrackCase {
public:
    explicit CameraTrackCase(VideoSendCall& call) : m_call(call)
    {
        kodo::testing::SetManualPacing(nullptr, true);
        m_camera = CameraDevice(0);
        EXPECT_EQ(call.engine->CreateLocalVideoTrack(&track), ZEQ_S_OK);
        if (!track || !m_camera)
            return;
        EXPECT_EQ(track->SetCaptureDevice(m_camera), ZEQ_S_OK);
        zeq::_tagVideoRawFormat format{};
        format.eRawType = 1;
        format.iWidth = 320;
        format.iHeight = 180;
        format.fFrameRate = 5.0f;
        EXPECT_EQ(track->SetCaptureFormat(&format), ZEQ_S_OK);
        EXPECT_EQ(call.session->AddTrack(track), ZEQ_S_OK);
    }
    ~CameraTrackCase()
    {
        if (m_camera)
            m_camera->Release();
        kodo::testing::SetManualPacing(nullptr, false);
    }
    CameraTrackCase(const CameraTrackCase&) = delete;
    CameraTrackCase& operator=(const CameraTrackCase&) = delete;

    // Steps pictures until `probe` saw a call that took its action return;
    // false when none came within a generous number of pictures.
    static bool StepUntilActed(const Probe& probe)
    {
        for (int round = 0; round < 2000 && !(probe.acted.load() && probe.Quiet()); ++round)
            (void)kodo::testing::StepFrames(nullptr, 1);
        return probe.WaitActedAndReturned();
    }

    zeq::IZeqLocalVideoTrack* track = nullptr;

private:
    VideoSendCall& m_call;
    zeq::IZeqMediaDevice* m_camera = nullptr;
};

} // namespace zeqtest::reentry
