#include "ImpairmentSchedule.h"

#include <algorithm>

namespace zeqcall {

ImpairmentCounts& ImpairmentCounts::operator+=(const ImpairmentCounts& other)
{
    offered += other.offered;
    lost += other.lost;
    reordered += other.reordered;
    duplicated += other.duplicated;
    return *this;
}

namespace {
// Sets the RTCP's draws apart from the media's of the same seed.
constexpr uint64_t kRtcpStream = 0xD1B54A32D192ED03ull;
} // namespace

ImpairmentSchedule::ImpairmentSchedule(const ImpairmentFigures& figures)
    : m_figures(figures), m_uRtpRandom(figures.seed), m_uRtcpRandom(figures.seed ^ kRtcpStream)
{}

// A generator of our own (splitmix64) rather than a standard distribution,
// whose results differ between standard libraries: a seed gives the same
// call everywhere.
uint64_t ImpairmentSchedule::Draw(uint64_t& random)
{
    uint64_t z = (random += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

bool ImpairmentSchedule::Chance(uint64_t& random, uint32_t percent)
{
    return percent != 0 && Draw(random) % 100 < percent;
}

int64_t ImpairmentSchedule::Jitter(uint64_t& random) const
{
    if (m_figures.jitterMs == 0)
        return 0;
    return static_cast<int64_t>(Draw(random) % (uint64_t{m_figures.jitterMs} * 1000 + 1));
}

ImpairmentSchedule::Key ImpairmentSchedule::Queue(ImpairedPacket packet, int64_t dueUs)
{
    const Key key{dueUs, m_uNextOrder++};
    m_queue.emplace(key, std::move(packet));
    return key;
}

void ImpairmentSchedule::Offer(const uint8_t* data, uint32_t size, bool rtcp, int64_t nowUs)
{
    const uint32_t offer = m_counts.offered++;
    // Every decision is drawn for every packet, so that one figure's change
    // leaves the others' draws where they were.
    uint64_t& random = rtcp ? m_uRtcpRandom : m_uRtpRandom;
    const bool lost = Chance(random, m_figures.lossPercent);
    const bool reordered = Chance(random, m_figures.reorderPercent);
    const bool duplicated = Chance(random, m_figures.duplicatePercent);
    const uint32_t laterToWait = 1 + static_cast<uint32_t>(Draw(random) % 2);
    const int64_t jitter = Jitter(random);
    if (lost) {
        ++m_counts.lost;
        return;
    }
    const int64_t dueUs = std::max(nowUs + int64_t{m_figures.delayMs} * 1000 + jitter, m_iLastDueUs);
    m_iLastDueUs = dueUs;
    ImpairedPacket packet{std::vector<uint8_t>(data, data + size), rtcp, offer};
    if (duplicated) {
        ++m_counts.duplicated;
        (void)Queue(packet, dueUs);
    }
    const Key key = Queue(std::move(packet), reordered ? dueUs + kHoldLimitUs : dueUs);
    // Those held before this packet go behind it (and behind its copy); a
    // packet held itself passes none.
    if (reordered)
        m_held.push_back({key, laterToWait});
    else
        PassHeld(dueUs);
}

void ImpairmentSchedule::PassHeld(int64_t dueUs)
{
    for (auto it = m_held.begin(); it != m_held.end();) {
        auto node = m_queue.find(it->key);
        if (node == m_queue.end()) {
            // Gone at its time limit already.
            it = m_held.erase(it);
            continue;
        }
        if (--it->laterToWait != 0) {
            ++it;
            continue;
        }
        ImpairedPacket packet = std::move(node->second);
        m_queue.erase(node);
        (void)Queue(std::move(packet), dueUs);
        it = m_held.erase(it);
    }
}

bool ImpairmentSchedule::NextDue(int64_t& dueUs) const
{
    if (m_queue.empty())
        return false;
    dueUs = m_queue.begin()->first.first;
    return true;
}

void ImpairmentSchedule::TakeDue(int64_t nowUs, std::vector<ImpairedPacket>& due)
{
    while (!m_queue.empty() && m_queue.begin()->first.first <= nowUs) {
        const uint32_t offer = m_queue.begin()->second.offer;
        if (m_bTakenAny && offer < m_uLatestTaken)
            ++m_counts.reordered;
        else
            m_uLatestTaken = offer;
        m_bTakenAny = true;
        due.push_back(std::move(m_queue.begin()->second));
        m_queue.erase(m_queue.begin());
    }
}

} // namespace zeqcall
