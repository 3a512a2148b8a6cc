#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

// A text owned by one of the audio engine's records: 24 bytes (data,
// length, capacity), always zero-terminated. An empty text holds no memory.
class TavAEString {
public:
    TavAEString() = default;
    explicit TavAEString(std::string_view text) { Assign(text); }
    TavAEString(const TavAEString& other) { Assign(other.View()); }
    TavAEString(TavAEString&& other) noexcept;
    TavAEString& operator=(const TavAEString& other);
    TavAEString& operator=(TavAEString&& other) noexcept;
    TavAEString& operator=(std::string_view text)
    {
        Assign(text);
        return *this;
    }
    ~TavAEString();

    void Assign(std::string_view text);
    const char* c_str() const { return m_pData ? m_pData : ""; }
    size_t size() const { return static_cast<size_t>(m_uLength); }
    bool empty() const { return m_uLength == 0; }
    std::string_view View() const { return std::string_view(c_str(), size()); }

private:
    char* m_pData = nullptr;
    uint64_t m_uLength = 0;
    uint64_t m_uCapacity = 0;
};
static_assert(sizeof(TavAEString) == 24, "the engine's texts are 24 bytes");
