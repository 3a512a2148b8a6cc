#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "ZeqJson.h"
#include "ZeqJsonNumbers.h"

// A lenient reader. It takes the text apart by simple scans rather than by a
// grammar: a malformed part gives null, a partly built container, or a number
// read as 0, and never an error to the caller. One stack of container
// markers is shared by the whole document; closing brackets met outside a
// bracket scan (inside a number or literal) must match its top.
namespace json {

bool json_isspace(int c)
{
    if (c == 0)
        return true;
    if (c < 0 || c >= 128)
        return false;
    return std::isspace(c) != 0;
}

namespace {

enum class Marker : unsigned char { Object, Array };

bool IsSpace(char c) { return json_isspace(static_cast<unsigned char>(c)); }

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// The first double quote at or after `from` that no backslash escapes.
size_t FindUnescapedQuote(std::string_view text, size_t from)
{
    for (size_t i = from; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return i;
    }
    return std::string_view::npos;
}

bool EqualsNoCase(std::string_view text, std::string_view word)
{
    if (text.size() != word.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != word[i])
            return false;
    }
    return true;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The leading hexadecimal digits of two characters (0 when there are none).
char HexByte(char high, char low)
{
    int value = 0;
    for (char c : {high, low}) {
        const int digit = HexDigit(c);
        if (digit < 0)
            break;
        value = value * 16 + digit;
    }
    return static_cast<char>(value);
}

// \uXXXX appends one byte, the value of its last two digits; an unknown
// escape is dropped together with its backslash; a \u cut short by the end
// of the string yields nothing.
std::string DecodeEscapes(std::string_view raw)
{
    std::string out;
    out.reserve(raw.size());
    size_t i = 0;
    while (i < raw.size()) {
        const char c = raw[i];
        if (c != '\\') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 == raw.size()) {
            out += c;
            break;
        }
        const char escaped = raw[i + 1];
        i += 2;
        switch (escaped) {
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case '"':
        case '/':
        case '\\':
            out += escaped;
            break;
        case 'u':
            if (raw.size() - i < 4) {
                i = raw.size();
            } else {
                out += HexByte(raw[i + 2], raw[i + 3]);
                i += 4;
            }
            break;
        default:
            break;
        }
    }
    return out;
}

class CJsonReader {
public:
    Value ReadDocument(std::string_view text);

private:
    Value ReadObjectText(std::string_view text);
    Value ReadArrayText(std::string_view text);
    Value ReadValueText(std::string_view text, std::string_view& rest, bool& error);
    Value ReadContainer(std::string_view text, std::string_view& rest, bool& error);
    Value ReadString(std::string_view text, std::string_view& rest, bool& error);
    Value ReadLiteral(std::string_view text, std::string_view& rest, bool& error);
    [[nodiscard]] bool TopIs(Marker marker) const;
    [[nodiscard]] bool PopMarker(Marker marker);

