#pragma once
#include <mutex>

namespace kodo {

// The sink a filter reports to. A report runs under the slot's lock, so a
// caller that sets another sink (or none) returns only once no report on
// the old one runs; the filter's own thread may change it while reporting.
template <class Sink>
class CFilterSinkSlot {
public:
    void Set(Sink* sink)
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_pSink = sink;
    }
    bool Has()
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return m_pSink != nullptr;
    }
    // Calls `report` with the sink; false (and no call) without one.
    template <class Report>
    bool Call(Report&& report)
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (!m_pSink)
            return false;
        report(*m_pSink);
        return true;
    }

private:
    std::recursive_mutex m_mutex;
    Sink* m_pSink = nullptr;
};

} // namespace kodo
