// The application's trace sink and level, and its crash-event callback.
#include <type_traits>

#include "corekit/crash.h"
#include "corekit/trace.h"
#include "zeq/ZeqClientApi.h"

namespace zeq {

// Null while no sink is set. The release store in ZeqSetTraceSink pairs with the acquire load, so
// a thread that sees the pointer also sees the sink as it was built before that call.
IZeqTraceSink* g_externalTraceSink = nullptr;

// The sink pointer is read on every thread that writes a line.
static IZeqTraceSink* LoadTraceSink() { return __atomic_load_n(&g_externalTraceSink, __ATOMIC_ACQUIRE); }

void ZeqTraceCallback(unsigned long level, char* text, unsigned int /*length*/)
{
    // Loaded once into a local, so that a change to null cannot slip in between the test and the
    // call.
    if (IZeqTraceSink* sink = LoadTraceSink())
        sink->OnTraceMessage(level, text);
}

static_assert(std::is_same<decltype(&ZeqTraceCallback), corekit::rido_external_trace_sink>::value,
              "the callback is the utility framework's trace sink");
static_assert(std::is_same<ZeqCrashEventFunc, corekit::rido_external_crash_sink>::value,
              "the crash callback is the utility framework's crash sink");

} // namespace zeq

extern "C" ZEQRESULT ZeqSetTraceSink(zeq::IZeqTraceSink* sink)
{
    // Stored before the callback is registered, so that the first line handed over already finds
    // its sink.
    __atomic_store_n(&zeq::g_externalTraceSink, sink, __ATOMIC_RELEASE);
    corekit::set_rido_external_trace_sink(sink ? zeq::ZeqTraceCallback : nullptr);
    return ZEQ_S_OK;
}

extern "C" ZEQRESULT ZeqSetTraceMaxLevel(int32_t level)
{
    corekit::set_external_trace_mask(level);
    return ZEQ_S_OK;
}

extern "C" ZEQRESULT ZeqSetCrashEventFunc(ZeqCrashEventFunc callback)
{
    corekit::set_rido_external_crash_sink(callback);
    return ZEQ_S_OK;
}
