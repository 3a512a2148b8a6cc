/*
 * Adds and removes external renderers on a video track and follows each along one of two roads.
 * With an RTP channel bound, types 6 and 9 become the channel's data hook and are not listed by
 * the video layer; otherwise the renderer gets a deliverer, attached through appendExternalRender
 * for types 8 and 10 or appendVideoRender for the others. The track then lists the deliverer and a
 * set of window sizes under the renderer, and a removal undoes this. TestVideoTrack logs the
 * attach and detach calls and gives the answers a test sets, so the tests can compare calls, lists
 * and reference counts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "CaseTable.h"
#include "ProcessDefaults.h"
#include "TraceLines.h"
#include "ZeqExternalVideoDeliverer.h"
#include "ZeqTrace.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/FakeExternalRenderer.h"
#include "fakes/FakeRTPChannel.h"
#include "fakes/FakeVideoEngine.h"
#include "fakes/FakeVideoRenderer.h"
#include "fakes/TestTracks.h"
#include "zeq/IZeqVideoRender.h"
#include "zeq/ZeqClientApi.h"

namespace {

using zeqtest::FakeExternalRenderer;
using zeqtest::TestVideoTrack;
using Call = TestVideoTrack::HookCall;
using Calls = std::vector<Call>;
using Strings = std::vector<std::string>;

// Set as the concrete track's answer to an attach or detach; a test that gets it back has seen it
// pass through the layer unchanged.
constexpr ZEQRESULT kRefused = static_cast<ZEQRESULT>(0x46024033);

// A renderer that brings a deliverer of its own.
class DelivererRenderer : public FakeExternalRenderer, public zeq::IZeqGetVideoDeliverer {
public:
    DelivererRenderer(int32_t type, kodo::IVyrVideoDeliverer* own) : FakeExternalRenderer(type), m_pOwn(own) {}
    // Adds a reference for the caller before returning, and returns null when it has no deliverer.
    // The pointer kept here is not counted, so own.refs shows just what the track holds.
    kodo::IVyrVideoDeliverer* GetVideoDeliverer() override
    {
        if (m_pOwn)
            m_pOwn->AddRef();
        return m_pOwn;
    }

private:
    kodo::IVyrVideoDeliverer* m_pOwn;
};

// own is the deliverer that tests hand in. Its count is checked after the track's last release, so
// references the track still held for listed renderers must be gone by then too.
class VideoExternal : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override { track->AddRef(); }
    void TearDown() override
    {
        EXPECT_EQ(track->Release(), 0u);
        EXPECT_EQ(own.refs, 0u);
    }

    zeq::IZeqVideoRenderProtocol* protocol() { return track; }
    std::string Line(const std::string& text) const
    {
        return text + ZEQ_TRACE_TEXT(zeq::self(static_cast<TestVideoTrack::Layer*>(track)));
    }
    // Keeps the lines of one level, in the order written. In these tests level 0 carries invalid
    // arguments and failed calls, level 1 a renderer or entry that is missing or already there,
    // and level 2 ordinary progress.
    Strings LinesAt(unsigned long level) const
    {
        Strings lines;
        for (const auto& line : capture.Lines())
            if (line.level == level)
                lines.push_back(line.text);
        return lines;
    }

    TestVideoTrack* track = new TestVideoTrack();
    zeqtest::FakeVideoRenderer own;
    corekit::testing::TraceCapture capture;
};

struct TypeCase {
    std::string name;
    int32_t type;
    bool encoded;  // attached through appendExternalRender
    bool dataHook; // the media layer tries the RTP data hook first
};
void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.name; }

class ExternalType : public VideoExternal, public ::testing::WithParamInterface<TypeCase> {};

// Without an RTP channel every type ends with a deliverer: types 8 and 10
// through appendExternalRender, the others through appendVideoRender.
TEST_P(ExternalType, AddAndRemove)
{
    const TypeCase& c = GetParam();
    FakeExternalRenderer renderer(c.type);
    ASSERT_EQ(track->SetTrackLabel(5), ZEQ_S_OK);
    corekit::set_external_trace_mask(3);
    uint8_t format[32] = {};
    ASSERT_EQ(protocol()->AddExternalRenderer(&renderer, format), ZEQ_S_OK);
    kodo::IVyrVideoDeliverer* deliverer = track->Deliverer(&renderer);
    ASSERT_NE(deliverer, nullptr);
    // The cast succeeds on the layer's own deliverer class, so the renderer brought none and one
    // was made for it.
    EXPECT_NE(dynamic_cast<zeq::CZeqExternalVideoDeliverer*>(deliverer), nullptr);
    const std::string attach = c.encoded ? "appendExternalRender" : "appendVideoRender";
    // A logged call holds the name, the object passed and the type. The type is 0 on the
    // appendVideoRender road and the renderer's own, 8 or 10, on the other.
    EXPECT_EQ(track->calls, (Calls{{attach, deliverer, c.encoded ? c.type : 0}}));
    const zeq::_tagRenderWindowInfo* param = track->WindowParam(&renderer);
    ASSERT_NE(param, nullptr);
    // A new entry starts at 0 by 0 with scale 1, so the first real size set later counts as a
    // change.
    EXPECT_EQ(param->uWidth, 0u);
    EXPECT_EQ(param->uHeight, 0u);
    EXPECT_EQ(param->fScale, 1.0f);
    const std::string address = zeqtest::Hex(&renderer);
    EXPECT_TRUE(capture.Has(Line("CZeqVideoTrack::AddExternalRenderer, begin, Label=5, pExternalRender=" + address)));
    EXPECT_TRUE(capture.Has(Line("CZeqVideoTrack::AddExternalRenderer, OK, Label=5,pExternalRender=" + address)));
    // Types 6 and 9 are offered to the media layer first. With no channel it refuses and writes
    // this line, and the video layer then goes on to a deliverer, so the line does not mean that
    // the add failed.
    EXPECT_EQ(capture.Has(Line("CZeqMediaTrack::AddExternalRenderer, invalid status.")), c.dataHook);

    // The deliverer feeds the application's renderer.
    kodo::video_frame_struct_ frame{};
    // Sends an empty frame in at the engine's end; one rendered call proves that the deliverer is
    // wired to this renderer.
    auto* transport = dynamic_cast<kodo::IVyrVideoTransport*>(deliverer);
    ASSERT_NE(transport, nullptr);
    EXPECT_EQ(transport->SendData(frame, nullptr, 0, 0), ZEQ_S_OK);
    EXPECT_EQ(renderer.rendered, 1);

    track->calls.clear();
    EXPECT_EQ(protocol()->RemoveExternalRenderer(&renderer), ZEQ_S_OK);
    const std::string detach = c.encoded ? "removeExternalRender" : "removeVideoRender";
    EXPECT_EQ(track->calls, (Calls{{detach, deliverer, c.encoded ? c.type : 0}}));
    EXPECT_EQ(track->ExternalCount(), 0u);
    EXPECT_EQ(track->WindowParamCount(), 0u);
    EXPECT_TRUE(capture.Has(Line("CZeqVideoTrack::RemoveExternalRenderer, OK, Label=5,pExternalRender=" + address)));
    EXPECT_EQ(protocol()->RemoveExternalRenderer(&renderer), ZEQ_E_INVALIDARG);
}

INSTANTIATE_TEST_SUITE_P(Types, ExternalType,
                         ::testing::Values(TypeCase{"Library0", 0, false, false}, TypeCase{"Pcm1", 1, false, false},
                                           TypeCase{"Pcm4", 4, false, false}, TypeCase{"RtpDataHook6", 6, false, true},
                                           TypeCase{"EncodedVideo8", 8, true, false},
                                           TypeCase{"RtpDataHook9", 9, false, true},
                                           TypeCase{"EncodedVideo10", 10, true, false},
                                           TypeCase{"Pictures11", 11, false, false},
                                           TypeCase{"Negative", -3, false, false}),
                         CaseName<TypeCase>);

TEST_F(VideoExternal, TheRtpDataHookNeedsNoDeliverer)
{
    zeqtest::FakeRTPChannel channel;
    ASSERT_EQ(track->SetRTPChannel(&channel), ZEQ_S_OK);
    FakeExternalRenderer renderer(6);
    // Drops what binding the channel traced, so the lines compared below come from the add alone.
    capture.Clear();
    EXPECT_EQ(protocol()->AddExternalRenderer(&renderer, nullptr), ZEQ_S_OK);
    EXPECT_EQ(track->ExternalCount(), 0u);
    EXPECT_TRUE(track->calls.empty());
    EXPECT_EQ(LinesAt(2), Strings{Line("CZeqVideoTrack::AddExternalRenderer, RTP data hook inserted for video.")});
    EXPECT_EQ(protocol()->RemoveExternalRenderer(&renderer), ZEQ_S_OK);
    EXPECT_TRUE(track->calls.empty());
    // The channel is a local and the track lives until TearDown, so it is unbound before it ends.
    ASSERT_EQ(track->SetRTPChannel(nullptr), ZEQ_S_OK);
}

// A hook type added before the track had a channel went the deliverer road
// and stays the layer's once a channel is bound: its removal detaches its
// deliverer and leaves the channel's hook, another renderer's, alone.
TEST_F(VideoExternal, AHookTypeTakenBeforeTheChannelStaysTheLayers)
{
    FakeExternalRenderer early(6);
    ASSERT_EQ(protocol()->AddExternalRenderer(&early, nullptr), ZEQ_S_OK);
    kodo::IVyrVideoDeliverer* deliverer = track->Deliverer(&early);
    ASSERT_NE(deliverer, nullptr);
    zeqtest::FakeRTPChannel channel;
    ASSERT_EQ(track->SetRTPChannel(&channel), ZEQ_S_OK);
    FakeExternalRenderer late(9);
    ASSERT_EQ(protocol()->AddExternalRenderer(&late, nullptr), ZEQ_S_OK);
    // Adding the early one again neither makes it the hook nor a second entry.
    capture.Clear();
    // The list is looked up before the hook is offered. The other way round, early would be
    // installed on the channel, which holds one hook, and late would lose its place.
    EXPECT_EQ(protocol()->AddExternalRenderer(&early, nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(LinesAt(1), Strings{Line("CZeqVideoTrack::AddExternalRenderer fail. Already have it")});
    ASSERT_EQ(channel.hooks.size(), 1u);
    EXPECT_EQ(channel.hooks[0].renderer, &late);

    track->calls.clear();
    // early has a hook type and a channel is now bound, yet its entry in the list decides the
    // road: the removal detaches the deliverer it was given.
    EXPECT_EQ(protocol()->RemoveExternalRenderer(&early), ZEQ_S_OK);
    EXPECT_EQ(track->calls, (Calls{{"removeVideoRender", deliverer, 0}}));
    EXPECT_EQ(track->ExternalCount(), 0u);
    EXPECT_TRUE(channel.refsDuringHookRemoval.empty()) << "the late renderer keeps its hook";

    // The late one is the channel's; once removed, neither road knows it.
    EXPECT_EQ(protocol()->RemoveExternalRenderer(&late), ZEQ_S_OK);
    EXPECT_EQ(channel.refsDuringHookRemoval.size(), 1u);
    capture.Clear();
    EXPECT_EQ(protocol()->RemoveExternalRenderer(&late), ZEQ_E_INVALIDARG);
    // Neither road knows the renderer now and each says so, the media layer before the video
    // layer. The application gets the video layer's answer, ZEQ_E_INVALIDARG.
    EXPECT_EQ(LinesAt(1),
              (Strings{"CZeqMediaTrack::RemoveExternalRenderer fail. Not the RTP data hook, "
                       "pExternalRender=" +
                           zeqtest::Hex(&late) + ZEQ_TRACE_TEXT(zeq::self(static_cast<TestVideoTrack::Layer*>(track))),
                       Line("CZeqVideoTrack::RemoveExternalRenderer fail. Not exist")}));
    EXPECT_EQ(channel.refsDuringHookRemoval.size(), 1u);
    ASSERT_EQ(track->SetRTPChannel(nullptr), ZEQ_S_OK);
}

// A renderer the concrete track no longer holds (a stop took it off) is
// removed without the concrete track's refusal reaching the application;
// one it holds still answers that refusal.
TEST_F(VideoExternal, RemovingWhatAStopTookOffIsNoFailure)
{
    FakeExternalRenderer renderer(0);
    ASSERT_EQ(protocol()->AddExternalRenderer(&renderer, nullptr), ZEQ_S_OK);
    ASSERT_EQ(track->DetachAllRenders(), ZEQ_S_OK);
    // The refusal is set after the stop, so it meets a renderer that is already detached. The
    // layer has to know for each renderer whether it is attached, since the concrete track's
    // answer is the same in both halves of this test.
    track->removeAnswer = kRefused;
    track->calls.clear();
    EXPECT_EQ(protocol()->RemoveExternalRenderer(&renderer), ZEQ_S_OK);
    EXPECT_EQ(track->calls.size(), 1u) << "the removal is still made";
    EXPECT_EQ(track->ExternalCount(), 0u);

    // Attached again by a start: the refusal counts.
    track->removeAnswer = ZEQ_S_OK;
    ASSERT_EQ(protocol()->AddExternalRenderer(&renderer, nullptr), ZEQ_S_OK);
    ASSERT_EQ(track->DetachAllRenders(), ZEQ_S_OK);
    // Attaches the listed renderer again, so the same refusal now reaches the caller.
    ASSERT_EQ(track->AttachAllRenders(), ZEQ_S_OK);
    track->removeAnswer = kRefused;
    EXPECT_EQ(protocol()->RemoveExternalRenderer(&renderer), kRefused);
}

// Null, unknown and repeated renderers all answer ZEQ_E_INVALIDARG; the trace tells them apart,
// with null at level 0 and the other two at level 1.
TEST_F(VideoExternal, NullTwiceAndUnknown)
{
    FakeExternalRenderer renderer(0);
    EXPECT_EQ(protocol()->AddExternalRenderer(nullptr, nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(protocol()->RemoveExternalRenderer(nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(protocol()->RemoveExternalRenderer(&renderer), ZEQ_E_INVALIDARG);
    EXPECT_EQ(
        LinesAt(0), (Strings{Line("CZeqVideoTrack::AddExternalRenderer, Invalid argument, pExternalRender = NULL"),
                             Line("CZeqVideoTrack::RemoveExternalRenderer, Invalid argument, "
                                  "pExternalRender = NULL")}));
    EXPECT_EQ(LinesAt(1), Strings{Line("CZeqVideoTrack::RemoveExternalRenderer fail. Not exist")});

    ASSERT_EQ(protocol()->AddExternalRenderer(&renderer, nullptr), ZEQ_S_OK);
    kodo::IVyrVideoDeliverer* deliverer = track->Deliverer(&renderer);
    capture.Clear();
    EXPECT_EQ(protocol()->AddExternalRenderer(&renderer, nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(LinesAt(1), Strings{Line("CZeqVideoTrack::AddExternalRenderer fail. Already have it")});
    // The refused second add leaves the first entry as it was: one entry, the same deliverer and a
    // single attach call.
    EXPECT_EQ(track->ExternalCount(), 1u);
    EXPECT_EQ(track->Deliverer(&renderer), deliverer);
    EXPECT_EQ(track->calls.size(), 1u);
}

TEST_F(VideoExternal, ARendererWithItsOwnDelivererIsFedDirectly)
{
    DelivererRenderer renderer(0, &own);
    ASSERT_EQ(protocol()->AddExternalRenderer(&renderer, nullptr), ZEQ_S_OK);
    // Converted to the interface before comparing, because the track stores and prints that base's
    // address, which may differ from the address of the whole object.
    kodo::IVyrVideoDeliverer* const expected = &own;
    EXPECT_EQ(track->Deliverer(&renderer), expected);
    EXPECT_EQ(track->calls, (Calls{{"appendVideoRender", expected, 0}}));
    // This is the reference GetVideoDeliverer added; the track takes it over and keeps it until
    // the removal.
    EXPECT_EQ(own.refs, 1u);
    EXPECT_TRUE(capture.Has(Line("CZeqVideoTrack::AddExternalRenderer, pGetVideoDeliver is valid and "
                                 "pExternalDeliver =" +
                                 zeqtest::Hex(expected))));
    ASSERT_EQ(protocol()->RemoveExternalRenderer(&renderer), ZEQ_S_OK);
    EXPECT_EQ(own.refs, 0u) << "released once at removal";

    // One that has none after all gets a deliverer made for it.
    DelivererRenderer empty(0, nullptr);
    ASSERT_EQ(protocol()->AddExternalRenderer(&empty, nullptr), ZEQ_S_OK);
    EXPECT_NE(dynamic_cast<zeq::CZeqExternalVideoDeliverer*>(track->Deliverer(&empty)), nullptr);
}

TEST_F(VideoExternal, TheStandAloneRendererGivesItsEngineRenderer)
{
    zeq::IZeqVideoRender* render = nullptr;
    ASSERT_EQ(ZeqCreateVideoRender(reinterpret_cast<void*>(uintptr_t{0x77}), &render), ZEQ_S_OK);
    ASSERT_EQ(protocol()->AddExternalRenderer(render, nullptr), ZEQ_S_OK);
    ASSERT_EQ(track->calls.size(), 1u);
    // Not the layer's own class, so the stand-alone renderer supplied the deliverer. A cast from
    // null would give null as well, which is why the logged attach is checked first.
    EXPECT_EQ(dynamic_cast<zeq::CZeqExternalVideoDeliverer*>(track->Deliverer(render)), nullptr);
    ASSERT_EQ(protocol()->RemoveExternalRenderer(render), ZEQ_S_OK);
    render->Release();
}

TEST_F(VideoExternal, ARefusedDelivererIsReleasedAndNothingKept)
{
    DelivererRenderer renderer(11, &own);
    track->appendAnswer = kRefused;
    EXPECT_EQ(protocol()->AddExternalRenderer(&renderer, nullptr), kRefused);
    // The deliverer was fetched with a reference before the attach was tried, so a refusal must
    // release it and leave neither an entry nor window sizes behind.
    EXPECT_EQ(own.refs, 0u);
    EXPECT_EQ(track->ExternalCount(), 0u);
    EXPECT_EQ(track->WindowParamCount(), 0u);
    // The code is traced in decimal, so 0x46024033 appears as 1174552627.
    EXPECT_EQ(
        LinesAt(0), Strings{Line("CZeqVideoTrack::AddExternalRenderer, appendVideoRender fail, zeqResult return " +
                                 std::to_string(kRefused))});

    // Encoded video on a track that takes none.
    DelivererRenderer encoded(10, &own);
    track->appendAnswer = ZEQ_S_OK;
    // The answer set for appends is success again, so ZEQ_E_NOTIMPL comes from the track having no
    // encoded road; the reference is given back all the same.
    track->ownExternal = false;
    EXPECT_EQ(protocol()->AddExternalRenderer(&encoded, nullptr), ZEQ_E_NOTIMPL);
    EXPECT_EQ(own.refs, 0u);
}

// The engine still delivers to a renderer it refused to give up: the
// renderer stays listed with its window sizes, so that the next removal
// takes it off, and the track's end stops its deliverer calling it.
TEST_F(VideoExternal, AFailedDetachKeepsTheRendererListed)
{
    DelivererRenderer renderer(8, &own);
    ASSERT_EQ(protocol()->AddExternalRenderer(&renderer, nullptr), ZEQ_S_OK);
    // Unlike after a stop, the renderer is still attached here, so the refusal counts and nothing
    // is dropped: the reference, the entry and the window sizes stay.
    track->removeAnswer = kRefused;
    capture.Clear();
    EXPECT_EQ(protocol()->RemoveExternalRenderer(&renderer), kRefused);
    EXPECT_EQ(own.refs, 1u);
    EXPECT_EQ(track->ExternalCount(), 1u);
    EXPECT_EQ(track->WindowParamCount(), 1u);
    EXPECT_EQ(LinesAt(0), Strings{Line("CZeqVideoTrack::RemoveExternalRenderer, removeVideoRender fail, zeqResult "
                                       "return " +
                                       std::to_string(kRefused))});
    track->removeAnswer = ZEQ_S_OK;
    EXPECT_EQ(protocol()->RemoveExternalRenderer(&renderer), ZEQ_S_OK);
    EXPECT_EQ(own.refs, 0u);
    EXPECT_EQ(track->ExternalCount(), 0u);
    EXPECT_EQ(track->WindowParamCount(), 0u);
    EXPECT_EQ(protocol()->RemoveExternalRenderer(&renderer), ZEQ_E_INVALIDARG);
}

TEST_F(VideoExternal, AnEntryWithoutDelivererOrWindowInfo)
{
    FakeExternalRenderer renderer(0);
    track->PutNullDeliverer(&renderer);
    // The entry is dropped even though the answer is ZEQ_E_POINTER, so the list does not keep a
    // renderer that could not be detached later. With no deliverer there is no detach call either.
    EXPECT_EQ(protocol()->RemoveExternalRenderer(&renderer), ZEQ_E_POINTER);
    EXPECT_EQ(LinesAt(1), Strings{Line("CZeqVideoTrack::RemoveExternalRenderer fail. Not exist in "
                                       "m_mapExternalRendersWindowParam")});
    EXPECT_EQ(LinesAt(0), Strings{Line("CZeqVideoTrack::RemoveExternalRenderer fail, cannot find deliverer, "
                                       "pExternalRender=" +
                                       zeqtest::Hex(&renderer))});
    EXPECT_EQ(track->ExternalCount(), 0u);
    EXPECT_TRUE(track->calls.empty());
}

TEST_F(VideoExternal, MinimumIntervalOfAnExternalRenderer)
{
    DelivererRenderer renderer(0, &own);
    // An unlisted renderer and a null one go the same way: both are missing from the list and
    // write the same level 1 line, with no separate line for null.
    EXPECT_EQ(protocol()->SetExternalRenderMinInterval(&renderer, 50), ZEQ_E_INVALIDARG);
    EXPECT_EQ(protocol()->SetExternalRenderMinInterval(nullptr, 50), ZEQ_E_INVALIDARG);
    EXPECT_EQ(LinesAt(1), (Strings{Line("CZeqVideoTrack::SetExternalRenderMinInterval fail. Not exist"),
                                   Line("CZeqVideoTrack::SetExternalRenderMinInterval fail. Not exist")}));
    ASSERT_EQ(protocol()->AddExternalRenderer(&renderer, nullptr), ZEQ_S_OK);
    track->calls.clear();
    // Listed now, so the call reaches the concrete track, whose answer comes back: ZEQ_E_NOTIMPL
    // until ownMinInterval is set. What that track is given is the deliverer, not the renderer.
    EXPECT_EQ(protocol()->SetExternalRenderMinInterval(&renderer, 50), ZEQ_E_NOTIMPL) << "as on a camera track";
    track->ownMinInterval = true;
    EXPECT_EQ(protocol()->SetExternalRenderMinInterval(&renderer, 50), ZEQ_S_OK);
    kodo::IVyrVideoDeliverer* const expected = &own;
    EXPECT_EQ(track->calls, (Calls{{"ConfigVideoRenderMinInterval(50)", expected, 0}}));
}

TEST_F(VideoExternal, WindowInfoReachesTheDelivererWhenTheSizeChanges)
{
    FakeExternalRenderer renderer(0);
    zeq::_tagRenderWindowInfo info{640, 360, 2.0f};
    EXPECT_EQ(protocol()->SetRenderWindowInfo(nullptr, &info), ZEQ_E_INVALIDARG);
    EXPECT_EQ(protocol()->SetRenderWindowInfo(&renderer, nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(protocol()->SetRenderWindowInfo(&renderer, &info), ZEQ_E_INVALIDARG);
    EXPECT_EQ(
        LinesAt(0), (Strings{Line("CZeqVideoTrack::SetRenderWindowInfo, Invalid argument, pExternalRender = NULL"),
                             Line("CZeqVideoTrack::SetRenderWindowInfo, Invalid argument, para = NULL")}));
    EXPECT_EQ(LinesAt(1), Strings{Line("CZeqVideoTrack::SetRenderWindowInfo fail. doesn't have it")});

    ASSERT_EQ(protocol()->AddExternalRenderer(&renderer, nullptr), ZEQ_S_OK);
    auto* sink = dynamic_cast<kodo::IVyrExternalRenderInfoSink*>(track->Deliverer(&renderer));
    ASSERT_NE(sink, nullptr);
    track->calls.clear();
    capture.Clear();
    // From 0 by 0 to 640 by 360 is a change, so the size goes two ways: to the track's size hook,
    // which gets the renderer, and to the deliverer in its role as a render info sink.
    EXPECT_EQ(protocol()->SetRenderWindowInfo(&renderer, &info), ZEQ_S_OK) << "the hook's answer is not read";
    EXPECT_EQ(track->calls, (Calls{{"OnExternalRenderSizeChanged(640x360)", &renderer, 0}}));
    uint32_t width = 0, height = 0;
    ASSERT_EQ(sink->GetRenderSize(&width, &height), 0);
    EXPECT_EQ(width, 640u);
    EXPECT_EQ(height, 360u);
    EXPECT_EQ(LinesAt(2), Strings{Line("CZeqVideoTrack::SetRenderWindowInfo, begin pExternalRender=" +
                                       zeqtest::Hex(&renderer) + ", width = 640, height = 360, scale = 2")});

    // The same size with a new scale: recorded, nobody told.
    zeq::_tagRenderWindowInfo rescaled{640, 360, 1.5f};
    EXPECT_EQ(protocol()->SetRenderWindowInfo(&renderer, &rescaled), ZEQ_S_OK);
    EXPECT_EQ(track->calls.size(), 1u);
    EXPECT_EQ(track->WindowParam(&renderer)->fScale, 1.5f);

    // One changed side is enough: the width stays 640 and the height goes from 360 to 720.
    zeq::_tagRenderWindowInfo taller{640, 720, 1.5f};
    EXPECT_EQ(protocol()->SetRenderWindowInfo(&renderer, &taller), ZEQ_S_OK);
    EXPECT_EQ(track->calls.back(), (Call{"OnExternalRenderSizeChanged(640x720)", &renderer, 0}));
}

TEST_F(VideoExternal, WindowInfoOfADelivererThatIsNoSinkIsOnlyRecorded)
{
    DelivererRenderer renderer(0, &own);
    ASSERT_EQ(protocol()->AddExternalRenderer(&renderer, nullptr), ZEQ_S_OK);
    track->calls.clear();
    // The size does change, from 0 by 0 to 320 by 240, so the silence comes from the deliverer not
    // being a sink. Size and scale are recorded either way.
    zeq::_tagRenderWindowInfo info{320, 240, 3.0f};
    EXPECT_EQ(protocol()->SetRenderWindowInfo(&renderer, &info), ZEQ_S_OK);
    EXPECT_TRUE(track->calls.empty());
    EXPECT_EQ(track->WindowParam(&renderer)->uWidth, 320u);
    EXPECT_EQ(track->WindowParam(&renderer)->fScale, 3.0f);
}

// Types 8 and 10 go to appendExternalRender, every other one to
// appendVideoRender, whenever the track attaches or detaches them all.
TEST_F(VideoExternal, AttachAndDetachChooseByType)
{
    FakeExternalRenderer pictures(0), encoded(8), listen(10), other(11);
    FakeExternalRenderer* renderers[] = {&pictures, &encoded, &listen, &other};
    for (FakeExternalRenderer* r : renderers)
        ASSERT_EQ(protocol()->AddExternalRenderer(r, nullptr), ZEQ_S_OK);

    // Builds the calls that a walk over all four should log. The walk goes by the renderers'
    // addresses and not by the order they were added, hence the sort. The deliverers are looked up
    // when this is called, so it has to run while the renderers are still listed.
    auto expected = [&](const char* video, const char* external) {
        Calls calls;
        std::vector<FakeExternalRenderer*> ordered(std::begin(renderers), std::end(renderers));
        std::sort(ordered.begin(), ordered.end());
        for (FakeExternalRenderer* r : ordered) {
            const int32_t type = r->GetExternalRenderType();
            const bool enc = type == 8 || type == 10;
            calls.push_back({enc ? external : video, track->Deliverer(r), enc ? type : 0});
        }
        return calls;
    };
    track->calls.clear();
    EXPECT_EQ(track->AttachAllRenders(), ZEQ_S_OK);
    EXPECT_EQ(track->calls, expected("appendVideoRender", "appendExternalRender"));
    track->calls.clear();
    // Each detach is refused, yet the walk goes through all four and reports success.
    track->removeAnswer = kRefused;
    EXPECT_EQ(track->DetachAllRenders(), ZEQ_S_OK);
    EXPECT_EQ(track->calls, expected("removeVideoRender", "removeExternalRender"));

    // Stop leaves them alone; release drops them without a word.
    track->calls.clear();
    EXPECT_EQ(track->StopAllRenders(), ZEQ_S_OK);
    EXPECT_EQ(track->ReleaseAllRenders(), ZEQ_S_OK);
    EXPECT_TRUE(track->calls.empty());
    EXPECT_EQ(track->ExternalCount(), 0u);
    EXPECT_EQ(track->WindowParamCount(), 4u) << "the window sizes stay";
}

// A renderer asked for its type while all renderers are attached may
// remove itself (and another one): the walk goes on with what is left.
class SelfRemovingRenderer : public FakeExternalRenderer {
public:
    explicit SelfRemovingRenderer(int32_t type) : FakeExternalRenderer(type) {}
    // Clears armed before removing itself, because a removal may ask for the type again and would
    // otherwise start over without end. The type is returned after the removals, so the walk gets
    // it for a renderer that is no longer listed.
    zeq::ZeqMediaExternalRenderTypeConfig GetExternalRenderType() override
    {
        if (armed && protocol) {
            armed = false;
            (void)protocol->RemoveExternalRenderer(this);
            if (alsoRemove)
                (void)protocol->RemoveExternalRenderer(alsoRemove);
        }
        return FakeExternalRenderer::GetExternalRenderType();
    }
    // Off at first, as adding a renderer asks for its type too; the test arms it once it is
    // listed.
    bool armed = false;
    zeq::IZeqVideoRenderProtocol* protocol = nullptr;
    zeq::IZeqExternalRenderer* alsoRemove = nullptr;
};

TEST_F(VideoExternal, ARendererThatRemovesItselfDuringTheWalkDoesNoHarm)
{
    SelfRemovingRenderer renderers[3] = {SelfRemovingRenderer(0), SelfRemovingRenderer(0), SelfRemovingRenderer(0)};
    for (auto& r : renderers) {
        r.protocol = protocol();
        ASSERT_EQ(protocol()->AddExternalRenderer(&r, nullptr), ZEQ_S_OK);
    }
    // The first in map order removes itself and the last.
    SelfRemovingRenderer* ordered[3] = {&renderers[0], &renderers[1], &renderers[2]};
    // Address order is the walk's order, so ordered[0] is asked first, while the other two are
    // still ahead.
    std::sort(std::begin(ordered), std::end(ordered));
    ordered[0]->armed = true;
    ordered[0]->alsoRemove = ordered[2];
    kodo::IVyrVideoDeliverer* survivor = track->Deliverer(ordered[1]);
    track->calls.clear();
    // On reaching ordered[0] the walk loses that entry and the last one, leaving ordered[1]. A
    // walk that held an iterator to the removed entry would step from a freed one, and a walk over
    // a plain copy of the list would attach renderers already removed.
    EXPECT_EQ(track->AttachAllRenders(), ZEQ_S_OK);
    EXPECT_EQ(track->ExternalCount(), 1u);
    ASSERT_FALSE(track->calls.empty());
    EXPECT_EQ(track->calls.back(), (Call{"appendVideoRender", survivor, 0}));
    int attachedSurvivor = 0;
    for (const Call& call : track->calls)
        attachedSurvivor += call.name == "appendVideoRender" ? 1 : 0;
    EXPECT_EQ(attachedSurvivor, 1) << "only the renderer that is left is attached";
}

} // namespace
