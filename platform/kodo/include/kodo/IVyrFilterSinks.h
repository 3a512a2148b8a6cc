#pragma once
#include <cstdint>

namespace kodo {

// The hand gestures the engine's gesture and effects filters recognise.
enum eGestureType : int32_t {
    eGestureType_None = 0,
};

// What the gesture filter reports; called on the filter's thread.
class IVyrVideoGestureFilterSink {
public:
    virtual ~IVyrVideoGestureFilterSink() = default;
    virtual int32_t OnGestureDetectionResult(eGestureType type) = 0;
};

// What the effects (portrait) filter reports; called on the filter's thread.
class IVyrFerunFilterSink {
public:
    virtual ~IVyrFerunFilterSink() = default;
    virtual int32_t OnGestureDetectionResult(eGestureType type) = 0;
    virtual int32_t OnBrbResult(bool bBrb) = 0;
    virtual int32_t OnEffectsStatusChanged(bool bAnyEffectActive) = 0;
};

} // namespace kodo
