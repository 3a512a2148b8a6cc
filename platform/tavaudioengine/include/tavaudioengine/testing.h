#pragma once
#include <cstdint>

// Test controls of the tavaudioengine stand-in. Not for production callers.
namespace tavaudioengine {
namespace testing {

// InitAudioModule calls not yet matched by UninitAudioModule.
int ModuleInitDepth();
// Number of calls that currently have a wrapper.
int WrapperCount();

} // namespace testing
} // namespace tavaudioengine
