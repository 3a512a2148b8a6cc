#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "CaseTable.h"
#include "JsonTestHelpers.h"
#include "ZeqJson.h"

namespace {

using jsontest::Arr;
using jsontest::Describe;
using jsontest::Obj;

constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();

json::Value Str(const char* text) { return json::Value(std::string(text)); }

// ---- numeric fields kept in step ----

struct NumberCase {
    const char* name;
    json::Value value;
    int32_t i;
    int64_t ll;
    uint32_t u;
    float f;
    double d;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

class JsonNumbers : public ::testing::TestWithParam<NumberCase> {};

void ExpectFields(const json::Value& v, const NumberCase& c)
{
    EXPECT_EQ(v.ToInt(), c.i);
    EXPECT_EQ(v.ToInt64(), c.ll);
    EXPECT_EQ(v.ToUInt(), c.u);
    if (std::isnan(c.f))
        EXPECT_TRUE(std::isnan(v.ToFloat()));
    else
        EXPECT_EQ(v.ToFloat(), c.f);
    if (std::isnan(c.d))
        EXPECT_TRUE(std::isnan(v.ToDouble()));
    else
        EXPECT_EQ(v.ToDouble(), c.d);
}

TEST_P(JsonNumbers, FieldsAgreeAndSurviveCopyAndAssignment)
{
    const NumberCase& c = GetParam();
    ExpectFields(c.value, c);
    const json::Value copy(c.value);
    EXPECT_EQ(copy.GetType(), c.value.GetType());
    ExpectFields(copy, c);
    json::Value assigned;
    assigned = c.value;
    ExpectFields(assigned, c);
}

INSTANTIATE_TEST_SUITE_P(
    Table, JsonNumbers,
    ::testing::Values(NumberCase{"Int", json::Value(7), 7, 7, 7u, 7.0f, 7.0},
                      // A negative number leaves the unsigned field alone.
                      NumberCase{"NegativeInt", json::Value(-3), -3, -3, 0u, -3.0f, -3.0},
                      NumberCase{"Int64TakesLow32Bits", json::Value::FromInt64(4294967303LL), 7, 4294967303LL, 7u,
                                 4294967303.0f, 4294967303.0},
                      NumberCase{"NegativeInt64", json::Value::FromInt64(-1), -1, -1, 0u, -1.0f, -1.0},
                      NumberCase{"UnsignedKeepsItsBits", json::Value::FromUInt(4294967295u), -1, 4294967295LL,
                                 4294967295u, 4294967295.0f, 4294967295.0},
                      NumberCase{"DoubleTruncatesTowardZero", json::Value::FromDouble(-2.7), -2, -2, 0u, -2.7f, -2.7},
                      NumberCase{"PositiveDouble", json::Value::FromDouble(3.9), 3, 3, 3u, 3.9f, 3.9},
                      NumberCase{"FloatTruncates", json::Value::FromFloat(2.5f), 2, 2, 2u, 2.5f, 2.5},
                      // Beyond a target's range the conversion saturates.
                      NumberCase{"HugeDoubleSaturates", json::Value::FromDouble(1e30), kInt32Max, kInt64Max,
                                 0xFFFFFFFFu, 1e30f, 1e30},
                      NumberCase{"HugeNegativeDoubleSaturates", json::Value::FromDouble(-1e30), kInt32Min, kInt64Min,
                                 0u, -1e30f, -1e30},
                      NumberCase{"DoubleBeyondFloat", json::Value::FromDouble(1e300), kInt32Max, kInt64Max, 0xFFFFFFFFu,
                                 FLT_MAX, 1e300},
                      NumberCase{"DoubleAboveInt32", json::Value::FromDouble(4294967296.5), kInt32Max, 4294967296LL, 0u,
                                 4294967296.0f, 4294967296.5},
                      NumberCase{"NaNGivesZero", json::Value::FromDouble(std::nan("")), 0, 0, 0u,
                                 std::numeric_limits<float>::quiet_NaN(), std::nan("")}),
    CaseName<NumberCase>);

// ---- equality ----

struct EqualCase {
    const char* name;
    json::Value left;
    json::Value right;
    bool equal;
};

void PrintTo(const EqualCase& c, std::ostream* os) { *os << c.name; }

class JsonEquality : public ::testing::TestWithParam<EqualCase> {};

TEST_P(JsonEquality, Case)
{
    const EqualCase& c = GetParam();
    EXPECT_EQ(c.left == c.right, c.equal) << Describe(c.left) << " == " << Describe(c.right);
    EXPECT_EQ(c.left != c.right, !c.equal);
}

INSTANTIATE_TEST_SUITE_P(
    Table, JsonEquality,
    ::testing::Values(
        EqualCase{"IntAndInt64", json::Value(-5), json::Value::FromInt64(-5), true},
        EqualCase{"IntAndDouble", json::Value(-5), json::Value::FromDouble(-5.0), true},
        EqualCase{"NullAndZero", json::Value(), json::Value(0), false},
        EqualCase{"EmptyStringAndZero", Str(""), json::Value(0), false},
        EqualCase{"FalseAndFive", json::Value::FromBool(false), json::Value(5), false},
        EqualCase{"NullAndNull", json::Value(), json::Value(), true},
        EqualCase{"Strings", Str("a\0b"), Str("a\0b"), true},
        EqualCase{"DifferentStrings", Str("ab"), Str("abc"), false},
        EqualCase{"Bools", json::Value::FromBool(true), json::Value::FromBool(true), true},
        // 32-bit kinds compare their bit patterns.
        EqualCase{"IntAndUnsignedBits", json::Value(-1), json::Value::FromUInt(4294967295u), true},
        // A 32-bit value on the left meets the low 32 bits of a 64-bit one...
        EqualCase{"IntAndLow32OfInt64", json::Value(5), json::Value::FromInt64(4294967301LL), true},
        EqualCase{
            "UnsignedSignExtendedAgainstInt64", json::Value::FromUInt(4294967295u), json::Value::FromInt64(-1), true},
        // ...while a 64-bit value on the left compares all 64 bits.
        EqualCase{"Int64AndInt", json::Value::FromInt64(4294967301LL), json::Value(5), false},
        EqualCase{"Int64AndUnsignedZeroExtended", json::Value::FromInt64(4294967295LL),
                  json::Value::FromUInt(4294967295u), true},
        EqualCase{"NegativeInt64AndUnsigned", json::Value::FromInt64(-1), json::Value::FromUInt(4294967295u), false},
        EqualCase{"DoublesWithinTolerance", json::Value::FromDouble(0.1 + 0.2), json::Value::FromDouble(0.3), true},
        EqualCase{"DoublesApart", json::Value::FromDouble(1.0), json::Value::FromDouble(1.000001), false},
        EqualCase{"FloatAndInt", json::Value::FromFloat(2.0f), json::Value(2), true},
        EqualCase{"FloatAndFloat", json::Value::FromFloat(0.5f), json::Value::FromFloat(0.25f), false},
        EqualCase{"DoubleWinsOverFloat", json::Value::FromFloat(0.1f), json::Value::FromDouble(0.1), false},
        EqualCase{
            "NaNIsNeverEqual", json::Value::FromDouble(std::nan("")), json::Value::FromDouble(std::nan("")), false},
        EqualCase{
            "ArraysByElement", Arr({json::Value(1), Str("x")}), Arr({json::Value::FromDouble(1.0), Str("x")}), true},
        EqualCase{"ArraysOfOtherLength", Arr({json::Value(1)}), Arr({json::Value(1), json::Value(1)}), false},
        EqualCase{"ObjectsByMember", Obj({{"a", json::Value(1)}, {"b", Arr({})}}),
                  Obj({{"b", Arr({})}, {"a", json::Value::FromUInt(1)}}), true},
        EqualCase{"ObjectsWithOtherKeys", Obj({{"a", json::Value(1)}}), Obj({{"b", json::Value(1)}}), false},
        EqualCase{"ObjectsWithOtherValues", Obj({{"a", json::Value(1)}}), Obj({{"a", json::Value(2)}}), false},
        EqualCase{"ObjectAndArray", Obj({}), Arr({}), false}),
    CaseName<EqualCase>);

// ---- merging ----

TEST(JsonMerge, ObjectsMergeMemberByMemberAndReportConflicts)
{
    json::Value target = Obj({{"a", Str("text")}, {"c", Obj({{"e", json::Value(3)}})}});
    const json::Value source = Obj({{"a", json::Value(1)}, {"c", Obj({{"d", json::Value(2)}})}});
    EXPECT_FALSE(target.MergeValue(source));
    EXPECT_EQ(Describe(target), "{a:s\"text\",c:{d:i2,e:i3}}");
}

TEST(JsonMerge, NullAndSameKindMembersAreOverwrittenAndNewOnesAdded)
{
    json::Value target = Obj({{"n", json::Value()}, {"s", Str("old")}, {"keep", json::Value(1)}});
    const json::Value source = Obj({{"n", json::Value(5)}, {"s", Str("new")}, {"add", Arr({json::Value(1)})}});
    EXPECT_TRUE(target.MergeValue(source));
    EXPECT_EQ(Describe(target), "{add:[i1],keep:i1,n:i5,s:s\"new\"}");
}

TEST(JsonMerge, AConflictDeepDownFailsButEveryMemberIsVisited)
{
    json::Value target = Obj({{"a", Obj({{"x", Str("s")}})}, {"z", json::Value()}});
    const json::Value source = Obj({{"a", Obj({{"x", json::Value(1)}, {"y", json::Value(2)}})}, {"z", json::Value(9)}});
    EXPECT_FALSE(target.MergeValue(source));
    EXPECT_EQ(Describe(target), "{a:{x:s\"s\",y:i2},z:i9}");
}

TEST(JsonMerge, SameKindReplacesAndOtherKindsRefuse)
{
    struct Case {
        const char* name;
        json::Value target;
        json::Value source;
        bool merged;
        const char* after;
    };
    const Case cases[] = {
        {"SameKindScalar", Str("a"), Str("b"), true, "s\"b\""},
        {"SameKindArray", Arr({json::Value(1)}), Arr({json::Value(2), json::Value(3)}), true, "[i2,i3]"},
        {"NullSource", json::Value(1), json::Value(), false, "i1"},
        {"NullIntoNull", json::Value(), json::Value(), false, "null"},
        {"OtherKind", json::Value(1), json::Value::FromDouble(1.0), false, "i1"},
        {"ObjectIntoNull", json::Value(), Obj({{"a", json::Value(1)}}), false, "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json::Value target = c.target;
        EXPECT_EQ(target.MergeValue(c.source), c.merged);
        EXPECT_EQ(Describe(target), c.after);
    }
}

TEST(JsonMerge, WithItselfSucceedsAndChangesNothing)
{
    json::Value value = Obj({{"a", json::Value(1)}});
    EXPECT_TRUE(value.MergeValue(value));
    EXPECT_EQ(Describe(value), "{a:i1}");
}

TEST(JsonMerge, WithAMemberOfItself)
{
    json::Value value = Obj({{"a", json::Value(1)}, {"inner", Obj({{"a", json::Value(2)}, {"b", json::Value(3)}})}});
    EXPECT_TRUE(value.MergeValue(value["inner"]));
    EXPECT_EQ(Describe(value), "{a:i2,b:i3,inner:{a:i2,b:i3}}");
}

// ---- access ----

TEST(JsonValue, SizeCountsMembersOrElementsAndOneOtherwise)
{
    EXPECT_EQ(Obj({{"a", json::Value(1)}, {"b", json::Value(2)}}).size(), 2u);
    EXPECT_EQ(Arr({json::Value(1), json::Value(), json::Value(3)}).size(), 3u);
    EXPECT_EQ(Arr({}).size(), 0u);
    EXPECT_EQ(Str("abc").size(), 1u);
    EXPECT_EQ(json::Value().size(), 1u);
}

TEST(JsonValue, KeyAccessInsertsNullAndConstAccessDoesNot)
{
    json::Value value = Obj({{"a", json::Value(1)}});
    EXPECT_EQ(value["b"].GetType(), json::NULLVal);
    EXPECT_EQ(value.size(), 2u);
    const json::Value& constant = value;
    EXPECT_EQ(constant["missing"].GetType(), json::NULLVal);
    EXPECT_EQ(constant[std::string("a")].ToInt(), 1);
    EXPECT_EQ(value.size(), 2u);
    EXPECT_FALSE(value.HasKey("missing"));
}

// Key access reaches the value's object whatever its kind says, so members
// set on a null value are not written.
TEST(JsonValue, KeyAccessDoesNotChangeTheKind)
{
    json::Value value;
    value["a"] = json::Value(1);
    EXPECT_EQ(value.GetType(), json::NULLVal);
    EXPECT_TRUE(value.HasKey("a"));
    EXPECT_EQ(json::Serialize(value), "");
}

TEST(JsonValue, IndexAccessReachesTheElements)
{
    json::Value value = Arr({json::Value(1), Str("x")});
    value[1ul] = json::Value(2);
    const json::Value& constant = value;
    EXPECT_EQ(constant[0ul].ToInt(), 1);
    EXPECT_EQ(constant[1ul].ToInt(), 2);
}

TEST(JsonValue, HasKeysGivesTheFirstMissingKey)
{
    const json::Value value = Obj({{"x", json::Value(1)}, {"z", json::Value(2)}});
    struct Case {
        std::vector<std::string> keys;
        int result;
    };
    const Case cases[] = {{{"x", "y"}, 1}, {{"y", "x"}, 0}, {{"x", "z"}, -1}, {{}, -1}, {{"z", "x", "q"}, 2}};
    for (const Case& c : cases) {
        std::vector<const char*> raw;
        for (const std::string& key : c.keys)
            raw.push_back(key.c_str());
        EXPECT_EQ(value.HasKeys(c.keys), c.result);
        EXPECT_EQ(value.HasKeys(raw.data(), static_cast<int>(raw.size())), c.result);
        EXPECT_EQ(value.ToObject().HasKeys(c.keys), c.result);
    }
    const char* keys[] = {"q"};
    EXPECT_EQ(value.HasKeys(keys, 0), -1);
    EXPECT_EQ(value.HasKeys(keys, -3), -1);
    EXPECT_EQ(value.HasKeys(nullptr, 1), 0);
}

TEST(JsonValue, ClearOnlyMakesTheKindNull)
{
    json::Value value = Obj({{"a", json::Value(1)}});
    value.Clear();
    EXPECT_EQ(value.GetType(), json::NULLVal);
    EXPECT_EQ(value.size(), 1u);
    EXPECT_EQ(json::SerializeValue(value), "null");
}

TEST(JsonValue, AssignmentCopiesTheFieldsOfTheSourceKind)
{
    json::Value value = Str("text");
    value = json::Value(5);
    EXPECT_EQ(value.GetType(), json::IntVal);
    EXPECT_EQ(value.ToInt(), 5);
    EXPECT_EQ(value.ToString(), "text");
}

TEST(JsonValue, CopiesAreDeep)
{
    json::Value original = Obj({{"list", Arr({json::Value(1)})}});
    json::Value copy = original;
    copy["list"] = Arr({});
    copy["new"] = json::Value(2);
    EXPECT_EQ(Describe(original), "{list:[i1]}");
    EXPECT_EQ(Describe(copy), "{list:[],new:i2}");
}

// A value may be assigned a part of itself; the part is copied before the
// old contents go.
TEST(JsonValue, AssigningAPartOfItself)
{
    json::Value value = Obj({{"inner", Obj({{"deep", Arr({json::Value(1), json::Value(2)})}})}});
    value = value["inner"];
    EXPECT_EQ(Describe(value), "{deep:[i1,i2]}");
    value = value["deep"];
    EXPECT_EQ(Describe(value), "[i1,i2]");
    value = value[0ul];
    EXPECT_EQ(Describe(value), "i1");

    json::Value moved = Obj({{"inner", Arr({Str("x")})}});
    moved = std::move(moved["inner"]);
    EXPECT_EQ(Describe(moved), "[s\"x\"]");

    json::Value self = Str("same");
    const json::Value& alias = self;
    self = alias;
    EXPECT_EQ(Describe(self), "s\"same\"");
}

TEST(JsonObject, MembersCanBeFoundErasedAndCleared)
{
    json::Object object;
    object["b"] = json::Value(2);
    object["a"] = json::Value(1);
    ASSERT_NE(object.find("a"), object.end());
    EXPECT_EQ(object.find("a")->second.ToInt(), 1);
    EXPECT_EQ(object.find("c"), object.end());
    object.Erase("a");
    object.Erase("c");
    EXPECT_FALSE(object.HasKey("a"));
    EXPECT_EQ(object.size(), 1u);
    json::Object copy = object;
    copy = copy;
    object.Clear();
    EXPECT_EQ(object.size(), 0u);
    EXPECT_EQ(copy.size(), 1u);
    const json::Object& constant = copy;
    EXPECT_EQ(constant["b"].ToInt(), 2);
    EXPECT_EQ(constant[static_cast<const char*>(nullptr)].GetType(), json::NULLVal);
}

TEST(JsonArray, InsertFindAndHasValue)
{
    json::Array array;
    array.push_back(json::Value(1));
    array.push_back(json::Value(3));
    array.insert(1, json::Value(2));
    array.insert(array.size(), json::Value(4));
    array.insert(0, json::Value(0));
    array.insert(99, json::Value(5)); // past the end: appended
    EXPECT_EQ(json::SerializeArray(array), "[0,1,2,3,4,5]");
    array.insert(0, array[3]); // an element of the array itself
    EXPECT_EQ(json::SerializeArray(array), "[3,0,1,2,3,4,5]");

    // Found by the values' equality, so a double finds an integer.
    const json::Array& constant = array;
    ASSERT_NE(constant.find(json::Value::FromDouble(2.0)), constant.end());
    EXPECT_EQ(constant.find(json::Value::FromDouble(2.0)) - constant.begin(), 3);
    EXPECT_EQ(array.find(json::Value(3)) - array.begin(), 0);
    EXPECT_TRUE(array.HasValue(json::Value::FromUInt(5)));
    EXPECT_FALSE(array.HasValue(json::Value(7)));
    EXPECT_FALSE(array.HasValue(json::Value()));
    array.Clear();
    EXPECT_EQ(array.size(), 0u);
}

} // namespace
