#include "ZeqDkScreenSourceEnumerator.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "ZeqDkModule.h"
#include "ZeqDkScreenCaptureTrace.h"
#include "ZeqDkScreenSource.h"
#include "ZeqMutexGuard.h"

namespace zeq {

namespace {

constexpr int kNameRoom = 256;

ShareSourceType FrameworkType(ZeqScreenSourceType eType)
{
    switch (eType) {
    case ZeqScreenSourceType_Desktop:
        return ShareSourceTypeDesktop;
    case ZeqScreenSourceType_Application:
        return ShareSourceTypeApplication;
    default:
        return static_cast<ShareSourceType>(0);
    }
}

const char* TypeText(ZeqScreenSourceType eType)
{
    switch (eType) {
    case ZeqScreenSourceType_Desktop:
        return "desktop";
    case ZeqScreenSourceType_Application:
        return "application";
    case ZeqScreenSourceType_Camera:
        return "camera";
    default:
        return "unknow";
    }
}

uint64_t SourceId(IShareSource* source) { return source ? source->GetSourceId() : 0; }

} // namespace

IZeqScreenSourceEnumerator* ZeqCreateScreenSourceEnumerator(ZeqScreenSourceType type, bool bAutoUpdate)
{
    if (type == ZeqScreenSourceType_Camera)
        return nullptr;
    auto* enumerator = new (std::nothrow) CZeqDkScreenSourceEnumerator(type, bAutoUpdate);
    if (!enumerator)
        return nullptr;
    enumerator->AddRef();
    return enumerator;
}

CZeqDkScreenSourceEnumerator::CZeqDkScreenSourceEnumerator(ZeqScreenSourceType eType, bool bAutoUpdate)
    : m_eSourceType(eType)
{
    ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "CZeqDkScreenSourceEnumerator::CZeqDkScreenSourceEnumerator"
                                       << ",zeqScreenSourceType=" << static_cast<int32_t>(eType) << "("
                                       << TypeText(eType) << ")"
                                       << ",bAutoUpdate=" << bAutoUpdate);
    m_pIShareSourceEnumerator = CZeqDkModule::CreateShareSourceEnumerator(FrameworkType(eType), bAutoUpdate);
    if (m_pIShareSourceEnumerator)
        static_cast<void>(m_pIShareSourceEnumerator->SetSink(this));
    static_cast<void>(InitSource());
    if (m_pObserverManager)
        static_cast<void>(m_pObserverManager->addObserverGroup<IZeqScreenSourceEnumeratorEventObserver>());
}

CZeqDkScreenSourceEnumerator::~CZeqDkScreenSourceEnumerator()
{
    try {
        ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "CZeqDkScreenSourceEnumerator::~CZeqDkScreenSourceEnumerator");
        // The framework's list ends first: once it is gone no notification
        // reaches this object.
        if (m_pIShareSourceEnumerator) {
            static_cast<void>(CZeqDkModule::DestroyShareSourceEnumerator(m_pIShareSourceEnumerator));
            m_pIShareSourceEnumerator = nullptr;
        }
        if (m_pObserverManager)
            static_cast<void>(m_pObserverManager->removeObserverGroup<IZeqScreenSourceEnumeratorEventObserver>());
        Cleanup();
    } catch (...) {
        ZEQ_SHARE_LINE(ZEQ_TRACE_ERROR,
                       "CZeqDkScreenSourceEnumerator::~CZeqDkScreenSourceEnumerator, exception caught in destructor");
    }
}

ZEQRESULT CZeqDkScreenSourceEnumerator::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    ZEQ_QI_OWN(IID_IZeqScreenSourceEnumerator, IZeqScreenSourceEnumerator)
    ZEQ_QI_OWN(IID_IZeqMediaEventNotifier, IZeqScreenSourceEnumerator)
    return QueryUnknown(static_cast<IZeqScreenSourceEnumerator*>(this), iid, ppInterface);
}

