#pragma once
#include <cstdint>

namespace kodo {

// The one-shot failures the test controls arm: true, with the code, when
// this SetParams of `param` is to be refused (the arming is used up).
[[nodiscard]] bool TakeNextParamFailure(int32_t param, int32_t& code);
// The code the next StopSend answers, used up; 0 for none.
[[nodiscard]] int32_t TakeNextStopSendFailure();

} // namespace kodo
