#pragma once
#include "zeq/IZeqMediaPackage.h"

namespace zeq {

// The application's network side of one media session: the RTP stack hands
// it every outgoing packet, one per package (the used data range is the
// packet). The library never calls it itself. The object must stay valid
// until the session is given another transport or released.
class IZeqMediaTransport {
public:
    virtual ZEQRESULT SendRTPPacket(IZeqMediaPackage* package) = 0;
    virtual ZEQRESULT SendRTCPPacket(IZeqMediaPackage* package) = 0;

protected:
    virtual ~IZeqMediaTransport() = default;
};

} // namespace zeq
