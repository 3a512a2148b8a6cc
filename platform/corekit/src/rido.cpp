/*
 * Counts initializations of the framework against its cleanups, and writes enter and leave lines
 * for traced functions. The cleanup that takes the count from 1 to 0 also runs the singleton
 * clean-up.
 */
#include "corekit/rido.h"

#include <atomic>

#include "corekit/singleton.h"
#include "corekit/testing.h"
#include "corekit/trace.h"

namespace corekit {

namespace {
std::atomic<int> g_ridoDepth{0};

constexpr unsigned long kTracerLevel = 2;

bool TracerLevelWanted()
{
    const int mask = get_external_trace_mask();
    return mask >= 0 && static_cast<unsigned long>(mask) >= kTracerLevel;
}
} // namespace

void RkRidoInit()
{
    testing::RecordCall("corekit::RkRidoInit");
    g_ridoDepth.fetch_add(1);
}

void RkRidoCleanup()
{
    testing::RecordCall("corekit::RkRidoCleanup");
    int depth = g_ridoDepth.load();
    // Never goes below 0. A failed exchange reloads `depth`, so after the loop it holds the count
    // from before this call's own decrement: 1 just for the caller that reached 0, and 0 for a
    // cleanup without an init.
    while (depth > 0 && !g_ridoDepth.compare_exchange_weak(depth, depth - 1)) {
    }
    // The last cleanup takes the singletons down with the framework.
    if (depth == 1)
        RkRunSingletonCleanUp();
}

CRkRidoFuncTracer::CRkRidoFuncTracer(bool enabled, const char* module, std::string function, const std::string& args)
    : m_bEnabled(enabled), m_pszModule(module ? module : "COREKIT"), m_function(std::move(function))
{
    if (m_bEnabled && TracerLevelWanted())
        rido_trace_write(kTracerLevel, m_pszModule, ("Enter: " + m_function + args).c_str());
}

CRkRidoFuncTracer::~CRkRidoFuncTracer()
{
    // The mask is read again, so a change during the function can leave an enter line without its
    // leave line.
    if (m_bEnabled && TracerLevelWanted())
        rido_trace_write(kTracerLevel, m_pszModule, ("Leave: " + m_function).c_str());
}

namespace testing {
int RidoInitDepth() { return g_ridoDepth.load(); }
} // namespace testing

} // namespace corekit
