#pragma once
#include <string>

#include "ZeqJsonValue.h"

// A small JSON document model with a compact writer and a lenient reader.
// The writer escapes nothing: strings and keys are written byte for byte.
// The reader never fails its caller: malformed text gives a null value, a
// partly built container, or numbers read as 0.
namespace json {

// An object or array as compact text; every other kind gives "".
[[nodiscard]] std::string Serialize(const Value& value);
// Any one value as compact text.
[[nodiscard]] std::string SerializeValue(const Value& value);
[[nodiscard]] std::string SerializeArray(const Array& array);

// Reads a document whose text is an object or an array; anything else, and
// a document nested deeper than kMaxDepth, gives null.
[[nodiscard]] Value Deserialize(const std::string& text);
constexpr unsigned kMaxDepth = 256;

// NUL and the C library's white space below 128; nothing from 128 on.
[[nodiscard]] bool json_isspace(int c);

} // namespace json
