#pragma once
#include <cstdint>

namespace velo {

// Reads the identifiers of one RTP packet of one stream direction: the VIDs
// from the header extension registered (or switched on) for the VID URI in
// that direction, the CSIs from the CSRC list, and the SSRC. Owned by its
// session client; valid while the client lives. 0 on success.
class IRTPPacketQuerier {
public:
    // Parses the packet and keeps what it found; a refused packet leaves
    // nothing bound.
    virtual int32_t Bind(const uint8_t* packet, uint16_t length) = 0;
    virtual uint16_t GetVIDCount() = 0;
    virtual int32_t GetVIDAt(uint16_t index, uint8_t& vid) = 0;
    // `count` gives the room of `vids`; it receives the number written, or
    // the number needed when the room is too small (then nothing is written).
    virtual int32_t GetMultiVID(uint8_t* vids, uint16_t& count) = 0;
    virtual uint16_t GetCSICount() = 0;
    virtual int32_t GetCSIAt(uint16_t index, uint32_t& csi) = 0;
    virtual int32_t GetMultiCSI(uint32_t* csis, uint16_t& count) = 0;
    // 0 until a packet is bound.
    virtual uint32_t GetSSRC() = 0;

protected:
    virtual ~IRTPPacketQuerier() = default;
};

} // namespace velo
