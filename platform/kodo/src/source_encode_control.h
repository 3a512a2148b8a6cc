#pragma once
#include <cstddef>
#include <cstdint>

#include "kodo/testing.h"

namespace kodo {

// The size of the source record; shorter data is kept and read back as
// any parameter's.
constexpr size_t kEncodeControlRecordSize = 16;

// The encode control's answer to a kept source record (parameter 7, 16
// bytes {uint32 source type, int32 width, int32 height, float frame
// rate}): the same record with the size and frame rate the encoder wants
// captured (for a screen, the rate it is coded at: ScreenCodingRate).
// VYR_E_OUTOFMEMORY without room for the record.
[[nodiscard]] int32_t AnswerEncodeControl(const testing::SourceChannelReport& report,
                                          const testing::SourceParam& source, int64_t& value, void* data,
                                          uint32_t size);

// The frame rate of the kept source record (parameter 7); false when none
// is kept or its rate is not a positive number.
[[nodiscard]] bool KeptSourceRate(const testing::SourceChannelReport& report, float& frameRate);

// The size the encode control asks of a `width` x `height` source: scaled
// down (aspect ratio kept, even sides) to fit `layerWidth` x `layerHeight`
// (0 for none), held to `minHeight` and `maxHeight` when they are above 0
// (a source lower than `minHeight` stays as low as it is), then to
// `maxFs` macroblocks when that is above 0, which wins over `minHeight`.
void EncodeControlSize(int64_t width, int64_t height, int64_t layerWidth, int64_t layerHeight, int64_t minHeight,
                       int64_t maxHeight, int64_t maxFs, int64_t& outWidth, int64_t& outHeight);

} // namespace kodo
