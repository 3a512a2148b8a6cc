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

    // The description is not what these tests look at.
    ZEQRESULT GetMediaType(zeq::ZeqMediaType&) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT GetCodecType(zeq::ZeqCodecType&) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT GetCodecName(char*, int&) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT GetPayloadType(unsigned int&) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT GetClockRate(unsigned int&) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT SetCodecBandwidth(unsigned int) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT GetCodecBandwidth(unsigned int&) override { return ZEQ_E_NOTIMPL; }

private:
    bool* m_pDestroyed;
};

} // namespace zeqtest
