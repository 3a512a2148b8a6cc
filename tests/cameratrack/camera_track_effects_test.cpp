// The camera track's portrait and gesture effects and its preview
// renderers, over the video engine stand-in: which object stands in which
// deliverer list after each change, and where the pictures go.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CameraTrackEffectsSupport.h"
#include "ZeqVideoGestureEffect.h"
#include "ZeqVideoPortraitEffect.h"
#include "fakes/FakeExternalRenderer.h"
#include "kodo/IVyrVideoRendererEffect.h"
#include "zeq/IZeqVideoRender.h"

namespace {

using zeqtest::ForeignEffect;
using zeqtest::TestCameraTrack;
using VP = std::vector<const void*>;

void* const kWindow = reinterpret_cast<void*>(0x5150);

// Searches the live renderers for the one made for this window and returns a copy, so call it
// again after each change. An unknown window gives a default report instead of a failure, which is
// why a test that goes on to use the renderer checks its pointer for null.
kodo::testing::RendererReport RendererOf(void* window)
{
    for (const auto& report : kodo::testing::LiveRenderers()) {
        if (report.window == window)
            return report;
    }
    return kodo::testing::RendererReport{};
}

class CameraTrackEffects : public zeqtest::CameraTrackEffectsTest {};

// ---- preview renderers ----

TEST_F(CameraTrackEffects, RenderersOnALiveTrackShowTheCameraUntilStop)
{
    TestCameraTrack* track = MakeCamera();
    ASSERT_NE(AttachCamera(track), nullptr);
    track->SetState(zeq::ZeqTrackState_Live);
    zeqtest::FakeExternalRenderer external(0);
    ASSERT_EQ(track->AddRenderWindow(kWindow), ZEQ_S_OK);
    ASSERT_EQ(track->AddExternalRenderer(&external, nullptr), ZEQ_S_OK);
    EXPECT_EQ(Processing().deliverers.size(), 3u) << "encoder, window and external renderer behind the processor";

    // Three pictures must give three at the window, the external renderer and the encoder alike:
    // the processor hands each picture to its whole list rather than sharing them out.
    EXPECT_EQ(kodo::testing::StepFrames(nullptr, 3), 3u);
    EXPECT_EQ(RendererOf(kWindow).framesTotal, 3u);
    EXPECT_EQ(external.rendered, 3);
    EXPECT_EQ(encoder.Frames(), 3u);

    ASSERT_EQ(track->Stop(), ZEQ_S_OK);
    EXPECT_EQ(kodo::testing::StepFrames(nullptr, 2), 0u);
    EXPECT_EQ(RendererOf(kWindow).framesTotal, 3u);
    EXPECT_EQ(external.rendered, 3);
    EXPECT_EQ(Processing().deliverers.size(), 1u) << "only the encoder stays";
    EXPECT_EQ(RendererOf(kWindow).effectClears, 1) << "a renderer taken off loses its effects";
    // Stop took the renderer off the processor, yet the track still accepts its removal. It is a
    // local of the test, so it is unregistered before it goes out of scope.
    EXPECT_EQ(track->RemoveExternalRenderer(&external), ZEQ_S_OK);
}

TEST_F(CameraTrackEffects, RenderersBeforeTheCameraAttachNothing)
{
    TestCameraTrack* track = MakeCamera();
    zeqtest::FakeExternalRenderer external(0);
    ASSERT_EQ(track->AddRenderWindow(kWindow), ZEQ_S_OK);
    ASSERT_EQ(track->AddExternalRenderer(&external, nullptr), ZEQ_S_OK);
    EXPECT_TRUE(Processing().deliverers.empty());
    EXPECT_EQ(RendererOf(kWindow).mirrorEffectSets, 0) << "no mirror without a camera";
    EXPECT_EQ(track->RemoveExternalRenderer(&external), ZEQ_S_OK);
}

TEST_F(CameraTrackEffects, AWindowRemovedWhileLiveHasItsEffectsCleared)
{
    TestCameraTrack* track = MakeCamera();
    ASSERT_NE(AttachCamera(track), nullptr);
    track->SetState(zeq::ZeqTrackState_Live);
    ASSERT_EQ(track->AddRenderWindow(kWindow), ZEQ_S_OK);
    EXPECT_EQ(RendererOf(kWindow).mirrorEffectSets, 1) << "the mirror is applied as the window is appended";
    EXPECT_FALSE(RendererOf(kWindow).mirror);
    const void* renderer = RendererOf(kWindow).renderer;
    ASSERT_NE(renderer, nullptr);
    auto* held = static_cast<kodo::IVyrVideoRenderer*>(const_cast<void*>(renderer));
    // This extra reference keeps the renderer, and with it its report, available after the track
    // lets go in RemoveRenderWindow. Without it the search below could find no report to read.
    held->AddRef();
    ASSERT_EQ(track->RemoveRenderWindow(kWindow), ZEQ_S_OK);
    bool cleared = false;
    for (const auto& report : kodo::testing::LiveRenderers())
        cleared = cleared || (report.renderer == renderer && report.effectClears == 1);
    EXPECT_TRUE(cleared);
    EXPECT_EQ(Processing().deliverers.size(), 1u);
    held->Release();
}

TEST_F(CameraTrackEffects, RendererArgumentsAndTheForwardedFactory)
{
    TestCameraTrack* track = MakeCamera();
    EXPECT_EQ(track->appendVideoRender(nullptr), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(
        capture.Has(ThisLine("CZeqLocalVideoTrack::appendVideoRender, Invalid argument, render = NULL", track)));
    EXPECT_EQ(track->removeVideoRender(nullptr), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(
        capture.Has(ThisLine("CZeqLocalVideoTrack::removeVideoRender, Invalid argument, render = NULL", track)));
    EXPECT_EQ(track->ClearRenderEffect(nullptr), ZEQ_S_OK);
    kodo::IVyrVideoRenderer* renderer = nullptr;
    ASSERT_EQ(track->CreateWindowRenderer(kWindow, &renderer), ZEQ_S_OK);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(RendererOf(kWindow).renderer, static_cast<const void*>(renderer));
    EXPECT_EQ(track->ClearRenderEffect(renderer), ZEQ_S_OK);
    EXPECT_EQ(RendererOf(kWindow).effectClears, 1);
    renderer->Release();
}

// External renderers whose deliverer the application makes: a window
// renderer of the engine (which offers the effect view) or a recording one
// (which does not).
class DelivererRenderer : public zeqtest::FakeExternalRenderer, public zeq::IZeqGetVideoDeliverer {
public:
    // Keeps the pointer without taking a reference, so whoever builds the renderer must keep the
    // deliverer alive for as long as the track may ask for it.
    explicit DelivererRenderer(kodo::IVyrVideoDeliverer* deliverer) : FakeExternalRenderer(0), m_deliverer(deliverer) {}
    kodo::IVyrVideoDeliverer* GetVideoDeliverer() override
    {
        // The caller receives a reference of its own to release. Without this AddRef, the caller's
        // Release would use up a reference that belongs to the test.
        m_deliverer->AddRef();
        return m_deliverer;
    }

private:
    kodo::IVyrVideoDeliverer* m_deliverer;
};

// Passing null makes the track walk its external renderers and set the mirror on those whose
// deliverer offers the effect view. One render window and one plain deliverer stand by as the
// cases that must be passed over.
TEST_F(CameraTrackEffects, MirrorWithoutARendererReachesTheExternalRenderersOnly)
{
    TestCameraTrack* track = MakeCamera();
    ASSERT_EQ(track->AddRenderWindow(kWindow), ZEQ_S_OK);
    void* const windows[] = {reinterpret_cast<void*>(0x6001), reinterpret_cast<void*>(0x6002)};
    std::vector<kodo::IVyrVideoRenderer*> renderers;
    for (void* window : windows) {
        kodo::IVyrVideoRenderer* renderer = nullptr;
        ASSERT_EQ(track->CreateWindowRenderer(window, &renderer), ZEQ_S_OK);
        renderers.push_back(renderer);
    }
    zeqtest::RecordingDeliverer plain;
    DelivererRenderer first(renderers[0]), second(renderers[1]), third(&plain);
    for (DelivererRenderer* external : {&first, &second, &third})
        ASSERT_EQ(track->AddExternalRenderer(external, nullptr), ZEQ_S_OK);
    // The track's mirror option is off: the effect turns a mirror off.
    for (kodo::IVyrVideoRenderer* renderer : renderers)
        ASSERT_EQ(renderer->SetMirror(true), 0);

    // Both renderers were just switched to mirrored, so reading false below proves that the track
    // wrote the value and did not merely leave a default.
    EXPECT_EQ(track->SetPreviewHorizontalMirror(nullptr), ZEQ_S_OK);
    for (void* window : windows) {
        EXPECT_EQ(RendererOf(window).mirrorEffectSets, 1);
        EXPECT_FALSE(RendererOf(window).mirror);
    }
    EXPECT_EQ(RendererOf(kWindow).mirrorEffectSets, 0) << "render windows are not walked";
    // The external renderers only borrow their deliverers, so they leave the track before the
    // window renderers are released.
    for (DelivererRenderer* external : {&first, &second, &third})
        EXPECT_EQ(track->RemoveExternalRenderer(external), ZEQ_S_OK);
    for (kodo::IVyrVideoRenderer* renderer : renderers)
        renderer->Release();
}

// A renderer's deliverer with the effect view, which journals the mirror
// it is given.
class MirrorJournalDeliverer : public zeqtest::RecordingDeliverer, public kodo::IVyrVideoRendererEffect {
public:
    uint32_t AddRef() override { return RecordingDeliverer::AddRef(); }
    uint32_t Release() override { return RecordingDeliverer::Release(); }
    int32_t QueryInterface(const kodo::VyrInterfaceId& iid, void** out) override
    {
        // Answers for the effect view alone and leaves other interfaces to the base. The cast
        // matters: the effect base may lie at a different address from the deliverer base, and the
        // caller will use the returned pointer as the effect interface.
        if (!(iid == kodo::VYRIID_IVyrVideoRendererEffect))
            return RecordingDeliverer::QueryInterface(iid, out);
        AddRef();
        *out = static_cast<kodo::IVyrVideoRendererEffect*>(this);
        return kodo::VYR_OK;
    }
    int32_t ClearAllEffects() override { return kodo::VYR_OK; }
    int32_t SetEffect(int32_t effect, const void*) override
    {
        // Records which effect was set but not its value, so a test can check when the mirror is
        // applied, not whether it is on. Effect 2 becomes the entry mirror(2).
        corekit::testing::RecordCall("mirror(" + std::to_string(effect) + ")");
        return kodo::VYR_OK;
    }
};

// With the camera already running for another owner, each setting reaches
// the engine as it is made: the preview mirror follows option 9 and the
// channel's CVO parameter, and precedes option 3; attaching the renderer
// mirrors it once more.
TEST_F(CameraTrackEffects, ACameraStartMirrorsThePreviewAfterTheCaptureOptions)
{
    zeqtest::RecordingOwner other;
    zeq::CCaptureInstance* running = zeq::CZeqCameraAssistant::Instance()->AttachCaptureInstance(&other, device);
    ASSERT_NE(running, nullptr);
    ASSERT_EQ(running->Start(true), ZEQ_S_OK);
    TestCameraTrack* track = MakeCamera();
    MirrorJournalDeliverer mirror;
    DelivererRenderer external(&mirror);
    ASSERT_EQ(track->AddExternalRenderer(&external, nullptr), ZEQ_S_OK);
    // The journal begins after the other owner's start and the renderer's addition, so the calls
    // they made are not in the compared order.
    corekit::testing::CallJournal journal;
    ASSERT_EQ(track->Start(true), ZEQ_S_OK);
    std::vector<std::string> order;
    // Reduces the journal to the six steps of interest. A call counts if it begins with the step's
    // text, and the step itself is stored, so option values are dropped and unrelated calls
    // vanish. A SetOption(9, call is kept as that prefix, whatever value follows the comma.
    for (const std::string& call : journal.Calls()) {
        for (const char* step :
             {"kodo::IVyrVideoCapEngine::SetOption(5,", "kodo::IVyrVideoCapEngine::SetOption(2,",
              "kodo::IVyrVideoCapEngine::SetOption(9,", "kodo::IVyrVideoSourceChannel::SetParams(31,", "mirror(2)",
              "kodo::IVyrVideoCapEngine::SetOption(3,"}) {
            if (call.rfind(step, 0) == 0)
                order.push_back(step);
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{
                         "kodo::IVyrVideoCapEngine::SetOption(5,", "kodo::IVyrVideoCapEngine::SetOption(2,",
                         "kodo::IVyrVideoCapEngine::SetOption(9,", "kodo::IVyrVideoSourceChannel::SetParams(31,",
                         "mirror(2)", "kodo::IVyrVideoCapEngine::SetOption(3,", "mirror(2)"}));
    ASSERT_EQ(track->Stop(), ZEQ_S_OK);
    ASSERT_EQ(track->RemoveExternalRenderer(&external), ZEQ_S_OK);
    ASSERT_EQ(running->Stop(), ZEQ_S_OK);
    EXPECT_EQ(zeq::CZeqCameraAssistant::Instance()->DetachCaptureInstance(running), ZEQ_S_OK);
}

// ---- the picture chain ----

enum class Portrait { None, Chained, Hosted, NullFilter };

struct ChainCase {
    // Becomes part of the test's name, so it must be unique within the suite and hold just
    // letters, digits and underscores.
    std::string name;
    Portrait portrait;
    bool remove;
};

// GoogleTest finds this overload through the argument's namespace and uses it to print the case by
// name; without it a failure would show raw bytes.
std::ostream& operator<<(std::ostream& os, const ChainCase& c) { return os << c.name; }

class CameraTrackEffectsChain : public zeqtest::CameraTrackEffectsTest,
                                public ::testing::WithParamInterface<ChainCase> {};

TEST_P(CameraTrackEffectsChain, DeliverersAndPicturesFollowTheEffect)
{
    const ChainCase& c = GetParam();
    TestCameraTrack* track = MakeCamera();
    ASSERT_NE(AttachCamera(track), nullptr);
    zeq::IZeqVideoEffect* effect = nullptr;
    if (c.portrait == Portrait::Hosted) {
        effect = MakeHostedPortrait();
    } else if (c.portrait != Portrait::None) {
        // Armed before MakeEffect, because the filter is created while the effect is made. The
        // count of 1 lets later creations succeed again.
        if (c.portrait == Portrait::NullFilter)
            kodo::testing::FailNextFilterCreations(kodo::testing::FilterKind::PortraitCoreML, 1);
        effect = MakeEffect(3);
    }
    const void* filter = FilterOf(effect);
    if (effect) {
        ASSERT_EQ(track->AddEffect(effect), ZEQ_S_OK);
        if (c.remove) {
            ASSERT_EQ(track->RemoveEffect(effect), ZEQ_S_OK);
        }
    }
    // Only a chained filter that is still added takes the processor's place at the camera. A
    // hosted one is worked by the processor itself, and a failed creation leaves nothing to chain,
    // so both keep the processor there.
    const bool chained = c.portrait == Portrait::Chained && !c.remove;
    const void* processor = ProcessorView(track);
    // An object's interfaces can sit at different addresses, so the filter pointer is turned into
    // its deliverer view before it is compared with the engine's list.
    const void* filterView = DelivererViewOf<kodo::IVyrPortraitFilter>(filter);
    EXPECT_EQ(Engine().deliverers, chained ? VP{filterView} : VP{processor});
    EXPECT_EQ(Processing().deliverers, VP{&encoder});

    const bool hosted = c.portrait == Portrait::Hosted;
    if (hosted) {
        const void* expected = c.remove ? nullptr : filter;
        // Option 4 carries the filter's address as raw bytes. The size is asserted first so that
        // memcpy stays within the buffer; after a removal the 8 bytes are still there and read
        // back as a null pointer.
        const std::vector<uint8_t> bytes = ProcessingOption(4);
        ASSERT_EQ(bytes.size(), 8u);
        const void* given = nullptr;
        std::memcpy(&given, bytes.data(), sizeof given);
        EXPECT_EQ(given, expected);
        EXPECT_TRUE(ProcessingOption(19).empty());
    }
    if (c.portrait == Portrait::Chained || c.portrait == Portrait::NullFilter) {
        // A filter that could not be created makes no difference here: the add still writes 1 to
        // option 19 and the removal 0. Option 5 is not taken back, so it reads {1, 0, 0, 0} in the
        // removed rows too.
        EXPECT_EQ(ProcessingOption(19), std::vector<uint8_t>{static_cast<uint8_t>(c.remove ? 0 : 1)});
        EXPECT_EQ(ProcessingOption(5), (std::vector<uint8_t>{1, 0, 0, 0}));
    }
    if (c.portrait == Portrait::None) {
        EXPECT_TRUE(Processing().options.empty());
    }

    // Counting from here leaves out pictures the filter may have seen earlier. ChainedAdded and
    // HostedAdded must then rise by 2, ChainedRemoved and HostedRemoved by 0.
    const uint64_t before = filter ? PortraitOf(filter).pictures : 0;
    EXPECT_EQ(kodo::testing::StepFrames(nullptr, 2), 2u);
    EXPECT_EQ(encoder.Frames(), 2u) << "pictures still reach the encoder";
    if (filter) {
        // A hosted filter gets each picture from the processor.
        const bool painting = chained || (hosted && !c.remove);
        EXPECT_EQ(PortraitOf(filter).pictures - before, painting ? 2u : 0u);
        EXPECT_EQ(PortraitOf(filter).hasFilterSink, !c.remove);
    }
}

// The lambda supplies the last part of each name, giving for example
// CameraTrackEffects/CameraTrackEffectsChain.DeliverersAndPicturesFollowTheEffect/ChainedAdded.
// NoEffect has no removing twin because there would be nothing to remove.
INSTANTIATE_TEST_SUITE_P(CameraTrackEffects, CameraTrackEffectsChain,
                         ::testing::Values(ChainCase{"NoEffect", Portrait::None, false},
                                           ChainCase{"ChainedAdded", Portrait::Chained, false},
                                           ChainCase{"ChainedRemoved", Portrait::Chained, true},
                                           ChainCase{"HostedAdded", Portrait::Hosted, false},
                                           ChainCase{"HostedRemoved", Portrait::Hosted, true},
                                           ChainCase{"NullFilterAdded", Portrait::NullFilter, false},
                                           ChainCase{"NullFilterRemoved", Portrait::NullFilter, true}),
                         [](const ::testing::TestParamInfo<ChainCase>& info) { return info.param.name; });

TEST_F(CameraTrackEffects, AnEffectBeforeTheCameraIsOnlyKept)
{
    TestCameraTrack* track = MakeCamera();
    zeq::IZeqVideoEffect* effect = MakeEffect(3);
    ASSERT_EQ(track->AddEffect(effect), ZEQ_S_OK);
    const void* filter = FilterOf(effect);
    // AddEffect itself handles the preparation, the sink and option 19, with no camera yet. What
    // stays undone is the filter's place in the engine's list.
    EXPECT_EQ(PortraitOf(filter).prepareCalls, 1);
    EXPECT_TRUE(PortraitOf(filter).hasFilterSink);
    EXPECT_EQ(ProcessingOption(19), std::vector<uint8_t>{1});
    ASSERT_NE(AttachCamera(track), nullptr);
    EXPECT_EQ(Engine().deliverers, VP{ProcessorView(track)}) << "the start chains it (not done by hand here)";
}

TEST_F(CameraTrackEffects, ReAddingSkipsThePreparationAndASecondEffectChangesNothing)
{
    TestCameraTrack* track = MakeCamera();
    ASSERT_NE(AttachCamera(track), nullptr);
    zeq::IZeqVideoEffect* effect = MakeEffect(3);
    zeq::IZeqVideoEffect* other = MakeEffect(3);
    const void* filter = FilterOf(effect);
    ASSERT_EQ(track->AddEffect(effect), ZEQ_S_OK);
    // The second portrait effect is accepted with ZEQ_S_OK but not used, so the result alone does
    // not tell a caller whether the effect is in place. Its filter's report does: no preparation
    // and no sink.
    ASSERT_EQ(track->AddEffect(other), ZEQ_S_OK);
    EXPECT_EQ(PortraitOf(FilterOf(other)).prepareCalls, 0);
    EXPECT_FALSE(PortraitOf(FilterOf(other)).hasFilterSink);
    EXPECT_EQ(Engine().deliverers, VP{DelivererViewOf<kodo::IVyrPortraitFilter>(filter)});
    ASSERT_EQ(track->RemoveEffect(effect), ZEQ_S_OK);
    ASSERT_EQ(track->AddEffect(effect), ZEQ_S_OK);
    const auto report = PortraitOf(filter);
    // Removing the effect keeps the filter's preparation, so after two additions both the prepare
    // count and the number of parameter 36 calls are still 1.
    EXPECT_EQ(report.prepareCalls, 1);
    int param36 = 0;
    for (const auto& call : report.params)
        param36 += call.id == 36 ? 1 : 0;
    EXPECT_EQ(param36, 1);
    EXPECT_EQ(Engine().deliverers, VP{DelivererViewOf<kodo::IVyrPortraitFilter>(filter)});
    EXPECT_EQ(kodo::testing::StepFrames(nullptr, 1), 1u);
    EXPECT_EQ(encoder.Frames(), 1u);
}

TEST_F(CameraTrackEffects, OtherEffectTypesChangeNothing)
{
    TestCameraTrack* track = MakeCamera();
    ASSERT_NE(AttachCamera(track), nullptr);
    for (int32_t type : {0, 1, 2, 4, 5, 7, 9}) {
        zeq::IZeqVideoEffect* effect = MakeEffect(type);
        ASSERT_NE(effect, nullptr) << type;
        EXPECT_EQ(track->AddEffect(effect), ZEQ_S_OK) << type;
        EXPECT_EQ(track->RemoveEffect(effect), ZEQ_S_OK) << type;
    }
    ForeignEffect foreign(3);
    EXPECT_EQ(track->AddEffect(&foreign), ZEQ_S_OK) << "a portrait type of no library class";
    EXPECT_EQ(Engine().deliverers, VP{ProcessorView(track)});
    EXPECT_TRUE(Processing().options.empty());
    EXPECT_EQ(track->AddEffect(nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(track->RemoveEffect(nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(track->AddGestureFilter(nullptr), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(capture.Has(ThisLine("CZeqLocalVideoTrack::AddEffect, Invalid argument, pEffect = NULL", track)));
    EXPECT_TRUE(capture.Has(ThisLine("CZeqLocalVideoTrack::RemoveEffect, Invalid argument, pEffect = NULL", track)));
    EXPECT_TRUE(
        capture.Has(ThisLine("CZeqLocalVideoTrack::AddGestureFilter, Invalid argument, pEffect = NULL", track)));
}

// ---- gesture filter ----

enum class GestureStep { Add, AddAgain, Remove, RemoveDirect, RemoveEffect, RemoveForeign };

// One scripted run of gesture calls. steps and results run side by side, one result per step, and
// filterAtCamera describes the state after the last step.
struct GestureCase {
    std::string name;
    std::vector<GestureStep> steps;
    std::vector<ZEQRESULT> results;
    bool filterAtCamera;
    std::string line; // a line of the last step; empty for none
};

std::ostream& operator<<(std::ostream& os, const GestureCase& c) { return os << c.name; }

class CameraTrackEffectsGesture : public zeqtest::CameraTrackEffectsTest,
                                  public ::testing::WithParamInterface<GestureCase> {};

TEST_P(CameraTrackEffectsGesture, AddAndRemove)
{
    const GestureCase& c = GetParam();
    TestCameraTrack* track = MakeCamera();
    ASSERT_NE(AttachCamera(track), nullptr);
    zeq::IZeqVideoEffect* effect = MakeEffect(8);
    auto* gesture = dynamic_cast<zeq::CZeqVideoGestureEffect*>(effect);
    ASSERT_NE(gesture, nullptr);
    // GetFitler hands out a reference, which the Release at the end of the test gives back.
    kodo::IVyrGestureFilter* filter = gesture->GetFitler();
    ASSERT_NE(filter, nullptr);
    ForeignEffect foreign(8);
    ASSERT_EQ(c.steps.size(), c.results.size());
    for (size_t i = 0; i < c.steps.size(); ++i) {
        ZEQRESULT result = ZEQ_E_FAIL;
        switch (c.steps[i]) {
        case GestureStep::Add:
            result = track->AddEffect(effect);
            break;
        case GestureStep::AddAgain:
            result = track->AddGestureFilter(effect);
            break;
        case GestureStep::Remove:
            result = track->RemoveEffect(effect);
            break;
        case GestureStep::RemoveDirect:
            // Going past RemoveEffect exposes a difference in results: with nothing added this
            // returns ZEQ_S_FALSE, while RemoveEffect returns ZEQ_S_OK.
            result = track->RemoveGestureFilter(effect);
            break;
        case GestureStep::RemoveEffect:
            result = track->RemoveEffect(effect);
            break;
        case GestureStep::RemoveForeign:
            // The track detaches its current filter although this object is not the effect that
            // was added. The rows with RemoveForeign depend on that.
            result = track->RemoveGestureFilter(&foreign);
            break;
        }
        EXPECT_EQ(result, c.results[i]) << i;
    }
    const void* view = DelivererViewOf<kodo::IVyrGestureFilter>(filter);
    // Unlike a chained portrait filter, the gesture filter joins the camera's list behind the
    // processor and does not replace it, so both get each picture.
    const VP expected = c.filterAtCamera ? VP{ProcessorView(track), view} : VP{ProcessorView(track)};
    EXPECT_EQ(Engine().deliverers, expected);
    bool hasSink = false;
    uint64_t pictures = 0;
    for (const auto& report : kodo::testing::GestureFilters()) {
        if (report.filter == static_cast<const void*>(filter)) {
            hasSink = report.hasSink;
            pictures = report.pictures;
        }
    }
    EXPECT_EQ(hasSink, c.filterAtCamera);
    EXPECT_EQ(kodo::testing::StepFrames(nullptr, 2), 2u);
    for (const auto& report : kodo::testing::GestureFilters()) {
        if (report.filter == static_cast<const void*>(filter)) {
            EXPECT_EQ(report.pictures - pictures, c.filterAtCamera ? 2u : 0u);
        }
    }
    if (!c.line.empty()) {
        EXPECT_TRUE(capture.Has(ThisLine(c.line, track))) << c.line;
    }
    if (c.filterAtCamera) {
        EXPECT_EQ(ProcessingOption(5), (std::vector<uint8_t>{1, 0, 0, 0}));
    }
    filter->Release();
}

// The text follows the track's log wording, so a change there has to be made here too.
const char kAlreadyAdded[] = "CZeqLocalVideoTrack::AddGestureFilter, already added, can not add, return!";
const char kNoneAdded[] = "CZeqLocalVideoTrack::RemoveGestureFilter type = no filter can be removed, return";

// ForeignDetaches ends with a second Add that returns ZEQ_S_OK and not ZEQ_S_FALSE, which shows
// that the foreign removal freed the place. ForeignDetachesForGood shows the same from the other
// side: its RemoveDirect finds nothing left and returns ZEQ_S_FALSE.
INSTANTIATE_TEST_SUITE_P(
    CameraTrackEffects, CameraTrackEffectsGesture,
    ::testing::Values(
        GestureCase{"Added", {GestureStep::Add}, {ZEQ_S_OK}, true, ""},
        GestureCase{
            "AlreadyAdded", {GestureStep::Add, GestureStep::AddAgain}, {ZEQ_S_OK, ZEQ_S_FALSE}, true, kAlreadyAdded},
        GestureCase{"Removed", {GestureStep::Add, GestureStep::Remove}, {ZEQ_S_OK, ZEQ_S_OK}, false, ""},
        GestureCase{"NoneAddedDirect", {GestureStep::RemoveDirect}, {ZEQ_S_FALSE}, false, kNoneAdded},
        GestureCase{"NoneAddedEffect", {GestureStep::RemoveEffect}, {ZEQ_S_OK}, false, ""},
        GestureCase{"ForeignDetaches",
                    {GestureStep::Add, GestureStep::RemoveForeign, GestureStep::Add},
                    {ZEQ_S_OK, ZEQ_S_OK, ZEQ_S_OK},
                    true,
                    ""},
        GestureCase{"ForeignDetachesForGood",
                    {GestureStep::Add, GestureStep::RemoveForeign, GestureStep::RemoveDirect},
                    {ZEQ_S_OK, ZEQ_S_OK, ZEQ_S_FALSE},
                    false,
                    kNoneAdded}),
    [](const ::testing::TestParamInfo<GestureCase>& info) { return info.param.name; });

TEST_F(CameraTrackEffects, AGestureFilterBeforeTheCameraIsOnlyKept)
{
    TestCameraTrack* track = MakeCamera();
    zeq::IZeqVideoEffect* effect = MakeEffect(8);
    ASSERT_EQ(track->AddEffect(effect), ZEQ_S_OK);
    ASSERT_EQ(kodo::testing::GestureFilters().size(), 1u);
    // The portrait filter gets its sink on being added, but the gesture filter has none until
    // there is a camera, though option 5 is already written.
    EXPECT_FALSE(kodo::testing::GestureFilters().front().hasSink);
    EXPECT_EQ(ProcessingOption(5), (std::vector<uint8_t>{1, 0, 0, 0}));
    ForeignEffect foreign(8);
    EXPECT_EQ(track->AddEffect(&foreign), ZEQ_S_FALSE) << "one is added already";
}

} // namespace
