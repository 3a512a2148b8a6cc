#pragma once
#include <cstdint>

#include "ZeqKodoHook.h"
#include "kodo/IVyrEngine.h"
#include "kodo/IVyrVideoProcessing.h"

namespace zeqtest {

// A video-engine hook whose engine and processing factories answer what the
// test sets (a failure code, or success without an object) and otherwise
// go to the stand-in; it records the processing object's creation arguments.
class ExternalTrackKodoHook : public zeq::CZeqKodoHook {
public:
    int32_t KodoVyrCreateEngine(kodo::IVyrEngine** engine) override
    {
        ++engineCreations;
        if (engineAnswer != 0 || engineNull) {
            *engine = nullptr;
            return engineAnswer;
        }
        return zeq::CZeqKodoHook::KodoVyrCreateEngine(engine);
    }
    int32_t KodoVyrCreateVideoProcessing(int32_t kind, void* reserved, kodo::IVyrVideoProcessing** processing,
                                         uint32_t value) override
    {
        processingKind = kind;
        processingReserved = reserved;
        processingValue = value;
        if (processingAnswer != 0 || processingNull) {
            *processing = nullptr;
            return processingAnswer;
        }
        return zeq::CZeqKodoHook::KodoVyrCreateVideoProcessing(kind, reserved, processing, value);
    }

    int32_t engineAnswer = 0;
    bool engineNull = false;
    int engineCreations = 0;
    int32_t processingAnswer = 0;
    bool processingNull = false;
    int32_t processingKind = -1;
    void* processingReserved = nullptr;
    uint32_t processingValue = 99;
};

} // namespace zeqtest
