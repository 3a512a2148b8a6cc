#pragma once
#include <cstdint>

#include "zeq/ZeqResult.h"

namespace zeq {

// Inspects one RTP packet of one stream direction without handing it to a
// track: Bind it, then ask for its VIDs, CSIs and SSRC. A session hands out
// one querier per direction and owns it: it is not reference counted, and it
// stays valid only while the session that gave it lives.
class IZeqRTPPacketQuerier {
public:
    // ZEQ_E_FAIL when the RTP stack refuses the packet.
    virtual ZEQRESULT Bind(const uint8_t* packet, uint16_t length) = 0;
    // 0 when nothing can be asked.
    virtual uint16_t GetVIDCount() = 0;
    virtual ZEQRESULT GetVIDAt(uint16_t index, uint8_t& vid) = 0;
    // `count` gives the room of `vids` and receives the number written.
    virtual ZEQRESULT GetMultiVID(uint8_t* vids, uint16_t& count) = 0;
    virtual uint16_t GetCSICount() = 0;
    virtual ZEQRESULT GetCSIAt(uint16_t index, uint32_t& csi) = 0;
    virtual ZEQRESULT GetMultiCSI(uint32_t* csis, uint16_t& count) = 0;
    // 0 when nothing can be asked.
    virtual uint32_t GetSSRC() = 0;

protected:
    virtual ~IZeqRTPPacketQuerier() = default;
};

} // namespace zeq
