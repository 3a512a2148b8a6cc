/*
 * Passes trace text to an external sink and, while a test capture is active, also records it.
 * Captures share one process-wide state guarded by a mutex, so starting or ending one clears the
 * lines. Separately, each thread carries a current job that JobScope sets and puts back.
 */
#include "corekit/trace.h"
#include "corekit/testing.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace corekit {

namespace detail {
std::atomic<int> g_externalTraceMask{2};
} // namespace detail

namespace {
std::atomic<rido_external_trace_sink> g_externalSink{nullptr};

struct CaptureState {
    std::mutex mutex;
    std::atomic<bool> active{false};
    std::vector<testing::TraceRecord> lines;
};

CaptureState& Capture()
{
    static CaptureState state;
    return state;
}

thread_local JobInfo t_job{"", ""};
} // namespace

void set_external_trace_mask(int mask) { detail::g_externalTraceMask.store(mask); }
int get_external_trace_mask() { return detail::g_externalTraceMask.load(); }

void set_rido_external_trace_sink(rido_external_trace_sink sink) { g_externalSink.store(sink); }
rido_external_trace_sink get_rido_external_trace_sink() { return g_externalSink.load(); }

void rido_trace_write(unsigned long level, const char* module, const char* text)
{
    if (!text)
        return;
    CaptureState& capture = Capture();
    // The first check spares writers the lock when no capture is active. The second, under the
    // lock, keeps a line from being added after a capture has ended and cleared its records.
    if (capture.active.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(capture.mutex);
        if (capture.active.load())
            capture.lines.push_back({level, module ? module : "", text});
    }
    // Loaded once, so the sink cannot turn null between the check and the call. It runs after the
    // capture lock is released, so it may write trace lines or read the capture itself.
    if (rido_external_trace_sink sink = g_externalSink.load())
        sink(level, const_cast<char*>(text), static_cast<unsigned int>(std::strlen(text)));
}

JobInfo current_job() { return t_job; }

// Saves the job it replaces, so nested scopes unwind to the outer one; a scope must end on the
// thread it began on, since t_job is per thread.
JobScope::JobScope(const char* id, const char* name) : m_previous(t_job)
{
    t_job = JobInfo{id ? id : "", name ? name : ""};
}

JobScope::~JobScope() { t_job = m_previous; }

namespace testing {

TraceCapture::TraceCapture()
{
    CaptureState& capture = Capture();
    std::lock_guard<std::mutex> lock(capture.mutex);
    capture.active = true;
    capture.lines.clear();
}

TraceCapture::~TraceCapture()
{
    CaptureState& capture = Capture();
    std::lock_guard<std::mutex> lock(capture.mutex);
    capture.active = false;
    capture.lines.clear();
}

// Returns a copy made under the lock, so other threads can go on writing while the caller reads
// it.
std::vector<TraceRecord> TraceCapture::Lines() const
{
    CaptureState& capture = Capture();
    std::lock_guard<std::mutex> lock(capture.mutex);
    return capture.lines;
}

bool TraceCapture::Has(const std::string& text) const
{
    auto lines = Lines();
    return std::any_of(lines.begin(), lines.end(), [&](const TraceRecord& r) { return r.text == text; });
}

// Matches part of a line, where Has needs the whole: for the line "queue started", "queue" is
// found here but not by Has.
bool TraceCapture::Contains(const std::string& fragment) const
{
    auto lines = Lines();
    return std::any_of(
        lines.begin(), lines.end(), [&](const TraceRecord& r) { return r.text.find(fragment) != std::string::npos; });
}

void TraceCapture::Clear()
{
    CaptureState& capture = Capture();
    std::lock_guard<std::mutex> lock(capture.mutex);
    capture.lines.clear();
}

} // namespace testing
} // namespace corekit
