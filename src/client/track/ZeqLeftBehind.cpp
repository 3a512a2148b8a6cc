#include "ZeqLeftBehind.h"

#include <mutex>
#include <new>
#include <vector>

namespace zeq {

void ZeqKeepLeftBehind(const void* object)
{
    static std::mutex mutex;
    // Never destroyed: an engine may still call what it holds while the
    // process ends.
    static auto* const kept = new (std::nothrow) std::vector<const void*>();
    std::lock_guard<std::mutex> lock(mutex);
    if (kept && object)
        kept->push_back(object);
}

} // namespace zeq
