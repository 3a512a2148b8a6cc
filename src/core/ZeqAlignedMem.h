#pragma once
#include <cstdint>

#include "ZeqMem.h"

namespace zeq {

// `size` rounded up to a multiple of `alignment` (alignments 0 and 1 leave
// it as it is). A result beyond 32 bits is answered as UINT32_MAX.
[[nodiscard]] uint32_t GetAlignedSize(uint32_t size, uint32_t alignment);

// The bytes a request of `size` bytes needs at `alignment`: rounded up to
// the alignment plus one alignment of room to move the start, in 64 bits so
// that nothing wraps (alignments 0 and 1 need `size` itself).
[[nodiscard]] inline uint64_t WantedBytes(uint32_t size, uint32_t alignment)
{
    if (alignment < 2)
        return size;
    const uint64_t rounded = (alignment & (alignment - 1)) == 0
                                 ? (static_cast<uint64_t>(size) + alignment - 1) & ~static_cast<uint64_t>(alignment - 1)
                                 : (static_cast<uint64_t>(size) + alignment - 1) / alignment * alignment;
    return rounded + alignment;
}

// The largest request whose room (WantedBytes) fits 32 bits at `alignment`:
// no block can be described for anything larger.
[[nodiscard]] inline uint32_t LargestRequest(uint32_t alignment)
{
    constexpr uint32_t kMax = 0xFFFFFFFFu;
    if (alignment < 2)
        return kMax;
    return (kMax - alignment) / alignment * alignment;
}

// `address` rounded up to a multiple of `alignment` the same way.
[[nodiscard]] void* CorrectAlignedMemPointer(void* address, uint32_t alignment);

// The bookkeeping of a memory block whose usable part starts at an aligned
// address and which is resized in place while it is large enough. The raw
// allocation is left to a derived class.
class CZeqAlignedMem : public CZeqMem {
public:
    explicit CZeqAlignedMem(uint32_t alignment);
    ~CZeqAlignedMem() override;

    CZeqAlignedMem(const CZeqAlignedMem&) = delete;
    CZeqAlignedMem& operator=(const CZeqAlignedMem&) = delete;

    // Keeps the memory when it covers the request, else allocates anew; the
    // contents are not carried over to new memory.
    [[nodiscard]] virtual bool Reallocate(uint32_t size);
    // What Reallocate does for a block that covers the request (its memory
    // kept, the new size recorded), inline for the pool's reuse of a free
    // block; false, with nothing changed, when it does not cover it.
    [[nodiscard]] bool ReuseIfCovers(uint32_t size)
    {
        if (WantedBytes(size, m_uAlignment) > m_uAllocatedSize)
            return false;
        m_uWantedSize = size;
        return true;
    }
    virtual void Free();
    // Drops the current memory, then allocates room for `size` bytes from an
    // aligned start.
    [[nodiscard]] virtual bool Allocate(uint32_t size);
    // The raw allocation of `size` bytes; `allocated` is what it really has.
    virtual void* DoAllocate(uint32_t size, uint32_t& allocated) = 0;
    virtual void DoFree(void* raw) = 0;

    // Room the allocated size leaves for a request of `size` bytes: 0 an
    // exact fit, positive spare room, negative too small (clamped to the
    // 32-bit range).
    [[nodiscard]] int32_t Estimate(uint32_t size) const;
    // What a request of `size` bytes allocates: rounded up to the alignment
    // plus one alignment of room to move the start (UINT32_MAX when that does
    // not fit 32 bits).
    [[nodiscard]] uint32_t GetWantedSize(uint32_t size) const;
    [[nodiscard]] uint32_t GetAllocatedSize() const { return m_uAllocatedSize; }
    void CorrectMemPointer();
    void PrepareMemChecking() {}
    [[nodiscard]] bool Check() const { return false; }

    // The aligned start; null without memory.
    [[nodiscard]] uint8_t* GetPointer() const { return m_pAlignedMem; }
    // The size the last successful Allocate or Reallocate was asked for.
    [[nodiscard]] uint32_t GetSize() const { return m_uWantedSize; }
    [[nodiscard]] uint32_t GetAlignment() const { return m_uAlignment; }

protected:
    // Clears the bookkeeping without touching the memory.
    void ClearMembers();

private:
    // False when a request of `size` bytes cannot be described in 32 bits.
    [[nodiscard]] bool WantedSizeFits(uint32_t size) const;

    uint8_t* m_pAlignedMem = nullptr;
    uint32_t m_uWantedSize = 0;
    uint32_t m_uAllocatedSize = 0;
    const uint32_t m_uAlignment;
    void* m_pRawMem = nullptr;
};

} // namespace zeq
