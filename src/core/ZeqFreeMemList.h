#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "ZeqFifo.h"
#include "ZeqHeapMem.h"

namespace zeq {

// The free blocks of one kind of a package allocator, in the order they were
// given back, each with the allocator's reference.
//
// Taking answers what a front-to-back search of the list for the most
// economic block answers (an exact fit at once, else the smallest block with
// spare room, else the largest block that is too small, the first in list
// order on ties, spares clamped to 32 bits) without walking the list: the
// blocks are kept by allocated size, each size as a first-in first-out
// list, so a request costs a binary search over the sizes.
class CZeqFreeMemList {
public:
    CZeqFreeMemList() { ForgetSearches(); }
    CZeqFreeMemList(const CZeqFreeMemList&) = delete;
    CZeqFreeMemList& operator=(const CZeqFreeMemList&) = delete;

    // Where a block of this allocated size goes back; valid until the list
    // changes next. Invalid when memory runs out.
    struct Slot {
        size_t index;
        bool valid;
    };
    [[nodiscard]] Slot MakeRoomFor(uint32_t allocatedSize)
    {
        const size_t index = LowerBound(allocatedSize);
        if (index < m_buckets.size() && m_buckets[index].size == allocatedSize && m_buckets[index].entries.has_room())
            return Slot{index, true};
        return MakeRoomForNewEntry(allocatedSize);
    }
    // Appends the block (and the caller's reference on it) at the end of
    // the list, into the room MakeRoomFor made for its size.
    void PutBack(Slot slot, CZeqHeapMem* mem)
    {
        m_buckets[slot.index].entries.emplace_back(mem, m_uNextOrder++);
        if (++m_uCount > m_uMostHeld)
            m_uMostHeld = m_uCount;
    }

    // Takes the most economic block for a request that needs `wanted`
    // bytes by the blocks' sizing rule; null when the list is
    // empty. The list's reference becomes the caller's.
    [[nodiscard]] CZeqHeapMem* TakeMostEconomic(uint64_t wanted)
    {
        if (m_uCount == 0)
            return nullptr;
        // Most requests find a block of their size or the next one up.
        const size_t bound = LowerBound(wanted);
        if (bound < m_buckets.size() && !m_buckets[bound].entries.empty() &&
            m_buckets[bound].size - wanted < static_cast<uint64_t>(kMaxSpare))
            return TakeFront(bound);
        return TakeMostEconomicElsewhere(wanted, bound);
    }

    // Drops the list's reference on every block, in list order.
    void ReleaseAll();

    [[nodiscard]] size_t size() const { return m_uCount; }

private:
    struct Entry {
        Entry(CZeqHeapMem* block, uint64_t place) : mem(block), order(place) {}
        CZeqHeapMem* mem;
        uint64_t order; // place in the list: smaller is nearer the front
    };
    struct Bucket {
        uint32_t size; // the allocated size of every block in it
        CZeqFifo<Entry> entries;
    };

    // A spare is clamped to 32 bits.
    static constexpr int64_t kMaxSpare = std::numeric_limits<int32_t>::max();
    static constexpr int64_t kMinSpare = std::numeric_limits<int32_t>::min();

    // The first bucket whose size is not below `size`; remembered per size,
    // as a pool sees the same few sizes again and again. Each size has two
    // places, the one used last first, so that two sizes that hash alike
    // do not keep pushing each other out.
    [[nodiscard]] size_t LowerBound(uint64_t size)
    {
        // Fibonacci hashing: the top bits of the product spread sizes that
        // differ only in their high bits (multiples of an alignment) too.
        Search* pair = &m_searches[2 * ((size * 0x9E3779B97F4A7C15ull) >> (64 - kSearchBits + 1))];
        if (pair[0].size == size)
            return pair[0].bound;
        if (pair[1].size == size)
            return pair[1].bound;
        pair[1] = pair[0];
        pair[0] = Search{size, SearchLowerBound(size)};
        return pair[0].bound;
    }
    [[nodiscard]] Slot MakeRoomForNewEntry(uint32_t allocatedSize);
    [[nodiscard]] CZeqHeapMem* TakeMostEconomicElsewhere(uint64_t wanted, size_t bound);
    [[nodiscard]] size_t SearchLowerBound(uint64_t size) const;
    // Forgets the remembered searches; after every change of the sizes.
    void ForgetSearches();
    // The bucket of [first, last) whose front comes first in the list.
    [[nodiscard]] size_t EarliestFront(size_t first, size_t last) const;
    [[nodiscard]] CZeqHeapMem* TakeFront(size_t bucket)
    {
        --m_uCount;
        return m_buckets[bucket].entries.pop_front().mem;
    }
    // Forgets the sizes no block has any more, once they far outnumber the
    // blocks the list has ever held.
    void DropEmptyBuckets();

    struct Search {
        uint64_t size;
        size_t bound;
    };
    // Room for the few sizes a pool sees (in pairs of places).
    static constexpr unsigned kSearchBits = 7;
    static constexpr size_t kSearches = size_t{1} << kSearchBits;
    static constexpr uint64_t kNoSize = ~uint64_t{0};

    std::vector<Bucket> m_buckets; // by size, ascending; a bucket may be empty
    Search m_searches[kSearches];
    uint64_t m_uNextOrder = 0;
    size_t m_uCount = 0;
    size_t m_uMostHeld = 0;
};

} // namespace zeq
