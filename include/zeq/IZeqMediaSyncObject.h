#pragma once
#include <cstdint>

#include "zeq/IZeqUnknown.h"

namespace zeq {

class IZeqMediaSyncController;

// What a sync box needs of a member track.
class IZeqMediaSyncObject : public IZeqUnknown {
public:
    // Lower numbers win the sync-source election.
    virtual ZEQRESULT GetSyncPriority(int32_t& priority) = 0;
    virtual ZEQRESULT SetSyncSource(bool bSyncSource) = 0;
    // The member keeps its own reference to the controller; null lets it go.
    virtual ZEQRESULT SetSyncController(IZeqMediaSyncController* pController) = 0;
};

} // namespace zeq
