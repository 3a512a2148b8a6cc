#pragma once
#include "zeq/ZeqResult.h"

// The trivial bodies of operations that an interface declares and a class
// does not implement.
namespace zeq {

[[nodiscard]] constexpr ZEQRESULT NotImplementedSlot() { return ZEQ_E_NOTIMPL; }
[[nodiscard]] constexpr ZEQRESULT EmptySuccessSlot() { return ZEQ_S_OK; }
[[nodiscard]] constexpr ZEQRESULT NothingDoneSlot() { return ZEQ_S_FALSE; }
[[nodiscard]] constexpr int ReturnTrueSlot() { return 1; }
constexpr void EmptyVoidSlot() {}

} // namespace zeq
