/*
 * Turns a security record into a libsrtp2 session and runs packets through it in place. Configure
 * checks the record against a table of suites, builds the new session without the lock, then swaps
 * it in under m_mutex. Protect and Unprotect both end in Apply, which holds that mutex for the
 * whole transform, so a session is not freed while a packet is in it. The two flags and the
 * overhead are atomics, so the header's getters read them without locking.
 */
#include "srtp_context.h"

#include <srtp2/srtp.h>

#include "velo/VeloResult.h"

namespace velo {

namespace {

// The header writes the room out as 148, so a libsrtp2 whose trailer limit is not 144 stops the
// build here instead of overrunning packet buffers.
static_assert(CSrtpContext::kProtectRoom == SRTP_MAX_TRAILER_LEN + 4, "room for the SRTCP index and the trailer");

enum class Cipher { AesCm, Null, Gcm };

// RTP and RTCP have separate setters because suites 2 and 6 shorten the tag for RTP alone.
struct Suite {
    uint32_t uNumber;
    uint32_t uKeySaltLength;
    Cipher cipher;
    void (*rtp)(srtp_crypto_policy_t*);
    void (*rtcp)(srtp_crypto_policy_t*);
};

// libsrtp2 has no setter for it: the NULL cipher beside a 32-bit HMAC-SHA1
// tag, its key length that of the 80-bit one.
void NullCipherHmacSha1_32(srtp_crypto_policy_t* p)
{
    srtp_crypto_policy_set_null_cipher_hmac_sha1_80(p);
    // Must follow the setter, which fills the whole policy and would put the 10-byte tag back.
    p->auth_tag_len = 4;
}

constexpr Suite kSuites[] = {
    {1, SRTP_AES_ICM_128_KEY_LEN_WSALT, Cipher::AesCm, srtp_crypto_policy_set_rtp_default,
     srtp_crypto_policy_set_rtp_default},
    {2, SRTP_AES_ICM_128_KEY_LEN_WSALT, Cipher::AesCm, srtp_crypto_policy_set_aes_cm_128_hmac_sha1_32,
     srtp_crypto_policy_set_rtp_default},
    {5, SRTP_AES_ICM_128_KEY_LEN_WSALT, Cipher::Null, srtp_crypto_policy_set_null_cipher_hmac_sha1_80,
     srtp_crypto_policy_set_null_cipher_hmac_sha1_80},
    {6, SRTP_AES_ICM_128_KEY_LEN_WSALT, Cipher::Null, NullCipherHmacSha1_32,
     srtp_crypto_policy_set_null_cipher_hmac_sha1_80},
    {7, SRTP_AES_GCM_128_KEY_LEN_WSALT, Cipher::Gcm, srtp_crypto_policy_set_aes_gcm_128_16_auth,
     srtp_crypto_policy_set_aes_gcm_128_16_auth},
    {8, SRTP_AES_GCM_256_KEY_LEN_WSALT, Cipher::Gcm, srtp_crypto_policy_set_aes_gcm_256_16_auth,
     srtp_crypto_policy_set_aes_gcm_256_16_auth},
};

// Null for a number outside the table, such as 3 or 4, which Configure then refuses.
const Suite* FindSuite(uint32_t number)
{
    for (const Suite& suite : kSuites)
        if (suite.uNumber == number)
            return &suite;
    return nullptr;
}

// Whether `suite` can give what `service` asks of one kind of packet.
bool ServiceFits(const Suite& suite, uint32_t service, bool rtcp)
{
    // Keeps out values beyond the two service bits: 5 on an AES-CM suite would otherwise pass for
    // RTP and reach the cast in Configure.
    if (service > sec_serv_conf_and_auth)
        return false;
    if (service == sec_serv_none)
        return true;
    // Service 1 has the authentication bit clear (1 & 2 is 0), so it is refused for RTCP, while
    // RTP may still use it with AES-CM.
    if (rtcp && (service & sec_serv_auth) == 0)
        return false;
    switch (suite.cipher) {
    case Cipher::Null:
        return (service & sec_serv_conf) == 0;
    case Cipher::Gcm:
        return service == sec_serv_conf_and_auth;
    case Cipher::AesCm:
        return true;
    }
    return false;
}

// Whether libsrtp2 makes a session: a throwaway one under a fixed key.
bool LibraryWorks()
{
    unsigned char key[SRTP_AES_ICM_128_KEY_LEN_WSALT] = {};
    srtp_policy_t policy{};
    srtp_crypto_policy_set_rtp_default(&policy.rtp);
    srtp_crypto_policy_set_rtcp_default(&policy.rtcp);
    policy.ssrc.type = ssrc_any_inbound;
    policy.key = key;
    srtp_t session = nullptr;
    if (srtp_create(&session, &policy) != srtp_err_status_ok)
        return false;
    (void)srtp_dealloc(session);
    return true;
}

// libsrtp2 is started once per process, and a second srtp_init answers a
// failure. The application may use libsrtp2 itself and have started it
// first: then the library is ready all the same.
bool StartLibrary()
{
    // The static runs this once even with several threads calling, and keeps the answer: a failed
    // start is not tried again. LibraryWorks runs only if srtp_init fails.
    static const bool started = srtp_init() == srtp_err_status_ok || LibraryWorks();
    return started;
}

} // namespace

int32_t CSrtpContext::Configure(const VELOSecurityRecord& record, bool sending)
{
    const Suite* suite = FindSuite(record.eCryptoSuiteType);
    const uint32_t rtcpService = record.bOnlyCryptRTP ? uint32_t{sec_serv_none} : record.eRTCPSecurityService;
    // The null test on `suite` comes first because later tests dereference it. A refusal here
    // leaves the running session untouched.
    if (!suite || !record.pKeySalt || record.uKeySaltLength != suite->uKeySaltLength || record.pEKT ||
        !ServiceFits(*suite, record.eRTPSecurityService, false) || !ServiceFits(*suite, rtcpService, true))
        return VELO_ERR_INVALID_ARG;
    if (!StartLibrary())
        return VELO_ERR_FAILED;

    srtp_policy_t policy{};
    suite->rtp(&policy.rtp);
    suite->rtcp(&policy.rtcp);
    // The setters above also choose a service, so the record's own choice has to be written after
    // them.
    policy.rtp.sec_serv = static_cast<srtp_sec_serv_t>(record.eRTPSecurityService);
    policy.rtcp.sec_serv = static_cast<srtp_sec_serv_t>(rtcpService);
    // A wildcard SSRC lets one session serve whatever streams appear in its direction.
    policy.ssrc.type = sending ? ssrc_any_outbound : ssrc_any_inbound;
    // libsrtp2 only reads the key while it derives the session keys.
    policy.key = const_cast<unsigned char*>(record.pKeySalt);
    // How many packets an RTP packet may lag behind the newest one and still pass the replay
    // check.
    policy.window_size = 128;

    srtp_t session = nullptr;
    if (srtp_create(&session, &policy) != srtp_err_status_ok)
        return VELO_ERR_INVALID_ARG;
    const bool rtp = record.eRTPSecurityService != sec_serv_none;
    uint32_t overhead = 0;
    // Suite 1 with service 3 adds 10 bytes and suite 2 adds 4; suite 1 with service 1 carries no
    // tag and adds 0.
    if (rtp && (record.eRTPSecurityService & sec_serv_auth) != 0)
        overhead = static_cast<uint32_t>(policy.rtp.auth_tag_len);

    std::lock_guard<std::mutex> lock(m_mutex);
    // Has to precede the stores below, since it also resets the flags and the overhead.
    ClearLocked();
    m_pSession = session;
    m_bRtp.store(rtp);
    m_bRtcp.store(rtcpService != sec_serv_none);
    m_uRtpOverhead.store(overhead);
    return VELO_OK;
}

void CSrtpContext::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ClearLocked();
}

