#pragma once
#include <cstdint>

#include "kodo/IVyrFilterSinks.h"
#include "kodo/IVyrUnknown.h"

namespace kodo {

// The engine's hand-gesture filter. Reference counted. It is a deliverer
// (QueryInterface with VYRIID_IVyrVideoDeliverer) and a provider
// (VYRIID_IVyrVideoProvider): pictures delivered to it go on unchanged to
// the deliverers behind it.
class IVyrGestureFilter : public IVyrUnknown {
public:
    // Where the filter reports the gestures it sees; null returns only when
    // no call on the previous sink runs. No reference is kept on the sink.
    virtual int32_t SetGestureSink(IVyrVideoGestureFilterSink* sink) = 0;
};

} // namespace kodo
