#pragma once

namespace zeq {

// The application's receiver of trace lines (ZeqSetTraceSink). Called on
// whatever thread writes the line; the text is zero-terminated.
class IZeqTraceSink {
public:
    virtual void OnTraceMessage(unsigned long level, const char* text) = 0;
    virtual ~IZeqTraceSink() {}
};

} // namespace zeq
