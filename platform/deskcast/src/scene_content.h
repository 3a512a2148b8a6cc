#pragma once
#include <cstdint>
#include <vector>

#include "scene.h"

namespace deskcast {

// What the generated desktop shows (DeskcastTesting_SetDesktopContent).
enum DesktopContent : int {
    kDefaultContent = 0, // windows with a ticker that changes with every frame
    kTextContent = 1,    // still text; a blinking caret and a clock change
    kVideoContent = 2,   // a pattern over everything that moves with every frame
};

// A picture being composed: the BGRA pixels of `area` (screen coordinates),
// `area`'s width per row.
struct Canvas {
    std::vector<uint32_t>& pixels;
    zeq::TAVRect area;
};

// Draws lines of text, a caret and a clock into `window`, which is already
// filled with its colour; `frame` counts the capturer's frames from 1 and
// `fps` is its capture frame rate: the caret blinks every half second and
// the clock counts seconds.
void PaintTextWindow(Canvas& canvas, const Window& window, uint32_t frame, int64_t fps);
// Covers the whole picture with a noise pattern that scrolls with every
// frame, so that nearly every pixel changes from one frame to the next.
void PaintMovingPicture(Canvas& canvas, uint32_t frame);

} // namespace deskcast
