/*
 * Describes the capture side of a screen-share sender: sources are added and removed, queries tell
 * what is being shared, and observers hear of the result. The three AddObserver overloads differ
 * only in pointer type, so a bare nullptr, or an object implementing two of the observer
 * interfaces, needs a cast to pick one.
 */
#pragma once
#include <cstdint>

#include "zeq/IZeqLocalSourceBase.h"
#include "zeq/IZeqLocalVideoTrackObserver.h"
#include "zeq/IZeqScreenCaptureEngineEventObserver.h"
#include "zeq/IZeqScreenSource.h"
#include "zeq/IZeqVideoRenderObserver.h"

namespace zeq {

// What a screen-share send track shares, and who hears of its capture
// (IID_IZeqLocalScreenSource).
class IZeqLocalScreenSource : public IZeqLocalSourceBase {
public:
    virtual ZEQRESULT AddObserver(IZeqLocalVideoTrackObserver* pObserver) = 0;
    virtual ZEQRESULT RemoveObserver(IZeqLocalVideoTrackObserver* pObserver) = 0;
    virtual ZEQRESULT AddObserver(IZeqVideoRenderObserver* pObserver) = 0;
    virtual ZEQRESULT RemoveObserver(IZeqVideoRenderObserver* pObserver) = 0;
    virtual ZEQRESULT AddScreenSource(IZeqScreenSource* pSource) = 0;
    virtual ZEQRESULT RemoveScreenSource(IZeqScreenSource* pSource) = 0;
    // The answer arrives in `sharing` and the ZEQRESULT tells only how the call went, so check the
    // result before reading the flag.
    virtual ZEQRESULT IsDesktopSharing(bool& sharing) = 0;
    virtual ZEQRESULT IsApplicationShared(uint32_t processId, bool& shared) = 0;
    virtual ZEQRESULT IsWindowShared(void* window, bool& shared) = 0;
    virtual ZEQRESULT IsDisplayShared(unsigned long displayId, bool& shared) = 0;
    virtual ZEQRESULT GetSharedAppCount(uint32_t& count) = 0;
    virtual ZEQRESULT AddObserver(IZeqScreenCaptureEngineEventObserver* pObserver) = 0;
    virtual ZEQRESULT RemoveObserver(IZeqScreenCaptureEngineEventObserver* pObserver) = 0;
};

} // namespace zeq
