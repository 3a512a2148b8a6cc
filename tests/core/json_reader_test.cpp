#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "CaseTable.h"
#include "JsonTestHelpers.h"
#include "ZeqJson.h"

namespace {

using jsontest::Describe;

struct ReadCase {
    const char* name;
    std::string text;
    const char* expected; // the description of what is read
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class JsonRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(JsonRead, Case) { EXPECT_EQ(Describe(json::Deserialize(GetParam().text)), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Documents, JsonRead,
    ::testing::Values(
        ReadCase{"SpaceAroundEveryToken", " \t\n{ \"a\" : 1 , \"b\" : [ 1 , null , 2 ] } \r\n", "{a:i1,b:[i1,i2]}"},
        ReadCase{"NulCountsAsSpace", std::string("\0[1]\0", 5), "[i1]"}, ReadCase{"EmptyObject", "{}", "{}"},
        ReadCase{"EmptyArray", "[ ]", "[]"}, ReadCase{"LoneNumber", "42", "null"},
        ReadCase{"LoneString", "\"x\"", "null"}, ReadCase{"LoneLiteral", "true", "null"},
        ReadCase{"EmptyText", "", "null"}, ReadCase{"OnlySpace", " \n\t", "null"},
        ReadCase{"UnclosedObject", "{\"a\":1", "null"},
        ReadCase{"MembersInKeyOrder", "{\"b\":1,\"a\":2,\"ab\":3}", "{a:i2,ab:i3,b:i1}"},
        ReadCase{"NestedContainers", "[{\"a\":1},{\"b\":[2,{}]},[],[[3]]]", "[{a:i1},{b:[i2,{}]},[],[[i3]]]"}),
    CaseName<ReadCase>);

INSTANTIATE_TEST_SUITE_P(
    Numbers, JsonRead,
    ::testing::Values(
        ReadCase{"FullStopOrExponentMakesADouble", "[3.0, 3e0, 3E0, 1e30, -0.5]", "[d3,d3,d3,d1e+30,d-0.5]"},
        // The range picks the kind: int32, then uint32, then int64, then double.
        ReadCase{"RangesPickTheKind", "[2147483647, 2147483648, 4294967295, 4294967296, -2147483648, -2147483649]",
                 "[i2147483647,u2147483648,u4294967295,l4294967296,i-2147483648,l-2147483649]"},
        // 2^63 is inside the 64-bit range as read, and saturates on conversion.
        ReadCase{"Int64Limits", "[9223372036854775807, 9223372036854775808, -9223372036854775808]",
                 "[l9223372036854775807,l9223372036854775807,l-9223372036854775808]"},
        ReadCase{"BeyondInt64IsADouble", "[18446744073709551616, -1e19]", "[d1.8446744073709552e+19,d-1e+19]"},
        ReadCase{"NoNumberReadsAsZero", "[abc, -, +7, 0x10]", "[i0,i0,i7,i0]"},
        ReadCase{"SpaceInsideANumberIsLeftOut", "[1 2, 3 .5]", "[i12,d3.5]"},
        ReadCase{"NonFiniteNumbers", "[1e400, inf, nan]", "[dinf,dinf,dnan]"},
        ReadCase{"LiteralsInAnyCase", "[True, FALSE, NULL, null, tRuE]", "[true,false,true]"}),
    CaseName<ReadCase>);

INSTANTIATE_TEST_SUITE_P(
    Strings, JsonRead,
    ::testing::Values(
        ReadCase{"Trimmed", "[\"  padded  \"]", "[s\"padded\"]"},
        ReadCase{"UnicodeEscapeGivesItsLastByte", "[\"\\u00e9\", \"\\u1241x\"]", "[s\"\\xe9\",s\"Ax\"]"},
        ReadCase{"SimpleEscapes", "[\"<\\n\\r\\t\\b\\f\\\"\\/\\\\>\"]", "[s\"<\\x0a\\x0d\\x09\\x08\\x0c\"/\\>\"]"},
        ReadCase{"UnknownEscapeVanishes", "[\"a\\qb\"]", "[s\"ab\"]"},
        ReadCase{"UnicodeEscapeCutShort", "[\"ab\\u12\", \"cd\\u\", \"ef\\u123\"]", "[s\"ab\",s\"cd\",s\"ef\"]"},
        ReadCase{"UnicodeEscapeWithoutHexDigits", "[\"a\\u00zzb\", \"c\\u009zd\"]", "[s\"a\\x00b\",s\"c\\x09d\"]"},
        ReadCase{"EscapedQuoteInside", "[\"say \\\"hi\\\"\"]", "[s\"say \"hi\"\"]"},
        // Elements are cut at every comma, quoted or not.
        ReadCase{"CommaInsideAString", "[\"a,b\"]", "null"}, ReadCase{"UnclosedString", "[\"abc]", "null"},
        ReadCase{"OpeningBracketInsideAString", "[\"a{b\", \"[c\"]", "[s\"a{b\",s\"[c\"]"},
        ReadCase{"ClosingBracketInsideAString", "[\"c]d\"]", "null"},
        ReadCase{"BracesInsideAStringMember", "{\"a\":\"{[x]}\"}", "{a:s\"{[x]}\"}"}),
    CaseName<ReadCase>);

INSTANTIATE_TEST_SUITE_P(
    Objects, JsonRead,
    ::testing::Values(ReadCase{"StrayBracketAfterAMember", "{\"a\":1]}", "null"},
                      ReadCase{"NothingAfterTheColon", "{\"a\":}", "{a:null}"},
                      ReadCase{"NothingBeforeTheComma", "{\"a\":,\"b\":1}", "{a:i0,b:i1}"},
                      ReadCase{"LaterDuplicateWins", "{\"a\":1,\"a\":2}", "{a:i2}"},
                      ReadCase{"EmptyKey", "{\"\":1}", "null"}, ReadCase{"TrailingComma", "{\"a\":1,}", "null"},
                      ReadCase{"NoColon", "{\"a\" 1}", "null"},
                      ReadCase{"KeyKeepsItsEscapes", "{\"k\\\"q\":1}", "{k\\\"q:i1}"},
                      ReadCase{"MissingCommaRunsTheNumbersTogether", "{\"a\":1 \"b\":2}", "{a:i1}"},
                      // A failed nested container is null; its parent carries on.
                      ReadCase{"BrokenNestedObjectIsNull", "{\"a\":{\"b\"},\"c\":2}", "{a:null,c:i2}"},
                      ReadCase{"BrokenNestedArrayIsNull", "{\"a\":[1,\"x,y\"],\"c\":2}", "{a:null,c:i2}"},
                      ReadCase{"MismatchedBracketFailsTheWhole", "{\"a\":[1,2}", "null"},
                      ReadCase{"StrayBraceAfterANumber", "{\"a\":1}}", "{a:i1}"}),
    CaseName<ReadCase>);

INSTANTIATE_TEST_SUITE_P(Arrays, JsonRead,
                         ::testing::Values(ReadCase{"EmptyElementsAreDropped", "[1,,2,]", "[i1,i2]"},
                                           ReadCase{"StrayBraceInAnElement", "[1}]", "null"},
                                           ReadCase{
                                               "NestedAfterAComma", "[1,[2],{\"a\":[3]},4]", "[i1,[i2],{a:[i3]},i4]"},
                                           ReadCase{"UnclosedNested", "[1,[2]", "null"}),
                         CaseName<ReadCase>);

std::string Nested(int levels, const std::string& inner)
{
    return std::string(levels, '[') + inner + std::string(levels, ']');
}

int DepthOf(const json::Value& value)
{
    int depth = 0;
    const json::Value* at = &value;
    while (at->GetType() == json::ArrayVal && at->size() == 1) {
        ++depth;
        at = &at->ToArray()[0];
    }
    return depth;
}

TEST(JsonReadDepth, UpTo256LevelsAreRead)
{
    const json::Value value = json::Deserialize(Nested(256, "1"));
    EXPECT_EQ(DepthOf(value), 256);
}

TEST(JsonReadDepth, A257thLevelMakesTheDocumentNull)
{
    EXPECT_EQ(json::Deserialize(Nested(257, "1")).GetType(), json::NULLVal);
    // Mixed objects and arrays count alike.
    std::string text;
    for (int i = 0; i < 129; ++i)
        text += "{\"k\":[";
    text += "1";
    for (int i = 0; i < 129; ++i)
        text += "]}";
    EXPECT_EQ(json::Deserialize(text).GetType(), json::NULLVal);
}

TEST(JsonReadDepth, VeryDeepTextNeitherCrashesNorOverflows)
{
    EXPECT_EQ(json::Deserialize(Nested(20000, "")).GetType(), json::NULLVal);
    EXPECT_EQ(json::Deserialize(std::string(20000, '[') + "]").GetType(), json::NULLVal);
}

TEST(JsonRead, ModuleDescriptionReadsBackAsWritten)
{
    const std::string text =
        "{\"modules\":[{\"name\":\"hexel\",\"priority\":1},{\"name\":\"orvik_engine\",\"priority\":2},"
        "{\"name\":\"ferun\",\"priority\":3},{\"name\":\"selmo\",\"priority\":3}]}";
    const json::Value value = json::Deserialize(text);
    EXPECT_EQ(Describe(value), "{modules:[{name:s\"hexel\",priority:i1},{name:s\"orvik_engine\",priority:i2},"
                               "{name:s\"ferun\",priority:i3},{name:s\"selmo\",priority:i3}]}");
    EXPECT_EQ(json::Serialize(value), text);
}

TEST(JsonIsSpace, NulAndTheCLibrarysWhiteSpaceBelow128)
{
    for (int c = -1; c < 256; ++c) {
        const bool expected = c == 0 || c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
        EXPECT_EQ(json::json_isspace(c), expected) << c;
    }
}

} // namespace
