// The levels at which the camera track writes its effect, filter,
// notification, statistics and option-query lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CameraTrackEffectsSupport.h"
#include "zeq/ZeqVideoEncoderRecords.h"

namespace {

using zeqtest::TestCameraTrack;

class CameraTrackTraceLevels : public zeqtest::CameraTrackEffectsTest {
protected:
    // The levels of the captured lines that begin with `prefix`.
    std::vector<unsigned long> LevelsOf(const std::string& prefix) const
    {
        // Stays empty when no line matches, which the caller has to rule out before it compares
        // levels.
        std::vector<unsigned long> levels;
        for (const auto& line : capture.Lines()) {
            // Searching backwards from position 0 can match only at the very start, so this is a
            // prefix test that doesn't scan the rest of the line.
            if (line.text.rfind(prefix, 0) == 0)
                levels.push_back(line.level);
        }
        return levels;
    }
    // The buffer has exactly the size the caller names and the result is dropped: what counts here
    // is the trace line a query leaves, not its answer.
    static void Query(TestCameraTrack* track, int option, size_t size)
    {
        std::vector<uint8_t> buffer(size, 0);
        (void)track->GetOption(static_cast<zeq::ZeqTrackOption>(option), buffer.data(),
                               static_cast<uint32_t>(buffer.size()));
    }
};

TEST_F(CameraTrackTraceLevels, EffectsNotificationsStatisticsAndQueriesTraceAtLevel2)
{
    TestCameraTrack* track = MakeCamera();
    ASSERT_NE(AttachCamera(track), nullptr);
    // The state is forced, without a real start, and stays Live through all the queries below, so
    // the CameraStatus line is written with this state and not with Stopped.
    track->SetState(zeq::ZeqTrackState_Live);
    zeq::IZeqVideoEffect* gesture = MakeEffect(8);
    zeq::IZeqVideoEffect* portrait = MakeEffect(3);
    ASSERT_EQ(track->AddEffect(gesture), ZEQ_S_OK);
    // AddEffect has already installed the gesture filter, so this second attempt is turned down
    // with ZEQ_S_FALSE. That is what brings out the "already added" line; the removal pair below
    // does the same for "no filter can be removed".
    ASSERT_EQ(track->AddGestureFilter(gesture), ZEQ_S_FALSE);
    ASSERT_EQ(track->AddEffect(portrait), ZEQ_S_OK);
    ASSERT_EQ(track->RemoveEffect(gesture), ZEQ_S_OK);
    ASSERT_EQ(track->RemoveGestureFilter(gesture), ZEQ_S_FALSE);
    ASSERT_EQ(track->AddRenderWindow(reinterpret_cast<void*>(0x5150)), ZEQ_S_OK);
    ASSERT_EQ(track->RemoveRenderWindow(reinterpret_cast<void*>(0x5150)), ZEQ_S_OK);
    ASSERT_EQ(track->SetPreviewHorizontalMirror(nullptr), ZEQ_S_OK);

    ASSERT_EQ(track->OnGestureDetectionResult(static_cast<kodo::eGestureType>(6)), ZEQ_S_OK);
    ASSERT_EQ(track->DisableDenoise(true), ZEQ_S_OK);
    ASSERT_EQ(track->OnEffectsStatusChanged(true), ZEQ_S_OK);
    ASSERT_EQ(track->OnBrbResult(true), ZEQ_S_OK);
    // The order matters. The first OnBrbResult runs through and writes its begin and end lines;
    // with the overlay on, the second returns ZEQ_S_FALSE and writes the "skipped" line.
    track->OnPresenterOverlayStatus(1);
    ASSERT_EQ(track->OnBrbResult(true), ZEQ_S_FALSE);

    (void)track->CreateTrackvaultEntity();
    (void)track->CreateTrackvaultEntity();

    // A subscription for one stream is put straight into the channel as parameter 22, so that
    // query 18 has a stream to report. With zero streams there would be no "stream 0" line to
    // check.
    zeq::_tagVideoSubscribeMultiStream held{};
    held.uNumbStreams = 1;
    int64_t none = 0;
    auto* channel = static_cast<kodo::IVyrVideoSourceChannel*>(const_cast<void*>(Channel().channel));
    ASSERT_EQ(channel->SetParams(22, none, &held, sizeof held), kodo::VYR_OK);
    Query(track, 17, 80);
    Query(track, 18, 488);
    // Options 64, 65 and 67 are read with 1 byte; for 69 the comparison yields 1 and the size
    // becomes 1 + 3 = 4.
    for (int option : {64, 65, 67, 69})
        Query(track, option, 1 + 3 * (option == 69));
    Query(track, 66, 8);
    Query(track, 68, 4);
    Query(track, 197, 64);
    track->SetState(zeq::ZeqTrackState_Stopped);

    // Entries stop before values that differ from run to run, such as a render pointer or a call
    // id, and run on where the value is fixed by the calls above, as in "gesture = 6". A call
    // whose line is listed here can't be dropped from the sequence above.
    const char* const prefixes[] = {
        "CZeqLocalVideoTrack::AddEffect, type = 8",
        "CZeqLocalVideoTrack::AddGestureFilter, already added, can not add, return!",
        "CZeqLocalVideoTrack::RemoveGestureFilter type = no filter can be removed, return",
        "CZeqLocalVideoTrack::appendVideoRender, render = ",
        "CZeqLocalVideoTrack::removeVideoRender, render = ",
        "CZeqLocalVideoTrack::ClearRenderEffect, render = ",
        "CZeqLocalVideoTrack::SetPreviewHorizontalMirror, render = ",
        "CZeqLocalVideoTrack::OnGestureDetectionResult begin, gesture = 6",
        "CZeqLocalVideoTrack::OnGestureDetectionResult end",
        "CZeqLocalVideoTrack::DisableDenoise, bDisable = 1",
        "CZeqLocalVideoTrack::OnEffectsStatusChanged, bAnyEffectActive = 1, m_bAnyVideoEffectActive = 0",
        "CZeqLocalVideoTrack::OnEffectsStatusChanged, SetOption ENABLE_BGRA=1",
        "CZeqLocalVideoTrack::OnBrbResult begin, brb state = 1",
        "CZeqLocalVideoTrack::OnBrbResult end",
        "CZeqLocalVideoTrack::OnBrbResult skipped, [Presenter Overlay] is ON",
        "CZeqLocalVideoTrack::CreateTrackvaultEntity, trackvault created with callId=",
        "CZeqLocalVideoTrack::CreateTrackvaultEntity, same CallId to create. Do nothing",
        "CZeqLocalVideoTrack::GetOption(ZeqTrackOption_VideoEncodeMaxCapability), MaxBitRate=",
        "CZeqLocalVideoTrack::GetOption(ZeqTrackOption_VideoMultiStreamSubscribe), uNumbStreams=1",
        "CZeqLocalVideoTrack::GetOption(ZeqTrackOption_VideoMultiStreamSubscribe), stream 0: MaxFS=",
        "CZeqLocalVideoTrack::GetOption(ZeqTrackOption_EnableAdjustContrast), m_bEnableAdjustContrast = 0",
        "CZeqLocalVideoTrack::GetOption(ZeqTrackOption_CameraStatus), m_eState = 3",
        "CZeqLocalVideoTrack::GetOption(ZeqTrackOption_CameraShutter), m_lShutter = ",
        "CZeqLocalVideoTrack::GetOption(ZeqTrackOption_CameraRetried), m_bCameraRetryAllowed = ",
        "CZeqLocalVideoTrack::GetOption(ZeqTrackOption_CameraType), type = ",
        "CZeqLocalVideoTrack::GetOption(ZeqTrackOption_CaptureFailCount), m_iCaptureFailCount = 0",
        "CZeqLocalVideoTrack::GetOption(ZeqTrackOption_VBG_MODEL_VERSION), model version = ",
    };
    for (const char* prefix : prefixes) {
        const std::vector<unsigned long> levels = LevelsOf(prefix);
        // Needed beside the comparison below: for a prefix that matched nothing, both vectors
        // would be empty and compare equal.
        EXPECT_FALSE(levels.empty()) << prefix;
        // Compares with as many 2s as there were matching lines, so one line at another level is
        // enough to fail, even when the rest are right.
        EXPECT_EQ(levels, std::vector<unsigned long>(levels.size(), 2ul)) << prefix;
    }
}

} // namespace
