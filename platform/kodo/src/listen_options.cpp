// What the application tunes on a listen channel and reads back: its
// options (queue bound, minimum buffer time, key-frame request, external
// decoding once a receiver of encoded video is attached; face detection,
// the concealment metric and hardware decoding, which this engine does not
// have, are refused when asked for), the parameters it does not have or
// only runs one way (refused when asked for another), the last
// decoded timestamp, the queue depth, smooth play, the listen switch and the
// metrics records.
#include <cstring>
#include <string>

#include "corekit/trace.h"

#include "kodo/ListenChannelMetrics.h"
#include "listen_channel.h"
#include "listen_controls.h"

namespace kodo {

namespace {

// RTP video timestamps run at 90 kHz, so 90 ticks make one millisecond: a span of 9000 ticks
// divides down to 100 ms.
constexpr uint32_t kRtpClockKhz = 90;
constexpr char kDamagedPictures[] = "showing damaged pictures: a picture waits for its references";

// Bytes the value of a listen-channel option holds.
size_t OptionWidth(int32_t option)
{
    // SetOption reads exactly this many bytes through the caller's untyped pointer, so a new
    // option that is not four bytes wide needs its own case here, or the read takes the wrong
    // number of bytes.
    switch (option) {
    case ListenChannelOption_MinRecvBufferTime:
        return sizeof(uint64_t);
    case ListenChannelOption_EnableFaceDetect:
    case ListenChannelOption_RequestIDR:
    case ListenChannelOption_ExternalDecoder:
        return 1;
    default:
        return sizeof(uint32_t);
    }
}

// What the decoding side lacks for an option asked for with a value other
// than 0; null: the option acts.
const char* MissingForOption(int32_t option)
{
    switch (option) {
    case ListenChannelOption_EnableFaceDetect:
        return "face detection on decoded pictures";
    case ListenChannelOption_ConcealmentMetricStatus:
        return "concealment metrics";
    case ListenChannelOption_HardwareDecoder:
        return "hardware decoding";
    default:
        return nullptr;
    }
}

// Copies the record out byte by byte, so Record must be trivially copyable. A larger buffer is
// accepted and its tail left alone; a null or short one is refused before anything is written.
template <class Record>
int32_t WriteRecord(const Record& record, char* buffer, uint32_t size)
{
    if (!buffer || size < sizeof(Record))
        return VYR_E_INVALIDARG;
    std::memcpy(buffer, &record, sizeof record);
    return VYR_OK;
}

} // namespace

// Null means there is nothing to refuse, which covers both a value the engine already runs with
// and a parameter missing from the table. VYR_LISTEN_KEY_FRAME_ON_LOSS with 1 gives null, while 0
// gives the text for the trace line.
const char* MissingForListenParam(int32_t param, uint64_t value)
{
    // Each parameter with the only value this engine runs with.
    struct Rule {
        int32_t param;
        uint64_t engineValue;
        const char* missing;
    };
    static const Rule kRules[] = {
        {VYR_ENABLE_DECODER_MOSAIC, 0, kDamagedPictures},
        {VYR_ENABLE_RECEIVER_SIDE_SUPER_RESOLUTION, 0, "super-resolution"},
        {VYR_ENABLE_SUPERRES_1PT5, 0, "super-resolution"},
        {VYR_ENABLE_FLICKER_DETECTION, 0, "flicker detection"},
        {VYR_LISTEN_FREEZE_UNTIL_REPAIRED, 1, kDamagedPictures},
        {VYR_LISTEN_KEY_FRAME_ON_LOSS, 1, "a loss that asks for no key frame: every loss asks for one"},
    };
    for (const Rule& rule : kRules)
        if (rule.param == param)
            return value == rule.engineValue ? nullptr : rule.missing;
    return nullptr;
}

// Callers return this result directly, so a refusal is traced and answered in one step. The text
// is appended to a string and must not be null.
int32_t RefuseListenSetting(const char* call, int32_t number, const char* missing)
{
    constexpr unsigned long kWarningLevel = 1;
    // The mask is checked first so that the line is not built when warnings are not traced.
    if (corekit::external_trace_mask_relaxed() >= static_cast<int>(kWarningLevel)) {
        const std::string line =
            std::string("CListenChannel::") + call + "(" + std::to_string(number) + "), unsupported " + missing;
        corekit::rido_trace_write(kWarningLevel, "kodo", line.c_str());
    }
    return VYR_E_NOTIMPL;
}

// Refusals come before the value is recorded, so a refused call leaves both the kept options and
// the running settings as they were.
int32_t CListenChannel::SetOption(int32_t option, void* value)
{
    if (!value)
        return VYR_E_INVALIDARG;
    int32_t refusal = VYR_OK;
    if (TakeSettingRefusal(refusal))
        return refusal;
    const size_t width = OptionWidth(option);
    uint64_t kept = 0;
    if (width == 1)
        kept = *static_cast<const uint8_t*>(value);
    else if (width == sizeof(uint32_t))
        kept = *static_cast<const uint32_t*>(value);
    else
        std::memcpy(&kept, value, sizeof kept);
    // Only a nonzero value is refused: switching off something the engine lacks succeeds and is
    // recorded like other options.
    if (const char* missing = MissingForOption(option); missing && kept != 0)
        return RefuseListenSetting("SetOption", option, missing);
    // The receiver check and the recording share one hold of m_mutex, so the decision and the kept
    // value belong together. A unique_lock is used because the refusal path releases the mutex
    // before it writes the trace line.
    std::unique_lock<std::mutex> lock(m_mutex);
    // External decoding hands every access unit to the application's
    // receivers of encoded video; with none attached it would show nothing.
    if (option == ListenChannelOption_ExternalDecoder && kept != 0 && m_transports.empty()) {
        lock.unlock();
        return RefuseListenSetting("SetOption", option, "external decoding: no receiver of encoded video is attached");
    }
    // Options without a case below are still kept here, so GetOption can return them.
    m_report.options[option] = static_cast<int64_t>(kept);
    switch (option) {
    // The settings below are atomics because their readers do not rely on m_mutex; the unit limit,
    // for one, is loaded while m_queueMutex is held.
    case ListenChannelOption_RecvBufferSize:
        m_uUnitLimit.store(static_cast<uint32_t>(kept));
        break;
    case ListenChannelOption_MinRecvBufferTime:
        m_uMinBufferMs.store(kept);
        break;
    case ListenChannelOption_RequestIDR:
        if (kept) {
            ++m_report.idrRequests;
            m_bIdrRequested.store(true);
        }
        break;
    case ListenChannelOption_ExternalDecoder:
        m_bExternalDecoder.store(kept != 0);
        break;
    default:
        break;
    }
    return VYR_OK;
}

// Answers from what SetOption kept, so an option that was never accepted gives VYR_E_NOTIMPL. Both
// successful paths write four bytes to value.
int32_t CListenChannel::GetOption(int32_t option, void* value)
{
    if (!value)
        return VYR_E_INVALIDARG;
    // The depth is counted live from the queue, under the queue's own mutex, and is not looked up
    // among the kept options.
    if (option == ListenChannelOption_DecodeQueueDepth) {
        uint32_t depth = 0;
        {
            std::lock_guard<std::mutex> lock(m_queueMutex);
            depth = static_cast<uint32_t>(UnitsQueuedLocked());
        }
        std::memcpy(value, &depth, sizeof depth);
        return VYR_OK;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_report.options.find(option);
    if (it == m_report.options.end())
        return VYR_E_NOTIMPL;
    const auto kept = static_cast<int32_t>(it->second);
    std::memcpy(value, &kept, sizeof kept);
    return VYR_OK;
}

// A separate flag tells whether a picture was decoded, since 0 is a valid RTP timestamp. On
// failure value is left untouched.
int32_t CListenChannel::LatestDecodedTimestampLocked(uint64_t& value) const
{
    if (!m_bHaveDecoded)
        return VYR_E_FAIL;
    value = m_uLatestDecodedTimestamp;
    return VYR_OK;
}

// Keeps the timestamp of the unit noted last, not the highest one, so it can go backwards if units
// are noted out of timestamp order.
void CListenChannel::NoteDecodedLocked(const AccessUnit& unit)
{
    m_bHaveDecoded = true;
    m_uLatestDecodedTimestamp = unit.uTimestamp;
    if (unit.bIdr) {
        ++m_report.keyFramesReceived;
        m_report.lastKeyFrameMs = ListenNowMs();
    }
}

int32_t CListenChannel::EnableSmoothPlay(bool enable)
{
    if (enable)
        return RefuseListenSetting("EnableSmoothPlay", 1, "smooth play: a picture is shown when it is decoded");
    std::lock_guard<std::mutex> lock(m_mutex);
    m_report.smoothPlay = enable;
    ++m_report.smoothPlaySets;
    return VYR_OK;
}

int32_t CListenChannel::SetListenEnable(bool enable)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_report.listenEnabled = enable;
    ++m_report.listenEnableSets;
    return VYR_OK;
}

// Counts runs of neighbouring packets with equal timestamps, so the caller must hold m_queueMutex.
// Timestamps 100, 100, 200 make two units; 100, 200, 100 make three, because the runs are not
// merged.
size_t CListenChannel::UnitsQueuedLocked() const
{
    size_t units = 0;
    for (size_t i = 0; i < m_queue.size(); ++i)
        if (i == 0 || m_queue[i].timestamp != m_queue[i - 1].timestamp)
            ++units;
    return units;
}

// Drops whole units from the front until the limit holds and returns how many went; a limit of 0
// means no bound. With limit 2 and timestamps 100, 100, 200, 300 there are three units, so both
// packets of 100 go and the result is 1.
uint64_t CListenChannel::BoundUnitsLocked()
{
    const uint32_t limit = m_uUnitLimit.load();
    if (limit == 0)
        return 0;
    uint64_t dropped = 0;
    while (UnitsQueuedLocked() > limit) {
        const uint32_t oldest = m_queue.front().timestamp;
        // Removing every leading packet of that timestamp keeps the front of the queue from
        // starting in the middle of a unit.
        while (!m_queue.empty() && m_queue.front().timestamp == oldest)
            m_queue.pop_front();
        ++dropped;
    }
    return dropped;
}

// With a wait of 50 ms, a packet that arrived at 1000 is held at 1049 and passes at 1050.
bool CListenChannel::OldEnoughLocked(const Packet& packet) const
{
    const uint64_t wait = m_uMinBufferMs.load();
    if (wait == 0)
        return true;
    const uint64_t now = ListenNowMs();
    // The first comparison guards the unsigned subtraction: if the clock reads earlier than the
    // arrival, the difference would wrap to a huge age and release the packet at once.
    return now >= packet.arrivalMs && now - packet.arrivalMs >= wait;
}

// The exchange clears the flag as it reads it, so several requests made between two calls lead to
// one report. Without packet facts yet, the timestamp reported is 0.
void CListenChannel::ReportRequestedIdr()
{
    if (m_bIdrRequested.exchange(false))
        RaiseKeyFrameLost(m_bHaveFacts ? m_facts.rtpTimestamp : 0, true);
}

// Each case fills a local record under the mutex that guards its source and releases it before
// WriteRecord checks the buffer and copies.
int32_t CListenChannel::GetMetrics(int32_t kind, char* buffer, uint32_t size)
{
    switch (kind) {
    case IVyrVideoMetricsGetter::MetricsGetter_Common: {
        ListenMetricsCommon record{};
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            record.packetsReceived = m_report.packetsReceived;
            record.bytesReceived = m_report.bytesReceived;
            record.accessUnits = m_report.accessUnits;
            record.picturesDecoded = m_report.picturesDecoded;
            record.picturesDropped = m_report.picturesDropped;
            record.picturesDelivered = m_report.picturesDelivered;
            record.width = m_report.lastWidth;
            record.height = m_report.lastHeight;
        }
        return WriteRecord(record, buffer, size);
    }
    case IVyrVideoMetricsGetter::MetricsGetter_VideoCacheDuration: {
        ListenMetricsCacheDuration record{};
        {
            std::lock_guard<std::mutex> lock(m_queueMutex);
            // An empty queue leaves the duration at 0. Otherwise the unsigned difference stays
            // right when the timestamp wraps: from 0xFFFFFF00 to 0x00000100 is 512 ticks, or 5 ms.
            if (!m_queue.empty())
                record.queuedMs = (m_queue.back().timestamp - m_queue.front().timestamp) / kRtpClockKhz;
        }
        return WriteRecord(record, buffer, size);
    }
    case IVyrVideoMetricsGetter::MetricsGetter_VideoIDR: {
        ListenMetricsIdr record{};
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            record.keyFramesReceived = m_report.keyFramesReceived;
            record.lastKeyFrameMs = m_report.lastKeyFrameMs;
        }
        return WriteRecord(record, buffer, size);
    }
    default:
        return VYR_E_INVALIDARG;
    }
}

} // namespace kodo
