// The operations of the share track that its external renderers will give
// a body to; until then each answers that it is not implemented.
#include "ZeqLocalScreenShareTrackNew.h"
#include "ZeqTrace.h"

namespace zeq {

ZEQRESULT CZeqLocalScreenShareTrackNew::NotImplemented(const char* operation)
{
    ZEQ_TRACE_ERROR_LINE("CZeqLocalScreenShareTrackNew::" << operation << ", not implemented" << self(this));
    return ZEQ_E_NOTIMPL;
}

int32_t CZeqLocalScreenShareTrackNew::NotImplementedSink(const char* operation)
{
    return static_cast<int32_t>(NotImplemented(operation));
}

ZEQRESULT CZeqLocalScreenShareTrackNew::OnExternalRenderSizeChanged(int, int, int, int, void*)
{
    return NotImplemented("OnExternalRenderSizeChanged");
}

} // namespace zeq
