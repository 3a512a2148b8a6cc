// The preview track's Start, Stop and UnInit over the stand-in's capture
// engine: the engine calls in order, the records they pass, and the states.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "PreviewTrackSupport.h"

namespace {

using zeqtest::Camera;
using zeqtest::Capability;
using zeqtest::PreviewTrackTest;

// Two hex digits per byte in memory order, high half first: the byte 0x1f becomes "1f". It matches
// the text the journal holds for the creation record and shows any differing byte when two records
// are compared.
std::string HexBytes(const void* data, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0xF];
    }
    return text;
}

// The journal's calls into capture engines and processing objects.
std::vector<std::string> EngineCalls(const corekit::testing::CallJournal& journal)
{
    // The result keeps the journal's order, which the tests compare as a whole list; calls outside
    // the four prefixes are dropped so that they cannot disturb it.
    std::vector<std::string> calls;
    for (const std::string& call : journal.Calls()) {
        for (const char* prefix : {"kodo::KodoVyrCreateVideoCapEngine(", "kodo::IVyrVideoCapEngine::",
                                   "kodo::IVyrVideoProcessing::", "kodo::IVyrVideoProvider::"}) {
            // rfind with position 0 can match only at the start of the text, so this is a
            // starts-with test.
            if (call.rfind(prefix, 0) == 0) {
                calls.push_back(call);
                break;
            }
        }
    }
    return calls;
}

// The capture format record the track hands the engine for a format.
kodo::video_frame_struct_ Record(const zeq::_tagVideoRawFormat& format)
{
    // Cleared as raw memory because the records are compared byte by byte; padding left undefined
    // would make equal records differ.
    kodo::video_frame_struct_ record;
    std::memset(&record, 0, sizeof record);
    record.eRawType = static_cast<uint32_t>(format.eRawType);
    record.iWidth = format.iWidth;
    record.iHeight = format.iHeight;
    record.fFrameRate = format.fFrameRate;
    // The format's first reserved field travels in the timestamp. The second one has no place in
    // the record and is left out.
    record.uTimestamp = format.uReserved1;
    return record;
}

// Plugs in one camera with two sizes before any track is made, so a format can be set that differs
// from the 640x360 a track picks by itself.
class PreviewLifeTest : public PreviewTrackTest {
protected:
    void SetUp() override
    {
        PreviewTrackTest::SetUp();
        zeqtest::PlugCameras({Camera("cam", {Capability(640, 480, 5.0f, 30.0f), Capability(640, 360)}, 2)});
    }
    // A track started on 640x480 at 24 frames, the 64-bit field filled.
    zeq::CZeqVideoPreviewTrack* MakeWithFormat(zeq::_tagVideoRawFormat& format)
    {
        zeq::CZeqVideoPreviewTrack* t = Make(12);
        format = zeq::_tagVideoRawFormat{};
        format.eRawType = 1;
        format.iWidth = 640;
        format.iHeight = 480;
        format.fFrameRate = 24.0f;
        // Eight different bytes, so a copy cut to 32 bits or with its halves swapped would show up
        // in the hex text.
        format.uReserved1 = 0x0102030405060708ull;
        // Fills the field that Record does not carry over. If these bytes leaked into the engine's
        // record, the hex comparison would show them.
        std::memset(format.uReserved2, 0xEE, sizeof format.uReserved2);
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_EQ(t->SetCaptureFormat(&format), ZEQ_S_OK);
        return t;
    }
};

