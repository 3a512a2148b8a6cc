#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "deliverer_chain.h"
#include "kodo/IVyrVideoProvider.h"
#include "kodo/IVyrVideoSample.h"
#include "kodo/IVyrVideoSourceChannel.h"

namespace kodo {

// The provider view of a source channel: it shares the channel's count.
// Deliverers appended behind it get every picture the channel is given;
// the encoded-frame hooks get every frame the channel encodes, through
// their IVyrVideoTransport view. Both lists hold one reference per entry.
// The provider registers itself under the channel for the test report.
class CSourceChannelProvider : public IVyrVideoProvider {
public:
    explicit CSourceChannelProvider(IVyrVideoSourceChannel& owner);
    ~CSourceChannelProvider() override;
    CSourceChannelProvider(const CSourceChannelProvider&) = delete;
    CSourceChannelProvider& operator=(const CSourceChannelProvider&) = delete;

    uint32_t AddRef() override { return m_owner.AddRef(); }
    uint32_t Release() override { return m_owner.Release(); }
    int32_t QueryInterface(const VyrInterfaceId& iid, void** ppInterface) override
    {
        return m_owner.QueryInterface(iid, ppInterface);
    }
    int32_t AppendDeliverer(IVyrVideoDeliverer* deliverer) override { return m_pictures.Append(deliverer); }
    int32_t RemoveDeliverer(IVyrVideoDeliverer* deliverer) override { return m_pictures.Remove(deliverer); }
    int32_t AddRTPDataHook(IVyrVideoDeliverer* deliverer) override { return m_hooks.Append(deliverer); }
    int32_t RemoveRTPDataHook(IVyrVideoDeliverer* deliverer) override { return m_hooks.Remove(deliverer); }

    // The channel's picture goes on to the deliverers behind it.
    void DeliverPicture(IVyrVideoSample* sample) { m_pictures.Deliver(sample); }
    // An encoded frame goes to every hook; called on the delivering thread.
    void DeliverEncoded(const video_frame_struct_& frame, const uint8_t* data, size_t length, bool key);
    // Lets every hook go (the channel is shut down).
    void ReleaseHooks() { m_hooks.Clear(); }
    [[nodiscard]] std::vector<const void*> Hooks() { return m_hooks.List(); }

private:
    IVyrVideoSourceChannel& m_owner;
    CDelivererChain m_pictures;
    CDelivererChain m_hooks;
};

} // namespace kodo
