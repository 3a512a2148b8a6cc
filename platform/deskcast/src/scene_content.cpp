// The text-like and video-like pictures of the generated desktop. The
// text-like one is drawn in window coordinates, so that a window looks the
// same in every kind of capture; the video-like one in screen coordinates.
#include "scene_content.h"

#include <algorithm>

namespace deskcast {

namespace {

// Text keeps 16 pixels clear at the right and bottom edges. Words start 8 pixels further in than
// the margin, because the caret takes the first two pixels after it.
constexpr int32_t kMargin = 16;
constexpr int32_t kFirstLine = 40, kLineHeight = 20, kGlyphHeight = 10;
// A digit is 3 cells of 3 pixels, 9 wide, and the next starts 12 on, which leaves a 3 pixel gap.
// Its 5 rows end at 12 + 15 = 27, clear of the first text line at 40.
constexpr int32_t kDigits = 4, kDigitCell = 3, kDigitAdvance = 12, kClockTop = 12;
// Digits 0 to 9 in 3 x 5 cells, the top row in the highest three bits.
constexpr uint16_t kFont[10] = {0x7B6F, 0x2492, 0x73E7, 0x73CF, 0x5BC9, 0x79CF, 0x79EF, 0x7249, 0x7BEF, 0x7BCF};

// Scrambles the bits with no stored state, so equal inputs give equal pictures in every capture.
// Unsigned overflow wraps by definition.
uint32_t Mix(uint32_t v)
{
    v ^= v >> 16;
    v *= 0x7FEB352Du;
    v ^= v >> 15;
    v *= 0x846CA68Bu;
    v ^= v >> 16;
    return v;
}

// Fills `rect` (window coordinates of `window`) within the window and the
// picture.
void FillInWindow(Canvas& canvas, const Window& window, const zeq::TAVRect& rect, uint32_t colour)
{
    const zeq::TAVRect& w = window.rect;
    // Each edge is the tightest of three limits: the shifted rectangle, the window and the
    // picture. With no overlap, left reaches right or top reaches bottom, and nothing is written.
    const int32_t left = std::max({w.left + rect.left, w.left, canvas.area.left});
    const int32_t right = std::min({w.left + rect.right, w.right, canvas.area.right});
    const int32_t top = std::max({w.top + rect.top, w.top, canvas.area.top});
    const int32_t bottom = std::min({w.top + rect.bottom, w.bottom, canvas.area.bottom});
    const auto width = static_cast<size_t>(canvas.area.right - canvas.area.left);
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x)
            canvas
                .pixels[static_cast<size_t>(y - canvas.area.top) * width + static_cast<size_t>(x - canvas.area.left)] =
                colour;
}

void PaintLines(Canvas& canvas, const Window& window, uint32_t ink)
{
    const int32_t width = window.rect.right - window.rect.left, height = window.rect.bottom - window.rect.top;
    // A line is drawn only if it ends above the bottom margin: at height 120 the limit is 104, so
    // the lines ending at 50, 70 and 90 appear and the one ending at 110 does not.
    for (int32_t line = 0; kFirstLine + line * kLineHeight + kGlyphHeight <= height - kMargin; ++line) {
        const int32_t top = kFirstLine + line * kLineHeight;
        int32_t x = kMargin + 8;
        for (uint32_t word = 0;; ++word) {
            // Word lengths run from 16 to 63 and depend only on line and word number, so moving or
            // widening a window keeps the words it already showed.
            const int32_t length = 16 + static_cast<int32_t>(Mix(static_cast<uint32_t>(line) * 131u + word) % 48u);
            if (x + length > width - kMargin)
                break;
            FillInWindow(canvas, window, zeq::TAVRect{x, top, x + length, top + kGlyphHeight}, ink);
            x += length + 8;
        }
    }
}

void PaintClock(Canvas& canvas, const Window& window, uint32_t seconds, uint32_t ink)
{
    const int32_t width = window.rect.right - window.rect.left;
    const int32_t left = width - kMargin - kDigits * kDigitAdvance;
    // The last digit is drawn first, with leading zeros: 75 shows as 0075, and 12345 as 2345.
    for (int32_t i = kDigits - 1; i >= 0; --i, seconds /= 10) {
        const uint16_t glyph = kFont[seconds % 10];
        for (int32_t row = 0; row < 5; ++row)
            for (int32_t column = 0; column < 3; ++column) {
                if (((glyph >> (14 - (row * 3 + column))) & 1) == 0)
                    continue;
                const int32_t x = left + i * kDigitAdvance + column * kDigitCell, y = kClockTop + row * kDigitCell;
                FillInWindow(canvas, window, zeq::TAVRect{x, y, x + kDigitCell, y + kDigitCell}, ink);
            }
    }
}

} // namespace

void PaintTextWindow(Canvas& canvas, const Window& window, uint32_t frame, int64_t fps)
{
    // Inverts the three colour bytes and keeps the top one: 0xFF202020 gives 0xFFDFDFDF.
    const uint32_t ink = window.colour ^ 0x00FFFFFFu;
    const auto rate = static_cast<uint32_t>(std::clamp<int64_t>(fps, 1, 1000));
    PaintLines(canvas, window, ink);
    // At 30 fps the caret shows in frames 1 to 14, is gone in 15 to 29 and returns at 30. At 1 fps
    // the half would be 0, so max keeps the divisor at 1.
    if ((frame / std::max(1u, rate / 2)) % 2 == 0)
        FillInWindow(canvas, window, zeq::TAVRect{kMargin, kFirstLine - 3, kMargin + 2, kFirstLine + 13}, ink);
    PaintClock(canvas, window, frame / rate, ink);
}

void PaintMovingPicture(Canvas& canvas, uint32_t frame)
{
    const auto width = static_cast<size_t>(canvas.area.right - canvas.area.left);
    for (int32_t y = canvas.area.top; y < canvas.area.bottom; ++y) {
        const uint32_t row = Mix(static_cast<uint32_t>(y));
        for (int32_t x = canvas.area.left; x < canvas.area.right; ++x) {
            // Since x and 8 * frame are summed, a pixel takes the grey its neighbour 8 to the
            // right had one frame earlier: the pattern moves left.
            const uint32_t grey = Mix(row ^ (static_cast<uint32_t>(x) + 8u * frame)) & 0xFFu;
            canvas
                .pixels[static_cast<size_t>(y - canvas.area.top) * width + static_cast<size_t>(x - canvas.area.left)] =
                0xFF000000u | grey * 0x010101u;
        }
    }
}

} // namespace deskcast
