#pragma once
#include <cstdint>
#include <string>

namespace corekit {

// One configuration value: nothing (invalid), a flag, a signed or unsigned
// number or a text. Conversions never fail; an invalid value converts to
// false, 0 or an empty text.
class ConfigData {
public:
    enum Kind { Invalid, Bool, Int, UInt, Text };

    ConfigData() = default;
    explicit ConfigData(bool value) : m_eKind(Bool), m_uValue(value ? 1u : 0u) {}
    explicit ConfigData(int64_t value) : m_eKind(Int), m_iValue(value) {}
    explicit ConfigData(int value) : ConfigData(static_cast<int64_t>(value)) {}
    explicit ConfigData(uint64_t value) : m_eKind(UInt), m_uValue(value) {}
    explicit ConfigData(uint32_t value) : ConfigData(static_cast<uint64_t>(value)) {}
    explicit ConfigData(std::string value) : m_eKind(Text), m_text(std::move(value)) {}
    explicit ConfigData(const char* value) : ConfigData(std::string(value ? value : "")) {}

    Kind GetKind() const { return m_eKind; }
    bool IsValid() const { return m_eKind != Invalid; }
    bool ToBool() const;
    int64_t ToInt64() const;
    uint64_t ToUint64() const;
    uint32_t ToUint32() const { return static_cast<uint32_t>(ToUint64()); }
    std::string ToString() const;
    explicit operator bool() const { return ToBool(); }

    bool operator==(const ConfigData& other) const;
    bool operator!=(const ConfigData& other) const { return !(*this == other); }

private:
    Kind m_eKind = Invalid;
    int64_t m_iValue = 0;
    uint64_t m_uValue = 0;
    std::string m_text;
};

} // namespace corekit
