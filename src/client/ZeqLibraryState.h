#pragma once
#include <cstdint>
#include <memory>

namespace kodo {
class IVyrVideoSampleAllocator;
}
namespace zeqStore {
class ZeqConfigHelper;
}

// The video engine's process-wide sample allocator: made by the first
// ZeqInit, released by the last ZeqUninit, null outside that span.
extern kodo::IVyrVideoSampleAllocator* g_pVideoSampleAllocator;

namespace zeq {

// The configuration helper for call id 0, between the first ZeqInit and the
// last ZeqUninit.
extern std::shared_ptr<zeqStore::ZeqConfigHelper> gZEQCallConfig;

// The process-wide audio options that every new engine copies: the iOS
// capture VPIO flag, the iOS audio-session-control-disable flag and the DRAV
// echo-canceller mode flag. They live for the whole process.
extern uint8_t g_uOptionIOSCaptureVPIO;
extern uint8_t g_uOptionIOSSessionControlDisable;
extern uint8_t g_uOptionDRAVAECMode;

} // namespace zeq
