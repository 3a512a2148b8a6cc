#pragma once
#include <cstdint>

// Process-wide functions of the audio engine. Results: 0 success, -1 failure.
extern "C" {
int32_t InitAudioModule(int32_t reserved);
int32_t UninitAudioModule();
// Module options are kept as raw bytes per option id; a get needs the size
// the option was set with.
int32_t SetAudioEngineOption(int32_t option, void* value, uint32_t size);
int32_t GetAudioEngineOption(int32_t option, void* value, uint32_t size);
}
