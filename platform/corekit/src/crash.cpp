/*
 * Passes crash events to one registered callback and reports whether there was one.
 */
#include "corekit/crash.h"

#include <atomic>

namespace corekit {

namespace {
std::atomic<rido_external_crash_sink> g_crashSink{nullptr};
} // namespace

void set_rido_external_crash_sink(rido_external_crash_sink sink) { g_crashSink.store(sink); }

rido_external_crash_sink get_rido_external_crash_sink() { return g_crashSink.load(); }

bool rido_report_crash_event(int code, const char* description)
{
    // Loaded once, so that a sink removed by another thread after the check cannot become a null
    // call.
    rido_external_crash_sink sink = g_crashSink.load();
    if (!sink)
        return false;
    sink(code, description ? description : "");
    return true;
}

} // namespace corekit
