#pragma once
#include <cstdint>

namespace corekit {

// A span of time in seconds and microseconds, kept normalised (the
// microseconds between 0 and 999999, or between -999999 and 0 for a negative
// span).
class CRkTimeValue {
public:
    CRkTimeValue() = default;
    CRkTimeValue(long long seconds, long long microseconds) : m_llUsec(seconds * 1000000LL + microseconds) {}
    // Seconds with a fraction, rounded to the nearest microsecond.
    explicit CRkTimeValue(double seconds);

    long long GetSec() const { return m_llUsec / 1000000LL; }
    long long GetUsec() const { return m_llUsec % 1000000LL; }
    long long GetTotalInUsec() const { return m_llUsec; }
    long long GetTotalInMsec() const { return m_llUsec / 1000LL; }
    double GetTotalInSec() const { return static_cast<double>(m_llUsec) / 1e6; }

    bool operator==(const CRkTimeValue& other) const { return m_llUsec == other.m_llUsec; }
    bool operator!=(const CRkTimeValue& other) const { return m_llUsec != other.m_llUsec; }

private:
    long long m_llUsec = 0;
};

} // namespace corekit
