#pragma once
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "corekit/testing.h"

namespace zeqtest {

// "0x<hex>" as the trace formatter writes pointers.
inline std::string Hex(const void* p)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%lx", reinterpret_cast<unsigned long>(p));
    return buf;
}

// `text` as an object method writes it: " [this=0x<address>]" at the end.
inline std::string ThisLine(const std::string& text, const void* object)
{
    return text + " [this=" + Hex(object) + "]";
}

inline int CountLines(const corekit::testing::TraceCapture& capture, const std::string& text)
{
    auto lines = capture.Lines();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const auto& l) { return l.text == text; }));
}

// True when `text` is `before`, a decimal number and `after`.
inline bool IsWithNumber(const std::string& text, const std::string& before, const std::string& after)
{
    if (text.size() <= before.size() + after.size() || text.compare(0, before.size(), before) != 0 ||
        text.compare(text.size() - after.size(), after.size(), after) != 0)
        return false;
    const std::string number = text.substr(before.size(), text.size() - before.size() - after.size());
    return std::all_of(
        number.begin(), number.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// True when some captured line of the module is `before`, a number, `after`.
inline bool HasLineWithNumber(const corekit::testing::TraceCapture& capture, const std::string& module,
                              const std::string& before, const std::string& after)
{
    auto lines = capture.Lines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const auto& l) { return l.module == module && IsWithNumber(l.text, before, after); });
}

} // namespace zeqtest
