/*
 * Presents one framework share source to the application as a screen source, translating types,
 * names and rectangles on the way. The object holds its own reference to the framework source from
 * construction to destruction and asks it anew at each call, caching nothing. The unique name is
 * the decimal source id, which the capture engine parses back to find the same source again.
 */
#include "ZeqDkScreenSource.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "ZeqSafeString.h"

namespace zeq {

CZeqDkScreenSource::CZeqDkScreenSource(IShareSource* pSource) : m_pShareSource(pSource)
{
    if (m_pShareSource)
        m_pShareSource->AddRef();
}

CZeqDkScreenSource::~CZeqDkScreenSource()
{
    if (m_pShareSource) {
        m_pShareSource->Release();
        m_pShareSource = nullptr;
    }
}

ZEQRESULT CZeqDkScreenSource::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    ZEQ_QI_OWN(IID_IZeqScreenSource, IZeqScreenSource)
    return QueryUnknown(static_cast<IZeqScreenSource*>(this), iid, ppInterface);
}

ZEQRESULT CZeqDkScreenSource::GetSourceType(ZeqScreenSourceType& type)
{
    if (!m_pShareSource)
        return ZEQ_E_FAIL;
    switch (m_pShareSource->GetSourceType()) {
    case ShareSourceTypeApplication:
        type = ZeqScreenSourceType_Application;
        return ZEQ_S_OK;
    case ShareSourceTypeDesktop:
        type = ZeqScreenSourceType_Desktop;
        return ZEQ_S_OK;
    default:
        return ZEQ_E_FAIL;
    }
}

// A buffer without room for even the terminating zero is refused: zeroing
// and copying into it would write outside it.
ZEQRESULT CZeqDkScreenSource::GetUniqueName(char* name, int& length)
{
    // Without a source this reports success and leaves name and length untouched, unlike the other
    // queries here.
    if (!m_pShareSource)
        return ZEQ_S_OK;
    if (!name || length < 1)
        return ZEQ_E_INVALIDARG;
    const std::string text = std::to_string(m_pShareSource->GetSourceId());
    std::memset(name, 0, static_cast<size_t>(length));
    // One byte is kept for the terminator that memset has already written. Id 12345 with length 4
    // gives "123", and length becomes 3.
    const size_t copied = std::min(text.size(), static_cast<size_t>(length) - 1);
    length = static_cast<int>(copied);
    std::memcpy(name, text.data(), copied);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqDkScreenSource::GetFriendlyName(char* name, int& length)
{
    if (!m_pShareSource || m_pShareSource->GetFriendlyName(name, length) != 0)
        return ZEQ_E_FAIL;
    // On return, length is the number of characters before the terminator and no longer the
    // buffer's size.
    length = static_cast<int>(strnlen_s(name, static_cast<size_t>(length)));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqDkScreenSource::GetDeviceId(char* id, int& length)
{
    if (!m_pShareSource || m_pShareSource->GetDeviceId(id, length) != 0)
        return ZEQ_E_FAIL;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqDkScreenSource::GetRect(_tagRect& rect)
{
    if (!m_pShareSource)
        return ZEQ_E_FAIL;
    // Starts as zeros, so a framework call that writes nothing yields an empty rectangle and still
    // ZEQ_S_OK.
    TAVRect frame{0, 0, 0, 0};
    static_cast<void>(m_pShareSource->GetRect(&frame, 0));
    // Turns edges into position and size: 100, 50, 900, 650 becomes x 100, y 50, width 800, height
    // 600.
    rect = _tagRect{frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top};
    return ZEQ_S_OK;
}

ZEQRESULT CZeqDkScreenSource::IsShared(bool& shared)
{
    if (!m_pShareSource)
        return ZEQ_E_FAIL;
    shared = m_pShareSource->IsShared();
    return ZEQ_S_OK;
}

void* CZeqDkScreenSource::GetSourceHandle()
{
    if (!m_pShareSource)
        return nullptr;
    const uint64_t handle = m_pShareSource->GetNativeHandle();
    // A source without a native handle is represented by its id, so the result is not necessarily
    // a real pointer and must not be dereferenced.
    return reinterpret_cast<void*>(static_cast<uintptr_t>(handle != 0 ? handle : m_pShareSource->GetSourceId()));
}

} // namespace zeq
