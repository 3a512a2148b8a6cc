#include "corekit/singleton.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "corekit/testing.h"

namespace corekit {

namespace {

// Never destroyed: the clean-up at process exit still needs it.
struct CleanUpList {
    std::mutex mutex;
    std::vector<CRkCleanUpBase*> objects;
    bool exitHandler = false;
};

CleanUpList& List()
{
    static CleanUpList* list = new CleanUpList;
    return *list;
}

std::atomic<bool> g_noSingletonMutex{false};

} // namespace

void RkRegisterCleanUp(CRkCleanUpBase* object)
{
    if (!object)
        return;
    CleanUpList& list = List();
    std::lock_guard<std::mutex> lock(list.mutex);
    list.objects.push_back(object);
    // Registered after the object's own statics were made, so it runs before
    // they go.
    if (!list.exitHandler)
        list.exitHandler = std::atexit(RkRunSingletonCleanUp) == 0;
}

void RkRunSingletonCleanUp()
{
    for (;;) {
        CRkCleanUpBase* newest = nullptr;
        {
            CleanUpList& list = List();
            std::lock_guard<std::mutex> lock(list.mutex);
            if (list.objects.empty())
                return;
            newest = list.objects.back();
            list.objects.pop_back();
        }
        delete newest;
    }
}

CRkMutexThreadRecursive* RkGetSingletonMutex()
{
    static CRkMutexThreadRecursive* mutex = new CRkMutexThreadRecursive;
    return g_noSingletonMutex.load() ? nullptr : mutex;
}

namespace testing {
void FailSingletonMutex(bool fail) { g_noSingletonMutex.store(fail); }
void RunSingletonCleanUp() { RkRunSingletonCleanUp(); }
} // namespace testing

} // namespace corekit
