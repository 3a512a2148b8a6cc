#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

namespace zeq {

// A text owned by one of the metric records that GetAudioEngineInfo fills:
// 24 bytes (data, length, capacity) with every standard library, so that a
// record holding texts has the one size an application allocates for it (a
// standard string is 24 bytes with some libraries and 32 with others).
// Always zero-terminated; an empty text that never held one owns no memory.
class ZeqRecordText {
public:
    ZeqRecordText() = default;
    ZeqRecordText(std::string_view text) { (void)assign(text.data(), text.size()); }
    ZeqRecordText(const ZeqRecordText& other) { (void)assign(other.c_str(), other.size()); }
    ZeqRecordText(ZeqRecordText&& other) noexcept
        : m_pData(std::exchange(other.m_pData, nullptr)),
          m_uLength(std::exchange(other.m_uLength, 0)),
          m_uCapacity(std::exchange(other.m_uCapacity, 0))
    {}
    ZeqRecordText& operator=(const ZeqRecordText& other)
    {
        (void)assign(other.c_str(), other.size());
        return *this;
    }
    ZeqRecordText& operator=(ZeqRecordText&& other) noexcept
    {
        if (this == &other)
            return *this;
        delete[] m_pData;
        m_pData = std::exchange(other.m_pData, nullptr);
        m_uLength = std::exchange(other.m_uLength, 0);
        m_uCapacity = std::exchange(other.m_uCapacity, 0);
        return *this;
    }
    ZeqRecordText& operator=(std::string_view text)
    {
        (void)assign(text.data(), text.size());
        return *this;
    }
    ~ZeqRecordText() { delete[] m_pData; }

    // Takes a copy of `length` bytes (which may lie in this text). False,
    // with the old text kept, when there is no memory for it.
    bool assign(const char* text, size_t length)
    {
        if (length > m_uCapacity) {
            char* grown = new (std::nothrow) char[length + 1];
            if (!grown)
                return false;
            std::memcpy(grown, text, length);
            delete[] m_pData;
            m_pData = grown;
            m_uCapacity = length;
        } else if (length > 0) {
            std::memmove(m_pData, text, length);
        }
        if (m_pData)
            m_pData[length] = '\0';
        m_uLength = length;
        return true;
    }

    const char* c_str() const { return m_pData ? m_pData : ""; }
    size_t size() const { return static_cast<size_t>(m_uLength); }
    bool empty() const { return m_uLength == 0; }
    std::string_view view() const { return std::string_view(c_str(), size()); }

    friend bool operator==(const ZeqRecordText& text, std::string_view other) { return text.view() == other; }
    friend bool operator!=(const ZeqRecordText& text, std::string_view other) { return text.view() != other; }

private:
    // A plain pointer keeps the type standard-layout, so the records that
    // hold texts can assert their offsets.
    char* m_pData = nullptr;
    uint64_t m_uLength = 0;
    uint64_t m_uCapacity = 0;
};
static_assert(sizeof(ZeqRecordText) == 24, "record texts are 24 bytes");
static_assert(alignof(ZeqRecordText) == 8, "record texts are 8-byte aligned");

} // namespace zeq
