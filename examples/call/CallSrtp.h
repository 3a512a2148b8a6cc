#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "zeq/IZeqMediaSession.h"

namespace zeqcall {

// The SRTP of one call: a crypto suite and a master key and salt drawn
// fresh from the system's random source, given to the sending side of one
// engine's session and the receiving side of the other's. The key lives
// here, for as long as the sessions that use it, and is wiped at the end.
class CallSrtp {
public:
    static constexpr const char* kDefaultSuite = "aes128-sha1-80";
    // The suites a call can take, by the names of the command line.
    static std::vector<std::string> SuiteNames();
    struct Suite;

    CallSrtp() = default;
    ~CallSrtp();
    CallSrtp(const CallSrtp&) = delete;
    CallSrtp& operator=(const CallSrtp&) = delete;

    // A fresh key for `suite`; false when the name is unknown or the random
    // source fails.
    [[nodiscard]] bool Make(const std::string& suite);
    // The key to `sender`'s sending side and `receiver`'s receiving side.
    [[nodiscard]] ZEQRESULT Protect(zeq::IZeqMediaSession& sender, zeq::IZeqMediaSession& receiver) const;
    // The master key and salt in base64, as SDES and decoders take them.
    std::string KeyBase64() const;
    // The suite's name as RFC 4568 and most packet tools write it.
    const char* SuiteName() const;

private:
    [[nodiscard]] ZEQRESULT ProtectSide(zeq::IZeqMediaSession& session, uint32_t direction) const;

    const Suite* m_pSuite = nullptr;
    std::array<uint8_t, 44> m_key{};
};

// Wipes a text that held key material.
void WipeText(std::string& text);

} // namespace zeqcall
