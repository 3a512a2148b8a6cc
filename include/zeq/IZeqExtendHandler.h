#pragma once
#include <cstdint>

namespace zeq {

// The root of the handler objects an application or the library hands to
// devices and tracks: external renderers and the local playback handlers.
// Not reference counted: the owner keeps a handler alive while it is used.
class IZeqExtendHandler {
public:
    virtual ~IZeqExtendHandler() {}
    // 0 for renderers, 1 for the local playback handlers.
    virtual int32_t GetHandlerType() { return 0; }
};

} // namespace zeq
