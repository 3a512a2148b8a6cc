#pragma once
#include <cstdint>

#include "corekit/unknown_impl.h"

namespace corekit {

// AddRef and Release for a reference-counted interface of a framework: the
// count starts at 0 and the last Release deletes the object.
template <class Interface>
class CRefCounted : public Interface {
public:
    uint32_t AddRef() override { return static_cast<uint32_t>(m_count.IncrementRef()); }
    uint32_t Release() override
    {
        const auto count = static_cast<uint32_t>(m_count.DecrementRef());
        if (count == 0)
            delete this;
        return count;
    }

protected:
    ~CRefCounted() override = default;

private:
    CZeqUnknownImpl m_count;
};

} // namespace corekit
