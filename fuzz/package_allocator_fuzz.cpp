// Drives the package allocators with a byte stream of operations: allocators
// made and dropped per alignment, packages requested, dropped, shared and
// written in full, their data range moved, raw blocks resized, the factory
// dropped. Every block handed out must hold what it claims; ASan and UBSan
// catch the rest.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "ZeqHeapMem.h"
#include "ZeqPackageAllocatorFactory.h"
#include "corekit/trace.h"
#include "zeq/IZeqMediaPackageAllocator.h"

namespace {

constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();
// 0 and 1 are exempt from the address checks below, 3 and 100 are not powers of two, which is why
// those checks use a remainder and not a mask, and 128 is the largest the factory has to accept,
// since CreateAllocator requires 129 and up to be refused. The number of entries decides how input
// bytes map to alignments.
constexpr uint32_t kAlignments[] = {0, 1, 2, 3, 16, 64, 100, 128};
constexpr size_t kAllocatorSlots = 4;
// Bounds the memory of one input: 64 packages of at most 65536 data bytes and 4095 format bytes
// each, so less than 4.5 MiB requested in all.
constexpr size_t kMaxPackages = 64;
constexpr size_t kHeapSlots = 4;

// Many calls under test sit inside the condition itself. An assert would drop them when NDEBUG is
// defined; this runs them in every build.
void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// Reads past the end give 0 and leave m_pos where it is, so a step begun on the last byte can
// still take all its operands. Only Empty() tells that the input has run out.
class ByteStream {
public:
    ByteStream(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Empty() const { return m_pos >= m_size; }
    uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    uint32_t U16() { return static_cast<uint32_t>(Byte()) | static_cast<uint32_t>(Byte()) << 8; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// What the harness expects of one package, kept beside it so that the getters can be compared with
// it. An entry in m_packages stands for one reference, given back by DropPackage or ~Run; the
// struct releases nothing itself, so copying it takes no reference.
struct HeldPackage {
    zeq::IZeqMediaPackage* package;
    uint32_t dataSize;
    uint32_t formatSize;
    uint32_t offset;
    uint32_t length;
};

struct AllocatorSlot {
    zeq::IZeqMediaPackageAllocator* allocator = nullptr;
    uint32_t alignment = 0;
};

class Run {
public:
    // Gives back every reference the steps still hold: packages first, then the allocators and raw
    // blocks, and the factory last, so this object carries nothing over to the next input.
    ~Run()
    {
        for (HeldPackage& held : m_packages)
            held.package->Release();
        for (AllocatorSlot& slot : m_allocators) {
            if (slot.allocator)
                slot.allocator->Release();
        }
        for (zeq::CZeqHeapMem* mem : m_heap) {
            if (mem)
                mem->Release();
        }
        (void)ZeqDestoryMediaPackageAllocator();
    }

    void Step(ByteStream& in)
    {
        switch (in.Byte() % 9) {
        case 0:
            CreateAllocator(in);
            break;
        case 1:
            DropAllocator(in);
            break;
        case 2:
            GetPackage(in);
            break;
        case 3:
            DropPackage(in);
            break;
        case 4:
            MoveRange(in);
            break;
        case 5:
            WritePackage(in);
            break;
        case 6:
            SharePackage(in);
            break;
        case 7:
            ResizeHeapMem(in);
            break;
        // The factory is dropped while m_allocators and m_packages may still hold references.
        // Neither is cleared, so later steps go on using those objects, and CreateAllocator asks
        // instance() for the factory each time instead of keeping a pointer.
        default:
            (void)ZeqDestoryMediaPackageAllocator();
            break;
        }
    }

private:
    void CreateAllocator(ByteStream& in)
    {
        AllocatorSlot& slot = m_allocators[in.Byte() % kAllocatorSlots];
        const uint32_t alignment = kAlignments[in.Byte() % (sizeof kAlignments / sizeof kAlignments[0])];
        if (slot.allocator)
            slot.allocator->Release();
        // With the slot cleared first, the non-null check below proves that the call itself stored
        // an allocator.
        slot.allocator = nullptr;
        zeq::CZeqPackageAllocatorFactory* factory = zeq::CZeqPackageAllocatorFactory::instance();
        Require(factory != nullptr);
        Require(factory->CreatePackageAllocator(alignment, &slot.allocator) == ZEQ_S_OK);
        Require(slot.allocator != nullptr);
        slot.alignment = alignment;
        // Above the last alignment nothing is made.
        zeq::IZeqMediaPackageAllocator* none = nullptr;
        Require(factory->CreatePackageAllocator(129 + in.Byte(), &none) == ZEQ_E_INVALIDARG && none == nullptr);
    }

    // Packages obtained from this allocator stay in m_packages, where later steps still write,
    // move and release them, so a package has to outlive the harness's reference to its allocator.
    void DropAllocator(ByteStream& in)
    {
        AllocatorSlot& slot = m_allocators[in.Byte() % kAllocatorSlots];
        if (slot.allocator)
            slot.allocator->Release();
        slot.allocator = nullptr;
    }

    void GetPackage(ByteStream& in)
    {
        AllocatorSlot& slot = m_allocators[in.Byte() % kAllocatorSlots];
        const uint8_t mode = in.Byte();
        uint32_t formatSize = (mode & 1) ? in.U16() % 4096 : 0;
        // From 1 to 65536, never zero, so the check below can demand a non-null data pointer.
        uint32_t dataSize = in.U16() + 1;
        if (!slot.allocator || m_packages.size() >= kMaxPackages)
            return;
        // Sizes whose aligned room does not fit 32 bits are out of memory.
        const bool unreachable = (mode & 6) == 6 && slot.alignment >= 2;
        // The size lands within one alignment of the 32-bit maximum: with alignment 16 and the
        // byte 37, 37 % 16 is 5 and the size is 0xFFFFFFFA. Bit 3 of mode decides whether the
        // format or the data gets it, so both size calculations are tried.
        if (unreachable) {
            const uint32_t size = kMax - in.Byte() % slot.alignment;
            (mode & 8 ? formatSize : dataSize) = size;
        }
        zeq::IZeqMediaPackage* package = nullptr;
        const ZEQRESULT res = slot.allocator->GetPackage(zeq::ZeqMediaFormatVideoRaw, formatSize, dataSize, &package);
        if (unreachable) {
            Require(res == ZEQ_E_OUTOFMEMORY && package == nullptr);
            return;
        }
        Require(res == ZEQ_S_OK && package != nullptr);
        uint32_t size = 0;
        Require(package->GetDataSize(size) == ZEQ_S_OK && size == dataSize);
        Require(package->GetFormatSize(size) == ZEQ_S_OK && size == formatSize);
        // Both start at 1 because 0 is the expected answer: a getter that reports success without
        // writing its result is caught.
        uint32_t offset = 1, length = 1;
        Require(package->GetDataOffset(offset) == ZEQ_S_OK && offset == 0);
        Require(package->GetDataLength(length) == ZEQ_S_OK && length == 0);
        uint8_t* data = nullptr;
        Require(package->GetDataPointer(&data) == ZEQ_S_OK && data != nullptr);
        if (slot.alignment >= 2)
            Require(reinterpret_cast<uintptr_t>(data) % slot.alignment == 0);
        m_packages.push_back({package, dataSize, formatSize, 0, 0});
    }

    // The pointer goes into m_packages and holds only until an entry is added or removed, so it
    // must not be kept beyond the step. With no packages it returns null and takes no byte from
    // the input.
    HeldPackage* Pick(ByteStream& in)
    {
        if (m_packages.empty())
            return nullptr;
        return &m_packages[in.Byte() % m_packages.size()];
    }

    void DropPackage(ByteStream& in)
    {
        if (HeldPackage* held = Pick(in)) {
            // The last entry then fills the gap, so nothing else moves but the order of m_packages
            // changes. If the picked entry is the last one, it is assigned to itself and popped.
            held->package->Release();
            *held = m_packages.back();
            m_packages.pop_back();
        }
    }

    void MoveRange(ByteStream& in)
    {
        HeldPackage* held = Pick(in);
        const uint8_t mode = in.Byte();
        uint32_t value = in.U16();
        if (mode & 1)
            value = kMax - value;
        if (!held)
            return;
        const bool isOffset = mode & 2;
        // The sum is taken in 64 bits because value may be close to kMax. With dataSize 100 and
        // offset 40, a length of 60 ends at 100 and must be taken, 61 must be refused; a length of
        // 0xFFFFFFFF would wrap to 39 in 32 bits and seem to fit.
        const uint64_t end = isOffset ? uint64_t{value} + held->length : uint64_t{held->offset} + value;
        const ZEQRESULT res = isOffset ? held->package->SetDataOffset(value) : held->package->SetDataLength(value);
        Require((res == ZEQ_S_OK) == (end <= held->dataSize));
        if (res == ZEQ_S_OK)
            (isOffset ? held->offset : held->length) = value;
        // Read back after a refusal too: a refused move must leave both the offset and the length
        // as they were.
        uint32_t offset = 0, length = 0;
        Require(held->package->GetDataOffset(offset) == ZEQ_S_OK && offset == held->offset);
        Require(held->package->GetDataLength(length) == ZEQ_S_OK && length == held->length);
    }

    // Every byte a package claims must be writable.
    void WritePackage(ByteStream& in)
    {
        HeldPackage* held = Pick(in);
        const uint8_t fill = in.Byte();
        if (!held)
            return;
        uint8_t* data = nullptr;
        Require(held->package->GetDataPointer(&data) == ZEQ_S_OK);
        // Fills dataSize bytes whatever range MoveRange has set, so GetDataPointer has to give the
        // start of the whole block; a pointer advanced by the offset would send this write past
        // the end.
        std::memset(data, fill, held->dataSize);
        uint8_t* format = nullptr;
        Require(held->package->GetFormatPointer(&format) == ZEQ_S_OK);
        Require((format != nullptr) == (held->formatSize != 0));
        if (format)
            std::memset(format, fill, held->formatSize);
        int64_t timestamp = 0;
        Require(held->package->SetTimestamp(int64_t{fill} << 32 | fill) == ZEQ_S_OK);
        Require(held->package->GetTimestamp(timestamp) == ZEQ_S_OK && timestamp == fill);
    }

    // A second holder: the package goes back only with the last reference.
    void SharePackage(ByteStream& in)
    {
        HeldPackage* held = Pick(in);
        if (!held)
            return;
        // The counts are exact because m_packages holds the only reference between steps.
        // QueryInterface adds one of its own, so the release through unknown must come back to 1
        // as well.
        Require(held->package->AddRef() == 2);
        Require(held->package->Release() == 1);
        zeq::IZeqUnknown* unknown = nullptr;
        Require(held->package->QueryInterface(zeq::IID_IZeqUnknown, reinterpret_cast<void**>(&unknown)) == ZEQ_S_OK);
        Require(unknown->Release() == 1);
    }

    // The bits of mode choose the case: bit 0 replaces the block, bits 1 to 3 pick the alignment
    // of a new one, bits 4 and 5 together ask for an impossible size, and bit 6 selects Allocate
    // over Reallocate. So 0x3B makes a new block with alignment 64 and expects Reallocate to fail.
    void ResizeHeapMem(ByteStream& in)
    {
        zeq::CZeqHeapMem*& mem = m_heap[in.Byte() % kHeapSlots];
        const uint8_t mode = in.Byte();
        uint32_t size = in.U16();
        if (!mem || (mode & 1)) {
            if (mem)
                mem->Release();
            mem = new zeq::CZeqHeapMem(kAlignments[mode / 2 % (sizeof kAlignments / sizeof kAlignments[0])]);
            mem->AddRef();
        }
        // Taken from the object and not from mode, since a block kept from an earlier step was
        // made with that step's alignment.
        const uint32_t alignment = mem->GetAlignment();
        const bool unreachable = (mode & 0x30) == 0x30 && alignment >= 2;
        if (unreachable)
            size = kMax - size % alignment;
        const bool ok = (mode & 0x40) ? mem->Allocate(size) : mem->Reallocate(size);
        Require(ok != unreachable);
        if (!ok) {
            // A failed call must leave the object empty even if it held memory before. It stays in
            // its slot, so a later step may size it again.
            Require(mem->GetPointer() == nullptr && mem->GetAllocatedSize() == 0);
            return;
        }
        Require(mem->GetSize() == size && mem->Estimate(size) >= 0);
        if (size == 0)
            return;
        uint8_t* start = mem->GetPointer();
        Require(start != nullptr);
        if (alignment >= 2)
            Require(reinterpret_cast<uintptr_t>(start) % alignment == 0);
        std::memset(start, mode, size);
    }

    AllocatorSlot m_allocators[kAllocatorSlots];
    std::vector<HeldPackage> m_packages;
    zeq::CZeqHeapMem* m_heap[kHeapSlots] = {};
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    corekit::set_external_trace_mask(-1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ByteStream in(data, size);
    Run run;
    // Each step takes at least one byte, so the loop ends with the input; the cap bounds the time
    // spent on long ones.
    for (int steps = 0; steps < 512 && !in.Empty(); ++steps)
        run.Step(in);
    return 0;
}
