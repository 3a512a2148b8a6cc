/*
 * Checks what a media track's base layer does when an external renderer is added to it or removed
 * from it. A renderer of type 6 or 9 is passed on to the bound RTP channel as a data hook; the
 * other types are turned down before the channel sees them. The fake channel logs each hook and
 * removal it is asked for, and its hookResult is the answer the track must return. The later tests
 * follow the track's record of which renderer it hooked on which channel, since that record
 * decides whether a removal reaches the channel.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "CaseTable.h"
#include "TraceLines.h"
#include "ZeqTrace.h"
#include "corekit/testing.h"
#include "fakes/FakeExternalRenderer.h"
#include "fakes/FakeRTPChannel.h"
#include "fakes/TestTracks.h"

namespace {

using zeqtest::FakeExternalRenderer;
using zeqtest::FakeRTPChannel;
using zeqtest::TestMediaTrack;

constexpr const char* kAddInvalid = "CZeqMediaTrack::AddExternalRenderer, invalid status.";
constexpr const char* kRemoveInvalid = "CZeqMediaTrack::RemoveExternalRenderer, invalid status.";

struct HookCase {
    std::string name;
    int32_t type;
    bool hook;  // the media layer serves the type
    bool type9; // the hook's type-9 flag
};
void PrintTo(const HookCase& c, std::ostream* os) { *os << c.name; }

// Types 6 and 9 are the served rows, and 9 alone sets the type-9 flag. The row with -6 sits
// opposite 6, so a check that lost the sign would fail there.
const std::vector<HookCase> kHookCases = {
    {"Library0", 0, false, false},       {"LocalPcm1", 1, false, false},       {"LocalPcm2", 2, false, false},
    {"LocalPcm3", 3, false, false},      {"RemotePcm4", 4, false, false},      {"RemotePcm5", 5, false, false},
    {"RtpDataHook6", 6, true, false},    {"LocalPcm7", 7, false, false},       {"EncodedVideo8", 8, false, false},
    {"RtpDataHookType9", 9, true, true}, {"EncodedVideo10", 10, false, false}, {"Pictures11", 11, false, false},
    {"Negative", -6, false, false},
};

// The track comes from new and nothing here deletes it: SetUp takes one reference and TearDown
// gives it back, so a final count other than 0 means a test left the references out of balance.
class BaseRendererHook : public ::testing::TestWithParam<HookCase> {
protected:
    void SetUp() override { track->AddRef(); }
    void TearDown() override { EXPECT_EQ(track->Release(), 0u); }
    std::string Line(const char* text) const
    {
        return text + ZEQ_TRACE_TEXT(zeq::self(static_cast<zeq::CZeqMediaTrack<zeq::IZeqMediaTrack>*>(track)));
    }

    TestMediaTrack* track = new TestMediaTrack();
    FakeRTPChannel channel;
};

// With no channel bound, a hook type fails with ZEQ_E_INVALIDSTATUS and one level 0 line per call,
// while other types answer ZEQ_E_NOTIMPL and write nothing. Type 6 thus leaves two lines, add
// before remove, and type 8 leaves none.
TEST_P(BaseRendererHook, WithoutAChannel)
{
    const HookCase& c = GetParam();
    FakeExternalRenderer renderer(c.type);
    corekit::testing::TraceCapture capture;
    const ZEQRESULT expected = c.hook ? ZEQ_E_INVALIDSTATUS : ZEQ_E_NOTIMPL;
    EXPECT_EQ(track->AddExternalRenderer(&renderer, nullptr), expected);
    EXPECT_EQ(track->RemoveExternalRenderer(&renderer), expected);

    std::vector<std::string> lines;
    for (const auto& line : capture.Lines()) {
        EXPECT_EQ(line.level, 0u);
        lines.push_back(line.text);
    }
    if (c.hook)
        EXPECT_EQ(lines, (std::vector<std::string>{Line(kAddInvalid), Line(kRemoveInvalid)}));
    else
        EXPECT_TRUE(lines.empty());
    EXPECT_EQ(renderer.rendered, 0);
}

TEST_P(BaseRendererHook, WithAChannel)
{
    const HookCase& c = GetParam();
    FakeExternalRenderer renderer(c.type);
    ASSERT_EQ(track->SetRTPChannel(&channel), ZEQ_S_OK);
    bool terminated = true;
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_DataTerminatedAtRTP, &terminated, 1), ZEQ_S_OK);
    // Begun after SetRTPChannel, which writes a trace line of its own; a capture begun earlier
    // would hold that line and fail the empty check below.
    corekit::testing::TraceCapture capture;

    // The channel's answers come back unchanged.
    channel.hookResult = 0x46004001;
    EXPECT_EQ(track->AddExternalRenderer(&renderer, nullptr), c.hook ? 0x46004001 : ZEQ_E_NOTIMPL);
    channel.hookResult = 0;
    EXPECT_EQ(track->AddExternalRenderer(&renderer, nullptr), c.hook ? ZEQ_S_OK : ZEQ_E_NOTIMPL);
    EXPECT_EQ(track->RemoveExternalRenderer(&renderer), c.hook ? ZEQ_S_OK : ZEQ_E_NOTIMPL);
    EXPECT_TRUE(capture.Lines().empty());

    if (c.hook) {
        // The add answered with 0x46004001 is logged as well, so two adds give two entries
        // whatever the channel returned.
        ASSERT_EQ(channel.hooks.size(), 2u);
        for (const auto& hook : channel.hooks) {
            EXPECT_EQ(hook.renderer, &renderer);
            EXPECT_TRUE(hook.dataTerminatedAtRTP);
            EXPECT_EQ(hook.type9, c.type9);
        }
        EXPECT_EQ(channel.refsDuringHookRemoval.size(), 1u);
    } else {
        EXPECT_TRUE(channel.hooks.empty());
        EXPECT_TRUE(channel.refsDuringHookRemoval.empty());
    }
    ASSERT_EQ(track->SetRTPChannel(nullptr), ZEQ_S_OK);
}

INSTANTIATE_TEST_SUITE_P(Table, BaseRendererHook, ::testing::ValuesIn(kHookCases), CaseName<HookCase>);

// A null renderer has no type to ask for, so it gets the answer of an unserved type,
// ZEQ_E_NOTIMPL, with and without a channel. It does not get ZEQ_E_INVALIDSTATUS, and the channel
// hears nothing.
TEST(BaseRendererHookArguments, NullRendererIsNotServed)
{
    auto* track = new TestMediaTrack();
    track->AddRef();
    FakeRTPChannel channel;
    corekit::testing::TraceCapture capture;
    EXPECT_EQ(track->AddExternalRenderer(nullptr, nullptr), ZEQ_E_NOTIMPL);
    EXPECT_EQ(track->RemoveExternalRenderer(nullptr), ZEQ_E_NOTIMPL);
    ASSERT_EQ(track->SetRTPChannel(&channel), ZEQ_S_OK);
    EXPECT_EQ(track->AddExternalRenderer(nullptr, nullptr), ZEQ_E_NOTIMPL);
    EXPECT_EQ(track->RemoveExternalRenderer(nullptr), ZEQ_E_NOTIMPL);
    EXPECT_TRUE(channel.hooks.empty());
    EXPECT_TRUE(channel.refsDuringHookRemoval.empty());
    EXPECT_EQ(capture.Lines().size(), 1u); // only the binding line
    ASSERT_EQ(track->SetRTPChannel(nullptr), ZEQ_S_OK);
    EXPECT_EQ(track->Release(), 0u);
}

// The hook is given the flag as it stands when the renderer is added.
TEST(BaseRendererHookArguments, FlagFollowsTheOption)
{
    auto* track = new TestMediaTrack();
    track->AddRef();
    FakeRTPChannel channel;
    FakeExternalRenderer renderer(6);
    ASSERT_EQ(track->SetRTPChannel(&channel), ZEQ_S_OK);
    EXPECT_EQ(track->AddExternalRenderer(&renderer, nullptr), ZEQ_S_OK);
    bool terminated = true;
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_DataTerminatedAtRTP, &terminated, 1), ZEQ_S_OK);
    EXPECT_EQ(track->AddExternalRenderer(&renderer, nullptr), ZEQ_S_OK);
    // Two adds and two entries: setting the option sends no hook by itself, so the first entry
    // keeps the false it was given.
    ASSERT_EQ(channel.hooks.size(), 2u);
    EXPECT_FALSE(channel.hooks[0].dataTerminatedAtRTP);
    EXPECT_TRUE(channel.hooks[1].dataTerminatedAtRTP);
    ASSERT_EQ(track->SetRTPChannel(nullptr), ZEQ_S_OK);
    EXPECT_EQ(track->Release(), 0u);
}

// The channel holds one hook and its removal takes whichever it holds, so
// the track asks for it only for the renderer it installed there.
class BaseRendererHookOwner : public ::testing::Test {
protected:
    void SetUp() override
    {
        track->AddRef();
        ASSERT_EQ(track->SetRTPChannel(&channel), ZEQ_S_OK);
    }
    void TearDown() override
    {
        ASSERT_EQ(track->SetRTPChannel(nullptr), ZEQ_S_OK);
        EXPECT_EQ(track->Release(), 0u);
    }
    std::string NotTheHook(const FakeExternalRenderer& renderer) const
    {
        return "CZeqMediaTrack::RemoveExternalRenderer fail. Not the RTP data hook, pExternalRender=" +
               zeqtest::Hex(&renderer) +
               ZEQ_TRACE_TEXT(zeq::self(static_cast<zeq::CZeqMediaTrack<zeq::IZeqMediaTrack>*>(track)));
    }

    TestMediaTrack* track = new TestMediaTrack();
    FakeRTPChannel channel;
    // Types 6 and 9 are both hook types, so a refusal in these tests comes from the record and not
    // from the type.
    FakeExternalRenderer installed{6};
    FakeExternalRenderer other{9};
    // As a member it exists before SetUp binds the channel and holds that line too, so the tests
    // look for a line with Has instead of comparing the whole list.
    corekit::testing::TraceCapture capture;
};

TEST_F(BaseRendererHookOwner, AnotherRendererLeavesTheHookAlone)
{
    ASSERT_EQ(track->AddExternalRenderer(&installed, nullptr), ZEQ_S_OK);
    EXPECT_EQ(track->RemoveExternalRenderer(&other), ZEQ_E_NOTFOUND);
    EXPECT_TRUE(capture.Has(NotTheHook(other)));
    EXPECT_TRUE(channel.refsDuringHookRemoval.empty());

    EXPECT_EQ(track->RemoveExternalRenderer(&installed), ZEQ_S_OK);
    EXPECT_EQ(channel.refsDuringHookRemoval.size(), 1u);
    // Removed once: the second removal no longer finds it.
    EXPECT_EQ(track->RemoveExternalRenderer(&installed), ZEQ_E_NOTFOUND);
    EXPECT_EQ(channel.refsDuringHookRemoval.size(), 1u);
}

// Both adds succeed, and the record moves to the later one. Removing the first must not reach the
// channel, where it would take out the second renderer's hook.
TEST_F(BaseRendererHookOwner, ALaterHookReplacesTheRecordWithTheChannelsHook)
{
    ASSERT_EQ(track->AddExternalRenderer(&installed, nullptr), ZEQ_S_OK);
    ASSERT_EQ(track->AddExternalRenderer(&other, nullptr), ZEQ_S_OK);
    EXPECT_EQ(track->RemoveExternalRenderer(&installed), ZEQ_E_NOTFOUND);
    EXPECT_TRUE(channel.refsDuringHookRemoval.empty());
    EXPECT_EQ(track->RemoveExternalRenderer(&other), ZEQ_S_OK);
    EXPECT_EQ(channel.refsDuringHookRemoval.size(), 1u);
}

// A removal the channel refuses leaves the record in place. The refused request and the repeated
// one both reach the channel, hence two logged removals.
TEST_F(BaseRendererHookOwner, ARefusedRemovalKeepsTheHookRemovable)
{
    ASSERT_EQ(track->AddExternalRenderer(&installed, nullptr), ZEQ_S_OK);
    channel.hookResult = 0x46004001;
    EXPECT_EQ(track->RemoveExternalRenderer(&installed), 0x46004001);
    channel.hookResult = 0;
    EXPECT_EQ(track->RemoveExternalRenderer(&installed), ZEQ_S_OK);
    EXPECT_EQ(channel.refsDuringHookRemoval.size(), 2u);
}

// The record names the channel the hook went to: a channel bound later is
// not asked to remove a hook it never got (it may hold another one).
TEST_F(BaseRendererHookOwner, ALaterChannelIsNotAskedForAnEarlierHook)
{
    ASSERT_EQ(track->AddExternalRenderer(&installed, nullptr), ZEQ_S_OK);
    FakeRTPChannel next;
    ASSERT_EQ(track->SetRTPChannel(&next), ZEQ_S_OK);
    EXPECT_EQ(track->RemoveExternalRenderer(&installed), ZEQ_E_NOTFOUND);
    EXPECT_TRUE(next.refsDuringHookRemoval.empty());
    ASSERT_EQ(track->AddExternalRenderer(&installed, nullptr), ZEQ_S_OK);
    EXPECT_EQ(track->RemoveExternalRenderer(&installed), ZEQ_S_OK);
    EXPECT_EQ(next.refsDuringHookRemoval.size(), 1u);
    // next is a local and ends with this body, while the track lives until TearDown, so the track
    // is bound back to the fixture's channel first.
    ASSERT_EQ(track->SetRTPChannel(&channel), ZEQ_S_OK);
}

} // namespace
