#pragma once
#include <cstdint>

#include "ZeqMutexGuard.h"
#include "corekit/mutex.h"
#include "zeq/ZeqResult.h"

namespace zeq {

// Told of every change of an external reference count.
class IZeqExternalRefSink {
public:
    virtual ZEQRESULT OnRefAdded(unsigned int count) = 0;
    virtual ZEQRESULT OnRefReleased(unsigned int count) = 0;

protected:
    ~IZeqExternalRefSink() = default;
};

// A count separate from an object's reference count, raised and lowered by
// several users; each learns at once the value its own change produced.
class IZeqExternalRef {
public:
    virtual unsigned int AddExternalRef(IZeqExternalRefSink* sink) = 0;
    virtual unsigned int ReleaseExternalRef(IZeqExternalRefSink* sink) = 0;
    virtual ~IZeqExternalRef() {}
};

class CZeqExternalRef : public IZeqExternalRef {
public:
    CZeqExternalRef();
    ~CZeqExternalRef() override;

    unsigned int AddExternalRef(IZeqExternalRefSink* sink) override;
    unsigned int ReleaseExternalRef(IZeqExternalRefSink* sink) override;

    // The count as it stands.
    unsigned int ExternalRefCount();

private:
    corekit::CRkMutexThreadRecursive m_mutex;
    uint32_t m_nExternalRef = 0;
};

} // namespace zeq
