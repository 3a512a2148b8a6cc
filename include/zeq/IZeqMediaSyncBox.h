#pragma once
#include <cstdint>

#include "zeq/IZeqMediaSyncController.h"
#include "zeq/IZeqUnknown.h"

namespace zeq {

class IZeqMediaTrack;

// One lip-sync group: tracks that play in step with one elected sync source.
class IZeqMediaSyncBox : public IZeqUnknown {
public:
    virtual ZEQRESULT GetLabel(uint32_t& uLabel) = 0;
    virtual ZEQRESULT SetLabel(uint32_t uLabel) = 0;
    virtual ZEQRESULT AddTrack(IZeqMediaTrack* pTrack) = 0;
    virtual ZEQRESULT RemoveTrack(IZeqMediaTrack* pTrack) = 0;
    virtual ZEQRESULT GetStatistics(_tagSyncStatistics& stats) = 0;
    virtual ZEQRESULT ResetTempStatistics() = 0;
};

} // namespace zeq
