#include "packet_querier.h"

#include <algorithm>

#include "velo/RtpPacket.h"
#include "velo/VeloResult.h"

namespace velo {

CRTPPacketQuerier::CRTPPacketQuerier(std::shared_ptr<CSessionCore> core, uint32_t direction)
    : m_core(std::move(core)), m_uDirection(direction)
{}

int32_t CRTPPacketQuerier::Bind(const uint8_t* packet, uint16_t length)
{
    RtpPacketView view;
    std::vector<uint8_t> vids;
    std::vector<uint32_t> csis;
    bool sound = ParseRtpPacket(packet, length, view) == RtpParseError::None;
    if (sound) {
        for (size_t i = 0; i < view.uCsrcCount; ++i)
            csis.push_back(view.Csrc(i));
        const uint8_t vidId = m_core->VidExtensionId(m_uDirection);
        sound = ForEachExtensionElement(view, [&](uint8_t id, const uint8_t* data, size_t bytes) {
            if (vidId != 0 && id == vidId)
                vids.assign(data, data + bytes);
        });
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_uSsrc = sound ? view.uSsrc : 0;
    m_vids = sound ? std::move(vids) : std::vector<uint8_t>();
    m_csis = sound ? std::move(csis) : std::vector<uint32_t>();
    return sound ? VELO_OK : VELO_ERR_MALFORMED;
}

template <class T>
int32_t CRTPPacketQuerier::At(const std::vector<T>& values, uint16_t index, T& out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (index >= values.size())
        return VELO_ERR_INVALID_ARG;
    out = values[index];
    return VELO_OK;
}

template <class T>
int32_t CRTPPacketQuerier::Multi(const std::vector<T>& values, T* out, uint16_t& count) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (values.size() > count || (!out && !values.empty())) {
        count = static_cast<uint16_t>(values.size());
        return VELO_ERR_INVALID_ARG;
    }
    std::copy(values.begin(), values.end(), out);
    count = static_cast<uint16_t>(values.size());
    return VELO_OK;
}

uint16_t CRTPPacketQuerier::GetVIDCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<uint16_t>(m_vids.size());
}

int32_t CRTPPacketQuerier::GetVIDAt(uint16_t index, uint8_t& vid) { return At(m_vids, index, vid); }

int32_t CRTPPacketQuerier::GetMultiVID(uint8_t* vids, uint16_t& count) { return Multi(m_vids, vids, count); }

uint16_t CRTPPacketQuerier::GetCSICount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<uint16_t>(m_csis.size());
}

int32_t CRTPPacketQuerier::GetCSIAt(uint16_t index, uint32_t& csi) { return At(m_csis, index, csi); }

int32_t CRTPPacketQuerier::GetMultiCSI(uint32_t* csis, uint16_t& count) { return Multi(m_csis, csis, count); }

uint32_t CRTPPacketQuerier::GetSSRC()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_uSsrc;
}

} // namespace velo
