#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "zeq/IZeqMediaSession.h"

namespace zeqcall {

// The SRTP of one call: a crypto suite and, for each direction, a master
// key and salt drawn fresh from the system's random source, given to the
// sending side of that direction's sender and the receiving side of its
// receiver. The keys live here, for as long as the sessions that use them,
// and are wiped at the end.
class CallSrtp {
public:
    static constexpr const char* kDefaultSuite = "aes128-sha1-80";
    // The suites a call can take, by the names of the command line.
    static std::vector<std::string> SuiteNames();
    struct Suite;
    // Engine A to engine B (A's media and RTCP), and back (B's RTCP).
    enum class Direction { AToB, BToA };

    CallSrtp() = default;
    ~CallSrtp();
    CallSrtp(const CallSrtp&) = delete;
    CallSrtp& operator=(const CallSrtp&) = delete;

    // A fresh key for `suite`; false when the name is unknown or the random
    // source fails.
    [[nodiscard]] bool Make(const std::string& suite);
    // Both sides of `a` (engine A's session) and `b` (engine B's): the key
    // from A to B to A's sending side and B's receiving side, the key from B
    // to A to B's sending side and A's receiving side.
    [[nodiscard]] ZEQRESULT Protect(zeq::IZeqMediaSession& a, zeq::IZeqMediaSession& b) const;
    // A direction's master key and salt in base64, as SDES and decoders take
    // them.
    std::string KeyBase64(Direction direction) const;
    // The suite's name as RFC 4568 and most packet tools write it.
    const char* SuiteName() const;

private:
    using Key = std::array<uint8_t, 44>;
    [[nodiscard]] ZEQRESULT ProtectSide(zeq::IZeqMediaSession& session, uint32_t direction, const Key& key) const;

    const Suite* m_pSuite = nullptr;
    std::array<Key, 2> m_keys{};
};

// Wipes a text that held key material.
void WipeText(std::string& text);

} // namespace zeqcall
