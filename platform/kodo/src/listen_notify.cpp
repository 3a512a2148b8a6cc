// The listen channel's play decisions and its reports: it asks the sync
// view before it delivers a picture (drop, play or hold), tells it the
// queue depth, the NTP-known state, render jitter and asks whether audio
// waits for video; it reports key-frame loss and its time-out, decoded and
// rendered size changes, render indications and blocked rendering to the
// notify sink, and asks for key frames. Everything here runs on the decode road (under
// m_decodeMutex); the sink and view are called with no other lock held.
#include <cstdlib>
#include <cstring>

#include "listen_channel.h"
#include "listen_controls.h"
#include "velo/VELOMediaData.h"

namespace kodo {

namespace {

// Decides for each decoded picture whether it is played, held or dropped, and tells the notify
// sink and the sync view what happens on the way. Arriving packets refresh the stream facts and
// check the deadlines; pictures go through the sync view's answer to Play, which delivers them and
// updates the blocked state and the jitter. State shared with the application is read or changed
// in short sections under m_mutex, and the outside call follows after the lock is released,
// because that mutex is not recursive and a callee may come back into the channel. Calls from
// other threads join the same road through OnDecodeRoad.
constexpr uint32_t kRtpClockHz = 90000;
// Counted from the first loss of a series: a loss at 10000 ms times out at 13000 ms unless a key
// frame comes before.
constexpr uint64_t kKeyFrameTimeoutMs = 3000;
constexpr uint64_t kDefaultBlockThresholdMs = 2000;
constexpr int32_t kParamBlockThreshold = 9;
constexpr uint64_t kParamDecodeSize = 4;
constexpr uint64_t kParamRenderSize = 5;
// Only these two answers are special; any other answer plays the picture.
constexpr int32_t kPlayDrop = 0;
constexpr int32_t kPlayHold = 2;
// Weight of a new render-interval deviation in the jitter (RFC 3550 style).
constexpr double kJitterGain = 1.0 / 16.0;

// Width in the low half, height in the high half: 640x360 gives 0x01680280. Each is cut to 16
// bits.
uint32_t PackSize(uint32_t width, uint32_t height) { return (width & 0xFFFFu) | ((height & 0xFFFFu) << 16); }

} // namespace

// Copies plain values, so the facts stay valid after the media data and its CSI list are gone. A
// missing list gives a csi of 0.
CListenChannel::PacketFacts CListenChannel::FactsOf(const velo::VELOMediaData& data)
{
    PacketFacts facts{};
    facts.ssrc = data.uSSRC;
    facts.csi = data.bHasCSI && data.pCSI ? data.pCSI[0] : 0;
    facts.rtpTimestamp = data.uRTPTimestamp;
    facts.mediaMs = data.uTimestampMs;
    // The stack names the codec of a payload type whose clock it knows.
    facts.clockKnown = data.uCodecType != 0;
    facts.ntpKnown = data.bNtpTimeKnown != 0;
    return facts;
}

IVyrVideoListenChannelNotifySink* CListenChannel::CurrentSink()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pSink;
}

IAVSyncListenController* CListenChannel::CurrentSync()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pSync;
}

uint64_t CListenChannel::FrameMs(uint32_t timestamp) const
{
    // The stack's own media time is used only when the latest packet carries this very timestamp,
    // since m_facts describes that packet alone.
    if (m_bHaveFacts && m_facts.clockKnown && m_facts.rtpTimestamp == timestamp)
        return m_facts.mediaMs;
    // Widened to 64 bits before the multiplication, which would overflow 32 bits from a timestamp
    // of 4,294,968 on. A timestamp of 180000 gives 2000 ms.
    return static_cast<uint64_t>(timestamp) * 1000 / kRtpClockHz;
}

// Counts the blocked time from Start, so a stream that gets packets but never shows a picture is
// reported as well. The indication is armed for the first picture played.
void CListenChannel::NoteStartedLocked()
{
    m_bIndicate = true;
    m_uBlockSinceMs = ListenNowMs();
    m_bPacketSinceBlockMark = false;
    m_bBlocked = false;
    m_report.renderBlocked = false;
    m_requests.Start();
}

