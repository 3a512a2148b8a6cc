// The capture targets (sources, windows, processes, displays, a portion, the
// picker's filter) and the capturer settings of the screen-capture engine.
// Targets reach only the capturer that exists; settings are stored first and
// replayed into every new capturer.
#include <cerrno>
#include <cstdlib>

#include "ZeqDkModule.h"
#include "ZeqDkScreenCaptureEngine.h"
#include "ZeqDkScreenCaptureTrace.h"
#include "ZeqMutexGuard.h"

namespace zeq {

namespace {

// Passed to WithCapturer, this means that a missing capturer is not to be created.
constexpr ZeqShareType kNoShareType = static_cast<ZeqShareType>(0);
// Kept apart from ZEQ_E_INVALIDARG, which AddScreenSource returns for a source type without a
// share type and for a refused change of type.
constexpr ZEQRESULT kNoFrameworkSource = static_cast<ZEQRESULT>(0x46034104);

// The framework's identifier in a unique name (base 10); false for a name
// the conversion rejects (no digits, beyond 64 bits).
[[nodiscard]] bool ParseSourceId(const char* name, uint64_t& id)
{
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise reject a good name.
    errno = 0;
    const unsigned long long value = std::strtoull(name, &end, 10);
    // When no digits were read, end still points at the start of the name. Text behind the digits
    // is not checked: "42abc" yields 42.
    if (end == name || errno == ERANGE)
        return false;
    id = value;
    return true;
}

// The share type of a capturer for a framework source type; 0 for none.
ZeqShareType ShareTypeOfSource(ShareSourceType type)
{
    switch (static_cast<int32_t>(type)) {
    case ShareSourceTypeApplication:
        return ZeqShareTypeApplication;
    case ShareSourceTypeDesktop:
        return ZeqShareTypeDesktop;
    default:
        return kNoShareType;
    }
}

// The source's friendly name for the trace (256 bytes, length 256).
struct SourceNameForTrace {
    char text[256] = {};
    explicit SourceNameForTrace(IZeqScreenSource* source)
    {
        int length = sizeof text;
        // With no source, the text stays the empty string it was initialised to.
        if (source)
            static_cast<void>(source->GetFriendlyName(text, length));
        // The last byte is set to zero whatever the source wrote, so printing the text cannot run
        // past the array.
        text[sizeof text - 1] = '\0';
    }
};

int32_t SourceTypeForTrace(IZeqScreenSource* source)
{
    ZeqScreenSourceType type = static_cast<ZeqScreenSourceType>(0);
    if (!source || source->GetSourceType(type) != ZEQ_S_OK)
        return 0;
    return static_cast<int32_t>(type);
}

} // namespace

// Runs one call on the capturer with the mutex held from the check to the end of the call. A
// missing capturer is created first if a share type is given; otherwise the call is skipped and
// the result is ZEQ_E_FAIL.
template <class Call>
ZEQRESULT CZeqDkScreenCaptureEngine::WithCapturer(ZeqShareType eCreate, Call&& call)
{
    CRkMutexGuard guard(m_mutexCapturer);
    if (!guard.IsLocked())
        return ZEQ_E_FAIL;
    // The result of the creation is not looked at, because the pointer tested next shows whether
    // there is a capturer to call.
    if (!m_pIShareCaptureEngine && eCreate != kNoShareType)
        static_cast<void>(_CreateScreenCapturer(eCreate, nullptr));
    if (!m_pIShareCaptureEngine)
        return ZEQ_E_FAIL;
    return ZEQRESULT2ZEQRESULT(call(m_pIShareCaptureEngine));
}

// Stores a setting and passes it to the capturer if there is one, all under one lock. Without a
// capturer storing is enough and counts as success. A value that the capturer rejects stays
// stored, and if the lock fails nothing is stored.
template <class Store, class Call>
ZEQRESULT CZeqDkScreenCaptureEngine::StoreSetting(Store&& store, Call&& call)
{
    CRkMutexGuard guard(m_mutexCapturer);
    if (!guard.IsLocked())
        return ZEQ_E_FAIL;
    store();
    if (!m_pIShareCaptureEngine)
        return ZEQ_S_OK;
    return ZEQRESULT2ZEQRESULT(call(m_pIShareCaptureEngine));
}

// Finds the framework's source behind an application source by type and numeric id. The result
// carries a reference that the caller must release; null means an unsupported type, an unreadable
// id or no match.
IShareSource* CZeqDkScreenCaptureEngine::GetIScreenSource(IZeqScreenSource* pSource)
{
    ZeqScreenSourceType type = static_cast<ZeqScreenSourceType>(0);
    if (!pSource || pSource->GetSourceType(type) != ZEQ_S_OK ||
        (type != ZeqScreenSourceType_Desktop && type != ZeqScreenSourceType_Application))
        return nullptr;
    // A 64-bit number has at most 20 decimal digits, so 32 bytes hold any id with its terminator.
    char name[32] = {};
    int length = sizeof name;
    // The result can be ignored: if the call writes nothing, the name stays empty and
    // ParseSourceId rejects it.
    static_cast<void>(pSource->GetUniqueName(name, length));
    name[sizeof name - 1] = '\0';
    uint64_t id = 0;
    if (!ParseSourceId(name, id))
        return nullptr;
    const ShareSourceType wanted =
        type == ZeqScreenSourceType_Desktop ? ShareSourceTypeDesktop : ShareSourceTypeApplication;

    // The kept enumerator is replaced and destroyed here; two lookups at
    // once would otherwise destroy it twice.
    std::lock_guard<std::mutex> lock(m_mutexSourceEnumerator);
    // An enumerator lists one type of source, so it is kept while lookups ask for the same type
    // and replaced when the type changes.
    if (m_pIShareSourceEnumerator && m_pIShareSourceEnumerator->GetSourceType() != wanted) {
        static_cast<void>(CZeqDkModule::DestroyShareSourceEnumerator(m_pIShareSourceEnumerator));
        m_pIShareSourceEnumerator = nullptr;
    }
    if (!m_pIShareSourceEnumerator)
        m_pIShareSourceEnumerator = CZeqDkModule::CreateShareSourceEnumerator(wanted, false);
    IShareSourceEnumerator* enumerator = m_pIShareSourceEnumerator;
    if (!enumerator)
        return nullptr;
    // The list is refreshed at each lookup, since a kept enumerator may date from before the
    // wanted source appeared.
    static_cast<void>(enumerator->Update());
    // Starting from 0 means that a count that could not be read gives an empty loop.
    int32_t count = 0;
    static_cast<void>(enumerator->GetCount(&count));
    for (int32_t index = 0; index < count; ++index) {
        // Cleared in each round, so a failed GetSource leaves null and the entry is skipped.
        IShareSource* candidate = nullptr;
        static_cast<void>(enumerator->GetSource(index, &candidate));
        if (!candidate)
            continue;
        // The match is returned with its reference; candidates that do not match are released
        // before the next round.
        if (candidate->GetSourceId() == id)
            return candidate;
        candidate->Release();
    }
    return nullptr;
}

// Shares a display or application source, creating the capturer if needed. From the lookup on,
// each way out has to release shareSource exactly once.
ZEQRESULT CZeqDkScreenCaptureEngine::AddScreenSource(IZeqScreenSource* pSource)
{
    // The lookup comes before the capturer's lock, so the enumerator mutex and the capturer mutex
    // are not held together here.
    IShareSource* shareSource = GetIScreenSource(pSource);
    if (!shareSource)
        return kNoFrameworkSource;
    const ZeqShareType wanted = ShareTypeOfSource(shareSource->GetSourceType());
    if (wanted == kNoShareType) {
        shareSource->Release();
        return ZEQ_E_INVALIDARG;
    }
    CRkMutexGuard guard(m_mutexCapturer);
    if (!guard.IsLocked()) {
        shareSource->Release();
        return ZEQ_E_FAIL;
    }
    if (m_pIShareCaptureEngine) {
        const ZeqShareType current = m_pIShareCaptureEngine->GetShareType();
        // A capturer keeps its share type, with one exception: a window capturer gives way to the
        // wanted type. With Window current and Desktop wanted it is replaced; with Desktop current
        // and Application wanted the call is refused with ZEQ_E_INVALIDARG and the running share
        // stays as it is.
        if (current != wanted) {
            if (current != ZeqShareTypeWindow) {
                ZEQ_SHARE_LINE(
                    ZEQ_TRACE_WARNING, "CZeqDkScreenCaptureEngine::AddScreenSource, share type change refused"
                                           << kv("eZeqShareType", wanted) << kv("current", current));
                shareSource->Release();
                return ZEQ_E_INVALIDARG;
            }
            // The old capturer goes before the new one is created, under the same lock, so other
            // methods that take this lock do not see the gap between the two.
            static_cast<void>(_DestroyScreenCapturer());
            ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "CZeqDkScreenCaptureEngine::AddScreenSource to"
                                               << " eZeqShareType=" << wanted << " from ZeqShareTypeWindow");
        }
    }
    // Also called when a capturer of the wanted type already exists; this is how the source is
    // handed over in both cases.
    const ZEQRESULT ret = _CreateScreenCapturer(wanted, shareSource);
    const SourceNameForTrace name(pSource);
    ZEQ_SHARE_MILESTONE(ZEQ_TRACE_INFO, "CZeqDkScreenCaptureEngine::AddScreenSource "
                                            << kv("ret", ret) << kv("pSource", static_cast<const void*>(pSource))
                                            << kv("szSourceName", name.text)
                                            << kv("eZeqScreenSourceType", SourceTypeForTrace(pSource)));
    // Drops the reference from the lookup, whether or not the creation succeeded.
    shareSource->Release();
    return ZEQRESULT2ZEQRESULT(ret);
}

