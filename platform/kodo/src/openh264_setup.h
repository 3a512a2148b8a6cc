#pragma once
#include <wels/codec_api.h>

#include <cstdint>

namespace kodo {

// An OpenH264 encoder whose own log lines are off (they would go to
// stderr); null when none can be made.
[[nodiscard]] ISVCEncoder* CreateQuietEncoder();

// The encoder's defaults for one spatial and one temporal layer of camera
// video at `width` x `height`, `bitrate` and `frameRate`, the rate held
// by the rate control with no frame left out, on one thread.
[[nodiscard]] SEncParamExt OneLayerParams(ISVCEncoder& encoder, uint32_t width, uint32_t height, uint32_t bitrate,
                                          float frameRate);

} // namespace kodo
