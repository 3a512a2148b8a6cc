#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include "CaseTable.h"
#include "JsonTestHelpers.h"
#include "ZeqJson.h"

namespace {

using jsontest::Arr;
using jsontest::Obj;

struct WriteCase {
    const char* name;
    json::Value value;
    std::string text;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class SerializeValueOf : public ::testing::TestWithParam<WriteCase> {};

TEST_P(SerializeValueOf, Case) { EXPECT_EQ(json::SerializeValue(GetParam().value), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(
    Table, SerializeValueOf,
    ::testing::Values(WriteCase{"Null", json::Value(), "null"},
                      // Nothing is escaped: quotes and backslashes go out as they stand.
                      WriteCase{"StringByteForByte", json::Value(std::string("a\"b\\c\n")), "\"a\"b\\c\n\""},
                      WriteCase{"Integer", json::Value(-7), "-7"},
                      WriteCase{
                          "Int64", json::Value::FromInt64(std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
                      WriteCase{"Unsigned", json::Value::FromUInt(4294967295u), "4294967295"},
                      WriteCase{"DoubleHasSixDecimals", json::Value::FromDouble(1.5), "1.500000"},
                      WriteCase{"TinyDoubleRoundsToZero", json::Value::FromDouble(-0.0000001), "-0.000000"},
                      WriteCase{"Float", json::Value::FromFloat(0.25f), "0.250000"},
                      WriteCase{"True", json::Value::FromBool(true), "true"},
                      WriteCase{"False", json::Value::FromBool(false), "false"},
                      WriteCase{"ArrayWithNull", Arr({json::Value(1), json::Value(), json::Value(2)}), "[1,null,2]"},
                      WriteCase{"Object", Obj({{"k", json::Value(1)}}), "{\"k\":1}"}),
    CaseName<WriteCase>);

class SerializeOf : public ::testing::TestWithParam<WriteCase> {};

TEST_P(SerializeOf, Case) { EXPECT_EQ(json::Serialize(GetParam().value), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(
    Table, SerializeOf,
    ::testing::Values(
        WriteCase{"MembersInKeyOrder", Obj({{"b", json::Value(1)}, {"a", json::Value(2)}}), "{\"a\":2,\"b\":1}"},
        WriteCase{"ShorterKeyFirst", Obj({{"ab", json::Value(1)}, {"b", json::Value(2)}, {"a", json::Value(3)}}),
                  "{\"a\":3,\"ab\":1,\"b\":2}"},
        WriteCase{"KeyByteForByte", Obj({{"q\"\\", json::Value(std::string("v"))}}), "{\"q\"\\\":\"v\"}"},
        WriteCase{"EmptyObject", Obj({}), "{}"}, WriteCase{"EmptyArray", Arr({}), "[]"},
        WriteCase{"Nested", Obj({{"a", Arr({Obj({{"b", json::Value::FromBool(false)}}), Arr({})})}}),
                  "{\"a\":[{\"b\":false},[]]}"},
        // Only objects and arrays make text.
        WriteCase{"StringGivesNothing", json::Value(std::string("x")), ""},
        WriteCase{"NullGivesNothing", json::Value(), ""}, WriteCase{"NumberGivesNothing", json::Value(5), ""}),
    CaseName<WriteCase>);

TEST(JsonWrite, SerializeArrayWritesTheElements)
{
    json::Array array;
    array.push_back(json::Value(std::string("x")));
    array.push_back(json::Value::FromDouble(2.0));
    EXPECT_EQ(json::SerializeArray(array), "[\"x\",2.000000]");
}

TEST(JsonWrite, LargestDoubleFitsTheNumberBuffer)
{
    const std::string text = json::SerializeValue(json::Value::FromDouble(-std::numeric_limits<double>::max()));
    EXPECT_EQ(text.size(), 317u); // sign, 309 digits, full stop, six decimals
    EXPECT_EQ(text.substr(0, 6), "-17976");
}

// The document the library writes to describe its machine-learning modules.
TEST(JsonWrite, ModuleDescription)
{
    json::Array modules;
    const std::pair<const char*, int> entries[] = {{"hexel", 1}, {"orvik_engine", 2}, {"ferun", 3}, {"selmo", 3}};
    for (const auto& [name, priority] : entries) {
        json::Object module;
        module["name"] = json::Value(std::string(name));
        module["priority"] = json::Value(priority);
        modules.push_back(json::Value(module));
    }
    json::Object root;
    root["modules"] = json::Value(modules);
    EXPECT_EQ(json::Serialize(json::Value(root)),
              "{\"modules\":[{\"name\":\"hexel\",\"priority\":1},{\"name\":\"orvik_engine\",\"priority\":2},"
              "{\"name\":\"ferun\",\"priority\":3},{\"name\":\"selmo\",\"priority\":3}]}");
}

} // namespace
