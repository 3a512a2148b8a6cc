/*
 * Sends share configuration records through the track's SetOption, and stream subscriptions
 * through its protected update method, then checks what the track stored, what reached the
 * recording source channel and capture engine, and what was logged. Tracks come from
 * MakeConfigTrack, either wired to the fixture's one channel and one engine or left bare, so a
 * test clears those recorders before the call it measures. A table takes one option per row on a
 * fresh track; the tests after it cover missing objects, bad sizes, refusals and state.
 * Subscription records are compared byte for byte, so fields that must not be passed on count as
 * well.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ShareTrackSupport.h"
#include "zeq/ZeqShareTrackRecords.h"

namespace {

using zeqtest::ThisLine;

// The share track with the values the share configuration sets in reach.
class ShareConfigTrack : public zeqtest::ShareTrackHarness {
public:
    // The two capture limits are atomics in the track, hence load(). The quality, resolution and
    // flags below are plain members, so they are read on the test's own thread once the option
    // call has returned.
    int32_t CaptureMaxFS() const { return m_nCaptureMaxFS.load(); }
    int32_t NormalShareCaptureMaxFps() const { return m_nNormalShareCaptureMaxFps.load(); }
    uint32_t MaxSharingVideoQuality() const { return m_uMaxSharingVideoQuality; }
    bool AdjustResolutionByUplink() const { return m_bAdjustResolutionByUplink; }
    bool AutoContentMiddleState() const { return m_bEnableAutoContentMiddleState; }
    uint32_t MaxResolution() const { return m_uMaxResolution; }
    // Runs the track's own query instead of reading a member. The result depends on what the
    // capture engine answers at that moment, so it can change between two calls on the same track.
    int32_t EngineType() { return GetShareCaptureEngineType(); }
    // Opens the protected subscription path to the tests. The record is input and output at once:
    // an accepted call writes the engine's feedback bytes back into it, so a test that needs the
    // original has to copy it first.
    ZEQRESULT UpdateSubscription(zeq::_tagVideoSubscribeMultiStream* streams)
    {
        return _UpdateVideoSubscribeStream(streams);
    }
};

class ShareConfigOptions : public zeqtest::ShareTrackTest {
protected:
    // Takes one reference for the test and enters the track in the fixture's list. Wired tracks of
    // one test share the same channel and engine, so calls recorded there are not told apart by
    // track. A track that is not wired has neither, which is how the tests reach the cases without
    // objects.
    ShareConfigTrack* MakeConfigTrack(bool wired)
    {
        auto* t = new ShareConfigTrack();
        t->AddRef();
        tracks.push_back(t);
        if (wired) {
            t->PlaceSourceChannel(&channel);
            t->PlaceCaptureEngine(&engine);
        }
        return t;
    }
    // Wraps the value in the record the share option expects. The outer size is that of the
    // record, while `size` describes the inner value, so a test can send 2 for a four-byte value
    // inside a well-formed record. The id is cast from a plain number, so ids the option does not
    // accept can be sent too.
    ZEQRESULT Send(ShareConfigTrack* t, uint32_t id, void* value, uint32_t size)
    {
        zeq::ZeqShareTrackOptionData data{static_cast<zeq::ZeqShareConfigOption>(id), value, size};
        return t->SetOption(zeq::ZeqTrackOption_SetShareOption, &data, sizeof data);
    }
    std::vector<int32_t> ParamIds()
    {
        std::vector<int32_t> ids;
        for (const auto& p : channel.Params())
            ids.push_back(p.id);
        return ids;
    }
};

// The four bytes of v in the machine's own order, the same bytes an option sees when a test passes
// the address of a uint32_t.
std::vector<uint8_t> Word(uint32_t v)
{
    std::vector<uint8_t> b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

// kConfigCases is built from this string during static initialization. Objects of one source file
// are initialized in the order of their definitions, so this one has to stay above the table.
const std::string kTrack = "CZeqLocalScreenShareTrackNew::";

// One option record and what must follow from it. The number of bytes in `value` is also the size
// sent, so a one-element list is a one-byte flag. Rows fill the members by position, so a member
// added in the middle shifts every row.
struct ConfigCase {
    const char* what;
    uint32_t id;
    std::vector<uint8_t> value;
    int32_t param; // the one source-channel parameter set; -1 none
    int64_t paramValue;
    std::vector<uint8_t> paramData;
    bool limitsApplied;                   // the capture engine heard the limits again
    std::vector<std::string> engineCalls; // when the limits are not applied: exactly these
    std::string line;
    // Asks the track after the call, as the stored value may differ from the one sent: quality 9
    // is sent and 3 is stored.
    std::function<bool(ShareConfigTrack*)> stored;
};

// A capture max FS of 3600 travels as parameter 0x10007 with value 0 and the number in the data,
// while 0 sends no parameter but is still stored and still applies the limits. The uplink flag
// goes the other way, as value 1 with empty data. Quality 9 is held to 3, and its line names both
// the limit and the number received.
const std::vector<ConfigCase> kConfigCases = {
    {"capture max FS",
     11,
     Word(3600),
     0x10007,
     0,
     Word(3600),
     true,
     {},
     kTrack + "SHARE_CONFIG_SET_CAPTURE_MAX_FS,value=3600",
     [](ShareConfigTrack* t) { return t->CaptureMaxFS() == 3600; }},
    {"capture max FS 0",
     11,
     Word(0),
     -1,
     0,
     {},
     true,
     {},
     kTrack + "SHARE_CONFIG_SET_CAPTURE_MAX_FS,value=0",
     [](ShareConfigTrack* t) { return t->CaptureMaxFS() == 0; }},
    {"normal share fps",
     13,
     Word(12),
     -1,
     0,
     {},
     true,
     {},
     kTrack + "SHARE_CONFIG_SET_NORMAL_SHARE_CAPTURE_MAX_FPS,value=12",
     [](ShareConfigTrack* t) { return t->NormalShareCaptureMaxFps() == 12; }},
    {"sharing quality 2",
     17,
     Word(2),
     -1,
     0,
     {},
     false,
     {"SetCaptureMaxFrameSize(5120,2880)"},
     kTrack + "SHARE_CONFIG_SET_MAX_SHARING_VIDEO_QUALITY,value=2",
     [](ShareConfigTrack* t) { return t->MaxSharingVideoQuality() == 2; }},
    {"sharing quality 9",
     17,
     Word(9),
     -1,
     0,
     {},
     false,
     {"SetCaptureMaxFrameSize(8192,4320)"},
     kTrack + "SHARE_CONFIG_SET_MAX_SHARING_VIDEO_QUALITY, limited to 3, value=9",
     [](ShareConfigTrack* t) { return t->MaxSharingVideoQuality() == 3; }},
    {"adjust by uplink",
     0x80000001u,
     {1},
     0x10008,
     1,
     {},
     false,
     {},
     kTrack + "SHARE_CONFIG_ENABLE_ADJUST_RESOLUTION_BY_UPLINK,value=1",
     [](ShareConfigTrack* t) { return t->AdjustResolutionByUplink(); }},
    {"content middle state",
     0x80000002u,
     {1},
     -1,
     0,
     {},
     false,
     {},
     kTrack + "SHARE_CONFIG_ENABLEAUTOCONTENTMIDDLESTATE,value=1",
     [](ShareConfigTrack* t) { return t->AutoContentMiddleState(); }},
    {"max resolution",
     0x80000020u,
     Word(1080),
     0x10018,
     0,
     Word(1080),
     true,
     {},
     kTrack + "SHARE_CONFIG_SET_MAX_RESOLUTION,uResolution=1080",
     [](ShareConfigTrack* t) { return t->MaxResolution() == 1080; }},
};

// Each row has its own track but shares the channel and engine, so both are cleared after the
// set-up and right before the send. Otherwise calls of the set-up or of an earlier row could be
// taken for this row's.
TEST_F(ShareConfigOptions, TheTracksOwnIdsAsOneTable)
{
    for (const ConfigCase& c : kConfigCases) {
        SCOPED_TRACE(c.what);
        ShareConfigTrack* t = MakeConfigTrack(true);
        // A source the limits have something to say about.
        t->SetSourceSize(1920, 1080);
        channel.sourceInfo = {0, 1920, 1080, 5.0f};
        channel.Clear();
        engine.Clear();
        // The table is const and Send takes a mutable pointer, so the option works on a copy of
        // the row's bytes.
        std::vector<uint8_t> value = c.value;
        EXPECT_EQ(Send(t, c.id, value.data(), static_cast<uint32_t>(value.size())), ZEQ_S_OK);
        EXPECT_TRUE(c.stored(t));
        EXPECT_TRUE(HasLine(c.line, t)) << c.line;
        const auto params = channel.Params();
        // Finds the first recorded call with the row's id. With a param of -1 the iterator is not
        // looked at.
        const auto found = std::find_if(params.begin(), params.end(), [&](const auto& p) { return p.id == c.param; });
        if (c.param >= 0) {
            // An assertion, because the next two lines read through the iterator and end() must
            // not be dereferenced. A failure here ends the whole test, so later rows do not run.
            ASSERT_NE(found, params.end());
            EXPECT_EQ(found->value, c.paramValue);
            EXPECT_EQ(found->data, c.paramData);
        }
        const std::vector<int32_t> ids = ParamIds();
        // The row for 0x10007 checks that 0x10008 and 0x10018 were not set, and a row with -1
        // checks all three. Any further id the channel records is not judged.
        for (int32_t own : {0x10007, 0x10008, 0x10018}) {
            if (own != c.param) {
                EXPECT_EQ(std::count(ids.begin(), ids.end(), own), 0) << own;
            }
        }
        const auto calls = engine.Calls();
        // ShareEngineConfigOption is left out of the comparison and may occur any number of times.
        // The remaining calls keep their order.
        std::vector<std::string> configCalls;
        for (const std::string& call : calls)
            if (call != "ShareEngineConfigOption")
                configCalls.push_back(call);
        // Rows that apply the limits only require some engine call. The others compare the whole
        // list, where an empty one means the engine must hear nothing else.
        if (c.limitsApplied) {
            EXPECT_FALSE(configCalls.empty());
        } else {
            EXPECT_EQ(configCalls, c.engineCalls);
        }
        Drop(t);
    }
}

// A bare track answers ZEQ_S_OK to each of these options and keeps the value, so configuration may
// come before the objects it is meant for.
TEST_F(ShareConfigOptions, ValuesWithoutEngineObjectsAreStored)
{
    ShareConfigTrack* t = MakeConfigTrack(false);
    uint32_t fs = 900;
    uint32_t quality = 1;
    uint8_t on = 1;
    uint32_t resolution = 720;
    EXPECT_EQ(Send(t, 11, &fs, 4), ZEQ_S_OK);
    EXPECT_EQ(Send(t, 17, &quality, 4), ZEQ_S_OK);
    EXPECT_EQ(Send(t, 0x80000001u, &on, 1), ZEQ_S_OK);
    EXPECT_EQ(Send(t, 0x80000020u, &resolution, 4), ZEQ_S_OK);
    EXPECT_EQ(t->CaptureMaxFS(), 900);
    EXPECT_EQ(t->MaxSharingVideoQuality(), 1u);
    EXPECT_TRUE(t->AdjustResolutionByUplink());
    EXPECT_EQ(t->MaxResolution(), 720u);
    // A capture engine made now takes the stored quality.
    EXPECT_EQ(t->CreateCapturer(), ZEQ_S_OK);
    EXPECT_NE(t->CaptureEngine(), nullptr);
}

// The resolution already stored changes nothing; the channel's refusal of
// a new one is the handler's answer, which the option does not pass on.
TEST_F(ShareConfigOptions, MaxResolutionOnlyWhenItChanges)
{
    ShareConfigTrack* t = MakeConfigTrack(true);
    uint32_t resolution = 1080;
    ASSERT_EQ(Send(t, 0x80000020u, &resolution, 4), ZEQ_S_OK);
    // All recorders are emptied after the first 1080, so the effect of the second one is seen
    // alone: it logs its line, but neither the channel nor the engine hears of it.
    channel.Clear();
    engine.Clear();
    capture.Clear();
    EXPECT_EQ(Send(t, 0x80000020u, &resolution, 4), ZEQ_S_OK);
    EXPECT_TRUE(channel.Params().empty());
    EXPECT_TRUE(engine.Calls().empty());
    EXPECT_TRUE(HasLine(kTrack + "SHARE_CONFIG_SET_MAX_RESOLUTION,uResolution=1080", t));
    // From here the channel answers 5. The new value 720 is stored all the same, and the caller
    // still gets ZEQ_S_OK.
    channel.answer = 5;
    resolution = 720;
    EXPECT_EQ(Send(t, 0x80000020u, &resolution, 4), ZEQ_S_OK);
    EXPECT_EQ(t->MaxResolution(), 720u);
    // Back to success, so that calls made while the track is torn down are not refused.
    channel.answer = 0;
}

// The option refuses a wrong size or a null value before the handler.
TEST_F(ShareConfigOptions, InvalidRecordsNeverReachTheHandler)
{
    ShareConfigTrack* t = MakeConfigTrack(true);
    uint32_t fs = 3600;
    // Three invalid records: two bytes for a four-byte value, a null pointer with the right size,
    // and id 0x80000003 with four bytes. The stored 0 and the silent channel afterwards show that
    // nothing was half applied.
    EXPECT_EQ(Send(t, 11, &fs, 2), ZEQ_E_INVALIDARG);
    EXPECT_EQ(Send(t, 11, nullptr, 4), ZEQ_E_INVALIDARG);
    EXPECT_EQ(Send(t, 0x80000003u, &fs, 4), ZEQ_E_INVALIDARG);
    EXPECT_EQ(t->CaptureMaxFS(), 0);
    EXPECT_TRUE(channel.Params().empty());
    EXPECT_TRUE(LinesFrom(kTrack + "SHARE_CONFIG").empty());
}

// The switch takes place here with the value 1, a stopped track and an external capturer in use.
// The other calls answer ZEQ_S_OK as well, so the log line and the unchanged engine are what tell
// them apart.
TEST_F(ShareConfigOptions, SwitchingBackToTheBuiltInCapturer)
{
    const std::string kSwitch = kTrack + "_HandleZeqShareTrackOptionData SHARE_CONFIG_SWITCH_LOCAL_TRACK_CAPTURER";
    uint8_t on = 1;
    uint8_t off = 0;
    // Live: not now.
    ShareConfigTrack* live = MakeConfigTrack(true);
    live->SetExternalCapturer(true);
    live->SetState(zeq::ZeqTrackState_Live);
    EXPECT_EQ(Send(live, 0x80000010u, &on, 1), ZEQ_S_OK);
    // The last number in the line is the track's state: 3 for the live track here, 2 once it has
    // been stopped.
    EXPECT_TRUE(HasLine(kSwitch + ",Can't switch, bSwitch=1,TrackState=3", live));
    EXPECT_TRUE(live->ExternalCapturer());
    EXPECT_EQ(live->CaptureEngine(), &engine);
    // Stopped now, so the next call can be turned down only for its value 0 and no longer for the
    // state.
    live->SetState(zeq::ZeqTrackState_Stopped);
    // False: not at all.
    EXPECT_EQ(Send(live, 0x80000010u, &off, 1), ZEQ_S_OK);
    EXPECT_TRUE(HasLine(kSwitch + ",Can't switch, bSwitch=0,TrackState=2", live));
    // Stopped on the built-in engine: nothing to do.
    ShareConfigTrack* builtIn = MakeConfigTrack(true);
    builtIn->SetState(zeq::ZeqTrackState_Stopped);
    EXPECT_EQ(Send(builtIn, 0x80000010u, &on, 1), ZEQ_S_OK);
    EXPECT_TRUE(HasLine(kSwitch + ", need not switch!", builtIn));
    EXPECT_EQ(builtIn->CaptureEngine(), &engine);
    // Stopped on the external-input engine: a built-in engine takes over.
    ShareConfigTrack* external = MakeConfigTrack(true);
    external->SetExternalCapturer(true);
    external->SetState(zeq::ZeqTrackState_Stopped);
    EXPECT_EQ(Send(external, 0x80000010u, &on, 1), ZEQ_S_OK);
    EXPECT_FALSE(external->ExternalCapturer());
    EXPECT_EQ(external->State(), zeq::ZeqTrackState_Stopped);
    // Null is ruled out first, since a track that had merely lost its engine would also pass the
    // comparison with &engine below.
    ASSERT_NE(external->CaptureEngine(), nullptr);
    EXPECT_NE(external->CaptureEngine(), &engine);
    // The old engine was stopped and forgotten.
    EXPECT_FALSE(engine.CallsOf("Stop").empty());
}

// The type is 0 without an engine, with an engine that answers ZEQ_S_FALSE although its shareType
// is still 4, and with the external-input engine. When the engine answers success, its own number
// comes through.
TEST_F(ShareConfigOptions, CaptureEngineType)
{
    ShareConfigTrack* bare = MakeConfigTrack(false);
    EXPECT_EQ(bare->EngineType(), 0);
    ShareConfigTrack* t = MakeConfigTrack(true);
    engine.shareType = 4;
    EXPECT_EQ(t->EngineType(), 4);
    engine.answer = ZEQ_S_FALSE;
    EXPECT_EQ(t->EngineType(), 0);
    engine.answer = 0;
    // The external-input engine has no type.
    ShareConfigTrack* external = MakeConfigTrack(false);
    external->SetExternalCapturer(true);
    ASSERT_EQ(external->CreateCapturer(), ZEQ_S_OK);
    EXPECT_EQ(external->EngineType(), 0);
}

// Fills every entry, also those beyond the count, each with its own byte: 0x10 for entry 0, 0x11
// for entry 1 and so on. An entry that is copied to the wrong place or past the count therefore
// shows.
zeq::_tagVideoSubscribeMultiStream Subscription(uint32_t streams)
{
    zeq::_tagVideoSubscribeMultiStream s;
    // The records are compared with memcmp, so any padding needs a known value too, which memset
    // gives.
    std::memset(&s, 0, sizeof s);
    s.uNumbStreams = streams;
    for (uint32_t i = 0; i < zeq::kZeqMaxSubscribedStreams; ++i) {
        zeq::_tagVideoEncodeCapability& e = s.stStreams[i];
        std::memset(&e, static_cast<int>(0x10 + i), sizeof e);
        e.nNumVids = 2;
        // A mark: the answers seen in these tests are 0 and 1, so a byte that still reads 7 was
        // not written back.
        e.uEngineFeedback = 7;
    }
    return s;
}

// One entry as it goes to the engine: every field but the answer byte.
void ExpectCopied(const zeq::_tagVideoEncodeCapability& sent, const zeq::_tagVideoEncodeCapability& from)
{
    // Starts from the entry given and clears what must not be passed on: the feedback byte, the
    // reserved areas and the unused identifiers. The offset 2 and the length 6 belong to the
    // nNumVids of 2 that Subscription writes into a field of eight.
    zeq::_tagVideoEncodeCapability expected = from;
    expected.uEngineFeedback = 0;
    std::memset(expected.aReserved1, 0, sizeof expected.aReserved1);
    std::memset(expected.aReserved2, 0, sizeof expected.aReserved2);
    std::memset(expected.aReserved3, 0, sizeof expected.aReserved3);
    std::memset(expected.aReserved4, 0, sizeof expected.aReserved4);
    std::memset(expected.VIDs + 2, 0, 6);
    // Compares whole entries, so a field that is not cleared above has to arrive unchanged.
    EXPECT_EQ(std::memcmp(&sent, &expected, sizeof sent), 0);
}

// Counts 1 to 4 are accepted, with 0 and 5 as the nearest refusals on either side. A refused
// record does not reach the channel and stays as it was, feedback marks included.
TEST_F(ShareConfigOptions, SubscriptionCounts)
{
    ShareConfigTrack* t = MakeConfigTrack(true);
    for (uint32_t n : {0u, 1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(n);
        channel.Clear();
        zeq::_tagVideoSubscribeMultiStream s = Subscription(n);
        const zeq::_tagVideoSubscribeMultiStream before = s;
        const bool accepted = n >= 1 && n <= 4;
        EXPECT_EQ(t->UpdateSubscription(&s), accepted ? ZEQ_S_OK : ZEQ_E_INVALIDARG);
        EXPECT_EQ(channel.Params().size(), accepted ? 1u : 0u);
        if (!accepted) {
            EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
        }
    }
    ShareConfigTrack* bare = MakeConfigTrack(false);
    // Two streams are a valid count, so this refusal comes from the missing channel and not from
    // the argument check.
    zeq::_tagVideoSubscribeMultiStream s = Subscription(2);
    EXPECT_EQ(bare->UpdateSubscription(&s), ZEQ_E_POINTER);
    EXPECT_TRUE(HasLine(kTrack + "_UpdateVideoSubscribeStream, Invalid pointer, m_pVideoSourceChannel = NULL", bare));
}

// Three streams are asked for both times. Without simulcast only entry 0 is sent and logged, with
// it entries 0 to 2 are; the count in the record sent is 3 either way.
TEST_F(ShareConfigOptions, SubscriptionEntriesWithAndWithoutSimulcast)
{
    for (bool simulcast : {false, true}) {
        SCOPED_TRACE(simulcast);
        ShareConfigTrack* t = MakeConfigTrack(true);
        t->SetSimulcast(simulcast);
        channel.Clear();
        capture.Clear();
        zeq::_tagVideoSubscribeMultiStream s = Subscription(3);
        const zeq::_tagVideoSubscribeMultiStream given = s;
        ASSERT_EQ(t->UpdateSubscription(&s), ZEQ_S_OK);
        ASSERT_EQ(channel.Params().size(), 1u);
        EXPECT_EQ(channel.Params()[0].id, 0x16);
        zeq::_tagVideoSubscribeMultiStream sent;
        // The size has to match before the memcpy, which could otherwise read past the recorded
        // bytes.
        ASSERT_EQ(channel.Params()[0].data.size(), sizeof sent);
        std::memcpy(&sent, channel.Params()[0].data.data(), sizeof sent);
        EXPECT_EQ(sent.uNumbStreams, 3u);
        const zeq::_tagVideoEncodeCapability zero{};
        // Looks beyond the three streams: entries 3 to 5 hold patterns in the record given but
        // must be zero in the one sent, with simulcast or without.
        for (uint32_t i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            if (i == 0 || (simulcast && i < 3)) {
                ExpectCopied(sent.stStreams[i], given.stStreams[i]);
            } else {
                EXPECT_EQ(std::memcmp(&sent.stStreams[i], &zero, sizeof zero), 0);
            }
        }
        // The answers (none from the recording channel) come back for the
        // three entries; the rest of the record stays as it was.
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_EQ(s.stStreams[i].uEngineFeedback, 0) << i;
        // Entry 3 lies past the count and keeps its mark, while entries 1 and 2 are reset to 0
        // even when they were not sent.
        EXPECT_EQ(s.stStreams[3].uEngineFeedback, 7);
        EXPECT_EQ(LinesFrom(kTrack + "_UpdateVideoSubscribeStream Index = ").size(), simulcast ? 3u : 1u);
        Drop(t);
    }
}

TEST_F(ShareConfigOptions, SubscriptionLinesAndRefusal)
{
    // The fields get running numbers, with only ProfileLevelID, nNumVids and bMAvatar sharing the
    // 1, so a line that prints one field under another's name does not match.
    ShareConfigTrack* t = MakeConfigTrack(true);
    zeq::_tagVideoSubscribeMultiStream s{};
    s.uNumbStreams = 1;
    zeq::_tagVideoEncodeCapability& e = s.stStreams[0];
    e.ProfileLevelID = 1;
    e.MaxMBPS = 2;
    e.MaxFS = 3;
    e.MaxFPS = 4;
    e.MaxBitRate = 5;
    e.MaxNalUnitSize = 6;
    e.MaxDPB = 7;
    e.nNumVids = 1;
    e.bMAvatar = 1;
    e.uMaxWidth = 8;
    e.uMaxHeight = 9;
    e.uMaxNumRef = 10;
    e.uTier = 11;
    e.uProfile = 12;
    e.uLevel = 13;
    e.maxHSize = 14;
    e.maxVSize = 15;
    e.maxPicSize = 16;
    e.maxDecodeRate = 17;
    ASSERT_EQ(t->UpdateSubscription(&s), ZEQ_S_OK);
    EXPECT_TRUE(HasLine(kTrack + "_UpdateVideoSubscribeStream Index = 0, MaxBitRate = 5, MaxFPS = 4, MaxFS = 3, "
                                 "MaxMBPS = 2, MaxDPB = 7, MaxNalUnitSize = 6, ProfileLevelID = 1, bMAvatar = 1, "
                                 "nNumVids = 1, MaxWidth = 8, MaxHeight = 9, MaxNumRef = 10, uTier = 11, "
                                 "uProfile = 12, uLevel = 13, maxHSize = 14, maxVSize = 15, maxPicSize = 16, "
                                 "maxDecodeRate = 17",
                        t));
    // A refusal leaves the application's record as it was.
    channel.answer = 9;
    // Set again by hand, as the accepted call above wrote to this byte. The refused call must
    // leave the 5 alone.
    s.stStreams[0].uEngineFeedback = 5;
    // Unlike the share configuration options, a subscription hands the channel's own answer to its
    // caller.
    EXPECT_EQ(t->UpdateSubscription(&s), 9);
    EXPECT_EQ(s.stStreams[0].uEngineFeedback, 5);
    EXPECT_TRUE(HasLine(kTrack + "_UpdateVideoSubscribeStream(VYR_SUBSCRIBE_MULTI_STREAM), "
                                 "m_pVideoSourceChannel->SetParams(VYR_SUBSCRIBE_MULTI_STREAM, uValue, &sMulStr, "
                                 "sizeof(sMulStr)) return 9",
                        t));
    channel.answer = 0;
}

// The stand-in's answers come back entry by entry.
TEST_F(ShareConfigOptions, SubscriptionAnswersOfTheEngine)
{
    // Uses the engine's own source channel, since the recording one gives no feedback to bring
    // back.
    ShareConfigTrack* t = MakeConfigTrack(false);
    ASSERT_TRUE(t->MakeEngineAndSourceChannel());
    t->SetSimulcast(true);
    zeq::_tagVideoSubscribeMultiStream s{};
    s.uNumbStreams = 2;
    s.stStreams[0].MaxFS = 3600;
    s.stStreams[0].uEngineFeedback = 9;
    s.stStreams[1].MaxFS = 1;
    s.stStreams[1].uEngineFeedback = 9;
    s.stStreams[2].uEngineFeedback = 9;
    ASSERT_EQ(t->UpdateSubscription(&s), ZEQ_S_OK);
    // Entry 0 asks for a MaxFS of 3600 and is answered 1, entry 1 asks for 1 and is answered 0.
    // Entry 2 is past the count of 2 and keeps its 9.
    EXPECT_EQ(s.stStreams[0].uEngineFeedback, 1);
    EXPECT_EQ(s.stStreams[1].uEngineFeedback, 0);
    EXPECT_EQ(s.stStreams[2].uEngineFeedback, 9);
    // Without simulcast the second stream is not sent, so not served.
    t->SetSimulcast(false);
    // The second stream now asks for the same 3600 that was answered 1 above, so its 0 can only
    // come from not being sent.
    s.stStreams[1].MaxFS = 3600;
    ASSERT_EQ(t->UpdateSubscription(&s), ZEQ_S_OK);
    EXPECT_EQ(s.stStreams[0].uEngineFeedback, 1);
    EXPECT_EQ(s.stStreams[1].uEngineFeedback, 0);
}

} // namespace
