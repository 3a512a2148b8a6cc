/*
 * Checks which class the video effect factory makes for a type number, and how the effect then
 * counts references, takes observers, stores parameters and answers interface queries. The tables
 * run one body over a row per type, so a type added to the factory needs rows here as well. Where
 * an effect is made, an EffectRef holds it and gives back the factory's reference on Reset or at
 * the end of the test. Failures are forced by having the kodo test layer refuse the next filter of
 * a kind, which must be arranged before the effect is made. Trace lines are matched by their text
 * and end in the effect's address, so rewording a trace breaks these tests.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <typeinfo>

#include "CaseTable.h"
#include "ProcessDefaults.h"
#include "TraceLines.h"
#include "VideoEffectSupport.h"
#include "ZeqBlurringRenderEffect.h"
#include "ZeqBrightenEffect.h"
#include "ZeqCircularRenderEffect.h"
#include "ZeqEllipseRenderEffect.h"
#include "ZeqFaceDetectEffect.h"
#include "ZeqRetouchEffect.h"
#include "ZeqRoundRectRenderEffect.h"
#include "ZeqVideoGestureEffect.h"
#include "ZeqVideoPortraitEffect.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "kodo/IVyrVideoProvider.h"
#include "kodo/filter_testing.h"

namespace {

using zeq::IZeqVideoEffect;
using zeq::ZeqVideoEffectType;
using zeqtest::EffectRef;

ZeqVideoEffectType Type(int value) { return static_cast<ZeqVideoEffectType>(value); }

class VideoEffectFactoryTest : public zeqtest::ProcessDefaultsTest {
protected:
    // The mask is in place before a test body makes its first effect, so lines traced by
    // constructors fall under it as well.
    void SetUp() override { corekit::set_external_trace_mask(2); }
};

// ---- the factory over every type ----

struct FactoryCase {
    const char* name;
    int type;
    // The answer expected for a valid out pointer; with a null one the type no longer matters, as
    // the second test of this table shows.
    ZEQRESULT result;
    const std::type_info* made; // null: nothing is made
};

class VideoEffectFactoryTable : public VideoEffectFactoryTest, public ::testing::WithParamInterface<FactoryCase> {};

TEST_P(VideoEffectFactoryTable, MakesTheTablesClassWithOneReferenceAndItsType)
{
    const FactoryCase& row = GetParam();
    // A marker address that is compared but never dereferenced. It proves that a refused type
    // leaves the caller's pointer as it was, where a null start could not tell "untouched" from
    // "set to null".
    auto* const untouched = reinterpret_cast<IZeqVideoEffect*>(uintptr_t{0x1234});
    IZeqVideoEffect* out = untouched;
    ASSERT_EQ(ZeqCreateVideoEffect(Type(row.type), &out), row.result);
    if (!row.made) {
        EXPECT_EQ(out, untouched);
        return;
    }
    // Takes over the one reference the factory returned. This has to stay below the early return,
    // because for a refused type the pointer still holds the marker and must not be released.
    EffectRef effect(out);
    ASSERT_NE(effect.get(), nullptr);
    // A portrait filter's first model announcement holds the effect while it runs.
    kodo::testing::WaitForMLEngineCallbacks();
    // Dereferencing a polymorphic pointer makes typeid answer the object's dynamic class. Types 3
    // and 11 share one class, so for them this check cannot tell a mix-up; the type read back
    // below does.
    EXPECT_EQ(typeid(*effect.get()), *row.made);
    EXPECT_EQ(effect->GetRefCount(), 1u);
    // Starts at -1, which no row with a class uses, so a call that returned success without
    // writing the type would be caught.
    ZeqVideoEffectType type = Type(-1);
    EXPECT_EQ(effect->GetEffectType(type), ZEQ_S_OK);
    EXPECT_EQ(type, row.type);
}

TEST_P(VideoEffectFactoryTable, RefusesANullOutPointer)
{
    // Runs for the refused types too: a null out pointer gives the same ZEQ_E_INVALIDARG whether
    // the type could have been made or not.
    EXPECT_EQ(ZeqCreateVideoEffect(Type(GetParam().type), nullptr), ZEQ_E_INVALIDARG);
}

// Covers 0 to 12 without a gap, plus -1. The numbers 6, 10 and 12 lie among or just past the valid
// ones and are refused like the negative one, so a range check alone would not satisfy the table.
INSTANTIATE_TEST_SUITE_P(
    Types, VideoEffectFactoryTable,
    ::testing::Values(FactoryCase{"Circular0", 0, ZEQ_S_OK, &typeid(zeq::CZeqCircularRenderEffect)},
                      FactoryCase{"FaceDetect1", 1, ZEQ_S_OK, &typeid(zeq::CZeqFaceDetectEffect)},
                      FactoryCase{"Blurring2", 2, ZEQ_S_OK, &typeid(zeq::CZeqBlurringRenderEffect)},
                      FactoryCase{"Portrait3", 3, ZEQ_S_OK, &typeid(zeq::CZeqVideoPortraitEffect)},
                      FactoryCase{"Ellipse4", 4, ZEQ_S_OK, &typeid(zeq::CZeqEllipseRenderEffect)},
                      FactoryCase{"RoundRect5", 5, ZEQ_S_OK, &typeid(zeq::CZeqRoundRectRenderEffect)},
                      FactoryCase{"None6", 6, ZEQ_E_INVALIDARG, nullptr},
                      FactoryCase{"Brighten7", 7, ZEQ_S_OK, &typeid(zeq::CZeqBrightenEffect)},
                      FactoryCase{"Gesture8", 8, ZEQ_S_OK, &typeid(zeq::CZeqVideoGestureEffect)},
                      FactoryCase{"Retouch9", 9, ZEQ_S_OK, &typeid(zeq::CZeqRetouchEffect)},
                      FactoryCase{"None10", 10, ZEQ_E_INVALIDARG, nullptr},
                      FactoryCase{"Ferun11", 11, ZEQ_S_OK, &typeid(zeq::CZeqVideoPortraitEffect)},
                      FactoryCase{"None12", 12, ZEQ_E_INVALIDARG, nullptr},
                      FactoryCase{"Negative", -1, ZEQ_E_INVALIDARG, nullptr}),
    CaseName<FactoryCase>);

TEST_F(VideoEffectFactoryTest, AFerunEffectWithoutAPortraitFilterIsNotHandedOut)
{
    // Refuses one creation only, and has to come before the factory call because the effect asks
    // for its filter while it is being made.
    kodo::testing::FailNextFilterCreations(kodo::testing::FilterKind::PortraitCoreML, 1);
    auto* const untouched = reinterpret_cast<IZeqVideoEffect*>(uintptr_t{0x1234});
    IZeqVideoEffect* out = untouched;
    EXPECT_EQ(ZeqCreateVideoEffect(zeq::ZeqVideoEffect_Ferun, &out), ZEQ_E_FAIL);
    EXPECT_EQ(out, untouched);
    // Both kinds are counted: the failed effect left no CoreML filter behind, and no filter of the
    // other kind was made to stand in for it.
    EXPECT_EQ(kodo::testing::LiveFilters(kodo::testing::FilterKind::PortraitCoreML), 0);
    EXPECT_EQ(kodo::testing::LiveFilters(kodo::testing::FilterKind::Portrait), 0);
}

TEST_F(VideoEffectFactoryTest, APortraitEffectWithoutAFilterIsHandedOutAndRefusesParameters)
{
    // The same forced failure as for type 11, with the opposite outcome: type 3 is handed out with
    // a null m_pFilter and reports the lack when a parameter is set.
    kodo::testing::FailNextFilterCreations(kodo::testing::FilterKind::PortraitCoreML, 1);
    EffectRef effect;
    ASSERT_EQ(ZeqCreateVideoEffect(Type(3), effect.Out()), ZEQ_S_OK);
    EXPECT_EQ(dynamic_cast<zeq::CZeqVideoPortraitEffect*>(effect.get())->m_pFilter, nullptr);
    zeq::ZeqPortraitEffectParam record{};
    int size = sizeof(record);
    EXPECT_EQ(effect->SetEffectParam(Type(3), &record, &size), ZEQ_E_POINTER);
    // Reading works without a filter, since the record is the effect's own. The model version
    // stays empty because it is the filter that supplies it.
    EXPECT_EQ(effect->GetEffectParam(Type(3), &record, &size), ZEQ_S_OK);
    EXPECT_EQ(record.szModelVersion[0], '\0');
    EXPECT_EQ(record.iMode, zeq::ZeqPortraitMode_None);
}

// ---- observers ----

struct ObserverCase {
    const char* name;
    int type;
    // Without the group AddObserver answers ZEQ_E_NOTFOUND and RemoveObserver ZEQ_E_FAIL, though
    // both calls exist on the interface.
    bool group; // the effect opens the observer group
};

class VideoEffectObserverTable : public VideoEffectFactoryTest, public ::testing::WithParamInterface<ObserverCase> {};

TEST_P(VideoEffectObserverTable, AcceptsObserversOnlyWithItsGroup)
{
    const ObserverCase& row = GetParam();
    EffectRef effect;
    ASSERT_EQ(ZeqCreateVideoEffect(Type(row.type), effect.Out()), ZEQ_S_OK);
    zeqtest::RecordingEffectObserver observer, stranger;
    corekit::testing::TraceCapture capture;
    // The null check comes before the group is looked at, so these two answers are the same for
    // both kinds of row.
    EXPECT_EQ(effect->AddObserver(nullptr), ZEQ_E_POINTER);
    EXPECT_EQ(effect->RemoveObserver(nullptr), ZEQ_E_POINTER);
    const std::string pointer = zeqtest::Hex(&observer);
    const std::string suffix = " [this=" + zeqtest::Hex(effect.get()) + "]";
    if (!row.group) {
        EXPECT_EQ(effect->AddObserver(&observer), ZEQ_E_NOTFOUND);
        EXPECT_TRUE(capture.Has(
            "CZeqMediaEventNotifier::AddObserver fail. m_pObserverManager->addOneObserver fail, pObserver = " +
            pointer + suffix));
        EXPECT_EQ(effect->RemoveObserver(&observer), ZEQ_E_FAIL);
        return;
    }
    EXPECT_EQ(effect->AddObserver(&observer), ZEQ_S_OK);
    // A repeated add is refused rather than counted. The single successful removal below therefore
    // empties the list, and the removal after it fails.
    EXPECT_EQ(effect->AddObserver(&observer), ZEQ_E_ALREADYEXIST);
    EXPECT_TRUE(capture.Has("CZeqMediaEventNotifier::AddObserver, observer was already exist, pObserver = " + pointer +
                            suffix));
    EXPECT_EQ(effect->RemoveObserver(&stranger), ZEQ_E_FAIL);
    EXPECT_EQ(effect->RemoveObserver(&observer), ZEQ_S_OK);
    EXPECT_EQ(effect->RemoveObserver(&observer), ZEQ_E_FAIL);
}

// Types 3, 7, 8, 9 and 11 take observers. Types 6, 10 and 12 have no row because the factory makes
// nothing for them.
INSTANTIATE_TEST_SUITE_P(Types, VideoEffectObserverTable,
                         ::testing::Values(ObserverCase{"Circular", 0, false}, ObserverCase{"FaceDetect", 1, false},
                                           ObserverCase{"Blurring", 2, false}, ObserverCase{"Portrait", 3, true},
                                           ObserverCase{"Ellipse", 4, false}, ObserverCase{"RoundRect", 5, false},
                                           ObserverCase{"Brighten", 7, true}, ObserverCase{"Gesture", 8, true},
                                           ObserverCase{"Retouch", 9, true}, ObserverCase{"Ferun", 11, true}),
                         CaseName<ObserverCase>);

// ---- parameters of the simple effects ----

class VideoEffectParamlessTable : public VideoEffectFactoryTest, public ::testing::WithParamInterface<int> {};

TEST_P(VideoEffectParamlessTable, AnswersNotImplementedWhateverItIsGiven)
{
    EffectRef effect;
    ASSERT_EQ(ZeqCreateVideoEffect(Type(GetParam()), effect.Out()), ZEQ_S_OK);
    int32_t value = 77;
    int size = 4;
    // The types tried include ones that mean something to other effects. The null record and null
    // size get the same answer, so the refusal happens before any argument check.
    for (int type : {0, 3, 9, 11}) {
        EXPECT_EQ(effect->SetEffectParam(Type(type), &value, &size), ZEQ_E_NOTIMPL);
        EXPECT_EQ(effect->GetEffectParam(Type(type), &value, &size), ZEQ_E_NOTIMPL);
        EXPECT_EQ(effect->SetEffectParam(Type(type), nullptr, nullptr), ZEQ_E_NOTIMPL);
        EXPECT_EQ(effect->GetEffectParam(Type(type), nullptr, nullptr), ZEQ_E_NOTIMPL);
    }
    // Four reads went by with a valid buffer, and none may have written to it.
    EXPECT_EQ(value, 77);
}

// Types 3, 9 and 11 are left out because those effects do take parameters.
INSTANTIATE_TEST_SUITE_P(Types, VideoEffectParamlessTable, ::testing::Values(0, 1, 2, 4, 5, 7, 8));

TEST_F(VideoEffectFactoryTest, TheRetouchEffectKeepsOneValueAndRefusesANullRecord)
{
    EffectRef effect;
    ASSERT_EQ(ZeqCreateVideoEffect(Type(9), effect.Out()), ZEQ_S_OK);
    // Starts away from zero so that the 0 read next is seen to come from the new effect.
    int32_t value = -5;
    int size = 0;
    EXPECT_EQ(effect->GetEffectParam(Type(0), &value, &size), ZEQ_S_OK);
    EXPECT_EQ(value, 0);
    value = -42;
    // Neither the type nor the size matters to this effect: the value is read under type 0 with
    // size 0, set under type 17 with no size, and read back under type 3. All of them reach the
    // same 32-bit value.
    EXPECT_EQ(effect->SetEffectParam(Type(17), &value, nullptr), ZEQ_S_OK);
    value = 0;
    EXPECT_EQ(effect->GetEffectParam(Type(3), &value, nullptr), ZEQ_S_OK);
    EXPECT_EQ(value, -42);

    corekit::testing::TraceCapture capture;
    EXPECT_EQ(effect->SetEffectParam(Type(9), nullptr, &size), ZEQ_E_INVALIDARG);
    EXPECT_EQ(effect->GetEffectParam(Type(9), nullptr, &size), ZEQ_E_INVALIDARG);
    const std::string suffix = " [this=" + zeqtest::Hex(effect.get()) + "]";
    EXPECT_TRUE(capture.Has("CZeqRetouchEffect::SetEffectParam, Invalid argument, pParam = NULL" + suffix));
    EXPECT_TRUE(capture.Has("CZeqRetouchEffect::GetEffectParam, Invalid argument, pParam = NULL" + suffix));
    // The refused null record did not disturb the value: the -42 set earlier is still there.
    EXPECT_EQ(effect->GetEffectParam(Type(9), &value, &size), ZEQ_S_OK);
    EXPECT_EQ(value, -42);
}

// ---- the gesture effect's filter ----

TEST_F(VideoEffectFactoryTest, GetFitlerHandsOutTheFilterWithOneMoreReferenceEachCall)
{
    // Opened before the effect is made, because the filter's address is traced by the effect's
    // constructor.
    corekit::testing::TraceCapture capture;
    EffectRef effect;
    ASSERT_EQ(ZeqCreateVideoEffect(Type(8), effect.Out()), ZEQ_S_OK);
    EXPECT_EQ(kodo::testing::LiveFilters(kodo::testing::FilterKind::Gesture), 1);
    auto* gesture = dynamic_cast<zeq::CZeqVideoGestureEffect*>(effect.get());
    ASSERT_NE(gesture, nullptr);
    kodo::IVyrGestureFilter* first = gesture->GetFitler();
    ASSERT_NE(first, nullptr);
    // Built while the effect is alive and used again after Reset, when the destructor's line must
    // end in the same address.
    const std::string suffix = " [this=" + zeqtest::Hex(effect.get()) + "]";
    EXPECT_TRUE(
        capture.Has("CZeqVideoGestureEffect::CZeqVideoGestureEffect, m_pFilter = " + zeqtest::Hex(first) + suffix));
    // The effect holds one reference itself, so the first call brings the count to 2 and the
    // second to 3. The two releases below then answer 2 and 1, which leaves the effect's own.
    EXPECT_TRUE(capture.Has("CZeqVideoGestureEffect::GetFitler, refCount = 2" + suffix));
    kodo::IVyrGestureFilter* second = gesture->GetFitler();
    EXPECT_EQ(second, first);
    EXPECT_TRUE(capture.Has("CZeqVideoGestureEffect::GetFitler, refCount = 3" + suffix));
    EXPECT_EQ(first->Release(), 2u);
    EXPECT_EQ(second->Release(), 1u);

    // A holder keeps the filter past the effect.
    kodo::IVyrGestureFilter* kept = gesture->GetFitler();
    effect.Reset();
    // Before Reset the count was 2, the effect's and the one in kept. The destructor drops its own
    // and traces the 1 that remains, so the filter lives until kept is released.
    EXPECT_TRUE(capture.Has("CZeqVideoGestureEffect::~CZeqVideoGestureEffect, refCount = 1" + suffix));
    EXPECT_EQ(kodo::testing::LiveFilters(kodo::testing::FilterKind::Gesture), 1);
    EXPECT_EQ(kept->Release(), 0u);
    EXPECT_EQ(kodo::testing::LiveFilters(kodo::testing::FilterKind::Gesture), 0);
}

TEST_F(VideoEffectFactoryTest, AGestureEffectWithoutAFilterAnswersNull)
{
    kodo::testing::FailNextFilterCreations(kodo::testing::FilterKind::Gesture, 1);
    EffectRef effect;
    ASSERT_EQ(ZeqCreateVideoEffect(Type(8), effect.Out()), ZEQ_S_OK);
    auto* gesture = dynamic_cast<zeq::CZeqVideoGestureEffect*>(effect.get());
    ASSERT_NE(gesture, nullptr);
    // A missing filter does not stop this effect from being made, so callers of GetFitler have to
    // expect null.
    EXPECT_EQ(gesture->GetFitler(), nullptr);
    EXPECT_EQ(kodo::testing::LiveFilters(kodo::testing::FilterKind::Gesture), 0);
}

// ---- interface queries ----

struct QueryCase {
    const char* name;
    int type;
    // Not the same as taking observers: types 7 and 9 accept observers in the table above, yet do
    // not answer for the notifier interface.
    bool notifierView;
};

class VideoEffectQueryTable : public VideoEffectFactoryTest, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(VideoEffectQueryTable, AnswersTheUnknownAndForSomeTheNotifier)
{
    const QueryCase& row = GetParam();
    EffectRef effect;
    ASSERT_EQ(ZeqCreateVideoEffect(Type(row.type), effect.Out()), ZEQ_S_OK);

    void* view = nullptr;
    ASSERT_EQ(effect->QueryInterface(zeq::IID_IZeqUnknown, &view), ZEQ_S_OK);
    EXPECT_EQ(view, static_cast<zeq::IZeqUnknown*>(effect.get()));
    EXPECT_EQ(effect->GetRefCount(), 2u);
    // A successful query adds a reference. It is dropped here so that the counts further down
    // start from 1 again.
    static_cast<zeq::IZeqUnknown*>(view)->Release();
    EXPECT_EQ(effect->QueryInterface(zeq::IID_IZeqUnknown, nullptr), ZEQ_E_POINTER);

    // Any non-null value will do: a refused query must overwrite it with null, which could not be
    // seen if it were null already.
    view = &view;
    const ZEQRESULT notifier = effect->QueryInterface(zeq::IID_IZeqMediaEventNotifier, &view);
    if (row.notifierView) {
        ASSERT_EQ(notifier, ZEQ_S_OK);
        // The void pointer has to be the address of the notifier base, which may differ from that
        // of the object, so it is compared with, and cast back to, exactly the interface asked
        // for.
        EXPECT_EQ(view, static_cast<zeq::IZeqMediaEventNotifier*>(effect.get()));
        EXPECT_EQ(effect->GetRefCount(), 2u);
        static_cast<zeq::IZeqMediaEventNotifier*>(view)->Release();
        // The answer to a null out pointer depends on who handles the id: ZEQ_E_INVALIDARG where
        // the notifier is offered, ZEQ_E_POINTER where it is not and for the unknown interface.
        EXPECT_EQ(effect->QueryInterface(zeq::IID_IZeqMediaEventNotifier, nullptr), ZEQ_E_INVALIDARG);
    } else {
        EXPECT_EQ(notifier, ZEQ_E_NOINTERFACE);
        EXPECT_EQ(view, nullptr);
        EXPECT_EQ(effect->QueryInterface(zeq::IID_IZeqMediaEventNotifier, nullptr), ZEQ_E_POINTER);
    }
    view = &view;
    const _tagUUID other = {0x12345678, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};
    EXPECT_EQ(effect->QueryInterface(other, &view), ZEQ_E_NOINTERFACE);
    EXPECT_EQ(view, nullptr);
    // Back to the factory's single reference: the refused queries added none, and the successful
    // ones were each released.
    EXPECT_EQ(effect->GetRefCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Types, VideoEffectQueryTable,
                         ::testing::Values(QueryCase{"Circular", 0, false}, QueryCase{"FaceDetect", 1, false},
                                           QueryCase{"Blurring", 2, false}, QueryCase{"Portrait", 3, true},
                                           QueryCase{"Ellipse", 4, false}, QueryCase{"RoundRect", 5, false},
                                           QueryCase{"Brighten", 7, false}, QueryCase{"Gesture", 8, true},
                                           QueryCase{"Retouch", 9, false}, QueryCase{"Ferun", 11, true}),
                         CaseName<QueryCase>);

} // namespace
