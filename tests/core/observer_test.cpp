/*
 * Checks how a notifier registers observers and delivers events to them, including when callbacks
 * change the registration or a lock fails. Registration calls pass through the notifier to its
 * observer manager and on to a group for the observer's interface; Raise walks that group in
 * order. The recording observers append pairs of observer id and event to one log, so a single
 * comparison checks who was told, of what and in which order. An observer's action runs inside its
 * callback and is how a test changes the list during a walk.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "ProcessDefaults.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/TestNotifier.h"

namespace {

using zeqtest::CTestNotifier;
using zeqtest::RecordingObserver;
using Log = std::vector<std::pair<int, int>>;

class ObserverTest : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        corekit::set_external_trace_mask(4);
        notifier = new CTestNotifier();
        // This is the reference that TearDown gives back.
        notifier->AddRef();
        ASSERT_EQ(notifier->CreateGroup(), ZEQ_S_OK);
    }
    void TearDown() override
    {
        // A test that stopped early may leave a lock failure pending, which would make the
        // DropGroup below refuse. Its result is ignored because some tests have already dropped
        // the group.
        corekit::testing::FailNextLocks(0);
        (void)notifier->DropGroup();
        notifier->Release();
    }

    CTestNotifier* notifier = nullptr;
    // Declared before the observers, which hold its address, so it is built before them and
    // destroyed after them.
    Log log;
    RecordingObserver a{&log, 1};
    RecordingObserver b{&log, 2};
    RecordingObserver c{&log, 3};
};

TEST_F(ObserverTest, RegistrationResults)
{
    corekit::testing::TraceCapture capture;
    // The cast gives the null pointer an observer interface; a bare nullptr would not say which
    // kind of observer is meant.
    EXPECT_EQ(notifier->AddObserver(static_cast<zeqtest::ITestObserver*>(nullptr)), ZEQ_E_POINTER);
    EXPECT_EQ(notifier->RemoveObserver(static_cast<zeqtest::ITestObserver*>(nullptr)), ZEQ_E_POINTER);
    EXPECT_EQ(notifier->AddObserver(&a), ZEQ_S_OK);
    EXPECT_EQ(notifier->AddObserver(&a), ZEQ_E_ALREADYEXIST);
    EXPECT_TRUE(capture.Contains("CZeqMediaEventNotifier::AddObserver, observer was already exist, pObserver = "));
    notifier->Raise(7);
    EXPECT_EQ(log, (Log{{1, 7}})); // once per event despite the second add

    // An observer that was never added and one removed twice both give ZEQ_E_FAIL.
    EXPECT_EQ(notifier->RemoveObserver(&b), ZEQ_E_FAIL);
    EXPECT_EQ(notifier->RemoveObserver(&a), ZEQ_S_OK);
    EXPECT_EQ(notifier->RemoveObserver(&a), ZEQ_E_FAIL);
    // The group from SetUp still exists, which is reported as nothing done rather than as an
    // error.
    EXPECT_EQ(notifier->CreateGroup(), ZEQ_S_FALSE);
}

TEST_F(ObserverTest, TraceLinesCarryObserverAndAddresses)
{
    corekit::testing::TraceCapture capture;
    ASSERT_EQ(notifier->AddObserver(&a), ZEQ_S_OK);
    ASSERT_EQ(notifier->AddObserver(&a), ZEQ_E_ALREADYEXIST);
    char obs[32];
    char self[40];
    std::snprintf(obs, sizeof obs, "0x%lx", reinterpret_cast<unsigned long>(&a));
    std::snprintf(self, sizeof self, " [this=0x%lx]", reinterpret_cast<unsigned long>(notifier));
    EXPECT_TRUE(capture.Has(
        std::string("CZeqMediaEventNotifier::AddObserver, observer was already exist, pObserver = ") + obs + self));
    bool sawAddMember = false;
    // This line ends in the address of an object the test has no pointer to, so only its beginning
    // is compared; rfind with position 0 matches at the start of the text only.
    for (const auto& line : capture.Lines())
        sawAddMember |=
            line.text.rfind(std::string("CZeqObserverManager::addMember, obs=") + obs + " [this=0x", 0) == 0 &&
            line.level == 2 && line.module == "ZEQ";
    EXPECT_TRUE(sawAddMember);
}

TEST_F(ObserverTest, OrderFollowsRegistration)
{
    ASSERT_EQ(notifier->AddObserver(&a), ZEQ_S_OK);
    ASSERT_EQ(notifier->AddObserver(&b), ZEQ_S_OK);
    notifier->Raise(1);
    ASSERT_EQ(notifier->RemoveObserver(&a), ZEQ_S_OK);
    ASSERT_EQ(notifier->AddObserver(&a), ZEQ_S_OK);
    notifier->Raise(2);
    // Removing and adding a again puts it behind b, so event 2 reaches b first.
    EXPECT_EQ(log, (Log{{1, 1}, {2, 1}, {2, 2}, {1, 2}}));
}

TEST_F(ObserverTest, MissingGroupAndRemovedGroup)
{
    corekit::testing::TraceCapture capture;
    // No group was created for this interface, so adding fails with ZEQ_E_NOTFOUND and removing
    // with ZEQ_E_FAIL.
    struct Other : zeqtest::IOtherObserver {
        void OnOther() override {}
    } other;
    EXPECT_EQ(notifier->AddObserver(&other), ZEQ_E_NOTFOUND);
    EXPECT_TRUE(capture.Contains(
        "CZeqMediaEventNotifier::AddObserver fail. m_pObserverManager->addOneObserver fail, pObserver = "));
    EXPECT_EQ(notifier->RemoveObserver(&other), ZEQ_E_FAIL);

    ASSERT_EQ(notifier->AddObserver(&a), ZEQ_S_OK);
    ASSERT_EQ(notifier->DropGroup(), ZEQ_S_OK);
    notifier->Raise(5);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(notifier->AddObserver(&a), ZEQ_E_NOTFOUND);
    EXPECT_EQ(notifier->DropGroup(), ZEQ_E_NOTFOUND);
}

TEST_F(ObserverTest, NotifierWithoutManager)
{
    auto* bare = new CTestNotifier();
    bare->AddRef();
    // From here each call must cope with a notifier that has no manager at all.
    bare->DropManager();
    EXPECT_EQ(bare->AddObserver(&a), ZEQ_E_POINTER);
    EXPECT_EQ(bare->RemoveObserver(&a), ZEQ_E_POINTER);
    bare->Raise(1);
    EXPECT_TRUE(log.empty());
    bare->Release();
}

TEST_F(ObserverTest, CallbackMayRemoveItselfWithoutSkippingOthers)
{
    ASSERT_EQ(notifier->AddObserver(&a), ZEQ_S_OK);
    ASSERT_EQ(notifier->AddObserver(&b), ZEQ_S_OK);
    ASSERT_EQ(notifier->AddObserver(&c), ZEQ_S_OK);
    a.action = [&] { EXPECT_EQ(notifier->RemoveObserver(&a), ZEQ_S_OK); };
    notifier->Raise(1);
    notifier->Raise(2);
    // Event 1 still reaches b and c although a left the list during it; event 2 reaches b and c
    // alone.
    EXPECT_EQ(log, (Log{{1, 1}, {2, 1}, {3, 1}, {2, 2}, {3, 2}}));
}

TEST_F(ObserverTest, CallbackRemovingALaterObserverStopsItsCall)
{
    // The removed observer may already be gone; it must not be called.
    auto doomed = std::make_unique<RecordingObserver>(&log, 9);
    ASSERT_EQ(notifier->AddObserver(&a), ZEQ_S_OK);
    ASSERT_EQ(notifier->AddObserver(doomed.get()), ZEQ_S_OK);
    ASSERT_EQ(notifier->AddObserver(&c), ZEQ_S_OK);
    // Removes and destroys the observer next in line while the walk is still at a. Calling it
    // afterwards would use freed memory.
    a.action = [&] {
        EXPECT_EQ(notifier->RemoveObserver(doomed.get()), ZEQ_S_OK);
        doomed.reset();
    };
    notifier->Raise(1);
    EXPECT_EQ(log, (Log{{1, 1}, {3, 1}}));
}

TEST_F(ObserverTest, CallbackAddingAnObserverTellsItFromTheNextEvent)
{
    ASSERT_EQ(notifier->AddObserver(&a), ZEQ_S_OK);
    a.action = [&] {
        (void)notifier->AddObserver(&b);
        (void)notifier->AddObserver(&a); // itself again: already there
    };
    notifier->Raise(1);
    a.action = nullptr;
    notifier->Raise(2);
    // b joined during event 1 and hears of event 2 only. The second add of a changed nothing, so a
    // is told once per event.
    EXPECT_EQ(log, (Log{{1, 1}, {1, 2}, {2, 2}}));
}

TEST_F(ObserverTest, CallbackMayRemoveTheWholeGroup)
{
    ASSERT_EQ(notifier->AddObserver(&a), ZEQ_S_OK);
    ASSERT_EQ(notifier->AddObserver(&b), ZEQ_S_OK);
    a.action = [&] { EXPECT_EQ(notifier->DropGroup(), ZEQ_S_OK); };
    notifier->Raise(1);
    // Dropping the group ends the walk in progress, so b, which was next, is not told.
    EXPECT_EQ(log, (Log{{1, 1}}));
    // ZEQ_S_OK rather than ZEQ_S_FALSE shows the old group is really gone.
    ASSERT_EQ(notifier->CreateGroup(), ZEQ_S_OK);
}

// A lock that cannot be taken refuses the change or the walk and changes
// nothing, at the manager and at the group alike.
TEST_F(ObserverTest, FailedLockRefusesAndChangesNothing)
{
    corekit::testing::TraceCapture capture;
    ASSERT_EQ(notifier->AddObserver(&a), ZEQ_S_OK);

    // One failure is queued before each call and used up by the first lock that call tries, here
    // the manager's.
    corekit::testing::FailNextLocks(1);
    EXPECT_EQ(notifier->AddObserver(&b), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Contains("CZeqObserverManager::addOneObserver, lock fail [this=0x"));
    corekit::testing::FailNextLocks(1);
    EXPECT_EQ(notifier->RemoveObserver(&a), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Contains("CZeqObserverManager::removeOneObserver, lock fail [this=0x"));
    corekit::testing::FailNextLocks(1);
    EXPECT_EQ(notifier->Raise(1), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Contains("CTestNotifier::Raise, lock fail [this=0x"));
    corekit::testing::FailNextLocks(1);
    EXPECT_EQ(notifier->DropGroup(), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Contains("CZeqObserverManager::removeObserverGroup, lock fail [this=0x"));
    EXPECT_TRUE(log.empty()) << "nobody was told of the refused event";

    // Only a is registered, still in its group.
    EXPECT_EQ(notifier->Raise(2), ZEQ_S_OK);
    EXPECT_EQ(log, (Log{{1, 2}}));

    // The fixture's notifier already has its group, so a refused creation needs a notifier without
    // one.
    auto* fresh = new CTestNotifier();
    fresh->AddRef();
    corekit::testing::FailNextLocks(1);
    EXPECT_EQ(fresh->CreateGroup(), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Contains("CZeqObserverManager::addObserverGroup, lock fail [this=0x"));
    EXPECT_EQ(fresh->AddObserver(&a), ZEQ_E_NOTFOUND) << "no group was made";
    fresh->Release();
}

TEST_F(ObserverTest, FailedGroupLockRefusesAndChangesNothing)
{
    corekit::testing::TraceCapture capture;
    // Works on a group directly, because through the notifier the single failure would be spent on
    // the manager's lock and never reach the group's.
    auto* group = new zeq::CZeqObserverGroup<zeqtest::ITestObserver>();
    group->AddRef();
    ASSERT_EQ(group->addMember(&a), ZEQ_S_OK);
    // Pairs a call with the start of the trace line it must write when its lock fails.
    struct Case {
        const char* line;
        std::function<ZEQRESULT()> call;
    };
    int walked = 0;
    const Case cases[] = {
        {"CZeqObserverManager::addMember, lock fail", [&] { return group->addMember(&b); }},
        {"CZeqObserverManager::removeMember, lock fail", [&] { return group->removeMember(&a); }},
        {"CZeqObserverManager::removeAllMembers, lock fail", [&] { return group->removeAllMembers(); }},
        {"CTestNotifier::Raise, lock fail",
         [&] { return group->forEachMember("CTestNotifier::Raise", [&](zeqtest::ITestObserver*) { ++walked; }); }},
    };
    for (const Case& c : cases) {
        corekit::testing::FailNextLocks(1);
        EXPECT_EQ(c.call(), ZEQ_E_FAIL) << c.line;
        EXPECT_TRUE(capture.Contains(c.line)) << c.line;
        // The count stays 1 after each refusal: b did not get in and a did not drop out.
        EXPECT_EQ(group->count(), 1u) << c.line;
    }
    EXPECT_EQ(walked, 0);
    EXPECT_EQ(
        group->forEachMember("CTestNotifier::Raise", [&](zeqtest::ITestObserver* o) { o->OnEvent(3); }), ZEQ_S_OK);
    EXPECT_EQ(log, (Log{{1, 3}}));
    group->Release();
}

// Nested events raised from a callback walk the same list; removals inside
// them take effect for every walk and leave the order of the rest.
TEST_F(ObserverTest, NestedEventsSeeRemovalsOfInnerCallbacks)
{
    ASSERT_EQ(notifier->AddObserver(&a), ZEQ_S_OK);
    ASSERT_EQ(notifier->AddObserver(&b), ZEQ_S_OK);
    ASSERT_EQ(notifier->AddObserver(&c), ZEQ_S_OK);
    a.action = [&] {
        a.action = nullptr;
        // The nested event 2 is what runs this, so c is removed while the outer walk of event 1
        // still stands at a.
        b.action = [&] { EXPECT_EQ(notifier->RemoveObserver(&c), ZEQ_S_OK); };
        EXPECT_EQ(notifier->Raise(2), ZEQ_S_OK);
        // Otherwise the outer event 1 would run the action on b again, and a second removal of c
        // answers ZEQ_E_FAIL.
        b.action = nullptr;
    };
    EXPECT_EQ(notifier->Raise(1), ZEQ_S_OK);
    EXPECT_EQ(notifier->Raise(3), ZEQ_S_OK);
    // a hears 1 and raises 2, which reaches a and b; b removes c, the outer walk goes on to b with
    // 1, and event 3 finds a and b. c hears nothing, even of event 1, which began while it was
    // registered.
    EXPECT_EQ(log, (Log{{1, 1}, {1, 2}, {2, 2}, {2, 1}, {1, 3}, {2, 3}}));
    EXPECT_EQ(notifier->AddObserver(&c), ZEQ_S_OK) << "c was really removed";
}

} // namespace
