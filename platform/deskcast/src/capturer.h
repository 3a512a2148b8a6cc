#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "capture_statistics.h"
#include "scene.h"
#include "zeq/ZeqShareFramework.h"

namespace deskcast {

// The code a test made the next SetSink(null) of a capturer answer (the
// refusal is used up); 0 when none is armed.
[[nodiscard]] int32_t TakeSinkWithdrawalRefusal();

// One capturer of the framework. It keeps the targets and settings it is
// given and acts on them (deskcast/testing.h lists what each does, and
// what it refuses), answers its queries from them and records every call
// in a journal that tests read. All of it is guarded by the scene's mutex. Once started it captures
// its target on a thread of its own, paced by its frame rate, and hands
// every frame to its sink. Stop, SetSink(null) and its destruction return
// only when no sink call runs (except a call of the thread that asks).
class ShareCapturer : public zeq::IShareCaptureEngine {
public:
    explicit ShareCapturer(zeq::ZeqShareType type);
    ~ShareCapturer() override;

    int32_t AddShareSource(zeq::IShareSource* source) override;
    int32_t RemoveShareSource(zeq::IShareSource* source) override;
    int32_t Start() override;
    int32_t Stop() override;
    int32_t Pause() override;
    int32_t Resume() override;
    int32_t SetSink(zeq::IShareCaptureEngineSink* sink) override;
    int32_t SetCaptureFps(uint32_t fps) override;
    int32_t SetCaptureMaxFrameSize(uint32_t width, uint32_t height) override;
    int32_t AddSharedWindow(void* window) override;
    int32_t RemoveSharedWindow(void* window) override;
    int32_t AddUnSharedWindow(void* window) override;
    int32_t RemoveUnSharedWindow(void* window) override;
    int32_t AddTesqaAnnotationWindow(void* window) override;
    int32_t RemoveTesqaAnnotationWindow(void* window) override;
    int32_t AddTesqaAnnotationWindowByClassName(const char* className) override;
    int32_t RemoveTesqaAnnotationWindowByClassName(const char* className) override;
    int32_t AddTesqaAnnotationProcess(uint32_t processId) override;
    int32_t RemoveTesqaAnnotationProcess(uint32_t processId) override;
    int32_t AddTransparentWindow(void* window) override;
    int32_t RemoveTransparentWindow(void* window) override;
    int32_t AddTransparentWindowByClassName(const char* className) override;
    int32_t RemoveTransparentWindowByClassName(const char* className) override;
    int32_t AddSharedProcess(uint32_t processId) override;
    int32_t RemoveSharedProcess(uint32_t processId) override;
    int32_t AddUnSharedProcess(uint32_t processId) override;
    int32_t RemoveUnSharedProcess(uint32_t processId) override;
    int32_t SelectSharedDisplay(uint32_t displayId) override;
    int32_t SelectSharedDisplay(const char* displayName) override;
    int32_t SetShareableContentFilterSeq(uint64_t sequence) override;
    int32_t SetCaptureMode(uint32_t mode) override;
    int32_t SetBackgroundColor(int32_t colour) override;
    zeq::ZeqShareType GetShareType() override { return m_eType; }
    zeq::SHARE_CAPTURE_ENGINE_STATUS GetStatus() override;
    int32_t GetStatistics(zeq::_tagScreenShareCaptureStatistics& stats) override;
    bool IsApplicationShared(uint32_t processId) override;
    bool IsWindowShared(void* window) override;
    bool IsDisplayShared(uint32_t displayId) override;
    int32_t GetSharedAppCount(uint32_t* count) override;
    int32_t GetShareableContentFilterSeq(uint64_t* sequence) override;
    int32_t SetCaptureThreadCount(uint32_t count) override;
    int32_t SetOption(int32_t id, void* value, uint32_t size) override;
    int32_t ShareConfig(zeq::ZeqShareConfigOption option, void* value, uint32_t size) override;
    int32_t CopySharedRegionForRemoteControl(void** region) override;
    int32_t GetShareHostCrashReport(char* buffer, uint32_t size) override;
    int32_t SelectSharedPortion(zeq::TAVRect* portion) override;
    int32_t InitConfig(uint32_t callId, zeq::ZeqSessionType sessionType, int32_t value) override;

