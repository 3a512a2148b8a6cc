#pragma once
#include <cstdint>
#include <vector>

#include "tavaudioengine/TavAECodecInst.h"

// Test controls of the tavaudioengine stand-in. Not for production callers.
namespace tavaudioengine {
namespace testing {

// InitAudioModule calls not yet matched by UninitAudioModule.
int ModuleInitDepth();
// Number of calls that currently have a wrapper.
int WrapperCount();

// The codec records every engine answers in place of its built-in thirteen,
// and the count it reports (the number of records unless set); an index
// outside the records answers -1. ResetCodecRecords restores both.
void SetCodecRecords(const std::vector<TavAECodecInst>& records);
void SetCodecCount(int32_t count);
void ResetCodecRecords();

} // namespace testing
} // namespace tavaudioengine
