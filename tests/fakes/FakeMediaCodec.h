#pragma once
#include "ZeqUnknown.h"
#include "zeq/IZeqMediaCodec.h"

// A codec that tells the test when its last reference went.
namespace zeqtest {

class FakeMediaCodec : public zeq::IZeqMediaCodec, public zeq::CZeqUnknown {
public:
    explicit FakeMediaCodec(bool* destroyed = nullptr) : m_pDestroyed(destroyed) {}
    ~FakeMediaCodec() override
    {
        if (m_pDestroyed)
            *m_pDestroyed = true;
    }

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override
    {
        ZEQ_QI_OWN(zeq::IID_IZeqMediaCodec, zeq::IZeqMediaCodec)
        return QueryUnknown(static_cast<zeq::IZeqMediaCodec*>(this), iid, ppInterface);
    }

private:
    bool* m_pDestroyed;
};

} // namespace zeqtest
