#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ZeqMediaSyncController.h"
#include "corekit/testing.h"

namespace zeqtest {

// The wall clock the sync controller reads, in milliseconds.
inline void SetWallClockMs(uint64_t ms) { corekit::testing::SetMockTime(ms * 1000ULL); }

inline std::string Hex(const void* p)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%lx", reinterpret_cast<unsigned long>(p));
    return buf;
}

// The object suffix that ends the lines of object methods.
inline std::string ThisSuffix(const void* p) { return " [this=" + Hex(p) + "]"; }

// A controller with the one reference its creator takes.
class ControllerRef {
public:
    ControllerRef() : m_p(new zeq::CZeqMediaSyncController()) { m_p->AddRef(); }
    ~ControllerRef() { m_p->Release(); }
    ControllerRef(const ControllerRef&) = delete;
    ControllerRef& operator=(const ControllerRef&) = delete;

    zeq::IZeqMediaSyncController* operator->() const { return m_p; }
    zeq::IZeqMediaSyncController* get() const { return m_p; }
    const void* address() const { return m_p; }

private:
    zeq::CZeqMediaSyncController* m_p;
};

inline zeq::_tagSyncStatistics StatsOf(zeq::IZeqMediaSyncController* c)
{
    zeq::_tagSyncStatistics s{};
    c->GetStatistics(s);
    return s;
}

// Texts of the captured lines whose text starts with `prefix`.
inline std::vector<std::string> LinesStartingWith(const corekit::testing::TraceCapture& capture,
                                                  const std::string& prefix)
{
    std::vector<std::string> out;
    for (const auto& line : capture.Lines())
        if (line.text.compare(0, prefix.size(), prefix) == 0)
            out.push_back(line.text);
    return out;
}

} // namespace zeqtest
