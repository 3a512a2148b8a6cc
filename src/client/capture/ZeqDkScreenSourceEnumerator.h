#pragma once
#include <vector>

#include "ZeqMediaEventNotifier.h"
#include "ZeqObjectRef.h"
#include "ZeqUnknown.h"
#include "corekit/mutex.h"
#include "zeq/IZeqScreenSourceEnumerator.h"
#include "zeq/ZeqShareFramework.h"

namespace zeq {

class CZeqDkScreenSource;

// The desktops or applications the framework can share, as share sources,
// kept current from the framework's notifications, with the application's
// observers told of every change.
//
// Threads: the application's calls on its threads, the notifications on the
// framework's notification thread. m_mutexSource guards the list alone: it
// is never held while an observer or the filter is called.
class CZeqDkScreenSourceEnumerator : public CZeqMediaEventNotifier<IZeqScreenSourceEnumerator>,
                                     public CZeqUnknown,
                                     public IShareSourceEnumSink {
public:
    CZeqDkScreenSourceEnumerator(ZeqScreenSourceType eType, bool bAutoUpdate);
    ~CZeqDkScreenSourceEnumerator() override;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    ZEQRESULT GetNumber(int& count) override;
    ZEQRESULT GetSource(int index, IZeqScreenSource** source) override;
    ZEQRESULT Refresh() override;
    ZEQRESULT SetFilter(IZeqScreenSourceFilter* filter) override;
    ZEQRESULT AddObserver(IZeqScreenSourceEnumeratorEventObserver* observer) override;
    ZEQRESULT RemoveObserver(IZeqScreenSourceEnumeratorEventObserver* observer) override;

    // IShareSourceEnumSink: the framework's change notifications.
    int32_t OnShareSourceEvent(SHARE_SOURCE_EVENT event, IShareSource* source) override;

    // Lists the framework's sources afresh (those held already stay).
    [[nodiscard]] ZEQRESULT InitSource();
    // The held source whose unique name is `source`'s identifier.
    [[nodiscard]] ZEQRESULT FindMatchedSource(IShareSource* source, CZeqDkScreenSource** out);

private:
    void Cleanup();
    // Wraps a framework source and appends it with one reference.
    [[nodiscard]] CZeqDkScreenSource* AppendSource(IShareSource* source);
    // The list's changes, each under the source lock, answering the source
    // concerned with a reference for the caller (empty when there is none).
    [[nodiscard]] CZeqObjectRef<CZeqDkScreenSource> AddSource(IShareSource* source, int32_t& result);
    [[nodiscard]] CZeqObjectRef<CZeqDkScreenSource> TakeSource(IShareSource* source);
    [[nodiscard]] CZeqObjectRef<CZeqDkScreenSource> HeldSource(IShareSource* source);
    [[nodiscard]] int32_t HandleEvent(SHARE_SOURCE_EVENT event, IShareSource* source);
    void RaiseEvent(ZeqScreenSourceEvent event, IZeqScreenSource* source);

    IShareSourceEnumerator* m_pIShareSourceEnumerator = nullptr;
    std::vector<CZeqDkScreenSource*> m_vecScreenSource;
    ZeqScreenSourceType m_eSourceType;
    corekit::CRkMutexThreadRecursive m_mutexSource;
};

} // namespace zeq
