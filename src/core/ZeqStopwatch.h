#pragma once
#include "corekit/clock.h"

namespace zeq {

// A stopwatch over a time policy P of the utility framework (microseconds).
// Every reading honours the framework's test clock, and a clock that wraps
// at P::max_time_value() is handled.
template <class P>
class timer_fact {
public:
    explicit timer_fact(long long start = -1) { reset(start); }

    void reset(long long start = -1) { m_llTag = (start == -1) ? now() : start; }

    static long long now()
    {
        const unsigned long long mock = corekit::get_mock_time();
        return mock != corekit::kMockTimeUnset ? static_cast<long long>(mock) : P::now();
    }

    long long elapsed() const
    {
        const long long c = now();
        const long long t = m_llTag;
        if (c >= t)
            return Wrap(c, t, 0);
        const long long m = P::max_time_value();
        return (m != t) ? Wrap(m, t, c) : Wrap(c, t, 0);
    }

    // Counts unit boundaries crossed, not whole units elapsed.
    long long elapsed_mills() const { return ElapsedIn(1000); }
    long long elapsed_sec() const { return ElapsedIn(1000000); }

    bool overtime(long long span) const { return elapsed() >= span; }
    bool overtime_mills(long long span) const { return elapsed_mills() >= span; }
    bool overtime_sec(long long span) const { return elapsed_sec() >= span; }

    long long latest_tag() const { return m_llTag; }

    static void MockNow(unsigned long long t) { corekit::set_mock_time(t); }

private:
    long long ElapsedIn(long long unit) const
    {
        const long long c = now();
        const long long t = m_llTag;
        const long long cs = c / unit;
        const long long ts = t / unit;
        const long long wrapped = Wrap(P::max_time_value(), t, 0) / unit;
        if (cs < ts && wrapped != 0)
            return wrapped + cs;
        return cs - ts;
    }

    // m - t + c, in two's-complement arithmetic so that odd tags cannot
    // overflow into undefined behaviour (every difference of elapsed() goes
    // through here; the tag and the clock may be any 64-bit values).
    static long long Wrap(long long m, long long t, long long c)
    {
        return static_cast<long long>(static_cast<unsigned long long>(m) - static_cast<unsigned long long>(t) +
                                      static_cast<unsigned long long>(c));
    }

    long long m_llTag = 0;
};

} // namespace zeq