ZEQRESULT CZeqDkScreenCaptureEngine::RemoveScreenSource(IZeqScreenSource* pSource)
{
    IShareSource* shareSource = GetIScreenSource(pSource);
    // Remains 0 when there is no capturer or the lock fails, so removing a source then counts as
    // success.
    int32_t ret = 0;
    {
        // The inner block ends the lock before the source is released and the trace is written.
        CRkMutexGuard guard(m_mutexCapturer);
        if (guard.IsLocked() && m_pIShareCaptureEngine)
            ret = m_pIShareCaptureEngine->RemoveShareSource(shareSource);
    }
    if (shareSource)
        shareSource->Release();
    const SourceNameForTrace name(pSource);
    ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "CZeqDkScreenCaptureEngine::RemoveScreenSource ret="
                                       << ret << ",pSource=" << static_cast<const void*>(pSource) << "SourceName="
                                       << name.text << "eZeqScreenSourceType=" << SourceTypeForTrace(pSource));
    return ZEQRESULT2ZEQRESULT(ret);
}

ZEQRESULT CZeqDkScreenCaptureEngine::AddSharedWindow(void* window)
{
    // The first shared window brings a window capturer into being. An existing capturer of another
    // type is used as it is, and its own answer is returned.
    return WithCapturer(ZeqShareTypeWindow, [&](IShareCaptureEngine* c) { return c->AddSharedWindow(window); });
}

