/*
 * Holds queues of results, keyed by operation name, that FailNextEngineCall fills and
 * TakeEngineCallFailure empties one result per call, in the order they were pushed. JournaledCall
 * asks for such a result before it runs an operation's body, so a queued result replaces the body.
 * One mutex guards the queues, and an atomic flag mirrors whether any are left, so calls skip the
 * lock while nothing is queued.
 */
#include <atomic>
#include <deque>
#include <map>
#include <mutex>

#include "engine_calls_journal.h"
#include "tavaudioengine/testing.h"

namespace tavaudioengine {
namespace detail {

namespace {
struct NamedFailures {
    std::mutex mutex;
    // A name is present only while its deque has entries, which is what makes front() valid in
    // TakeEngineCallFailure. std::less<> lets find take a string_view without building a
    // std::string.
    std::map<std::string, std::deque<int32_t>, std::less<>> pending;
    std::atomic<bool> any{false}; // read without the lock on every call
};

// Never destroyed, so that engines released at process exit still find it.
NamedFailures& Failures()
{
    static NamedFailures* failures = new NamedFailures();
    return *failures;
}
} // namespace

bool TakeEngineCallFailure(std::string_view name, int32_t& result)
{
    NamedFailures& failures = Failures();
    if (!failures.any.load(std::memory_order_acquire))
        return false;
    std::lock_guard<std::mutex> lock(failures.mutex);
    if (failures.pending.empty())
        return false;
    auto it = failures.pending.find(name);
    if (it == failures.pending.end())
        return false;
    result = it->second.front();
    it->second.pop_front();
    // Dropping the emptied entry lets pending.empty() tell whether any failure is left. With one
    // name queued twice, the first take keeps the entry and the flag, and the second clears both.
    if (it->second.empty())
        failures.pending.erase(it);
    failures.any.store(!failures.pending.empty(), std::memory_order_release);
    return true;
}

} // namespace detail

namespace testing {

void FailNextEngineCall(const std::string& name, int32_t result, int count)
{
    auto& failures = detail::Failures();
    std::lock_guard<std::mutex> lock(failures.mutex);
    // A count of zero or less never touches pending[name], so no empty deque is created.
    for (int i = 0; i < count; ++i)
        failures.pending[name].push_back(result);
    failures.any.store(!failures.pending.empty(), std::memory_order_release);
}

void ClearEngineCallFailures()
{
    auto& failures = detail::Failures();
    std::lock_guard<std::mutex> lock(failures.mutex);
    failures.pending.clear();
    failures.any.store(false, std::memory_order_release);
}

} // namespace testing
} // namespace tavaudioengine
