#pragma once
// What the microphone track's option setter and reader share: the argument
// test with its error line, the missing channel manager's line and the two
// maps of echo-canceller types.
#include <cstdint>

#include "ZeqTrace.h"

namespace zeq {

// "<head>, Invalid paramters, pValue = <p>, uSize = <size>" at error level.
inline void LogInvalidArgument(const char* head, const void* pValue, uint32_t uSize, const void* object)
{
    ZEQ_TRACE_ERROR_LINE(head << ", Invalid paramters, pValue = " << pValue << ", uSize = " << uSize << self(object));
}

inline void LogNoChannelManager(const char* head, const void* object)
{
    ZEQ_TRACE_ERROR_LINE(head << ", Invalid pointer, m_pAudioChannelManager = NULL" << self(object));
}

// A value of exactly `size` bytes (at least `size` when `atLeast`); logs the
// invalid-argument line otherwise.
[[nodiscard]] inline bool ArgumentsFit(const char* head, const void* pValue, uint32_t uSize, uint32_t size,
                                       const void* object, bool atLeast = false)
{
    if (pValue && (atLeast ? uSize >= size : uSize == size))
        return true;
    LogInvalidArgument(head, pValue, uSize, object);
    return false;
}

// The application's echo-canceller type as the engine knows it, and back:
// the application's 2 is the engine's 4, which reads back as 2.
[[nodiscard]] inline int32_t EngineECType(int32_t type)
{
    switch (type) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 3:
        return 3;
    default:
        return 4;
    }
}

[[nodiscard]] inline int32_t ApplicationECType(int32_t type)
{
    switch (type) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 3:
        return 3;
    default:
        return 2;
    }
}

} // namespace zeq
