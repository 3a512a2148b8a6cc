/*
 * Turns a failed assertion into one line of text, writes it to the trace and keeps it, with a
 * running count, for tests to read and reset. rk_assertion_failed formats and traces, then hands
 * the line to rk_assertion_report, which only counts and stores. The count and the last text share
 * one mutex.
 */
#include "corekit/assertion.h"
#include "corekit/assertion_testing.h"
#include "corekit/trace.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace corekit {

namespace {

struct ReportState {
    std::mutex mutex;
    int count = 0;
    std::string last;
};

ReportState& Reports()
{
    static ReportState state;
    return state;
}

const char* BaseName(const char* path)
{
    if (!path)
        return "";
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

} // namespace

void rk_assertion_report(const char* text)
{
    ReportState& state = Reports();
    std::lock_guard<std::mutex> lock(state.mutex);
    ++state.count;
    state.last = text ? text : "";
}

void rk_assertion_failed(const char* file, int line, const char* expression)
{
    char text[1024];
    std::snprintf(text, sizeof text, "%s:%d Assert failed: %s", BaseName(file), line, expression ? expression : "");
    if (get_external_trace_mask() >= 0)
        rido_trace_write(0, "COREKIT", text);
    rk_assertion_report(text);
}

namespace testing {

int AssertionReportCount()
{
    ReportState& state = Reports();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.count;
}

std::string LastAssertionReport()
{
    ReportState& state = Reports();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.last;
}

void ResetAssertionReports()
{
    ReportState& state = Reports();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.count = 0;
    state.last.clear();
}

} // namespace testing

} // namespace corekit
