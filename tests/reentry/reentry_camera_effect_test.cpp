// Re-entry rows of the video effect observer: the portrait effect tells its
// observers the model its filter announces, on the thread the filter
// announces it on.
#include <gtest/gtest.h>

#include <atomic>

#include "ZeqVideoPortraitEffect.h"
#include "kodo/filter_testing.h"
#include "reentry/ReentryActing.h"
#include "reentry/ReentryTable.h"
#include "zeq/IZeqVideoEffect.h"
#include "zeq/IZeqVideoEffectObserver.h"
#include "zeq/ZeqPortraitEffectRecords.h"
#include "zeq/ZeqClientApi.h"

namespace {

using zeqtest::reentry::Action;
using zeqtest::reentry::Probe;

constexpr zeq::ZeqVideoEffectType kPortrait = static_cast<zeq::ZeqVideoEffectType>(3);

// Holds the application's reference to the effect while the callback may arrive on the filter's
// thread. Only DropLastReference empties the pointer; after the other actions the row still owns
// the effect and releases it.
class ActingEffectObserver : public zeq::IZeqVideoEffectObserver {
public:
    ActingEffectObserver(Action action, zeq::IZeqVideoEffect* effect) : m_acting(action), m_effect(effect) {}
    void OnEffectParamChange(zeq::ZeqVideoEffectType, void*, int) override
    {
        m_acting.Deliver([this](Action action) { Act(action); });
    }
    Probe& probe() { return m_acting.probe(); }
    // The application's reference, unless the callback gave it up.
    zeq::IZeqVideoEffect* Take() { return m_effect.exchange(nullptr); }

private:
    void Act(Action action)
    {
        // A load rather than Take, so that the removing, reading and writing actions leave the
        // reference in place for the row.
        zeq::IZeqVideoEffect* const effect = m_effect.load();
        zeq::ZeqVideoEffectType type{};
        zeq::ZeqPortraitEffectParam record{};
        int size = static_cast<int>(sizeof record);
        switch (action) {
        case Action::DropLastReference:
            // The pointer is cleared before the release, so the row's later Take yields null and
            // the effect is not released twice.
            Take()->Release();
            break;
        case Action::RemoveSelf:
            EXPECT_EQ(effect->RemoveObserver(this), ZEQ_S_OK);
            break;
        case Action::Getter:
            EXPECT_EQ(effect->GetEffectType(type), ZEQ_S_OK);
            break;
        // The record read first is the one written back, with the size the read left in it. Both
        // results are ignored: the action only has to make the calls from inside the callback.
        case Action::Setter:
            (void)effect->GetEffectParam(kPortrait, &record, &size);
            (void)effect->SetEffectParam(kPortrait, &record, &size);
            break;
        // UnInit and Stop end up here and fail the test; the row leaves both out of its action
        // list.
        default:
            ADD_FAILURE() << "not an action of an effect";
        }
    }

    zeqtest::reentry::ActingCallback m_acting;
    std::atomic<zeq::IZeqVideoEffect*> m_effect;
};

void RunPortrait(Action action)
{
    zeq::IZeqVideoEffect* effect = nullptr;
    ASSERT_EQ(ZeqCreateVideoEffect(kPortrait, &effect), ZEQ_S_OK);
    auto* portrait = dynamic_cast<zeq::CZeqVideoPortraitEffect*>(effect);
    ASSERT_NE(portrait, nullptr);
    // Copied before the observer is added, because an announcement on the filter's thread can let
    // the action release the effect between the check of the probe and the raise below. Reading
    // the member at that point would go through the released effect.
    const void* filter = portrait->m_pFilter;
    ASSERT_NE(filter, nullptr);
    {
        ActingEffectObserver observer(action, effect);
        ASSERT_EQ(effect->AddObserver(&observer), ZEQ_S_OK);
        // The filter's own announcement may come first, on its thread.
        kodo::testing::WaitForMLEngineCallbacks();
        // An announcement that has already acted is enough, so a second one is raised only when
        // none came.
        if (!observer.probe().acted.load())
            (void)kodo::testing::RaiseMLEngineReady(filter, "model 1");
        EXPECT_TRUE(observer.probe().WaitActedAndReturned());
        if (zeq::IZeqVideoEffect* still = observer.Take()) {
            (void)still->RemoveObserver(&observer);
            still->Release();
        }
    }
    kodo::testing::WaitForMLEngineCallbacks();
}

ZEQ_REENTRY_ROW({"IZeqVideoEffectObserver",
                 "OnEffectParamChange",
                 "portrait effect",
                 {Action::DropLastReference, Action::RemoveSelf, Action::Getter, Action::Setter},
                 "UnInit: an effect has no UnInit; it goes with its last reference. "
                 "Stop: an effect has no Stop.",
                 RunPortrait});

} // namespace
