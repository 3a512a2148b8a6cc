/*
 * Answers questions about shareable sources and keeps the list an enumerator hands out. A source
 * stores only its type and identifier, so its rectangle, name and shared flag are looked up under
 * the scene's mutex on each call and can fail once the source is gone. Update rebuilds the list,
 * which is empty before the first one; GetCount and GetSource read that list, not the scene. The
 * list owns one reference per source, and GetSource adds another for its caller.
 */
#include "share_source.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "scene.h"

namespace deskcast {

namespace {

// The framework's answer for a call that cannot be served.
constexpr int32_t kFailed = static_cast<int32_t>(0x46004001);

// Cuts text that is too long and still returns 0: "display-1" into 5 bytes becomes "disp" and the
// terminator.
int32_t CopyText(const std::string& text, char* buffer, int32_t length)
{
    if (!buffer || length <= 0)
        return kFailed;
    const size_t room = static_cast<size_t>(length) - 1;
    const size_t n = text.size() < room ? text.size() : room;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return 0;
}

} // namespace

bool ShareSource::IsShared()
{
    std::lock_guard<std::mutex> lock(SceneMutex());
    auto it = TheScene().held.find({static_cast<int32_t>(m_eType), m_uId});
    return it != TheScene().held.end() && it->second > 0;
}

int32_t ShareSource::GetRect(zeq::TAVRect* rect, int32_t)
{
    if (!rect)
        return kFailed;
    std::lock_guard<std::mutex> lock(SceneMutex());
    return TheScene().SourceRect(static_cast<int32_t>(m_eType), m_uId, *rect) ? 0 : kFailed;
}

int32_t ShareSource::GetFriendlyName(char* buffer, int32_t length)
{
    std::lock_guard<std::mutex> lock(SceneMutex());
    const Scene& scene = TheScene();
    // Must precede the lookup under the same lock, since the result of FindProcess is dereferenced
    // unchecked.
    if (!scene.SourceExists(static_cast<int32_t>(m_eType), m_uId))
        return kFailed;
    if (m_eType == zeq::ShareSourceTypeApplication)
        return CopyText(scene.FindProcess(static_cast<uint32_t>(m_uId))->name, buffer, length);
    return CopyText(DisplayName(static_cast<uint32_t>(m_uId)), buffer, length);
}

int32_t ShareSource::GetDeviceId(char* buffer, int32_t length)
{
    const char* prefix = m_eType == zeq::ShareSourceTypeApplication ? "application-" : "display-";
    return CopyText(prefix + std::to_string(m_uId), buffer, length);
}

uint32_t ShareSource::Release()
{
    // The count is kept in a local because no member may be read after the delete.
    const uint32_t left = --m_uRefs;
    if (left == 0)
        delete this;
    return left;
}

void ShareSourceEnumerator::Clear()
{
    for (ShareSource* source : m_vecSources)
        source->Release();
    m_vecSources.clear();
}

int32_t ShareSourceEnumerator::Update()
{
    std::vector<uint64_t> ids;
    {
        // One hold covers both steps, so the new list and the queued events describe the same
        // scene.
        std::lock_guard<std::mutex> lock(SceneMutex());
        ids = CurrentIdsLocked();
        TellChangesLocked();
    }
    // Drops only the list's own references; a source still held by a caller lives on.
    Clear();
    for (uint64_t id : ids)
        m_vecSources.push_back(new ShareSource(m_eType, id));
    return 0;
}

int32_t ShareSourceEnumerator::GetCount(int32_t* count)
{
    if (!count)
        return kFailed;
    *count = static_cast<int32_t>(m_vecSources.size());
    return 0;
}

int32_t ShareSourceEnumerator::GetSource(int32_t index, zeq::IShareSource** source)
{
    if (!source)
        return kFailed;
    *source = nullptr;
    if (index < 0 || static_cast<size_t>(index) >= m_vecSources.size())
        return kFailed;
    m_vecSources[static_cast<size_t>(index)]->AddRef();
    *source = m_vecSources[static_cast<size_t>(index)];
    return 0;
}

} // namespace deskcast