// Pins the whole sequence of a start. The engine is created from the record, the processing object
// is configured and appended to it, the renderer is appended behind the processing object, and
// capture begins last. The sink is set just before, since the engine reports its start through it.
TEST_F(PreviewLifeTest, StartCallsTheEngineInOrderWithTheTrackRecords)
{
    zeq::_tagVideoRawFormat format{};
    zeq::CZeqVideoPreviewTrack* t = MakeWithFormat(format);
    // Only the address matters, as the window handle; static storage keeps it valid for as long as
    // a track might hold it.
    static int window = 0;
    ASSERT_EQ(t->AddRenderWindow(&window), ZEQ_S_OK);
    // Taken before the journal is opened, as the window's renderer exists from AddRenderWindow on
    // and its address is needed for the expected call.
    const void* renderer = kodo::testing::LiveRenderers().back().renderer;
    const kodo::video_frame_struct_ record = Record(format);
    corekit::testing::CallJournal journal;
    ASSERT_EQ(t->Start(true), ZEQ_S_OK);
    const kodo::testing::VideoProcessingReport processing = Processing();
    const kodo::testing::CaptureEngineReport engine = Engine();
    // Fatal, because the expected list below reads element 0.
    ASSERT_EQ(engine.deliverers.size(), 1u) << "the processing object, kept once";
    EXPECT_EQ(
        EngineCalls(journal),
        (std::vector<std::string>{
            "kodo::KodoVyrCreateVideoCapEngine(" + HexBytes(&record, sizeof record) + ")",
            "kodo::IVyrVideoProcessing::SetProcessingConfig",
            "kodo::IVyrVideoCapEngine::AppendVideoDeliverer(" + kodo::testing::PointerText(engine.deliverers[0]) + ")",
            "kodo::IVyrVideoProcessing::QueryInterface(IVyrVideoProvider)",
            "kodo::IVyrVideoProvider::AppendDeliverer(" + kodo::testing::PointerText(renderer) + ")",
            "kodo::IVyrVideoCapEngine::SetSink(sink)",
            "kodo::IVyrVideoCapEngine::StartCapture(1)",
        }));
    // The processing configuration: the record as input, 16x9 out, resize 1.
    kodo::VyrVideoProcessingConfig expected;
    // Zeroed first, so the comparison also demands that every field not named here is zero in the
    // track's configuration.
    std::memset(&expected, 0, sizeof expected);
    // Input is the full capture record with its 24 frames. The output carries 16 by 9, a ratio and
    // not a picture size.
    expected.stInput = record;
    expected.stOutput.eRawType = 1;
    expected.stOutput.iWidth = 16;
    expected.stOutput.iHeight = 9;
    expected.iResizeMethod = 1;
    EXPECT_EQ(HexBytes(&processing.config, sizeof processing.config), HexBytes(&expected, sizeof expected));
    EXPECT_EQ(processing.configWrites, 1);
    EXPECT_EQ(processing.deliverers, std::vector<const void*>{renderer});
    EXPECT_TRUE(engine.capturing);
    EXPECT_TRUE(engine.hasSink);
    EXPECT_EQ(State(t), zeq::ZeqTrackState_Live);
    EXPECT_TRUE(
        capture.Has(CidLine("CZeqVideoPreviewTrack::Start, capture width=640,height=480,frame_rate=24", t, 12)));
    EXPECT_TRUE(capture.Has(CidLine("CZeqVideoPreviewTrack::Start end", t, 12)));
}

