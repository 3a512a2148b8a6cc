#pragma once
#include <cstdint>

#include "zeq/IZeqUnknown.h"
#include "zeq/ZeqMediaTypes.h"

namespace zeq {

// What a share source offers.
enum ZeqScreenSourceType : int32_t {
    ZeqScreenSourceType_Desktop = 1,
    ZeqScreenSourceType_Application = 2,
    ZeqScreenSourceType_Camera = 3,
};

// One thing the application can share (IID_IZeqScreenSource). The unique
// name of a framework source is its identifier as an unsigned decimal
// number; texts are written into the caller's buffer, `length` holds its
// room and, where stated, receives the length written.
class IZeqScreenSource : public IZeqUnknown {
public:
    virtual ZEQRESULT GetSourceType(ZeqScreenSourceType& type) = 0;
    virtual ZEQRESULT GetUniqueName(char* name, int& length) = 0;
    virtual ZEQRESULT GetFriendlyName(char* name, int& length) = 0;
    virtual ZEQRESULT GetDeviceId(char* id, int& length) = 0;
    virtual ZEQRESULT GetRect(_tagRect& rect) = 0;
    virtual ZEQRESULT IsShared(bool& shared) = 0;
    virtual void* GetSourceHandle() = 0;
};

} // namespace zeq
