// The session client's security operations. SRTP is done (srtp_context.h);
// EKT, epoch keys and SFrame are not done by this stack, so each of them
// answers a failure rather than a success the media would not have.
#include "rtp_session_client.h"
#include "velo/VeloResult.h"

namespace velo {

// Direction 0 is the sending side, any other the receiving side.
int32_t CRTPSessionClient::SetSecurityConfiguration(uint32_t direction, const VELOSecurityRecord* record)
{
    if (!record)
        return VELO_ERR_INVALID_ARG;
    const uint32_t side = direction == 0 ? CSessionCore::kSrtpSending : CSessionCore::kSrtpReceiving;
    const uint32_t before = m_core->MaxPayloadSize();
    const int32_t result = m_core->SetSecurity(side, *record);
    if (result != VELO_OK)
        return result;
    const uint32_t after = m_core->MaxPayloadSize();
    if (after != before)
        NotifyMaxPayloadSize(after);
    return Keep(("SetSecurityConfiguration." + std::to_string(side)).c_str(), record->eCryptoSuiteType);
}

bool CRTPSessionClient::PlainRtcp(uint8_t*& data, uint32_t& length, std::vector<uint8_t>& plain)
{
    if (m_core->MakePlain(data, length, true, plain))
        return true;
    // Authentication or replay: an attack or a wrong key, not a broken packet.
    m_rtcpUnprotectFailed.fetch_add(1, std::memory_order_relaxed);
    return false;
}

int32_t CRTPSessionClient::UpdateEpochKey(uint64_t, const uint8_t*, uint32_t, bool, uint32_t, uint16_t)
{
    return VELO_ERR_FAILED;
}

int32_t CRTPSessionClient::InitSframe(uint16_t, uint16_t, uint32_t) { return VELO_ERR_FAILED; }

int32_t CRTPSessionClient::SetUseEpoch(uint64_t) { return VELO_ERR_FAILED; }

int32_t CRTPSessionClient::PurgeKeyBefore(uint64_t) { return VELO_ERR_FAILED; }

// Off is what the stack is without SFrame.
int32_t CRTPSessionClient::EnableSframe(bool enable) { return Unsupported("EnableSframe", enable); }

} // namespace velo
