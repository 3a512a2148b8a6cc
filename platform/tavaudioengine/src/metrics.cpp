/*
 * Manages a string's owned, terminated buffer and copies concealment counts out to callers. All
 * copying into the string goes through Assign, while moves hand over the buffer and leave the
 * source empty.
 */
#include <cstring>

#include "tavaudioengine/AudioConcealmentInfo.h"
#include "tavaudioengine/TavAEString.h"

TavAEString::TavAEString(TavAEString&& other) noexcept
    : m_pData(other.m_pData), m_uLength(other.m_uLength), m_uCapacity(other.m_uCapacity)
{
    // Leaves the source nothing to free; its destructor then deletes null, which does nothing.
    other.m_pData = nullptr;
    other.m_uLength = 0;
    other.m_uCapacity = 0;
}

TavAEString& TavAEString::operator=(const TavAEString& other)
{
    if (this != &other)
        Assign(other.View());
    return *this;
}

TavAEString& TavAEString::operator=(TavAEString&& other) noexcept
{
    if (this != &other) {
        delete[] m_pData;
        m_pData = other.m_pData;
        m_uLength = other.m_uLength;
        m_uCapacity = other.m_uCapacity;
        other.m_pData = nullptr;
        other.m_uLength = 0;
        other.m_uCapacity = 0;
    }
    return *this;
}

TavAEString::~TavAEString() { delete[] m_pData; }

void TavAEString::Assign(std::string_view text)
{
    // Keeps the buffer for later use; a string that never had one stays at null.
    if (text.empty()) {
        m_uLength = 0;
        if (m_pData)
            m_pData[0] = '\0';
        return;
    }
    // Capacity includes the terminator: five characters need 6 bytes. A view of this string's own
    // text always fits, so its buffer is not freed while being read.
    if (text.size() + 1 > m_uCapacity) {
        char* bigger = new char[text.size() + 1];
        delete[] m_pData;
        m_pData = bigger;
        m_uCapacity = text.size() + 1;
    }
    // memmove because such a view may overlap the destination.
    std::memmove(m_pData, text.data(), text.size());
    m_pData[text.size()] = '\0';
    m_uLength = text.size();
}

namespace audio_jitter_buffer {

// Ask with a null buffer for the number of buckets, then again with room for them. `count` is in
// elements, not bytes; too small a count fails and changes nothing.
int32_t AudioConcealmentInfo::GetConcealBuckets(uint32_t* buffer, uint32_t* count) const
{
    if (!count)
        return -1;
    const auto available = static_cast<uint32_t>(m_concealBuckets.size());
    if (!buffer) {
        *count = available;
        return 0;
    }
    if (*count < available)
        return -1;
    if (available)
        std::memcpy(buffer, m_concealBuckets.data(), available * sizeof(uint32_t));
    *count = available;
    return 0;
}

void AudioConcealmentInfo::GetBurstLossCount(std::vector<uint32_t>& out) const { out = m_burstLossCount; }

} // namespace audio_jitter_buffer
