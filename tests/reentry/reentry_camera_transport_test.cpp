// Re-entry rows of the application's transport as the video send tracks of
// the camera area reach it: the external-input track sends on the thread
// that pushes a picture (raw pictures through its source channel, encoded
// frames straight into the RTP channel), the camera track on the camera's
// capture thread.
#include <gtest/gtest.h>

#include <cstring>

#include "reentry/ReentryTable.h"
#include "reentry/ReentryVideoSendSupport.h"
#include "zeq/ZeqEncodedVideoFrameInfo.h"

namespace {

using zeqtest::reentry::Action;
using zeqtest::reentry::ActOnSendTrack;
using zeqtest::reentry::CameraTrackCase;
using zeqtest::reentry::HeldSendTrack;
using zeqtest::reentry::Probe;
using zeqtest::reentry::VideoSendCall;

// Takes the action from inside the first RTP packet; RTCP passes.
class ActingTransport : public zeq::IZeqMediaTransport {
public:
    explicit ActingTransport(Action action) : m_acting(action) {}
    void Watch(HeldSendTrack* held, zeq::IZeqMediaSession* session)
    {
        m_held = held;
        m_session = session;
    }
    ZEQRESULT SendRTPPacket(zeq::IZeqMediaPackage*) override
    {
        m_acting.Deliver([this](Action action) {
            ActOnSendTrack(action, *m_held, [this] { EXPECT_EQ(m_session->SetTransport(nullptr), ZEQ_S_OK); });
        });
        return ZEQ_S_OK;
    }
    ZEQRESULT SendRTCPPacket(zeq::IZeqMediaPackage*) override { return ZEQ_S_OK; }
    Probe& probe() { return m_acting.probe(); }

private:
    zeqtest::reentry::ActingCallback m_acting;
    HeldSendTrack* m_held = nullptr;
    zeq::IZeqMediaSession* m_session = nullptr;
};

// A small H.264 key frame (SPS, PPS, IDR slice) as an application's encoder
// hands it over.
ZEQRESULT PushEncodedFrame(zeq::IZeqExternalInputter* inputter, uint32_t n)
{
    static uint8_t frame[] = {0,    0,    0, 1, 0x67, 0x42, 0xc0, 0x1e, 0,    0,    0,    1,    0x68, 0xce,
                              0x3c, 0x80, 0, 0, 0,    1,    0x65, 0x88, 0x84, 0x21, 0xa0, 0x11, 0x22, 0x33};
    ZeqEncodedVideoFrameInfo info{};
    info.eCodecType = zeq::ZeqCodecType_Video1;
    info.uTimestamp = n * 66;
    info.uRTPTimestamp = n * 6000;
    info.bKeyFrame = 1;
    info.uWidth = 160;
    info.uHeight = 90;
    return inputter->InputMediaData(0, zeq::ZeqMediaFormatVideoEncoded, &info, frame, sizeof frame);
}

// Pushes pictures on this thread until one of them made the transport take
// its action; the push that did has returned when this does.
void RunExternalInput(Action action, bool encoded)
{
    ActingTransport transport(action);
    VideoSendCall call(&transport);
    zeq::IZeqLocalVideoExternalTrack* track = nullptr;
    ASSERT_EQ(call.engine->CreateLocalVideoExternalTrack(&track, zeq::Zeq_SourceType_Meeting_Camera), ZEQ_S_OK);
    zeq::IZeqExternalInputter* inputter = nullptr;
    EXPECT_EQ(track->GetExternalInputter(&inputter), ZEQ_S_OK);
    HeldSendTrack held(call.session, track, inputter);
    transport.Watch(&held, call.session);
    ASSERT_NE(inputter, nullptr);
    EXPECT_EQ(call.session->AddTrack(track), ZEQ_S_OK);
    EXPECT_EQ(track->Start(false), ZEQ_S_OK);
    // The inputter is the track's own view: a push after the action reaches
    // a track that is stopped, uninitialised or gone, so none follows it.
    for (uint32_t n = 0; n < 200 && !transport.probe().acted.load(); ++n)
        (void)(encoded ? PushEncodedFrame(inputter, n) : zeqtest::reentry::PushRawPicture(inputter, n * 66));
    EXPECT_TRUE(transport.probe().WaitActedAndReturned());
    if (zeq::IZeqMediaTrack* still = held.Get())
        (void)still->Stop();
}

void RunExternalRaw(Action action) { RunExternalInput(action, false); }
void RunExternalEncoded(Action action) { RunExternalInput(action, true); }

// Steps the camera until a packet of its made the transport take the action.
void RunCamera(Action action)
{
    ActingTransport transport(action);
    VideoSendCall call(&transport);
    CameraTrackCase camera(call);
    ASSERT_NE(camera.track, nullptr);
    HeldSendTrack held(call.session, camera.track);
    transport.Watch(&held, call.session);
    EXPECT_EQ(camera.track->Start(true), ZEQ_S_OK);
    EXPECT_TRUE(CameraTrackCase::StepUntilActed(transport.probe()));
    if (zeq::IZeqMediaTrack* still = held.Get())
        (void)still->Stop();
}

constexpr const char* kTransportMissing = "";

ZEQ_REENTRY_ROW({"IZeqMediaTransport",
                 "SendRTPPacket",
                 "external-input video track (raw pictures)",
                 {Action::DropLastReference, Action::UnInit, Action::Stop, Action::RemoveSelf, Action::Getter,
                  Action::Setter},
                 kTransportMissing,
                 RunExternalRaw});
ZEQ_REENTRY_ROW({"IZeqMediaTransport",
                 "SendRTPPacket",
                 "external-input video track (encoded frames)",
                 {Action::DropLastReference, Action::UnInit, Action::Stop, Action::RemoveSelf, Action::Getter,
                  Action::Setter},
                 kTransportMissing,
                 RunExternalEncoded});
ZEQ_REENTRY_ROW({"IZeqMediaTransport",
                 "SendRTPPacket",
                 "camera track",
                 {Action::DropLastReference, Action::UnInit, Action::Stop, Action::RemoveSelf, Action::Getter,
                  Action::Setter},
                 kTransportMissing,
                 RunCamera});

} // namespace
