/*
 * Keeps the list of live capturers, against which a pointer is checked before it is destroyed, and
 * the threads that outlive their capturer. CreateCapturer enters each new object in the list;
 * DestroyCapturer takes it out, destroys it and then joins the left-over threads. The list and the
 * creation count rely on the scene's mutex, while the threads have a mutex of their own. Two call
 * hooks and the picker's exclusion rule stand apart from this.
 */
#include "registry.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <mutex>

#include "capturer.h"
#include "scene.h"
#include "zeq/ZeqResult.h"

namespace deskcast {

std::vector<ShareCapturer*>& LiveCapturersLocked()
{
    static std::vector<ShareCapturer*> live;
    return live;
}

int& CreatedCapturersLocked()
{
    static int created = 0;
    return created;
}

zeq::IShareCaptureEngine* CreateCapturer(zeq::ZeqShareType type)
{
    const int32_t value = static_cast<int32_t>(type);
    if (value < 1 || value > 4)
        return nullptr;
    auto* capturer = new ShareCapturer(type);
    std::lock_guard<std::mutex> lock(SceneMutex());
    LiveCapturersLocked().push_back(capturer);
    ++CreatedCapturersLocked();
    return capturer;
}

int32_t DestroyCapturer(zeq::IShareCaptureEngine* engine)
{
    {
        std::unique_lock<std::mutex> lock(SceneMutex());
        auto& live = LiveCapturersLocked();
        // Compares addresses only, so an unknown or already destroyed pointer is refused without
        // being read through.
        auto it = std::find(live.begin(), live.end(), engine);
        if (!engine || it == live.end())
            return ZEQ_E_INVALIDARG;
        ShareCapturer* capturer = *it;
        // Leaves the list before it is destroyed, so a second call with the same pointer finds
        // nothing.
        live.erase(it);
        ShareCapturer::Destroy(capturer, lock); // gives its sources back to the scene
    }
    // A thread left by a capturer destroyed from its own sink call ends
    // soon; it needs the scene's mutex to go.
    JoinOrphanThreads();
    return 0;
}

namespace {

struct Orphans {
    std::mutex mutex;
    std::vector<std::thread> threads;
    // The framework's unloading waits for them.
    ~Orphans() { Join(); }
    // Threads are moved out under the mutex but joined after it is released, so KeepOrphanThread
    // is not blocked meanwhile.
    void Join()
    {
        std::vector<std::thread> joining;
        {
            // A thread does not join itself: it stays for a later call.
            std::lock_guard<std::mutex> lock(mutex);
            // Puts the calling thread's own entry in front; the returned iterator marks where the
            // threads to join begin.
            auto self = std::partition(threads.begin(), threads.end(),
                                       [](const std::thread& t) { return t.get_id() == std::this_thread::get_id(); });
            joining.assign(std::make_move_iterator(self), std::make_move_iterator(threads.end()));
            threads.erase(self, threads.end());
        }
        for (std::thread& t : joining)
            if (t.joinable())
                t.join();
    }
};

Orphans& TheOrphans()
{
    static Orphans orphans;
    return orphans;
}

} // namespace

void KeepOrphanThread(std::thread thread)
{
    std::lock_guard<std::mutex> lock(TheOrphans().mutex);
    TheOrphans().threads.push_back(std::move(thread));
}

void JoinOrphanThreads() { TheOrphans().Join(); }

namespace {
struct HookSlot {
    std::atomic<CallHook> hook{nullptr};
    std::atomic<void*> context{nullptr};
};
HookSlot g_hooks[2];
} // namespace

void SetCallHook(int call, CallHook hook, void* context)
{
    if (call < 0 || call > 1)
        return;
    // The context is stored first, so a hook set in an empty slot is not run with the null
    // context.
    g_hooks[call].context.store(context);
    g_hooks[call].hook.store(hook);
}

// The index is not checked here: it must be 0 or 1.
void RunCallHook(int call)
{
    if (CallHook hook = g_hooks[call].hook.load())
        hook(g_hooks[call].context.load());
}

// Adding a value twice or removing an absent one also answers 0; clearing ignores the value.
int32_t UpdateExclusion(std::set<uint32_t>& set, int change, uint32_t value)
{
    switch (change) {
    case 1:
        set.insert(value);
        return 0;
    case -1:
        set.erase(value);
        return 0;
    case 0:
        set.clear();
        return 0;
    default:
        return ZEQ_E_INVALIDARG;
    }
}

} // namespace deskcast
