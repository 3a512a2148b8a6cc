// Re-entry rows of a share-source enumerator's callbacks: its observers,
// told of the framework's changes on the framework's notification thread,
// and the filter the application hands to SetFilter, called on the
// application's own thread.
#include <gtest/gtest.h>

#include "ScreenSourceTestSupport.h"
#include "reentry/ReentryActing.h"
#include "reentry/ReentryTable.h"
#include "zeq/IZeqScreenSourceEnumerator.h"
#include "zeq/IZeqScreenSourceFilter.h"

namespace {

using zeqtest::reentry::Action;
using zeqtest::reentry::Probe;

constexpr int32_t kFrameworkApplications = 1;
constexpr int32_t kSourceAdded = 0;
constexpr uint64_t kNewProcess = 4242;

// What the application does to its enumerator from inside a callback of it.
// `list` is the application's only reference, given up by DropLastReference.
class EnumeratorActions {
public:
    EnumeratorActions(Action action, zeq::IZeqScreenSourceEnumerator* list) : m_action(action), m_list(list) {}
    // RemoveSelf is the caller's to take: it knows how it is attached.
    template <class RemoveSelf>
    void Act(zeq::IZeqScreenSourceFilter* filter, RemoveSelf&& removeSelf)
    {
        int count = 0;
        switch (m_action) {
        case Action::DropLastReference:
            m_list->Release();
            break;
        case Action::RemoveSelf:
            removeSelf();
            break;
        case Action::Getter:
            EXPECT_EQ(m_list->GetNumber(count), ZEQ_S_OK);
            break;
        case Action::Setter:
            // The enumerator takes no filter; the call still asks the filter.
            EXPECT_EQ(m_list->SetFilter(filter), ZEQ_E_FAIL);
            break;
        default:
            ADD_FAILURE() << "not an action of a source enumerator";
        }
    }
    // The teardown of the reference the action left with the test.
    void End()
    {
        if (m_action != Action::DropLastReference)
            m_list->Release();
    }

private:
    const Action m_action;
    zeq::IZeqScreenSourceEnumerator* const m_list;
};

// A filter that answers nothing of its own.
class QuietFilter : public zeq::IZeqScreenSourceFilter {
public:
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    uint32_t GetRefCount() override { return 1; }
    ZEQRESULT QueryInterface(const _tagUUID&, void** out) override
    {
        if (out)
            *out = nullptr;
        return ZEQ_E_NOINTERFACE;
    }
    ZEQRESULT GetFilterName(char*, int&) override { return ZEQ_E_FAIL; }
    ZEQRESULT Filter(zeq::IZeqScreenSource*, bool& filtered) override
    {
        filtered = false;
        return ZEQ_S_OK;
    }
    ZEQRESULT GetFilter(void** filter) override
    {
        if (filter)
            *filter = nullptr;
        return ZEQ_S_OK;
    }
};

class ActingSourceObserver : public zeq::IZeqScreenSourceEnumeratorEventObserver {
public:
    ActingSourceObserver(Action action, zeq::IZeqScreenSourceEnumerator* list) : m_actions(action, list) {}
    ZEQRESULT OnScreenSourceEvent(zeq::IZeqScreenSourceEnumerator* list, zeq::ZeqScreenSourceEvent,
                                  zeq::IZeqScreenSource*) override
    {
        zeqtest::reentry::ActOnce(
            m_probe, [&] { m_actions.Act(&m_filter, [&] { EXPECT_EQ(list->RemoveObserver(this), ZEQ_S_OK); }); });
        return ZEQ_S_OK;
    }
    Probe& probe() { return m_probe; }
    EnumeratorActions& actions() { return m_actions; }

private:
    EnumeratorActions m_actions;
    QuietFilter m_filter;
    Probe m_probe;
};

// A source that appears goes into the list under its lock and then to the
// observers; the framework waits for the answer.
void RunSourceObserver(Action action)
{
    zeqtest::ProcessDefaultsGuard restore;
    zeq::IZeqScreenSourceEnumerator* list =
        zeq::ZeqCreateScreenSourceEnumerator(zeq::ZeqScreenSourceType_Application, true);
    ASSERT_NE(list, nullptr);
    ActingSourceObserver observer(action, list);
    ASSERT_EQ(list->AddObserver(&observer), ZEQ_S_OK);
    EXPECT_EQ(zeqtest::TellSourceEvent(kFrameworkApplications, kSourceAdded, kNewProcess), ZEQ_S_OK);
    ASSERT_TRUE(observer.probe().WaitActedAndReturned());
    if (action != Action::DropLastReference && action != Action::RemoveSelf) {
        EXPECT_EQ(list->RemoveObserver(&observer), ZEQ_S_OK);
    }
    observer.actions().End();
}

ZEQ_REENTRY_ROW({"IZeqScreenSourceEnumeratorEventObserver",
                 "OnScreenSourceEvent",
                 "source enumerator",
                 {Action::DropLastReference, Action::RemoveSelf, Action::Getter, Action::Setter},
                 "UnInit: a source enumerator has no UnInit; its teardown is the last Release. "
                 "Stop: a source enumerator has no Stop.",
                 RunSourceObserver});

class ActingFilter : public QuietFilter {
public:
    ActingFilter(Action action, zeq::IZeqScreenSourceEnumerator* list) : m_actions(action, list) {}
    ZEQRESULT GetFilter(void** filter) override
    {
        zeqtest::reentry::ActOnce(m_probe, [&] { m_actions.Act(this, [] {}); });
        return QuietFilter::GetFilter(filter);
    }
    Probe& probe() { return m_probe; }
    EnumeratorActions& actions() { return m_actions; }

private:
    EnumeratorActions m_actions;
    Probe m_probe;
};

void RunSourceFilter(Action action)
{
    zeqtest::ProcessDefaultsGuard restore;
    zeq::IZeqScreenSourceEnumerator* list =
        zeq::ZeqCreateScreenSourceEnumerator(zeq::ZeqScreenSourceType_Desktop, true);
    ASSERT_NE(list, nullptr);
    ActingFilter filter(action, list);
    EXPECT_EQ(list->SetFilter(&filter), ZEQ_E_FAIL);
    ASSERT_TRUE(filter.probe().WaitActedAndReturned());
    filter.actions().End();
}

ZEQ_REENTRY_ROW({"IZeqScreenSourceFilter",
                 "GetFilter",
                 "source enumerator",
                 {Action::DropLastReference, Action::Getter, Action::Setter},
                 "UnInit: a source enumerator has no UnInit; its teardown is the last Release. "
                 "Stop: a source enumerator has no Stop. "
                 "RemoveSelf: the enumerator keeps no filter, so there is nothing to take off.",
                 RunSourceFilter});

} // namespace
