/*
 * Gives tests their switches: failures of the next locks and wall clock reads, the test time, and
 * a journal of calls. The journal is one process-wide list: making a CallJournal turns it on and
 * empties it, destroying one turns it off and empties it, so two alive at once would disturb each
 * other.
 */
#include "corekit/testing.h"
#include "corekit/clock.h"
#include "testing_state.h"

#include <atomic>
#include <mutex>

namespace corekit {
namespace testing {

// Replaces the number still pending instead of adding to it.
void FailNextLocks(int count) { detail::PendingLockFailures().store(count); }
void FailNextWallClockReads(int count) { detail::PendingWallClockFailures().store(count); }

void SetMockTime(unsigned long long t) { set_mock_time(t); }
void ClearMockTime() { set_mock_time(kMockTimeUnset); }

namespace {
struct JournalState {
    std::mutex mutex;
    std::atomic<bool> active{false};
    std::vector<std::string> calls;
};

JournalState& Journal()
{
    static JournalState state;
    return state;
}
} // namespace

CallJournal::CallJournal()
{
    JournalState& journal = Journal();
    std::lock_guard<std::mutex> lock(journal.mutex);
    journal.active = true;
    journal.calls.clear();
}

CallJournal::~CallJournal()
{
    JournalState& journal = Journal();
    std::lock_guard<std::mutex> lock(journal.mutex);
    journal.active = false;
    journal.calls.clear();
}

std::vector<std::string> CallJournal::Calls() const
{
    JournalState& journal = Journal();
    std::lock_guard<std::mutex> lock(journal.mutex);
    return journal.calls;
}

void CallJournal::Clear()
{
    JournalState& journal = Journal();
    std::lock_guard<std::mutex> lock(journal.mutex);
    journal.calls.clear();
}

// A quick check without the lock; RecordCall looks again under it, so a stale true adds nothing
// once the journal is off.
bool JournalActive() { return Journal().active.load(std::memory_order_relaxed); }

void RecordCall(const std::string& entry)
{
    JournalState& journal = Journal();
    std::lock_guard<std::mutex> lock(journal.mutex);
    if (journal.active)
        journal.calls.push_back(entry);
}

} // namespace testing
} // namespace corekit
