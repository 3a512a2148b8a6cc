#pragma once
#include <cstdint>

#include "zeq/IZeqMediaTrack.h"

namespace zeq {

// The value of ZeqTrackOption_VID on a local gamestate track: as many VIDs
// as the count says, one byte each, read from the pointer.
struct ZeqGamestateVIDList {
    uint8_t uCount;
    uint8_t uReserved[7];
    uint8_t* pVIDs;
};
static_assert(sizeof(ZeqGamestateVIDList) == 16, "the VID list record is 16 bytes");

// Implemented by the application: every payload a remote gamestate track
// receives. The payload is valid only during the call; an observer that
// needs the bytes later copies them. Called on the thread on which the RTP
// stack delivers received media. The result is not used.
class IZeqRemoteGamestateTrackObserver {
public:
    virtual ZEQRESULT OnRecvGamestateData(unsigned char* pData, uint32_t uLength, uint32_t uTimestamp,
                                          uint32_t uCSI) = 0;

protected:
    virtual ~IZeqRemoteGamestateTrackObserver() = default;
};

// A track of the gamestate media kind (IID_IZeqGamestateTrack): an opaque
// application byte stream carried as RTP media of its own. The local track
// sends, the remote track hands what arrives to its observers.
class IZeqGamestateTrack : public IZeqMediaTrack {
public:
    // One payload, sent synchronously as one RTP packet; the buffer may be
    // reused when the call returns.
    virtual ZEQRESULT SendMediaData(unsigned char* pData, uint32_t uLength, uint32_t uTimestamp) = 0;
    virtual ZEQRESULT AddObserver(IZeqRemoteGamestateTrackObserver* pObserver) = 0;
    virtual ZEQRESULT RemoveObserver(IZeqRemoteGamestateTrackObserver* pObserver) = 0;
};

} // namespace zeq
