#pragma once
// Re-entry from callbacks, as a class: every interface through which the
// library or a stand-in calls application code, against every action an
// application may take from inside such a call. The object that calls out
// must keep itself alive until the call returns and hold no lock of its own
// across it, so none of these may crash, hang or race.
//
// A row names one callback of one interface and the object that delivers it,
// and knows how to make that object call out once. Rows register themselves
// from the files beside this one (ZEQ_REENTRY_ROW); the suite in
// reentry_table_test.cpp runs each row once per action, each in a process of
// its own under the test runner, with a watchdog that turns a hang into a
// failure. The same file lists every interface of the public headers that is
// not a callback of the application, so that a new callback interface without
// a row fails the suite.
#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace zeqtest::reentry {

// What the application does from inside the callback, to the object that
// called it.
enum class Action {
    DropLastReference, // releases the last reference the application holds
    UnInit,            // the caller's UnInit (or the teardown it has in its place)
    Stop,              // the caller's Stop
    RemoveSelf,        // takes the callback itself off the caller
    Getter,            // one getter of the caller
    Setter,            // one setter of the caller
};

inline constexpr Action kEveryAction[] = {Action::DropLastReference, Action::UnInit, Action::Stop,
                                          Action::RemoveSelf,        Action::Getter, Action::Setter};

const char* ActionName(Action action);

// One callback of one interface, as one kind of object delivers it.
struct Row {
    const char* interfaceName; // "IZeqRemoteVideoTrackObserver"
    const char* callback;      // "OnKeyFrameLost"
    const char* caller;        // "remote video track": who calls it
    // The actions the caller has. An action missing here is named in
    // `missing` with the reason (for example "Stop: a renderer object has no
    // Stop"); the suite checks that every action is one or the other.
    std::vector<Action> actions;
    const char* missing;
    // Sets up a caller, makes it call the callback, takes `action` inside the
    // call (once, on the first call), waits until that call has returned and
    // tears everything down. Fails through gtest assertions; a use after free
    // is the sanitizer's to see, a hang the watchdog's.
    std::function<void(Action)> run;
};

// Adds a row; returns true so that a row can register from a static
// initialiser.
bool Register(Row row);
const std::vector<Row>& Rows();

// What one callback records: entered, returned, and whether the action was
// taken (it is taken once, in the first call). A row's callback calls
// `Enter()`, takes the action when `Enter()` answers true, then `Leave()`.
class Probe {
public:
    bool Enter()
    {
        entered.fetch_add(1);
        return !acted.exchange(true);
    }
    void Leave() { returned.fetch_add(1); }
    // Waits until a call that took the action has returned; false when none
    // comes within a generous bound.
    bool WaitActedAndReturned() const;
    // True while no call is inside the callback.
    bool Quiet() const { return entered.load() == returned.load(); }

    std::atomic<int> entered{0};
    std::atomic<int> returned{0};
    std::atomic<bool> acted{false};
};

} // namespace zeqtest::reentry

#define ZEQ_REENTRY_CONCAT2(a, b) a##b
#define ZEQ_REENTRY_CONCAT(a, b) ZEQ_REENTRY_CONCAT2(a, b)
// Registers one row at start-up: ZEQ_REENTRY_ROW({"IZeq...", "OnX", "caller", {actions}, "missing", run});
#define ZEQ_REENTRY_ROW(...)                                                                        \
    static const bool ZEQ_REENTRY_CONCAT(g_reentryRow, __LINE__) =                                  \
        ::zeqtest::reentry::Register(::zeqtest::reentry::Row __VA_ARGS__)
