#pragma once
#include <cstdint>

#include "zeq/IZeqKodoHookInterface.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqTraceSink.h"
#include "zeq/IZeqVideoRender.h"
#include "zeq/ZeqMediaEngineOption.h"
#include "zeq/ZeqNetworkMetrics.h"
#include "zeq/ZeqResult.h"

namespace zeq {
// The application's trace sink; null until ZeqSetTraceSink installs one.
extern IZeqTraceSink* g_externalTraceSink;
// What the library registers with the utility framework as its trace
// output: hands level and text to g_externalTraceSink.
void ZeqTraceCallback(unsigned long level, char* text, unsigned int length);
} // namespace zeq

// Told of a crash or failed assertion: a number and a description.
typedef void (*ZeqCrashEventFunc)(int code, const char* description);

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

// Information. Null pointers give ZEQ_E_INVALIDARG and write nothing.
// The four version numbers.
ZEQRESULT ZeqGetVersion(uint32_t* version);
// The build text; `length` holds the buffer's size and receives the text's
// length. ZEQ_E_OUTOFMEMORY when the text and its zero do not fit.
ZEQRESULT ZeqGetBuildInfo(char* buffer, uint32_t* length);
// The machine-learning modules the library wants, as JSON text; `length`
// holds the buffer's size. ZEQ_E_OUTOFMEMORY when the text and its zero do
// not fit (the buffer is left cleared).
ZEQRESULT ZeqGetAIModuleDescription(char* buffer, uint32_t* length);
// Not available: always ZEQ_E_FAIL.
ZEQRESULT ZeqGetFerunVersion(char* buffer, uint32_t* length);
// The machine-learning SDK version of the configuration store (empty
// before ZeqInit); as ZeqGetBuildInfo.
ZEQRESULT ZeqGetFerunSDKVersion(char* buffer, uint32_t* length);
ZEQRESULT ZeqSetFerunSDKSetUnrecoverableErrorCallback(kodo::FerunUnrecoverableErrorCallback callback);
// The RTP stack's aggregated network metrics, read against `data`. Always
// fills the record (states 3 and ratio 1.0 when the stack has none).
ZEQRESULT ZeqGetNetworkMetrics(zeq::ZeqNetworkMetrics* metrics, const uint8_t* data, uint32_t length);
// Orientation support of the video engine; 0 when it cannot be asked.
int32_t ZeqDeviceSupportCVOSend();
int32_t ZeqDeviceSupportCVORecv();

// Trace and crash reports.
ZEQRESULT ZeqSetTraceSink(zeq::IZeqTraceSink* sink);
// A line is written when the level is at least its own; negative silences.
ZEQRESULT ZeqSetTraceMaxLevel(int32_t level);
ZEQRESULT ZeqSetCrashEventFunc(ZeqCrashEventFunc callback);

// The out-of-process sharing host and the windows' display affinity of the
// screen-capture framework.
ZEQRESULT ZeqLaunchPLXHost();
ZEQRESULT ZeqStopPLXHost();
int32_t ZeqGetWindowDisplayAffinity(void* window);
int32_t ZeqSetWindowDisplayAffinity(void* window, bool enable);

// A window renderer with one reference for the caller: 0, ZEQ_E_POINTER
// for a null window or out-pointer, or the renderer's failure.
ZEQRESULT ZeqCreateVideoRender(void* window, zeq::IZeqVideoRender** ppRender);

// Process-wide options (see ZeqMediaEngineOption for each value's size).
// ZEQ_S_FALSE when no engine-settings hook object can be made.
ZEQRESULT ZeqSetMediaEngineOption(zeq::ZeqMediaEngineOption option, void* value, uint32_t size);
ZEQRESULT ZeqGetMediaEngineOption(zeq::ZeqMediaEngineOption option, void* value, uint32_t* size);
}