// On a live track, adding a window repeats the append of the processing object. The engine must
// treat the repeat as the same deliverer, or pictures would arrive twice: two windows give two
// calls but one entry.
TEST_F(PreviewLifeTest, EveryAppendedRendererAppendsTheProcessingObjectOnceMore)
{
    zeq::CZeqVideoPreviewTrack* t = Make();
    ASSERT_EQ(t->Start(true), ZEQ_S_OK);
    static int windows[2];
    corekit::testing::CallJournal journal;
    ASSERT_EQ(t->AddRenderWindow(&windows[0]), ZEQ_S_OK);
    ASSERT_EQ(t->AddRenderWindow(&windows[1]), ZEQ_S_OK);
    const auto calls = EngineCalls(journal);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) {
                                return c.rfind("kodo::IVyrVideoCapEngine::AppendVideoDeliverer(", 0) == 0;
                            }),
              2);
    EXPECT_EQ(Engine().deliverers.size(), 1u);
    EXPECT_EQ(Processing().deliverers.size(), 2u);
    EXPECT_EQ(t->appendVideoRender(nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(t->removeVideoRender(nullptr), ZEQ_E_INVALIDARG);
    // Removing a window takes its renderer off the processing object, from two to one, and leaves
    // the link between engine and processing object alone.
    ASSERT_EQ(t->RemoveRenderWindow(&windows[0]), ZEQ_S_OK);
    EXPECT_EQ(Processing().deliverers.size(), 1u);
    EXPECT_EQ(Engine().deliverers.size(), 1u) << "the processing object stays until Stop";
}

// The option is seen in the argument of StartCapture, which is 0 here and 1 for a default track.
TEST_F(PreviewLifeTest, AsyncOptionClearsTheSynchronousStartFlag)
{
    zeq::CZeqVideoPreviewTrack* t = Make();
    bool async = true;
    ASSERT_EQ(t->SetOption(zeq::ZeqTrackOption_CaptureStartAsync, &async, 1), ZEQ_S_OK);
    // Holds back the camera's report, so the live state checked below cannot have come from it.
    kodo::testing::HoldNextStart();
    corekit::testing::CallJournal journal;
    ASSERT_EQ(t->Start(true), ZEQ_S_OK);
    EXPECT_EQ(EngineCalls(journal).back(), "kodo::IVyrVideoCapEngine::StartCapture(0)");
    EXPECT_EQ(State(t), zeq::ZeqTrackState_Live) << "live before the camera reports";
    // Lets the held start finish before the track is torn down; the true answer confirms that it
    // was still pending.
    EXPECT_TRUE(kodo::testing::ReleaseHeldStart(nullptr));
}

// Capture stops first, so no picture is on its way while the chain is taken apart. Then the
// renderer leaves the processing object, the processing object leaves the engine, and the sink is
// cleared before the engine is released.
TEST_F(PreviewLifeTest, StopUndoesStartInOrder)
{
    zeq::CZeqVideoPreviewTrack* t = Make(3);
    static int window = 0;
    ASSERT_EQ(t->AddRenderWindow(&window), ZEQ_S_OK);
    const void* renderer = kodo::testing::LiveRenderers().back().renderer;
    ASSERT_EQ(t->Start(true), ZEQ_S_OK);
    // Read before Stop, because the engine whose report holds this address is gone afterwards.
    const std::string p = kodo::testing::PointerText(Engine().deliverers.at(0));
    corekit::testing::CallJournal journal;
    ASSERT_EQ(t->Stop(), ZEQ_S_OK);
    EXPECT_EQ(EngineCalls(journal),
              (std::vector<std::string>{
                  "kodo::IVyrVideoCapEngine::StopCapture",
                  "kodo::IVyrVideoProcessing::QueryInterface(IVyrVideoProvider)",
                  "kodo::IVyrVideoProvider::RemoveDeliverer(" + kodo::testing::PointerText(renderer) + ")",
                  "kodo::IVyrVideoCapEngine::RemoveVideoDeliverer(" + p + ")",
                  "kodo::IVyrVideoCapEngine::SetSink(null)",
              }));
    EXPECT_EQ(kodo::testing::LiveCaptureEngines(), 0);
    EXPECT_TRUE(Processing().deliverers.empty());
    EXPECT_EQ(State(t), zeq::ZeqTrackState_Stopped);
    EXPECT_TRUE(capture.Has(CidLine("CZeqVideoPreviewTrack::Stop, release m_pVideoCapEngine", t, 3)));
    EXPECT_TRUE(capture.Has(CidLine("CZeqVideoPreviewTrack::Stop end, res=0", t, 3)));
}

// ---- states ----

enum class Before { Nothing, Start, StartAnsweringFalse, FailedStart, FailedCreation, CreationWithoutEngine, UnInit };

// Two steps per row: bring the track into a state and check it, then call Start or Stop and check
// the answer, the new state and one log line.
struct StateCase {
    const char* name;
    Before before;
    ZEQRESULT beforeResult;
    zeq::ZeqTrackState stateBefore;
    bool startAgain; // then Start, else Stop
    ZEQRESULT result;
    zeq::ZeqTrackState state;
    const char* line; // a line of the second call
    bool cid;         // the line carries the call id
};

class PreviewStates : public PreviewLifeTest, public ::testing::WithParamInterface<StateCase> {};

// Make leaves the track stopped, so the Nothing row needs no preparation. The fakes' settings
// apply to the next call alone, which is why a second Start after a failure can succeed.
TEST_P(PreviewStates, StartAndStopInEveryState)
{
    const StateCase& c = GetParam();
    zeq::CZeqVideoPreviewTrack* t = Make(5);
    static int window = 0;
    // Gives a failing start a renderer to attach, so the check that none is left behind the
    // processing object has something to find.
    ASSERT_EQ(t->AddRenderWindow(&window), ZEQ_S_OK);
    switch (c.before) {
    case Before::Nothing:
        break;
    case Before::Start:
        EXPECT_EQ(t->Start(true), c.beforeResult);
        break;
    case Before::StartAnsweringFalse:
        // ZEQ_S_FALSE counts as success: Start answers ZEQ_S_OK and the track is live.
        kodo::testing::AnswerNextStart(ZEQ_S_FALSE);
        EXPECT_EQ(t->Start(true), c.beforeResult);
        break;
    case Before::FailedStart:
        // A failed StartCapture is answered with the general ZEQ_E_FAIL, and the engine's -5
        // appears only in the log. A failed creation differs: its -7 is returned as it is.
        kodo::testing::AnswerNextStart(-5);
        EXPECT_EQ(t->Start(true), c.beforeResult);
        EXPECT_TRUE(capture.Has(Line("CZeqVideoPreviewTrack::Start, Start capture engine fail, ret=-5", t)));
        EXPECT_TRUE(Processing().deliverers.empty()) << "no renderer is left behind the processing object";
        EXPECT_EQ(kodo::testing::LiveCaptureEngines(), 0);
        break;
    case Before::FailedCreation:
        // The second argument makes the creation hand out an engine together with the error, so
        // the track must let go of it.
        kodo::testing::FailNextCaptureEngineCreation(-7, true);
        EXPECT_EQ(t->Start(true), c.beforeResult);
        EXPECT_TRUE(capture.Has(Line("CZeqVideoPreviewTrack::Start, ZEQ_KODO_CALL_API_RET return -7", t)));
        EXPECT_EQ(kodo::testing::LiveCaptureEngines(), 0) << "an engine handed out with a failure is not kept";
        break;
    case Before::CreationWithoutEngine:
        kodo::testing::AnswerNextCreationWithoutEngine();
        EXPECT_EQ(t->Start(true), c.beforeResult);
        EXPECT_TRUE(capture.Has(Line("CZeqVideoPreviewTrack::Start, Invalid pointer, m_pVideoCapEngine = NULL", t)));
        break;
    case Before::UnInit:
        EXPECT_EQ(t->UnInit(), c.beforeResult);
        break;
    }
    EXPECT_EQ(State(t), c.stateBefore);
    // Without this, a line such as "Start end" from the first call could satisfy the check for the
    // second.
    capture.Clear();
    EXPECT_EQ(c.startAgain ? t->Start(true) : t->Stop(), c.result);
    EXPECT_EQ(State(t), c.state);
    const std::string line = c.cid ? CidLine(c.line, t, 5) : Line(c.line, t);
    EXPECT_TRUE(capture.Has(line)) << line;
}

// The rows show the way out of the error state: Stop finds no engine, answers ZEQ_E_POINTER and
// changes nothing, while Start tries again and can go live. After UnInit no camera is selected, so
// Start fails and moves the track from uninitialized to error.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewStates,
    ::testing::Values(StateCase{"SecondStart", Before::Start, ZEQ_S_OK, zeq::ZeqTrackState_Live, true, ZEQ_S_OK,
                                zeq::ZeqTrackState_Live, "CZeqVideoPreviewTrack::Start, already live", true},
                      StateCase{"StopAfterInit", Before::Nothing, ZEQ_S_OK, zeq::ZeqTrackState_Stopped, false, ZEQ_S_OK,
                                zeq::ZeqTrackState_Stopped, "CZeqVideoPreviewTrack::Stop, already stopped", false},
                      StateCase{"StartAnsweredFalseIsLive", Before::StartAnsweringFalse, ZEQ_S_OK,
                                zeq::ZeqTrackState_Live, false, ZEQ_S_OK, zeq::ZeqTrackState_Stopped,
                                "CZeqVideoPreviewTrack::Stop end, res=0", true},
                      StateCase{"StopAfterFailedStart", Before::FailedStart, ZEQ_E_FAIL, zeq::ZeqTrackState_Error,
                                false, ZEQ_E_POINTER, zeq::ZeqTrackState_Error,
                                "CZeqVideoPreviewTrack::Stop, Invalid pointer, m_pVideoCapEngine = NULL", false},
                      StateCase{"StartAfterFailedStartTriesAgain", Before::FailedStart, ZEQ_E_FAIL,
                                zeq::ZeqTrackState_Error, true, ZEQ_S_OK, zeq::ZeqTrackState_Live,
                                "CZeqVideoPreviewTrack::Start end", true},
                      StateCase{"StopAfterFailedCreation", Before::FailedCreation, -7, zeq::ZeqTrackState_Error, false,
                                ZEQ_E_POINTER, zeq::ZeqTrackState_Error,
                                "CZeqVideoPreviewTrack::Stop, Invalid pointer, m_pVideoCapEngine = NULL", false},
                      StateCase{"StartAfterCreationWithoutEngine", Before::CreationWithoutEngine, ZEQ_E_POINTER,
                                zeq::ZeqTrackState_Error, true, ZEQ_S_OK, zeq::ZeqTrackState_Live,
                                "CZeqVideoPreviewTrack::Start end", true},
                      StateCase{"StartAfterUnInit", Before::UnInit, ZEQ_S_OK, zeq::ZeqTrackState_Uninitialized, true,
                                ZEQ_E_POINTER, zeq::ZeqTrackState_Error,
                                "CZeqVideoPreviewTrack::Start, Invalid pointer, m_pVyrCapDevice = NULL", false}),
    [](const auto& info) { return std::string(info.param.name); });

