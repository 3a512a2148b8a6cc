#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "TraceLines.h"

namespace zeqtest {

// The bytes of a value, as an option takes them.
template <class V>
std::vector<uint8_t> BytesOf(V value)
{
    std::vector<uint8_t> bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

// A line of the camera track's option setter for option `name`.
inline std::string CameraOptionLine(const std::string& name, const std::string& rest, const void* track)
{
    return ThisLine("CZeqLocalVideoTrack::SetOption(" + name + ")" + rest, track);
}

} // namespace zeqtest
