#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>

#include "ZeqSafeMem.h"
#include "fakes/ConstraintRecorder.h"

namespace {

constexpr size_t kHuge = SIZE_MAX; // top bit set: beyond the largest size

// One block: a source "01234567", a guard "wxyz", the destination
// "ABCDEFGH" and a guard "WXYZ". A source inside the block makes overlaps.
enum class Dest { Null, Block };
enum class Src { Null, Apart, Dest, DestPlus2, DestMinus2 };

struct Memory {
    char bytes[24];
    Memory() { std::memcpy(bytes, "01234567wxyzABCDEFGHWXYZ", sizeof bytes); }
    char* dest() { return bytes + 12; }
    const char* src(Src s)
    {
        switch (s) {
        case Src::Null:
            return nullptr;
        case Src::Apart:
            return bytes;
        case Src::Dest:
            return bytes + 12;
        case Src::DestPlus2:
            return bytes + 14;
        case Src::DestMinus2:
            return bytes + 10;
        }
        return nullptr;
    }
    // Guards and source must never change; only the destination may.
    std::string destBytes() const { return std::string(bytes + 12, 8); }
    std::string outside() const { return std::string(bytes, 12) + std::string(bytes + 20, 4); }
};

struct MemCase {
    const char* name;
    Dest dest;
    size_t dmax;
    Src src;
    size_t n;
    int result;
    const char* message; // null: no constraint reported
    std::string after;   // the eight destination bytes afterwards
};

void PrintTo(const MemCase& c, std::ostream* os) { *os << c.name; }

// memcpy_s and memmove_s take the same arguments and share the table form.
using CopyFunction = int (*)(void*, size_t, const void*, size_t);

class MemCopyTest : public ConstraintRecorder, public ::testing::WithParamInterface<MemCase> {
protected:
    void Run(CopyFunction copy)
    {
        const MemCase& c = GetParam();
        Memory memory;
        const int result = copy(c.dest == Dest::Null ? nullptr : memory.dest(), c.dmax, memory.src(c.src), c.n);
        ExpectResult(result, c.result, c.message);
        EXPECT_EQ(memory.destBytes(), c.after);
        EXPECT_EQ(memory.outside(), "01234567wxyzWXYZ");
    }
};

// ---- memcpy_s ----

class MemcpyS : public MemCopyTest {};

TEST_P(MemcpyS, Case) { Run(&memcpy_s); }

INSTANTIATE_TEST_SUITE_P(
    Table, MemcpyS,
    ::testing::Values(
        MemCase{"NullDest", Dest::Null, 8, Src::Apart, 4, 22, "memcpy_s: dest is NULL", "ABCDEFGH"},
        MemCase{"DmaxAboveMax", Dest::Block, kHuge, Src::Apart, 4, 22, "memcpy_s: dmax exceeds max", "ABCDEFGH"},
        MemCase{"NAboveMax", Dest::Block, 8, Src::Apart, kHuge, 22, "memcpy_s: n exceeds max", "ABCDEFGH"},
        MemCase{"NAboveDmax", Dest::Block, 4, Src::Apart, 5, 22, "memcpy_s: n exceeds dmax", "ABCDEFGH"},
        MemCase{"NullSrc", Dest::Block, 8, Src::Null, 4, 22, "memcpy_s: src is NULL", "ABCDEFGH"},
        // The whole destination size counts: one byte to copy still overlaps.
        MemCase{"SrcInsideDmax", Dest::Block, 8, Src::DestPlus2, 1, 22, "memcpy_s: overlap undefined", "ABCDEFGH"},
        MemCase{
            "DestInsideSrcRange", Dest::Block, 8, Src::DestMinus2, 4, 22, "memcpy_s: overlap undefined", "ABCDEFGH"},
        MemCase{"SrcEndsAtDest", Dest::Block, 8, Src::DestMinus2, 2, 0, nullptr, "yzCDEFGH"},
        MemCase{"SrcIsDest", Dest::Block, 8, Src::Dest, 8, 0, nullptr, "ABCDEFGH"},
        MemCase{"NothingToCopy", Dest::Block, 0, Src::Apart, 0, 0, nullptr, "ABCDEFGH"},
        MemCase{"Part", Dest::Block, 8, Src::Apart, 3, 0, nullptr, "012DEFGH"},
        MemCase{"Full", Dest::Block, 8, Src::Apart, 8, 0, nullptr, "01234567"},
        // The source lies below the destination, so the largest size is no
        // overlap; only n bytes are written.
        MemCase{"DmaxAtMax", Dest::Block, ZEQ_SAFE_RSIZE_MAX, Src::Apart, 2, 0, nullptr, "01CDEFGH"}),
    CaseName<MemCase>);

// ---- memmove_s ----

class MemmoveS : public MemCopyTest {};

TEST_P(MemmoveS, Case) { Run(&memmove_s); }

INSTANTIATE_TEST_SUITE_P(
    Table, MemmoveS,
    ::testing::Values(
        MemCase{"NullDest", Dest::Null, 8, Src::Apart, 4, 22, "memmove_s: dest is null", "ABCDEFGH"},
        MemCase{"DmaxAboveMax", Dest::Block, kHuge, Src::Apart, 4, 22, "memmove_s: dmax exceeds max", "ABCDEFGH"},
        // A refused count or source clears the whole destination.
        MemCase{
            "NAboveMax", Dest::Block, 8, Src::Apart, kHuge, 22, "memmove_s: n exceeds max", Bytes("\0\0\0\0\0\0\0\0")},
        MemCase{"NAboveDmax", Dest::Block, 4, Src::Apart, 6, 22, "memmove_s: n exceeds max", Bytes("\0\0\0\0EFGH")},
        MemCase{"NullSrc", Dest::Block, 8, Src::Null, 4, 22, "memmove_s: src is null", Bytes("\0\0\0\0\0\0\0\0")},
        MemCase{"OverlapForward", Dest::Block, 8, Src::DestPlus2, 4, 0, nullptr, "CDEFEFGH"},
        MemCase{"OverlapBackward", Dest::Block, 8, Src::DestMinus2, 4, 0, nullptr, "yzABEFGH"},
        MemCase{"SrcIsDest", Dest::Block, 8, Src::Dest, 8, 0, nullptr, "ABCDEFGH"},
        MemCase{"NothingToMove", Dest::Block, 8, Src::Apart, 0, 0, nullptr, "ABCDEFGH"},
        MemCase{"Full", Dest::Block, 8, Src::Apart, 8, 0, nullptr, "01234567"}),
    CaseName<MemCase>);

// ---- memset_s ----

struct SetCase {
    const char* name;
    Dest dest;
    size_t smax;
    int value;
    size_t n;
    int result;
    const char* message;
    std::string after;
};

void PrintTo(const SetCase& c, std::ostream* os) { *os << c.name; }

class MemsetS : public ConstraintRecorder, public ::testing::WithParamInterface<SetCase> {};

TEST_P(MemsetS, Case)
{
    const SetCase& c = GetParam();
    Memory memory;
    const int result = memset_s(c.dest == Dest::Null ? nullptr : memory.dest(), c.smax, c.value, c.n);
    ExpectResult(result, c.result, c.message);
    EXPECT_EQ(memory.destBytes(), c.after);
    EXPECT_EQ(memory.outside(), "01234567wxyzWXYZ");
}

INSTANTIATE_TEST_SUITE_P(
    Table, MemsetS,
    ::testing::Values(SetCase{"NullDest", Dest::Null, 8, 0xAB, 4, 22, "memset_s: s is null", "ABCDEFGH"},
                      SetCase{
                          "SmaxAboveMax", Dest::Block, kHuge, 0xAB, 4, 22, "memset_s: smax exceeds max", "ABCDEFGH"},
                      // A refused count still fills what the destination holds.
                      SetCase{"NAboveMax", Dest::Block, 8, 0xAB, kHuge, 22, "memset_s: n exceeds max",
                              "\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB"},
                      SetCase{"NAboveSmax", Dest::Block, 4, 0xAB, 6, 22, "memset_s: n exceeds smax",
                              "\xAB\xAB\xAB\xAB"
                              "EFGH"},
                      SetCase{"Part", Dest::Block, 8, 0xAB, 3, 0, nullptr,
                              "\xAB\xAB\xAB"
                              "DEFGH"},
                      SetCase{"Full", Dest::Block, 8, '#', 8, 0, nullptr, "########"},
                      SetCase{"LowByteOfValue", Dest::Block, 8, 0x123, 2, 0, nullptr, "##CDEFGH"},
                      SetCase{"NothingToFill", Dest::Block, 8, 0xAB, 0, 0, nullptr, "ABCDEFGH"}),
    CaseName<SetCase>);

} // namespace