    // Test controls; the scene's mutex is taken by the callers.
    std::string JournalLocked() const;
    bool SettingLocked(const std::string& name, int64_t& value) const;
    void ForceStatusLocked(zeq::SHARE_CAPTURE_ENGINE_STATUS status) { m_eStatus = status; }
    // Captures one frame of the capturer's target into a buffer of
    // `factory` (pixel memory of its own without one) and hands it to the
    // sink on the caller's thread. Takes the scene's mutex itself, and not
    // during the sink's call. 0 once the sink returned (or a duplicate was
    // skipped); -1 without a sink or anything to capture.
    // `paced`: a frame of the capture thread, taken only while the capturer
    // captures and manual frames are off.
    int32_t CaptureOneFrame(zeq::ShareFrameBufferFactory* factory, bool paced = false);
    // Ends the capture thread and deletes the capturer, which has left the
    // live list: at once, or, asked on the capture thread itself, when that
    // thread is back from the sink.
    static void Destroy(ShareCapturer* capturer, std::unique_lock<std::mutex>& lock);
    // Wakes the capture thread to look at its state again.
    void WakeLocked() { m_wake.notify_all(); }
    // What the capturer reports as its measured frame rate and load flag
    // instead of what it measures (while `set`).
    void SetStatisticsOverrideLocked(const StatisticsOverride& values) { m_statisticsOverride = values; }

    // What the capturer tells its sink besides frames.
    struct Notice {
        enum Kind { Status = 0, Error = 1, Event = 2, DisplaySize = 3, Position = 4, Windows = 5 };
        int kind = Status;
        int32_t a = 0, b = 0, c = 0, d = 0;
        void* detail = nullptr;
        std::vector<long> windows;
        bool nullWindows = false; // the array handed over is null
        uint64_t sequence = 0;
    };
    // Queues `notice` for the capture thread (started when there is none);
    // its sequence number.
    uint64_t QueueNoticeLocked(Notice notice);
    // Raises `notice` on the calling thread, or on the capture thread, and
    // returns once the sink is back; -1 without a sink. `lock` holds the
    // scene's mutex, under which the caller found the capturer live, so that
    // it cannot be destroyed in between; it is let go while the sink runs.
    int32_t RaiseNotice(std::unique_lock<std::mutex>& lock, const Notice& notice, bool onCaptureThread);

private:
    // Records a call and answers `result`.
    int32_t Note(const std::string& entry, int32_t result = 0);
    bool HasTargetLocked() const;
    // Moves from one of `from` to `to` (with something to capture when
    // `needsTarget`); the framework's "nothing done" otherwise. With
    // `startsOver` the capture counts from zero with a whole first frame.
    int32_t Transition(const char* call, std::initializer_list<zeq::SHARE_CAPTURE_ENGINE_STATUS> from,
                       zeq::SHARE_CAPTURE_ENGINE_STATUS to, bool needsTarget = false, bool startsOver = false);
    void ReleaseSourcesLocked();
    void CaptureLoop();
    // Waits until no other thread is inside a sink call.
    void WaitForSinkCallsLocked(std::unique_lock<std::mutex>& lock);
    // Waits until the notice numbered `sequence` is told, or the capturer
    // quits.
    void WaitForNoticeLocked(std::unique_lock<std::mutex>& lock, uint64_t sequence);
    // The picture of the target in screen pixels; false with nothing to
    // capture.
    bool ComposeLocked(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height);
    // Scales the picture down to the maximum frame size, keeping its
    // aspect ratio.
    void FitLocked(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) const;
    bool OptionOnLocked(int32_t id) const;
    // 0 when option `id` can take the value; the failure it answers
    // otherwise.
    [[nodiscard]] int32_t CheckOptionLocked(int32_t id, const uint8_t* bytes, uint32_t size) const;
    // The most windows that may be excluded; 0 for no limit.
    [[nodiscard]] int32_t ExcludedWindowLimitLocked() const;
    // How many workers paint a frame: the thread count, at least 1.
    [[nodiscard]] uint32_t CaptureWorkersLocked() const;
    // The windows a frame shows, back to front: the target's, without the
    // excluded windows and the windows of the excluded processes.
    [[nodiscard]] std::vector<const Window*> PaintedWindowsLocked(const Window* alone,
                                                                  const std::set<uint32_t>& processes) const;
    // Paints the rows of `area` into `pixels` over `backdrop`.
    void PaintLocked(std::vector<uint32_t>& pixels, const zeq::TAVRect& area, uint32_t backdrop,
                     const std::vector<const Window*>& order) const;
    // Compares the scene with what the sink was last told of (the shared
    // window's place, the windows an application share captures, whether
    // the shared window still exists) and queues what changed.
    void ObserveSceneLocked();
    void ReportCapturedSizeLocked(int32_t width, int32_t height);
    // Tells the sink every queued notice, one at a time, outside the lock.
    void DeliverNoticesLocked(std::unique_lock<std::mutex>& lock);
    void WaitForNoticesLocked(std::unique_lock<std::mutex>& lock);
    static void CallSink(zeq::IShareCaptureEngineSink* sink, Notice& notice);
    void StartThreadLocked();
    // The capture frame rate: the one set, or 5 before one was.
    int64_t CaptureRateLocked() const;

