/*
 * Draws a random master key and salt for each direction of a call and sets them on both engines'
 * sessions. Make has to succeed first: it picks a row of a fixed suite table, and the key length,
 * suite number and services all follow from that row. Protect then configures four sides from two
 * keys, and KeyBase64 writes the same bytes as text. With no suite chosen, Protect fails and the
 * text getters answer empty strings.
 */
#include "CallSrtp.h"

#include <string.h>
#include <sys/random.h>

#include "zeq/ZeqSessionOption.h"

namespace zeqcall {

namespace {

// Security services: 2 authentication, 3 confidentiality and authentication.
constexpr uint32_t kAuthentication = 2;
constexpr uint32_t kBoth = 3;
// The session's direction of the sending side; any other is receiving.
constexpr uint32_t kSendingSide = 0;
constexpr uint32_t kReceivingSide = 1;

} // namespace

struct CallSrtp::Suite {
    const char* name;     // on the command line
    const char* wireName; // RFC 4568 / RFC 7714
    uint32_t number;      // the RTP stack's crypto suite
    // Key and salt together, in bytes: 30 is a 16-byte key with a 14-byte salt, 28 is 16 with 12,
    // and 44 is 32 with 12. The key array holds 44 bytes, so a longer suite needs a larger array.
    uint32_t keySaltLength;
    uint32_t services;
};

namespace {

const CallSrtp::Suite kSuites[] = {
    {"aes128-sha1-80", "AES_CM_128_HMAC_SHA1_80", 1, 30, kBoth},
    {"aes128-sha1-32", "AES_CM_128_HMAC_SHA1_32", 2, 30, kBoth},
    {"null-sha1-80", "NULL_HMAC_SHA1_80", 5, 30, kAuthentication},
    {"null-sha1-32", "NULL_HMAC_SHA1_32", 6, 30, kAuthentication},
    {"aes128-gcm", "AEAD_AES_128_GCM", 7, 28, kBoth},
    {"aes256-gcm", "AEAD_AES_256_GCM", 8, 44, kBoth},
};

} // namespace

std::vector<std::string> CallSrtp::SuiteNames()
{
    std::vector<std::string> names;
    for (const Suite& suite : kSuites)
        names.emplace_back(suite.name);
    return names;
}

CallSrtp::~CallSrtp()
{
    // Unlike a plain memset, explicit_bzero is not optimised away although the arrays are about to
    // go out of use.
    for (Key& key : m_keys)
        explicit_bzero(key.data(), key.size());
}

bool CallSrtp::Make(const std::string& suite)
{
    // Cleared first, so that an unknown name leaves no suite chosen even after an earlier success.
    m_pSuite = nullptr;
    for (const Suite& candidate : kSuites)
        if (suite == candidate.name)
            m_pSuite = &candidate;
    if (!m_pSuite)
        return false;
    for (Key& key : m_keys) {
        size_t filled = 0;
        // getrandom may return fewer bytes than asked, so the loop continues from where the last
        // call ended.
        while (filled < m_pSuite->keySaltLength) {
            const ssize_t got = getrandom(key.data() + filled, m_pSuite->keySaltLength - filled, 0);
            if (got <= 0)
                return false;
            filled += static_cast<size_t>(got);
        }
    }
    return true;
}

// Each key is one side's sending key and the other's receiving key, so that
// every packet either way, RTP and RTCP, is protected and checked.
ZEQRESULT CallSrtp::Protect(zeq::IZeqMediaSession& a, zeq::IZeqMediaSession& b) const
{
    const struct {
        zeq::IZeqMediaSession& session;
        uint32_t direction;
        Direction key;
    } sides[] = {
        {a, kSendingSide, Direction::AToB},
        {b, kReceivingSide, Direction::AToB},
        {b, kSendingSide, Direction::BToA},
        {a, kReceivingSide, Direction::BToA},
    };
    // Stops at the first side that fails; sides configured before it stay configured.
    for (const auto& side : sides) {
        const ZEQRESULT result = ProtectSide(side.session, side.direction, m_keys[static_cast<size_t>(side.key)]);
        if (result != ZEQ_S_OK)
            return result;
    }
    return ZEQ_S_OK;
}

ZEQRESULT CallSrtp::ProtectSide(zeq::IZeqMediaSession& session, uint32_t direction, const Key& key) const
{
    if (!m_pSuite)
        return ZEQ_E_FAIL;
    // Value-initialised, so fields not set below reach the session as zero.
    zeq::ZeqSecurityConfiguration config{};
    config.eSecurityDirection = direction;
    config.eCryptoSuiteType = m_pSuite->number;
    config.pPrimaryKeySalt = key.data();
    config.uPrimaryKeySaltLength = m_pSuite->keySaltLength;
    config.eRTPSecurityService = m_pSuite->services;
    config.eRTCPSecurityService = m_pSuite->services;
    return session.SetOption(zeq::ZeqSessionOption_SecurityConfiguration, &config, sizeof config);
}

std::string CallSrtp::KeyBase64(Direction direction) const
{
    const Key& key = m_keys[static_cast<size_t>(direction)];
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const size_t length = m_pSuite ? m_pSuite->keySaltLength : 0;
    std::string text;
    // Room for a line end too: a caller that adds one moves no key text.
    text.reserve((length + 2) / 3 * 4 + 1);
    for (size_t i = 0; i < length; i += 3) {
        // Packs three bytes into 24 bits, with zeros for bytes past the end. The bytes 4D 61 6E
        // split into 19, 22, 5 and 46, which gives "TWFu". A 30-byte key needs no padding, 28
        // bytes end in "==" and 44 in "=".
        const uint32_t group = uint32_t{key[i]} << 16 | (i + 1 < length ? uint32_t{key[i + 1]} << 8 : 0) |
                               (i + 2 < length ? uint32_t{key[i + 2]} : 0);
        text += kDigits[group >> 18 & 63];
        text += kDigits[group >> 12 & 63];
        text += i + 1 < length ? kDigits[group >> 6 & 63] : '=';
        text += i + 2 < length ? kDigits[group & 63] : '=';
    }
    return text;
}

const char* CallSrtp::SuiteName() const { return m_pSuite ? m_pSuite->wireName : ""; }

void WipeText(std::string& text)
{
    // Must come before clear(), which sets the size to 0 and would leave nothing to wipe.
    explicit_bzero(&text[0], text.size());
    text.clear();
}

} // namespace zeqcall