void CListenChannel::NotePacket(const PacketFacts& facts)
{
    // Compared before m_facts is overwritten below. A first packet without NTP time is a change
    // but not reported; a first packet with it is, and so is each later switch in either
    // direction.
    const bool ntpChanged = !m_bHaveFacts || facts.ntpKnown != m_facts.ntpKnown;
    // Unknown until a packet says otherwise: only a known time is news.
    const bool report = ntpChanged && (m_bHaveFacts || facts.ntpKnown);
    m_facts = facts;
    m_bHaveFacts = true;
    IAVSyncListenController* sync = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bPacketSinceBlockMark = true;
        m_requests.NotePacket(ListenNowMs());
        sync = m_pSync;
        if (report && sync)
            m_report.ntpKnownReports.push_back(facts.ntpKnown);
    }
    // The pointer was read under the lock, but the call is made outside it. ntpKnownReports
    // already has the entry when the view is called.
    if (report && sync)
        (void)sync->SetNtpTimeRecoveredStatus(facts.ntpKnown);
    CheckDeadlines();
}

void CListenChannel::ReportDepth(size_t depth)
{
    // Only changes are passed on. The last depth starts at 0, so an empty queue at the beginning
    // is not reported.
    if (depth == m_uReportedDepth)
        return;
    m_uReportedDepth = depth;
    IAVSyncListenController* sync = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        sync = m_pSync;
        if (sync)
            m_report.bufferCounts.push_back(static_cast<uint32_t>(depth));
    }
    if (sync)
        (void)sync->SetReceivingBufferFrameCount(static_cast<uint32_t>(depth));
}

// `brokenBefore` is the depacketiser's count of broken units from before the step being judged; an
// unchanged count means that nothing new was lost.
void CListenChannel::NoteKeyFrameState(uint64_t brokenBefore)
{
    const bool waiting = m_depacketizer.WaitingForIdr();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // No longer waiting for an IDR means that one has arrived, which ends both the repeated
        // requests and the time-out.
        if (!waiting) {
            m_requests.NoteKeyFrame();
            m_uKeyFrameDeadlineMs = 0;
            m_report.keyFrameTimeoutAtMs = 0;
            return;
        }
        // Only a unit lost to a gap or a broken packet is news: the units
        // skipped while waiting for an IDR follow from it. A loss before the
        // first IDR counts as much as one after it.
        if (m_depacketizer.Counts().unitsBroken == brokenBefore)
            return;
        const uint64_t now = ListenNowMs();
        m_requests.NoteLoss(now);
        // Later losses do not push the deadline back: with losses at 1000 and 2500 ms it stays at
        // 4000 ms, so continuous loss cannot postpone the time-out for ever.
        if (m_uKeyFrameDeadlineMs == 0) {
            m_uKeyFrameDeadlineMs = now + kKeyFrameTimeoutMs;
            m_report.keyFrameTimeoutAtMs = m_uKeyFrameDeadlineMs;
        }
    }
    // Outside the block above, because the callee locks m_mutex itself.
    AskForKeyFrameIfDue(m_depacketizer.BrokenTimestamp());
}

void CListenChannel::AskForKeyFrameIfDue(uint32_t timestamp)
{
    bool due = false;
    bool fullIntra = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Both answers come from one locked section, so Start or another change under m_mutex
        // cannot fall between the due request and its kind.
        due = m_requests.TakeDue(ListenNowMs());
        fullIntra = m_requests.FullIntra();
    }
    if (due)
        RaiseKeyFrameLost(timestamp, fullIntra);
}

void CListenChannel::RaiseKeyFrameLost(uint32_t timestamp, bool fullIntra)
{
    IVyrVideoListenChannelNotifySink* sink = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        sink = m_pSink;
    }
    if (!sink)
        return;
    // Passed by reference for the sink to fill in; it stays false if the sink leaves it alone. The
    // report is updated only when a sink was there to be called.
    bool msync = false;
    (void)sink->OnKeyFrameLost(timestamp, m_facts.ssrc, fullIntra, msync);
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_report.keyFrameLostReports;
    m_report.lastMsync = msync;
}

