#pragma once
// What the media engine's definitions, split by concern over several files,
// share: the tracer of an engine operation and the engine's constants.
#include <atomic>
#include <cstdint>
#include <string_view>

#include "ZeqSafeString.h"
#include "ZeqFuncTracer.h"
#include "ZeqTrace.h"

// The engine's entry/exit tracer for the enclosing operation.
#define ZEQ_ENGINE_TRACER(argsStream) ZEQ_FUNC_TRACER(TraceFunctionText(__PRETTY_FUNCTION__, __LINE__), argsStream)

namespace zeq {
namespace engine_detail {
// Shared by every engine of the process; read when an audio environment is
// made.
inline std::atomic<bool> g_bEnableGlobalAudioDeviceEnum{true};

inline constexpr int32_t kAudioOption1001 = 1001;
inline constexpr int32_t kHDSampleRate = 48000;
inline constexpr int32_t kSampleRate = 16000;
// Feature toggles: the audio engine counts the starts and stops of its paths
// itself (308); the newer audio unit path (314).
inline constexpr uint32_t kToggleAudioEngineCount = 308;
inline constexpr uint32_t kToggleUseAAudioV4 = 314;
// Module options of the audio engine.
inline constexpr int32_t kModuleOptionIOSSessionControl = 1;
inline constexpr int32_t kModuleOptionAECType = 4;
inline constexpr int32_t kAECTypeYastel = 4;
// The capture side of the gain-control calls; side 2 is read for kind 13.
inline constexpr int32_t kGainSideMicrophone = 1;
inline constexpr int32_t kGainSideInfo = 2;

// A cached object whose class the library does not make yet: its pointer is
// never set, so its release step has nothing to release.
template <class T>
void ForgetUnmade(T*& object)
{
    object = nullptr;
}

// A text and its length as the caller gave them, for a trace line; a null
// text is written as the empty text.
inline std::string_view TraceText(const char* text, unsigned length)
{
    return text ? std::string_view(text, strnlen_s(text, length)) : std::string_view("", 0);
}
} // namespace engine_detail
} // namespace zeq
