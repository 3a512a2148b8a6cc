#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "kodo/content_detector.h"

namespace kodo {

// The parameter that lets content detection run (value 1) or stops it
// (value 0, with or without a 4-byte reason).
constexpr int32_t kParamContentDetectStatus = 0x10016;

// Milliseconds of corekit's low-resolution clock, or of its test clock
// while that is set: the clock a detection is stamped with.
[[nodiscard]] uint64_t ContentClockMs();

// What a screen channel's content detection has to report after a picture.
struct ContentReports {
    int32_t type = 0;         // a newly decided type, 0 for none
    uint64_t detectionMs = 0; // when it was decided (ContentClockMs)
    bool mqeInfo = false;     // a second of media passed
};

// The content detection of one source channel: runs while detection is
// switched on (VYR_VIDEO_CONTENT_DETECT) and the detection status last
// allowed it (as it does until a status says otherwise). Each time it
// starts to run it starts from nothing, so that its first decision is
// reported again. Thread-safe.
class CSourceContentDetect {
public:
    // Every SetParams the channel keeps; only the two switches matter.
    void OnParam(int32_t param, int64_t value);
    // The luma plane of a picture given to the encoder, with its timestamp.
    [[nodiscard]] ContentReports Feed(const uint8_t* luma, uint32_t width, uint32_t height, size_t stride,
                                      uint64_t timestampMs);

private:
    [[nodiscard]] bool Running() const { return m_enabled && m_allowed; }

    std::mutex m_mutex;
    bool m_enabled = false;
    bool m_allowed = true;
    CContentDetector m_detector;
    // The media second being counted for the quality reports.
    bool m_counting = false;
    uint64_t m_secondStartMs = 0;
};

} // namespace kodo
