#pragma once
#include <cstdint>

namespace kodo {

// Holds one layer to its frame rate by the pictures' capture timestamps: a
// picture that comes sooner than the frame interval after the last one
// coded for the layer is not coded for it. The interval is counted from
// where the last picture was due rather than from when it came, so that a
// camera at 30 frames/s gives a 20 frames/s layer 20 pictures, not 15.
class CFrameIntervalGate {
public:
    // Whether a picture of `ms` is to be coded at `frameRate` (any picture
    // is when the rate is not a positive number, when none was coded yet,
    // and when the picture is older than the last one coded).
    [[nodiscard]] bool Due(uint64_t ms, float frameRate) const;
    // A picture of `ms` was coded at `frameRate`.
    void Taken(uint64_t ms, float frameRate);

private:
    bool m_started = false;
    uint64_t m_lastMs = 0; // the last picture coded
    double m_dueMs = 0;    // when it was due
};

} // namespace kodo
