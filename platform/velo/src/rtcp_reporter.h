#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace velo {

// The thread that sends a session's reports: the first within the first
// second, then about once a second, each wait drawn anew (RFC 3550 §6.2,
// §6.3.5). `report` runs on the thread with no lock of the reporter held.
class CRtcpReporter {
public:
    explicit CRtcpReporter(std::function<void()> report);
    ~CRtcpReporter() { Stop(); }
    CRtcpReporter(const CRtcpReporter&) = delete;
    CRtcpReporter& operator=(const CRtcpReporter&) = delete;

    // Once this returns no report starts any more; a report under way is
    // waited for, except from inside the report itself (whose owner may go
    // from there): the thread then ends when the report returns, and the
    // report must touch nothing of its owner after the step that let it go.
    void Stop();

private:
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        bool bStop = false;
    };
    static void Run(const std::shared_ptr<State>& state, const std::function<void()>& report, uint64_t seed);

    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

} // namespace velo
