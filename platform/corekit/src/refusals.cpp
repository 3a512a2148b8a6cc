// Refusals of registrations and removals: one list for every stand-in, kept
// by the name each call has in the call journal.
#include <atomic>
#include <deque>
#include <map>
#include <mutex>

#include "corekit/refusal_testing.h"
#include "corekit/testing.h"

namespace corekit {
namespace testing {

namespace {
struct Refusals {
    std::mutex mutex;
    std::map<std::string, std::deque<int32_t>> armed;
    std::atomic<int> pending{0}; // read without the lock on every call
};

// Never destroyed, so that objects going at process exit still find it.
Refusals& Armed()
{
    static Refusals* refusals = new Refusals();
    return *refusals;
}

// Under the lock: uses up one refusal armed for `key`.
bool TakeArmed(Refusals& refusals, const std::string& key, int32_t& code)
{
    auto it = refusals.armed.find(key);
    if (it == refusals.armed.end())
        return false;
    code = it->second.front();
    it->second.pop_front();
    if (it->second.empty())
        refusals.armed.erase(it);
    refusals.pending.fetch_sub(1);
    return true;
}
} // namespace

void RefuseNextCalls(const std::string& call, int32_t code, int count)
{
    Refusals& refusals = Armed();
    std::lock_guard<std::mutex> lock(refusals.mutex);
    for (int i = 0; i < count; ++i)
        refusals.armed[call].push_back(code);
    refusals.pending.fetch_add(count > 0 ? count : 0);
}

void ClearRefusals()
{
    Refusals& refusals = Armed();
    std::lock_guard<std::mutex> lock(refusals.mutex);
    refusals.armed.clear();
    refusals.pending.store(0);
}

int PendingRefusals() { return Armed().pending.load(); }

bool TakeRefusal(const std::string& entry, int32_t& code)
{
    Refusals& refusals = Armed();
    if (refusals.pending.load(std::memory_order_acquire) == 0)
        return false;
    std::lock_guard<std::mutex> lock(refusals.mutex);
    if (TakeArmed(refusals, entry, code))
        return true;
    const size_t values = entry.find('(');
    return values != std::string::npos && TakeArmed(refusals, entry.substr(0, values), code);
}

bool JournaledRefusal(const std::string& entry, int32_t& code)
{
    if (JournalActive())
        RecordCall(entry);
    return TakeRefusal(entry, code);
}

} // namespace testing
} // namespace corekit
