/*
 * Checks how a sync box picks one member track as the sync source and passes its controller to the
 * members, judged by the calls the fake tracks log and the lines the box traces. The fixture
 * creates a box for each test and holds one reference to each track from Make, so a track count of
 * 1 means the box holds none and 2 means it is a member. Steps and BoxLines read the same capture
 * from two sides: the ordered calls on members, and the box's own lines with their level. Steps
 * empties the capture, so a test that needs both reads BoxLines first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ProcessDefaults.h"
#include "ZeqMediaSyncBox.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/FakeSyncTrack.h"
#include "fakes/SyncTestSupport.h"

namespace {

using zeqtest::FakeSyncTrack;
using zeqtest::Hex;
using zeqtest::ThisSuffix;

class SyncBoxTest : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        // Level 3 has to be let through because Steps recognises a controller reset by its "begin"
        // line, which is traced at that level. With a lower mask the "reset" entries would vanish
        // from the expected sequences.
        corekit::set_external_trace_mask(3);
        ASSERT_EQ(zeq::CreateZeqMediaSyncBox(&box), ZEQ_S_OK);
        // Drops the lines traced while the box was created, so a test starts with an empty
        // capture. LifeLabelAndInterfaces makes a second box for this reason: it wants to see the
        // constructor's lines.
        capture.Clear();
    }
    void TearDown() override
    {
        // The box goes first: its destructor still calls into the remaining members, and the
        // test's own references keep those alive until the loop below.
        ReleaseBox();
        for (FakeSyncTrack* track : tracks)
            track->Release();
    }

    // A member track that the test holds one reference to.
    FakeSyncTrack& Make(const std::string& name, int32_t priority, FakeSyncTrack::Identity identity = {})
    {
        // The explicit AddRef supplies the test's reference; the tests rely on the count being 1
        // afterwards, before any AddTrack.
        FakeSyncTrack* track = new FakeSyncTrack(name, priority, identity);
        track->AddRef();
        tracks.push_back(track);
        return *track;
    }
    void ReleaseBox()
    {
        // The null check and the reset to null let a test destroy the box early and leave TearDown
        // to call this again without a second Release.
        if (box)
            box->Release();
        box = nullptr;
    }

    // The members' steps and the controller's resets since the last call,
    // in the order they happened.
    std::vector<std::string> Steps()
    {
        // Two sources are merged in trace order: lines of the "FAKE" module are taken whole, and a
        // controller line that starts with the reset prefix becomes the short word "reset". The
        // clear at the end makes consecutive calls return disjoint stretches of the log.
        std::vector<std::string> out;
        for (const auto& line : capture.Lines()) {
            if (line.module == "FAKE")
                out.push_back(line.text);
            else if (line.text.rfind("CZeqMediaSyncController::ResetCommonTimestamp, begin", 0) == 0)
                out.push_back("reset");
        }
        capture.Clear();
        return out;
    }
    // The box's own lines (level and text) since the last clear.
    std::vector<std::pair<unsigned long, std::string>> BoxLines() const
    {
        // Filters by the class prefix at position 0, so the controller's and the fakes' lines stay
        // out. Unlike Steps this leaves the capture untouched, and lines from earlier actions come
        // back again unless the test clears them.
        std::vector<std::pair<unsigned long, std::string>> out;
        for (const auto& line : capture.Lines())
            if (line.text.rfind("CZeqMediaSyncBox::", 0) == 0)
                out.emplace_back(line.level, line.text);
        return out;
    }
    // The suffix is built from the current box pointer, so it has to be taken before ReleaseBox
    // sets that pointer to null.
    std::string Self() const { return ThisSuffix(box); }
    zeq::_tagSyncStatistics BoxStats()
    {
        zeq::_tagSyncStatistics s{};
        EXPECT_EQ(box->GetStatistics(s), ZEQ_S_OK);
        return s;
    }

    corekit::testing::TraceCapture capture;
    zeq::IZeqMediaSyncBox* box = nullptr;
    std::vector<FakeSyncTrack*> tracks;
};

// Plays one script of joins and departures against a single box, so each row starts from the
// membership the rows before it left behind and the order matters. Priorities are 1 for v1 and v2
// and 0 for a1 and a2; the lower number wins, and within a number the earlier AddTrack wins.
TEST_F(SyncBoxTest, ElectsTheLowestPriorityEarliestAddedAndHandsOver)
{
    std::map<std::string, FakeSyncTrack*> byName;
    // The first element spells out its pair type so that the list's element type can be deduced;
    // the others can then be bare braces. Making the tracks here does not add them to the box.
    for (auto [name, priority] : {std::pair<const char*, int>{"v1", 1}, {"v2", 1}, {"a1", 0}, {"a2", 0}})
        byName[name] = &Make(name, priority);

    struct Step {
        const char* what;
        bool add;
        const char* track;
        // The exact call order is part of the check. On joining, the old source steps down before
        // the new one is named, the controller is reset, and the newcomer receives the controller
        // last. On leaving, the member loses its controller and its role before a successor is
        // chosen.
        std::vector<std::string> steps;
        const char* source; // "" for none
    };
    const Step script[] = {
        {"the first track becomes the source",
         true,
         "v1",
         {"v1 SetSyncSource(1)", "reset", "v1 SetSyncController(controller)"},
         "v1"},
        {"an equal priority stays a non-source",
         true,
         "v2",
         {"v2 SetSyncSource(0)", "v2 SetSyncController(controller)"},
         "v1"},
        {"a lower priority number takes over",
         true,
         "a1",
         {"v1 SetSyncSource(0)", "a1 SetSyncSource(1)", "reset", "a1 SetSyncController(controller)"},
         "a1"},
        {"the earliest added of the winning priority keeps the role",
         true,
         "a2",
         {"a2 SetSyncSource(0)", "a2 SetSyncController(controller)"},
         "a1"},
        {"removing a non-source changes nothing else",
         false,
         "v2",
         {"v2 SetSyncController(null)", "v2 SetSyncSource(0)"},
         "a1"},
        {"removing the source hands over within its priority",
         false,
         "a1",
         {"a1 SetSyncController(null)", "a1 SetSyncSource(0)", "a2 SetSyncSource(1)", "reset"},
         "a2"},
        {"an emptied priority is skipped",
         false,
         "a2",
         {"a2 SetSyncController(null)", "a2 SetSyncSource(0)", "v1 SetSyncSource(1)", "reset"},
         "v1"},
        {"removing the last member resets nothing",
         false,
         "v1",
         {"v1 SetSyncController(null)", "v1 SetSyncSource(0)"},
         ""},
    };
    for (const Step& step : script) {
        SCOPED_TRACE(step.what);
        FakeSyncTrack& track = *byName[step.track];
        // v1 leaves last, when no successor exists and so no reset follows. Setting 777 through
        // its controller just before gives a value that a reset would wipe, which the statistics
        // after the loop look for.
        if (std::string(step.track) == "v1" && !step.add) {
            // The common time the source set before it left stays.
            track.WithController([](zeq::IZeqMediaSyncController* c) { c->SetCommonTimestamp(777); });
            capture.Clear();
        }
        // One row does one operation, then checks the calls it caused and afterwards the role of
        // all four tracks, members or not. An empty source name matches no track, so the final row
        // demands that nobody is the source.
        EXPECT_EQ(step.add ? box->AddTrack(&track) : box->RemoveTrack(&track), ZEQ_S_OK);
        EXPECT_EQ(Steps(), step.steps);
        for (const auto& [name, member] : byName)
            EXPECT_EQ(member->IsSource(), name == step.source) << name;
    }
    const zeq::_tagSyncStatistics s = BoxStats();
    // The flag and 777 survive because the last departure did not reset the controller; after a
    // reset the flag would be false and the time 0.
    EXPECT_TRUE(s.bUpdateFlag);
    EXPECT_EQ(s.uCommonTimestamp, 777u);
    for (const auto& [name, member] : byName) {
        // The box is still alive here, so the null controllers and counts of 1 come from
        // RemoveTrack itself and not from the destructor.
        EXPECT_EQ(member->Controller(), nullptr) << name;
        EXPECT_EQ(member->GetRefCount(), 1u) << name;
    }
}

// Pins the exact text and order of the box's lines. Lines about the source role print the sync
// interface pointer (SyncView), while "add a track" and "remove a track" print the track interface
// pointer (TrackView). On adding, the role line comes first; on removing, it follows. When a1 with
// priority 0 joins, the source switches from v1 to a1, and it returns to v1 when a1 leaves.
TEST_F(SyncBoxTest, TraceLinesNameTheTracks)
{
    FakeSyncTrack& v1 = Make("v1", 1, {zeq::ZeqTrackType_Video, zeq::ZeqTrackRole_Remote, 9});
    FakeSyncTrack& v2 = Make("v2", 1, {zeq::ZeqTrackType_Video, zeq::ZeqTrackRole_Local, 10});
    FakeSyncTrack& a1 = Make("a1", 0, {zeq::ZeqTrackType_Audio, zeq::ZeqTrackRole_Remote, 7});
    using Lines = std::vector<std::pair<unsigned long, std::string>>;
    const std::string self = Self();

    box->AddTrack(&v1);
    box->AddTrack(&v2);
    box->AddTrack(&a1);
    box->RemoveTrack(&a1);
    EXPECT_EQ(BoxLines(),
              (Lines{
                  {2, "CZeqMediaSyncBox::AddTrack, set first track to source, handle = " + Hex(v1.SyncView()) + self},
                  {2, "CZeqMediaSyncBox::AddTrack, add a track, type = 2, role = 2, lable = 9, handle = " +
                          Hex(v1.TrackView()) + self},
                  {2, "CZeqMediaSyncBox::AddTrack, set track to non-source, handle = " + Hex(v2.SyncView()) + self},
                  {2, "CZeqMediaSyncBox::AddTrack, add a track, type = 2, role = 1, lable = 10, handle = " +
                          Hex(v2.TrackView()) + self},
                  {2, "CZeqMediaSyncBox::AddTrack, switch source from " + Hex(v1.SyncView()) + " to " +
                          Hex(a1.SyncView()) + self},
                  {2, "CZeqMediaSyncBox::AddTrack, add a track, type = 1, role = 2, lable = 7, handle = " +
                          Hex(a1.TrackView()) + self},
                  {2, "CZeqMediaSyncBox::RemoveTrack, remove a track, type = 1, role = 2, lable = 7, handle = " +
                          Hex(a1.TrackView()) + self},
                  {2, "CZeqMediaSyncBox::RemoveTrack, set track to source, handle = " + Hex(v1.SyncView()) + self},
              }));
}

// One controller is shared by the box and its members, so its reference count shows who still
// holds it, and what one member sets through it shows up in the box's statistics.
TEST_F(SyncBoxTest, EveryMemberReceivesTheBoxController)
{
    FakeSyncTrack& audio = Make("audio", 0);
    FakeSyncTrack& video = Make("video", 1);
    FakeSyncTrack& share = Make("share", 1);
    for (FakeSyncTrack* track : {&audio, &video, &share})
        ASSERT_EQ(box->AddTrack(track), ZEQ_S_OK);

    zeq::IZeqMediaSyncController* controller = audio.Controller();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(video.Controller(), controller);
    EXPECT_EQ(share.Controller(), controller);
    void* view = nullptr;
    ASSERT_EQ(controller->QueryInterface(zeq::IID_IZeqMediaSyncController, &view), ZEQ_S_OK);
    EXPECT_EQ(view, controller);
    // Gives back the reference QueryInterface added; without this the count below would be 5
    // instead of 4.
    controller->Release();
    EXPECT_EQ(controller->GetRefCount(), 4u) << "the box and three members";

    // It is the controller behind the box's statistics.
    audio.WithController([](zeq::IZeqMediaSyncController* c) { c->SetCommonTimestamp(1234); });
    // The frame time equals the common time audio has just set, so this is one ordinary decision.
    // It moves uDecidePlayCount to 1, which ResetTempStatistics on the box then returns to 0.
    video.WithController([](zeq::IZeqMediaSyncController* c) {
        zeq::ZeqSyncPlayMode mode;
        c->DecidePlay(1234, mode);
    });
    zeq::_tagSyncStatistics s = BoxStats();
    EXPECT_TRUE(s.bUpdateFlag);
    EXPECT_EQ(s.uCommonTimestamp, 1234u);
    EXPECT_EQ(s.uDecidePlayCount, 1u);
    EXPECT_EQ(box->ResetTempStatistics(), ZEQ_S_OK);
    EXPECT_EQ(BoxStats().uDecidePlayCount, 0u);

    EXPECT_EQ(box->RemoveTrack(&share), ZEQ_S_OK);
    EXPECT_EQ(share.Controller(), nullptr);
    // Down from 4: the removed member gave up its controller reference, and the box and two
    // members remain.
    EXPECT_EQ(controller->GetRefCount(), 3u);
    EXPECT_EQ(share.GetRefCount(), 1u);
    EXPECT_EQ(audio.GetRefCount(), 2u) << "the box holds each member once";
}

// Runs five unacceptable tracks through both AddTrack and RemoveTrack and expects the same refusal
// from each: one level 0 line, no call on the track, and a reference count back at 1, so whatever
// the box queried from the track was released again.
TEST_F(SyncBoxTest, RefusedTracksKeepNoReference)
{
    struct Case {
        const char* what;
        bool nullTrack;
        std::function<void(FakeSyncTrack&)> prepare;
        ZEQRESULT result;
        std::string text; // after "CZeqMediaSyncBox::<operation>, "; the handle follows where it is named
        bool handle;
    };
    // The last row expects the printed priority to be 128 although the track wrote nothing, so a
    // track that leaves the out value alone lands in the same refusal as one that reports 128.
    const Case cases[] = {
        {"null track", true, [](FakeSyncTrack&) {}, ZEQ_E_POINTER, "invalid track handle", false},
        {"no sync interface", false, [](FakeSyncTrack& t) { t.SetSyncCapable(false); }, ZEQ_E_INVALIDARG,
         "query Sync interface fail, handle = ", true},
        {"priority 128", false, [](FakeSyncTrack& t) { t.SetPriority(128); }, ZEQ_E_INVALIDARG,
         "impossible priority: 128, handle = ", true},
        {"negative priority", false, [](FakeSyncTrack& t) { t.SetPriority(-1); }, ZEQ_E_INVALIDARG,
         "impossible priority: -1, handle = ", true},
        {"no priority written", false, [](FakeSyncTrack& t) { t.SetWritesPriority(false); }, ZEQ_E_INVALIDARG,
         "impossible priority: 128, handle = ", true},
    };
    for (const Case& k : cases) {
        for (const char* op : {"AddTrack", "RemoveTrack"}) {
            SCOPED_TRACE(std::string(k.what) + ", " + op);
            // A new track for each pass keeps one case's settings from reaching the next. In the
            // null row it is made but not handed over, and its count must stay 1 all the same.
            FakeSyncTrack& track = Make(k.what, 0);
            k.prepare(track);
            zeq::IZeqMediaTrack* handle = k.nullTrack ? nullptr : track.TrackView();
            capture.Clear();
            const ZEQRESULT rv = std::string(op) == "AddTrack" ? box->AddTrack(handle) : box->RemoveTrack(handle);
            EXPECT_EQ(rv, k.result);
            const std::string text =
                std::string("CZeqMediaSyncBox::") + op + ", " + k.text + (k.handle ? Hex(handle) : "") + Self();
            // Exactly one line at level 0 is expected. This has to come before Steps, which clears
            // the capture.
            EXPECT_EQ(BoxLines(), (std::vector<std::pair<unsigned long, std::string>>{{0, text}}));
            EXPECT_TRUE(Steps().empty());
            EXPECT_EQ(track.GetRefCount(), 1u);
        }
    }
}

// A second add of the same track is refused with a level 1 line and has no side effects: no member
// call, still two references (the test's and the box's), and the source role unchanged.
TEST_F(SyncBoxTest, AddingTwiceFails)
{
    FakeSyncTrack& track = Make("audio", 0);
    ASSERT_EQ(box->AddTrack(&track), ZEQ_S_OK);
    Steps();
    capture.Clear();
    EXPECT_EQ(box->AddTrack(&track), ZEQ_E_FAIL);
    EXPECT_EQ(BoxLines(),
              (std::vector<std::pair<unsigned long, std::string>>{
                  {1, "CZeqMediaSyncBox::AddTrack, already exist, handle = " + Hex(track.TrackView()) + Self()}}));
    EXPECT_TRUE(Steps().empty());
    EXPECT_EQ(track.GetRefCount(), 2u);
    EXPECT_TRUE(track.IsSource());
}

// Members are kept in a list per priority, so removal can fail in two ways: no list exists for the
// reported priority ("invalid priority"), or the list exists but lacks the track ("sync object NOT
// exist").
TEST_F(SyncBoxTest, RemovingAStrangerFails)
{
    FakeSyncTrack& member = Make("member", 5);
    FakeSyncTrack& stranger = Make("stranger", 5);
    // Priority 6 differs from the other two tracks' 5, so no list for it exists until this track
    // is added at the end.
    FakeSyncTrack& neverListed = Make("never", 6);
    using Lines = std::vector<std::pair<unsigned long, std::string>>;

    EXPECT_EQ(box->RemoveTrack(&neverListed), ZEQ_E_FAIL);
    EXPECT_EQ(BoxLines(), (Lines{{0, "CZeqMediaSyncBox::RemoveTrack, invalid priority: 6, handle = " +
                                         Hex(neverListed.TrackView()) + Self()}}));

    ASSERT_EQ(box->AddTrack(&member), ZEQ_S_OK);
    capture.Clear();
    EXPECT_EQ(box->RemoveTrack(&stranger), ZEQ_E_FAIL);
    EXPECT_EQ(BoxLines(), (Lines{{0, "CZeqMediaSyncBox::RemoveTrack, sync object NOT exist, handle = " +
                                         Hex(stranger.TrackView()) + Self()}}));
    EXPECT_TRUE(Steps().empty());
    EXPECT_TRUE(member.IsSource());

    // An emptied list stays: the stranger is now looked for in it.
    ASSERT_EQ(box->RemoveTrack(&member), ZEQ_S_OK);
    capture.Clear();
    EXPECT_EQ(box->RemoveTrack(&stranger), ZEQ_E_FAIL);
    EXPECT_EQ(BoxLines(), (Lines{{0, "CZeqMediaSyncBox::RemoveTrack, sync object NOT exist, handle = " +
                                         Hex(stranger.TrackView()) + Self()}}));
    for (FakeSyncTrack* track : {&member, &stranger, &neverListed})
        EXPECT_EQ(track->GetRefCount(), 1u) << track->Name();

    // ... and the next member to join is the first.
    capture.Clear();
    // Priority 5 still has its empty list at this point; election must pass over it and make this
    // track the source.
    ASSERT_EQ(box->AddTrack(&neverListed), ZEQ_S_OK);
    EXPECT_EQ(
        Steps(), (std::vector<std::string>{"never SetSyncSource(1)", "reset", "never SetSyncController(controller)"}));
}

// The box does not remember under which priority a track was added; it asks again on removal. A
// member added at 1 that now reports 0 is therefore not found, stays a member with two references
// and keeps the source role. Once it reports 1 again the removal works.
TEST_F(SyncBoxTest, RemovalLooksUpThePriorityReportedNow)
{
    FakeSyncTrack& video = Make("video", 1);
    ASSERT_EQ(box->AddTrack(&video), ZEQ_S_OK);
    video.SetPriority(0);
    EXPECT_EQ(box->RemoveTrack(&video), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Contains("CZeqMediaSyncBox::RemoveTrack, invalid priority: 0, handle = "));
    EXPECT_TRUE(video.IsSource());
    EXPECT_EQ(video.GetRefCount(), 2u);

    video.SetPriority(1);
    EXPECT_EQ(box->RemoveTrack(&video), ZEQ_S_OK);
    EXPECT_FALSE(video.IsSource());
    EXPECT_EQ(video.GetRefCount(), 1u);
}

// Destroying a box with three members must release them without electing a successor along the
// way: the expected steps contain no SetSyncSource(1) and no reset.
TEST_F(SyncBoxTest, DestructionLetsEveryMemberGo)
{
    FakeSyncTrack& video = Make("video", 1);
    FakeSyncTrack& audio = Make("audio", 0);
    FakeSyncTrack& share = Make("share", 1);
    for (FakeSyncTrack* track : {&video, &audio, &share})
        ASSERT_EQ(box->AddTrack(track), ZEQ_S_OK);
    // Throws away the steps from the three adds, which would otherwise head the list compared
    // below.
    Steps();
    const std::string self = Self();

    ReleaseBox();
    EXPECT_EQ(BoxLines(), (std::vector<std::pair<unsigned long, std::string>>{
                              {3, "CZeqMediaSyncBox::~CZeqMediaSyncBox begin" + self},
                              {2, "CZeqMediaSyncBox::~CZeqMediaSyncBox end" + self}}));
    // The lowest priority number goes first, then order of adding within a number: audio (0), then
    // video and share (both 1), although video was added before audio.
    EXPECT_EQ(Steps(), (std::vector<std::string>{"audio SetSyncController(null)", "audio SetSyncSource(0)",
                                                 "video SetSyncController(null)", "video SetSyncSource(0)",
                                                 "share SetSyncController(null)", "share SetSyncSource(0)"}));
    for (FakeSyncTrack* track : {&video, &audio, &share}) {
        EXPECT_EQ(track->GetRefCount(), 1u) << track->Name();
        EXPECT_FALSE(track->IsSource()) << track->Name();
    }
}

// Follows a second box from creation to its last Release. The addresses of box and controller are
// turned into text while both are alive, because the later checks compare lines traced during
// their destruction.
TEST_F(SyncBoxTest, LifeLabelAndInterfaces)
{
    zeq::IZeqMediaSyncBox* other = nullptr;
    ASSERT_EQ(zeq::CreateZeqMediaSyncBox(&other), ZEQ_S_OK);
    EXPECT_EQ(other->GetRefCount(), 1u);
    FakeSyncTrack& track = Make("audio", 0);
    ASSERT_EQ(other->AddTrack(&track), ZEQ_S_OK);
    const std::string self = ThisSuffix(other);
    const std::string controller = Hex(track.Controller());
    EXPECT_TRUE(capture.Has("CZeqMediaSyncBox::CZeqMediaSyncBox begin" + self));
    EXPECT_TRUE(capture.Has("CZeqMediaSyncBox::CZeqMediaSyncBox end m_monoSyncController" + controller + self));

    uint32_t label = 0;
    EXPECT_EQ(other->GetLabel(label), ZEQ_S_OK);
    // A new box reports the largest 32-bit value until a label is set.
    EXPECT_EQ(label, 0xFFFFFFFFu);
    EXPECT_EQ(other->SetLabel(42), ZEQ_S_OK);
    EXPECT_EQ(other->GetLabel(label), ZEQ_S_OK);
    EXPECT_EQ(label, 42u);
    EXPECT_TRUE(capture.Has("CZeqMediaSyncBox::SetLabel uLabel = 42" + self));

    void* p = nullptr;
    EXPECT_EQ(other->QueryInterface(zeq::IID_IZeqMediaSyncBox, &p), ZEQ_S_OK);
    EXPECT_EQ(p, other);
    // Balances the reference from the successful QueryInterface, so the final Release below can
    // return 0.
    other->Release();
    // A null out pointer yields different codes depending on the interface asked for:
    // ZEQ_E_INVALIDARG for the box's own, ZEQ_E_POINTER for the base one.
    EXPECT_EQ(other->QueryInterface(zeq::IID_IZeqMediaSyncBox, nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(other->QueryInterface(zeq::IID_IZeqUnknown, nullptr), ZEQ_E_POINTER);
    // Starts from a non-null pointer so the check shows that a failed query writes null.
    p = &label;
    EXPECT_EQ(other->QueryInterface(zeq::IID_IZeqMediaSyncController, &p), ZEQ_E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);

    capture.Clear();
    EXPECT_EQ(other->Release(), 0u);
    const auto lines = capture.Lines();
    std::vector<std::string> order;
    // Drops the fake track's lines, which are mixed in because the track is still a member. What
    // remains must be the box's begin and end, then the controller's destructor.
    for (const auto& line : lines)
        if (line.module == "ZEQ")
            order.push_back(line.text);
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ(order[0], "CZeqMediaSyncBox::~CZeqMediaSyncBox begin" + self);
    EXPECT_EQ(order[1], "CZeqMediaSyncBox::~CZeqMediaSyncBox end" + self);
    EXPECT_EQ(order[2].rfind("CZeqMediaSyncController::~CZeqMediaSyncController, begin", 0), 0u)
        << "the controller goes with the box once no member holds it";
    EXPECT_EQ(track.Controller(), nullptr);
}

// With no place to put the result the factory returns an error and traces it.
TEST_F(SyncBoxTest, FactoryRefusesANullOutPointer)
{
    EXPECT_EQ(zeq::CreateZeqMediaSyncBox(nullptr), ZEQ_E_POINTER);
    EXPECT_TRUE(capture.Has("zeq::CreateZeqMediaSyncBox, invalid out-pointer"));
}

} // namespace
