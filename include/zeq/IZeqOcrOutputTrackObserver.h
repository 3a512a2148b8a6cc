#pragma once
#include <cstdint>

#include "zeq/ZeqResult.h"

namespace zeq {

// One recognised line of text of a shared picture.
struct _tagOcrLine;

// Implemented by the application to receive the text recognised in shared
// pictures. Called on the video engine's threads; the lines are valid only
// during the call.
class IZeqOcrOutputTrackObserver {
public:
    virtual ZEQRESULT OnOcrOutput(uint32_t uId, int32_t iCount, int32_t iStatus, _tagOcrLine* pLines) = 0;
};

} // namespace zeq