// UnInit is called on a live track without a Stop before it, so it has to release the engine and
// the cameras itself.
TEST_F(PreviewLifeTest, UnInitTwiceAnswersZeroAndGivesTheCamerasBack)
{
    zeq::CZeqVideoPreviewTrack* t = Make(8);
    ASSERT_EQ(t->Start(true), ZEQ_S_OK);
    EXPECT_EQ(t->UnInit(), ZEQ_S_OK);
    EXPECT_EQ(kodo::testing::LiveCaptureEngines(), 0);
    EXPECT_EQ(kodo::testing::LiveCaptureDevices(), 0);
    EXPECT_EQ(State(t), zeq::ZeqTrackState_Uninitialized);
    EXPECT_EQ(Selected(t), "");
    capture.Clear();
    // The second call goes through Stop again, which finds no engine and logs that, yet this
    // failure must not become UnInit's answer.
    EXPECT_EQ(t->UnInit(), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(Line("CZeqVideoPreviewTrack::Stop, Invalid pointer, m_pVideoCapEngine = NULL", t)));
    EXPECT_TRUE(capture.Has(CidLine("CZeqVideoPreviewTrack::uninit begin", t, 8)));
    EXPECT_TRUE(capture.Has(CidLine("CZeqVideoPreviewTrack::uninit end", t, 8)));
    EXPECT_EQ(kodo::testing::LiveVideoProcessings(), 1) << "the processing object stays until the track goes";
}

} // namespace
