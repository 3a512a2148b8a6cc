#pragma once
#include <cstdint>

#include "kodo/testing.h"
#include "source_encoder.h"

namespace kodo {

// Source types whose pictures are screens.
[[nodiscard]] bool IsScreenSource(int32_t sourceType);

// A screen source told by VYR_SOURCE_TYPE (4 bytes of data) that it is on
// the video pipeline (type 6) is coded as camera video, from the next
// picture; type 3, or none given, keeps screen-content coding.
[[nodiscard]] bool ScreenCodedAsVideo(const testing::SourceChannelReport& report);

// What a screen source was told it shows: video when it is on the video
// pipeline (ScreenCodedAsVideo) or VYR_SHARE_CONTENT_TYPE says 2, text
// when that says 1, else nothing; a share told no content type takes the
// one it prefers (VYR_SHARE_CONTENT_TYPE_PREFERRED).
enum class ScreenContent { Unknown, Text, Video };
[[nodiscard]] ScreenContent ScreenContentOf(const testing::SourceChannelReport& report);

// The frame rate a screen is coded at: video at the source's rate (the
// kept source record's, the share's highest) up to kScreenVideoFrameRate;
// else the layer's rate (`layerRate`, 0 for none; the source's, or
// kDefaultScreenFrameRate, without one), held to kScreenTextFrameRate for
// text. The encode control answers the capture this rate, or the source's
// when that is lower, so that every picture captured is coded.
constexpr float kScreenTextFrameRate = 5.0f;
constexpr float kScreenVideoFrameRate = 30.0f;
constexpr float kDefaultScreenFrameRate = 30.0f;
[[nodiscard]] float ScreenCodingRate(const testing::SourceChannelReport& report, float layerRate);

// For a screen source: marks `settings` as screen coding at the size and
// bit rate of the configuration's highest layer (the largest) and at the
// frame rate of ScreenCodingRate; the layered plan of a camera does not
// apply. Other sources are left as they are.
void ApplyScreenSettings(const testing::SourceChannelReport& report, EncoderSettings& settings);

// The size a screen picture of `width` x `height` is encoded at: as it is
// when it fits into `maxWidth` x `maxHeight` (0 for no limit), else scaled
// down to fit with its aspect ratio kept; both sides even and at least 2.
void FitScreenPicture(uint32_t width, uint32_t height, uint32_t maxWidth, uint32_t maxHeight, uint32_t& outWidth,
                      uint32_t& outHeight);

} // namespace kodo
