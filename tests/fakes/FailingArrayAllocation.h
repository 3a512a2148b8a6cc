#pragma once
#include <cstddef>

namespace zeqtest {

// The test binary replaces the non-throwing array allocation function (a
// replaceable function of the language), so that a test can make one
// allocation of the library fail. Every other allocation goes on to the
// ordinary throwing form.

// The next non-throwing array allocation of exactly `bytes` bytes, on any
// thread, answers null; one failure per call.
void FailNextArrayAllocationOf(std::size_t bytes);
// Whether the failure armed last is still waiting.
bool ArrayAllocationFailureArmed();
// Forgets an armed failure.
void DisarmArrayAllocationFailure();

} // namespace zeqtest