void CZeqDkScreenSourceEnumerator::Cleanup()
{
    CRkMutexGuard guard(m_mutexSource);
    for (CZeqDkScreenSource* source : m_vecScreenSource)
        source->Release();
    m_vecScreenSource.clear();
}

CZeqDkScreenSource* CZeqDkScreenSourceEnumerator::AppendSource(IShareSource* source)
{
    auto* wrapped = new (std::nothrow) CZeqDkScreenSource(source);
    if (!wrapped)
        return nullptr;
    try {
        m_vecScreenSource.push_back(wrapped);
    } catch (...) {
        delete wrapped;
        return nullptr;
    }
    wrapped->AddRef();
    return wrapped;
}

ZEQRESULT CZeqDkScreenSourceEnumerator::InitSource()
{
    CRkMutexGuard guard(m_mutexSource);
    for (CZeqDkScreenSource* source : m_vecScreenSource)
        source->Release();
    m_vecScreenSource.clear();
    if (!m_pIShareSourceEnumerator)
        return ZEQ_E_FAIL;
    static_cast<void>(m_pIShareSourceEnumerator->Update());
    int32_t count = 0;
    static_cast<void>(m_pIShareSourceEnumerator->GetCount(&count));
    for (int32_t i = 0; i < count; ++i) {
        IShareSource* source = nullptr;
        if (m_pIShareSourceEnumerator->GetSource(i, &source) == ZEQ_E_FAIL || !source) {
            ZEQ_SHARE_LINE(ZEQ_TRACE_ERROR, "CZeqDkScreenSourceEnumerator::InitSource"
                                                << ",SourceType=" << static_cast<int32_t>(m_eSourceType) << ",fail");
            return ZEQ_E_FAIL;
        }
        if (FindMatchedSource(source, nullptr) != ZEQ_S_OK) {
            static_cast<void>(AppendSource(source));
            ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "CZeqDkScreenSourceEnumerator::InitSource"
                                               << ",SourceType=" << static_cast<int32_t>(m_eSourceType)
                                               << ",SourceId=" << source->GetSourceId());
        }
        source->Release();
    }
    ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "CZeqDkScreenSourceEnumerator::InitSource"
                                       << ",SourceType=" << static_cast<int32_t>(m_eSourceType)
                                       << ",TotalCount=" << m_vecScreenSource.size());
    return ZEQ_S_OK;
}

ZEQRESULT CZeqDkScreenSourceEnumerator::FindMatchedSource(IShareSource* source, CZeqDkScreenSource** out)
{
    if (!source)
        return ZEQ_E_FAIL;
    CRkMutexGuard guard(m_mutexSource);
    const std::string key = std::to_string(source->GetSourceId());
    for (CZeqDkScreenSource* held : m_vecScreenSource) {
        char name[kNameRoom] = {};
        int length = kNameRoom;
        if (held->GetUniqueName(name, length) != ZEQ_S_OK)
            continue;
        if (static_cast<size_t>(length) == key.size() && std::memcmp(name, key.data(), key.size()) == 0) {
            if (out)
                *out = held;
            return ZEQ_S_OK;
        }
    }
    return ZEQ_E_FAIL;
}

ZEQRESULT CZeqDkScreenSourceEnumerator::GetNumber(int& count)
{
    CRkMutexGuard guard(m_mutexSource);
    count = static_cast<int>(m_vecScreenSource.size());
    return ZEQ_S_OK;
}

ZEQRESULT CZeqDkScreenSourceEnumerator::GetSource(int index, IZeqScreenSource** source)
{
    CRkMutexGuard guard(m_mutexSource);
    if (!source || index < 0 || static_cast<size_t>(index) >= m_vecScreenSource.size())
        return ZEQ_E_FAIL;
    IZeqScreenSource* view = m_vecScreenSource[static_cast<size_t>(index)];
    view->AddRef();
    *source = view;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqDkScreenSourceEnumerator::Refresh()
{
    if (!m_pIShareSourceEnumerator)
        return ZEQ_E_FAIL;
    ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "CZeqDkScreenSourceEnumerator::Refresh");
    static_cast<void>(m_pIShareSourceEnumerator->Update());
    return ZEQ_S_OK;
}