    const zeq::ZeqShareType m_eType;
    zeq::SHARE_CAPTURE_ENGINE_STATUS m_eStatus = zeq::SHARE_CAPTURE_ENGINE_STATUS_STOPPED;
    std::vector<std::string> m_journal;
    zeq::IShareCaptureEngineSink* m_pSink = nullptr;
    bool m_bConfigured = false;
    uint32_t m_uCallId = 0;
    int32_t m_iSessionType = 0;
    int32_t m_iConfigValue = 0;
    std::vector<std::pair<int32_t, uint64_t>> m_vecSources; // held in the scene
    std::set<int64_t> m_sharedWindows, m_unsharedWindows, m_transparentWindows;
    std::set<uint32_t> m_sharedProcesses, m_unsharedProcesses;
    bool m_bDisplaySelected = false;
    uint32_t m_uDisplayId = 0;
    bool m_bPortionSelected = false;
    zeq::TAVRect m_rcPortion{0, 0, 0, 0};
    uint64_t m_uFilterSeq = 0;
    std::map<std::string, int64_t> m_settings; // mode, background, fps, ...
    std::map<int32_t, std::vector<uint8_t>> m_options;
    std::map<int32_t, std::vector<uint8_t>> m_shareConfig;
    // The previous frame, for the update rectangle of the next.
    std::vector<uint32_t> m_lastFrame;
    int32_t m_iLastWidth = 0, m_iLastHeight = 0;
    uint32_t m_uFrameCount = 0;
    // How many workers painted the last frame.
    uint32_t m_uLastWorkers = 0;

    std::thread m_thread;
    std::condition_variable m_wake;
    std::condition_variable m_sinkIdle;
    // The threads inside a sink call now.
    std::vector<std::thread::id> m_sinkCallers;
    // Threads waiting for a notice to be told; the capturer is not
    // destroyed under them.
    int m_iNoticeWaiters = 0;
    std::thread::id m_captureThreadId;
    bool m_bQuit = false;
    bool m_bDeleteOnExit = false;
    bool m_bKeyFrame = false;
    // Statistics of the delivered frames.
    uint64_t m_uCaptured = 0;
    std::chrono::steady_clock::time_point m_firstCapture, m_lastCapture;
    int32_t m_iCapturedWidth = 0, m_iCapturedHeight = 0;
    // Notices waiting for the capture thread, and what was last told.
    std::deque<Notice> m_notices;
    uint64_t m_uNoticesQueued = 0, m_uNoticesDone = 0;
    int32_t m_iReportedWidth = 0, m_iReportedHeight = 0;
    bool m_bPositionReported = false;
    zeq::TAVRect m_rcReportedPosition{0, 0, 0, 0};
    bool m_bWindowsReported = false;
    std::vector<long> m_reportedWindows;
    bool m_bSharedWindowSeen = false;
    StatisticsOverride m_statisticsOverride;
};

} // namespace deskcast
