/*
 * Carries packets one way, either straight through on the sender's thread or by way of a schedule
 * that a delivery thread empties. Both paths end in Hand, which counts and delivers with the mutex
 * released. One condition variable serves both modes: it wakes the delivery thread for new packets
 * or a stop, and wakes Stop when the last direct hand-over ends.
 */
#include "ImpairedLink.h"

#include <system_error>
#include <utility>

namespace zeqcall {

ImpairedLink::ImpairedLink(const ImpairmentFigures& figures, Deliver deliver)
    : m_bImpairs(figures.Impairs()),
      m_deliver(std::move(deliver)),
      m_origin(std::chrono::steady_clock::now()),
      m_schedule(figures)
{
    if (!m_bImpairs)
        return;
    // Started in the body, once every member Run uses has been constructed.
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // No thread to deliver on: the link stays stopped.
        m_bWorking = false;
        m_bStopping = true;
    }
}

ImpairedLink::~ImpairedLink() { Stop(); }

int64_t ImpairedLink::NowUs() const
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - m_origin).count();
}

void ImpairedLink::Hand(uint8_t* data, uint32_t size, bool rtcp)
{
    m_uDelivered.fetch_add(1);
    m_deliver(data, size, rtcp);
}

void ImpairedLink::Send(uint8_t* data, uint32_t size, bool rtcp, const Taken& taken)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_bStopping)
        return;
    if (taken)
        taken();
    if (m_bImpairs) {
        m_schedule.Offer(data, size, rtcp, NowUs());
        lock.unlock();
        // Wakes the delivery thread even if it sleeps towards a later due time, as the new packet
        // may be due sooner.
        m_wake.notify_one();
        return;
    }
    // Counted before the mutex is released, so a Stop that comes during the hand-over sees it and
    // waits.
    ++m_uPassing;
    lock.unlock();
    Hand(data, size, rtcp);
    lock.lock();
    if (--m_uPassing == 0 && m_bStopping)
        m_wake.notify_all();
}

void ImpairedLink::Run()
{
    std::vector<ImpairedPacket> due;
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_bStopping) {
        int64_t dueUs = 0;
        if (!m_schedule.NextDue(dueUs)) {
            m_wake.wait(lock);
            continue;
        }
        if (dueUs > NowUs()) {
            // After any wake the loop looks at the schedule again, so an early wake or a sooner
            // packet needs no special case.
            m_wake.wait_until(lock, m_origin + std::chrono::microseconds(dueUs));
            continue;
        }
        // A batch already taken is delivered in full even if Stop begins meanwhile; Stop joins
        // this thread afterwards.
        m_schedule.TakeDue(NowUs(), due);
        lock.unlock();
        for (ImpairedPacket& packet : due)
            Hand(packet.data.data(), static_cast<uint32_t>(packet.data.size()), packet.rtcp);
        due.clear();
        lock.lock();
    }
}

void ImpairedLink::Stop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_bStopping = true;
    m_wake.notify_all();
    // A sender's hand-over under way ends before Stop does.
    m_wake.wait(lock, [this] { return m_uPassing == 0; });
    // Released before the join, because Run needs the mutex to see the stop flag and leave.
    lock.unlock();
    if (m_thread.joinable())
        m_thread.join();
}

ImpairmentCounts ImpairedLink::Counts() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The schedule is never offered anything on such a link, so the delivered count stands in for
    // the offered one.
    if (!m_bImpairs) {
        ImpairmentCounts counts;
        counts.offered = m_uDelivered.load();
        return counts;
    }
    return m_schedule.Counts();
}

size_t ImpairedLink::Waiting() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_schedule.Waiting();
}

} // namespace zeqcall