    std::vector<Marker> m_vecMarkers;
    unsigned m_uDepth = 1;
    bool m_bTooDeep = false;
};

bool CJsonReader::TopIs(Marker marker) const { return !m_vecMarkers.empty() && m_vecMarkers.back() == marker; }

bool CJsonReader::PopMarker(Marker marker)
{
    if (!TopIs(marker))
        return false;
    m_vecMarkers.pop_back();
    return true;
}

// Only an object or an array makes a document.
Value CJsonReader::ReadDocument(std::string_view text)
{
    text = Trim(text);
    Value result;
    if (!text.empty() && text.front() == '{' && text.back() == '}') {
        result = ReadObjectText(text);
    } else if (!text.empty() && text.front() == '[' && text.back() == ']') {
        m_vecMarkers.push_back(Marker::Array);
        result = ReadArrayText(text);
        if (result.GetType() != NULLVal && TopIs(Marker::Array))
            m_vecMarkers.pop_back();
    }
    return m_bTooDeep ? Value() : result;
}

// The whole braced text: "key": value pairs, with anything between a value
// and the next key's opening quote skipped. Keys keep their escapes.
Value CJsonReader::ReadObjectText(std::string_view text)
{
    m_vecMarkers.push_back(Marker::Object);
    std::string_view body = text.substr(1, text.size() - 2);
    Object object;
    while (!body.empty() && !m_bTooDeep) {
        const size_t open = FindUnescapedQuote(body, 0);
        if (open == std::string_view::npos)
            return Value();
        const size_t close = FindUnescapedQuote(body, open + 1);
        if (close == std::string_view::npos)
            return Value();
        const size_t colon = body.find(':', close + 1);
        if (colon == std::string_view::npos || close == open + 1)
            return Value();
        std::string key(body.substr(open + 1, close - open - 1));
        std::string_view rest;
        bool error = false;
        Value member = ReadValueText(body.substr(colon + 1), rest, error);
        if (error)
            return Value();
        object[key] = std::move(member);
        body = rest;
    }
    if (TopIs(Marker::Object))
        m_vecMarkers.pop_back();
    return Value(std::move(object));
}

// The whole bracketed text. Elements end at "," or "]" without regard to
// quotes; a nested container is read as a whole. Null elements are dropped.
Value CJsonReader::ReadArrayText(std::string_view text)
{
    text = Trim(text);
    if (text.size() < 2)
        return Value();
    std::string_view body = text.substr(1, text.size() - 2);
    Array array;
    while (!body.empty() && !m_bTooDeep) {
        size_t end = 0;
        while (end < body.size() && body[end] != ',' && body[end] != ']' && body[end] != '{' && body[end] != '[')
            ++end;
        std::string_view rest;
        bool error = false;
        Value element;
        if (end < body.size() && (body[end] == '{' || body[end] == '[')) {
            element = ReadValueText(body, rest, error);
            body = rest;
        } else {
            element = ReadValueText(body.substr(0, end), rest, error);
            body.remove_prefix(end < body.size() ? end + 1 : end);
        }
        if (error)
            return Value();
        if (element.GetType() != NULLVal)
            array.push_back(std::move(element));
    }
    return Value(std::move(array));
}

// One value at the start of `text`; `rest` receives what follows it. An
// error (as opposed to a null value) makes the enclosing container fail.
Value CJsonReader::ReadValueText(std::string_view text, std::string_view& rest, bool& error)
{
    rest = {};
    error = false;
    if (m_bTooDeep) {
        error = true;
        return Value();
    }
    text = Trim(text);
    if (text.empty())
        return Value();
    switch (text.front()) {
    case '{':
    case '[':
        return ReadContainer(text, rest, error);
    case '"':
        return ReadString(text, rest, error);
    default:
        return ReadLiteral(text, rest, error);
    }
}

// Finds the matching bracket by counting markers outside quoted text, then
// reads the container. A failure inside the container makes it null, which
// is no error of this value.
Value CJsonReader::ReadContainer(std::string_view text, std::string_view& rest, bool& error)
{
    const Marker own = text.front() == '{' ? Marker::Object : Marker::Array;
    m_vecMarkers.push_back(own);
    const size_t start = m_vecMarkers.size();
    size_t match = std::string_view::npos;
    bool inString = false;
    for (size_t i = 1; i < text.size() && match == std::string_view::npos; ++i) {
        const char c = text[i];
        if (c == '"' && text[i - 1] != '\\') {
            inString = !inString;
        } else if (inString) {
            continue;
        } else if (c == '{' || c == '[') {
            m_vecMarkers.push_back(c == '{' ? Marker::Object : Marker::Array);
        } else if (c == '}' || c == ']') {
            if (!PopMarker(c == '}' ? Marker::Object : Marker::Array)) {
                error = true;
                return Value();
            }
            if (m_vecMarkers.size() < start)
                match = i;
        }
    }
    if (match == std::string_view::npos) {
        error = true;
        return Value();
    }
    rest = text.substr(match + 1);
    if (m_uDepth >= kMaxDepth) {
        m_bTooDeep = true;
        error = true;
        return Value();
    }
    const std::string_view container = text.substr(0, match + 1);
    ++m_uDepth;
    Value value = own == Marker::Object ? ReadObjectText(container) : ReadArrayText(container);
    --m_uDepth;
    return value;
}

// Runs to the next unescaped quote; the decoded text is trimmed.
Value CJsonReader::ReadString(std::string_view text, std::string_view& rest, bool& error)
{
    const size_t close = FindUnescapedQuote(text, 1);
    if (close == std::string_view::npos) {
        error = true;
        return Value();
    }
    rest = text.substr(close + 1);
    const std::string decoded = DecodeEscapes(text.substr(1, close - 1));
    return Value(std::string(Trim(decoded)));
}

// Everything up to the next "," with white space left out. A closing
// bracket among it must match the top marker, which it removes.
Value CJsonReader::ReadLiteral(std::string_view text, std::string_view& rest, bool& error)
{
    std::string literal;
    size_t end = 0;
    for (; end < text.size() && text[end] != ','; ++end) {
        const char c = text[end];
        if (IsSpace(c))
            continue;
        if ((c == '}' || c == ']') && !PopMarker(c == '}' ? Marker::Object : Marker::Array)) {
            error = true;
            return Value();
        }
        literal += c;
    }
    rest = text.substr(end);

    if (EqualsNoCase(literal, "true"))
        return Value::FromBool(true);
    if (EqualsNoCase(literal, "false"))
        return Value::FromBool(false);
    if (literal.find_first_of("eE.") != std::string::npos)
        return Value::FromDouble(std::strtod(literal.c_str(), nullptr));
    if (EqualsNoCase(literal, "null"))
        return Value();
    // The range of the number picks the narrowest kind that holds it.
    const double number = std::strtod(literal.c_str(), nullptr);
    if (number >= -2147483648.0 && number <= 2147483647.0)
        return Value(detail::ClampToInt32(std::strtoll(literal.c_str(), nullptr, 10)));
    if (number >= 0.0 && number <= 4294967295.0)
        return Value::FromUInt(static_cast<uint32_t>(number));
    if (number >= -9223372036854775808.0 && number <= 9223372036854775808.0)
        return Value::FromInt64(detail::SaturateToInt64(number));
    return Value::FromDouble(number);
}

} // namespace

Value Deserialize(const std::string& text)
{
    CJsonReader reader;
    return reader.ReadDocument(text);
}

} // namespace json