ZEQRESULT CZeqDkScreenCaptureEngine::RemoveSharedWindow(void* window)
{
    // Removing does not create a capturer; without one the result is ZEQ_E_FAIL.
    return WithCapturer(kNoShareType, [&](IShareCaptureEngine* c) { return c->RemoveSharedWindow(window); });
}

ZEQRESULT CZeqDkScreenCaptureEngine::AddUnSharedWindow(void* window)
{
    // The picker's exclusions are updated first and do not depend on a capturer, so the window is
    // excluded there even when this method then returns ZEQ_E_FAIL. The picker gets the low 32
    // bits of the handle.
    static_cast<void>(CZeqDkModule::UpdateContentSharingPickerExcludedWindow(
        1, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window))));
    return WithCapturer(kNoShareType, [&](IShareCaptureEngine* c) { return c->AddUnSharedWindow(window); });
}

ZEQRESULT CZeqDkScreenCaptureEngine::RemoveUnSharedWindow(void* window)
{
    // The count of -1 takes back the 1 that AddUnSharedWindow passed, so the two calls have to be
    // made in pairs for a window.
    static_cast<void>(CZeqDkModule::UpdateContentSharingPickerExcludedWindow(
        -1, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window))));
    return WithCapturer(kNoShareType, [&](IShareCaptureEngine* c) { return c->RemoveUnSharedWindow(window); });
}

