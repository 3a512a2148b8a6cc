#pragma once
#include <cstdint>
#include <cstring>

#include "zeq/ZeqLocalVideoRecords.h"
#include "zeq/ZeqResult.h"
#include "zeq/ZeqVideoEncoderRecords.h"

namespace zeq {

// The value rule of the video send tracks' option setters: the size must be
// exactly `uRequired`, then the pointer must not be null. A wrong size is
// refused with 0x46004003 and the level-0 line
// "<owner>::SetOption(<name>), Invalid argument, uSize = <uRequired>" (the
// size the option needs, not the one given); a null pointer with
// `nullResult` and ", Invalid argument, pValue = NULL" (", Invalid pointer,"
// when `nullResult` is 0x46004006). `object` marks the line.
[[nodiscard]] ZEQRESULT CheckVideoOptionValue(const char* owner, const char* name, const void* pValue, uint32_t uSize,
                                              uint32_t uRequired, const void* object,
                                              ZEQRESULT nullResult = ZEQ_E_INVALIDARG);

// An option's value read without assuming its alignment.
template <class V>
V OptionValueOf(const void* pValue)
{
    V value;
    std::memcpy(&value, pValue, sizeof value);
    return value;
}

// Field by field, the rate as a float: a NaN is never equal, 0.0 and -0.0 are.
[[nodiscard]] bool SameEncodeConfiguration(const _tagVideoEncodeConfiguration& a,
                                           const _tagVideoEncodeConfiguration& b);

// Writes the engine's answer of each of the first `streams` entries of
// `engine` into the caller's subscription record and nothing else.
void CopySubscriptionAnswers(uint8_t* caller, const _tagVideoSubscribeMultiStream& engine, uint32_t streams);

// Whether the platform encodes H.264 in hardware, asked of the current
// video-engine hook; no hook counts as no.
[[nodiscard]] bool HardwareH264Supported();

} // namespace zeq
