#pragma once
// Refusals, as a class: every track kind against every way it gives back
// what it registered with an engine (its Remove... call, Stop, UnInit, the
// last Release), with the engine refusing the removal. Whatever the engine
// still holds must stay alive (a sanitizer sees a use after free), the
// refusal must not be answered 0, and a later Release must be clean (no
// leak, nothing left registered once the engine lets go).
//
// A row names one track kind and one way, and either runs the case or says
// why it cannot apply. Rows register themselves from the files beside this
// one (ZEQ_REFUSAL_ROW); refusal_table_test.cpp runs each row in a process of
// its own under the test runner and checks that every kind has a row for
// every way.
#include <functional>
#include <string>
#include <vector>

namespace zeqtest::refusal {

// How a track gives back what it registered.
enum class Way {
    Remove,      // its Remove... call of what it registered
    Stop,        // Stop
    UnInit,      // UnInit
    LastRelease, // the destructor, through the last Release
};
inline constexpr Way kEveryWay[] = {Way::Remove, Way::Stop, Way::UnInit, Way::LastRelease};
const char* WayName(Way way);

// The track kinds, as the library makes them.
inline constexpr const char* kEveryKind[] = {"microphone", "sharing",        "external audio", "remote audio", "mixer",
                                             "camera",     "external video", "preview",        "remote video", "share",
                                             "gamestate",  "file capturer",  "file renderer"};

struct Row {
    const char* kind; // one of kEveryKind
    Way way;
    // Why the row cannot apply (the kind gives nothing back that way), or a
    // fault still open in code owned elsewhere; null for a row that runs.
    const char* skipped;
    std::function<void()> run;
};

bool Register(Row row);
const std::vector<Row>& Rows();

} // namespace zeqtest::refusal

#define ZEQ_REFUSAL_CONCAT2(a, b) a##b
#define ZEQ_REFUSAL_CONCAT(a, b) ZEQ_REFUSAL_CONCAT2(a, b)
// Registers one row at start-up: ZEQ_REFUSAL_ROW({"camera", Way::Stop, nullptr, run});
#define ZEQ_REFUSAL_ROW(...)                                                                                           \
    static const bool ZEQ_REFUSAL_CONCAT(g_refusalRow, __COUNTER__) =                                                  \
        ::zeqtest::refusal::Register(::zeqtest::refusal::Row __VA_ARGS__)