// From here to RemoveTransparentWindowByClassName no call creates a capturer or stores its
// argument. A window, class name or process given before a capturer exists is answered with
// ZEQ_E_FAIL and has to be given again later.
ZEQRESULT CZeqDkScreenCaptureEngine::AddTesqaAnnotationWindow(void* window)
{
    return WithCapturer(kNoShareType, [&](IShareCaptureEngine* c) { return c->AddTesqaAnnotationWindow(window); });
}

ZEQRESULT CZeqDkScreenCaptureEngine::RemoveTesqaAnnotationWindow(void* window)
{
    return WithCapturer(kNoShareType, [&](IShareCaptureEngine* c) { return c->RemoveTesqaAnnotationWindow(window); });
}

ZEQRESULT CZeqDkScreenCaptureEngine::AddTesqaAnnotationWindowByClassName(const char* className)
{
    return WithCapturer(
        kNoShareType, [&](IShareCaptureEngine* c) { return c->AddTesqaAnnotationWindowByClassName(className); });
}

ZEQRESULT CZeqDkScreenCaptureEngine::RemoveTesqaAnnotationWindowByClassName(const char* className)
{
    return WithCapturer(
        kNoShareType, [&](IShareCaptureEngine* c) { return c->RemoveTesqaAnnotationWindowByClassName(className); });
}

ZEQRESULT CZeqDkScreenCaptureEngine::AddTesqaAnnotationProcess(uint32_t processId)
{
    return WithCapturer(kNoShareType, [&](IShareCaptureEngine* c) { return c->AddTesqaAnnotationProcess(processId); });
}

ZEQRESULT CZeqDkScreenCaptureEngine::RemoveTesqaAnnotationProcess(uint32_t processId)
{
    return WithCapturer(
        kNoShareType, [&](IShareCaptureEngine* c) { return c->RemoveTesqaAnnotationProcess(processId); });
}

ZEQRESULT CZeqDkScreenCaptureEngine::AddTransparentWindow(void* window)
{
    return WithCapturer(kNoShareType, [&](IShareCaptureEngine* c) { return c->AddTransparentWindow(window); });
}

ZEQRESULT CZeqDkScreenCaptureEngine::RemoveTransparentWindow(void* window)
{
    return WithCapturer(kNoShareType, [&](IShareCaptureEngine* c) { return c->RemoveTransparentWindow(window); });
}

ZEQRESULT CZeqDkScreenCaptureEngine::AddTransparentWindowByClassName(const char* className)
{
    return WithCapturer(
        kNoShareType, [&](IShareCaptureEngine* c) { return c->AddTransparentWindowByClassName(className); });
}

ZEQRESULT CZeqDkScreenCaptureEngine::RemoveTransparentWindowByClassName(const char* className)
{
    return WithCapturer(
        kNoShareType, [&](IShareCaptureEngine* c) { return c->RemoveTransparentWindowByClassName(className); });
}

ZEQRESULT CZeqDkScreenCaptureEngine::AddSharedProcess(uint32_t processId)
{
    // Creates an application capturer if there is none, as a process is shared with its windows
    // and not as a display.
    return WithCapturer(
        ZeqShareTypeApplication, [&](IShareCaptureEngine* c) { return c->AddSharedProcess(processId); });
}

ZEQRESULT CZeqDkScreenCaptureEngine::RemoveSharedProcess(uint32_t processId)
{
    return WithCapturer(kNoShareType, [&](IShareCaptureEngine* c) { return c->RemoveSharedProcess(processId); });
}

