#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "tavaudioengine/CtavResample.h"
#include "zeq/IZeqMediaExternalProcessing.h"

namespace zeq {

enum MediaDataPlayingStatus : int32_t {
    MediaDataPlayingStatus_None = 0,    // a fresh record, before admission
    MediaDataPlayingStatus_Playing = 1, // mixed in every processing call of its location
    MediaDataPlayingStatus_Waiting = 2, // queued, not mixed
};

// How a clip meets the other clips of its destination.
enum InputMediaDataMode : int32_t {
    InputMediaDataMode_Replace = 0, // plays at once and replaces the processed audio
    InputMediaDataMode_Waiting = 1, // queued behind the other Replace and Waiting clips
    InputMediaDataMode_Mix = 2,     // plays at once, added to whatever plays
};

// Where a clip goes: 0 the microphone's processing location (2), 1 the
// remote playback's (5), 2 location 3.
enum InputMediaDataDestinationType : int32_t {};

// One application clip inside the clip mixer: its own copy of the PCM bytes,
// how it plays, and the state of its conversion to the rate of the blocks
// it is mixed into. Shared between the mixer's map and a pass that works on
// it; guarded by the mixer's stream lock.
struct MediaDataStreamInfo {
    std::vector<uint8_t> data;
    uint32_t readPosition = 0;
    int32_t sampleRate = 48000;
    int32_t channels = 2;
    int32_t bitsPerSample = 16;
    int32_t remainingPlays = 1;
    int32_t loopCount = 1;
    bool completed = false;
    MediaDataPlayingStatus status = MediaDataPlayingStatus_None;
    InputMediaDataDestinationType mixType = static_cast<InputMediaDataDestinationType>(1);
    ZeqMediaExternalProcessingLocation location = static_cast<ZeqMediaExternalProcessingLocation>(5);
    InputMediaDataMode inputDataMode = InputMediaDataMode_Mix;
    uint32_t handle = 0;

    // Resampling: the converter and the staging room are made when the clip
    // is admitted, and set to the block rate at the clip's first read at
    // another rate, so that the audio callback does not allocate.
    std::unique_ptr<CtavResample> resampler;
    bool resamplerReady = false;
    std::vector<float> inputStaging;  // 10 ms of the clip, mono
    std::vector<float> outputStaging; // 100 ms at the block rate, mono
    uint32_t outputCount = 0;         // samples ready in outputStaging
    uint32_t inputCount = 0;          // samples held in inputStaging
};

} // namespace zeq
