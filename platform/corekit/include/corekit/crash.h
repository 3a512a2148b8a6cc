#pragma once

namespace corekit {

// The callback an application-facing layer registers to hear of a crash or
// a failed assertion that the utility framework caught: a signal or
// assertion number and a zero-terminated description.
using rido_external_crash_sink = void (*)(int code, const char* description);

// A null sink removes the current one.
void set_rido_external_crash_sink(rido_external_crash_sink sink);
rido_external_crash_sink get_rido_external_crash_sink();

// Reports one crash event to the registered sink; false when there is none.
bool rido_report_crash_event(int code, const char* description);

} // namespace corekit