// Decides under the lock, then calls out. Each event clears or sets its own state in the same
// section that detects it, so the next check does not raise it again.
void CListenChannel::CheckDeadlines()
{
    // A key frame still wanted is asked for again.
    AskForKeyFrameIfDue(m_bHaveFacts ? m_facts.rtpTimestamp : 0);
    const uint64_t now = ListenNowMs();
    bool timeout = false;
    bool block = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A deadline of 0 means none is running; it is set back to 0 here, and the next loss
        // starts a new one.
        if (m_uKeyFrameDeadlineMs && now >= m_uKeyFrameDeadlineMs) {
            m_uKeyFrameDeadlineMs = 0;
            m_report.keyFrameTimeoutAtMs = 0;
            timeout = true;
        }
        // Looked up at each check, so a new threshold takes effect with the next packet or tick
        // without a restart.
        auto it = m_report.params.find(kParamBlockThreshold);
        const uint64_t threshold = it != m_report.params.end() ? it->second.value : kDefaultBlockThresholdMs;
        m_report.blockThresholdMs = threshold;
        // Blocked means that packets came but no picture did: after a picture at 5000 ms and a
        // packet since, the default threshold is reached at 7000 ms. A stream that merely went
        // silent does not count. The test that `now` is not before the mark keeps the unsigned
        // difference from wrapping when the test clock is set back.
        if (m_bStarted.load() && !m_bBlocked && m_bPacketSinceBlockMark && now >= m_uBlockSinceMs &&
            now - m_uBlockSinceMs >= threshold) {
            m_bBlocked = true;
            m_report.renderBlocked = true;
            block = true;
        }
    }
    IVyrVideoListenChannelNotifySink* sink = nullptr;
    if (timeout && (sink = CurrentSink()) != nullptr)
        (void)sink->OnKeyFrameLostTimeout();
    if (block && (sink = CurrentSink()) != nullptr)
        (void)sink->OnRenderBlocked(m_facts.ssrc, true, m_facts.csi);
}

void CListenChannel::ReportSizes(uint32_t width, uint32_t height)
{
    const uint32_t decoded = PackSize(width, height);
    bool decodeChanged = false;
    bool renderChanged = false;
    uint32_t rendered = decoded;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Until a renderer has reported a size, the decoded size stands in for the rendered one,
        // and a change of resolution raises both notifications. Afterwards the two change
        // independently.
        if (m_report.renderSizeChanges > 0)
            rendered =
                PackSize(static_cast<uint32_t>(m_report.renderWidth), static_cast<uint32_t>(m_report.renderHeight));
        decodeChanged = decoded != m_report.decodeSizeReported;
        renderChanged = rendered != m_report.renderSizeReported;
        // Stored before the sink is called, so a nested call from the sink compares against the
        // new sizes.
        m_report.decodeSizeReported = decoded;
        m_report.renderSizeReported = rendered;
    }
    IVyrVideoListenChannelNotifySink* sink = nullptr;
    if (decodeChanged && (sink = CurrentSink()) != nullptr)
        (void)sink->OnListenParameterChanged(0, kParamDecodeSize, decoded);
    if (renderChanged && (sink = CurrentSink()) != nullptr)
        (void)sink->OnListenParameterChanged(0, kParamRenderSize, rendered);
}

void CListenChannel::OnPicture(const DecodedPicture& picture, uint32_t timestamp)
{
    const uint64_t frameMs = FrameMs(timestamp);
    // The held picture is asked about once more before a newer one goes out;
    // still held, the newer replaces it.
    if (m_bHolding && !RetryHeld()) {
        m_bHolding = false;
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_report.picturesDropped;
        m_report.holding = false;
    }
    IAVSyncListenController* sync = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        sync = m_pSync;
    }
    // With no sync view attached, each picture is played at once.
    int32_t answer = 1;
    if (sync) {
        answer = sync->DecidePlay(AV_SYNC_MEDIA_TYPE_VIDEO, AV_SYNC_ID_TYPE_SSRC, 0, frameMs);
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_report.syncAnswers[answer];
    }
    if (answer == kPlayDrop) {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_report.picturesDropped;
        return;
    }
    if (answer == kPlayHold) {
        m_held.width = picture.width;
        m_held.height = picture.height;
        // The copy is packed without padding. Chroma widths and heights round up, so 641x481 is
        // stored as a 641x481 luma plane and two chroma planes of 321x241.
        m_held.strides[0] = picture.width;
        m_held.strides[1] = (picture.width + 1) / 2;
        m_held.timestamp = timestamp;
        m_held.frameMs = frameMs;
        for (int plane = 0; plane < 3; ++plane) {
            const size_t bytes = static_cast<size_t>(plane == 0 ? m_held.strides[0] : m_held.strides[1]);
            const size_t rows = static_cast<size_t>(plane == 0 ? picture.height : (picture.height + 1) / 2);
            const int fromStride = picture.strides[plane == 0 ? 0 : 1];
            m_held.planes[plane].resize(bytes * rows);
            // Copied row by row because the decoder's stride can be wider than the picture: with a
            // width of 640 and a stride of 704, the last 64 bytes of each row are skipped.
            for (size_t y = 0; y < rows; ++y)
                std::memcpy(m_held.planes[plane].data() + y * bytes,
                            picture.planes[plane] + y * static_cast<size_t>(fromStride), bytes);
        }
        m_bHolding = true;
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_report.picturesHeld;
        m_report.holding = true;
        return;
    }
    Play(picture, timestamp, frameMs);
}

