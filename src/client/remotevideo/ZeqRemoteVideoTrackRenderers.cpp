// The six hooks through which the video layer connects render windows, the
// window-less renderer and external renderers to the listen channel. They
// run inside the layer's list mutexes and never release what they are
// given: the layer owns one reference to every renderer and deliverer.
// They take no lock of their own and hold a reference on the listen channel
// for the call; the layer calls the two removals, which wait for a picture
// being delivered, with none of its list mutexes held, since a renderer may
// call back into the track from that delivery.
#include "ZeqRemoteVideoTrack.h"

#include "ZeqTrace.h"
#include "ZeqVideoTrackImp.h"

namespace zeq {

namespace {

[[nodiscard]] bool CheckRender(const char* where, const void* render, const void* self)
{
    if (render)
        return true;
    ZEQ_TRACE_ERROR_LINE(where << ", Invalid argument, render = NULL" << zeq::self(self));
    return false;
}

// The transport view of a deliverer, with one reference; null when it has
// none.
[[nodiscard]] kodo::IVyrVideoTransport* TransportOf(void* render)
{
    void* view = nullptr;
    auto* unknown = static_cast<kodo::IVyrUnknown*>(render);
    if (unknown->QueryInterface(kodo::VYRIID_IVyrVideoTransport, &view) != 0 || !view)
        return nullptr;
    return static_cast<kodo::IVyrVideoTransport*>(view);
}

} // namespace

ZEQRESULT CZeqRemoteVideoTrack::appendVideoRender(void* render)
{
    if (!CheckRender("CZeqRemoteVideoTrack::appendVideoRender", render, this))
        return ZEQ_E_INVALIDARG;
    int32_t ret = 0;
    if (!WithChannel([&ret, render](kodo::IVyrVideoListenChannel* c) { ret = c->AddRender(render); }))
        return ZEQ_E_FAIL;
    return ret == 0 ? ZEQ_S_OK : ZEQ_E_FAIL;
}

ZEQRESULT CZeqRemoteVideoTrack::removeVideoRender(void* render)
{
    if (!CheckRender("CZeqRemoteVideoTrack::removeVideoRender", render, this))
        return ZEQ_E_INVALIDARG;
    int32_t ret = 0;
    // Without a channel there is nothing to detach from.
    (void)WithChannel([&ret, render](kodo::IVyrVideoListenChannel* c) { ret = c->RemoveRender(render); });
    return ret == 0 ? ZEQ_S_OK : ZEQ_E_FAIL;
}

ZEQRESULT CZeqRemoteVideoTrack::OnExternalRenderSizeChanged(int x, int y, int width, int height, void* render)
{
    (void)WithChannel([=](kodo::IVyrVideoListenChannel* c) {
        if (auto* sink = dynamic_cast<kodo::IVyrRenderNotifySink*>(c))
            (void)sink->OnExternalRenderSizeChanged(x, y, width, height, render);
    });
    return ZEQ_S_OK;
}

ZEQRESULT CZeqRemoteVideoTrack::ConfigVideoRenderMinInterval(void* render, uint32_t interval)
{
    if (!CheckRender("CZeqRemoteVideoTrack::ConfigVideoRenderMinInterval", render, this))
        return ZEQ_E_INVALIDARG;
    int32_t ret = 0;
    if (!WithChannel([&ret, render, interval](kodo::IVyrVideoListenChannel* c) {
            ret = c->SetRenderMinInterval(render, interval);
        }))
        return ZEQ_E_FAIL;
    return ret;
}

ZEQRESULT CZeqRemoteVideoTrack::appendExternalRender(void* render, ZeqMediaExternalRenderTypeConfig type)
{
    if (!CheckRender("CZeqRemoteVideoTrack::appendExternalRender", render, this))
        return ZEQ_E_INVALIDARG;
    // Type 8 is kept by the layer and not attached here.
    if (type != kZeqRenderTypeEncodedVideoListen)
        return ZEQ_S_OK;
    kodo::IVyrVideoTransport* transport = TransportOf(render);
    if (!transport)
        return ZEQ_S_OK;
    (void)WithChannel([transport](kodo::IVyrVideoListenChannel* c) { (void)c->SetVideoTransport(transport, 1); });
    transport->Release();
    return ZEQ_S_OK;
}

ZEQRESULT CZeqRemoteVideoTrack::removeExternalRender(void* render, ZeqMediaExternalRenderTypeConfig type)
{
    if (!CheckRender("CZeqRemoteVideoTrack::removeExternalRender", render, this))
        return ZEQ_E_INVALIDARG;
    if (type != kZeqRenderTypeEncodedVideoListen)
        return ZEQ_S_OK;
    kodo::IVyrVideoTransport* transport = TransportOf(render);
    if (!transport)
        return ZEQ_S_OK;
    (void)WithChannel([transport](kodo::IVyrVideoListenChannel* c) { (void)c->SetVideoTransport(transport, 0); });
    transport->Release();
    return ZEQ_S_OK;
}

} // namespace zeq
