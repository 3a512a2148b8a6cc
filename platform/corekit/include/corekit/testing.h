#pragma once
#include <string>
#include <vector>

// Test controls of the corekit stand-in. Not for production callers.
namespace corekit {
namespace testing {

struct TraceRecord {
    unsigned long level;
    std::string module;
    std::string text;
};

// Records every line written while it lives (one capture at a time).
class TraceCapture {
public:
    TraceCapture();
    ~TraceCapture();
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    std::vector<TraceRecord> Lines() const;
    // True when some captured line has exactly this text.
    bool Has(const std::string& text) const;
    // True when some captured line contains this fragment.
    bool Contains(const std::string& fragment) const;
    void Clear();
};

// The next `count` calls of CRkMutexThreadRecursive::Lock (any mutex) fail
// without taking the lock.
void FailNextLocks(int count = 1);

// The next `count` calls of read_wall_clock fail.
void FailNextWallClockReads(int count = 1);

// Convenience over set_mock_time; ClearMockTime() returns to the real clock.
void SetMockTime(unsigned long long t);
void ClearMockTime();

} // namespace testing
} // namespace corekit