// True when nothing is held any more (played or dropped).
bool CListenChannel::RetryHeld()
{
    if (!m_bHolding)
        return true;
    IAVSyncListenController* sync = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        sync = m_pSync;
    }
    int32_t answer = 1;
    if (sync) {
        // Asks with the held picture's own media time, not that of the picture now arriving.
        answer = sync->DecidePlay(AV_SYNC_MEDIA_TYPE_VIDEO, AV_SYNC_ID_TYPE_SSRC, 0, m_held.frameMs);
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_report.syncAnswers[answer];
    }
    if (answer == kPlayHold)
        return false;
    // Cleared before Play, which calls renderers and the sink, so the picture no longer counts as
    // held while it goes out.
    m_bHolding = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_report.holding = false;
        if (answer == kPlayDrop)
            ++m_report.picturesDropped;
    }
    if (answer != kPlayDrop) {
        // Borrows the buffers of m_held without copying, so m_held must stay unchanged until Play
        // returns. OnPicture writes to it only after this call is over.
        DecodedPicture picture{};
        for (int plane = 0; plane < 3; ++plane)
            picture.planes[plane] = m_held.planes[plane].data();
        picture.strides[0] = m_held.strides[0];
        picture.strides[1] = m_held.strides[1];
        picture.width = m_held.width;
        picture.height = m_held.height;
        Play(picture, m_held.timestamp, m_held.frameMs);
    }
    return true;
}

void CListenChannel::Play(const DecodedPicture& picture, uint32_t timestamp, uint64_t frameMs)
{
    DeliverPicture(picture, timestamp);
    // Read after the delivery, so the time renderers spend is part of the measured interval and of
    // the jitter.
    const uint64_t now = ListenNowMs();
    bool unblocked = false;
    bool indicate = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_report.picturesDelivered;
        // The blocked time starts again here, and a new packet has to arrive before it can count.
        m_uBlockSinceMs = now;
        m_bPacketSinceBlockMark = false;
        if (m_bBlocked) {
            m_bBlocked = false;
            m_report.renderBlocked = false;
            unblocked = true;
            // The picture that ends a blocked phase is indicated like the first one after Start.
            m_bIndicate = true;
        }
        indicate = m_bIndicate;
        m_bIndicate = false;
        if (indicate)
            ++m_report.renderIndications;
    }
    // The deviation of the render interval from the media interval.
    if (m_bDeliveredOnce) {
        // Converted to double before subtracting, so a media time that jumps back gives a negative
        // interval instead of a huge unsigned one. If 50 ms passed between two pictures whose
        // media times are 33 ms apart, the deviation is 17, and a jitter of 0 rises to 1.0625,
        // reported as 1.
        const double rendered = static_cast<double>(now) - static_cast<double>(m_uLastDeliverMs);
        const double media = static_cast<double>(frameMs) - static_cast<double>(m_uLastFrameMs);
        m_fJitterMs += (std::abs(rendered - media) - m_fJitterMs) * kJitterGain;
    }
    m_bDeliveredOnce = true;
    m_uLastDeliverMs = now;
    m_uLastFrameMs = frameMs;
    const auto jitter = static_cast<uint32_t>(m_fJitterMs);
    IVyrVideoListenChannelNotifySink* sink = nullptr;
    if (unblocked && (sink = CurrentSink()) != nullptr)
        (void)sink->OnRenderBlocked(m_facts.ssrc, false, m_facts.csi);
    if (indicate && (sink = CurrentSink()) != nullptr)
        (void)sink->OnRenderIndication(m_facts.ssrc);
    const bool jitterReported = (sink = CurrentSink()) != nullptr;
    if (jitterReported)
        (void)sink->SetRenderJitterTime(static_cast<uint32_t>(frameMs), jitter);
    IAVSyncListenController* sync = CurrentSync();
    const bool audioWait = sync && sync->IsAudioWaitVideoSyncEnabled();
    // Counted only after the calls, with the results kept in locals, so m_mutex is not held while
    // the sink or the view runs.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (jitterReported) {
        ++m_report.jitterReports;
        m_report.lastJitterMs = jitter;
    }
    if (sync) {
        ++m_report.audioWaitAsked;
        if (audioWait)
            ++m_report.audioWaitTrue;
    }
}

