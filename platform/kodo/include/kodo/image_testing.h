#pragma once

// Test controls of the kodo stand-in's still-image decoders. Not for
// production callers.
namespace kodo {
namespace testing {

// Image decoders alive.
int LiveImageDecoders();
// The next `count` KodoVyrCreateImageDecoder calls fail and hand out no
// decoder; 0 switches this off.
void FailNextImageDecoderCreations(int count);

} // namespace testing
} // namespace kodo
