#pragma once
#include <atomic>

namespace corekit {

// The callback an application-facing layer registers to receive every
// written line. The text is zero-terminated; length excludes the zero.
using rido_external_trace_sink = void (*)(unsigned long level, char* text, unsigned int length);

// A line of level L is written only when the mask is at least L; a negative
// mask silences everything.
void set_external_trace_mask(int mask);
int get_external_trace_mask();

namespace detail {
// The mask itself. Callers that check it before every line read it here
// directly: one load, no call.
extern std::atomic<int> g_externalTraceMask;
} // namespace detail

// The mask as the per-line check reads it (relaxed: the mask orders nothing).
inline int external_trace_mask_relaxed() { return detail::g_externalTraceMask.load(std::memory_order_relaxed); }

// A null sink removes the current one.
void set_rido_external_trace_sink(rido_external_trace_sink sink);
rido_external_trace_sink get_rido_external_trace_sink();

// Writes one finished line for a module. The mask is not checked here:
// the caller decides whether a line is wanted before it formats it.
void rido_trace_write(unsigned long level, const char* module, const char* text);

// The job the calling thread currently works for. Both texts are empty when
// the thread runs no job.
struct JobInfo {
    const char* id;
    const char* name;
};
JobInfo current_job();

// Marks the calling thread as working for a job until the scope ends.
class JobScope {
public:
    JobScope(const char* id, const char* name);
    ~JobScope();
    JobScope(const JobScope&) = delete;
    JobScope& operator=(const JobScope&) = delete;

private:
    JobInfo m_previous;
};

} // namespace corekit