// ---- the test control ----

int32_t CListenChannel::RaiseNotification(const testing::ListenNotifyCall& call)
{
    // The lambda keeps its own copy of `call`, because in thread mode 1 the waiting caller can
    // return on a stop while the task is still running.
    return OnDecodeRoad([this, call] {
        IVyrVideoListenChannelNotifySink* sink = nullptr;
        IAVSyncListenController* sync = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            sink = m_pSink;
            sync = m_pSync;
        }
        return call(sink, sync);
    });
}

int32_t CListenChannel::OnDecodeRoad(const std::function<int32_t()>& call)
{
    // The channel's own thread must run the call directly: queued, it would wait for itself.
    // Taking the decode lock again is allowed, since m_decodeMutex is recursive.
    if (m_iThreadMode != VYR_LISTEN_THREAD_OWN || std::this_thread::get_id() == m_threadId) {
        DecodeRoadLock decoding(*this);
        return m_bClosed.load() ? VYR_E_FAIL : call();
    }
    // Shared between the waiting caller and the channel's thread, as either may let go first. The
    // result starts as VYR_E_FAIL, for a task that never gets to run.
    auto task = std::make_shared<Task>(Task{call, false, VYR_E_FAIL});
    std::unique_lock<std::mutex> lock(m_queueMutex);
    if (m_bStopping)
        return VYR_E_FAIL;
    m_tasks.push_back(task);
    m_queueWake.notify_all();
    m_queueIdle.wait(lock, [this, &task] { return task->done || m_bStopping; });
    // A task that finished still gives its result, even if the channel began to stop before the
    // caller woke.
    return task->done ? task->result : VYR_E_FAIL;
}

void CListenChannel::RunTasks(std::unique_lock<std::mutex>& lock)
{
    while (!m_tasks.empty() && !m_bStopping) {
        std::shared_ptr<Task> task = m_tasks.front();
        m_tasks.pop_front();
        // Marks the channel as busy while the queue lock is released, since the task has left
        // m_tasks but is not finished.
        m_bBusy = true;
        // The decode lock is taken only after the queue lock is released, and given back before
        // that one is taken again. This way packets can be queued while a long task runs.
        lock.unlock();
        int32_t result = VYR_E_FAIL;
        {
            DecodeRoadLock decoding(*this);
            if (!m_bClosed.load())
                result = task->call();
        }
        lock.lock();
        // Set under m_queueMutex and before `done`, so a waiter that sees `done` also sees the
        // result.
        task->result = result;
        task->done = true;
        m_bBusy = false;
        m_queueIdle.notify_all();
    }
}

// Clearing the list does not finish the tasks. Their waiters leave only because m_bStopping is
// set, so it has to be set before this wakes them; they then answer VYR_E_FAIL.
void CListenChannel::FailTasks()
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_tasks.clear();
    m_queueIdle.notify_all();
}

namespace testing {

int32_t RaiseOnListenChannel(const void* channel, const ListenNotifyCall& call)
{
    // The reference keeps the channel alive through the call, even if the call itself deletes the
    // channel from its engine.
    CListenChannel* live = AcquireListenChannel(channel);
    if (!live)
        return VYR_E_INVALIDARG;
    const int32_t result = live->RaiseNotification(call);
    live->Release();
    return result;
}

} // namespace testing

} // namespace kodo
