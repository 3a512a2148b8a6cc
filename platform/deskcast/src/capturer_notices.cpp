// What a capturer tells its sink besides frames: status changes, the size
// it captures (with capture event 3), the shared window's place, the
// windows an application share captures, and what tests raise. Notices
// travel on the capture thread, one at a time, outside the scene's mutex.
#include <algorithm>
#include <mutex>
#include <thread>

#include "capturer.h"
#include "scene.h"

namespace deskcast {

namespace {
constexpr int32_t kEventCapturedSizeChanged = 3;
}

// A std::thread that has ended but was not joined still counts as joinable, so this starts at most
// one thread until somebody joins it. Once m_bQuit is set no thread starts, which keeps a late
// notice from reviving a capturer that is shutting down.
void ShareCapturer::StartThreadLocked()
{
    if (!m_thread.joinable() && !m_bQuit)
        m_thread = std::thread([this] { CaptureLoop(); });
}

// Numbers grow by one and the notice goes to the back, so the queue stays in sequence order. With
// 4 queued so far the new notice becomes 5, and WaitForNoticeLocked given that 5 returns once
// m_uNoticesDone reaches it.
uint64_t ShareCapturer::QueueNoticeLocked(Notice notice)
{
    notice.sequence = ++m_uNoticesQueued;
    m_notices.push_back(std::move(notice));
    StartThreadLocked();
    m_wake.notify_all();
    return m_uNoticesQueued;
}

// Callers release the scene's mutex first: it is not recursive, so a sink calling back into
// anything that locks it would otherwise block itself.
void ShareCapturer::CallSink(zeq::IShareCaptureEngineSink* sink, Notice& notice)
{
    switch (notice.kind) {
    case Notice::Status:
        sink->OnCaptureStatusChanged(static_cast<zeq::SHARE_CAPTURE_ENGINE_STATUS>(notice.a));
        break;
    case Notice::Error:
        sink->OnError(notice.a);
        break;
    case Notice::Event:
        sink->OnCaptureEvent(static_cast<zeq::ZeqShareCaptureEvent>(notice.a), notice.b, notice.detail);
        break;
    case Notice::DisplaySize: {
        zeq::TAVSize size{notice.a, notice.b};
        sink->OnCaptureDisplaySizeChanged(size);
        break;
    }
    case Notice::Position:
        sink->OnCapturePositionChanged(notice.a, notice.b, notice.c, notice.d);
        break;
    case Notice::Windows:
        // With nullWindows the sink gets a null pointer beside the count in a, which may be
        // non-zero. An ordinary empty list arrives as null with count 0.
        sink->OnCapturedWindowChanged(
            notice.nullWindows || notice.windows.empty() ? nullptr : notice.windows.data(),
            notice.nullWindows ? static_cast<uint32_t>(notice.a) : static_cast<uint32_t>(notice.windows.size()));
        break;
    default:
        break;
    }
}

// The lock is dropped around each sink call, so both loop conditions are tested afresh each time:
// the sink may have caused more notices or a quit.
void ShareCapturer::DeliverNoticesLocked(std::unique_lock<std::mutex>& lock)
{
    const std::thread::id self = std::this_thread::get_id();
    while (!m_notices.empty() && !m_bQuit) {
        // Moved out before unlocking, because other threads may push to the queue during the call.
        Notice notice = std::move(m_notices.front());
        m_notices.pop_front();
        // Without a sink the notice is dropped but still counted as done below, so a waiter is not
        // left hanging.
        if (zeq::IShareCaptureEngineSink* sink = m_pSink) {
            m_sinkCallers.push_back(self);
            lock.unlock();
            CallSink(sink, notice);
            lock.lock();
            auto it = std::find(m_sinkCallers.begin(), m_sinkCallers.end(), self);
            if (it != m_sinkCallers.end())
                m_sinkCallers.erase(it);
        }
        // Set after the sink has returned, so reaching a number means that call is over, not just
        // begun.
        m_uNoticesDone = notice.sequence;
        m_sinkIdle.notify_all();
    }
}

void ShareCapturer::WaitForNoticesLocked(std::unique_lock<std::mutex>& lock)
{
    // The capture thread is the one that advances m_uNoticesDone, so waiting on it here would
    // never end. Without a thread nothing would deliver.
    if (!m_thread.joinable() || m_thread.get_id() == std::this_thread::get_id())
        return;
    WaitForNoticeLocked(lock, m_uNoticesQueued);
}

void ShareCapturer::WaitForNoticeLocked(std::unique_lock<std::mutex>& lock, uint64_t sequence)
{
    ++m_iNoticeWaiters;
    // Quitting also ends the wait, so returning does not prove that the notice was delivered.
    m_sinkIdle.wait(lock, [&] { return m_uNoticesDone >= sequence || m_bQuit; });
    --m_iNoticeWaiters;
    // Wakes the waiters on m_sinkIdle again, now that m_iNoticeWaiters has dropped.
    m_sinkIdle.notify_all();
}

void ShareCapturer::ReportCapturedSizeLocked(int32_t width, int32_t height)
{
    if (width == m_iReportedWidth && height == m_iReportedHeight)
        return;
    m_iReportedWidth = width;
    m_iReportedHeight = height;
    Notice size;
    size.kind = Notice::DisplaySize;
    size.a = width;
    size.b = height;
    static_cast<void>(QueueNoticeLocked(std::move(size)));
    Notice event;
    event.kind = Notice::Event;
    event.a = kEventCapturedSizeChanged;
    // Width goes in the upper 16 bits and height in the lower: 1920 x 1080 gives 0x07800438. The
    // height must stay below 65536 or it would run into the width.
    event.b = static_cast<int32_t>((static_cast<uint32_t>(width) << 16) | static_cast<uint32_t>(height));
    static_cast<void>(QueueNoticeLocked(std::move(event)));
}

// Compares the scene with what was last reported and queues the differences, so repeated calls on
// an unchanged scene add nothing.
void ShareCapturer::ObserveSceneLocked()
{
    Scene& scene = TheScene();
    if (m_eType == zeq::ZeqShareTypeWindow && !m_sharedWindows.empty()) {
        const Window* shared = nullptr;
        // Follows the first shared handle that still exists; the pointer ends up null only when
        // none of them does.
        for (int64_t handle : m_sharedWindows)
            if ((shared = scene.FindWindow(handle)) != nullptr)
                break;
        if (shared) {
            // Losing the window counts as a failure only after it was found once, so a handle that
            // never existed does not fail the capture here.
            m_bSharedWindowSeen = true;
            const zeq::TAVRect& r = shared->rect;
            // The flag makes the first sighting count as a change, whatever the stored rectangle
            // holds.
            const bool same = m_bPositionReported && r.left == m_rcReportedPosition.left &&
                              r.top == m_rcReportedPosition.top && r.right == m_rcReportedPosition.right &&
                              r.bottom == m_rcReportedPosition.bottom;
            if (!same) {
                m_bPositionReported = true;
                m_rcReportedPosition = r;
                Notice position;
                position.kind = Notice::Position;
                position.a = r.left;
                position.b = r.top;
                // The sink gets width and height instead of the far edges: {100, 100, 900, 700} is
                // sent as 100, 100, 800, 600.
                position.c = r.right - r.left;
                position.d = r.bottom - r.top;
                static_cast<void>(QueueNoticeLocked(std::move(position)));
            }
        } else if (m_bSharedWindowSeen && (m_eStatus == zeq::SHARE_CAPTURE_ENGINE_STATUS_CAPTURING ||
                                           m_eStatus == zeq::SHARE_CAPTURE_ENGINE_STATUS_PAUSED)) {
            // The only window it shared is gone: the capture has failed.
            m_bSharedWindowSeen = false;
            m_eStatus = zeq::SHARE_CAPTURE_ENGINE_STATUS_FAILED;
            Notice status;
            status.a = zeq::SHARE_CAPTURE_ENGINE_STATUS_FAILED;
            static_cast<void>(QueueNoticeLocked(std::move(status)));
        }
    }
    if (m_eType == zeq::ZeqShareTypeApplication) {
        // A set, since a process may be listed both directly and as an application source.
        std::set<uint32_t> processes(m_sharedProcesses.begin(), m_sharedProcesses.end());
        for (const auto& source : m_vecSources)
            if (source.first == zeq::ShareSourceTypeApplication)
                processes.insert(static_cast<uint32_t>(source.second));
        std::vector<const Window*> order;
        for (const Window& w : scene.windows)
            if (processes.count(w.processId))
                order.push_back(&w);
        // Back to front. A mere change in stacking alters the list and is therefore reported too.
        std::sort(order.begin(), order.end(), [](const Window* a, const Window* b) { return a->zOrder < b->zOrder; });
        std::vector<long> handles;
        for (const Window* w : order)
            handles.push_back(static_cast<long>(w->handle));
        // The flag lets an empty first list go out as well, although it may equal the stored one.
        if (!m_bWindowsReported || handles != m_reportedWindows) {
            m_bWindowsReported = true;
            m_reportedWindows = handles;
            Notice windows;
            windows.kind = Notice::Windows;
            windows.windows = std::move(handles);
            static_cast<void>(QueueNoticeLocked(std::move(windows)));
        }
    }
}

// Either queues the notice and waits for it, or calls the sink right on the calling thread. The
// queued way must not be used from the capture thread, which would wait for itself.
int32_t ShareCapturer::RaiseNotice(std::unique_lock<std::mutex>& lock, const Notice& notice, bool onCaptureThread)
{
    if (!m_pSink || m_bQuit)
        return -1;
    if (onCaptureThread) {
        WaitForNoticeLocked(lock, QueueNoticeLocked(notice));
        return 0;
    }
    const std::thread::id self = std::this_thread::get_id();
    zeq::IShareCaptureEngineSink* sink = m_pSink;
    m_sinkCallers.push_back(self);
    lock.unlock();
    Notice copy = notice;
    CallSink(sink, copy);
    lock.lock();
    // One entry is removed per call. A thread that raised a notice from inside another sink call
    // is listed twice, and its outer call must stay counted.
    auto it = std::find(m_sinkCallers.begin(), m_sinkCallers.end(), self);
    if (it != m_sinkCallers.end())
        m_sinkCallers.erase(it);
    m_sinkIdle.notify_all();
    // Destroyed from inside the sink's call: it goes now.
    if (m_bDeleteOnExit && m_sinkCallers.empty() && self != m_captureThreadId) {
        // No member may be touched after this, and the caller gets its lock back released.
        lock.unlock();
        delete this;
    }
    return 0;
}

} // namespace deskcast
