/*
 * Backs the option setters of the video send tracks: one function vets a value's size and pointer
 * before it is read, another tells whether a configuration is new, a third carries the engine's
 * answers back to the caller, and the last asks the hook about the hardware.
 */
#include "ZeqVideoOptionCheck.h"

#include <algorithm>
#include <cstddef>
#include <memory>

#include "ZeqTrace.h"
#include "zeq/IZeqKodoHookInterface.h"

namespace zeq {

ZEQRESULT CheckVideoOptionValue(const char* owner, const char* name, const void* pValue, uint32_t uSize,
                                uint32_t uRequired, const void* object, ZEQRESULT nullResult)
{
    // The size decides first: a null pointer with a wrong size gives ZEQ_E_INVALIDARG even when
    // `nullResult` is ZEQ_E_POINTER.
    if (uSize != uRequired) {
        ZEQ_TRACE_ERROR_LINE(owner << "::SetOption(" << name << "), Invalid argument, uSize = " << uRequired
                                   << self(object));
        return ZEQ_E_INVALIDARG;
    }
    if (!pValue) {
        ZEQ_TRACE_ERROR_LINE(owner << "::SetOption(" << name
                                   << (nullResult == ZEQ_E_POINTER ? "), Invalid pointer, pValue = NULL"
                                                                   : "), Invalid argument, pValue = NULL")
                                   << self(object));
        return nullResult;
    }
    return ZEQ_S_OK;
}

bool SameEncodeConfiguration(const _tagVideoEncodeConfiguration& a, const _tagVideoEncodeConfiguration& b)
{
    return a.iMaxHeight == b.iMaxHeight && a.iMaxWidth == b.iMaxWidth && a.iMaxSpacialLayer == b.iMaxSpacialLayer &&
           a.iMaxFrameRate == b.iMaxFrameRate;
}

void CopySubscriptionAnswers(uint8_t* caller, const _tagVideoSubscribeMultiStream& engine, uint32_t streams)
{
    for (uint32_t i = 0; i < std::min(streams, kZeqMaxSubscribedStreams); ++i) {
        // Worked out in bytes because `caller` may be unaligned: for i = 1 it is the array's
        // offset, plus one entry, plus the field's offset.
        const size_t at = offsetof(_tagVideoSubscribeMultiStream, stStreams) + i * sizeof(_tagVideoEncoderCapability) +
                          offsetof(_tagVideoEncoderCapability, uEngineFeedback);
        caller[at] = engine.stStreams[i].uEngineFeedback;
    }
}

bool HardwareH264Supported()
{
    // The local shared pointer keeps the hook alive during the call.
    std::shared_ptr<IZeqKodoHookInterface> hook = getKodoHook();
    return hook && hook->KodoVyrCheckHardwareAcceleratorSupportH264();
}

} // namespace zeq
