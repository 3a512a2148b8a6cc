#pragma once
#include <cstdint>

namespace zeq {

// The library's version and build.
constexpr uint32_t kZeqVersion[4] = {16, 8, 0, 5337};
constexpr const char* kZeqVersionText = "16.8.0.5337";
constexpr const char* kZeqBuildText = "ZEQ build:5337, ZEQ revision:2bde162";

} // namespace zeq