ZEQRESULT CZeqDkScreenSourceEnumerator::SetFilter(IZeqScreenSourceFilter* filter)
{
    if (!filter)
        return ZEQ_E_FAIL;
    // The filter is the application's: it may release the enumerator.
    const CZeqObjectRef<CZeqDkScreenSourceEnumerator> self(this);
    static_cast<void>(filter->GetFilter(nullptr));
    return ZEQ_E_FAIL;
}

ZEQRESULT CZeqDkScreenSourceEnumerator::AddObserver(IZeqScreenSourceEnumeratorEventObserver* observer)
{
    return AddObserverOf<IZeqScreenSourceEnumeratorEventObserver>(observer);
}

ZEQRESULT CZeqDkScreenSourceEnumerator::RemoveObserver(IZeqScreenSourceEnumeratorEventObserver* observer)
{
    return RemoveObserverOf<IZeqScreenSourceEnumeratorEventObserver>(observer);
}

void CZeqDkScreenSourceEnumerator::RaiseEvent(ZeqScreenSourceEvent event, IZeqScreenSource* source)
{
    IZeqScreenSourceEnumerator* notifier = this;
    static_cast<void>(NotifyObservers<IZeqScreenSourceEnumeratorEventObserver>(
        "CZeqDkScreenSourceEnumerator::_OnShareSourceEvent", [&](IZeqScreenSourceEnumeratorEventObserver* observer) {
            static_cast<void>(observer->OnScreenSourceEvent(notifier, event, source));
        }));
}

int32_t CZeqDkScreenSourceEnumerator::OnShareSourceEvent(SHARE_SOURCE_EVENT event, IShareSource* source)
{
    // An observer may release the last reference from inside its call: the
    // list stays until the event is delivered. An event that races the last
    // Release finds the list on its way out and is dropped (ending the
    // framework's list waits for it).
    const CZeqObjectRef<CZeqDkScreenSourceEnumerator> self = HoldUnlessDestroying(this);
    const int32_t result = self ? HandleEvent(event, source) : ZEQ_E_FAIL;
    // The framework hands each source over with one reference of ours.
    if (source)
        source->Release();
    return result;
}

CZeqObjectRef<CZeqDkScreenSource> CZeqDkScreenSourceEnumerator::AddSource(IShareSource* source, int32_t& result)
{
    CRkMutexGuard guard(m_mutexSource);
    result = ZEQ_S_OK;
    if (FindMatchedSource(source, nullptr) == ZEQ_S_OK)
        return {};
    CZeqDkScreenSource* added = AppendSource(source);
    if (!added) {
        result = ZEQ_E_OUTOFMEMORY;
        return {};
    }
    ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "CZeqDkScreenSourceEnumerator::OnShareSourceEvent Add"
                                       << ",SourceType=" << static_cast<int32_t>(m_eSourceType) << ",SourceId="
                                       << SourceId(source) << ",TotalCount=" << m_vecScreenSource.size());
    return CZeqObjectRef<CZeqDkScreenSource>(added);
}

CZeqObjectRef<CZeqDkScreenSource> CZeqDkScreenSourceEnumerator::TakeSource(IShareSource* source)
{
    CRkMutexGuard guard(m_mutexSource);
    CZeqDkScreenSource* held = nullptr;
    if (FindMatchedSource(source, &held) != ZEQ_S_OK)
        return {};
    m_vecScreenSource.erase(std::find(m_vecScreenSource.begin(), m_vecScreenSource.end(), held));
    ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "CZeqDkScreenSourceEnumerator::OnShareSourceEvent Delete"
                                       << ",SourceType=" << static_cast<int32_t>(m_eSourceType) << ",SourceId="
                                       << SourceId(source) << ",TotalCount=" << m_vecScreenSource.size());
    // The list's own reference goes to the caller.
    return CZeqObjectRef<CZeqDkScreenSource>::Adopt(held);
}

