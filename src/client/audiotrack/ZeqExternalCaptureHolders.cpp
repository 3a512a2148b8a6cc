#include "ZeqExternalCaptureHolders.h"

#include <condition_variable>
#include <map>
#include <mutex>

namespace zeq {

namespace {

struct Slot {
    const void* holder = nullptr;
    bool changing = false; // an engine call of a change is in progress
    int users = 0;         // changes that work on the slot, waiting or not
};

// Keyed by the engine object, not its address: an engine made where a gone
// one lived is another key.
using SlotTable = std::map<std::weak_ptr<ITavAudioEngine>, Slot, std::owner_less<>>;

struct Holders {
    std::mutex mutex;
    std::condition_variable changed;
    SlotTable table;
};

Holders& TheHolders()
{
    static Holders holders;
    return holders;
}

// Runs one change of the engine's slot: `decide` (under the mutex, once no
// other change is in progress) sets the new holder and tells whether the
// engine is to be called; `call` runs without the mutex.
template <class Decide>
void ChangeSlot(const std::weak_ptr<ITavAudioEngine>& engine, Decide&& decide, const std::function<void()>& call)
{
    Holders& holders = TheHolders();
    std::unique_lock<std::mutex> lock(holders.mutex);
    // The slots of engines that are gone hold nothing any more.
    for (auto it = holders.table.begin(); it != holders.table.end();)
        it = it->first.expired() && it->second.users == 0 ? holders.table.erase(it) : std::next(it);
    Slot& slot = holders.table[engine];
    ++slot.users;
    holders.changed.wait(lock, [&] { return !slot.changing; });
    if (decide(slot)) {
        slot.changing = true;
        lock.unlock();
        call();
        lock.lock();
        slot.changing = false;
        holders.changed.notify_all();
    }
    --slot.users;
}

} // namespace

bool CZeqExternalCaptureHolders::Take(const std::weak_ptr<ITavAudioEngine>& engine, const void* holder,
                                      const std::function<void()>& install)
{
    bool displaced = false;
    ChangeSlot(
        engine,
        [&](Slot& slot) {
            displaced = slot.holder && slot.holder != holder;
            slot.holder = holder;
            return true;
        },
        install);
    return displaced;
}

bool CZeqExternalCaptureHolders::GiveBack(const std::weak_ptr<ITavAudioEngine>& engine, const void* holder,
                                          const std::function<void()>& uninstall)
{
    bool held = false;
    ChangeSlot(
        engine,
        [&](Slot& slot) {
            held = slot.holder == holder;
            if (held)
                slot.holder = nullptr;
            return held;
        },
        uninstall);
    return held;
}

} // namespace zeq
