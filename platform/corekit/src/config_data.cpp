/*
 * Converts a stored configuration value to the type a reader asks for. Each conversion switches on
 * the stored kind: Bool and UInt live in m_uValue, Int in m_iValue and Text in m_text. An Invalid
 * value gives false, 0 or an empty string instead of an error.
 */
#include "corekit/config_data.h"

namespace corekit {

bool ConfigData::ToBool() const
{
    switch (m_eKind) {
    case Bool:
    case UInt:
        return m_uValue != 0;
    case Int:
        return m_iValue != 0;
    case Text:
        // Just these two exact spellings are true; "TRUE" and "yes" give false.
        return m_text == "1" || m_text == "true";
    case Invalid:
        break;
    }
    return false;
}

int64_t ConfigData::ToInt64() const
{
    switch (m_eKind) {
    case Bool:
    case UInt:
        return static_cast<int64_t>(m_uValue);
    case Int:
        return m_iValue;
    case Text:
        try {
            // Reads the leading number and ignores the rest, so "12ms" gives 12. Text without a
            // number, or out of range, throws and ends as 0.
            return std::stoll(m_text);
        } catch (...) {
            return 0;
        }
    case Invalid:
        break;
    }
    return 0;
}

uint64_t ConfigData::ToUint64() const
{
    switch (m_eKind) {
    case Bool:
    case UInt:
        return m_uValue;
    case Int:
        return static_cast<uint64_t>(m_iValue);
    case Text:
        try {
            return std::stoull(m_text);
        } catch (...) {
            return 0;
        }
    case Invalid:
        break;
    }
    return 0;
}

std::string ConfigData::ToString() const
{
    switch (m_eKind) {
    case Bool:
        return m_uValue ? "true" : "false";
    case UInt:
        return std::to_string(m_uValue);
    case Int:
        return std::to_string(m_iValue);
    case Text:
        return m_text;
    case Invalid:
        break;
    }
    return std::string();
}

bool ConfigData::operator==(const ConfigData& other) const
{
    // The kinds must match too: Int 1 and UInt 1 differ.
    return m_eKind == other.m_eKind && m_iValue == other.m_iValue && m_uValue == other.m_uValue &&
           m_text == other.m_text;
}

} // namespace corekit
