#pragma once
#include <cstdint>
#include <string>

#include "zeq/IZeqLocalScreenShareTrack.h"
#include "zeq/ZeqMediaTypes.h"

namespace zeqshare {

// What the share captures: the framework's first display, a window opened
// in front of the others for the share (DesktopContent::OpenWindow), or a
// portion of the display. The pictures engine B renders are that region's
// size.
struct ShareTarget {
    enum class Kind { Display, Window, Portion };

    static constexpr unsigned long kDisplay = 1;
    // The window's place on the display and the portion chosen, both away
    // from the display's edges and of sizes an encoder takes as they are.
    static constexpr zeq::_tagRect kWindow{200, 150, 800, 600};
    static constexpr zeq::_tagRect kPortion{320, 180, 1280, 720};

    // "display", "window" or "portion"; false for anything else.
    [[nodiscard]] bool Choose(const std::string& name);
    // The region's size, for the report.
    [[nodiscard]] zeq::_tagRect Region() const;
    // Tells the share track what to capture, before it starts; the track's
    // result.
    [[nodiscard]] ZEQRESULT Select(zeq::IZeqLocalScreenShareTrack& share) const;

    Kind kind = Kind::Display;
    int64_t window = 0; // the framework's handle, for a window share
};

} // namespace zeqshare
