#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "session_core.h"
#include "velo/IRTPPacketQuerier.h"

namespace velo {

// The querier of one stream direction of a session client: parses the bound
// packet as RFC 3550 and RFC 8285 lay it out and keeps its SSRC, its CSRC
// list (the CSIs) and the bytes of its VID element, whose id is the one the
// session gave the VID extension for the direction.
class CRTPPacketQuerier : public IRTPPacketQuerier {
public:
    CRTPPacketQuerier(std::shared_ptr<CSessionCore> core, uint32_t direction);
    ~CRTPPacketQuerier() override = default;

    int32_t Bind(const uint8_t* packet, uint16_t length) override;
    uint16_t GetVIDCount() override;
    int32_t GetVIDAt(uint16_t index, uint8_t& vid) override;
    int32_t GetMultiVID(uint8_t* vids, uint16_t& count) override;
    uint16_t GetCSICount() override;
    int32_t GetCSIAt(uint16_t index, uint32_t& csi) override;
    int32_t GetMultiCSI(uint32_t* csis, uint16_t& count) override;
    uint32_t GetSSRC() override;

private:
    template <class T>
    int32_t At(const std::vector<T>& values, uint16_t index, T& out) const;
    template <class T>
    int32_t Multi(const std::vector<T>& values, T* out, uint16_t& count) const;

    const std::shared_ptr<CSessionCore> m_core;
    const uint32_t m_uDirection;
    mutable std::mutex m_mutex;
    uint32_t m_uSsrc = 0;
    std::vector<uint8_t> m_vids;
    std::vector<uint32_t> m_csis;
};

} // namespace velo