// The caller holds m_mutex. Repeating it is harmless, as the pointer is null after the first time.
void CSrtpContext::ClearLocked()
{
    if (m_pSession)
        (void)srtp_dealloc(m_pSession);
    m_pSession = nullptr;
    m_bRtp.store(false);
    m_bRtcp.store(false);
    m_uRtpOverhead.store(0);
}

bool CSrtpContext::Protect(uint8_t* buffer, uint32_t& length, bool rtcp)
{
    return Apply(buffer, length, rtcp, rtcp ? srtp_protect_rtcp : srtp_protect);
}

bool CSrtpContext::Unprotect(uint8_t* buffer, uint32_t& length, bool rtcp)
{
    return Apply(buffer, length, rtcp, rtcp ? srtp_unprotect_rtcp : srtp_unprotect);
}

bool CSrtpContext::Apply(uint8_t* buffer, uint32_t& length, bool rtcp, Transform transform)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The packet and `length` stay as they are when there is no session or this kind is off.
    if (!m_pSession || !Protects(rtcp))
        return true;
    int bytes = static_cast<int>(length);
    // On failure `length` keeps its old value; only a success writes the new size back.
    if (transform(m_pSession, buffer, &bytes) != srtp_err_status_ok)
        return false;
    length = static_cast<uint32_t>(bytes);
    return true;
}

} // namespace velo
