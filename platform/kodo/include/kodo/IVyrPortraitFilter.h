#pragma once
#include <cstdint>

#include "kodo/IVyrFilterSinks.h"
#include "kodo/IVyrVideoSample.h"
#include "kodo/VyrInterfaceId.h"
#include "kodo/VyrResult.h"

namespace kodo {

// Told once the filter's segmentation model is loaded, with the model's
// version text. Called on the filter's own thread.
class IVyrMLEngineSink {
public:
    virtual ~IVyrMLEngineSink() = default;
    virtual void OnMLEngineReady(const char* version) = 0;
};

// Parameter ids of the portrait filter.
constexpr int32_t kVyrPortraitParamConfig = 15;       // 32-byte configuration (selector at byte 8)
constexpr int32_t kVyrPortraitParamModelVersion = 21; // read: the model's version text
constexpr int32_t kVyrPortraitParamMode = 26;         // 32-bit: 0 blur, 1 and 2 replacement, 3 none

// Picture modes of the portrait filter.
constexpr int32_t kVyrPortraitModeBlur = 0;
constexpr int32_t kVyrPortraitModeReplace = 1;
constexpr int32_t kVyrPortraitModeReplaceRaw = 2;
constexpr int32_t kVyrPortraitModeNone = 3;

// The engine's person segmentation filter: blurs or replaces what lies
// around the person in each picture. Reference counted. It is a deliverer
// (QueryInterface with VYRIID_IVyrVideoDeliverer) and a provider
// (VYRIID_IVyrVideoProvider): pictures delivered to it go on, changed by its
// mode, to the deliverers behind it. Parameters are kept as given; a null
// buffer with a non-zero size is refused and never read.
class IVyrPortraitFilter {
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    // The replacement background: `length` bytes at `data` in the layout
    // `format` describes (raw type, width, height, row stride). The filter
    // keeps a copy. No data and length 0 drops the background.
    virtual int32_t SetBackground(const void* data, uint64_t length, uint32_t strategy,
                                  video_frame_stride_struct_ format) = 0;
    virtual int32_t SetBlurSigma(float blurSigma, float edgeSigma) = 0;
    virtual int32_t SetGamma(float gamma) = 0;
    // Ends the filter's thread; no sink is called afterwards.
    virtual int32_t Shutdown() = 0;
    // `size` bytes into `buffer`; a text is cut to size - 1 and terminated.
    virtual int32_t GetParam(int32_t id, void* buffer, int32_t size) = 0;
    virtual int32_t SetParam(int32_t id, const void* buffer, int32_t size) = 0;
    // With a sink the filter's thread announces the model once; null
    // returns only when no call on the previous sink runs (unless called
    // on the filter's own thread).
    virtual int32_t SetMLEngineSink(IVyrMLEngineSink* sink) = 0;
    virtual int32_t QueryInterface(const VyrInterfaceId& iid, void** ppInterface) = 0;
    // Readies the filter's model for the first picture; needed once per
    // filter, before it is put into a picture chain.
    virtual int32_t Prepare() = 0;
    // Where the filter reports effect activity, gestures and presence; null
    // returns only when no call on the previous sink runs (unless called on
    // the filter's own thread). The filter keeps no reference on the sink.
    virtual int32_t SetFilterSink(IVyrFerunFilterSink* sink) = 0;

protected:
    virtual ~IVyrPortraitFilter() = default;
};

} // namespace kodo