ZEQRESULT CZeqDkScreenCaptureEngine::AddUnSharedProcess(uint32_t processId)
{
    // As with excluded windows, the picker learns of the process even when there is no capturer
    // and the call below fails.
    static_cast<void>(CZeqDkModule::UpdateContentSharingPickerExcludedApplication(1, processId));
    return WithCapturer(kNoShareType, [&](IShareCaptureEngine* c) { return c->AddUnSharedProcess(processId); });
}

ZEQRESULT CZeqDkScreenCaptureEngine::RemoveUnSharedProcess(uint32_t processId)
{
    static_cast<void>(CZeqDkModule::UpdateContentSharingPickerExcludedApplication(-1, processId));
    return WithCapturer(kNoShareType, [&](IShareCaptureEngine* c) { return c->RemoveUnSharedProcess(processId); });
}

ZEQRESULT CZeqDkScreenCaptureEngine::SelectSharedDisplay(unsigned long displayId)
{
    return WithCapturer(ZeqShareTypeDesktop, [&](IShareCaptureEngine* c) {
        // The framework takes a 32-bit display id, while unsigned long has 64 bits on some
        // platforms; the mask keeps the low half.
        return c->SelectSharedDisplay(static_cast<uint32_t>(displayId & 0xFFFFFFFFul));
    });
}

ZEQRESULT CZeqDkScreenCaptureEngine::SelectSharedDisplay(const char* displayName)
{
    return WithCapturer(
        ZeqShareTypeDesktop, [&](IShareCaptureEngine* c) { return c->SelectSharedDisplay(displayName); });
}

ZEQRESULT CZeqDkScreenCaptureEngine::SetShareableContentFilterSeq(uint64_t sequence)
{
    // Held across the check and the call so that no other thread can create or destroy a capturer
    // in between. WithCapturer locks the same mutex again, which relies on the mutex letting its
    // holder lock it twice.
    CRkMutexGuard guard(m_mutexCapturer);
    if (!guard.IsLocked())
        return ZEQ_E_FAIL;
    // An existing capturer takes the filter whatever its share type. Otherwise the filter decides
    // the type to create, and a filter type of 0 creates nothing and ends in ZEQ_E_FAIL.
    const ZeqShareType eCreate =
        m_pIShareCaptureEngine ? kNoShareType : CZeqDkModule::GetContentSharingPickerFilterType(sequence);
    return WithCapturer(eCreate, [&](IShareCaptureEngine* c) { return c->SetShareableContentFilterSeq(sequence); });
}

ZEQRESULT CZeqDkScreenCaptureEngine::SelectSharedPortion(_tagRect rect)
{
    // The rectangle comes as position and size, while the framework wants edges: x 100, y 50,
    // width 800, height 600 becomes left 100, top 50, right 900, bottom 650. The sums are unsigned
    // because signed overflow would be undefined.
    return WithCapturer(ZeqShareTypeDesktop, [&](IShareCaptureEngine* c) {
        // 32-bit sums, wrapping as the framework's own arithmetic does.
        TAVRect portion{rect.x, rect.y,
                        static_cast<int32_t>(static_cast<uint32_t>(rect.x) + static_cast<uint32_t>(rect.width)),
                        static_cast<int32_t>(static_cast<uint32_t>(rect.y) + static_cast<uint32_t>(rect.height))};
        return c->SelectSharedPortion(&portion);
    });
}

// The three Wayland session calls fail without looking at their arguments or touching the
// capturer.
ZEQRESULT CZeqDkScreenCaptureEngine::StartWaylandSharingSession(const _tagZeqWaylandSharingSessionInfo&)
{
    return ZEQ_E_FAIL;
}

ZEQRESULT CZeqDkScreenCaptureEngine::StopWaylandSharingSession(uint32_t) { return ZEQ_E_FAIL; }

ZEQRESULT CZeqDkScreenCaptureEngine::SelectWaylandSharingSession(uint32_t) { return ZEQ_E_FAIL; }

