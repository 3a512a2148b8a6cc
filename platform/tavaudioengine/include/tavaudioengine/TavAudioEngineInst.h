#pragma once
#include <cstdint>

class ITavAudioEngine;

// Free-standing audio engines outside any call's wrapper. Results: 0
// success, -1 failure.
extern "C" {
// Makes an engine at `sampleRate` (8000, 16000, 32000 or 48000); `engine`
// stays null on failure. The other two arguments belong to the engine.
int32_t CreateAudioEngineInst(ITavAudioEngine** engine, int32_t sampleRate, int32_t reserved, int32_t flag);
// Destroys an engine made by CreateAudioEngineInst.
int32_t DeleteAudioEngineInst(ITavAudioEngine* engine);
}
