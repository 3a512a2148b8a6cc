#pragma once
#include "zeq/ZeqResult.h"

namespace kodo {
class IVyrVideoSample;
}

namespace zeq {

// The owner of a screen-capture engine: takes every converted picture. The
// sample is lent for the call; an owner that keeps it takes a reference.
class IZeqDkScreenCaptureEngineDeliverer {
public:
    virtual ZEQRESULT DeliverImage(kodo::IVyrVideoSample* sample) = 0;

protected:
    virtual ~IZeqDkScreenCaptureEngineDeliverer() = default;
};

} // namespace zeq
