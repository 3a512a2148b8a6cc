/*
 * Runs a session's report callback on its own thread at randomly spaced intervals until Stop.
 * Reporter and thread share one State, whose mutex guards bStop and whose condition variable cuts
 * a wait short. The test hold skips reports while the thread goes on drawing waits.
 */
#include "rtcp_reporter.h"

#include <atomic>
#include <chrono>
#include <random>

#include "velo/rtcp_testing.h"

namespace velo {

namespace {
constexpr double kReportIntervalMs = 1000.0;
std::atomic<bool> g_held{false};
std::atomic<uint64_t> g_seed{0x2545F4914F6CDD1Dull};
} // namespace

void testing::HoldRtcpReports(bool hold) { g_held.store(hold); }
bool testing::RtcpReportsHeld() { return g_held.load(); }

uint32_t testing::RtcpReportIntervalMs(double uniform, bool first)
{
    // Clamped, the factor runs from 0.5 to 1.5: a draw of 0.25 gives 750 ms, or 375 ms before the
    // first report.
    const double factor = 0.5 + (uniform < 0 ? 0 : uniform > 1 ? 1 : uniform);
    const double interval = kReportIntervalMs * factor * (first ? 0.5 : 1.0);
    return static_cast<uint32_t>(interval);
}

CRtcpReporter::CRtcpReporter(std::function<void()> report) : m_state(std::make_shared<State>())
{
    // fetch_add hands each reporter a different base, so two built on the same clock tick still
    // get different seeds.
    const uint64_t seed = g_seed.fetch_add(0x9E3779B97F4A7C15ull) ^
                          static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    // The thread holds the state and the report function of its own, so
    // that it may outlive the reporter after a Stop from inside a report.
    m_thread = std::thread(&CRtcpReporter::Run, m_state, std::move(report), seed);
}

void CRtcpReporter::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->bStop = true;
    }
    m_state->wake.notify_all();
    if (!m_thread.joinable())
        return;
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    else
        m_thread.join();
}

void CRtcpReporter::Run(const std::shared_ptr<State>& state, const std::function<void()>& report, uint64_t seed)
{
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    bool first = true;
    for (;;) {
        const auto wait = std::chrono::milliseconds(testing::RtcpReportIntervalMs(uniform(random), first));
        {
            std::unique_lock<std::mutex> lock(state->mutex);
            if (state->wake.wait_for(lock, wait, [&] { return state->bStop; }))
                return;
        }
        // `first` stays true while held, so the first report after a release still follows a
        // halved wait.
        if (g_held.load())
            continue;
        first = false;
        report();
        std::lock_guard<std::mutex> lock(state->mutex);
        if (state->bStop)
            return;
    }
}

} // namespace velo
