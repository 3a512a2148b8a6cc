#pragma once
#include "zeq/ZeqResult.h"

namespace zeq {

// A track sets its own flag before it asks the engine, so that the engine's
// call sees it; when the engine refuses, the flag is put back, so that the
// track never reads back as set what does not run. Success and "not now"
// (ZEQ_S_FALSE) keep the new value.
template <class Flag>
[[nodiscard]] ZEQRESULT KeptIfTaken(Flag& flag, bool before, ZEQRESULT result)
{
    if (result != ZEQ_S_OK && result != ZEQ_S_FALSE)
        flag = before;
    return result;
}

} // namespace zeq
