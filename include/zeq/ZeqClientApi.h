#pragma once
#include <cstdint>

#include "zeq/IZeqKodoHookInterface.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/ZeqResult.h"

// The library's life and its engines.
extern "C" {
// Initialises the library, or adds a reference: 0 or ZEQ_E_FAIL.
ZEQRESULT ZeqInit(uint32_t dwReserved);
// Drops a reference; the last one releases everything. Always 0.
ZEQRESULT ZeqUninit();
// One engine for call id 0, not shared, not for training.
ZEQRESULT ZeqCreateMediaEngine(zeq::IZeqMediaEngine** ppEngine);
// One engine for a call, with one reference for the caller: 0, or
// ZEQ_E_POINTER for a null out-pointer.
ZEQRESULT ZeqCreateMediaEngineEx(zeq::IZeqMediaEngine** ppEngine, bool bSharedEngine, uint32_t callId, bool bTrainUse);
// Installs a table of the screen-capture framework's entry points (a
// ZeqDkMockFuncStru) in place of the framework itself. Always 0.
ZEQRESULT ZeqSetDkModuleHook(void* table);
}
