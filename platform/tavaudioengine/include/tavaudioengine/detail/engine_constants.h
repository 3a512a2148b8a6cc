#pragma once
#include <cstddef>
#include <cstdint>

// The stand-in engine's own figures and names. The engine works with them;
// its test controls (tavaudioengine/testing.h) name them to tests. Not part
// of the engine's interface.
namespace tavaudioengine {
namespace detail {

// The buffer times of a playback channel that SetPlayChannelBufferTime did
// not set (-1), and the delay it aims at (kept within the two).
constexpr int32_t kDefaultPlayBufferMinMs = 20;
constexpr int32_t kDefaultPlayBufferMaxMs = 400;
constexpr int32_t kDefaultPlayBufferTargetMs = 40;
// Received packets one channel buffers at most, and the largest payload it
// takes.
constexpr size_t kPlayBufferSlots = 64;
constexpr size_t kPlayBufferMaxPayload = 1500;
// Concealment of a second above this makes it severely concealed.
constexpr uint32_t kSevereConcealmentMsPerSecond = 50;

// The texts GetEngineOption writes for the hexel encoder (1003) and decoder
// (1005) versions.
inline constexpr const char* kHexelEncoderVersion = "HexelEnc 1.4.2";
inline constexpr const char* kHexelDecoderVersion = "HexelDec 1.4.2";

// The shared-audio device: the control the device manager's
// GetVolumeControl hands out while an engine's sharing capture runs.
inline constexpr const char* kSharedAudioCoreId = "SharedAudioCapture";
inline constexpr const char* kSharedAudioFriendlyName = "Shared Computer Audio";

} // namespace detail
} // namespace tavaudioengine
