/*
 * Tells moving pictures from still ones by comparing the luma of successive frames. Each frame is
 * cut into blocks, a frame moves when more than half of its blocks changed, and a window of frames
 * counts as video when more than half of them moved. Feed keeps the previous picture and the
 * window's counters between calls and reports a type only when the decision changes.
 */
#include "kodo/content_detector.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kodo {

namespace {

// Stops at the first pixel that differs by more than the tolerance; a difference equal to it is no
// change.
bool BlockChanged(const uint8_t* previous, const uint8_t* current, size_t stride, uint32_t left, uint32_t top,
                  uint32_t right, uint32_t bottom)
{
    for (uint32_t y = top; y < bottom; ++y) {
        const uint8_t* a = previous + y * stride;
        const uint8_t* b = current + y * stride;
        for (uint32_t x = left; x < right; ++x)
            if (std::abs(int{a[x]} - int{b[x]}) > kContentPixelTolerance)
                return true;
    }
    return false;
}

} // namespace

// Blocks at the right and bottom edges are cut to the picture but count as much as full ones.
// Unusable input gives zero blocks, which FrameMoves takes as not moving.
LumaBlockChange CompareLumaBlocks(const uint8_t* previous, const uint8_t* current, uint32_t width, uint32_t height,
                                  size_t stride)
{
    LumaBlockChange change;
    if (!previous || !current || width == 0 || height == 0 || stride < width)
        return change;
    for (uint32_t top = 0; top < height; top += kContentBlockSide) {
        const uint32_t bottom = std::min(height, top + kContentBlockSide);
        for (uint32_t left = 0; left < width; left += kContentBlockSide) {
            const uint32_t right = std::min(width, left + kContentBlockSide);
            ++change.total;
            if (BlockChanged(previous, current, stride, left, top, right, bottom))
                ++change.changed;
        }
    }
    return change;
}

// A strict majority, widened to 64 bits so that doubling can't overflow: 4 changed blocks of 6
// move, 3 of 6 don't.
bool FrameMoves(const LumaBlockChange& change) { return uint64_t{change.changed} * 2 > change.total; }

int32_t ContentTypeOfWindow(uint32_t movingFrames, uint32_t frames)
{
    return uint64_t{movingFrames} * 2 > frames ? kContentTypeVideo : kContentTypeText;
}

int32_t CContentDetector::Feed(const uint8_t* luma, uint32_t width, uint32_t height, size_t stride)
{
    if (!luma || width == 0 || height == 0 || stride < width)
        return 0;
    // Both planes are kept tight, so that a change of stride alone is no
    // change of the picture.
    m_current.resize(size_t{width} * height);
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(m_current.data() + size_t{y} * width, luma + y * stride, width);
    int32_t reported = 0;
    // A first picture or one of a new size has nothing to be compared with, so it only becomes the
    // reference and restarts the window. The last decision stays, so a resize alone reports
    // nothing.
    if (width != m_width || height != m_height || m_previous.empty()) {
        m_width = width;
        m_height = height;
        m_frames = m_moving = 0;
    } else {
        const LumaBlockChange change = CompareLumaBlocks(m_previous.data(), m_current.data(), width, height, width);
        ++m_frames;
        m_moving += FrameMoves(change) ? 1 : 0;
        if (m_frames >= kContentWindowFrames) {
            const int32_t type = ContentTypeOfWindow(m_moving, m_frames);
            m_frames = m_moving = 0;
            if (type != m_decided) {
                m_decided = type;
                reported = type;
            }
        }
    }
    // Makes this picture the next reference without copying; the old buffer is reused by the next
    // call.
    m_previous.swap(m_current);
    return reported;
}

// Forgetting the decision as well lets the next full window report its type even if it is the same
// as before.
void CContentDetector::Reset()
{
    m_previous.clear();
    m_width = m_height = 0;
    m_frames = m_moving = 0;
    m_decided = 0;
}

} // namespace kodo