CZeqObjectRef<CZeqDkScreenSource> CZeqDkScreenSourceEnumerator::HeldSource(IShareSource* source)
{
    CRkMutexGuard guard(m_mutexSource);
    CZeqDkScreenSource* held = nullptr;
    if (FindMatchedSource(source, &held) != ZEQ_S_OK)
        return {};
    return CZeqObjectRef<CZeqDkScreenSource>(held);
}

// The list changes under the source lock; the observers are told with it
// free, each source held by a reference of its own, so that an observer may
// read the list, remove itself or release the enumerator.
int32_t CZeqDkScreenSourceEnumerator::HandleEvent(SHARE_SOURCE_EVENT event, IShareSource* source)
{
    const int32_t number = static_cast<int32_t>(event);
    const int32_t type = static_cast<int32_t>(m_eSourceType);
    if (number != 5 && number != 6 && !source) {
        ZEQ_SHARE_LINE(ZEQ_TRACE_WARNING, "CZeqDkScreenSourceEnumerator::OnShareSourceEvent"
                                              << ",SourceType=" << type << ", lpSource is NULL, SourceType=" << type);
        return ZEQ_E_FAIL;
    }
    const uint64_t id = SourceId(source);
    ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "CZeqDkScreenSourceEnumerator::OnShareSourceEvent"
                                       << ",event=" << number << ",SourceId=" << id);
    switch (number) {
    case SHARE_SOURCE_EVENT_ADDED: {
        int32_t result = ZEQ_S_OK;
        const CZeqObjectRef<CZeqDkScreenSource> added = AddSource(source, result);
        if (added)
            RaiseEvent(ZeqScreenSourceAdded, added.Get());
        return result;
    }
    case SHARE_SOURCE_EVENT_REMOVED: {
        const CZeqObjectRef<CZeqDkScreenSource> held = TakeSource(source);
        if (!held) {
            ZEQ_SHARE_LINE(ZEQ_TRACE_ERROR, "CZeqDkScreenSourceEnumerator::OnShareSourceEvent"
                                                << ",ZeqScreenSourceRemoved fail to find matched source, sourceid="
                                                << id);
            return ZEQ_E_FAIL;
        }
        RaiseEvent(ZeqScreenSourceRemoved, held.Get());
        return ZEQ_S_OK;
    }
    case SHARE_SOURCE_EVENT_SHARED:
    case SHARE_SOURCE_EVENT_UNSHARED: {
        const bool shared = number == SHARE_SOURCE_EVENT_SHARED;
        const CZeqObjectRef<CZeqDkScreenSource> held = HeldSource(source);
        if (!held) {
            ZEQ_SHARE_LINE(ZEQ_TRACE_ERROR, "CZeqDkScreenSourceEnumerator::OnShareSourceEvent"
                                                << (shared ? ",ZeqScreenSourceShared" : ",ZeqScreenSourceUnshared")
                                                << " fail to find matched source, sourceid=" << id);
            return ZEQ_E_FAIL;
        }
        RaiseEvent(shared ? ZeqScreenSourceShared : ZeqScreenSourceUnshared, held.Get());
        return ZEQ_S_OK;
    }
    case 5:
    case 6:
        RaiseEvent(number == 5 ? ZeqScreenSourceEvent4 : ZeqScreenSourceEvent5, nullptr);
        return ZEQ_S_OK;
    default:
        ZEQ_SHARE_LINE(ZEQ_TRACE_ERROR, "CZeqDkScreenSourceEnumerator::OnShareSourceEvent"
                                            << ",invalid event=" << number << ",sourceid=" << id);
        return ZEQ_E_FAIL;
    }
}

} // namespace zeq
