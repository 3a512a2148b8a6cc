#pragma once
#include <cstdint>
#include <memory>

#include "ZeqVideoSampleAllocator.h"

namespace zeqStore {
class ZeqConfigHelper;
}

namespace zeq {

// The configuration helper for call id 0, between the first ZeqInit and the
// last ZeqUninit.
extern std::shared_ptr<zeqStore::ZeqConfigHelper> gZEQCallConfig;
// gZEQCallConfig as it is now, read safely against a concurrent ZeqUninit.
inline std::shared_ptr<zeqStore::ZeqConfigHelper> CurrentCallConfig() { return std::atomic_load(&gZEQCallConfig); }

// The process-wide audio options that every new engine copies: the iOS
// capture VPIO flag, the iOS audio-session-control-disable flag and the DRAV
// echo-canceller mode flag. They live for the whole process.
extern uint8_t g_uOptionIOSCaptureVPIO;
extern uint8_t g_uOptionIOSSessionControlDisable;
extern uint8_t g_uOptionDRAVAECMode;

} // namespace zeq
