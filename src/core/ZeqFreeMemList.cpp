#include "ZeqFreeMemList.h"

#include <algorithm>
#include <limits>
#include <new>

namespace zeq {

namespace {
// Sizes kept although no block has them, before they are forgotten.
constexpr size_t kSpareBuckets = 32;
} // namespace

void CZeqFreeMemList::ForgetSearches()
{
    for (Search& search : m_searches)
        search = Search{kNoSize, 0};
}

// Halving without branches on the comparisons: the sizes are few and the
// requests mixed, so a mispredicted branch would cost more than the search.
size_t CZeqFreeMemList::SearchLowerBound(uint64_t size) const
{
    const Bucket* first = m_buckets.data();
    size_t count = m_buckets.size();
    while (count > 0) {
        const size_t half = count / 2;
        const bool below = first[half].size < size;
        first += below ? half + 1 : 0;
        count = below ? count - half - 1 : half;
    }
    return static_cast<size_t>(first - m_buckets.data());
}

void CZeqFreeMemList::DropEmptyBuckets()
{
    if (m_buckets.size() < kSpareBuckets + 2 * m_uMostHeld)
        return;
    m_buckets.erase(
        std::remove_if(m_buckets.begin(), m_buckets.end(), [](const Bucket& bucket) { return bucket.entries.empty(); }),
        m_buckets.end());
    ForgetSearches();
}

CZeqFreeMemList::Slot CZeqFreeMemList::MakeRoomForNewEntry(uint32_t allocatedSize)
{
    size_t index = LowerBound(allocatedSize);
    if (index == m_buckets.size() || m_buckets[index].size != allocatedSize) {
        DropEmptyBuckets();
        index = SearchLowerBound(allocatedSize);
        try {
            m_buckets.insert(m_buckets.begin() + static_cast<std::ptrdiff_t>(index), Bucket{allocatedSize, {}});
        } catch (const std::bad_alloc&) {
            return Slot{0, false};
        }
        ForgetSearches();
    }
    if (!m_buckets[index].entries.reserve_one())
        return Slot{0, false};
    return Slot{index, true};
}

size_t CZeqFreeMemList::EarliestFront(size_t first, size_t last) const
{
    size_t earliest = last;
    for (size_t i = first; i < last; ++i) {
        const CZeqFifo<Entry>& entries = m_buckets[i].entries;
        if (!entries.empty() && (earliest == last || entries.front().order < m_buckets[earliest].entries.front().order))
            earliest = i;
    }
    return earliest;
}

// Spares are ordered like sizes, so the candidate is the nearest non-empty
// size at or above the request, else the nearest below it. Only where the
// clamped spare ties every size beyond the candidate (more than 2^31 bytes
// away) does list order decide between sizes.
CZeqHeapMem* CZeqFreeMemList::TakeMostEconomicElsewhere(uint64_t wanted, size_t bound)
{
    size_t above = bound;
    while (above < m_buckets.size() && m_buckets[above].entries.empty())
        ++above;
    if (above < m_buckets.size()) {
        const int64_t spare = static_cast<int64_t>(m_buckets[above].size) - static_cast<int64_t>(wanted);
        if (spare < kMaxSpare)
            return TakeFront(above);
        return TakeFront(EarliestFront(above, m_buckets.size()));
    }
    size_t below = bound;
    while (below > 0 && m_buckets[below - 1].entries.empty())
        --below;
    if (below == 0)
        return nullptr;
    const int64_t spare = static_cast<int64_t>(m_buckets[below - 1].size) - static_cast<int64_t>(wanted);
    if (spare > kMinSpare)
        return TakeFront(below - 1);
    return TakeFront(EarliestFront(0, below));
}

void CZeqFreeMemList::ReleaseAll()
{
    while (m_uCount > 0) {
        if (CZeqHeapMem* mem = TakeFront(EarliestFront(0, m_buckets.size())))
            mem->Release();
    }
    m_buckets.clear();
    ForgetSearches();
}

} // namespace zeq
