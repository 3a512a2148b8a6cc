#pragma once
#include <exception>

#include "ZeqTrace.h"
#include "zeq/ZeqResult.h"

namespace zeq {

// Runs a call into an application object on behalf of an engine thread and
// keeps every exception on this side: "<where> exception: <text>" or
// "<where> unknown exception" is traced (level 0) and the engine is told
// ZEQ_E_FAIL.
template <class F>
[[nodiscard]] ZEQRESULT ZeqGuardApplicationCall(const char* where, const void* object, F&& call) noexcept
{
    try {
        return call();
    } catch (const std::exception& e) {
        ZEQ_TRACE_ERROR_LINE(where << " exception: " << e.what() << self(object));
    } catch (...) {
        ZEQ_TRACE_ERROR_LINE(where << " unknown exception" << self(object));
    }
    return ZEQ_E_FAIL;
}

} // namespace zeq