ZEQRESULT CZeqDkScreenCaptureEngine::SetDeskCastBackgroundColor(int32_t colour)
{
    // The member is written first and then read back for the capturer, so the running capturer and
    // later ones get the same value.
    return StoreSetting([&] { m_iBackgroundColor = colour; },
                        [&](IShareCaptureEngine* c) { return c->SetBackgroundColor(m_iBackgroundColor); });
}

ZEQRESULT CZeqDkScreenCaptureEngine::EnableCaptureCheckDup(bool enable)
{
    // SetOption takes an option number, the address of the value and its size in bytes. The size
    // has to fit the member: 1 for the flags here, 4 for the count and the content type below. If
    // a member changes its type, this number must change with it.
    return StoreSetting([&] { m_bCaptureCheckDup = enable; },
                        [&](IShareCaptureEngine* c) { return c->SetOption(1, &m_bCaptureCheckDup, 1); });
}

ZEQRESULT CZeqDkScreenCaptureEngine::EnableCapturerWindowBaseContent(bool enable)
{
    return StoreSetting([&] { m_bCapturerWindowBaseContent = enable; },
                        [&](IShareCaptureEngine* c) { return c->SetOption(2, &m_bCapturerWindowBaseContent, 1); });
}

ZEQRESULT CZeqDkScreenCaptureEngine::EnableCapturerExcludeMenuBar(bool enable)
{
    return StoreSetting([&] { m_bCapturerExcludeMenuBar = enable; },
                        [&](IShareCaptureEngine* c) { return c->SetOption(4, &m_bCapturerExcludeMenuBar, 1); });
}

ZEQRESULT CZeqDkScreenCaptureEngine::DisableSystemAnimation(bool disable)
{
    return StoreSetting([&] { m_bDisableSystemAnimation = disable; },
                        [&](IShareCaptureEngine* c) { return c->SetOption(5, &m_bDisableSystemAnimation, 1); });
}

ZEQRESULT CZeqDkScreenCaptureEngine::EnableCatchMagAPIException(bool enable)
{
    return StoreSetting([&] { m_bCatchMagAPIException = enable; },
                        [&](IShareCaptureEngine* c) { return c->SetOption(6, &m_bCatchMagAPIException, 1); });
}

ZEQRESULT CZeqDkScreenCaptureEngine::SetMagCapturerMaxExcludeWindowCount(int32_t count)
{
    return StoreSetting(
        [&] { m_iMagCapturerMaxExcludeWindowCount = count; },
        [&](IShareCaptureEngine* c) { return c->SetOption(7, &m_iMagCapturerMaxExcludeWindowCount, 4); });
}

ZEQRESULT CZeqDkScreenCaptureEngine::SetShareContentType(ZeqContentType eType)
{
    // The size 4 requires that ZeqContentType occupies four bytes.
    return StoreSetting([&] { m_eShareContentType = eType; },
                        [&](IShareCaptureEngine* c) { return c->SetOption(8, &m_eShareContentType, 4); });
}

ZEQRESULT CZeqDkScreenCaptureEngine::SetCaptureThreadCount(uint32_t count)
{
    // Zero is refused before anything is stored, so the previous count stays in force and 0 is not
    // replayed into a later capturer.
    if (count == 0)
        return ZEQ_E_INVALIDARG;
    return StoreSetting([&] { m_uCaptureThreadCount = count; },
                        [&](IShareCaptureEngine* c) { return c->SetCaptureThreadCount(m_uCaptureThreadCount); });
}

ZEQRESULT CZeqDkScreenCaptureEngine::ListenOnMacContentSharingPicker(bool enable)
{
    // The engine itself becomes the sink for the picker's reports, and null removes it. A non-zero
    // result leaves the callback thread untouched.
    if (CZeqDkModule::SetContentSharingPickerSink(enable ? static_cast<IShareCaptureEngineSink*>(this) : nullptr) != 0)
        return ZEQ_E_FAIL;
    // The picker can report before any capturer exists, and PostToObservers drops what it gets
    // without a callback thread, so the thread is taken here already.
    if (enable) {
        CRkMutexGuard guard(m_mutexCapturer);
        if (guard.IsLocked())
            TakeCallbackThread();
    }
    return ZEQ_S_OK;
}

} // namespace zeq
