#pragma once
#include "zeq/IZeqMediaEngine.h"

namespace zeq {

// The engine's own interface: the application's one plus the settings that
// only the library's factory gives a new engine.
class IZeqMediaEngineInternal : public IZeqMediaEngine {
public:
    virtual ZEQRESULT SetPlaybackRawDataEnable(bool bEnable) = 0;
    virtual ZEQRESULT SetTrainSolutionFlag(bool bEnable) = 0;
    virtual ZEQRESULT SetIOSVPIOEnable(bool bEnable) = 0;
    virtual ZEQRESULT SetIOSSessionControlDisable(bool bDisable) = 0;
    virtual ZEQRESULT SetDRAVAECEnable(bool bEnable) = 0;
};

} // namespace zeq
