/*
 * Feeds tables of arguments to strncpy_s, strcmp_s and strnlen_s and checks what comes back, which
 * constraint message is reported and what is left in memory. The three suites are parameterised
 * fixtures over ConstraintRecorder, which supplies the checks on results and reports. Copy cases
 * run inside a Block, so source and destination can share memory and a write outside the block
 * shows up in its guards. A new case is a new table row; the test bodies hold no case-specific
 * code.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>

#include "ZeqSafeString.h"
#include "fakes/ConstraintRecorder.h"

namespace {

// The largest size_t value, used in the rows that expect an "exceeds max" report. It is a count
// only; the arrays behind it stay small.
constexpr size_t kHuge = SIZE_MAX;
constexpr int kNull = -1; // a null pointer in place of an offset

// A twelve-byte block between two guards. The destination and, for the
// overlap cases, the source are offsets into it.
struct Block {
    // 4 guard bytes, 12 working bytes and 4 guard bytes make 20; the offsets in the methods below
    // depend on this split.
    char bytes[20];
    // The text must hold at least twelve bytes, because memcpy reads that many without looking at
    // its length. Zero bytes inside it are copied like others.
    explicit Block(const std::string& initial)
    {
        std::memcpy(bytes, "[[[[", 4);
        std::memcpy(bytes + 4, initial.data(), 12);
        std::memcpy(bytes + 16, "]]]]", 4);
    }
    // Offset 0 is the first working byte, bytes[4]. Since -1 stands for null, the guard byte just
    // before the block cannot be addressed this way.
    char* at(int offset) { return offset == kNull ? nullptr : bytes + 4 + offset; }
    // The length is given explicitly, so zero bytes and whatever follows them take part in the
    // comparison instead of ending the string.
    std::string inside() const { return std::string(bytes + 4, 12); }
    std::string guards() const { return std::string(bytes, 4) + std::string(bytes + 16, 4); }
};

// ---- strncpy_s ----

struct CopyCase {
    const char* name;
    std::string initial; // twelve bytes of the block before the call
    int destAt;
    size_t dmax;
    // With srcAt also kNull, a null here reaches the call as a null source, as in the NullSrc row.
    const char* src; // a separate source text, used when srcAt is kNull
    int srcAt;
    size_t n;
    int result;
    const char* message;
    std::string after; // twelve bytes afterwards
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CopyCase. Without it a failing case would be printed as a dump of raw bytes.
void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

// Twelve characters, the number Block copies. None of the source texts contains an x, so a changed
// byte stands out.
const std::string kFresh = "xxxxxxxxxxxx";

class StrncpyS : public ConstraintRecorder, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(StrncpyS, Case)
{
    const CopyCase& c = GetParam();
    Block block(c.initial);
    const char* src = c.srcAt == kNull ? c.src : block.at(c.srcAt);
    ExpectResult(strncpy_s(block.at(c.destAt), c.dmax, src, c.n), c.result, c.message);
    EXPECT_EQ(block.inside(), c.after);
    // Compared for refused calls as well as successful ones: neither may write outside the twelve
    // bytes.
    EXPECT_EQ(block.guards(), "[[[[]]]]");
}

// Refused rows expect the block unchanged. Truncated has dmax 4, so three characters and a zero
// are written and the fifth byte on stays x. In ShortSourceFits n is not below dmax, so the byte
// after "ab" and its zero stays x; PaddedToN has n 5 below dmax 8, giving two characters, three
// padding zeros and the terminator. Overlap is judged by the bytes really involved: in
// DestInsideSrcString the source fills offsets 0 to 6 and the destination starts at 2, while
// DestAfterShortSrc passes although n is 10.
INSTANTIATE_TEST_SUITE_P(
    Table, StrncpyS,
    ::testing::Values(CopyCase{"NullDest", kFresh, kNull, 8, "abc", kNull, 3, 22, "strncpy_s: dest is null", kFresh},
                      CopyCase{"DmaxZero", kFresh, 0, 0, "abc", kNull, 3, 22, "strncpy_s: dmax is 0", kFresh},
                      CopyCase{
                          "DmaxAboveMax", kFresh, 0, kHuge, "abc", kNull, 3, 22, "strncpy_s: dmax exceeds max", kFresh},
                      CopyCase{"NullSrc", kFresh, 0, 8, nullptr, kNull, 3, 22, "strncpy_s: src is null", kFresh},
                      CopyCase{"NAboveMax", kFresh, 0, 8, "abc", kNull, kHuge, 22, "strncpy_s: n exceeds max", kFresh},
                      // Cut to dmax - 1 characters and terminated; the truncation is
                      // reported, then the copy is made.
                      CopyCase{"Truncated", kFresh, 0, 4, "abcdef", kNull, 10, 84,
                               "strncpy_s: copy was truncated (not enough space in dest)", Bytes("abc\0xxxxxxxx")},
                      CopyCase{"NEqualsDmaxTruncates", kFresh, 0, 6, "abcdef", kNull, 6, 84,
                               "strncpy_s: copy was truncated (not enough space in dest)", Bytes("abcde\0xxxxxx")},
                      CopyCase{"ShortSourceFits", kFresh, 0, 4, "ab", kNull, 10, 0, nullptr, Bytes("ab\0xxxxxxxxx")},
                      CopyCase{"ExactFit", kFresh, 0, 7, "abcdef", kNull, 10, 0, nullptr, Bytes("abcdef\0xxxxx")},
                      CopyCase{"NBelowDmax", kFresh, 0, 8, "abcdef", kNull, 3, 0, nullptr, Bytes("abc\0xxxxxxxx")},
                      // Below dmax, n counts: a shorter source is padded with zero bytes.
                      CopyCase{"PaddedToN", kFresh, 0, 8, "ab", kNull, 5, 0, nullptr, Bytes("ab\0\0\0\0xxxxxx")},
                      CopyCase{"NZero", kFresh, 0, 8, "abc", kNull, 0, 0, nullptr, Bytes("\0xxxxxxxxxxx")},
                      CopyCase{"SrcIsDest", Bytes("abc\0xxxxxxxx"), 0, 8, nullptr, 0, 10, 22,
                               "strncpy_s: overlap undefined", Bytes("abc\0xxxxxxxx")},
                      CopyCase{"SrcInsideCopy", Bytes("xxabc\0xxxxxx"), 0, 8, nullptr, 2, 10, 22,
                               "strncpy_s: overlap undefined", Bytes("xxabc\0xxxxxx")},
                      CopyCase{"DestInsideSrcString", Bytes("abcdef\0xxxxx"), 2, 6, nullptr, 0, 10, 22,
                               "strncpy_s: overlap undefined", Bytes("abcdef\0xxxxx")},
                      // The source string ends before the destination starts: no overlap.
                      CopyCase{"DestAfterShortSrc", Bytes("a\0xxxxxxxxxx"), 4, 4, nullptr, 0, 10, 0, nullptr,
                               Bytes("a\0xxa\0xxxxxx")}),
    CaseName<CopyCase>);

// ---- strcmp_s ----

struct CompareCase {
    const char* name;
    const char* s1;
    size_t s1max;
    const char* s2;
    bool nullIndicator;
    int result;
    // Compared as -1, 0 or 1, because the size of a nonzero indicator is not part of what these
    // tests fix. Rows with a null indicator leave this value unused.
    int sign; // of the indicator afterwards
    const char* message;
};

void PrintTo(const CompareCase& c, std::ostream* os) { *os << c.name; }

class StrcmpS : public ConstraintRecorder, public ::testing::WithParamInterface<CompareCase> {};

TEST_P(StrcmpS, Case)
{
    const CompareCase& c = GetParam();
    // The sign of 99 is 1, so rows that expect -1 or 0 pass only if the call has written the
    // indicator. This includes refused calls, which must leave a negative value.
    int indicator = 99;
    ExpectResult(strcmp_s(c.s1, c.s1max, c.s2, c.nullIndicator ? nullptr : &indicator), c.result, c.message);
    if (c.nullIndicator)
        EXPECT_EQ(indicator, 99);
    else
        EXPECT_EQ((indicator > 0) - (indicator < 0), c.sign);
}

// S1Unterminated shows that s1max is checked even when the texts agree so far: the first three
// bytes of "abcdef" equal "abc", but no zero lies among them. The zero of "abcdef" is at index 6,
// so s1max 6 is refused and 7 is accepted.
INSTANTIATE_TEST_SUITE_P(
    Table, StrcmpS,
    ::testing::Values(CompareCase{"NullIndicator", "a", 4, "a", true, 22, 0, "strcmp_s: indicator is null"},
                      CompareCase{"NullS1", nullptr, 4, "a", false, 22, -1, "strcmp_s: s1 is null"},
                      CompareCase{"NullS2", "a", 4, nullptr, false, 22, -1, "strcmp_s: s2 is null"},
                      CompareCase{"S1maxZero", "a", 0, "a", false, 22, -1, "strcmp_s: s1max is 0"},
                      CompareCase{"S1maxAboveMax", "a", kHuge, "a", false, 22, -1, "strcmp_s: s1max exceeds max"},
                      CompareCase{"S1Unterminated", "abcdef", 3, "abc", false, 22, -1, "strcmp_s: s1 is unterminated"},
                      // The zero byte must lie within the first s1max bytes.
                      CompareCase{
                          "S1ZeroJustOutside", "abcdef", 6, "abcdef", false, 22, -1, "strcmp_s: s1 is unterminated"},
                      CompareCase{"Equal", "abcdef", 7, "abcdef", false, 0, 0, nullptr},
                      CompareCase{"Less", "abc", 4, "abd", false, 0, -1, nullptr},
                      CompareCase{"Greater", "b", 2, "a", false, 0, 1, nullptr},
                      // s2 is not bounded by s1max.
                      CompareCase{"S2Longer", "abc", 4, "abcdef", false, 0, -1, nullptr}),
    CaseName<CompareCase>);

// ---- strnlen_s ----

struct LengthCase {
    const char* name;
    const char* s;
    size_t maxlen;
    size_t length;
};

void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }

class StrnlenS : public ConstraintRecorder, public ::testing::WithParamInterface<LengthCase> {};

// strnlen_s has no refusal path: a null pointer or a zero maxlen is an ordinary input with the
// answer 0. Hence errno and the recorder are checked in the same way for all rows.
TEST_P(StrnlenS, Case)
{
    const LengthCase& c = GetParam();
    EXPECT_EQ(strnlen_s(c.s, c.maxlen), c.length);
    EXPECT_EQ(errno, 0);
    ExpectReported(nullptr, 0);
}

// CutAtMaxlen gives 4 for "abcdef" with maxlen 4, so a result equal to maxlen means that no zero
// byte was met within the limit.
INSTANTIATE_TEST_SUITE_P(Table, StrnlenS,
                         ::testing::Values(LengthCase{"Null", nullptr, 5, 0}, LengthCase{"Shorter", "abc", 10, 3},
                                           LengthCase{"CutAtMaxlen", "abcdef", 4, 4},
                                           LengthCase{"MaxlenZero", "abc", 0, 0}, LengthCase{"Empty", "", 5, 0}),
                         CaseName<LengthCase>);

} // namespace
