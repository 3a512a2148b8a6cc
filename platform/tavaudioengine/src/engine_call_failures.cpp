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
    std::map<std::string, std::deque<int32_t>> pending;
};

// Never destroyed, so that engines released at process exit still find it.
NamedFailures& Failures()
{
    static NamedFailures* failures = new NamedFailures();
    return *failures;
}
} // namespace

bool TakeEngineCallFailure(const std::string& name, int32_t& result)
{
    NamedFailures& failures = Failures();
    std::lock_guard<std::mutex> lock(failures.mutex);
    if (failures.pending.empty())
        return false;
    auto it = failures.pending.find(name);
    if (it == failures.pending.end())
        return false;
    result = it->second.front();
    it->second.pop_front();
    if (it->second.empty())
        failures.pending.erase(it);
    return true;
}

} // namespace detail

namespace testing {

void FailNextEngineCall(const std::string& name, int32_t result, int count)
{
    auto& failures = detail::Failures();
    std::lock_guard<std::mutex> lock(failures.mutex);
    for (int i = 0; i < count; ++i)
        failures.pending[name].push_back(result);
}

void ClearEngineCallFailures()
{
    auto& failures = detail::Failures();
    std::lock_guard<std::mutex> lock(failures.mutex);
    failures.pending.clear();
}

} // namespace testing
} // namespace tavaudioengine
