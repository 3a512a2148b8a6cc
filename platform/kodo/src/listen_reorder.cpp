// The listen channel's reorder window on the decode road: every packet that
// arrives goes through it, and what leaves it in sequence order is
// depacketised; the channel's thread releases what waited too long and,
// after Stop, what is left. The test controls that run this timed work now.
#include <algorithm>

#include "listen_channel.h"
#include "listen_controls.h"

namespace kodo {

void CListenChannel::Process(Packet packet)
{
    if (m_bReorderRestart.exchange(false))
        m_reorder.Reset();
    // The window runs on arrival time: a packet that waited in the decode
    // queue gives up no gap that a packet queued behind it may fill.
    const uint64_t arrivalMs = packet.arrivalMs;
    m_reorder.Push(std::move(packet), m_handOn);
    m_reorder.Expire(arrivalMs, m_handOn);
    NoteReorderState();
}

void CListenChannel::Tick(uint64_t queuedSinceMs)
{
    if (m_bReorderEnd.exchange(false))
        EndReorderWindow();
    else
        m_reorder.Expire(std::min(ListenNowMs(), queuedSinceMs), m_handOn);
    NoteReorderState();
    CheckDeadlines();
}

void CListenChannel::EndReorderWindow()
{
    m_reorder.Flush(m_handOn);
    NoteReorderState();
}

void CListenChannel::NoteReorderState()
{
    const ReorderCounts& counts = m_reorder.Counts();
    bool timed = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_report.packetsReordered = counts.reordered;
        m_report.packetsDuplicate = counts.duplicates;
        m_report.packetsLate = counts.late;
        m_report.packetsLost = counts.lost;
        m_report.packetsHeld = m_reorder.HeldCount();
        m_report.reorderWindowMs = m_reorder.WindowMs();
        timed = m_reorder.HeldCount() != 0 || m_requests.DueMs() != 0;
    }
    if (m_iThreadMode == VYR_LISTEN_THREAD_OWN)
        return;
    std::lock_guard<std::mutex> lock(m_queueMutex);
    if (timed == m_bTimedWork)
        return;
    m_bTimedWork = timed;
    m_queueWake.notify_all();
}

void CListenChannel::TickNow()
{
    (void)OnDecodeRoad([this] {
        Tick();
        return VYR_OK;
    });
}

void CListenChannel::EndReorderWindowNow()
{
    (void)OnDecodeRoad([this] {
        EndReorderWindow();
        return VYR_OK;
    });
}

} // namespace kodo
