#pragma once
#include <cstdint>
#include <vector>

#include "kodo/IVyrVideoSample.h"

// Test controls of the kodo stand-in. Not for production callers.
namespace kodo {
namespace testing {

// KodoVyrInit calls not yet matched by KodoVyrUninit.
int InitDepth();
// Sample allocators and samples alive.
int LiveAllocators();
int LiveSamples();
// Colour-space converters and processing objects alive.
int LiveColorspaceConverters();
int LiveVideoProcessings();

// What a live renderer of the engine was given. Renderers draw into
// nothing; they keep the last picture and count what reached them.
struct RendererReport {
    const void* renderer = nullptr; // the IVyrVideoRenderer the engine handed out
    const void* window = nullptr;   // its window; null for a window-less renderer
    bool windowLess = false;
    uint64_t frames = 0;            // pictures since the last ClearStream
    uint64_t framesTotal = 0;
    uint32_t lastRawType = 0;       // the picture it keeps, 0 when none
    int64_t lastWidth = 0;
    int64_t lastHeight = 0;
    int32_t aspectMode = 0;
    bool mirror = false;
    int clears = 0;
    int redraws = 0;
    int displayChanges = 0;
    int positionChanges = 0;
    bool hasSink = false;           // window-less: a sink is registered
    int dcRenders = 0;              // window-less: draws into a device context
    const void* lastDC = nullptr;
    VyrRect lastRect{};
    bool lastFlag = false;
};
// In the order the renderers were made.
std::vector<RendererReport> LiveRenderers();
// The window-less renderer asks its sink for a device context, as its
// drawing thread does when a picture is due: the sink's answer, VYR_E_FAIL
// without a sink or for a renderer that is not a live window-less one.
int32_t RequestDCFrom(const void* renderer);
// The next `count` renderer creations (window and window-less) fail with
// `code` and hand out no renderer.
void FailNextRendererCreations(int count, int32_t code);

} // namespace testing
} // namespace kodo
