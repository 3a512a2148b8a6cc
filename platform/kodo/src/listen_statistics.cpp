// The listen channel's statistics record: what it measured of the stream,
// the per-second rates of the last whole second, and the test control that
// makes the next query answer a given record.
#include <cstring>
#include <mutex>

#include "kodo/ListenChannelStatistics.h"
#include "kodo/listen_testing.h"
#include "listen_channel.h"
#include "listen_controls.h"

namespace kodo {

namespace {

constexpr uint64_t kSecondMs = 1000;

// One slot shared by all channels in the process: whichever queries first takes the answer, and
// arming again before that replaces it.
struct StatisticsControl {
    std::mutex mutex;
    bool armed = false;
    VyrListenChannelStatistics record{};
    uint64_t value = 0;
};

StatisticsControl& Control()
{
    // Allocated once and never destroyed, so it stays usable while other static objects are being
    // torn down.
    static StatisticsControl* control = new StatisticsControl;
    return *control;
}

// Wraps rather than saturates: a count of 4294967301 is reported as 5.
uint32_t Low32(uint64_t count) { return static_cast<uint32_t>(count); }

} // namespace

// Disarms as it answers, so one arming serves one query. Unarmed, it leaves both outputs
// untouched.
bool TakeStatisticsAnswer(VyrListenChannelStatistics& record, uint64_t& value)
{
    StatisticsControl& control = Control();
    std::lock_guard<std::mutex> lock(control.mutex);
    if (!control.armed)
        return false;
    control.armed = false;
    record = control.record;
    value = control.value;
    return true;
}

void ResetStatisticsAnswer()
{
    StatisticsControl& control = Control();
    std::lock_guard<std::mutex> lock(control.mutex);
    control.armed = false;
}

namespace testing {

void AnswerNextListenStatistics(const VyrListenChannelStatistics& record, uint64_t value)
{
    StatisticsControl& control = Control();
    std::lock_guard<std::mutex> lock(control.mutex);
    control.armed = true;
    control.record = record;
    control.value = value;
}

} // namespace testing

// Call after the payload was added to bytesReceived. Subtracting it again makes the packet that
// closes a second count towards the next one.
void CListenChannel::NoteArrivalLocked(uint64_t payloadBytes)
{
    RestartSecondIfDueLocked(m_report.bytesReceived - payloadBytes);
}

// Rates divide by the time that really passed, as a second closes only when a call comes. Started
// at 5000 ms with 10000 bytes, and closed at 7000 with 260000, it gives 250000 * 8 / 2 = 1000000
// bits per second.
void CListenChannel::RestartSecondIfDueLocked(uint64_t bytesBefore)
{
    const uint64_t now = ListenNowMs();
    if (m_uSecondStartMs == 0) {
        RestartSecondLocked(now, bytesBefore);
        return;
    }
    // A clock that stepped back counts as no time passed, instead of wrapping to a huge span.
    const uint64_t elapsed = now > m_uSecondStartMs ? now - m_uSecondStartMs : 0;
    if (elapsed < kSecondMs)
        return;
    const double seconds = static_cast<double>(elapsed) / static_cast<double>(kSecondMs);
    m_dLastSecondBitRate = static_cast<double>(bytesBefore - m_uSecondStartBytes) * 8.0 / seconds;
    m_fLastSecondFrameRate =
        static_cast<float>(static_cast<double>(m_report.picturesDecoded - m_uSecondStartPictures) / seconds);
    m_bHaveLastSecond = true;
    RestartSecondLocked(now, bytesBefore);
}

void CListenChannel::RestartSecondLocked(uint64_t now, uint64_t bytesBefore)
{
    // 0 marks "not started": a clock at 0 starts at 1.
    m_uSecondStartMs = now ? now : 1;
    m_uSecondStartBytes = bytesBefore;
    m_uSecondStartPictures = m_report.picturesDecoded;
}

// Percentage rounded down, measured in units when a unit limit is set and in packets otherwise: 3
// units of 8 give 37. Both divisors are checked for 0. The caller holds m_queueMutex.
uint32_t CListenChannel::QueueFillX100Locked(size_t packetLimit) const
{
    const uint32_t unitLimit = m_uUnitLimit.load();
    if (unitLimit != 0)
        return static_cast<uint32_t>(UnitsQueuedLocked() * 100u / unitLimit);
    return packetLimit ? static_cast<uint32_t>(m_queue.size() * 100u / packetLimit) : 0u;
}

// value works both ways: 1 on entry asks to restart the rates, and on return it tells whether a
// packet was ever received.
int32_t CListenChannel::GetStatistics(uint64_t& value, void* data, uint32_t size)
{
    if (!data)
        return VYR_E_INVALIDARG;
    if (size < sizeof(VyrListenChannelStatistics))
        return VYR_E_OUTOFMEMORY;
    VyrListenChannelStatistics record{};
    uint64_t answer = 0;
    // Taken after the argument checks, so a rejected call does not use up the armed answer. This
    // path also skips the restart.
    if (TakeStatisticsAnswer(record, answer)) {
        std::memcpy(data, &record, sizeof record);
        value = answer;
        return VYR_OK;
    }
    // Read now because value is overwritten before the restart is done.
    const bool restart = value == 1;
    const size_t packetLimit = ListenQueueLimit();
    {
        // This lock ends before m_mutex is taken, so the two are not nested here and set no lock
        // order.
        std::lock_guard<std::mutex> lock(m_queueMutex);
        record.uDecDepthBufferX100 = QueueFillX100Locked(packetLimit);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    record.uBytesReceived = m_report.bytesReceived;
    // Until a whole second has closed, both rates stay 0.
    if (m_bHaveLastSecond) {
        record.dRecvBitRate = m_dLastSecondBitRate;
        record.fDecodeFrameRate = m_fLastSecondFrameRate;
    }
    record.uDecodeWidth = m_report.lastWidth;
    record.uDecodeHeight = m_report.lastHeight;
    // Dropped pictures as a percentage of decoded ones: 5 of 200 give 2.5. With none decoded it
    // stays 0, avoiding a division by zero.
    if (m_report.picturesDecoded != 0)
        record.frame_drop_ratio = static_cast<float>(static_cast<double>(m_report.picturesDropped) * 100.0 /
                                                     static_cast<double>(m_report.picturesDecoded));
    record.uAccessUnits = Low32(m_report.accessUnits);
    record.uPicturesDecoded = Low32(m_report.picturesDecoded);
    record.uPicturesDelivered = Low32(m_report.picturesDelivered);
    record.uPacketsReceived = Low32(m_report.packetsReceived);
    // Lost: what the reorder window gave up waiting for, not a packet that
    // only came late.
    record.uPacketsLost = Low32(m_report.packetsLost);
    record.uKeyFramesReceived = Low32(m_report.keyFramesReceived);
    record.uKeyFrameRequests = Low32(m_report.keyFrameLostReports);
    VyrListenReorderFigures reorder{};
    reorder.uPacketsReordered = Low32(m_report.packetsReordered);
    reorder.uPacketsDuplicate = Low32(m_report.packetsDuplicate);
    reorder.uPacketsLate = Low32(m_report.packetsLate);
    std::memcpy(record.aOther48, &reorder, sizeof reorder);
    std::memcpy(data, &record, sizeof record);
    value = m_report.packetsReceived != 0 ? 1 : 0;
    // Done after the copy, so the caller still gets the rates being cleared. The running totals
    // are kept; only the measured second starts afresh.
    if (restart) {
        m_bHaveLastSecond = false;
        m_dLastSecondBitRate = 0.0;
        m_fLastSecondFrameRate = 0.0f;
        RestartSecondLocked(ListenNowMs(), m_report.bytesReceived);
    }
    return VYR_OK;
}

} // namespace kodo
