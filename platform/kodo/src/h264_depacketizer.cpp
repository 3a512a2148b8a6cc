/*
 * Rebuilds H.264 access units from RTP payloads. Add checks the sequence number, closes the unit
 * before when the timestamp changes, and sorts the payload by its type into the helpers that
 * append NAL units to one shared buffer. Damage found on the way only sets a broken flag; Finish
 * alone decides whether the unit goes to the sink or is dropped. Packets have to be added in
 * sequence order, since any other number than the next counts as a gap.
 */
#include "h264_depacketizer.h"

namespace kodo {

namespace {

constexpr uint8_t kTypeMask = 0x1F;
constexpr uint8_t kStapA = 24;
constexpr uint8_t kFuA = 28;
constexpr uint8_t kIdrSlice = 5;
constexpr uint8_t kSvcPrefix = 14;
constexpr uint8_t kSvcSlice = 20;
constexpr uint8_t kFuStart = 0x80;
constexpr uint8_t kFuEnd = 0x40;
constexpr uint8_t kStartCode[] = {0, 0, 0, 1};

[[nodiscard]] uint16_t ReadBe16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

} // namespace

// The counts and the last broken timestamp survive a reset.
void CH264Depacketizer::Reset()
{
    m_unit.clear();
    m_bActive = false;
    m_bBroken = false;
    m_bIdr = false;
    m_bHaveSequence = false;
    m_bInFragment = false;
    m_bSkipFragment = false;
    m_bWaitIdr = true;
}

void CH264Depacketizer::Begin(uint32_t timestamp, bool broken)
{
    m_unit.clear();
    m_bActive = true;
    m_bBroken = broken;
    m_bIdr = false;
    m_uTimestamp = timestamp;
    m_bInFragment = false;
    m_bSkipFragment = false;
}

void CH264Depacketizer::Finish(const Sink& sink)
{
    if (!m_bActive)
        return;
    m_bActive = false;
    // A fragment still open here has lost its tail.
    if (m_bInFragment)
        m_bBroken = true;
    m_bInFragment = false;
    // A unit may also be empty because its NAL units were all skipped. Such a unit, or one passed
    // over while waiting, is dropped without starting a new wait for an IDR; only a broken one
    // does that.
    if (m_bBroken || m_unit.empty() || (m_bWaitIdr && !m_bIdr)) {
        ++m_counts.unitsDropped;
        if (m_bBroken) {
            ++m_counts.unitsBroken;
            m_bWaitIdr = true;
            m_uBrokenTimestamp = m_uTimestamp;
        }
        return;
    }
    m_bWaitIdr = false;
    ++m_counts.accessUnits;
    // The unit points into m_unit, which the next Begin clears, so the sink must copy what it
    // wants to keep.
    if (sink)
        sink(AccessUnit{m_unit.data(), m_unit.size(), m_uTimestamp, m_bIdr});
}

bool CH264Depacketizer::Room(size_t bytes)
{
    if (m_unit.size() + bytes <= kMaxUnitBytes)
        return true;
    m_bBroken = true;
    return false;
}

void CH264Depacketizer::AppendNal(const uint8_t* nal, size_t size)
{
    const uint8_t type = nal[0] & kTypeMask;
    // Skipped before the room check, so that left-out layers don't count towards the size limit.
    if (m_bSkipSvc && (type == kSvcPrefix || type == kSvcSlice))
        return;
    if (!Room(size + sizeof kStartCode))
        return;
    if (type == kIdrSlice)
        m_bIdr = true;
    m_unit.insert(m_unit.end(), kStartCode, kStartCode + sizeof kStartCode);
    m_unit.insert(m_unit.end(), nal, nal + size);
}

void CH264Depacketizer::AddStapA(const uint8_t* payload, size_t size)
{
    // Starts behind the one-byte STAP-A header; each NAL unit follows its two-byte length. With 8
    // bytes holding units of 2 and 1 bytes, pos goes 1, 3, 5, 7, 8 and the loop ends exactly at
    // the size.
    size_t pos = 1;
    while (pos < size) {
        if (pos + 2 > size) {
            m_bBroken = true;
            return;
        }
        const size_t length = ReadBe16(payload + pos);
        pos += 2;
        if (length == 0 || pos + length > size) {
            m_bBroken = true;
            return;
        }
        AppendNal(payload + pos, length);
        pos += length;
    }
}

void CH264Depacketizer::AddFuA(const uint8_t* payload, size_t size)
{
    if (size < 2) {
        m_bBroken = true;
        return;
    }
    const bool start = (payload[1] & kFuStart) != 0;
    const bool end = (payload[1] & kFuEnd) != 0;
    const uint8_t type = payload[1] & kTypeMask;
    if (start) {
        // A fragment that never ended, or one packet that both starts and
        // ends a unit, is broken.
        if (m_bInFragment || end) {
            m_bBroken = true;
            m_bInFragment = false;
            return;
        }
        m_bInFragment = true;
        m_bSkipFragment = m_bSkipSvc && (type == kSvcPrefix || type == kSvcSlice);
        if (!m_bSkipFragment) {
            // Asks for the start code, the rebuilt header and this fragment's bytes together, so
            // that a start that doesn't fit leaves nothing behind.
            if (!Room(sizeof kStartCode + 1 + (size - 2)))
                return;
            if (type == kIdrSlice)
                m_bIdr = true;
            m_unit.insert(m_unit.end(), kStartCode, kStartCode + sizeof kStartCode);
            // The NAL header isn't sent whole: its top three bits come from the first byte and its
            // type from the second. Bytes 0x7C and 0x85 give 0x60 | 5 = 0x65, an IDR slice.
            m_unit.push_back(static_cast<uint8_t>((payload[0] & 0xE0) | type));
        }
    } else if (!m_bInFragment) {
        // A middle or end piece without its start can't be used.
        m_bBroken = true;
        return;
    }
    if (!m_bSkipFragment && size > 2) {
        if (!Room(size - 2))
            return;
        m_unit.insert(m_unit.end(), payload + 2, payload + size);
    }
    if (end)
        m_bInFragment = false;
}

void CH264Depacketizer::Add(const uint8_t* payload, size_t size, uint16_t sequence, uint32_t timestamp, bool marker,
                            const Sink& sink)
{
    ++m_counts.packets;
    // The cast makes the number wrap, so 0 after 65535 is no gap.
    const bool gap = m_bHaveSequence && sequence != static_cast<uint16_t>(m_uLastSequence + 1);
    m_bHaveSequence = true;
    m_uLastSequence = sequence;
    // A lost packet may have ended the unit before or begun this one: both
    // are broken.
    if (gap && m_bActive)
        m_bBroken = true;
    // Has to follow the gap check, so that the old unit is already marked broken when it is
    // finished.
    if (m_bActive && timestamp != m_uTimestamp)
        Finish(sink);
    // The gap is passed on because the lost packet may have held the start of this unit.
    if (!m_bActive)
        Begin(timestamp, gap);

    if (!payload || size == 0) {
        m_bBroken = true;
    } else {
        const uint8_t type = payload[0] & kTypeMask;
        if (type >= 1 && type <= 23) {
            // A whole NAL unit in the middle of a fragmented one means that the fragment's end is
            // missing.
            if (m_bInFragment) {
                m_bBroken = true;
                m_bInFragment = false;
            }
            AppendNal(payload, size);
        } else if (type == kStapA) {
            if (m_bInFragment) {
                m_bBroken = true;
                m_bInFragment = false;
            }
            AddStapA(payload, size);
        } else if (type == kFuA) {
            AddFuA(payload, size);
        } else {
            // STAP-B, MTAP16, MTAP24, FU-B and the undefined types belong to
            // no mode this receiver speaks.
            ++m_counts.unsupported;
        }
    }
    // Comes last, so that the marked packet's own payload is part of the unit.
    if (marker)
        Finish(sink);
}

} // namespace kodo
