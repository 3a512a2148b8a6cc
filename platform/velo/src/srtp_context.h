#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include <srtp2/srtp.h>

#include "velo/VeloRecords.h"

namespace velo {

// SRTP of one side of a session client, done by libsrtp2: the sending side
// protects every RTP and RTCP packet that leaves, the receiving side
// unprotects every one that arrives before it is parsed.
//
// Crypto suites, numbered as the DTLS-SRTP protection profiles (RFC 5764,
// RFC 7714), with the length of master key and salt each takes:
//   1 AES128_CM_HMAC_SHA1_80   30 bytes
//   2 AES128_CM_HMAC_SHA1_32   30 bytes (RTCP keeps the 80-bit tag)
//   5 NULL_HMAC_SHA1_80        30 bytes (authentication only)
//   6 NULL_HMAC_SHA1_32        30 bytes (authentication only, RTCP 80-bit tag)
//   7 AEAD_AES_128_GCM         28 bytes
//   8 AEAD_AES_256_GCM         44 bytes
// Security services of RTP and of RTCP: 0 none (sent and taken in the
// clear), 1 confidentiality, 2 authentication, 3 both. A NULL suite gives no
// confidentiality, a GCM suite gives both or nothing, and RTCP is never
// encrypted without being authenticated: a record asking otherwise is
// refused. With bOnlyCryptRTP the RTCP goes in the clear.
//
// The master key is read from the application's memory into libsrtp2 and
// not kept anywhere else; libsrtp2 wipes what it derived when the context
// is cleared (a new key, or the session's end).
class CSrtpContext {
public:
    CSrtpContext() = default;
    ~CSrtpContext() { Clear(); }
    CSrtpContext(const CSrtpContext&) = delete;
    CSrtpContext& operator=(const CSrtpContext&) = delete;

    // Replaces the side's policy; VELO_ERR_INVALID_ARG (and the former
    // policy stays) for a record this side cannot do as it asks.
    [[nodiscard]] int32_t Configure(const VELOSecurityRecord& record, bool sending);
    void Clear();

    // Bytes protection adds to an RTP packet (0 while RTP goes in the clear).
    uint32_t RtpOverhead() const { return m_uRtpOverhead.load(); }
    // Room a packet buffer needs beyond the packet for Protect.
    static constexpr uint32_t kProtectRoom = 148;

    // In place; `length` becomes the protected length. `buffer` holds
    // kProtectRoom bytes beyond the packet. True also when this kind of
    // packet goes in the clear.
    [[nodiscard]] bool Protect(uint8_t* buffer, uint32_t& length, bool rtcp);
    // In place; `length` becomes the plain length. False for a packet that
    // fails authentication or the replay check.
    [[nodiscard]] bool Unprotect(uint8_t* buffer, uint32_t& length, bool rtcp);
    // Whether received packets of this kind are unprotected at all.
    bool Protects(bool rtcp) const { return (rtcp ? m_bRtcp : m_bRtp).load(); }

private:
    // srtp_protect and its three siblings.
    using Transform = srtp_err_status_t (*)(srtp_t, void*, int*);
    [[nodiscard]] bool Apply(uint8_t* buffer, uint32_t& length, bool rtcp, Transform transform);
    void ClearLocked();

    std::mutex m_mutex;
    srtp_t m_pSession = nullptr;
    std::atomic<bool> m_bRtp{false};
    std::atomic<bool> m_bRtcp{false};
    std::atomic<uint32_t> m_uRtpOverhead{0};
};

} // namespace velo
