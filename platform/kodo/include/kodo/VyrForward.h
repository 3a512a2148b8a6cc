#pragma once
#include <cstdint>

// The video engine's objects, as far as callers only pass them along.
namespace kodo {
class IVyrEngine;
class IVyrVideoCapDevice;
class IVyrVideoCapEngine;
class IVyrEnumVideoCapDevice;
class IVyrVideoRenderer;
class IVyrWindowLessVideoRenderer;
class IVyrVideoCapDeviceNotifier;
class IVyrVideoCapDeviceNotifierSink;
class IVyrVideoProcessing;
class IVyrMultiVideoProcessing;
class IVyrImageDecoder;
class IVyrPortraitFilter;
class IVyrGestureFilter;
class IVyrColorspaceConverter;
class IVyrVideoSample;
class IVyrVideoSampleAllocator;
struct video_frame_struct_;

// Called by the machine-learning SDK when it cannot go on.
typedef void (*FerunUnrecoverableErrorCallback)(int32_t errorCode);
} // namespace kodo
