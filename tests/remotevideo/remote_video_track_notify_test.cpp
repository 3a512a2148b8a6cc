// What the listen channel reports reaches the remote video observers: each
// notification's observer call, arguments and lines, the order of several
// observers, and the answers without observer machinery.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CaseTable.h"
#include "RemoteVideoTrackObjectSupport.h"
#include "fakes/RecordingRemoteVideoObserver.h"

namespace zeqtest {
namespace {

// Plays the listen channel's part by raising notifications straight on a track's sink, then
// compares the result, the recorded observer calls and the captured log lines with what is
// expected. A table pairs each raised notification with its outcome and one parameterized body
// runs them all. Separate tests cover two observers sharing a notification, a track without
// observers, a track after UnInit and one without its observer manager. Checks for absent log
// lines depend on when the capture was last cleared.
constexpr uint32_t kLabel = 42;
const std::string kTrack = "CZeqRemoteVideoTrack::";

using Sink = kodo::IVyrVideoListenChannelNotifySink;

// A log line that must appear for the track under test, at exactly this level.
struct Line {
    unsigned long level;
    std::string text;
};

struct NotifyCase {
    std::string name;
    // Raises the notification on the sink it is given and returns the sink's answer, which is
    // compared with result.
    std::function<int32_t(Sink&)> raise;
    int32_t result;
    std::string call; // empty: no observer call
    // When lines are listed, each must be found but others may appear too; an empty list demands
    // that nothing at all is logged.
    std::vector<Line> lines;
};

class RemoteVideoNotifyTest : public RemoteVideoObjectTest {
protected:
    // Gives the track a label that differs from the source ids the cases raise, so a call that
    // carried the source id in place of the label would show.
    InspectableRemoteVideoTrack* Ready()
    {
        InspectableRemoteVideoTrack* track = Make();
        EXPECT_EQ(track->SetTrackLabel(kLabel), ZEQ_S_OK);
        return track;
    }
};

class RemoteVideoNotifications : public RemoteVideoNotifyTest, public ::testing::WithParamInterface<NotifyCase> {};

TEST_P(RemoteVideoNotifications, ReachTheObserverWithTheirLines)
{
    const NotifyCase& c = GetParam();
    InspectableRemoteVideoTrack* track = Ready();
    RecordingRemoteVideoObserver observer;
    // Overlap looks for this value to prove that what the observer writes travels back to the
    // caller.
    observer.outValue = -5;
    ASSERT_EQ(track->AddObserver(&observer), ZEQ_S_OK);
    // Drops what the setup logged, since cases without lines require an empty capture.
    capture.Clear();
    EXPECT_EQ(c.raise(*track->NotifyView()), c.result);
    const auto calls = observer.Calls();
    if (c.call.empty()) {
        EXPECT_TRUE(calls.empty());
    } else {
        // Comparing the whole vector also fails on a second, unwanted call.
        EXPECT_EQ(calls, std::vector<std::string>{c.call});
    }
    for (const Line& line : c.lines)
        EXPECT_TRUE(HasLine(line.level, line.text, track)) << line.text;
    if (c.lines.empty()) {
        EXPECT_EQ(capture.Lines().size(), 0u);
    }
    // The observer is a local of this test, so it must leave the track before it goes out of
    // scope.
    ASSERT_EQ(track->RemoveObserver(&observer), ZEQ_S_OK);
}

int32_t Overlap(Sink& s)
{
    // The observer records the 8 it is handed, which is the last argument in the expected call,
    // and then replaces it with -5. If that value did not come back, the -1 returned here would
    // miss the expected 0.
    int32_t out = 8;
    const int32_t result = s.OnVideoOverlapShareFramePos(1, 2, 3, 4, 5, 6, 7, out);
    return out == -5 ? result : -1; // the observer's out-value comes back
}

// The size cases pack the width into the low 16 bits and the height into the next 16: 1280 \| (720
// << 16) arrives as 1280 and 720. RenderSize also sets bit 32 and still expects 1920 by 1080, so
// higher bits must not leak into the height. Parameter 4 reports the decode size and 5 the render
// size, while 6 answers 0 with no call and no line.
INSTANTIATE_TEST_SUITE_P(
    Table, RemoteVideoNotifications,
    ::testing::Values(
        NotifyCase{"KeyFrameLost",
                   [](Sink& s) {
                       // The timestamp is 4294967296 + 5 = 4294967301; cut to 32 bits it would
                       // show up as 5. The observer call lists the SSRC before the timestamp, the
                       // reverse of the order here.
                       bool msync = false;
                       return s.OnKeyFrameLost((uint64_t{1} << 32) | 5, 77, true, msync);
                   },
                   0,
                   "OnKeyFrameLost(42,77,4294967301,1,0)",
                   {{3, kTrack + "OnKeyFrameLost, begin, uiSSRC = 77, dwTimestamp = 4294967301, bFir = 1"},
                    {2, kTrack + "OnKeyFrameLost, end, result = 0, uiSSRC = 77, dwTimestamp = 4294967301, bFir = 1, "
                                 "bMsync = 0,[CheckPoint][Video]"}}},
        NotifyCase{"RenderBlocked",
                   [](Sink& s) { return s.OnRenderBlocked(9, true, 3); },
                   0,
                   "OnRenderBlocked(42,1,3)",
                   {{2, kTrack + "OnRenderBlocked, begin, dwSrcID = 9,bBlocked = 1,uiCSI = 3,[CheckPoint][Video]"},
                    {2, kTrack + "OnRenderBlocked, end, result = 0"}}},
        NotifyCase{"RenderUnblocked",
                   [](Sink& s) { return s.OnRenderBlocked(9, false, 4); },
                   0,
                   "OnRenderBlocked(42,0,4)",
                   {{2, kTrack + "OnRenderBlocked, begin, dwSrcID = 9,bBlocked = 0,uiCSI = 4,[CheckPoint][Video]"}}},
        NotifyCase{"Reserved", [](Sink& s) { return s.OnListenChannelReserved(); }, 0, "", {}},
        NotifyCase{"RenderIndication",
                   [](Sink& s) { return s.OnRenderIndication(11); },
                   0,
                   "OnRenderIndication(42)",
                   {{2, kTrack + "OnRenderIndication, begin, dwSrcID = 11,[CheckPoint][Video]"},
                    {2, kTrack + "OnRenderIndication, end, result = 0"}}},
        NotifyCase{"DecodeSize",
                   [](Sink& s) { return s.OnListenParameterChanged(0, 4, 1280u | (720u << 16)); },
                   0,
                   "OnDecodeSizeChanged(42,1280,720)",
                   {{2, kTrack + "OnListenParameterChanged, OnDecodeSizeChanged begin, uWidth = 1280, uHeight = "
                                 "720,[CheckPoint][Video]"},
                    {2, kTrack + "OnListenParameterChanged, OnDecodeSizeChanged end"}}},
        NotifyCase{
            "RenderSize",
            [](Sink& s) { return s.OnListenParameterChanged(0, 5, 1920u | (1080u << 16) | (uint64_t{1} << 32)); },
            0,
            "OnRenderSizeChanged(42,1920,1080)",
            {{2, kTrack + "OnListenParameterChanged, OnRenderSizeChanged begin, uWidth = 1920, uHeight = "
                          "1080,[CheckPoint][Video]"},
             {2, kTrack + "OnListenParameterChanged, OnRenderSizeChanged end"}}},
        NotifyCase{"OtherParameter", [](Sink& s) { return s.OnListenParameterChanged(0, 6, 1280); }, 0, "", {}},
        NotifyCase{
            "KeyFrameLostTimeout",
            [](Sink& s) { return s.OnKeyFrameLostTimeout(); },
            0,
            "OnKeyFrameLostTimeout(42)",
            {{3, kTrack + "OnKeyFrameLostTimeout, begin"}, {2, kTrack + "OnKeyFrameLostTimeout, end, result = 0"}}},
        NotifyCase{"OverlapShareFramePos",
                   Overlap,
                   0,
                   "OnVideoOverlapShareFramePos(1,2,3,4,5,6,7,8)",
                   {{3, kTrack + "OnVideoOverlapShareFramePos, begin"},
                    {3, kTrack + "OnVideoOverlapShareFramePos, end, result = 0"}}},
        NotifyCase{"DetectFlickering",
                   [](Sink& s) {
                       // 1 << 40 is 1099511627776, which again needs the full 64 bits. The
                       // expected call has no label in front, unlike most of the others.
                       return s.OnDetectFlickering(true, static_cast<zeq::ZeqSessionType>(3), uint64_t{1} << 40, 9);
                   },
                   0,
                   "OnDetectFlickering(1,3,1099511627776,9)",
                   {{2, kTrack + "OnDetectFlickering, begin"}, {2, kTrack + "OnDetectFlickering, end, result = 0"}}},
        NotifyCase{"OcrOutputIsTheShareTracks",
                   [](Sink& s) { return s.OnOcrOutput(1, 0, 0, nullptr); },
                   ZEQ_E_NOTIMPL,
                   "",
                   {}},
        NotifyCase{"ChannelErrorIsTheShareTracks",
                   [](Sink& s) { return s.OnVideoListenChannelError(0x46024123, 7); },
                   ZEQ_E_NOTIMPL,
                   "",
                   {}}),
    CaseName<NotifyCase>);

// Changes the label while it is told, so that the next observer sees the
// new one.
class RelabellingObserver : public RecordingRemoteVideoObserver {
public:
    RelabellingObserver(zeq::CZeqRemoteVideoTrack& track, std::vector<std::string>& journal)
        : RecordingRemoteVideoObserver("first"), m_track(track)
    {
        // The parameter hides the inherited member of the same name, hence the explicit this.
        this->journal = &journal;
        // Makes this observer change the msync flag, so that the one after it receives the changed
        // value.
        flipMsync = true;
    }
    ZEQRESULT OnRenderIndication(uint32_t uLabel) override
    {
        (void)RecordingRemoteVideoObserver::OnRenderIndication(uLabel);
        // Calls back into the track from inside its own notification, and the result of
        // SetTrackLabel becomes this observer's answer.
        return m_track.SetTrackLabel(uLabel + 1);
    }

private:
    zeq::CZeqRemoteVideoTrack& m_track;
};

TEST_F(RemoteVideoNotifyTest, ObserversInTheOrderTheyWereAdded)
{
    InspectableRemoteVideoTrack* track = Ready();
    std::vector<std::string> journal;
    RelabellingObserver first(*track, journal);
    RecordingRemoteVideoObserver second("second");
    // Both observers write to one journal, which is what makes their relative order visible.
    second.journal = &journal;
    ASSERT_EQ(track->AddObserver(&first), ZEQ_S_OK);
    ASSERT_EQ(track->AddObserver(&second), ZEQ_S_OK);

    EXPECT_EQ(track->NotifyView()->OnRenderIndication(1), 0);
    // The second observer sees 43, so the track has to read its label afresh for each observer and
    // not once before the round.
    EXPECT_EQ(journal, (std::vector<std::string>{"first:OnRenderIndication(42)", "second:OnRenderIndication(43)"}));

    journal.clear();
    bool msync = false;
    EXPECT_EQ(track->NotifyView()->OnKeyFrameLost(5, 6, false, msync), 0);
    // The label is still 43 from the first notification. The flag starts at 0, the first observer
    // records that and flips it, and the second is handed 1.
    EXPECT_EQ(
        journal, (std::vector<std::string>{"first:OnKeyFrameLost(43,6,5,0,0)", "second:OnKeyFrameLost(43,6,5,0,1)"}));
    EXPECT_TRUE(msync) << "the engine gets the flag the observers leave";
    EXPECT_TRUE(HasLine(2,
                        kTrack + "OnKeyFrameLost, end, result = 0, uiSSRC = 6, dwTimestamp = 5, bFir = 0, bMsync = "
                                 "1,[CheckPoint][Video]",
                        track));
    ASSERT_EQ(track->RemoveObserver(&first), ZEQ_S_OK);
    ASSERT_EQ(track->RemoveObserver(&second), ZEQ_S_OK);
}

// An empty set of observers is not a failure, unlike the missing group and the missing manager in
// the next two tests.
TEST_F(RemoteVideoNotifyTest, NoObserverAnswersZero)
{
    InspectableRemoteVideoTrack* track = Ready();
    EXPECT_EQ(track->NotifyView()->OnKeyFrameLostTimeout(), 0);
}

TEST_F(RemoteVideoNotifyTest, AfterUnInitTheGroupIsGone)
{
    InspectableRemoteVideoTrack* track = Ready();
    RecordingRemoteVideoObserver observer;
    ASSERT_EQ(track->AddObserver(&observer), ZEQ_S_OK);
    ASSERT_EQ(track->UnInit(), ZEQ_S_OK);
    // The observer was never removed, yet it must not be called: UnInit has taken the group away,
    // and the notification fails instead.
    EXPECT_EQ(track->NotifyView()->OnRenderIndication(3), ZEQ_E_FAIL);
    // The end line is written on failure too, with the result code in decimal.
    EXPECT_TRUE(HasLine(2, kTrack + "OnRenderIndication, end, result = 1174421505", track));
    EXPECT_EQ(track->NotifyView()->OnListenParameterChanged(0, 4, 0x00100010), ZEQ_E_FAIL);
    EXPECT_TRUE(observer.Calls().empty());
}

TEST_F(RemoteVideoNotifyTest, WithoutObserverManager)
{
    InspectableRemoteVideoTrack* track = Ready();
    // Takes away the manager itself, which answers with ZEQ_E_POINTER where a track after UnInit
    // answers with ZEQ_E_FAIL.
    track->DropObserverManager();
    capture.Clear();
    bool msync = false;
    EXPECT_EQ(track->NotifyView()->OnKeyFrameLost(1, 2, false, msync), ZEQ_E_POINTER);
    EXPECT_TRUE(HasLine(0, kTrack + "OnKeyFrameLost, Invalid pointer, m_pObserverManager = NULL", track));
    // The missing manager ends the notification early, so no end line follows the error.
    EXPECT_FALSE(capture.Contains("OnKeyFrameLost, end"));
    // Without this, the error line from OnKeyFrameLost would still be in the capture and break the
    // check for its absence below.
    capture.Clear();
    EXPECT_EQ(track->NotifyView()->OnListenParameterChanged(0, 5, 0x00100010), ZEQ_E_POINTER);
    // The size notifications return the same error but do not log the missing manager.
    EXPECT_FALSE(capture.Contains("m_pObserverManager = NULL"));
    EXPECT_FALSE(capture.Contains("OnRenderSizeChanged end"));
}

TEST_F(RemoteVideoNotifyTest, ScreenShareTagIsNotOnAPlainTrack)
{
    InspectableRemoteVideoTrack* track = Ready();
    EXPECT_EQ(track->NotifyView()->OnRenderIndication(2), 0);
    // The capture is not cleared in this test, so the lines logged while the track was being
    // prepared are covered as well.
    EXPECT_FALSE(capture.Contains("[ScreenShare]"));
}

} // namespace
} // namespace zeqtest
