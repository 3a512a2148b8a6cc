#include <algorithm>
#include <cstdio>
#include <string>

#include "ZeqJson.h"

// Compact text without white space. Strings and keys are written byte for
// byte between double quotes; nothing is escaped, so a quote or backslash
// inside one is written as it stands.
namespace json {

namespace {

void AppendValue(std::string& out, const Value& value);

template <class... Args>
void AppendNumber(std::string& out, const char* format, Args... args)
{
    char buffer[500];
    const int written = std::snprintf(buffer, sizeof buffer, format, args...);
    if (written > 0)
        out.append(buffer, std::min<size_t>(static_cast<size_t>(written), sizeof buffer - 1));
}

void AppendQuoted(std::string& out, const std::string& text)
{
    out += '"';
    out += text;
    out += '"';
}

void AppendArray(std::string& out, const Array& array)
{
    out += '[';
    bool first = true;
    for (const Value& element : array) {
        if (!first)
            out += ',';
        first = false;
        AppendValue(out, element);
    }
    out += ']';
}

void AppendObject(std::string& out, const Object& object)
{
    out += '{';
    bool first = true;
    for (const auto& [key, member] : object) {
        if (!first)
            out += ',';
        first = false;
        AppendQuoted(out, key);
        out += ':';
        AppendValue(out, member);
    }
    out += '}';
}

// Objects and arrays as text; nothing for any other kind.
void AppendContainer(std::string& out, const Value& value)
{
    if (value.GetType() == ArrayVal)
        AppendArray(out, value.ToArray());
    else if (value.GetType() == ObjectVal)
        AppendObject(out, value.ToObject());
}

// Floating-point numbers always carry six decimals ("%f").
void AppendValue(std::string& out, const Value& value)
{
    switch (value.GetType()) {
    case NULLVal:
        out += "null";
        break;
    case StringVal:
        AppendQuoted(out, value.ToString());
        break;
    case IntVal:
        AppendNumber(out, "%d", value.ToInt());
        break;
    case Int64Val:
        AppendNumber(out, "%lld", static_cast<long long>(value.ToInt64()));
        break;
    case FloatVal:
        AppendNumber(out, "%f", static_cast<double>(value.ToFloat()));
        break;
    case DoubleVal:
        AppendNumber(out, "%f", value.ToDouble());
        break;
    case BoolVal:
        out += value.ToBool() ? "true" : "false";
        break;
    case UIntVal:
        AppendNumber(out, "%u", value.ToUInt());
        break;
    case ObjectVal:
    case ArrayVal:
        AppendContainer(out, value);
        break;
    }
}

} // namespace

std::string Serialize(const Value& value)
{
    std::string out;
    AppendContainer(out, value);
    return out;
}

std::string SerializeValue(const Value& value)
{
    std::string out;
    AppendValue(out, value);
    return out;
}

std::string SerializeArray(const Array& array)
{
    std::string out;
    AppendArray(out, array);
    return out;
}

} // namespace json
