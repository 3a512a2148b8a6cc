// SRTP's part of a channel's receive path: a packet is made plain before it
// is parsed, or refused and counted.
#include <algorithm>

#include "rtp_channel.h"

namespace velo {

bool CRTPChannel::Unprotect(uint8_t*& data, size_t& size, std::vector<uint8_t>& plain)
{
    auto length = static_cast<uint32_t>(std::min<size_t>(size, UINT32_MAX));
    if (!m_core->MakePlain(data, length, false, plain)) {
        std::lock_guard<corekit::CRkMutexPlain> lock(m_figuresMutex);
        CountUnderLock(m_uReceived);
        CountUnderLock(m_uUnprotectFailed);
        return false;
    }
    size = length;
    return true;
}

} // namespace velo
