/*
 * Drives a camera send track through start, stop, failure, time-out and camera swap on simulated
 * cameras. The first fixture works on bare tracks and reads their state, the capture engine, the
 * processor and the channel from test reports. The second builds the chain of engine, session,
 * transport and track through the public interface and examines the RTP packets that come out.
 * Cameras are paced by hand, so pictures come from StepFrames, and mock time with a hand-run
 * thread-0 queue decides when the start timer fires. Answers injected for the next start, send or
 * schedule have to be set just before the call they are meant for.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "LocalVideoTrackSupport.h"
#include "VideoFrameInputSupport.h"
#include "ZeqCameraAssistant.h"
#include "corekit/testing.h"
#include "fakes/CameraOwnerFakes.h"
#include "kodo/source_param_testing.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqMediaSession.h"
#include "zeq/ZeqClientApi.h"

namespace {

using zeq::CZeqLocalVideoTrack;
using zeqtest::ThisLine;

// Camera send tracks of their own (for the chain and the settings), each
// camera paced by hand.
class CameraTrackStart : public zeqtest::LocalVideoTrackTest {
protected:
    void SetUp() override
    {
        LocalVideoTrackTest::SetUp();
        // Set before a track can start, so no picture arrives by itself while a test reads the
        // reports.
        kodo::testing::SetManualPacing(nullptr, true);
    }
    void TearDown() override
    {
        // Runs before the base teardown, while the tracks can still let go of their cameras. The
        // result is ignored because tests leave tracks in different states, Error among them.
        for (CZeqLocalVideoTrack* t : tracks)
            (void)t->UnInit();
        LocalVideoTrackTest::TearDown();
    }
    // The capturing engine of the camera, or an empty report.
    static kodo::testing::CaptureEngineReport EngineOf(const std::string& camera)
    {
        for (const auto& engine : kodo::testing::CaptureEngines())
            if (engine.cameraName == camera && engine.capturing)
                return engine;
        return {};
    }
    // Camera 0 with only these capabilities.
    static void GiveCamera0(const std::vector<kodo::VyrCameraCapability>& capabilities)
    {
        kodo::testing::CameraSpec spec = kodo::testing::DefaultCameras()[0];
        spec.capabilities = capabilities;
        ASSERT_EQ(kodo::testing::ChangeCamera(spec), kodo::VYR_OK);
    }
};

TEST_F(CameraTrackStart, StartChainsTheCameraToTheChannelAndStopUndoesIt)
{
    CZeqLocalVideoTrack* track = Make();
    ASSERT_EQ(track->Start(true), ZEQ_S_OK);
    EXPECT_EQ(State(track), zeq::ZeqTrackState_Live);
    EXPECT_TRUE(capture.Has(ThisLine("CZeqLocalVideoTrack::StartCamera success", track)));
    EXPECT_TRUE(capture.Has(ThisLine("CZeqLocalVideoTrack::Start end, m_eState=3", track)));
    // The default camera at its default format: the largest entry not above
    // the channel's top layer.
    const kodo::testing::CaptureEngineReport engine = EngineOf("kodo-camera-0");
    // Checked with ASSERT because the empty report of EngineOf would make the format checks below
    // meaningless.
    ASSERT_NE(engine.engine, nullptr);
    EXPECT_EQ(engine.format.iWidth, 1280);
    EXPECT_EQ(engine.format.iHeight, 720);
    EXPECT_EQ(engine.format.fFrameRate, 30.0f);
    const kodo::testing::VideoProcessingReport processing = kodo::testing::VideoProcessings().back();
    // The channel is the processor's only deliverer, so pictures pass from the camera through the
    // processor to the channel.
    ASSERT_EQ(processing.deliverers.size(), 1u);
    EXPECT_EQ(processing.deliverers[0], Channel().channel);
    EXPECT_TRUE(Channel().sending);
    EXPECT_EQ(Channel().capabilities.size(), 3u);
    // Live: nothing more happens.
    EXPECT_EQ(track->Start(true), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(ThisLine("CZeqLocalVideoTrack::Start, already live", track)));
    // Still 1: the second Start returned success without reaching the channel again.
    EXPECT_EQ(Channel().startSends, 1);
    zeq::_tagVideoRawFormat listed = Format(640, 360, 30.0f);
    // The state is what refuses here, as the trace line shows: 3 is the live state, and a format
    // can be set only outside it.
    EXPECT_EQ(track->SetCaptureFormat(&listed), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Has(ThisLine(
        "CZeqLocalVideoTrack::SetCaptureFormat, Not expected track state, m_eState: 3, not expected: 3", track)));

    ASSERT_EQ(track->Stop(), ZEQ_S_OK);
    EXPECT_EQ(State(track), zeq::ZeqTrackState_Stopped);
    EXPECT_EQ(InstanceOf(track), nullptr);
    EXPECT_FALSE(Channel().sending);
    // The processor itself is still reported after Stop; only its link to the channel is undone.
    EXPECT_TRUE(kodo::testing::VideoProcessings().back().deliverers.empty());
    EXPECT_EQ(EngineOf("kodo-camera-0").engine, nullptr);
    EXPECT_EQ(track->Stop(), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(ThisLine("CZeqLocalVideoTrack::Stop, already stopped", track)));
}

TEST_F(CameraTrackStart, EveryStartAppliesTheSettingsInOrder)
{
    CZeqLocalVideoTrack* track = Make();
    // Created after Make so that the calls of construction and setup stay out of the journal and
    // only those of Start are searched.
    corekit::testing::CallJournal journal;
    ASSERT_EQ(track->Start(true), ZEQ_S_OK);
    zeq::CCaptureInstance* instance = InstanceOf(track);
    ASSERT_NE(instance, nullptr);
    using Option = kodo::VyrCapEngineOption;
    // Compared as a vector, so the order counts as well as the set: option 1, the picture format,
    // comes first and 104 last.
    EXPECT_EQ(instance->StoredOptionIds(), (std::vector<Option>{Option(1), Option(0), Option(4), Option(5), Option(2),
                                                                Option(9), Option(3), Option(104)}));
    const auto flag = [&](int id) {
        // Preset to a value no flag uses. If GetOption reported success without writing, the
        // comparison would fail instead of passing as 0.
        uint8_t value = 0xEE;
        EXPECT_EQ(instance->GetOption(static_cast<Option>(id), &value, 1), ZEQ_S_OK) << id;
        return value;
    };
    // Defaults: timestamp adjustment off, update-cap-param on, mirror off,
    // CVO off, BGRA off, stabilisation off, option 104 on.
    EXPECT_EQ((std::vector<int>{flag(0), flag(4), flag(5), flag(2), flag(9), flag(3), flag(104)}),
              (std::vector<int>{0, 1, 0, 0, 0, 0, 1}));
    const std::optional<zeq::CCaptureInstance::CaptureOption> stored = instance->GetOption(Option(1));
    ASSERT_TRUE(stored.has_value());
    // The size is settled before the memcpy below, which copies the whole structure out of the
    // stored bytes.
    ASSERT_EQ(stored->uSize, 48u);
    kodo::video_frame_struct_ format{};
    std::memcpy(&format, stored->value.data(), sizeof format);
    EXPECT_EQ(format.eRawType, 1u);
    EXPECT_EQ(format.iWidth, 1280);
    EXPECT_EQ(format.iHeight, 720);
    EXPECT_EQ(instance->m_uCallId, kCallId);

    const kodo::testing::SourceChannelReport channel = Channel();
    // at() throws on a parameter that was never set, so these lines check that it was written as
    // well as its value.
    EXPECT_EQ(channel.params.at(31).value, 0);
    EXPECT_EQ(channel.params.at(35).value, 0);
    EXPECT_EQ(channel.params.at(80).value, 1) << "toggle 214 counts as on while the store has none";
    EXPECT_EQ(channel.params.count(40), 0u) << "no AV1 speed while it is -1";

    const kodo::testing::VideoProcessingReport processing = kodo::testing::VideoProcessings().back();
    // One Start writes the configuration once, with input and output together.
    EXPECT_EQ(processing.configWrites, 1);
    EXPECT_EQ(processing.config.stInput.iWidth, 1280);
    EXPECT_EQ(processing.config.stInput.iHeight, 720);
    EXPECT_EQ(processing.config.stOutput.eRawType, 1u);
    // 16 by 9 is the input's 1280 by 720 in lowest terms (both divided by 80).
    EXPECT_EQ(processing.config.stOutput.iWidth, 16);
    EXPECT_EQ(processing.config.stOutput.iHeight, 9);
    EXPECT_EQ(processing.config.iResizeMethod, 1);
    for (const auto& [id, value] : std::vector<std::pair<int, uint8_t>>{{1, 0},
                                                                        {10, 0},
                                                                        {12, 0},
                                                                        {13, 0},
                                                                        {33, 0},
                                                                        {40, 1},
                                                                        {29, 1},
                                                                        {7, 0}}) // 29: camera 0 is of transport type 3
        EXPECT_EQ(processing.options.at(id), std::vector<uint8_t>{value}) << id;

    // The processor's calls in their order, the channel's between them.
    int at = 0;
    const std::vector<std::string> calls = journal.Calls();
    // For SetOption the second number is the size in bytes, not the value: option 1 holds 0 but is
    // listed as (1,1), and option 32 is written with no bytes. For SetParams it is the value, as
    // in (80,1,0).
    for (const char* step :
         {"kodo::IVyrVideoSourceChannel::SetCaptureCameraCapability(3)",
          "kodo::IVyrVideoSourceChannel::SetParams(31,0,0)", "kodo::IVyrVideoSourceChannel::SetParams(35,0,0)",
          "kodo::IVyrVideoSourceChannel::SetParams(80,1,0)", "kodo::IVyrVideoProcessing::SetOption(1,1)",
          "kodo::IVyrVideoProcessing::SetOption(10,1)", "kodo::IVyrVideoProcessing::SetOption(12,1)",
          "kodo::IVyrVideoProcessing::SetOption(13,1)", "kodo::IVyrVideoProcessing::SetOption(32,0)",
          "kodo::IVyrVideoProcessing::SetOption(33,1)", "kodo::IVyrVideoProcessing::SetOption(40,1)",
          "kodo::IVyrVideoProcessing::SetOption(29,1)", "kodo::IVyrVideoProcessing::SetOption(7,1)",
          "kodo::IVyrVideoSourceChannel::StartSend"}) {
        int found = -1;
        // Searches onward from the previous match, so other calls may lie between two steps but a
        // step out of order is not found. The rfind at position 0 is a prefix test, which lets the
        // StartSend entry match whatever follows the name.
        for (size_t i = static_cast<size_t>(at); i < calls.size(); ++i)
            if (calls[i].rfind(step, 0) == 0) {
                found = static_cast<int>(i);
                break;
            }
        EXPECT_GE(found, at) << step;
        // A missing step leaves the position alone, so it is reported once and the steps after it
        // are still checked.
        at = found < 0 ? at : found + 1;
    }
}

TEST_F(CameraTrackStart, TheRequestedFormatIsCheckedAgainstTheDefault)
{
    std::vector<kodo::VyrCameraCapability> list = kodo::testing::DefaultCameras()[0].capabilities;
    // Adds a listed format above the default, needed for the second case; the default itself stays
    // 1280 by 720.
    list.push_back({1, {}, 1920, 1080, 5.0f, 30.0f});
    struct Case {
        const char* name;
        zeq::_tagVideoRawFormat requested;
        int64_t width;
        int64_t height;
        const char* line; // after "CZeqLocalVideoTrack::StartCamera, "
    };
    // The default acts as an upper bound: 1920 by 1080 is listed but comes down to 1280 by 720,
    // while 640 by 360 at 15 frames/s is below it and is used as asked.
    const Case cases[] = {
        {"not listed", Format(800, 600, 30.0f), 1280, 720,
         "capture format is INVALID, so use default video format, iWidth=1280, iHeight=720, fFrameRate=30, eRawType=1"},
        {"larger than the default", Format(1920, 1080, 30.0f), 1280, 720,
         "default video format is smaller than capture format, so update, iWidth=1280, iHeight=720, fFrameRate=30, "
         "eRawType=1"},
        {"smaller and listed", Format(640, 360, 15.0f), 640, 360, "iWidth=640, iHeight=360, fFrameRate=15, eRawType=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GiveCamera0(list);
        CZeqLocalVideoTrack* track = Make();
        ASSERT_EQ(track->SetCaptureDevice(zeqtest::CameraDevice(0)), ZEQ_S_OK);
        zeq::IZeqMediaDevice* device = nullptr;
        // The reference made by CameraDevice was passed on without a variable, so the pointer read
        // back here is used to drop that one too. The track goes on with its own reference.
        ASSERT_EQ(track->GetCaptureDevice(&device), ZEQ_S_OK);
        device->Release(); // the one CameraDevice handed out
        device->Release(); // the one GetCaptureDevice added
        // A copy, because the cases are const and SetCaptureFormat takes a pointer to a format
        // that is not.
        zeq::_tagVideoRawFormat requested = c.requested;
        // The 800 by 600 format is not handed to the track; that case starts without a
        // SetCaptureFormat call and ends at the default.
        if (c.requested.iWidth != 800) {
            ASSERT_EQ(track->SetCaptureFormat(&requested), ZEQ_S_OK);
        }
        ASSERT_EQ(track->Start(true), ZEQ_S_OK);
        EXPECT_TRUE(capture.Has(ThisLine(std::string("CZeqLocalVideoTrack::StartCamera, ") + c.line, track)));
        const kodo::testing::CaptureEngineReport engine = EngineOf("kodo-camera-0");
        EXPECT_EQ(engine.format.iWidth, c.width);
        EXPECT_EQ(engine.format.iHeight, c.height);
        // Dropped before the next round changes the camera, so that EngineOf, which returns the
        // first match, finds the next track's engine.
        Drop(track);
    }
}

TEST_F(CameraTrackStart, TheDefaultFrameRateFollowsTheCamerasRange)
{
    struct Case {
        float low;
        float high;
        float expected;
    };
    // The rate is 30 where the range contains it, otherwise the upper end: 15-60 gives 30, 31-60
    // gives 60 and 10-25 gives 25. The rows 15-30 and 60-60 cover a range that ends at 30 and one
    // with a single rate.
    for (const Case& c : {Case{15, 60, 30}, Case{15, 30, 30}, Case{31, 60, 60}, Case{60, 60, 60}, Case{10, 25, 25}}) {
        SCOPED_TRACE(std::to_string(c.low) + "-" + std::to_string(c.high));
        GiveCamera0({{1, {}, 1280, 720, c.low, c.high}});
        CZeqLocalVideoTrack* track = Make();
        ASSERT_EQ(track->Start(true), ZEQ_S_OK);
        EXPECT_EQ(EngineOf("kodo-camera-0").format.fFrameRate, c.expected);
        Drop(track);
    }
}

TEST_F(CameraTrackStart, AnUnknownPictureTypeIsRefusedWithTheStateUnchanged)
{
    // The camera's only entry has type 0, so the default search has nothing else to choose. The
    // trace line shows that the entry is picked first, at 30 frames/s, and refused afterwards.
    GiveCamera0({{0, {}, 640, 360, 5.0f, 30.0f}});
    CZeqLocalVideoTrack* track = Make();
    EXPECT_EQ(track->Start(true), static_cast<ZEQRESULT>(0x46024101));
    EXPECT_TRUE(capture.Has(ThisLine(
        "CZeqLocalVideoTrack::StartCamera, unknown video type, iWidth=640, iHeight=360, fFrameRate=30, eRawType=0",
        track)));
    // Stopped and not Error: this refusal leaves the state alone, unlike the failures in the next
    // test.
    EXPECT_EQ(State(track), zeq::ZeqTrackState_Stopped);
    EXPECT_EQ(InstanceOf(track), nullptr);
    EXPECT_FALSE(Channel().sending);
}

TEST_F(CameraTrackStart, FailedStartsAndTheirStops)
{
    // The capture engine refuses to start: state 5, the instance detached,
    // and Stop finds no camera.
    CZeqLocalVideoTrack* refused = Make();
    // Applies to one start only, so the tracks made later in this test are not affected.
    kodo::testing::AnswerNextStart(static_cast<int32_t>(0x46024120));
    const ZEQRESULT code = refused->Start(true);
    // The exact code is left open, but the trace line below must carry the same number that Start
    // returned.
    EXPECT_NE(code, ZEQ_S_OK);
    EXPECT_EQ(State(refused), zeq::ZeqTrackState_Error);
    EXPECT_EQ(InstanceOf(refused), nullptr);
    EXPECT_TRUE(capture.Has(ThisLine("CZeqLocalVideoTrack::StartCamera, m_pVideoCapEngine start error, ret=" +
                                         std::to_string(static_cast<int32_t>(code)) + ", m_bAsyncStartCamera = 0",
                                     refused)));
    EXPECT_EQ(refused->Stop(), ZEQ_E_POINTER);
    EXPECT_EQ(State(refused), zeq::ZeqTrackState_Error);

    // Sending refuses to start: state 5, and Stop runs the whole stop.
    CZeqLocalVideoTrack* unsent = Make();
    kodo::testing::FailNextStartSend(-9);
    // The channel's result comes back from Start unchanged.
    EXPECT_EQ(unsent->Start(true), -9);
    EXPECT_EQ(State(unsent), zeq::ZeqTrackState_Error);
    EXPECT_TRUE(
        capture.Has(ThisLine("CZeqLocalVideoTrack::Start, m_pVideoSourceChannel->StartSend() return -9", unsent)));
    // The camera was started before sending was tried and stays attached after the failure. Stop
    // therefore has something to undo and can bring the state from Error back to Stopped, unlike
    // for the track above.
    ASSERT_NE(InstanceOf(unsent), nullptr);
    EXPECT_EQ(unsent->Stop(), ZEQ_S_OK);
    EXPECT_EQ(State(unsent), zeq::ZeqTrackState_Stopped);
    EXPECT_EQ(InstanceOf(unsent), nullptr);

    // No camera at all.
    for (const char* name : {"kodo-camera-0", "kodo-camera-1"})
        ASSERT_EQ(kodo::testing::RemoveCamera(name), kodo::VYR_OK);
    CZeqLocalVideoTrack* none = Make();
    // This code is positive as a signed 32-bit number, so a failed Start cannot be told by its
    // sign; callers have to compare with ZEQ_S_OK.
    EXPECT_EQ(none->Start(true), static_cast<ZEQRESULT>(0x46024103));
    EXPECT_EQ(State(none), zeq::ZeqTrackState_Error);
}

TEST_F(CameraTrackStart, ACameraWithoutItsListYetWaitsThreeSecondsAtMost)
{
    // In manual mode thread-0 work runs when RunThread0Queue is called, so the test decides on
    // which side of the deadline the timer is looked at.
    corekit::testing::SetThread0Mode(corekit::testing::Thread0Mode::Manual);
    corekit::testing::SetMockTime(1000000);
    // Has to come before Start, which would otherwise find the list and begin capturing at once.
    ASSERT_EQ(kodo::testing::HoldCapabilities("kodo-camera-0"), kodo::VYR_OK);
    CZeqLocalVideoTrack* track = Make();
    const int timersBefore = corekit::testing::ScheduledTimerCount();
    ASSERT_EQ(track->Start(true), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(
        ThisLine("CZeqLocalVideoTrack::StartCamera, SearchDefaultCaptureFormat capabilities empty.", track)));
    // The track already counts as live and sends, although no format is known yet; a later
    // time-out turns this into Error.
    EXPECT_EQ(State(track), zeq::ZeqTrackState_Live);
    EXPECT_TRUE(Channel().sending);
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), timersBefore + 1);
    // Mock time is in microseconds: 2900000 is 2.9 s after the start, just short of the limit.
    corekit::testing::SetMockTime(1000000 + 2900000);
    (void)corekit::testing::RunThread0Queue();
    EXPECT_EQ(State(track), zeq::ZeqTrackState_Live);
    // Exactly 3 s after the start, which is enough: the deadline itself already counts as expired.
    corekit::testing::SetMockTime(1000000 + 3000000);
    (void)corekit::testing::RunThread0Queue();
    EXPECT_EQ(State(track), zeq::ZeqTrackState_Error);
    EXPECT_TRUE(capture.Has(ThisLine("CZeqLocalVideoTrack::OnTimer, start camera timeout.", track)));
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), timersBefore) << "it fires once";

    // A Stop before the timeout leaves nothing to fire.
    CZeqLocalVideoTrack* stopped = Make();
    ASSERT_EQ(stopped->Start(true), ZEQ_S_OK);
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), timersBefore + 1);
    ASSERT_EQ(stopped->Stop(), ZEQ_S_OK);
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), timersBefore);
    // This track started at 4000000, so its timer would have been due at 7000000. The clock goes
    // to 11000000, well past that, and the state must still be Stopped.
    corekit::testing::SetMockTime(1000000 + 10000000);
    (void)corekit::testing::RunThread0Queue();
    EXPECT_EQ(State(stopped), zeq::ZeqTrackState_Stopped);

    // A timer that cannot be scheduled: the start counts as failed.
    CZeqLocalVideoTrack* unscheduled = Make();
    corekit::testing::FailNextSchedules(1);
    // ZEQ_S_FALSE is not ZEQ_S_OK, so this too counts as a failed start. The instance is let go
    // because without the timer nothing would end the wait for the list.
    EXPECT_EQ(unscheduled->Start(true), ZEQ_S_FALSE);
    EXPECT_TRUE(
        capture.Has(ThisLine("CZeqLocalVideoTrack::StartCamera, schedule startcamera timer failed.", unscheduled)));
    EXPECT_EQ(InstanceOf(unscheduled), nullptr);
}

// ---- pictures on the wire ----

class CameraTrackStartWire : public zeqtest::ProcessDefaultsTest {
protected:
    // Follows the order the objects depend on: library, engine, session with its transport, then
    // the track. If an ASSERT fails here the test body is skipped, but TearDown still runs.
    void SetUp() override
    {
        kodo::testing::SetManualPacing(nullptr, true);
        ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
        ASSERT_EQ(ZeqCreateMediaEngineEx(&engine, false, 77, false), ZEQ_S_OK);
        ASSERT_EQ(engine->CreateMediaSession(zeq::ZeqSessionType_Video, &session), ZEQ_S_OK);
        ASSERT_EQ(session->SetTransport(&transport), ZEQ_S_OK);
        ASSERT_EQ(engine->CreateLocalVideoTrack(&track), ZEQ_S_OK);
        ASSERT_EQ(session->AddTrack(track), ZEQ_S_OK);
    }
    void TearDown() override
    {
        // The null check covers a SetUp that stopped halfway. The session goes first and the
        // engine last, and all of them before ZeqUninit.
        for (zeq::IZeqUnknown* object : std::vector<zeq::IZeqUnknown*>{session, track, engine})
            if (object)
                object->Release();
        EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
    }

    // The session is given this object's address. As a member it lives until after TearDown, where
    // the session is released.
    zeqtest::CapturingTransport transport;
    zeq::IZeqMediaEngine* engine = nullptr;
    zeq::IZeqMediaSession* session = nullptr;
    zeq::IZeqLocalVideoTrack* track = nullptr;
};

TEST_F(CameraTrackStartWire, CameraPicturesLeaveAsH264RtpPackets)
{
    ASSERT_EQ(track->Start(true), ZEQ_S_OK);
    constexpr int kPictures = 4;
    // The return value counts the pictures stepped, so a camera that is not capturing would show
    // up here.
    ASSERT_EQ(kodo::testing::StepFrames(nullptr, kPictures), static_cast<uint64_t>(kPictures));
    ASSERT_FALSE(transport.rtp.empty());

    zeqtest::H264Depacketizer depacketizer;
    std::set<uint32_t> ssrcs;
    uint16_t next = 0;
    for (size_t i = 0; i < transport.rtp.size(); ++i) {
        zeqtest::RtpPacketSeen packet;
        ASSERT_TRUE(zeqtest::ParseRtp(transport.rtp[i], packet));
        EXPECT_EQ(packet.payloadType, 98) << "the default codec's payload type";
        // The first packet sets the starting point, as RTP numbering may begin anywhere; from then
        // on each number must follow the last.
        if (i > 0) {
            EXPECT_EQ(packet.sequence, next);
        }
        // The cast keeps 16 bits, so 65535 is followed by 0.
        next = static_cast<uint16_t>(packet.sequence + 1);
        uint32_t ssrc = 0;
        // The SSRC is bytes 8 to 11 of the RTP header. The bytes are not swapped to host order,
        // since they are only compared with each other.
        std::memcpy(&ssrc, transport.rtp[i].data() + 8, sizeof ssrc);
        ssrcs.insert(ssrc);
        // 1196 less the 12 bytes of the fixed RTP header leaves at most 1184 bytes of payload.
        EXPECT_LE(packet.payload.size(), 1196u - 12u) << "the session's maximum payload size";
        // The marker closes each picture: the next packet starts another.
        zeqtest::RtpPacketSeen after;
        // A packet ends its picture if it is the last one sent or the next one has another
        // timestamp. Should the next one not parse, this is false and the ASSERT of the next round
        // stops the test.
        const bool last = i + 1 == transport.rtp.size() ||
                          (zeqtest::ParseRtp(transport.rtp[i + 1], after) && after.timestamp != packet.timestamp);
        EXPECT_EQ(packet.marker, last) << i;
        depacketizer.Add(packet);
    }
    EXPECT_EQ(ssrcs.size(), 1u);
    EXPECT_EQ(depacketizer.errors, 0);
    // The loop below compares each timestamp with the first. Its division by 30 drops the fraction
    // before the factor 90 is applied, so the steps are 33, 66 and 100 ms, or 2970, 5940 and 9000
    // ticks, rather than 3000, 6000 and 9000.
    ASSERT_EQ(depacketizer.frames.size(), static_cast<size_t>(kPictures));
    // 90 kHz, one frame interval of the 30 frames/s layer apart (pictures
    // carry whole milliseconds).
    for (size_t i = 1; i < depacketizer.timestamps.size(); ++i)
        EXPECT_EQ(depacketizer.timestamps[i] - depacketizer.timestamps[0], static_cast<uint32_t>(i * 1000 / 30 * 90))
            << i;

    zeqtest::H264Decoder decoder;
    std::vector<std::vector<uint8_t>> lumas;
    for (auto& frame : depacketizer.frames) {
        uint8_t* planes[3];
        int width = 0;
        int height = 0;
        int stride = 0;
        // A frame that yields no picture is passed over here; the count after the loop catches it.
        if (!decoder.Decode(frame, planes, width, height, stride))
            continue;
        EXPECT_EQ(width, 1280);
        EXPECT_EQ(height, 720);
        std::vector<uint8_t> luma;
        // Rows may be padded up to the stride. Copying only width bytes of each keeps the padding
        // out of the comparison between pictures.
        for (int y = 0; y < height; ++y)
            luma.insert(luma.end(), planes[0] + y * stride, planes[0] + y * stride + width);
        lumas.push_back(std::move(luma));
    }
    ASSERT_EQ(lumas.size(), static_cast<size_t>(kPictures));
    for (size_t i = 1; i < lumas.size(); ++i)
        EXPECT_NE(lumas[i], lumas[i - 1]) << "the pattern moves";

    // Stop ends the packets.
    ASSERT_EQ(track->Stop(), ZEQ_S_OK);
    // Taken after Stop, so packets sent up to then do not count against it.
    const size_t sent = transport.rtp.size();
    EXPECT_EQ(kodo::testing::StepFrames(nullptr, 2), 0u);
    EXPECT_EQ(transport.rtp.size(), sent);
}

TEST_F(CameraTrackStartWire, ALiveTrackSwapsToTheOtherCamera)
{
    ASSERT_EQ(track->Start(true), ZEQ_S_OK);
    zeq::IZeqMediaDevice* other = zeqtest::CameraDevice(1);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(track->SetCaptureDevice(other), ZEQ_S_OK);
    // Gives back the test's own reference; the track goes on using the camera with its own.
    other->Release();
    const void* engineOfOther = nullptr;
    for (const auto& engine : kodo::testing::CaptureEngines())
        if (engine.cameraName == "kodo-camera-1" && engine.capturing)
            engineOfOther = engine.engine;
    ASSERT_NE(engineOfOther, nullptr);
    // The old camera must have stopped, so that the track never ends up fed by two.
    for (const auto& engine : kodo::testing::CaptureEngines())
        EXPECT_FALSE(engine.cameraName == "kodo-camera-0" && engine.capturing);
    const size_t before = transport.rtp.size();
    // Steps the new engine by its address, so the packets counted next can only come from the
    // second camera.
    ASSERT_EQ(kodo::testing::StepFrames(engineOfOther, 2), 2u);
    EXPECT_GT(transport.rtp.size(), before);

    // A camera that fails to start on a live track: its result, and the
    // device is kept.
    zeq::IZeqMediaDevice* first = zeqtest::CameraDevice(0);
    // Answers the start that the following swap makes, not an earlier one, because the track is
    // already running on the other camera.
    kodo::testing::AnswerNextStart(static_cast<int32_t>(0x46024120));
    const ZEQRESULT failed = track->SetCaptureDevice(first);
    EXPECT_NE(failed, ZEQ_S_OK);
    zeq::IZeqMediaDevice* kept = nullptr;
    ASSERT_EQ(track->GetCaptureDevice(&kept), ZEQ_S_OK);
    // IsSameDevice gives 0 for the same device. The track therefore reports the camera whose start
    // failed, not the one it was using before.
    EXPECT_EQ(kept->IsSameDevice(first), 0);
    kept->Release();
    first->Release();
}

} // namespace
