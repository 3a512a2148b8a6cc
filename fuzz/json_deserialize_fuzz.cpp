#include <cstddef>
#include <cstdint>
#include <string>

#include "ZeqJson.h"

namespace {

unsigned DepthOf(const json::Value& value)
{
    unsigned deepest = 0;
    if (value.GetType() == json::ObjectVal) {
        for (const auto& member : value.ToObject()) {
            const unsigned depth = DepthOf(member.second);
            deepest = depth > deepest ? depth : deepest;
        }
    } else if (value.GetType() == json::ArrayVal) {
        for (const json::Value& element : value.ToArray()) {
            const unsigned depth = DepthOf(element);
            deepest = depth > deepest ? depth : deepest;
        }
    } else {
        return 0;
    }
    return deepest + 1;
}

void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

// Any text must read without a crash, an out-of-bounds read or a stack
// overflow, and what was read must write, compare, copy and merge safely.
// The writer escapes nothing, so its text need not read back to the same
// value, but reading it must be just as safe.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const json::Value value = json::Deserialize(text);

    // A document is an object, an array or nothing, and never deeper than
    // the reader's limit.
    const json::ValueType type = value.GetType();
    Require(type == json::NULLVal || type == json::ObjectVal || type == json::ArrayVal);
    Require(DepthOf(value) <= json::kMaxDepth);

    const std::string written = json::Serialize(value);
    Require(type == json::NULLVal ? written.empty() : written.front() == (type == json::ObjectVal ? '{' : '['));
    const json::Value again = json::Deserialize(written);
    (void)json::Serialize(again);
    (void)json::SerializeValue(again);

    json::Value copy = value;
    (void)(copy == value);
    (void)(copy == again);
    (void)copy.MergeValue(again);
    (void)copy.MergeValue(copy);
    return 0;
}
