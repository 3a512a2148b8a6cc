#pragma once
#include <cstdint>

#include "zeq/ZeqMediaEngineOption.h"
#include "zeq/ZeqResult.h"

namespace zeq {

// The process-wide option table behind the default engine-settings hook.
// Each option checks its value pointer and size by its own rule and answers
// ZEQ_E_INVALIDARG on a breach, and for values it does not handle.
ZEQRESULT _ZeqSetMediaEngineOption(ZeqMediaEngineOption option, void* value, uint32_t size);
ZEQRESULT _ZeqGetMediaEngineOption(ZeqMediaEngineOption option, void* value, uint32_t* size);

} // namespace zeq
