#pragma once
#include <vector>

// Test controls of the kodo stand-in's encoded-frame hooks. Not for
// production callers.
namespace kodo {
namespace testing {

// The encoded-frame hooks (IVyrVideoDeliverer pointers) of a live source
// channel, in the order they were added; empty for an unknown channel.
std::vector<const void*> SourceRTPDataHooks(const void* channel);

} // namespace testing
} // namespace kodo
