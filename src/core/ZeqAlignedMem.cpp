/*
 * Keeps one raw memory block and an aligned pointer into it, with sizes computed in 64 bits and
 * clamped to 32. Reallocate keeps the current block when it has enough room and otherwise goes to
 * Allocate, which frees the old block before it asks DoAllocate for a new one. The raw pointer is
 * kept beside the aligned one because DoFree needs the address DoAllocate returned.
 */
#include "ZeqAlignedMem.h"

#include <limits>

namespace zeq {

namespace {

constexpr uint64_t kMaxSize = std::numeric_limits<uint32_t>::max();

// The unclamped forms, so that no rounding wraps around.
uint64_t AlignedSize64(uint64_t size, uint32_t alignment)
{
    if (alignment < 2)
        return size;
    // Rounds up by division, so the alignment need not be a power of two: size 10 gives 16 for
    // alignment 8 and 12 for alignment 6.
    return (size + alignment - 1) / alignment * alignment;
}

uint64_t WantedSize64(uint32_t size, uint32_t alignment) { return WantedBytes(size, alignment); }

uint32_t Saturate(uint64_t value)
{
    return value > kMaxSize ? static_cast<uint32_t>(kMaxSize) : static_cast<uint32_t>(value);
}

} // namespace

// Near the top of the range the result stays at 0xFFFFFFFF instead of wrapping to 0.
uint32_t GetAlignedSize(uint32_t size, uint32_t alignment) { return Saturate(AlignedSize64(size, alignment)); }

void* CorrectAlignedMemPointer(void* address, uint32_t alignment)
{
    if (alignment < 2)
        return address;
    const uintptr_t raw = reinterpret_cast<uintptr_t>(address);
    // Alignments are mostly powers of two, where the rest is a mask away.
    const uintptr_t rest = (alignment & (alignment - 1)) == 0 ? raw & (alignment - 1) : raw % alignment;
    // Moves up by at most alignment - 1 bytes: 0x1003 with alignment 16 has rest 3 and becomes
    // 0x1010. Null has rest 0 and stays null.
    return rest == 0 ? address : static_cast<uint8_t*>(address) + (alignment - rest);
}

CZeqAlignedMem::CZeqAlignedMem(uint32_t alignment) : m_uAlignment(alignment) {}

// Clears the fields without calling DoFree, so a block still held has to be released before this
// runs.
CZeqAlignedMem::~CZeqAlignedMem() { ClearMembers(); }

void CZeqAlignedMem::ClearMembers()
{
    m_pRawMem = nullptr;
    m_pAlignedMem = nullptr;
    m_uWantedSize = 0;
    m_uAllocatedSize = 0;
}

bool CZeqAlignedMem::WantedSizeFits(uint32_t size) const { return WantedSize64(size, m_uAlignment) <= kMaxSize; }

uint32_t CZeqAlignedMem::GetWantedSize(uint32_t size) const { return Saturate(WantedSize64(size, m_uAlignment)); }

int32_t CZeqAlignedMem::Estimate(uint32_t size) const
{
    // Positive is room left over, negative is what is missing: 100 bytes allocated against 140
    // wanted gives -40. Clamping to the int32_t range keeps the sign, which Reallocate relies on.
    const int64_t spare =
        static_cast<int64_t>(m_uAllocatedSize) - static_cast<int64_t>(WantedSize64(size, m_uAlignment));
    if (spare > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (spare < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(spare);
}

void CZeqAlignedMem::CorrectMemPointer()
{
    m_pAlignedMem = static_cast<uint8_t*>(CorrectAlignedMemPointer(m_pRawMem, m_uAlignment));
}

bool CZeqAlignedMem::Reallocate(uint32_t size)
{
    if (WantedSizeFits(size) && Estimate(size) >= 0) {
        // m_uAllocatedSize is left alone, so after a smaller request the block can still serve a
        // larger one that fits.
        m_uWantedSize = size;
        CorrectMemPointer();
        return true;
    }
    return Allocate(size);
}

void CZeqAlignedMem::Free()
{
    if (m_pRawMem)
        DoFree(m_pRawMem);
    ClearMembers();
}

bool CZeqAlignedMem::Allocate(uint32_t size)
{
    // Runs before any check, so a failed call leaves the object empty and the old contents gone.
    Free();
    // A request whose room does not fit 32 bits would get less than it asks
    // for; refuse it instead of handing out a short block.
    if (!WantedSizeFits(size))
        return false;
    const uint32_t wanted = GetWantedSize(size);
    uint32_t allocated = 0;
    void* raw = DoAllocate(wanted, allocated);
    // Null counts as a failure only when bytes were asked for; a zero-byte request may succeed
    // with a null block.
    if (!raw && wanted != 0)
        return false;
    m_pRawMem = raw;
    m_uAllocatedSize = allocated;
    m_uWantedSize = size;
    CorrectMemPointer();
    return true;
}

} // namespace zeq
