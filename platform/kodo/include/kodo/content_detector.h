#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// The source channel's content detection of a screen: each picture's luma
// plane is compared with the previous picture's in 16 x 16 blocks; over a
// window of frames, a stream in which most blocks change in most frames is
// video, anything else text. The functions are pure; CContentDetector keeps
// the previous picture and the window.
namespace kodo {

constexpr int32_t kContentTypeText = 1;
constexpr int32_t kContentTypeVideo = 2;
// How a type was detected, as the channel reports it: the picture
// difference below.
constexpr int32_t kContentDetectedByPictureDifference = 1;
constexpr uint32_t kContentBlockSide = 16;
// Compared frames per decision.
constexpr uint32_t kContentWindowFrames = 15;
// A pixel has changed when it differs by more than this many grey levels,
// so that the rounding of a colour conversion is not motion.
constexpr int kContentPixelTolerance = 2;

// The blocks of one comparison: all of them (the right and bottom ones may
// be partial) and those with at least one changed pixel.
struct LumaBlockChange {
    uint32_t changed = 0;
    uint32_t total = 0;
};

// Compares two luma planes of `width` x `height` with `stride` bytes per
// row (at least `width`). No blocks for an empty picture or a null plane.
[[nodiscard]] LumaBlockChange CompareLumaBlocks(const uint8_t* previous, const uint8_t* current, uint32_t width,
                                                uint32_t height, size_t stride);

// A frame moves when more than half of its blocks changed.
[[nodiscard]] bool FrameMoves(const LumaBlockChange& change);

// Video when more than half of the window's frames moved, else text.
[[nodiscard]] int32_t ContentTypeOfWindow(uint32_t movingFrames, uint32_t frames);

// The detection of one picture stream; not thread-safe (its owner locks).
class CContentDetector {
public:
    // The luma plane of the next picture. Answers the type decided when a
    // window of kContentWindowFrames comparisons closes with a type other
    // than the one decided last (the first decision included), else 0. A
    // picture of another size starts again from that picture, keeping the
    // type decided last.
    [[nodiscard]] int32_t Feed(const uint8_t* luma, uint32_t width, uint32_t height, size_t stride);
    // Forgets the pictures, the window and the type decided last.
    void Reset();
    // The type decided last; 0 before the first decision.
    [[nodiscard]] int32_t DecidedType() const { return m_decided; }

private:
    std::vector<uint8_t> m_previous;
    std::vector<uint8_t> m_current;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_frames = 0;
    uint32_t m_moving = 0;
    int32_t m_decided = 0;
};

} // namespace kodo
