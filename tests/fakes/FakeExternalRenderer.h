#pragma once
#include <cstdint>

#include "zeq/IZeqExternalRenderer.h"

// An application renderer that reports a chosen render type and counts the
// media it is given.
namespace zeqtest {

class FakeExternalRenderer : public zeq::IZeqExternalRenderer {
public:
    explicit FakeExternalRenderer(int32_t type) : m_iType(type) {}

    ZEQRESULT IsPushModeSupport(bool& supported) override
    {
        supported = true;
        return ZEQ_S_OK;
    }
    ZEQRESULT RenderMediaData(zeq::IZeqMediaPackage*) override
    {
        ++rendered;
        return ZEQ_S_OK;
    }
    ZEQRESULT RenderMediaData(int64_t, zeq::ZeqMediaFormatType, void*, uint8_t*, uint32_t) override
    {
        ++rendered;
        return ZEQ_S_OK;
    }
    ZEQRESULT IsPullModeSupport(bool& supported) override
    {
        supported = false;
        return ZEQ_S_OK;
    }
    ZEQRESULT RegisterRequestAnswerer(zeq::IZeqExternalRenderAnswerer*) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT UnregisterRequestAnswerer() override { return ZEQ_E_NOTIMPL; }
    zeq::ZeqMediaExternalRenderTypeConfig GetExternalRenderType() override
    {
        ++typeQueries;
        return static_cast<zeq::ZeqMediaExternalRenderTypeConfig>(m_iType);
    }

    int rendered = 0;
    int typeQueries = 0;

private:
    const int32_t m_iType;
};

} // namespace zeqtest
