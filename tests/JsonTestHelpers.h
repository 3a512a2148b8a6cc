#pragma once
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>

#include "ZeqJson.h"

// Builders and a kind-tagged description of JSON values. The description
// tells every kind apart (i1 is an integer, u1 an unsigned, l1 a 64-bit
// integer, d1 a double, f1 a float, s"x" a string), so comparing two
// descriptions is stricter than the values' own equality.
namespace jsontest {

inline json::Value Arr(std::initializer_list<json::Value> elements)
{
    json::Array array;
    for (const json::Value& element : elements)
        array.push_back(element);
    return json::Value(array);
}

inline json::Value Obj(std::initializer_list<std::pair<const char*, json::Value>> members)
{
    json::Object object;
    for (const auto& [key, member] : members)
        object[key] = member;
    return json::Value(object);
}

// The shortest text that reads back as the same double.
inline std::string Shortest(double number)
{
    char buffer[40];
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, number);
        if (std::strtod(buffer, nullptr) == number)
            break;
    }
    return buffer;
}

inline std::string Printable(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x20 || c >= 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

inline std::string Describe(const json::Value& value)
{
    switch (value.GetType()) {
    case json::NULLVal:
        return "null";
    case json::StringVal:
        return "s\"" + Printable(value.ToString()) + "\"";
    case json::IntVal:
        return "i" + std::to_string(value.ToInt());
    case json::Int64Val:
        return "l" + std::to_string(value.ToInt64());
    case json::UIntVal:
        return "u" + std::to_string(value.ToUInt());
    case json::FloatVal:
        return "f" + Shortest(value.ToFloat());
    case json::DoubleVal:
        return "d" + Shortest(value.ToDouble());
    case json::BoolVal:
        return value.ToBool() ? "true" : "false";
    case json::ObjectVal: {
        std::string out = "{";
        for (const auto& [key, member] : value.ToObject())
            out += (out.size() > 1 ? "," : "") + Printable(key) + ":" + Describe(member);
        return out + "}";
    }
    case json::ArrayVal: {
        std::string out = "[";
        for (const json::Value& element : value.ToArray())
            out += (out.size() > 1 ? "," : "") + Describe(element);
        return out + "]";
    }
    }
    return "?";
}

} // namespace jsontest
