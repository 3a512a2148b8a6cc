#pragma once
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

#include "corekit/testing.h"

// Journaling and the injected failures of the engine's send-side calls.
namespace tavaudioengine {
namespace detail {

// A failure a test injected for the named operation: true and its result.
bool TakeEngineCallFailure(std::string_view name, int32_t& result);

template <class T>
void AppendValue(std::ostringstream& out, const T& value)
{
    if constexpr (std::is_same_v<T, bool>)
        out << (value ? 1 : 0);
    else if constexpr (std::is_integral_v<T> && sizeof(T) == 1)
        out << static_cast<int>(value);
    else if constexpr (std::is_enum_v<T>)
        out << static_cast<int64_t>(value);
    else
        out << value;
}

// "name" for no values, else "name(v1,v2,...)".
template <class... Values>
std::string CallText(const char* name, const Values&... values)
{
    std::ostringstream out;
    out << name;
    if constexpr (sizeof...(Values) > 0) {
        out << '(';
        bool first = true;
        ((out << (first ? "" : ","), AppendValue(out, values), first = false), ...);
        out << ')';
    }
    return out.str();
}

// Journals "<prefix><name>(values)" and runs the body unless a test made
// the operation fail.
template <class Body, class... Values>
int32_t JournaledCall(const char* prefix, const char* name, Body&& body, const Values&... values)
{
    if (corekit::testing::JournalActive())
        corekit::testing::RecordCall(prefix + CallText(name, values...));
    int32_t result = 0;
    if (TakeEngineCallFailure(name, result))
        return result;
    return body();
}

template <class Body, class... Values>
int32_t EngineCall(const char* name, Body&& body, const Values&... values)
{
    return JournaledCall("ITavAudioEngine::", name, std::forward<Body>(body), values...);
}

} // namespace detail
} // namespace tavaudioengine
