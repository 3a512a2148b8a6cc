#pragma once
#include "zeq/IZeqMediaEventNotifier.h"
#include "zeq/IZeqScreenSource.h"
#include "zeq/IZeqScreenSourceFilter.h"

namespace zeq {

class IZeqScreenSourceEnumerator;

// What changed in a source enumerator's list.
enum ZeqScreenSourceEvent : int32_t {
    ZeqScreenSourceAdded = 0,
    ZeqScreenSourceRemoved = 1, // the source is valid during the call only
    ZeqScreenSourceShared = 2,
    ZeqScreenSourceUnshared = 3,
    // Passed on from the framework without a source.
    ZeqScreenSourceEvent4 = 4,
    ZeqScreenSourceEvent5 = 5,
};

// The application's observer of a source enumerator; the source is lent
// for the call (null for events 4 and 5). Called on the framework's
// notification thread; it may read the enumerator's list there.
class IZeqScreenSourceEnumeratorEventObserver {
public:
    virtual ZEQRESULT OnScreenSourceEvent(IZeqScreenSourceEnumerator* enumerator, ZeqScreenSourceEvent event,
                                          IZeqScreenSource* source) = 0;
    virtual ~IZeqScreenSourceEnumeratorEventObserver() = default;
};

// The desktops or the applications the application can share
// (IID_IZeqScreenSourceEnumerator), kept current by the framework.
class IZeqScreenSourceEnumerator : public IZeqMediaEventNotifier {
public:
    virtual ZEQRESULT GetNumber(int& count) = 0;
    // The source at `index` with one reference for the caller.
    virtual ZEQRESULT GetSource(int index, IZeqScreenSource** source) = 0;
    // Asks the framework to list again; changes arrive as events.
    virtual ZEQRESULT Refresh() = 0;
    // Filtering is not supported: always ZEQ_E_FAIL.
    virtual ZEQRESULT SetFilter(IZeqScreenSourceFilter* filter) = 0;
    virtual ZEQRESULT AddObserver(IZeqScreenSourceEnumeratorEventObserver* observer) = 0;
    virtual ZEQRESULT RemoveObserver(IZeqScreenSourceEnumeratorEventObserver* observer) = 0;
};

// A new enumerator of desktops (1) or applications (2) with one reference
// for the caller; null for cameras (3) and other types.
IZeqScreenSourceEnumerator* ZeqCreateScreenSourceEnumerator(ZeqScreenSourceType type, bool bAutoUpdate);

} // namespace zeq
